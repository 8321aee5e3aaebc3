// Loads of hostile files stay in proportion to the file: a file of many tiny items is
// refused with the record reader's error, while files of the same items at sizes a game
// holds load.

#include <gtest/gtest.h>
#include <unistd.h>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/move_route.h"
#include "database/record_stream.h"
#include "database/resource_lookup.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

// A catalog of `count` items that are only an id and a terminator.
std::vector<uint8_t> TinyCatalog(int32_t count) {
  TMemoryStream s;
  WriteVarInt(s, count);
  for (int32_t id = 1; id <= count; ++id) {
    WriteVarInt(s, id);
    WriteVarInt(s, 0);
  }
  return s.Bytes();
}

// A map file whose events chunk holds `events` empty events.
std::vector<uint8_t> MapOfTinyEvents(int32_t events) {
  const std::vector<uint8_t> catalog = TinyCatalog(events);
  TMemoryStream s;
  WriteVarString(s, kMapUnitHeader);
  WriteVarInt(s, 0x51);
  WriteVarInt(s, static_cast<int32_t>(catalog.size()));
  s.WriteBuffer(catalog.data(), catalog.size());
  WriteVarInt(s, 0);
  return s.Bytes();
}

// A move route record whose packed commands are `count` one-byte steps.
std::vector<uint8_t> RouteOfSteps(int32_t count) {
  TMemoryStream s;
  WriteVarInt(s, 12);
  WriteVarInt(s, count);
  for (int32_t i = 0; i < count; ++i) s.WriteByte(static_cast<uint8_t>(i % 4));
  WriteVarInt(s, 0);
  return s.Bytes();
}

// Loads a map file's bytes as the map loader does: the header, then the record.
void LoadMapFile(TKivMap& map, const std::vector<uint8_t>& file) {
  TMemoryStream s(file);
  ASSERT_EQ(ReadVarString(s), kMapUnitHeader);
  map.LoadFromStream(s);
}

TEST(LoadBudget, MapOfManyTinyEventsIsRefusedWithTheReadError) {
  TKivMap map(1);
  try {
    LoadMapFile(map, MapOfTinyEvents(150000));
    FAIL() << "a map of 150,000 empty events loaded";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), SStreamReadError);
  }
  EXPECT_EQ(map.Events.Count(), 0);
}

TEST(LoadBudget, MapWithAsManyEventsAsAGameHoldsLoads) {
  TKivMap map(1);
  LoadMapFile(map, MapOfTinyEvents(10000));
  EXPECT_EQ(map.Events.Count(), 10000);
  EXPECT_EQ(map.Events.Get(10000).Pages.Count(), 1);
}

TEST(LoadBudget, RouteOfAMillionOneByteCommandsIsRefusedAndAPatrolRouteLoads) {
  TKivMoveRoute route;
  TMemoryStream hostile(RouteOfSteps(1000000));
  EXPECT_THROW(route.LoadFromStream(hostile), EReadError);

  TMemoryStream patrol(RouteOfSteps(5000));
  route.LoadFromStream(patrol);
  ASSERT_EQ(route.Count(), 5000);
  EXPECT_EQ(route.GetCommand(4999)->Code, 3);
}

TEST(LoadBudget, DatabaseOfTinyRecordsWithLargeResetStatesIsRefused) {
  // A battler animation set is reset with all its poses and weapons: tens of items made
  // for each two bytes of the file.
  const std::vector<uint8_t> catalog = TinyCatalog(100000);
  TMemoryStream s;
  WriteVarString(s, kDataBaseHeader);
  WriteVarInt(s, tidAnimation2);
  WriteVarInt(s, static_cast<int32_t>(catalog.size()));
  s.WriteBuffer(catalog.data(), catalog.size());
  s.SetPosition(0);
  TKivDataBase db;
  EXPECT_THROW(db.LoadFromStream(s), EReadError);
}

TEST(LoadBudget, OnlyALoadInProgressIsCharged) {
  TLoadScope::Charge(int64_t{1} << 50);
  TKivEvent events;
  events.ResetCount(30000);  // made by the game, not read from a file
  TMemoryStream s(TinyCatalog(3));
  events.LoadFromStream(s);
  EXPECT_EQ(events.Count(), 3);
}

// Game data files are looked for in the game folder only: with none set, a file of the
// same name in the current folder is never read.
TEST(GameDataFile, EmptyOrRelativeGameFolderIsNeverSearched) {
  test::TempFolder here;
  here.Write("Map0001.kmu", MapOfTinyEvents(1));
  here.Write("tessel.KMT", std::string("junk"));
  const auto oldFolder = std::filesystem::current_path();
  std::filesystem::current_path(here.Path());
  const std::string savedGame = GameFolder;
  for (const std::string folder : {"", "./", "game/"}) {
    SCOPED_TRACE("game folder \"" + folder + "\"");
    GameFolder = folder;
    TKivMap map(0);
    EXPECT_THROW(map.LoadMap(1), EFOpenError);
    TKivMapTree tree;
    EXPECT_THROW(tree.LoadFromGameFolder(), EFOpenError);
    EXPECT_THROW(GameDataFile("tessel.KDB"), EFOpenError);
  }
  GameFolder = savedGame;
  std::filesystem::current_path(oldFolder);
}

}  // namespace
}  // namespace tessel
