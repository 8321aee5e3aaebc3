/*
 * Checks how the battle scene takes commands: where its windows open and what they list, how they
 * slide, and how keys become an action in the queue. Choices of a target, skill or item wait
 * inside a scene update, so keys cannot be fed between updates; the fixture presses them from the
 * backend's frame hook, which goes on running while a choice waits. Drive loads the keys and runs
 * the scene, NextKey presses them at fixed gaps, and TakeSounds tells which menu sounds answered.
 * The closing test plays a whole generated battle instead and presses each key once its window is
 * ready.
 */
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/battle_settings.h"
#include "database/database.h"
#include "database/item.h"
#include "database/messages.h"
#include "database/monster.h"
#include "database/skill.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/exception.h"
#include "platform/random.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/battle_windows.h"
#include "scenes/battle/command_window2.h"
#include "scenes/windows/item_window.h"
#include "scenes/windows/skill_window.h"
#include "state/battle/enemy.h"
#include "state/screen.h"
#include "tests/scenes/battle_fixture.h"
#include "tests/scenes/sound_log.h"
#include "tests/scenes/window_fixture.h"
#include "tests/state/battle_fixture.h"
#include "tests/support/watched_backend.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

using test::TRecordingWindow;
using test::TTextCall;

// The battle commands of the test game, by id.
enum : int32_t { kAttack = 1, kMagic = 2, kGuard = 3, kBag = 4, kRun = 5, kOdd = 6 };

constexpr int32_t kHeal = 1;    // a skill on the user
constexpr int32_t kBolt = 2;    // a skill on one enemy
constexpr int32_t kMend = 3;    // a skill on one hero
constexpr int32_t kPotion = 1;  // medicine for the whole party
constexpr int32_t kEnemyHp = 50;
// The enemies choose their actions by the generator.
constexpr uint32_t kSeed = 7;
// Frames between two scripted key presses: the key is up again before the next.
constexpr int kKeyGap = 4;

// A battle in its command input: two heroes with full gauges, two enemies, the scene with
// its windows, the menu sounds noted, and keys pressed one after another through the
// headless backend while the scene runs its frames.
class BattleCommandTest : public test::BattleGameTest {
 protected:
  // The commands come before the party that lists them, and the frame hook is installed last, when
  // what it reads is in place. Tests that use another layout set it again before they open
  // windows.
  BattleCommandTest() {
    GameScreen = &screen_;
    RandSeed(kSeed);
    draw_.SetFrameRate(60);
    draw_.SetMaxLag(20);
    draw_.SetScreenMode(TScreenMode::smWindow);
    draw_.Start();
    draw_.ResetTiming();
    EnterScene(scnBattle);
    DbVocabulary->FightCommand = "Fight";
    DbVocabulary->AutoCommand = "Auto";
    DbVocabulary->EscapeCommand = "Escape";
    DbVocabulary->RowCommand = "Row";
    MakeCommands();
    MakeParty();
    MakeTroop();
    SetLayout(1, false);
    backend_.OnFrame = [this] { NextKey(); };
  }
  ~BattleCommandTest() override {
    // The hook holds a pointer to the fixture, and the backend, declared first, is destroyed after
    // the key list the hook reads. The global screen pointer refers to a member and must not
    // outlive it either.
    backend_.OnFrame = nullptr;
    GameScreen = nullptr;
  }

  // Layout 0 lists the enemies in a window, 1 and 2 show the party command beside the status, and
  // 2 lets a hero be chosen over the faces. Windows read these settings as they open, so they must
  // be set first.
  static void SetLayout(int32_t layout, bool small) {
    DbBattle->BattleLayout = layout;
    DbBattle->SmallWindows = small ? 1 : 0;
  }

  static void MakeCommands() {
    TKivBattleCMD& commands = DbBattle->Commands;
    // The highest id used gives the count. The type, not the id, decides what a command does:
    // Attack is id 1 but type 0. Type 9 of the odd command stands for none of the known ones.
    ResetCommands(commands, kOdd);
    const struct {
      int32_t id;
      const char* name;
      int32_t type;
    } rows[] = {{kAttack, "Attack", 0}, {kMagic, "Magic", 1}, {kGuard, "Guard", 3},
                {kBag, "Bag", 4},       {kRun, "Run", 5},     {kOdd, "Odd", 9}};
    for (const auto& row : rows) {
      commands.Get(row.id).Name = row.name;
      commands.Get(row.id).CommandType = row.type;
    }
  }

