// A whole game from its title, run by playtest: new game, a walk, a talk with choices, a
// save at a save point, a reset with F12, continue and a second save.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "database/database.h"
#include "tests/integration/playtest_run.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using namespace gamekit;
using nlohmann::ordered_json;

constexpr int32_t kAnswerVariable = 1;

// A green: the party starts at (10, 7) below an elder at (10, 5) who asks a question, with
// a crystal save point at (11, 6), right of the cell in front of him.
void MakeTalkerGame(const std::string& folder) {
  TGameFolder game(folder);
  MakeMinimalGame(game);
  DbSystem->TitlePicture = art::kTitle;
  DbSystem->GameOverPicture = art::kGameOver;
  WritePicture(game.Folder(), "Title", art::kTitle);
  WritePicture(game.Folder(), "GameOver", art::kGameOver);
  WritePicture(game.Folder(), "CharSet", art::kVillagers);
  WritePicture(game.Folder(), "CharSet", art::kObjects);

  TKivEventPageItem& talk = *game.AddEvent(game.Map(1), 10, 5, "Elder").Pages.ItemAt(0);
  talk.SheetName = art::kVillagers;
  talk.SheetIndex = vcElder;
  talk.Direction = 2;
  talk.Layer = 1;
  TScript()
      .Message("Good day, traveller.\nIs the road kind to you?")
      .Choices({"It is", "Not at all"}, 0,
               [](TScript& s, int32_t choice) {
                 s.Variable(kAnswerVariable, 0, choice + 1);
                 s.Message(choice == 0 ? "Glad to hear it." : "Rest here a while.");
               })
      .Into(talk);

  TKivEventPageItem& save = *game.AddEvent(game.Map(1), 11, 6, "Save point").Pages.ItemAt(0);
  save.SheetName = art::kObjects;
  save.SheetIndex = ocCrystal;
  save.Layer = 1;
  TScript().Add(cmSaveScreen).Into(save);
  game.Write();
}

// F12 is let go on the very next frame: while it is held the reset presents nothing, so a
// script line further on would never be reached.
constexpr const char* kTalkAndSaveTwice = R"(
180 decision    # title: new game
240-244 up      # one step north, in front of the elder
280 decision    # talk
340 down        # choose "Not at all"
350 decision
400 decision    # close "Rest here a while."
420 right       # turn to the save point
440 decision    # the save screen
500 decision    # save in file 1, back on the field
560-561 f12     # reset to the title
620 down        # continue
630 decision
660 decision    # load file 1
720 decision    # the save point again (the party still faces it)
760 down        # file 2
780 decision    # save in file 2
)";
constexpr int64_t kTalkAndSaveFrames = 840;

// The demo from its title: the opening walks the party onto the bridge and speaks, then a
// step south and three east bring it to the save crystal, which heals and asks.
constexpr const char* kDemoSaveTwice = R"(
180 decision    # title: new game
320 decision    # the opening's two messages
360 decision
400-404 down    # one step off the bridge
420-424 right   # two steps east, the third turns to the crystal
440-444 right
460-464 right
480 decision    # the crystal: restored, then "Save your journey?"
560 decision
620 decision    # "Save"
680 decision    # save in file 1
740-741 f12     # reset to the title
810 down        # continue
820 decision
850 decision    # load file 1
920 decision    # the crystal again
980 decision
1040 decision   # "Save"
1100 down       # file 2
1120 decision   # save in file 2
)";
constexpr int64_t kDemoSaveFrames = 1200;

class FrontPlaytest : public ::testing::Test {
 protected:
  // Plays copies of `built` twice with the same setup; both runs end well, present the
  // same frames and leave the same "Save01.ksd" and "Save02.ksd". Returns the kivdumps of
  // the first run's two saves.
  std::pair<std::string, std::string> PlayTwiceAlike(const fs::path& built,
                                                     const test::TPlaytestSetup& setup) {
    std::vector<test::TPlaytestRun> runs;
    for (size_t i = 0; i < games_.size(); ++i) {
      fs::copy(built, games_[i].Path(), fs::copy_options::recursive);
      runs.push_back(
          test::RunPlaytest(games_[i].Path(), setup, scratch_, "run" + std::to_string(i)));
      EXPECT_EQ(runs[i].Status, 0) << runs[i].Err;
      EXPECT_EQ(runs[i].Err, "");
    }
    EXPECT_EQ(runs[0].Hashes.size(), static_cast<size_t>(setup.Frames));
    EXPECT_EQ(runs[0].Hashes, runs[1].Hashes);
    for (const char* save : {"Save01.ksd", "Save02.ksd"}) {
      SCOPED_TRACE(save);
      const std::string bytes = test::ReadFileText(games_[0].Path() / save);
      EXPECT_FALSE(bytes.empty());
      EXPECT_EQ(bytes, test::ReadFileText(games_[1].Path() / save));
    }
    return {test::Kivdump(games_[0].Path() / "Save01.ksd", scratch_),
            test::Kivdump(games_[0].Path() / "Save02.ksd", scratch_)};
  }

  test::TempFolder scratch_;
  test::TempFolder built_;
  std::array<test::TempFolder, 2> games_;
};

// The save's own counters: when, how often and where it was saved, and the play time.
const std::vector<std::string> kSaveCounters = {"GameSaveHeader.SaveTime", "GameSystem.FrameCount",
                                                "GameSystem.TimesSaved", "GameSystem.LastSaveSlot"};

