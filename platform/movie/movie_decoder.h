#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_result.h"

namespace tessel {

// Reads a movie file (AVI, MPG and whatever else the decoding library knows) and hands out
// its pictures and its sound in file order: pictures with their time, sound as 16-bit
// interleaved stereo at 44100 Hz. The first video and the first audio stream are used; a
// sound stream without a decoder is left out, so such a movie plays silent.
class TMovieDecoder {
 public:
  enum class TItem { Video, Audio, End };

  TMovieDecoder();
  ~TMovieDecoder();
  TMovieDecoder(const TMovieDecoder&) = delete;
  TMovieDecoder& operator=(const TMovieDecoder&) = delete;

  // Opens the file and its decoders. Returns kDeviceOk, kMediaFileNotFound,
  // kMediaUnknownFormat, kMediaNoStreams (neither pictures nor sound), kMediaNoDecoder (no
  // decoder for the pictures), kMediaInvalidSize, kMediaDecoderFailed or kMediaOutOfMemory.
  TDeviceResult Open(const std::string& path);
  bool HasVideo() const;
  bool HasAudio() const;
  // Picture size in pixels (0 without pictures).
  int32_t VideoWidth() const;
  int32_t VideoHeight() const;

  // Decodes up to the next picture or block of sound. End comes after the last of both,
  // also when the file breaks off; undecodable packets are skipped.
  TItem Next();
  // Time of the picture last returned, in microseconds from the start of the movie.
  int64_t VideoTime() const;
  // How long one picture is shown, in microseconds (1/25 s when the file does not say).
  int64_t FrameMicros() const;
  // The picture last returned, scaled to width x height (1..4096 each) as RGB565 rows
  // without gaps. Returns kDeviceOk, kMediaInvalidSize or kMediaConverterFailed.
  TDeviceResult ConvertVideo(int32_t width, int32_t height, std::vector<uint16_t>& pixels);
  // The block of sound last returned: AudioFrames() stereo frames.
  const int16_t* AudioSamples() const;
  size_t AudioFrames() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace tessel
