// The hero side of the battle display: placement of the party, the display states and
// their timings, the motion of an attack or skill, and the drawing of the heroes.

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "database/database.h"
#include "database/resource_lookup.h"
#include "media/trig_tables.h"
#include "platform/rounding.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/screen.h"

namespace tessel {

namespace {

// Width across which PlaceMember mirrors a database position in a back attack.
constexpr int32_t kScreenWidth = 320;
// A front-row hero stands this much nearer the enemies; nobody stands left of this.
constexpr int32_t kFrontRowOffset = 24;
constexpr int32_t kLeftmostHome = 24;
// A position from the database is held within this far off the screen, so that the
// offsets added to it cannot overflow.
constexpr int32_t kFarOffScreen = 1 << 16;
// PopupTimer is lowered by this only while above 0, so it may end slightly below zero: 2 becomes
// -2. Test it with > 0, not with != 0.
constexpr int32_t kPopupStep = 4;
// ViewFrame runs two units per frame: 60 units are 30 frames.
constexpr int32_t kViewFrameStep = 2;
// A multiple of every cell cycle, at which ViewFrame starts again before it could overflow.
constexpr int32_t kViewFrameWrap = 80 * 10000000;
// One cell lasts 20 units, ten frames, so the four-step cycles in UpdateCell repeat after 80
// units. kViewFrameWrap has to stay a multiple of that cycle.
constexpr int32_t kCellPeriod = 20;
constexpr int32_t kLastCell = kCellsPerSpriteRow - 1;
constexpr int32_t kPoseShownUnits = 60;
// Equal to kFrontRowOffset on purpose: with database positions, a hero that changes row in battle
// moves as far as PlaceMember's row offset would have set it.
constexpr int32_t kRowStep = 24;
constexpr int32_t kRunStep = 6;
// A step forward takes ViewFrame 0 .. 25, a step back 25 .. 50; a jump rises 16 pixels.
constexpr int32_t kStepUnits = 25;
constexpr int32_t kStepBackEnd = 2 * kStepUnits;
constexpr int32_t kJumpHeight = 16;
// Angles for TableSin and TableCos: a jump covers half a turn, so its lift starts and ends at the
// ground, and a missile's arc covers a full one.
constexpr int32_t kHalfTurn = 128;
constexpr int32_t kFullTurnLast = 255;
// A strike lands once ViewFrame has passed this; a skill's animation starts at its step.
constexpr int32_t kStrikeLands = 59;
// Compared for equality in AttackStep. ViewFrame is set to 0 when a strike begins and grows by
// kViewFrameStep before the next test, so it does hit 2. A step size that jumps over this value
// would leave the skill animation unstarted.
constexpr int32_t kSkillAnimationStart = 2;
// Missile flight in ViewFrame units per speed step (speeds 0 .. 2).
constexpr int32_t kFlightUnits = 40;
constexpr int32_t kFastestMissile = 0;
constexpr int32_t kSlowestMissile = 2;
// A missile shows once it has left the hand; its sprites follow the weapon's in a hand.
constexpr int32_t kMissileShownAfter = 1;
// Within one hand's sheets 0 is the weapon, 1 its mirror, 2 the missile and 3 its mirror;
// LoadBattleGraphics fills them and DrawBattler reads them by the same sums.
constexpr int32_t kMissileSprite = 2;
// No motion strikes more often than this, whatever the data multiplies.
constexpr int64_t kMaxStrikes = 9999;
constexpr int32_t kOpaque = 255;
// Afterimages, newest first.
constexpr std::array<int32_t, kTrailLength> kAfterimageOpacity{192, 128, 64};
// The battle scene's end phase of the victory sequence.
constexpr int32_t kVictoryPhase = 2;
// RunBattleEvents after an action.
constexpr int32_t kAfterAction = 2;
// ActingKind of a skill; battle command kinds that may repeat (attack and the skills).
constexpr uint8_t kActingSkill = 1;
constexpr int32_t kLastRepeatableCommand = 2;
// ActState of a battler acting.
constexpr int32_t kActing = 2;
// Vertical anchors of a battle animation on a battler.
enum TAnimationAnchor : uint8_t { aaTop = 0, aaMiddle = 1, aaBottom = 2 };

// Callers form their sums in 64 bits and narrow them here, so lo and hi must fit 32 bits.
int32_t Clamp64(int64_t value, int64_t lo, int64_t hi) {
  return static_cast<int32_t>(std::clamp(value, lo, hi));
}

// from + (to - from) x step / steps, without overflow.
int32_t Lerp(int32_t from, int32_t to, int64_t step, int64_t steps) {
  // Without steps there is no path to divide, so the end point is the answer. FlightFrames is 0
  // after ClearBattleView, which would otherwise divide by zero.
  if (steps <= 0) return to;
  // The product is divided last, to keep the fraction: from 100 to 50 at step 10 of 25 gives 100 +
  // -500 / 25 = 80.
  return Clamp64(from + (int64_t{to} - from) * step / steps, INT32_MIN, INT32_MAX);
}

// The jump arc of a step at `units` along it.
int32_t JumpLift(int32_t units) {
  // At 12 units the angle is 12 x 128 / 25 = 61, near the quarter turn of 64, so the lift is near
  // its full height; at 25 units the angle is 128 and the hero is down again.
  return static_cast<int32_t>(std::trunc(TableSin(units * kHalfTurn / kStepUnits) * kJumpHeight));
}

// An id of 0 or less means no animation and counts as no frames, without a database lookup.
// Callers double the result, because the view counter takes two steps per animation frame.
int32_t FrameCountOf(int32_t animationId) {
  return animationId > 0 ? DbAnimation->Get(animationId).FrameCount() : 0;
}

// Slots without a hero are left out, so an index into the result equals the party slot only while
// no earlier slot is empty. Without a party the list is empty.
std::vector<TKivgPlayerItem*> PartyMembers() {
  std::vector<TKivgPlayerItem*> members;
  if (!GamePartyInfo) return members;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
    if (TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot)) members.push_back(hero);
  return members;
}

bool AnyHeroAlive() {
  for (TKivgPlayerItem* hero : PartyMembers())
    if (hero->IsAlive()) return true;
  return false;
}

// Loops up to this count may use GameEnemies without a null check, because the count is 0 when
// there is no troop.
int32_t EnemyCount() {
  return GameEnemies ? GameEnemies->Count() : 0;
}

// A strike waits until neither side plays an animation, since the target's animation may run on
// either one.
bool AnyBattleAnimation() {
  return (GameHeroes && GameHeroes->AnimationRunning) ||
         (GameEnemies && GameEnemies->AnimationRunning);
}

// The battler that a single target kind and index name, or nullptr.
TKivgUnitItem* SingleTarget(bool party, int32_t index) {
  if (party) return GamePartyInfo ? GamePartyInfo->MemberAt(index) : nullptr;
  return GameEnemies ? GameEnemies->ItemAt(index) : nullptr;
}

// Loads row `row` of picture `name` in `folder` into `plain` (three cells of `cell`
// pixels) and builds `mirror`: the cells in their order, each flipped left to right. A
// missing picture leaves both empty; a broken one raises.
void LoadSprite(TVellumSheet& plain, TVellumSheet& mirror, const char* folder,
                const std::string& name, int32_t row, int32_t cell) {
  // Both sheets are emptied before the name is checked, so that a hero whose picture is now
  // missing does not keep showing the old one.
  plain.Transparent = true;
  mirror.Transparent = true;
  plain.FreePixels();
  mirror.FreePixels();
  std::string path;
  // Worked out in 64 bits, so that a large row from data cannot wrap round to a valid place; a top
  // outside the 32-bit range counts as a missing picture.
  const int64_t top = int64_t{row} * cell;
  if (name.empty() || top < 0 || top > INT32_MAX ||
      !FindResourceFile(name, folder, ImageExts, path))
    return;
  const int32_t width = kCellsPerSpriteRow * cell;
  plain.SetSize(width, cell);
  plain.LoadFromFileAt(path, TPoint{0, static_cast<int32_t>(top)}, true);
  mirror.SetSize(width, cell);
  mirror.Palette = plain.Palette;
  // Cells 0, 1, 2 are copied as 2, 1, 0, and the flip of the whole sheet then puts them back in
  // order with each one mirrored. The same Cell thus selects the same moment in both sheets.
  for (int32_t c = 0; c < kCellsPerSpriteRow; ++c)
    mirror.CopyFrom((kLastCell - c) * cell, 0, TRect{c * cell, 0, (c + 1) * cell, cell}, plain);
  mirror.MirrorHorizontal();
  mirror.RebuildColors();
}

// The battler flash and the screen's tone and flash on a sheet.
void Tint(TVellumSheet& sheet, const TKivgUnitItem& battler) {
  // The tint stays on the sheet, so it has to be set again before each draw; the flash strength
  // and tone change from frame to frame.
  sheet.Control.SetFlash(battler.FlashRed, battler.FlashGreen, battler.FlashBlue,
                         RoundEven(battler.FlashStrength), false);
  if (GameScreen)
    sheet.ScreenControl.SetAll(GameScreen->GetToneRed(), GameScreen->GetToneGreen(),
                               GameScreen->GetToneBlue(), GameScreen->GetToneSaturation(),
                               GameScreen->FlashRed, GameScreen->FlashGreen, GameScreen->FlashBlue,
                               GameScreen->GetFlashStrength(), true);
  else
    sheet.ScreenControl.Reset(true);
}

int32_t ShakeX() {
  return GameScreen ? GameScreen->ShakeX : 0;
}
int32_t ShakeY() {
  return GameScreen ? GameScreen->ShakeY : 0;
}

}  // namespace

