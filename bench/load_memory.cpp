// Peak memory of loading crafted hostile files, in the engine and in kivdump: each load
// runs in a child process and its peak resident size is reported beside the goal, 64 x the
// file's size + 32 MB (kivdump: twice the engine's). Not a timing: each case runs once.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "database/database.h"
#include "database/map_unit.h"
#include "database/record_stream.h"

namespace {

using namespace tessel;

// Chunk ids of the crafted files.
constexpr int32_t kMapEvents = 0x51;
constexpr int32_t kEventPages = 5;
constexpr int32_t kPageRoute = 41;
constexpr int32_t kPageScriptBytes = 52;
constexpr int32_t kRouteBytes = 12;

void Chunk(TStream& out, int32_t id, const TMemoryStream& payload) {
  WriteVarInt(out, id);
  WriteVarInt(out, static_cast<int32_t>(payload.Size()));
  out.WriteBuffer(payload.Data(), static_cast<size_t>(payload.Size()));
}

// A catalog of one item (id 1) holding `record`'s chunks.
TMemoryStream OneItem(const TMemoryStream& record) {
  TMemoryStream s;
  WriteVarInt(s, 1);
  WriteVarInt(s, 1);
  s.WriteBuffer(record.Data(), static_cast<size_t>(record.Size()));
  WriteVarInt(s, 0);
  return s;
}

std::vector<uint8_t> MapFile(const TMemoryStream& events) {
  TMemoryStream s;
  WriteVarString(s, kMapUnitHeader);
  Chunk(s, kMapEvents, events);
  WriteVarInt(s, 0);
  return s.Bytes();
}

// A map with one event whose one page holds `pageChunks`.
std::vector<uint8_t> MapOfOnePage(const TMemoryStream& pageChunks) {
  TMemoryStream event;
  Chunk(event, kEventPages, OneItem(pageChunks));
  return MapFile(OneItem(event));
}

// A catalog of `count` items that are only an id and a terminator.
TMemoryStream TinyCatalog(int32_t count) {
  TMemoryStream s;
  WriteVarInt(s, count);
  for (int32_t id = 1; id <= count; ++id) {
    WriteVarInt(s, id);
    WriteVarInt(s, 0);
  }
  return s;
}

std::vector<uint8_t> TinyEvents(int32_t count) {
  return MapFile(TinyCatalog(count));
}

std::vector<uint8_t> RouteOfSteps(int32_t count) {
  TMemoryStream packed;
  for (int32_t i = 0; i < count; ++i) packed.WriteByte(static_cast<uint8_t>(i % 4));
  TMemoryStream route;
  Chunk(route, kRouteBytes, packed);
  WriteVarInt(route, 0);
  TMemoryStream page;
  Chunk(page, kPageRoute, route);
  return MapOfOnePage(page);
}

std::vector<uint8_t> EmptyScriptLines(int32_t count) {
  TMemoryStream packed;
  for (int32_t i = 0; i < count; ++i) packed.WriteBuffer("\x0\x0\x0\x0", 4);
  TMemoryStream page;
  Chunk(page, kPageScriptBytes, packed);
  return MapOfOnePage(page);
}

std::vector<uint8_t> TinyBattlerAnimations(int32_t count) {
  TMemoryStream s;
  WriteVarString(s, kDataBaseHeader);
  Chunk(s, tidAnimation2, TinyCatalog(count));
  return s.Bytes();
}

// Events as a game holds them: named, placed, with a page of a short script.
std::vector<uint8_t> OrdinaryEvents(int32_t count) {
  TKivEvent events;
  for (int32_t id = 1; id <= count; ++id) {
    TKivEventItem& e = *events.FindOrAdd(id);
    e.Name = "EV" + std::to_string(id);
    e.X = id % 500;
    e.Y = id / 500;
    TKivEventPageItem& page = e.Pages.Get(1);
    page.SheetName = "People1";
    page.Script.Lines.insert(page.Script.Lines.begin(),
                             {.Code = 10110, .Indent = 0, .Text = "Hello there.", .Params = {}});
  }
  TMemoryStream s;
  events.SaveToStream(s);
  return MapFile(s);
}

// The variables that make this program one of the measured children: it loads the file
// (engine) or runs kivdump on it (dump), writes its peak to the result file and exits.
constexpr const char* kFileVariable = "TESSEL_LOAD_MEMORY_FILE";
constexpr const char* kModeVariable = "TESSEL_LOAD_MEMORY_MODE";
constexpr const char* kResultVariable = "TESSEL_LOAD_MEMORY_RESULT";

// Loads a map or database file as the engine does: through memory, with its loader.
void LoadFile(const std::string& path) {
  TMemoryStream s;
  s.LoadFromFile(path);
  const std::string header = ReadVarString(s);
  if (header == kMapUnitHeader) {
    TKivMap map(0);
    map.LoadFromStream(s);
  } else {
    s.SetPosition(0);
    TKivDataBase db;
    db.LoadFromStream(s);
  }
}

// The peak resident size of this process since its program started.
int64_t OwnPeak() {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long long kb = 0;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
  if (status != nullptr) std::fclose(status);
  return kb * 1024;
}

// kivdump on `path` as a grandchild; its peak as wait4 reports it (the fork starts it
// from this small process, not from the benchmark's).
int64_t DumpPeak(const char* path, bool& refused) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(TESSEL_KIVDUMP, "kivdump", path, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  refused = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

[[maybe_unused]] const bool child = [] {
  const char* path = std::getenv(kFileVariable);
  if (path == nullptr) return false;
  bool refused = false;
  int64_t peak = 0;
  if (std::string(std::getenv(kModeVariable)) == "dump") {
    peak = DumpPeak(path, refused);
  } else {
    try {
      LoadFile(path);
    } catch (const std::exception&) {
      refused = true;
    }
    peak = OwnPeak();
  }
  if (FILE* result = std::fopen(std::getenv(kResultVariable), "w")) {
    std::fprintf(result, "%lld %d\n", static_cast<long long>(peak), refused ? 1 : 0);
    std::fclose(result);
  }
  _exit(0);
}();

// Runs this program afresh as a measured child; its peak, and whether it refused the file.
int64_t ChildPeak(bool engine, const std::string& path, bool& refused) {
  const std::string result = path + ".result";
  const pid_t pid = fork();
  if (pid == 0) {
    setenv(kFileVariable, path.c_str(), 1);
    setenv(kModeVariable, engine ? "engine" : "dump", 1);
    setenv(kResultVariable, result.c_str(), 1);
    execl("/proc/self/exe", "load_memory", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  long long peak = 0;
  int failed = 1;
  if (FILE* in = std::fopen(result.c_str(), "r")) {
    if (std::fscanf(in, "%lld %d", &peak, &failed) != 2) failed = 1;
    std::fclose(in);
  }
  std::filesystem::remove(result);
  refused = failed != 0;
  return peak;
}

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path =
      (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string();
  TFileStream out(path, TFileMode::Create);
  out.WriteBuffer(bytes.data(), bytes.size());
  return path;
}

void Peak(benchmark::State& state, const std::function<std::vector<uint8_t>()>& make) {
  const std::vector<uint8_t> bytes = make();
  const std::string path = WriteTemp("tessel_load_memory_", bytes);
  // What each program takes for a file it refuses at once: the peaks are counted above it.
  const std::string junk = WriteTemp("tessel_load_memory_junk_", {0});
  bool engineRefused = false;
  bool dumpRefused = false;
  bool ignored = false;
  int64_t engine = 0;
  int64_t dump = 0;
  for (auto _ : state) {
    engine = ChildPeak(true, path, engineRefused) - ChildPeak(true, junk, ignored);
    dump = ChildPeak(false, path, dumpRefused) - ChildPeak(false, junk, ignored);
  }
  std::filesystem::remove(path);
  std::filesystem::remove(junk);
  const double mb = 1e6;
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / mb;
  state.counters["engine_MB"] = static_cast<double>(engine) / mb;
  state.counters["kivdump_MB"] = static_cast<double>(dump) / mb;
  state.counters["goal_MB"] = (64.0 * static_cast<double>(bytes.size()) + 32e6) / mb;
  state.counters["refused"] = engineRefused ? 1 : 0;
}

BENCHMARK_CAPTURE(Peak, MillionTinyEvents, [] { return TinyEvents(1000000); })->Iterations(1);
BENCHMARK_CAPTURE(Peak, MegabyteRouteOfSteps, [] { return RouteOfSteps(1 << 20); })->Iterations(1);
BENCHMARK_CAPTURE(Peak, MillionEmptyScriptLines, [] {
  return EmptyScriptLines(1000000);
})->Iterations(1);
BENCHMARK_CAPTURE(Peak, TinyBattlerAnimations, [] {
  return TinyBattlerAnimations(200000);
})->Iterations(1);
BENCHMARK_CAPTURE(Peak, OrdinaryEvents, [] { return OrdinaryEvents(20000); })->Iterations(1);

}  // namespace
