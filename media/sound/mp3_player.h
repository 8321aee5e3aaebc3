#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"

namespace tessel {

// MP3 music: decoded as it plays into a mixer voice, always looping (the stream starts over
// from its first frame the moment it ends, and the looped flag is raised on the main thread's
// next 50 ms tick). Volume, balance, speed and fades as the wave music has them; the speed
// changes the pitch too, as a faster tape would.
class TMP3Player {
 public:
  // Starts the 50 ms timer; opens no device until something plays.
  TMP3Player();
  ~TMP3Player();
  TMP3Player(const TMP3Player&) = delete;
  TMP3Player& operator=(const TMP3Player&) = delete;

  // Stops and plays `path` from its start. Raises EFOpenError, EDirectShowError (not MPEG
  // audio), EDirectSoundError (no sound device). Balance and speed are not applied until set.
  void Play(const std::string& path);
  // Stops and forgets the file; playing and looped false.
  void Stop();
  // A fade in the same direction already running is left alone; <= 0 ms acts at once.
  void FadeIn(int32_t ms);
  void FadeOut(int32_t ms);
  // Balance 0..100, volume 0..100, speed 1..10000 percent; clamped.
  void SetBalance(int32_t balance);
  void SetVolume(int32_t volume);
  void SetSpeed(int32_t speed);
  // Seconds into the stream since its start or last loop.
  double GetPosition() const;
  // The 50 ms step: notices a loop, then Update.
  void TimerTick();
  // Advances a fade and sends the volume.
  void Update();

  bool Playing() const { return playing_; }
  bool Looped() const { return looped_; }
  int32_t FadeLevel() const { return fade_level_; }
  // The rate asked for (speed / 100).
  double Rate() const { return speed_ / 100.0; }
  // The mixer voice while something plays (0 otherwise), for tests.
  int Voice() const { return voice_; }
  TMixer* Mixer() const { return mixer_.get(); }

 private:
  struct TStream;

  std::shared_ptr<TMixer> mixer_;
  std::shared_ptr<TStream> stream_;
  int voice_ = 0;
  int timer_ = 0;
  int seen_loops_ = 0;
  bool playing_ = false;
  bool looped_ = false;
  int32_t balance_ = 50;
  int32_t volume_ = 100;
  int32_t speed_ = 100;
  bool fading_in_ = false;
  bool fading_out_ = false;
  int32_t fade_time_ = 0;
  int32_t fade_level_ = 0;  // silent until the first fade-in
  int64_t fade_start_ = 0;
};

}  // namespace tessel
