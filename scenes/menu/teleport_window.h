#pragma once

#include <cstdint>

#include "scenes/windows/window.h"

namespace tessel {

// The teleport destinations in two columns across the bottom of the screen, each named
// by its map in the map tree. The escape point (the list's first entry) is not listed:
// row i is entry i + 1.
class TKivTeleportWindow : public TKivWindow {
 public:
  // Opens at (0, 160) 320 x 80, active, and draws the destinations.
  void OpenList();
  // The map name of entry `index` + 1, colour 0.
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
};

}  // namespace tessel
