#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tessel {

// The bytes of a picture built into the program, by name (letter case ignored): "EXFONT",
// the 156 x 48 glyph sheet (13 x 4 glyphs of 12 x 12, index 0 background, 255 glyph), and
// "LOGO1", the 320 x 240 logo in XYZ form. Empty for any other name.
std::span<const uint8_t> FindBuiltinResource(std::string_view name);

}  // namespace tessel
