#pragma once

#include <string>

namespace tessel {

// Shows a modal message box with an OK button through the installed backend (error icon when
// `error`). Text and caption are Shift-JIS; "\r" breaks lines. Without a display the message
// goes to standard error.
void ShowMessageBox(const std::string& caption, const std::string& text, bool error);

// The message as UTF-8 with every "\r", "\r\n" or "\n" turned into one "\n".
std::string MessageTextToUtf8(const std::string& text);

// Writes "caption: text" (UTF-8, one line per text line) to standard error.
void PrintMessageToStderr(const std::string& caption, const std::string& text);

}  // namespace tessel
