/*
 * Checks wave loading and playback without sound hardware or real waiting. The plain tests feed
 * hand-built byte images straight to the parser and the unit conversions; the fixture tests write
 * those images to a temporary folder, load them into a player's buffers and read the results back
 * from its mixer. Time moves only when a test calls Run, so positions and fade levels follow from
 * the milliseconds requested. The audio device factory and main thread service are process-wide,
 * so each fixture installs its device before creating a player and clears both after destroying
 * it.
 */
#include "media/sound/wave_player.h"

#include <gtest/gtest.h>

#include "platform/audio/adpcm.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/virtual_clock.h"
#include "platform/main_thread.h"
#include "tests/platform/audio_tools.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

constexpr int kDeviceRate = 8000;

// A second of 16-bit mono at `rate`, every sample 8000.
std::vector<uint8_t> Tone(int rate, size_t frames = 0) {
  // A count of 0 selects the full second, so this helper cannot produce an empty body. The count
  // is in samples, so a stereo file made from 8000 of them holds 4000 frames.
  std::vector<uint8_t> data;
  for (size_t i = 0; i < (frames ? frames : static_cast<size_t>(rate)); ++i)
    test::Put16(data, 8000);
  return data;
}

// Members are built before the constructor body runs, so the virtual clock is already in place
// when the device and player are created. It is declared first and therefore also outlives them.
class WavePlayer : public ::testing::Test {
 protected:
  WavePlayer() {
    UseHeadlessAudio(kDeviceRate, 5);
    player_ = std::make_unique<TWavePlayer>();
    player_->SetSoundCount(2);
  }
  ~WavePlayer() override {
    // Members are destroyed only after this body finishes, so the player must be released by hand
    // here; otherwise it would still be alive while the factory and main thread service are torn
    // down.
    player_.reset();
    SetAudioDeviceFactory(nullptr);
    ClearMainThreadService();
  }
  std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "a.wav") {
    return dir_.Write(name, bytes).string();
  }
  // Advances 1000 clock units per millisecond and drains the queue after every step. One large
  // jump would give queued work a single chance to run instead of one per millisecond.
  void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      clock_.Clock().Advance(1000);
      RunMainThreadQueue();
    }
  }
  TMixer& Mixer() { return player_->Mixer(); }

  TVirtualClockScope clock_{0};
  test::TempFolder dir_;
  std::unique_ptr<TWavePlayer> player_;
};

// Volume and level multiply as percentages, then each missing percent costs 35 hundredths: 50 and
// 50 give 25, so 75 * 35 = 2625 below full. Zero leaves that line and drops to -10000. Pan is 60
// per step away from 50, clamped at both ends, so 25 gives -1500 and 150 gives 3000.
TEST(WaveLaws, VolumeAndBalanceBecomeHundredthsOfADecibel) {
  const struct {
    int32_t volume, level, centibels;
  } volumes[] = {{100, 100, 0},    {50, 100, -1750}, {1, 100, -3465}, {0, 100, -10000},
                 {100, 0, -10000}, {100, 50, -1750}, {50, 50, -2625}};
  for (const auto& v : volumes) EXPECT_EQ(WaveVolumeToCentibels(v.volume, v.level), v.centibels);
  const struct {
    int32_t balance, pan;
  } pans[] = {{0, -3000}, {50, 0}, {100, 3000}, {150, 3000}, {-5, -3000}, {25, -1500}};
  for (const auto& p : pans) EXPECT_EQ(BalanceToPan(p.balance), p.pan);
}

