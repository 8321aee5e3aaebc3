#include "scenes/battle/command_window2.h"

namespace tessel {

void TKivCommandWindow2::DrawItem(int32_t /*x*/, int32_t /*y*/, int32_t /*index*/) {}

void TKivCommandWindow2::Update() {
  TKivWindow::Update();
}

int32_t TKivCommandWindow2::CommandCount(int32_t /*heroId*/) {
  return 0;
}

}  // namespace tessel
