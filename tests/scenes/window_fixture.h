// Windows on a small game: the minimal game's database, system graphic, party and heroes
// (tests/state's battle fixture), the headless display whose screen board the windows draw
// on, and the input poller whose pressed and repeated keys move their cursors.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/headless/headless_backend.h"
#include "scenes/windows/window.h"
#include "tests/state/battle_fixture.h"

namespace tessel::test {

// One DrawText call of a window.
struct TTextCall {
  int32_t X;
  int32_t Y;
  std::string Text;
  int32_t Color;
  bool Direct;
  friend bool operator==(const TTextCall&, const TTextCall&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const TTextCall& c) {
  return out << "(" << c.X << ", " << c.Y << ", \"" << c.Text << "\", " << c.Color << ", "
             << c.Direct << ")";
}

// A window of class W that notes every text it draws, then draws it.
template <class W>
class TRecordingWindow : public W {
 public:
  void DrawText(int32_t x, int32_t y, const std::string& text, int32_t color,
                bool direct) override {
    Texts.push_back({x, y, text, color, direct});
    W::DrawText(x, y, text, color, direct);
  }
  std::vector<TTextCall> Texts;
};

class WindowGameTest : public BattleGameTest {
 protected:
  // A colour no skin pixel has: what an untouched screen pixel holds.
  static constexpr uint16_t kUntouched = 0x0821;

  WindowGameTest() { ClearScreen(); }

  TVellumBoard& Screen() { return draw_.Board(); }
  uint16_t ScreenAt(int32_t x, int32_t y) { return Screen().GetBits()[y * 320 + x]; }
  void ClearScreen() { std::fill_n(Screen().GetBits(), 320 * 240, kUntouched); }
  // Holds the repeat pulse of one input (or none, -1) for the next updates.
  void Repeat(int32_t input) { input_.Repeat = input < 0 ? 0 : InputBit(input); }
  // The next updates see `input` newly pressed (or none, -1) and nothing repeated.
  void Press(int32_t input) {
    input_.Trigger = input < 0 ? 0 : InputBit(input);
    input_.Repeat = 0;
  }
  // The next updates see no key.
  void Release() {
    input_.Trigger = 0;
    input_.Repeat = 0;
  }

  THeadlessBackend backend_;
  TVellumDraw draw_;
  TMultiInput input_;
};

}  // namespace tessel::test