  // Heroes 1 and 2 in the party, 100 HP and 20 SP each, gauges full, both in front; hero
  // 1 knows the three skills and commands Attack, Magic, Guard, Bag, Run.
  void MakeParty() {
    // The curves are in place before the heroes are reset and before their maximum HP and SP are
    // read below.
    DbPlayer->ResetCount(2);
    for (int32_t id = 1; id <= 2; ++id)
      gamekit::SetCurves(DbPlayer->Get(id), {100, 20, 10, 10, 10, 10}, {0, 0, 0, 0, 0, 0});
    heroes_.Reset();
    while (party_.MemberCount > 0) party_.RemoveMember(party_.MemberIdAt(0));
    for (int32_t id = 1; id <= 2; ++id) {
      party_.AddMember(id);
      TKivgPlayerItem& hero = Hero(id);
      hero.Hp = hero.GetMaxHp();
      hero.Sp = hero.GetMaxSp();
      hero.Gauge = kGaugeFull;
      hero.Row = hero.Facing = 0;
    }
    // Five commands, to which the window adds its row entry, so the sixth line is reached with
    // five presses of Down.
    SetCommands(Hero(1), {kAttack, kMagic, kGuard, kBag, kRun});
    AddSkill(kHeal).Scope = ssUser;
    AddSkill(kBolt).Scope = ssOneEnemy;
    AddSkill(kMend).Scope = ssOneAlly;
    Hero(1).Skills = {kHeal, kBolt, kMend};
    // Scope 1 covers the whole party, so choosing the potion decides the action without asking for
    // a target.
    TKivItemItem& potion = AddItem(kPotion, itMedicine);
    potion.Scope = 1;
    party_.GainItem(kPotion, 3);
  }
  // Unused places are filled with the empty mark, since the window stops at the first one. The
  // list must not be longer than the hero's fixed row of commands.
  static void SetCommands(TKivgPlayerItem& hero, const std::vector<int32_t>& commands) {
    hero.CommandsCustomised = 1;
    hero.BattleCommands.fill(kEmptyCommand);
    for (size_t i = 0; i < commands.size(); ++i) hero.BattleCommands[i] = commands[i];
  }

  void MakeTroop() {
    for (int32_t id = 1; id <= 2; ++id) {
      // Name and HP are filled in before Setup makes a battler from the monster.
      TKivMonsterItem& monster = *DbMonster->FindOrAdd(id);
      monster.Name = "M" + std::to_string(id);
      monster.MaxHp = kEnemyHp;
      enemies_.Append()->Setup(id);
    }
  }

  // Hero 1 (slot 0) alone in line and its command window open, as the gauge state hands
  // it over; hero 2 waits for its gauge.
  void CommandHero1() {
    // With an empty gauge hero 2 cannot join the ready queue and take over the input.
    Hero(2).Gauge = 0;
    // The queue holds party slots, with -1 for a free place. The first entry, the active index and
    // the active hero have to name the same member.
    scene_.ReadyQueue = {0, -1, -1, -1, -1};
    scene_.ActiveHeroIndex = 0;
    scene_.ActiveHero = &Hero(1);
    // Opened ahead of the command, which takes its cursor and activity into account. Set the
    // layout before calling this, and close a command window left over from an earlier case.
    scene_.StatusWindow->OpenForLayout();
    scene_.BeginHeroCommand(0);
  }

  // Presses `keys` one after another, kKeyGap frames apart, while the scene runs its
  // battle frames (or, `wholeFrames`, its whole update as the frame loop calls it); stops a few
  // frames after the last key (or at once without keys). `beforeKey` runs just before key n is
  // pressed, inside whatever choice is waiting then.
  void Drive(
      const std::vector<TKey>& keys, std::function<void(size_t)> beforeKey = [](size_t) {},
      bool wholeFrames = false) {
    keys_.assign(keys.begin(), keys.end());
    beforeKey_ = std::move(beforeKey);
    pressed_ = 0;
    gap_ = 0;
    // Counted in backend frames, which also pass while a choice waits inside an update. Three keys
    // allow 4 * 5 + 20 = 40 frames.
    const int limit = backend_.Frame() + kKeyGap * static_cast<int>(keys_.size() + 2) + 20;
    int quiet = 0;
    while (backend_.Frame() < limit && quiet < 2 * kKeyGap) {
      MainInput->Update();
      if (wholeFrames) {
        scene_.Update();
      } else {
        scene_.UpdateFrame();
      }
      scene_.WaitFrame();
      // Counts updates since the keys ran out. Eight of them end the loop, which is also the
      // length of a run without keys.
      quiet = keys_.empty() ? quiet + 1 : 0;
    }
    // A failure here leaves Drive but not the test that called it, so the checks after the call
    // still run.
    ASSERT_TRUE(keys_.empty()) << "keys left unpressed";
  }
  void NextKey() {
    // Runs once per frame and counts frames since the last key. The first key therefore goes down
    // on the fourth frame after Drive has reset the count.
    ++gap_;
    // A choice still waiting after the last key would never return.
    if (keys_.empty() && gap_ > kStuckFrames) throw std::runtime_error("a choice still waits");
    if (keys_.empty() || gap_ < kKeyGap) return;
    gap_ = 0;
    // Pauses are numbered too, so the index given to the hook is the place in the list passed to
    // Drive. The hook runs before the key goes down and sees the windows as the previous key left
    // them.
    beforeKey_(pressed_++);
    // TKey::None is a pause of one gap.
    if (keys_.front() != TKey::None)
      backend_.HoldKeys(backend_.Frame(), backend_.Frame() + 1, {keys_.front()});
    keys_.pop_front();
  }

