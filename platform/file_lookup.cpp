/*
 * Finds files and folders whose stored names may differ from the requested ones in case or
 * encoding. FindFileNoCase splits a relative path into parts and FindEntryNoCase walks them one
 * folder at a time. Each step goes through MatchEntry, which compares the name with a cached
 * folder listing and then checks the entry's kind on disk. The path grows from the names actually
 * stored, so a folder must be found before the next part can be looked up. One mutex guards the
 * cache, which all callers share.
 */
#include "platform/file_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/paths.h"
#include "platform/shift_jis.h"

namespace tessel {

namespace {

// More folders than a game has; a long run that visits many (tests) starts afresh.
constexpr size_t MaxCachedFolders = 512;

// Folds ASCII letters only. Multi-byte UTF-8 characters pass unchanged, because all their bytes
// are 0x80 or above.
std::string LowerBytes(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// One folder's entries, with the two case-folded forms a name from game data is compared in.
struct TListing {
  struct timespec Changed {};
  dev_t Device = 0;
  ino_t Inode = 0;
  std::vector<std::string> Names;                         // sorted, without "." and ".."
  std::unordered_map<std::string, std::string> ByStored;  // Shift-JIS folding -> first name
  std::unordered_map<std::string, std::string> ByUtf8;    // byte folding -> first name
};

// Adding, removing or renaming an entry updates the folder's modification time, so an equal stamp
// lets the listing be reused. Device and inode tell apart a different folder that now sits at the
// same path.
bool SameStamp(const TListing& listing, const struct stat& st) {
  return listing.Device == st.st_dev && listing.Inode == st.st_ino &&
         listing.Changed.tv_sec == st.st_mtim.tv_sec &&
         listing.Changed.tv_nsec == st.st_mtim.tv_nsec;
}

std::shared_ptr<const TListing> ReadListing(const std::string& folder, const struct stat& st) {
  auto listing = std::make_shared<TListing>();
  // The stamp comes from a stat made before the entries are read, so a change during the read can
  // show up as a different stamp on the next Get.
  listing->Changed = st.st_mtim;
  listing->Device = st.st_dev;
  listing->Inode = st.st_ino;
  // A folder that cannot be opened yields an empty listing, in which no name matches.
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") listing->Names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(listing->Names.begin(), listing->Names.end());
  // Sorted order makes the choice among names that differ only in case repeatable.
  for (const std::string& name : listing->Names) {
    // emplace keeps the first value for a key: with "README" and "Readme" both present, "README"
    // sorts first and is the one found for "readme".
    listing->ByStored.emplace(ShiftJisLowerCase(name), name);
    listing->ByUtf8.emplace(LowerBytes(name), name);
  }
  return listing;
}

class TListingCache {
 public:
  // The listing of `folder` (with a trailing delimiter), or nullptr when it is no folder.
  std::shared_ptr<const TListing> Get(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    std::lock_guard lock(mutex_);
    auto it = listings_.find(folder);
    if (it != listings_.end() && SameStamp(*it->second, st)) return it->second;
    // Clearing does not disturb callers still using a listing, since they hold it by shared
    // pointer.
    if (listings_.size() >= MaxCachedFolders) listings_.clear();
    auto listing = ReadListing(folder, st);
    listings_[folder] = listing;
    return listing;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    listings_.clear();
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const TListing>> listings_;
};

TListingCache& Cache() {
  static TListingCache cache;
  return cache;
}

bool IsKind(const std::string& path, TEntryKind kind) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return kind == TEntryKind::Folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// The entry of `folder` that `name` stands for, as a full path; "" when none.
std::string MatchEntry(const std::string& folder, const std::string& name, TEntryKind kind) {
  const auto listing = Cache().Get(folder);
  if (!listing) return {};
  const auto accept = [&](const std::string& entry) {
    return !entry.empty() && IsKind(folder + entry, kind);
  };
  const auto exact = [&](const std::string& candidate) {
    return std::binary_search(listing->Names.begin(), listing->Names.end(), candidate)
               ? candidate
               : std::string();
  };
  const auto folded = [](const auto& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
  };
  // The exact spelling is tried before the folded one, so it wins when several entries differ only
  // in case. If it is of the wrong kind, the folded match still gets its chance.
  for (const std::string& entry : {exact(name), folded(listing->ByStored, ShiftJisLowerCase(name))})
    if (accept(entry)) return folder + entry;
  // Entries on disk may be named in UTF-8 while the request is in Shift-JIS, so a second round
  // compares the converted name.
  const std::string utf8 = ShiftJisToUtf8(name);
  if (utf8 != name) {
    for (const std::string& entry : {exact(utf8), folded(listing->ByUtf8, LowerBytes(utf8))})
      if (accept(entry)) return folder + entry;
  }
  return {};
}

}  // namespace

bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // '/', ':' and NUL are never the second byte of a character, so they count anywhere.
  if (name.find_first_of(std::string("/:\0", 3)) != std::string::npos) return false;
  for (size_t i = 0; i < name.size();) {
    const auto c = static_cast<uint8_t>(name[i]);
    // The second byte of a Shift-JIS character can be 0x5C, the code of the backslash, as in the
    // pair 0x83 0x5C. Skipping pairs whole keeps such a byte from being taken for a separator.
    if (IsLeadByte(c) && i + 1 < name.size() && IsTrailByte(static_cast<uint8_t>(name[i + 1]))) {
      i += 2;
      continue;
    }
    if (c == '\\') return false;
    ++i;
  }
  return true;
}

// Accepts both separators: "a\b/c" gives "a", "b", "c". An empty part fails the IsPlainName test,
// so "a//b" and "a/" are refused, as is an empty path. After a failure `parts` may hold the pieces
// split so far.
bool SplitRelativePath(const std::string& relative, std::vector<std::string>& parts) {
  parts.clear();
  std::string part;
  for (size_t i = 0; i < relative.size();) {
    const auto c = static_cast<uint8_t>(relative[i]);
    if (IsLeadByte(c) && i + 1 < relative.size() &&
        IsTrailByte(static_cast<uint8_t>(relative[i + 1]))) {
      part.append(relative, i, 2);
      i += 2;
      continue;
    }
    if (c == '\\' || c == '/') {
      if (!IsPlainName(part)) return false;  // also a leading separator: a root
      parts.push_back(std::move(part));
      part.clear();
    } else {
      part += static_cast<char>(c);
    }
    ++i;
  }
  if (!IsPlainName(part)) return false;
  parts.push_back(std::move(part));
  return true;
}

bool FindEntryNoCase(const std::string& base, const std::vector<std::string>& parts,
                     TEntryKind kind, std::string& path) {
  if (base.empty() || parts.empty()) return false;
  std::string current = IncludeTrailingDelimiter(base);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!IsPlainName(parts[i])) return false;
    const bool last = i + 1 == parts.size();
    // Parts before the last must be folders; `kind` applies to the last one alone.
    std::string found = MatchEntry(current, parts[i], last ? kind : TEntryKind::Folder);
    if (found.empty()) return false;
    if (last) {
      // `path` is written only on success, so a failed lookup leaves the caller's value as it was.
      path = std::move(found);
      return true;
    }
    current = found + PathDelimiter;
  }
  return false;
}

bool FindFileNoCase(const std::string& base, const std::string& relative, std::string& path) {
  std::vector<std::string> parts;
  return SplitRelativePath(relative, parts) && FindEntryNoCase(base, parts, TEntryKind::File, path);
}

void InvalidateFileLookupCache() {
  Cache().Clear();
}

}  // namespace tessel
