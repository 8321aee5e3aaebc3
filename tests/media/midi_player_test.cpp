#include "media/sound/midi_player.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/headless/virtual_clock.h"
#include "platform/main_thread.h"
#include "tests/media/midi_test_tools.h"
#include "tests/platform/audio_tools.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

struct TSent {
  int64_t Ms;        // relative to the clock's start
  uint32_t Message;  // channel message, 0 for a long one
  std::vector<uint8_t> Long;
};

// Records what the player sends, with the virtual time it was sent at.
class TRecorder : public TMidiOut {
 public:
  explicit TRecorder(std::vector<TSent>& log) : log_(log) {}
  void SendShort(uint32_t message, int64_t micros) override {
    log_.push_back({micros / 1000, message, {}});
  }
  void SendLong(const uint8_t* data, size_t size, int64_t micros) override {
    log_.push_back({micros / 1000, 0, std::vector<uint8_t>(data, data + size)});
  }
  void Reset(int64_t micros) override { log_.push_back({micros / 1000, 0xFF, {}}); }

 private:
  std::vector<TSent>& log_;
};

class MidiPlayer : public ::testing::Test {
 protected:
  MidiPlayer() : player_(std::make_unique<TRecorder>(log_)) {}
  ~MidiPlayer() override { ClearMainThreadService(); }

  // Loads a song written from `bytes`.
  void Load(const std::vector<uint8_t>& bytes) {
    player_.LoadFromFile(dir_.Write("song.mid", bytes).string());
  }
  // Lets `ms` milliseconds pass a millisecond at a time, the main thread serving its queue
  // after each, as the frame loop does while it waits.
  void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      clock_.Clock().Advance(1000);
      RunMainThreadQueue();
    }
  }
  int64_t Now() const { return ClockMicros() / 1000; }
  // Channel messages with `status` (any channel when the low nibble is 0), from index `from`.
  std::vector<TSent> Find(uint32_t mask, uint32_t value, size_t from = 0) const {
    std::vector<TSent> out;
    for (size_t i = from; i < log_.size(); ++i)
      if (log_[i].Message != 0 && (log_[i].Message & mask) == value) out.push_back(log_[i]);
    return out;
  }

  TVirtualClockScope clock_{0};
  test::TempFolder dir_;
  std::vector<TSent> log_;
  TMidiPlayer player_;
};

TEST(MidiPlayerStep, ComputeStepPicksTheFirstLeastRemainder) {
  const struct {
    uint32_t tempo, speed, step;
  } cases[] = {
      {500000, 100, 500000},      // d = 8, q = 62500
      {500000, 200, 250000},      // d = 4
      {500000, 150, 333333},      // S = 333333 = 7 * 47619
      {8388607, 100, 8388480},    // only d = 128 fits: q = 65535, remainder 127 lost
      {16777215, 1, 1677720576},  // beyond every d: q = S / 1024, d = 1024
      {0, 100, 1},                // a tempo of 0 still steps
      {50, 10000, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TMidiPlayer::ComputeStep(c.tempo, c.speed), c.step) << c.tempo << "/" << c.speed;
}

TEST_F(MidiPlayer, AdvanceTicksKeepsTheRemainder) {
  Load(test::Smf(480, {"00 90 3C 64  83 60 80 3C 00"}));
  player_.Play();
  const struct { uint32_t position, remainder; } steps[] = {{0, 480000}, {1, 460000}, {2, 440000}};
  for (const auto& s : steps) {
    player_.AdvanceTicks();
    EXPECT_EQ(player_.SongPosition(), s.position);
    EXPECT_EQ(player_.Remainder(), s.remainder);
  }
}

TEST_F(MidiPlayer, StartUpScheduleResetsThenSetsUpTheChannels) {
  Load(test::Smf(96, {"00 90 3C 64  60 80 3C 00"}));
  const size_t loaded = log_.size();
  EXPECT_EQ(Find(0xFFF0, 0x79B0).size(), 16u);  // reset all controllers on load
  const int64_t start = Now();
  player_.Play();
  Run(200);
  std::vector<TSent> sent(log_.begin() + static_cast<std::ptrdiff_t>(loaded), log_.end());
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].Long, GeneralMidiOn);
  EXPECT_EQ(sent[0].Ms - start, 50);
  std::map<int64_t, int> perMs;  // how many messages went out at each time
  for (const auto& s : sent) ++perMs[s.Ms - start];
  // Bend range (4 controllers on 16 channels), volumes, pans, then the song.
  EXPECT_EQ(perMs[100], 64);
  EXPECT_EQ(perMs[120], 16);
  EXPECT_EQ(perMs[130], 16);
  EXPECT_EQ(Find(0xFFFFF0, 0x0265B0 & 0xFFFFF0).size(), 0u);
  EXPECT_EQ(sent[1].Message, 0x0065B0u);  // RPN coarse 0
  EXPECT_EQ(sent[2].Message, 0x0064B0u);  // RPN fine 0
  EXPECT_EQ(sent[3].Message, 0x0206B0u);  // data entry: 2 semitones
  EXPECT_EQ(sent[4].Message, 0x0026B0u);
  EXPECT_EQ(Find(0xFFFFF0, 0x6407B0, loaded).size(), 16u);  // volume 100
  EXPECT_EQ(Find(0xFFFFF0, 0x400AB0, loaded).size(), 16u);  // pan 64
  const auto notes = Find(0xF0, 0x90, loaded);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].Ms - start, 140);  // the first note starts the song
}