TEST(WaveFile, ChunkWalk) {
  const auto fmt = test::Chunk("fmt ", test::FormatBody(1, 1, 8000, 16));
  const auto data = test::Chunk("data", test::Hex("0100 0200"));
  // With no pad byte after these three, the next chunk starts at an odd offset. A walker that
  // rounded sizes up to even would miss it.
  const auto odd = test::Chunk("LIST", test::Hex("AA BB CC"));  // odd size, no pad byte
  // A stated size beyond the chunk's bytes walks into the next chunk's header.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool valid;
  } cases[] = {
      {"plain", test::Riff({fmt, data}), true},
      {"odd chunk before fmt, no pad", test::Riff({odd, fmt, odd, data}), true},
      {"data before fmt", test::Riff({data, fmt}), false},
      {"no data", test::Riff({fmt}), false},
      {"no fmt", test::Riff({data}), false},
      {"not RIFF",
       [] {
         auto b = test::Riff({test::Chunk("fmt ", test::FormatBody(1, 1, 8000, 16))});
         b[0] = 'X';
         return b;
       }(),
       false},
      {"not WAVE",
       [&] {
         auto b = test::Riff({fmt, data});
         // Offset 8 is the start of the form type, after the four-byte RIFF tag and the four-byte
         // size.
         b[8] = 'X';
         return b;
       }(),
       false},
      {"tag 3 (float)", test::Riff({test::Chunk("fmt ", test::FormatBody(3, 1, 8000, 32)), data}),
       false},
      {"tag 0x55 (MP3)",
       test::Riff({test::Chunk("fmt ", test::FormatBody(0x55, 1, 8000, 16)), data}), false},
      {"tag 0xFFFE", test::Riff({test::Chunk("fmt ", test::FormatBody(0xFFFE, 1, 8000, 16)), data}),
       false},
      {"fmt of 14 bytes", test::Riff({test::Chunk("fmt ", std::vector<uint8_t>(14, 1)), data}),
       false},
      {"data cut short", test::Riff({fmt, test::Chunk("data", test::Hex("0100"), 400)}), false},
      {"skip past the end", test::Riff({test::Chunk("JUNK", {}, 0x7FFFFFF0), fmt, data}), false},
      {"header only", test::Hex("52494646 04000000 57415645"), false},
  };
  for (const auto& c : cases) {
    try {
      // An invalid case that parses fails on the next check, and a valid one that throws fails in
      // the handler. Any other exception type escapes the handler and fails the test as well.
      const TWaveData w = ReadWave(c.bytes.data(), c.bytes.size());
      EXPECT_TRUE(c.valid) << c.what;
      EXPECT_EQ(w.Pcm->Bytes, test::Hex("0100 0200")) << c.what;
    } catch (const EInvalidWaveFile& e) {
      EXPECT_FALSE(c.valid) << c.what;
      EXPECT_STREQ(e.what(), "Invalid wave file");
    }
  }
}

// These files are well formed, so the error type differs from the one for broken chunks: three
// channels, 24 bits and a zero rate are each refused as formats.
TEST(WaveFile, PcmTheMixerCannotPlayIsABadFormat) {
  for (auto body : {test::FormatBody(1, 3, 8000, 16), test::FormatBody(1, 1, 8000, 24),
                    test::FormatBody(1, 1, 0, 16)}) {
    const auto bytes = test::Riff({test::Chunk("fmt ", body), test::Chunk("data", Tone(8000, 4))});
    EXPECT_THROW(ReadWave(bytes.data(), bytes.size()), EDirectSoundError);
  }
}

TEST(WaveFile, BadAdpcmStreamIsAnAcmError) {
  auto fmt = test::FormatBody(2, 1, 8000, 4);
  test::Put16(fmt, 8);  // extra size
  // Samples per block: a mono block spends 7 of its 16 bytes on a header that already carries two
  // samples, and the other 9 bytes hold two each, giving 2 + 18 = 20.
  test::Put16(fmt, 2 + (16 - 7) * 2);
  test::Put16(fmt, 1);  // one predictor pair
  test::Put16(fmt, 256);
  test::Put16(fmt, 0);
  // Overwrites the low byte of the field the helper already filled in, so the block size agrees
  // with the sample count above.
  fmt[12] = 16;  // block align
  // The first data byte picks predictor 5, but the format declares just one pair, so the index is
  // out of range.
  const auto bytes = test::Riff(
      {test::Chunk("fmt ", fmt), test::Chunk("data", test::Hex("05 1000 0000 0000 00"))});
  try {
    ReadWave(bytes.data(), bytes.size());
    FAIL();
  } catch (const EAcmError& e) {
    EXPECT_STREQ(e.what(), "ACM Error\r(ACMERR_NOTPOSSIBLE)");
  }
}