  // The sounds played since the last call, without the cursor's.
  std::vector<std::string> TakeSounds() {
    std::vector<std::string> names;
    // For Sound/decision.wav the slash is at 5 and the dot at 14, so 8 letters from place 6 give
    // the name. Without a slash the unsigned arithmetic wraps round and the name begins at 0.
    for (const std::string& path : sounds_.Played) {
      const size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
      std::string name = path.substr(slash + 1, dot - slash - 1);
      if (name != "cursor") names.push_back(name);
    }
    // Emptied so that the next call reports new sounds only; tests also call this just to discard
    // what came before.
    sounds_.Played.clear();
    return names;
  }

  test::TWatchedBackend backend_;
  TVellumDraw draw_;
  TMultiInput input_;
  test::TSoundLog sounds_;
  // Takes the sound log by reference, so the log has to be declared above it.
  test::TMenuSounds menuSounds_{system_, sounds_,
                                [this](const std::string& file) { AddResource("Sound", file); }};
  TKivgScreen screen_;
  TKivgMonster enemies_;
  TKivBattleScene scene_;
  // Far longer than a gap between keys. Reaching it with no key left means a choice would wait for
  // ever, and the exception turns the hang into a failure.
  static constexpr int kStuckFrames = 300;
  std::deque<TKey> keys_;
  std::function<void(size_t)> beforeKey_ = [](size_t) {};
  size_t pressed_ = 0;
  int gap_ = 0;
};

// --- The hero's command window

TEST_F(BattleCommandTest, CommandWindowListsTheLeadingCommandsThenTheRowRow) {
  // The empty place in the middle ends the list, so Guard behind it is not shown and the row entry
  // follows Magic directly.
  SetCommands(Hero(1), {kAttack, kMagic, kEmptyCommand, kGuard});
  auto window = std::make_unique<TRecordingWindow<TKivCommandWindow2>>();
  // Taken before the window is handed to the scene. Moving the owning pointer does not move the
  // window, so the reference stays valid while the scene keeps it.
  auto& texts = window->Texts;
  scene_.CommandWindow = std::move(window);
  scene_.OpenCommandWindow(1, 0, 160);
  EXPECT_EQ(scene_.CommandWindow->ItemCount, 3);
  EXPECT_EQ(scene_.CommandWindow->HeroId, 1);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].Text, "Attack");
  EXPECT_EQ(texts[1].Text, "Magic");
  EXPECT_EQ(texts[2].Text, "Row");
}

TEST_F(BattleCommandTest, ACommandTheDatabaseLacksRaisesItsMessage) {
  // Only ids 1 to 6 exist, so 99 has no entry and opening the window raises the message.
  SetCommands(Hero(1), {kAttack, 99});
  try {
    scene_.OpenCommandWindow(1, 0, 160);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), SBattleCommandMissing);
  }
}

TEST_F(BattleCommandTest, EscapeCommandIsGreyWhereTheBattleForbidsIt) {
  const struct {
    uint8_t enabled;
    int32_t formation;
    // 0 is the normal colour and 3 the grey one.
    int32_t color;
  } cases[] = {{1, fmNormal, 0}, {1, fmSurround, 0}, {1, fmPincer, 3}, {0, fmNormal, 3}};
  SetCommands(Hero(1), {kRun});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "enabled " << int{c.enabled} << " formation " << c.formation);
    scene_.EscapeEnabled = c.enabled;
    scene_.Formation = c.formation;
    TRecordingWindow<TKivCommandWindow2> window;
    window.HeroId = 1;
    // Opened directly and not through the scene, so the hero and the count of entries, Run and the
    // row entry, are given by hand before the text is drawn.
    window.Open(0, 160, 76, 80, false);
    window.ItemCount = 2;
    window.Refresh();
    ASSERT_EQ(window.Texts.size(), 2u);
    EXPECT_EQ(window.Texts[0].Text, "Run");
    EXPECT_EQ(window.Texts[0].Color, c.color);
    EXPECT_EQ(scene_.CanEscapeByCommand(), c.color == 0);
  }
}

TEST_F(BattleCommandTest, CommandWindowOpensWhereTheLayoutPutsIt) {
  const struct {
    int32_t layout;
    bool small;
    // Small windows are 12 pixels lower and start 12 pixels further down, so the bottom edge
    // stays: 160 + 80 and 172 + 68 both end at 240. In layout 1 the window ends at the right edge,
    // 244 + 76 = 320.
    int32_t x, y, height;
  } cases[] = {{0, false, 28, 160, 80},
               {1, false, 244, 160, 80},
               {2, false, 0, 80, 80},
               {1, true, 244, 172, 68},
               {2, true, 0, 92, 68}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " small " << c.small);
    SetLayout(c.layout, c.small);
    // Closed so that each case opens the window anew at the place its layout gives.
    scene_.CommandWindow->Close();
    CommandHero1();
    const TKivCommandWindow2& window = *scene_.CommandWindow;
    // State 2 is the input of a hero's command; 0 is the party command and 1 the running gauges.
    EXPECT_EQ(scene_.BattleState, 2);
    EXPECT_TRUE(window.Active);
    EXPECT_EQ(window.X, c.x);
    EXPECT_EQ(window.Y, c.y);
    EXPECT_EQ(window.Width, 76);
    EXPECT_EQ(window.Height, c.height);
    // The hero's five commands and the row entry.
    EXPECT_EQ(window.ItemCount, 6);
    EXPECT_FALSE(scene_.StatusWindow->Active);
    // The list layout points the status cursor at the commanded hero.
    EXPECT_EQ(scene_.StatusWindow->CursorVisible, c.layout == 0);
  }
}