TEST_F(MidiPlayer, SongStartsHalfABeatBeforeItsFirstSound) {
  const struct {
    const char* track;
    uint32_t position;
  } cases[] = {{"64 90 3C 64", 0},
               {"87 68 90 3C 64", 760},
               {"87 68 B0 6F 00  00 90 3C 64", 760},
               {"00 C0 01  87 68 F0 01 F7", 760}};
  for (const auto& c : cases) {
    Load(test::Smf(480, {c.track}));
    player_.Play();
    EXPECT_EQ(player_.SongPosition(), c.position) << c.track;
  }
}

TEST_F(MidiPlayer, ControllersPassThroughVolumeAndPanpot) {
  Load(test::Smf(96, {"00 B0 07 64  00 B1 0A 40  00 B2 07 7F  00 B3 0A 7F  00 90 3C 64"}));
  const struct {
    int32_t volume, panpot;
    uint32_t vol0, pan1, vol2, pan3;
  } cases[] = {{50, 50, 50, 64, 63, 127},
               {100, 0, 100, 0, 127, 27},
               {0, 100, 0, 127, 0, 127},
               {150, -5, 100, 0, 127, 27}};
  for (const auto& c : cases) {
    const size_t from = log_.size();
    player_.Play();
    Run(130);
    player_.SetVolume(c.volume);
    player_.SetPanpot(c.panpot);
    const size_t song = log_.size();
    Run(20);
    EXPECT_EQ(Find(0xFFFF, 0x07B0, song)[0].Message >> 16, c.vol0) << c.volume;
    EXPECT_EQ(Find(0xFFFF, 0x0AB1, song)[0].Message >> 16, c.pan1) << c.panpot;
    EXPECT_EQ(Find(0xFFFF, 0x07B2, song)[0].Message >> 16, c.vol2) << c.volume;
    EXPECT_EQ(Find(0xFFFF, 0x0AB3, song)[0].Message >> 16, c.pan3) << c.panpot;
    EXPECT_GT(song, from);
  }
}

TEST_F(MidiPlayer, FadesMoveTheLevelAndResendVolumes) {
  Load(test::Smf(96, {"00 90 3C 64  8F 00 80 3C 00"}));
  player_.Play();
  Run(150);
  player_.FadeOut(0);  // at once: level 0 without waiting for the next volume step
  EXPECT_EQ(player_.FadeLevel(), 0);
  EXPECT_EQ(log_.back().Message, 0x00070Fu | 0xB0u);
  player_.FadeIn(1000);
  EXPECT_EQ(player_.FadeLevel(), 0);
  Run(500);
  EXPECT_NEAR(player_.FadeLevel(), 50, 10);  // resent at most every 100 ms
  Run(600);
  EXPECT_EQ(player_.FadeLevel(), 100);
  player_.FadeOut(400);
  Run(200);
  EXPECT_NEAR(player_.FadeLevel(), 50, 25);
  Run(300);
  EXPECT_EQ(player_.FadeLevel(), 0);
}

