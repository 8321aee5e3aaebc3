#pragma once

#include <string>

#include "tools/gamekit/canvas.h"

namespace tessel::gamekit {

// Names of the generated pictures (file names without extension) in their resource folders.
namespace art {
inline constexpr const char* kChipSet = "Tessel";       // "ChipSet"
inline constexpr const char* kHeroes = "Heroes";        // "CharSet"
inline constexpr const char* kVillagers = "Villagers";  // "CharSet"
inline constexpr const char* kObjects = "Objects";      // "CharSet"
inline constexpr const char* kVehicles = "Vehicles";    // "CharSet"
inline constexpr const char* kFaces = "Faces";          // "FaceSet"
inline constexpr const char* kSkin = "Skin";            // "System" and "System2"
inline constexpr const char* kTitle = "Title";          // "Title"
inline constexpr const char* kGameOver = "GameOver";    // "GameOver"
inline constexpr const char* kSky = "Sky";              // "Panorama"
inline constexpr const char* kWorldMap = "WorldMap";    // "Picture"
inline constexpr const char* kPlains = "Plains";        // "Backdrop"
inline constexpr const char* kWoods = "Woods";          // "Backdrop"
inline constexpr const char* kCavern = "Cavern";        // "Backdrop"
inline constexpr const char* kStrike = "Strike";        // "Battle": cuts and claws
inline constexpr const char* kSpells = "Spells";        // "Battle": fire, ice, healing
inline constexpr const char* kNova = "Nova";            // "Battle2": a large burst
inline constexpr const char* kWeapons = "Weapons";      // "BattleWeapon"
}  // namespace art

// Characters of the four character sheets, 0 to 7 in sheet order.
enum THeroCharacter { hcAlden, hcMira, hcTobin, hcYuki, hcGuard, hcKnight, hcSage, hcSailor };
enum TVillagerCharacter {
  vcElder,
  vcWoman,
  vcChild,
  vcMerchant,
  vcInnkeeper,
  vcFarmer,
  vcGrandma,
  vcBard,
};
enum TObjectCharacter {
  ocChest,  // facing down closed, up open
  ocDoor,   // facing down closed, up open
  ocCrystal,
  ocSparkle,
  ocCampfire,
  ocStatue,
  ocPortal,
  ocSlime,
};
enum TVehicleCharacter { vhBoat, vhShip, vhAirship };

// Face cells of the face sheet (48 x 48 each, four to a row).
enum TFace {
  fcAlden,
  fcMira,
  fcTobin,
  fcYuki,
  fcElder,
  fcWoman,
  fcChild,
  fcMerchant,
  fcInnkeeper,
  fcFarmer,
  fcGrandma,
  fcBard,
  fcGuard,
  fcKnight,
  fcSage,
  fcSailor,
};

// Monster pictures (folder "Monster").
enum TMonsterArt { maSlime, maBat, maWolf, maMushroom, maGolem, kMonsterArts };
const char* MonsterArtName(TMonsterArt monster);

// The heroes' battle sprite sheets (folder "BattleCharSet"), named after them, with these
// pose rows of three 48 x 48 cells.
enum TBattlePoseRow {
  bpIdle,
  bpRightHand,
  bpLeftHand,
  bpSkill,
  bpDead,
  bpDamage,
  bpBadStatus,
  bpDefend,
  bpWalkLeft,
  bpWalkRight,
  bpVictory,
  bpItem,
  kBattlePoseRows,
};
const char* BattleSheetName(THeroCharacter hero);
// Rows of the weapon sheet, three 64 x 64 cells each.
enum TWeaponRow { wrSword, wrStaff, wrBow, wrArrow, wrSpear, kWeaponRows };

// The walking figure of a hero as on its character sheet: direction 0 up, 1 right, 2 down,
// 3 left; pattern 0 to 2 (1 stands); into the 24 x 32 cell at (x, y).
void DrawHeroFigure(TCanvas& canvas, int32_t x, int32_t y, THeroCharacter hero, int direction,
                    int pattern);

// The pictures. Every sheet has the layout its folder's loader expects.
TCanvas ChipSetPicture();
TCanvas CharacterSheet(const std::string& name);  // one of the four sheet names
TCanvas FaceSheet();
TCanvas SystemPicture();   // 160 x 80
TCanvas System2Picture();  // 80 x 96
TCanvas TitlePicture();
TCanvas GameOverPicture();
TCanvas SkyPanorama();
TCanvas WorldMapPicture();
TCanvas BackdropPicture(const std::string& name);
TCanvas MonsterPicture(TMonsterArt monster);
TCanvas BattleAnimationSheet(const std::string& name);
TCanvas BattleCharacterSheet(THeroCharacter hero);
TCanvas WeaponSheet();

// Writes every picture above as PNG into its resource folder of `gameFolder` (a folder
// path with a trailing separator), creating the folders.
void WriteArt(const std::string& gameFolder);
// Writes one of them, picture `name` of resource folder `folder` ("ChipSet", "CharSet",
// ...); raises when there is no such picture. Pictures are drawn once per process.
void WritePicture(const std::string& gameFolder, const std::string& folder,
                  const std::string& name);

}  // namespace tessel::gamekit
