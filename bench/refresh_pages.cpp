// Page selection on a busy map: 500 events of 5 pages each, every page with a switch and a
// variable condition, selected again the way a switch or variable command does it.
// Goal: under 0.1 ms for one refresh of the whole map.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/bench_map.h"
#include "database/map_event.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/system.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

constexpr int32_t kMapSize = 100;
constexpr int32_t kEvents = 500;
constexpr int32_t kPages = 5;
constexpr int32_t kMapId = 2;
constexpr int32_t kSwitches = 50;
constexpr int32_t kVariables = 20;

void RefreshPagesOfABusyMap(benchmark::State& state) {
  bench::TBenchMapWorld world("tessel_bench_refresh_pages", [](gamekit::TGameFolder& game) {
    TKivMap& map = game.AddMap(kMapId, "Busy", kMapSize, kMapSize);
    for (int32_t i = 0; i < kEvents; ++i) {
      TKivEventItem& event = game.AddEvent(map, i % kMapSize, i / kMapSize, "Paged");
      for (int32_t p = 1; p <= kPages; ++p) {
        TKivEventCondition& condition = event.Pages.FindOrAdd(p)->Condition;
        condition.Flags = ecSwitchA | ecVariable;
        condition.SwitchA = 1 + (i + p) % kSwitches;
        condition.VariableId = 1 + i % kVariables;
        condition.VariableValue = p;
        condition.CompareOp = coGreaterOrEqual;
      }
    }
  });
  TKivgSystem system;
  for (int32_t id = 1; id <= kSwitches; id += 2) system.SetSwitch(id, 1);
  TKivgMap& mapState = world.Enter(kMapId, 0, 0);

  // Each refresh follows a change, so the pages keep changing from one run to the next.
  int32_t round = 0;
  for (auto _ : state) {
    system.SetVariable(1 + round % kVariables, round % (kPages + 1));
    system.SetSwitch(1 + round % kSwitches, static_cast<uint8_t>(round / kSwitches % 2));
    ++round;
    mapState.Events.RefreshPages();
    benchmark::DoNotOptimize(mapState.Events.ItemAt(0)->ActivePage);
  }
}
BENCHMARK(RefreshPagesOfABusyMap)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessel
