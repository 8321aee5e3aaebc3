#pragma once

#include <string>

#include "scenes/windows/window.h"

namespace tessel {

// A one-line box above a list that shows a description of the entry under the cursor.
class TKivHelpWindow : public TKivWindow {
 public:
  // Where the lists open their help line: across the top of the screen.
  static constexpr TRect kTopRect{0, 0, 320, 32};

  // Shows `text`, its single-byte spaces narrowed to the renderer's 3-pixel half space
  // (byte 1); redraws only when the shown line changes.
  void SetText(const std::string& text);
  // The skin, then Text at (8, 8) in colour 0.
  void Refresh() override;
  // Forgets the text, then closes.
  void Close() override;

  // The line shown, half spaces in place.
  std::string Text;
};

}  // namespace tessel
