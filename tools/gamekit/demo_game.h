#pragma once

#include <cstdint>
#include <string>

namespace tessel::gamekit {

class TGameFolder;

// The demo game: Tessel Village with its inn and shop, the Greenreach field with a boat and
// random encounters, the Mossy Cave that the dungeon generator rebuilds on every visit, and
// the Sky Bridge under a scrolling panorama. Four heroes, messages in English and Japanese,
// and events that use the commands the interpreter knows.
namespace demo {

enum TMap : int32_t {
  mpVillage = 1,
  mpInn = 2,
  mpShop = 3,
  mpField = 4,
  mpCave = 5,
  mpSkyBridge = 6,
  mpDeepWoods = 7,  // an area of the field with encounters of its own
};

enum THero : int32_t { hrAlden = 1, hrMira, hrTobin, hrYuki };

enum TSwitch : int32_t {
  swIntroSeen = 1,
  swTalkedToElder,
  swVillageChest,
  swTobinJoined,
  swYukiJoined,
  swGolemDefeated,
  swCaveTreasure,
  swNight,
  swQuizSolved,
  swLanternLit,
  swFieldSlime,
  swEnding,
  swIslandChest,
  kSwitches = swIslandChest,
};

enum TVariable : int32_t {
  vrQuizAnswer = 1,
  vrFortune,
  vrWellVisits,
  vrReturnMap,
  vrReturnX,
  vrReturnY,
  vrTerrainHere,
  vrGolemHeals,
  kVariables = vrGolemHeals,
};

enum TItem : int32_t {
  itPotion = 1,
  itEther,
  itAntidote,
  itFeather,
  itBronzeSword,
  itOakStaff,
  itShortBow,
  itWoodenShield,
  itLeatherVest,
  itLeatherCap,
  itLuckyCharm,
  itEmberTome,
  itPowerSeed,
  itSmokeBomb,
  itOldLantern,
  itStarKey,
  itIronSpear,
  kItems = itIronSpear,
};

enum TSkill : int32_t {
  skSlash = 1,
  skFire,
  skBlizzard,
  skHeal,
  skHealAll,
  skCure,
  skPoisonSting,
  skSleepSong,
  skReturn,
  skEscape,
  skLanternLight,
  skNova,
  skArrowRain,
  kSkills = skArrowRain,
};

enum TMonster : int32_t {
  mnSlime = 1,
  mnBat,
  mnWolf,
  mnMushroom,
  mnGolem,
  mnAngrySlime,
  kMonsters = mnAngrySlime
};
enum TTroop : int32_t {
  trSlimes = 1,
  trBats,
  trWolves,
  trMushrooms,
  trGolem,
  trCaveBats,
  kTroops = trCaveBats
};
enum TAnimation : int32_t {
  anStrike = 1,
  anFire,
  anIce,
  anHeal,
  anNova,
  anClaw,
  kAnimations = anClaw
};
enum TCommonEvent : int32_t {
  ceRestore = 1,
  ceEnding,
  ceNight,
  ceLantern,
  kCommonEvents = ceLantern
};

// Where a new game starts.
inline constexpr int32_t kStartMap = mpVillage;
inline constexpr int32_t kStartX = 14;
inline constexpr int32_t kStartY = 19;

}  // namespace demo

// Fills the database tables of a game being built with the demo's records.
void BuildDemoDatabase();
// Adds the demo's maps, areas, events and start positions.
void BuildDemoMaps(TGameFolder& game);
// Writes the whole demo game into `folder`: data files, pictures, music and sounds.
void WriteDemoGame(const std::string& folder);

}  // namespace tessel::gamekit
