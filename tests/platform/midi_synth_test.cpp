/*
 * Checks the software synthesizer against a headless audio device on a virtual clock. Messages
 * carry a time in microseconds, and advancing the clock makes the device pull blocks of sound in
 * which each message takes effect at its own sample frame. Choosing the SoundFont and reporting
 * one that fails to load are covered too. The tests need an installed SoundFont and are skipped
 * without one.
 */
#include "platform/audio/midi_synth.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless/headless_audio.h"
#include "platform/headless/virtual_clock.h"

namespace tessel {
namespace {

constexpr int kRate = 22050;

class MidiSynth : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
    UseHeadlessAudio(kRate, 5);
  }
  void TearDown() override {
    SetSoundFontPath("");
    SetAudioDeviceFactory(nullptr);
  }
  // Starting at one second instead of zero shows that frames are counted from the start of the
  // stream, not from clock zero.
  TVirtualClockScope clock_{1000000};
};

TEST_F(MidiSynth, DefaultSoundFontIsTheSmallGeneralMidiOne) {
  if (std::getenv(SoundFontVariable)) GTEST_SKIP() << "a SoundFont is chosen by the environment";
  const std::string path = FindSoundFont();
  EXPECT_EQ(path.substr(path.size() - 12), "TimGM6mb.sf2");
  SetSoundFontPath("/elsewhere/mine.sf2");
  EXPECT_EQ(FindSoundFont(), "/elsewhere/mine.sf2");
}

TEST_F(MidiSynth, ASoundFontThatDoesNotLoadIsAMidiError) {
  SetSoundFontPath("/nonexistent/none.sf2");
  try {
    TMidiSynth synth;
    FAIL();
  } catch (const EMidiError& e) {
    EXPECT_STREQ(e.what(), "MIDI Error\r(cannot load /nonexistent/none.sf2)");
  }
}

TEST_F(MidiSynth, NoteSoundsFromTheSampleOfItsTime) {
  TMidiSynth synth;
  THeadlessAudio* device = HeadlessAudioDevice();
  ASSERT_NE(device, nullptr);
  const int64_t start = ClockMicros();
  synth.SendShort(0x7F3C90, start + 10500);  // note on, middle C, full velocity
  clock_.Clock().Advance(40000);
  EXPECT_EQ(synth.Delivered(), 1u);
  // 0.0105 s x 22050 = 231.5, rounded down to 231. Likewise the 40 ms advance yields 882 frames of
  // two samples each.
  EXPECT_EQ(synth.LastDeliveredFrame(), 231);  // 10.5 ms at 22050 Hz
  const auto pcm = device->Captured();
  ASSERT_EQ(pcm.size(), 2u * 882);
  int64_t before = 0, after = 0;
  for (size_t i = 0; i < pcm.size(); ++i) (i < 2 * 231 ? before : after) += std::abs(pcm[i]);
  EXPECT_EQ(before, 0);
  EXPECT_GT(after, 1000);

  // Late messages go out at the start of the next block; the others keep their order.
  synth.SendShort(0x003C80, start);
  // The temporary vector is gone once this statement ends, so SendLong must not keep its pointer.
  // Its time falls at 0.041 s x 22050 = 904.05, hence frame 904 below.
  synth.SendLong(std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}.data(), 6, start + 41000);
  synth.SendShort(0xF8, start + 41000);  // a system message: ignored
  clock_.Clock().Advance(5000);
  EXPECT_EQ(synth.Delivered(), 3u);
  EXPECT_EQ(synth.LastDeliveredFrame(), 904);
  EXPECT_EQ(synth.Dropped(), 0u);
}

}  // namespace
}  // namespace tessel
