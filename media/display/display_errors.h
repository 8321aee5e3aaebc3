#pragma once

#include <string>

#include "platform/device_result.h"
#include "platform/exception.h"

namespace tessel {

// The display failed: "DirectDraw Error\r(name)" with the name of the display layer's code.
class EDirectDrawError : public Exception {
 public:
  explicit EDirectDrawError(TDeviceResult code);
  TDeviceResult Code;
};

// A movie or media stream failed: "DirectShow Error\r(name)" with the name of the media
// layer's code, or a plain message such as "Unable to use DirectShow".
class EDirectShowError : public Exception {
 public:
  explicit EDirectShowError(TDeviceResult code);
  explicit EDirectShowError(std::string message, TDeviceResult code = 0);
  TDeviceResult Code;
};

// The name of a display code ("VIDEO_E_MODE_REFUSED"); for a code the display layer does not
// define, the text of an unspecified failure, "Unspecified error".
std::string DirectDrawErrorName(TDeviceResult code);
// The name of a media code ("MEDIA_E_NO_DECODER"); "Unspecified error" for other codes.
std::string DirectShowErrorName(TDeviceResult code);

// kDeviceOk: nothing; out of memory: std::bad_alloc; any other code: EDirectDrawError.
void CheckDirectDraw(TDeviceResult code);
// Zero or positive: nothing; out of memory: std::bad_alloc; other negative codes:
// EDirectShowError.
void CheckDirectShow(TDeviceResult code);

extern const char* const SDirectDrawError;        // "DirectDraw Error\r(%s)"
extern const char* const SDirectShowError;        // "DirectShow Error\r(%s)"
extern const char* const SUnableToUseDirectShow;  // "Unable to use DirectShow"
extern const char* const SUnspecifiedError;       // "Unspecified error"

}  // namespace tessel
