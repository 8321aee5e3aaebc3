// The demo's village from a new game to a save made in the menu, run by playtest: the
// elder's gift, the armourer's shop, the equipment screen and the menu's save command.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/integration/playtest_run.h"
#include "tools/gamekit/demo_game.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using namespace gamekit::demo;
using nlohmann::ordered_json;

// A held key walks on, but a menu's cursor moves once for a short hold, so each move in a
// list is a tap of its own.
//
// The elder gives 200 gold; the armourer sells the Bronze Sword for 150 and the Leather
// Cap for 50. Alden already wields a Bronze Sword, so the bought one changes places with
// it and the old one goes to the bag; the cap fills his empty helmet slot.
constexpr const char* kBuyEquipAndSave = R"(
180 decision       # title: new game
320 decision       # the opening's two messages
360 decision
400-428 up         # four steps north, past the fountain
448-460 right      # two steps east
472-492 up         # two steps north, then facing the elder
508 decision       # "Welcome, travellers."
568 decision       # "Will you help us?"
628 decision       # "Of course.": 200 gold and three potions
688 decision       # "Bless you!"
748 right          # one step east
760-780 up         # three steps north, onto the road
796-832 right      # five steps east
856-868 up         # two steps north, through the shop's door
940-956 up         # three steps north in the shop
976-1004 right     # four steps east
1024 up            # facing the armourer across his counter
1036 decision      # the shop: straight to the buy list
1096 decision      # the Bronze Sword
1126 decision      # one of them, bought
1186 down          # down the list to the Leather Cap
1194 down
1202 down
1210 down
1218 down
1226 down
1234 decision
1264 decision      # one, bought
1324 cancel        # out of the shop
1384 cancel        # the menu
1424 down          # "Equipment"
1432 down
1440 decision
1460 decision      # Alden
1500 decision      # his weapon slot
1520 decision      # the bought Bronze Sword
1540 down          # his helmet slot
1548 down
1556 down
1564 decision
1584 decision      # the Leather Cap
1604 cancel        # back to the menu
1644 down          # "Save"
1652 down
1660 down
1668 down
1676 down
1684 decision
1724 decision      # file 1
)";
constexpr int64_t kBuyEquipAndSaveFrames = 1800;

// Item ids as a save's 16-bit little-endian list prints them.
std::string IdList(const std::vector<int32_t>& ids) {
  std::string text;
  char pair[16];
  for (int32_t id : ids) {
    std::snprintf(pair, sizeof pair, "%s%02X %02X", text.empty() ? "" : " ", id & 0xFF,
                  (id >> 8) & 0xFF);
    text += pair;
  }
  return text;
}

TEST(ShopPlaytest, DemoBuysAWeaponEquipsItInTheMenuAndSavesFromTheMenu) {
  test::TempFolder scratch, game;
  fs::copy(TESSEL_DEMO_FOLDER, game.Path(), fs::copy_options::recursive);
  const test::TPlaytestRun run = test::RunPlaytest(
      game.Path(), {.Frames = kBuyEquipAndSaveFrames, .Keys = test::TapScript(kBuyEquipAndSave)},
      scratch);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const ordered_json save = ordered_json::parse(test::Kivdump(game.Path() / "Save01.ksd", scratch));

  // Saved in the shop, from the menu.
  EXPECT_EQ(save.at("GameParty").at("MapId"), mpShop);
  EXPECT_EQ(save.at("GameSystem").at("LastSaveSlot"), 1);
  const ordered_json& party = save.at("GamePartyInfo");
  EXPECT_EQ(party.at("Gold"), 200 - 150 - 50);
  EXPECT_EQ(party.at("ItemIds"), IdList({itPotion, itBronzeSword}));
  EXPECT_EQ(party.at("ItemCounts"), "03 01");
  const ordered_json& alden = save.at("GameHeroes").at(hrAlden - 1);
  EXPECT_EQ(alden.at("Equipment"),
            IdList({itBronzeSword, itWoodenShield, itLeatherVest, itLeatherCap, 0}));
}

}  // namespace
}  // namespace tessel
