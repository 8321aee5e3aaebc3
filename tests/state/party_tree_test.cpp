#include <gtest/gtest.h>

#include "tests/state/party_world.h"

namespace tessel {
namespace {

using gamekit::TGameFolder;
using test::TPartyWorld;

void SetMusic(TKivMapTreeItem& node, uint8_t mode, const std::string& name) {
  node.MusicMode = mode;
  node.Music.FileName = name;
}

// Map 1 keeps the music; map 3 (under 1) asks its parent; map 4 plays "Theme", forbids
// teleports and forces the backdrop "Plains"; map 5 (under 4) asks its parent but allows
// escapes; map 6 is a top node that asks its parent (the root); map 7 has a mode the tree
// never writes; maps 8 and 9 name each other as parents.
void Tree(TGameFolder& game, bool withRoot) {
  game.AddMap(3, "Cellar", 20, 15, 1);
  game.AddMap(4, "Town", 40, 30);
  TKivMapTreeItem& four = game.Node(4);
  SetMusic(four, mmOwn, "Theme");
  four.TeleportPermission = npForbidden;
  four.BackdropMode = bmOwn;
  four.BackdropName = "Plains";
  game.AddMap(5, "Inn", 20, 15, 4);
  game.Node(5).EscapePermission = npAllowed;
  game.AddMap(6, "Wilds", 20, 15);
  SetMusic(game.Node(6), mmAsParent, "");
  game.AddMap(7, "Odd", 20, 15);
  SetMusic(game.Node(7), 7, "Odd");
  game.AddMap(8, "Loop A", 20, 15);
  game.AddMap(9, "Loop B", 20, 15, 8);
  game.Node(8).ParentId = 9;
  game.Node(8).SavePermission = npAsParent;
  SetMusic(game.Node(8), mmAsParent, "");
  if (withRoot) SetMusic(*game.Tree().FindOrAdd(0), mmOwn, "Root");
}

TEST(PartyMapTree, MusicComesFromTheFirstNodeThatDecides) {
  struct Case {
    int32_t MapId;
    bool WithRoot;
    const char* Music;  // after entering from map 1 with "Before" playing
  } cases[] = {{4, false, "Theme"},  {5, false, "Theme"},  {3, false, "Before"},
               {6, true, "Root"},    {6, false, "Before"}, {7, false, "Before"},
               {8, false, "Before"}, {9, false, "Before"}};
  for (const Case& c : cases) {
    TPartyWorld world([&](TGameFolder& game) { Tree(game, c.WithRoot); });
    world.Enter(1, 5, 5);
    TKivMusic before;
    before.FileName = "Before";
    GameSystem->PlayMusic(before, false);
    world.Enter(c.MapId, 5, 5);
    EXPECT_EQ(GameSystem->CurrentMusic.FileName, c.Music) << c.MapId << " " << c.WithRoot;
  }
}

TEST(PartyMapTree, AboardTheMusicWaitsForTheLanding) {
  TPartyWorld world([](TGameFolder& game) { Tree(game, false); });
  world.Enter(1, 5, 5);
  world.Party().Aboard = 1;
  world.Enter(4, 5, 5);
  EXPECT_EQ(GameSystem->VehicleReturnMusic.FileName, "Theme");
  EXPECT_NE(GameSystem->CurrentMusic.FileName, "Theme");
}

TEST(PartyMapTree, PermissionsAndBackdropComeFromTheNearestNodeThatSetsThem) {
  TPartyWorld world([](TGameFolder& game) { Tree(game, false); });
  world.Enter(5, 5, 5);
  EXPECT_EQ(GameSystem->TeleportAllowed, 0);
  EXPECT_EQ(GameSystem->EscapeAllowed, 1);
  EXPECT_EQ(GameSystem->BattleBackdropName, "Plains");
  EXPECT_EQ(GameSystem->BattleBackdropTerrain, 0);
  world.Enter(1, 5, 5);
  EXPECT_EQ(GameSystem->TeleportAllowed, 1);
  EXPECT_EQ(GameSystem->BattleBackdropName, "");
  // A node chain that loops decides nothing and changes nothing.
  GameSystem->SaveAllowed = 0;
  world.Enter(8, 5, 5);
  EXPECT_EQ(GameSystem->SaveAllowed, 0);
}

TEST(PartyMapTree, SameMapTransferMovesTheViewWithoutEnteringAgain) {
  TPartyWorld world([](TGameFolder& game) { Tree(game, false); });
  world.Enter(4, 5, 5);
  world.Party().EncounterTotal = 50;
  GameSystem->CurrentMusic.FileName = "Other";
  world.Enter(4, 15, 12);
  EXPECT_EQ(world.Map().ScrollX, 256 * 15 - TKivgParty::kHomeOffsetX);
  EXPECT_EQ(world.Map().ScrollY, 256 * 12 - TKivgParty::kHomeOffsetY);
  EXPECT_EQ(world.Party().EncounterTotal, 0);
  EXPECT_EQ(GameSystem->CurrentMusic.FileName, "Other");
}

}  // namespace
}  // namespace tessel
