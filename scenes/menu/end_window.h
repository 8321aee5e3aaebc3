#pragma once

#include "scenes/windows/window.h"

namespace tessel {

// The quit question: the vocabulary's question in a box of its own above a two-row
// choice of yes (Index 0) and no (Index 1), both centred on the screen.
class TKivEndWindow : public TKivWindow {
 public:
  // Sizes both boxes to their texts (6 pixels a byte plus 16), shows them and makes the
  // choice active.
  void OpenQuestion();
  void Close() override;
  // The question box, then the choice's keys.
  void Update() override;
  // The question box, then the choice.
  void Draw() override;

  TKivWindow QuestionBox;
};

}  // namespace tessel