// --- Records of the view

void TKivgPlayerItem::ClearBattleView() {
  // The sheets are freed here, so ViewReady must end at 0 below: otherwise ResetBattleView would
  // return early and the hero would be drawn from empty sheets.
  for (TVellumSheet& sheet : PoseSheets) sheet.FreePixels();
  for (TVellumSheet& sheet : WeaponSheets) sheet.FreePixels();
  ViewAnimation.Clear();
  // Forget the record too: a later record at the same address must load its picture.
  ViewAnimation.SetAnimation(nullptr, 0, true);
  Cell = StrikesDone = StrikesApplied = FlightFrames = 0;
  MissileX.fill(0);
  MissileY.fill(0);
  TrailX.fill(0);
  TrailY.fill(0);
  MoveKind = Afterimages = StrikeCount = 0;
  Ranged = 0;
  Trajectory = MissileTargets = MissileSpeed = HandInUse = 0;
  ViewAnimationId = ViewAnimationFrame = 0;
  // Differs from real poses, so the next SetViewAnimation sees a change and starts its animation
  // at frame 0.
  LastPose = kNoPoseYet;
  LastCommand = RepeatCommand = 0;
  // The neutral factor: AttackStep multiplies the strikes by it.
  RepeatCount = 1;
  AutoThisBattle = 0;
  StrikeTotal = 0;
  ViewReady = 0;
}

const TKivCBADataItem* TKivgPlayerItem::WeaponSetting(const TKivItemItem& weapon) const {
  // Settings are looked up by hero id, so one weapon can look and strike differently for different
  // heroes. Callers take nullptr as no sprite, no animation and no extra strikes.
  return weapon.BattlerSettings.Find(Id);
}

const TKivBattleMyCharacterItem* TKivgPlayerItem::PoseRecord(int32_t pose) const {
  const TKivAnimation2Item* set = DbAnimation2 ? DbAnimation2->Find(BattlerAnimationId()) : nullptr;
  // Set poses count from 0 but their records from 1: pose 0 is record 1.
  return set ? set->Poses.Find(pose + 1) : nullptr;
}

int32_t TKivgPlayerItem::ShownPose() const {
  switch (Pose) {
    case hpFirstHand:
      // Facing 1 draws the mirrored sheets, where left and right are exchanged, so the hand poses
      // are exchanged as well.
      return Facing == 1 ? spLeftHand : spRightHand;
    case hpSecondHand:
      return Facing == 1 ? spRightHand : spLeftHand;
    case hpStrike:
      return spRightHand;
    case hpSkillReturn:
    case hpStepForward:
      return spWalkLeft;
    case hpSkill: {
      const TKivSkillItem* skill = DbSkill ? DbSkill->Find(Action->ActionId) : nullptr;
      const TKivCBADataItem* setting = skill ? skill->BattlerSettings.Find(Id) : nullptr;
      // This pose comes straight from data and may be out of range, so code that indexes
      // PoseSheets with it must check it first, as DrawBattler does.
      return setting ? setting->Pose : spSkill;
    }
    case hpItem:
      return spItem;
    case hpDead:
      return spDead;
    case hpDamage:
      return spDamage;
    case hpCondition: {
      const TKivStatusItem* condition = DbStatus ? DbStatus->Find(StrongestCondition()) : nullptr;
      return condition ? condition->PoseIndex : spIdle;
    }
    case hpDefend:
      return spDefend;
    case hpStepBack:
    case hpRunAway:
      return spWalkRight;
    case hpVictory:
      return spVictory;
    // Resting, standing and row-changing heroes all end here.
    default:
      return spIdle;
  }
}

// --- Graphics

