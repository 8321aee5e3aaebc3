#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tessel {

// printf-style formatting into a string: the number layouts the windows show ("%6d",
// "-%3d", "%3d/%3d"). Any length fits.
__attribute__((format(printf, 1, 2))) inline std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

}  // namespace tessel
