/*
 * Simulates a platform for tests with a queue of events beside an input device the test controls.
 * Pressing or tapping a key updates that device and queues a KeyDown event, and PollEvent hands
 * events out in the order they came. FrameDone counts the frame and replays the script, turning
 * changes in the set of wanted keys into presses and releases.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/main_thread.h"

namespace tessel {

bool THeadlessMovieAudio::Open() {
  if (!Available) return false;
  open_ = true;
  paused_ = false;
  frames_ = 0;
  peak_ = 0;
  return true;
}

void THeadlessMovieAudio::Queue(const int16_t* samples, size_t frames) {
  if (!open_) return;
  frames_ += frames;
  // The peak is an int because the magnitude of -32768 is 32768, which int16_t cannot hold.
  for (size_t i = 0; i < frames * kChannels; ++i)
    peak_ = std::max(peak_, std::abs(int{samples[i]}));
}

// clock_ is declared before previous_, so the virtual clock is installed first, and the resets run
// with both in place.
THeadlessBackend::THeadlessBackend(int64_t startMicros)
    : clock_(startMicros), previous_(InstallBackend(this)) {
  ClearMainThreadService();
  Application().Reset();
}

// The resets run while this backend is still installed; the earlier clock source comes back after
// this body, when clock_ is destroyed.
THeadlessBackend::~THeadlessBackend() {
  ClearMainThreadService();
  Application().Reset();
  InstallBackend(previous_);
}

bool THeadlessBackend::PollEvent(TPlatformEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

void THeadlessBackend::WaitEvent(int64_t timeoutMicros) {
  // A waiting event ends the wait at once, without moving the clock.
  if (events_.empty()) ClockSleepMicros(timeoutMicros);
}

void THeadlessBackend::ShowMessage(const std::string& caption, const std::string& text,
                                   bool error) {
  messages_.push_back({caption, text, error});
}

void THeadlessBackend::FrameDone() {
  ++frame_;
  ApplyScript();
}

void THeadlessBackend::PressKey(TKey key, bool alt) {
  input_.SetKey(key, true);
  TPlatformEvent event;
  event.Kind = TEventKind::KeyDown;
  event.Key = key;
  event.Alt = alt || input_.KeyDown(TKey::Alt);
  events_.push_back(event);
}

void THeadlessBackend::ReleaseKey(TKey key) {
  input_.SetKey(key, false);
}

void THeadlessBackend::TapKey(TKey key) {
  input_.TapKey(key);
  TPlatformEvent event;
  event.Kind = TEventKind::KeyDown;
  event.Key = key;
  event.Alt = input_.KeyDown(TKey::Alt);
  events_.push_back(event);
}

void THeadlessBackend::RepeatKey(TKey key) {
  TPlatformEvent event;
  event.Kind = TEventKind::KeyDown;
  event.Key = key;
  event.Alt = input_.KeyDown(TKey::Alt);
  event.Repeat = true;
  events_.push_back(event);
}

void THeadlessBackend::RequestQuit() {
  TPlatformEvent event;
  event.Kind = TEventKind::Quit;
  events_.push_back(event);
}

void THeadlessBackend::SetActive(bool active) {
  active_ = active;
  if (!active) {
    input_.ReleaseAll();
    // With the scripted set emptied, the next ApplyScript presses again the keys whose range still
    // covers the frame.
    scripted_.reset();
  }
  TPlatformEvent event;
  event.Kind = TEventKind::ActiveChanged;
  event.Active = active;
  events_.push_back(event);
}

void THeadlessBackend::HoldKeys(int first, int last, std::initializer_list<TKey> keys) {
  script_.push_back({first, last, std::vector<TKey>(keys)});
  // Applied at once, so that a range covering the current frame does not wait for the next
  // FrameDone.
  ApplyScript();
}

void THeadlessBackend::ApplyScript() {
  // Entries merge into one set: a key held for frames 1 to 3 and 3 to 5 is pressed once and
  // released at frame 6.
  TKeySet wanted;
  for (const auto& entry : script_)
    if (frame_ >= entry.First && frame_ <= entry.Last)
      for (TKey key : entry.Keys) wanted.set(KeyIndex(key));
  // Acts only on differences between the sets, so a key the test pressed by hand outside the
  // script is not released here.
  for (int i = 1; i < kKeyCount; ++i) {
    const TKey key = static_cast<TKey>(i);
    if (wanted[i] && !scripted_[i]) PressKey(key);
    if (!wanted[i] && scripted_[i]) ReleaseKey(key);
  }
  scripted_ = wanted;
}

}  // namespace tessel
