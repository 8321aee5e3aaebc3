#pragma once

#include <cstdint>

#include "platform/input_device.h"

namespace tessel {

// Input devices whose state the test sets: keys, mouse buttons and an optional joystick.
class THeadlessInput : public TInputDevice {
 public:
  bool KeyDown(TKey key) const override { return held_[KeyIndex(key)]; }
  TKeySet TakeKeyPresses() override;
  uint32_t MouseButtons() const override { return mouse_; }
  uint32_t TakeMousePresses() override;
  int JoystickCount() override { return joystick_attached_ ? 1 : 0; }
  bool JoystickCaps(TJoystickCaps& caps) override;
  bool ReadJoystick(TJoystickState& state) override;

  // Holds or releases a key; going down counts as a press.
  void SetKey(TKey key, bool down);
  // A press and release that both happened since the last poll: a press, never held.
  void TapKey(TKey key);
  // Releases every key and mouse button (as when the focus goes elsewhere).
  void ReleaseAll();
  bool AnyKeyDown() const { return held_.any(); }
  void SetMouseButtons(uint32_t buttons);
  void TapMouseButtons(uint32_t buttons) { mouse_presses_ |= buttons; }

  // Attaches a joystick with these axis ranges; `readable` false makes every read fail.
  void AttachJoystick(const TJoystickCaps& caps, bool readable = true);
  void DetachJoystick() { joystick_attached_ = false; }
  void SetJoystick(const TJoystickState& state) { joystick_ = state; }
  void SetJoystickReadable(bool readable) { joystick_readable_ = readable; }

 private:
  TKeySet held_;
  TKeySet presses_;
  uint32_t mouse_ = 0;
  uint32_t mouse_presses_ = 0;
  bool joystick_attached_ = false;
  bool joystick_readable_ = false;
  TJoystickCaps caps_;
  TJoystickState joystick_;
};

}  // namespace tessel
