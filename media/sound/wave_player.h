#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/exception.h"

namespace tessel {

// Wave files (PCM, or Microsoft ADPCM decoded to PCM) played through mixer voices: one
// music buffer and a list of sound buffers. Each buffer holds one file in four play
// instances used in turn, so a sound can overlap itself four times. Fades run on a 50 ms
// timer of the main thread.

// "Invalid wave file": not RIFF/WAVE, a format other than PCM or Microsoft ADPCM, or cut short.
class EInvalidWaveFile : public Exception {
 public:
  EInvalidWaveFile();
};

extern const char* const SInvalidWaveFile;  // "Invalid wave file"

// Device volume in hundredths of a decibel of a volume (0..100) at a fade level (0..100):
// volume * level div 100 * 35 - 3500; -10000 when either is 0.
int32_t WaveVolumeToCentibels(int32_t volume, int32_t level);
// Device pan of a balance 0..100 (clamped): balance * 60 - 3000.
int32_t BalanceToPan(int32_t balance);

// The PCM audio of a wave file and its byte rate.
struct TWaveData {
  std::shared_ptr<TPcmBuffer> Pcm;
  uint32_t BytesPerSecond = 0;  // as the file says (0 is possible)
};

// Reads wave file bytes: the chunk walk (each chunk skipped by exactly its stated size),
// "fmt " then "data", PCM kept as it is, ADPCM decoded. Raises EInvalidWaveFile, EAcmError for
// a bad ADPCM stream, EDirectSoundError BadFormat for PCM the mixer cannot play.
TWaveData ReadWave(const uint8_t* bytes, size_t size);

class TWavePlayer;

class TWaveBuffer {
 public:
  static constexpr int InstanceCount = 4;
  static constexpr int AllInstances = -1;

  explicit TWaveBuffer(TWavePlayer& player);
  ~TWaveBuffer();
  TWaveBuffer(const TWaveBuffer&) = delete;
  TWaveBuffer& operator=(const TWaveBuffer&) = delete;

  // Releases the old file, then loads `path` into four instances (pan 50, volume 100,
  // tempo 100). Raises EFOpenError, EInvalidWaveFile, EAcmError or EDirectSoundError; the
  // buffer is then empty.
  void LoadFromFile(const std::string& path);
  // Stops, frees the instances, forgets the file name.
  void Release();
  // Plays the next instance from its start: volume 0..100, tempo 1..10000 percent, balance
  // 0..100 (each clamped), looping or once. Nothing when the buffer is empty.
  void Play(int32_t volume, int32_t tempo, int32_t balance, bool loop);
  void Stop();
  // Fades every instance in from silence, or out from full level, over `ms` (<= 0: at once).
  // A fade in the same direction already running is left alone.
  void FadeIn(int32_t ms);
  void FadeOut(int32_t ms);
  // Per-instance settings; instance AllInstances means all four.
  void SetPan(int instance, int32_t balance);
  void SetVolume(int instance, int32_t volume);
  void SetTempo(int instance, int32_t tempo);
  // True when any instance plays.
  bool IsPlaying() const;
  // Advances the fades and sends every instance's volume.
  void Update();
  // Seconds into the first playing instance; 0 when none plays (or the byte rate is 0).
  double GetPosition() const;

  bool Empty() const { return voices_[0] == 0; }
  const std::string& FileName() const { return file_name_; }
  int NextInstance() const { return next_; }
  // The mixer voice of an instance (0 when empty), for tests.
  int Voice(int instance) const;
  int32_t FadeLevel(int instance) const;

 private:
  struct TInstance {
    int32_t Pan = 50;
    int32_t Volume = 100;
    int32_t Tempo = 100;
    bool FadingIn = false;
    bool FadingOut = false;
    int32_t FadeTime = 0;
    int32_t FadeLevel = 100;
    int64_t FadeStart = 0;
  };
  template <typename F>
  void ForInstances(int instance, F f);

  TWavePlayer& player_;
  std::array<int, InstanceCount> voices_{};
  std::array<TInstance, InstanceCount> instances_{};
  std::string file_name_;
  int next_ = 0;
  int sample_rate_ = 0;
  uint32_t bytes_per_second_ = 0;
};

class TWavePlayer {
 public:
  // Opens the sound device (EDirectSoundError "Unable to use DirectSound" without one), the
  // music buffer, an empty sound list and the 50 ms fade timer.
  TWavePlayer();
  ~TWavePlayer();
  TWavePlayer(const TWavePlayer&) = delete;
  TWavePlayer& operator=(const TWavePlayer&) = delete;

  // Grows or shrinks the sound list to `count` (below 0 counts as 0).
  void SetSoundCount(int count);
  int SoundCount() const { return static_cast<int>(sounds_.size()); }
  // The sound buffer at `index` (0 .. SoundCount() - 1).
  TWaveBuffer& GetSoundBuffer(int index) { return *sounds_.at(static_cast<size_t>(index)); }
  TWaveBuffer& MusicBuffer() { return *music_; }
  // Updates the music buffer, then every sound buffer.
  void TimerTick();
  TMixer& Mixer() { return *mixer_; }

 private:
  std::shared_ptr<TMixer> mixer_;
  std::unique_ptr<TWaveBuffer> music_;
  std::vector<std::unique_ptr<TWaveBuffer>> sounds_;
  int timer_ = 0;
};

}  // namespace tessel
