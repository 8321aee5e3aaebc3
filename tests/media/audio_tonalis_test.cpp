/*
 * Drives the audio front end's calls against a headless device and a virtual clock, then looks
 * through MainAudio at the players, mixer and sound slots to see what each call did. The usual
 * order is TonalisCreate, then MIDI and wave output, which Open performs. Media files are
 * generated into a temporary folder, so their contents, lengths and names are known. In these
 * tests time moves only when Run advances it, so many sounds can start at one instant and finish
 * on demand. The last test needs no fixture and checks a single conversion.
 */
#include "media/sound/audio_tonalis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "media/sound/tonalis.h"
#include "platform/audio/midi_synth.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/virtual_clock.h"
#include "platform/main_thread.h"
#include "tests/media/midi_test_tools.h"
#include "tests/platform/audio_tools.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

class Tonalis : public ::testing::Test {
 protected:
  void SetUp() override { UseHeadlessAudio(11025, 2); }
  // Releases the front end while the headless device factory and the main-thread service are still
  // in place, and only then removes them. A test that has already released it does no harm, since
  // a second TonalisRelease merely returns TonalisFalse.
  void TearDown() override {
    TonalisRelease();
    SetAudioDeviceFactory(nullptr);
    ClearMainThreadService();
  }
  // Every 16-bit sample is 0x1010, so the file is not silent. It is mono at 8000 Hz, so the
  // default 4000 frames last 0.5 s; tests that wait for sounds to finish depend on that length.
  std::string Wave(const std::string& name, size_t frames = 4000) {
    std::vector<uint8_t> data(frames * 2, 0x10);
    return dir_.Write(name, test::PcmWave(1, 8000, 16, data)).string();
  }
  // A single note: key 0x3C starts at delta 0 and ends 0x60 = 96 ticks later, one quarter note at
  // a division of 96.
  std::string Midi(const std::string& name) {
    return dir_.Write(name, test::Smf(96, {"00 90 3C 64  60 80 3C 00"})).string();
  }
  // A failed ASSERT leaves only this helper, so the calling test still runs on. Passing false
  // skips the MIDI player, which keeps a test independent of an installed SoundFont.
  void Open(bool midi = true) {
    ASSERT_EQ(TonalisCreate(), TonalisTrue);
    if (midi) {
      ASSERT_EQ(TonalisInitMidi(), TonalisTrue);
    }
    ASSERT_EQ(TonalisInitWave(), TonalisTrue);
  }
  // The clock counts microseconds, so each pass is one millisecond. Draining the queue after every
  // step runs queued main-thread work near its due time instead of in one lump at the end.
  void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      clock_.Clock().Advance(1000);
      RunMainThreadQueue();
    }
  }
  bool HaveSynth() const { return !FindSoundFont().empty(); }
  // Slots are looked up by expanded file name, so a test has to expand its path the same way
  // before asking for a slot.
  std::string Full(const std::string& path) const { return TAudioTonalis::ExpandFileName(path); }

  TVirtualClockScope clock_{0};
  test::TempFolder dir_;
};

TEST_F(Tonalis, EveryCallIsFalseWithoutTheFrontEnd) {
  const std::string f = Wave("a.wav");
  // A braced list is evaluated from left to right, so the calls run in the written order. The file
  // exists, so a zero from the play and reserve calls cannot be blamed on a missing file.
  const int32_t results[] = {TonalisRelease(),
                             TonalisInitMidi(),
                             TonalisInitWave(),
                             TonalisTermWave(),
                             TonalisPlayMusic(f.c_str()),
                             TonalisStopMusic(),
                             TonalisFadeInMusic(0),
                             TonalisFadeOutMusic(0),
                             TonalisSetMusicVolume(50),
                             TonalisSetMusicSpeed(100),
                             TonalisSetMusicPanpot(50),
                             TonalisGetMusicPlaying(),
                             TonalisGetMusicLooping(),
                             TonalisPlaySoundEx(f.c_str(), 100, 100, 50),
                             TonalisStopSound(),
                             TonalisReserveSound(f.c_str()),
                             TonalisCancelSound(f.c_str()),
                             TonalisGetMidiTick()};
  for (int32_t r : results) EXPECT_EQ(r, 0);
  EXPECT_EQ(TonalisCreate(), TonalisTrue);
  EXPECT_EQ(TonalisCreate(), TonalisFalse);
  // Stopping succeeds with no player open: only the front end itself has to exist.
  EXPECT_EQ(TonalisStopMusic(), TonalisTrue);
  EXPECT_EQ(TonalisRelease(), TonalisTrue);
  EXPECT_EQ(TonalisRelease(), TonalisFalse);
}

