/*
 * Loads map trees from hand-written bytes, from the tool's writer and from a game folder, and
 * checks the nodes, the display order, the active node and the start positions. The stream holds
 * these parts in that order after the header, with no marks between them, so a part read wrongly
 * shifts all that follow. Inside a node or the start record, a chunk is an id, a length and a
 * payload, and id 0 ends the record. A chunk that is absent leaves its field at the reset value,
 * which several checks rely on.
 */
#include "database/map_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "database/record_stream.h"
#include "database/resource_lookup.h"
#include "tests/support/support.h"
#include "tools/gamekit/map_tree_writer.h"

namespace tessel {
namespace {

using test::Hex;

// "KivMapTree" with its length.
const std::string kHeader = "0A 4B 69 76 4D 61 70 54 72 65 65";

// Two nodes: map 1 "A" with its own music mode, and area 2 of map 1 with the rectangle
// (2, 3, 5, 6) and one encounter entry without chunks. Display order 2, 1, 2; active node
// 1; the party starts on map 5 at (3, 4), the ship on map 1 at (7, 8).
const std::string kTree = kHeader +
                          " 02"
                          " 01  01 01 41  04 01 01  0B 01 02  00"
                          " 02  02 01 01  03 01 01  04 01 02"
                          "     29 03 01 01 00"
                          "     33 10 02 00 00 00 03 00 00 00 05 00 00 00 06 00 00 00  00"
                          " 03 02 01 02"
                          " 01"
                          " 01 01 05 02 01 03 03 01 04 15 01 01 16 01 07 17 01 08 00";

std::unique_ptr<TKivMapTree> Load(const std::string& hex) {
  auto tree = std::make_unique<TKivMapTree>();
  TMemoryStream s(Hex(hex));
  tree->LoadTreeFromStream(s);
  return tree;
}

TEST(MapTree, LoadsNodesDisplayOrderAndStartPositions) {
  TKivMapTree tree;
  TMemoryStream s(Hex(kTree));
  tree.LoadTreeFromStream(s);
  // Nothing may be left over: the terminator of the start positions is the last byte.
  EXPECT_EQ(s.Position(), s.Size());
  ASSERT_EQ(tree.Count(), 2);
  // Get looks a node up by its id, while GetAt below counts positions from 0, so GetAt(1) is the
  // node with id 2.
  const TKivMapTreeItem& map = tree.Get(1);
  EXPECT_EQ(map.Name, "A");
  EXPECT_FALSE(map.IsArea());
  EXPECT_EQ(map.MusicMode, mmOwn);
  EXPECT_EQ(map.Music.FileName, "(OFF)");
  EXPECT_EQ(map.EncounterSteps, 25);
  const TKivMapTreeItem& area = tree.GetAt(1);
  EXPECT_TRUE(area.IsArea());
  EXPECT_EQ(area.ParentId, 1);
  EXPECT_EQ(area.Depth, 1);
  ASSERT_EQ(area.Encounters.Count(), 1);
  // The entry in kTree has no chunks, so this 1 is the reset value of TroopId and not a stored
  // one.
  EXPECT_EQ(area.Encounters.ItemAt(0)->TroopId, 1);
  EXPECT_EQ(area.Encounters.ItemAt(1), nullptr);
  // The order is kept as stored, repeated ids included.
  EXPECT_EQ(tree.DisplayOrder, (std::vector<int32_t>{2, 1, 2}));
  EXPECT_EQ(tree.ActiveNodeId, 1);

  const TKivMapStartPosition& start = tree.StartPosition;
  // Kind 0 is the party, 2 the ship and 3 the airship. The tree stores nothing for kinds 1 and 3,
  // and 4 and -1 are outside the range; all of them read as 0 instead of raising.
  const struct {
    int32_t kind, map, x, y;
  } starts[] = {{0, 5, 3, 4}, {1, 0, 0, 0}, {2, 1, 7, 8},
                {3, 0, 0, 0}, {4, 0, 0, 0}, {-1, 0, 0, 0}};
  for (const auto& c : starts) {
    EXPECT_EQ(start.GetMapId(c.kind), c.map) << c.kind;
    EXPECT_EQ(start.GetX(c.kind), c.x) << c.kind;
    EXPECT_EQ(start.GetY(c.kind), c.y) << c.kind;
  }
}

TEST(MapTree, AreaRectangleExcludesRightAndBottom) {
  // The rectangle is copied out because the tree that Load returns is destroyed at the end of this
  // statement.
  const TKivAreaRect area = Load(kTree)->Get(2).Area;
  const struct {
    int32_t x, y;
    bool inside;
  } cases[] = {{2, 3, true},  {4, 5, true},  {5, 3, false},
               {2, 6, false}, {1, 3, false}, {2, 2, false}};
  for (const auto& c : cases) EXPECT_EQ(area.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST(MapTree, DamagedFilesRaiseTheirErrors) {
  // The bytes after kHeader are the node count, the nodes, the order count, its ids, the active
  // node and the start record. In the second case node 1 exists but the order names 9. In the
  // third the count 8F FF FF FF 7F has all 32 bits set, which is -1 as an int32_t, and it must be
  // refused before it sizes a list.
  const struct {
    const char* what;
    std::string hex;
    const char* message;
  } cases[] = {
      {"another header", "0A 4B 69 76 4D 61 70 55 6E 69 74 00", SNotMapTreeFile},
      {"a display-order id that names no node", kHeader + " 01 01 00 01 09 00 00", SMapMissing},
      {"a display-order count past the end", kHeader + " 00 8F FF FF FF 7F", "Stream read error"},
      {"no start positions", kHeader + " 00 00 00", "Stream read error"},
      {"a node that ends early", kHeader + " 01 01 01 05 41", "Stream read error"},
      {"empty", "", "Stream read error"},
  };
  for (const auto& c : cases) {
    TKivMapTree tree;
    TMemoryStream s(Hex(c.hex));
    try {
      tree.LoadTreeFromStream(s);
      ADD_FAILURE() << c.what;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
}

TEST(MapTree, ClearKeepsTheEditorFieldsAndTheArea) {
  auto tree = Load(kTree);
  TKivMapTreeItem& area = tree->Get(2);
  area.EncounterSteps = 40;
  area.TeleportPermission = npForbidden;
  // Clear resets the node's settings but not its place in the tree: parent, kind and rectangle
  // stay.
  area.Clear();
  EXPECT_EQ(area.ParentId, 1);
  EXPECT_TRUE(area.IsArea());
  EXPECT_EQ(area.Area.Right, 5);
  EXPECT_EQ(area.EncounterSteps, 25);
  EXPECT_EQ(area.TeleportPermission, npAsParent);
  EXPECT_EQ(area.Encounters.Count(), 0);
}

TEST(MapTree, WriterRoundTripsEveryField) {
  TKivMapTree tree;
  TKivMapTreeItem& node = *tree.FindOrAdd(3);
  node.Name = "Cave";
  node.NodeKind = nkMap;
  node.SavePermission = npForbidden;
  node.BackdropName = "Rock";
  node.Music.FileName = "Theme";
  node.Encounters.FindOrAdd(1)->TroopId = 4;
  // A troop of 0 has to be written out, since an entry without the chunk would load as 1.
  node.Encounters.FindOrAdd(2)->TroopId = 0;
  // Each id here must name a node of the tree, or loading raises SMapMissing.
  tree.DisplayOrder = {3};
  tree.ActiveNodeId = 3;
  tree.StartPosition.AirshipMapId = 3;
  tree.StartPosition.AirshipY = -2;
  TMemoryStream bytes;
  gamekit::WriteMapTree(tree, bytes);
  // Writing leaves the position at the end, so the stream is rewound before it is read.
  bytes.SetPosition(0);
  TKivMapTree back;
  back.LoadTreeFromStream(bytes);
  const TKivMapTreeItem& read = back.Get(3);
  EXPECT_EQ(read.Name, "Cave");
  EXPECT_EQ(read.SavePermission, npForbidden);
  EXPECT_EQ(read.BackdropName, "Rock");
  EXPECT_EQ(read.Music.FileName, "Theme");
  EXPECT_EQ(read.Encounters.ItemAt(0)->TroopId, 4);
  EXPECT_EQ(read.Encounters.ItemAt(1)->TroopId, 0);
  EXPECT_EQ(back.DisplayOrder, std::vector<int32_t>{3});
  EXPECT_EQ(back.StartPosition.GetMapId(3), 3);
  EXPECT_EQ(back.StartPosition.GetY(3), -2);
}

TEST(MapTree, LoadFromGameFolderReadsTheFileAndDropsTemporaryCopies) {
  test::TempFolder game, temp;
  const char* oldTmp = std::getenv("TMPDIR");
  // The value is copied because the pointer from getenv may no longer be valid after setenv.
  const std::string savedTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", temp.Path().c_str(), 1);
  const std::string savedGame = GameFolder;
  GameFolder = game.Folder();

  TKivMapTree tree;
  EXPECT_THROW(tree.LoadFromGameFolder(), EFOpenError);
  game.Write("tessel.KMT", Hex(kTree));
  const auto copy = temp.Write("TSL_TEMP/Map0002.kmu", std::string("x"));
  tree.LoadFromGameFolder();  // the tree held nothing yet: the copy stays
  EXPECT_TRUE(std::filesystem::exists(copy));
  // The flag on the node held in memory, not the file on disk, decides which copy the next load
  // deletes. The fresh node then starts again at 0.
  tree.Get(2).TempCopy = 1;
  tree.LoadFromGameFolder();
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(tree.Get(2).TempCopy, 0);
  // Still 3 and not 6: a second load replaces the order and does not append to it.
  EXPECT_EQ(tree.DisplayOrder.size(), 3u);

  GameFolder = savedGame;
  if (oldTmp) {
    setenv("TMPDIR", savedTmp.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace tessel