TEST_F(MidiPlayer, SongWithoutMarkerLoopsToItsStart) {
  Load(test::Smf(96, {"00 90 3C 64  60 80 3C 00"}));  // one beat: 500 ms at the default tempo
  player_.Play();
  Run(140 + 450);
  EXPECT_FALSE(player_.Looped());
  Run(100);
  EXPECT_TRUE(player_.Looped());
  EXPECT_TRUE(player_.Playing());
  Run(600);
  EXPECT_EQ(Find(0xF0, 0x90).size(), 3u);  // the note came again, and again
  player_.Stop();
  EXPECT_FALSE(player_.Playing());
  EXPECT_FALSE(player_.Looped());
  EXPECT_EQ(Find(0xFFFFF0, 0x0040B0).size(), 16u);  // sustain off
  EXPECT_EQ(Find(0xFFFFF0, 0x007BB0).size(), 16u);  // all notes off
}

TEST_F(MidiPlayer, MarkerAtTheEndRestsThere) {
  Load(test::Smf(96, {"00 90 3C 64  60 80 3C 00  00 B0 6F 00"}));
  player_.Play();
  Run(140 + 600);
  EXPECT_TRUE(player_.Looped());
  EXPECT_TRUE(player_.Playing());
  const size_t after = log_.size();
  Run(1000);
  EXPECT_EQ(log_.size(), after);  // nothing more is sent
}

TEST_F(MidiPlayer, MarkerLoopsBackToItsTick) {
  // Note at 0, marker and a note at one beat, end at two beats.
  Load(test::Smf(96, {"00 90 3C 64  60 B0 6F 00  00 90 3E 64  60 80 3E 00"}));
  player_.Play();
  Run(140 + 1000 + 200);  // the loop (one beat) has come round once
  // 3C once; 3E at one beat and again at the loop.
  EXPECT_EQ(Find(0xFFFF, 0x3C90).size(), 1u);
  EXPECT_EQ(Find(0xFFFF, 0x3E90).size(), 2u);
  EXPECT_TRUE(player_.Looped());
}

TEST_F(MidiPlayer, ExclusiveMessagesGoThroughTheMainThreadInOrder) {
  Load(test::Smf(96, {"00 90 3C 64  0C F0 03 43 10 F7  00 90 3E 64"}));
  player_.Play();
  Run(140);
  const size_t before = log_.size();
  // The sequencer hands the message over and waits; nothing follows until it is sent.
  for (int i = 0; i < 80; ++i) clock_.Clock().Advance(1000);
  EXPECT_EQ(Find(0xFFFF, 0x3E90, before).size(), 0u);
  RunMainThreadQueue();
  ASSERT_GT(log_.size(), before);
  EXPECT_EQ(log_[log_.size() - 1].Long, test::Hex("F0 43 10 F7"));
  Run(5);
  EXPECT_EQ(Find(0xFFFF, 0x3E90, before).size(), 1u);
}

TEST_F(MidiPlayer, EventsComeOutAtTheTimesOfTheTempoMap) {
  // Quarter notes at 96 per beat: 120 bpm for two beats, 60 bpm for two, then 240 bpm.
  Load(test::Smf(
      96, {"00 FF 51 03 07 A1 20  00 90 3C 64  60 90 3D 64  60 FF 51 03 0F 42 40  00 90 3E 64"
           "  60 90 3F 64  60 FF 51 03 03 D0 90  00 90 40 64  60 90 41 64  60 90 42 64"}));
  player_.Play();
  Run(140 + 5200);
  const auto notes = Find(0xF0, 0x90);
  ASSERT_GE(notes.size(), 7u);
  const int64_t expected[] = {0, 500, 1000, 2000, 3000, 3250, 3500};
  for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(notes[i].Ms - notes[0].Ms, expected[i], 2) << i;
}

TEST_F(MidiPlayer, SpeedChangesTheStepOnTheMainThread) {
  Load(test::Smf(96, {"00 90 3C 64"}));
  player_.Play();
  player_.SetSpeed(200);
  EXPECT_EQ(player_.Step(), 500000u);
  RunMainThreadQueue();
  EXPECT_EQ(player_.Step(), 250000u);
  player_.SetSpeed(0);  // clamped to 1
  RunMainThreadQueue();
  EXPECT_EQ(player_.Step(), TMidiPlayer::ComputeStep(500000, 1));
}

