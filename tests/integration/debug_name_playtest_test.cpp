// Test play of a small game, run by playtest: the debug scene's switch toggle selects an
// event's other page on the field, and a name entered in the name scene reaches a message
// and a save.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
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

constexpr const char* kTestPlayWords = "TestPlay HideTitle Window";
constexpr int32_t kLampSwitch = 1;
// The lamp's cell, and a cell of plain grass to hold it against.
constexpr int32_t kLampX = 4, kLampY = 3;
constexpr int32_t kGrassX = 4, kGrassY = 11;

// The party starts at (10, 7) below a sage who asks for the leader's name, says it and
// offers to save; at (4, 3) stands a lamp, nothing while switch 1 is off and a crystal
// once it is on.
void MakeTestPlayGame(const std::string& folder) {
  TGameFolder game(folder);
  MakeMinimalGame(game);
  WritePicture(game.Folder(), "CharSet", art::kVillagers);
  WritePicture(game.Folder(), "CharSet", art::kObjects);

  TKivEventItem& lamp = game.AddEvent(game.Map(1), kLampX, kLampY, "Lamp");
  TKivEventPageItem& lit = TGameFolder::AddPage(lamp);
  lit.Condition.Flags = ecSwitchA;
  lit.Condition.SwitchA = kLampSwitch;
  lit.SheetName = art::kObjects;
  lit.SheetIndex = ocCrystal;

  TKivEventPageItem& sage = *game.AddEvent(game.Map(1), 10, 6, "Sage").Pages.ItemAt(0);
  sage.SheetName = art::kVillagers;
  sage.SheetIndex = vcElder;
  sage.Layer = 1;
  TScript().Add(cmNameEntry, {1, 0, 1}).Message("So you are \\N[1].").Add(cmSaveScreen).Into(sage);
  game.Write();
}

constexpr int32_t kCell = 16;

// The 16 x 16 pixels of a map cell (the map is the screen's size, so it never scrolls).
std::vector<uint16_t> CellPixels(const test::TCapturedFrame& frame, int32_t cellX, int32_t cellY) {
  std::vector<uint16_t> pixels;
  for (int32_t y = cellY * kCell; y < (cellY + 1) * kCell; ++y)
    for (int32_t x = cellX * kCell; x < (cellX + 1) * kCell; ++x) pixels.push_back(frame.At(x, y));
  return pixels;
}

// Test play starts at the title's command window (no title picture shown).
constexpr const char* kToggleTheLamp = R"(
30 decision    # new game
100 f9         # the debug scene, on the switches' first page
130 decision   # into the switch list
150 decision   # switch 1 on
170 cancel     # back to the pages
190 cancel     # back on the field
)";
constexpr int64_t kOnTheField = 90, kBackOnTheField = 260;

TEST(DebugNamePlaytest, F9ThenASwitchToggledInTheDebugSceneShowsTheEventPageItSelects) {
  test::TempFolder scratch, game;
  MakeTestPlayGame(game.Folder());
  const test::TPlaytestRun run = test::RunPlaytest(game.Path(),
                                                   {.Words = kTestPlayWords,
                                                    .Frames = kBackOnTheField + 1,
                                                    .Keys = test::TapScript(kToggleTheLamp),
                                                    .CaptureAt = {kOnTheField, kBackOnTheField}},
                                                   scratch);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const test::TCapturedFrame before = test::ReadCapture(run.Capture(kOnTheField));
  const test::TCapturedFrame after = test::ReadCapture(run.Capture(kBackOnTheField));
  ASSERT_EQ(after.Width, 320);
  ASSERT_EQ(after.Height, 240);
  // Before: the lamp's first page draws nothing, so its cell is grass like any other.
  EXPECT_EQ(CellPixels(before, kLampX, kLampY), CellPixels(before, kGrassX, kGrassY));
  // After: its second page's crystal stands there; the grass elsewhere is as it was.
  EXPECT_NE(CellPixels(after, kLampX, kLampY), CellPixels(after, kGrassX, kGrassY));
  EXPECT_EQ(CellPixels(after, kGrassX, kGrassY), CellPixels(before, kGrassX, kGrassY));
}

// The name scene opens on the letters with the cursor on "A"; six steps right reach "b",
// eight down the page label, one right "<Done>". "A" is entered on the way, and "b" too
// when `typeB`; either way the same frames follow. (The name may not be left empty:
// done on an empty name puts back the current one, and "Hero", single-byte, shows empty.)
std::string NameAndSaveKeys(bool typeB) {
  const std::string enterB = typeB ? "228 decision  # \"b\"\n" : "";
  return test::TapScript(R"(
30 decision    # new game
100 up         # face the sage
120 decision   # the name scene
160 decision   # "A"
180 right
188 right
196 right
204 right
212 right
220 right
)" + enterB + R"(
248 down
256 down
264 down
272 down
280 down
288 down
296 down
304 down       # the page label
312 right      # "<Done>"
320 decision   # back on the field: "So you are \N[1]."
400 decision   # the save screen
460 decision   # save in file 1
)");
}
constexpr int64_t kMessageShown = 390, kNameAndSaveFrames = 520;

TEST(DebugNamePlaytest, ANameEnteredInTheNameSceneShowsInAMessageAndInTheSave) {
  test::TempFolder scratch;
  std::vector<test::TCapturedFrame> messages;
  std::vector<std::string> names;
  for (bool typeB : {true, false}) {
    SCOPED_TRACE(typeB);
    test::TempFolder game;
    MakeTestPlayGame(game.Folder());
    const test::TPlaytestRun run = test::RunPlaytest(game.Path(),
                                                     {.Words = kTestPlayWords,
                                                      .Frames = kNameAndSaveFrames,
                                                      .Keys = NameAndSaveKeys(typeB),
                                                      .CaptureAt = {kMessageShown}},
                                                     scratch, typeB ? "ab" : "a");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    messages.push_back(test::ReadCapture(run.Capture(kMessageShown)));
    const ordered_json save =
        ordered_json::parse(test::Kivdump(game.Path() / "Save01.ksd", scratch));
    names.push_back(save.at("GameHeroes").at(0).at("OwnName"));
    EXPECT_EQ(save.at("GameSaveHeader").at("LeaderName"), names.back());
  }
  // "Ａｂ" and "Ａ" in the name scene's two-byte letters, as kivdump prints bytes past 0x7F.
  EXPECT_EQ(names, (std::vector<std::string>{"\\x82`\\x82\\x82", "\\x82`"}));
  // The message window (the bottom 80 rows) says the name; the field above it is alike.
  const auto rows = [](const test::TCapturedFrame& frame, int32_t from, int32_t to) {
    return std::vector<uint16_t>(frame.Pixels.begin() + from * frame.Width,
                                 frame.Pixels.begin() + to * frame.Width);
  };
  EXPECT_NE(rows(messages[0], 160, 240), rows(messages[1], 160, 240));
  EXPECT_EQ(rows(messages[0], 0, 150), rows(messages[1], 0, 150));
}

}  // namespace
}  // namespace tessel