void TKivgPlayerItem::LoadBattleGraphics() {
  ApplyArmourConditions();
  const TKivAnimation2Item& set = DbAnimation2->Get(BattlerAnimationId());
  // A set may hold fewer poses than the 32 shown; the others stay empty.
  for (int32_t i = 0; i < kMirroredPoses; ++i) {
    const TKivBattleMyCharacterItem* pose = set.Poses.Find(i + 1);
    // Plain sheets fill the first half of PoseSheets and mirrors the second, which is why
    // DrawBattler adds kMirroredPoses for facing 1.
    LoadSprite(PoseSheets[i], PoseSheets[i + kMirroredPoses], "BattleCharSet",
               pose ? pose->FileName : std::string{}, pose ? pose->Row : 0, kPoseCell);
  }
  for (int32_t hand = esWeapon; hand <= esShield; ++hand) {
    TVellumSheet* sheets = &WeaponSheets[hand * kWeaponSheetsPerHand];
    // Freed before the slot is examined, so a weapon taken off since the last load leaves no
    // picture behind.
    for (int32_t i = 0; i < kWeaponSheetsPerHand; ++i) sheets[i].FreePixels();
    const TKivItemItem* item = ItemIn(hand);
    // A shield in slot 1 is no weapon and gets no sheets.
    const TKivCBADataItem* setting = item && item->IsWeapon() ? WeaponSetting(*item) : nullptr;
    if (!setting) continue;
    // A negative index means the setting has no sprite of that kind.
    if (setting->WeaponIndex >= 0) {
      const TKivCBAWeaponItem& weapon = set.Weapons.GetAt(setting->WeaponIndex);
      LoadSprite(sheets[0], sheets[1], "BattleWeapon", weapon.FileName, weapon.Row, kWeaponCell);
    }
    if (setting->Ranged && setting->MissileIndex >= 0) {
      const TKivCBAWeaponItem& missile = set.Weapons.GetAt(setting->MissileIndex);
      LoadSprite(sheets[kMissileSprite], sheets[kMissileSprite + 1], "BattleWeapon",
                 missile.FileName, missile.Row, kWeaponCell);
    }
  }
}

void TKivgPlayerItem::ResetBattleView() {
  ActState = 0;
  LastPose = kNoPoseYet;
  PopupTimer = 0;
  ResumePose = 0;
  // Later calls in the same battle stop here and keep mode, row and sheets. To force a reload, set
  // ViewReady to 0 first, as PlaceForBattle and ReplaceInBattle do.
  if (ViewReady) return;
  AutoThisBattle = Scenes().PartyAutoBattle() || AutoBattle ? 1 : 0;
  // With both equal, UpdateRowChange has nothing to do; a request left from an earlier battle
  // would shift the hero in its first frame.
  PendingRow = Row;
  FlashStrength = 0;
  FlashFrames = 0;
  LoadBattleGraphics();
  ViewReady = 1;
}

void TKivgPlayerItem::UpdateIdlePose() {
  // Death comes first, then other conditions, then an interrupted strike or step back. A hero left
  // at hpRest gets its real resting pose from UpdatePoseTransitions.
  const int32_t strongest = StrongestCondition();
  if (strongest > 0)
    Pose = strongest == kDeathCondition ? hpDead : hpCondition;
  else if (ResumePose == hpFirstHand || ResumePose == hpSecondHand || ResumePose == hpStepBack)
    Pose = ResumePose;
  else
    Pose = hpRest;
}

// --- Per-frame update

void TKivgPlayerItem::UpdateBattleView() {
  if (!Present) return;
  // Runs before the event check, so a flash goes on fading while a battle event holds the rest of
  // the view still.
  UpdateFlash();
  if (Scenes().BattleEventRunning()) return;
  if (PopupTimer > 0) PopupTimer -= kPopupStep;
  // Raised before the poses are handled, so a pose that set ViewFrame to 0 is next handled at 2.
  ViewFrame += kViewFrameStep;
  if (ViewFrame >= kViewFrameWrap) ViewFrame -= kViewFrameWrap;
  // In the victory phase nothing moves or strikes any more, and a dead hero keeps its pose.
  if (Scenes().EndPhase() == kVictoryPhase) {
    if (StrongestCondition() != kDeathCondition) Pose = hpVictory;
  } else {
    // The order matters: a row change moves HomeX before the motion uses it, and a strike resumed
    // after damage goes on in the same frame. Cell and view animation come last because they
    // follow the final pose.
    UpdateRowChange();
    UpdatePoseTransitions();
    UpdateMotion();
  }
  UpdateCell();
  UpdateViewAnimation();
}

void TKivgPlayerItem::UpdateRowChange() {
  if (PendingRow == Row) return;
  const int32_t formation = Scenes().Formation();
  const bool reversed = formation == fmBackAttack || formation == fmPincer;
  int32_t step;
  // The two directions are opposites, so going back and forth returns to the same place. In a
  // normal battle at facing 0, leaving the front row takes X from 200 to 224 and returning takes
  // it to 200 again.
  if (PendingRow != 0)
    step = reversed || Facing == 0 ? kRowStep : -kRowStep;
  else
    step = !reversed && Facing == 1 ? kRowStep : -kRowStep;
  X = Clamp64(int64_t{X} + step, -kFarOffScreen, kFarOffScreen);
  // The current place becomes the new home, which is right only for a hero standing at home; a
  // request taken up during a step would make the step spot its home.
  HomeX = X;
  Row = PendingRow;
}

void TKivgPlayerItem::UpdatePoseTransitions() {
  switch (Pose) {
    case hpItem:
      if (PoseFinished()) Pose = hpRest;
      break;
    case hpRowChanged:
      Pose = hpRest;
      break;
    case hpDamage:
      if (PoseFinished()) {
        // PoseFinished has just set ViewFrame to 0. A resumed step back therefore waits at the
        // step spot until ViewFrame passes 25, and resumed strikes time their current strike anew.
        const bool resumes = ResumePose == hpFirstHand || ResumePose == hpSecondHand ||
                             ResumePose == hpSkill || ResumePose == hpStepBack;
        Pose = resumes ? ResumePose : static_cast<uint8_t>(hpRest);
      }
      break;
    case hpCondition:
    case hpDefend:
      if (ActState == kActing) ActState = 0;
      break;
    // hpRest lasts until the next update: a condition wins over defending, and defending over
    // standing. hpStanding has no case here and stays until something else sets the pose.
    case hpRest:
    case hpNothing:
      ActState = 0;
      if (StrongestCondition() > 0)
        Pose = hpCondition;
      else
        Pose = Action->Basic == baDefend ? hpDefend : hpStanding;
      break;
    case hpRunAway:
      // Facing 0 looks left, so the hero runs right, away from the enemies. The clamp stops a long
      // run far outside the screen.
      if (Scenes().EscapeEnabled())
        X = Clamp64(int64_t{X} + (Facing == 0 ? kRunStep : -kRunStep), -kFarOffScreen,
                    kFarOffScreen);
      break;
    default:
      break;
  }
}

void TKivgPlayerItem::UpdateCell() {
  // A negative counter would give a negative index into the cell tables below.
  const int32_t units = std::max(ViewFrame, 0);
  const int32_t step = units / kCellPeriod;
  switch (Pose) {
    case hpFirstHand:
    case hpSecondHand: {
      const TKivAnimation2Item* set =
          DbAnimation2 ? DbAnimation2->Find(BattlerAnimationId()) : nullptr;
      // A speed of 0 or less from data counts as 1.
      const int32_t speed = std::max(set ? set->Kept2 : kCellPeriod, 1);
      // The last cell is held, so the swing is not repeated while the strike waits to land. At a
      // speed of 10, units 0 to 9 show cell 0, 10 to 19 cell 1, and later ones cell 2.
      Cell = std::min(units / speed, kLastCell);
      break;
    }
    case hpDamage:
      Cell = std::array<int32_t, 4>{0, 1, 2, 2}[step % 4];
      break;
    case hpDefend:
      // Raises the guard once and holds it: cell 2 stays from 40 units on.
      Cell = std::min(step, kLastCell);
      break;
    default:
      // Swings back through the middle cell: at 130 units the step is 6, and 6 % 4 = 2 picks cell
      // 2.
      Cell = std::array<int32_t, 4>{0, 1, 2, 1}[step % 4];
      break;
  }
}

