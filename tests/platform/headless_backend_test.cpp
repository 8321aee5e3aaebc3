#include "platform/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/video_stretch.h"

namespace tessel {
namespace {

TEST(HeadlessBackend, KeysPressesAndTaps) {
  THeadlessBackend backend;
  TInputDevice& input = backend.Input();
  backend.PressKey(TKey::Space);
  backend.TapKey(TKey::Escape);
  EXPECT_TRUE(input.KeyDown(TKey::Space));
  EXPECT_FALSE(input.KeyDown(TKey::Escape));
  // Taking the presses also clears them. Escape is reported although it is already up again, so a
  // tap shorter than one poll is not lost.
  TKeySet presses = input.TakeKeyPresses();
  EXPECT_TRUE(presses[KeyIndex(TKey::Space)]);
  EXPECT_TRUE(presses[KeyIndex(TKey::Escape)]);
  EXPECT_EQ(presses.count(), 2u);
  EXPECT_TRUE(input.TakeKeyPresses().none());
  backend.PressKey(TKey::Space);  // already down: no new press
  EXPECT_TRUE(input.TakeKeyPresses().none());

  std::vector<TPlatformEvent> events;
  TPlatformEvent event;
  while (backend.PollEvent(event)) events.push_back(event);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].Key, TKey::Escape);
  backend.PressKey(TKey::Alt);
  backend.PressKey(TKey::Enter);
  backend.RepeatKey(TKey::Enter);
  // The first poll discards the Alt press, the second loads the Enter press made while Alt is
  // held, and the third loads its repeat.
  backend.PollEvent(event);
  backend.PollEvent(event);
  EXPECT_TRUE(event.Alt);
  EXPECT_FALSE(event.Repeat);
  backend.PollEvent(event);
  EXPECT_TRUE(event.Repeat);
}

TEST(HeadlessBackend, ScriptedKeysFollowTheFrameCount) {
  THeadlessBackend backend;
  // Both ends of a range are included: Up is held in frames 0 and 1, both keys in 2 and 3, and
  // nothing in frame 4.
  backend.HoldKeys(0, 1, {TKey::Up});
  backend.HoldKeys(2, 3, {TKey::Up, TKey::Z});
  std::vector<std::pair<bool, bool>> held;
  for (int frame = 0; frame < 5; ++frame) {
    held.push_back({backend.Input().KeyDown(TKey::Up), backend.Input().KeyDown(LetterKey('Z'))});
    backend.FrameDone();
  }
  const std::vector<std::pair<bool, bool>> expected = {
      {true, false}, {true, false}, {true, true}, {true, true}, {false, false}};
  EXPECT_EQ(held, expected);
  EXPECT_EQ(backend.Frame(), 5);
}

// Without this release, a key let go while another window has the focus would seem to stay down.
TEST(HeadlessBackend, LosingTheFocusReleasesEverything) {
  THeadlessBackend backend;
  backend.PressKey(TKey::Left);
  backend.HeadlessInput().SetMouseButtons(kMouseLeft);
  backend.SetActive(false);
  EXPECT_FALSE(backend.Active());
  EXPECT_FALSE(backend.Input().KeyDown(TKey::Left));
  EXPECT_EQ(backend.Input().MouseButtons(), 0u);
}

TEST(HeadlessVideo, ComposesLayersIntoTheSurface) {
  THeadlessBackend backend;
  THeadlessVideo& video = backend.HeadlessVideo();
  ASSERT_EQ(video.SetMode(false, 8, 4), kDeviceOk);
  const uint16_t two_by_one[] = {1, 2};
  // Right and bottom edges are exclusive. The second layer doubles its pixels over columns 6 to 9
  // and rows 3 and 4, so only the two copies of pixel 1 in row 3 land on the 8 x 4 surface.
  const TVideoLayer layers[] = {
      {two_by_one, 2, 1, 2, {0, 0, 4, 2}},   // doubled
      {two_by_one, 2, 1, 2, {6, 3, 10, 5}},  // partly off the surface
      {nullptr, 0, 0, 0, {0, 0, 8, 4}},      // nothing
  };
  ASSERT_EQ(video.Present(layers, 3), kDeviceOk);
  const std::vector<uint16_t> expected = {1, 1, 2, 2, 0, 0, 0, 0,  //
                                          1, 1, 2, 2, 0, 0, 0, 0,  //
                                          0, 0, 0, 0, 0, 0, 0, 0,  //
                                          0, 0, 0, 0, 0, 0, 1, 1};
  EXPECT_EQ(video.Surface(), expected);
  EXPECT_EQ(video.Layers().size(), 3u);
  const uint64_t hash = video.Hash();
  ASSERT_EQ(video.Present(layers, 1), kDeviceOk);
  EXPECT_NE(video.Hash(), hash);
  EXPECT_EQ(video.Pixel(-1, 0), 0);
  EXPECT_EQ(video.SetMode(false, 0, 240), kVideoInvalidParams);
  video.RefuseFullScreen320 = true;
  EXPECT_EQ(video.SetMode(true, 320, 240), kVideoModeRefused);
  EXPECT_EQ(video.SetMode(false, 320, 240), kDeviceOk);
}

TEST(HeadlessMovieAudio, CountsWhatIsQueued) {
  THeadlessBackend backend;
  THeadlessMovieAudio& audio = backend.HeadlessMovieAudio();
  const int16_t samples[] = {100, -3000, 5, 7};
  // The count is in stereo frames, so 2 frames use all four samples. The peak is an absolute
  // value, which is why -3000 gives 3000.
  audio.Queue(samples, 2);  // not open: dropped
  EXPECT_EQ(audio.QueuedFrames(), 0u);
  ASSERT_TRUE(audio.Open());
  audio.Queue(samples, 2);
  EXPECT_EQ(audio.QueuedFrames(), 2u);
  EXPECT_EQ(audio.PeakSample(), 3000);
  audio.Close();
  audio.Available = false;
  EXPECT_FALSE(audio.Open());
}

}  // namespace
}  // namespace tessel