TEST_F(Tonalis, WithoutWaveOutputSoundsAreRefusedButHarmless) {
  ASSERT_EQ(TonalisCreate(), TonalisTrue);
  const std::string f = Wave("a.wav");
  EXPECT_EQ(TonalisPlaySoundEx(f.c_str(), 100, 100, 50), TonalisFalse);
  // Reserving and cancelling report success with no output open, whereas playing reports failure.
  EXPECT_EQ(TonalisReserveSound(f.c_str()), TonalisTrue);
  EXPECT_EQ(TonalisCancelSound(f.c_str()), TonalisTrue);
  EXPECT_EQ(TonalisStopSound(), TonalisTrue);
  EXPECT_EQ(MainAudio->FindSoundSlot(Full(f)), -1);
  EXPECT_EQ(MainAudio->PickSoundSlot(), -1);
  EXPECT_EQ(TonalisPlayMusic(f.c_str()), TonalisFalse);  // a RIFF file, but no wave player
  EXPECT_EQ(TonalisPlaySoundEx(nullptr, 100, 100, 50), TonalisFalse);
}

TEST_F(Tonalis, MusicPlayerIsChosenByContent) {
  // Open() also starts the MIDI player, so the test is skipped where no SoundFont can be found.
  if (!HaveSynth()) GTEST_SKIP() << "no SoundFont installed";
  Open();
  const std::string midiAsMp3 = Midi("midi.mp3");
  const std::string waveAsMid = dir_.Write("wave.mid", test::ReadBytes(Wave("w.wav"))).string();
  const std::string text = dir_.Write("notes.txt", std::string("just text")).string();
  // Three bytes, one short of the four-byte MThd tag that opens a MIDI file, so the content check
  // meets a file smaller than what it looks for.
  const std::string tiny = dir_.Write("tiny.mid", std::string("MTh")).string();
  EXPECT_EQ(TonalisPlayMusic(midiAsMp3.c_str()), TonalisTrue);
  EXPECT_TRUE(MainAudio->MidiPlayer()->Playing());
  // Starting the wave file must also silence the MIDI player, which was still playing from the
  // call before.
  EXPECT_EQ(TonalisPlayMusic(waveAsMid.c_str()), TonalisTrue);
  EXPECT_FALSE(MainAudio->MidiPlayer()->Playing());
  EXPECT_TRUE(MainAudio->WavePlayer()->MusicBuffer().IsPlaying());
  EXPECT_EQ(TonalisGetMusicPlaying(), TonalisTrue);
  for (const std::string& f : {text, tiny, (dir_.Path() / "missing.mid").string()}) {
    EXPECT_EQ(TonalisPlayMusic(f.c_str()), TonalisFalse) << f;
    EXPECT_EQ(TonalisGetMusicPlaying(), TonalisFalse) << f;  // and all music stopped
  }
  // A name ending in .MP3 whose content is neither goes to the MP3 player (which refuses it).
  const std::string fake =
      dir_.Write("fake.MP3", std::string("ID3 but not really an mp3 stream")).string();
  EXPECT_EQ(TonalisPlayMusic(fake.c_str()), TonalisFalse);
  if (test::HaveTool("sox") && test::HaveTool("lame")) {
    const std::string wav = (dir_.Path() / "m.wav").string(),
                      mp3 = (dir_.Path() / "song.MP3").string();
    ASSERT_TRUE(test::RunQuiet("sox -n -r 22050 -c 1 " + wav + " synth 0.4 sine 300"));
    ASSERT_TRUE(test::RunQuiet("lame --quiet " + wav + " " + mp3));
    EXPECT_EQ(TonalisPlayMusic(mp3.c_str()), TonalisTrue);
    EXPECT_TRUE(MainAudio->MP3Player()->Playing());
    EXPECT_EQ(TonalisFadeInMusic(0), TonalisTrue);
    // 600 ms runs past the end of the 0.4 s tone, so the song has started over by the time looping
    // is queried.
    Run(600);
    EXPECT_EQ(TonalisGetMusicLooping(), TonalisTrue);
    // The MIDI tick wins when both play.
    MainAudio->MidiPlayer()->LoadFromFile(midiAsMp3);
    // Started directly on the player, because TonalisPlayMusic would stop the MP3 and the two
    // would never play together.
    MainAudio->MidiPlayer()->Play();
    Run(300);
    EXPECT_EQ(TonalisGetMidiTick(), static_cast<int32_t>(MainAudio->MidiPlayer()->SongPosition()));
    // Guards the comparison above, which would also hold if both sides were zero.
    EXPECT_GT(TonalisGetMidiTick(), 0);
  }
}