// --- Party command, slides and the gauge state

TEST_F(BattleCommandTest, PartyCommandOpensByLayoutWithEscapeGreyUnlessAllowed) {
  const struct {
    int32_t layout;
    bool small;
    bool firstStrike;
    int32_t statusX;
    int32_t y, height, lineTop, lineHeight;
    // -1 marks the list layout, which opens no party command window. Otherwise a first strike
    // leaves Escape in the normal colour, and without one it is grey.
    int32_t escapeColor;
  } cases[] = {{1, false, true, 76, 160, 80, 8, 16, 0},
               {2, true, false, 76, 172, 68, 2, 15, 3},
               {0, false, true, 104, 0, 0, 0, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " small " << c.small);
    SetLayout(c.layout, c.small);
    scene_.FirstStrike = c.firstStrike ? 1 : 0;
    // Each case puts in a fresh recording window, so the texts compared below belong to this
    // layout alone.
    auto window = std::make_unique<TRecordingWindow<TKivWindow>>();
    auto& texts = window->Texts;
    scene_.PartyCommandWindow = std::move(window);
    // Starts from the gauges, so the 0 expected below is set by the call itself, also in the
    // layout without a window.
    scene_.BattleState = 1;
    scene_.BeginPartyCommand();
    const TKivWindow& party = *scene_.PartyCommandWindow;
    EXPECT_EQ(scene_.BattleState, 0);
    EXPECT_TRUE(scene_.StatusWindow->IsCreated());
    EXPECT_EQ(scene_.StatusWindow->X, c.statusX);
    EXPECT_EQ(scene_.MonsterWindow->IsCreated(), c.layout == 0);
    if (c.escapeColor < 0) {
      EXPECT_FALSE(party.IsCreated());
      continue;
    }
    EXPECT_TRUE(party.Active);
    EXPECT_EQ(party.ItemCount, 3);
    EXPECT_EQ(party.X, 0);
    EXPECT_EQ(party.Y, c.y);
    EXPECT_EQ(party.Width, 76);
    EXPECT_EQ(party.Height, c.height);
    // Lines stand at 8, 24 and 40 in the normal size and at 2, 17 and 32 in the small one.
    const std::vector<TTextCall> expected = {
        {8, c.lineTop, "Fight", 0, true},
        {8, c.lineTop + c.lineHeight, "Auto", 0, true},
        {8, c.lineTop + 2 * c.lineHeight, "Escape", c.escapeColor, true}};
    EXPECT_EQ(texts, expected);
  }
}

TEST_F(BattleCommandTest, SlidesMoveTheThreeWindowsEightPixelsAFrame) {
  scene_.BeginPartyCommand();
  std::vector<std::vector<int32_t>> frames;
  // Takes the place of the key hook and notes the three positions at each frame shown.
  backend_.OnFrame = [&] {
    frames.push_back(
        {scene_.PartyCommandWindow->X, scene_.StatusWindow->X, scene_.CommandWindow->X});
  };
  scene_.SlideToGauges();
  // The way is 76 pixels, which eight does not divide: the first frame moves 12 and the other
  // eight move 8 each, 12 + 64 = 76. The way back has the same steps in the other direction.
  ASSERT_EQ(frames.size(), 9u);
  EXPECT_EQ(frames.front(), (std::vector<int32_t>{-12, 64, 308}));
  EXPECT_EQ(frames.back(), (std::vector<int32_t>{-76, 0, 244}));

  // A key pressed during a slide is dropped at its end.
  frames.clear();
  // Held for a moment in the middle of the slide. Had it been kept, Enter would choose an entry of
  // the party command as soon as the window arrived.
  backend_.HoldKeys(backend_.Frame() + 2, backend_.Frame() + 3, {TKey::Enter});
  scene_.SlideToPartyCommand();
  MainInput->Update();
  EXPECT_EQ(MainInput->Trigger & InputBit(kInputDecision), 0u);
  ASSERT_EQ(frames.size(), 9u);
  EXPECT_EQ(frames.front(), (std::vector<int32_t>{-64, 12, 256}));
  EXPECT_EQ(frames.back(), (std::vector<int32_t>{0, 76, 320}));

  // The list layout has nothing to slide.
  SetLayout(0, false);
  frames.clear();
  scene_.SlideToGauges();
  scene_.SlideToPartyCommand();
  EXPECT_TRUE(frames.empty());
}

