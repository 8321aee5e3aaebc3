// The message commands through the main interpreter, with the real message window and pool
// behind the scene link, on a gamekit map: the event's script runs as the field runs it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/display/draw.h"
#include "media/image/png.h"
#include "platform/stream.h"
#include "platform/text/font_rasterizer.h"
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

TEST(MessageCommandsTest, BoxMovesAwayFromTheParty) {
  // The party's screen y is its sprite's bottom: 16 y + 16 on a map that has not scrolled.
  const struct {
    int32_t position;
    int32_t tileY;  // the party's row; screen y = 16 row + 16
    int32_t boxY;
  } cases[] = {
      {0, 5, 160},  // y 96 <= 112: to the bottom
      {0, 8, 0},    // y 144: between, kept
      {0, 9, 0},    // y 160 > 151: the top
      {2, 8, 160},  // kept
      {2, 9, 0},    // to the top
      {1, 6, 160},  // middle, y 112 < 120: bottom
      {1, 7, 0},    // middle, y 128 >= 120: top
  };
  for (const auto& c : cases) {
    TMessageWorld world(TScript().Message("where"));
    world.World.Enter(1, 2, c.tileY);
    GameSystem->MessagePosition = c.position;
    GameSystem->MessageAvoidHero = 1;
    const int32_t y = GameParty->ScreenY();
    world.Talk();
    ASSERT_TRUE(world.AwaitBox());
    EXPECT_EQ(world.window_.Y, c.boxY) << "position " << c.position << ", party y " << y;
  }
}

TEST(MessageCommandsTest, PoolLinesFillBoxesOfFour) {
  const struct {
    std::vector<std::string> pool;
    std::vector<std::string> boxes;
  } cases[] = {
      {{"X", "", "Y"}, {"X", "Y"}},
      {{"1", "2", "3", "4", "5", "6"}, {"1/2/3/4", "5/6"}},
      {{"", "A"}, {"A"}},  // an empty line before any text is dropped
  };
  for (const auto& c : cases) {
    TMessageWorld world(TScript{});
    for (const std::string& line : c.pool) Scenes().AddPoolMessage(line);
    std::vector<std::string> shown;
    while (world.AwaitBox(60)) {
      shown.push_back(world.Box());
      world.PressFor(kInputDecision);
    }
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(world.pool_.Count(), 0);
  }
}

// FNV-1a over the board's RGB565 pixels, rows top down, low byte first.
uint64_t BoardHash(const TVellumBoard& board) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (int32_t y = 0; y < board.GetHeight(); ++y) {
    for (int32_t x = 0; x < board.GetWidth(); ++x) {
      const uint16_t v = board.ScanLine(y)[x];
      h = (h ^ (v & 0xFF)) * 0x100000001b3ull;
      h = (h ^ (v >> 8)) * 0x100000001b3ull;
    }
  }
  return h;
}

TEST(MessageCommandsTest, GoldenFrameOfAFaceJapaneseTextAndTheGoldBox) {
  // "\$" opens the gold box; the second line is Japanese (Shift-JIS) with a glyph.
  TMessageWorld world(TScript()
                          .Add(gamekit::cmMessageOptions, {0, 0, 0, 0})
                          .Face(gamekit::art::kFaces, 1)
                          .Message("\\$\\C[2]Gold\\C[0] for the road\n"
                                   "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd $A\n"
                                   "\\N[0]: \\V[3]"));
  GamePartyInfo->Gold = 1234;
  GameSystem->SetVariable(3, 77);
  world.Talk();
  ASSERT_TRUE(world.AwaitBox());
  world.window_.FrameCounter = 0;  // the waiting arrow shows
  TVellumBoard& board = MainDraw->Board();
  board.Clear();
  world.window_.Draw();

  const auto out =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "message_box.png";
  TFileStream file(out.string(), TFileMode::Create);
  WritePngImage(board.ToBitmap(), file);
  file.Commit();
  const uint64_t hash = BoardHash(board);
  std::printf("message box hash %016llx\n", static_cast<unsigned long long>(hash));
  const std::string fonts = TFontRasterizer::DefaultSystemFontFolder;
  if (!std::filesystem::exists(fonts + "shnm6x12r.pcf.gz") ||
      !std::filesystem::exists(fonts + "shnmk12.pcf.gz")) {
    GTEST_SKIP() << "Shinonome fonts not installed: the text differs, the hash is not checked";
  }
  EXPECT_EQ(hash, 0x448423e4ff049651ull) << "look at " << out.string();
}

}  // namespace
}  // namespace tessel
