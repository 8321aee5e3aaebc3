// One frame of the main interpreter at its line budget: 10000 lines of branches on switches
// and variables, their else parts, labels, comments and a loop that never waits. The goal is
// 2 ms of the 16.7 ms a frame lasts.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "database/database.h"
#include "state/party_info.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

using gamekit::TScript;

// A loop that runs forever: each pass a few branches (held and failed), else parts, a
// label and a comment, so every frame spends its whole budget.
TScript EndlessLoop() {
  TScript s;
  s.Loop([](TScript& body) {
    for (int32_t n = 0; n < 4; ++n) {
      body.If(
          gamekit::SwitchIs(1, true), [](TScript& t) { t.Add(12110, {1}); },
          [](TScript& e) { e.Add(12110, {2}); });
      body.If(gamekit::VariableIs(1, 1, 5), [](TScript& t) { t.Comment("held"); });
    }
    body.Add(12110, {3});
  });
  return s;
}

void ScriptFrame(benchmark::State& state) {
  TKivDataBase database;
  TKivgSystem system;
  TKivgPartyInfo partyInfo;
  TKivgScripter scripter;
  system.SetSwitch(1, 1);
  system.SetVariable(1, 3);
  scripter.Frames.Push(EndlessLoop().List(), 0, false);
  for (auto _ : state) {
    scripter.Update();
    benchmark::DoNotOptimize(scripter.CurrentFrame().LineIndex);
  }
  state.SetItemsProcessed(state.iterations() * kScriptLineBudget);
}
BENCHMARK(ScriptFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessel
