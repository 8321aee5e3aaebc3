/*
 * Runs the enemy side of a battle: it builds the enemies of a troop, picks an action for each one
 * that may act, and advances and draws its picture. SetupTroop settles who appears, then places
 * the enemies and sets their gauges; Setup and Transform fill one enemy from a database record and
 * load a plain and a mirrored picture. ChooseAction filters the actions by condition, draws one by
 * weight and lets TakeAction write it with its target into the Action record. UpdateBattle counts
 * down the timers that DrawBattler turns into blinking, fading and zoom. The choice reads
 * GameEnemies, so a catalog must exist by then.
 */
#include "state/battle/enemy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "database/database.h"
#include "database/resource_lookup.h"
#include "media/trig_tables.h"
#include "platform/exception.h"
#include "platform/random.h"
#include "platform/rounding.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/screen.h"
#include "state/system.h"

namespace tessel {

// Not an owning pointer: the first catalog constructed puts itself here and takes itself out when
// it is destroyed. Enemies reach their allies through it without a null test, so they may choose
// actions only while a catalog is registered.
TKivgMonster* GameEnemies = nullptr;

namespace {

constexpr const char* kUnit = "GS_Monster";
constexpr int32_t kDrawnWeightLine = 644;

// Phases of the flying bob: a new enemy starts at a random one.
constexpr int32_t kBobPhases = 64;
constexpr int32_t kBobHeight = 4;
// A blinking enemy is hidden for the last 5 frames of every 10.
constexpr int32_t kBlinkPeriod = 10;
constexpr int32_t kBlinkShown = 5;
// Opacity steps of the fades, and what a translucent monster keeps of its opacity.
constexpr int32_t kDeathFadeStep = 7;
constexpr int32_t kEscapeFadeStep = 12;
constexpr int32_t kTranslucentOpacity = 160;
constexpr int32_t kOpaque = 255;
// Sorting after every battler that is not escaping.
constexpr int32_t kEscapingDrawOrder = 1000;
// Taken off PopupTimer once per battle frame, so a timer of 20 is used up in 5 frames.
constexpr int32_t kPopupStep = 4;
// The flash of a transformation: white, full strength.
constexpr int32_t kTransformFlashColor = 31;
constexpr int32_t kTransformFlashFrames = 20;

// Random appearance: a later member shows with chance 9 in 15.
constexpr int32_t kRandomShowDraw = 15;
constexpr int32_t kRandomShowHits = 9;
// The top best-rated actions keep a weight within this distance of the best.
constexpr int32_t kWeightSpan = 10;
// Tries at finding an ally that a skill would help.
constexpr int32_t kAllyTries = 100;

// The placement area of enemies: the screen's width for mirroring, and the lowest foot.
constexpr int32_t kScreenWidth = 320;
constexpr int32_t kLowestFoot = 230;
// A member's x from the troop is held within this far off the screen, so that drawing
// offsets added to it cannot overflow.
constexpr int32_t kFarOffScreen = 1 << 16;

// The formations of a battle.
enum TFormation : int32_t {
  fmNormal = 0,
  fmInitiative = 1,
  fmBackAttack = 2,
  fmSurround = 3,
  fmPincer = 4,
};

// Condition types of monster actions.
enum TActionCondition : uint8_t {
  acAlways = 0,
  acSwitch = 1,
  acTurn = 2,
  acEnemyCount = 3,
  acHpPercent = 4,
  acSpPercent = 5,
  acPartyLevel = 6,
  acExhaustion = 7,
};

// Vertical anchors of a battle animation on a battler.
enum TAnimationAnchor : uint8_t { aaTop = 0, aaMiddle = 1, aaBottom = 2 };

// Both ends belong to the range, and a low end above the high end matches nothing.
bool InRange(int32_t value, int32_t low, int32_t high) {
  return low <= value && value <= high;
}

}  // namespace

// --- TKivgMonsterItem

TKivgMonsterItem::TKivgMonsterItem(int32_t id) : TKivgUnitItem(id) {
  Sheet.Transparent = true;
  Sheet.AutoSize = true;
  MirrorSheet.Transparent = true;
  MirrorSheet.AutoSize = true;
  Clear();
}

// Also runs from the constructor, where it gives the class's own integers their first value, since
// they have no initialisers of their own.
void TKivgMonsterItem::Clear() {
  TKivgUnitItem::Clear();
  MonsterId = 0;
  Hp = 0;
  Sp = 0;
  Sheet.FreePixels();
  MirrorSheet.FreePixels();
  FlashRed = FlashGreen = FlashBlue = 0;
  FlashStrength = 0;
  FlashFrames = 0;
  BlinkTimer = 0;
  DeathFade = 0;
  EscapeFade = 0;
  ClassId = 0;
  Gauge = 0;
  // A random start, so that flying enemies set up together need not bob in step.
  ViewFrame = Random(kBobPhases);
}

// Looks the record up on each call, so a new MonsterId changes names, parameters and rewards at
// once. Clear leaves MonsterId at 0, so Setup has to run before the record is asked for.
const TKivMonsterItem& TKivgMonsterItem::Monster() const {
  return DbMonster->Get(MonsterId);
}

std::string TKivgMonsterItem::GetName() const {
  return Monster().Name;
}
int32_t TKivgMonsterItem::GetMaxHp() const {
  return Monster().MaxHp;
}
int32_t TKivgMonsterItem::GetMaxSp() const {
  return Monster().MaxSp;
}
int32_t TKivgMonsterItem::GetBaseAttack() const {
  return Monster().Attack;
}
int32_t TKivgMonsterItem::GetBaseDefence() const {
  return Monster().Defense;
}
int32_t TKivgMonsterItem::GetBaseSpirit() const {
  return Monster().Spirit;
}
int32_t TKivgMonsterItem::GetBaseAgility() const {
  return Monster().Agility;
}

int32_t TKivgMonsterItem::GetHandAgility() const {
  throw EAssertionFailed(kUnit, __LINE__);
}

int32_t TKivgMonsterItem::AttributeRank(int32_t attributeId) const {
  return Monster().GetAttributeRank(attributeId);
}
int32_t TKivgMonsterItem::ConditionRank(int32_t conditionId) const {
  return Monster().GetConditionRank(conditionId);
}

double TKivgMonsterItem::CriticalChance() const {
  const TKivMonsterItem& monster = Monster();
  // A rate of 0 or less is a damaged record: no critical hits rather than a division by 0.
  if (!monster.CanCritical || monster.CriticalRate <= 0) return 0;
  // A percentage: a rate of 30 gives about 3.3.
  return 100.0 / monster.CriticalRate;
}

int32_t TKivgMonsterItem::HitRate() const {
  constexpr int32_t kOftenMisses = 70;
  constexpr int32_t kUsual = 90;
  return Monster().OftenMiss ? kOftenMisses : kUsual;
}

// Judged by side alone and not by monster id, so two different monsters are of the same kind.
bool TKivgMonsterItem::IsSameKind(const TKivgUnitItem& other) const {
  return other.IsEnemy();
}

int32_t TKivgMonsterItem::ExpReward() const {
  return Monster().Exp;
}
int32_t TKivgMonsterItem::GoldReward() const {
  return Monster().Gold;
}
int32_t TKivgMonsterItem::DropItem() const {
  return Monster().DropItem;
}
int32_t TKivgMonsterItem::DropChance() const {
  return Monster().DropChance;
}

// --- Becoming a monster

void TKivgMonsterItem::Setup(int32_t monsterId) {
  // Clearing comes first because it resets the id, HP, SP and pictures set below. LoadPictures
  // comes last because it finds its record through MonsterId.
  Clear();
  const TKivMonsterItem& monster = DbMonster->Get(monsterId);
  MonsterId = monsterId;
  Hp = monster.MaxHp;
  Sp = monster.MaxSp;
  LoadPictures();
}

void TKivgMonsterItem::Transform(int32_t monsterId) {
  // Looked up before anything changes, so an id whose lookup raises leaves the enemy as it was.
  const TKivMonsterItem& monster = DbMonster->Get(monsterId);
  MonsterId = monsterId;
  // An enemy with 80 HP that becomes a monster with a maximum of 50 goes on with 50; one with 30
  // keeps 30.
  Hp = std::min(Hp, monster.MaxHp);
  // The larger SP, not the smaller: a transformed enemy starts with at least its new
  // maximum.
  Sp = std::max(Sp, monster.MaxSp);
  LoadPictures();
  Flash(kTransformFlashColor, kTransformFlashColor, kTransformFlashColor, kTransformFlashColor,
        kTransformFlashFrames);
}

// Makes both pictures from one file. The hue is shifted before the palette is handed to the
// mirrored sheet, which therefore takes the palette as it stands after the shift.
void TKivgMonsterItem::LoadPictures() {
  const TKivMonsterItem& monster = Monster();
  std::string path;
  // A monster whose picture is missing takes part unseen; a broken picture is an error.
  if (monster.PictureName.empty() ||
      !FindResourceFile(monster.PictureName, "Monster", ImageExts, path)) {
    Sheet.FreePixels();
  } else {
    Sheet.LoadFromFile(path, true);
  }
  Sheet.ShiftHue(monster.Hue);
  MirrorSheet.SetSize(Sheet.Width(), Sheet.Height());
  // One byte per pixel and no gaps between rows, so the copy is exactly width times height bytes.
  // An empty picture skips it, as there may be no pixel memory to copy.
  if (Sheet.Width() > 0 && Sheet.Height() > 0)
    std::memcpy(MirrorSheet.Pixels(), Sheet.Pixels(),
                static_cast<size_t>(Sheet.Width()) * Sheet.Height());
  MirrorSheet.Palette = Sheet.Palette;
  MirrorSheet.RebuildColors();
  MirrorSheet.MirrorHorizontal();
}

// --- Action choice

bool TKivgMonsterItem::ActionConditionHolds(const TKivMonsterActItem& action) const {
  // What the two numbers mean depends on the type: a turn condition hands them to TurnMatches, a
  // switch condition does not read them, and the counts, percentages and levels take them as the
  // low and high end of a range.
  const int32_t a = action.ConditionA;
  const int32_t b = action.ConditionB;
  bool holds = false;
  switch (action.ConditionType) {
    case acAlways:
      holds = true;
      break;
    case acSwitch:
      holds = GameSystem->GetSwitch(action.ConditionSwitch) != 0;
      break;
    case acTurn:
      holds = GamePartyInfo->TurnMatches(a, b);
      break;
    case acEnemyCount:
      holds = InRange(GameEnemies->AliveCount(), a, b);
      break;
    case acHpPercent:
      // A maximum of 0 reads as 0 percent.
      holds = InRange(HpPercent(Hp, GetMaxHp()), a, b);
      break;
    case acSpPercent:
      holds = InRange(HpPercent(Sp, GetMaxSp()), a, b);
      break;
    case acPartyLevel:
      holds = InRange(GamePartyInfo->AverageLevel(), a, b);
      break;
    case acExhaustion:
      holds = InRange(GamePartyInfo->Exhaustion(), a, b);
      break;
    // An unknown type does not hold, so its action cannot be chosen.
    default:
      break;
  }
  // A skill must also be usable at this moment. The test runs only for actions whose condition has
  // already passed.
  if (holds && action.ActionKind == akSkill) holds = CanUseSkill(action.SkillId);
  return holds;
}

bool TKivgMonsterItem::SkillHasUse(int32_t skillId) const {
  const TKivSkillItem& skill = DbSkill->Get(skillId);
  // A skill that is not normal counts as useful without a test, and so does one aimed at the
  // heroes, which reaches the default case below.
  if (!skill.IsNormal()) return true;
  switch (skill.Scope) {
    case ssUser:
      return SkillAffects(skillId);
    case ssOneAlly:
    case ssAllAllies:
      // One ally that the skill would affect is enough. The search covers the whole troop, the
      // user included, and leaves it to SkillAffects whether an absent or fallen enemy counts.
      return std::any_of(GameEnemies->Items.begin(), GameEnemies->Items.end(),
                         [&](const auto& enemy) {
                           return static_cast<TKivgMonsterItem&>(*enemy).SkillAffects(skillId);
                         });
    default:
      return true;
  }
}

bool TKivgMonsterItem::AimAtLivingHero() {
  // The party is searched for a living member first, because the draw further down repeats until
  // it hits one and would never end without one.
  const int32_t size = GamePartyInfo->MemberCount;
  bool anyAlive = false;
  for (int32_t slot = 0; slot < size && !anyAlive; ++slot) {
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    anyAlive = hero && hero->IsAlive();
  }
  if (!anyAlive) return false;
  // Slots are drawn until a living member comes up, so every living member is as likely.
  for (;;) {
    const int32_t slot = Random(size);
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (hero && hero->IsAlive()) {
      Action->Target = atOneHero;
      // The target index is the party slot, not the hero's id.
      Action->TargetIndex = slot;
      return true;
    }
  }
}

void TKivgMonsterItem::ChooseAction() {
  // The old choice is wiped first, so an early return below means that the enemy does nothing this
  // turn.
  Action->Clear();
  if (!CanAct()) return;

  // Tested before confusion: an enemy that is both berserk and confused strikes at a hero, not at
  // its own side.
  if (IsBerserk() || Charged) {
    if (AimAtLivingHero()) {
      Action->Kind = akBasic;
      Action->Basic = baAttack;
    }
    return;
  }
  if (IsConfused()) {
    // Any member, living or not: the battle decides what a blow at the dead does.
    Action->Kind = akBasic;
    Action->Basic = baAttack;
    Action->Target = atOneEnemy;
    Action->TargetIndex = Random(GameEnemies->Count());
    return;
  }

  const TKivMonsterAct& actions = Monster().Actions;
  std::vector<int32_t> weights(actions.Count(), 0);
  // The first pass only collects ratings and finds the best one, because the weights of the second
  // pass are measured from it.
  int32_t best = 0;
  for (int32_t i = 0; i < actions.Count(); ++i) {
    const TKivMonsterActItem& action = *actions.ItemAt(i);
    // A rating of 0 or less never weighs: a negative weight would break the draw.
    if (action.Rating > 0 && ActionConditionHolds(action)) weights[i] = action.Rating;
    best = std::max(best, weights[i]);
  }
  if (best == 0) return;

  int32_t sum = 0;
  for (int32_t i = 0; i < actions.Count(); ++i) {
    if (weights[i] <= 0) continue;
    // Ratings become weights relative to the best. Ratings of 50, 45 and 40 give 10, 5 and 0, so
    // the third is out and the first is drawn twice as often as the second.
    weights[i] = std::max(0, weights[i] - best + kWeightSpan);
    const TKivMonsterActItem& action = *actions.ItemAt(i);
    // The best rating is not worked out again when a skill without use drops out: if the 50 is
    // such a skill, the 45 still weighs 5 and the 40 still weighs 0.
    if (weights[i] > 0 && action.ActionKind == akSkill && !SkillHasUse(action.SkillId))
      weights[i] = 0;
    sum += weights[i];
  }
  // The best action alone would weigh 10, so a sum of 0 means that each action near the best was a
  // skill without use.
  if (sum == 0) return;

  // The weights are laid end to end as ranges. With 10 and 5 the draw runs from 0 to 14: 0 to 9
  // takes the first action, 10 to 14 the second. A weight of 0 is an empty range and cannot be
  // hit.
  const int32_t draw = Random(sum);
  int32_t before = 0;
  for (int32_t i = 0; i < actions.Count(); ++i) {
    if (before <= draw && draw < before + weights[i]) {
      TakeAction(*actions.ItemAt(i));
      return;
    }
    before += weights[i];
  }
  // Not reached as long as the sum is the total of these same weights, because the draw lies below
  // it.
  throw EAssertionFailed(kUnit, kDrawnWeightLine);
}

// Skill scopes are seen from the enemy, while action targets name a side of the battle: ssOneEnemy
// becomes atOneHero and ssAllAllies becomes atAllEnemies. When no hero lives to be aimed at, the
// early return leaves the record cleared, and the action's switches are not taken over either.
void TKivgMonsterItem::TakeAction(const TKivMonsterActItem& action) {
  TKivgUnitActItem& chosen = *Action;
  chosen.Kind = action.ActionKind;
  switch (action.ActionKind) {
    case akBasic:
      chosen.Basic = action.BasicAction;
      if (action.BasicAction == baAttack || action.BasicAction == baDoubleAttack) {
        // With nobody left to hit there is no action.
        if (!AimAtLivingHero()) {
          chosen.Clear();
          return;
        }
      } else if (action.BasicAction == baSelfDestruct) {
        chosen.Target = atAllHeroes;
      }
      break;
    case akSkill: {
      chosen.ActionId = action.SkillId;
      const TKivSkillItem& skill = DbSkill->Get(action.SkillId);
      // For a skill that is not normal only the id is recorded; the target stays as ChooseAction
      // cleared it.
      if (!skill.IsNormal()) break;
      switch (skill.Scope) {
        case ssOneEnemy:
          if (!AimAtLivingHero()) {
            chosen.Clear();
            return;
          }
          break;
        case ssAllEnemies:
          chosen.Target = atAllHeroes;
          break;
        case ssUser:
          chosen.Target = atOneEnemy;
          // Ids start at 1, target indices at 0.
          chosen.TargetIndex = Id - 1;
          break;
        case ssOneAlly: {
          chosen.Target = atOneEnemy;
          // Index 0 stands if no try hits an ally the skill affects. ChooseAction has already
          // dropped skills that affect nobody, so this is rare: with one such ally among 8
          // enemies, 100 tries all miss with a chance below 2 in a million.
          chosen.TargetIndex = 0;
          const int32_t count = GameEnemies->Count();
          for (int32_t tries = 0; tries < kAllyTries; ++tries) {
            const int32_t index = Random(count);
            if (GameEnemies->GetAt(index).SkillAffects(action.SkillId)) {
              chosen.TargetIndex = index;
              break;
            }
          }
          break;
        }
        case ssAllAllies:
          chosen.Target = atAllEnemies;
          break;
        default:
          break;
      }
      break;
    }
    case akTransform:
      chosen.TransformTo = action.TransformId;
      break;
    default:
      break;
  }
  if (action.SwitchOn) chosen.SwitchOnId = action.SwitchOnId;
  if (action.SwitchOff) chosen.SwitchOffId = action.SwitchOffId;
}

// --- Display

void TKivgMonsterItem::UpdateBattleFrame() {
  // The timers stop at 0, except that PopupTimer falls in steps of 4 and can end below it: 6 goes
  // to 2 and then to -2. Test it with > 0, not against 0 itself.
  UpdateFlash();
  if (BlinkTimer > 0) --BlinkTimer;
  if (DeathFade > 0) --DeathFade;
  if (EscapeFade > 0) --EscapeFade;
  if (PopupTimer > 0) PopupTimer -= kPopupStep;
  ++ViewFrame;
}

bool TKivgMonsterItem::IsVisible() const {
  return IsAlive() || DeathFade > 0 || EscapeFade > 0;
}

int32_t TKivgMonsterItem::DrawOrderKey() const {
  // Y is the centre of the picture, so half the height further down is its foot. A foot at 200 is
  // drawn after one at 180, while an escaping enemy with its foot at 180 gets 1180 and comes after
  // both.
  return Y + Sheet.Height() / 2 + (EscapeFade > 0 ? kEscapingDrawOrder : 0);
}

void TKivgMonsterItem::DrawBattler(TVellumBoard& board) {
  // A dead enemy is drawn only while its death fade runs.
  if (Hp <= 0 && DeathFade == 0) return;
  // The last digit of the timer decides: 5 to 9 hides the picture and 0 to 4 shows it. A timer
  // that has run out is 0, so a finished blink leaves the enemy visible.
  if (BlinkTimer % kBlinkPeriod >= kBlinkShown) return;
  const TKivMonsterItem& monster = Monster();

  // Death goes before escape. A death fade runs from 36 * 7 = 252 down to 7 and an escape from 20
  // * 12 = 240 down to 12, so both stay below full opacity.
  int32_t opacity = kOpaque;
  if (DeathFade > 0)
    opacity = DeathFade * kDeathFadeStep;
  else if (EscapeFade > 0)
    opacity = EscapeFade * kEscapeFadeStep;
  // Scales what the fade has left: 255 becomes 160, and 252 becomes 158.
  if (monster.Translucent) opacity = opacity * kTranslucentOpacity / kOpaque;

  TVellumSheet& sheet = Facing == 0 ? Sheet : MirrorSheet;
  // Opacity, flash and tone are kept on the sheet, so they are set again for each draw. The
  // enemy's own flash and the screen's tone and flash go to separate controls and do not overwrite
  // each other.
  sheet.Opacity = opacity;
  sheet.Control.SetFlash(FlashRed, FlashGreen, FlashBlue, RoundEven(FlashStrength), true);
  sheet.ScreenControl.SetAll(GameScreen->GetToneRed(), GameScreen->GetToneGreen(),
                             GameScreen->GetToneBlue(), GameScreen->GetToneSaturation(),
                             GameScreen->FlashRed, GameScreen->FlashGreen, GameScreen->FlashBlue,
                             GameScreen->GetFlashStrength(), true);

  // An escaping enemy grows from its size toward twice it as it fades.
  const double zoom =
      EscapeFade > 0 ? static_cast<double>(kEscapeFadeFrames - EscapeFade) / kEscapeFadeFrames + 1
                     : 1.0;
  // Cut toward zero, so rise and fall are alike: a sine of 0.9 gives 3 pixels and -0.9 gives -3.
  const int32_t bob =
      monster.Flying ? static_cast<int32_t>(std::trunc(TableSin(ViewFrame % 256) * kBobHeight)) : 0;
  // Drawn about the picture's centre, so an escaping enemy grows to all sides. With EscapeFade at
  // 10 the zoom is 10 / 20 + 1 = 1.5. Shake and bob move only the drawing; X and Y stay.
  board.DrawZoomed(GameScreen->ShakeX + X + ShakeOffset, GameScreen->ShakeY + Y + bob, sheet,
                   sheet.GetBounds(), sheet.Width() / 2, sheet.Height() / 2, zoom);
}

void TKivgMonsterItem::DrawAnimationAt(TVellumBoard& board, TKivAnimationGraphic& graphic,
                                       int32_t animationId, int32_t frame) {
  const TKivAnimationItem& animation = DbAnimation->Get(animationId);
  // Y is the picture's centre: with Y 120 and a height of 80 the top anchor lies at 80 and the
  // bottom one at 160. The enemy's shake and bob are not added.
  int32_t y = Y;
  if (animation.Position == aaTop)
    y -= Sheet.Height() / 2;
  else if (animation.Position == aaBottom)
    y += Sheet.Height() / 2;
  graphic.DrawFrame(board, X, y, frame, animation.LargeCells != 0);
}

// --- TKivgMonster

TKivgMonster::TKivgMonster() : TTypedCatalog(SMonsterMissing) {
  if (!GameEnemies) GameEnemies = this;
}

TKivgMonster::~TKivgMonster() {
  // Only the registered catalog clears the pointer, so destroying a second one does not cut off
  // the enemies in use.
  if (GameEnemies == this) GameEnemies = nullptr;
}

void TKivgMonster::Clear() {
  TCatalog::Clear();
  TroopId = 0;
  ClearBattleAnimation();
  AnimationId = 0;
  AnimationTarget = 0;
  AnimationFrame = 0;
  Animation.Clear();
}

void TKivgMonster::SetupTroop(int32_t troopId) {
  TCatalog::Clear();
  const TKivMonGroupItem& troop = DbMonGroup->Get(troopId);
  TroopId = troopId;

  const int32_t members = troop.Members.Count();
  // Who is present is settled for the whole troop before anyone is placed, because the formation
  // test and the layout need the final number. Enemies are appended in member order, so index i
  // means the same one in both lists.
  int32_t present = 0;
  for (int32_t i = 0; i < members; ++i) {
    const TKivMonGroupMonsterItem& member = *troop.Members.ItemAt(i);
    TKivgMonsterItem& enemy = *Append();
    enemy.Setup(member.MonsterId);
    // With random appearance on, the first member that is not hidden still appears for certain,
    // because present is 0 at that point. Each later one appears when a draw from 0 to 14 is below
    // 9, which is 60 percent. Hidden members are not drawn for.
    enemy.Present = member.Hidden ? 0 : 1;
    if (enemy.Present && present > 0 && troop.RandomShow)
      enemy.Present = Random(kRandomShowDraw) < kRandomShowHits ? 1 : 0;
    if (enemy.Present) ++present;
  }

  // Surround needs a party to split, pincer enemies on both sides, and both need the
  // layout's own placement.
  int32_t formation = Scenes().Formation();
  const bool autoPlacement = DbBattle->AutoPlacement != 0;
  if (formation == fmSurround && (!autoPlacement || GamePartyInfo->MemberCount < 2))
    formation = fmInitiative;
  if (formation == fmPincer && (!autoPlacement || present < 2)) formation = fmBackAttack;
  if (formation != Scenes().Formation()) Scenes().SetFormation(formation);

  const bool layoutPlaces =
      troop.AutoArrange != 0 || formation == fmSurround || formation == fmPincer;
  const int32_t mode = Scenes().BackdropMode();
  const int32_t terrain = Scenes().TerrainId();
  int32_t before = 0;  // present members before this one
  for (int32_t i = 0; i < members; ++i) {
    const TKivMonGroupMonsterItem& member = *troop.Members.ItemAt(i);
    TKivgMonsterItem& enemy = *ItemAt(i);
    const int32_t halfWidth = enemy.Sheet.Width() / 2;
    const int32_t halfHeight = enemy.Sheet.Height() / 2;
    if (layoutPlaces) {
      // An absent member gets a position as well, reckoned with the size of the whole troop
      // instead of the number present.
      const int32_t n = enemy.Present ? present : members;
      enemy.X = TKivBattle::GetEnemyX(formation, mode, terrain, n, before, halfWidth);
      // The layout's y is taken as the foot; half the height is subtracted because Y holds the
      // picture's centre.
      enemy.Y = TKivBattle::GetEnemyY(formation, mode, terrain, n, before) - halfHeight;
    } else {
      const int32_t x = std::clamp(member.X, -kFarOffScreen, kFarOffScreen);
      // A back attack mirrors the troop's own positions across the screen: 80 becomes 320 - 80 =
      // 240.
      enemy.X = formation == fmBackAttack ? kScreenWidth - x : x;
      enemy.Y = member.Y;
    }
    // The lower limit gives way to the upper one for a picture taller than the area.
    enemy.Y = std::min(std::max(enemy.Y, halfHeight), kLowestFoot - halfHeight);
    enemy.Facing = TKivBattle::GetEnemyFacing(formation, before);

    enemy.Gauge = 0;
    if (enemy.Present) {
      // The formation decides who is ready first: enemies start with an empty gauge after an
      // initiative or surround and a full one after a back attack or pincer. Otherwise it is half
      // full, or empty when the party has the first strike.
      switch (formation) {
        case fmInitiative:
        case fmSurround:
          break;
        case fmBackAttack:
        case fmPincer:
          enemy.Gauge = kGaugeFull;
          break;
        default:
          enemy.Gauge = Scenes().FirstStrike() ? 0 : kGaugeFull / 2;
          break;
      }
      ++before;
    }
  }
}

void TKivgMonster::UpdateFacing() {
  const int32_t formation = Scenes().Formation();
  const auto anyHero = [](auto&& where) {
    for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot) {
      const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
      if (hero && hero->Present && where(hero->X)) return true;
    }
    return false;
  };
  int32_t before = 0;  // present enemies before this one
  for (auto& item : Items) {
    TKivgMonsterItem& enemy = static_cast<TKivgMonsterItem&>(*item);
    // Facing 0 shows the picture as loaded and 1 the mirrored one. In a back attack one present
    // hero level with the enemy or left of it is enough for 1; in the last case one level or to
    // the right gives 0. Surround and pincer ignore positions and alternate over the present
    // enemies: 1, 0, 1.
    if (formation == fmBackAttack)
      enemy.Facing = anyHero([&](int32_t x) { return x <= enemy.X; }) ? 1 : 0;
    else if (formation == fmSurround || formation == fmPincer)
      enemy.Facing = (before + 1) % 2;
    else
      enemy.Facing = anyHero([&](int32_t x) { return x >= enemy.X; }) ? 0 : 1;
    if (enemy.Present) ++before;
  }
}

