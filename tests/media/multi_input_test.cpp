/*
 * Drives TMultiInput through a headless backend whose keys, mouse buttons and joystick the tests
 * set by hand. Poll reads the devices and gathers presses; Update then publishes them for one
 * frame in Press, Trigger, Repeat and Direction, so a test changes a device, runs Poll and Update,
 * and reads those words. The tests with a TVellumDraw leave out the explicit Poll, because there
 * the wait for the next frame does the polling. The joystick tests stop after Poll and read
 * HeldSet directly.
 */
#include "media/input/multi_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/display/draw.h"
#include "platform/headless/headless_backend.h"

namespace tessel {
namespace {

// A mask with one bit set. Comparing a whole word with it also proves that no other input is on.
constexpr uint32_t kDecision = InputBit(kInputDecision);

class MultiInput : public ::testing::Test {
 protected:
  // One frame: a poll, then the frame's update.
  void Frame() {
    input_.Poll();
    input_.Update();
  }
  void Key(TKey key, bool down) { backend_.HeadlessInput().SetKey(key, down); }

  // Declared before input_ so that it is constructed first and destroyed last: TMultiInput is
  // handed no backend and has to find one already in place.
  THeadlessBackend backend_;
  TMultiInput input_;
};

// Slots past the end of a row's list are expected to be None, so a row also fails when an extra
// key is assigned. The decision row has None in slot 2 and Z in slot 3: code that walks the slots
// must not stop at the first None.
TEST_F(MultiInput, DefaultKeyTable) {
  struct Case {
    int32_t Input;
    std::vector<TKey> Slots;
  };
  const Case cases[] = {
      {kInputDown, {TKey::Down, KeypadKey(2), LetterKey('J')}},
      {kInputLeft, {TKey::Left, KeypadKey(4), LetterKey('H')}},
      {kInputRight, {TKey::Right, KeypadKey(6), LetterKey('L')}},
      {kInputUp, {TKey::Up, KeypadKey(8), LetterKey('K')}},
      {kInputDecision, {TKey::Space, TKey::Enter, TKey::None, LetterKey('Z')}},
      {kInputCancel,
       {TKey::Escape, KeypadKey(0), TKey::Insert, LetterKey('X'), LetterKey('C'), LetterKey('V'),
        LetterKey('B'), LetterKey('N')}},
      {kInputMouseLeft, {}},
      {kInputMouseRight, {}},
      {kInputShift, {}},
      {kInputCtrl, {}},
      {kInputDigit0, {KeypadKey(0), DigitKey(0)}},
      {kInputDigit0 + 7, {KeypadKey(7), DigitKey(7)}},
      {kInputPlus, {TKey::KeypadAdd}},
      {kInputMinus, {TKey::KeypadSubtract}},
      {kInputMultiply, {TKey::KeypadMultiply}},
      {kInputDivide, {TKey::KeypadDivide}},
      {kInputDecimal, {TKey::KeypadDecimal}},
  };
  for (const Case& c : cases)
    for (int32_t slot = 0; slot < kInputKeySlots; ++slot) {
      const TKey expected =
          slot < static_cast<int32_t>(c.Slots.size()) ? c.Slots[slot] : TKey::None;
      EXPECT_EQ(input_.KeyAt(c.Input, slot), expected) << c.Input << " slot " << slot;
    }
  // An input number equal to kInputCount is answered with None instead of failing.
  EXPECT_EQ(input_.KeyAt(kInputCount, 0), TKey::None);
  // Constructing the fixture's TMultiInput was enough to make it the one MainInput points to.
  EXPECT_EQ(MainInput, &input_);
}

// Keypad 0 stands in two rows of the key table, as cancel's slot 1 and digit 0's slot 0, so one
// key sets two bits in the same frame.
TEST_F(MultiInput, KeypadZeroTriggersCancelAndDigitZero) {
  Key(KeypadKey(0), true);
  Frame();
  EXPECT_EQ(input_.Trigger, InputBit(kInputCancel) | InputBit(kInputDigit0));
  EXPECT_EQ(input_.Press, input_.Trigger);
}

// Repeat pulses on the frame of the press, again 23 frames later, and from then on at intervals of
// 4 frames: 1, 24, 28 and so on up to 44. Trigger carries the bit on frame 1 alone, however long
// the key stays down.
TEST_F(MultiInput, HeldDecisionRepeatsOnTheFirstThen24th28th32ndFrame) {
  Key(TKey::Space, true);
  std::vector<int> pulses;
  for (int frame = 1; frame <= 44; ++frame) {
    Frame();
    if (input_.Repeat == kDecision) pulses.push_back(frame);
    EXPECT_TRUE(input_.Repeat == 0 || input_.Repeat == kDecision);
    EXPECT_EQ(input_.Trigger, frame == 1 ? kDecision : 0u) << frame;
  }
  EXPECT_EQ(pulses, (std::vector<int>{1, 24, 28, 32, 36, 40, 44}));
}

// The key is held for frames 1 to 30, so the next pulses would have come on frames 32, 36 and 40.
// The ten released frames cover 31 to 40 and must show none of them. The second press then counts
// from 1 again and pulses on its own frames 1 and 24.
TEST_F(MultiInput, ReleasingStopsTheRepeatAndPressingAgainRestartsIt) {
  Key(TKey::Space, true);
  for (int i = 0; i < 30; ++i) Frame();
  Key(TKey::Space, false);
  for (int i = 0; i < 10; ++i) {
    Frame();
    EXPECT_EQ(input_.Repeat, 0u);
  }
  Key(TKey::Space, true);
  std::vector<int> pulses;
  for (int frame = 1; frame <= 24; ++frame) {
    Frame();
    if (input_.Repeat) pulses.push_back(frame);
  }
  EXPECT_EQ(pulses, (std::vector<int>{1, 24}));
}

TEST_F(MultiInput, TheNewestPressTakesOverTheRepeatHighestInputFirst) {
  Key(TKey::Space, true);
  for (int i = 0; i < 10; ++i) Frame();
  Key(TKey::Down, true);
  Frame();
  EXPECT_EQ(input_.Repeat, InputBit(kInputDown));
  // Down was pressed after 10 frames of Space, so its 24th frame is the 34th since Space went
  // down. Space's count pulses on 32 and 36 but not on 34, so a pulse here can come only from a
  // count restarted by Down.
  for (int frame = 2; frame <= 24; ++frame) Frame();
  EXPECT_EQ(input_.Repeat, InputBit(kInputDown));  // a fresh count from the press
  // Two inputs newly pressed together: the higher-numbered one repeats.
  Key(TKey::Space, false);
  Key(TKey::Down, false);
  // A frame with both keys up comes between the two halves, so the following presses start from
  // nothing held.
  Frame();
  Key(TKey::Up, true);
  Key(TKey::Escape, true);
  Frame();
  EXPECT_EQ(input_.Trigger, InputBit(kInputUp) | InputBit(kInputCancel));
  EXPECT_EQ(input_.Repeat, InputBit(kInputCancel));
}

// Directions are numbered as on the numeric keypad: 2 down, 4 left, 6 right, 8 up. Between the two
// axes the newer press wins, which is why left then down gives 2 and down then left gives 4. Left
// and right together cancel to 0, and up still gets through as 8. Releasing the winner brings back
// the direction still held.
TEST_F(MultiInput, DirectionPriorities) {
  struct Step {
    TKey Key;
    bool Down;
    int32_t Direction;
  };
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
  };
  const Case cases[] = {
      {"left then down", {{TKey::Left, true, 4}, {TKey::Down, true, 2}}},
      {"down then left", {{TKey::Down, true, 2}, {TKey::Left, true, 4}}},
      {"left and right", {{TKey::Left, true, 4}, {TKey::Right, true, 0}}},
      {"left, right and up", {{TKey::Left, true, 4}, {TKey::Right, true, 0}, {TKey::Up, true, 8}}},
      {"up then right then up released",
       {{TKey::Up, true, 8}, {TKey::Right, true, 6}, {TKey::Up, false, 6}}},
      {"right then up then right released",
       {{TKey::Right, true, 6}, {TKey::Up, true, 8}, {TKey::Right, false, 8}}},
      {"keypad and letters", {{KeypadKey(6), true, 6}, {LetterKey('K'), true, 8}}},
  };
  for (const Case& c : cases) {
    // A new backend and input for each case, so that keys left down and the order of earlier
    // presses do not carry over. The fixture's own pair is not used here.
    THeadlessBackend backend;
    TMultiInput input;
    for (const Step& step : c.Steps) {
      backend.HeadlessInput().SetKey(step.Key, step.Down);
      input.Poll();
      input.Update();
      EXPECT_EQ(input.Direction, step.Direction) << c.Name;
    }
  }
}

TEST_F(MultiInput, AltSilencesKeysButNotShiftCtrlOrMouse) {
  // Alt+Enter switches the display; it must not also count as the decision key.
  Key(TKey::Alt, true);
  Key(TKey::Enter, true);
  Key(TKey::Up, true);
  Key(TKey::Shift, true);
  Key(TKey::Ctrl, true);
  backend_.HeadlessInput().SetMouseButtons(kMouseLeft | kMouseRight);
  Frame();
  // Enter and Up are down as well but missing from this mask: while Alt is held they reach neither
  // Press, Trigger nor Direction.
  const uint32_t expected = InputBit(kInputShift) | InputBit(kInputCtrl) |
                            InputBit(kInputMouseLeft) | InputBit(kInputMouseRight);
  EXPECT_EQ(input_.Press, expected);
  EXPECT_EQ(input_.Trigger, expected);
  EXPECT_EQ(input_.Direction, kDirectionNone);
  Key(TKey::Alt, false);
  Frame();
  // Enter and Up were held all along, but they were not counted under Alt, so they appear as new
  // presses once it is released. Shift, Ctrl and the mouse buttons were already counted and do not
  // trigger again.
  EXPECT_EQ(input_.Trigger, kDecision | InputBit(kInputUp));
}

// The key is up again by the time of the poll, so Press stays 0, yet the press is still reported
// for one frame. Without that, a press shorter than the polling interval would be lost.
TEST_F(MultiInput, ATapBetweenPollsIsTriggeredButNeverHeld) {
  backend_.HeadlessInput().TapKey(LetterKey('Z'));
  backend_.HeadlessInput().TapMouseButtons(kMouseRight);
  Frame();
  EXPECT_EQ(input_.Trigger, kDecision | InputBit(kInputMouseRight));
  EXPECT_EQ(input_.Press, 0u);
  Frame();
  EXPECT_EQ(input_.Trigger, 0u);
}

TEST_F(MultiInput, ATapBetweenFramesReachesTheNextFrameThroughTheFrameWait) {
  TVellumDraw draw;
  draw.SetFrameRate(60);
  draw.SetScreenMode(TScreenMode::smWindow);
  draw.Start();
  // One complete frame before the tap, so that the tap falls between two frame waits.
  draw.WaitFrame();
  input_.Update();
  // Pressed and released within 2 ms, far shorter than a poll.
  backend_.TapKey(TKey::Escape);
  draw.WaitFrame();
  input_.Update();
  EXPECT_EQ(input_.Trigger, InputBit(kInputCancel));
  EXPECT_EQ(input_.Press, 0u);
  draw.WaitFrame();
  input_.Update();
  EXPECT_EQ(input_.Trigger, 0u);
}

// At 60 frames a second a frame lasts about 16.7 ms, which leaves room for one or two polls 10 ms
// apart. Entry n of the vectors is the state after n + 1 waits, so the key appears in entries 2 to
// 4 and triggers in entry 2 alone, even when a frame holds two polls.
TEST_F(MultiInput, ThePollTimerRunsEvery10MsInsideTheFrameWait) {
  TVellumDraw draw;
  draw.SetFrameRate(60);
  draw.SetScreenMode(TScreenMode::smWindow);
  draw.Start();
  draw.ResetTiming();
  // A key held for scripted frames 2..4 is pressed on frame 3 and held through frame 5.
  backend_.HoldKeys(2, 4, {TKey::Right});
  std::vector<uint32_t> press, trigger;
  for (int frame = 0; frame < 7; ++frame) {
    draw.WaitFrame();
    input_.Update();
    press.push_back(input_.Press);
    trigger.push_back(input_.Trigger);
  }
  const uint32_t right = InputBit(kInputRight);
  EXPECT_EQ(press, (std::vector<uint32_t>{0, 0, right, right, right, 0, 0}));
  EXPECT_EQ(trigger, (std::vector<uint32_t>{0, 0, right, 0, 0, 0, 0}));
}

// No Update runs here. Flush itself publishes the held state, so Press shows the key, while the
// press gathered by the poll is dropped and does not trigger.
TEST_F(MultiInput, FlushDropsPendingPresses) {
  Key(TKey::Space, true);
  input_.Poll();
  input_.Flush();
  EXPECT_EQ(input_.Trigger, 0u);
  EXPECT_EQ(input_.Press, kDecision);
}

TEST_F(MultiInput, AnInactiveApplicationClearsEverything) {
  Key(TKey::Space, true);
  Frame();
  ASSERT_EQ(input_.Press, kDecision);
  // No Update follows this poll, so what it gathered is still pending when the application goes
  // inactive.
  input_.Poll();
  backend_.SetActive(false);
  backend_.HeadlessInput().SetKey(TKey::Space, true);  // still held by the user
  // The poll alone does the clearing: it empties the held and gathered sets and also the words
  // published by the last Update, without waiting for the next one.
  input_.Poll();
  EXPECT_EQ(input_.Press, 0u);
  EXPECT_EQ(input_.Trigger, 0u);
  EXPECT_EQ(input_.Repeat, 0u);
  EXPECT_EQ(input_.HeldSet(), 0u);
  EXPECT_EQ(input_.Accumulator(), 0u);
  // Back in front: the key still held is triggered at the first poll.
  backend_.SetActive(true);
  // The held set was emptied while the application was inactive, so a key that never went up
  // counts as newly pressed.
  Frame();
  EXPECT_EQ(input_.Trigger, kDecision);
}

TEST(MultiInputJoystick, CalibrationAndDeadZone) {
  THeadlessBackend backend;
  // Attached before the TMultiInput is constructed, since NoJoystick and DeadZone are checked
  // right after construction, before the first poll.
  backend.HeadlessInput().AttachJoystick(TJoystickCaps{0, 65535, 1000, 2000});
  TMultiInput input;
  // The half-width of the dead zone is an eighth of the axis range, rounded down: 65535 / 8 = 8191
  // and 1000 / 8 = 125. That gives 32767 - 8191 = 24576 as the lower x limit and 32767 + 8191 =
  // 40958 as the upper one.
  EXPECT_FALSE(input.NoJoystick());
  // Centre 32767 +- 8191; centre 1500 +- 125.
  EXPECT_EQ(input.DeadZone(), (std::array<uint32_t, 4>{24576, 40958, 1375, 1625}));
  struct Case {
    uint32_t X, Y, Buttons;
    uint32_t Held;
  };
  // The limits belong to the dead zone: x = 24576 gives nothing and 24575 gives left. Buttons 0
  // and 2 both act as decision, button 1 as cancel, buttons 3 to 5 as shift, and button 6 has no
  // effect.
  const Case cases[] = {
      {32767, 1500, 0, 0},
      {24576, 1375, 0, 0},
      {24575, 1500, 0, InputBit(kInputLeft)},
      {40958, 1625, 0, 0},
      {40959, 1500, 0, InputBit(kInputRight)},
      {32767, 1374, 0, InputBit(kInputUp)},
      {32767, 1626, 0, InputBit(kInputDown)},
      {0, 0, 0, InputBit(kInputLeft) | InputBit(kInputUp)},
      {32767, 1500, 1u << 0, kDecision},
      {32767, 1500, 1u << 1, InputBit(kInputCancel)},
      {32767, 1500, 1u << 2, kDecision},
      {32767, 1500, 1u << 3, InputBit(kInputShift)},
      {32767, 1500, 1u << 4, InputBit(kInputShift)},
      {32767, 1500, 1u << 5, InputBit(kInputShift)},
      {32767, 1500, 1u << 6, 0},
  };
  for (const Case& c : cases) {
    backend.HeadlessInput().SetJoystick(TJoystickState{c.X, c.Y, c.Buttons});
    input.Poll();
    EXPECT_EQ(input.HeldSet(), c.Held) << c.X << "," << c.Y << " buttons " << c.Buttons;
  }
  // A joystick that stops answering gives nothing.
  backend.HeadlessInput().SetJoystick(TJoystickState{0, 0, 1});
  backend.HeadlessInput().SetJoystickReadable(false);
  input.Poll();
  EXPECT_EQ(input.HeldSet(), 0u);
}

// Whether a joystick is used is settled at construction. One that cannot be read then, or whose
// minimum x of 100 lies above its maximum of 10, is left out for good.
TEST(MultiInputJoystick, NoUsableJoystickMeansKeyboardOnly) {
  struct Case {
    const char* Name;
    bool Attach;
    bool Readable;
    TJoystickCaps Caps;
  };
  const Case cases[] = {
      {"none", false, false, {}},
      {"unreadable", true, false, {0, 65535, 0, 65535}},
      {"inverted ranges", true, true, {100, 10, 0, 65535}},
  };
  for (const Case& c : cases) {
    THeadlessBackend backend;
    if (c.Attach) backend.HeadlessInput().AttachJoystick(c.Caps, c.Readable);
    TMultiInput input;
    EXPECT_TRUE(input.NoJoystick()) << c.Name;
    // From here on the joystick answers, with the stick in the corner and button 0 down, and must
    // still be ignored.
    backend.HeadlessInput().SetJoystickReadable(true);
    backend.HeadlessInput().SetJoystick(TJoystickState{0, 0, 1});
    input.Poll();
    EXPECT_EQ(input.HeldSet(), 0u) << c.Name;
  }
}

}  // namespace
}  // namespace tessel
