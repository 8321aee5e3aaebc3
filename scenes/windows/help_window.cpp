#include "scenes/windows/help_window.h"

#include "platform/shift_jis.h"

namespace tessel {
namespace {

// The text renderer draws this byte as a 3-pixel space.
constexpr char kHalfSpace = '\x01';
constexpr int32_t kTextX = 8;
constexpr int32_t kTextY = 8;

}  // namespace

void TKivHelpWindow::SetText(const std::string& text) {
  std::string shown = text;
  // Only single-byte spaces: the second byte of a double-byte character may be 0x20.
  ForEachChar(shown, [&](size_t index, size_t length) {
    if (length == 1 && shown[index] == ' ') shown[index] = kHalfSpace;
  });
  if (shown == Text) return;
  Text = std::move(shown);
  Refresh();
}

void TKivHelpWindow::Refresh() {
  TKivWindow::Refresh();
  DrawText(kTextX, kTextY, Text, kNormalColor, true);
}

void TKivHelpWindow::Close() {
  Text.clear();
  TKivWindow::Close();
}

}  // namespace tessel
