#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tessel {

enum class TSeekOrigin { Beginning, Current, End };

// A byte stream with a position. Read and Write move as many bytes as they can and say
// how many; ReadBuffer and WriteBuffer move all of them or raise.
//
// A stream may lend its readers a window: bytes at the position that are already in
// memory. ReadByte, ReadBuffer, Position and SetPosition work on the window inline and
// call the virtual operations only when it is used up, so decoding a record file costs a
// pointer increment a byte. A stream without a window (both pointers null) is read through
// the virtual operations alone.
class TStream {
 public:
  virtual ~TStream() = default;

  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Moves the position and returns the new one. Seeking past the end is allowed (a later
  // read then fails); a position before the start is clamped to 0.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() const = 0;

  int64_t Position() {
    if (windowStart_ != nullptr) return windowPosition_ + (next_ - windowStart_);
    return Seek(0, TSeekOrigin::Current);
  }
  void SetPosition(int64_t position) {
    if (windowStart_ != nullptr && position >= windowPosition_ &&
        position - windowPosition_ <= windowEnd_ - windowStart_) {
      next_ = windowStart_ + (position - windowPosition_);
      return;
    }
    Seek(position, TSeekOrigin::Beginning);
  }
  // Bytes between the position and the end (0 when the position is past the end).
  int64_t Remaining();

  // Reads exactly `count` bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* buffer, size_t count) {
    if (static_cast<size_t>(windowEnd_ - next_) >= count) {
      if (count != 0) std::memcpy(buffer, next_, count);
      next_ += count;
      return;
    }
    ReadBufferSlow(buffer, count);
  }
  // Writes exactly `count` bytes or raises EWriteError.
  void WriteBuffer(const void* buffer, size_t count);
  uint8_t ReadByte() {
    if (next_ != windowEnd_) return *next_++;
    return ReadByteSlow();
  }
  void WriteByte(uint8_t value);
  // Copies `count` bytes (or everything from the position when count is negative) from
  // `source`; returns the number copied.
  int64_t CopyFrom(TStream& source, int64_t count);

  // The bytes of the window from the position on, and a way to consume them: for readers
  // that decode straight from memory. Empty when the stream lends no window here.
  const uint8_t* WindowNext() const { return next_; }
  const uint8_t* WindowEnd() const { return windowEnd_; }
  void SkipInWindow(size_t count) { next_ += count; }

 protected:
  // Lends `[start, end)` as the window, `start` being the byte at stream position
  // `startPosition`, with the reading position at `next`. Passing nullptr withdraws it.
  void SetWindow(const uint8_t* start, const uint8_t* end, int64_t startPosition,
                 const uint8_t* next) {
    windowStart_ = start;
    windowEnd_ = end;
    windowPosition_ = startPosition;
    next_ = next;
  }
  void DropWindow() { SetWindow(nullptr, nullptr, 0, nullptr); }
  bool HasWindow() const { return windowStart_ != nullptr; }
  const uint8_t* WindowStart() const { return windowStart_; }
  int64_t WindowPosition() const { return windowPosition_; }

 private:
  void ReadBufferSlow(void* buffer, size_t count);
  uint8_t ReadByteSlow();

  const uint8_t* windowStart_ = nullptr;
  const uint8_t* windowEnd_ = nullptr;
  const uint8_t* next_ = nullptr;
  int64_t windowPosition_ = 0;
};

// A growable stream in memory. While reading, its whole content is the window.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) { Lend(0); }
  TMemoryStream(const void* data, size_t size);
  // A copy or a moved stream starts at position 0, its window on its own bytes.
  TMemoryStream(const TMemoryStream& other) : TStream(), bytes_(other.bytes_) { Lend(0); }
  TMemoryStream(TMemoryStream&& other) noexcept : TStream(), bytes_(std::move(other.bytes_)) {
    Lend(0);
    other.Clear();
  }
  TMemoryStream& operator=(const TMemoryStream& other);
  TMemoryStream& operator=(TMemoryStream&& other) noexcept;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }

  void Clear();
  void SetSize(size_t size);
  // Replaces the content with the whole file; raises EFOpenError when it cannot be read.
  void LoadFromFile(const std::string& path);
  // Loads the rest of `source` from its position.
  void LoadFromStream(TStream& source);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  // The content for changing in place; the position goes back to the start when the
  // content is changed this way (a call that may resize it).
  std::vector<uint8_t>& Bytes();
  const uint8_t* Data() const { return bytes_.data(); }

 private:
  // Makes the whole content the window, with the position at `position`.
  void Lend(int64_t position);

  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;  // used only while the position lies past the end
};

// A read-only stream over bytes it does not own (a record's packed block): no copy is
// made. The bytes must outlive the stream.
class TMemoryView : public TStream {
 public:
  TMemoryView(const void* data, size_t size);

  size_t Read(void* buffer, size_t count) override;
  // Raises EWriteError: the view cannot be written.
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  int64_t position_ = 0;  // used only while the position lies past the end
};

enum class TFileMode { OpenRead, OpenReadWrite, Create };

// A stream over a file on disk. Opening failure raises EFOpenError naming the file.
// Reads go through a buffer that is the stream's window, and the size is known without
// asking the file system.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& path, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() const override { return size_; }

  const std::string& FileName() const { return path_; }
  // Flushes written bytes to the disk (fsync); raises EWriteError on failure.
  void Commit();

 private:
  static constexpr size_t kBufferSize = 64 * 1024;

  // Fills the buffer from `position`; false at the end of the file.
  bool Fill(int64_t position);

  std::string path_;
  int fd_ = -1;
  int64_t size_ = 0;
  int64_t position_ = 0;  // used only while there is no window
  std::vector<uint8_t> buffer_;
};

}  // namespace tessel
