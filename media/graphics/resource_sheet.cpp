/*
 * Finds the picture a name stands for through the resource lookup and loads it into a sheet, which
 * ends up cleared when no file is found.
 */
#include "media/graphics/resource_sheet.h"

#include "platform/exception.h"

namespace tessel {

void LoadResourceSheet(TVellumSheet& sheet, const std::string& name, const std::string& folder,
                       TPoint origin) {
  if (name.empty()) {
    sheet.Clear();
    return;
  }
  std::string path;
  if (!FindResourceFile(name, folder, ImageExts, path)) {
    sheet.Clear();
    throw EFOpenError("Cannot open file \"" + folder + "/" + name + "\". No such file");
  }
  sheet.LoadFromFileAt(path, origin, true);
}

}  // namespace tessel
