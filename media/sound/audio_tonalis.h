#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "media/sound/midi_player.h"
#include "media/sound/mp3_player.h"
#include "media/sound/wave_player.h"

namespace tessel {

// The sound front end: one MIDI player, one wave player (its music buffer plays wave music,
// its sixteen sound buffers are the sound slots) and one MP3 player. Music is one file at a
// time, played by whichever player its content calls for; sound effects play from the
// slots, some of which can be reserved for the sounds used most. No operation raises: every
// failure is a false result, so a missing or broken file is silent.
class TAudioTonalis {
 public:
  static constexpr int SoundSlots = 16;

  // Makes the MP3 player; a failure leaves the front end without MP3 support.
  TAudioTonalis();
  // Frees the MP3 player, then the MIDI player, then the wave player.
  ~TAudioTonalis();
  TAudioTonalis(const TAudioTonalis&) = delete;
  TAudioTonalis& operator=(const TAudioTonalis&) = delete;

  // Opens the MIDI player (true when it is or was opened).
  bool InitMidi();
  // Opens the wave player with its sixteen sound slots.
  bool InitWave();
  bool TermMidi();
  // Frees the wave player: every slot is emptied and loses its reservation.
  bool TermWave();

  // Stops the music, then plays `fileName` (as a full path) looping: a standard MIDI file on
  // the MIDI player, a RIFF file as wave music, a name ending in ".mp3" on the MP3 player.
  bool PlayMusic(const std::string& fileName);
  bool StopMusic();
  bool FadeInMusic(int32_t ms);
  bool FadeOutMusic(int32_t ms);
  bool SetMusicVolume(int32_t volume);
  bool SetMusicSpeed(int32_t percent);
  bool SetMusicPanpot(int32_t balance);
  bool GetMusicPlaying();
  bool GetMusicLooping();
  // The MIDI song position in ticks while a song plays; else whole seconds of the wave or MP3
  // music; 0 without music.
  int32_t GetMidiTick();

  // Plays a sound once from the slot that holds it, or from a slot picked for it.
  bool PlaySoundEx(const std::string& fileName, int32_t volume, int32_t tempo, int32_t balance);
  // Stops every slot.
  bool StopSound();
  // Keeps a file loaded in a reserved slot (the slot already holding it, when there is one).
  bool ReserveSound(const std::string& fileName);
  // Ends the reservation of a file.
  bool CancelSound(const std::string& fileName);

  // The lowest slot holding `path` (exact comparison), or -1.
  int FindSoundSlot(const std::string& path);
  // The lowest reserved slot holding `path`, or -1.
  int FindReservedSlot(const std::string& path);
  // The lowest slot neither reserved nor playing; with none, the one after the last slot
  // handed out. -1 without a wave player.
  int PickSoundSlot();

  TMidiPlayer* MidiPlayer() { return midi_.get(); }
  TWavePlayer* WavePlayer() { return wave_.get(); }
  TMP3Player* MP3Player() { return mp3_.get(); }
  bool Reserved(int slot) const { return slot >= 0 && slot < SoundSlots && reserved_[slot]; }
  int LastSlot() const { return last_slot_; }

  // A position in whole seconds, truncated; 0 for NaN, infinities and values beyond 32 bits.
  static int32_t WholeSeconds(double seconds);
  // The full path the front end uses for a file name.
  static std::string ExpandFileName(const std::string& fileName);

 private:
  std::unique_ptr<TMidiPlayer> midi_;
  std::unique_ptr<TWavePlayer> wave_;
  std::unique_ptr<TMP3Player> mp3_;
  std::array<bool, SoundSlots> reserved_{};
  int last_slot_ = 0;
};

// The one front end, made by TonalisCreate and freed by TonalisRelease.
extern std::unique_ptr<TAudioTonalis> MainAudio;

}  // namespace tessel