// The frequency is rate * tempo / 100, held between 100 and 100000. For example, 8000 at tempo 1
// would be 80 and is raised to 100, while 44100 at 10000 would be 4410000 and is cut to 100000.
TEST_F(WavePlayer, TempoSetsTheFrequency) {
  const struct {
    int rate, tempo;
    uint32_t hz;
  } cases[] = {{22050, 50, 11025},
               {8000, 1, 100},
               {44100, 10000, 100000},
               {8000, 0, 100},
               {22050, 100, 22050}};
  TWaveBuffer& b = player_->GetSoundBuffer(0);
  for (const auto& c : cases) {
    b.LoadFromFile(Write(test::PcmWave(1, c.rate, 16, Tone(c.rate, 16))));
    // Must be read before Play, which uses this instance and then moves the rotation on.
    const int instance = b.NextInstance();  // loading keeps the rotation where it was
    b.Play(100, c.tempo, 50, false);
    EXPECT_EQ(Mixer().Frequency(b.Voice(instance)), c.hz) << c.rate << " " << c.tempo;
  }
}

TEST_F(WavePlayer, PlaysRotateThroughFourInstances) {
  TWaveBuffer& b = player_->GetSoundBuffer(0);
  b.LoadFromFile(Write(test::PcmWave(1, 8000, 16, Tone(8000))));
  for (int play = 0; play < 5; ++play) {
    EXPECT_EQ(b.NextInstance(), play % 4);
    b.Play(100 - play * 10, 100, play * 25, false);
  }
  // The fifth play restarted instance 0 with its own settings.
  EXPECT_EQ(b.NextInstance(), 1);
  // Play 4 used volume 100 - 40 = 60 and balance 100, replacing the 100 and 0 that play 0 had set
  // on the same voice.
  EXPECT_EQ(Mixer().Volume(b.Voice(0)), WaveVolumeToCentibels(60, 100));
  EXPECT_EQ(Mixer().Pan(b.Voice(0)), BalanceToPan(100));
  EXPECT_EQ(Mixer().Volume(b.Voice(1)), WaveVolumeToCentibels(90, 100));
  EXPECT_EQ(Mixer().Pan(b.Voice(3)), BalanceToPan(75));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Mixer().Status(b.Voice(i)) & VoiceStatusPlaying) << i;
  EXPECT_TRUE(b.IsPlaying());
  b.Stop();
  EXPECT_FALSE(b.IsPlaying());
}

TEST_F(WavePlayer, OnceEndsAndLoopKeepsGoingWithItsPosition) {
  TWaveBuffer& once = player_->GetSoundBuffer(0);
  once.LoadFromFile(Write(test::PcmWave(1, 8000, 16, Tone(8000, 800)), "once.wav"));  // 0.1 s
  TWaveBuffer& music = player_->MusicBuffer();
  music.LoadFromFile(Write(test::PcmWave(2, 8000, 16, Tone(8000)), "music.wav"));  // 0.5 s stereo
  once.Play(100, 100, 50, false);
  music.Play(100, 100, 50, true);
  Run(250);
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_NEAR(music.GetPosition(), 0.25, 0.01);
  // 650 ms in total is one full 0.5 s pass plus 0.15 s.
  Run(400);
  EXPECT_NEAR(music.GetPosition(), 0.15, 0.01);  // wrapped at 0.5 s
  EXPECT_EQ(once.GetPosition(), 0.0);
}

// The last format argument sets the byte rate to 0, which leaves nothing to convert a byte offset
// into seconds. Playback must still run, with the position reported as zero.
TEST_F(WavePlayer, ZeroByteRateReadsPositionZero) {
  const auto bytes = test::Riff(
      {test::Chunk("fmt ", test::FormatBody(1, 1, 8000, 16, 0)), test::Chunk("data", Tone(8000))});
  TWaveBuffer& b = player_->GetSoundBuffer(0);
  b.LoadFromFile(Write(bytes));
  b.Play(100, 100, 50, true);
  Run(100);
  EXPECT_TRUE(b.IsPlaying());
  EXPECT_EQ(b.GetPosition(), 0.0);
}

