/*
 * Drives a hero's battle view frame by frame and checks where the hero stands, which pose and cell
 * it shows, how often it strikes and which pixels it draws. TViewScenes plays the battle scene:
 * tests set its values, and it logs the callbacks of an attack in order. The fixture writes
 * picture sheets whose palette indices tell the cells apart, so one board pixel shows which cell
 * was drawn. Attack tests place the heroes, call BeginAttack, which needs the home position, and
 * then run frames until the hero stands again. One battle frame advances ViewFrame by 2, and the
 * expected frame counts rest on that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/random.h"
#include "state/battle/hero.h"
#include "tests/state/battle_world.h"

namespace tessel {
namespace {

using test::BoardIndex;

// Index of cell c of pose row r in the test's battle sheet; the cell's left quarter holds
// the index + 100, so that a mirrored cell shows its marker on the right.
uint8_t PoseIndex(int r, int c) {
  return static_cast<uint8_t>(1 + r * kCellsPerSpriteRow + c);
}
constexpr int kMarker = 100;
// A pose cell is 48 pixels wide, so the marker fills a quarter of it and the centre pixel that
// many tests read lies outside it, mirrored or not.
constexpr int kMarkerWidth = 12;
// Indices of the weapon sheet: row 0 a sword, row 1 an arrow.
constexpr int kSwordIndex = 60;
// The column is added to these, so the three sword cells are 60 to 62 and the arrow cells 70 to
// 72.
constexpr int kArrowIndex = 70;

// The battle scene as the hero view sees it: its values, and what the view calls back.
class TViewScenes : public test::TBattleLink {
 public:
  int32_t EndPhase() const override { return endPhase; }
  bool EscapeEnabled() const override { return escapeEnabled; }
  bool PartyAutoBattle() const override { return partyAuto; }
  void RunBattleEvents(TKivgUnitItem*, int32_t mode) override {
    calls.push_back("events " + std::to_string(mode));
  }
  // Leaves the target as it is, so attacks stay on the enemy the test chose.
  bool RetargetIfDead(TKivgUnitItem&) override { return true; }
  // Logs the hand, 0 or 1, and the enemy's id, which is one more than its index in Enemy(). No
  // damage is done, so a target survives any number of strikes.
  void ApplyHandAttack(TKivgPlayerItem& hero, TKivgUnitItem& target) override {
    calls.push_back("hit " + std::to_string(hero.HandInUse) + " on " + std::to_string(target.Id));
  }
  void StartSkillAnimation(TKivgUnitItem&) override { calls.push_back("skill animation"); }
  void ApplySkillEffects(TKivgUnitItem&) override { calls.push_back("skill"); }

  // Set by the tests and read back through the overrides above; an endPhase of 2 brings up the
  // victory pose.
  int32_t endPhase = 0;
  bool escapeEnabled = false;
  bool partyAuto = false;
  // Holds the callbacks in the order they came, so that comparing the whole list also catches an
  // extra or misplaced one.
  std::vector<std::string> calls;
};

class HeroBattleViewTest : public test::BattleWorld {
 protected:
  HeroBattleViewTest() {
    // Queues plenty of zeros, so that tests need not script the random draws of a battle one by
    // one.
    for (int i = 0; i < 200; ++i) random_.Push(0);
    WriteSheets();
    TKivAnimation2Item& set = DbAnimation2->Get(1);
    for (int32_t pose = 0; pose < kBattlerPoseCount; ++pose) {
      TKivBattleMyCharacterItem& p = set.Poses.GetAt(pose);
      p.FileName = "hero";
      // The sheet has 12 rows, so the pose number wraps: a pose numbered 13 would share row 1.
      p.Row = pose % kRows;
    }
    // Weapon sprite 0 is the sword and sprite 1 the arrow, two rows of one sheet; AddWeapon refers
    // to them by these numbers.
    set.Weapons.GetAt(0).FileName = "arms";
    set.Weapons.GetAt(1).FileName = "arms";
    set.Weapons.GetAt(1).Row = 1;
    // Attacks show no battle animation unless a test gives them one.
    for (int32_t pose = 0; pose < kBattlerPoseCount; ++pose) set.Poses.GetAt(pose).AnimationId = 0;
    DbPlayer->Get(1).UnarmedAnimation = 0;
  }

  static constexpr int kRows = 12;

  // Paints each pixel with the index of its cell. The modulo restarts the marker in every pose
  // cell, so it also tells whether a cell was drawn mirrored.
  void WriteSheets() const {
    dir_.Write("BattleCharSet/hero.png",
               test::PngBytes(test::MakePicture(3 * kPoseCell, kRows * kPoseCell, [](int x, int y) {
                 const int r = y / kPoseCell, c = x / kPoseCell;
                 return static_cast<uint8_t>(PoseIndex(r, c) +
                                             (x % kPoseCell < kMarkerWidth ? kMarker : 0));
               })));
    dir_.Write("BattleWeapon/arms.png",
               test::PngBytes(test::MakePicture(3 * kWeaponCell, 2 * kWeaponCell, [](int x, int y) {
                 return static_cast<uint8_t>((y < kWeaponCell ? kSwordIndex : kArrowIndex) +
                                             x / kWeaponCell);
               })));
  }

  // A weapon of item id `id` with the hero's battler setting; ranged ones shoot sprite 1.
  TKivItemItem& AddWeapon(int32_t id, bool ranged = false) {
    TKivItemItem& item = AddItem(id, itWeapon);
    item.AnimationId = 0;
    // The setting has id 1 to match hero 1; tests fetch it by that id to change strikes, missile
    // speed or animation.
    TKivCBADataItem& setting = *item.BattlerSettings.FindOrAdd(1);
    setting.WeaponIndex = 0;
    setting.Ranged = ranged ? 1 : 0;
    setting.MissileIndex = 1;
    return item;
  }

  // The troop of `count` enemies of monster 1, at x 60, 80, ...
  void SetUpEnemies(int32_t count) {
    // The enemies get their places after SetupTroop has built them. They stand at (60, 100), (80,
    // 110), (100, 120) and so on, so that no two share a coordinate and a mean or a target can be
    // told from the numbers.
    AddMonster(1);
    SetTroop(std::vector<int32_t>(count, 1));
    enemies_.SetupTroop(1);
    for (int32_t i = 0; i < count; ++i) {
      Enemy(i).X = 60 + 20 * i;
      Enemy(i).Y = 100 + 10 * i;
    }
  }

  // Hero 1 alone, placed for battle at its database position.
  TKivgPlayerItem& PlacedHero() {
    // The party must exist before it can be placed. Tests that loop over formations call this once
    // per case, since the formation is applied during placement.
    MakeParty(1);
    heroes_.PlaceForBattle();
    return Member(0);
  }

  // The hero starts an attack on enemy 0 with motion kind `move`, stepping to (150, y).
  void BeginAttack(TKivgPlayerItem& hero, int32_t move) {
    // Sets by hand the state of a hero whose action is already chosen and whose motion is about to
    // start. It must follow the placement because StepY copies HomeY. Tests of skills or other
    // targets overwrite the action afterwards.
    hero.Action->Kind = akBasic;
    hero.Action->Target = atOneEnemy;
    hero.Action->TargetIndex = 0;
    hero.ActingKind = 0;
    hero.ActState = 2;
    hero.MoveKind = move;
    hero.StepX = 150;
    hero.StepY = hero.HomeY;
    hero.Pose = hpStepForward;
    hero.ViewFrame = 0;
  }

  // Battle frames until the hero rests (or a limit); returns the frames taken.
  int RunUntilRest(TKivgPlayerItem& hero, int limit = 2000) {
    // The pose is checked after the update, so a finished attack returns at least 1. A hero that
    // never rests gives -1, which fails the callers' check for a positive count instead of hanging
    // the test.
    for (int frame = 1; frame <= limit; ++frame) {
      heroes_.UpdateBattle();
      enemies_.UpdateBattle();
      if (hero.Pose == hpStanding) return frame;
    }
    return -1;
  }

  void Draw(TKivgPlayerItem& hero) {
    // Wipes the board before each draw, so a pixel that still reads kUntouched was not drawn this
    // time.
    test::FillUntouched(board_, 320, 240);
    hero.DrawBattler(board_);
  }

  TScriptedRandom random_;
  TViewScenes scenes_;
  // Built from scenes_, so it must be declared after it; being destroyed in reverse order, it also
  // goes first.
  TKivgSceneLinkGuard viewGuard_{scenes_};
  TVellumBoard board_;
};

TEST_F(HeroBattleViewTest, PlacementFollowsFormationRowAndDatabasePosition) {
  struct Case {
    int32_t formation;
    int32_t row;
    int32_t battleX;
    bool firstStrike;
    int32_t x;
    int32_t gauge;
  };
  // Row 0 stands 24 left of row 1: in normal formation 220 - 24 = 196, against 220 in row 1. With
  // BattleX 10 the result would be -14 and is raised to 24. The gauge starts at half in normal
  // formation, full with a first strike or initiative, and empty in a back attack or pincer.
  for (const Case& c : {
           Case{fmBackAttack, 0, 220, false, 76, 0},  // 320 - 24 - 220
           Case{fmBackAttack, 1, 220, false, 100, 0},
           Case{fmNormal, 0, 220, false, 196, kGaugeFull / 2},
           Case{fmNormal, 1, 220, true, 220, kGaugeFull},
           Case{fmNormal, 0, 10, false, 24, kGaugeFull / 2},  // never left of 24
           Case{fmInitiative, 0, 220, false, 196, kGaugeFull},
           Case{fmPincer, 0, 220, false, 196, 0},
       }) {
    MakeParty(2);  // hero 2 holds the front row
    DbPlayer->Get(1).BattleX = c.battleX;
    DbPlayer->Get(1).BattleY = 130;
    Member(0).Row = c.row;
    scenes_.BattleFormation = c.formation;
    scenes_.firstStrike = c.firstStrike;
    heroes_.PlaceForBattle();
    const TKivgPlayerItem& hero = Member(0);
    EXPECT_EQ(hero.X, c.x) << c.formation << " row " << c.row;
    EXPECT_EQ(hero.HomeX, c.x);
    EXPECT_EQ(hero.Y, 130);
    EXPECT_EQ(hero.Gauge, c.gauge) << c.formation << " row " << c.row;
    EXPECT_EQ(hero.PendingRow, c.row);
  }
}

// The hero's own BattleX and BattleY play no part in this mode; the place is worked out by the
// formula below.
TEST_F(HeroBattleViewTest, AutomaticPlacementUsesTheLayoutWithTheRowOffset) {
  DbBattle->AutoPlacement = 1;
  TKivgPlayerItem& hero = PlacedHero();
  // One hero, no terrain: F = 8, x = 320 - (8 + 24 + 24), y = 134 - 24.
  EXPECT_EQ(hero.X, 264);
  EXPECT_EQ(hero.Y, 110);
}

// Slots 0 and 2 face one way and slot 1 the other, and the gauges start full where the normal
// formation would give half.
TEST_F(HeroBattleViewTest, SurroundSplitsFacingAndFillsGauges) {
  MakeParty(3);
  scenes_.BattleFormation = fmSurround;
  heroes_.PlaceForBattle();
  for (int32_t slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(Member(slot).Facing, slot % 2);
    EXPECT_EQ(Member(slot).Gauge, kGaugeFull);
  }
}

// Hero 1 is the sole member of the front row and condition 2 disables it. With nobody able to act
// in front, hero 2 is moved from row 1 to row 0 and gets the front row's 24-pixel offset.
TEST_F(HeroBattleViewTest, AFrontRowOfDisabledHeroesPutsEveryoneInFrontForGood) {
  TKivStatusItem& stone = AddCondition(2, 50);
  stone.Restriction = 1;
  stone.RecoveryRate = 0;
  MakeParty(2);
  Member(0).AddCondition(2);
  Member(0).Gauge = 1234;
  Member(1).Row = 1;
  heroes_.PlaceForBattle();
  EXPECT_EQ(Member(1).Row, 0);
  EXPECT_EQ(Member(1).X, DbPlayer->Get(2).BattleX - 24);
  EXPECT_EQ(Member(0).Gauge, 1234) << "a disabled hero's gauge is left alone";
  EXPECT_EQ(Member(1).Gauge, kGaugeFull / 2);
  // The row is the hero's own (saved) row: the battle does not put the old one back.
  Member(0).EndBattle();
  Member(1).EndBattle();
  EXPECT_EQ(Member(1).Row, 0);
}

// An enemy to the left gives facing 0 and one to the right gives 1, in both formations. They
// differ when hero and enemy share an x: 0 in normal formation, 1 in a back attack.
TEST_F(HeroBattleViewTest, FacingTurnsTowardTheEnemies) {
  struct Case {
    int32_t formation;
    int32_t enemyX;
    int32_t facing;
  };
  SetUpEnemies(1);
  for (const Case& c :
       {Case{fmNormal, 60, 0}, Case{fmNormal, 300, 1}, Case{fmNormal, 196, 0},
        Case{fmBackAttack, 300, 1}, Case{fmBackAttack, 60, 0}, Case{fmBackAttack, 196, 1}}) {
    scenes_.BattleFormation = c.formation;
    TKivgPlayerItem& hero = PlacedHero();
    // Set after the placement, which puts a hero elsewhere in a back attack, so that both
    // formations compare against the same x.
    hero.X = 196;
    Enemy(0).X = c.enemyX;
    heroes_.UpdateFacing();
    EXPECT_EQ(hero.Facing, c.facing) << c.formation << " enemy at " << c.enemyX;
  }
}

// The first placement turns 10 into 24, as 10 - 24 falls below the limit. The second takes the
// plain 10 and moves HomeX with it, so later motions return to the new place.
TEST_F(HeroBattleViewTest, ReplacingAfterAPartyChangeDropsTheRowOffsetAndTheLimit) {
  MakeParty(1);
  DbPlayer->Get(1).BattleX = 10;
  heroes_.PlaceForBattle();
  TKivgPlayerItem& hero = Member(0);
  EXPECT_EQ(hero.X, 24);
  hero.Pose = hpDefend;
  heroes_.ReplaceInBattle();
  EXPECT_EQ(hero.X, 10);
  EXPECT_EQ(hero.HomeX, 10);
}

// Mirroring flips a cell within its own bounds: the marker changes sides while the cell number
// stays. Flipping the row of the sheet as a whole would swap cells 0 and 2.
TEST_F(HeroBattleViewTest, StandingHeroDrawsItsIdleCellAndTheMirrorKeepsTheCellOrder) {
  TKivgPlayerItem& hero = PlacedHero();
  hero.X = 100;
  hero.Y = 100;
  for (int32_t cell = 0; cell < 3; ++cell) {
    for (int32_t facing : {0, 1}) {
      hero.Facing = facing;
      hero.Cell = cell;
      hero.Pose = hpStanding;
      Draw(hero);
      // The cell spans 76 .. 123; its marker is on the left, or on the right when mirrored.
      const int left = BoardIndex(board_, 77, 100);
      const int right = BoardIndex(board_, 122, 100);
      const int plain = PoseIndex(spIdle, cell);
      EXPECT_EQ(facing == 0 ? left : right, plain + kMarker) << cell << " facing " << facing;
      EXPECT_EQ(facing == 0 ? right : left, plain) << cell << " facing " << facing;
      // One pixel left of the cell, so it must stay unpainted.
      EXPECT_EQ(board_.ScanLine(100)[75], test::kUntouched);
    }
  }
}

// Facing 1 mirrors the picture, so the first hand then needs the left-hand row to keep its weapon
// on the proper side.
TEST_F(HeroBattleViewTest, PosesShowTheirRowOfTheSet) {
  struct Case {
    uint8_t pose;
    int32_t facing;
    int row;
  };
  TKivgPlayerItem& hero = PlacedHero();
  hero.X = hero.Y = 100;
  for (const Case& c : {Case{hpFirstHand, 0, spRightHand}, Case{hpFirstHand, 1, spLeftHand},
                        Case{hpSecondHand, 0, spLeftHand}, Case{hpSkillReturn, 0, spWalkLeft},
                        Case{hpItem, 0, spItem}, Case{hpDamage, 0, spDamage},
                        Case{hpDefend, 0, spDefend}, Case{hpStepBack, 0, spWalkRight},
                        Case{hpVictory, 0, spVictory}, Case{hpSkill, 0, spSkill}}) {
    hero.Pose = c.pose;
    hero.Facing = c.facing;
    hero.Cell = 0;
    Draw(hero);
    // With the hero at (100, 100) this pixel is 24 pixels into the cell, past the 12-pixel marker,
    // so it holds the plain index.
    EXPECT_EQ(BoardIndex(board_, 100, 100), PoseIndex(c.row, 0)) << int(c.pose);
  }
}

// A condition's PoseIndex comes from the database and may lie beyond either end of the set: 40 and
// -1 draw nothing. It is looked up at each draw, so changing the database entry shows at once
// without adding the condition again.
TEST_F(HeroBattleViewTest, PosesFromDataOutsideTheSetDrawNothing) {
  TKivgPlayerItem& hero = PlacedHero();
  hero.X = hero.Y = 100;
  AddCondition(2, 50).PoseIndex = 40;
  hero.AddCondition(2);
  ASSERT_EQ(hero.Pose, hpCondition);
  Draw(hero);
  EXPECT_EQ(board_.ScanLine(100)[100], test::kUntouched);
  DbStatus->Get(2).PoseIndex = -1;
  Draw(hero);
  EXPECT_EQ(board_.ScanLine(100)[100], test::kUntouched);
  DbStatus->Get(2).PoseIndex = spDead;
  Draw(hero);
  EXPECT_EQ(BoardIndex(board_, 100, 100), PoseIndex(spDead, hero.Cell));
}

// For a strike the speed is the number of ViewFrame units per cell, up to cell 2. After 29 frames
// ViewFrame is 58, which gives cell 58 / 20 = 2 at speed 20 and 58 / 40 = 1 at speed 40. Speed 0
// shows the last cell from the start. Standing goes round again, while defending stays on cell 2.
TEST_F(HeroBattleViewTest, CellsFollowTheFrameByPose) {
  struct Case {
    uint8_t pose;
    int32_t setSpeed;
    std::vector<int32_t> cells;  // after 5, 10, 20, 29 and 40 frames (2 ViewFrame units each)
  };
  TKivgPlayerItem& hero = PlacedHero();
  hero.Action->Target = atNone;
  for (const Case& c : {Case{hpStanding, 20, {0, 1, 2, 2, 0}}, Case{hpDefend, 20, {0, 1, 2, 2, 2}},
                        Case{hpDamage, 20, {0, 1, 2, 2}}, Case{hpFirstHand, 20, {0, 1, 2, 2}},
                        Case{hpFirstHand, 40, {0, 0, 1, 1}}, Case{hpFirstHand, 0, {2, 2, 2, 2}}}) {
    DbAnimation2->Get(1).Kept2 = c.setSpeed;
    hero.Pose = c.pose;
    hero.ViewFrame = 0;
    std::vector<int32_t> cells;
    int frame = 0;
    for (int until : {5, 10, 20, 29, 40}) {
      // Shorter lists stop at 29 frames, since the damage pose ends on the 30th; the pose check
      // below guards the same limit.
      if (cells.size() == c.cells.size()) break;
      for (; frame < until; ++frame) hero.UpdateBattleView();
      ASSERT_EQ(hero.Pose, c.pose);
      cells.push_back(hero.Cell);
    }
    EXPECT_EQ(cells, c.cells) << int(c.pose) << " speed " << c.setSpeed;
  }
}

// Rest resolves to standing or defending and clears ActState. A finished row change goes to rest
// first and takes a further frame to resolve, which is why ActState is not checked for it. A
// condition takes the place of the standing pose.
TEST_F(HeroBattleViewTest, RestingStatesResolveByConditionAndDefence) {
  TKivgPlayerItem& hero = PlacedHero();
  struct Case {
    uint8_t pose;
    uint8_t basic;
    uint8_t next;
  };
  for (const Case& c : {Case{hpRest, baAttack, hpStanding}, Case{hpNothing, baAttack, hpStanding},
                        Case{hpRest, baDefend, hpDefend}, Case{hpRowChanged, baAttack, hpRest}}) {
    hero.Pose = c.pose;
    hero.Action->Basic = c.basic;
    hero.ActState = 2;
    hero.UpdateBattleView();
    EXPECT_EQ(hero.Pose, c.next) << int(c.pose);
    if (c.next != hpRest) {
      EXPECT_EQ(hero.ActState, 0);
    }
  }
  AddCondition(2, 50);
  hero.AddCondition(2);
  hero.Pose = hpRest;
  hero.UpdateBattleView();
  EXPECT_EQ(hero.Pose, hpCondition);
}

// The pose holds for 29 updates and gives way on the 30th. A step back or a skill is resumed, but
// an item pose ends in rest.
TEST_F(HeroBattleViewTest, DamagePoseReturnsToTheMotionAfterThirtyFrames) {
  TKivgPlayerItem& hero = PlacedHero();
  for (uint8_t resume : {hpStepBack, hpSkill, hpItem}) {
    hero.Pose = hpDamage;
    hero.ResumePose = resume;
    hero.ViewFrame = 0;
    for (int frame = 0; frame < 29; ++frame) hero.UpdateBattleView();
    EXPECT_EQ(hero.Pose, hpDamage);
    hero.MoveKind = mkStay;  // the resumed motion stands still for this frame
    hero.UpdateBattleView();
    EXPECT_EQ(hero.Pose, resume == hpItem ? uint8_t{hpRest} : resume) << int(resume);
  }
}

// Without the damage pose in between, a step back is still resumed, yet a skill is dropped in
// favour of rest.
TEST_F(HeroBattleViewTest, IdlePoseAndVictory) {
  TKivgPlayerItem& hero = PlacedHero();
  hero.ResumePose = hpStepBack;
  hero.UpdateIdlePose();
  EXPECT_EQ(hero.Pose, hpStepBack);
  hero.ResumePose = hpSkill;
  hero.UpdateIdlePose();
  EXPECT_EQ(hero.Pose, hpRest);

  scenes_.endPhase = 2;
  hero.UpdateBattleView();
  EXPECT_EQ(hero.Pose, hpVictory);
  // The death condition changes the pose at once, and the end phase that made the hero cheer must
  // not raise it again.
  hero.AddCondition(kDeathCondition);
  EXPECT_EQ(hero.Pose, hpDead);
  hero.UpdateBattleView();
  EXPECT_EQ(hero.Pose, hpDead);
}

// In normal formation a move to row 1 goes away from the side the hero faces: right for facing 0,
// left for facing 1. In a back attack with facing 1 it goes right, matching the placement, where
// row 1 stands 24 pixels right of row 0.
TEST_F(HeroBattleViewTest, RowChangeMovesTwentyFourPixels) {
  struct Case {
    int32_t formation;
    int32_t facing;
    int32_t toRow;
    int32_t dx;
  };
  for (const Case& c :
       {Case{fmNormal, 0, 1, 24}, Case{fmNormal, 0, 0, -24}, Case{fmNormal, 1, 1, -24},
        Case{fmNormal, 1, 0, 24}, Case{fmBackAttack, 1, 1, 24}, Case{fmBackAttack, 1, 0, -24}}) {
    scenes_.BattleFormation = c.formation;
    TKivgPlayerItem& hero = PlacedHero();
    hero.Row = 1 - c.toRow;
    hero.PendingRow = c.toRow;
    hero.Facing = c.facing;
    hero.Pose = hpRowChanged;
    const int32_t x = hero.X;
    hero.UpdateBattleView();
    EXPECT_EQ(hero.X - x, c.dx) << c.formation << " facing " << c.facing << " to " << c.toRow;
    // Home has to move along, or the next step back would return the hero to the old row's place.
    EXPECT_EQ(hero.HomeX, hero.X);
    EXPECT_EQ(hero.Row, c.toRow);
  }
}

// With TwoWeapons set the shield slot carries the second weapon. Each hand gets its own strike
// pose and hit, but the hero steps back once and the battle events run once, after both.
TEST_F(HeroBattleViewTest, TwoWeaponsStrikeFirstThenSecondThenStepBackOnce) {
  AddWeapon(2);
  AddWeapon(3).AnimationId = 0;
  SetUpEnemies(1);
  MakeParty(1);
  TKivgPlayerItem& hero = Member(0);
  hero.TwoWeapons = 1;
  hero.SetEquipmentRaw(esWeapon, 2);
  hero.SetEquipmentRaw(esShield, 3);
  // Replaces the 0 from AddWeapon, so that these strikes are made with a battle animation.
  DbItem->Get(2).AnimationId = 1;
  DbItem->Get(3).AnimationId = 1;
  heroes_.PlaceForBattle();
  BeginAttack(hero, mkStepForward);

  std::vector<uint8_t> poses;
  for (int frame = 0; frame < 2000 && hero.Pose != hpStanding; ++frame) {
    heroes_.UpdateBattle();
    enemies_.UpdateBattle();
    // Keeps a pose only when it changes, so the list does not depend on how long each one lasts.
    if (poses.empty() || poses.back() != hero.Pose) poses.push_back(hero.Pose);
    if (frame == 5) {
      EXPECT_LT(hero.X, hero.HomeX) << "steps forward";
    }
  }
  EXPECT_EQ(poses, (std::vector<uint8_t>{hpStepForward, hpFirstHand, hpSecondHand, hpStepBack,
                                         hpRest, hpStanding}));
  EXPECT_EQ(scenes_.calls, (std::vector<std::string>{"hit 0 on 1", "hit 1 on 1", "events 2"}));
  EXPECT_EQ(hero.X, hero.HomeX);
  EXPECT_EQ(hero.ActState, 0);
}

// One extra strike makes two, and AttackTwice doubles them: (1 + 1) * 2 = 4. The hero starts with
// full SP because the weapon has an SP cost.
TEST_F(HeroBattleViewTest, OneExtraStrikeAndTheDoubleAttackFlagStrikeFourTimes) {
  TKivItemItem& weapon = AddWeapon(2);
  weapon.AttackTwice = 1;
  weapon.BattlerSettings.Get(1).StrikeCount = 1;
  weapon.SpCost = 3;
  SetUpEnemies(1);
  MakeParty(1);
  TKivgPlayerItem& hero = Member(0);
  hero.SetEquipmentRaw(esWeapon, 2);
  heroes_.PlaceForBattle();
  hero.Sp = hero.GetMaxSp();
  BeginAttack(hero, mkStay);
  ASSERT_GT(RunUntilRest(hero), 0);
  EXPECT_EQ(scenes_.calls, (std::vector<std::string>{"hit 0 on 1", "hit 0 on 1", "hit 0 on 1",
                                                     "hit 0 on 1", "events 2"}));
  EXPECT_EQ(hero.StrikeTotal, 4);
}

TEST_F(HeroBattleViewTest, RepeatedBattleCommandMultipliesTheStrikes) {
  AddWeapon(2);
  SetUpEnemies(1);
  MakeParty(1);
  TKivgPlayerItem& hero = Member(0);
  hero.SetEquipmentRaw(esWeapon, 2);
  heroes_.PlaceForBattle();
  // The repeat applies because LastCommand equals RepeatCommand; the weapon's single strike times
  // 3 gives three hits.
  hero.LastCommand = 1;  // the attack command
  hero.RepeatCommand = 1;
  hero.RepeatCount = 3;
  BeginAttack(hero, mkStay);
  ASSERT_GT(RunUntilRest(hero), 0);
  EXPECT_EQ(std::count(scenes_.calls.begin(), scenes_.calls.end(), "hit 0 on 1"), 3);
}

// The two present enemies stand at (60, 100) and (80, 110), so the arrow heads for (70, 105).
// After 38 of 40 units it is at x 200 - 123 = 77 and y 100 + 4 = 104, as integer division drops
// the fractions.
TEST_F(HeroBattleViewTest, AnArrowAtTheEnemyCentreFliesToTheMeanOfThePresentEnemies) {
  TKivItemItem& bow = AddWeapon(2, true);
  bow.AttackAll = 1;
  bow.MissileTargets = mtEnemyCentre;
  SetUpEnemies(3);
  Enemy(2).Present = 0;  // left out of the mean
  MakeParty(1);
  TKivgPlayerItem& hero = Member(0);
  hero.SetEquipmentRaw(esWeapon, 2);
  heroes_.PlaceForBattle();
  BeginAttack(hero, mkStay);
  // Moved after BeginAttack to give the flight a round starting point; with mkStay the hero does
  // not walk to StepX.
  hero.X = hero.HomeX = 200;
  hero.Y = hero.HomeY = 100;
  heroes_.UpdateBattle();
  ASSERT_EQ(hero.Pose, hpFirstHand);
  EXPECT_EQ(hero.Action->Target, atAllEnemies);
  EXPECT_EQ(hero.FlightFrames, 40);
  // The first update only entered the strike pose, so 19 more bring ViewFrame to 38, just short of
  // the hit.
  for (int frame = 0; frame < 19; ++frame) heroes_.UpdateBattle();
  // Mean of (60, 100) and (80, 110) at ViewFrame 38 of 40.
  EXPECT_EQ(hero.MissileX[0], 200 + (70 - 200) * 38 / 40);
  EXPECT_EQ(hero.MissileY[0], 100 + (105 - 100) * 38 / 40);
  test::FillUntouched(board_, 320, 240);
  hero.DrawBattler(board_);
  EXPECT_EQ(BoardIndex(board_, hero.MissileX[0], hero.MissileY[0]), kArrowIndex + hero.Cell);
}

// The speed is held within 0 to 2 and the flight lasts 40 * (speed + 1): -5 counts as 0 and gives
// 40, 9 counts as 2 and gives 120.
TEST_F(HeroBattleViewTest, MissileSpeedsOutsideTheRangeTakeTheNearest) {
  TKivItemItem& bow = AddWeapon(2, true);
  MakeParty(1);
  TKivgPlayerItem& hero = Member(0);
  hero.SetEquipmentRaw(esWeapon, 2);
  struct Case {
    int32_t speed;
    int32_t flight;
  };
  for (const Case& c : {Case{-5, 40}, Case{0, 40}, Case{1, 80}, Case{2, 120}, Case{9, 120}}) {
    bow.BattlerSettings.Get(1).MissileSpeed = c.speed;
    EXPECT_TRUE(hero.SelectAttackHand(esWeapon));
    EXPECT_EQ(hero.FlightFrames, c.flight) << c.speed;
  }
  // A ranged weapon that does not attack all shoots its target, not the centre.
  bow.MissileTargets = mtEveryEnemy;
  hero.SelectAttackHand(esWeapon);
  EXPECT_EQ(hero.MissileTargets, mtTarget);
}

// The answer is false in one case, when the first slot is empty and the second holds a weapon. A
// hero with both hands empty strikes with the first.
TEST_F(HeroBattleViewTest, SelectAttackHandTellsWhichHandStrikesFirst) {
  AddWeapon(2);
  AddItem(3, itArmorFirst);
  MakeParty(1);
  TKivgPlayerItem& hero = Member(0);
  hero.TwoWeapons = 1;
  struct Case {
    int32_t first;
    int32_t second;
    bool firstHand;
  };
  for (const Case& c : {Case{2, 0, true}, Case{0, 0, true}, Case{0, 2, false}, Case{2, 2, true}}) {
    // Cleared each time, so that no slot keeps an item from the case before.
    hero.Equipment = {};
    hero.Equipment[esWeapon] = static_cast<uint16_t>(c.first);
    hero.Equipment[esShield] = static_cast<uint16_t>(c.second);
    EXPECT_EQ(hero.SelectAttackHand(esWeapon), c.firstHand) << c.first << " " << c.second;
  }
}

// One strike times the repeat count of 2 gives two uses. A skill then costs 2 * 4 SP and leaves 20
// - 8 = 12, while the same skill from an item leaves the 20 alone.
TEST_F(HeroBattleViewTest, SkillStrikesPaySpEachTimeButAnItemsSkillIsFree) {
  TKivSkillItem& skill = AddSkill(1);
  skill.SpCost = 4;
  SetUpEnemies(1);
  for (uint8_t kind : {akSkill, akItem}) {
    // The scene object serves both passes, so the first pass's calls must not be counted in the
    // second.
    scenes_.calls.clear();
    MakeParty(1);
    TKivgPlayerItem& hero = Member(0);
    gamekit::SetCurves(DbPlayer->Get(1), {100, 50, 80, 10, 10, 10}, {0, 0, 0, 0, 0, 0});
    heroes_.PlaceForBattle();
    hero.Sp = 20;
    BeginAttack(hero, mkStay);
    // BeginAttack sets up a basic attack, so the action is turned into a skill or item use
    // afterwards.
    hero.Action->Kind = kind;
    hero.Action->ActionId = 1;
    hero.ActingKind = 1;
    hero.StrikeCount = 1;
    hero.LastCommand = 2;
    hero.RepeatCommand = 2;
    hero.RepeatCount = 2;
    DbBattle->Commands.FindOrAdd(2)->CommandType = 1;
    ASSERT_GT(RunUntilRest(hero), 0);
    EXPECT_EQ(scenes_.calls, (std::vector<std::string>{"skill animation", "skill",
                                                       "skill animation", "skill", "events 2"}))
        << int(kind);
    EXPECT_EQ(hero.Sp, kind == akSkill ? 12 : 20) << int(kind);
  }
}

TEST_F(HeroBattleViewTest, MissingPicturesLeaveEmptySpritesButAMissingAnimationPictureRaises) {
  DbAnimation2->Get(1).Poses.GetAt(0).FileName = "nowhere";
  TKivgPlayerItem& hero = PlacedHero();
  hero.X = hero.Y = 100;
  hero.Pose = hpStanding;
  Draw(hero);
  EXPECT_EQ(board_.ScanLine(100)[100], test::kUntouched);

  // The same idle pose now shows a battle animation. Its picture is loaded during the view update,
  // so the exception comes from there and not from drawing.
  TKivBattleMyCharacterItem& idle = DbAnimation2->Get(1).Poses.GetAt(0);
  idle.UseAnimation = 1;
  idle.AnimationId = 1;
  DbAnimation->Get(1).PictureName = "missing";
  EXPECT_THROW(hero.UpdateBattleView(), Exception);
}

// The timing sits on frame 1, so the very first update sets off the flash, on the target alone.
TEST_F(HeroBattleViewTest, PartyAnimationFlashesItsTargetAndEnds) {
  MakeParty(2);
  heroes_.PlaceForBattle();
  TKivAnimationItem& animation = DbAnimation->Get(1);
  TKivAnimationTimingItem& timing = *animation.Timings.Append();
  timing.Frame = 1;
  timing.FlashScope = 1;
  timing.FlashRed = 31;
  timing.FlashStrength = 20;
  heroes_.ShowBattleAnimation(1, 0, 1);
  heroes_.UpdateBattle();
  EXPECT_GT(Member(1).FlashStrength, 0);
  EXPECT_EQ(Member(0).FlashStrength, 0);
  // An animation frame lasts two updates. The loop counts from 1 because one update has already
  // run, making 2 * FrameCount() in total.
  for (int frame = 1; frame < 2 * animation.FrameCount(); ++frame) heroes_.UpdateBattle();
  EXPECT_FALSE(heroes_.AnimationRunning);
}

// The first hand's weapon lies under the body at facing 0 and over it at facing 1; the second hand
// is the reverse. Mirroring the hero swaps which hand is nearer.
TEST_F(HeroBattleViewTest, WeaponSpriteGoesUnderOrOverTheBodyByHandAndFacing) {
  AddWeapon(2);
  MakeParty(1);
  TKivgPlayerItem& hero = Member(0);
  hero.TwoWeapons = 1;
  hero.SetEquipmentRaw(esWeapon, 2);
  hero.SetEquipmentRaw(esShield, 2);
  heroes_.PlaceForBattle();
  hero.X = hero.Y = 100;
  struct Case {
    uint8_t pose;
    int32_t facing;
    bool weaponOnTop;
  };
  for (const Case& c : {Case{hpFirstHand, 0, false}, Case{hpFirstHand, 1, true},
                        Case{hpSecondHand, 0, true}, Case{hpSecondHand, 1, false}}) {
    hero.Pose = c.pose;
    hero.Facing = c.facing;
    // Kept in step with the pose by hand, since no attack runs here that would set it.
    hero.HandInUse = c.pose == hpFirstHand ? esWeapon : esShield;
    hero.Cell = 1;
    Draw(hero);
    // The sword's cell covers the body's; beyond the body only the sword shows.
    EXPECT_EQ(BoardIndex(board_, 100, 100),
              c.weaponOnTop ? kSwordIndex + 1 : PoseIndex(hero.ShownPose(), 1))
        << int(c.pose) << " facing " << c.facing;
    // The body starts at x 76, so this corner is covered by the larger weapon cell alone, even
    // when the body is on top.
    EXPECT_EQ(BoardIndex(board_, 70, 70), kSwordIndex + 1);
  }
}

// An afterimage is drawn where both its x and its y differ from those of the next newer one.
// Drawing also updates the trail: the current (200, 150) goes in front and the oldest entry drops
// out, so drawing twice is not the same as drawing once.
TEST_F(HeroBattleViewTest, AfterimagesTrailAMovingHeroOnlyWhereBothAxesChanged) {
  TKivgPlayerItem& hero = PlacedHero();
  hero.Pose = hpStepForward;
  hero.MoveKind = mkJumpForward;
  hero.Afterimages = 1;
  hero.Cell = 0;
  hero.X = 200;
  hero.Y = 150;
  hero.TrailX = {150, 100, 100};  // newest first
  hero.TrailY = {100, 60, 20};
  Draw(hero);
  const int walk = PoseIndex(spWalkLeft, 0);
  EXPECT_EQ(BoardIndex(board_, 200, 150), walk);
  EXPECT_NE(board_.ScanLine(100)[150], test::kUntouched) << "newest afterimage, blended";
  // A blended colour matches no palette entry, hence -1.
  EXPECT_EQ(BoardIndex(board_, 150, 100), -1);
  // The middle one differs in both from the newest: drawn. The oldest shares its x with
  // the middle one: left out.
  EXPECT_NE(board_.ScanLine(60)[100], test::kUntouched);
  EXPECT_EQ(board_.ScanLine(20)[100], test::kUntouched);
  EXPECT_EQ(hero.TrailX, (std::array<int32_t, 3>{200, 150, 100}));
  EXPECT_EQ(hero.TrailY, (std::array<int32_t, 3>{150, 100, 60}));
}

// The jump lasts 25 ViewFrame units. Six updates give 12, a little under half the way and well off
// the ground. Seven more give 26, past the end, so the hero must stand exactly on the step
// position and already be striking.
TEST_F(HeroBattleViewTest, AJumpRisesOnTheWayAndTheHeroComesBackHome) {
  AddWeapon(2);
  SetUpEnemies(1);
  MakeParty(1);
  TKivgPlayerItem& hero = Member(0);
  hero.SetEquipmentRaw(esWeapon, 2);
  heroes_.PlaceForBattle();
  BeginAttack(hero, mkJumpForward);
  const int32_t homeX = hero.HomeX, homeY = hero.HomeY;
  for (int frame = 0; frame < 6; ++frame) heroes_.UpdateBattle();
  EXPECT_EQ(hero.X, homeX + (150 - homeX) * 12 / 25);
  EXPECT_LT(hero.Y, homeY - 10) << "in the air half way";
  for (int frame = 0; frame < 7; ++frame) heroes_.UpdateBattle();
  EXPECT_EQ(hero.Pose, hpFirstHand);
  EXPECT_EQ(hero.X, 150);
  EXPECT_EQ(hero.Y, homeY);
  ASSERT_GT(RunUntilRest(hero), 0);
  EXPECT_EQ(hero.X, homeX);
  EXPECT_EQ(hero.Y, homeY);
}

// Enemy(1) has id 2, and with no HP it gets no hit. It still counts in StrikeTotal, which stays at
// 3 for two hits.
TEST_F(HeroBattleViewTest, ArrowsOneEnemyAfterAnotherSkipTheDead) {
  TKivItemItem& bow = AddWeapon(2, true);
  bow.AttackAll = 1;
  bow.MissileTargets = mtEnemiesInTurn;
  SetUpEnemies(3);
  Enemy(1).Hp = 0;
  MakeParty(1);
  TKivgPlayerItem& hero = Member(0);
  hero.SetEquipmentRaw(esWeapon, 2);
  heroes_.PlaceForBattle();
  BeginAttack(hero, mkStay);
  ASSERT_GT(RunUntilRest(hero), 0);
  EXPECT_EQ(scenes_.calls, (std::vector<std::string>{"hit 0 on 1", "hit 0 on 3", "events 2"}));
  EXPECT_EQ(hero.StrikeTotal, 3);
}

// Nothing moves until escape is enabled. Then a frame shifts the hero by 6, to the right at facing
// 0 and to the left at facing 1, so the second step cancels the first.
TEST_F(HeroBattleViewTest, ARunningHeroFleesWhileEscapeIsEnabled) {
  TKivgPlayerItem& hero = PlacedHero();
  hero.Pose = hpRunAway;
  const int32_t x = hero.X;
  hero.UpdateBattleView();
  EXPECT_EQ(hero.X, x);
  scenes_.escapeEnabled = true;
  hero.UpdateBattleView();
  EXPECT_EQ(hero.X, x + 6);
  hero.Facing = 1;
  hero.UpdateBattleView();
  EXPECT_EQ(hero.X, x);
  EXPECT_EQ(hero.Pose, hpRunAway);
}

// Battle animation 1 of `frames` frames whose first frame is one 96 x 96 cell of index 7.
TKivAnimationItem& CellAnimation(const test::TempFolder& dir, int32_t frames) {
  dir.Write("Battle/cells.png",
            test::PngBytes(test::MakePicture(96, 96, [](int, int) { return 7; })));
  TKivAnimationItem& animation = DbAnimation->Get(1);
  animation.PictureName = "cells";
  // The other frames stay empty, so index 7 shows on the board while the first frame is the
  // current one.
  animation.Frames.ResetCount(frames);
  animation.Frames.ItemAt(0)->Cells.Append();
  return animation;
}

TEST_F(HeroBattleViewTest, AWeaponsAnimationTakesThePlaceOfHeroAndWeapon) {
  CellAnimation(dir_, 20);
  TKivItemItem& sword = AddWeapon(2);
  TKivCBADataItem& setting = sword.BattlerSettings.Get(1);
  setting.ShowAnimation = 1;
  setting.AnimationId = 1;
  MakeParty(1);
  TKivgPlayerItem& hero = Member(0);
  hero.SetEquipmentRaw(esWeapon, 2);
  heroes_.PlaceForBattle();
  // A 96-pixel cell centred on 100 covers 52 to 147, the body just 76 to 123. The checks at y 55
  // and 51 thus fall just inside and just outside the animation, both clear of the body.
  hero.X = hero.Y = 100;
  hero.Action->Target = atNone;
  hero.Pose = hpFirstHand;
  hero.ViewFrame = 0;
  hero.UpdateBattleView();
  EXPECT_EQ(hero.ViewAnimationId, 1);
  Draw(hero);
  EXPECT_EQ(BoardIndex(board_, 100, 100), 7) << "neither body nor sword";
  EXPECT_EQ(BoardIndex(board_, 100, 55), 7) << "the 96-pixel cell, centred on the hero";
  EXPECT_EQ(board_.ScanLine(51)[100], test::kUntouched);
}

// Five animation frames of two updates each make 10 steps, numbered 0 to 9. After 12 updates a
// strike holds at 9, while the standing pose has gone round to 12 - 10 = 2.
TEST_F(HeroBattleViewTest, TheViewAnimationHoldsItsLastFrameWhileStrikingAndLoopsOtherwise) {
  CellAnimation(dir_, 5);
  TKivBattleMyCharacterItem& strike = DbAnimation2->Get(1).Poses.GetAt(spRightHand);
  strike.AnimationId = 1;
  TKivBattleMyCharacterItem& idle = DbAnimation2->Get(1).Poses.GetAt(spIdle);
  idle.UseAnimation = 1;
  idle.AnimationId = 1;
  TKivgPlayerItem& hero = PlacedHero();
  hero.Action->Target = atNone;
  struct Case {
    uint8_t pose;
    int32_t frameAfter12;
  };
  for (const Case& c : {Case{hpFirstHand, 9}, Case{hpStanding, 2}}) {
    hero.Pose = c.pose;
    hero.ViewFrame = 0;
    for (int frame = 0; frame < 12; ++frame) hero.UpdateBattleView();
    ASSERT_EQ(hero.Pose, c.pose);
    EXPECT_EQ(hero.ViewAnimationFrame, c.frameAfter12) << int(c.pose);
  }
  // The idle pose is drawn as its animation, tinted by the battler flash.
  hero.X = hero.Y = 100;
  // Goes back to the first frame, the one that has a cell to draw.
  hero.ViewAnimationFrame = 0;
  Draw(hero);
  // Above the body's top edge at y 76, so the pixel can come from the animation alone.
  EXPECT_EQ(BoardIndex(board_, 100, 60), 7);
}

// The anchor is the top, middle or bottom of the 48-pixel body: 100 - 24 = 76, 100 or 100 + 24 =
// 124. The 96-pixel cell is centred there, so its upper edge is 48 above, at 28, 52 or 76.
TEST_F(HeroBattleViewTest, AnimationsOnAHeroSitAtItsTopMiddleOrBottom) {
  TKivAnimationItem& animation = CellAnimation(dir_, 20);
  TKivgPlayerItem& hero = PlacedHero();
  hero.X = hero.Y = 100;
  TKivAnimationGraphic graphic;
  graphic.SetAnimation(&animation, 0, false);
  struct Case {
    uint8_t position;
    int32_t centreY;
  };
  for (const Case& c : {Case{0, 76}, Case{1, 100}, Case{2, 124}}) {
    // Changed after SetAnimation was called once for the loop, so the position has to be read at
    // draw time.
    animation.Position = c.position;
    test::FillUntouched(board_, 320, 240);
    hero.DrawAnimationAt(board_, graphic, 1, 0);
    EXPECT_EQ(BoardIndex(board_, 100, c.centreY - 48), 7) << int(c.position);
    EXPECT_EQ(board_.ScanLine(c.centreY - 49)[100], test::kUntouched) << int(c.position);
  }
  EXPECT_EQ(hero.BattleFootY(), 124);
}

}  // namespace
}  // namespace tessel
