#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/exception.h"

namespace tessel {

// An MP3 (MPEG audio) stream decoded a little at a time from its bytes in memory: the file
// is read once, the audio is decoded only as it is played.

// The data is not MPEG audio the decoder can play: "Invalid MP3 file".
class EMp3Error : public Exception {
 public:
  EMp3Error();
};

class TMp3Decoder {
 public:
  // Takes the file's bytes and decodes up to the first frame to learn the format. Raises
  // EMp3Error when no playable frame is found.
  explicit TMp3Decoder(std::vector<uint8_t> bytes);
  ~TMp3Decoder();
  TMp3Decoder(const TMp3Decoder&) = delete;
  TMp3Decoder& operator=(const TMp3Decoder&) = delete;

  int Channels() const { return channels_; }  // 1 or 2
  int SampleRate() const { return rate_; }

  // Decodes up to `frames` frames as interleaved floats (-1..1) into `out`; returns how many
  // it wrote, fewer only at the end of the stream (0 after it). A damaged frame is skipped.
  size_t Read(float* out, size_t frames);
  // Back to the first frame.
  void Rewind();
  // Frames handed out since the start or the last Rewind.
  int64_t FramePosition() const { return position_; }
  // The library's count of frames in the whole stream (scans the file), or -1 when unknown.
  int64_t Length();

 private:
  bool Refill();
  // True when the library's output layout is the one the stream started with.
  bool SameFormat() const;

  struct THandle;
  THandle* handle_ = nullptr;
  std::vector<uint8_t> bytes_;
  size_t read_at_ = 0;
  int channels_ = 0;  // 0 until the first frame is found
  int rate_ = 0;
  std::vector<int16_t> pending_;
  size_t pending_at_ = 0;
  size_t pending_samples_ = 0;
  bool ended_ = false;
  int64_t position_ = 0;

  friend struct TMp3Io;
};

}  // namespace tessel
