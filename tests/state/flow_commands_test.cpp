/*
 * Checks the script interpreter's flow commands: branches, labels, loops, ending and erasing
 * events, calls and comments. A test builds a script whose probe lines leave numbered marks, runs
 * it in a TScriptWorld and compares the list of marks, so the path taken shows both in which marks
 * appear and in their order. RunLines does this for scripts that end by themselves; where a script
 * would not end, or the interpreter's position matters, the test steps it directly. Database and
 * map content goes in through the world's constructor callback, while switches and variables are
 * set once the world exists.
 */
#include <gtest/gtest.h>

#include <functional>

#include "database/common_event.h"
#include "database/database.h"
#include "platform/exception.h"
#include "state/script/scripter.h"
#include "tests/state/script_world.h"

namespace tessel::test {
namespace {

using gamekit::TCondition;
using gamekit::TScript;

// The line that closes or continues a command has the opening code plus 10000: 12210 and 22210 for
// a loop, 12410 and 22410 for a comment.
enum : int32_t {
  kLabel = 12110,
  kJump = 12120,
  kLoop = 12210,
  kLoopEnd = 22210,
  kBreak = 12220,
  kEndEvent = 12310,
  kEraseEvent = 12320,
  kCallEvent = 12330,
  kCallCommon = 1005,
  kComment = 12410,
  kCommentLine = 22410,
};

// Runs `script` on the main interpreter line by line until it ends (at most 1000 lines);
// the probe marks it passed.
std::vector<int32_t> RunLines(TScriptWorld& w, const TScript& script, int32_t eventId = 0) {
  // Table tests call this many times on one world, so marks of the previous script must go first.
  ClearProbes();
  w.Run(script, eventId);
  w.ExecuteUntilIdle();
  // Catches a script that hit the line limit instead of ending, which the marks alone might not
  // show.
  EXPECT_FALSE(w.Scripter.IsRunning());
  return ProbeMarks();
}

// Mark 1 when `condition` holds, else 2.
TScript Branch(const TCondition& condition) {
  // Both arms leave a mark, so a branch that ran neither arm gives an empty list and is not
  // mistaken for a false condition.
  TScript s;
  s.If(
      condition, [](TScript& t) { Probe(t, 1); }, [](TScript& e) { Probe(e, 2); });
  return s;
}

// Builds a condition from raw numbers, the first being its kind: {3, 49, 1} asks whether the gold
// is at most 49.
TCondition Kind(std::vector<int32_t> params, std::string text = {}) {
  return {std::move(params), std::move(text)};
}

TEST(FlowBranch, EveryKindAndOperator) {
  struct TCase {
    const char* Name;
    TCondition Condition;
    bool Holds;
  };
  // The state set below sits on the edge of the comparisons: with 10 on the timer "at least 10"
  // holds and "at most 9" fails, and 50 gold does the same with 50 and 49. Operators, kinds and
  // checks outside the known range must count as false rather than raise.
  const TCase cases[] = {
      {"switch on", gamekit::SwitchIs(3, true), true},
      {"switch off", gamekit::SwitchIs(3, false), false},
      {"variable =", gamekit::VariableIs(1, 0, 7), true},
      {"variable >=", gamekit::VariableIs(1, 1, 8), false},
      {"variable <=", gamekit::VariableIs(1, 2, 7), true},
      {"variable >", gamekit::VariableIs(1, 3, 6), true},
      {"variable <", gamekit::VariableIs(1, 4, 7), false},
      {"variable !=", gamekit::VariableIs(1, 5, 7), false},
      {"variable operator 6", gamekit::VariableIs(1, 6, 7), false},
      {"variable with variable", Kind({1, 1, 1, 2, 0}), true},  // v1 = v2
      {"timer 1 at least", Kind({2, 10, 0}), true},
      {"timer 1 at most", Kind({2, 9, 1}), false},
      {"gold at least", gamekit::GoldAtLeast(50), true},
      {"gold at most", Kind({3, 49, 1}), false},
      {"item held", gamekit::HasItem(1), true},
      {"item not held", Kind({4, 1, 1}), false},
      {"hero in party", gamekit::HeroInParty(1), true},
      {"hero name", Kind({5, 1, 1}, "Nobody"), false},
      {"hero level", Kind({5, 1, 2, 1}), true},
      {"hero unknown check", Kind({5, 1, 7}), false},
      {"party facing down", gamekit::Facing(10001, 2), true},
      {"party facing up", gamekit::Facing(10001, 0), false},
      {"facing 4", gamekit::Facing(10001, 4), false},
      {"on foot, not in the boat", Kind({7, 0}), false},
      {"not started by the key", gamekit::StartedByDecisionKey(), false},
      {"music looped", Kind({9}), false},
      {"timer 2 at least", Kind({10, 0, 0}), true},
      {"unknown kind", Kind({11}), false},
  };
  TScriptWorld w([](gamekit::TGameFolder&) { DbItem->FindOrAdd(1)->Name = "Herb"; });
  GameSystem->SetSwitch(3, 1);
  GameSystem->SetVariable(1, 7);
  GameSystem->SetVariable(2, 7);
  GamePartyInfo->SetTimer(0, 10);
  GamePartyInfo->GainGold(50);
  GamePartyInfo->GainItem(1, 1);
  GamePartyInfo->AddMember(1);
  w.World.Party().Facing = 2;
  for (const TCase& c : cases)
    EXPECT_EQ(RunLines(w, Branch(c.Condition)), std::vector<int32_t>{c.Holds ? 1 : 2}) << c.Name;
}

// Switch 1 is off in a new world, so the branch body is passed over and only mark 3 is left.
TEST(FlowBranch, AFailedBranchWithoutElseGoesOnAfterItsEnd) {
  TScriptWorld w;
  TScript s;
  s.If(gamekit::SwitchIs(1, true), [](TScript& t) { Probe(t, 1); });
  Probe(s, 3);
  EXPECT_EQ(RunLines(w, s), std::vector<int32_t>{3});
}

// The outer condition holds and the inner one fails, giving 2, then 3. If the inner failure
// replaced the outer result, the outer else could run as well and add mark 4.
TEST(FlowBranch, NestedBranchesKeepTheirOwnResults) {
  TScriptWorld w;
  GameSystem->SetSwitch(1, 1);
  TScript s;
  s.If(
      gamekit::SwitchIs(1, true),
      [](TScript& outer) {
        outer.If(
            gamekit::SwitchIs(2, true), [](TScript& t) { Probe(t, 1); },
            [](TScript& e) { Probe(e, 2); });
        Probe(outer, 3);
      },
      [](TScript& e) { Probe(e, 4); });
  Probe(s, 5);
  EXPECT_EQ(RunLines(w, s), (std::vector<int32_t>{2, 3, 5}));
}

// The frame is pushed by hand because its last argument, true here, is what the condition reads;
// the table test above gets false for the same condition through RunLines.
TEST(FlowBranch, TheDecisionKeyKindReadsTheFrame) {
  TScriptWorld w;
  w.Scripter.Frames.Push(Branch(gamekit::StartedByDecisionKey()).List(), 0, true);
  w.ExecuteUntilIdle(20);
  EXPECT_EQ(ProbeMarks(), std::vector<int32_t>{1});
}

// The first jump passes over mark 1 and lands on the upper label 4; landing on the lower one would
// lose mark 2. Label 99 does not exist, so the last jump falls through to mark 4.
TEST(FlowLabels, TheFirstLabelFromTheTopIsTakenAndAMissingOneIsPassed) {
  TScriptWorld w;
  TScript s;
  s.Add(kJump, {4});
  Probe(s, 1);
  s.Add(kLabel, {4});
  Probe(s, 2);
  s.Add(kLabel, {4});
  Probe(s, 3);
  s.Add(kJump, {99});
  Probe(s, 4);
  EXPECT_EQ(RunLines(w, s), (std::vector<int32_t>{2, 3, 4}));
}

// Switch 1 is off, so the condition holds and the break runs one indent deeper than the loop it
// leaves. It must pass the end of the branch as well as mark 2.
TEST(FlowLoops, BreakLeavesAfterTheLoopEndFromInsideABranch) {
  TScriptWorld w;
  TScript s;
  s.Loop([](TScript& body) {
    Probe(body, 1);
    body.If(gamekit::SwitchIs(1, false), [](TScript& t) { t.Add(kBreak); });
    Probe(body, 2);
  });
  Probe(s, 3);
  EXPECT_EQ(RunLines(w, s), (std::vector<int32_t>{1, 3}));
}

// This loop has no break, so it is stepped a fixed number of times. Were the loop end to return to
// the head itself, a pass would cost three commands and eight of them would leave just 0, 1, 1.
TEST(FlowLoops, TheLoopEndGoesBackToTheLineAfterItsHead) {
  TScriptWorld w;
  TScript s;
  Probe(s, 0);
  s.Loop([](TScript& body) { Probe(body, 1); });
  w.Run(s);
  // Probe 0, the loop head, then three passes of the probe and the loop end.
  for (int32_t n = 0; n < 8; ++n) w.Scripter.ExecuteCommand();
  EXPECT_EQ(ProbeMarks(), (std::vector<int32_t>{0, 1, 1, 1}));
  // Drops the endless loop, so that the script run next can leave the interpreter idle.
  w.Scripter.Clear();
  // A loop end with no loop head of its indent before it does nothing.
  TScript lone;
  lone.Add(kLoopEnd);
  Probe(lone, 3);
  EXPECT_EQ(RunLines(w, lone), std::vector<int32_t>{3});
}

TEST(FlowLoops, ABreakWithoutALoopEndStopsOnTheEndLine) {
  TScriptWorld w;
  TScript s;
  s.Add(kBreak);
  Probe(s, 1);
  EXPECT_TRUE(RunLines(w, s).empty());
  // Nor does a script without its end line let the scan run off.
  TKivgScriptData& frame = w.Scripter.Frames.Push(s.List(), 0, false);
  frame.Lines.Lines.pop_back();
  w.ExecuteUntilIdle(10);
  EXPECT_FALSE(w.Scripter.IsRunning());
}

TEST(FlowEvents, EndEventEndsTheFrameAndEraseEventDeactivatesItsEvent) {
  TScriptWorld w([](gamekit::TGameFolder& game) { game.AddEvent(game.Map(1), 2, 2, "E"); });
  // Erasing clears Active but keeps the item in the map's list, so this reference can still be
  // read after the script has run.
  TKivgEventItem& event = *w.World.Map().Events.ItemAt(0);
  TScript s;
  s.Add(kEraseEvent);
  s.Add(kEndEvent);
  Probe(s, 1);
  EXPECT_TRUE(RunLines(w, s, event.Id).empty());
  EXPECT_EQ(event.Active, 0);
  // From a common event's frame there is nothing to erase.
  TScript common;
  common.Add(kEraseEvent);
  // RunLines passes event id 0 by default, which stands for a frame without an event.
  EXPECT_NO_THROW(RunLines(w, common));
}

// The first parameter picks the source: 0 a common event, 1 an event id and page, 2 the same two
// numbers read from variables. In {2, 1, 2} variable 1 gives event 1 and variable 2 gives page 2,
// hence mark 12. Id 10005 means the event that owns the frame, and source 3 is passed over.
TEST(FlowCalls, CallEventBySourceAndTheMissingTargets) {
  TScriptWorld w([](gamekit::TGameFolder& game) {
    TKivCommonEventItem& common = *DbCommonEvent->FindOrAdd(1);
    TScript c;
    Probe(c, 10);
    c.Into(common);
    TKivEventItem& event = game.AddEvent(game.Map(1), 2, 2, "E");
    TScript p1;
    Probe(p1, 11);
    p1.Into(*event.Pages.ItemAt(0));
    TScript p2;
    Probe(p2, 12);
    p2.Into(gamekit::TGameFolder::AddPage(event));
  });
  GameSystem->SetVariable(1, 1);
  GameSystem->SetVariable(2, 2);
  struct TCase {
    const char* Name;
    std::vector<int32_t> Params;
    int32_t EventId;
    std::vector<int32_t> Marks;
  };
  const TCase cases[] = {
      {"common event", {0, 1}, 0, {10, 1}},     {"map event page", {1, 1, 1}, 0, {11, 1}},
      {"own event", {1, 10005, 2}, 1, {12, 1}}, {"by variables", {2, 1, 2}, 0, {12, 1}},
      {"another source", {3, 1, 1}, 0, {1}},
  };
  for (const TCase& c : cases) {
    TScript s;
    s.Add(kCallEvent, c.Params);
    Probe(s, 1);
    EXPECT_EQ(RunLines(w, s, c.EventId), c.Marks) << c.Name;
  }
  struct TFail {
    std::vector<int32_t> Params;
    int32_t Code;
    const char* Message;
  };
  // In order: the own event in a frame that has none, an event id not on the map, page 3 of an
  // event with two pages, and a common event that was never added.
  const TFail fails[] = {
      {{1, 10005, 1}, kCallEvent, "Event script referenced an event that does not exist."},
      {{1, 9, 1}, kCallEvent, "Event script referenced an event that does not exist."},
      {{1, 1, 3}, kCallEvent, "Event script referenced an event page that does not exist."},
      {{8}, kCallCommon, "Event script referenced a common event that does not exist."},
  };
  for (const TFail& f : fails) {
    TKivgScripter& s = w.Scripter;
    // The command of the previous case threw in the middle of its frame, so the interpreter is
    // emptied before the next one.
    s.Clear();
    TScript script;
    script.Add(f.Code, f.Params);
    w.Run(script);  // a common event's frame: no event of its own
    // Caught by hand rather than with EXPECT_THROW, so that the message can be compared too.
    try {
      s.ExecuteCommand();
      ADD_FAILURE() << "no error for " << f.Message;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), f.Message);
    }
  }
}

TEST(FlowCalls, TheCalledScriptRunsBeforeTheCallerGoesOn) {
  TScriptWorld w([](gamekit::TGameFolder&) {
    TScript c;
    Probe(c, 2);
    c.Into(*DbCommonEvent->FindOrAdd(1));
  });
  TScript s;
  Probe(s, 1);
  s.Add(kCallCommon, {1});
  Probe(s, 3);
  EXPECT_EQ(RunLines(w, s), (std::vector<int32_t>{1, 2, 3}));
}

TEST(FlowComments, ACommentSkipsItsContinuationLines) {
  TScriptWorld w;
  TScript s;
  s.Add(kComment, {}, "note");
  s.Add(kCommentLine, {}, "more");
  s.Add(kCommentLine, {}, "more");
  Probe(s, 1);
  ASSERT_TRUE(RunLines(w, s) == std::vector<int32_t>{1});
  w.Run(s);
  w.Scripter.ExecuteCommand();
  EXPECT_EQ(w.Scripter.CurrentFrame().LineIndex, 3);
}

}  // namespace
}  // namespace tessel::test
