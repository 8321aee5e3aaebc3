/*
 * Keeps what is held apart from what was pressed since the last take. Going down records a press,
 * and the Take methods return the collected presses and clear them, so a short press is still seen
 * after the key is up.
 */
#include "platform/headless/headless_input.h"

namespace tessel {

TKeySet THeadlessInput::TakeKeyPresses() {
  const TKeySet presses = presses_;
  presses_.reset();
  return presses;
}

uint32_t THeadlessInput::TakeMousePresses() {
  const uint32_t presses = mouse_presses_;
  mouse_presses_ = 0;
  return presses;
}

bool THeadlessInput::JoystickCaps(TJoystickCaps& caps) {
  if (!joystick_attached_) return false;
  caps = caps_;
  return true;
}

bool THeadlessInput::ReadJoystick(TJoystickState& state) {
  if (!joystick_attached_ || !joystick_readable_) return false;
  state = joystick_;
  return true;
}

void THeadlessInput::SetKey(TKey key, bool down) {
  if (key == TKey::None || key == TKey::Count) return;
  const int index = KeyIndex(key);
  // Setting a key down that is already held adds no press.
  if (down && !held_[index]) presses_.set(index);
  held_[index] = down;
}

void THeadlessInput::TapKey(TKey key) {
  if (key == TKey::None || key == TKey::Count) return;
  presses_.set(KeyIndex(key));
}

void THeadlessInput::ReleaseAll() {
  // Presses not yet taken stay.
  held_.reset();
  mouse_ = 0;
}

void THeadlessInput::SetMouseButtons(uint32_t buttons) {
  // With buttons 1 held, setting 3 records only 2.
  mouse_presses_ |= buttons & ~mouse_;
  mouse_ = buttons;
}

void THeadlessInput::AttachJoystick(const TJoystickCaps& caps, bool readable) {
  joystick_attached_ = true;
  joystick_readable_ = readable;
  caps_ = caps;
}

}  // namespace tessel
