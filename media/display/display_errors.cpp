/*
 * Turns result codes of the display and media layers into exceptions. The check functions let
 * success pass, report exhausted memory as std::bad_alloc, and otherwise throw an exception whose
 * constructor looks up the code's name for its message.
 */
#include "media/display/display_errors.h"

#include <new>

namespace tessel {
namespace {

// "Prefix\r(%s)" with the name in place of %s.
std::string Format(const char* format, const std::string& name) {
  std::string text = format;
  // The format must contain %s: without it find returns npos and replace throws std::out_of_range.
  const size_t at = text.find("%s");
  return text.replace(at, 2, name);
}

}  // namespace

const char* const SDirectDrawError = "DirectDraw Error\r(%s)";
const char* const SDirectShowError = "DirectShow Error\r(%s)";
const char* const SUnableToUseDirectShow = "Unable to use DirectShow";
const char* const SUnspecifiedError = "Unspecified error";

EDirectDrawError::EDirectDrawError(TDeviceResult code)
    : Exception(Format(SDirectDrawError, DirectDrawErrorName(code))), Code(code) {}

EDirectShowError::EDirectShowError(TDeviceResult code)
    : Exception(Format(SDirectShowError, DirectShowErrorName(code))), Code(code) {}

EDirectShowError::EDirectShowError(std::string message, TDeviceResult code)
    : Exception(std::move(message)), Code(code) {}

std::string DirectDrawErrorName(TDeviceResult code) {
  const char* name = VideoResultName(code);
  // A null name is replaced here because a std::string cannot be built from a null pointer.
  return name ? name : SUnspecifiedError;
}

std::string DirectShowErrorName(TDeviceResult code) {
  const char* name = MediaResultName(code);
  return name ? name : SUnspecifiedError;
}

void CheckDirectDraw(TDeviceResult code) {
  if (code == kDeviceOk) return;
  if (code == kVideoOutOfMemory) throw std::bad_alloc();
  throw EDirectDrawError(code);
}

void CheckDirectShow(TDeviceResult code) {
  // Positive codes pass as success here, whereas CheckDirectDraw throws for everything but
  // kDeviceOk.
  if (code >= 0) return;
  if (code == kMediaOutOfMemory) throw std::bad_alloc();
  throw EDirectShowError(code);
}

}  // namespace tessel
