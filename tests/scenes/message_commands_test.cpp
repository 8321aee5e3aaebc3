// The message commands through the main interpreter, with the real message window and pool
// behind the scene link, on a gamekit map: the event's script runs as the field runs it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/display/draw.h"
#include "scenes/windows/message_pool.h"
#include "scenes/windows/message_window.h"
#include "state/map/event.h"
#include "state/script/scripter.h"
#include "tests/state/party_world.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

using gamekit::TScript;

// The scenes' side of the link as the main form gives it: the message window and the pool.
class TMessageLink : public test::TFakeScenes {
 public:
  TMessageLink(TKivMessageWindow& window, TKivMessagePool& pool) : window_(window), pool_(pool) {}

  bool MessageWindowCreated() const override { return window_.IsCreated(); }
  int32_t MessageCloseStep() const override { return window_.CloseStep; }
  bool MessageReopen() const override { return window_.Reopen; }
  void MessageStartClose() override { window_.StartClose(); }
  void BeginFieldMessage() override { window_.BeginMessage(); }
  void MessageAddLine(const std::string& line) override { window_.AddLine(line); }
  int32_t MessageLineCount() const override { return window_.LineCount(); }
  bool InnPaymentPending() const override { return window_.InnPayment; }
  void ClearInnPayment() override { window_.InnPayment = false; }
  int32_t InnPrice() const override { return window_.InnPrice; }
  TKivgResultHandle MessageResult() const override { return window_.Result; }
  void MessageAddChoice(const std::string& text) override { window_.AddChoice(text); }
  void MessageSetCancelChoice(int32_t choice) override { window_.CancelChoice = choice; }
  void MessageSetResult(const TKivgResultHandle& result) override { window_.Result = result; }
  void MessageSetNumberInput(int32_t digits, int32_t variable) override {
    window_.SetNumberInput(digits, variable);
  }
  void AddPoolMessage(const std::string& line) override { pool_.Add(line); }
  int32_t PoolCount() const override { return pool_.Count(); }
  std::string TakePoolLine() override { return pool_.Take(); }

 private:
  TKivMessageWindow& window_;
  TKivMessagePool& pool_;
};

// A gamekit map whose event 1 holds the test's script, the main interpreter, and the message
// window updated in the field's order.
class TMessageWorld {
 public:
  explicit TMessageWorld(const TScript& script)
      : World([&](gamekit::TGameFolder& game) {
          TKivEventItem& event = game.AddEvent(game.Map(1), 2, 2, "Talker");
          script.Into(*event.Pages.ItemAt(0));
        }),
        link_(window_, pool_),
        guard_(link_) {
    World.Enter(1, 10, 7);
    World.ActivatePages();
  }

  // The event asks to start; the interpreter takes it in the next frame.
  void Talk() { World.Map().Events.Get(1).StartRequested = 1; }
  // One field frame: a closing window ends its reopening, then the characters, the window
  // and the main interpreter.
  void Frame() {
    if (window_.CloseStep > 0) window_.Reopen = false;
    World.Frame();
    window_.Update();
    scripter_.Update();
  }
  // Frames until the box has printed its text and waits for the player (at most `limit`).
  bool AwaitBox(int32_t limit = 600) {
    for (int32_t i = 0; i < limit; ++i) {
      if (window_.IsOpen() && window_.PrintLine >= window_.LineCount() && window_.Delay == 0)
        return true;
      Frame();
    }
    return false;
  }
  // One frame with `input` newly pressed (TInputBit) or repeated.
  void PressFor(int32_t input, bool repeat = false) {
    (repeat ? World.Input().Repeat : World.Input().Trigger) = InputBit(input);
    Frame();
    World.Input().Repeat = World.Input().Trigger = 0;
  }
  // What the box shows: its lines joined by "/", then "+N" for choices and "#N" for digits.
  std::string Box() const {
    std::string text;
    for (const std::string& line : window_.Lines) text += (text.empty() ? "" : "/") + line;
    if (window_.ItemCount > 0 && window_.Digits == 0)
      text += " +" + std::to_string(window_.ItemCount);
    if (window_.Digits > 0) text += " #" + std::to_string(window_.Digits);
    return text;
  }

  test::TPartyWorld World;
  TVellumDraw draw_;
  TKivMessageWindow window_;
  TKivMessagePool pool_;
  TMessageLink link_;
  TKivgSceneLinkGuard guard_;
  TKivgScripter scripter_;
};

// The player's answer to a box: the decision key, cancel, or a choice (cursor down that
// many times, then decision), or a digit raised (up on the cursor's digit).
struct TAnswer {
  enum TKind { Decide, Cancel, Choose, Raise } Kind = Decide;
  int32_t Choice = 0;
};
const TAnswer kOk{TAnswer::Decide};
const TAnswer kCancel{TAnswer::Cancel};
TAnswer Choose(int32_t index) {
  return {TAnswer::Choose, index};
}
const TAnswer kRaise{TAnswer::Raise};

// A branch body that shows which branch ran.
void GotBranch(TScript& s, int32_t branch) {
  s.Message("got " + std::to_string(branch));
}

