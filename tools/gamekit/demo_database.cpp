// The demo's database: heroes, classes, skills, items, monsters, troops with battle
// events, terrain, conditions, attributes, animations, battler sets, the tileset, words,
// the system record, switch and variable names, and common events.

#include <array>
#include <string>
#include <vector>

#include "database/database.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/chip_catalog.h"
#include "tools/gamekit/demo_game.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/midi_song.h"
#include "tools/gamekit/script.h"
#include "tools/gamekit/sound_synth.h"

namespace tessel::gamekit {

using namespace demo;

namespace {

// Text in the Japanese code page, written as bytes.
constexpr const char* kYukiName = "\x83\x86\x83\x4c";   // Yuki
// Each byte is its own escape: a hex escape swallows any hex digits that follow it, so a plain
// letter such as C right after one would change the byte.
constexpr const char* kYukiTitle = "\x9b\xde\x8f\x97";  // shrine maiden
constexpr const char* kMiraTitle =                      // the mage of Tessel
    "\x83\x65\x83\x62\x83\x5a\x83\x8b\x82\xcc\x96\x82\x96\x40\x8e\x67\x82\xa2";
constexpr const char* kHealLightName = "\x96\xfc\x82\xb5\x82\xcc\x8c\xf5";  // healing light
constexpr const char* kThanks =                                             // thank you for playing
    "\x97\x56\x82\xf1\x82\xc5\x82\xad\x82\xea\x82\xc4\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4\x81"
    "\x42";

// Condition ids count from 1, while flag and rank lists are indexed by id - 1. kConditions repeats
// the last id and so serves as the table size; it has to move along when a condition is added at
// the end.
enum TCondition : int32_t {
  cnDeath = 1,
  cnPoison,
  cnSleep,
  cnConfusion,
  cnSilence,
  cnBlind,
  kConditions = cnBlind
};
// Attribute ids, also from 1. Attributes() fills the table by position, so its list has to keep
// this order.
enum TAttribute : int32_t {
  atSlash = 1,
  atPierce,
  atBlunt,
  atFire,
  atIce,
  atHoly,
  kAttributes = atHoly
};
// Class ids. Classes() also uses the id as the number of the battler set, so class 1 shares set 1
// with the hero whose sheet comes first.
enum TClass : int32_t { clSwordsman = 1, clMage, clArcher, clCleric, kClasses = clCleric };
// Weapon sprites of every battler set, in list order.
enum TWeaponSprite : int32_t { wsSword, wsStaff, wsBow, wsArrow, wsSpear };

std::string Sound(TSoundEffect effect) {
  return SoundEffectName(effect);
}

// Touches just the name and the volume; the sound's other fields keep the values they had.
void SetSound(TKivSound& sound, TSoundEffect effect, int32_t volume = 90) {
  sound.FileName = Sound(effect);
  sound.Volume = volume;
}

void SetMusic(TKivMusic& music, TSong song, int32_t tempo = 100, int32_t volume = 90) {
  music.FileName = SongName(song);
  music.Tempo = tempo;
  music.Volume = volume;
}

// Sets the flag of a 1-based id, so cnPoison (2) lands in flags[1]. A list shorter than `size` is
// brought to that length first, padded with 0. The id must lie in 1 to `size`; 0 would index
// before the start, which is why callers test for "none" first.
void SetFlag(std::vector<uint8_t>& flags, int32_t& count, int32_t id, int32_t size) {
  if (count < size) ResizeCounted(flags, count, size, 0);
  flags[static_cast<size_t>(id - 1)] = 1;
}

void Conditions() {
  DbStatus->ResetCount(kConditions);
  // Gets just a name here, because the table below starts at poison.
  TKivStatusItem& death = DbStatus->Get(cnDeath);
  death.Name = "Fallen";
  struct TSpec {
    TCondition Id;
    const char* Name;
    int32_t Color, Priority;
    uint8_t Restriction;
    int32_t Recovery;
  };
  const TSpec specs[] = {{cnPoison, "Poison", 4, 30, 0, 0},
                         {cnSleep, "Sleep", 12, 60, 1, 40},
                         {cnConfusion, "Confused", 8, 55, 2, 30},
                         {cnSilence, "Silence", 3, 40, 0, 25},
                         {cnBlind, "Blind", 16, 35, 0, 25}};
  // The messages are put together from the name and begin with a space: for Poison they read " is
  // Poison!" and " recovers from Poison.".
  for (const TSpec& s : specs) {
    TKivStatusItem& c = DbStatus->Get(s.Id);
    c.Name = s.Name;
    c.Color = s.Color;
    c.Priority = s.Priority;
    c.Restriction = s.Restriction;
    c.RecoveryRate = s.Recovery;
    c.Message1 = std::string(" is ") + s.Name + "!";
    c.Message5 = std::string(" recovers from ") + s.Name + ".";
  }
  TKivStatusItem& poison = DbStatus->Get(cnPoison);
  // Poison has a recovery rate of 0 in the table above and is marked persistent. The Cure skill
  // and the Antidote carry its flag.
  poison.Persistent = 1;
  poison.HpPerTurnRate = 5;
  poison.HpStepInterval = 4;
  poison.HpPerStep = 1;
  TKivStatusItem& sleep = DbStatus->Get(cnSleep);
  sleep.MinTurns = 1;
  // Added on top of the per-turn recovery rate of 40 from the table.
  sleep.DamageRecoveryRate = 100;
  TKivStatusItem& silence = DbStatus->Get(cnSilence);
  silence.SkillLimitSpirit = 1;
  silence.SkillLimitSpiritValue = 1;
  DbStatus->Get(cnBlind).HitRateLimit = 50;
}

void Attributes() {
  DbAttrib->ResetCount(kAttributes);
  // The row index gives the id (row 0 is atSlash), so the order must match TAttribute. The second
  // value goes into AttributeType: 0 for the three weapon kinds, 1 for fire, ice and holy.
  const std::pair<const char*, uint8_t> specs[kAttributes] = {
      {"Slash", 0}, {"Pierce", 0}, {"Blunt", 0}, {"Fire", 1}, {"Ice", 1}, {"Holy", 1}};
  for (int32_t i = 0; i < kAttributes; ++i) {
    TKivAttribItem& a = DbAttrib->Get(i + 1);
    a.Name = specs[i].first;
    a.AttributeType = specs[i].second;
    // The same five rates for each attribute, falling from 200 at A to 0 at E.
    a.RateA = 200, a.RateB = 150, a.RateC = 100, a.RateD = 50, a.RateE = 0;
  }
}

void Terrain() {
  DbGround->ResetCount(kDemoTerrains);
  struct TSpec {
    int32_t Id;
    const char* Name;
    const char* Backdrop;
    int32_t Encounters;
    uint8_t Bush;
  };
  // Each row carries its own id, so the order of rows is free. The array size is fixed by the id
  // count, though, and a left-out row would be zero-filled and address id 0. The same holds for
  // the other tables of this kind below.
  const TSpec specs[kDemoTerrains] = {
      {dtGrass, "Grass", art::kPlains, 100, 0},     {dtForest, "Forest", art::kWoods, 140, 1},
      {dtHills, "Hills", art::kPlains, 100, 0},     {dtLake, "Lake", art::kPlains, 60, 0},
      {dtDeepSea, "Deep Sea", art::kPlains, 60, 0}, {dtCave, "Cave", art::kCavern, 100, 0},
      {dtBeach, "Beach", art::kPlains, 80, 0},      {dtTown, "Town", art::kPlains, 0, 0},
      {dtMeadow, "Meadow", art::kPlains, 120, 2},   {dtMarsh, "Marsh", art::kWoods, 120, 1},
      {dtSnow, "Snow", art::kPlains, 100, 0},       {dtSky, "Sky", art::kPlains, 0, 0}};
  for (const TSpec& s : specs) {
    TKivGroundItem& g = DbGround->Get(s.Id);
    g.Name = s.Name;
    g.BackdropName = s.Backdrop;
    g.EncounterRate = s.Encounters;
    g.Bush = s.Bush;
  }
  // Boats and ships may cross the lake, but the deep sea is opened to ships alone.
  DbGround->Get(dtLake).BoatPass = 1;
  DbGround->Get(dtLake).ShipPass = 1;
  DbGround->Get(dtDeepSea).ShipPass = 1;
  TKivGroundItem& forest = DbGround->Get(dtForest);
  // Two flags joined in one field; a plain second assignment would drop the first.
  forest.SpecialFlags = gsInitiative | gsBackAttack;
  // Marsh steps reuse the cursor sound at volume 40 rather than the usual 90, and the terrain also
  // does damage.
  SetSound(DbGround->Get(dtMarsh).StepSound, seCursor, 40);
  DbGround->Get(dtMarsh).Damage = 1;
}

// One row of the skill table. Rows are filled by position, so inserting or swapping fields here
// shifts the numbers in Skills() without a compiler error where the types agree.
struct TSkillSpec {
  TSkill Id;
  const char* Name;
  const char* Description;
  uint8_t Type, Scope;
  int32_t SpCost, Base, AttackInfluence, SpiritInfluence, Variance, Hit;
  TAnimation Animation;
  int32_t Attribute;  // 0 none
  int32_t Condition;  // 0 none
};

// Fills the fields common to all skills from a table, then adds the sounds and the switch that a
// few of them need. The links to animations, attributes and conditions are plain ids, so those
// tables need not be filled yet.
void Skills() {
  DbSkill->ResetCount(kSkills);
  const TSkillSpec specs[kSkills] = {
      {skSlash, "Slash", "A sweeping cut at one enemy.", stNormal, ssOneEnemy, 3, 12, 15, 0, 4, 95,
       anStrike, atSlash, 0},
      {skFire, "Fire", "Flames engulf one enemy.", stNormal, ssOneEnemy, 5, 30, 0, 20, 4, 100,
       anFire, atFire, 0},
      {skBlizzard, "Blizzard", "Ice strikes every enemy.", stNormal, ssAllEnemies, 9, 24, 0, 16, 4,
       100, anIce, atIce, 0},
      {skHeal, "Heal", "Restores one ally's health.", stNormal, ssOneAlly, 4, 40, 0, 20, 2, 100,
       anHeal, 0, 0},
      {skHealAll, kHealLightName, "Restores the whole party.", stNormal, ssAllAllies, 10, 30, 0, 16,
       2, 100, anHeal, atHoly, 0},
      {skCure, "Cure", "Cures poison.", stNormal, ssOneAlly, 3, 0, 0, 0, 0, 100, anHeal, 0,
       cnPoison},
      {skPoisonSting, "Poison Sting", "A venomous bite.", stNormal, ssOneEnemy, 0, 8, 10, 0, 3, 90,
       anClaw, atPierce, cnPoison},
      {skSleepSong, "Sleep Song", "Lulls every enemy to sleep.", stNormal, ssAllEnemies, 6, 0, 0, 0,
       0, 70, anHeal, 0, cnSleep},
      {skReturn, "Return", "Back to a visited town.", stTeleport, ssUser, 8, 0, 0, 0, 0, 100,
       anHeal, 0, 0},
      {skEscape, "Escape", "Flee from battle or a dungeon.", stEscape, ssUser, 4, 0, 0, 0, 0, 100,
       anHeal, 0, 0},
      {skLanternLight, "Lantern Light", "Lights the old lantern.", stSwitch, ssUser, 1, 0, 0, 0, 0,
       100, anHeal, 0, 0},
      {skNova, "Nova", "A burst of raw force.", stNormal, ssAllEnemies, 12, 40, 10, 20, 5, 100,
       anNova, atHoly, 0},
      {skArrowRain, "Arrow Rain", "Arrows fall on every enemy.", stNormal, ssAllEnemies, 7, 18, 12,
       0, 4, 90, anStrike, atPierce, 0},
  };
  for (const TSkillSpec& s : specs) {
    TKivSkillItem& k = DbSkill->Get(s.Id);
    k.Name = s.Name;
    k.Description = s.Description;
    k.Type = s.Type;
    k.Scope = s.Scope;
    k.SpCost = s.SpCost;
    k.BasePower = s.Base;
    k.AttackInfluence = s.AttackInfluence;
    k.SpiritInfluence = s.SpiritInfluence;
    k.Variance = s.Variance;
    k.HitRate = s.Hit;
    k.AnimationId = s.Animation;
    // Derived from the base power. Cure and Sleep Song have base 0 and so act through their
    // condition alone, while Poison Sting with base 8 both does damage and carries poison.
    k.AffectHp = s.Base > 0 ? 1 : 0;
    // 0 means no attribute and has to be skipped, since SetFlag would turn it into index -1. The
    // condition below is handled the same way.
    if (s.Attribute != 0) SetFlag(k.AttributeFlags, k.AttributeFlagCount, s.Attribute, kAttributes);
    if (s.Condition != 0) SetFlag(k.ConditionFlags, k.ConditionFlagCount, s.Condition, kConditions);
    // Four entries, one for each hero.
    ResetCBAData(k.BattlerSettings, 4);
  }
  TKivSkillItem& heal = DbSkill->Get(skHeal);
  SetSound(heal.Sound, seHeal);
  // Copies the finished heal sound, so these two lines must stay after the SetSound call above.
  DbSkill->Get(skHealAll).Sound.Assign(heal.Sound);
  DbSkill->Get(skReturn).Sound.Assign(heal.Sound);
  TKivSkillItem& lantern = DbSkill->Get(skLanternLight);
  // The same switch is named by the Old Lantern item and tested by the Lantern common event, so
  // all three must be changed together.
  lantern.SwitchId = swLanternLit;
  lantern.SwitchOnField = 1;
}

// The fields that each item has. Bonuses, skills and hero limits differ by kind of item and are
// set one by one after the table loop.
struct TItemSpec {
  TItem Id;
  const char* Name;
  const char* Description;
  uint8_t Type;
  int32_t Price;
};

// Heroes that may use an item, as flags per hero id.
void UsableBy(TKivItemItem& item, std::initializer_list<int32_t> heroes) {
  // Clears the whole list first, so heroes not named are shut out and a second call replaces the
  // first. Hero ids must be 1 to 4: id 2 sets entry 1.
  item.HeroFlags.assign(4, 0);
  item.HeroFlagCount = 4;
  for (int32_t hero : heroes) item.HeroFlags[static_cast<size_t>(hero - 1)] = 1;
}

// How each hero swings a weapon: its sprite, a step forward, and for a bow an arrow.
void WeaponMotion(TKivItemItem& item, TWeaponSprite sprite, bool ranged) {
  // One entry for each hero, even those who may not use the weapon.
  ResetCBAData(item.BattlerSettings, 4);
  for (int32_t hero = 1; hero <= 4; ++hero) {
    TKivCBADataItem& s = item.BattlerSettings.Get(hero);
    s.WeaponIndex = sprite;
    // A bow keeps the hero in place and sends out an arrow; other weapons use the step forward and
    // no missile. Index 0 in that case equals wsSword but goes with Ranged 0.
    s.MotionKind = ranged ? 0 : 1;
    s.Ranged = ranged ? 1 : 0;
    s.MissileIndex = ranged ? wsArrow : 0;
    s.MissileSpeed = 1;
  }
}

// Writes the shared fields from the table, then completes each item by id. Items that get no
// UsableBy call, such as the vest, the cap and the charm, keep their default hero flags.
void Items() {
  DbItem->ResetCount(kItems);
  const TItemSpec specs[kItems] = {
      {itPotion, "Potion", "Restores 50 health.", itMedicine, 30},
      {itEther, "Ether", "Restores 20 spirit.", itMedicine, 120},
      {itAntidote, "Antidote", "Cures poison.", itMedicine, 20},
      {itFeather, "Phoenix Feather", "Revives a fallen ally.", itMedicine, 300},
      {itBronzeSword, "Bronze Sword", "A plain, honest blade.", itWeapon, 150},
      {itOakStaff, "Oak Staff", "Carved from village oak.", itWeapon, 90},
      {itShortBow, "Short Bow", "Light and quick to draw.", itWeapon, 160},
      {itWoodenShield, "Wooden Shield", "Better than nothing.", itArmorFirst, 60},
      {itLeatherVest, "Leather Vest", "Soft and sturdy.", itArmorFirst + 1, 100},
      {itLeatherCap, "Leather Cap", "Keeps the rain off.", itArmorFirst + 2, 50},
      {itLuckyCharm, "Lucky Charm", "A four-leaf clover.", itArmorLast, 400},
      {itEmberTome, "Ember Tome", "Teaches the Fire spell.", itSkillBook, 500},
      {itPowerSeed, "Power Seed", "Raises attack for good.", itSeed, 800},
      {itSmokeBomb, "Smoke Bomb", "Cover for a quick escape.", itSpecial, 40},
      {itOldLantern, "Old Lantern", "It still holds some oil.", itSwitch, 0},
      {itStarKey, "Star Key", "Opens the gate to the sky.", itCommon, 0},
      {itIronSpear, "Iron Spear", "Long reach, heavy head.", itWeapon, 260},
  };
  for (const TItemSpec& s : specs) {
    TKivItemItem& i = DbItem->Get(s.Id);
    i.Name = s.Name;
    i.Description = s.Description;
    i.Type = s.Type;
    i.Price = s.Price;
    // Medicine, seeds, skill books and special items get a single use. Weapons, armour, the
    // lantern and the key keep the default count.
    if (s.Type == itMedicine || s.Type == itSeed || s.Type == itSkillBook || s.Type == itSpecial)
      i.Uses = 1;
  }
  DbItem->Get(itPotion).HpRecovery = 50;
  DbItem->Get(itEther).SpRecovery = 20;
  TKivItemItem& antidote = DbItem->Get(itAntidote);
  SetFlag(antidote.ConditionFlags, antidote.ConditionFlagCount, cnPoison, kConditions);
  TKivItemItem& feather = DbItem->Get(itFeather);
  // Limits the feather to fallen heroes. It goes with the cnDeath flag set below, and the rate of
  // 25 gives back part of the health.
  feather.DeadOnly = 1;
  feather.HpRecoveryRate = 25;
  SetFlag(feather.ConditionFlags, feather.ConditionFlagCount, cnDeath, kConditions);

  TKivItemItem& sword = DbItem->Get(itBronzeSword);
  sword.AttackBonus = 8;
  sword.HitRate = 95;
  sword.AnimationId = anStrike;
  SetFlag(sword.AttributeFlags, sword.AttributeFlagCount, atSlash, kAttributes);
  // Alden also starts with this sword. Starting gear is set in Heroes() without a check against
  // these flags, so keep the two in agreement.
  UsableBy(sword, {hrAlden});
  WeaponMotion(sword, wsSword, false);
  TKivItemItem& staff = DbItem->Get(itOakStaff);
  staff.AttackBonus = 3;
  staff.SpiritBonus = 4;
  staff.HitRate = 90;
  staff.AnimationId = anStrike;
  SetFlag(staff.AttributeFlags, staff.AttributeFlagCount, atBlunt, kAttributes);
  UsableBy(staff, {hrMira, hrYuki});
  WeaponMotion(staff, wsStaff, false);
  TKivItemItem& bow = DbItem->Get(itShortBow);
  bow.AttackBonus = 7;
  bow.HitRate = 90;
  // Two-handed, which fits the empty second slot in Tobin's starting gear.
  bow.TwoHanded = 1;
  bow.FirstStrike = 1;
  bow.AnimationId = anStrike;
  SetFlag(bow.AttributeFlags, bow.AttributeFlagCount, atPierce, kAttributes);
  UsableBy(bow, {hrTobin});
  // The one weapon here with ranged motion, so its sprite is the bow and its missile the arrow.
  WeaponMotion(bow, wsBow, true);
  TKivItemItem& spear = DbItem->Get(itIronSpear);
  spear.AttackBonus = 12;
  spear.HitRate = 85;
  spear.TwoHanded = 1;
  spear.AnimationId = anStrike;
  SetFlag(spear.AttributeFlags, spear.AttributeFlagCount, atPierce, kAttributes);
  UsableBy(spear, {hrAlden});
  WeaponMotion(spear, wsSpear, false);

  DbItem->Get(itWoodenShield).DefenseBonus = 4;
  UsableBy(DbItem->Get(itWoodenShield), {hrAlden, hrTobin});
  DbItem->Get(itLeatherVest).DefenseBonus = 6;
  DbItem->Get(itLeatherCap).DefenseBonus = 2;
  TKivItemItem& charm = DbItem->Get(itLuckyCharm);
  charm.AgilityBonus = 5;
  charm.PreventCritical = 1;
  charm.RaiseEvasion = 1;

  // For a skill book this is the skill it teaches; for the Smoke Bomb below, the skill it carries
  // out.
  DbItem->Get(itEmberTome).SkillId = skFire;
  UsableBy(DbItem->Get(itEmberTome), {hrMira, hrYuki});
  DbItem->Get(itPowerSeed).AttackGain = 3;
  TKivItemItem& smoke = DbItem->Get(itSmokeBomb);
  smoke.SkillId = skEscape;
  smoke.SkillMessage = 1;
  TKivItemItem& lantern = DbItem->Get(itOldLantern);
  // Names the same switch as the Lantern Light skill.
  lantern.SwitchId = swLanternLit;
  lantern.SwitchOnField = 1;
}

// Builds each animation as a strip of five cells shown for two frames each, then adds a sound and
// a flash. Several animations share one picture and differ in first cell, zoom or red tone.
void Animations() {
  DbAnimation->ResetCount(kAnimations);
  struct TSpec {
    TAnimation Id;
    const char* Name;
    const char* Picture;
    uint8_t Large;
    int32_t FirstCell;
    int32_t Zoom;
    int32_t ToneRed;
  };
  // Fire, Ice and Heal take cells 0 to 4, 5 to 9 and 10 to 14 of one picture, so FirstCell steps
  // by kCells. Claw is the strike picture again, smaller and redder.
  const TSpec specs[kAnimations] = {{anStrike, "Strike", art::kStrike, 0, 0, 100, 100},
                                    {anFire, "Fire", art::kSpells, 0, 0, 100, 100},
                                    {anIce, "Ice", art::kSpells, 0, 5, 100, 100},
                                    {anHeal, "Heal", art::kSpells, 0, 10, 100, 100},
                                    {anNova, "Nova", art::kNova, 1, 0, 150, 100},
                                    {anClaw, "Claw", art::kStrike, 0, 0, 80, 160}};
  constexpr int32_t kFramesPerCell = 2;
  constexpr int32_t kCells = 5;
  for (const TSpec& s : specs) {
    TKivAnimationItem& a = DbAnimation->Get(s.Id);
    a.Name = s.Name;
    a.PictureName = s.Picture;
    a.LargeCells = s.Large;
    a.Position = 1;
    a.Frames.ResetCount(kCells * kFramesPerCell);
    for (int32_t f = 0; f < kCells * kFramesPerCell; ++f) {
      TKivAnimationCellItem& cell = *a.Frames.Get(f + 1).Cells.Append();
      // Integer division holds each cell for two frames. For Ice, f = 7 gives 5 + 7 / 2 = 8, the
      // fourth cell of its strip.
      cell.CellIndex = s.FirstCell + f / kFramesPerCell;
      cell.Zoom = s.Zoom;
      cell.ToneRed = s.ToneRed;
      // The last of the ten frames is drawn half transparent, so the picture fades out instead of
      // stopping short.
      cell.Transparency = f == kCells * kFramesPerCell - 1 ? 50 : 0;
    }
    TKivAnimationTimingItem& sound = *a.Timings.Append();
    sound.Frame = 1;
    // Healing has its own sound; the other five share the attack sound.
    SetSound(sound.Sound, s.Id == anHeal ? seHeal : seAttack);
    TKivAnimationTimingItem& flash = *a.Timings.Append();
    flash.Frame = 3;
    flash.FlashScope = afTarget;
    flash.FlashStrength = 20;
  }
  // Done after the loop, so Nova keeps the common sound and flash on frames 1 and 3 and gains a
  // third timing on frame 4 with a coloured screen flash, a shake and the damage sound.
  TKivAnimationItem& nova = DbAnimation->Get(anNova);
  nova.Scope = 1;
  TKivAnimationTimingItem& boom = *nova.Timings.Append();
  boom.Frame = 4;
  boom.FlashScope = afScreen;
  boom.FlashRed = 31, boom.FlashGreen = 20, boom.FlashBlue = 31, boom.FlashStrength = 24;
  boom.Shake = 2;
  SetSound(boom.Sound, seDamage);
}

// Makes one battler set per hero, numbered by sheet position plus 1. Heroes() computes
// BattlerAnimationId in the same way, so the two must agree.
void BattlerSets() {
  DbAnimation2->ResetCount(4);
  // In TWeaponSprite order, because the loop below uses the same index for name and sheet row.
  // There must be at least kWeaponRows names, or the loop reads past the end.
  const char* const weaponNames[] = {"Sword", "Staff", "Bow", "Arrow", "Spear"};
  for (THeroCharacter hero : {hcAlden, hcMira, hcTobin, hcYuki}) {
    TKivAnimation2Item& set = DbAnimation2->Get(hero + 1);
    set.Name = BattleSheetName(hero);
    for (int32_t pose = 0; pose < kBattlePoseRows; ++pose) {
      // GetAt counts from 0, unlike Get with its 1-based ids, so the pose number is also the row
      // in the hero's own sheet.
      TKivBattleMyCharacterItem& p = set.Poses.GetAt(pose);
      p.FileName = BattleSheetName(hero);
      p.Row = pose;
    }
    for (int32_t w = 0; w < kWeaponRows; ++w) {
      TKivCBAWeaponItem& weapon = set.Weapons.GetAt(w);
      // The weapon sheet is shared, so the four sets get equal weapon lists and WeaponMotion can
      // use one sprite index for all heroes.
      weapon.Name = weaponNames[w];
      weapon.FileName = art::kWeapons;
      weapon.Row = w;
    }
  }
}

struct TLearn {
  int32_t Level;
  TSkill Skill;
};

void Learn(TKivPlayerLearning& list, std::initializer_list<TLearn> skills) {
  // Empties the list first, so a call replaces what was learned before instead of adding to it.
  list.Clear();
  for (const TLearn& l : skills) {
    TKivPlayerLearningItem& item = *list.Append();
    item.Level = l.Level;
    item.SkillId = l.Skill;
  }
}

// Fills the command slots from the first one on; slots beyond the given list keep their values.
// The list must not be longer than the record's slot array, as nothing checks it here.
void Commands(TKivParamRecord& record, std::initializer_list<int32_t> commands) {
  int32_t slot = 0;
  for (int32_t c : commands) record.BattleCommands[static_cast<size_t>(slot++)] = c;
}

void Classes() {
  DbJob->ResetCount(kClasses);
  struct TSpec {
    TClass Id;
    const char* Name;
    std::array<int32_t, 6> Start, Gain;
  };
  // Start values and gains per class. Heroes() repeats the same numbers for the hero of each
  // class, so a change of balance has to be made in both places.
  const TSpec specs[kClasses] = {
      {clSwordsman, "Swordsman", {70, 8, 16, 14, 8, 11}, {16, 2, 3, 3, 1, 2}},
      {clMage, "Mage", {45, 24, 8, 8, 18, 12}, {10, 5, 1, 1, 4, 2}},
      {clArcher, "Archer", {55, 12, 13, 10, 10, 18}, {12, 2, 2, 2, 2, 3}},
      {clCleric, "Cleric", {50, 20, 9, 10, 16, 13}, {11, 4, 1, 2, 3, 2}},
  };
  for (const TSpec& s : specs) {
    TKivJobItem& job = DbJob->Get(s.Id);
    job.Name = s.Name;
    SetCurves(job, s.Start, s.Gain);
    // Sets are numbered by hero, and class n takes set n, so a Swordsman uses Alden's set. A fifth
    // class would need a fifth set in BattlerSets().
    job.BattlerAnimationId = s.Id;
    Commands(job, {bcAttack, bcSkills, bcDefend, bcItem});
  }
  // These four lists match the ones the heroes get at the end of Heroes() and should be kept in
  // step with them.
  Learn(DbJob->Get(clSwordsman).Skills, {{1, skSlash}, {8, skNova}});
  Learn(DbJob->Get(clMage).Skills, {{1, skFire}, {4, skBlizzard}, {6, skSleepSong}});
  Learn(DbJob->Get(clArcher).Skills, {{3, skArrowRain}});
  Learn(DbJob->Get(clCleric).Skills, {{1, skHeal}, {2, skCure}, {3, skReturn}, {5, skHealAll}});
}

void Heroes() {
  DbPlayer->ResetCount(4);
  struct TSpec {
    THero Id;
    const char* Name;
    const char* Title;
    THeroCharacter Sheet;
    TClass Class;
    std::array<int32_t, 5> Equipment;
  };
  // Equipment goes by slot: weapon, shield, body, head, accessory, with 0 for an empty slot. Yuki
  // is the one hero who starts with an accessory.
  const TSpec specs[4] = {
      {hrAlden,
       "Alden",
       "Wanderer",
       hcAlden,
       clSwordsman,
       {itBronzeSword, itWoodenShield, itLeatherVest, 0, 0}},
      {hrMira, "Mira", kMiraTitle, hcMira, clMage, {itOakStaff, 0, itLeatherVest, itLeatherCap, 0}},
      {hrTobin, "Tobin", "Hunter", hcTobin, clArcher, {itShortBow, 0, itLeatherVest, 0, 0}},
      {hrYuki,
       kYukiName,
       kYukiTitle,
       hcYuki,
       clCleric,
       {itOakStaff, 0, 0, itLeatherCap, itLuckyCharm}},
  };
  // Matched to specs by row and not by hero id, so reordering the heroes above means reordering
  // both curve tables too.
  const std::array<int32_t, 6> starts[4] = {{70, 8, 16, 14, 8, 11},
                                            {45, 24, 8, 8, 18, 12},
                                            {55, 12, 13, 10, 10, 18},
                                            {50, 20, 9, 10, 16, 13}};
  const std::array<int32_t, 6> gains[4] = {
      {16, 2, 3, 3, 1, 2}, {10, 5, 1, 1, 4, 2}, {12, 2, 2, 2, 2, 3}, {11, 4, 1, 2, 3, 2}};
  for (int32_t i = 0; i < 4; ++i) {
    const TSpec& s = specs[i];
    TKivPlayerItem& h = DbPlayer->Get(s.Id);
    h.Name = s.Name;
    h.Title = s.Title;
    h.SheetName = art::kHeroes;
    h.SheetIndex = s.Sheet;
    h.FaceName = art::kFaces;
    h.FaceIndex = s.Sheet;  // the heroes' faces come first, in the same order
    h.ClassId = s.Class;
    // Sheet positions start at 0 and battler sets at 1, hence the + 1.
    h.BattlerAnimationId = s.Sheet + 1;
    h.UnarmedAnimation = anStrike;
    h.CriticalRate = 25;
    SetCurves(h, starts[i], gains[i]);
    for (int32_t slot = 0; slot < kEquipmentSlots; ++slot)
      h.SetInitialEquipment(slot, s.Equipment[slot]);
    Commands(h, {bcAttack, bcSkills, bcDefend, bcItem});
    // A slanted line running down and to the right: the first hero stands at (240, 90), the fourth
    // at (276, 174).
    h.BattleX = 240 + i * 12;
    h.BattleY = 90 + i * 28;
  }
  Learn(DbPlayer->Get(hrAlden).Skills, {{1, skSlash}, {8, skNova}});
  Learn(DbPlayer->Get(hrMira).Skills, {{1, skFire}, {4, skBlizzard}, {6, skSleepSong}});
  Learn(DbPlayer->Get(hrTobin).Skills, {{3, skArrowRain}});
  Learn(DbPlayer->Get(hrYuki).Skills, {{1, skHeal}, {2, skCure}, {3, skReturn}, {5, skHealAll}});
  // At level 2 she still knows just Fire, since Blizzard comes at level 4.
  DbPlayer->Get(hrMira).InitialLevel = 2;
  // Tobin shrugs off poison.
  TKivPlayerItem& tobin = DbPlayer->Get(hrTobin);
  // The rank list must reach the poison entry before it is written. Counting to cnPoison (2) is
  // enough, because its index is 1 and no later condition gets a rank here.
  tobin.SetConditionRankCount(cnPoison);
  tobin.ConditionRanks[cnPoison - 1] = 3;
  DbPlayer->Get(hrAlden).StrongDefence = 1;
}

// One monster action. Kind decides which field matters: Basic for 0, Skill for 1. The target of a
// transformation has no field here and is set on the finished action afterwards.
struct TActionSpec {
  uint8_t Kind;  // 0 basic, 1 skill, 2 transformation
  uint8_t Basic;
  int32_t Skill;
  int32_t Rating;
};

// Replaces the monster's actions and keeps the given order. Monsters() later picks single actions
// by position, so an entry inserted at the front would move those conditions to the wrong action.
void Actions(TKivMonsterItem& m, std::initializer_list<TActionSpec> actions) {
  m.Actions.Clear();
  for (const TActionSpec& a : actions) {
    TKivMonsterActItem& act = *m.Actions.Append();
    act.ActionKind = a.Kind;
    act.BasicAction = a.Basic;
    act.SkillId = a.Skill;
    act.Rating = a.Rating;
  }
}

// Sets the basic values from a table, then gives each monster its actions and, for a few,
// conditions on them. The slime and the golem change their behaviour as their health falls.
void Monsters() {
  DbMonster->ResetCount(kMonsters);
  struct TSpec {
    TMonster Id;
    const char* Name;
    TMonsterArt Picture;
    int32_t Hp, Sp, Attack, Defense, Spirit, Agility, Exp, Gold, Drop, DropChance;
  };
  const TSpec specs[kMonsters] = {
      {mnSlime, "Slime", maSlime, 30, 0, 12, 8, 5, 8, 6, 8, itPotion, 20},
      {mnBat, "Cave Bat", maBat, 24, 10, 14, 6, 6, 18, 8, 6, itAntidote, 15},
      {mnWolf, "Grey Wolf", maWolf, 55, 0, 20, 12, 6, 16, 14, 12, itAntidote, 10},
      {mnMushroom, "Sleepcap", maMushroom, 40, 20, 10, 10, 14, 9, 10, 10, itEther, 10},
      {mnGolem, "Cave Golem", maGolem, 400, 60, 30, 28, 20, 6, 120, 300, itStarKey, 100},
      {mnAngrySlime, "Angry Slime", maSlime, 45, 0, 18, 10, 5, 12, 10, 12, itPotion, 30},
  };
  for (const TSpec& s : specs) {
    TKivMonsterItem& m = DbMonster->Get(s.Id);
    m.Name = s.Name;
    m.PictureName = MonsterArtName(s.Picture);
    m.MaxHp = s.Hp, m.MaxSp = s.Sp, m.Attack = s.Attack, m.Defense = s.Defense;
    m.Spirit = s.Spirit, m.Agility = s.Agility, m.Exp = s.Exp, m.Gold = s.Gold;
    m.DropItem = s.Drop, m.DropChance = s.DropChance;
  }
  // Codes of the basic actions. They are not consecutive: 3 is left out.
  constexpr uint8_t kAttack = 0, kDoubleAttack = 1, kDefend = 2, kChargeUp = 4;
  Actions(DbMonster->Get(mnSlime), {{0, kAttack, 0, 6}, {0, kDefend, 0, 3}, {2, 0, 0, 6}});
  // ItemAt counts from 0, so this is the third action above, the transformation.
  TKivMonsterActItem& turn = *DbMonster->Get(mnSlime).Actions.ItemAt(2);
  turn.TransformId = mnAngrySlime;
  turn.ConditionType = 4;  // own HP percent
  turn.ConditionA = 0;
  // The slime may turn angry at 0 to 40 percent of its health, that is at 12 or less of its 30
  // points.
  turn.ConditionB = 40;
  Actions(DbMonster->Get(mnBat),
          {{0, kAttack, 0, 5}, {0, kDoubleAttack, 0, 3}, {1, 0, skPoisonSting, 4}});
  DbMonster->Get(mnBat).Flying = 1;
  Actions(DbMonster->Get(mnWolf), {{0, kAttack, 0, 6}, {0, kDoubleAttack, 0, 4}});
  Actions(DbMonster->Get(mnMushroom), {{0, kAttack, 0, 4}, {1, 0, skSleepSong, 5}});
  Actions(DbMonster->Get(mnGolem), {{0, kAttack, 0, 6}, {1, 0, skNova, 5}, {0, kChargeUp, 0, 3}});
  // The second action above, Nova. With the limit of 50 below it opens at 200 or less of the
  // golem's 400 health, the same range that triggers the mending page in Troops().
  TKivMonsterActItem& nova = *DbMonster->Get(mnGolem).Actions.ItemAt(1);
  nova.ConditionType = 4;
  nova.ConditionA = 0;
  nova.ConditionB = 50;
  TKivMonsterItem& golem = DbMonster->Get(mnGolem);
  golem.CanCritical = 1;
  golem.CriticalRate = 20;
  // Sized for all conditions, so both the poison and the sleep entries exist before they are
  // written.
  golem.SetConditionRankCount(kConditions);
  golem.ConditionRanks[cnPoison - 1] = 4;  // stone does not bleed
  golem.ConditionRanks[cnSleep - 1] = 4;
  TKivMonsterItem& angry = DbMonster->Get(mnAngrySlime);
  // Uses the slime's picture, so the turned hue is what tells the two apart on screen.
  angry.Hue = 120;
  Actions(angry, {{0, kAttack, 0, 6}, {0, kDoubleAttack, 0, 4}});
}

// Adds a monster and returns it, so that a caller can set more on it in the same statement, as
// Troops() does with Hidden. The order of calls fixes the member numbers that battle commands and
// triggers use.
TKivMonGroupMonsterItem& Member(TKivMonGroupItem& troop, TMonster monster, int32_t x, int32_t y) {
  TKivMonGroupMonsterItem& m = *troop.Members.Append();
  m.MonsterId = monster;
  m.X = x;
  m.Y = y;
  return m;
}

// A battle page that runs at the start of the battle (turn count 0).
TKivBattleEventPageItem& OpeningPage(TKivMonGroupItem& troop) {
  // Takes the troop's first page, which must already exist, instead of appending one. Further
  // pages, such as the golem's, are appended after it.
  TKivBattleEventPageItem& page = troop.EventPages.Get(1);
  page.Trigger.Flags = btTurn;
  page.Trigger.TurnA = 0;
  page.Trigger.TurnB = 0;
  return page;
}

// Fills each troop with its members and battle events. A script is built as one chain, and nothing
// reaches the page until the closing Into call.
void Troops() {
  DbMonGroup->ResetCount(kTroops);
  TKivMonGroupItem& slimes = DbMonGroup->Get(trSlimes);
  slimes.Name = "Slimes";
  Member(slimes, mnSlime, 110, 120);
  Member(slimes, mnSlime, 170, 134);
  TScript().Message("The slimes wobble closer!").Into(OpeningPage(slimes));

  TKivMonGroupItem& bats = DbMonGroup->Get(trBats);
  bats.Name = "Bat and Slime";
  Member(bats, mnBat, 120, 90);
  Member(bats, mnSlime, 170, 134);
  // Starts out of sight as the third member; the page below brings it in.
  Member(bats, mnBat, 70, 110).Hidden = 1;
  TKivBattleEventPageItem& swoop = bats.EventPages.Get(1);
  swoop.Trigger.Flags = btTurn;
  swoop.Trigger.TurnA = 0;
  swoop.Trigger.TurnB = 2;
  // Members count from 0 here, so 2 is the hidden bat. Adding a member ahead of it would make this
  // command point at the wrong monster.
  TScript().Add(cmEnemyAppear, {2}).Message("Another bat swoops in!").Into(swoop);

  TKivMonGroupItem& wolves = DbMonGroup->Get(trWolves);
  wolves.Name = "Wolf Pack";
  Member(wolves, mnWolf, 90, 110);
  Member(wolves, mnWolf, 170, 126);
  // Met only in the woods and the meadows.
  ResizeCounted(wolves.TerrainFlags, wolves.TerrainCount, kDemoTerrains, 0);
  // The resize has cleared the flags of all terrains, so just the two set here allow this troop.
  // Terrain ids start at 1, hence the - 1.
  wolves.TerrainFlags[dtForest - 1] = 1;
  wolves.TerrainFlags[dtMeadow - 1] = 1;

  TKivMonGroupItem& mushrooms = DbMonGroup->Get(trMushrooms);
  mushrooms.Name = "Sleepcaps";
  Member(mushrooms, mnMushroom, 80, 120);
  Member(mushrooms, mnMushroom, 140, 110);
  Member(mushrooms, mnMushroom, 200, 124);
  mushrooms.RandomShow = 1;

  TKivMonGroupItem& golem = DbMonGroup->Get(trGolem);
  golem.Name = "Cave Golem";
  Member(golem, mnGolem, 130, 110);
  TScript().Message("The golem's eyes flare!").Into(OpeningPage(golem));
  // A second page, so the opening message on page 1 stays as it is.
  TKivBattleEventPageItem& mend = *golem.EventPages.Append();
  mend.Trigger.Flags = btEnemyHp;
  // The golem is the troop's single member, so its number is 0 here and in the commands below.
  mend.Trigger.EnemyIndex = 0;
  mend.Trigger.EnemyHpMin = 0;
  mend.Trigger.EnemyHpMax = 50;
  TScript()
      .Message("The golem's core glows...")
      .Add(cmBattleAnimation, {anHeal, 0, 1, 0})
      .Add(cmEnemyHp, {0, 0, 0, 40, 0})
      .Variable(vrGolemHeals, 1, 1)
      .Message("It mends its cracks!")
      .Into(mend);
  TKivBattleEventPageItem& charge = *golem.EventPages.Append();
  charge.Trigger.Flags = btTurn;
  charge.Trigger.TurnA = 3;
  charge.Trigger.TurnB = 3;
  // The two functions fill the branches: the first runs when the condition holds and adds spirit
  // points, the second shows just a message.
  TScript()
      .BattleIf(
          {3, 0},  // the golem can act
          [](TScript& t) {
            t.Message("The golem gathers its strength.");
            t.Add(cmEnemySp, {0, 0, 0, 10});
          },
          [](TScript& t) { t.Message("The golem stands still."); })
      .Into(charge);

  TKivMonGroupItem& cave = DbMonGroup->Get(trCaveBats);
  cave.Name = "Bat Swarm";
  cave.AutoArrange = 1;
  // The positions are 0 because AutoArrange is set, so the coordinates here are not meant to place
  // the bats.
  for (int32_t i = 0; i < 3; ++i) Member(cave, mnBat, 0, 0);
}

void SystemRecord() {
  TKivSystem& s = *DbSystem;
  // All three vehicles share one sheet; the index fields below choose the figure.
  s.BoatSheet = s.ShipSheet = s.AirshipSheet = art::kVehicles;
  s.BoatIndex = vhBoat;
  s.ShipIndex = vhShip;
  s.AirshipIndex = vhAirship;
  s.TitlePicture = art::kTitle;
  s.GameOverPicture = art::kGameOver;
  s.SystemGraphic = art::kSkin;
  s.System2Graphic = art::kSkin;
  s.FontFlag = 1;
  // Just two heroes begin the game, although four are defined.
  SetStartParty(s, {hrAlden, hrMira});
  SetMenu(s,
          {mcmItems, mcmSkills, mcmEquipment, mcmStatus, mcmRow, mcmOrder, mcmWaitToggle, mcmSave});
  // Three songs cover all the occasions and differ by tempo: the theme runs at 100 on the title,
  // 110 on the ship, 120 on the boat and 130 on the airship, and the fanfare slows to 80 at the
  // inn and 60 at game over.
  SetMusic(s.TitleMusic, sgTheme);
  SetMusic(s.BattleMusic, sgBattle);
  SetMusic(s.VictoryMusic, sgFanfare);
  SetMusic(s.InnMusic, sgFanfare, 80);
  SetMusic(s.BoatMusic, sgTheme, 120);
  SetMusic(s.ShipMusic, sgTheme, 110);
  SetMusic(s.AirshipMusic, sgTheme, 130);
  SetMusic(s.GameOverMusic, sgFanfare, 60);
  // Quieter than the default of 90 that the other system sounds use.
  SetSound(s.CursorSound, seCursor, 70);
  SetSound(s.DecisionSound, seDecision);
  SetSound(s.CancelSound, seCancel);
  SetSound(s.BuzzerSound, seBuzzer);
  SetSound(s.BattleStartSound, seAttack);
  SetSound(s.EscapeSound, seCancel);
  SetSound(s.EnemyAttackSound, seAttack);
  SetSound(s.EnemyDamageSound, seDamage);
  SetSound(s.ActorDamageSound, seDamage);
  SetSound(s.EvasionSound, seCursor);
  SetSound(s.EnemyDefeatSound, seDamage);
  SetSound(s.ItemUseSound, seHeal);
  s.TestBackdrop = art::kPlains;
  s.TestParty.ResetCount(4);
  // Row i equips hero i + 1, in the slot order of Heroes(). The sets differ from the starting
  // gear: Alden also gets the cap, and the charm goes to Tobin instead of Yuki.
  const std::array<std::array<int32_t, 5>, 4> gear = {
      {{itBronzeSword, itWoodenShield, itLeatherVest, itLeatherCap, 0},
       {itOakStaff, 0, itLeatherVest, itLeatherCap, 0},
       {itShortBow, 0, itLeatherVest, 0, itLuckyCharm},
       {itOakStaff, 0, 0, itLeatherCap, 0}}};
  for (int32_t i = 0; i < 4; ++i) {
    TKivTestPlayerItem& member = s.TestParty.Get(i + 1);
    member.HeroId = i + 1;
    // High enough for Mira's Blizzard, Tobin's Arrow Rain and Yuki's party heal, but below Sleep
    // Song at level 6 and Nova at level 8.
    member.Level = 5;
    member.Equipment = gear[static_cast<size_t>(i)];
  }
}

void Names() {
  DbSwitch->ResetCount(kSwitches);
  // Position i names switch i + 1, so the list must follow the order of the switch ids. Each slot
  // needs its text: a missing one would be a null pointer, which must not be assigned to a string.
  // The variable names below follow the same rule.
  const char* const switches[kSwitches] = {
      "Intro seen",     "Talked to elder", "Village chest", "Tobin joined", "Yuki joined",
      "Golem defeated", "Cave treasure",   "Night",         "Quiz solved",  "Lantern lit",
      "Field slime",    "Ending",          "Island chest"};
  for (int32_t i = 0; i < kSwitches; ++i) DbSwitch->Get(i + 1).Name = switches[i];
  DbVariable->ResetCount(kVariables);
  const char* const variables[kVariables] = {"Quiz answer",  "Fortune",    "Well visits",
                                             "Return map",   "Return x",   "Return y",
                                             "Terrain here", "Golem heals"};
  for (int32_t i = 0; i < kVariables; ++i) DbVariable->Get(i + 1).Name = variables[i];
}

void CommonEvents() {
  DbCommonEvent->ResetCount(kCommonEvents);
  TKivCommonEventItem& restore = DbCommonEvent->Get(ceRestore);
  restore.Name = "Restore the party";
  // Has no trigger of its own, so it runs when another event calls it.
  restore.Trigger = kCommonEventCallOnly;
  TScript()
      .Add(cmFullRecovery, {0, 0})
      .PlaySound(Sound(seHeal))
      .Add(cmFlashScreen, {31, 31, 31, 20, 5, 0, 0})
      .Message("Your wounds close and your spirit\nis renewed.")
      .Into(restore);

  TKivCommonEventItem& ending = DbCommonEvent->Get(ceEnding);
  ending.Name = "Ending";
  // Starts by itself once swEnding is on. The script turns that switch off before it returns to
  // the title, because commands after the return could not be relied on to run.
  ending.Trigger = etAutostart;
  ending.SwitchCondition = 1;
  ending.SwitchId = swEnding;
  TScript()
      .Add(cmFadeOutMusic, {2000})
      .Add(cmTintScreen, {100, 90, 60, 60, 20, 1})
      .Message("Thank you for playing the Tessel demo!")
      .Message(kThanks)
      .Switch(swEnding, false)
      .Add(cmReturnToTitle)
      .Into(ending);

  TKivCommonEventItem& night = DbCommonEvent->Get(ceNight);
  night.Name = "Night falls";
  // Runs beside other events for as long as swNight is on and sets the dark tint again and again.
  // The wait at the end of the script spaces the rounds.
  night.Trigger = etParallel;
  night.SwitchCondition = 1;
  night.SwitchId = swNight;
  TScript().Add(cmTintScreen, {50, 60, 110, 80, 10, 1}).Wait(20).Into(night);

  TKivCommonEventItem& lantern = DbCommonEvent->Get(ceLantern);
  lantern.Name = "Lantern";
  lantern.Trigger = kCommonEventCallOnly;
  // Branches on the switch that the lantern item and the Lantern Light skill name: lit, it shows a
  // message and tints the screen; otherwise it shows a message alone.
  TScript()
      .If(
          SwitchIs(swLanternLit, true),
          [](TScript& s) {
            s.Message("The lantern throws a warm light.");
            s.Add(cmTintScreen, {120, 110, 90, 100, 5, 0});
          },
          [](TScript& s) { s.Message("The lantern is cold."); })
      .Into(lantern);
}

}  // namespace

// Fills the global tables, which must exist before the call. Each helper resets and fills tables
// that no other helper writes, and refers to the rest by constant ids, so the order of the helper
// calls is free. Table sizes are reset, so earlier entries in those tables are not meant to
// survive.
void BuildDemoDatabase() {
  Conditions();
  Attributes();
  Terrain();
  Skills();
  Items();
  Animations();
  BattlerSets();
  Classes();
  Heroes();
  Monsters();
  Troops();
  SetUpBattleCommands(*DbBattle);
  DbBattle->AutoPlacement = 1;
  SetUpWords(*DbVocabulary);
  // Comes after SetUpWords so that the shared wording cannot overwrite this line.
  DbVocabulary->BattleStartMessage = "Monsters appear!";
  // The tileset table is not resized here, so entry 1 must already be there.
  TKivChipSetItem& tileset = DbChipSet->Get(1);
  tileset.Name = "Tessel";
  tileset.SheetName = art::kChipSet;
  SetUpTileset(tileset);
  SystemRecord();
  Names();
  CommonEvents();
}

}  // namespace tessel::gamekit
