/*
 * Writes the new content to a temporary file and renames it over the target once the data has been
 * flushed and closed; the first failure on the way is kept for the exception.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/exception.h"

namespace tessel {

namespace {

constexpr mode_t kNewFileMode = 0644;

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    // A signal may interrupt the write before any byte is taken; that is no failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void ReplaceFileAtomically(const std::string& path, const void* data, size_t size) {
  namespace fs = std::filesystem;
  std::string target = path;
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved.string();
  }
  struct stat old;
  // The mask drops the file type bits and keeps the permissions, which fchmod needs because
  // mkstemp makes a private file.
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : kNewFileMode;

  // The same folder means the same file system, without which rename fails.
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw EFOpenError("Cannot create " + temp + ": " + std::strerror(errno));
  bool ok = WriteAll(fd, data, size) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  int failure = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (ok) return;
  ::unlink(temp.c_str());
  // A short write to a full disk leaves errno unset.
  throw EWriteError("Cannot write " + target + ": " + std::strerror(failure ? failure : ENOSPC));
}

}  // namespace tessel
