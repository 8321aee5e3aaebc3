#include "scenes/battle/battle_windows.h"

#include <algorithm>
#include <limits>

#include "database/battle_settings.h"
#include "database/condition.h"
#include "database/database.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/exception.h"
#include "platform/text/format.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/command_input.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/system.h"

namespace tessel {
namespace {

// The line of the battle's assertion on a message line outside 0..3.
constexpr int32_t kBadLineAssertLine = 1388;

// The status box of the narrow and of the wider layouts; normal and small window layout.
constexpr int32_t kNarrowStatusX = 104;
constexpr int32_t kNarrowStatusWidth = 216;
constexpr int32_t kWideStatusX = 76;
constexpr int32_t kWideStatusWidth = 244;
constexpr int32_t kStatusY = 160;
constexpr int32_t kStatusHeight = 80;
constexpr int32_t kSmallStatusY = 172;
constexpr int32_t kSmallStatusHeight = 68;
constexpr int32_t kSmallLineTop = 2;
constexpr int32_t kSmallLineHeight = 15;

// Columns of a status row.
constexpr int32_t kNameX = 8;
constexpr int32_t kConditionX = 84;
constexpr int32_t kNarrowHpX = 140;
constexpr int32_t kHpLabelX = 140;
constexpr int32_t kHpX = 152;
constexpr int32_t kMaxHpX = 176;
constexpr int32_t kSpLabelX = 206;
constexpr int32_t kSpX = 218;

// The rows are redrawn every this many frames of the window.
constexpr int32_t kRowRedrawFrames = 8;
// Time gauges: beside the rows of the narrow and of the wide box.
constexpr int32_t kNarrowGaugeX = 176;
constexpr int32_t kWideGaugeX = 212;
constexpr int32_t kTimeGaugeKind = 2;
constexpr int32_t kHpGaugeKind = 0;
constexpr int32_t kSpGaugeKind = 1;
// The face layout: a column per member, gauges and numbers right of the face.
constexpr int32_t kFaceColumnWidth = 80;
constexpr int32_t kFaceGaugeX = 48;
// The arrow over the hero under the cursor stands this far above its place.
constexpr int32_t kHeroArrowRise = 40;

// The enemy list: beside the status box in the narrow layout, below the screen otherwise.
constexpr TRect kConditionBoxRect{0, 0, 320, 32};
constexpr int32_t kNarrowListY = 160;
constexpr int32_t kNarrowListWidth = 104;
constexpr int32_t kNarrowListHeight = 80;
constexpr int32_t kSmallListShift = 12;
constexpr TRect kHiddenListRect{0, 256, 32, 336};
// Condition names in the condition box.
constexpr int32_t kConditionStep = 54;
constexpr int32_t kConditionLeft = 8;
constexpr int32_t kConditionTop = 8;

// The message box and its lines.
constexpr TRect kMessageBoxRect{0, 0, 320, 32};
constexpr int32_t kLineLeft = 8;
constexpr int32_t kLineTop = 8;
constexpr int32_t kLineStep = 16;

bool TranslucentWindows() {
  return DbBattle->TranslucentWindows != 0;
}

bool Repeated(int32_t input) {
  return MainInput && (MainInput->Repeat & InputBit(input)) != 0;
}

int32_t PartySize() {
  return GamePartyInfo->MemberCount;
}

bool HasFullGauge(int32_t slot) {
  const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
  return hero && hero->Gauge >= kGaugeFull;
}

// Pixels of `value` out of `maximum` on a full gauge; empty for a maximum of 0.
int32_t GaugeLength(int64_t value, int64_t maximum) {
  if (maximum <= 0) return 0;
  const int64_t length = value * TKivSystemGraphic::GaugeLength / maximum;
  return static_cast<int32_t>(std::clamp<int64_t>(length, 0, TKivSystemGraphic::GaugeLength));
}

// The time gauge of a battler: 12000 gauge points a pixel.
int32_t TimeGaugeLength(int32_t gauge) {
  return GaugeLength(gauge, kGaugeFull);
}

// Numbers stand right-aligned in four digit cells of 8 pixels left of x0 + 72.
int32_t NumberX(int32_t x0, int32_t value) {
  constexpr int32_t kDigit = 8;
  int32_t x = x0 + 64;
  for (int32_t limit = 10; limit <= 1000 && value >= limit; limit *= 10) x -= kDigit;
  return x;
}

// Gauges.
// A hero under the status cursor flashes white, again every 30 frames while it stays.
constexpr int32_t kFlashWhite = 31;
constexpr double kFlashStrength = 24;
constexpr int32_t kFlashFrames = 16;
constexpr int32_t kFlashRepeatFrames = 30;
constexpr int32_t kNoSlot = -1;
// An enemy's action kind once it is queued; the last command's hero after an enemy's.
constexpr int32_t kActionQueued = 1;
constexpr int32_t kNoHero = -1;

bool Triggered(int32_t input) {
  return MainInput && (MainInput->Trigger & InputBit(input)) != 0;
}

bool AnimationPlays() {
  return (GameHeroes && GameHeroes->AnimationRunning) ||
         (GameEnemies && GameEnemies->AnimationRunning);
}

// The agilities of every present hero and enemy, at most the 32-bit limit.
int32_t AgilitySum() {
  int64_t sum = 0;
  for (int32_t slot = 0; slot < PartySize(); ++slot) {
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (hero && hero->Present) sum += hero->GetAgility();
  }
  for (int32_t i = 0; i < GameEnemies->Count(); ++i) {
    const TKivgMonsterItem* enemy = GameEnemies->ItemAt(i);
    if (enemy && enemy->Present) sum += enemy->GetAgility();
  }
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t BattleLayout() {
  return std::clamp(DbBattle->BattleLayout, kLayoutNarrow, kLayoutFaces);
}

// --- Status window

void TKivBattleStatusWindow::OpenForLayout() {
  const bool narrow = BattleLayout() == kLayoutNarrow;
  const int32_t x = narrow ? kNarrowStatusX : kWideStatusX;
  const int32_t width = narrow ? kNarrowStatusWidth : kWideStatusWidth;
  if (SmallBattleWindows()) {
    Open(x, kSmallStatusY, width, kSmallStatusHeight, false);
    LineTop = kSmallLineTop;
    LineHeight = kSmallLineHeight;
  } else {
    Open(x, kStatusY, width, kStatusHeight, false);
  }
  DrawRows();
  Rows = ItemCount = PartySize();
}

void TKivBattleStatusWindow::DrawRows() {
  const TKivVocabulary& words = *DbVocabulary;
  const bool narrow = BattleLayout() == kLayoutNarrow;
  for (int32_t slot = 0; slot < PartySize(); ++slot) {
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (!hero) continue;
    const int32_t y = slot * LineHeight + LineTop;
    DrawText(kNameX, y, hero->GetName(), kNormalColor, true);
    DrawText(kConditionX, y, hero->ConditionName(), hero->ConditionColor(), true);
    if (narrow) {
      DrawText(kNarrowHpX, y, FormatText("%4d", hero->Hp), hero->HpColor(), true);
      continue;
    }
    DrawText(kHpLabelX, y, words.HpShort, kLabelColor, true);
    DrawText(kSpLabelX, y, words.SpShort, kLabelColor, true);
    DrawText(kHpX, y, FormatText("%4d", hero->Hp), hero->HpColor(), true);
    DrawText(kSpX, y, FormatText("%3d", hero->Sp), hero->SpColor(), true);
    DrawText(kMaxHpX, y, FormatText("/%4d", hero->GetMaxHp()), kNormalColor, true);
  }
}

void TKivBattleStatusWindow::MoveCursorCustom() {
  if (ItemCount <= 0) return;
  // The search comes round to the cursor's own slot last, so a lone ready hero keeps it.
  if (Repeated(kInputDown)) {
    for (int32_t k = 1; k <= ItemCount; ++k) {
      const int32_t slot = (Index + k) % ItemCount;
      if (HasFullGauge(slot)) {
        Index = slot;
        return;
      }
    }
  }
  if (Repeated(kInputUp)) {
    for (int32_t k = 1; k <= ItemCount; ++k) {
      const int32_t slot = (Index + ItemCount - k) % ItemCount;
      if (HasFullGauge(slot)) {
        Index = slot;
        return;
      }
    }
  }
}

void TKivBattleStatusWindow::Update() {
  TKivWindow::Update();
  // The hero target window shares the class but not the gauges.
  if (!BattleScene || BattleScene->StatusWindow.get() != this) return;
  TKivBattleScene& scene = *BattleScene;
  if (!IsOpen() || !scene.GaugesMayAdvance()) return;
  const bool wide = BattleLayout() != kLayoutNarrow;
  // A cancel in the gauge state returns to the party command; until the scene has done
  // so, the gauges stand still.
  if (wide && scene.BattleState == bsGauges && Triggered(kInputCancel)) CancelPending = true;
  if (scene.BattleState != bsPartyCommand && CancelPending) return;

  scene.AdvanceHeroGauges();
  AdvanceEnemyGauges();
  if (scene.BattleState == bsGauges) scene.DropUnableReady();
  scene.ChooseHeroToCommand();
  if (!wide) return;
  // The commands follow the hero the player moves the cursor to.
  if (scene.BattleState == bsGauges && Active && CursorVisible &&
      (Repeated(kInputUp) || Repeated(kInputDown)) && GamePartyInfo->MemberAt(Index))
    scene.PreviewCommandWindow();
  FlashHeroUnderCursor();
}

void TKivBattleStatusWindow::FlashHeroUnderCursor() {
  if (!Active || !CursorVisible) {
    LastFlashedSlot = kNoSlot;
    return;
  }
  TKivgPlayerItem* hero = GamePartyInfo->MemberAt(Index);
  if (!hero) return;
  if (Index != LastFlashedSlot || FrameCounter % kFlashRepeatFrames == 0) {
    hero->Flash(kFlashWhite, kFlashWhite, kFlashWhite, kFlashStrength, kFlashFrames);
    LastFlashedSlot = Index;
  }
}

void TKivBattleStatusWindow::Draw() {
  if (!IsCreated()) return;
  const int32_t layout = BattleLayout();
  if (layout != kLayoutFaces && FrameCounter % kRowRedrawFrames == 0) {
    // Names, conditions and numbers follow the battle: the rows are drawn afresh and
    // copied item by item onto the window sheet, the cursor last.
    ContentsSheet.FillRect(ContentsSheet.GetBounds(), 0);
    if (ItemCount < PartySize()) Rows = ItemCount = PartySize();
    DrawRows();
    const int32_t remembered = Index;
    for (int32_t k = 0; k < Rows * Columns; ++k) {
      SetIndex(TopRow * Columns + k);
      RedrawItem(Index, false);
    }
    SetIndex(remembered);
    RedrawItem(Index, true);
  }
  if (ScrollOffset != 0) DrawContents();

  TVellumBoard& board = MainDraw->Board();
  TKivSystemGraphic& skin = GameSystem->Graphic;
  const TRect dest = SquashedRect();
  const bool small = SmallBattleWindows();
  const int32_t top = small ? kSmallLineTop : kItemTop;
  const int32_t step = small ? kSmallLineHeight : kRowHeight;
  const bool translucent = TranslucentWindows();
  const int32_t members = PartySize();

  if (layout != kLayoutFaces) {
    board.StretchDraw(dest, BackSheet, BackSheet.GetBounds());
    // In the translucent wide layout the gauges lie under the window's frame.
    if (layout == kLayoutWide && translucent) {
      for (int32_t slot = 0; slot < members; ++slot)
        if (const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot))
          skin.DrawGauge(board, X + kWideGaugeX, Y + top + slot * step,
                         TimeGaugeLength(hero->Gauge), kTimeGaugeKind);
    }
    board.StretchDraw(dest, WindowSheet, WindowSheet.GetBounds());
  }

  for (int32_t slot = 0; slot < members; ++slot) {
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (!hero) continue;
    const int32_t time = TimeGaugeLength(hero->Gauge);
    const int32_t y = Y + top + slot * step;
    if (layout == kLayoutNarrow) {
      skin.DrawGauge(board, X + kNarrowGaugeX, y, time, kTimeGaugeKind);
    } else if (layout == kLayoutWide) {
      if (!translucent) skin.DrawTimeGauge(board, X + kWideGaugeX, y, time, kTimeGaugeKind);
    } else {
      const int32_t x0 = X + kFaceColumnWidth * slot;
      const int32_t y1 = Y + top + step, y2 = y1 + step, y3 = y2 + step;
      GamePartyInfo->DrawFace(slot, x0, y1);
      skin.DrawGauge(board, x0 + kFaceGaugeX, y1, GaugeLength(hero->Hp, hero->GetMaxHp()),
                     kHpGaugeKind);
      skin.DrawNumber(board, NumberX(x0, hero->Hp), y1, hero->Hp);
      skin.DrawGauge(board, x0 + kFaceGaugeX, y2, GaugeLength(hero->Sp, hero->GetMaxSp()),
                     kSpGaugeKind);
      // SP numbers keep three cells: from 1000 on they stand as 100 does.
      skin.DrawNumber(board, NumberX(x0, std::min(hero->Sp, 999)), y2, hero->Sp);
      skin.DrawGauge(board, x0 + kFaceGaugeX, y3, time, kTimeGaugeKind);
    }
  }

  DrawArrows();
  if (CursorVisible && Active) {
    if (const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(Index))
      skin.DrawBattleArrowB(board, hero->X, hero->Y - kHeroArrowRise, FrameCounter);
  }
}

int32_t TKivBattleStatusWindow::FirstAutomaticHero() const {
  if (!BattleScene) return kNoSlot;
  for (int32_t i = 0; i < TKivBattleScene::kReadyQueueUsed; ++i) {
    const int32_t slot = BattleScene->GetReadyEntry(i);
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (hero && hero->IsAlive() &&
        (hero->IsBerserk() || hero->IsConfused() || hero->AutoThisBattle))
      return slot;
  }
  return kNoSlot;
}

void TKivBattleStatusWindow::AdvanceEnemyGauges() {
  if (!BattleScene || !GameEnemies || AnimationPlays()) return;
  TKivBattleScene& scene = *BattleScene;
  const bool waitMode = GameSystem->GaugeWaitMode != 0;
  const bool grows =
      scene.BattleState != bsPartyCommand && (!waitMode || scene.BattleState == bsGauges);
  const int32_t sum = AgilitySum();
  for (int32_t i = 0; i < GameEnemies->Count(); ++i) {
    TKivgMonsterItem* enemy = GameEnemies->ItemAt(i);
    if (!enemy || !enemy->IsAlive()) continue;
    if (enemy->Gauge > kGaugeFull && scene.EnemiesMayAct) {
      // One enemy a frame takes its turn.
      enemy->Gauge = 0;
      enemy->ActState = kActionQueued;
      scene.LastCommandHeroId = kNoHero;
      scene.QueueEnemyAction(i);
      return;
    }
    // Uncapped: while the enemies may not act their gauges keep growing, saturating.
    if (grows && enemy->ActState == 0)
      enemy->Gauge = TKivBattleScene::GrowGauge(
          enemy->Gauge, TKivBattleScene::GaugeStep(sum, enemy->GetAgility()));
  }
}

// --- Enemy list

void TKivBattleMonsterWindow::OpenForLayout() {
  ConditionWindow.Open(kConditionBoxRect, false);
  if (BattleLayout() == kLayoutNarrow) {
    const int32_t shift = SmallBattleWindows() ? kSmallListShift : 0;
    Open(0, kNarrowListY + shift, kNarrowListWidth, kNarrowListHeight - shift, false);
  } else {
    Open(kHiddenListRect, false);
  }
  FillList();
  SetActive(true);
  Refresh();
}

void TKivBattleMonsterWindow::Rebuild() {
  if (Active) return;
  FillList();
  Refresh();
}

void TKivBattleMonsterWindow::FillList() {
  int32_t count = 0;
  for (int32_t i = 0; i < GameEnemies->Count() && count < kMaxEnemies; ++i) {
    TKivgMonsterItem* enemy = GameEnemies->ItemAt(i);
    if (!enemy || !enemy->Present || enemy->Hp == 0) continue;
    EnemyIndexes[count++] = i;
    enemy->BuildConditionList();
  }
  ItemCount = count;
}

int32_t TKivBattleMonsterWindow::SelectedEnemy() const {
  return Index >= 0 && Index < ItemCount ? EnemyIndexes[Index] : -1;
}

bool TKivBattleMonsterWindow::SelectedHasConditions() const {
  const TKivgMonsterItem* enemy = GameEnemies->ItemAt(SelectedEnemy());
  if (!enemy) return false;
  return std::any_of(enemy->ConditionList.begin(), enemy->ConditionList.end(),
                     [](int32_t id) { return id >= 1; });
}

void TKivBattleMonsterWindow::DrawConditions() {
  ConditionWindow.Refresh();
  const TKivgMonsterItem* enemy = GameEnemies->ItemAt(SelectedEnemy());
  if (!enemy) return;
  bool drawn = false;
  for (int32_t c = 0; c < TKivgUnitItem::kConditionListSize; ++c) {
    const int32_t id = enemy->ConditionList[c];
    if (id <= 0) continue;
    const TKivStatusItem& condition = DbStatus->Get(id);
    ConditionWindow.DrawText(c * kConditionStep + kConditionLeft, kConditionTop, condition.Name,
                             condition.Color, true);
    drawn = true;
  }
  if (drawn) ConditionWindow.Draw();
}

void TKivBattleMonsterWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  if (index < 0 || index >= ItemCount) return;
  if (const TKivgMonsterItem* enemy = GameEnemies->ItemAt(EnemyIndexes[index]))
    DrawText(x, y, enemy->GetName(), kNormalColor, false);
}

void TKivBattleMonsterWindow::Close() {
  ConditionWindow.Close();
  TKivWindow::Close();
}

// --- Message box

void TKivBattleMessageWindow::OpenLines() {
  Open(kMessageBoxRect, false);
  Lines.fill(std::string());
  Refresh();
}

void TKivBattleMessageWindow::SetLine(int32_t line, const std::string& text) {
  Assert(line >= 0 && line < kLineCount, kBattleAssertUnit, kBadLineAssertLine);
  Lines[line] = text;
  Refresh();
}

void TKivBattleMessageWindow::Refresh() {
  TKivWindow::Refresh();
  // Only line 0 lies inside the one-line box; the others are kept for the battle's
  // bookkeeping of free lines.
  for (int32_t k = 0; k < kLineCount; ++k)
    DrawText(kLineLeft, kLineTop + kLineStep * k, Lines[k], kNormalColor, true);
}

}  // namespace tessel
