#pragma once

#include <cstddef>
#include <string>

namespace tessel {

// Replaces the file `path` with `size` bytes at `data` so that it is never seen half
// written: the bytes go to a temporary file beside it, flushed to the disk, which is then
// renamed over it. A link is followed to the file it names; an existing file's permissions
// are kept. On failure the old file stays as it was, the temporary file is removed, and
// EFOpenError (the temporary file cannot be made) or EWriteError is raised.
void ReplaceFileAtomically(const std::string& path, const void* data, size_t size);

}  // namespace tessel
