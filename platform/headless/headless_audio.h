#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/clock.h"

namespace tessel {

// The test backend's audio output: no device, the mixer is rendered into memory as the
// (virtual) platform clock advances, in steps of one millisecond, each step after the
// mixer's time drivers have seen its time. A run with music is therefore as repeatable as
// one without.
class THeadlessAudio : public TAudioDevice {
 public:
  // Renders at `rate` Hz and keeps at most `captureFrames` frames of what it rendered.
  THeadlessAudio(TMixer& mixer, int rate, size_t captureFrames);
  ~THeadlessAudio() override;

  int SampleRate() const override { return rate_; }
  // Starts following the clock from its current time (output frame 0).
  void Start() override;
  int64_t FrameAt(int64_t clockMicros) const override;

  // Renders up to the current clock time (the clock listener does this on every advance).
  void Flush();
  // Up to the capture limit, every stereo frame rendered since the last ClearCapture, as
  // interleaved left/right samples.
  std::vector<int16_t> Captured() const;
  void ClearCapture();
  int64_t FramesRendered() const;

 private:
  void AdvanceTo(int64_t now);

  TMixer& mixer_;
  const int rate_;
  const size_t capture_frames_;
  mutable std::mutex mutex_;
  std::recursive_mutex render_mutex_;
  int64_t origin_ = 0;
  int64_t reached_ = 0;  // clock time rendered up to
  int64_t frames_ = 0;
  bool started_ = false;
  std::vector<int16_t> capture_;
  std::vector<int16_t> block_;
  TClockListenerHandle listener_;
};

// Makes AcquireMixer open a headless device of `rate` Hz that keeps up to `captureSeconds`
// of rendered audio.
void UseHeadlessAudio(int rate = 44100, double captureSeconds = 30.0);

// The headless device of the open mixer, or nullptr.
THeadlessAudio* HeadlessAudioDevice();

}  // namespace tessel
