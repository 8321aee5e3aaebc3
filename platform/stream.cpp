#include "platform/stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/exception.h"

namespace tessel {

int64_t TStream::Remaining() {
  const int64_t rest = Size() - Position();
  return rest > 0 ? rest : 0;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(SStreamReadError);
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

uint8_t TStream::ReadByte() {
  uint8_t value;
  ReadBuffer(&value, 1);
  return value;
}

void TStream::WriteByte(uint8_t value) { WriteBuffer(&value, 1); }

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count < 0) count = source.Remaining();
  uint8_t chunk[64 * 1024];
  int64_t done = 0;
  while (done < count) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(count - done, sizeof chunk));
    source.ReadBuffer(chunk, want);
    WriteBuffer(chunk, want);
    done += static_cast<int64_t>(want);
  }
  return done;
}

TMemoryStream::TMemoryStream(const void* data, size_t size)
    : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  const int64_t size = Size();
  if (position_ >= size || count == 0) return 0;
  const size_t n = static_cast<size_t>(std::min<int64_t>(size - position_, count));
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += static_cast<int64_t>(n);
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  const size_t end = static_cast<size_t>(position_) + count;
  if (end > bytes_.size()) bytes_.resize(end);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ = static_cast<int64_t>(end);
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::Current) base = position_;
  if (origin == TSeekOrigin::End) base = Size();
  position_ = std::max<int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::Clear() {
  bytes_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream file(path, TFileMode::OpenRead);
  LoadFromStream(file);
}

void TMemoryStream::LoadFromStream(TStream& source) {
  const int64_t count = source.Remaining();
  bytes_.resize(static_cast<size_t>(count));
  source.ReadBuffer(bytes_.data(), bytes_.size());
  position_ = 0;
}

TFileStream::TFileStream(const std::string& path, TFileMode mode) : path_(path) {
  const char* how = mode == TFileMode::OpenRead ? "rb" : mode == TFileMode::Create ? "w+b" : "r+b";
  file_ = std::fopen(path.c_str(), how);
  if (!file_) {
    throw EFOpenError(std::string(mode == TFileMode::Create ? "Cannot create file \""
                                                            : "Cannot open file \"") +
                      path + "\". " + std::strerror(errno));
  }
}

TFileStream::~TFileStream() {
  if (file_) std::fclose(file_);
}

size_t TFileStream::Read(void* buffer, size_t count) { return std::fread(buffer, 1, count, file_); }

size_t TFileStream::Write(const void* buffer, size_t count) {
  return std::fwrite(buffer, 1, count, file_);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET
                     : origin == TSeekOrigin::Current ? SEEK_CUR
                                                      : SEEK_END;
  if (std::fseek(file_, offset, whence) != 0) std::fseek(file_, 0, SEEK_SET);
  return std::ftell(file_);
}

int64_t TFileStream::Size() const {
  const long here = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return size;
}

void TFileStream::Commit() {
  if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)
    throw EWriteError("Cannot write file \"" + path_ + "\". " + std::strerror(errno));
}

}  // namespace tessel
