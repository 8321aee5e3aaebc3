#pragma once

#include <cstdint>
#include <string>

namespace tessel::gamekit {

// The tour game: the demo's database and art with two small maps of its own. A new game's
// opening event runs every family of event commands, writes what it sees into variables,
// then opens the save screen; what a save made there holds shows that every family did its
// work. Of the scene commands it takes the inns and the save screen, which the decision key
// alone answers; the battle, shop, name entry and menu are left to their own tests. Nothing
// in it draws a random number but its three random variables.
namespace tour {

enum TMap : int32_t {
  mpStart = 1,  // where the opening event runs
  mpYard = 2,   // where it teleports the party and moves things about
};

// Where a new game starts.
inline constexpr int32_t kStartX = 10;
inline constexpr int32_t kStartY = 7;

// Events of the yard, in id order, and where they stand at first.
enum TYardEvent : int32_t { evSign = 1, evCrate, evStatue };
inline constexpr int32_t kSignX = 12, kSignY = 10;
inline constexpr int32_t kCrateX = 3, kCrateY = 10;
inline constexpr int32_t kStatueX = 16, kStatueY = 3;

enum TSwitch : int32_t {
  swSingle = 1,      // turned ON alone
  swRangeFirst = 2,  // 2 to 4 turned ON together
  swToggled = 3,     // then toggled OFF again
  swRangeLast = 4,
  swReversed = 5,  // a range 6 to 5: nothing changes
  swIndirect = 7,  // ON through the id in vrSwitchPointer
  kSwitches = swIndirect,
};

// Each variable receives one value the tour reads or computes.
enum TVariable : int32_t {
  vrDivideByZero = 1,   // 7 divided by 0
  vrRemainderByZero,    // 7 remainder 0
  vrClampedSum,         // 9999999 plus 1
  vrClampedProduct,     // -3000000 times 5000000
  vrNegativeQuotient,   // -7 divided by 2
  vrNegativeRemainder,  // -7 remainder 2
  vrCopy,               // the value of vrDivideByZero
  vrPointer,            // the id vrDivideByZero
  vrIndirect,           // the value of the variable vrPointer names
  vrSwitchPointer,      // the id swIndirect
  vrRandomFirst,        // 11 to 13: each a random number from 3 to 10
  vrRandomSecond,
  vrRandomLast,
  vrPotionStock,    // the potions in stock
  vrSwordsWorn,     // party members wearing the bronze sword
  vrMiraLevel,      // Mira's level
  vrAldenWeapon,    // the item in Alden's weapon slot
  vrPartyMapId,     // the party's map after the teleports
  vrPartyX,         // the party's x after its route
  vrPartyFacing,    // the party's facing as a keypad digit
  vrGold,           // the gold
  vrPartySize,      // the party's size
  vrTimesSaved,     // saves before the save screen
  vrTimer2Seconds,  // timer 2 in whole seconds
  vrEnemyHp,        // an enemy operand outside battle
  vrTimerSeconds,   // the seconds timer 1 is set to
  vrDamage,         // the damage dealt to Yuki
  vrPlaceMap,       // 28 to 30: the place memorized after the first teleport
  vrPlaceX,
  vrPlaceY,
  vrTargetMap,  // 31 to 33: the place of the teleport by variables
  vrTargetX,
  vrTargetY,
  vrTerrain,     // the terrain under the party
  vrEventAt,     // the event at the sign's new place
  vrHeldKey,     // key input of the keys held: none
  vrPressedKey,  // key input waiting for a digit
  vrKeysDone,    // 1 once both key waits are over
  vrChoice,      // the choice answered at the opening's message: the first
  vrInnFree,     // 1 once the party rested at the inn of price 0 (stay branch)
  vrInnPaid,     // 1 stayed, 2 left at the inn of price 10
  vrAfterSave,   // 1 once the save screen has closed: never in the save
  kVariables = vrAfterSave,
};

// The picture files and their ids.
inline constexpr int32_t kShownPicture = 1;   // shown and left
inline constexpr int32_t kMovedPicture = 2;   // shown, then moved
inline constexpr int32_t kErasedPicture = 3;  // shown, then erased

}  // namespace tour

// Writes the tour game into `folder`.
void WriteTourGame(const std::string& folder);

}  // namespace tessel::gamekit