TEST_F(BattleCommandTest, AutoAndManualBattleSetEveryMembersOwnMode) {
  // Hero 2 fights on its own by its own setting. Manual battle returns each hero to that setting
  // and does not simply switch both off.
  Hero(2).AutoBattle = 1;
  scene_.SetAutoBattle();
  EXPECT_EQ(scene_.PartyAutoBattle, 1);
  EXPECT_EQ(Hero(1).AutoThisBattle, 1);
  EXPECT_EQ(Hero(2).AutoThisBattle, 1);
  scene_.SetManualBattle();
  EXPECT_EQ(scene_.PartyAutoBattle, 0);
  EXPECT_EQ(Hero(1).AutoThisBattle, 0);
  EXPECT_EQ(Hero(2).AutoThisBattle, 1);
}

TEST_F(BattleCommandTest, AHeroCommandForASlotThePartyLacksLeavesTheGaugesRunning) {
  scene_.BattleState = 1;
  // Slots 0 and 1 are filled, so 3 names nobody. The call returns before it changes the state or
  // opens a window.
  scene_.BeginHeroCommand(3);
  EXPECT_EQ(scene_.BattleState, 1);
  EXPECT_FALSE(scene_.CommandWindow->IsCreated());
}

TEST_F(BattleCommandTest, GaugeStateShowsTheFirstReadyHerosCommandsBesideTheStatus) {
  scene_.BeginPartyCommand();
  // Slot 1 is hero 2, so the window shows id 2.
  scene_.ReadyQueue = {1, -1, -1, -1, -1};
  scene_.EnterGaugeState();
  EXPECT_EQ(scene_.BattleState, 1);
  EXPECT_FALSE(scene_.PartyCommandWindow->Active);
  EXPECT_EQ(scene_.StatusWindow->Index, 1);
  EXPECT_FALSE(scene_.StatusWindow->CursorVisible);
  const TKivCommandWindow2& window = *scene_.CommandWindow;
  EXPECT_TRUE(window.IsCreated());
  EXPECT_EQ(window.HeroId, 2);
  EXPECT_EQ(window.X, 244);
  // The commands are merely shown at this point: without a cursor until the hero is chosen in the
  // status window.
  EXPECT_FALSE(window.CursorVisible);
}

// --- Command input through keys

struct TCommandCase {
  const char* name;
  // Changes the battle before the hero is commanded; nullptr none.
  void (*setup)(TKivBattleScene& scene, TKivgPlayerItem& first, TKivgPlayerItem& second);
  std::vector<TKey> keys;
  // The hero's action; state 1 when decided and queued, 2 when still asked.
  uint8_t kind, basic, target;
  int32_t targetIndex;
  uint8_t state;
  // In the order played and without the cursor's moves.
  std::vector<std::string> sounds;
};

