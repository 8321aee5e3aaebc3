/*
 * Runs the field without a window for the interpreter tests and logs which probe lines ran when.
 * The log and the current frame number are globals shared by the probe command and the world:
 * Frame sets the number before anything updates, and building or destroying a world clears the
 * log, so two worlds alive at once would mix their records.
 */
#include "tests/state/script_world.h"

namespace tessel::test {

namespace {

std::vector<TProbeRun> probeRuns;
int32_t probeFrame = 0;

void CommandProbe(const TKivgCommand& c) {
  probeRuns.push_back({probeFrame, c.Param(0)});
  if (c.Param(1) > 0) c.Scripter.FramesToWait = c.Param(1);
}

// Registers the probe once per test program.
void RegisterProbe() {
  static const bool registered = [] {
    TKivgCommandTable::Instance().Register(kProbeCode, CommandProbe);
    return true;
  }();
  (void)registered;
}

}  // namespace

const std::vector<TProbeRun>& ProbeRuns() {
  return probeRuns;
}

void ClearProbes() {
  probeRuns.clear();
}

void SetProbeFrame(int32_t frame) {
  probeFrame = frame;
}

std::vector<int32_t> ProbeMarks() {
  std::vector<int32_t> marks;
  for (const TProbeRun& run : probeRuns) marks.push_back(run.Mark);
  return marks;
}

// link_ is declared after Scenes, so it is built on a finished object and released before Scenes
// is destroyed.
TScriptWorld::TScriptWorld(const TPartyWorld::TBuild& build) : World(build), link_(Scenes) {
  RegisterProbe();
  ClearProbes();
  SetProbeFrame(0);
  CommonEvents.ResetItems();
  World.Enter(1, 5, 5);
}

TScriptWorld::~TScriptWorld() {
  ClearProbes();
}

void TScriptWorld::Frame() {
  SetProbeFrame(++frame_);
  CommonEvents.UpdateParallel();
  World.Frame();
  Scripter.Update();
}

int32_t TScriptWorld::RunUntilIdle(int32_t limit) {
  int32_t frames = 0;
  // At least one frame runs even when the interpreter starts out idle, so autostart scripts get
  // their chance.
  do {
    Frame();
    ++frames;
  } while (Scripter.IsRunning() && frames < limit);
  return frames;
}

void TScriptWorld::Run(const gamekit::TScript& script, int32_t eventId) {
  Scripter.Frames.Push(script.List(), eventId, false);
}

void TScriptWorld::ExecuteUntilIdle(int32_t limit) {
  for (int32_t n = 0; n < limit && Scripter.IsRunning(); ++n) Scripter.ExecuteCommand();
}

}  // namespace tessel::test
