#pragma once

#include <cstdint>

namespace tessel {

// Display states of a hero in battle (`Pose`). The battle scene sets some of them when the
// hero acts; the view moves between the others by itself.
enum THeroPose : uint8_t {
  hpStanding = 0,
  hpFirstHand = 1,   // striking with the weapon of slot 0
  hpSecondHand = 2,  // striking with the weapon of slot 1
  hpStrike = 3,
  hpSkillReturn = 4,  // stepping back after a skill
  hpSkill = 5,
  hpItem = 6,
  hpDead = 7,
  hpDamage = 8,
  hpCondition = 9,
  hpDefend = 10,
  hpRowChanged = 11,
  hpStepForward = 12,
  hpStepBack = 13,
  hpVictory = 14,
  hpRest = 15,  // resolved to a resting state next frame
  hpRunAway = 16,
  hpNothing = 17,  // resolved like hpRest
};

// The poses of a battler animation set that the display states show.
enum TSetPose : int32_t {
  spIdle = 0,
  spRightHand = 1,
  spLeftHand = 2,
  spSkill = 3,
  spDead = 4,
  spDamage = 5,
  spBadStatus = 6,
  spDefend = 7,
  spWalkLeft = 8,
  spWalkRight = 9,
  spVictory = 10,
  spItem = 11,
};

// How the hero moves to act (set by the battle scene from the weapon or skill).
enum THeroMoveKind : int32_t {
  mkStay = 0,
  mkStepForward = 1,
  mkJumpForward = 2,
  mkToTarget = 3,
};

// Where a ranged weapon's missiles fly.
enum TMissileTargets : int32_t {
  mtTarget = 0,
  mtEnemyCentre = 1,
  mtEveryEnemy = 2,
  mtEnemiesInTurn = 3,
};

// Sprite sheets of one hero: the 32 poses of the set, then the same mirrored; and per hand
// the weapon, the weapon mirrored, the missile, the missile mirrored.
inline constexpr int32_t kHeroPoseSheets = 64;
inline constexpr int32_t kMirroredPoses = 32;
inline constexpr int32_t kHeroWeaponSheets = 8;
inline constexpr int32_t kWeaponSheetsPerHand = 4;
// Cells of a pose row (48 x 48) and of a weapon row (64 x 64), three to a row.
inline constexpr int32_t kPoseCell = 48;
inline constexpr int32_t kWeaponCell = 64;
inline constexpr int32_t kCellsPerSpriteRow = 3;
// Missiles in flight at once: one per enemy of a troop.
inline constexpr int32_t kMaxMissiles = 8;
// Positions kept for the afterimages of a moving hero.
inline constexpr int32_t kTrailLength = 3;
// LastPose before any pose was shown this battle.
inline constexpr uint8_t kNoPoseYet = 18;

}  // namespace tessel
