/*
 * Copies raw 16-bit pixels into a temporary board and writes that board's bitmap to a new PNG
 * file.
 */
#include "media/display/frame_png.h"

#include <algorithm>

#include "media/board.h"
#include "media/image/png.h"
#include "platform/stream.h"

namespace tessel {

void SaveFramePng(const std::vector<uint16_t>& pixels, int32_t width, int32_t height,
                  const std::string& path) {
  TVellumBoard board;
  board.SetSize(width, height);
  // Taking the smaller size keeps a short or oversized buffer within both ranges.
  const size_t count = std::min(pixels.size(), static_cast<size_t>(board.GetWidth()) *
                                                   static_cast<size_t>(board.GetHeight()));
  std::copy_n(pixels.begin(), count, board.GetBits());
  TFileStream file(path, TFileMode::Create);
  WritePngImage(board.ToBitmap(), file);
  file.Commit();
}

}  // namespace tessel
