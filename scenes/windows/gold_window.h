#pragma once

#include "scenes/windows/window.h"

namespace tessel {

// The party's gold with the currency word, right-aligned 8 pixels from the right edge. Its
// owner (the message window, the menu, the shop) opens it with Open; the amount is drawn
// once the window is fully open.
class TKivGoldWindow : public TKivWindow {
 public:
  // The skin and, while open, the gold as "%6d" in colour 0 and the currency word in
  // colour 1.
  void Refresh() override;
  // Redraws when the window has just become open or stopped being open.
  void Update() override;
};

}  // namespace tessel
