#pragma once

#include <string>

#include "platform/image/bmp_reader.h"
#include "platform/stream.h"

namespace tessel {

// The engine's own picture format: "XYZ1", 16-bit little-endian width and height, then
// one zlib stream holding 768 palette bytes (red, green, blue) and width x height pixel
// indices, rows from the top.

// Reads an XYZ picture from the stream into the picture (8-bit palette, 256 entries).
// Raises EInvalidGraphic "Invalid XYZ Image" for a wrong signature or a size above
// kMaxImageSide, and Exception "Zlib Error" when the data cannot be decompressed. Data
// that ends early leaves the missing palette entries and pixels 0.
void ReadXyzImage(TBitmap& picture, TStream& stream);

// Opens the file for reading (EFOpenError when it cannot) and calls ReadXyzImage.
void LoadXyzFile(TBitmap& picture, const std::string& fileName);

// Writes the picture as XYZ, converted to 8-bit palette form first (the picture itself is
// not changed). Raises "Zlib Error" when compression fails and EInvalidGraphic when a side
// does not fit 16 bits.
void WriteXyzImage(const TBitmap& picture, TStream& stream);

extern const char* const SInvalidXyzImage;  // "Invalid XYZ Image"

}  // namespace tessel