int32_t TKivgMonster::AverageAgility() const {
  if (Count() == 0) return 1;
  int64_t sum = 0;
  for (int32_t i = 0; i < Count(); ++i) sum += ItemAt(i)->GetAgility();
  // The division drops the fraction: 10, 11 and 13 add up to 34 and give 11.
  return std::max<int32_t>(1, static_cast<int32_t>(sum / Count()));
}

int32_t TKivgMonster::AliveCount() const {
  return static_cast<int32_t>(std::count_if(Items.begin(), Items.end(), [](const auto& item) {
    return static_cast<const TKivgMonsterItem&>(*item).IsAlive();
  }));
}

void TKivgMonster::ResetTurnCounters() {
  for (auto& item : Items) static_cast<TKivgMonsterItem&>(*item).TurnCount = 0;
}

void TKivgMonster::UpdateBattle() {
  // Enemies go first, so a flash or shake that the animation starts in this frame is not counted
  // down before it has been shown.
  for (auto& item : Items) static_cast<TKivgMonsterItem&>(*item).UpdateBattleFrame();
  UpdateBattleAnimation();
}

void TKivgMonster::ForEachAnimationTarget(const std::function<void(TKivgUnitItem&)>& visit) {
  if (AnimationTarget == kAllEnemies) {
    for (auto& item : Items) visit(static_cast<TKivgMonsterItem&>(*item));
  } else if (TKivgMonsterItem* enemy = ItemAt(AnimationTarget)) {
    visit(*enemy);
  }
}

}  // namespace tessel
