// Loading a large database: thousands of records per table and long event scripts.
// Reported as bytes per second of database file.

#include <benchmark/benchmark.h>

#include "database/database.h"
#include "database/record_stream.h"
#include "platform/exception.h"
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

const std::vector<uint8_t>& Bytes() {
  static const std::vector<uint8_t> bytes = LargeDataBase();
  return bytes;
}

void BM_LoadDataBase(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Bytes();
  TKivDataBase db;
  for (auto _ : state) {
    // Resetting the tables and copying the bytes in are not part of the load.
    state.PauseTiming();
    TMemoryStream s(bytes);
    db.Reset();
    state.ResumeTiming();
    db.LoadFromStream(s);
    benchmark::DoNotOptimize(DbCommonEvent->Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_LoadDataBase)->Unit(benchmark::kMillisecond);

// The reference: every varint of the file decoded in one pass, the least any loader does.
void BM_VarIntWalk(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Bytes();
  for (auto _ : state) {
    uint32_t sum = 0;
    uint32_t value = 0;
    for (const uint8_t byte : bytes) {
      value = (value << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) {
        sum += value;
        value = 0;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_VarIntWalk)->Unit(benchmark::kMillisecond);

// Packed scripts: the loader's parse against a loop written for the line format.
std::vector<uint8_t> PackedScripts() {
  TKivEventScriptList script;
  FillScript(script, 7);
  std::vector<uint8_t> one = PackScript(script);
  std::vector<uint8_t> all;
  for (int i = 0; i < 100; ++i) all.insert(all.end(), one.begin(), one.end());
  return all;
}

void BM_UnpackScript(benchmark::State& state) {
  TKivCommonEventItem page(1);
  const std::vector<uint8_t> packed = PackedScripts();
  for (auto _ : state) {
    page.Packed = packed;
    page.UnpackScript();
    benchmark::DoNotOptimize(page.Script.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(packed.size()));
}
BENCHMARK(BM_UnpackScript)->Unit(benchmark::kMicrosecond);

struct TLineReader {
  const uint8_t* next;
  const uint8_t* end;
  int32_t VarInt() {
    uint32_t value = 0;
    uint8_t byte;
    do {
      if (next == end) throw EReadError(SStreamReadError);
      byte = *next++;
      value = (value << 7) | (byte & 0x7F);
    } while (byte & 0x80);
    return static_cast<int32_t>(value);
  }
};

void BM_UnpackScriptPlainLoop(benchmark::State& state) {
  TKivCommonEventItem page(1);
  const std::vector<uint8_t> packed = PackedScripts();
  {
    page.Packed = packed;
    page.UnpackScript();
  }
  const std::vector<TKivEventScriptLine> expected = page.Script.Lines;
  for (auto _ : state) {
    // The same work the loader does: the block is the record's, the lines are new.
    page.Packed = packed;
    std::vector<TKivEventScriptLine>& lines = page.Script.Lines;
    lines.clear();
    TLineReader in{page.Packed.data(), page.Packed.data() + page.Packed.size()};
    while (in.next != in.end) {
      TKivEventScriptLine line;
      line.Code = in.VarInt();
      line.Indent = in.VarInt();
      const auto n = static_cast<size_t>(in.VarInt());
      if (static_cast<size_t>(in.end - in.next) < n) throw EReadError(SStreamReadError);
      line.Text.assign(reinterpret_cast<const char*>(in.next), n);
      in.next += n;
      line.Params.resize(static_cast<size_t>(in.VarInt()));
      for (int32_t& p : line.Params) p = in.VarInt();
      lines.push_back(std::move(line));
    }
    benchmark::DoNotOptimize(lines.size());
  }
  if (page.Script.Lines != expected) state.SkipWithError("the plain loop builds other lines");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(packed.size()));
}
BENCHMARK(BM_UnpackScriptPlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
