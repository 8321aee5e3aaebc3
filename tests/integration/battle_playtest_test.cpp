// Battles played whole by playtest on the gamekit battle game: battle tests from the
// program's words, an event battle from the title with its result branches and a save
// read back by kivdump, and a random encounter that is lost; and a field battle of the demo.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "database/database.h"
#include "database/map_event.h"
#include "database/map_tree.h"
#include "database/terrain.h"
#include "tests/integration/playtest_run.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/battle_game.h"
#include "tools/gamekit/demo_game.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
namespace kb = gamekit::battle;
using gamekit::battle::TParty;
using nlohmann::ordered_json;

constexpr const char* kBattleTestWords = "BattleTest HideTitle Window 1 0 0 0";
// Far more frames than any battle here lasts: a run that uses them all did not end.
constexpr int64_t kFrameLimit = 6000;
// The demo's field battle runs this long, with the save after it.
constexpr int64_t kDemoBattleFrames = 8600;

// The decision key tapped every 12 frames from `first` to `last`.
std::string DecisionPresses(int64_t first, int64_t last) {
  std::string presses;
  for (int64_t frame = first; frame <= last; frame += 12)
    presses += std::to_string(frame) + " decision\n";
  return presses;
}

// The switches of a save, one byte each, from switch 1.
std::vector<int32_t> SwitchBytes(const ordered_json& system) {
  std::vector<int32_t> values;
  const std::string text = system.at("Switches").get<std::string>();
  for (size_t i = 0; i + 1 < text.size(); i += 3)
    values.push_back(std::stoi(text.substr(i, 2), nullptr, 16));
  return values;
}

class BattlePlaytest : public ::testing::Test {
 protected:
  // The battle game with `party`, changed by `build`, written into `folder`.
  static void WriteGame(const fs::path& folder, TParty party,
                        const std::function<void(gamekit::TGameFolder&)>& build = {}) {
    gamekit::TGameFolder game(folder.string() + "/");
    gamekit::MakeMinimalGame(game);
    gamekit::MakeBattleGame(game, party);
    DbSystem->TitlePicture = gamekit::art::kTitle;
    DbSystem->GameOverPicture = gamekit::art::kGameOver;
    gamekit::WritePicture(game.Folder(), "Title", gamekit::art::kTitle);
    gamekit::WritePicture(game.Folder(), "GameOver", gamekit::art::kGameOver);
    gamekit::WritePicture(game.Folder(), "CharSet", gamekit::art::kObjects);
    if (build) build(game);
    game.Write();
  }
  // A battle test of troop 1 with the decision tapped throughout.
  test::TPlaytestRun BattleTest(const fs::path& game, const std::string& name,
                                const std::string& words = kBattleTestWords,
                                std::vector<int64_t> captures = {}) {
    return test::RunPlaytest(game,
                             {.Words = words,
                              .Frames = kFrameLimit,
                              .Seed = 7,
                              .Keys = test::TapScript(DecisionPresses(60, kFrameLimit - 100)),
                              .CaptureAt = std::move(captures)},
                             scratch_, name);
  }

  test::TempFolder scratch_;
};

// A pixel inside the brute's picture, and the frame of the battle at which it stands there.
constexpr int32_t kBruteX = 120, kBruteY = 100;
constexpr int64_t kBattleShown = 70;
// More than the end's erase and wait take: a frame this far from the end shows the battle.
constexpr int64_t kDarkEnd = 100;

TEST_F(BattlePlaytest, ABattleTestEndsByItselfWonByTheStrongPartyAndLostByTheWeakOne) {
  test::TempFolder strong, weak;
  WriteGame(strong.Path(), TParty::Strong);
  WriteGame(weak.Path(), TParty::Weak);
  for (const auto& [game, won] : {std::pair{&strong, true}, std::pair{&weak, false}}) {
    const std::string name = won ? "strong" : "weak";
    // A first run finds where the battle ends; the second captures its last frames.
    const test::TPlaytestRun first = BattleTest(game->Path(), name + "1");
    ASSERT_EQ(first.Status, 0) << first.Err;
    EXPECT_EQ(first.Err, "");
    const int64_t frames = static_cast<int64_t>(first.Hashes.size());
    EXPECT_LT(frames, kFrameLimit - 100) << name << ": the battle did not end by itself";
    // The last frames erase the battle and wait on black; this one still shows it.
    const int64_t last = frames - kDarkEnd;
    const test::TPlaytestRun second =
        BattleTest(game->Path(), name + "2", kBattleTestWords, {kBattleShown, last});
    ASSERT_EQ(second.Status, 0) << second.Err;
    EXPECT_EQ(second.Hashes, first.Hashes) << name << ": two runs presented other frames";

    // The brute stands at the start; at the end it is still there only when the party lost.
    const test::TCapturedFrame start = test::ReadCapture(second.Capture(kBattleShown));
    const test::TCapturedFrame end = test::ReadCapture(second.Capture(last));
    EXPECT_NE(start.At(kBruteX, kBruteY), 0) << name;
    EXPECT_EQ(end.At(kBruteX, kBruteY) == start.At(kBruteX, kBruteY), !won) << name;
  }
}