TEST_F(FrontPlaytest, TalkAndSaveTwiceAcrossAResetPlaysAndSavesTheSameEveryRun) {
  MakeTalkerGame(built_.Folder());
  const auto [first, second] = PlayTwiceAlike(
      built_.Path(), {.Frames = kTalkAndSaveFrames, .Keys = test::TapScript(kTalkAndSaveTwice)});
  if (HasFailure()) return;
  const ordered_json one = ordered_json::parse(first), two = ordered_json::parse(second);
  // The walk, the answer and the turn to the save point are in the first save.
  EXPECT_EQ(one.at("GameParty").at("X"), 10);
  EXPECT_EQ(one.at("GameParty").at("Y"), 6);
  EXPECT_EQ(one.at("GameParty").at("Facing"), 1);
  // Variable 1, "Not at all", as its four bytes.
  EXPECT_EQ(one.at("GameSystem").at("Variables"), "02 00 00 00");
  EXPECT_EQ(two.at("GameSystem").at("TimesSaved"), 2);
  EXPECT_EQ(two.at("GameSystem").at("LastSaveSlot"), 2);
  EXPECT_GT(two.at("GameSaveHeader").at("SaveTime").get<double>(),
            one.at("GameSaveHeader").at("SaveTime").get<double>());
  EXPECT_GT(two.at("GameSystem").at("FrameCount"), one.at("GameSystem").at("FrameCount"));

  // Beside the save's own counters only the characters' standing-still counters differ,
  // each by the frames the field ran between the load and the second save.
  std::vector<std::string> saveCounters, standing;
  for (const std::string& path : test::DumpDifferences(first, second))
    (path.ends_with(".WaitCounter") ? standing : saveCounters).push_back(path);
  EXPECT_EQ(saveCounters, kSaveCounters);
  EXPECT_EQ(standing,
            (std::vector<std::string>{"GameParty.WaitCounter", "GameMap.Events[0].WaitCounter",
                                      "GameMap.Events[1].WaitCounter"}));
  const auto waited = [](const ordered_json& dump) {
    return std::vector<int32_t>{dump.at("GameParty").at("WaitCounter"),
                                dump.at("GameMap").at("Events").at(0).at("WaitCounter"),
                                dump.at("GameMap").at("Events").at(1).at("WaitCounter")};
  };
  const std::vector<int32_t> before = waited(one), after = waited(two);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i] - before[i], after[0] - before[0]);
  EXPECT_GT(after[0], before[0]);
}

// A save made at once, then a continue that loads it.
constexpr const char* kSaveAtOnce = R"(
180 decision    # title: new game
240 up          # one step north
260 right       # turn to the save point
280 decision    # the save screen
340 decision    # save in file 1
)";
constexpr const char* kContinue = R"(
180 down        # title: continue
190 decision
220 decision    # load file 1
)";

TEST_F(FrontPlaytest, ContinuingFromADamagedSaveEndsThePlayWithTheReadError) {
  MakeTalkerGame(built_.Folder());
  const test::TPlaytestRun saved = test::RunPlaytest(
      built_.Path(), {.Frames = 400, .Keys = test::TapScript(kSaveAtOnce)}, scratch_, "save");
  ASSERT_EQ(saved.Status, 0) << saved.Err;
  const fs::path slot = built_.Path() / "Save01.ksd";
  const std::string bytes = test::ReadFileText(slot);
  ASSERT_GT(bytes.size(), 100u);
  // Cut inside the chunks after the header: the title still offers the slot, the load
  // runs out of bytes.
  fs::resize_file(slot, bytes.size() * 2 / 3);

  const test::TPlaytestRun run = test::RunPlaytest(
      built_.Path(), {.Frames = 400, .Keys = test::TapScript(kContinue)}, scratch_, "load");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("playtest: message: Stream read error\n"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("playtest: error at frame "), std::string::npos) << run.Err;
  EXPECT_TRUE(run.Err.ends_with(": Stream read error\n")) << run.Err;
  EXPECT_LT(run.Hashes.size(), 400u);
}

TEST_F(FrontPlaytest, DemoOpeningThenTwoSavesAtTheCrystalAcrossAResetPlayTheSameEveryRun) {
  const auto [first, second] = PlayTwiceAlike(
      TESSEL_DEMO_FOLDER, {.Frames = kDemoSaveFrames, .Keys = test::TapScript(kDemoSaveTwice)});
  if (HasFailure()) return;
  const ordered_json one = ordered_json::parse(first), two = ordered_json::parse(second);
  EXPECT_EQ(one.at("GameParty").at("X"), 16);
  EXPECT_EQ(one.at("GameParty").at("Y"), 18);
  EXPECT_EQ(two.at("GameSystem").at("TimesSaved"), 2);
  EXPECT_EQ(two.at("GameSystem").at("LastSaveSlot"), 2);

  // The village lives on between the saves: its people walk and wait, the fountain's
  // sparkle flashes the screen over the crystal's flash, and the loaded music started
  // without its fade-in. The party, its heroes and belongings, switches and variables
  // are as they were.
  std::vector<std::string> others;
  for (const std::string& path : test::DumpDifferences(first, second)) {
    const bool expected =
        std::find(kSaveCounters.begin(), kSaveCounters.end(), path) != kSaveCounters.end() ||
        path == "GameSystem.CurrentMusic.FadeIn" || path.starts_with("GameScreen.Flash") ||
        path == "GameParty.WaitCounter" || path.starts_with("GameMap.Events[");
    if (!expected) others.push_back(path);
  }
  EXPECT_EQ(others, std::vector<std::string>{});
}

}  // namespace
}  // namespace tessel
