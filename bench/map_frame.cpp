// One field frame of a crowded map: 1,000 events walking their routes on a 500 x 500 map,
// every character updated in CharacterAt order (each step asks every other character
// whether it stands in the way) and drawn. Goal: under 2 ms a frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_map.h"
#include "database/map_event.h"
#include "media/board.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

constexpr int32_t kMapSize = 500;
constexpr int32_t kEvents = 1000;
constexpr int32_t kMapId = 2;

void CrowdedMapFrame(benchmark::State& state) {
  bench::TBenchMapWorld world("tessel_bench_map_frame", [](gamekit::TGameFolder& game) {
    TKivMap& map = game.AddMap(kMapId, "Crowd", kMapSize, kMapSize);
    uint32_t seed = 12345;
    const auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int32_t>((seed >> 8) % kMapSize);
    };
    for (int32_t i = 0; i < kEvents; ++i) {
      TKivEventItem& event = game.AddEvent(map, next(), next(), "Walker");
      event.Pages.ItemAt(0)->SheetName = gamekit::art::kHeroes;
    }
  });
  TKivgMap& mapState = world.Enter(kMapId, kMapSize / 2, kMapSize / 2);

  // Every walker circles a square, skipping blocked steps, one step after another.
  std::vector<TKivMoveRouteItem> square;
  for (int32_t code : {drRight, drRight, drDown, drDown, drLeft, drLeft, drUp, drUp})
    square.push_back({code});
  const std::vector<uint8_t> packed = PackMoveCommands(square);
  for (int32_t i = 0; i < mapState.Events.Count(); ++i) {
    TKivgEventItem& event = *mapState.Events.ItemAt(i);
    event.ActivePage = event.DatabaseEvent->Pages.ItemAt(0);
    event.SetGraphic(event.ActivePage->SheetName, i % 8);
    event.Speed = 4;
    event.ForceMoveRoute(packed, 8, true, true);
  }

  TVellumBoard board;
  board.SetSize(320, 240);
  for (auto _ : state) {
    const int32_t count = mapState.CharacterCount();
    for (int32_t i = 0; i < count; ++i) mapState.CharacterAt(i)->Updated = 0;
    for (int32_t i = 0; i < count; ++i) mapState.CharacterAt(i)->Update();
    for (int32_t i = 0; i < count; ++i) mapState.CharacterAt(i)->Draw(board);
    benchmark::DoNotOptimize(board.GetBits());
  }
}
BENCHMARK(CrowdedMapFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessel
