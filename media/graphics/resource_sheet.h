#pragma once

#include <string>

#include "database/resource_lookup.h"
#include "media/sheet.h"

namespace tessel {

// Loads picture `name` of resource folder `folder` (image extensions) into `sheet` from
// `origin`, with load errors raised. An empty name only clears the sheet. A name that the
// lookup does not find clears the sheet and raises EFOpenError naming it, without opening
// anything outside the game and package folders.
void LoadResourceSheet(TVellumSheet& sheet, const std::string& name, const std::string& folder,
                       TPoint origin = TPoint{});

}  // namespace tessel
