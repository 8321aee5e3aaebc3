// Page selection on a busy map: 500 events of 5 pages each, every page with a switch and a
// variable condition, selected again the way a switch or variable command does it.
// Goal: under 0.1 ms for one refresh of the whole map.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "database/database.h"
#include "database/map_event.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/resource_lookup.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "state/map/character.h"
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

class TBenchParty : public TKivgCharacter {
 public:
  TBenchParty() : TKivgCharacter(0) { SetMapCharacter(mkParty, this); }
  ~TBenchParty() override { SetMapCharacter(mkParty, nullptr); }
  void UpdateMovement() override {}
};

void RefreshPagesOfABusyMap(benchmark::State& state) {
  const std::string folder =
      (std::filesystem::temp_directory_path() / "tessel_bench_refresh_pages").string() + "/";
  std::filesystem::remove_all(folder);
  const std::string savedFolder = GameFolder;
  GameFolder = folder;
  {
    gamekit::TGameFolder game(folder);
    gamekit::MakeMinimalGame(game);
    TKivMap& map = game.AddMap(kMapId, "Busy", kMapSize, kMapSize);
    for (int32_t i = 0; i < kEvents; ++i) {
      TKivEventItem& event = game.AddEvent(map, i % kMapSize, i / kMapSize, "Paged");
      for (int32_t p = 1; p <= kPages; ++p) {
        TKivEventCondition& condition = event.Pages.FindOrAdd(p)->Condition;
        condition.Flags = ecSwitchA | ecVariable;
        condition.SwitchA = 1 + (i + p) % 50;
        condition.VariableId = 1 + i % 20;
        condition.VariableValue = p;
        condition.CompareOp = coGreaterOrEqual;
      }
    }
    game.Write();

    TKivMapTree tree;
    tree.LoadFromGameFolder();
    MapTree = &tree;
    TKivMap unit(0, std::make_unique<TKivChipSetGraphic>(), std::make_unique<TKivCharSetGraphic>());
    MapUnit = &unit;
    TKivgSystem system;
    TKivgMap mapState;
    TBenchParty party;
    party.SetPosition(kMapId, 0, 0);
    mapState.EnterMap(true);
    for (int32_t id = 1; id <= 50; id += 2) system.SetSwitch(id, 1);

    // Each refresh follows a change, so the pages keep changing from one run to the next.
    int32_t round = 0;
    for (auto _ : state) {
      system.SetVariable(1 + round % 20, round % (kPages + 1));
      system.SetSwitch(1 + round % 50, static_cast<uint8_t>(round / 50 % 2));
      ++round;
      mapState.Events.RefreshPages();
      benchmark::DoNotOptimize(mapState.Events.ItemAt(0)->ActivePage);
    }
    MapUnit = nullptr;
    MapTree = nullptr;
  }
  GameFolder = savedFolder;
  std::filesystem::remove_all(folder);
}
BENCHMARK(RefreshPagesOfABusyMap)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessel
