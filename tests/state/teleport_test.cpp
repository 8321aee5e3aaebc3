// The teleport list: the escape point that always exists, destinations in map id order,
// removal without renumbering, its catalog form, and where travel lands.
#include "state/teleport.h"

#include <gtest/gtest.h>

#include <vector>

#include "database/map_tree.h"
#include "platform/exception.h"
#include "state/system.h"
#include "tests/state/record_fixture.h"

namespace tessel {
namespace {

using test::Hex;
using test::LoadBytes;
using test::SavedBytes;
using test::ToHex;

std::vector<int32_t> Ids(const TKivgTeleport& list) {
  std::vector<int32_t> ids;
  for (const auto& item : list.Items) ids.push_back(item->Id);
  return ids;
}

TEST(TeleportList, HoldsTheEscapePointAlone) {
  TKivgTeleport list;
  EXPECT_EQ(GameTeleports, &list);
  EXPECT_EQ(SavedBytes(list), Hex("01 00 00"));
  EXPECT_EQ(&list.EscapePoint(), &list.GetAt(0));
  EXPECT_EQ(list.EscapePoint().TeleportMap, 0);
}

TEST(TeleportList, DestinationsSortByMapAndRemovalKeepsTheOtherIds) {
  TKivgTeleport list;
  list.SetDestination(12, 3, 4, true, 9);
  list.SetDestination(5, 1, 2, false, 0);
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 5, 12}));
  const TKivgTeleportItem& twelve = list.Get(12);
  EXPECT_EQ(twelve.TeleportMap, 12);
  EXPECT_EQ(twelve.TeleportX, 3);
  EXPECT_EQ(twelve.TeleportY, 4);
  EXPECT_EQ(twelve.TeleportSetsSwitch, 1);
  EXPECT_EQ(twelve.TeleportSwitch, 9);
  // Setting a destination again rewrites it in place.
  list.SetDestination(12, 7, 8, false, 0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Get(12).TeleportX, 7);

  list.Remove(5);
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 12}));
  EXPECT_EQ(list.GetAt(1).TeleportMap, 12);
  list.Remove(40);
  EXPECT_EQ(list.Count(), 2);

  // The escape point is never a destination to set or remove.
  list.EscapePoint().TeleportMap = 3;
  list.SetDestination(0, 1, 1, true, 5);
  list.SetDestination(-4, 1, 1, true, 5);
  list.Remove(0);
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 12}));
  EXPECT_EQ(list.EscapePoint().TeleportMap, 3);
  EXPECT_EQ(list.EscapePoint().TeleportX, 0);

  list.Reset();
  EXPECT_EQ(Ids(list), std::vector<int32_t>{0});
  EXPECT_EQ(list.EscapePoint().TeleportMap, 0);
}

TEST(TeleportList, MissingEntriesAreInternalErrors) {
  TKivgTeleport list;
  const auto line = [&](auto lookup) {
    try {
      lookup();
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Unit, "GS_Teleport");
      return e.Line;
    }
    return 0;
  };
  EXPECT_EQ(line([&] { list.GetAt(1); }), 169);
  EXPECT_EQ(line([&] { list.Get(5); }), 176);
}

TEST(TeleportList, LoadMakesTheEscapePointAndDropsNegativeIds) {
  TKivgTeleport list;
  list.SetDestination(4, 1, 1, false, 0);
  LoadBytes(list, Hex("00"));
  EXPECT_EQ(Ids(list), std::vector<int32_t>{0});

  // Map 6, map -1 and map 2 without an escape point: the negative id goes, entry 0 is made.
  LoadBytes(list, Hex("03 06 01 01 06 00 8F FF FF FF 7F 00 02 02 01 03 00"));
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 2, 6}));
  EXPECT_EQ(list.Get(6).TeleportMap, 6);
  EXPECT_EQ(list.Get(2).TeleportX, 3);

  // A saved escape point keeps its fields through a round trip.
  list.EscapePoint().TeleportMap = 9;
  list.EscapePoint().TeleportY = 4;
  const std::vector<uint8_t> bytes = SavedBytes(list);
  TKivgTeleport loaded;
  LoadBytes(loaded, bytes);
  EXPECT_EQ(SavedBytes(loaded), bytes) << ToHex(bytes);
  EXPECT_EQ(loaded.EscapePoint().TeleportMap, 9);

  // A damaged file raises and still leaves an escape point.
  EXPECT_THROW(LoadBytes(loaded, Hex("02 05 01")), EReadError);
  EXPECT_EQ(Ids(loaded), std::vector<int32_t>{0});
}

class TeleportTravel : public test::MinimalGameTest {
 protected:
  TeleportTravel() : savedTree_(MapTree) { MapTree = &game_.Tree(); }
  ~TeleportTravel() override { MapTree = savedTree_; }
  TKivMapTree* savedTree_;
};

TEST_F(TeleportTravel, AnAreaLandsOnItsParentMapAndTheSwitchTurnsOn) {
  game_.AddMap(2, "Town", 20, 15);
  game_.AddArea(3, "Market", 2, TKivAreaRect{0, 0, 5, 5});
  TKivgSystem system;
  TKivgTeleport list;
  list.SetDestination(3, 4, 5, true, 8);
  list.SetDestination(2, 1, 1, false, 9);
  EXPECT_EQ(list.Get(3).TargetMapId(), 2);
  EXPECT_EQ(list.Get(2).TargetMapId(), 2);

  list.Get(2).Travel();
  EXPECT_EQ(system.GetSwitch(9), 0);
  list.Get(3).Travel();
  EXPECT_EQ(system.GetSwitch(8), 1);
}

}  // namespace
}  // namespace tessel
