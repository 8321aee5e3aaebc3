// The headless harness of the interpreter tests: a party world with the main interpreter
// and the common events, the scenes faked, and a probe command that records which lines
// ran in which frame.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "state/scene_link.h"
#include "state/script/command_table.h"
#include "state/script/common_event.h"
#include "state/script/scripter.h"
#include "tests/state/party_world.h"
#include "tools/gamekit/script.h"

namespace tessel::test {

// A code no family claims: its line records (frame, p0) when it runs, then waits p1 frames
// when p1 is above 0.
inline constexpr int32_t kProbeCode = 99001;

struct TProbeRun {
  int32_t Frame;
  int32_t Mark;
  bool operator==(const TProbeRun&) const = default;
};

// Every probe line run since the last ClearProbes, in order; Frame is ProbeFrame then.
const std::vector<TProbeRun>& ProbeRuns();
void ClearProbes();
void SetProbeFrame(int32_t frame);
// The probe's marks alone.
std::vector<int32_t> ProbeMarks();

// A probe line: records `mark`, then waits `wait` frames.
inline gamekit::TScript& Probe(gamekit::TScript& s, int32_t mark, int32_t wait = 0) {
  return s.Add(kProbeCode, {mark, wait});
}

// The scenes the interpreter talks to: a message window that records the boxes it was
// given, a message pool, the inn, the battle result.
class TScriptScenes : public TFakeScenes {
 public:
  int32_t MessageCloseStep() const override { return CloseStep; }
  bool MessageReopen() const override { return Reopen; }
  void MessageStartClose() override { ++Closes; }
  void BeginFieldMessage() override {
    MessageOpen = true;
    Boxes.emplace_back();
  }
  void MessageAddLine(const std::string& line) override { Boxes.back().push_back(line); }
  int32_t MessageLineCount() const override {
    return Boxes.empty() ? 0 : static_cast<int32_t>(Boxes.back().size());
  }
  int32_t PoolCount() const override { return static_cast<int32_t>(Pool.size()); }
  std::string TakePoolLine() override {
    std::string line = Pool.front();
    Pool.pop_front();
    return line;
  }
  bool InnPaymentPending() const override { return InnPending; }
  void ClearInnPayment() override { InnPending = false; }
  int32_t InnPrice() const override { return Price; }
  TKivgResultHandle MessageResult() const override { return WindowResult; }
  void RestAtInn() override { ++Rests; }
  bool EnemiesMayAct() const override { return EnemiesAct; }
  TKivgResultHandle BattleResultRef() const override { return BattleResult; }

  int32_t CloseStep = 0;
  bool Reopen = false;
  int32_t Closes = 0;
  std::vector<std::vector<std::string>> Boxes;
  std::deque<std::string> Pool;
  bool InnPending = false;
  int32_t Price = 0;
  int32_t Rests = 0;
  TKivgResultHandle WindowResult;
  bool EnemiesAct = true;
  TKivgResultHandle BattleResult;
};

// The field's update order, one frame at a time: the parallel common events, the map
// characters (their parallel scripts run in their updates), then the main interpreter.
class TScriptWorld {
 public:
  explicit TScriptWorld(const TPartyWorld::TBuild& build = {});
  ~TScriptWorld();

  // One field frame; the probe records it as the next frame number.
  void Frame();
  // Frames until the main interpreter is idle, at most `limit`; the frames run.
  int32_t RunUntilIdle(int32_t limit = 100);
  // Starts `script` on the main interpreter as map event `eventId`'s (0 for none).
  void Run(const gamekit::TScript& script, int32_t eventId = 0);
  // Runs the main interpreter's lines one by one, without frames, until it is idle (at
  // most `limit` lines).
  void ExecuteUntilIdle(int32_t limit = 1000);

  int32_t FrameNumber() const { return frame_; }

  TPartyWorld World;
  TScriptScenes Scenes;
  TKivgScripter Scripter;
  TKivgCommonEvent CommonEvents;

 private:
  TKivgSceneLinkGuard link_;
  int32_t frame_ = 0;
};

}  // namespace tessel::test
