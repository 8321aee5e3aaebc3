#pragma once

#include <cstdint>

#include "scenes/windows/window.h"

namespace tessel {

class TKivStatusViewWindow;

// The status screen's HP, SP and experience box.
class TKivStatusViewHpWindow : public TKivWindow {
 public:
  // Opens at (124, 0) 196 x 64 and draws the owner's hero.
  void OpenFor(TKivStatusViewWindow* owner);
  TKivStatusViewWindow* Owner = nullptr;
};

// The status screen's parameter box: attack, defence, spirit, agility.
class TKivStatusViewAbirityWindow : public TKivWindow {
 public:
  // Opens at (124, 64) 196 x 80 and draws the owner's hero.
  void OpenFor(TKivStatusViewWindow* owner);
  TKivStatusViewWindow* Owner = nullptr;
};

// The status screen's equipment box, laid out as the equipment screen's slot box.
class TKivStatusViewEquipWindow : public TKivWindow {
 public:
  // Opens at (124, 144) 196 x 96 and draws the owner's hero.
  void OpenFor(TKivStatusViewWindow* owner);
  TKivStatusViewWindow* Owner = nullptr;
};

// The status screen of one hero: row, name, class, title, condition, level and face on
// the left, the three boxes on the right. Left and right switch to the neighbouring party
// member.
class TKivStatusViewWindow : public TKivWindow {
 public:
  // Shows hero `heroId`: the three boxes, then the window at (0, 0) 124 x 208.
  void ShowHero(int32_t heroId);
  void Close() override;
  // The window's keys, then the hero switch (with a fade of the menu scene).
  void Update() override;
  // The window, the boxes, the hero's texts (drawn directly every time) and face.
  void Draw() override;

  int32_t HeroId = 0;
  TKivStatusViewHpWindow HpBox;
  TKivStatusViewAbirityWindow AbilityBox;
  TKivStatusViewEquipWindow EquipBox;
};

}  // namespace tessel
