/*
 * Runs the equipment screen in two modes: either the slot box has the keys or the item list does.
 * In the first mode the slot cursor sets Slot, which reloads the list, and decision saves the
 * hero's slots and moves on to the list. In the second, every cursor move has the parameter box
 * ask PreviewValues for the new numbers, until decision equips the item or cancel drops it. Both
 * side boxes read the hero through their Owner pointer, which therefore has to be set before they
 * refresh.
 */
#include "scenes/menu/equip_window.h"

#include "database/database.h"
#include "database/item.h"
#include "database/vocabulary.h"
#include "media/input/multi_input.h"
#include "platform/text/format.h"
#include "scenes/menu/menu_common.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr TRect kParamRect{0, 32, 124, 128};
constexpr TRect kSlotRect{124, 32, 320, 128};
constexpr TRect kListRect{0, 128, 320, 240};

// Parameter box columns and the area of the new values.
constexpr int32_t kLabelX = 8;
constexpr int32_t kOldX = 56;
constexpr int32_t kArrowX = 80;
constexpr int32_t kNewX = 92;
constexpr int32_t kFirstLine = 24;
// Spans x 92 to 116 and y 24 to 88. It must cover all that ShowNewValues draws, or digits of the
// last preview would remain.
constexpr TRect kNewValuesRect{kNewX, kFirstLine, kNewX + 24, kFirstLine + 64};
constexpr int32_t kNameY = 8;

// Colours of a previewed value against the old one.
constexpr int32_t kHigherColor = 2;
constexpr int32_t kLowerColor = 3;

// The count after an item's name in the list.
constexpr int32_t kCountX = 120;

}  // namespace

// --- Parameter box

void TKivEquipSubWindow1::OpenFor(TKivEquipWindow* owner) {
  Owner = owner;
  Open(kParamRect, false);
  Refresh();
}

void TKivEquipSubWindow1::Refresh() {
  TKivWindow::Refresh();
  const TKivgPlayerItem& hero = Owner->Hero();
  // Kept as the base that ShowNewValues compares against, so this must run again whenever the hero
  // or the worn equipment changes.
  OldAttack = hero.GetAttack();
  OldDefence = hero.GetDefence();
  OldSpirit = hero.GetSpirit();
  OldAgility = hero.GetAgility();
  const TKivVocabulary& words = *DbVocabulary;
  DrawText(kLabelX, kNameY, hero.GetName(), kNormalColor, true);
  const struct {
    const std::string& label;
    int32_t value;
  } lines[] = {{words.AttackWord, OldAttack},
               {words.DefenseWord, OldDefence},
               {words.SpiritWord, OldSpirit},
               {words.AgilityWord, OldAgility}};
  int32_t y = kFirstLine;
  for (const auto& line : lines) {
    DrawText(kLabelX, y, line.label, kLabelColor, true);
    DrawText(kOldX, y, FormatText("%4d", line.value), kNormalColor, true);
    DrawText(kArrowX, y, "->", kLabelColor, true);
    y += kRowHeight;
  }
  ShowNewValues();
}

void TKivEquipSubWindow1::ShowNewValues() {
  // The erasing comes before the Active check, so that leaving the list also removes the last
  // preview.
  WindowSheet.CopyFrom(kNewValuesRect.Left, kNewValuesRect.Top, kNewValuesRect, BackgroundSheet);
  ContentsSheet.FillRect(kNewValuesRect, 0);
  if (!Owner->Active) return;
  const std::array<int32_t, 4> now = Owner->PreviewValues();
  const std::array<int32_t, 4> old = {OldAttack, OldDefence, OldSpirit, OldAgility};
  for (size_t k = 0; k < now.size(); ++k) {
    // Against an old value of 50, a new 57 is drawn in colour 2, 45 in colour 3 and 50 in the
    // normal colour.
    const int32_t color = now[k] < old[k]   ? kLowerColor
                          : now[k] > old[k] ? kHigherColor
                                            : kNormalColor;
    DrawText(kNewX, kFirstLine + kRowHeight * static_cast<int32_t>(k), FormatText("%4d", now[k]),
             color, true);
  }
}

// --- Slot box

void TKivEquipSubWindow2::OpenFor(TKivEquipWindow* owner) {
  Owner = owner;
  Open(kSlotRect, false);
  Refresh();
}

void TKivEquipSubWindow2::Refresh() {
  TKivWindow::Refresh();
  DrawEquipmentSlots(*this, Owner->Hero());
}

// --- The screen

TKivgPlayerItem& TKivEquipWindow::Hero() const {
  return GameHeroes->Get(HeroId);
}

void TKivEquipWindow::OpenFor(int32_t heroId) {
  HeroId = heroId;
  Columns = 2;
  Slot = 0;
  PreviewIndex = -1;
  HelpWindow.Open(TKivHelpWindow::kTopRect, false);
  ParamBox.OpenFor(this);
  SlotBox.OpenFor(this);
  // Has to be active before Refresh below, because UpdateHelp looks at it to choose between the
  // slot's item and the list's.
  SlotBox.SetActive(true);
  ParamBox.Refresh();
  SlotBox.Refresh();
  Open(kListRect, false);
  Refresh();
}