int32_t TKivgPlayerItem::WeaponAnimation() const {
  const TKivItemItem* weapon = HandWeapon();
  const TKivCBADataItem* setting = weapon ? WeaponSetting(*weapon) : nullptr;
  if (!setting) return 0;
  // A value of 1 always replaces the hero, while other non-zero values do so only when the setting
  // names a weapon sprite. DrawBattler makes the same choice in two nested tests; change both
  // together.
  const bool replaces =
      setting->ShowAnimation == 1 || (setting->ShowAnimation != 0 && setting->WeaponIndex >= 0);
  return replaces ? setting->AnimationId : 0;
}

void TKivgPlayerItem::SetViewAnimation(int32_t animationId, int32_t mirror, bool shown) {
  // A new pose restarts even the same animation, so a second strike pose does not begin at the end
  // of the first one's animation.
  if (animationId != ViewAnimationId || Pose != LastPose) {
    ViewAnimationId = animationId;
    ViewAnimationFrame = 0;
  }
  LastPose = Pose;
  // The picture is loaded when the animation is first shown or sounded, so that an
  // animation that only times a pose needs none; the player then follows id and mirror.
  if (!shown) return;
  const TKivAnimationItem* animation = animationId > 0 ? &DbAnimation->Get(animationId) : nullptr;
  if (ViewAnimation.Animation() != animation || ViewAnimation.Mirror() != mirror)
    ViewAnimation.SetAnimation(animation, mirror, false);
}

void TKivgPlayerItem::UpdateViewAnimation() {
  const bool striking = Pose == hpFirstHand || Pose == hpSecondHand;
  const TKivBattleMyCharacterItem* pose = PoseRecord(ShownPose());
  const int32_t weaponAnimation = striking ? WeaponAnimation() : 0;
  const bool shown = weaponAnimation > 0 || (pose && pose->UseAnimation != 0);
  // The striking poses always follow an animation (the weapon's or the pose's own), which
  // times their strikes; an animated pose follows its own even when no frame is drawn.
  if (striking || shown) {
    const int32_t chosen = weaponAnimation > 0 ? weaponAnimation : pose ? pose->AnimationId : 0;
    SetViewAnimation(chosen, Facing, shown);
  }
  if (ViewAnimationId <= 0) return;
  // Each animation frame lasts two updates: ten frames give a length of 20, with counts 18 and 19
  // showing the last one.
  const int32_t length = 2 * FrameCountOf(ViewAnimationId);
  ++ViewAnimationFrame;
  if (ViewAnimationFrame >= length) {
    // Holding poses stay on the last count. AttackStep waits for exactly that count before it ends
    // a strike; wrapping to 0 could make it miss the moment while it still waits for something
    // else.
    const bool holds = striking || Pose == hpSkill || Pose == hpDead || Pose == hpDefend;
    ViewAnimationFrame = holds ? std::max(length - 1, 0) : 0;
  }
  // Counts 2n and 2n + 1 show frame n. A restarted counter has already been raised to 1 here, so
  // testing even counts would lose the sounds of frame 0.
  if (shown && ViewAnimationFrame % 2 == 1) ViewAnimation.PlayFrameSounds(ViewAnimationFrame / 2);
}

bool TKivgPlayerItem::PoseFinished() {
  const TKivBattleMyCharacterItem* pose = PoseRecord(ShownPose());
  // Tests for the start of the last frame, not for the full length, because UpdateViewAnimation
  // wraps the counter before it gets there: ten frames finish at count 18. An animation without
  // frames is finished at once.
  const bool finished = pose && pose->UseAnimation != 0
                            ? ViewAnimationFrame >= 2 * FrameCountOf(pose->AnimationId) - 2
                            : ViewFrame >= kPoseShownUnits;
  if (finished) ViewFrame = 0;
  return finished;
}

// --- Motion

void TKivgPlayerItem::UpdateMotion() {
  switch (Pose) {
    case hpStepForward:
      // A hero that stays in place skips StepForward altogether and strikes from where it stands.
      if (MoveKind <= mkStay || StepForward()) BeginStrikes();
      break;
    case hpFirstHand:
    case hpSecondHand:
    case hpSkill:
      if (!AttackStep()) break;
      // Leads on only from the first hand, so a motion has at most two rounds. A hero whose sole
      // weapon is in slot 1 starts in hpSecondHand and gets one.
      if (Pose == hpFirstHand && SecondAttackAnimation() > 0) {
        ViewFrame = ViewAnimationFrame = StrikesDone = StrikesApplied = 0;
        // Must come before the animation call: it sets Ranged and may change the action's target,
        // and both decide whether and where the animation shows.
        SelectAttackHand(esShield);
        Pose = hpSecondHand;
        if (!Ranged) ShowAttackAnimation(SecondAttackAnimation());
        break;
      }
      if (MoveKind <= mkStay) {
        Pose = hpRest;
      } else {
        // The two return poses move alike but look different: ShownPose gives hpSkillReturn the
        // walk-left pose, so the hero keeps looking forward, and hpStepBack the walk-right one.
        const bool stepsForSkill = MoveKind != mkToTarget && ActingKind == kActingSkill;
        Pose = stepsForSkill ? hpSkillReturn : hpStepBack;
        // StepBack counts from 25, so the hero sets off at once.
        ViewFrame = kStepUnits;
      }
      // Events run once the strikes are over, with the return pose already set: UpdateBattleView
      // holds the hero still while they run, and it walks home afterwards.
      Scenes().RunBattleEvents(this, kAfterAction);
      break;
    case hpSkillReturn:
    case hpStepBack:
      if (StepBack()) Pose = hpRest;
      break;
    default:
      break;
  }
}

bool TKivgPlayerItem::StepForward() {
  // ViewFrame has to be 0 and the step spot set when hpStepForward begins; with a count already
  // above 25 the hero would jump there in one frame.
  const int32_t units = std::clamp(ViewFrame, 0, kStepUnits);
  X = Lerp(HomeX, StepX, units, kStepUnits);
  Y = Lerp(HomeY, StepY, units, kStepUnits);
  if (MoveKind == mkJumpForward) Y -= JumpLift(units);
  if (ViewFrame <= kStepUnits) return false;
  X = StepX;
  Y = StepY;
  return true;
}

