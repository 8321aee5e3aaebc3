#pragma once

#include <cstdint>
#include <string>

#include "media/sheet.h"

namespace tessel {

// Faces are 48 x 48 cells of a 4 x 4 face set in resource folder "FaceSet".
inline constexpr int32_t kFaceSize = 48;
inline constexpr int32_t kFacesPerRow = 4;

// Makes `sheet` an empty 48 x 48 transparent face sheet.
void PrepareFaceSheet(TVellumSheet& sheet);
// Loads cell `index` of face set `name` into the face sheet (an empty name clears it). A
// cell outside the picture leaves the sheet clear. A face set that cannot be loaded raises.
void LoadFaceSheet(TVellumSheet& sheet, const std::string& name, int32_t index);

}  // namespace tessel