TEST_F(BattlePlaytest, ABattleTestOfAWordThatIsNoNumberFailsWithTheMonsterGroupMessage) {
  test::TempFolder game;
  WriteGame(game.Path(), TParty::Strong);
  const test::TPlaytestRun run =
      BattleTest(game.Path(), "bad", "BattleTest HideTitle Window x 0 0 0");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("monster group"), std::string::npos) << run.Err;
}

// The switches the event battle's branches turn on, and the one that retires the event.
constexpr int32_t kWonSwitch = 1, kLostSwitch = 2, kFoughtSwitch = 3;

// From the title: a new game, the party steps up to a brute and talks to it; the event
// battle's branches turn on a switch each, then the save screen opens and file 1 is saved.
void AddEventBattle(gamekit::TGameFolder& game) {
  TKivEventItem& brute = game.AddEvent(game.Map(1), 10, 5, "Brute");
  TKivEventPageItem& page = *brute.Pages.ItemAt(0);
  page.SheetName = gamekit::art::kObjects;
  page.SheetIndex = gamekit::ocSlime;
  page.Layer = 1;  // beside the party, so that it is talked to
  gamekit::TScript()
      .Battle(
          kb::trBrute, 0, true, [](gamekit::TScript& s) { s.Switch(kWonSwitch, true); }, {},
          [](gamekit::TScript& s) { s.Switch(kLostSwitch, true); })
      .Switch(kFoughtSwitch, true)
      .Add(gamekit::cmSaveScreen)
      .Into(page);
  // Once fought, the event says nothing more.
  TKivEventPageItem& done = gamekit::TGameFolder::AddPage(brute);
  done.Condition.Flags = ecSwitchA;
  done.Condition.SwitchA = kFoughtSwitch;
}

TEST_F(BattlePlaytest, AnEventBattleFromTheTitleTakesItsResultBranchAndIsSaved) {
  for (const bool won : {true, false}) {
    test::TempFolder game;
    WriteGame(game.Path(), won ? TParty::Strong : TParty::Weak, AddEventBattle);
    const std::string presses = "180 decision\n240-244 up\n" + DecisionPresses(288, 3000);
    const test::TPlaytestRun run = test::RunPlaytest(
        game.Path(), {.Frames = 3200, .Seed = 3, .Keys = test::TapScript(presses)}, scratch_,
        won ? "won" : "lost");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const fs::path save = game.Path() / "Save01.ksd";
    ASSERT_TRUE(fs::exists(save)) << (won ? "won" : "lost") << ": nothing saved";
    const ordered_json dump = ordered_json::parse(test::Kivdump(save, scratch_));
    const ordered_json& system = dump.at("GameSystem");
    const std::vector<int32_t> switches = SwitchBytes(system);
    ASSERT_GE(switches.size(), 3u);
    EXPECT_EQ(switches[kWonSwitch - 1], won ? 1 : 0);
    EXPECT_EQ(switches[kLostSwitch - 1], won ? 0 : 1);
    EXPECT_EQ(switches[kFoughtSwitch - 1], 1);
    const ordered_json& party = dump.at("GamePartyInfo");
    EXPECT_EQ(party.at("BattleCount"), 1);
    EXPECT_EQ(party.at("VictoryCount"), won ? 1 : 0);
    EXPECT_EQ(party.at("DefeatCount"), won ? 0 : 1);
    const int32_t gold = party.at("Gold");
    EXPECT_EQ(gold > 0, won);
    const int32_t exp = dump.at("GameHeroes").at(kb::hrFighter - 1).at("Exp");
    EXPECT_EQ(exp > 0, won) << exp;
  }
}

