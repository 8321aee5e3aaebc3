/*
 * Plays short generated movies through TVellumDraw on a headless backend, then inspects the
 * layers, pixels, sound and elapsed time left behind. PlayMovie blocks until the movie ends or
 * fails, so anything that has to happen during playback is set up beforehand as a main-thread
 * timer. The last test drives TMovieDecoder directly, without a display. Every test here is
 * skipped when ffmpeg cannot be run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "media/display/draw.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/main_thread.h"
#include "platform/movie/movie_decoder.h"
#include "platform/stream.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

// Full blue in 5-6-5 pixels: the low five bits set. It is how the board's fill of (0, 0, 255)
// reads back from the video.
constexpr uint16_t kBoardBlue = 0x001F;

// Goes by the exit status of the shell command and discards its output, so a missing program
// simply gives false.
bool HaveFfmpeg() {
  return std::system("ffmpeg -version > /dev/null 2>&1") == 0;
}

// Makes a half-second movie of a red picture (64 x 48) with a 440 Hz tone: "avi" (MPEG-4
// video, PCM sound) or "mpg" (MPEG-1 video, MPEG audio layer 2).
std::string MakeMovie(const test::TempFolder& dir, const std::string& kind) {
  const std::string path = (dir.Path() / ("movie." + kind)).string();
  // Any kind other than "avi" gets the MPEG-1 codecs, so a new kind needs its own branch here.
  const std::string codecs =
      kind == "avi" ? "-c:v mpeg4 -c:a pcm_s16le" : "-c:v mpeg1video -c:a mp2 -f mpeg";
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=red:size=64x48:rate=25:"
      "duration=0.5 -f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.5 " +
      codecs + " '" + path + "'";
  // An empty path means that ffmpeg failed; callers assert on it before playing anything.
  if (std::system(command.c_str()) != 0) return "";
  return path;
}

// Compares the 5, 6 and 5 bit channels with some slack, since the video codecs are lossy. Pure
// red, 0xF800, splits into 31, 0, 0; red may fall to 28 and still pass.
bool Reddish(uint16_t pixel) {
  const int red = pixel >> 11, green = (pixel >> 5) & 63, blue = pixel & 31;
  return red >= 28 && green <= 8 && blue <= 4;
}

class Movie : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the drawing object is not started in that case.
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    draw_.SetFrameRate(60);
    draw_.SetScreenMode(TScreenMode::smWindow);
    draw_.Start();
    draw_.Board().FillRect(TRect{0, 0, 320, 240}, 0, 0, 255);
  }

  test::TempFolder dir_;
  // Declared before draw_, so it is destroyed after it.
  THeadlessBackend backend_;
  TVellumDraw draw_;
};

TEST_F(Movie, PlaysPictureAndSoundIntoTheMovieRectangle) {
  for (const std::string kind : {"avi", "mpg"}) {
    const std::string path = MakeMovie(dir_, kind);
    ASSERT_FALSE(path.empty()) << kind;
    // Half a second of movie should hold the call for about 500 ms. At 25 pictures a second that
    // is about 13 pictures, so asking for 10 presents leaves room for a few dropped ones.
    const int64_t before = ClockMicros();
    const int presents = backend_.HeadlessVideo().Presents();
    draw_.PlayMovie(path, 100, 50, 64, 48);
    const int64_t took = ClockMicros() - before;
    EXPECT_GE(took, 480'000) << kind;
    EXPECT_LE(took, 700'000) << kind;
    EXPECT_GE(backend_.HeadlessVideo().Presents() - presents, 10) << kind;

    const THeadlessVideo& video = backend_.HeadlessVideo();
    // The layers of the last present are still there after PlayMovie returns: the board at 0 and
    // the movie above it at 1. Its rectangle ends at 100 + 64 = 164 and 50 + 48 = 98.
    ASSERT_EQ(video.Layers().size(), 2u) << kind;
    EXPECT_EQ(video.Layers()[1].Dest, (TRect{100, 50, 164, 98})) << kind;
    EXPECT_TRUE(Reddish(video.Pixel(130, 70))) << kind << " " << video.Pixel(130, 70);
    // The columns just outside the movie still show the board. Column 164 counts as outside
    // because the right edge is exclusive.
    EXPECT_EQ(video.Pixel(99, 70), kBoardBlue) << kind;
    EXPECT_EQ(video.Pixel(164, 70), kBoardBlue) << kind;

    // The sound, at 44100 Hz, about half a second of a clearly audible tone.
    const THeadlessMovieAudio& audio = backend_.HeadlessMovieAudio();
    // This is a count of frames, not the source's sample rate: 0.5 s * 44100 = 22050 after
    // resampling. The tolerance allows for codec padding.
    EXPECT_NEAR(static_cast<double>(audio.QueuedFrames()), 22050.0, 2500.0) << kind;
    EXPECT_GT(audio.PeakSample(), 2000) << kind;
    EXPECT_FALSE(audio.IsOpen()) << kind;

    EXPECT_FALSE(draw_.MoviePlaying());
    EXPECT_EQ(draw_.MovieRect(), TRect{});
    // The schedule base has been moved up to the present moment, so the time spent in the movie
    // does not count as lateness.
    EXPECT_EQ(draw_.ScheduleBase(), draw_.ElapsedMs());
    // The movie layer goes away with the next present, not when PlayMovie returns.
    draw_.Present();
    EXPECT_EQ(backend_.HeadlessVideo().Layers().size(), 1u);
  }
}

TEST_F(Movie, TheDoubledDisplayDoublesPositionAndSize) {
  const std::string path = MakeMovie(dir_, "avi");
  ASSERT_FALSE(path.empty());
  draw_.SetScreenZoom(true);
  draw_.PlayMovie(path, 100, 50, 64, 48);
  const THeadlessVideo& video = backend_.HeadlessVideo();
  ASSERT_EQ(video.Layers().size(), 2u);
  // Both corners double: left 200, top 100, right 200 + 128 = 328, bottom 100 + 96 = 196. The
  // pixel checked below lies inside this rectangle but outside the undoubled one.
  EXPECT_EQ(video.Layers()[1].Dest, (TRect{200, 100, 328, 196}));
  EXPECT_EQ(video.Layers()[1].Width, 128);
  EXPECT_TRUE(Reddish(video.Pixel(260, 150)));
}

TEST_F(Movie, FilesThatCannotBePlayedAreDirectShowErrors) {
  const std::string garbage = dir_.Write("garbage.avi", std::string(4096, 'x')).string();
  const std::string empty = dir_.Write("empty.mpg", std::string()).string();
  const std::pair<std::string, const char*> cases[] = {
      {(dir_.Path() / "missing.avi").string(), "DirectShow Error\r(MEDIA_E_FILE_NOT_FOUND)"},
      {garbage, "DirectShow Error\r(MEDIA_E_UNKNOWN_FORMAT)"},
      {empty, "DirectShow Error\r(MEDIA_E_UNKNOWN_FORMAT)"},
  };
  for (const auto& [path, message] : cases) {
    try {
      draw_.PlayMovie(path, 0, 0, 320, 240);
      ADD_FAILURE() << path;
    } catch (const EDirectShowError& e) {
      EXPECT_STREQ(e.what(), message) << path;
    }
    // A failed open must leave no movie state behind, or the next case would start from a
    // half-open player.
    EXPECT_FALSE(draw_.MoviePlaying());
    EXPECT_EQ(draw_.MovieRect(), TRect{});
    EXPECT_FALSE(backend_.HeadlessMovieAudio().IsOpen());
  }
}

TEST_F(Movie, APictureCodecWeLackFailsThatMovieOnly) {
  const std::string path = MakeMovie(dir_, "avi");
  ASSERT_FALSE(path.empty());
  // The same movie with its picture codec renamed to one nobody knows.
  TMemoryStream bytes;
  bytes.LoadFromFile(path);
  std::string data(bytes.Bytes().begin(), bytes.Bytes().end());
  // The replacement has the same length as the original code, so the sizes and offsets stored in
  // the AVI stay valid and only the codec lookup can fail.
  for (size_t at = data.find("FMP4"); at != std::string::npos; at = data.find("FMP4", at))
    data.replace(at, 4, "QQQQ");
  const std::string unknown = dir_.Write("unknown.avi", data).string();
  try {
    draw_.PlayMovie(unknown, 0, 0, 320, 240);
    ADD_FAILURE();
  } catch (const EDirectShowError& e) {
    EXPECT_STREQ(e.what(), "DirectShow Error\r(MEDIA_E_NO_DECODER)");
  }
  // The intact movie plays on the same drawing object, which shows that the failure did not stick.
  EXPECT_NO_THROW(draw_.PlayMovie(path, 0, 0, 320, 240));
}

TEST_F(Movie, ASoundTrackWithoutOutputPlaysSilent) {
  const std::string path = MakeMovie(dir_, "avi");
  ASSERT_FALSE(path.empty());
  backend_.HeadlessMovieAudio().Available = false;
  const int64_t before = ClockMicros();
  draw_.PlayMovie(path, 0, 0, 320, 240);
  // Without a sound device the pictures must still be paced by time instead of being shown all at
  // once.
  EXPECT_GE(ClockMicros() - before, 480'000);
  EXPECT_TRUE(Reddish(backend_.HeadlessVideo().Pixel(160, 120)));
}

TEST_F(Movie, AnInactiveApplicationPausesTheMovie) {
  const std::string path = MakeMovie(dir_, "avi");
  ASSERT_FALSE(path.empty());
  // Main-thread timers repeat: each one here stops itself after its first run.
  int off = 0, check = 0, on = 0;
  bool paused_seen = false;
  // The callbacks capture the timer ids by reference, because each id is assigned only after
  // SetMainThreadTimer returns.
  off = SetMainThreadTimer(200, [&] {
    KillMainThreadTimer(off);
    backend_.SetActive(false);
  });
  check = SetMainThreadTimer(700, [&] {
    KillMainThreadTimer(check);
    paused_seen = backend_.HeadlessMovieAudio().Paused();
  });
  on = SetMainThreadTimer(1200, [&] {
    KillMainThreadTimer(on);
    backend_.SetActive(true);
  });
  const int64_t before = ClockMicros();
  draw_.PlayMovie(path, 0, 0, 320, 240);
  EXPECT_TRUE(paused_seen);
  // The application is inactive from 200 to 1200 ms. That second is added to the half-second
  // movie, about 1500 ms in all, with 50 ms of slack.
  EXPECT_GE(ClockMicros() - before, 1'450'000);
}

TEST_F(Movie, F12DuringAMovieEndsItAndResets) {
  const std::string path = MakeMovie(dir_, "avi");
  ASSERT_FALSE(path.empty());
  bool reset = false;
  // The movie is started from OnMain, which Idle runs. F12 then makes PlayMovie throw
  // EVellumDrawReset, so the flag stays false if the movie merely plays to its end.
  draw_.OnMain = [&] {
    int timer = 0;
    timer = SetMainThreadTimer(100, [&] {
      KillMainThreadTimer(timer);
      backend_.PressKey(TKey::F12);
    });
    try {
      draw_.PlayMovie(path, 0, 0, 320, 240);
    } catch (const EVellumDrawReset&) {
      reset = true;
    }
    draw_.OnMain = nullptr;
  };
  const int64_t before = ClockMicros();
  draw_.Idle();
  EXPECT_TRUE(reset);
  // Well under the movie's 500 ms, so the key press at 100 ms really cut it short.
  EXPECT_LT(ClockMicros() - before, 300'000);
  EXPECT_FALSE(draw_.MoviePlaying());
  EXPECT_FALSE(backend_.HeadlessMovieAudio().IsOpen());
}

TEST(MovieDecoder, ReportsStreamsAndSizes) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  test::TempFolder dir;
  const std::string path = MakeMovie(dir, "mpg");
  ASSERT_FALSE(path.empty());
  TMovieDecoder decoder;
  ASSERT_EQ(decoder.Open(path), kDeviceOk);
  EXPECT_TRUE(decoder.HasVideo());
  EXPECT_TRUE(decoder.HasAudio());
  EXPECT_EQ(decoder.VideoWidth(), 64);
  EXPECT_EQ(decoder.VideoHeight(), 48);
  int pictures = 0;
  // Starts below zero so that a first picture at time 0 counts as later.
  int64_t last = -1;
  std::vector<uint16_t> pixels;
  for (auto item = decoder.Next(); item != TMovieDecoder::TItem::End; item = decoder.Next()) {
    if (item != TMovieDecoder::TItem::Video) continue;
    ++pictures;
    EXPECT_GT(decoder.VideoTime(), last);
    last = decoder.VideoTime();
    // Scales the current picture to the size asked for, one 16-bit value per pixel: 8 * 6 = 48.
    EXPECT_EQ(decoder.ConvertVideo(8, 6, pixels), kDeviceOk);
    EXPECT_EQ(pixels.size(), 48u);
  }
  EXPECT_EQ(pictures, 13);  // 0.5 s at 25 pictures a second
  EXPECT_EQ(decoder.FrameMicros(), 40'000);
  // A width of zero and one of 5000 are both refused with an error code, even after the last
  // picture.
  EXPECT_EQ(decoder.ConvertVideo(0, 6, pixels), kMediaInvalidSize);
  EXPECT_EQ(decoder.ConvertVideo(5000, 6, pixels), kMediaInvalidSize);
  // The end is lasting: asking again still gives End.
  EXPECT_EQ(decoder.Next(), TMovieDecoder::TItem::End);
}

}  // namespace
}  // namespace tessel
