// What the runtime state does through the map characters: travelling to a teleport entry,
// a party-information load taking the leader's graphic, and the characters as targets of
// a map animation.
#include <gtest/gtest.h>

#include "platform/stream.h"
#include "state/map/event.h"
#include "state/screen.h"
#include "state/teleport.h"
#include "tests/state/party_world.h"

namespace tessel::test {
namespace {

TEST(PartyTravel, AnAreaEntryLandsOnItsParentMapFacingDownWithPagesReselected) {
  TPartyWorld world([](gamekit::TGameFolder& game) {
    game.AddMap(2, "Town", 20, 15);
    game.AddArea(3, "Square", 2, {2, 2, 6, 6});
    TKivEventItem& event = game.AddEvent(game.Map(2), 1, 1, "Gate");
    TKivEventPageItem& page = gamekit::TGameFolder::AddPage(event);
    // The added page needs switch 4, the one the entry turns on. It can be active on arrival only
    // if the switch is set and the pages are chosen again by then, which the check for page 2
    // confirms.
    page.Condition.Flags = ecSwitchA;
    page.Condition.SwitchA = 4;
  });
  world.Enter(1, 5, 5);
  world.Party().Facing = 0;
  // The entry belongs to no list and is built with 1 while TeleportMap is 3, so landing on map 2,
  // the parent of area 3, shows that Travel goes by TeleportMap.
  TKivgTeleportItem entry(1);
  entry.TeleportMap = 3;
  entry.TeleportX = 4;
  entry.TeleportY = 3;
  entry.TeleportSetsSwitch = 1;
  entry.TeleportSwitch = 4;
  entry.Travel();
  EXPECT_EQ(world.Party().MapId, 2);
  EXPECT_EQ(world.Party().X, 4);
  EXPECT_EQ(world.Party().Y, 3);
  EXPECT_EQ(world.Party().Facing, drDown);
  EXPECT_EQ(world.Party().Direction, drDown);
  EXPECT_EQ(GameSystem->GetSwitch(4), 1);
  EXPECT_EQ(world.Map().Events.ItemAt(0)->ActivePageId(), 2);
}

// The entry leads to the map the party is already on, so getting off cannot depend on a change of
// map.
TEST(PartyTravel, ThePartyGetsOffItsVehicleFirst) {
  TPartyWorld world;
  world.Enter(1, 5, 5);
  world.Party().Aboard = 1;
  world.Party().VehicleKind = vkBoat;
  TKivgTeleportItem entry(1);
  entry.TeleportMap = 1;
  entry.TeleportX = 2;
  entry.TeleportY = 2;
  entry.Travel();
  EXPECT_EQ(world.Party().Aboard, 0);
  EXPECT_EQ(world.Party().X, 2);
}

TEST(PartyInfoLoad, ThePartyTakesTheNewLeadersGraphic) {
  TPartyWorld world;
  world.Enter(1, 5, 5);
  GamePartyInfo->AddMember(1);
  TMemoryStream saved;
  GamePartyInfo->SaveToStream(saved);
  // Blanked after saving, so the name can come back only through the load.
  world.Party().SpriteName = "";
  // Saving left the stream at its end, and loading must start from the first byte.
  saved.SetPosition(0);
  GamePartyInfo->LoadFromStream(saved);
  EXPECT_EQ(world.Party().SpriteName, DbPlayer->Get(1).SheetName);
}

// The party and vehicles have fixed ids, and an event answers to its own id. 77 matches nothing
// and must give null.
TEST(AnimationTarget, IdsNameThePartyTheVehiclesAndTheEvents) {
  TPartyWorld world([](gamekit::TGameFolder& game) { game.AddEvent(game.Map(1), 3, 4, "E"); });
  world.Enter(1, 5, 5);
  TKivgEventItem& event = *world.Map().Events.ItemAt(0);
  struct TCase {
    int32_t Id;
    const TKivgCharacter* Character;
  };
  const TCase cases[] = {
      {10001, &world.Party()}, {10002, &world.Boat()}, {10004, &world.Airship()},
      {event.Id, &event},      {77, nullptr},
  };
  for (const TCase& c : cases) {
    TKivgAnimationTarget* target = FindAnimationTarget(c.Id);
    ASSERT_EQ(target != nullptr, c.Character != nullptr) << c.Id;
    if (target == nullptr) continue;
    EXPECT_EQ(target->ScreenX(), c.Character->ScreenX()) << c.Id;
    EXPECT_EQ(target->ScreenY(), c.Character->ScreenY()) << c.Id;
  }
  // The flash goes in through the target and is read from the event, so the target must act on the
  // live character, not on a copy.
  FindAnimationTarget(event.Id)->Flash(31, 0, 0, 20, 6);
  EXPECT_EQ(event.FlashRed, 31);
  EXPECT_EQ(event.FlashFrames, 6);
}

}  // namespace
}  // namespace tessel::test