TEST_F(BattlePlaytest, ALostRandomBattleEndsTheGame) {
  test::TempFolder game;
  WriteGame(game.Path(), TParty::Weak, [](gamekit::TGameFolder& g) {
    TKivMapTreeItem& node = g.Node(1);
    node.Encounters.Append()->TroopId = kb::trBrute;
    node.EncounterSteps = 1;
    DbGround->Get(gamekit::dtGrass).EncounterRate = 100;
    // Only the attack (and the row change): a walking key that reaches the battle's
    // command window cannot leave the hero in an empty skill list.
    TKivPlayerItem& fighter = DbPlayer->Get(kb::hrFighter);
    fighter.BattleCommands.fill(0);
    fighter.BattleCommands[0] = gamekit::bcAttack;
  });
  // New game, then the party walks up and down until the brute meets it; a decision now
  // and then fights, closes the messages and, once the game is over, leaves its screen.
  std::string presses = "180 decision\n";
  for (int64_t frame = 300; frame < 700; frame += 40)
    presses += std::to_string(frame) + "-" + std::to_string(frame + 12) +
               (frame % 80 == 60 ? " up\n" : " down\n");
  for (int64_t frame = 720; frame <= 2600; frame += 30)
    presses += std::to_string(frame) + " decision\n";
  std::vector<int64_t> captures;
  for (int64_t frame = 720; frame < 2700; frame += 6) captures.push_back(frame);
  const test::TPlaytestRun run = test::RunPlaytest(
      game.Path(),
      {.Frames = 2700, .Seed = 5, .Keys = test::TapScript(presses), .CaptureAt = captures},
      scratch_, "random");
  ASSERT_EQ(run.Status, 0) << run.Err;
  const test::TCapturedFrame over =
      test::ReadCapture(game.Path() / "GameOver" / (std::string(gamekit::art::kGameOver) + ".png"));
  const auto showsGameOver = [&](const test::TCapturedFrame& frame) {
    for (const auto& [x, y] : {std::pair{160, 120}, std::pair{40, 40}, std::pair{280, 200}})
      if (frame.At(x, y) != over.At(x, y)) return false;
    return true;
  };
  bool shown = false;
  for (int64_t frame : captures)
    if (fs::exists(run.Capture(frame)) && showsGameOver(test::ReadCapture(run.Capture(frame))))
      shown = true;
  EXPECT_TRUE(shown) << "the game over picture never showed";
}

// The demo from its title: off the bridge and south into Greenreach, where the party walks
// east and west until the field's monsters meet it, fights them with the decision key, then
// reads the sign it stands by and saves from the menu. The run is the seed's: another seed
// meets other monsters at another step.
std::string DemoFieldBattleKeys() {
  std::map<int64_t, std::set<std::string>> held;
  const auto hold = [&](int64_t from, int64_t frames, const std::string& key) {
    for (int64_t f = from; f < from + frames; ++f) held[f].insert(key);
  };
  hold(180, 2, "decision");  // title: new game
  hold(320, 2, "decision");  // the opening's two messages
  hold(360, 2, "decision");
  hold(400, 40, "down");  // off the bridge and out of the village
  hold(560, 16, "down");
  for (int64_t t = 600; t < 1100; t += 140) {
    hold(t, 60, "right");
    hold(t + 70, 60, "left");
  }
  for (int64_t f = 1100; f < 7700; f += 12) hold(f, 2, "decision");  // the battle
  hold(8200, 2, "decision");                                         // the sign's message
  hold(8260, 2, "cancel");                                           // the menu
  for (int64_t i = 0; i < 7; ++i) hold(8320 + 10 * i, 2, "down");    // "Save"
  hold(8400, 2, "decision");
  hold(8460, 2, "decision");  // file 1
  std::string script;
  std::string last = "none";
  for (int64_t f = 0; f < kDemoBattleFrames; ++f) {
    std::string keys;
    if (const auto it = held.find(f); it != held.end())
      for (const std::string& key : it->second) keys += " " + key;
    if (keys == last) continue;
    script += std::to_string(f) + keys + "\n";
    last = keys;
  }
  return script;
}

TEST_F(BattlePlaytest, TheDemoWinsAFieldBattleAndSavesItsSpoils) {
  test::TempFolder game;
  fs::copy(TESSEL_DEMO_FOLDER, game.Path(), fs::copy_options::recursive);
  const test::TPlaytestRun run = test::RunPlaytest(
      game.Path(), {.Frames = kDemoBattleFrames, .Seed = 11, .Keys = DemoFieldBattleKeys()},
      scratch_, "demo");
  ASSERT_EQ(run.Status, 0) << run.Err;
  const fs::path save = game.Path() / "Save01.ksd";
  ASSERT_TRUE(fs::exists(save)) << "nothing saved";
  const ordered_json dump = ordered_json::parse(test::Kivdump(save, scratch_));
  EXPECT_EQ(dump.at("GameParty").at("MapId"), gamekit::demo::mpField);
  const ordered_json& party = dump.at("GamePartyInfo");
  EXPECT_EQ(party.at("BattleCount"), 1);
  EXPECT_EQ(party.at("VictoryCount"), 1);
  EXPECT_GT(party.at("Gold").get<int32_t>(), 0);
  // Both heroes gained the same experience: Mira started a level up, at 600.
  const ordered_json& heroes = dump.at("GameHeroes");
  const int32_t gained = heroes.at(gamekit::demo::hrAlden - 1).at("Exp");
  EXPECT_GT(gained, 0);
  EXPECT_EQ(heroes.at(gamekit::demo::hrMira - 1).at("Exp").get<int32_t>(), 600 + gained);
}

}  // namespace
}  // namespace tessel
