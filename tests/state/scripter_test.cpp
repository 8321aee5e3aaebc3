/*
 * Runs scripts through the interpreters and checks what they do frame by frame. Most tests build a
 * TScriptWorld, push a script whose probe lines leave marks, advance it with Frame or line by line
 * with ExecuteCommand, and compare the marks or the state left behind. The wait tests set the
 * interpreter's flags by hand, so that ExecuteCommand meets each wait directly. MainInput is
 * shared by all tests, so those that press keys through it set them back to 0. The save tests go
 * through the small chunk and stream helpers near the end.
 */
#include <gtest/gtest.h>

#include <map>
#include "database/common_event.h"

#include "database/database.h"
#include "database/record_stream.h"
#include "platform/exception.h"
#include "platform/stream.h"
#include "state/script/scripter.h"
#include "tests/state/script_world.h"

namespace tessel::test {
namespace {

using gamekit::TScript;

constexpr int32_t kLabel = 12110;  // does nothing when run

// A script of `lines` lines that do nothing, the last of them the end line.
TScript Idle(int32_t lines) {
  TScript s;
  // Adds one line fewer than asked because List supplies the end line: Idle(1) is that end line
  // alone.
  for (int32_t i = 0; i < lines - 1; ++i) s.Add(kLabel, {0});
  return s;
}

// A script that marks `mark` and then loops until switch `until` is ON.
TScript MarkAndLoop(int32_t mark, int32_t until) {
  TScript s;
  Probe(s, mark);
  s.Loop([&](TScript& body) {
    // 12220 leaves the loop. The body has no wait, so until the switch is ON the script spends
    // each frame's line budget here and its frame stays on the stack.
    body.If(gamekit::SwitchIs(until, true), [](TScript& t) { t.Add(12220); });
  });
  return s;
}

TKivCommonEventItem& AddCommonEvent(int32_t id, uint8_t trigger, const TScript& script) {
  TKivCommonEventItem& item = *DbCommonEvent->FindOrAdd(id);
  item.Trigger = trigger;
  script.Into(item);
  return item;
}

TEST(ScripterBudget, LinesPastTheBudgetRunInTheNextFrames) {
  // 20001 lines end in frame 3, 20000 in frame 2: 10000 lines a frame.
  for (const auto& [lines, lastFrame] : {std::pair{20001, 3}, std::pair{20000, 2}}) {
    TScriptWorld w;
    w.Run(Idle(lines));
    w.Frame();
    // Line indexes start at 0, so after 10000 lines the next one to run has index 10000.
    EXPECT_EQ(w.Scripter.CurrentFrame().LineIndex, kScriptLineBudget);
    // The 1 is the frame already run above. For 20001 lines the frames run 10000, 10000 and 1; for
    // 20000 the end line is the last one the second frame can afford.
    EXPECT_EQ(w.RunUntilIdle() + 1, lastFrame) << lines;
  }
}

TEST(ScripterBudget, AWaitEndsTheFrameAndCountsDown) {
  TScriptWorld w;
  TScript s;
  Probe(s, 1, 2);
  Probe(s, 2);
  w.Run(s);
  w.RunUntilIdle();
  // A wait of 2: the frame that set it counts the first, frame 2 the second, frame 3 runs on.
  EXPECT_EQ(ProbeRuns(), (std::vector<TProbeRun>{{1, 1}, {3, 2}}));
}

TEST(ScripterFieldOrder, ParallelCommonEventsThenMapEventsThenTheMainScriptEachFrame) {
  // The marks tell the sources apart: 1 is the common event, 2 the map event, 3 to 5 the main
  // script. Their order within one frame number is therefore the update order.
  TScriptWorld w([](gamekit::TGameFolder& game) {
    TScript common;
    Probe(common, 1);
    AddCommonEvent(1, etParallel, common);
    TKivEventPageItem& page = *game.AddEvent(game.Map(1), 2, 2, "E").Pages.ItemAt(0);
    page.Trigger = etParallel;
    TScript parallel;
    Probe(parallel, 2);
    parallel.Into(page);
  });
  w.World.Map().Events.RefreshPages();
  TScript main;
  Probe(main, 3);
  Probe(main, 4, 2);
  Probe(main, 5);
  w.Run(main);
  for (int32_t n = 0; n < 3; ++n) w.Frame();
  // The main script waits from frame 1 to frame 3; the parallel scripts run a pass a frame.
  EXPECT_EQ(ProbeRuns(),
            (std::vector<TProbeRun>{
                {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {3, 5}}));
}

TEST(ScripterStarts, TwoReadyAutostartCommonEventsStartLowestFirst) {
  TScriptWorld w([](gamekit::TGameFolder&) {
    // The first event depends on switch 2 and loops until switch 5; the second has no condition
    // and loops until switch 6, which stays OFF, so it can mark only once.
    TKivCommonEventItem& first = AddCommonEvent(1, etAutostart, MarkAndLoop(1, 5));
    first.SwitchCondition = 1;
    first.SwitchId = 2;
    AddCommonEvent(2, etAutostart, MarkAndLoop(2, 6));
  });
  GameSystem->SetSwitch(2, 1);
  w.Frame();
  EXPECT_EQ(ProbeMarks(), std::vector<int32_t>{1});
  // Both events are ready, yet a single frame is on the stack: the second is not started while the
  // first runs.
  EXPECT_EQ(w.Scripter.Frames.Count(), 1);
  // The first ends and no longer holds its condition: the second starts.
  GameSystem->SetSwitch(2, 0);
  // Switch 5 lets the loop end. Switch 2 had to go OFF as well, or the first event, having the
  // lower id, would be ready again and start before the second.
  GameSystem->SetSwitch(5, 1);
  w.Frame();
  w.Frame();
  EXPECT_EQ(ProbeMarks(), (std::vector<int32_t>{1, 2}));
}

TEST(ScripterStarts, ARequestedMapEventRunsBeforeAnAutostartCommonEvent) {
  TScriptWorld w([](gamekit::TGameFolder& game) {
    AddCommonEvent(1, etAutostart, [] {
      TScript s;
      Probe(s, 1);
      return s;
    }());
    TScript e;
    Probe(e, 2);
    e.Into(*game.AddEvent(game.Map(1), 2, 2, "E").Pages.ItemAt(0));
  });
  w.World.ActivatePages();
  TKivgEventItem& event = *w.World.Map().Events.ItemAt(0);
  event.StartRequested = 1;
  w.Frame();
  EXPECT_EQ(event.StartRequested, 0);
  // The map event lies on top and runs first; the common event, still ready, then starts
  // again each time the stack empties.
  const std::vector<int32_t> marks = ProbeMarks();
  // How often the common event restarts within the frame is not fixed here, so only the first
  // three marks are compared. The assertion also keeps begin() + 3 inside the vector.
  ASSERT_GE(marks.size(), 3u);
  EXPECT_EQ(std::vector<int32_t>(marks.begin(), marks.begin() + 3),
            (std::vector<int32_t>{2, 1, 1}));
}

TEST(ScripterStarts, AnErasedRequestedEventIsDroppedForTheNext) {
  TScriptWorld w([](gamekit::TGameFolder& game) {
    for (int32_t mark : {1, 2}) {
      TScript e;
      Probe(e, mark);
      e.Into(*game.AddEvent(game.Map(1), mark, 1, "E").Pages.ItemAt(0));
    }
  });
  w.World.ActivatePages();
  TKivgEventItem& erased = *w.World.Map().Events.ItemAt(0);
  TKivgEventItem& next = *w.World.Map().Events.ItemAt(1);
  // The erased event comes first in the list. Its request must be cleared without running it, and
  // the search must go on to the next event within the same frame.
  erased.Active = 0;
  erased.StartRequested = next.StartRequested = 1;
  w.Frame();
  EXPECT_EQ(erased.StartRequested, 0);
  EXPECT_EQ(ProbeMarks(), std::vector<int32_t>{2});
}

TEST(RegularScripter, RunsOnePassAFrame) {
  // The world is never advanced here. It registers the probe and clears the records; the frame
  // numbers are set by hand because this interpreter is not part of the world.
  TScriptWorld w;
  TKivgRegularScripter parallel;
  TScript s;
  Probe(s, 1);
  Probe(s, 2);
  parallel.Start(0, s.List());
  for (int32_t frame = 1; frame <= 2; ++frame) {
    SetProbeFrame(frame);
    parallel.Update();
  }
  EXPECT_EQ(ProbeRuns(), (std::vector<TProbeRun>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
  EXPECT_TRUE(parallel.IsRunning());
  // After the end line the index goes back to 0 and the script stays loaded, ready for the next
  // frame's pass.
  EXPECT_EQ(parallel.CurrentFrame().LineIndex, 0);
}

TEST(RegularScripter, WaitsForTheMessageWindowItOpened) {
  TScriptWorld w;
  TKivgRegularScripter parallel;
  TScript s;
  Probe(s, 1);
  parallel.Start(0, s.List());
  // The flag marks the window as this interpreter's own. It is cleared by the first update that
  // finds the window closed, and that same update goes on to run the script.
  parallel.WaitingForMessage = 1;
  w.Scenes.MessageOpen = true;
  parallel.Update();
  EXPECT_TRUE(ProbeRuns().empty());
  w.Scenes.MessageOpen = false;
  parallel.Update();
  EXPECT_EQ(ProbeMarks(), std::vector<int32_t>{1});
  EXPECT_EQ(parallel.WaitingForMessage, 0);
}

TEST(ScripterTestPlay, F10EndsOnlyTheTopFrame) {
  TScriptWorld w([](gamekit::TGameFolder&) { AddCommonEvent(1, 0, MarkAndLoop(1, 9)); });
  TScript main;
  main.Add(1005, {1});
  Probe(main, 2);
  w.Run(main);
  w.Frame();
  ASSERT_EQ(w.Scripter.Frames.Count(), 2);
  w.Scenes.TestPlay = true;
  w.World.Backend().HeadlessInput().SetKey(TKey::F10, true);
  w.Frame();
  // The caller is still on the stack although it has only the probe line left, so ending a frame
  // with F10 also ends the interpreter's work for that frame.
  EXPECT_EQ(w.Scripter.Frames.Count(), 1);
  EXPECT_EQ(w.Scenes.Closes, 1);
  // The key is released first, since holding it for another frame would end the calling script
  // before mark 2.
  w.World.Backend().HeadlessInput().SetKey(TKey::F10, false);
  w.Frame();
  EXPECT_EQ(ProbeMarks(), (std::vector<int32_t>{1, 2}));
}

TEST(ScripterTestPlay, F10OutsideTestPlayDoesNothing) {
  TScriptWorld w;
  TScript s;
  Probe(s, 1);
  w.Run(s);
  w.World.Backend().HeadlessInput().SetKey(TKey::F10, true);
  w.Frame();
  EXPECT_EQ(ProbeMarks(), std::vector<int32_t>{1});
}

// No script is started in this test: the idle main interpreter takes the pool lines itself.
// BeginFieldMessage adds a box to Boxes on each call, so a box opened for nothing would appear
// there as an empty entry. In the third case the leading empty line is passed over and Z goes into
// the same box.
TEST(ScripterPool, EmptyLinesEndBoxesAndFourLinesFillOne) {
  struct TCase {
    std::vector<std::string> Pool;
    std::vector<std::vector<std::string>> Boxes;
  };
  const TCase cases[] = {
      {{"X", "", "Y"}, {{"X"}, {"Y"}}},
      {{"1", "2", "3", "4", "5", "6"}, {{"1", "2", "3", "4"}, {"5", "6"}}},
      {{"", "Z"}, {{"Z"}}},
  };
  for (const TCase& c : cases) {
    TScriptWorld w;
    w.Scenes.Pool.assign(c.Pool.begin(), c.Pool.end());
    // Each pass stands for one box, and the bound of 3 stops the loop if the pool is never
    // emptied.
    for (int32_t box = 0; box < 3 && !w.Scenes.Pool.empty(); ++box) {
      w.Scenes.MessageOpen = false;  // the box was read and closed
      w.Frame();
      EXPECT_EQ(w.Scripter.WaitingForMessage, 1);
    }
    EXPECT_EQ(w.Scenes.Boxes, c.Boxes);
  }
}

TEST(ScripterPool, WaitsForTheWindowUnlessItIsAtItsLastClosingStep) {
  TScriptWorld w;
  w.Scenes.Pool = {"A"};
  w.Scenes.MessageOpen = true;
  w.Frame();
  EXPECT_TRUE(w.Scenes.Boxes.empty());
  // The window still counts as open, but at step 1 the next box may begin. At step 0, in the frame
  // before, the line had to stay in the pool.
  w.Scenes.CloseStep = 1;
  w.Frame();
  EXPECT_EQ(w.Scenes.Boxes, (std::vector<std::vector<std::string>>{{"A"}}));
  // A pool of an empty line only: the window opened for it closes again.
  w.Scenes.Pool = {""};
  w.Frame();
  EXPECT_EQ(w.Scenes.Closes, 1);
}

// Each condition is set alone and removed before the next, so the failure of one check cannot hide
// behind another. Update is called directly because Frame would also advance the world, which
// could change Boarding or Climb.
TEST(ScripterHalts, WindowBoardingClimbAndEscapeHoldTheMainInterpreter) {
  TScriptWorld w;
  TScript s;
  Probe(s, 1);
  w.Run(s);
  w.Scenes.MessageOpen = true;
  w.Scripter.Update();
  w.Scenes.MessageOpen = false;
  w.World.Party().Boarding = 1;
  w.Scripter.Update();
  w.World.Party().Boarding = 0;
  w.World.Airship().Climb = 8;
  w.Scripter.Update();
  w.World.Airship().Climb = 0;
  w.Scenes.EnemiesAct = false;
  w.Scripter.Update();
  EXPECT_TRUE(ProbeRuns().empty());
  w.Scenes.EnemiesAct = true;
  w.Scripter.Update();
  EXPECT_EQ(ProbeMarks(), std::vector<int32_t>{1});
}

TEST(ScripterCalls, TheStackHoldsAtMostOneFrameMoreThanTheLimit) {
  TScriptWorld w([](gamekit::TGameFolder&) { AddCommonEvent(1, 0, TScript()); });
  TScript call;
  call.Add(1005, {1});
  TKivgScripter& s = w.Scripter;
  // Every frame holds a call line, so whichever is on top can try to go one deeper.
  for (int32_t i = 0; i < kScriptCallDepthLimit; ++i) s.Frames.Push(call.List(), 0, false);
  ASSERT_TRUE(s.ExecuteCommand());
  EXPECT_EQ(s.Frames.Count(), kScriptCallDepthLimit + 1);
  // The called script is empty, so it is swapped for one that calls. The depth stays one above the
  // limit, and now the call itself must be refused.
  s.Frames.Pop();
  s.Frames.Push(call.List(), 0, false);
  ASSERT_EQ(s.Frames.Count(), kScriptCallDepthLimit + 1);
  try {
    s.ExecuteCommand();
    FAIL() << "no overflow";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event call stack overflow.");
  }
}

TEST(ScripterWaits, KeyInputEndsOnAKeyWhateverTheVariableReads) {
  TScriptWorld w;
  TKivgScripter& s = w.Scripter;
  TScript script;
  Probe(script, 1);
  w.Run(script);
  s.WaitingForKeyInput = 1;
  s.KeyDecision = 1;
  // The wait has to end on the pressed key's code and not on the value read back from the
  // variable, which here would never change.
  s.KeyInputVariable = 100000;  // no such variable: the store is ignored
  s.KeyTiming = 1;
  s.KeyTimingVariable = 2;
  EXPECT_FALSE(s.ExecuteCommand());
  s.KeyTimingCounter = 13;
  MainInput->Trigger = InputBit(kInputDecision);
  // One call both ends the wait and runs the next line, which is why the probe's mark is already
  // there below.
  EXPECT_TRUE(s.ExecuteCommand());
  MainInput->Trigger = 0;
  EXPECT_EQ(s.WaitingForKeyInput, 0);
  EXPECT_EQ(GameSystem->GetVariable(2), 2);  // 13 div 6 tenths
  EXPECT_EQ(ProbeMarks(), std::vector<int32_t>{1});
}

TEST(ScripterWaits, KeyWaitEndsOnDecisionOrAnAcceptedKey) {
  TScriptWorld w;
  TKivgScripter& s = w.Scripter;
  w.Run(Idle(3));
  s.WaitingForKey = 1;
  s.KeyCancel = 1;
  EXPECT_FALSE(s.ExecuteCommand());
  MainInput->Trigger = InputBit(kInputCancel);
  EXPECT_TRUE(s.ExecuteCommand());
  s.WaitingForKey = 1;
  MainInput->Trigger = InputBit(kInputDecision);
  // Decision ends this wait even with no key flag set, whereas cancel needed KeyCancel above.
  s.KeyCancel = 0;
  EXPECT_TRUE(s.ExecuteCommand());
  MainInput->Trigger = 0;
}

TEST(ScripterWaits, RoutesHoldUntilEveryForcedRouteRanThrough) {
  TScriptWorld w;
  TKivgScripter& s = w.Scripter;
  w.Run(Idle(3));
  s.WaitingForRoutes = 1;
  // A forced route that is not yet done holds the script. RouteDone is enough to release it;
  // RouteForced stays set.
  w.World.Party().RouteForced = 1;
  EXPECT_FALSE(s.ExecuteCommand());
  w.World.Party().RouteDone = 1;
  EXPECT_TRUE(s.ExecuteCommand());
  EXPECT_EQ(s.WaitingForRoutes, 0);
}

TEST(ScripterWaits, MessageLinesWaitForAWindowClosingToReopen) {
  TScriptWorld w;
  TKivgScripter& s = w.Scripter;
  TScript script;
  script.Add(10110, {}, "Hi");  // no message handler yet: nothing happens when it runs
  script.Add(10810, {1, 1, 1});
  w.Run(script);
  w.Scenes.MessageOpen = true;
  EXPECT_FALSE(s.ExecuteCommand());
  // Closing alone is not enough for a message line. The window must also report that it can
  // reopen, which the next step adds.
  w.Scenes.CloseStep = 2;
  EXPECT_FALSE(s.ExecuteCommand());
  w.Scenes.Reopen = true;
  EXPECT_TRUE(s.ExecuteCommand());
  // A teleport waits until the window is gone.
  EXPECT_FALSE(s.ExecuteCommand());
  w.Scenes.MessageOpen = false;
  EXPECT_TRUE(s.ExecuteCommand());
}

TEST(ScripterWaits, InnPaymentTakesThePriceAndRestsOnStay) {
  // Choice 0 is to stay: 100 - 30 = 70 gold and one rest. Choice 1 leaves the 100 gold untouched
  // and nobody rests.
  for (const auto& [choice, gold, rests] : {std::tuple{0, 70, 1}, std::tuple{1, 100, 0}}) {
    TScriptWorld w;
    TKivgScripter& s = w.Scripter;
    TScript script;
    Probe(script, 1);
    w.Run(script);
    GamePartyInfo->GainGold(100);
    w.Scenes.InnPending = true;
    w.Scenes.Price = 30;
    // The handle needs a live frame, so the script is started first. The chosen answer is then
    // read from byte 0 of that frame's results.
    w.Scenes.WindowResult = TKivgResultHandle(s.CurrentFrame(), 0);
    w.Scenes.WindowResult.Write(static_cast<uint8_t>(choice));
    w.Scenes.MessageOpen = true;
    EXPECT_FALSE(s.ExecuteCommand());
    w.Scenes.MessageOpen = false;
    EXPECT_TRUE(s.ExecuteCommand());
    EXPECT_FALSE(w.Scenes.InnPending);
    EXPECT_EQ(GamePartyInfo->Gold, gold);
    EXPECT_EQ(w.Scenes.Rests, rests);
  }
}

TEST(ScripterWaits, AnEscapeEndsTheScriptWhenTheBattleWroteEscape) {
  TScriptWorld w;
  TKivgScripter& s = w.Scripter;
  w.Run(Idle(3));
  w.Scenes.BattleResult = TKivgResultHandle(s.CurrentFrame(), 0);
  // 1 is the battle result for an escape. With EscapeEndsEvent set, the script ends although none
  // of its three lines has run, and the flag is used up.
  w.Scenes.BattleResult.Write(1);
  s.EscapeEndsEvent = 1;
  EXPECT_FALSE(s.ExecuteCommand());
  EXPECT_FALSE(s.IsRunning());
  EXPECT_EQ(s.EscapeEndsEvent, 0);
}

TEST(ScripterLines, AScriptWithoutItsEndLineEndsAsIfItHadOne) {
  TScriptWorld w;
  TKivgScriptData& frame = w.Scripter.Frames.Push(Idle(2).List(), 0, false);
  frame.Lines.Lines.pop_back();  // the end line is gone
  frame.LineIndex = 5;           // and a damaged save points past the rest
  // Index 5 is past the one remaining line. That is treated as reaching an end line: the call
  // returns true and removes the frame.
  EXPECT_TRUE(w.Scripter.ExecuteCommand());
  EXPECT_FALSE(w.Scripter.IsRunning());
  EXPECT_FALSE(w.Scripter.ExecuteCommand());  // an empty stack: nothing to run
}

TEST(ScripterLines, EndScriptOfAMapEventsLastFrameReleasesTheEvent) {
  TScriptWorld w([](gamekit::TGameFolder& game) { game.AddEvent(game.Map(1), 2, 2, "E"); });
  TKivgEventItem& event = *w.World.Map().Events.ItemAt(0);
  event.ScriptRunning = 1;
  GameSystem->FaceName = "Face";
  // Two frames belong to the same event, as when its script calls another. The event may be
  // released only when the last of them ends, or it would count as free while its script still
  // runs.
  w.Scripter.Frames.Push(Idle(1).List(), event.Id, false);
  w.Scripter.Frames.Push(Idle(1).List(), event.Id, false);
  w.Scripter.FramesToWait = 3;
  w.Scripter.EndScript();
  EXPECT_EQ(event.ScriptRunning, 1);  // a frame of it remains
  EXPECT_EQ(w.Scripter.FramesToWait, 0);
  w.Scripter.EndScript();
  EXPECT_EQ(event.ScriptRunning, 0);
  EXPECT_EQ(GameSystem->FaceName, "");
  // A frame whose event no longer exists ends quietly.
  w.Scripter.Frames.Push(Idle(1).List(), 77, false);
  EXPECT_NO_THROW(w.Scripter.EndScript());
  EXPECT_NO_THROW(w.Scripter.EndScript());  // empty stack
}

TEST(ScripterCharacters, GetCharacterResolvesTheSpecialIds) {
  TScriptWorld w([](gamekit::TGameFolder& game) { game.AddEvent(game.Map(1), 2, 2, "E"); });
  TKivgScriptData& frame = w.Scripter.Frames.Push(Idle(1).List(), 1, false);
  EXPECT_EQ(w.Scripter.GetCharacter(ciParty, frame), &w.World.Party());
  EXPECT_EQ(w.Scripter.GetCharacter(ciAirship, frame), &w.World.Airship());
  EXPECT_EQ(w.Scripter.GetCharacter(ciThisEvent, frame), w.World.Map().Events.ItemAt(0));
  // The map has one event, with id 1, so id 2 names nothing. An unknown character raises an
  // exception rather than giving null, and so does ciThisEvent in a frame that belongs to no
  // event.
  EXPECT_THROW(w.Scripter.GetCharacter(2, frame), Exception);
  frame.EventId = 0;
  EXPECT_THROW(w.Scripter.GetCharacter(ciThisEvent, frame), Exception);
}

// A command that restarts or clears its own interpreter: the frame it runs in stays
// readable until it returns.
void CommandRestartSelf(const TKivgCommand& c) {
  TScript s;
  Probe(s, 9);
  if (c.Param(0) == 0)
    c.Scripter.Start(0, s.List());
  else
    c.Scripter.Clear();
  // Still this command's frame and line.
  EXPECT_EQ(c.Frame.Lines.GetLine(0)->Code, c.Line.Code);
  // After Clear a count of 1 shows that the stack is emptied only once the command has returned.
  // Emptying it at once would leave c.Frame and c.Line dangling.
  EXPECT_EQ(c.Scripter.Frames.Count(), 1);
}

TEST(ScripterSafety, AStartOrClearDuringItsOwnCommandTakesEffectAfterIt) {
  constexpr int32_t kRestartCode = 99002;
  // The command table outlives the test, so the static keeps the code from being registered twice
  // if the test is repeated in one run.
  static const bool registered = [] {
    TKivgCommandTable::Instance().Register(kRestartCode, CommandRestartSelf);
    return true;
  }();
  (void)registered;
  TScriptWorld w;
  for (int32_t mode : {0, 1}) {
    TKivgRegularScripter parallel;
    TScript s;
    s.Add(kRestartCode, {mode});
    Probe(s, 1);
    parallel.Start(0, s.List());
    // Both modes share one world, so the mark left by mode 0 has to go before mode 1 is checked.
    ClearProbes();
    parallel.Update();
    // The probe after the restarting line must not run: its script has been replaced or cleared by
    // then.
    EXPECT_TRUE(ProbeRuns().empty());
    // The restarted script runs from its start in the next frame; the clear leaves nothing.
    parallel.Update();
    EXPECT_EQ(ProbeMarks(), mode == 0 ? std::vector<int32_t>{9} : std::vector<int32_t>{});
    EXPECT_EQ(parallel.IsRunning(), mode == 0);
  }
}

TEST(PressedKeyCode, LaterGroupsOverwriteEarlierOnes) {
  struct TCase {
    const char* Name;
    // The flags to switch on, as member pointers, so that each case names the key groups it
    // accepts.
    std::vector<uint8_t TKivgBaseScripter::*> Groups;
    uint32_t Keys;
    int32_t Code;
  };
  using S = TKivgBaseScripter;
  const TCase cases[] = {
      {"up with decision",
       {&S::KeyDirections, &S::KeyDecision},
       InputBit(kInputUp) | InputBit(kInputDecision),
       kcDecision},
      {"up and down: up first",
       {&S::KeyDirections},
       InputBit(kInputUp) | InputBit(kInputDown),
       kcUp},
      {"digits 3 and 7",
       {&S::KeyDigits},
       InputBit(kInputDigit0 + 3) | InputBit(kInputDigit0 + 7),
       17},
      {"arithmetic: decimal point first",
       {&S::KeyArithmetic},
       InputBit(kInputPlus) | InputBit(kInputDecimal) | InputBit(kInputMinus),
       kcDecimal},
      {"minus before plus",
       {&S::KeyArithmetic},
       InputBit(kInputPlus) | InputBit(kInputMinus),
       kcMinus},
      {"shift over a digit",
       {&S::KeyDigits, &S::KeyShift},
       InputBit(kInputShift) | InputBit(kInputDigit0),
       kcShift},
      {"single directions: up last",
       {&S::KeyDown, &S::KeyUp},
       InputBit(kInputUp) | InputBit(kInputDown),
       kcUp},
      {"cancel not accepted", {&S::KeyDecision}, InputBit(kInputCancel), kcNone},
  };
  TScriptWorld w;
  for (const TCase& c : cases) {
    // A fresh interpreter for each case, so flags from the previous one cannot let extra keys
    // through.
    TKivgBaseScripter s;
    for (auto group : c.Groups) s.*group = 1;
    MainInput->Trigger = c.Keys;
    EXPECT_EQ(s.PressedKeyCode(true), c.Code) << c.Name;
  }
  // Held directions come from the poller's direction value.
  TKivgBaseScripter s;
  s.KeyDirections = 1;
  MainInput->Trigger = 0;
  MainInput->Direction = kDirectionLeft;
  EXPECT_EQ(s.PressedKeyCode(false), kcLeft);
  // With true, newly pressed keys are read from Trigger, which is 0 here, and the held direction
  // is ignored.
  EXPECT_EQ(s.PressedKeyCode(true), kcNone);
  MainInput->Direction = kDirectionNone;
}

// The chunks of a saved record: id -> payload.
std::map<int32_t, std::vector<uint8_t>> Chunks(const std::vector<uint8_t>& bytes) {
  std::map<int32_t, std::vector<uint8_t>> chunks;
  TMemoryStream s(bytes.data(), bytes.size());
  // A chunk is an id, a size and that many bytes, and id 0 ends the record. The sizes are taken as
  // written, so pass only bytes that came from a save.
  for (int32_t id = ReadVarInt(s); id != 0; id = ReadVarInt(s)) {
    std::vector<uint8_t> payload(static_cast<size_t>(ReadVarInt(s)));
    s.ReadBuffer(payload.data(), payload.size());
    chunks[id] = payload;
  }
  return chunks;
}

std::vector<uint8_t> Saved(TKivgBaseScripter& s) {
  TMemoryStream out;
  s.SaveToStream(out);
  // Copies the range between the two pointers, because the stream and its buffer end with this
  // function.
  return {out.Data(), out.Data() + out.Size()};
}

void Load(TKivgBaseScripter& s, const std::vector<uint8_t>& bytes) {
  TMemoryStream in(bytes.data(), bytes.size());
  s.LoadFromStream(in);
}

TEST(ScripterSave, TheWholeKeyVariableRoundTripsBesideItsLowByte) {
  TScriptWorld w;
  TKivgScripter& s = w.Scripter;
  TScript script;
  script.If(gamekit::SwitchIs(1, true), [](TScript& t) { Probe(t, 1); });
  s.Frames.Push(script.List(), 0, false);
  s.Frames.Push(Idle(3).List(), 1, true).LineIndex = 2;
  s.WaitingForKeyInput = 1;
  s.KeyInputVariable = 300;
  s.KeyDigits = 1;
  s.FramesToWait = 5;
  s.KeyTimingCounter = 9;
  const std::vector<uint8_t> bytes = Saved(s);
  const auto chunks = Chunks(bytes);
  // Chunk 22 has room for one byte, 300 & 0xFF = 44. Chunk 51 carries the whole id and takes
  // precedence when loading, or the 300 checked below would come back as 44.
  EXPECT_EQ(chunks.at(22), std::vector<uint8_t>{300 & 0xFF});
  EXPECT_TRUE(chunks.count(51));
  EXPECT_FALSE(chunks.count(41));  // defaults are not written

  // Loading keeps the script state only if the party's stamp equals the map's save counter, so the
  // two are matched first.
  w.World.Party().MapStamp = MapUnit->SaveCounter;
  TKivgBaseScripter loaded;
  Load(loaded, bytes);
  EXPECT_EQ(loaded.KeyInputVariable, 300);
  EXPECT_EQ(loaded.WaitingForKeyInput, 1);
  EXPECT_EQ(loaded.KeyDigits, 1);
  EXPECT_EQ(loaded.FramesToWait, 5);
  EXPECT_EQ(loaded.KeyTimingCounter, 0);  // not saved
  ASSERT_EQ(loaded.Frames.Count(), 2);
  EXPECT_EQ(loaded.CurrentFrame().LineIndex, 2);
  EXPECT_EQ(loaded.CurrentFrame().EventId, 1);
  EXPECT_EQ(loaded.Frames.GetAt(0).Lines.Lines, script.List().Lines);
  // Saving the loaded copy again must give the same bytes, which also covers fields not compared
  // one by one.
  EXPECT_EQ(Saved(loaded), bytes);
}

TEST(ScripterSave, AnOlderSaveWithoutTheWholeIdKeepsTheLowByte) {
  TScriptWorld w;
  w.World.Party().MapStamp = MapUnit->SaveCounter;
  // Chunk 22 = 44, chunk 21 = 1, no chunk 51.
  const std::vector<uint8_t> bytes = {21, 1, 1, 22, 1, 44, 0};
  TKivgBaseScripter loaded;
  Load(loaded, bytes);
  // With chunk 51 absent the byte is taken as the whole id, so an id of 300 saved this way comes
  // back as 44.
  EXPECT_EQ(loaded.KeyInputVariable, 44);
  EXPECT_EQ(loaded.WaitingForKeyInput, 1);
}

TEST(ScripterSave, AnotherMapFileLeavesTheInterpreterIdle) {
  TScriptWorld w;
  TKivgScripter& s = w.Scripter;
  s.Frames.Push(Idle(3).List(), 0, false);
  s.FramesToWait = 4;
  const std::vector<uint8_t> bytes = Saved(s);
  // One off from the map's counter, so the saved script state no longer belongs to this map.
  w.World.Party().MapStamp = MapUnit->SaveCounter + 1;
  TKivgBaseScripter loaded;
  // A frame is already present before loading, to show that a rejected save also clears what the
  // interpreter was running.
  loaded.Frames.Push(Idle(2).List(), 0, false);
  Load(loaded, bytes);
  EXPECT_FALSE(loaded.IsRunning());
  EXPECT_EQ(loaded.FramesToWait, 0);
}

}  // namespace
}  // namespace tessel::test
