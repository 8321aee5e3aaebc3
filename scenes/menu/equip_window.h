#pragma once

#include <array>
#include <cstdint>

#include "database/hero.h"
#include "scenes/windows/help_window.h"
#include "scenes/windows/window.h"

namespace tessel {

class TKivEquipWindow;
class TKivgPlayerItem;

// The equipment screen's parameter box: the hero's name, the four parameters as they are,
// and after "->" the values the item under the list's cursor would give, in colour 2 when
// higher, 3 when lower, 0 when equal.
class TKivEquipSubWindow1 : public TKivWindow {
 public:
  // Opens at (0, 32) 124 x 96 and draws.
  void OpenFor(TKivEquipWindow* owner);
  // Remembers the four values and draws them with their labels, then ShowNewValues.
  void Refresh() override;
  // Erases the new values; while the list is active draws those the previewed item gives.
  void ShowNewValues();

  TKivEquipWindow* Owner = nullptr;
  int32_t OldAttack = 0;
  int32_t OldDefence = 0;
  int32_t OldSpirit = 0;
  int32_t OldAgility = 0;
};

// The equipment screen's slot box: the five slots with what each holds; its cursor picks
// the slot to change.
class TKivEquipSubWindow2 : public TKivWindow {
 public:
  // Opens at (124, 32) 196 x 96 and draws.
  void OpenFor(TKivEquipWindow* owner);
  void Refresh() override;

  TKivEquipWindow* Owner = nullptr;
};

// The equipment screen of one hero: a help line, the parameter box, the slot box and the
// list of the party's items that fit the chosen slot. Moving the list's cursor previews
// the item in the parameter box; the hero's equipment only changes when an item is
// chosen. Left and right on the slot box switch to the neighbouring party member. Cancel
// on the slot box closes the window, which ends the screen.
class TKivEquipWindow : public TKivWindow {
 public:
  // Opens the screen for hero `heroId` on its weapon slot, the slot box active.
  void OpenFor(int32_t heroId);
  // The list for the current slot from its top; empty while the hero's equipment is
  // locked.
  void Refresh() override;
  // Item `index` of the list and its count held; nothing for the empty choice.
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  // The help line describes the slot's item (slot box active) or the list's item.
  void UpdateHelp();
  void Close() override;
  // One frame of the screen's keys.
  void Update() override;
  // The list, the help line, the parameter box, the slot box.
  void Draw() override;

  // The hero shown; raises when the database has no such hero.
  TKivgPlayerItem& Hero() const;
  // The list's item under the cursor; 0 for the empty choice or an empty list.
  int32_t ListItem() const;
  // Attack, defence, spirit and agility of the hero wearing the list's item under the
  // cursor in the chosen slot. The preview lasts only while they are read: the slots are
  // SavedEquipment again on return, and on an exception too, so no way out of the screen
  // can leave a previewed piece on.
  std::array<int32_t, 4> PreviewValues() const;

  int32_t HeroId = 0;
  TKivHelpWindow HelpWindow;
  TKivEquipSubWindow1 ParamBox;
  TKivEquipSubWindow2 SlotBox;
  int32_t Slot = 0;
  // The hero's slots when the list was entered.
  std::array<uint16_t, kEquipmentSlots> SavedEquipment{};
  // The list row last previewed; -1 none yet.
  int32_t PreviewIndex = -1;

 private:
  void UpdateSlotBox();
  void UpdateList();
  void SwitchHero(int32_t step);
  // Refused with the buzzer: locked equipment, a cursed piece, a condition that holds it.
  bool SlotLocked() const;
};

}  // namespace tessel
