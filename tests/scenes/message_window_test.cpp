/*
 * Drives the message window by hand, one Update per frame, and checks text codes, printing,
 * choices, number input, placement and the gold box, then the line pool alone. A test opens a box
 * with Box, runs PrintAll until the lines are out, and needs a further Update or two before a key
 * can answer. Results are read from the window's fields, from the recorded text calls or from
 * screen pixels. ChoiceTest adds a script frame that receives the answer. A key set by the test
 * stays down over several Updates until the test changes or releases it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "database/messages.h"
#include "platform/exception.h"
#include "scenes/windows/message_pool.h"
#include "scenes/windows/message_window.h"
#include "state/script/result_handle.h"
#include "tests/scenes/window_fixture.h"

namespace tessel {
namespace {

using test::TRecordingWindow;
using test::TTextCall;

// Test play on or off, as the main form would answer.
class TPlayLink : public test::TBattleScenes {
 public:
  bool TestPlayMode() const override { return TestPlay; }
  bool TestPlay = false;
};

class MessageWindowTest : public test::WindowGameTest {
 protected:
  MessageWindowTest() : linkGuard_(link_) { EnterScene(scnField); }

  // Updates until every line is printed (at most `limit` frames); the frames it took.
  int32_t PrintAll(int32_t limit = 2000) {
    // The limit turns a line that does not finish into a failed expectation instead of an endless
    // loop. The delay after the last unit is not waited for, so callers add Updates of their own.
    int32_t frames = 0;
    while (window_.PrintLine < window_.LineCount() && frames < limit) {
      window_.Update();
      ++frames;
    }
    return frames;
  }
  // Opens a box at once and holds `lines`.
  void Box(const std::vector<std::string>& lines) {
    window_.Reopen = true;  // no opening animation
    // BeginMessage starts the box afresh, so its lines come after it. Tests that need another
    // TextSpeed set it after Box for the same reason.
    window_.BeginMessage();
    for (const std::string& line : lines) window_.AddLine(line);
  }
  // The texts drawn, in order, joined.
  std::string Printed() const {
    std::string all;
    for (const TTextCall& c : window_.Texts) all += c.Text;
    return all;
  }

  // Members are destroyed in reverse order: the window goes first, then the guard, and the link
  // that the guard refers to goes last.
  TPlayLink link_;
  TKivgSceneLinkGuard linkGuard_;
  TRecordingWindow<TKivMessageWindow> window_;
};

TEST_F(MessageWindowTest, AddLineReplacesVariablesNamesAndHalfSpaces) {
  system_.SetVariable(3, -25);
  party_.AddMember(1);
  // "\N[0]" finds the name through the party and "\n[1]" by hero number, so with hero 1 as the
  // only member expected here both read "Alma".
  Hero(1).SetName("Alma");
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"a\\V[3]b", "a-25b"},
      {"\\v[3]", "-25"},
      {"\\V!", "0!"},  // no brackets: variable -1, which reads 0
      {"\\N[0] and \\n[1]", "Alma and Alma"},
      {"\\N: hi", ": hi"},       // no brackets: no name, and the game goes on
      {"\\\\N[1]", "\\\\N[1]"},  // a doubled backslash keeps the code from being replaced
      {"a\\_b", "a\001b"},
      {"\x83\x5CV", "\x83\x5CV"},  // the trail byte 0x5C is no backslash
  };
  for (const auto& c : cases) {
    Box({c.text});
    EXPECT_EQ(window_.Lines.at(0), c.line) << c.text;
  }
}

TEST_F(MessageWindowTest, NameCodeOfAMissingHeroRaises) {
  party_.RemoveMember(1);
  Box({});
  try {
    // The name is looked up while the line is added, so the exception comes from AddLine and not
    // from a later Update.
    window_.AddLine("\\N[0]");  // empty party: hero 0
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), SHeroMissing);
  }
}

// The position is both input and output, and -1 means no number. In "[12x]" the x spoils the parse
// but 12 stays, and reading ends at 5, past the bracket. A number too long for int32 gives -1,
// even though its first digits alone would fit.
TEST_F(MessageWindowTest, ReadCodeNumberTakesTheLastGoodParse) {
  const struct {
    const char* text;
    int32_t pos;  // where reading starts
    int32_t value;
    int32_t end;
  } cases[] = {
      {"[12]x", 0, 12, 4},
      {"x[7]", 0, -1, 0},  // no bracket: unchanged
      {"[12x]", 0, 12, 5},
      {"[-4]", 0, -4, 4},
      {"[]", 0, -1, 2},
      {"[5", 0, 5, 3},  // no closing bracket: to the end and one past it
      {"[2147483647]", 0, 2147483647, 12},
      {"[99999999999]", 0, -1, 13},  // too long for an int32: no number
      {"ab", 5, -1, 5},
  };
  for (const auto& c : cases) {
    // A copy is passed because the call moves it; for "[5" it ends at 3, one past the text's
    // length of 2, so callers must compare with the length before indexing.
    int32_t pos = c.pos;
    EXPECT_EQ(TKivMessageWindow::ReadCodeNumber(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

// Colour 25 is ignored: after "\C[3]" the colour stays 3, and in a fresh box it stays 0. Speed is
// limited instead, so 99 becomes 20, and a speed code without brackets gives 0.
TEST_F(MessageWindowTest, ColourAndSpeedCodes) {
  const struct {
    const char* text;
    int32_t colour;
    int32_t speed;
  } cases[] = {
      {"\\C[4]x", 4, 1}, {"\\c[25]x", 0, 1},  {"\\C[3]\\C[25]x", 3, 1}, {"\\S[0]x", 0, 1},
      {"\\S x", 0, 1},   {"\\s[99]x", 0, 20}, {"\\S[7]x", 0, 7},
  };
  for (const auto& c : cases) {
    Box({c.text});
    PrintAll();
    EXPECT_EQ(window_.Colour, c.colour) << c.text;
    EXPECT_EQ(window_.TextSpeed, c.speed) << c.text;
  }
}

TEST_F(MessageWindowTest, PrintUnitsAndTheirAdvance) {
  // Each call starts with x, y and the text. A letter advances 6 pixels and a "$A" glyph or a
  // double-byte character 12, so "ab" at 8 puts the glyph at 20 and "c" at 32. The half space adds
  // 3: "\001x" at 8 puts "y" at 17. The bytes 88 9F and the "a" are separate literals because a
  // hex escape would swallow the "a".
  const struct {
    const char* text;
    std::vector<TTextCall> calls;
  } cases[] = {
      // At speed 1 two letters print together, but a letter before "$" prints alone.
      {"ab$Ac", {{8, 8, "ab", 0, true}, {20, 8, "$A", 0, true}, {32, 8, "c", 0, true}}},
      {"$$x", {{8, 8, "$$", 0, true}, {14, 8, "x", 0, true}}},
      {"\001xy", {{8, 8, "\001x", 0, true}, {17, 8, "y", 0, true}}},
      {"\x88\x9F"
       "a",
       {{8, 8, "\x88\x9F", 0, true}, {20, 8, "a", 0, true}}},
      {"\\\\z", {{8, 8, "\\z", 0, true}}},  // the second backslash prints
      // A code at the end of the line prints nothing past it.
      {"ab\\C[2]", {{8, 8, "ab", 0, true}}},
      {"x\x83",
       {{8, 8, "x", 0, true}, {14, 8, "\x83", 0, true}}},  // a cut character stays in its line
  };
  for (const auto& c : cases) {
    // Recorded calls pile up across boxes, so each case starts from an empty list.
    window_.Texts.clear();
    Box({c.text});
    PrintAll();
    EXPECT_EQ(window_.Texts, c.calls) << c.text;
  }
}

TEST_F(MessageWindowTest, TextPastTheRightEdgeIsConsumedUndrawn) {
  Box({std::string(60, 'x') + "yz"});  // units of two at 8 + 0, 12, ... 348
  window_.TextSpeed = 2;               // one byte a unit
  PrintAll();
  ASSERT_FALSE(window_.Texts.empty());
  // Letters are 6 apart, so offset 294 is the 50th; the next would start at 308 and is not drawn.
  // PrintLine still reaches 1, so overlong text cannot hold up the box.
  EXPECT_EQ(window_.Texts.back().X, 294 + 8);
  EXPECT_EQ(window_.PrintLine, 1);

  system_.FaceName = "face";
  system_.MessageFromScript = 1;
  window_.Texts.clear();
  Box({std::string(60, 'x')});
  // Box has started a new message, so the speed is set again.
  window_.TextSpeed = 2;
  PrintAll();
  EXPECT_EQ(window_.Texts.front().X, 80);
  // The face moves the text start from 8 to 80, but the last letter is again at 302: the right
  // edge stays and the line holds 38 letters instead of 50.
  EXPECT_EQ(window_.Texts.back().X, 222 + 80);
}

TEST_F(MessageWindowTest, TestPlayWithShiftPrintsTheBoxInOneFrame) {
  link_.TestPlay = true;
  // Shift is held through Press, not as a new key press. Speed 20 and both pause codes are then
  // passed over, and all three lines print in a single Update.
  input_.Press = InputBit(kInputShift);
  Box({"\\S[20]slow \\| text", "second \\. line", "third"});
  EXPECT_EQ(PrintAll(), 1);
  EXPECT_EQ(window_.Delay, 1);

  // Test play stays on here, which shows that it does not skip the pauses without Shift.
  input_.Press = 0;  // without Shift the pauses count
  Box({"a\\.b"});
  window_.Update();  // "a"
  window_.Update();  // "\." pauses
  EXPECT_GE(window_.Delay, 15);
}

TEST_F(MessageWindowTest, KeyWaitStopsPrintingAndBlinksTheArrow) {
  Box({"ab\\!cd"});
  window_.Update();  // "ab"
  window_.Update();  // the key wait
  EXPECT_TRUE(window_.WaitForKey);
  EXPECT_EQ(window_.FrameCounter, 0);
  for (int32_t i = 0; i < 30; ++i) window_.Update();
  // Position 4 is two letters plus the two bytes of the code: printing stands just behind the
  // wait, and 30 frames do not move it.
  EXPECT_EQ(window_.PrintPos, 4);
  EXPECT_TRUE(window_.WaitForKey);

  ClearScreen();
  window_.FrameCounter = 0;
  window_.Draw();
  const int32_t arrowY = window_.Y + 76;
  // The same pixel is compared with the arrow on and off, so the test needs no fixed colour. The
  // screen is cleared before each drawing so that the first arrow cannot remain.
  const uint16_t arrowOn = ScreenAt(160, arrowY);
  ClearScreen();
  window_.FrameCounter = 20;
  window_.Draw();
  EXPECT_NE(ScreenAt(160, arrowY), arrowOn) << "the arrow is off in frames 20 to 39";

  Press(kInputCancel);
  window_.Update();
  Release();
  EXPECT_FALSE(window_.WaitForKey);
  PrintAll();
  EXPECT_EQ(Printed(), "abcd");
}

TEST_F(MessageWindowTest, DecisionOrCancelClosesACompleteBox) {
  for (const int32_t key : {kInputDecision, kInputCancel}) {
    Box({"hi"});
    PrintAll();
    window_.Update();  // the delay after the last unit
    window_.Update();
    EXPECT_TRUE(window_.IsOpen());
    Press(key);
    window_.Update();
    Release();
    EXPECT_EQ(window_.CloseStep, 1);
    // The key's own Update set step 1; seven more finish the closing and destroy the window, which
    // also ends Reopen.
    for (int32_t i = 0; i < 7; ++i) window_.Update();
    EXPECT_FALSE(window_.IsCreated());
    EXPECT_FALSE(window_.Reopen);
  }
  Box({"\\^bye"});
  for (int32_t i = 0; i < 10 && window_.CloseStep == 0; ++i) window_.Update();
  EXPECT_GT(window_.CloseStep, 0) << "the close code needs no key";
}

TEST_F(MessageWindowTest, BoxHoldsFourLinesAndCountsEveryChoice) {
  Box({"1", "2", "3", "4", "5"});
  EXPECT_EQ(window_.LineCount(), 4);
  // A choice that finds the box full adds no line but still counts as an item, and the item area
  // then starts below the fourth line, at 4 * 16 + 8 = 72.
  window_.AddChoice("extra");
  EXPECT_EQ(window_.LineCount(), 4);
  EXPECT_EQ(window_.ItemCount, 1);
  EXPECT_EQ(window_.ItemTop, 4 * 16 + 8);

  Box({"ask"});
  window_.AddChoice("yes");
  window_.AddChoice("no");
  EXPECT_EQ(window_.Lines.at(1), "  yes");
  // One message line gives 16 + 8 = 24. The second choice does not move it: the top is that of the
  // first choice.
  EXPECT_EQ(window_.ItemTop, 24);
  EXPECT_EQ(window_.ItemCount, 2);
}

// A frame whose result byte the window answers into.
class ChoiceTest : public MessageWindowTest {
 protected:
  ChoiceTest() : frame_(std::make_unique<TKivgScriptData>(1)) {}
  void Choices(int32_t cancel, int32_t count) {
    Box({"pick"});
    for (int32_t i = 0; i < count; ++i) window_.AddChoice('c' + std::to_string(i));
    window_.CancelChoice = cancel;
    window_.Result = TKivgResultHandle(*frame_, 0);
    // 200 is no index of these choices, so finding it later means that no answer was written.
    frame_->Results.at(0) = 200;
    PrintAll();
    // Uses up the delay left by the last unit; the choice cursor becomes active after it.
    window_.Update();
    EXPECT_TRUE(window_.Active);
  }
  // Held by pointer so that a test can destroy the frame while the window still has its handle.
  std::unique_ptr<TKivgScriptData> frame_;
};

TEST_F(ChoiceTest, CancelAnswersOnlyWhenAllowed) {
  const struct {
    int32_t cancel;
    int32_t written;
    bool closes;
  } cases[] = {{0, 200, false}, {5, 4, true}, {2, 1, true}};
  for (const auto& c : cases) {
    Choices(c.cancel, 3);
    Press(kInputCancel);
    window_.Update();
    Release();
    EXPECT_EQ(frame_->Results.at(0), c.written) << c.cancel;
    EXPECT_EQ(window_.CloseStep > 0, c.closes) << c.cancel;
  }
}

TEST_F(ChoiceTest, DecisionWritesTheCursorIndex) {
  Choices(0, 3);
  Repeat(kInputUp);
  window_.Update();  // wraps to the last choice
  // The repeated Up is taken away first, so that the next Update sees the decision with the cursor
  // still on choice 2.
  Repeat(-1);
  Press(kInputDecision);
  window_.Update();
  EXPECT_EQ(frame_->Results.at(0), 2);
  EXPECT_EQ(window_.CloseStep, 1);
}

TEST_F(ChoiceTest, AnAnswerForAGoneFrameIsDropped) {
  Choices(0, 2);
  // The handle outlives its frame and must notice that. The answer is lost but the box still
  // closes, unlike a handle that was never set, which is an assertion.
  frame_.reset();
  Press(kInputDecision);
  EXPECT_NO_THROW(window_.Update());
  EXPECT_EQ(window_.CloseStep, 1);
}

TEST_F(ChoiceTest, MissingResultIsAnAssertion) {
  Choices(0, 2);
  window_.Result.Reset();
  Press(kInputDecision);
  EXPECT_THROW(window_.Update(), EAssertionFailed);
}

TEST_F(ChoiceTest, InnWithoutTheGoldBuzzes) {
  Choices(0, 2);
  window_.InnPayment = true;
  window_.InnPrice = 50;
  party_.Gold = 49;
  Press(kInputDecision);
  window_.Update();
  EXPECT_EQ(frame_->Results.at(0), 200);
  EXPECT_EQ(window_.CloseStep, 0);
  party_.Gold = 50;
  // The decision is still pressed from before, so this Update tries again. Gold equal to the price
  // is enough, and choice 0 is written.
  window_.Update();
  EXPECT_EQ(frame_->Results.at(0), 0);
}

TEST_F(MessageWindowTest, NumberInputEditsDigitsAndStoresTheNumber) {
  Box({"how many?"});
  window_.SetNumberInput(3, 7);
  PrintAll();
  window_.Update();  // delay
  window_.Update();  // the input is set up
  ASSERT_TRUE(window_.Active);
  EXPECT_EQ(window_.Columns, 3);
  EXPECT_EQ(window_.ItemLeft, 20);
  const struct {
    int32_t key;
    int32_t number;
    int32_t index;
  } steps[] = {{kInputUp, 100, 0},    {kInputDown, 0, 0},   {kInputDown, 900, 0},
               {kInputRight, 900, 1}, {kInputUp, 910, 1},   {kInputRight, 910, 2},
               {kInputRight, 910, 2}, {kInputDown, 919, 2}, {kInputLeft, 919, 1}};
  for (const auto& s : steps) {
    Repeat(s.key);
    window_.Update();
    EXPECT_EQ(window_.Number, s.number);
    EXPECT_EQ(window_.Index, s.index);
  }
  Repeat(-1);
  // Draws once with the input active, so that an exception on that path would fail the test.
  window_.Draw();
  Press(kInputDecision);
  window_.Update();
  // The variable is checked after the decision, which stores the number and starts the closing.
  EXPECT_EQ(system_.GetVariable(7), 919);
  EXPECT_EQ(window_.CloseStep, 1);
}

TEST_F(MessageWindowTest, NumberInputFromDataHoldsAtMostNineDigits) {
  Box({});
  window_.SetNumberInput(40, 1);
  // Nine digits reach 999999999, which fits an int32; ten digits could exceed 2147483647. A
  // negative count becomes 0, which means no number input.
  EXPECT_EQ(window_.Digits, 9);
  window_.SetNumberInput(-3, 1);
  EXPECT_EQ(window_.Digits, 0);
  window_.SetNumberInput(9, 1);
  PrintAll();
  window_.Update();
  // Set after the Update that prepares the input. Up turns the leading 9 to 0 without a carry,
  // leaving 99999999.
  window_.Number = 999999999;
  window_.Index = 0;
  Repeat(kInputUp);
  window_.Update();
  EXPECT_EQ(window_.Number, 99999999);
}

TEST_F(MessageWindowTest, BoxPositionAvoidsTheParty) {
  system_.MessageAvoidHero = 0;
  window_.Reopen = true;
  const struct {
    int32_t position;
    int32_t y;
  } plain[] = {{0, 0}, {1, 80}, {2, 160}};
  for (const auto& c : plain) {
    system_.MessagePosition = c.position;
    window_.BeginMessage();
    EXPECT_EQ(window_.Y, c.y);
    EXPECT_EQ(window_.OpenStep, 8) << "a reopened box does not animate";
  }
  // A position from a script or a save outside 0..2 keeps the box on the screen.
  for (const auto& [position, y] : {std::pair{7, 160}, {INT32_MAX, 160}, {-5, 0}}) {
    system_.MessagePosition = position;
    window_.BeginMessage();
    EXPECT_EQ(window_.Y, y) << position;
  }
  window_.Close();
  window_.BeginMessage();
  EXPECT_EQ(window_.OpenStep, 1) << "a new box opens animated";
  EXPECT_TRUE(window_.Reopen);

  EnterScene(scnMenu);
  system_.MessagePosition = 2;
  window_.BeginMessage();
  // In the menu the stored position 2 is not used: the box sits at the top and opens without
  // animation.
  EXPECT_EQ(window_.Y, 0);
  EXPECT_EQ(window_.OpenStep, 8);

  EnterScene(scnBattle);
  window_.BeginBattleMessage();
  EXPECT_EQ(window_.Height, 32);
  EXPECT_EQ(window_.TextSpeed, 0);
  window_.AddLine("ab");
  window_.StartClose();
  EXPECT_FALSE(window_.IsCreated()) << "in battle the box closes at once";
}

TEST_F(MessageWindowTest, GoldBoxOpensOppositeTheBox) {
  system_.MessageAvoidHero = 0;
  system_.MessagePosition = 0;
  Box({"\\$cost"});
  // AddLine has already acted on the code, as nothing has been printed yet. With the message at
  // the top the gold box goes to the bottom, at y 208.
  EXPECT_TRUE(window_.GoldWindow.IsCreated());
  EXPECT_EQ(window_.GoldWindow.Y, 208);
  EXPECT_EQ(window_.GoldWindow.X, 232);

  window_.StartClose();
  EXPECT_EQ(window_.GoldWindow.CloseStep, 1);
  // StartClose took the gold box along; showing it again cancels that step instead of animating a
  // new box.
  window_.ShowGold();  // a close that has not run yet: back at once
  EXPECT_EQ(window_.GoldWindow.OpenStep, 8);
  EXPECT_EQ(window_.GoldWindow.CloseStep, 0);
  window_.Close();
  EXPECT_FALSE(window_.GoldWindow.IsCreated());

  EnterScene(scnMenu);
  Box({"\\$"});
  EXPECT_FALSE(window_.GoldWindow.IsCreated()) << "only on the field";
}

TEST_F(MessageWindowTest, HostileTextNeitherCrashesNorHangs) {
  // Bytes the codes and the double-byte rules look at, in random lines: every box prints
  // to its end within a bounded number of frames, whatever the lines hold.
  const std::string alphabet = "\\\\\\[]0123456789-CcSsVvNn_!$.|><^x\x01\x81\x5C\x9F\xE0\xFC\xA5";
  // A fixed seed gives the same boxes on each run, so a failing box number can be repeated.
  std::mt19937 random(16);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(0, 40);
  link_.TestPlay = true;
  for (int32_t box = 0; box < 300; ++box) {
    // Shift alternates by twos and the speed below by threes, so six boxes in a row cover each
    // pairing.
    input_.Press = box % 2 == 0 ? InputBit(kInputShift) : 0;
    Box({});
    // Five lines are one more than the box holds, so the dropped line is tried as well.
    for (int32_t line = 0; line < 5; ++line) {
      std::string text;
      for (size_t n = length(random); n > 0; --n) text += alphabet[pick(random)];
      try {
        window_.AddLine(text);
      } catch (const Exception&) {
        // a name code of a hero that does not exist
      }
    }
    window_.TextSpeed = static_cast<int32_t>(box % 3);
    for (int32_t frame = 0; frame < 5000 && window_.PrintLine < window_.LineCount(); ++frame) {
      // A decision every seventh frame gets past key waits, which would otherwise stop printing
      // until the frame limit.
      input_.Trigger = frame % 7 == 0 ? InputBit(kInputDecision) : 0;
      window_.Update();
    }
    EXPECT_GE(window_.PrintLine, window_.LineCount()) << "box " << box;
  }
}

TEST(MessagePoolTest, TakesLinesInOrder) {
  TKivMessagePool pool;
  // Constructing a pool makes it the global one.
  EXPECT_EQ(MessagePool, &pool);
  pool.Add("A");
  pool.Add("");
  pool.Add("B");
  EXPECT_EQ(pool.Count(), 3);
  EXPECT_EQ(pool.Take(), "A");
  EXPECT_EQ(pool.Take(), "");
  EXPECT_EQ(pool.Take(), "B");
  // An empty pool also returns "", the same as a stored empty line, so a caller must ask Count to
  // tell them apart.
  EXPECT_EQ(pool.Take(), "");
  pool.Add("C");
  pool.Clear();
  EXPECT_EQ(pool.Count(), 0);
}

}  // namespace
}  // namespace tessel
