/*
 * Locates a game's data and resource files without regard to case, along with the system folders
 * the program uses. FindResourceFile tries GameFolder first and the runtime package second, giving
 * each to FindIn, which refuses a root that is not absolute and then tries the extensions in
 * order. GameFolder is shared by these lookups and must be set first, with its trailing separator.
 * The package folder comes from a per-user store, with a folder beside the program as fallback.
 */
#include "database/resource_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/exception.h"
#include "platform/file_lookup.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/user_store.h"

namespace tessel {

// Empty until start-up sets it. In that state IsSearchable refuses it, so IsFullPackage answers
// false and GameDataFile raises.
std::string GameFolder;

const TResourceExts ImageExts = {"bmp", "png", "xyz"};
const TResourceExts MusicExts = {"mid", "wav", "mp3"};
const TResourceExts SoundExts = {"wav"};
const TResourceExts MovieExts = {"avi", "mpg"};

namespace {

constexpr const char* PackageKey = "Software\\Quillworks\\Vantor3";
constexpr const char* PackageValue = "RuntimePackagePath";
constexpr const char* PackageFallbackFolder = "PKG";
constexpr const char* PackageIniFile = "Tessel.ini";
constexpr const char* PackageIniSection = "Tessel";
constexpr const char* PackageIniKey = "FullPackageFlag";

const TUserStore& PackageRegistry() {
  static const TUserStore store(PackageKey);
  return store;
}

// Only an absolute folder is searched: a relative one would depend on the current folder.
bool IsSearchable(const std::string& folder) {
  return !folder.empty() && folder[0] == PathDelimiter;
}

// Looks up Folder\Name.Ext for each extension inside `base`.
bool FindIn(const std::string& base, const std::string& folder, const std::string& name,
            const TResourceExts& exts, std::string& path) {
  if (!IsSearchable(base)) return false;
  std::vector<std::string> parts;
  if (!SplitRelativePath(folder, parts)) return false;
  // Adds a last slot that each pass of the loop overwrites with a file name. For folder "Music"
  // and name "Town", MusicExts gives Town.mid, then Town.wav, then Town.mp3.
  parts.emplace_back();
  for (const std::string& ext : exts) {
    parts.back() = name + "." + ext;
    if (FindEntryNoCase(base, parts, TEntryKind::File, path)) return true;
  }
  return false;
}

}  // namespace

std::string IncludeBackslash(const std::string& path) {
  return IncludeTrailingDelimiter(path);
}

std::string GetExeFolder() {
  return ProgramFolder();
}

std::string GetTempFolder() {
  return TempFolder();
}

std::string GetSpecialFolder(int csidl) {
  return SpecialFolder(csidl);
}

std::string GetDocumentsFolder() {
  try {
    return GetSpecialFolder(CSIDL_PERSONAL);
  } catch (const Exception&) {
    // This second lookup is not guarded, so its exception reaches the caller when the desktop
    // cannot be found either.
    return GetSpecialFolder(CSIDL_DESKTOP);
  }
}

std::string GetDesktopFolder() {
  return GetSpecialFolder(CSIDL_DESKTOP);
}

// A stored path wins without a check that it exists; the folder beside the program is considered
// only when the stored value is empty.
std::string GetRuntimePackagePath() {
  std::string path = PackageRegistry().ReadString(PackageValue, "");
  if (path.empty()) {
    std::string fallback;
    if (FindEntryNoCase(GetExeFolder(), {PackageFallbackFolder}, TEntryKind::Folder, fallback)) {
      path = fallback;
      // The package is usable whether or not it can be remembered for next time.
      try {
        SetRuntimePackagePath(path);
      } catch (const Exception&) {
      }
    }
  }
  return path.empty() ? path : IncludeBackslash(path);
}

std::string GameDataFile(const std::string& name) {
  if (!IsSearchable(GameFolder))
    throw EFOpenError("Cannot open file \"" + GameFolder + name + "\". " + std::strerror(ENOENT));
  std::string path;
  // With no match the path is still built, so the caller's own attempt to open it reports the
  // missing file.
  if (!FindEntryNoCase(GameFolder, {name}, TEntryKind::File, path)) path = GameFolder + name;
  return path;
}

void SetRuntimePackagePath(const std::string& path) {
  PackageRegistry().WriteString(PackageValue, path);
}

bool IsFullPackage() {
  std::string file;
  if (!IsSearchable(GameFolder) || !FindFileNoCase(GameFolder, PackageIniFile, file)) return false;
  return TIniFile(file).ReadBool(PackageIniSection, PackageIniKey, false);
}

// The folder outranks the extension: with ImageExts, a png in the game folder is chosen over a bmp
// of the same name in the package, while within one folder the bmp wins.
bool FindResourceFile(const std::string& name, const std::string& folder, const TResourceExts& exts,
                      std::string& path) {
  path.clear();
  if (name.empty()) return false;
  try {
    // A name from game data must stay inside its resource folder.
    if (IsPlainName(name)) {
      if (FindIn(GameFolder, folder, name, exts, path)) return true;
      if (FindIn(GetRuntimePackagePath(), folder, name, exts, path)) return true;
    }
  } catch (const std::exception&) {
    // An unreadable settings file or a full disk makes the file missing, not the game.
  }
  // Reached after a miss, a refused name or an exception alike, and replaces whatever the search
  // left in path.
  path = name;
  return false;
}

bool IsRiffFile(const std::string& fileName) {
  // Non-blocking, so that a pipe of that name cannot stall the caller.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  char tag[4];
  // The tests run left to right, so a pipe or folder is rejected before any read. A 3-byte file
  // fails the length test, and the partly filled tag is not compared.
  const bool riff = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    ::read(fd, tag, sizeof(tag)) == static_cast<ssize_t>(sizeof(tag)) &&
                    std::memcmp(tag, "RIFF", sizeof(tag)) == 0;
  ::close(fd);
  return riff;
}

}  // namespace tessel
