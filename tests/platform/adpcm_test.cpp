/*
 * Checks how an ADPCM format chunk is parsed, how blocks become 16-bit samples and how errors are
 * named. MonoFormat builds a chunk that ParseAdpcmFormat turns into the format DecodeAdpcm needs,
 * and Samples turns the decoded bytes into numbers. Most blocks are short hex strings whose
 * results can be worked out by hand. The last test instead compares a generated file with outside
 * decoders and is skipped when sox is not installed.
 */
#include "platform/audio/adpcm.h"

#include <gtest/gtest.h>

#include "tests/platform/audio_tools.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

// A mono format chunk with the usual seven predictor pairs and 64-byte blocks.
std::vector<uint8_t> MonoFormat(int blockAlign = 64, int coefficientCount = 7) {
  static const int16_t pairs[] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
  std::vector<uint8_t> out = test::FormatBody(2, 1, 8000, 4, 4000);
  // FormatBody works out the block size as 1 * 4 / 8 = 0 for 4-bit mono, so bytes 12 and 13 are
  // overwritten with the real one.
  out[12] = static_cast<uint8_t>(blockAlign);
  out[13] = static_cast<uint8_t>(blockAlign >> 8);
  // Length of the extra part: two 16-bit fields plus two 16-bit coefficients per predictor, 4 + 7
  // * 4 = 32 by default.
  test::Put16(out, static_cast<uint32_t>(4 + coefficientCount * 4));
  // Samples per block: the 7-byte header carries two samples and each later byte two more, so 64
  // bytes give 2 + 57 * 2 = 116.
  test::Put16(out, static_cast<uint32_t>(2 + (blockAlign - 7) * 2));
  test::Put16(out, static_cast<uint32_t>(coefficientCount));
  for (int i = 0; i < coefficientCount * 2; ++i)
    test::Put16(out, static_cast<uint16_t>(pairs[i % 14]));
  return out;
}

// Joins little-endian byte pairs into signed samples. The skip is counted in bytes, and an odd
// byte at the end is dropped.
std::vector<int16_t> Samples(const std::vector<uint8_t>& pcm, size_t skip = 0) {
  std::vector<int16_t> out;
  for (size_t i = skip; i + 1 < pcm.size(); i += 2)
    out.push_back(static_cast<int16_t>(pcm[i] | (pcm[i + 1] << 8)));
  return out;
}

TEST(Adpcm, ErrorNamesFollowTheMultimediaNumbering) {
  const struct {
    int32_t code;
    const char* name;
  } cases[] = {{1, "MMSYSERR_ERROR"},       {11, "MMSYSERR_INVALPARAM"},
               {20, "MMSYSERR_NODRIVERCB"}, {512, "ACMERR_NOTPOSSIBLE"},
               {515, "ACMERR_CANCELED"},    {0, "Unspecified error"},
               {21, "Unspecified error"},   {516, "Unspecified error"}};
  // Codes 0, 21 and 516 lie just outside the named ones, so they catch a lookup that is off by one
  // at its edges.
  for (const auto& c : cases) EXPECT_EQ(MultimediaErrorName(c.code), c.name) << c.code;
  EXPECT_STREQ(EAcmError(AcmErrNotPossible).what(), "ACM Error\r(ACMERR_NOTPOSSIBLE)");
}

