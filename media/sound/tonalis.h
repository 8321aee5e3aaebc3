#pragma once

#include <cstdint>

namespace tessel {

// The flat audio interface: plain functions over the one sound front end `MainAudio`.
// Every function but TonalisCreate returns false when there is no front end. None of them
// ever raises: a missing or broken music or sound file is simply silent.
//
// Boolean results are 32-bit: TonalisFalse (0) or TonalisTrue (-1, all bits set). File
// names are null-terminated byte strings (nullptr counts as an empty name).

constexpr int32_t TonalisFalse = 0;
constexpr int32_t TonalisTrue = -1;

// Creates `MainAudio`; false when it already exists.
int32_t TonalisCreate();
// Frees `MainAudio` (music and sounds stop); false when there is none.
int32_t TonalisRelease();
// Opens the MIDI output; true when it is (or already was) open.
int32_t TonalisInitMidi();
// Opens the wave output with its sixteen sound slots; true on success.
int32_t TonalisInitWave();
// Closes the wave output and empties every sound slot; true.
int32_t TonalisTermWave();

// Stops the music and plays `fileName` looping, with the player its content calls for
// (standard MIDI file, RIFF wave, or a name ending in ".mp3"). A started song plays with
// neutral settings until the volume, speed and panpot calls that follow it.
int32_t TonalisPlayMusic(const char* fileName);
int32_t TonalisStopMusic();
// Fades the music in from silence, or out to silence, over `milliseconds` (0: at once).
int32_t TonalisFadeInMusic(int32_t milliseconds);
int32_t TonalisFadeOutMusic(int32_t milliseconds);
// Music volume 0 to 100.
int32_t TonalisSetMusicVolume(int32_t volume);
// Music speed in percent (100 normal); each player clamps it to its range.
int32_t TonalisSetMusicSpeed(int32_t percent);
// Music balance 0 (left) to 100 (right), 50 the centre.
int32_t TonalisSetMusicPanpot(int32_t balance);
// True while any music player plays.
int32_t TonalisGetMusicPlaying();
// True once the music has reached its end at least once (looped or resting at its end).
int32_t TonalisGetMusicLooping();

// Plays sound file `fileName` once: volume 0 to 100, tempo in percent, balance 0 to 100.
int32_t TonalisPlaySoundEx(const char* fileName, int32_t volume, int32_t tempo, int32_t balance);
// Stops every sound effect.
int32_t TonalisStopSound();
// Keeps `fileName` loaded in a sound slot of its own (for sounds used all the time).
int32_t TonalisReserveSound(const char* fileName);
// Ends the reservation of `fileName`; true also when it was not reserved.
int32_t TonalisCancelSound(const char* fileName);

// The music position: MIDI song position in ticks, else whole seconds of a wave or MP3
// song; 0 without music or without `MainAudio`.
int32_t TonalisGetMidiTick();

}  // namespace tessel