// A fade moves in 50 ms steps: 1000 ms means 20 steps of 5, which is why the tolerance is 5. The
// fade level scales the volume given to Play and does not replace it.
TEST_F(WavePlayer, FadesRunOnTheFiftyMillisecondTimer) {
  TWaveBuffer& b = player_->MusicBuffer();
  b.LoadFromFile(Write(test::PcmWave(1, 8000, 16, Tone(8000))));
  b.Play(50, 100, 50, true);  // half volume
  b.FadeOut(1000);
  EXPECT_EQ(b.FadeLevel(0), 100);  // a fade-out always starts from full level
  Run(500);
  EXPECT_NEAR(b.FadeLevel(0), 50, 5);
  EXPECT_EQ(Mixer().Volume(b.Voice(0)), WaveVolumeToCentibels(50, b.FadeLevel(0)));
  b.FadeOut(100);  // a second fade-out while one runs changes nothing
  Run(100);
  // 600 of the 1000 ms have passed, leaving 40. Had the 100 ms request taken over, the level would
  // already be 0.
  EXPECT_NEAR(b.FadeLevel(0), 40, 5);
  Run(500);
  EXPECT_EQ(b.FadeLevel(0), 0);
  EXPECT_EQ(Mixer().Volume(b.Voice(0)), VolumeSilent);
  // A zero duration takes effect at once, without waiting for a timer step, and reaches instances
  // that were never played.
  b.FadeIn(0);
  EXPECT_EQ(b.FadeLevel(3), 100);
  b.FadeIn(200);
  Run(100);
  const int32_t mid = b.FadeLevel(0);
  b.FadeIn(10000);  // ignored while fading in
  // 250 ms in total outlasts the 200 ms fade, so the level is full; under the 10000 ms request it
  // would have barely risen.
  Run(150);
  EXPECT_NEAR(mid, 50, 25);
  EXPECT_EQ(b.FadeLevel(0), 100);
  b.FadeOut(0);
  EXPECT_EQ(Mixer().Volume(b.Voice(2)), VolumeSilent);
}

TEST_F(WavePlayer, FailedLoadLeavesTheBufferEmpty) {
  TWaveBuffer& b = player_->GetSoundBuffer(1);
  b.LoadFromFile(Write(test::PcmWave(1, 8000, 16, Tone(8000, 10)), "good.wav"));
  EXPECT_FALSE(b.Empty());
  // The earlier good sound is not kept when a later load fails.
  EXPECT_THROW(b.LoadFromFile(Write(test::Hex("00 01 02"), "bad.wav")), EInvalidWaveFile);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.FileName(), "");
  b.Play(100, 100, 50, false);  // nothing to play
  EXPECT_FALSE(b.IsPlaying());
  EXPECT_THROW(b.LoadFromFile((dir_.Path() / "missing.wav").string()), EFOpenError);
  // A negative count is treated as zero.
  player_->SetSoundCount(-3);
  EXPECT_EQ(player_->SoundCount(), 0);
}

TEST_F(WavePlayer, RealAdpcmFileFromAnOutsideTool) {
  if (!test::HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  const std::string src = (dir_.Path() / "src.wav").string(),
                    adpcm = (dir_.Path() / "adpcm.wav").string();
  ASSERT_TRUE(test::RunQuiet("sox -n -r 11025 -c 1 " + src + " synth 0.5 sine 300"));
  ASSERT_TRUE(test::RunQuiet("sox " + src + " -e ms-adpcm " + adpcm));
  TWaveBuffer& b = player_->MusicBuffer();
  b.LoadFromFile(adpcm);
  b.Play(100, 100, 50, false);
  Run(100);
  // The position has to be measured against the decoded stream: 16-bit mono at 11025 Hz is 22050
  // bytes per second, far more than the compressed file's own rate.
  EXPECT_NEAR(b.GetPosition(), 0.1, 0.01);  // 16-bit PCM at its own rate
  EXPECT_GT(HeadlessAudioDevice()->Captured().size(), 0u);
}

}  // namespace
}  // namespace tessel
