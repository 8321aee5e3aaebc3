#pragma once

#include <string>
#include <vector>

namespace tessel {

// Finding files of games made on a system whose file names ignore case, and whose names
// are Shift-JIS bytes: a name from game data is matched against the folder's entries
// without regard to the case of its single-byte letters, first as stored and then
// converted to UTF-8 (the form an unpacking tool usually gives it). A match is always an
// entry of the folder itself, so a lookup never leaves the base folder.

// True when `name` is one plain file or folder name: not empty, not "." or "..", and
// without a separator character ('/', or '\' that is not the second byte of a two-byte
// character), a drive colon or a NUL byte.
bool IsPlainName(const std::string& name);

// What a lookup accepts as found.
enum class TEntryKind { File, Folder };

// Looks up `parts` (plain names, each a folder inside the one before, the last of `kind`)
// inside folder `base` (a real path, used as it is; with or without a trailing
// delimiter). Returns true with the real path in `path` when it exists; a part that is not
// a plain name is never found. A file must be a regular file (a device or pipe is not).
bool FindEntryNoCase(const std::string& base, const std::vector<std::string>& parts,
                     TEntryKind kind, std::string& path);

// FindEntryNoCase for a file given as a relative path with '\' or '/' between its parts
// ("CharSet\Hero1.PNG"); a path with a root, a drive, "..", "." or an empty part is not
// found.
bool FindFileNoCase(const std::string& base, const std::string& relative, std::string& path);

// Splits `relative` at its separator characters (two-byte characters stay whole); false
// when a part is not a plain name or there is a root part.
bool SplitRelativePath(const std::string& relative, std::vector<std::string>& parts);

// Folder listings are cached and read again when a folder's modification time moves; files
// written since in the same clock tick may be missed until this drops every listing.
void InvalidateFileLookupCache();

}  // namespace tessel
