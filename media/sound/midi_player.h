#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "media/sound/midi_file.h"
#include "platform/audio/midi_synth.h"
#include "platform/clock.h"

namespace tessel {

// Plays standard MIDI files on the MIDI output. A sequencer step runs every millisecond (on
// a timer thread with absolute deadlines against the real clock; in step with virtual time
// on the headless backend); it sends channel messages itself and hands exclusive messages
// and tempo changes to the main thread. Before every song the output is reset to General
// MIDI and set up (pitch bend range, volumes, pans) over about 140 ms. Songs loop from the
// loop marker (controller 111) or from the start.
class TMidiPlayer {
 public:
  // Sequencer period in microseconds.
  static constexpr int64_t PeriodMicros = 1000;

  // Opens `output` (nullptr: the synthesizer, which raises EMidiError when it cannot open)
  // and starts the sequencer. Panpot 50, volume 100, speed 100.
  explicit TMidiPlayer(std::unique_ptr<TMidiOut> output = nullptr);
  // Stops, stops the sequencer and resets the output.
  ~TMidiPlayer();
  TMidiPlayer(const TMidiPlayer&) = delete;
  TMidiPlayer& operator=(const TMidiPlayer&) = delete;

  // Stops and loads `path`. Raises EInvalidMidiFile (the song is then empty) or EFOpenError.
  void LoadFromFile(const std::string& path);
  // Starts the loaded song from its beginning with neutral settings (nothing without one).
  void Play();
  // Stops the song: sustain and notes off on every channel.
  void Stop();
  // Fades from silence to full level, or from the current level to silence, over `ms`
  // (0 or less: at once).
  void FadeIn(int32_t ms);
  void FadeOut(int32_t ms);
  // Volume 0..100, panpot 0..100 (50 the centre), speed 1..10000 percent; clamped.
  void SetVolume(int32_t volume);
  void SetPanpot(int32_t panpot);
  void SetSpeed(int32_t speed);

  bool Playing() const;
  // Set when the song reached its end (it looped, or rests there).
  bool Looped() const;
  // Song position in ticks.
  uint32_t SongPosition() const;
  std::string FileName() const;

  // The tick step for a tempo (microseconds per quarter note) and speed (percent): the
  // product q * d of the first factor pair with the least remainder, q below 65536 and d of
  // 1..128 (q = S / 1024, d = 1024 beyond that), S = tempo * 100 / speed. Never 0.
  static uint32_t ComputeStep(uint32_t tempo, uint32_t speed);
  // Recomputes the step from the current tempo and speed.
  void ComputeStep();
  // One period of song time: adds period * division (plus the remainder) worth of ticks.
  void AdvanceTicks();
  // One sequencer step at platform-clock time `nowMicros` (the timer calls it).
  void Tick(int64_t nowMicros);

  // Inspection for tests.
  uint32_t Step() const;
  uint32_t Tempo() const;
  uint32_t Remainder() const;
  int32_t FadeLevel() const;
  int32_t Division() const;
  size_t EventCount() const;

 private:
  struct TCore;
  void StartTimer();
  void StopTimer();
  void TimerThread();
  void StepUntil(int64_t nowMicros);

  std::shared_ptr<TCore> core_;
  std::atomic<bool> quit_{false};
  std::thread thread_;
  int64_t next_deadline_ = 0;
  int driver_ = 0;
  TClockListenerHandle listener_;
};

}  // namespace tessel
