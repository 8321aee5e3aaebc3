#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rounding.h"  // ClampInt belongs to this group of shared helpers

namespace tessel {

// Folder of the game with a trailing separator; every data file and resource folder is
// relative to it. Set by start-up before anything else runs, from DefaultGameFolder()
// (platform/paths.h) after SetProgramPath(argv[0]).
extern std::string GameFolder;

// Folder of the program file, with a trailing separator.
std::string GetExeFolder();

// `path` with the platform separator added when its last character is not one; "" stays
// "" (an unset folder never turns into the root).
std::string IncludeBackslash(const std::string& path);

// The system's temporary folder, with a trailing separator.
std::string GetTempFolder();

// The shell folder numbered `csidl` (5 documents, 0 desktop), with a trailing separator;
// raises Exception when the folder is unknown or cannot be found.
std::string GetSpecialFolder(int csidl);

// The user's documents folder; the desktop when that cannot be found.
std::string GetDocumentsFolder();
// The user's desktop folder; raises like GetSpecialFolder.
std::string GetDesktopFolder();

// The runtime package folder with a trailing separator, or "" when there is none. When
// the stored value is empty and a folder "PKG" lies beside the program, that folder is
// taken and stored. Read afresh on every call.
std::string GetRuntimePackagePath();
// Stores the runtime package folder for the current user.
void SetRuntimePackagePath(const std::string& path);

// True when "Tessel.ini" in the game folder says the game carries every resource itself
// (section "Tessel", key "FullPackageFlag"); false when the file or key is missing.
bool IsFullPackage();

// The path of data file `name` ("Map0001.kmu", ...) in the game folder, found without
// regard to case (the name as given when no entry matches). A game folder that is empty
// or relative is never searched: the file is then missing, and this raises EFOpenError as
// opening a missing file does, rather than read a file of the current folder.
std::string GameDataFile(const std::string& name);

// An ordered list of file extensions, without the dot.
using TResourceExts = std::vector<std::string>;

extern const TResourceExts ImageExts;  // "bmp", "png", "xyz"
extern const TResourceExts MusicExts;  // "mid", "wav", "mp3"
extern const TResourceExts SoundExts;  // "wav"
extern const TResourceExts MovieExts;  // "avi", "mpg"

// Finds resource `name` in resource folder `folder` ("CharSet", "Music", ...): each
// extension in order under the game folder, then each under the runtime package. The
// extension is always appended, even when the name carries one. Names compare without
// regard to case. Returns true with the file's path in `path` when one exists. Returns
// false otherwise, with `path` empty for an empty name and the bare name else; a loader
// must not open it then. A name that holds a separator, ".." or a root part is never
// found. Never raises.
bool FindResourceFile(const std::string& name, const std::string& folder, const TResourceExts& exts,
                      std::string& path);

// True when the file's first four bytes are "RIFF"; false on any failure. Never raises.
bool IsRiffFile(const std::string& fileName);

// True for 'A'-'Z' and 'a'-'z' only.
inline bool IsAsciiLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace tessel
