/*
 * Samples keyboard, mouse and joystick on a timer and turns the samples into bit sets that the
 * game reads once per frame. Poll replaces the held set and adds new presses to an accumulator.
 * Update copies the held set to Press, moves the accumulator to Trigger and leaves it empty, then
 * derives the repeat pulse and the direction from these. Several polls can therefore fall between
 * two updates without losing a short press while the application stays active.
 */
#include "media/input/multi_input.h"

#include <bit>
#include <utility>

#include "platform/backend.h"
#include "platform/main_thread.h"

namespace tessel {

TMultiInput* MainInput = nullptr;

namespace {

// Percent of each half axis range that counts as the centre.
constexpr uint64_t kDeadZonePercent = 25;
// Joystick buttons (counted from 1) and the input each one sets.
constexpr std::pair<int, int32_t> kJoystickButtons[] = {
    {1, kInputDecision}, {2, kInputCancel}, {3, kInputDecision},
    {4, kInputShift},    {5, kInputShift},  {6, kInputShift},
};

}  // namespace

TMultiInput::TMultiInput() {
  SetDefaultKeys();
  CalibrateJoystick();
  // Started last, so the first poll finds the key table and the dead zone filled.
  timer_ = SetMainThreadTimer(kPollMs, [this] { Poll(); });
  if (!MainInput) MainInput = this;
}

TMultiInput::~TMultiInput() {
  // The timer callback holds this object's address, so it must stop before the object goes away.
  KillMainThreadTimer(timer_);
  if (MainInput == this) MainInput = nullptr;
}

void TMultiInput::SetDefaultKeys() {
  // The mouse, Shift and Ctrl rows get no keys below and stay empty; Poll reads those inputs
  // directly.
  for (auto& slots : keys_) slots.fill(TKey::None);
  keys_[kInputDown] = {TKey::Down, KeypadKey(2), LetterKey('J')};
  keys_[kInputLeft] = {TKey::Left, KeypadKey(4), LetterKey('H')};
  keys_[kInputRight] = {TKey::Right, KeypadKey(6), LetterKey('L')};
  keys_[kInputUp] = {TKey::Up, KeypadKey(8), LetterKey('K')};
  keys_[kInputDecision] = {TKey::Space, TKey::Enter, TKey::None, LetterKey('Z')};
  keys_[kInputCancel] = {TKey::Escape,   KeypadKey(0),   TKey::Insert,   LetterKey('X'),
                         LetterKey('C'), LetterKey('V'), LetterKey('B'), LetterKey('N')};
  // Keypad keys can serve two rows: keypad 2 sets both kInputDown (bit 0) and digit 2 (bit 12).
  for (int n = 0; n <= 9; ++n) keys_[kInputDigit0 + n] = {KeypadKey(n), DigitKey(n)};
  keys_[kInputPlus] = {TKey::KeypadAdd};
  keys_[kInputMinus] = {TKey::KeypadSubtract};
  keys_[kInputMultiply] = {TKey::KeypadMultiply};
  keys_[kInputDivide] = {TKey::KeypadDivide};
  keys_[kInputDecimal] = {TKey::KeypadDecimal};
}

TKey TMultiInput::KeyAt(int32_t input, int32_t slot) const {
  if (input < 0 || input >= kInputCount || slot < 0 || slot >= kInputKeySlots) return TKey::None;
  return keys_[input][slot];
}

void TMultiInput::CalibrateJoystick() {
  // Set first, so each early return below leaves the joystick off.
  no_joystick_ = true;
  TInputDevice& input = Backend().Input();
  TJoystickCaps caps;
  if (input.JoystickCount() <= 0 || !input.JoystickCaps(caps)) return;
  if (caps.XMax < caps.XMin || caps.YMax < caps.YMin) return;  // nonsense ranges: not usable
  auto zone = [](uint32_t min, uint32_t max, uint32_t& low, uint32_t& high) {
    // The sum is 64-bit because two 32-bit limits can overflow. A range of 0..65535 gives centre
    // 32767 and margin 32767 * 25 / 100 = 8191, so the zone is 24576..40958.
    const uint64_t centre = (uint64_t{min} + max) >> 1;
    const uint64_t margin = ((uint64_t{max} - min) >> 1) * kDeadZonePercent / 100;
    low = static_cast<uint32_t>(centre - margin);
    high = static_cast<uint32_t>(centre + margin);
  };
  zone(caps.XMin, caps.XMax, dead_zone_[0], dead_zone_[1]);
  zone(caps.YMin, caps.YMax, dead_zone_[2], dead_zone_[3]);
  TJoystickState state;
  no_joystick_ = !input.ReadJoystick(state);
}

void TMultiInput::Poll() {
  TPlatformBackend& backend = Backend();
  TInputDevice& input = backend.Input();
  // Taken before the activity check, so presses collected while inactive are dropped and not
  // delivered later.
  const TKeySet presses = input.TakeKeyPresses();
  const uint32_t mouse_presses = input.TakeMousePresses();
  if (!backend.Active()) {
    // With the held set emptied, a key still down when the application becomes active again counts
    // as newly pressed.
    held_ = accumulator_ = 0;
    Press = Trigger = Repeat = 0;
    return;
  }
  const uint32_t previous = held_;
  uint32_t held = 0;
  uint32_t tapped = 0;  // went down and maybe up again since the last poll

  TJoystickState stick;
  if (!no_joystick_ && input.ReadJoystick(stick)) {
    if (stick.X < dead_zone_[0]) held |= InputBit(kInputLeft);
    if (stick.X > dead_zone_[1]) held |= InputBit(kInputRight);
    if (stick.Y < dead_zone_[2]) held |= InputBit(kInputUp);
    if (stick.Y > dead_zone_[3]) held |= InputBit(kInputDown);
    for (const auto& [button, bit] : kJoystickButtons)
      if (stick.Buttons & (1u << (button - 1))) held |= InputBit(bit);
  }

  // With Alt down the key table is skipped, so Alt+Enter is no decision. Mouse, Shift, Ctrl and
  // joystick still count.
  if (!input.KeyDown(TKey::Alt)) {
    for (int32_t bit = 0; bit < kInputCount; ++bit)
      for (TKey key : keys_[bit]) {
        // Empty slots can lie between used ones, as in the decision row, so the scan goes on.
        if (key == TKey::None) continue;
        if (input.KeyDown(key)) held |= InputBit(bit);
        if (presses[KeyIndex(key)]) tapped |= InputBit(bit);
      }
  }

  const uint32_t mouse = input.MouseButtons();
  if (mouse & kMouseLeft) held |= InputBit(kInputMouseLeft);
  if (mouse & kMouseRight) held |= InputBit(kInputMouseRight);
  if (mouse_presses & kMouseLeft) tapped |= InputBit(kInputMouseLeft);
  if (mouse_presses & kMouseRight) tapped |= InputBit(kInputMouseRight);
  if (input.KeyDown(TKey::Shift)) held |= InputBit(kInputShift);
  if (input.KeyDown(TKey::Ctrl)) held |= InputBit(kInputCtrl);
  if (presses[KeyIndex(TKey::Shift)]) tapped |= InputBit(kInputShift);
  if (presses[KeyIndex(TKey::Ctrl)]) tapped |= InputBit(kInputCtrl);

  held_ = held;
  // Held 0b0011 after 0b0001 adds 0b0010. Taps are added separately because a key released before
  // the poll is missing from held.
  accumulator_ |= (held & ~previous) | tapped;
}

void TMultiInput::Update() {
  Press = held_;
  Trigger = std::exchange(accumulator_, 0u);
  UpdateRepeat();
  UpdateDirection();
}

void TMultiInput::Flush() {
  // The first call moves waiting presses into Trigger, the second replaces them with the empty
  // accumulator. Press still shows held inputs.
  Update();
  Update();
}

void TMultiInput::UpdateRepeat() {
  if (Trigger != 0) {
    repeat_counter_ = 1;
    // The highest new bit wins: Trigger 0b10010 has 27 leading zeros, giving input 4. The test for
    // zero above keeps this from becoming -1.
    repeat_input_ = 31 - std::countl_zero(Trigger);
  }
  Repeat = 0;
  // A tap already released is absent from Press and gives no pulse. Letting go stops the count
  // until a new trigger restarts it at 1.
  if (repeat_counter_ > 0 && (Press & InputBit(repeat_input_))) {
    // A pulse on the frame of the press, then from the 24th frame on every 4th.
    if (repeat_counter_ == 1 ||
        (repeat_counter_ >= 6 * kRepeatRate && repeat_counter_ % kRepeatRate == 0))
      Repeat = InputBit(repeat_input_);
    ++repeat_counter_;
  }
}

void TMultiInput::UpdateDirection() {
  int dx = ((Press >> kInputRight) & 1) - ((Press >> kInputLeft) & 1);
  int dy = ((Press >> kInputDown) & 1) - ((Press >> kInputUp) & 1);
  if (dx != 0 && dy != 0) {
    // Both axes held: the one pressed most recently wins.
    if (last_axis_horizontal_)
      dx = 0;
    else
      dy = 0;
  } else if (dx != 0) {
    // Remembered only while a single axis is held. With Right held and Down added, this is still
    // true, so dx is dropped and Down wins.
    last_axis_horizontal_ = true;
  } else if (dy != 0) {
    last_axis_horizontal_ = false;
  }
  // At most one of dx and dy is nonzero here, so the order of these tests does not matter.
  Direction = kDirectionNone;
  if (dy > 0) Direction = kDirectionDown;
  if (dx < 0) Direction = kDirectionLeft;
  if (dx > 0) Direction = kDirectionRight;
  if (dy < 0) Direction = kDirectionUp;
}

}  // namespace tessel