bool TKivgPlayerItem::StepBack() {
  // A hero that never left stands at home; others come back from the step spot.
  const int32_t fromX = MoveKind <= mkStay ? HomeX : StepX;
  const int32_t fromY = MoveKind <= mkStay ? HomeY : StepY;
  // ViewFrame 35 is 10 of 25 units along the way home; below 25 the hero waits at the start.
  const int32_t units = std::clamp(ViewFrame - kStepUnits, 0, kStepUnits);
  X = Lerp(fromX, HomeX, units, kStepUnits);
  Y = Lerp(fromY, HomeY, units, kStepUnits);
  if (MoveKind == mkJumpForward) Y -= JumpLift(units);
  if (ViewFrame <= kStepBackEnd) return false;
  X = HomeX;
  Y = HomeY;
  return true;
}

void TKivgPlayerItem::BeginStrikes() {
  ViewFrame = ViewAnimationFrame = StrikesDone = StrikesApplied = 0;
  if (ActingKind == kActingSkill) {
    // A skill shoots no missile, whatever the last weapon did.
    Ranged = 0;
    // No animation is started here: AttackStep does that at kSkillAnimationStart. StrikeCount is
    // left as the battle scene set it.
    Pose = hpSkill;
    return;
  }
  // Also true when neither hand holds a weapon, so a bare-handed hero strikes with the first hand.
  if (SelectAttackHand(esWeapon)) {
    Pose = hpFirstHand;
  } else {
    SelectAttackHand(esShield);
    Pose = hpSecondHand;
  }
  if (!Ranged) ShowAttackAnimation(AttackAnimation());
}

bool TKivgPlayerItem::SelectAttackHand(int32_t hand) {
  HandInUse = std::clamp(hand, static_cast<int32_t>(esWeapon), static_cast<int32_t>(esShield));
  Ranged = 0;
  Trajectory = 0;
  MissileTargets = mtTarget;
  MissileSpeed = 0;
  // A bare hand strikes once: a count left by an earlier weapon or skill does not carry
  // over.
  StrikeCount = 0;
  if (const TKivItemItem* weapon = HandWeapon()) {
    // Only targets on the enemy side follow the weapon's reach; an action aimed at heroes keeps
    // its target.
    if (Action->Target == atOneEnemy || Action->Target == atAllEnemies)
      Action->Target = weapon->AttackAll ? atAllEnemies : atOneEnemy;
    const TKivCBADataItem* setting = WeaponSetting(*weapon);
    if (setting) {
      Ranged = setting->Ranged;
      StrikeCount = setting->StrikeCount;
      // A speed outside 0 .. 2 takes the nearest.
      MissileSpeed = std::clamp(setting->MissileSpeed, kFastestMissile, kSlowestMissile);
    }
    Trajectory = weapon->Trajectory;
    MissileTargets = std::clamp(weapon->MissileTargets, static_cast<int32_t>(mtTarget),
                                static_cast<int32_t>(mtEnemiesInTurn));
    // A missile for the whole troop makes no sense on a weapon that strikes one enemy, so it flies
    // to the target instead.
    if (Ranged && !weapon->AttackAll &&
        (MissileTargets == mtEnemyCentre || MissileTargets == mtEveryEnemy))
      MissileTargets = mtTarget;
  }
  // Speed 0 takes 40 units, twenty frames, and speed 2 takes 120, sixty frames. A higher speed
  // value is a slower missile.
  FlightFrames = kFlightUnits * (MissileSpeed + 1);
  const TKivItemItem* first = ItemIn(esWeapon);
  const TKivItemItem* second = ItemIn(esShield);
  // Depends on the equipment alone, not on the hand asked for.
  return (first && first->IsWeapon()) || !(second && second->IsWeapon());
}

bool TKivgPlayerItem::ShootsParty() const {
  return IsConfused();
}

int32_t TKivgPlayerItem::HandAnimation() const {
  // A weapon carried only in slot 1 may have no second animation; the ordinary attack animation
  // then stands in.
  const int32_t second = SecondAttackAnimation();
  return HandInUse == esShield && second >= 1 ? second : AttackAnimation();
}

bool TKivgPlayerItem::AttackStep() {
  // A strike passes through two counters: ApplyStrike raises StrikesApplied when it lands, and
  // StrikesDone follows when its display is over. The motion ends early when the hero cannot act
  // or a single target's side has nobody left.
  if (IsDisabled()) return true;
  if (Action->Target == atOneHero && !AnyHeroAlive()) return true;
  if (Action->Target == atOneEnemy && (!GameEnemies || GameEnemies->AliveCount() == 0)) return true;

  const bool skill = ActingKind == kActingSkill;
  int64_t repeats = 1;
  // Repeats need the command chosen this turn to be the repeated one and of a repeatable kind; an
  // automatic action, with -1, is looked up the same way.
  const TKivBattleCMDItem* command = DbBattle ? DbBattle->Commands.Find(LastCommand) : nullptr;
  if (command && LastCommand == RepeatCommand && command->CommandType <= kLastRepeatableCommand)
    repeats = std::clamp<int64_t>(RepeatCount, 1, kMaxStrikes);
  // For attacks StrikeCount holds the extra strikes, for skills the strikes themselves. One extra
  // strike, a weapon that attacks twice and three repeats give 3 x 2 x 2 = 12.
  int64_t total = skill ? repeats * StrikeCount
                        : repeats * (int64_t{StrikeCount} + 1) * (AttacksTwice() ? 2 : 1);
  const bool inTurn = Ranged && MissileTargets == mtEnemiesInTurn;
  const int32_t sideCount = !inTurn         ? 0
                            : ShootsParty() ? (GamePartyInfo ? GamePartyInfo->MemberCount : 0)
                                            : EnemyCount();
  // Each strike then goes once round the whole side: 2 strikes against 3 enemies become 6.
  if (inTurn) total *= sideCount;
  // Recomputed in every frame, since the size of a side may change. The lower bound of 1 covers an
  // empty side or a skill with a count of 0.
  StrikeTotal = static_cast<int32_t>(std::clamp<int64_t>(total, 1, kMaxStrikes));

  // Read before ApplyStrike can change it: true from the frame after the strike landed. It keeps a
  // strike from landing twice.
  const bool applied = StrikesApplied > StrikesDone;
  if (inTurn && !applied && sideCount > 0) {
    // With 3 enemies, strikes 0 to 3 go to enemies 0, 1, 2 and 0. The index is left alone once the
    // strike has landed.
    Action->TargetIndex = StrikesDone % sideCount;
    const TKivgUnitItem* target = SingleTarget(ShootsParty(), Action->TargetIndex);
    if (!target || !target->IsAlive()) {
      // Nobody to shoot at: the strike counts as applied and done, one per frame.
      ++StrikesApplied;
      ++StrikesDone;
      return StrikesDone >= StrikeTotal;
    }
  }

  // Stays true for strikes without a missile in the air, which includes a confused hero's shots;
  // those are timed by kStrikeLands alone.
  bool arrived = true;
  if (Ranged && !IsConfused()) {
    arrived = ViewFrame >= FlightFrames;
    if (!applied && !arrived) UpdateMissiles();
    // A straight missile hits at the end of its flight, an arcing one halfway, where
    // UpdateMissiles has it over the target.
    const int32_t hitAt = Trajectory == 0 ? FlightFrames : FlightFrames / 2;
    // Holds in a single frame, when ViewFrame first reaches the hit: for 40 it is true at 40 and
    // false at 42, because 40 was already reached the frame before.
    if (!applied && ViewFrame >= hitAt && ViewFrame - kViewFrameStep < hitAt)
      ShowAttackAnimation(HandAnimation());
  }

  if (skill && !applied && ViewFrame == kSkillAnimationStart) Scenes().StartSkillAnimation(*this);
  // The earliest landing is at ViewFrame 60, thirty frames in. A slow missile delays it to 120,
  // and a running battle animation until that ends.
  if (!applied && ViewFrame > kStrikeLands && arrived && !AnyBattleAnimation()) {
    ApplyStrike();
    // The strike may have left the hero itself unable to act.
    if (IsDisabled()) return true;
  }
  // Still waiting to land. A reflected skill also comes here, as ApplyStrike has then started
  // another animation without counting the strike; it is tried again when that ends.
  if (StrikesApplied <= StrikesDone) return false;

  // Further strikes of a skill follow without waiting for the pose's animation. Only the last one
  // waits for the full display below.
  const bool skillGoesOn = skill && applied && StrikesDone + 1 < StrikeTotal;
  const int32_t length = 2 * FrameCountOf(ViewAnimationId);
  const bool viewDone = ViewAnimationId <= 0 || ViewAnimationFrame >= length - 1;
  const bool troopDone = !GameEnemies || !GameEnemies->AnimationRunning;
  if (!skillGoesOn && !(ViewFrame > kStrikeLands && viewDone && troopDone)) return false;

  ++StrikesDone;
  // Restarts the timing of the next strike, which for a skill also starts its animation again at
  // 2.
  ViewFrame = 0;
  if (!skill) ViewAnimationFrame = 0;
  if (StrikesDone >= StrikeTotal) {
    // The skill is over: without this, a hero hit afterwards would return to the skill pose when
    // its damage pose ends.
    if (skill) ResumePose = hpRest;
    return true;
  }
  if (!skill && !Ranged) ShowAttackAnimation(HandAnimation());
  return false;
}

