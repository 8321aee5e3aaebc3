#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tessel {

enum class TSeekOrigin { Beginning, Current, End };

// A byte stream with a position. Read and Write move as many bytes as they can and say
// how many; ReadBuffer and WriteBuffer move all of them or raise.
class TStream {
 public:
  virtual ~TStream() = default;

  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Moves the position and returns the new one. Seeking past the end is allowed (a later
  // read then fails); a position before the start is clamped to 0.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() const = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Beginning); }
  // Bytes between the position and the end (0 when the position is past the end).
  int64_t Remaining();

  // Reads exactly `count` bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* buffer, size_t count);
  // Writes exactly `count` bytes or raises EWriteError.
  void WriteBuffer(const void* buffer, size_t count);
  uint8_t ReadByte();
  void WriteByte(uint8_t value);
  // Copies `count` bytes (or everything from the position when count is negative) from
  // `source`; returns the number copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// A growable stream in memory.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  TMemoryStream(const void* data, size_t size);

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }

  void Clear();
  void SetSize(size_t size) { bytes_.resize(size); }
  // Replaces the content with the whole file; raises EFOpenError when it cannot be read.
  void LoadFromFile(const std::string& path);
  // Loads the rest of `source` from its position.
  void LoadFromStream(TStream& source);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  const uint8_t* Data() const { return bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
};

enum class TFileMode { OpenRead, OpenReadWrite, Create };

// A stream over a file on disk. Opening failure raises EFOpenError naming the file.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& path, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override;

  const std::string& FileName() const { return path_; }
  // Flushes written bytes to the disk (fsync); raises EWriteError on failure.
  void Commit();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace tessel
