// The game folder builder that tests make their games with: what it writes is what the
// engine's loaders read back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/resource_lookup.h"
#include "platform/exception.h"
#include "tests/support/support.h"
#include "tools/gamekit/chip_catalog.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

using namespace gamekit;

// The game folder points at the test's folder while it runs.
class GameFolderBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    // GameFolder is global to the test program, so the old value is kept here and put back in
    // TearDown for the tests that follow.
    saved_ = GameFolder;
    GameFolder = dir_.Folder();
  }
  void TearDown() override { GameFolder = saved_; }

  test::TempFolder dir_;
  std::string saved_;
};

// Writes a small game, then reads it back through fresh loader objects. `script` is declared
// outside the builder's block because its lines are compared with the loaded page at the end.
TEST_F(GameFolderBuilder, MinimalGameWithAnEventLoadsBack) {
  TScript script;
  script.Message("Hello.\nSecond line.")
      .Choices({"Yes", "No"}, 5,
               [](TScript& s, int32_t choice) {
                 // The callback fills one branch at a time. 4 is the cancel branch's number, so
                 // "No", choice 1, stays without commands.
                 if (choice == 0) s.Switch(3, true);
                 if (choice == 4) s.Message("Cancelled.");
               })
      .If(
          SwitchIs(3, true), [](TScript& s) { s.Gold(10); }, [](TScript& s) { s.Gold(-5); });
  {
    // The builder lives in a block of its own and is gone before the loading starts; Write() has
    // to come last in it, after the second page and the second map are added.
    TGameFolder game(dir_.Folder());
    MakeMinimalGame(game);
    TKivEventItem& sign = game.AddEvent(game.Map(1), 3, 4, "Sign");
    script.Into(*sign.Pages.ItemAt(0));
    TKivEventPageItem& second = TGameFolder::AddPage(sign);
    second.Condition.Flags = ecSwitchA;
    second.Condition.SwitchA = 3;
    game.AddMap(2, "Cellar", 8, 6, 1, LowerTile(lcWoodFloor));
    game.Write();
  }

  TKivDataBase database;
  database.LoadFromGameFolder();
  EXPECT_EQ(DbPlayer->Get(1).Name, "Hero");
  EXPECT_TRUE(IsFullPackage());
  TKivMapTree tree;
  tree.LoadFromGameFolder();
  EXPECT_EQ(tree.StartPosition.PartyMapId, 1);
  EXPECT_EQ(tree.StartPosition.PartyX, 10);
  EXPECT_EQ(tree.Get(2).ParentId, 1);
  // The parent map comes before its child, the cellar.
  EXPECT_EQ(tree.DisplayOrder, (std::vector<int32_t>{1, 2}));

  TKivMap map(1);
  map.LoadMap(1);
  ASSERT_EQ(map.Events.Count(), 1);
  const TKivEventItem& sign = map.Events.Get(1);
  EXPECT_EQ(sign.X, 3);
  EXPECT_EQ(sign.Pages.Count(), 2);
  // Get goes by id from 1 and ItemAt by position from 0, so this is the page the script was put
  // into above.
  EXPECT_EQ(sign.Pages.Get(1).Script.Lines, script.List().Lines);
  EXPECT_EQ(map.LowerLayer.GetTile(0, 0), LowerTile(lcGrass));
  TKivMap cellar(2);
  cellar.LoadMap(2);
  EXPECT_EQ(cellar.Width, 8);
  // The far corner of the 8 by 6 map, to show that the fill tile reaches the last column and row.
  EXPECT_EQ(cellar.LowerLayer.GetTile(7, 5), LowerTile(lcWoodFloor));

  std::string path;
  // Only the result counts: the sheet names stored in the database must lead to picture files in
  // the folder. `path` is filled but not looked at.
  EXPECT_TRUE(FindResourceFile(DbChipSet->Get(1).SheetName, "ChipSet", ImageExts, path));
  EXPECT_TRUE(FindResourceFile(DbPlayer->Get(1).SheetName, "CharSet", ImageExts, path));
  EXPECT_TRUE(FindResourceFile(DbSystem->SystemGraphic, "System", ImageExts, path));
}

TEST(GameScript, BlocksNestOneIndentDeeperAndEndAtTheirOwnIndent) {
  TScript script;
  script.Choices({"A", "B"}, 5, [](TScript& s, int32_t) { s.Wait(1); });
  const std::vector<TKivEventScriptLine> lines = script.List().Lines;
  // Two answers and the cancel value 5 make three branches. Each is a header at indent 0 with its
  // Wait at indent 1, and the next header at indent 0 closes it; one cmChoicesEnd closes the whole
  // block.
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {cmChoices, 0},      {cmChoiceBranch, 0}, {cmWait, 1},       {cmChoiceBranch, 0}, {cmWait, 1},
      {cmChoiceBranch, 0}, {cmWait, 1},         {cmChoicesEnd, 0}, {cmEnd, 0}};
  // The loop below indexes `expected` by the script's line count, so a different length has to
  // stop the test here.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].Code, expected[i].first) << i;
    EXPECT_EQ(lines[i].Indent, expected[i].second) << i;
  }
  EXPECT_EQ(lines[1].Text, "A");
  EXPECT_EQ(lines[5].GetParam(0), 4);  // the cancel branch
  // A message box holds four lines; a fifth would never show.
  EXPECT_THROW(TScript().Message("1\n2\n3\n4\n5"), Exception);
}

TEST_F(GameFolderBuilder, PaintMapResolvesAutotilesAndRefusesABadDrawing) {
  TGameFolder game(dir_.Folder());
  TKivMap& map = game.AddMap(1, "Pond", 5, 3);
  // An entry lists the tiles for one character. 'T' fills both layers of its cell, while '.' and
  // '~' name a lower tile only and leave kEmptyUpperTile above.
  const TLegend legend = {{'.', {LowerTile(lcGrass)}},
                          {'~', {WaterTile(wkPond)}},
                          {'T', {LowerTile(lcGrass), UpperTile(ucTree)}}};
  PaintMap(map, {"T....", ".~~~.", "....."}, legend);
  // Land north, south and at every corner of the middle water cell: shape 33 (mask 175);
  // the west end adds land to the west: shape 43 (mask 191).
  EXPECT_EQ(map.LowerLayer.GetTile(2, 1), WaterTile(wkPond) + 33);
  // The west neighbour adds 16 to the mask: 175 + 16 = 191.
  EXPECT_EQ(map.LowerLayer.GetTile(1, 1), WaterTile(wkPond) + 43);
  EXPECT_EQ(map.UpperLayer.GetTile(0, 0), UpperTile(ucTree));
  EXPECT_EQ(map.UpperLayer.GetTile(1, 0), kEmptyUpperTile);
  // Three refusals, each by an exception: a row of four characters on a map five wide, a character
  // the legend lacks, and a map id that is already taken.
  EXPECT_THROW(PaintMap(map, {"T....", ".~~~", "....."}, legend), Exception);
  EXPECT_THROW(PaintMap(map, {"T....", ".~?~.", "....."}, legend), Exception);
  EXPECT_THROW(game.AddMap(1, "Again", 5, 3), Exception);
}

}  // namespace
}  // namespace tessel
