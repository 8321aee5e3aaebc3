// Fuzzes the bitmap reader and the conversions the picture writers use.
#include <cstddef>
#include <cstdint>

#include "platform/exception.h"
#include "platform/image/bmp_reader.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessel::TMemoryStream stream(data, size);
  tessel::TBitmap picture;
  // Covers the conversions as well as the read: a tessel::Exception from either ends the run
  // normally, while other exception types leave the function.
  try {
    tessel::ReadBmpImage(picture, stream);
    // Keeps conversions cheap: 64 by 64 is 4096 and is converted, 65 by 64 is 4160 and is only
    // read.
    if (static_cast<size_t>(picture.Width()) * picture.Height() <= 4096) {
      picture.ConvertedTo(tessel::TPixelFormat::Bits8);
      picture.ConvertedTo(tessel::TPixelFormat::Bits24);
    }
  } catch (const tessel::Exception&) {
  }
  return 0;
}
