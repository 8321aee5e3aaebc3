#include "platform/image/bmp_reader.h"

namespace tessel {

const char* const SInvalidBitmapImage = "Invalid Bitmap Image.";
const char* const SInvalidImageFormat = "Inavlid image format";

}  // namespace tessel