void TKivgPlayerItem::ApplyStrike() {
  if (ActingKind == kActingSkill) {
    if (Scenes().StartReflectedSkillAnimation(*this)) return;
    ++StrikesApplied;
    // Set before the effects are applied, so that a hero hurt by its own skill goes back to the
    // skill pose and finishes it.
    ResumePose = hpSkill;
    // An item that casts a skill costs no SP.
    if (Action->Kind != akItem) LoseSp(SkillSpCost(DbSkill->Get(Action->ActionId)));
    Scenes().ApplySkillEffects(*this);
    return;
  }
  ++StrikesApplied;
  // Negative costs from data count as 0 and so cannot give SP. The cost is taken once per strike,
  // however many targets it has.
  int32_t cost = std::max(WeaponSpCost(), 0);
  // Rounded up, so a cost of 1 stays 1 and 5 becomes 3.
  if (HalvesSpCost()) cost = (cost + 1) / 2;
  LoseSp(cost);

  // May hold nullptr where an index names nobody; the loop below passes over those.
  std::vector<TKivgUnitItem*> targets;
  if (Ranged && MissileTargets == mtEnemiesInTurn) {
    targets.push_back(SingleTarget(ShootsParty(), Action->TargetIndex));
  } else {
    switch (Action->Target) {
      case atOneHero:
        targets.push_back(SingleTarget(true, Action->TargetIndex));
        break;
      case atAllHeroes:
        for (TKivgPlayerItem* hero : PartyMembers()) targets.push_back(hero);
        break;
      case atOneEnemy:
        targets.push_back(SingleTarget(false, Action->TargetIndex));
        break;
      case atAllEnemies:
        for (int32_t i = 0; i < EnemyCount(); ++i) targets.push_back(GameEnemies->ItemAt(i));
        break;
      default:
        break;
    }
  }
  for (TKivgUnitItem* target : targets)
    if (target) Scenes().ApplyHandAttack(*this, *target);
  // Comes after all hits of this strike; the next strike reads the action's target anew.
  Scenes().RetargetIfDead(*this);
}

void TKivgPlayerItem::UpdateMissiles() {
  const auto fly = [this](int32_t i, int32_t toX, int32_t toY) {
    if (Trajectory == 0) {
      MissileX[i] = Lerp(X, toX, ViewFrame, FlightFrames);
      MissileY[i] = Lerp(Y, toY, ViewFrame, FlightFrames);
      return;
    }
    // Over the top to the target, reached at half the flight, and back underneath.
    const double dx = static_cast<double>(toX) - X;
    const double dy = static_cast<double>(toY) - Y;
    const double half = std::sqrt(dx * dx + dy * dy) / 2;
    // Runs from 0 to 255 over the flight: 20 of 40 units gives 127, about half a turn, where the
    // missile is at the target.
    const int32_t angle = static_cast<int32_t>(int64_t{ViewFrame} * kFullTurnLast / FlightFrames);
    const int64_t centreX = (int64_t{X} + toX) / 2;
    const int64_t centreY = (int64_t{Y} + toY) / 2;
    const int64_t swing = static_cast<int64_t>(std::trunc(TableCos(angle) * half));
    // The sign makes the path begin at the hero whichever side the target is on. From X 240 to 80
    // at the same height, half is 80 and the centre 160, so the missile goes from 240 to 80 and
    // back to 240.
    MissileX[i] = Clamp64(toX < X ? centreX + swing : centreX - swing, INT32_MIN, INT32_MAX);
    // The sine is positive on the way out, which lifts the missile above the centre line, and
    // negative on the way back. The height is a quarter of the distance.
    MissileY[i] = Clamp64(centreY - static_cast<int64_t>(std::trunc(half * TableSin(angle) * 0.5)),
                          INT32_MIN, INT32_MAX);
  };
  switch (MissileTargets) {
    case mtEnemyCentre: {
      int64_t sumX = 0, sumY = 0, present = 0;
      for (int32_t i = 0; i < EnemyCount(); ++i) {
        const TKivgMonsterItem& enemy = *GameEnemies->ItemAt(i);
        if (!enemy.Present) continue;
        sumX += enemy.X;
        sumY += enemy.Y;
        ++present;
      }
      // With no enemy present the missile stays where it was, and there is no division by zero.
      if (present > 0)
        fly(0, static_cast<int32_t>(sumX / present), static_cast<int32_t>(sumY / present));
      break;
    }
    case mtEveryEnemy:
      // Missile i belongs to enemy i, and DrawBattler relies on that to leave out missiles for the
      // dead, so enemies may not be skipped here. Those past kMaxMissiles get none.
      for (int32_t i = 0; i < std::min(EnemyCount(), kMaxMissiles); ++i) {
        const TKivgMonsterItem& enemy = *GameEnemies->ItemAt(i);
        fly(i, enemy.X, enemy.Y);
      }
      break;
    // Single targets and enemies in turn: AttackStep has already put the index of the current one
    // into the action.
    default: {
      const bool party = Action->Target == atOneHero || Action->Target == atAllHeroes;
      if (const TKivgUnitItem* target = SingleTarget(party, Action->TargetIndex))
        fly(0, target->X, target->Y);
      break;
    }
  }
}