TEST(Adpcm, BadFormatsAreRefused) {
  const auto good = MonoFormat();
  struct Case {
    const char* what;
    std::vector<uint8_t> chunk;
  };
  std::vector<Case> cases;
  // Copies the good chunk and changes one byte, so each case has a single fault. Bytes 0, 2, 4, 12
  // and 20 start the tag, channel count, rate, block size and predictor count.
  auto with = [&](size_t at, uint8_t value) {
    auto c = good;
    c[at] = value;
    return c;
  };
  cases.push_back({"PCM tag", with(0, 1)});
  cases.push_back({"no channels", with(2, 0)});
  cases.push_back({"three channels", with(2, 3)});
  // A mono block header takes 7 bytes, so 6 is the largest size that must be refused.
  cases.push_back({"block smaller than its header", with(12, 6)});
  cases.push_back({"no predictors", with(20, 0)});
  cases.push_back({"table cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  cases.push_back({"no extra part", std::vector<uint8_t>(good.begin(), good.begin() + 16)});
  auto zeroRate = good;
  zeroRate[4] = zeroRate[5] = 0;
  cases.push_back({"rate 0", zeroRate});
  for (const auto& c : cases)
    EXPECT_THROW(ParseAdpcmFormat(c.chunk.data(), c.chunk.size()), EAcmError) << c.what;
  EXPECT_NO_THROW(ParseAdpcmFormat(good.data(), good.size()));
}

TEST(Adpcm, BlockHeaderSamplesComeFirstThenNibbles) {
  const auto chunk = MonoFormat();
  const TAdpcmFormat format = ParseAdpcmFormat(chunk.data(), chunk.size());
  EXPECT_EQ(format.SamplesPerBlock, 116);
  // Predictor 0 (256, 0), delta 16, sample1 100, sample2 50, then nibbles 1 and -1 (0xF).
  const auto block = test::Hex("00 1000 6400 3200 1F");
  const auto pcm = Samples(DecodeAdpcm(format, block.data(), block.size()));
  // 100 + 1*16 = 116; then 116 - 16 = 100 (delta stays at its floor of 16).
  EXPECT_EQ(pcm, (std::vector<int16_t>{50, 100, 116, 100}));
}

TEST(Adpcm, PredictionRoundsDownAndSamplesSaturate) {
  const auto chunk = MonoFormat();
  const TAdpcmFormat format = ParseAdpcmFormat(chunk.data(), chunk.size());
  // Predictor 3 (192, 64): (-1*192 + -2*64) / 256 = -1.25, rounded down to -2.
  const auto down = test::Hex("03 1000 FFFF FEFF 00");
  EXPECT_EQ(Samples(DecodeAdpcm(format, down.data(), down.size()))[2], -2);
  // Predictor 1 (512, -256) from 32000 and -32000 overshoots and is held at 32767.
  const auto high = test::Hex("01 0010 007D 0083 70");
  EXPECT_EQ(Samples(DecodeAdpcm(format, high.data(), high.size()))[2], 32767);
}

TEST(Adpcm, AStepThatKeepsGrowingStaysBoundedAndSaturates) {
  // Every nibble 7 multiplies the step by 768/256: left alone it overflows within a block.
  const auto chunk = MonoFormat(1024);
  const TAdpcmFormat format = ParseAdpcmFormat(chunk.data(), chunk.size());
  // The step starts at 32767. Tripled by each nibble, it would pass the signed 32-bit range at the
  // eleventh, while this block holds 2034 of them.
  std::vector<uint8_t> block = test::Hex("01 FF7F 0000 0000");
  block.resize(1024, 0x77);
  const auto pcm = Samples(DecodeAdpcm(format, block.data(), block.size()));
  ASSERT_EQ(pcm.size(), 2u + (1024 - 7) * 2);
  EXPECT_EQ(pcm.back(), 32767);
}

TEST(Adpcm, PredictorOutsideTheTableIsABadStream) {
  // The table holds predictors 0 and 1 only, so the block's index 2 is the first one past its end.
  const auto chunk = MonoFormat(64, 2);
  const TAdpcmFormat format = ParseAdpcmFormat(chunk.data(), chunk.size());
  const auto block = test::Hex("02 1000 0000 0000 00");
  try {
    DecodeAdpcm(format, block.data(), block.size());
    FAIL();
  } catch (const EAcmError& e) {
    EXPECT_STREQ(e.what(), "ACM Error\r(ACMERR_NOTPOSSIBLE)");
  }
}

TEST(Adpcm, PartialLastBlockDecodesAsFarAsItsBytesGo) {
  // A whole 16-byte block gives 2 + 9 * 2 = 20 samples.
  const auto chunk = MonoFormat(16);
  const TAdpcmFormat format = ParseAdpcmFormat(chunk.data(), chunk.size());
  const auto two =
      test::Hex("00 2000 1000 0800 12345678 9ABCDEF0 12  00 2000 1000 0800 12345678 9ABCDEF0 12");
  const auto whole = Samples(DecodeAdpcm(format, two.data(), two.size()));
  ASSERT_EQ(whole.size(), 2u * 20u);
  // After the first block, 6 bytes are less than a header and add nothing, 7 bytes add the two
  // header samples, and 9 bytes add four more from two data bytes. The output must also be a
  // prefix of the full decoding.
  const struct {
    size_t bytes;
    size_t samples;
  } cases[] = {{16 + 6, 20}, {16 + 7, 22}, {16 + 9, 26}, {16, 20}, {6, 0}};
  for (const auto& c : cases) {
    const auto pcm = Samples(DecodeAdpcm(format, two.data(), c.bytes));
    ASSERT_EQ(pcm.size(), c.samples) << c.bytes;
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), whole.begin())) << c.bytes;
  }
}

// Our decoding of a file made by an outside encoder equals, sample for sample, an outside
// decoding of it (one of the two tools: they differ in how they round the prediction).
TEST(Adpcm, MatchesAnOutsideDecoderOnARealFile) {
  if (!test::HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  test::TempFolder dir;
  const auto p = [&](const char* name) { return (dir.Path() / name).string(); };
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    ASSERT_TRUE(test::RunQuiet("sox -n -r 22050 -c " + std::to_string(channels) + " " +
                               p("src.wav") + " synth 0.4 sine 440 sine 700 vol 0.95"));
    ASSERT_TRUE(test::RunQuiet("sox " + p("src.wav") + " -e ms-adpcm " + p("adpcm.wav")));
    const auto file = test::ReadBytes(p("adpcm.wav"));
    const auto fmt = test::FindChunk(file, "fmt ");
    const auto data = test::FindChunk(file, "data");
    const auto format = ParseAdpcmFormat(fmt.data(), fmt.size());
    const auto ours = Samples(DecodeAdpcm(format, data.data(), data.size()));
    // 0.4 seconds at 22050 Hz is about 8820 samples per channel, so this guards against comparing
    // nearly empty output.
    ASSERT_GT(ours.size(), 8000u);

    std::vector<std::vector<int16_t>> theirs;
    if (test::RunQuiet("sox " + p("adpcm.wav") + " -t raw -e signed -b 16 -L " + p("sox.raw")))
      theirs.push_back(Samples(test::ReadBytes(p("sox.raw"))));
    if (test::HaveTool("ffmpeg") &&
        test::RunQuiet("ffmpeg -y -i " + p("adpcm.wav") + " -f s16le " + p("ffmpeg.raw")))
      theirs.push_back(Samples(test::ReadBytes(p("ffmpeg.raw"))));
    ASSERT_FALSE(theirs.empty());
    // One equal decoding is enough. Comparing whole vectors also requires the same number of
    // samples.
    bool matched = false;
    for (const auto& t : theirs) matched = matched || t == ours;
    EXPECT_TRUE(matched) << "ours " << ours.size() << " samples, theirs " << theirs[0].size();
  }
}

}  // namespace
}  // namespace tessel