TEST_F(Tonalis, MidiFileWithoutTheMidiPlayerIsRefused) {
  Open(false);
  EXPECT_EQ(TonalisPlayMusic(Midi("a.mid").c_str()), TonalisFalse);
  EXPECT_EQ(TonalisGetMidiTick(), 0);
}

TEST_F(Tonalis, SettingsReachEveryMusicPlayer) {
  Open(false);
  const std::string f = Wave("m.wav", 24000);  // 3 s
  ASSERT_EQ(TonalisPlayMusic(f.c_str()), TonalisTrue);
  TWaveBuffer& music = MainAudio->WavePlayer()->MusicBuffer();
  TMixer& mixer = MainAudio->WavePlayer()->Mixer();
  EXPECT_EQ(TonalisSetMusicVolume(50), TonalisTrue);
  EXPECT_EQ(TonalisSetMusicSpeed(50), TonalisTrue);
  EXPECT_EQ(TonalisSetMusicPanpot(0), TonalisTrue);
  // The settings must reach every instance of the music buffer, not just the sounding one. Speed
  // 50 halves the file's 8000 Hz to 4000.
  for (int i = 0; i < TWaveBuffer::InstanceCount; ++i) {
    EXPECT_EQ(mixer.Volume(music.Voice(i)), -1750);
    EXPECT_EQ(mixer.Frequency(music.Voice(i)), 4000u);
    EXPECT_EQ(mixer.Pan(music.Voice(i)), -3000);
  }
  // Back at full speed, 1500 ms of clock plays 1.5 s of music, which reads as 1. At speed 50 it
  // would be 0.75 s and read as 0.
  EXPECT_EQ(TonalisSetMusicSpeed(100), TonalisTrue);
  Run(1500);
  EXPECT_EQ(TonalisGetMidiTick(), 1);                 // whole seconds of wave music
  EXPECT_EQ(TonalisGetMusicLooping(), TonalisFalse);  // wave music never reports it
  EXPECT_EQ(TonalisFadeOutMusic(0), TonalisTrue);
  // A fade of length 0 takes effect at once, with no Run in between.
  EXPECT_EQ(mixer.Volume(music.Voice(0)), VolumeSilent);
  EXPECT_EQ(TonalisStopMusic(), TonalisTrue);
  EXPECT_EQ(TonalisGetMusicPlaying(), TonalisFalse);
}

TEST_F(Tonalis, SameSoundTwiceUsesItsSlotsNextInstance) {
  Open(false);
  const std::string f = Wave("hit.wav");
  EXPECT_EQ(TonalisPlaySoundEx(f.c_str(), 100, 100, 50), TonalisTrue);
  EXPECT_EQ(TonalisPlaySoundEx(f.c_str(), 100, 100, 50), TonalisTrue);
  const int slot = MainAudio->FindSoundSlot(Full(f));
  EXPECT_EQ(slot, 0);
  TWaveBuffer& b = MainAudio->WavePlayer()->GetSoundBuffer(slot);
  // The two plays used instances 0 and 1 of the one slot, so the next would be 2.
  EXPECT_EQ(b.NextInstance(), 2);
  EXPECT_EQ(MainAudio->FindSoundSlot(Full(Wave("other.wav"))), -1);
  EXPECT_EQ(TonalisPlaySoundEx((dir_.Path() / "missing.wav").string().c_str(), 100, 100, 50),
            TonalisFalse);
  EXPECT_EQ(TonalisStopSound(), TonalisTrue);
  EXPECT_FALSE(b.IsPlaying());
}

