/*
 * Builds a small game for trying out battles, with two heroes, two kinds of monster and a troop of
 * each. The functions fill shared global database tables, where records refer to one another by
 * id, and nothing of these tables is saved until the game folder is written at the end. The
 * minimal game has to be made first, since this code replaces or extends what is in the tables.
 * The party is set after the heroes, because it stores levels in their records.
 */
#include "tools/gamekit/battle_game.h"

#include <array>

#include "database/battle_animation.h"
#include "database/battler_animation.h"
#include "database/condition.h"
#include "database/database.h"
#include "database/hero.h"
#include "database/item.h"
#include "database/monster.h"
#include "database/system.h"
#include "database/terrain.h"
#include "database/troop.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/game_folder.h"

namespace tessel::gamekit {
namespace {

using namespace battle;

// Frames of the strike animation: five cells, two frames each.
constexpr int32_t kStrikeCells = 5;
// With five cells this makes ten frames.
constexpr int32_t kFramesPerCell = 2;
// Serves both as the record's id and as the table's size, which fits because it is the only
// animation.
constexpr int32_t kStrikeAnimation = 1;

// The heroes' own battle places, the first and the step to the next.
constexpr int32_t kHeroBattleX = 236, kHeroBattleY = 96, kHeroStepX = 16, kHeroStepY = 32;

// Levels of the two parties.
constexpr int32_t kStrongLevel = 30;
constexpr int32_t kWeakLevel = 1;

void Heroes() {
  // The highest hero id doubles as the count, so a hero added after the mage needs this line and
  // the one in BattlerSets changed.
  DbPlayer->ResetCount(hrMage);
  struct TSpec {
    THero Id;
    const char* Name;
    THeroCharacter Sheet;
    std::array<int32_t, 6> Start;
    std::array<int32_t, 6> Gain;
  };
  const TSpec specs[] = {
      {hrFighter, "Fighter", hcAlden, {60, 12, 14, 12, 10, 12}, {14, 3, 4, 3, 2, 2}},
      {hrMage, "Mage", hcMira, {44, 20, 10, 9, 14, 10}, {10, 5, 3, 2, 4, 2}},
  };
  for (const TSpec& s : specs) {
    TKivPlayerItem& hero = DbPlayer->Get(s.Id);
    hero.Name = s.Name;
    hero.SheetName = art::kHeroes;
    // The same number picks the walking figure and the face, so both sheets must keep the
    // characters in the same order.
    hero.SheetIndex = s.Sheet;
    hero.FaceName = art::kFaces;
    hero.FaceIndex = s.Sheet;
    // BattlerSets files each hero's poses under the hero's own id, which is what makes this link
    // work.
    hero.BattlerAnimationId = s.Id;
    hero.UnarmedAnimation = kStrikeAnimation;
    hero.MaxLevel = kMaxLevel;
    SetCurves(hero, s.Start, s.Gain);
    // Slots count from 0 and commands from 1, so the four slots hold commands 1 to 4.
    for (int32_t slot = 0; slot < 4; ++slot) hero.BattleCommands[slot] = slot + 1;
    // Where the hero stands when the battle settings do not place the party.
    hero.BattleX = kHeroBattleX + (s.Id - 1) * kHeroStepX;
    hero.BattleY = kHeroBattleY + (s.Id - 1) * kHeroStepY;
  }
}

void BattlerSets() {
  DbAnimation2->ResetCount(hrMage);
  for (THero hero : {hrFighter, hrMage}) {
    // Repeats the pairing of hero and character from the table in Heroes; change both together, or
    // a hero fights with another's figure.
    const THeroCharacter sheet = hero == hrFighter ? hcAlden : hcMira;
    TKivAnimation2Item& set = DbAnimation2->Get(hero);
    set.Name = BattleSheetName(sheet);
    for (int32_t pose = 0; pose < kBattlePoseRows; ++pose) {
      TKivBattleMyCharacterItem& p = set.Poses.GetAt(pose);
      p.FileName = BattleSheetName(sheet);
      // Each pose takes the sheet row of the same number, so the rows must be drawn in pose order.
      p.Row = pose;
    }
  }
}

void StrikeAnimation() {
  DbAnimation->ResetCount(kStrikeAnimation);
  TKivAnimationItem& strike = DbAnimation->Get(kStrikeAnimation);
  strike.Name = "Strike";
  strike.PictureName = art::kStrike;
  strike.Position = 1;
  strike.Frames.ResetCount(kStrikeCells * kFramesPerCell);
  for (int32_t f = 0; f < kStrikeCells * kFramesPerCell; ++f) {
    TKivAnimationCellItem& cell = *strike.Frames.Get(f + 1).Cells.Append();
    // Integer division holds each cell for two frames: f 0 and 1 show cell 0, f 8 and 9 show cell
    // 4. Frame records count from 1, hence f + 1 above.
    cell.CellIndex = f / kFramesPerCell;
    cell.Zoom = 100;
  }
}

void Items() {
  DbItem->ResetCount(kItems);
  TKivItemItem& potion = DbItem->Get(itPotion);
  potion.Name = "Potion";
  potion.Type = itMedicine;
  potion.Price = 10;
  potion.Uses = 1;
  potion.HpRecovery = 50;
}

void Monsters() {
  DbMonster->ResetCount(kMonsters);
  struct TSpec {
    TMonster Id;
    const char* Name;
    TMonsterArt Picture;
    int32_t Hp, Attack, Defense, Agility, Exp, Gold, Drop, DropChance;
  };
  const TSpec specs[] = {
      {mnSlime, "Slime", maSlime, 30, 12, 8, 8, kSlimeExp, kSlimeGold, itPotion, 50},
      {mnBrute, "Brute", maGolem, 260, 90, 30, 10, 100, 150, 0, 0},
  };
  for (const TSpec& s : specs) {
    TKivMonsterItem& m = DbMonster->Get(s.Id);
    m.Name = s.Name;
    m.PictureName = MonsterArtName(s.Picture);
    m.MaxHp = s.Hp, m.MaxSp = 0, m.Attack = s.Attack, m.Defense = s.Defense;
    m.Spirit = 10, m.Agility = s.Agility, m.Exp = s.Exp, m.Gold = s.Gold;
    m.DropItem = s.Drop, m.DropChance = s.DropChance;
    // Clearing first leaves exactly one action, whatever the fresh record held.
    m.Actions.Clear();
    TKivMonsterActItem& attack = *m.Actions.Append();
    attack.ActionKind = 0;
    attack.BasicAction = 0;
    attack.Rating = 5;
  }
}

// Death, with the defaults of its record: it cannot act and never wears off.
void Conditions() {
  DbStatus->ResetCount(1);
  DbStatus->Get(1).Name = "Dead";
}

void Troops() {
  DbMonGroup->ResetCount(kTroops);
  // Appends one monster to a troop; only its id is stored, so its stats stay in the monster table.
  const auto member = [](TKivMonGroupItem& troop, TMonster monster, int32_t x, int32_t y) {
    TKivMonGroupMonsterItem& m = *troop.Members.Append();
    m.MonsterId = monster;
    m.X = x;
    m.Y = y;
  };
  TKivMonGroupItem& slimes = DbMonGroup->Get(trSlimes);
  slimes.Name = "Slimes";
  member(slimes, mnSlime, 100, 120);
  member(slimes, mnSlime, 160, 134);
  TKivMonGroupItem& brute = DbMonGroup->Get(trBrute);
  brute.Name = "Brute";
  member(brute, mnBrute, 120, 120);
}

}  // namespace

// Strong is both heroes at level 30, weak the fighter alone at level 1. The hero records must
// exist already. Only party members get a new level, so going from strong to weak leaves the
// mage's at 30.
void SetBattleParty(TParty party) {
  const bool strong = party == TParty::Strong;
  const int32_t level = strong ? kStrongLevel : kWeakLevel;
  const std::vector<int32_t> heroes =
      strong ? std::vector<int32_t>{hrFighter, hrMage} : std::vector<int32_t>{hrFighter};
  SetStartParty(*DbSystem, heroes);
  TKivTestPlayer& test = DbSystem->TestParty;
  test.ResetCount(static_cast<int32_t>(heroes.size()));
  for (size_t i = 0; i < heroes.size(); ++i) {
    TKivTestPlayerItem& entry = test.Get(static_cast<int32_t>(i) + 1);
    entry.HeroId = heroes[i];
    entry.Level = level;
    // Setting the level here as well keeps the start party and the test party equal.
    DbPlayer->Get(heroes[i]).InitialLevel = level;
  }
}

// Expects the minimal game in the tables: the grass terrain is changed here but not created. The
// pictures go to disk at once, while the records wait for the game to be written. A record that
// names a new picture needs a matching WritePicture call.
void MakeBattleGame(TGameFolder& game, TParty party) {
  Heroes();
  BattlerSets();
  StrikeAnimation();
  Items();
  Conditions();
  Monsters();
  Troops();
  SetBattleParty(party);
  DbSystem->TestBackdrop = art::kPlains;
  DbGround->Get(dtGrass).BackdropName = art::kPlains;

  // Both heroes' battle sheets are written even for the weak party, since both hero records refer
  // to them.
  WritePicture(game.Folder(), "BattleCharSet", BattleSheetName(hcAlden));
  WritePicture(game.Folder(), "BattleCharSet", BattleSheetName(hcMira));
  WritePicture(game.Folder(), "Battle", art::kStrike);
  WritePicture(game.Folder(), "Backdrop", art::kPlains);
  WritePicture(game.Folder(), "Monster", MonsterArtName(maSlime));
  WritePicture(game.Folder(), "Monster", MonsterArtName(maGolem));
}

void WriteBattleGame(const std::string& folder, TParty party) {
  TGameFolder game(folder);
  // Has to come first, because the battle game then overrides tables and the start party; Write
  // comes last so that it saves the finished state.
  MakeMinimalGame(game);
  MakeBattleGame(game, party);
  game.Write();
}

}  // namespace tessel::gamekit