// Starts from hero 1's command window in each case, presses the keys and compares the action, the
// battle state and the sounds. Down moves through the commands; in the two-column skill and item
// lists Right reaches the second entry and Down the third.
TEST_F(BattleCommandTest, EachCommandDecidesItsActionOrReturnsToTheCommands) {
  constexpr TKey D = TKey::Down, R = TKey::Right, E = TKey::Enter, X = TKey::Escape;
  const auto listLayout = [](TKivBattleScene&, TKivgPlayerItem&, TKivgPlayerItem&) {
    SetLayout(0, false);
  };
  const auto facesLayout = [](TKivBattleScene&, TKivgPlayerItem&, TKivgPlayerItem&) {
    SetLayout(2, false);
  };
  const auto pincer = [](TKivBattleScene& scene, TKivgPlayerItem&, TKivgPlayerItem&) {
    scene.Formation = fmPincer;
  };
  const auto aloneInFront = [](TKivBattleScene&, TKivgPlayerItem&, TKivgPlayerItem& second) {
    // With the other hero in the back row hero 1 is the last in front and may not leave it, so the
    // row change is refused. Both the present and the pending row are set, and the loop puts both
    // back.
    second.Row = second.PendingRow = 1;
  };
  // A command of an unknown type, after an action that aimed at an enemy.
  const auto oddCommand = [](TKivBattleScene&, TKivgPlayerItem& first, TKivgPlayerItem&) {
    SetCommands(first, {kOdd});
    // Aimed beforehand so that the expected atNone shows the old target being cleared.
    first.Action->Target = atOneEnemy;
  };
  // A second medicine that works only on the field, listed after the potion.
  const auto fieldMedicine = [](TKivBattleScene&, TKivgPlayerItem&, TKivgPlayerItem&) {
    TKivItemItem& salve = *DbItem->FindOrAdd(2);
    salve.Type = itMedicine;
    salve.FieldOnly = 1;
    // The loop does not take the salve away again; the cases after this one do not open the item
    // list.
    GamePartyInfo->GainItem(2, 1);
  };
  // A cancelled target choice keeps the kind of action but leaves it without a target and the hero
  // still asked. Cancelling the commands themselves leads back to the gauges with no action,
  // except over the enemy list, where the key does nothing.
  const TCommandCase cases[] = {
      {"attack the second enemy",
       nullptr,
       {E, D, E},
       akBasic,
       baAttack,
       atOneEnemy,
       1,
       1,
       {"decision", "decision"}},
      {"attack from the enemy list",
       listLayout,
       {E, D, E},
       akBasic,
       baAttack,
       atOneEnemy,
       1,
       1,
       {"decision", "decision"}},
      {"attack cancelled",
       nullptr,
       {E, X},
       akBasic,
       baAttack,
       atNone,
       0,
       2,
       {"decision", "cancel"}},
      {"guard", nullptr, {D, D, E}, akBasic, baDefend, atNone, 0, 1, {"decision"}},
      {"run", nullptr, {D, D, D, D, E}, akBasic, baEscape, atNone, 0, 1, {"decision"}},
      {"run in a pincer", pincer, {D, D, D, D, E}, akNone, 0, atNone, 0, 2, {"buzzer"}},
      {"row change", nullptr, {D, D, D, D, D, E}, akBasic, baChangeRow, atNone, 0, 1, {"decision"}},
      {"row change alone in front",
       aloneInFront,
       {D, D, D, D, D, E},
       akNone,
       0,
       atNone,
       0,
       2,
       {"buzzer"}},
      {"skill on the user",
       nullptr,
       {D, E, E},
       akSkill,
       baNothing,
       atOneHero,
       0,
       1,
       {"decision", "decision"}},
      {"skill on the second hero",
       facesLayout,
       {D, E, D, E, D, E},
       akSkill,
       baNothing,
       atOneHero,
       1,
       1,
       {"decision", "decision", "decision"}},
      {"skill target cancelled, then the skill list",
       nullptr,
       {D, E, R, E, X, X},
       akSkill,
       baNothing,
       atNone,
       0,
       2,
       {"decision", "decision", "cancel", "cancel"}},
      {"potion for everyone",
       nullptr,
       {D, D, D, E, E},
       akItem,
       baAttack,
       atAllHeroes,
       0,
       1,
       {"decision", "decision"}},
      {"a command that does nothing", oddCommand, {E}, akBasic, baNothing, atNone, 0, 1, {}},
      {"a field-only medicine refused, the list left",
       fieldMedicine,
       {D, D, D, E, R, E, X},
       akItem,
       0,
       atNone,
       0,
       2,
       {"decision", "buzzer", "cancel"}},
      {"commands cancelled", nullptr, {X}, akNone, 0, atNone, 0, 1, {"cancel"}},
      {"commands cancelled over the faces", facesLayout, {X}, akNone, 0, atNone, 0, 1, {"cancel"}},
      {"no cancel over the enemy list", listLayout, {X}, akNone, 0, atNone, 0, 2, {}},
  };
  for (const TCommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings and action are put back before the setup changes them, so a case does not inherit
    // the layout, formation or commands of the one before.
    SetLayout(1, false);
    scene_.Formation = fmNormal;
    Hero(2).Row = Hero(2).PendingRow = 0;
    SetCommands(Hero(1), {kAttack, kMagic, kGuard, kBag, kRun});
    Hero(1).Action->Clear();
    if (c.setup) c.setup(scene_, Hero(1), Hero(2));
    // Cleared after the setup, so a value other than 0 below comes from this case's decision.
    Hero(1).LastCommand = 0;
    scene_.CommandWindow->Close();
    CommandHero1();
    // Drops whatever was played while the windows opened.
    TakeSounds();
    Drive(c.keys);
    const TKivgUnitActItem& action = *Hero(1).Action;
    EXPECT_EQ(scene_.BattleState, c.state);
    EXPECT_EQ(action.Kind, c.kind);
    EXPECT_EQ(action.Basic, c.basic);
    EXPECT_EQ(action.Target, c.target);
    EXPECT_EQ(action.TargetIndex, c.targetIndex);
    EXPECT_EQ(TakeSounds(), c.sounds);
    // State 1 alone is not enough to tell a decision, because cancelled commands return to the
    // gauges too; they leave the kind at akNone.
    if (c.state == 1 && c.kind != akNone) {
      // Queued: off the ready queue, with the command and target kept for battle events.
      EXPECT_EQ(scene_.ReadyQueue[0], -1);
      EXPECT_NE(Hero(1).LastCommand, 0);
      EXPECT_EQ(scene_.LastCommandHeroId, 1);
      EXPECT_EQ(scene_.LastTargetKind, c.target);
    } else {
      // Still ready: the hero stays first in line.
      EXPECT_EQ(scene_.ReadyQueue[0], 0);
    }
    // Still asked: its commands take keys again.
    if (c.state == 2) {
      EXPECT_TRUE(scene_.CommandWindow->Active);
    }
  }
}

TEST_F(BattleCommandTest, TheSecondHerosCommandsStayBesideTheStatusWhileItsTargetIsChosen) {
  SetCommands(Hero(2), {kAttack});
  Hero(1).Gauge = 0;
  scene_.ReadyQueue = {1, -1, -1, -1, -1};
  // Slot 1 with hero 2, set up by hand because CommandHero1 handles the first slot only.
  scene_.ActiveHeroIndex = 1;
  scene_.ActiveHero = &Hero(2);
  scene_.StatusWindow->OpenForLayout();
  scene_.BeginHeroCommand(1);
  int32_t shown = 0;
  Drive({TKey::Enter, TKey::Enter}, [&](size_t key) {
    // Key 1 is the second Enter, pressed while the target choice waits, so the hero is read from
    // the window in the midst of that choice.
    if (key == 1) shown = scene_.CommandWindow->HeroId;
  });
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Hero(2).Action->Target, atOneEnemy);
  EXPECT_EQ(scene_.LastCommandHeroId, 2);
}

