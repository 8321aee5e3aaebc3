/*
 * Brings battles to victory, defeat, escape or abort and checks the lines shown, the rewards and
 * counts, and the scene that follows. A battle ends by raising EKivBattleEnd through whatever is
 * running, so the tests wrap the ending call in Ends and read the results afterwards. Messages
 * block until they are dismissed; a TMessageReader hooked to the backend's frames records them and
 * presses the key, and it must be destroyed before the world it refers to. Database changes go
 * into the build callback, which runs before the game is written to disk.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/battle_settings.h"
#include "database/common_event.h"
#include "database/database.h"
#include "database/monster.h"
#include "database/vocabulary.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "scenes/field/field_scene.h"
#include "scenes/windows/message_pool.h"
#include "scenes/windows/message_window.h"
#include "state/map/party.h"
#include "state/script/result_handle.h"
#include "state/script/script_data.h"
#include "state/script/scripter.h"
#include "tests/scenes/battle_fixture.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

using gamekit::battle::TParty;
using test::TBattleWorld;
namespace kb = gamekit::battle;

// A guard against a sequence that never ends.
constexpr int32_t kFrameLimit = 3000;

// Watches the message window frame by frame: notes each line it shows, once, and taps the
// decision key so that every box closes.
class TMessageReader {
 public:
  explicit TMessageReader(TBattleWorld& world) : world_(world) {
    world.Backend().OnFrame = [this] {
      // The exception passes Ends, which catches only EKivBattleEnd, so a message that never
      // closes fails the test instead of hanging it.
      if (++frames_ > kFrameLimit) throw std::runtime_error("the battle's end never came");
      // Forgetting the last line when the window is gone lets equal text in the next box count
      // again. The two potion lines of the victory test depend on this.
      if (!MessageWindow->IsCreated() || MessageWindow->Lines.empty()) {
        last_.clear();
        return;
      }
      const std::string& line = MessageWindow->Lines.front();
      if (line != last_) Lines.push_back(line);
      last_ = line;
      world_.Backend().TapKey(TKey::Enter);
    };
  }
  ~TMessageReader() { world_.Backend().OnFrame = nullptr; }

  std::vector<std::string> Lines;

 private:
  TBattleWorld& world_;
  std::string last_;
  int32_t frames_ = 0;
};

// Kills every enemy and runs battle frames until the battle ends.
void WinBattle(TBattleWorld& world) {
  // HP is written straight to 0 without any damage; the frames that follow notice it. The loop
  // below has no condition, since only an exception leaves it.
  for (int32_t i = 0; i < GameEnemies->Count(); ++i) world.Enemy(i).Hp = 0;
  EXPECT_TRUE(TBattleWorld::Ends([&] {
    for (;;) world.Scene().UpdateFrame();
  }));
}

TEST(BattleVictory, ThePoolHoldsTheVictoryTheExperienceTheGoldAndTheItemsFound) {
  TBattleWorld world(TParty::Strong,
                     [](gamekit::TGameFolder&) { DbMonster->Get(kb::mnSlime).DropChance = 100; });
  world.StartBattle(kb::trSlimes);
  const int32_t exp = world.Member(0).Exp;
  const int32_t gold = GamePartyInfo->Gold;
  TMessageReader reader(world);
  WinBattle(world);

  const TKivVocabulary& w = *DbVocabulary;
  const std::string total = std::to_string(2 * kb::kSlimeExp);
  const std::string coins = std::to_string(2 * kb::kSlimeGold);
  const std::string found = "Potion" + w.ItemFoundMessage + "\\.";
  // The order is fixed: victory, experience, gold, then one line per item. Both slimes drop at a
  // chance of 100, and equal finds are not merged into one line.
  EXPECT_EQ(reader.Lines,
            (std::vector<std::string>{
                w.VictoryMessage + "\\|",
                total + '\x01' + w.ExpGainedMessage + "\\.",
                w.GoldGainedIntro + '\x01' + coins + w.CurrencyUnit + w.GoldGainedOutro + "\\.",
                found,
                found,
            }));
  EXPECT_EQ(world.Member(0).Exp, exp + 2 * kb::kSlimeExp);
  EXPECT_EQ(GamePartyInfo->Gold, gold + 2 * kb::kSlimeGold);
  EXPECT_EQ(GamePartyInfo->ItemCount(kb::itPotion), 2);
  EXPECT_EQ(GameSystem->SceneCode, scnField);
  EXPECT_EQ(GamePartyInfo->VictoryCount, 1);
}

TEST(BattleVictory, NothingToGainShowsTheVictoryLineAlone) {
  TBattleWorld world(TParty::Strong, [](gamekit::TGameFolder&) {
    TKivMonsterItem& slime = DbMonster->Get(kb::mnSlime);
    slime.Exp = 0;
    slime.Gold = 0;
    slime.DropChance = 0;  // its drop roll always fails
  });
  world.StartBattle(kb::trSlimes);
  TMessageReader reader(world);
  WinBattle(world);
  EXPECT_EQ(reader.Lines, std::vector<std::string>{DbVocabulary->VictoryMessage + "\\|"});
  EXPECT_EQ(GamePartyInfo->ItemCount(kb::itPotion), 0);
}

TEST(BattleVictory, RewardsAddUpWideAndAreHeldAtTheLimit) {
  TBattleWorld world(TParty::Strong, [](gamekit::TGameFolder&) {
    TKivMonsterItem& slime = DbMonster->Get(kb::mnSlime);
    // Two slimes give 4000000000, which would wrap to -294967296 in 32 bits. The sum is expected
    // to be formed wider and then held: experience at 2147483647, gold at the party's own limit.
    slime.Exp = 2000000000;
    slime.Gold = 2000000000;
    slime.DropChance = 0;
  });
  world.StartBattle(kb::trSlimes);
  TMessageReader reader(world);
  WinBattle(world);
  ASSERT_GE(reader.Lines.size(), 3u);
  EXPECT_EQ(reader.Lines[1].substr(0, 11), "2147483647\x01");
  EXPECT_EQ(GamePartyInfo->Gold, TKivgPartyInfo::kMaxGold);
}

TEST(BattleDefeat, TheDefeatLineShowsToTheGameOverMusicAndARandomBattleEndsTheGame) {
  TBattleWorld world(TParty::Weak, [](gamekit::TGameFolder& game) {
    DbSystem->GameOverMusic.FileName = "lost";
    std::filesystem::create_directories(game.Folder() + "Music");
    // An empty file is enough, because the test's audio only notes the name it is asked to play.
    std::ofstream(game.Folder() + "Music/lost.mid") << "";
  });
  world.StartBattle(kb::trBrute);
  TMessageReader reader(world);
  // Writing HP runs no damage code, so the condition of a fallen hero is added by hand.
  world.Member(0).Hp = 0;
  world.Member(0).AddCondition(1);
  EXPECT_TRUE(TBattleWorld::Ends([&] {
    for (;;) world.Scene().UpdateFrame();
  }));
  EXPECT_EQ(reader.Lines, std::vector<std::string>{DbVocabulary->DefeatMessage});
  EXPECT_EQ(world.Music().back(), "lost");
  EXPECT_EQ(GameSystem->SceneCode, scnGameOver);
  EXPECT_EQ(GamePartyInfo->DefeatCount + GamePartyInfo->BattleCount, 0);
}

TEST(BattleMessages, EmptyPoolLinesEndBoxesAndAreTakenWithThem) {
  TBattleWorld world(TParty::Strong);
  world.StartBattle(kb::trSlimes);
  TMessageReader reader(world);
  // Empty lines separate boxes. Leading, doubled and trailing ones open no empty box, so six
  // entries give two boxes, and all six are gone from the pool afterwards.
  for (const char* line : {"", "A", "", "", "B", ""}) MessagePool->Add(line);
  world.Scene().ShowPooledMessages();
  EXPECT_EQ(reader.Lines, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(MessagePool->Count(), 0);
  EXPECT_FALSE(MessageWindow->IsCreated());
}

// The endings of a battle: what it reports and counts and where the game goes.
TEST(BattleEnd, EachEndingWritesItsResultCountsItAndChoosesTheNextScene) {
  // A result that returns to the field adds one to the battle count, and an abort adds to nothing
  // else; a game over counts nothing. For a defeat, a random battle follows the database setting,
  // while an event battle follows the scene's own DefeatContinues whatever the setting says.
  const struct {
    uint8_t result;
    bool eventBattle, defeatContinues, settingContinues;
    uint8_t scene;
    int32_t battles, victories, escapes, defeats;
  } cases[] = {
      {brVictory, false, false, false, scnField, 1, 1, 0, 0},
      {brEscape, true, false, false, scnField, 1, 0, 1, 0},
      {brAbort, false, false, false, scnField, 1, 0, 0, 0},
      {brDefeat, false, false, false, scnGameOver, 0, 0, 0, 0},
      {brDefeat, false, false, true, scnField, 1, 0, 0, 1},
      // An event battle ends the game on a defeat unless the event lets it continue.
      {brDefeat, true, false, true, scnGameOver, 0, 0, 0, 0},
      {brDefeat, true, true, false, scnField, 1, 0, 0, 1},
  };
  for (const auto& c : cases) {
    TBattleWorld world(TParty::Strong, [&](gamekit::TGameFolder&) {
      DbBattle->DefeatContinues = c.settingContinues;
    });
    world.StartBattle(kb::trSlimes, 0, c.eventBattle);
    TKivBattleScene& scene = world.Scene();
    // Set after StartBattle, which resets this field to 0.
    scene.DefeatContinues = c.defeatContinues;
    TKivgScriptData frame(1);
    // The scene reports its result through this handle into slot 0 of `frame`, so `frame` has to
    // live until EndBattle is through.
    scene.ResultRef = TKivgResultHandle(frame, 0);
    EXPECT_TRUE(TBattleWorld::Ends([&] { scene.EndBattle(c.result); }));
    const TKivgPartyInfo& party = *GamePartyInfo;
    const std::string name = std::to_string(c.result) + (c.eventBattle ? " event" : "");
    EXPECT_EQ(frame.Results.size() > 0 ? TKivgResultHandle(frame, 0).Read() : std::nullopt,
              std::optional<uint8_t>(c.result))
        << name;
    EXPECT_EQ(GameSystem->SceneCode, c.scene) << name;
    EXPECT_EQ(party.BattleCount, c.battles) << name;
    EXPECT_EQ(party.VictoryCount, c.victories) << name;
    EXPECT_EQ(party.EscapeCount, c.escapes) << name;
    EXPECT_EQ(party.DefeatCount, c.defeats) << name;
    EXPECT_EQ(scene.EndPhase, bpEnded) << name;
    EXPECT_FALSE(scene.Started()) << name;
  }
}

TEST(BattleEnd, AContinuedDefeatTeleportsCallsTheDefeatEventAndReturnsToTheFieldMusic) {
  constexpr int32_t kSwitch = 5;
  TBattleWorld world(TParty::Strong, [](gamekit::TGameFolder& game) {
    std::filesystem::create_directories(game.Folder() + "Music");
    std::ofstream(game.Folder() + "Music/field.mid") << "";
    TKivBattle& battle = *DbBattle;
    battle.DefeatContinues = 1;
    battle.DefeatTeleport = 1;
    battle.DefeatMap = 1;
    battle.DefeatX = 3;
    battle.DefeatY = 4;
    battle.DefeatDirection = 2;
    DbCommonEvent->ResetCount(1);
    battle.DefeatCommonEvent = 1;
    gamekit::TScript().Switch(kSwitch, true).Into(DbCommonEvent->Get(1));
  });
  world.StartBattle(kb::trSlimes);
  GameSystem->BattleReturnMusic.FileName = "field";
  GameSystem->BattleReturnMusic.FadeIn = 3000;
  EXPECT_TRUE(TBattleWorld::Ends([&] { world.Scene().EndBattle(brDefeat); }));
  EXPECT_EQ(GameSystem->SceneCode, scnField);
  EXPECT_EQ(GameParty->X, 3);
  EXPECT_EQ(GameParty->Y, 4);
  EXPECT_EQ(world.Music().back(), "field");
  EXPECT_TRUE(FieldScene->Started());
  EXPECT_TRUE(GameScripter->IsRunning());
  // EndBattle only starts the defeat event. The field scene's updates run it, so the switch may
  // take a few frames, with five as the limit.
  for (int32_t frame = 0; frame < 5 && !GameSystem->GetSwitch(kSwitch); ++frame)
    FieldScene->Update();
  EXPECT_EQ(GameSystem->GetSwitch(kSwitch), 1);
}

TEST(BattleEnd, AnEventBattleLostOnContinuesWithoutTheDefeatTeleport) {
  TBattleWorld world(TParty::Strong, [](gamekit::TGameFolder&) {
    DbBattle->DefeatTeleport = 1;
    DbBattle->DefeatMap = 1;
    DbBattle->DefeatX = 3;
  });
  world.StartBattle(kb::trSlimes, 0, true);
  // The teleport is configured and the defeat is continued, so what keeps the party in place is
  // that an event started the battle.
  world.Scene().DefeatContinues = 1;
  const int32_t x = GameParty->X;
  EXPECT_TRUE(TBattleWorld::Ends([&] { world.Scene().EndBattle(brDefeat); }));
  EXPECT_EQ(GameParty->X, x);
  EXPECT_EQ(GamePartyInfo->DefeatCount, 1);
}

TEST(BattleEnd, ABattleTestEndsInTheGameOverSceneAfterThirtyFramesWhateverTheResult) {
  for (uint8_t result : {brVictory, brDefeat}) {
    // These words start the program in battle test mode, where the fixture prepares the battle
    // itself. StartBattle is therefore not called, and the Update below does the set-up.
    TBattleWorld world(TParty::Strong, {},
                       {"BattleTest", "HideTitle", "Window", "1", "0", "0", "0"});
    ASSERT_TRUE(world.Form().BattleTestMode);
    ASSERT_EQ(GameSystem->SceneCode, scnBattle);
    world.Scene().Update();
    ASSERT_TRUE(world.Scene().Started());
    const int32_t start = world.Backend().Frame();
    EXPECT_TRUE(TBattleWorld::Ends([&] { world.Scene().EndBattle(result); }));
    // The wait happens inside EndBattle, before the exception leaves it. Victory and defeat then
    // lead to the same scene and neither is counted.
    EXPECT_GE(world.Backend().Frame() - start, 30);
    EXPECT_EQ(GameSystem->SceneCode, scnGameOver);
    EXPECT_EQ(GamePartyInfo->BattleCount, 0);
  }
}

}  // namespace
}  // namespace tessel
