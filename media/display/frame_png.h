#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

// Writes an RGB565 picture (width x height pixels, rows without gaps) as a PNG file, so that
// a captured frame can be looked at. Raises EFOpenError when the file cannot be created.
void SaveFramePng(const std::vector<uint16_t>& pixels, int32_t width, int32_t height,
                  const std::string& path);

}  // namespace tessel