TEST_F(BattleCommandTest, HeroesThatActOnTheirOwnAreDecidedWithoutAKey) {
  AddCondition(1, 50).Restriction = 2;  // berserk
  AddCondition(2, 50).Restriction = 3;  // confused
  const struct {
    const char* name;
    uint8_t autoBattle;
    int32_t condition;
  } cases[] = {{"auto battle", 1, 0}, {"berserk", 0, 1}, {"confused", 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TKivgPlayerItem& hero = Hero(1);
    // Both conditions are taken off first, so that each case leaves one reason for the hero to act
    // alone.
    hero.RemoveCondition(1);
    hero.RemoveCondition(2);
    hero.AutoThisBattle = c.autoBattle;
    if (c.condition > 0) hero.AddCondition(c.condition);
    hero.Action->Clear();
    // Emptied so that the entry found at the end was queued in this case.
    scene_.ActionQueue.clear();
    scene_.CommandWindow->Close();
    CommandHero1();
    // Without keys this runs eight updates, in which the scene has to decide by itself.
    Drive({});
    // Queued to choose its own action.
    ASSERT_FALSE(scene_.ActionQueue.empty());
    EXPECT_EQ(scene_.ActionQueue.back(), &hero);
    // -1 stands for an action the hero chooses on its own, as opposed to a command id.
    EXPECT_EQ(hero.LastCommand, -1);
    EXPECT_EQ(scene_.BattleState, 1);
    EXPECT_EQ(scene_.ReadyQueue[0], -1);
    EXPECT_TRUE(TakeSounds().empty());
  }
}

TEST_F(BattleCommandTest, APartyChangeWhileCommandingDropsStaleEntriesAndReturnsToTheGauges) {
  CommandHero1();
  // The commanded hero leaves: hero 2 moves to slot 0, and slot 1 is no more.
  party_.RemoveMember(1);
  // Slot 0 now means hero 2 and is still good; slot 1 no longer exists and has to be dropped from
  // the queue.
  scene_.ReadyQueue = {0, 1, -1, -1, -1};
  // Would choose Guard if the old command window still took keys. The empty action queue shows
  // that it does not.
  Drive({TKey::Down, TKey::Down, TKey::Enter});
  EXPECT_EQ(scene_.ReadyQueue, (std::array<int32_t, 5>{0, -1, -1, -1, -1}));
  EXPECT_EQ(scene_.ActiveHero, &Hero(2));
  EXPECT_EQ(scene_.BattleState, 1);
  EXPECT_EQ(scene_.LastCommandHeroId, 0);  // nothing was queued
  EXPECT_TRUE(scene_.ActionQueue.empty());
}

TEST_F(BattleCommandTest, TheLastSkillIsKeptPerHeroAndTheItemPlacePerBattle) {
  constexpr TKey D = TKey::Down, R = TKey::Right, E = TKey::Enter, X = TKey::Escape;
  // Mend (first of the second row) chosen, its target cancelled, then everything.
  CommandHero1();
  // Down and Enter open the skills, Down and Enter choose Mend, and the three cancels leave the
  // target, the list and the commands. The skill is remembered although it was never used.
  Drive({D, E, D, E, X, X, X});
  EXPECT_EQ(Hero(1).Action->ActionId, kMend);
  EXPECT_EQ(scene_.BattleState, 1);
  // The next skill list opens on it.
  scene_.CommandWindow->Close();
  CommandHero1();
  int32_t shown = 0;
  Drive({D, E, X, X}, [&](size_t key) {
    // Key 2 is the first cancel, pressed while the skill list is open and before it closes.
    if (key == 2) shown = scene_.BattleSkillWindow->SelectedSkill();
  });
  EXPECT_EQ(shown, kMend);

  // The second item, taken once; the next item list opens on its place.
  AddItem(2, itMedicine).Scope = 1;
  party_.GainItem(2, 1);
  scene_.CommandWindow->Close();
  CommandHero1();
  // Three times Down reaches Bag, Right goes to the second item, and as it covers the whole party
  // Enter decides without a target.
  Drive({D, D, D, E, R, E});
  EXPECT_EQ(Hero(1).Action->ActionItemId, 2);
  EXPECT_EQ(scene_.LastItemIndex, 1);
  scene_.CommandWindow->Close();
  CommandHero1();
  int32_t place = -1;
  Drive({D, D, D, E, X, X}, [&](size_t key) {
    // Key 4 is the first cancel, so the list is still open on the place where it started.
    if (key == 4) place = scene_.BattleItemWindow->Index;
  });
  EXPECT_EQ(place, 1);
}

// --- A turn through the scene's own update

TEST_F(BattleCommandTest, FightSlidesToTheGaugesAndCancelSlidesBackToThePartyCommand) {
  constexpr TKey E = TKey::Enter, X = TKey::Escape, P = TKey::None;
  scene_.BattleStarted = 1;
  scene_.BeginPartyCommand();
  // Fight; the ready hero under the status cursor; its attack on the first enemy; then
  // cancel in the gauges.
  Drive(
      {E, P, P, P, E, E, E, P, X, P, P, P}, [](size_t) {}, true);
  EXPECT_EQ(Hero(1).LastCommand, kAttack);
  EXPECT_EQ(Hero(1).Action->Target, atOneEnemy);
  EXPECT_EQ(Hero(1).Action->TargetIndex, 0);
  EXPECT_EQ(scene_.LastCommandHeroId, 1);
  EXPECT_EQ(scene_.BattleState, 0);
  EXPECT_TRUE(scene_.PartyCommandWindow->Active);
  EXPECT_EQ(scene_.PartyCommandWindow->X, 0);
  EXPECT_EQ(scene_.StatusWindow->X, 76);
  // Fight, the hero, Attack and the enemy make four decisions, followed by the cancel.
  const std::vector<std::string> sounds = {"decision", "decision", "decision", "decision",
                                           "cancel"};
  EXPECT_EQ(TakeSounds(), sounds);
}

TEST_F(BattleCommandTest, AutoLetsEveryReadyHeroChooseItsOwnAction) {
  scene_.BattleStarted = 1;
  scene_.BeginPartyCommand();
  Drive(
      {TKey::Down, TKey::Enter, TKey::None, TKey::None, TKey::None}, [](size_t) {}, true);
  EXPECT_EQ(scene_.PartyAutoBattle, 1);
  for (int32_t id = 1; id <= 2; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Hero(id).AutoThisBattle, 1);
    EXPECT_EQ(Hero(id).LastCommand, -1);
  }
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"decision"});
}