void TKivgPlayerItem::ShowAttackAnimation(int32_t animationId) {
  if (animationId <= 0) return;
  switch (Action->Target) {
    case atOneHero:
      if (GameHeroes) GameHeroes->ShowBattleAnimation(animationId, Facing, Action->TargetIndex);
      break;
    case atAllHeroes:
      if (GameHeroes)
        GameHeroes->ShowBattleAnimation(animationId, Facing, TKivgBattleAnimation::kAllTargets);
      break;
    case atOneEnemy:
      if (GameEnemies) GameEnemies->ShowBattleAnimation(animationId, Facing, Action->TargetIndex);
      break;
    case atAllEnemies:
      if (GameEnemies)
        GameEnemies->ShowBattleAnimation(animationId, Facing, TKivgBattleAnimation::kAllTargets);
      break;
    // Other targets play over the whole screen, on the hero side.
    default:
      if (GameHeroes)
        GameHeroes->ShowBattleAnimation(animationId, Facing, TKivgBattleAnimation::kWholeScreen);
      break;
  }
}

// --- Drawing

void TKivgPlayerItem::DrawSprite(TVellumBoard& board, TVellumSheet& sheet, int32_t x, int32_t y,
                                 int32_t cellSize, int32_t opacity) {
  // Set at each draw, because the body and its afterimages share one sheet.
  sheet.Opacity = opacity;
  const int32_t left = std::clamp(Cell, 0, kLastCell) * cellSize;
  board.Draw(x, y, TRect{left, 0, left + cellSize, cellSize}, sheet);
}

void TKivgPlayerItem::DrawBattler(TVellumBoard& board) {
  const int32_t pose = ShownPose();
  // Guards the index into PoseSheets, as a pose from data may be anything.
  if (pose < 0 || pose >= kMirroredPoses) return;
  // Held to half the 32-bit range, so that taking off half a cell below cannot overflow.
  const int32_t bx = Clamp64(int64_t{ShakeX()} + X + ShakeOffset, INT32_MIN / 2, INT32_MAX / 2);
  const int32_t by = Clamp64(int64_t{ShakeY()} + Y, INT32_MIN / 2, INT32_MAX / 2);
  const int32_t mirrored = Facing == 1 ? 1 : 0;
  const bool striking = Pose == hpFirstHand || Pose == hpSecondHand;
  const TKivBattleMyCharacterItem* record = PoseRecord(pose);

  const auto drawAnimation = [&](bool tinted) {
    if (ViewAnimationId <= 0) return;
    const TKivAnimationItem& animation = DbAnimation->Get(ViewAnimationId);
    // Loads the picture if it is not ready yet: UpdateViewAnimation may so far have used the
    // animation for timing only.
    SetViewAnimation(ViewAnimationId, Facing);
    const int32_t frame = ViewAnimationFrame / 2;
    if (tinted)
      ViewAnimation.DrawFrameTinted(board, bx, by, frame, FlashRed, FlashGreen, FlashBlue,
                                    FlashStrength, animation.LargeCells != 0);
    else
      ViewAnimation.DrawFrame(board, bx, by, frame, animation.LargeCells != 0);
  };
  const auto drawBody = [&] {
    if (record && record->UseAnimation != 0) {
      // The pose may have changed since the last update, so its own animation is chosen again. A
      // striking hero keeps the one that times its strikes.
      if (!striking) SetViewAnimation(record->AnimationId, Facing);
      drawAnimation(!striking);
      return;
    }
    TVellumSheet& sheet = PoseSheets[pose + mirrored * kMirroredPoses];
    Tint(sheet, *this);
    if (MoveKind > mkStay && Afterimages == 1) {
      // Oldest and faintest first, so that newer images lie over older ones and the body over them
      // all.
      for (int32_t i = kTrailLength - 1; i >= 0; --i) {
        const int32_t newerX = i == 0 ? X : TrailX[i - 1];
        const int32_t newerY = i == 0 ? Y : TrailY[i - 1];
        if (TrailX[i] == newerX || TrailY[i] == newerY) continue;
        DrawSprite(board, sheet, ShakeX() + TrailX[i] - kPoseCell / 2,
                   ShakeY() + TrailY[i] - kPoseCell / 2, kPoseCell, kAfterimageOpacity[i]);
      }
    }
    DrawSprite(board, sheet, bx - kPoseCell / 2, by - kPoseCell / 2, kPoseCell, kOpaque);
    // From the end down, so that each position is passed on before it is overwritten. The trail
    // moves once per draw of the body sprite, not per update.
    for (int32_t i = kTrailLength - 1; i > 0; --i) {
      TrailX[i] = TrailX[i - 1];
      TrailY[i] = TrailY[i - 1];
    }
    TrailX[0] = X;
    TrailY[0] = Y;
  };
  const int32_t hand =
      std::clamp(HandInUse, static_cast<int32_t>(esWeapon), static_cast<int32_t>(esShield));
  const auto tintedWeaponSheet = [&](int32_t sprite) {
    TVellumSheet& sheet = WeaponSheets[hand * kWeaponSheetsPerHand + sprite + mirrored];
    Tint(sheet, *this);
    return &sheet;
  };

  const TKivItemItem* weapon = striking ? HandWeapon() : nullptr;
  const TKivCBADataItem* setting = weapon ? WeaponSetting(*weapon) : nullptr;
  // Must agree with WeaponAnimation, which chose the animation now running. A shown animation
  // stands for both body and weapon, so neither sprite is drawn with it.
  if (setting && (setting->ShowAnimation == 1 || setting->WeaponIndex >= 0)) {
    if (setting->ShowAnimation != 0) {
      drawAnimation(false);
    } else {
      // These are the two cases in which ShownPose gives spLeftHand; the weapon then lies over the
      // body, and otherwise beneath it.
      const bool bodyFirst =
          (Pose == hpSecondHand && Facing == 0) || (Pose == hpFirstHand && Facing == 1);
      const auto weaponSprite = [&] {
        DrawSprite(board, *tintedWeaponSheet(0), bx - kWeaponCell / 2, by - kWeaponCell / 2,
                   kWeaponCell, kOpaque);
      };
      if (bodyFirst) {
        drawBody();
        weaponSprite();
      } else {
        weaponSprite();
        drawBody();
      }
    }
  } else {
    drawBody();
  }

  // Keeps to the time in which AttackStep moves the missiles; outside it their positions are left
  // from an earlier flight.
  if (striking && Ranged && kMissileShownAfter < ViewFrame && ViewFrame < FlightFrames &&
      !IsConfused()) {
    TVellumSheet& missile = *tintedWeaponSheet(kMissileSprite);
    const int32_t count = MissileTargets == mtEveryEnemy ? std::min(EnemyCount(), kMaxMissiles) : 1;
    for (int32_t i = 0; i < count; ++i) {
      if (MissileTargets == mtEveryEnemy && !GameEnemies->ItemAt(i)->IsAlive()) continue;
      DrawSprite(board, missile, ShakeX() + MissileX[i] - kWeaponCell / 2,
                 ShakeY() + MissileY[i] - kWeaponCell / 2, kWeaponCell, kOpaque);
    }
  }
}

