/*
 * Checks the mixer by rendering small buffers to memory and comparing samples, byte cursors and
 * handles with values worked out by hand. Most tests build their own mixer at 8000 Hz, make a
 * voice or stream, set it up, play it, and pull interleaved stereo output through the Render
 * helper, so nothing moves until a test asks for frames. The last test takes the shared mixer
 * instead, where advancing a virtual clock drives a headless device that does the pulling.
 */
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless/headless_audio.h"
#include "platform/headless/virtual_clock.h"

namespace tessel {
namespace {

// Low enough to keep the arithmetic short: 1 ms is 8 frames, and one second of mono 16-bit sound
// is 16000 bytes.
constexpr int kRate = 8000;

// A buffer of `frames` frames, every sample at `value` (16-bit), mono or stereo.
std::shared_ptr<TPcmBuffer> Constant(int channels, size_t frames, int16_t left, int16_t right = 0) {
  auto b = std::make_shared<TPcmBuffer>();
  b->Format = {channels, kRate, 16};
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const int16_t v = c == 0 ? left : right;
      // Samples go in low byte first: 1000 is 0x03E8 and is stored as E8 03.
      b->Bytes.push_back(static_cast<uint8_t>(v));
      b->Bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  return b;
}

// The output is stereo even for a mono voice, so frame n has its left sample at out[2 * n] and its
// right one at out[2 * n + 1].
std::vector<int16_t> Render(TMixer& m, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  m.Render(out.data(), frames);
  return out;
}

// Gain is 10 to the power of centibels / 2000, so -600 gives 10^-0.3 = 0.501187. At -10000 the
// formula would still give 0.00001; the tolerance of 1e-6 is tight enough to demand true silence
// there. Values above 0 are held to full volume.
TEST(Mixer, VolumeIsHundredthsOfADecibel) {
  const struct {
    int32_t centibels;
    double gain;
  } cases[] = {{0, 1.0},      {-600, 0.501187}, {-2000, 0.1}, {-4000, 0.01},
               {-10000, 0.0}, {-20000, 0.0},    {500, 1.0}};
  for (const auto& c : cases) EXPECT_NEAR(VolumeToGain(c.centibels), c.gain, 1e-6) << c.centibels;
}

// A negative pan lowers the right side and a positive one the left, on the same scale as volume;
// -30000 acts as -10000.
TEST(Mixer, PanAttenuatesOnlyTheOppositeSide) {
  const struct {
    int32_t pan;
    double left, right;
  } cases[] = {{0, 1, 1},      {-2000, 1, 0.1}, {2000, 0.1, 1},
               {-10000, 1, 0}, {10000, 0, 1},   {-30000, 1, 0}};
  for (const auto& c : cases) {
    double l, r;
    PanToGains(c.pan, l, r);
    EXPECT_NEAR(l, c.left, 1e-9) << c.pan;
    EXPECT_NEAR(r, c.right, 1e-9) << c.pan;
  }
}

// Volume and pan multiply: at -2000 for both, the left is 10000 * 0.1 = 1000 and the right 10000 *
// 0.1 * 0.1 = 100. One voice serves all the cases, so each case sets both values again.
TEST(Mixer, VoiceOutputFollowsVolumeAndPan) {
  TMixer m(kRate);
  const int v = m.CreateVoice(Constant(1, 1000, 10000));
  const struct {
    int32_t volume, pan;
    int left, right;
  } cases[] = {{0, 0, 10000, 10000},
               {-2000, 0, 1000, 1000},
               {0, 2000, 1000, 10000},
               {-2000, -2000, 1000, 100},
               {-10000, 0, 0, 0}};
  for (const auto& c : cases) {
    m.SetVolume(v, c.volume);
    m.SetPan(v, c.pan);
    m.SetPosition(v, 0);
    m.Play(v, false);
    const auto out = Render(m, 4);
    EXPECT_NEAR(out[2], c.left, 1) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[3], c.right, 1) << c.volume << " " << c.pan;
  }
}

TEST(Mixer, FormatsDecodeToTheSameLevel) {
  TMixer m(kRate);
  auto eight = std::make_shared<TPcmBuffer>();
  eight->Format = {2, kRate, 8};
  // 8-bit samples are unsigned around 128: (192 - 128) / 128 = 0.5, which comes out as 0.5 * 32768
  // = 16384.
  eight->Bytes = {192, 64, 192, 64};  // +0.5 left, -0.5 right
  const int v8 = m.CreateVoice(eight);
  m.Play(v8, true);
  const auto out = Render(m, 2);
  EXPECT_EQ(out[0], 16384);
  EXPECT_EQ(out[1], -16384);
  // Sounding voices are added together, so this one has to go before the 16-bit voice can be
  // compared alone.
  m.DestroyVoice(v8);
  const int v16 = m.CreateVoice(Constant(2, 4, 16384, -16384));
  m.Play(v16, true);
  EXPECT_EQ(Render(m, 2), out);
}

// The cursor counts source bytes, two per frame here. At half rate, 100 output frames use 50
// source frames, or 100 bytes. A request for 50 is raised to 100 Hz, which moves 1.25 frames and
// reports the whole one, 2 bytes. A request for 200000 is lowered to 100000, which would need 1250
// frames, so the voice stops at the end of its 800, at byte 1600.
TEST(Mixer, FrequencyResamplesToTheDeviceRate) {
  TMixer m(kRate);
  const int v = m.CreateVoice(Constant(1, 800, 1000));
  const struct {
    uint32_t set, got;
    uint32_t cursorAfter100;  // bytes after 100 output frames
  } cases[] = {{kRate, kRate, 200},
               {kRate / 2, kRate / 2, 100},
               {kRate * 2, kRate * 2, 400},
               {50, 100, 2},
               {200000, 100000, 1600}};
  for (const auto& c : cases) {
    m.SetFrequency(v, c.set);
    EXPECT_EQ(m.Frequency(v), c.got);
    m.SetPosition(v, 0);
    m.Play(v, false);
    Render(m, 100);
    EXPECT_EQ(m.Position(v), c.cursorAfter100) << c.set;
  }
}

TEST(Mixer, LinearInterpolationBetweenFrames) {
  TMixer m(kRate);
  auto ramp = std::make_shared<TPcmBuffer>();
  ramp->Format = {1, kRate, 16};
  for (int16_t s : {0, 1000, 2000, 3000}) {
    ramp->Bytes.push_back(static_cast<uint8_t>(s));
    ramp->Bytes.push_back(static_cast<uint8_t>(s >> 8));
  }
  const int v = m.CreateVoice(ramp);
  // Half rate steps the source by 0.5 frame, so the second output frame lies midway between 0 and
  // 1000, at 500.
  m.SetFrequency(v, kRate / 2);
  m.Play(v, false);
  const auto out = Render(m, 5);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 500);
  EXPECT_EQ(out[4], 1000);
  EXPECT_EQ(out[6], 1500);
}