// --- The battle game, played from its start

TEST(BattleCommandGame, ThePartyFightsTheSlimesByCommandAndAnAttackOnTheSecondOne) {
  namespace kb = gamekit::battle;
  // The layout is set while the game is being made, ahead of the scene that reads it.
  test::TBattleWorld world(kb::TParty::Strong,
                           [](gamekit::TGameFolder&) { DbBattle->BattleLayout = 1; });
  world.StartBattle(kb::trSlimes);
  TKivBattleScene& scene = world.Scene();
  // State 0 is the party command, where the first of the keys below belongs.
  ASSERT_EQ(scene.BattleState, 0);
  // Keys as the windows ask for them: Fight; the first ready hero; Attack; the second
  // slime. Each waits until its window takes keys, then holds for one frame.
  const std::vector<std::pair<std::function<bool()>, TKey>> steps = {
      {[&] { return scene.PartyCommandWindow->Active; }, TKey::Enter},
      {[&] { return scene.StatusWindow->Active && scene.ReadyQueue[0] >= 0; }, TKey::Enter},
      {[&] { return scene.CommandWindow->Active; }, TKey::Enter},
      {[&] { return scene.MonsterWindow->Active; }, TKey::Down},
      {[&] { return scene.MonsterWindow->Index == 1; }, TKey::Enter},
  };
  size_t step = 0;
  int wait = 0;
  world.Backend().OnFrame = [&] {
    // The wait goes on counting while a window is not ready, so the key goes down in the very
    // frame its condition turns true, though at least four frames after the previous key.
    if (step >= steps.size() || ++wait < kKeyGap || !steps[step].first()) return;
    wait = 0;
    const int frame = world.Backend().Frame();
    // The step advances with the press, so each key is sent once.
    world.Backend().HoldKeys(frame, frame + 1, {steps[step++].second});
  };
  world.Sounds().clear();
  TKivgPlayerItem* commanded = nullptr;
  // Ends as soon as the keys are used and a hero has been commanded. Ids start at 1, so 0 means
  // nobody yet; after 600 updates the check below fails instead.
  for (int32_t n = 0; n < 600 && !commanded; ++n) {
    world.RunUpdates(1);
    if (step == steps.size() && scene.LastCommandHeroId > 0)
      commanded = GameHeroes->Find(scene.LastCommandHeroId);
  }
  // The hook refers to locals declared after the world, which are gone before the world itself is
  // destroyed.
  world.Backend().OnFrame = nullptr;
  ASSERT_NE(commanded, nullptr);
  EXPECT_EQ(commanded->LastCommand, gamekit::bcAttack);
  EXPECT_EQ(scene.LastTargetKind, atOneEnemy);
  EXPECT_EQ(scene.LastTargetIndex, 1);
  EXPECT_EQ(scene.PartyAutoBattle, 0);
  // Five keys but four decisions, as Down only moves the cursor. The loop below keeps the three
  // menu sounds and passes over the cursor and the noises of the battle.
  const std::vector<std::string> decisions(4, "decision");
  std::vector<std::string> played;
  for (const std::string& sound : world.Sounds())
    if (sound == "decision" || sound == "cancel" || sound == "buzzer") played.push_back(sound);
  EXPECT_EQ(played, decisions);
}

}  // namespace
}  // namespace tessel
