#pragma once

#include <cstdint>

#include "platform/key_codes.h"

namespace tessel {

// Mouse button bits of TInputDevice::MouseButtons.
inline constexpr uint32_t kMouseLeft = 1;
inline constexpr uint32_t kMouseRight = 2;

// Axis ranges of the first joystick; axis values are unsigned, min <= value <= max.
struct TJoystickCaps {
  uint32_t XMin = 0;
  uint32_t XMax = 0;
  uint32_t YMin = 0;
  uint32_t YMax = 0;
};

// A joystick reading: axis positions and buttons (button n, counted from 1, is bit n - 1).
struct TJoystickState {
  uint32_t X = 0;
  uint32_t Y = 0;
  uint32_t Buttons = 0;
};

// Keyboard, mouse buttons and the first joystick as the backend last saw them. The state
// changes only while the main thread pumps events, so it is read on the main thread.
class TInputDevice {
 public:
  virtual ~TInputDevice() = default;

  // True while the key is held down.
  virtual bool KeyDown(TKey key) const = 0;
  // The keys that went down since the previous call (also those already released again, so
  // that a tap shorter than the polling period is seen); auto-repeat is not a press.
  virtual TKeySet TakeKeyPresses() = 0;
  // Mouse buttons held now (kMouseLeft, kMouseRight).
  virtual uint32_t MouseButtons() const = 0;
  // Mouse buttons that went down since the previous call.
  virtual uint32_t TakeMousePresses() = 0;

  // Number of joysticks attached.
  virtual int JoystickCount() = 0;
  // Axis ranges of the first joystick; false when it has none to report.
  virtual bool JoystickCaps(TJoystickCaps& caps) = 0;
  // Reads the first joystick now; false when it cannot be read.
  virtual bool ReadJoystick(TJoystickState& state) = 0;
};

}  // namespace tessel