TEST(Mixer, OnceStopsAtTheEndAndLoopingWraps) {
  TMixer m(kRate);
  const int once = m.CreateVoice(Constant(1, 10, 100));
  m.Play(once, false);
  EXPECT_EQ(m.Status(once), VoiceStatusPlaying);
  auto out = Render(m, 12);
  // Frame 9 is the last one of the buffer; the two frames after it are silence, and the cursor
  // rests at the end, 10 * 2 = 20 bytes.
  EXPECT_EQ(out[9 * 2], 100);
  EXPECT_EQ(out[10 * 2], 0);
  EXPECT_EQ(m.Status(once), 0u);
  EXPECT_EQ(m.Position(once), 20u);
  // Playing a finished once-only voice starts it over.
  m.Play(once, false);
  EXPECT_EQ(Render(m, 1)[0], 100);

  const int loop = m.CreateVoice(Constant(1, 10, 50));
  // The restarted voice still has nine frames to go and would be mixed into the loop's output.
  m.Stop(once);
  m.Play(loop, true);
  EXPECT_EQ(m.Status(loop), VoiceStatusPlaying | VoiceStatusLooping);
  out = Render(m, 25);
  EXPECT_EQ(out[24 * 2], 50);
  // 25 mod 10 is 5 frames, which is byte 10.
  EXPECT_EQ(m.Position(loop), 10u);  // 25 frames into a 10-frame loop
  m.Stop(loop);
  EXPECT_EQ(m.Status(loop), 0u);
  EXPECT_EQ(Render(m, 1)[0], 0);
  EXPECT_EQ(m.Position(loop), 10u);  // stopping keeps the cursor
}

TEST(Mixer, DuplicatesShareTheBufferButNotTheSettings) {
  TMixer m(kRate);
  auto buffer = Constant(1, 100, 1000);
  const int a = m.CreateVoice(buffer);
  const int b = m.DuplicateVoice(a);
  // One reference is held by the test and one by each voice, so the duplicate did not copy the
  // samples.
  EXPECT_EQ(buffer.use_count(), 3);
  m.SetVolume(a, -2000);
  EXPECT_EQ(m.Volume(b), 0);
  m.Play(a, false);
  m.Play(b, false);
  // Voice a gives 1000 * 0.1 = 100 and voice b its full 1000.
  EXPECT_NEAR(Render(m, 1)[0], 1100, 1);
  m.DestroyVoice(a);
  m.DestroyVoice(b);
  EXPECT_EQ(buffer.use_count(), 1);
}

// Calls with a dead or made-up handle must neither raise nor reach another voice, so a caller may
// hold on to a handle after its voice is gone.
TEST(Mixer, UnknownAndDestroyedHandlesDoNothing) {
  TMixer m(kRate);
  const int v = m.CreateVoice(Constant(1, 10, 1));
  m.DestroyVoice(v);
  for (int h : {v, 0, -1, 99999}) {
    m.Play(h, true);
    m.SetVolume(h, -100);
    EXPECT_EQ(m.Status(h), 0u);
    EXPECT_EQ(m.Position(h), 0u);
  }
  // A new voice in the same place does not answer to the old handle.
  const int w = m.CreateVoice(Constant(1, 10, 1));
  EXPECT_NE(w, v);
  m.Play(v, false);
  EXPECT_EQ(m.Status(w), 0u);
}