TEST(MessageCommandsTest, BoxesAndAnswersThroughTheInterpreter) {
  const struct {
    const char* name;
    std::function<void(TScript&)> build;
    std::vector<TAnswer> answers;
    // The box on screen as each answer is given.
    std::vector<std::string> boxes;
    int32_t number = 0;  // variable 5 afterwards
  } cases[] = {
      {"2 + 4 - 1 > 4: the choices open a new box",
       [](TScript& s) {
         s.Message("L1\nL2").Choices({"a", "b", "c"}, 5, GotBranch).Message("after");
       },
       {kOk, Choose(1), kOk, kOk},
       {"L1/L2", "  a/  b/  c +3", "got 1", "after"}},
      {"2 + 2 share the box; cancel rule 1 answers choice 0",
       [](TScript& s) {
         s.Message("L1\nL2").Choices({"a", "b"}, 1, GotBranch);
       },
       {kCancel, kOk},
       {"L1/L2/  a/  b +2", "got 0"}},
      {"cancel rule 5 takes the cancel branch",
       [](TScript& s) {
         s.Message("Q").Choices({"a", "b", "c"}, 5, GotBranch);
       },
       {kCancel, kOk},
       {"Q/  a/  b/  c +3", "got 4"}},
      {"cancel rule 0: cancel does nothing",
       [](TScript& s) {
         s.Message("Q").Choices({"a", "b"}, 0, GotBranch);
       },
       {kCancel, Choose(1), kOk},
       {"Q/  a/  b +2", "Q/  a/  b +2", "got 1"}},
      {"a taken branch makes the later branches skip",
       [](TScript& s) {
         s.Choices({"a", "b", "c"}, 0, GotBranch).Message("end");
       },
       {Choose(0), kOk, kOk},
       {"  a/  b/  c +3", "got 0", "end"}},
      {"four lines and a number input: a new box",
       [](TScript& s) {
         s.Message("1\n2\n3\n4").Add(gamekit::cmNumberInput, {2, 5});
       },
       {kOk, kRaise, kOk},
       {"1/2/3/4", " #2", " #2"},
       10},
      {"a line and a number input share the box",
       [](TScript& s) {
         s.Message("How many?").Add(gamekit::cmNumberInput, {3, 5});
       },
       {kRaise, kOk},
       {"How many? #3", "How many? #3"},
       100},
      {"a fifth message line is consumed but not shown",
       [](TScript& s) {
         s.Add(gamekit::cmMessage, {}, "1");
         for (const char* line : {"2", "3", "4", "5"}) s.Add(gamekit::cmMessageLine, {}, line);
         s.Message("next");
       },
       {kOk, kOk},
       {"1/2/3/4", "next"}},
      {"codes through the interpreter",
       [](TScript& s) { s.Message("\\V[3] \\V\n\\N[0]\n\\\\N[1]\n\\N"); },
       {kOk},
       {"-25 0/Hero/\\\\N[1]/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScript script;
    c.build(script);
    TMessageWorld world(script);
    GameSystem->SetVariable(3, -25);
    world.Talk();
    std::vector<std::string> shown;
    for (const TAnswer& answer : c.answers) {
      if (!world.AwaitBox()) break;
      shown.push_back(world.Box());
      switch (answer.Kind) {
        case TAnswer::Decide:
          world.PressFor(kInputDecision);
          break;
        case TAnswer::Cancel:
          world.PressFor(kInputCancel);
          break;
        case TAnswer::Raise:
          world.PressFor(kInputUp, true);
          break;
        case TAnswer::Choose:
          for (int32_t i = 0; i < answer.Choice; ++i) world.PressFor(kInputDown, true);
          world.PressFor(kInputDecision);
          break;
      }
    }
    EXPECT_EQ(shown, c.boxes);
    for (int32_t i = 0; i < 20; ++i) world.Frame();
    EXPECT_FALSE(world.window_.IsCreated());
    EXPECT_FALSE(world.scripter_.IsRunning());
    EXPECT_EQ(GameSystem->GetVariable(5), c.number);
  }
}

TEST(MessageCommandsTest, AMessageInTheClosingFrameReplacesTheBoxAtOnce) {
  TMessageWorld world(TScript().Message("one").Message("two"));
  world.Talk();
  ASSERT_TRUE(world.AwaitBox());
  world.PressFor(kInputDecision);
  EXPECT_EQ(world.Box(), "two");
  EXPECT_EQ(world.window_.CloseStep, 0);
  EXPECT_EQ(world.window_.OpenStep, 8) << "no closing and opening animation";
}

TEST(MessageCommandsTest, OptionsAndFaceReachTheSystemState) {
  TMessageWorld world(
      TScript().Add(gamekit::cmMessageOptions, {1, 0, 0, 1}).Face(gamekit::art::kFaces, 2, true));
  world.Talk();
  world.Frame();
  EXPECT_EQ(GameSystem->MessageTransparent, 1);
  EXPECT_EQ(GameSystem->MessagePosition, 0);
  EXPECT_EQ(GameSystem->MessageAvoidHero, 0);
  EXPECT_EQ(GameSystem->MessageEventsMove, 1);
  // The face is cleared when the event's script ends; it was loaded before.
  EXPECT_EQ(GameSystem->FaceIndex, 2);
  EXPECT_EQ(GameSystem->FaceRight, 1);
}

}  // namespace
}  // namespace tessel