TEST_F(MidiPlayer, OddDivisionsPlayAtASaneRate) {
  const struct {
    uint32_t division;
    const char* track;
    int64_t ms;
  } cases[] = {{0, "00 90 3C 64  60 90 3E 64", 500},           // 0 counts as 96 per beat
               {0xE728, "00 90 3C 64  87 68 90 3E 64", 1000},  // 25 fps x 40: 1000 ticks a second
               {0, "00 FF 51 03 00 00 00  00 90 3C 64  60 90 3E 64", 0}};  // tempo 0: at once
  for (const auto& c : cases) {
    Load(test::Smf(c.division, {c.track}));
    const size_t from = log_.size();
    player_.Play();
    Run(140 + 1200);
    const auto notes = Find(0xF0, 0x90, from);
    ASSERT_GE(notes.size(), 2u) << c.track;
    EXPECT_NEAR(notes[1].Ms - notes[0].Ms, c.ms, 2) << c.track;
  }
}

TEST_F(MidiPlayer, FailedLoadLeavesNothingToPlay) {
  Load(test::Smf(96, {"00 90 3C 64"}));
  EXPECT_EQ(player_.EventCount(), 1u);
  EXPECT_THROW(Load(test::Smf(96, {"00 3C 64"})), EInvalidMidiFile);
  EXPECT_EQ(player_.EventCount(), 0u);
  EXPECT_EQ(player_.FileName(), "");
  player_.Play();
  EXPECT_FALSE(player_.Playing());
}

TEST_F(MidiPlayer, RealFileFromAnOutsideToolFollowsItsTempoMap) {
  if (!test::HaveTool("abc2midi")) GTEST_SKIP() << "abc2midi is not installed";
  const auto abc = dir_.Write(
      "tune.abc",
      std::string("X:1\nT:t\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\nC D E F|[Q:1/4=60] G A B c|\n"));
  const std::string mid = (dir_.Path() / "tune.mid").string();
  ASSERT_TRUE(test::RunQuiet("abc2midi " + abc.string() + " -o " + mid));
  player_.LoadFromFile(mid);
  // The times the file's own tempo map gives each note-on, in ms from the first.
  const TMidiSong song = LoadMidiSong(mid);
  std::vector<int64_t> expected;
  uint32_t tempo = DefaultMidiTempo, lastTick = 0;
  double us = 0;
  for (const auto& e : song.Events) {
    us += static_cast<double>(e.Tick - lastTick) * tempo / song.Division;
    lastTick = e.Tick;
    if (e.Kind == TMidiEventKind::Tempo) tempo = e.Tempo;
    if (e.Kind == TMidiEventKind::Channel && (e.Status() & 0xF0) == 0x90 && e.Data2() > 0)
      expected.push_back(static_cast<int64_t>(us / 1000));
  }
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_EQ(expected[4] - expected[0], 2000);
  player_.Play();
  Run(140 + 7000);
  std::vector<int64_t> got;
  for (const auto& s : Find(0xF0, 0x90))
    if ((s.Message >> 16) > 0) got.push_back(s.Ms);
  ASSERT_GE(got.size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(got[i] - got[0], expected[i] - expected[0], 2) << i;
}

// A real sequencer thread against the real clock, while the main thread keeps loading and
// starting songs: nothing it reads may be freed under it.
TEST(MidiPlayerThread, LoadingWhileTheSequencerRunsIsSafe) {
  test::TempFolder dir;
  std::vector<TSent> log;
  std::string body = "00 B0 6F 00";
  for (int i = 0; i < 200; ++i) body += " 00 90 3C 64 00 80 3C 00";
  const auto a = dir.Write("a.mid", test::Smf(96, {body})).string();
  const auto b = dir.Write("b.mid", test::Smf(96, {"00 90 3E 64 01 80 3E 00"})).string();
  {
    std::mutex logMutex;
    class TLocked : public TMidiOut {
     public:
      TLocked(std::vector<TSent>& log, std::mutex& m) : log_(log), m_(m) {}
      void SendShort(uint32_t message, int64_t t) override {
        std::lock_guard lock(m_);
        log_.push_back({t, message, {}});
      }
      void SendLong(const uint8_t*, size_t, int64_t) override {}
      void Reset(int64_t) override {}

     private:
      std::vector<TSent>& log_;
      std::mutex& m_;
    };
    TMidiPlayer player(std::make_unique<TLocked>(log, logMutex));
    const int64_t end = ClockMicros() + 300000;
    for (int i = 0; ClockMicros() < end; ++i) {
      player.LoadFromFile(i % 2 ? a : b);
      player.Play();
      RunMainThreadQueue();
      ClockSleepMicros(2000);
    }
  }
  ClearMainThreadService();
  EXPECT_FALSE(log.empty());
}

}  // namespace
}  // namespace tessel
