#pragma once

#include <cstdint>
#include <string>

#include "platform/input_device.h"
#include "platform/key_codes.h"
#include "platform/video_device.h"

namespace tessel {

enum class TEventKind : uint8_t {
  KeyDown,        // a key went down (Key, Alt, Repeat)
  Quit,           // the user asks to close the program (window closed)
  ActiveChanged,  // the application gained or lost the input focus (Active)
};

struct TPlatformEvent {
  TEventKind Kind = TEventKind::KeyDown;
  TKey Key = TKey::None;
  bool Alt = false;     // Alt was held when the key went down
  bool Repeat = false;  // an auto-repeat of a key held down, not a new press
  bool Active = false;
};

// The system the engine runs on: display, input devices, events and the few desktop
// services. The program installs the SDL backend, tests and tools the headless one; until
// one is installed a null backend stands in (no window, no input, messages to stderr).
class TPlatformBackend {
 public:
  virtual ~TPlatformBackend() = default;

  virtual TVideoDevice& Video() = 0;
  virtual TInputDevice& Input() = 0;
  // Sound output for movies; nullptr when the backend has none.
  virtual TMovieAudioOutput* MovieAudio() { return nullptr; }
  // False when the backend cannot play movies at all (PlayMovie then returns at once).
  virtual bool MovieSupport() { return true; }

  // Takes the next pending event into `event`; false when none is pending. Taking events
  // also brings the input device's state up to date.
  virtual bool PollEvent(TPlatformEvent& event) = 0;
  // Blocks until an event is pending or `timeoutMicros` have passed on the platform clock.
  virtual void WaitEvent(int64_t timeoutMicros) = 0;
  // True while the application has the input focus.
  virtual bool Active() = 0;

  // Shows a modal message with an OK button (error icon when `error`); Shift-JIS text, "\r"
  // breaks lines.
  virtual void ShowMessage(const std::string& caption, const std::string& text, bool error) = 0;
  virtual bool ScreenSaverEnabled() = 0;
  virtual void SetScreenSaverEnabled(bool enabled) = 0;

  // Told after every served frame of the frame clock (scripted input counts frames).
  virtual void FrameDone() {}
};

// Installs `backend` (not owned; nullptr brings back the null backend); returns the one
// installed before (nullptr for the null backend).
TPlatformBackend* InstallBackend(TPlatformBackend* backend);
// The installed backend.
TPlatformBackend& Backend();

}  // namespace tessel
