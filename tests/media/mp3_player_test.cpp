/*
 * Plays real MP3 files, made on the spot with sox and lame, through TMP3Player on a headless audio
 * device. Time is virtual and moves only when Run advances it, so loops and fades can be checked
 * at chosen moments. Volume, pan and frequency are read back from the player's mixer voice, which
 * shows what reached the device and not just what was set. The tests are skipped if either tool is
 * absent.
 */
#include "media/sound/mp3_player.h"

#include <gtest/gtest.h>

#include "media/display/display_errors.h"
#include "media/sound/wave_player.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/virtual_clock.h"
#include "platform/main_thread.h"
#include "tests/platform/audio_tools.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

class MP3Player : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveTool("sox") || !test::HaveTool("lame"))
      GTEST_SKIP() << "sox or lame is not installed";
    UseHeadlessAudio(22050, 5);
    song_ = Make("song", 0.5);
  }
  void TearDown() override {
    // The player is stopped while the headless device factory is still in place.
    player_.Stop();
    SetAudioDeviceFactory(nullptr);
  }
  // Runs before the members are destroyed, so the main-thread service is cleared while the player
  // still exists.
  ~MP3Player() override { ClearMainThreadService(); }

  std::string Make(const std::string& name, double seconds) {
    const std::string wav = (dir_.Path() / (name + ".wav")).string();
    const std::string mp3 = (dir_.Path() / (name + ".mp3")).string();
    EXPECT_TRUE(test::RunQuiet("sox -n -r 44100 -c 2 -b 16 " + wav + " synth " +
                               std::to_string(seconds) + " sine 440"));
    EXPECT_TRUE(test::RunQuiet("lame --quiet " + wav + " " + mp3));
    return mp3;
  }
  // Moves one millisecond at a time and serves the main-thread queue after each, so queued work
  // runs close to its due time and not in one batch at the end.
  void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      clock_.Clock().Advance(1000);
      RunMainThreadQueue();
    }
  }
  int32_t DeviceVolume() { return player_.Mixer()->Volume(player_.Voice()); }

  TVirtualClockScope clock_{0};
  test::TempFolder dir_;
  std::string song_;
  TMP3Player player_;
};

TEST_F(MP3Player, LoopsAtTheEndAndRaisesTheLoopedFlag) {
  player_.Play(song_);
  player_.FadeIn(0);
  EXPECT_TRUE(player_.Playing());
  EXPECT_FALSE(player_.Looped());
  // The song lasts about 500 ms: 300 ms is still the first pass, and 700 ms is about 200 ms into
  // the second.
  Run(300);
  EXPECT_FALSE(player_.Looped());
  EXPECT_NEAR(player_.GetPosition(), 0.3, 0.05);
  Run(400);
  EXPECT_TRUE(player_.Looped());
  EXPECT_TRUE(player_.Playing());
  EXPECT_LT(player_.GetPosition(), 0.3);  // started over
  player_.Stop();
  EXPECT_FALSE(player_.Playing());
  EXPECT_FALSE(player_.Looped());
  EXPECT_EQ(player_.Voice(), 0);
}

TEST_F(MP3Player, VolumeBalanceAndSpeedReachTheVoice) {
  player_.Play(song_);
  player_.FadeIn(0);  // level 100 at once
  EXPECT_EQ(player_.FadeLevel(), 100);
  EXPECT_EQ(DeviceVolume(), 0);
  player_.SetVolume(0);
  EXPECT_EQ(DeviceVolume(), VolumeSilent);
  player_.SetVolume(50);
  EXPECT_EQ(DeviceVolume(), -1750);
  player_.SetBalance(50);
  EXPECT_EQ(player_.Mixer()->Pan(player_.Voice()), 0);
  player_.SetBalance(0);
  EXPECT_EQ(player_.Mixer()->Pan(player_.Voice()), -3000);
  // The pitch follows the rate, within the mixer's frequency range.
  const struct {
    int32_t speed;
    double rate;
    uint32_t hz;
  } cases[] = {{150, 1.5, 66150}, {0, 0.01, 441}, {100, 1.0, 44100}, {1000, 10.0, 100000}};
  // The rate is speed / 100, with speed 0 raised to 1. 44100 * 1.5 gives 66150, while speed 1000
  // would need 441000 and is held at 100000, although Rate still reports 10.
  for (const auto& c : cases) {
    player_.SetSpeed(c.speed);
    EXPECT_DOUBLE_EQ(player_.Rate(), c.rate);
    EXPECT_EQ(player_.Mixer()->Frequency(player_.Voice()), c.hz);
  }
}

TEST_F(MP3Player, AfterAFadeOutANewSongIsSilentUntilAFadeIn) {
  player_.Play(song_);
  player_.FadeIn(0);
  player_.FadeOut(0);
  EXPECT_EQ(player_.FadeLevel(), 0);
  // Play does not reset the fade level, so the new song inherits the 0 left by FadeOut.
  player_.Play(Make("other", 0.3));
  EXPECT_EQ(DeviceVolume(), VolumeSilent);
  Run(100);
  EXPECT_EQ(DeviceVolume(), VolumeSilent);
  player_.FadeIn(200);
  Run(100);
  EXPECT_NEAR(player_.FadeLevel(), 50, 5);
  // Had this restarted the fade over 5000 ms, the level would be far from 100 after the next 120
  // ms.
  player_.FadeIn(5000);  // ignored while fading in
  Run(120);
  EXPECT_EQ(player_.FadeLevel(), 100);
  EXPECT_EQ(DeviceVolume(), 0);
}

TEST_F(MP3Player, FileThatIsNotMpegAudioRaises) {
  // A wave file under an .mp3 name is refused for its content, while a missing file raises the
  // file-open error instead.
  EXPECT_THROW(player_.Play(dir_.Write("x.mp3", test::PcmWave(1, 8000, 16, {0, 0})).string()),
               EDirectShowError);
  EXPECT_THROW(player_.Play((dir_.Path() / "missing.mp3").string()), EFOpenError);
  EXPECT_FALSE(player_.Playing());
}

}  // namespace
}  // namespace tessel
