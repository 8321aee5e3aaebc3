// Loading a large database: thousands of records per table and long event scripts.
// Reported as bytes per second of database file.

#include <benchmark/benchmark.h>

#include "database/database.h"
#include "tools/gamekit/database_writer.h"

namespace {

using namespace tessel;

constexpr int32_t kRecords = 3000;
constexpr int32_t kScriptedRecords = 1000;
constexpr int32_t kScriptLines = 300;

void FillScript(TKivEventScriptList& script, int32_t seed) {
  script.Clear();
  for (int32_t i = 0; i < kScriptLines; ++i)
    script.Add({.Code = 10110 + i % 50,
                .Indent = i % 4,
                .Text = i % 3 == 0 ? "\x83\x5C\x83\x41 a line of message text" : "",
                .Params = {i, seed, -1, 100000}});
  script.Add({});
}

std::vector<uint8_t> LargeDataBase() {
  TKivDataBase db;
  for (const TKivTable& t : TKivDataBase::Tables())
    if (t.Catalog != nullptr) t.Catalog->ResetCount(kRecords);
  for (int32_t id = 1; id <= kRecords; ++id) {
    DbSwitch->Get(id).Name = "Switch " + std::to_string(id);
    DbVariable->Get(id).Name = "Variable " + std::to_string(id);
  }
  for (int32_t id = 1; id <= kScriptedRecords; ++id) {
    TKivCommonEventItem& ce = DbCommonEvent->Get(id);
    ce.Name = "Common " + std::to_string(id);
    FillScript(ce.Script, id);
    TKivMonGroupItem& troop = DbMonGroup->Get(id);
    for (int32_t m = 1; m <= 8; ++m) troop.Members.FindOrAdd(m)->MonsterId = m;
    FillScript(troop.EventPages.Get(1).Script, id);
  }
  TMemoryStream s;
  gamekit::WriteDataBase(s);
  return s.Bytes();
}

void BM_LoadDataBase(benchmark::State& state) {
  const std::vector<uint8_t> bytes = LargeDataBase();
  TKivDataBase db;
  for (auto _ : state) {
    TMemoryStream s(bytes);
    db.Reset();
    db.LoadFromStream(s);
    benchmark::DoNotOptimize(DbCommonEvent->Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_LoadDataBase)->Unit(benchmark::kMillisecond);

}  // namespace
