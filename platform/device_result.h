#pragma once

#include <cstdint>

namespace tessel {

// Result codes of the display and movie layers: 0 for success, a negative code naming what
// failed. The media layer turns them into its display and movie exceptions.
using TDeviceResult = int32_t;

inline constexpr TDeviceResult kDeviceOk = 0;

// Display failures.
inline constexpr TDeviceResult kVideoOutOfMemory = -0x1001;
inline constexpr TDeviceResult kVideoNoDisplay = -0x1002;     // no display could be opened
inline constexpr TDeviceResult kVideoWindowFailed = -0x1003;  // the window could not be made
inline constexpr TDeviceResult kVideoRendererFailed = -0x1004;
inline constexpr TDeviceResult kVideoModeRefused = -0x1005;  // the display size is not offered
inline constexpr TDeviceResult kVideoPresentFailed = -0x1006;
inline constexpr TDeviceResult kVideoInvalidParams = -0x1007;

// Movie failures.
inline constexpr TDeviceResult kMediaOutOfMemory = -0x2001;
inline constexpr TDeviceResult kMediaFileNotFound = -0x2002;
inline constexpr TDeviceResult kMediaUnknownFormat = -0x2003;  // not a container we can read
inline constexpr TDeviceResult kMediaNoStreams = -0x2004;      // nothing to show or play
inline constexpr TDeviceResult kMediaNoDecoder = -0x2005;      // a codec is not available
inline constexpr TDeviceResult kMediaDecoderFailed = -0x2006;
inline constexpr TDeviceResult kMediaConverterFailed = -0x2007;
inline constexpr TDeviceResult kMediaReadFailed = -0x2008;
inline constexpr TDeviceResult kMediaInvalidSize = -0x2009;  // a picture size out of range

// The name of a display code ("VIDEO_E_MODE_REFUSED"); nullptr for any other code.
const char* VideoResultName(TDeviceResult code);
// The name of a movie code ("MEDIA_E_NO_DECODER"); nullptr for any other code.
const char* MediaResultName(TDeviceResult code);

}  // namespace tessel
