// The movie decoder over arbitrary bytes: any input opens with an error code or plays to
// its end in a bounded number of steps, never a crash or an out-of-bounds access in our
// handling of what the decoding library returns.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/movie/movie_decoder.h"

namespace {

// Steps per input; a real half-minute movie has far fewer pictures and sound blocks.
constexpr int kMaxSteps = 2000;

const std::string& InputPath() {
  static const std::string path = "/tmp/tessel-fuzz-movie-" + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  tessel::TMovieDecoder decoder;
  if (decoder.Open(InputPath()) != tessel::kDeviceOk) return 0;
  std::vector<uint16_t> pixels;
  for (int step = 0; step < kMaxSteps; ++step) {
    const auto item = decoder.Next();
    if (item == tessel::TMovieDecoder::TItem::End) break;
    if (item == tessel::TMovieDecoder::TItem::Video) decoder.ConvertVideo(32, 24, pixels);
    if (item == tessel::TMovieDecoder::TItem::Audio && decoder.AudioFrames() > 0) {
      volatile int16_t last = decoder.AudioSamples()[decoder.AudioFrames() * 2 - 1];
      (void)last;
    }
  }
  return 0;
}