void TKivEquipWindow::Refresh() {
  TopRow = 0;
  Index = 0;
  ItemCount = Hero().FixedEquipment ? 0 : Hero().EquippableCount(Slot);
  TKivWindow::Refresh();
  UpdateHelp();
}

int32_t TKivEquipWindow::ListItem() const {
  // The bound check covers an empty list, where Index is 0 and ItemCount is 0 too.
  return Index < ItemCount ? Hero().EquippableItem(Slot, Index) : 0;
}

void TKivEquipWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  const int32_t itemId = Hero().EquippableItem(Slot, index);
  if (itemId == 0) return;
  DrawText(x, y, DbItem->Get(itemId).Name, kNormalColor, false);
  DrawText(x + kCountX, y, FormatText(": %2d", GamePartyInfo->ItemCount(itemId)), kNormalColor,
           false);
}

void TKivEquipWindow::UpdateHelp() {
  const int32_t itemId = SlotBox.Active ? Hero().EquipmentAt(Slot) : ListItem();
  HelpWindow.SetText(itemId != 0 ? DbItem->Get(itemId).Description : std::string());
}

std::array<int32_t, 4> TKivEquipWindow::PreviewValues() const {
  TKivgPlayerItem& hero = Hero();
  // The returned array is filled before this local is destroyed, so the four getters still see the
  // previewed piece.
  const TEquipmentRestore restore(hero, SavedEquipment);
  hero.Equipment = SavedEquipment;
  hero.SetEquipmentRaw(Slot, ListItem());
  return {hero.GetAttack(), hero.GetDefence(), hero.GetSpirit(), hero.GetAgility()};
}

void TKivEquipWindow::Close() {
  HelpWindow.Close();
  ParamBox.Close();
  SlotBox.Close();
  TKivWindow::Close();
}

void TKivEquipWindow::Update() {
  TKivWindow::Update();
  UpdateHelp();
  SlotBox.Update();
  // The base Update has already run, so Index is this frame's row; the preview is worked out only
  // when that row changes.
  if (Active && Index != PreviewIndex) {
    PreviewIndex = Index;
    ParamBox.ShowNewValues();
  }
  // One branch runs per frame, so the decision press that opens the list is not also taken as a
  // choice from it.
  if (SlotBox.Active)
    UpdateSlotBox();
  else if (Active)
    UpdateList();
}

bool TKivEquipWindow::SlotLocked() const {
  const TKivgPlayerItem& hero = Hero();
  const int32_t itemId = hero.EquipmentAt(Slot);
  const bool cursed = itemId != 0 && DbItem->Get(itemId).Cursed != 0;
  return hero.FixedEquipment != 0 || cursed || hero.HasConditionFlagC();
}

void TKivEquipWindow::UpdateSlotBox() {
  // Slot follows the cursor before the keys are read, so SlotLocked below judges the slot now
  // under the cursor.
  if (SlotBox.Index != Slot) {
    Slot = SlotBox.Index;
    Refresh();
  }
  if (NewlyPressed(kInputDecision)) {
    if (SlotLocked()) {
      PlayBuzzerSound();
      return;
    }
    PlayDecisionSound();
    SavedEquipment = Hero().Equipment;
    SlotBox.SetActive(false);
    SetActive(true);
    // No row has index -1, so the next Update draws a preview even if the cursor stays on row 0.
    PreviewIndex = -1;
  } else if (NewlyPressed(kInputCancel)) {
    PlayCancelSound();
    Close();
  } else if (const int32_t side = NewlyPressedSide();
             side != 0 && GamePartyInfo->MemberCount >= 2) {
    SwitchHero(side);
  }
}

void TKivEquipWindow::SwitchHero(int32_t step) {
  PlayCursorSound();
  FadeMenuOut();
  // The three redraws happen while the menu is faded out. Slot is left as it is, so the next hero
  // is shown at the same slot.
  HeroId = NeighbourPartyHero(HeroId, step);
  ParamBox.Refresh();
  SlotBox.Refresh();
  Refresh();
  FadeMenuIn();
}

void TKivEquipWindow::UpdateList() {
  const bool decided = NewlyPressed(kInputDecision);
  if (!decided && !NewlyPressed(kInputCancel)) return;
  decided ? PlayDecisionSound() : PlayCancelSound();
  // Read before Refresh, which sets Index back to 0 and would lose the choice.
  const int32_t chosen = ListItem();
  SetCursorVisible(false);
  SlotBox.SetActive(true);
  if (decided) {
    // Equipping can change the list, the parameters and the slots, so all three are redrawn; after
    // cancel the hero is unchanged and the slot box needs no redraw.
    Hero().Equip(Slot, chosen);
    Refresh();
    ParamBox.Refresh();
    SlotBox.Refresh();
  } else {
    Refresh();
    ParamBox.ShowNewValues();
  }
}

void TKivEquipWindow::Draw() {
  TKivWindow::Draw();
  HelpWindow.Draw();
  ParamBox.Draw();
  SlotBox.Draw();
}

}  // namespace tessel
