#include "tools/gamekit/tour_game.h"

#include "database/database.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/chip_catalog.h"
#include "tools/gamekit/demo_game.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/midi_song.h"
#include "tools/gamekit/script.h"
#include "tools/gamekit/sound_synth.h"

namespace tessel::gamekit {

using namespace tour;

namespace {

// Operations and operand kinds of the variable command.
enum TOperation : int32_t { opSet, opAdd, opSubtract, opMultiply, opDivide, opRemainder };
enum TOperand : int32_t {
  odConstant,
  odVariable,
  odIndirect,
  odRandom,
  odItem,
  odHero,
  odCharacter,
  odOther,
  odEnemy,
};
// What the item, hero, character and other operands read.
enum TItemValue : int32_t { ivStock, ivEquipped };
enum THeroValue : int32_t { hvLevel = 0, hvWeapon = 10 };
enum TCharacterValue : int32_t { cvMapId, cvX, cvY, cvFacingDigit };
enum TOtherValue : int32_t { ovGold = 0, ovPartySize = 2, ovTimesSaved = 3, ovTimer2 = 9 };
// Route commands and teleport facings.
enum TRouteStep : int32_t { rsUp, rsRight, rsDown, rsLeft };
enum TFacing : int32_t { faceRight = 2, faceDown = 3, faceLeft = 4 };
// The one hero of a hero command, by constant.
constexpr int32_t kOneHero = 1;
constexpr int32_t kBoat = 0;
constexpr int32_t kCondition = 2;                  // poison in the demo's conditions
constexpr int32_t kClass = 2;                      // the demo's mage
constexpr int32_t kAddedBattleCommand = bcEscape;  // none of Alden's own
constexpr int32_t kEscapeX = 2, kEscapeY = 2;
constexpr int32_t kInnPrice = 10;
constexpr int32_t kInnMusic = 2;  // of the system music command

// Sets `variable` to `value` and then applies `op` with `operand`.
void Compute(TScript& s, int32_t variable, int32_t value, int32_t op, int32_t operand) {
  s.Variable(variable, opSet, value).Variable(variable, op, operand);
}

void Values(TScript& s) {
  using namespace demo;
  s.Switch(swSingle, true)
      .Switches(swRangeFirst, swRangeLast, true)
      .ToggleSwitch(swToggled)
      .Switches(swReversed + 1, swReversed, true)
      .Variable(vrSwitchPointer, opSet, swIndirect)
      .Add(cmSwitches, {2, vrSwitchPointer, 0, 0});

  Compute(s, vrDivideByZero, 7, opDivide, 0);
  Compute(s, vrRemainderByZero, 7, opRemainder, 0);
  Compute(s, vrClampedSum, 9999999, opAdd, 1);
  Compute(s, vrClampedProduct, -3000000, opMultiply, 5000000);
  Compute(s, vrNegativeQuotient, -7, opDivide, 2);
  Compute(s, vrNegativeRemainder, -7, opRemainder, 2);
  s.Variables(vrCopy, vrCopy, opSet, odVariable, vrDivideByZero)
      .Variable(vrPointer, opSet, vrDivideByZero)
      .Variables(vrIndirect, vrIndirect, opSet, odIndirect, vrPointer)
      // The high bound first: either order draws from the same span.
      .Variables(vrRandomFirst, vrRandomLast, opSet, odRandom, 10, 3);

  s.Variable(vrTimerSeconds, opSet, 30)
      .Add(cmTimer, {0, 1, vrTimerSeconds, 0, 0, 0})  // timer 1 from the variable
      .Add(cmTimer, {1, 0, 0, 1, 0, 0})
      .Timer(2, 90, false)
      .Gold(500)
      .Gold(-120)
      .Add(cmGold, {0, 1, vrTimerSeconds})  // plus the 30 of the variable
      .Item(itPotion, 3)
      .Item(itEther, 5)
      .Item(itEther, -2)
      .Item(itIronSpear, 1)
      .JoinParty(hrTobin)
      .JoinParty(hrMira)  // already there
      .JoinParty(hrYuki)
      .LeaveParty(hrTobin);
}

// The inns rest the whole party, so they come before the hero commands. Without inn music
// a rest does not wait for the music to end.
void Inns(TScript& s) {
  s.Add(cmSystemMusic, {kInnMusic, 0, 100, 100, 50}, "(OFF)")
      .Inn(0, 0, [](TScript& b) { b.Variable(vrInnFree, opSet, 1); })
      .Inn(
          0, kInnPrice, [](TScript& b) { b.Variable(vrInnPaid, opSet, 1); },
          [](TScript& b) { b.Variable(vrInnPaid, opSet, 2); });
}

void Heroes(TScript& s) {
  using namespace demo;
  s.Add(cmExperience, {kOneHero, hrYuki, 0, 0, 40, 0})
      .Add(cmLevel, {kOneHero, hrMira, 0, 0, 2, 0})
      .Add(cmParameter, {kOneHero, hrAlden, 0, 0, 0, 50})  // max HP + 50
      .Add(cmSkill, {kOneHero, hrYuki, 0, 0, skNova})
      .Add(cmEquipment, {kOneHero, hrAlden, 0, 0, itIronSpear})
      .Add(cmEquipment, {kOneHero, hrYuki, 1, 5})  // every slot emptied
      .Add(cmHp, {kOneHero, hrMira, 1, 0, 10, 0})
      .Add(cmSp, {kOneHero, hrMira, 1, 0, 3})
      .Add(cmCondition, {kOneHero, hrAlden, 0, kCondition})
      .Add(cmFullRecovery, {kOneHero, hrMira})
      // 20 less nothing for defence and spirit, no variance: 20 into the variable.
      .Add(cmHp, {kOneHero, hrYuki, 0, 0, 999, 0})
      .Add(cmDamage, {kOneHero, hrYuki, 20, 0, 0, 0, 1, vrDamage})
      .Add(cmChangeClass, {kOneHero, hrTobin, kClass, 0, 0, 0, 0})
      .Add(cmChangeBattleCommand, {kOneHero, hrAlden, kAddedBattleCommand, 1})
      .Variables(vrPotionStock, vrPotionStock, opSet, odItem, itPotion, ivStock)
      .Variables(vrSwordsWorn, vrSwordsWorn, opSet, odItem, itBronzeSword, ivEquipped)
      .Variables(vrMiraLevel, vrMiraLevel, opSet, odHero, hrMira, hvLevel)
      .Variables(vrAldenWeapon, vrAldenWeapon, opSet, odHero, hrAlden, hvWeapon)
      .Variables(vrGold, vrGold, opSet, odOther, ovGold)
      .Variables(vrPartySize, vrPartySize, opSet, odOther, ovPartySize)
      .Variables(vrTimesSaved, vrTimesSaved, opSet, odOther, ovTimesSaved)
      .Variables(vrTimer2Seconds, vrTimer2Seconds, opSet, odOther, ovTimer2)
      .Variables(vrEnemyHp, vrEnemyHp, opSet, odEnemy, 0, 0);
}

void Settings(TScript& s) {
  using namespace demo;
  s.Add(cmHeroName, {hrAlden}, "Tourist")
      .Add(cmHeroTitle, {hrMira}, "Guide")
      .Add(cmWalkingGraphic, {hrAlden, hcSage, 0}, art::kHeroes)
      .Add(cmFaceGraphic, {hrMira, fcSage}, art::kFaces)
      .Add(cmVehicleGraphic, {kBoat, vhShip}, art::kVehicles)
      .Add(cmSystemMusic, {0, 0, 90, 100, 50}, SongName(sgFanfare))     // battle music
      .Add(cmSystemSound, {3, 80, 100, 50}, SoundEffectName(seCancel))  // buzzer
      .Add(cmSystemGraphic, {1, 0}, art::kSkin)
      .Add(cmTransition, {0, 3})  // teleport erase
      .Add(cmTeleportList, {0, mpStart, 3, 4, 0, 0})
      .Add(cmTeleportList, {0, mpYard, 1, 1, 0, 0})
      .Add(cmTeleportList, {0, mpYard, 5, 6, 1, swSingle})  // replaces the first entry
      .Add(cmEscapePoint, {mpStart, kEscapeX, kEscapeY, 0, 0});
}

// On the yard, after the teleport: the map's own settings.
void MapSettings(TScript& s) {
  s.Add(cmChangeChipSet, {1})
      .Add(cmChangePanorama, {1, 0, 1, 2, 0, 0}, art::kSky)
      .Add(cmEncounterRate, {40})
      .Add(cmTileSubstitution, {0, lcGrass, lcFlowers})
      // Entering a map takes its permissions from the map tree, so they come after.
      .Add(cmTeleportPermission, {0})
      .Add(cmEscapePermission, {0})
      .Add(cmSavePermission, {1})
      .Add(cmMenuPermission, {0});
}

void Places(TScript& s) {
  s.Teleport(mpYard, 4, 4, faceRight)
      .MemorizePlace(vrPlaceMap, vrPlaceX, vrPlaceY)
      .Variable(vrTargetMap, opSet, mpYard)
      .Variable(vrTargetX, opSet, 6)
      .Variable(vrTargetY, opSet, 5)
      .TeleportByVariables(vrTargetMap, vrTargetX, vrTargetY, faceDown)
      .Add(cmVehiclePlace, {kBoat, 0, mpYard, 2, 8, faceLeft})
      .Add(cmEventPlace, {evSign, 0, 10, 3, faceDown})
      .Add(cmSwapEvents, {evCrate, evStatue})
      .Add(cmTerrainAt, {0, 6, 5, vrTerrain})
      .Add(cmEventAt, {0, 10, 3, vrEventAt})
      .Add(cmHideParty, {0})
      .Add(cmHideParty, {1})
      .Add(cmFlashCharacter, {kPartyCharacter, 31, 0, 0, 31, 2, 1})
      .MoveRoute(kPartyCharacter, {rsRight, rsRight})
      .Add(cmCancelRoutes)
      .Variables(vrPartyMapId, vrPartyMapId, opSet, odCharacter, kPartyCharacter, cvMapId)
      .Variables(vrPartyX, vrPartyX, opSet, odCharacter, kPartyCharacter, cvX)
      .Variables(vrPartyFacing, vrPartyFacing, opSet, odCharacter, kPartyCharacter, cvFacingDigit);
}

void Screen(TScript& s) {
  // The animation's own screen flashes come first: they would end a repeating flash.
  s.Add(cmMapAnimation, {demo::anStrike, kPartyCharacter, 1, 0})
      .Add(cmEraseScreen, {-1})
      .Add(cmShowScreen, {-1})
      .TintScreen(100, 60, 40, 80)
      .FlashScreen(31, 31, 0, 20, 10, 1)
      .ShakeScreen(5, 5, 0, 1)
      .Add(cmPanScreen, {2, 1, 2, 4, 1})  // two tiles right, waiting
      .Add(cmPanScreen, {3, 0, 0, 4, 1})
      .Weather(2, 1)
      .ShowPicture(kShownPicture, art::kWorldMap, 160, 120)
      .ShowPicture(kMovedPicture, art::kWorldMap, 40, 40, 50)
      .MovePicture(kMovedPicture, 200, 100, 80, 20, 1, true)
      .ShowPicture(kErasedPicture, art::kWorldMap, 100, 100)
      .ErasePicture(kErasedPicture);
}

void Media(TScript& s) {
  s.PlayMusic(SongName(sgTheme), 0, 90)
      .Add(cmMemorizeMusic)
      .Add(cmFadeOutMusic, {500})
      .PlayMusic("(OFF)")
      .Add(cmPlayMemorizedMusic)
      .PlaySound(SoundEffectName(seCursor))
      .PlaySound("(OFF)")
      .Add(cmMovie, {0, 0, 0, 320, 240}, "Opening");  // the game has no movie
}

void Keys(TScript& s) {
  s.KeyInput(vrHeldKey, false, true, false, true, false)
      .KeyInput(vrPressedKey, true, false, false, false, true)
      .WaitForKey()
      .Variable(vrKeysDone, opSet, 1);
}

// A message with a face, a timed wait and a choice: the one family that needs the player
// before the key waits.
void Messages(TScript& s) {
  s.Add(cmMessageOptions, {0, 2, 0, 0})
      .Face(art::kFaces, fcSage)
      .Message("Welcome to the tour of Tessel.\nEvery command runs once.")
      .NoFace()
      .Wait(5)
      .Choices({"Go on", "Stay"}, 2,
               [](TScript& b, int32_t choice) { b.Variable(vrChoice, opSet, choice + 1); });
}

void Opening(TGameFolder& game) {
  TKivEventItem& opening = game.AddEvent(game.Map(mpStart), 1, 1, "Opening");
  TScript s;
  Messages(s);
  Values(s);
  Inns(s);
  Heroes(s);
  Settings(s);
  Places(s);
  MapSettings(s);
  Screen(s);
  Media(s);
  Keys(s);
  s.SaveScreen().Variable(vrAfterSave, opSet, 1);
  TKivEventPageItem& page = *opening.Pages.ItemAt(0);
  page.Trigger = etAutostart;
  s.Into(page);
}

// An event that stands still and does nothing: a figure of the objects sheet.
void Still(TGameFolder& game, int32_t x, int32_t y, const std::string& name, int32_t figure) {
  TKivEventPageItem& page = *game.AddEvent(game.Map(mpYard), x, y, name).Pages.ItemAt(0);
  page.SheetName = art::kObjects;
  page.SheetIndex = figure;
}

void Names() {
  DbSwitch->ResetCount(kSwitches);
  DbVariable->ResetCount(kVariables);
  // The demo's common events watch switches of its own.
  DbCommonEvent->ResetCount(0);
}

}  // namespace

void WriteTourGame(const std::string& folder) {
  TGameFolder game(folder);
  BuildDemoDatabase();
  Names();
  game.AddMap(mpStart, "Tour Start", 20, 15, 0, LowerTile(lcGrass));
  game.AddMap(mpYard, "Tour Yard", 20, 15, 0, LowerTile(lcGrass));
  game.SetStart(mpStart, kStartX, kStartY);
  Opening(game);
  Still(game, kSignX, kSignY, "Sign", ocStatue);
  Still(game, kCrateX, kCrateY, "Crate", ocChest);
  Still(game, kStatueX, kStatueY, "Statue", ocCrystal);
  game.SetTitle("Tessel Tour");
  WriteArt(game.Folder());
  WriteSounds(game.Folder());
  WriteMusic(game.Folder());
  game.Write();
}

}  // namespace tessel::gamekit
