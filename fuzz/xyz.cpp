// Fuzzes the XYZ reader and the sheet loader behind it.
#include <cstddef>
#include <cstdint>

#include "media/image/xyz.h"
#include "media/sheet.h"
#include "platform/exception.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessel::TMemoryStream stream(data, size);
  tessel::TBitmap picture;
  try {
    // If the reader throws, the sheet steps below are skipped, so the loader only gets pictures
    // that were read to the end.
    tessel::ReadXyzImage(picture, stream);
    tessel::TVellumSheet sheet;
    sheet.AutoSize = true;
    sheet.LoadFromBitmap(picture, tessel::TPoint{});
  } catch (const tessel::Exception&) {
  }
  // Rejected input also returns 0, so libFuzzer may keep it in the corpus.
  return 0;
}
