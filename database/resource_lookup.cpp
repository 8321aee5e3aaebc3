#include "database/resource_lookup.h"

#include <filesystem>
#include <fstream>

namespace tessel {

std::string GameFolder;

const TResourceExts ImageExts = {"bmp", "png", "xyz"};
const TResourceExts MusicExts = {"mid", "wav", "mp3"};
const TResourceExts SoundExts = {"wav"};
const TResourceExts MovieExts = {"avi", "mpg"};

namespace {
std::string gPackagePath;
}

std::string IncludeBackslash(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + '/';
}

std::string GetExeFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return IncludeBackslash(exe.parent_path().string());
}

std::string GetTempFolder() {
  return "/tmp/";
}

std::string GetSpecialFolder(int) {
  throw Exception("Special folder not found");
}
std::string GetDocumentsFolder() {
  return GetTempFolder();
}
std::string GetDesktopFolder() {
  return GetSpecialFolder(0);
}

std::string GetRuntimePackagePath() {
  return gPackagePath.empty() ? std::string() : IncludeBackslash(gPackagePath);
}
void SetRuntimePackagePath(const std::string& path) {
  gPackagePath = path;
}

bool IsFullPackage() {
  return false;
}

bool FindResourceFile(const std::string& name, const std::string& folder, const TResourceExts& exts,
                      std::string& path) {
  path.clear();
  if (name.empty()) return false;
  std::error_code ec;
  for (const std::string& base : {GameFolder, GetRuntimePackagePath()}) {
    if (base.empty()) continue;
    for (const auto& ext : exts) {
      path = base + folder + "/" + name + "." + ext;
      if (std::filesystem::is_regular_file(path, ec)) return true;
    }
  }
  path = name;
  return false;
}

bool IsRiffFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  char tag[4];
  return in.read(tag, 4) && std::string(tag, 4) == "RIFF";
}

}  // namespace tessel
