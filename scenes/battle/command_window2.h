#pragma once

#include <cstdint>

#include "scenes/windows/window.h"

namespace tessel {

// The commanded hero's battle commands, one row each up to the first empty position, then a
// row to change the hero's row. Its Update runs every frame of the battle and, while the
// scene waits for this hero's command, takes the decision and cancel keys and turns the
// chosen command into the hero's action.
class TKivCommandWindow2 : public TKivWindow {
 public:
  // Battle command positions a hero has.
  static constexpr int32_t kMaxCommands = 6;

  // The last row: the row term; else the name of the hero's command at that position, in
  // colour 3 when it is an escape the battle does not allow now.
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  // The base update, then the command input of the battle's command state.
  void Update() override;

  // Number of leading command positions of hero `heroId` that hold a command.
  static int32_t CommandCount(int32_t heroId);

  // The hero whose commands are shown.
  int32_t HeroId = 0;
};

}  // namespace tessel