TEST_F(Tonalis, SlotsTakenInTurnWhenAllArePlayingOrReserved) {
  Open(false);
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(TonalisReserveSound(Wave('r' + std::to_string(i) + ".wav").c_str()), TonalisTrue);
  // The clock stands still here, so all twelve sounds are still playing when the loop ends. With
  // the four reservations they occupy slots 0 to 15.
  for (int i = 0; i < 12; ++i)
    ASSERT_EQ(TonalisPlaySoundEx(Wave('p' + std::to_string(i) + ".wav").c_str(), 100, 100, 50),
              TonalisTrue);
  EXPECT_EQ(MainAudio->LastSlot(), 15);
  // Every slot is reserved or playing: the next new sound goes to (last + 1) mod 16, even a
  // reserved slot, whose file it replaces.
  const std::string extra = Wave("extra.wav");
  EXPECT_EQ(TonalisPlaySoundEx(extra.c_str(), 100, 100, 50), TonalisTrue);
  EXPECT_EQ(MainAudio->FindSoundSlot(Full(extra)), 0);
  EXPECT_TRUE(MainAudio->Reserved(0));  // the flag stays with the slot
  EXPECT_EQ(MainAudio->FindSoundSlot(Full(dir_.Path() / "r0.wav")), -1);
  // The turn goes on from slot 0 to slot 1, which is reserved too.
  const std::string extra2 = Wave("extra2.wav");
  EXPECT_EQ(TonalisPlaySoundEx(extra2.c_str(), 100, 100, 50), TonalisTrue);
  EXPECT_EQ(MainAudio->FindSoundSlot(Full(extra2)), 1);
  Run(1000);  // everything has finished: the lowest free unreserved slot again
  // Slots 0 to 3 keep their reservations, so 4 is the lowest one open to a new sound.
  EXPECT_EQ(MainAudio->PickSoundSlot(), 4);
}

TEST_F(Tonalis, ReservationsReuseTheirSlotsAndCancelOnlyWhatWasReserved) {
  Open(false);
  const std::string cursor = Wave("cursor.wav"), other = Wave("other.wav");
  EXPECT_EQ(TonalisCancelSound(other.c_str()), TonalisTrue);  // never reserved: nothing changes
  EXPECT_EQ(TonalisReserveSound(cursor.c_str()), TonalisTrue);
  EXPECT_EQ(TonalisReserveSound(cursor.c_str()), TonalisTrue);
  EXPECT_EQ(MainAudio->FindReservedSlot(Full(cursor)), 0);
  EXPECT_FALSE(MainAudio->Reserved(1));  // reserving again took no second slot
  // A sound already loaded is reserved where it is.
  EXPECT_EQ(TonalisPlaySoundEx(other.c_str(), 100, 100, 50), TonalisTrue);
  EXPECT_EQ(TonalisReserveSound(other.c_str()), TonalisTrue);
  // The sound was loaded into slot 1 because slot 0 was reserved, and reserving it does not move
  // it.
  EXPECT_EQ(MainAudio->FindReservedSlot(Full(other)), 1);
  EXPECT_EQ(TonalisCancelSound(cursor.c_str()), TonalisTrue);
  EXPECT_FALSE(MainAudio->Reserved(0));
  EXPECT_TRUE(MainAudio->Reserved(1));
  EXPECT_EQ(TonalisReserveSound((dir_.Path() / "missing.wav").string().c_str()), TonalisFalse);
}

TEST_F(Tonalis, RepeatedResetsNeverFillTheSlots) {
  Open(false);
  const std::vector<std::string> menu = {Wave("c.wav"), Wave("d.wav"), Wave("x.wav"),
                                         Wave("b.wav")};
  // Ten rounds of four reservations make 40, far more than the 16 slots, so any leak between
  // rounds would make a later ASSERT or the final count fail. Odd rounds also close and reopen the
  // output, which must drop every reservation.
  for (int reset = 0; reset < 10; ++reset) {
    if (reset % 2) {  // a movie: the wave output closes and opens again
      EXPECT_EQ(TonalisTermWave(), TonalisTrue);
      for (int s = 0; s < TAudioTonalis::SoundSlots; ++s) EXPECT_FALSE(MainAudio->Reserved(s));
      EXPECT_EQ(TonalisInitWave(), TonalisTrue);
    }
    for (const auto& f : menu) ASSERT_EQ(TonalisReserveSound(f.c_str()), TonalisTrue);
  }
  int reserved = 0;
  for (int s = 0; s < TAudioTonalis::SoundSlots; ++s) reserved += MainAudio->Reserved(s);
  EXPECT_EQ(reserved, 4);
}

// 2.9 is cut to 2, not rounded. NaN, the infinities and 1e12 do not fit an int32_t, and casting
// them directly would be undefined behaviour, so the conversion has to catch them first.
TEST(TonalisTick, PositionsThatAreNotNumbersReadZero) {
  const struct {
    double seconds;
    int32_t whole;
  } cases[] = {{2.9, 2},
               {0.0, 0},
               {std::nan(""), 0},
               {std::numeric_limits<double>::infinity(), 0},
               {-std::numeric_limits<double>::infinity(), 0},
               {1e12, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(TAudioTonalis::WholeSeconds(c.seconds), c.whole) << c.seconds;
}

}  // namespace
}  // namespace tessel
