/*
 * Turns display and movie result codes into their symbolic names by a linear search over two
 * constant tables, one for each family. A code of the other family, kDeviceOk or an unknown number
 * gives nullptr, so callers must test the result before using it as text. The names are string
 * literals and stay valid for the whole run.
 */
#include "platform/device_result.h"

#include <cstddef>

namespace tessel {
namespace {

struct TResultName {
  TDeviceResult Code;
  const char* Name;
};

constexpr TResultName kVideoNames[] = {
    {kVideoOutOfMemory, "VIDEO_E_OUT_OF_MEMORY"},    {kVideoNoDisplay, "VIDEO_E_NO_DISPLAY"},
    {kVideoWindowFailed, "VIDEO_E_WINDOW"},          {kVideoRendererFailed, "VIDEO_E_RENDERER"},
    {kVideoModeRefused, "VIDEO_E_MODE_REFUSED"},     {kVideoPresentFailed, "VIDEO_E_PRESENT"},
    {kVideoInvalidParams, "VIDEO_E_INVALID_PARAMS"},
};

constexpr TResultName kMediaNames[] = {
    {kMediaOutOfMemory, "MEDIA_E_OUT_OF_MEMORY"},    {kMediaFileNotFound, "MEDIA_E_FILE_NOT_FOUND"},
    {kMediaUnknownFormat, "MEDIA_E_UNKNOWN_FORMAT"}, {kMediaNoStreams, "MEDIA_E_NO_STREAMS"},
    {kMediaNoDecoder, "MEDIA_E_NO_DECODER"},         {kMediaDecoderFailed, "MEDIA_E_DECODER"},
    {kMediaConverterFailed, "MEDIA_E_CONVERTER"},    {kMediaReadFailed, "MEDIA_E_READ"},
    {kMediaInvalidSize, "MEDIA_E_INVALID_SIZE"},
};

// N is deduced from the array, so a new table row needs no count updated.
template <size_t N>
const char* Find(const TResultName (&table)[N], TDeviceResult code) {
  for (const auto& entry : table)
    if (entry.Code == code) return entry.Name;
  return nullptr;
}

}  // namespace

const char* VideoResultName(TDeviceResult code) {
  return Find(kVideoNames, code);
}
const char* MediaResultName(TDeviceResult code) {
  return Find(kMediaNames, code);
}

}  // namespace tessel
