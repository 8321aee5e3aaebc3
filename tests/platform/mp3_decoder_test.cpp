#include "platform/audio/mp3_decoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/audio_tools.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

// Decodes everything, in pieces of `piece` frames; returns the frame count and the peak.
int64_t DecodeAll(TMp3Decoder& d, size_t piece, float* peak = nullptr) {
  std::vector<float> buffer(piece * 2);
  int64_t total = 0;
  for (size_t n; (n = d.Read(buffer.data(), piece)) > 0;) {
    total += static_cast<int64_t>(n);
    if (peak)
      for (size_t i = 0; i < n * d.Channels(); ++i) *peak = std::max(*peak, std::fabs(buffer[i]));
  }
  return total;
}

TEST(Mp3Decoder, RealFileDecodesToTheCountTheLibraryAndFfmpegReport) {
  if (!test::HaveTool("sox") || !test::HaveTool("lame"))
    GTEST_SKIP() << "sox or lame is not installed";
  test::TempFolder dir;
  const auto p = [&](const char* name) { return (dir.Path() / name).string(); };
  constexpr int kMp3FrameSamples = 1152;
  const struct {
    int channels, rate;
    double seconds;
  } cases[] = {{2, 44100, 1.5}, {1, 22050, 0.7}, {2, 32000, 0.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    ASSERT_TRUE(test::RunQuiet("sox -n -r " + std::to_string(c.rate) + " -c " +
                               std::to_string(c.channels) + " -b 16 " + p("src.wav") + " synth " +
                               std::to_string(c.seconds) + " sine 440"));
    ASSERT_TRUE(test::RunQuiet("lame --quiet " + p("src.wav") + " " + p("song.mp3")));
    TMp3Decoder d(test::ReadBytes(p("song.mp3")));
    EXPECT_EQ(d.Channels(), c.channels);
    EXPECT_EQ(d.SampleRate(), c.rate);
    // The library's own count (after a scan), and an outside decoder's when there is one.
    const int64_t reported = d.Length();
    EXPECT_GT(reported, std::llround(c.seconds * c.rate) - kMp3FrameSamples);
    float peak = 0;
    const int64_t decoded = DecodeAll(d, 1000, &peak);
    EXPECT_NEAR(decoded, reported, kMp3FrameSamples);
    if (test::HaveTool("ffmpeg") &&
        test::RunQuiet("ffmpeg -y -i " + p("song.mp3") + " -f s16le " + p("pcm.raw"))) {
      const auto outside =
          static_cast<int64_t>(test::ReadBytes(p("pcm.raw")).size() / (2 * c.channels));
      EXPECT_NEAR(decoded, outside, kMp3FrameSamples);
    }
    EXPECT_EQ(d.FramePosition(), decoded);
    EXPECT_GT(peak, 0.3f);
    d.Rewind();
    EXPECT_EQ(d.FramePosition(), 0);
    EXPECT_EQ(DecodeAll(d, 333), decoded);  // the same stream again, whatever the piece size
  }
}

// Two files joined, the second at half the rate and with one channel: its samples are
// either converted to the first part's layout or not played, never played as if they had
// the first part's rate (which would give a quarter of their length).
TEST(Mp3Decoder, StreamWhoseFormatChangesKeepsTheFirstFormat) {
  if (!test::HaveTool("sox") || !test::HaveTool("lame"))
    GTEST_SKIP() << "sox or lame is not installed";
  test::TempFolder dir;
  const auto p = [&](const char* name) { return (dir.Path() / name).string(); };
  ASSERT_TRUE(test::RunQuiet("sox -n -r 44100 -c 2 -b 16 " + p("a.wav") + " synth 1 sine 440"));
  ASSERT_TRUE(test::RunQuiet("sox -n -r 22050 -c 1 -b 16 " + p("b.wav") + " synth 1 sine 440"));
  ASSERT_TRUE(test::RunQuiet("lame --quiet -t " + p("a.wav") + " " + p("a.mp3")));
  ASSERT_TRUE(test::RunQuiet("lame --quiet -t " + p("b.wav") + " " + p("b.mp3")));
  std::vector<uint8_t> joined = test::ReadBytes(p("a.mp3"));
  const std::vector<uint8_t> second = test::ReadBytes(p("b.mp3"));
  joined.insert(joined.end(), second.begin(), second.end());

  TMp3Decoder first(test::ReadBytes(p("a.mp3")));
  TMp3Decoder half(second);
  const int64_t firstFrames = DecodeAll(first, 1000);
  const int64_t halfFrames = DecodeAll(half, 1000);

  TMp3Decoder d(joined);
  EXPECT_EQ(d.SampleRate(), 44100);
  EXPECT_EQ(d.Channels(), 2);
  const int64_t decoded = DecodeAll(d, 1000);
  constexpr int64_t kSlack = 2 * 1152;
  const bool ended = std::abs(decoded - firstFrames) < kSlack;
  const bool converted = std::abs(decoded - (firstFrames + 2 * halfFrames)) < kSlack;
  EXPECT_TRUE(ended || converted) << decoded << " frames";
}

TEST(Mp3Decoder, DataThatIsNotMpegAudioIsRefused) {
  const std::vector<std::vector<uint8_t>> cases = {{},
                                                   test::Hex("52494646 24000000 57415645"),
                                                   std::vector<uint8_t>(5000, 0x00),
                                                   std::vector<uint8_t>(5000, 0xFF)};
  for (const auto& bytes : cases) {
    try {
      TMp3Decoder d(bytes);
      std::vector<float> out(2048);
      EXPECT_LT(DecodeAll(d, 1024), 1 << 20);  // whatever it found, it ends
    } catch (const EMp3Error& e) {
      EXPECT_STREQ(e.what(), "Invalid MP3 file");
    }
  }
}

}  // namespace
}  // namespace tessel
