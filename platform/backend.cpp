/*
 * Keeps one process-wide pointer to the backend in use and hands out a do-nothing object while
 * that pointer is null. InstallBackend swaps the pointer and Backend reads it anew on each call,
 * so a caller that keeps the returned reference goes on using the old backend after a swap.
 * Nothing here counts users: whoever installs a backend must keep it alive until no caller still
 * uses it.
 */
#include "platform/backend.h"

#include <atomic>

#include "platform/clock.h"
#include "platform/message_box.h"

namespace tessel {
namespace {

// Stands in until a real backend is installed: accepts every mode, shows nothing, has no
// input, and writes messages to standard error.
class TNullVideo : public TVideoDevice {
 public:
  TDeviceResult SetMode(bool, int32_t, int32_t) override { return kDeviceOk; }
  TDeviceResult Present(const TVideoLayer*, size_t) override { return kDeviceOk; }
  void WaitVerticalBlank() override {}
  void SetCaption(const std::string&) override {}
  bool MousePosition(int32_t&, int32_t&) override { return false; }
  void SetMousePosition(int32_t, int32_t) override {}
  void Close() override {}
};

class TNullInput : public TInputDevice {
 public:
  bool KeyDown(TKey) const override { return false; }
  TKeySet TakeKeyPresses() override { return {}; }
  uint32_t MouseButtons() const override { return 0; }
  uint32_t TakeMousePresses() override { return 0; }
  int JoystickCount() override { return 0; }
  bool JoystickCaps(TJoystickCaps&) override { return false; }
  bool ReadJoystick(TJoystickState&) override { return false; }
};

class TNullBackend : public TPlatformBackend {
 public:
  TVideoDevice& Video() override { return video_; }
  TInputDevice& Input() override { return input_; }
  bool MovieSupport() override { return false; }
  bool PollEvent(TPlatformEvent&) override { return false; }
  // Sleeps the whole timeout through the engine clock, since no event can cut it short; under a
  // virtual clock this advances virtual time instead of blocking.
  void WaitEvent(int64_t timeoutMicros) override { ClockSleepMicros(timeoutMicros); }
  bool Active() override { return true; }
  void ShowMessage(const std::string& caption, const std::string& text, bool) override {
    PrintMessageToStderr(caption, text);
  }
  bool ScreenSaverEnabled() override { return screen_saver_; }
  void SetScreenSaverEnabled(bool enabled) override { screen_saver_ = enabled; }

 private:
  TNullVideo video_;
  TNullInput input_;
  bool screen_saver_ = true;
};

TNullBackend null_backend;
std::atomic<TPlatformBackend*> installed{nullptr};

}  // namespace

TPlatformBackend* InstallBackend(TPlatformBackend* backend) {
  // The release half publishes the new backend's finished construction to a thread whose acquire
  // load in Backend sees the pointer.
  return installed.exchange(backend, std::memory_order_acq_rel);
}

TPlatformBackend& Backend() {
  TPlatformBackend* backend = installed.load(std::memory_order_acquire);
  return backend ? *backend : null_backend;
}

}  // namespace tessel
