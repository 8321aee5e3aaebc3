/*
 * Works out where the program, the game, temporary files and the user's folders lie, from the
 * start-up path, the environment, the password database and the user-dirs.dirs file. The public
 * folder functions return a trailing delimiter, so callers append a file name directly, and an
 * empty string stands for an unknown folder; SpecialFolder throws instead. SetProgramPath stores
 * its result under a mutex, and ProgramFile and the default game folder build on it, so it has to
 * run first to take effect.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/exception.h"

namespace tessel {

namespace {

namespace fs = std::filesystem;

std::mutex gProgramMutex;
std::string gProgramFile;  // empty until SetProgramPath names a link

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives "" when the link under /proc cannot be read, which can leave ProgramFolder "" as well.
std::string RunningBinary() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// Stops at one character so that the root "/" survives.
std::string WithoutTrailingDelimiter(std::string path) {
  while (path.size() > 1 && path.back() == PathDelimiter) path.pop_back();
  return path;
}

// The value of `name` in a user-dirs.dirs file: NAME="$HOME/sub" or NAME="/abs", shell
// quoting with backslash escapes. "" when absent or not of that form.
std::string UserDirFromFile(const std::string& file, const std::string& name,
                            const std::string& home) {
  std::ifstream in(file);
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;
    // The "=" is part of the comparison, so a longer name that merely begins with `name` does not
    // match.
    if (line.compare(i, name.size() + 1, name + "=") != 0) continue;
    i += name.size() + 1;
    if (i >= line.size() || line[i] != '"') continue;
    std::string value;
    bool closed = false;
    for (++i; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    // $HOME counts only as a whole word: with home "/home/user/", "$HOME/Docs" gives
    // "/home/user/Docs", while "$HOMEX/Docs" falls through and is dropped as not absolute.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      value = WithoutTrailingDelimiter(home) + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    found = value;  // the shell would let a later line win
  }
  return found;
}

// The settings file wins over the environment, where a relative path is treated as unset.
std::string UserDir(const std::string& name) {
  const std::string home = HomeFolder();
  const std::string config = ConfigFolder();
  if (!config.empty()) {
    std::string value = UserDirFromFile(config + "user-dirs.dirs", name, home);
    if (!value.empty()) return value;
  }
  std::string value = Environment(name.c_str());
  return !value.empty() && value[0] == '/' ? value : std::string();
}

}  // namespace

std::string IncludeTrailingDelimiter(const std::string& path) {
  if (path.empty() || path.back() == PathDelimiter) return path;
  return path + PathDelimiter;
}

void SetProgramPath(const std::string& argv0) {
  std::string file;
  struct stat st;
  // Only a path (not a bare name found on the search path) can point into a game folder.
  if (argv0.find(PathDelimiter) != std::string::npos && ::lstat(argv0.c_str(), &st) == 0 &&
      S_ISLNK(st.st_mode)) {
    std::error_code ec;
    // Normalised by text alone, since resolving the link would lead away from the folder it lies
    // in. A relative argv0 is taken from the current directory, so this must run before any change
    // of it.
    const fs::path absolute = fs::absolute(argv0, ec);
    if (!ec) file = absolute.lexically_normal().string();
  }
  std::lock_guard lock(gProgramMutex);
  gProgramFile = file;
}

std::string ProgramFile() {
  {
    std::lock_guard lock(gProgramMutex);
    if (!gProgramFile.empty()) return gProgramFile;
  }
  return RunningBinary();
}

std::string ProgramFolder() {
  const fs::path file(ProgramFile());
  return IncludeTrailingDelimiter(file.parent_path().string());
}

std::string DefaultGameFolder() {
  const std::string named = Environment(GameFolderVariable);
  if (named.empty()) return ProgramFolder();
  std::error_code ec;
  const fs::path absolute = fs::absolute(named, ec);
  return IncludeTrailingDelimiter(ec ? named : absolute.lexically_normal().string());
}

std::string TempFolder() {
  const std::string tmp = Environment("TMPDIR");
  return IncludeTrailingDelimiter(tmp.empty() ? std::string("/tmp") : tmp);
}

std::string HomeFolder() {
  std::string home = Environment("HOME");
  if (home.empty()) {
    std::vector<char> buffer(16384);
    struct passwd pw;
    struct passwd* result = nullptr;
    // pw_dir points into `buffer`, so the path is copied into `home` before the buffer goes out of
    // scope.
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir)
      home = result->pw_dir;
  }
  return IncludeTrailingDelimiter(home);
}

std::string ConfigFolder() {
  const std::string xdg = Environment("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') return IncludeTrailingDelimiter(xdg);
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + ".config/";
}

std::string SpecialFolder(int csidl) {
  std::string folder;
  switch (csidl) {
    case CSIDL_PERSONAL:
      // No default here: an unset documents folder stays "" and fails the IsFolder test below.
      folder = UserDir("XDG_DOCUMENTS_DIR");
      break;
    case CSIDL_DESKTOP:
      folder = UserDir("XDG_DESKTOP_DIR");
      if (folder.empty() && !HomeFolder().empty()) folder = HomeFolder() + "Desktop";
      break;
    default:
      throw Exception("Unknown special folder " + std::to_string(csidl));
  }
  if (!IsFolder(folder)) throw Exception("Special folder " + std::to_string(csidl) + " not found");
  return IncludeTrailingDelimiter(folder);
}

}  // namespace tessel
