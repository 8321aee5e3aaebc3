#pragma once

#include <array>
#include <cstdint>

#include "platform/key_codes.h"

namespace tessel {

// Logical inputs: bit numbers in every input set of TMultiInput.
enum TInputBit : int32_t {
  kInputDown = 0,
  kInputLeft = 1,
  kInputRight = 2,
  kInputUp = 3,
  kInputDecision = 4,
  kInputCancel = 5,
  kInputMouseLeft = 6,
  kInputMouseRight = 7,
  kInputShift = 8,
  kInputCtrl = 9,
  kInputDigit0 = 10,  // digits 0-9 are bits 10-19
  kInputPlus = 20,
  kInputMinus = 21,
  kInputMultiply = 22,
  kInputDivide = 23,
  kInputDecimal = 24,
};
inline constexpr int32_t kInputCount = 25;
// Key slots per logical input in the key table.
inline constexpr int32_t kInputKeySlots = 8;

// TMultiInput::Direction values.
inline constexpr int32_t kDirectionNone = 0;
inline constexpr int32_t kDirectionDown = 2;
inline constexpr int32_t kDirectionLeft = 4;
inline constexpr int32_t kDirectionRight = 6;
inline constexpr int32_t kDirectionUp = 8;

// The set with only `input` in it.
inline constexpr uint32_t InputBit(int32_t input) {
  return 1u << input;
}

// Turns the keyboard, the mouse buttons and the first joystick into the 25 logical inputs.
// A 10 ms main-thread timer polls the devices and collects the inputs that went down, also
// key taps shorter than a poll (the backend reports every press since the last poll); once
// per frame Update latches what the game reads during that frame. One instance: MainInput.
class TMultiInput {
 public:
  // Fills the default key table, calibrates the joystick and starts the poll timer.
  // Becomes MainInput when there is none.
  TMultiInput();
  ~TMultiInput();
  TMultiInput(const TMultiInput&) = delete;
  TMultiInput& operator=(const TMultiInput&) = delete;

  // Once per frame: Press := the held set; Trigger := the inputs that went down since the
  // last update; then the repeat pulse and the direction.
  void Update();
  // Update twice: presses made before now are dropped.
  void Flush();
  // One sample of the devices (the timer calls it every 10 ms).
  void Poll();
  // Clears the key table and fills the default keys.
  void SetDefaultKeys();
  // Reads the first joystick's axis ranges and sets the dead zone (a quarter of each half
  // range around the centre); no joystick when there is none or it cannot be read.
  void CalibrateJoystick();

  // The key in a slot of the key table (TKey::None when empty); input 0..24, slot 0..7.
  TKey KeyAt(int32_t input, int32_t slot) const;

  // Latched at the last update.
  uint32_t Press = 0;    // inputs held
  uint32_t Trigger = 0;  // inputs newly pressed
  uint32_t Repeat = 0;   // at most one input: its repeat pulse of this frame
  int32_t Direction = kDirectionNone;

  // Frames between repeat pulses.
  static constexpr int32_t kRepeatRate = 4;
  // Poll period in milliseconds.
  static constexpr int kPollMs = 10;

  // The state between updates, for tests and diagnostics.
  uint32_t HeldSet() const { return held_; }
  uint32_t Accumulator() const { return accumulator_; }
  bool NoJoystick() const { return no_joystick_; }
  // x low, x high, y low, y high of the joystick's centre zone.
  const std::array<uint32_t, 4>& DeadZone() const { return dead_zone_; }

 private:
  void UpdateRepeat();
  void UpdateDirection();

  std::array<std::array<TKey, kInputKeySlots>, kInputCount> keys_{};
  int timer_ = 0;
  uint32_t held_ = 0;
  uint32_t accumulator_ = 0;
  std::array<uint32_t, 4> dead_zone_{};
  int32_t repeat_input_ = 0;
  int64_t repeat_counter_ = 0;
  bool last_axis_horizontal_ = false;
  bool no_joystick_ = true;
};

// The one input poller, set by its constructor when there is none, cleared by its
// destructor.
extern TMultiInput* MainInput;

}  // namespace tessel
