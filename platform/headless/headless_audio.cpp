/*
 * Renders the mixer into memory in step with the platform clock. Start registers a clock listener,
 * whose calls reach AdvanceTo; that moves in steps of at most one millisecond, lets the mixer's
 * time drivers run and then renders the frames due. The state mutex guards the counters and the
 * capture, while the recursive render mutex keeps the loop to one thread at a time. The device
 * started last is published through an atomic pointer.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <atomic>

namespace tessel {
namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kStepMicros = 1000;

std::atomic<THeadlessAudio*> open_device{nullptr};

}  // namespace

THeadlessAudio::THeadlessAudio(TMixer& mixer, int rate, size_t captureFrames)
    : mixer_(mixer), rate_(std::max(rate, 1)), capture_frames_(captureFrames) {}

THeadlessAudio::~THeadlessAudio() {
  listener_.Reset();
  THeadlessAudio* self = this;
  // Cleared only if it still points to this device, so destroying an old device leaves a newer one
  // published.
  open_device.compare_exchange_strong(self, nullptr);
}

void THeadlessAudio::Start() {
  {
    std::lock_guard lock(mutex_);
    origin_ = ClockMicros();
    reached_ = origin_;
    started_ = true;
  }
  open_device.store(this);
  listener_ = TClockListenerHandle([this](int64_t now) { AdvanceTo(now); });
}

int64_t THeadlessAudio::FrameAt(int64_t clockMicros) const {
  std::lock_guard lock(mutex_);
  const int64_t elapsed = std::max<int64_t>(clockMicros - origin_, 0);
  // Whole seconds and the rest are scaled apart to keep the products small: at 44100 Hz, 1500000
  // microseconds give 44100 + 22050 = 66150 frames.
  return elapsed / kMicrosPerSecond * rate_ + elapsed % kMicrosPerSecond * rate_ / kMicrosPerSecond;
}

void THeadlessAudio::Flush() {
  AdvanceTo(ClockMicros());
}

void THeadlessAudio::AdvanceTo(int64_t now) {
  std::lock_guard render_lock(render_mutex_);
  for (;;) {
    int64_t target;
    int64_t frames;
    {
      std::lock_guard lock(mutex_);
      if (!started_ || reached_ >= now) return;
      // Step on whole milliseconds since the origin, so the drivers always see the same times.
      const int64_t next = origin_ + ((reached_ - origin_) / kStepMicros + 1) * kStepMicros;
      // With 2500 microseconds reached, next is 3000; if now is 2700 the step ends there, and the
      // following one returns to the grid at 3000.
      target = std::min(next, now);
    }
    // Runs with mutex_ free, because FrameAt locks that non-recursive mutex.
    mixer_.DriveTime(target);
    const int64_t until = FrameAt(target);
    {
      std::lock_guard lock(mutex_);
      // Taking the difference of totals carries fractions over: 44.1 frames a millisecond become
      // steps of 44 and sometimes 45.
      frames = until - frames_;
    }
    if (frames > 0) {
      block_.resize(static_cast<size_t>(frames) * 2);
      mixer_.Render(block_.data(), static_cast<size_t>(frames));
    }
    std::lock_guard lock(mutex_);
    if (frames > 0) {
      frames_ += frames;
      // Once the capture is full, frames are still rendered and counted but no longer kept.
      const size_t room = capture_frames_ * 2 - std::min(capture_.size(), capture_frames_ * 2);
      const size_t take = std::min(room, block_.size());
      capture_.insert(capture_.end(), block_.begin(),
                      block_.begin() + static_cast<std::ptrdiff_t>(take));
    }
    reached_ = target;
  }
}

std::vector<int16_t> THeadlessAudio::Captured() const {
  std::lock_guard lock(mutex_);
  return capture_;
}

void THeadlessAudio::ClearCapture() {
  std::lock_guard lock(mutex_);
  capture_.clear();
}

int64_t THeadlessAudio::FramesRendered() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

void UseHeadlessAudio(int rate, double captureSeconds) {
  const size_t capture = static_cast<size_t>(std::max(captureSeconds, 0.0) * std::max(rate, 1));
  SetAudioDeviceFactory([rate, capture](TMixer& mixer) -> std::unique_ptr<TAudioDevice> {
    return std::make_unique<THeadlessAudio>(mixer, rate, capture);
  });
}

THeadlessAudio* HeadlessAudioDevice() {
  return open_device.load();
}

}  // namespace tessel
