/*
 * Passes message boxes to the backend and turns Shift-JIS message text into UTF-8 for printing.
 */
#include "platform/message_box.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/shift_jis.h"

namespace tessel {

void ShowMessageBox(const std::string& caption, const std::string& text, bool error) {
  Backend().ShowMessage(caption, text, error);
}

// Line ends are rewritten while the text is still Shift-JIS, whose second bytes are never 0x0D or
// 0x0A; "a\r\nb\rc" becomes three lines.
std::string MessageTextToUtf8(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return ShiftJisToUtf8(lines);
}

void PrintMessageToStderr(const std::string& caption, const std::string& text) {
  const std::string line = ShiftJisToUtf8(caption) + ": " + MessageTextToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tessel