// Three channels, 24 bits and a rate of zero are each refused. The loop after them still fits in
// MaxVoices voices, which shows that a refused buffer takes up no place.
TEST(Mixer, BadFormatsAndTooManyVoicesRaise) {
  TMixer m(kRate);
  for (TPcmFormat f : {TPcmFormat{3, kRate, 16}, TPcmFormat{1, kRate, 24}, TPcmFormat{1, 0, 16}}) {
    auto b = std::make_shared<TPcmBuffer>();
    b->Format = f;
    EXPECT_THROW(m.CreateVoice(b), EDirectSoundError);
  }
  auto b = Constant(1, 1, 0);
  for (int i = 0; i < TMixer::MaxVoices; ++i) m.CreateVoice(b);
  try {
    m.CreateVoice(b);
    FAIL();
  } catch (const EDirectSoundError& e) {
    EXPECT_STREQ(e.what(), "DirectSound Error\r(DSERR_ALLOCATED)");
  }
}

// The fill is told the index of the first frame it must produce, and returning fewer frames than
// asked marks the end of the stream. The first 1000 frames take two fills, at 0 and 512; the third
// takes produced past 1500 and returns half.
TEST(Mixer, StreamAtTheDeviceRateIsToldItsFrames) {
  TMixer m(kRate);
  std::vector<int64_t> firsts;
  int produced = 0;
  const int s = m.CreateStream(2, kRate, [&](float* out, size_t frames, int64_t first) {
    firsts.push_back(first);
    for (size_t i = 0; i < frames * 2; ++i) out[i] = 0.25f;
    produced += static_cast<int>(frames);
    return produced > 1500 ? frames / 2 : frames;
  });
  m.Play(s, false);
  const auto out = Render(m, 1000);
  EXPECT_EQ(out[0], 8192);
  ASSERT_EQ(firsts.size(), 2u);  // blocks of 512
  EXPECT_EQ(firsts[1], 512);
  Render(m, 1000);  // the fill ran short: the stream ends
  EXPECT_EQ(m.Status(s), 0u);
}

TEST(Mixer, ResampledStreamKeepsItsPitch) {
  TMixer m(kRate);
  size_t fed = 0;
  const int s = m.CreateStream(1, kRate / 2, [&](float* out, size_t frames, int64_t) {
    // The fed count carries the odd/even pattern from one fill to the next, whatever the block
    // size.
    for (size_t i = 0; i < frames; ++i) out[i] = ((fed + i) % 2) ? 0.5f : 0.0f;
    fed += frames;
    return frames;
  });
  m.Play(s, true);
  const auto out = Render(m, 8);
  // Each source frame covers two output frames, the second halfway to the next.
  EXPECT_EQ(std::vector<int16_t>({out[0], out[2], out[4], out[6]}),
            std::vector<int16_t>({0, 8192, 16384, 8192}));
}

// The clock counts microseconds, and 2500 of them at 8000 Hz make 20 frames. Time drivers are
// called at each full millisecond and again at the point where the advance ends, hence the three
// recorded times.
TEST(Mixer, HeadlessDeviceRendersAsVirtualTimeAdvances) {
  TVirtualClockScope clock(5000000);
  UseHeadlessAudio(kRate, 10);
  std::vector<int64_t> driven;
  {
    auto mixer = AcquireMixer();
    EXPECT_EQ(mixer, AcquireMixer());
    EXPECT_EQ(mixer->DeviceRate(), kRate);
    THeadlessAudio* device = HeadlessAudioDevice();
    ASSERT_NE(device, nullptr);
    const int driver = mixer->AddTimeDriver([&](int64_t t) { driven.push_back(t); });
    const int v = mixer->CreateVoice(Constant(1, kRate, 1000));
    mixer->Play(v, false);
    clock.Clock().Advance(2500);
    EXPECT_EQ(device->FramesRendered(), 20);  // 2.5 ms at 8000 Hz
    EXPECT_EQ(driven, (std::vector<int64_t>{5001000, 5002000, 5002500}));
    EXPECT_EQ(device->FrameAt(5002500), 20);
    clock.Clock().Advance(997500);
    EXPECT_EQ(device->FramesRendered(), kRate);
    const auto captured = device->Captured();
    ASSERT_EQ(captured.size(), 2u * kRate);
    EXPECT_EQ(captured[0], 1000);
    // Equal to the captured sample count only by arithmetic: this is 8000 mono frames of two
    // bytes, the other 8000 stereo frames of two samples.
    EXPECT_EQ(mixer->Position(v), 2u * kRate);
    mixer->RemoveTimeDriver(driver);
    mixer->DestroyVoice(v);
  }
  // The device lives only as long as someone holds the mixer, and the block above has just let go
  // of it.
  EXPECT_EQ(HeadlessAudioDevice(), nullptr);
  SetAudioDeviceFactory(nullptr);
  try {
    AcquireMixer();
    FAIL();
  } catch (const EDirectSoundError& e) {
    EXPECT_STREQ(e.what(), "Unable to use DirectSound");
  }
}

}  // namespace
}  // namespace tessel