void TKivgPlayerItem::DrawAnimationAt(TVellumBoard& board, TKivAnimationGraphic& graphic,
                                      int32_t animationId, int32_t frame) {
  const TKivAnimationItem& animation = DbAnimation->Get(animationId);
  // Y is the middle of the pose cell, so the top and bottom anchors lie half a cell away.
  int32_t y = Y;
  if (animation.Position == aaTop)
    y -= kPoseCell / 2;
  else if (animation.Position == aaBottom)
    y += kPoseCell / 2;
  graphic.DrawFrame(board, X, y, frame, animation.LargeCells != 0);
}

// --- The party in battle

void TKivgPlayer::PlaceMember(TKivgPlayerItem& hero, int32_t slot, int32_t size, bool rowOffset,
                              bool lowerLimit) {
  const int32_t formation = Scenes().Formation();
  // Row 0 is the front row.
  const int32_t offset = hero.Row == 0 ? kFrontRowOffset : 0;
  if (DbBattle->AutoPlacement != 0) {
    const int32_t mode = Scenes().BackdropMode();
    const int32_t terrain = Scenes().TerrainId();
    hero.HomeX = TKivBattle::GetHeroX(formation, mode, terrain, size, slot, offset);
    // Raised by half a cell so that BattleFootY, which adds it again, gives back the height
    // returned here.
    hero.HomeY = TKivBattle::GetHeroY(formation, mode, terrain, size, slot) - kPoseCell / 2;
  } else {
    const TKivPlayerItem& record = hero.Hero();
    const int32_t a = rowOffset ? offset : 0;
    const int32_t x = std::clamp(record.BattleX, -kFarOffScreen, kFarOffScreen);
    // A front-row hero at 220 stands at 196, or in a back attack at 320 - 24 - 220 = 76.
    hero.HomeX = formation == fmBackAttack ? kScreenWidth - a - x : x - a;
    hero.HomeY = std::clamp(record.BattleY, -kFarOffScreen, kFarOffScreen);
  }
  if (lowerLimit) hero.HomeX = std::max(hero.HomeX, kLeftmostHome);
  // The hero is moved home at once, even out of a running step.
  hero.X = hero.HomeX;
  hero.Y = hero.HomeY;
}

void TKivgPlayer::PlaceForBattle() {
  const std::vector<TKivgPlayerItem*> members = PartyMembers();
  const int32_t size = static_cast<int32_t>(members.size());
  // A front row that nobody can fight from is no front row: everyone stands in it.
  const bool frontCanFight = std::any_of(members.begin(), members.end(), [](auto* hero) {
    return hero->Row == 0 && !hero->IsDisabled();
  });
  // Has to come before the loop, because ResetBattleView copies Row into PendingRow and
  // PlaceMember takes the offset from it.
  if (!frontCanFight)
    for (TKivgPlayerItem* hero : members) hero->Row = 0;

  const int32_t formation = Scenes().Formation();
  for (int32_t slot = 0; slot < size; ++slot) {
    TKivgPlayerItem& hero = *members[slot];
    hero.ViewReady = 0;
    hero.ResetBattleView();
    PlaceMember(hero, slot, size, true, true);
    hero.Facing = formation == fmSurround ? slot % 2 : 0;
    // Tested after ResetBattleView, which puts the conditions of worn armour back. A hero disabled
    // by one keeps its gauge as it was.
    if (hero.IsDisabled()) continue;
    switch (formation) {
      case fmInitiative:
      case fmSurround:
        hero.Gauge = kGaugeFull;
        break;
      case fmBackAttack:
      case fmPincer:
        hero.Gauge = 0;
        break;
      default:
        // Half a gauge is the normal start; a first strike of the party or of the hero's own fills
        // it.
        hero.Gauge = Scenes().FirstStrike() || hero.HasFirstStrike() ? kGaugeFull : kGaugeFull / 2;
        break;
    }
  }
}

void TKivgPlayer::UpdateFacing() {
  const int32_t formation = Scenes().Formation();
  const auto anyEnemy = [](auto&& where) {
    for (int32_t i = 0; i < EnemyCount(); ++i) {
      const TKivgMonsterItem& enemy = *GameEnemies->ItemAt(i);
      if (enemy.Present && where(enemy.X)) return true;
    }
    return false;
  };
  const std::vector<TKivgPlayerItem*> members = PartyMembers();
  for (int32_t slot = 0; slot < static_cast<int32_t>(members.size()); ++slot) {
    TKivgPlayerItem& hero = *members[slot];
    // In a back attack one present enemy at or right of the hero is enough to face right, and in a
    // normal battle one at or left of it to face left. Surround and pincer go by slot alone: 0, 1,
    // 0, 1.
    if (formation == fmBackAttack)
      hero.Facing = anyEnemy([&](int32_t x) { return x >= hero.X; }) ? 1 : 0;
    else if (formation == fmSurround || formation == fmPincer)
      hero.Facing = slot % 2;
    else
      hero.Facing = anyEnemy([&](int32_t x) { return x <= hero.X; }) ? 0 : 1;
  }
}

void TKivgPlayer::ReplaceInBattle() {
  const std::vector<TKivgPlayerItem*> members = PartyMembers();
  const int32_t size = static_cast<int32_t>(members.size());
  for (int32_t slot = 0; slot < size; ++slot) PlaceMember(*members[slot], slot, size, false, false);
  // After the placement, because facing compares the enemies with the heroes' new X.
  UpdateFacing();
  if (members.empty()) return;
  // The hero just added may come with other equipment than in its last battle.
  TKivgPlayerItem& added = *members.back();
  // Takes the newcomer to be the last member. Clearing ViewReady is what makes ResetBattleView
  // load its graphics again.
  added.ViewReady = 0;
  added.ResetBattleView();
}

void TKivgPlayer::UpdateBattle() {
  // Heroes go first, so an animation that one of them starts on the party gets its first update in
  // the same frame.
  for (TKivgPlayerItem* hero : PartyMembers()) hero->UpdateBattleView();
  UpdateBattleAnimation();
}

void TKivgPlayer::ResetTurnCounters() {
  for (TKivgPlayerItem* hero : PartyMembers()) hero->TurnCount = 0;
}

void TKivgPlayer::ForEachAnimationTarget(const std::function<void(TKivgUnitItem&)>& visit) {
  // Any other target is a party slot, and a slot without a hero visits nobody.
  if (AnimationTarget == kAllTargets) {
    for (TKivgPlayerItem* hero : PartyMembers()) visit(*hero);
  } else if (TKivgPlayerItem* hero =
                 GamePartyInfo ? GamePartyInfo->MemberAt(AnimationTarget) : nullptr) {
    visit(*hero);
  }
}

}  // namespace tessel
