// Loading a large database: thousands of records per table and long event scripts.
// Reported as bytes per second of database file.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "database/database.h"
#include "database/record_stream.h"
#include "platform/exception.h"
#include "tools/gamekit/database_writer.h"

namespace {

using namespace tessel;

constexpr int32_t kRecords = 3000;
// Only the first thousand common events and troops get scripts; with two scripts each, that is
// 2000 scripts of 300 lines plus an end line.
constexpr int32_t kScriptedRecords = 1000;
constexpr int32_t kScriptLines = 300;

// The seed goes into the parameters, so scripts of different records differ. The values also vary
// the varint length: -1 fills all 32 bits and needs five groups of seven, 100000 needs three, and
// small numbers need one.
void FillScript(TKivEventScriptList& script, int32_t seed) {
  script.Clear();
  for (int32_t i = 0; i < kScriptLines; ++i)
    script.Add({.Code = 10110 + i % 50,
                .Indent = i % 4,
                .Text = i % 3 == 0 ? "\x83\x5C\x83\x41 a line of message text" : "",
                .Params = {i, seed, -1, 100000}});
  // A default-made line closes the script, giving 301 lines in the list.
  script.Add({});
}

// Fills the shared tables through the Db globals and saves them. WriteDataBase takes no database
// argument, so it writes whatever those tables hold at the time of the call.
std::vector<uint8_t> LargeDataBase() {
  TKivDataBase db;
  // Tables without a catalog are single records and have no count to set.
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

// The file is built on the first call and kept for the rest of the run, so the benchmarks that use
// it read identical bytes and pay for building it once, outside their timed loops.
const std::vector<uint8_t>& Bytes() {
  static const std::vector<uint8_t> bytes = LargeDataBase();
  return bytes;
}

void BM_LoadDataBase(benchmark::State& state) {
  // Fetched before db is made: the first call runs LargeDataBase, whose own TKivDataBase works on
  // the same tables and must be gone by then.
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

// Every varint of the file decoded in one pass: the least any loader does.
void BM_VarIntWalk(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Bytes();
  for (auto _ : state) {
    uint32_t sum = 0;
    uint32_t value = 0;
    // Text and lengths are treated as numbers too, since only the cost per byte matters here. The
    // bytes 83 5C, for instance, give 3 * 128 + 92 = 476; the clear high bit of 5C ends the value.
    for (const uint8_t byte : bytes) {
      value = (value << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) {
        sum += value;
        value = 0;
      }
    }
    // Without a use of the sum the compiler could remove the whole walk.
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_VarIntWalk)->Unit(benchmark::kMillisecond);

// The reference the load is measured against: the same file decoded into the same tables
// by a loop written for this one format, with no framework in between. The four tables that
// hold content (switches, variables, common events, troops) are decoded field by field;
// the other tables hold only records in their reset state, made by their constructors, and
// their few chunks (blocks and strings that are always saved) go where the record's declaration
// puts them.
class TPlainDataBaseReader : TByteReader {
 public:
  TPlainDataBaseReader(const uint8_t* bytes, size_t size) : TByteReader{bytes, bytes + size} {}

  // Checks the length-prefixed header, then takes tables until the input ends. Each is an id, a
  // byte length and its contents; the decoders fill the shared tables directly.
  void DataBase() {
    if (String(Length()) != kDataBaseHeader) throw EReadError(SNotDataBaseFile);
    while (Next != End) {
      const int32_t id = VarInt();
      const uint8_t* tableEnd = ChunkEnd(VarInt());
      switch (id) {
        case tidSwitch:
          Catalog(*DbSwitch, [&](TKivSwitchItem& r) { Names(r.Name); });
          break;
        case tidVariable:
          Catalog(*DbVariable, [&](TKivVariableItem& r) { Names(r.Name); });
          break;
        case tidCommonEvent:
          Catalog(*DbCommonEvent, [&](TKivCommonEventItem& r) { CommonEvent(r); });
          break;
        case tidMonGroup:
          Catalog(*DbMonGroup, [&](TKivMonGroupItem& r) { Troop(r); });
          break;
        default:
          // Finds the table by its id and decodes it as a catalog or as a single record. An id
          // that matches no table does nothing here, and its bytes are passed over below.
          for (const TKivTable& t : TKivDataBase::Tables()) {
            if (t.Id != id) continue;
            if (t.Catalog != nullptr)
              ResetCatalog(*t.Catalog);
            else
              ResetRecord(*t.Record);
          }
          break;
      }
      // The stored length decides where the next table starts, however much of this one the
      // decoder read.
      Next = tableEnd;
    }
  }

 private:
  // Returns the end without moving Next. The cast turns a negative length into a huge one, -1 into
  // 4294967295, so one comparison rejects both negative and overlong chunks before a pointer past
  // End is formed.
  const uint8_t* ChunkEnd(int32_t length) {
    if (static_cast<uint32_t>(length) > static_cast<size_t>(End - Next))
      throw EReadError(SStreamReadError);
    return Next + static_cast<uint32_t>(length);
  }
  std::string String(size_t n) { return {reinterpret_cast<const char*>(Take(n)), n}; }
  void Block(std::vector<uint8_t>& block, size_t n) {
    const uint8_t* at = Take(n);
    block.assign(at, at + n);
  }
  template <class V>
  void Fixed(V& value, size_t length) {
    // A payload of another size is left unread and the value keeps what it had; Chunks then steps
    // over it.
    if (length == sizeof(V)) std::memcpy(&value, Take(sizeof(V)), sizeof(V));
  }

  // Each chunk up to the terminator: `field(id, length)` reads the payload it knows, and
  // the reader then moves to the chunk's end.
  template <class F>
  void Chunks(F&& field) {
    // Id 0 ends the list and has no length after it. The bytes 01 03 41 42 43 00 are one chunk, id
    // 1 with the three bytes "ABC", and then the terminator.
    for (;;) {
      const int32_t id = VarInt();
      if (id == 0) return;
      const int32_t length = VarInt();
      const uint8_t* chunkEnd = ChunkEnd(length);
      field(id, static_cast<size_t>(static_cast<uint32_t>(length)));
      Next = chunkEnd;
    }
  }

  // Replaces the catalog's contents: a count, then for each record its id, passed to the
  // constructor, and its fields, read by `record`. The item joins the list only once it is fully
  // decoded.
  template <class T, class F>
  void Catalog(TTypedCatalog<T>& catalog, F&& record) {
    catalog.Clear();
    const int32_t count = VarInt();
    catalog.Items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      auto item = std::make_unique<T>(VarInt());
      record(*item);
      catalog.Items.push_back(std::move(item));
    }
  }

  void Names(std::string& name) {
    Chunks([&](int32_t id, size_t length) {
      if (id == 1) name = String(length);
    });
  }

  // Parses page.Packed with the same reader by pointing Next and End at that block for a while.
  // End is restored here, but Next is not: the caller must save it before the call and put it back
  // afterwards.
  void Script(TKivBaseEventPageItem& page) {
    std::vector<TKivEventScriptLine>& lines = page.Script.Lines;
    lines.clear();
    const uint8_t* const end = End;
    Next = page.Packed.data();
    End = Next + page.Packed.size();
    // Lines follow one another with no count, so the block's end is the only stop. Each is a code,
    // an indent, a length-prefixed text and a counted list of parameters.
    while (Next != End) {
      TKivEventScriptLine& line = lines.emplace_back();
      line.Code = VarInt();
      line.Indent = VarInt();
      line.Text = String(Length());
      line.Params.resize(Length());
      for (int32_t& p : line.Params) p = VarInt();
    }
    End = end;
  }

  void CommonEvent(TKivCommonEventItem& event) {
    Chunks([&](int32_t id, size_t length) {
      switch (id) {
        case 1:
          event.Name = String(length);
          break;
        case 11:
          Fixed(event.Trigger, length);
          break;
        case 12:
          Fixed(event.SwitchCondition, length);
          break;
        case 13:
          event.SwitchId = VarInt();
          break;
        case 21:
          event.PackedSize = VarInt();
          break;
        case 22:
          Block(event.Packed, length);
          break;
        default:
          // An unknown chunk throws instead of being skipped, so the reference can't look faster
          // by leaving out work.
          throw std::logic_error("common event chunk the reference does not read");
      }
    });
    // The script is parsed after the chunk list, when Packed has been filled. Next already stands
    // past the terminator, and without restoring it the following record would be read from the
    // end of the packed block.
    const uint8_t* at = Next;
    Script(event);
    Next = at;
  }

  void Troop(TKivMonGroupItem& troop) {
    Chunks([&](int32_t id, size_t length) {
      switch (id) {
        case 1:
          troop.Name = String(length);
          break;
        case 2:
          // The payload is a whole catalog, with its own count and a terminator after each member,
          // so the decoders nest.
          Catalog(troop.Members, [&](TKivMonGroupMonsterItem& m) { Member(m); });
          break;
        case 3:
          troop.AutoArrange = VarInt();
          break;
        case 4:
          troop.TerrainCount = VarInt();
          break;
        case 5:
          Block(troop.TerrainFlags, length);
          break;
        case 6:
          Fixed(troop.RandomShow, length);
          break;
        case 11:
          Catalog(troop.EventPages, [&](TKivBattleEventPageItem& p) { BattlePage(p); });
          break;
        default:
          throw std::logic_error("troop chunk the reference does not read");
      }
    });
  }

  void Member(TKivMonGroupMonsterItem& member) {
    Chunks([&](int32_t id, size_t length) {
      switch (id) {
        case 1:
          member.MonsterId = VarInt();
          break;
        case 2:
          member.X = VarInt();
          break;
        case 3:
          member.Y = VarInt();
          break;
        case 4:
          Fixed(member.Hidden, length);
          break;
        default:
          throw std::logic_error("member chunk the reference does not read");
      }
    });
  }

  void BattlePage(TKivBattleEventPageItem& page) {
    Chunks([&](int32_t id, size_t length) {
      switch (id) {
        case 2:
          // The trigger is a record inside the chunk, with its own chunk list and terminator.
          Chunks([&](int32_t field, size_t size) {
            if (field != 1) throw std::logic_error("trigger chunk the reference does not read");
            Fixed(page.Trigger.Flags, size);
          });
          break;
        case 11:
          page.PackedSize = VarInt();
          break;
        case 12:
          Block(page.Packed, length);
          break;
        default:
          throw std::logic_error("battle page chunk the reference does not read");
      }
    });
    // Saved and restored as in CommonEvent, because Script leaves Next inside page.Packed.
    const uint8_t* at = Next;
    Script(page);
    Next = at;
  }

  // A record in its reset state: the chunks it always saves, by its declaration.
  void ResetRecord(TCatalogBaseItem& record) {
    Chunks([&](int32_t id, size_t length) {
      TCatalogVarData v;
      // The record itself reports the kind and place of the field with this id in `v`, and the
      // switch reads the payload into that place. Nested catalogs and records come back here
      // through ResetCatalog or directly.
      record.DefineField(id, v, true);
      switch (v.Kind) {
        case fkInteger:
          v.Int() = VarInt();
          break;
        case fkString:
          v.String() = String(length);
          break;
        case fkFixedBlock:
        case fkByte:
        case fkDouble:
          // These three kinds are copied as raw bytes, and only when the stored length equals the
          // field's declared size.
          if (length == static_cast<size_t>(v.Size)) std::memcpy(v.Data, Take(length), length);
          break;
        case fkDynamicBlock:
          Block(v.Block(), length);
          break;
        case fkCatalog:
          ResetCatalog(v.Catalog());
          break;
        case fkRecord:
          ResetRecord(v.Record());
          break;
        default:
          throw std::logic_error("reset chunk the reference does not read");
      }
    });
  }
  void ResetCatalog(TCatalog& catalog) {
    catalog.Clear();
    const int32_t count = VarInt();
    catalog.Items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      // The item's class is known only to the catalog, so its ItemClass makes the record from the
      // id just read. The catalog holds it before its fields are decoded.
      catalog.Items.push_back(catalog.ItemClass(VarInt()));
      ResetRecord(*catalog.Items.back());
    }
  }
};

std::vector<uint8_t> SavedDataBase() {
  TMemoryStream s;
  gamekit::WriteDataBase(s);
  return s.Bytes();
}

// The reference must build what the loader builds: both save to the same bytes.
void CheckPlainLoopMatches(TKivDataBase& db, const std::vector<uint8_t>& bytes) {
  TMemoryStream s(bytes);
  db.Reset();
  db.LoadFromStream(s);
  const std::vector<uint8_t> loaded = SavedDataBase();
  // Clears what the loader built, so a field the plain loop misses can't pass with the loader's
  // value.
  db.Reset();
  TPlainDataBaseReader(bytes.data(), bytes.size()).DataBase();
  if (SavedDataBase() != loaded) throw std::logic_error("the plain loop builds other tables");
}

void BM_LoadDataBasePlainLoop(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Bytes();
  TKivDataBase db;
  // Runs once before the timed loop, so the check costs nothing in the result and a mismatch stops
  // the benchmark before it reports a time.
  CheckPlainLoopMatches(db, bytes);
  for (auto _ : state) {
    state.PauseTiming();
    db.Reset();
    state.ResumeTiming();
    // A new reader for each pass, because decoding uses up its position.
    TPlainDataBaseReader(bytes.data(), bytes.size()).DataBase();
    benchmark::DoNotOptimize(DbCommonEvent->Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadDataBasePlainLoop)->Unit(benchmark::kMillisecond);

// Packed scripts: the loader's parse against a loop written for the line format.
std::vector<uint8_t> PackedScripts() {
  TKivEventScriptList script;
  FillScript(script, 7);
  std::vector<uint8_t> one = PackScript(script);
  std::vector<uint8_t> all;
  // A hundred copies can simply be joined because the line format has no header or count; a parser
  // runs on to the end of the block.
  for (int i = 0; i < 100; ++i) all.insert(all.end(), one.begin(), one.end());
  return all;
}

void BM_UnpackScript(benchmark::State& state) {
  TKivCommonEventItem page(1);
  const std::vector<uint8_t> packed = PackedScripts();
  for (auto _ : state) {
    // Given afresh each pass, so the parse starts from the same block whatever the previous one
    // left. The copy is timed, here and in the plain loop alike.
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
  // Seven bits a byte, highest group first, with the high bit meaning that more follow. 100000 is
  // 86 8D 20: 6 * 16384 + 13 * 128 + 32. The end is checked before every byte, so a value cut
  // short throws instead of reading past the block.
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
  // The loader's own result, copied before the loop overwrites the page's lines, is what the plain
  // loop must reproduce.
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
      // Checked before the text is copied; a negative length has become a huge size_t by now and
      // fails here too.
      if (static_cast<size_t>(in.end - in.next) < n) throw EReadError(SStreamReadError);
      line.Text.assign(reinterpret_cast<const char*>(in.next), n);
      in.next += n;
      line.Params.resize(static_cast<size_t>(in.VarInt()));
      for (int32_t& p : line.Params) p = in.VarInt();
      lines.push_back(std::move(line));
    }
    benchmark::DoNotOptimize(lines.size());
  }
  // Compares the lines of the last pass once the timing is over, and marks the run as failed if
  // they differ.
  if (page.Script.Lines != expected) state.SkipWithError("the plain loop builds other lines");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(packed.size()));
}
BENCHMARK(BM_UnpackScriptPlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
