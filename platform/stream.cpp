/*
 * Implements streams over owned memory, borrowed memory and files. Each lends the base class a
 * window, a run of bytes that can be read straight from memory, and while a window is lent the
 * position follows from its next-byte pointer; without one, position_ holds it. Any step that
 * moves or changes the bytes behind a window must therefore save the position, drop or replace the
 * window, and only then go on. Read and Write may return short counts, which the buffer and byte
 * methods of the base class turn into exceptions.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/exception.h"

namespace tessel {

namespace {

// The position `offset` from `origin`, never before the start.
int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t here, int64_t size) {
  // For an origin other than Current or End the base stays 0. With size 4, -10 from the end gives
  // -6 and is raised to 0, while +10 from the start stays 10: a position past the end is allowed.
  // A sum too large for int64_t stops at INT64_MAX.
  int64_t base = 0;
  if (origin == TSeekOrigin::Current) base = here;
  if (origin == TSeekOrigin::End) base = size;
  if (offset > 0 && base > INT64_MAX - offset) return INT64_MAX;
  return std::max<int64_t>(0, base + offset);
}

}  // namespace

int64_t TStream::Remaining() {
  // The position may lie past the end, which would make the difference negative.
  const int64_t rest = Size() - Position();
  return rest > 0 ? rest : 0;
}

void TStream::ReadBufferSlow(void* buffer, size_t count) {
  // All or nothing for the caller: a short read throws, though the bytes that were found are
  // already in the buffer.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(SStreamReadError);
}

uint8_t TStream::ReadByteSlow() {
  uint8_t value;
  if (Read(&value, 1) != 1) throw EReadError(SStreamReadError);
  return value;
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

void TStream::WriteByte(uint8_t value) {
  WriteBuffer(&value, 1);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A negative count means everything from the source's position to its end.
  if (count < 0) count = source.Remaining();
  uint8_t chunk[64 * 1024];
  int64_t done = 0;
  while (done < count) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(count - done, sizeof chunk));
    // Throws if the source ends early, so a normal return means that all `count` bytes were
    // copied; chunks written before the failure stay written. 150000 bytes go as 65536, 65536 and
    // 18928.
    source.ReadBuffer(chunk, want);
    WriteBuffer(chunk, want);
    done += static_cast<int64_t>(want);
  }
  return done;
}

TMemoryStream::TMemoryStream(const void* data, size_t size)
    : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {
  Lend(0);
}

TMemoryStream& TMemoryStream::operator=(const TMemoryStream& other) {
  if (this != &other) {
    bytes_ = other.bytes_;
    // The assignment may have moved the storage, so the old window must not be used again. Reading
    // starts at 0, not at the other stream's position.
    Lend(0);
  }
  return *this;
}

TMemoryStream& TMemoryStream::operator=(TMemoryStream&& other) noexcept {
  if (this != &other) {
    bytes_ = std::move(other.bytes_);
    Lend(0);
    // Empties the source and drops its window, which would otherwise still point into the bytes
    // that now belong here.
    other.Clear();
  }
  return *this;
}

// Lends all the bytes with the next one at `position`. A position equal to the size still gets a
// window, with nothing left in it; past the end, or with no bytes, only position_ records it.
void TMemoryStream::Lend(int64_t position) {
  const int64_t size = Size();
  if (position <= size && !bytes_.empty()) {
    SetWindow(bytes_.data(), bytes_.data() + size, 0, bytes_.data() + position);
  } else {
    DropWindow();
    position_ = position;
  }
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  if (!HasWindow()) {
    // No window means an empty stream, a position past the end, or a caller that has taken
    // Bytes(). The size is checked anew because that caller may have changed it.
    if (position_ >= Size()) return 0;
    Lend(position_);
  }
  const size_t n = std::min(count, static_cast<size_t>(WindowEnd() - WindowNext()));
  if (n != 0) std::memcpy(buffer, WindowNext(), n);
  SkipInWindow(n);
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  const int64_t position = HasWindow() ? Position() : position_;
  const size_t end = static_cast<size_t>(position) + count;
  // Writing past the end fills the gap with zeros: with size 4 and position 10, two bytes make the
  // size 12 and bytes 4 to 9 zero. The resize can move the storage, hence the new window below.
  if (end > bytes_.size()) bytes_.resize(end);
  std::memcpy(bytes_.data() + position, buffer, count);
  Lend(static_cast<int64_t>(end));
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t here = HasWindow() ? Position() : position_;
  const int64_t position = SeekTarget(offset, origin, here, Size());
  Lend(position);
  return position;
}

void TMemoryStream::Clear() {
  bytes_.clear();
  Lend(0);
}

void TMemoryStream::SetSize(size_t size) {
  // Read before the resize, while the window pointers are still valid. The position is kept even
  // if the stream is now shorter than that.
  const int64_t position = HasWindow() ? Position() : position_;
  bytes_.resize(size);
  Lend(position);
}

std::vector<uint8_t>& TMemoryStream::Bytes() {
  // The caller may resize the bytes under the window: take it back, and lend it again at
  // the next read or seek.
  if (HasWindow()) position_ = Position();
  DropWindow();
  return bytes_;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream file(path, TFileMode::OpenRead);
  LoadFromStream(file);
}

void TMemoryStream::LoadFromStream(TStream& source) {
  const int64_t count = source.Remaining();
  // The window goes before the resize, so if the read below throws, no pointer to old storage is
  // left behind.
  DropWindow();
  position_ = 0;
  bytes_.resize(static_cast<size_t>(count));
  source.ReadBuffer(bytes_.data(), bytes_.size());
  Lend(0);
}

// Borrows the bytes without copying them, so the caller must keep them alive and in place as long
// as the view is used.
TMemoryView::TMemoryView(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data)), size_(size) {
  if (size_ != 0) SetWindow(data_, data_ + size_, 0, data_);
}

size_t TMemoryView::Read(void* buffer, size_t count) {
  // The bytes never change size, so a missing window can only mean an empty view or a position
  // past the end.
  if (!HasWindow()) return 0;
  const size_t n = std::min(count, static_cast<size_t>(WindowEnd() - WindowNext()));
  if (n != 0) std::memcpy(buffer, WindowNext(), n);
  SkipInWindow(n);
  return n;
}

size_t TMemoryView::Write(const void*, size_t) {
  throw EWriteError("Stream write error");
}

int64_t TMemoryView::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t here = HasWindow() ? Position() : position_;
  const int64_t position = SeekTarget(offset, origin, here, Size());
  if (position <= Size() && size_ != 0) {
    SetWindow(data_, data_ + size_, 0, data_ + position);
  } else {
    DropWindow();
    position_ = position;
  }
  return position;
}

TFileStream::TFileStream(const std::string& path, TFileMode mode) : path_(path) {
  const int flags = mode == TFileMode::OpenRead ? O_RDONLY
                    : mode == TFileMode::Create ? O_RDWR | O_CREAT | O_TRUNC
                                                : O_RDWR;
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  struct stat info {};
  // Opening a directory for reading succeeds on POSIX systems, so it is refused here. The
  // descriptor is closed by hand because a constructor that throws does not run the destructor.
  if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode))) {
    // The cause is saved first, since close may overwrite errno, which the message below needs.
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd_);
    fd_ = -1;
    errno = error;
  }
  if (fd_ < 0) {
    throw EFOpenError(
        std::string(mode == TFileMode::Create ? "Cannot create file \"" : "Cannot open file \"") +
        path + "\". " + std::strerror(errno));
  }
  size_ = static_cast<int64_t>(info.st_size);
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool TFileStream::Fill(int64_t position) {
  if (buffer_.empty()) buffer_.resize(kBufferSize);
  ssize_t got;
  do {
    // pread takes the position as an argument and leaves the descriptor's own offset alone, so
    // position_ and the window are the only record of where the stream is.
    got = ::pread(fd_, buffer_.data(), buffer_.size(), position);
  } while (got < 0 && errno == EINTR);
  // End of file and a read error look the same to the caller: no window, the position kept, and
  // false.
  if (got <= 0) {
    DropWindow();
    position_ = position;
    return false;
  }
  SetWindow(buffer_.data(), buffer_.data() + got, position, buffer_.data());
  return true;
}

size_t TFileStream::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const size_t lent = static_cast<size_t>(WindowEnd() - WindowNext());
    // Bytes already buffered are used up first. After that, a remainder smaller than the buffer
    // refills it, and the loop comes back here to copy from it.
    if (lent != 0) {
      const size_t n = std::min(lent, count - done);
      std::memcpy(out + done, WindowNext(), n);
      SkipInWindow(n);
      done += n;
      continue;
    }
    const int64_t position = HasWindow() ? Position() : position_;
    if (count - done >= kBufferSize) {
      // A large read goes straight to its destination.
      ssize_t got;
      do {
        got = ::pread(fd_, out + done, count - done, position);
      } while (got < 0 && errno == EINTR);
      DropWindow();
      position_ = position + std::max<ssize_t>(got, 0);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    } else if (!Fill(position)) {
      break;
    }
  }
  return done;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  int64_t position = HasWindow() ? Position() : position_;
  // The write may change bytes that are also in the buffer, so the next read must fetch them
  // again.
  DropWindow();
  const auto* in = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(fd_, in + done, count - done, position);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
    position += put;
  }
  position_ = position;
  // Overwriting inside the file leaves the size alone; only a write that ends past it makes it
  // grow.
  size_ = std::max(size_, position);
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t here = HasWindow() ? Position() : position_;
  const int64_t position = SeekTarget(offset, origin, here, size_);
  // A target inside the buffered range just moves the pointer, with no new read: in a window of
  // 4096 bytes at 8192, position 10000 is 1808 bytes in. The window's end counts as inside; the
  // next read finds nothing left there and refills.
  if (HasWindow() && position >= WindowPosition() &&
      position - WindowPosition() <= WindowEnd() - WindowStart()) {
    SetWindow(WindowStart(), WindowEnd(), WindowPosition(),
              WindowStart() + (position - WindowPosition()));
    return position;
  }
  DropWindow();
  position_ = position;
  return position;
}

void TFileStream::Commit() {
  // Write passes its bytes straight to the system, so there is no buffer of this class to flush
  // before fsync.
  if (::fsync(fd_) != 0)
    throw EWriteError("Cannot write file \"" + path_ + "\". " + std::strerror(errno));
}

}  // namespace tessel
