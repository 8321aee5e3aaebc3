#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image/bmp_reader.h"
#include "platform/stream.h"

namespace tessel {

// PNG pictures: 8-bit palette (colour type 3) and 8-bit RGB (colour type 2), not
// interlaced. Checksums are read and not compared.

// Reads a PNG from the stream into the picture: 8-bit palette pictures keep their palette
// (missing entries black), RGB pictures become 24-bit in blue, green, red order. Raises
// EInvalidGraphic "Invalid PNG Image" (bad signature, bad chunk lengths, a second header,
// image data that ends early), EInvalidGraphic "Unsupported PNG Image" (grey, alpha, other
// depths, interlaced), Exception "Zlib Error" when the decompressor cannot start, and
// EReadError when the stream ends before the end chunk.
void ReadPngImage(TBitmap& picture, TStream& stream);

// Opens the file for reading (EFOpenError when it cannot) and calls ReadPngImage.
void LoadPngFile(TBitmap& picture, const std::string& fileName);

// Writes the picture as PNG: 1-, 4- and 8-bit pictures as palette images with all 256
// entries, every other layout as 8-bit RGB; rows unfiltered, image data in chunks of at
// most 65536 bytes. The picture itself is not changed. Raises "Zlib Error" when a
// compression step fails.
void WritePngImage(const TBitmap& picture, TStream& stream);

// Reverses the byte order of a 32-bit value.
uint32_t SwapBytes32(uint32_t value);

// Undoes one PNG row filter in place. `row` holds `length` bytes after the filter byte,
// `previous` the reconstructed row above (all zero for the first row), `bpp` the bytes per
// pixel (1 or 3). Unknown filter types leave the row as it is.
void UnfilterPngRow(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t bpp,
                    size_t length);

// Writes one chunk: big-endian length, the four type letters, the data, and the big-endian
// CRC-32 of type and data.
void WritePngChunk(TStream& stream, const char type[4], const void* data, uint32_t length);

extern const char* const SInvalidPngImage;      // "Invalid PNG Image"
extern const char* const SUnsupportedPngImage;  // "Unsupported PNG Image"
extern const char* const SZlibError;            // "Zlib Error"

}  // namespace tessel
