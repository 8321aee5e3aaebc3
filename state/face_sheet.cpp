#include "state/face_sheet.h"

#include <algorithm>

#include "media/graphics/resource_sheet.h"

namespace tessel {

namespace {

constexpr const char* kFaceFolder = "FaceSet";

// A cell corner from a face index; an index from a save may be anything, so the product is
// taken in 64 bits and held to a corner that lies simply off the picture.
int32_t CellCorner(int64_t cell) {
  return static_cast<int32_t>(std::clamp<int64_t>(cell * kFaceSize, INT32_MIN, INT32_MAX));
}

}  // namespace

void PrepareFaceSheet(TVellumSheet& sheet) {
  sheet.SetSize(kFaceSize, kFaceSize);
  sheet.Transparent = true;
}

void LoadFaceSheet(TVellumSheet& sheet, const std::string& name, int32_t index) {
  const TPoint corner{CellCorner(index % kFacesPerRow), CellCorner(index / kFacesPerRow)};
  LoadResourceSheet(sheet, name, kFaceFolder, corner);
}

}  // namespace tessel
