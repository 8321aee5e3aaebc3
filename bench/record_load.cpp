// Loading speed of the chunked record format: a catalog of mixed records of about 40 MB,
// the size of a large game's database with its map files.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "database/catalog.h"
#include "database/field_table.h"
#include "database/record_stream.h"
#include "platform/exception.h"
#include "platform/stream.h"

namespace tessel {
namespace {

constexpr int32_t ItemCount = 60000;
constexpr int32_t LeavesPerItem = 6;

// The ids in the table are the chunk ids that TPlainReader::Leaf switches on, so a field added or
// renumbered here has to change there as well; CheckPlainLoopMatches compares the two.
struct TBenchLeaf : TRecord<TBenchLeaf> {
  explicit TBenchLeaf(int32_t id) : TRecord(id) { Clear(); }
  std::string Text;
  int32_t Code, Indent, Value;
  static const TFieldTable<TBenchLeaf>& Table() {
    static const TFieldTable<TBenchLeaf> table{
        FString(1, "Text", &TBenchLeaf::Text),
        FInt(2, "Code", &TBenchLeaf::Code, 0),
        FInt(3, "Indent", &TBenchLeaf::Indent, 0),
        FInt(4, "Value", &TBenchLeaf::Value, 0),
    };
    return table;
  }
};

// The ids match the cases of TPlainReader::Item. Block's size is worked out from Count at two
// bytes a unit, so code that fills a record must keep the two in step.
struct TBenchItem : TRecord<TBenchItem> {
  explicit TBenchItem(int32_t id) : TRecord(id) { Clear(); }
  std::string Name, Note;
  int32_t A, B, C, D, Count;
  uint8_t Flag;
  double Ratio;
  std::array<uint8_t, 16> Fixed;
  std::vector<uint8_t> Block;
  TTypedCatalog<TBenchLeaf> Leaves;
  // A leaf held directly, not in a catalog; its id 0 is given here, since its chunk carries none.
  TBenchLeaf Single{0};
  static const TFieldTable<TBenchItem>& Table() {
    static const TFieldTable<TBenchItem> table{
        FString(1, "Name", &TBenchItem::Name),
        FString(2, "Note", &TBenchItem::Note),
        FInt(11, "A", &TBenchItem::A, 0),
        FInt(12, "B", &TBenchItem::B, 0),
        FInt(13, "C", &TBenchItem::C, 0),
        FInt(14, "D", &TBenchItem::D, 0),
        FByte(15, "Flag", &TBenchItem::Flag, 0),
        FDouble(16, "Ratio", &TBenchItem::Ratio, 0),
        FFixed(17, "Fixed", &TBenchItem::Fixed),
        FInt(20, "Count", &TBenchItem::Count, 0),
        FDynamic<TBenchItem>(
            21, "Block", &TBenchItem::Block,
            [](const TBenchItem& r) { return CountedBlockSize(r.Block, r.Count, 2); }),
        FNested(30, "Leaves", &TBenchItem::Leaves),
        FNested(31, "Single", &TBenchItem::Single),
    };
    return table;
  }
};

// Made once, on the first call, and shared by the three benchmarks. The values depend on the ids
// alone, so every run loads the same records.
const TMemoryStream& Catalog() {
  static const TMemoryStream stream = [] {
    TTypedCatalog<TBenchItem> catalog;
    for (int32_t id = 1; id <= ItemCount; ++id) {
      TBenchItem& item = *catalog.FindOrAdd(id);
      item.Name = "Item " + std::to_string(id);
      // Lengths run from 40 to 89 and letters from a to z: item 27 gets 67 times b.
      item.Note = std::string(40 + id % 50, static_cast<char>('a' + id % 26));
      item.A = id;
      item.B = id * 37;
      item.C = -id;
      item.D = id % 3 == 0 ? 0 : 100000 + id;
      item.Flag = id % 2;
      item.Ratio = id / 7.0;
      item.Fixed.fill(static_cast<uint8_t>(id));
      // Count runs from 100 to 199 and must be set before Block, which takes two bytes for each:
      // item 150 has Count 150 and 300 bytes.
      item.Count = 100 + id % 100;
      item.Block.assign(static_cast<size_t>(item.Count) * 2, static_cast<uint8_t>(id));
      for (int32_t leaf = 1; leaf <= LeavesPerItem; ++leaf) {
        TBenchLeaf& l = *item.Leaves.FindOrAdd(leaf);
        l.Text = "Line " + std::to_string(leaf) + " of item " + std::to_string(id);
        l.Code = 10110 + leaf;
        l.Indent = leaf % 3;
        l.Value = id * leaf;
      }
      item.Single.Text = "single";
      item.Single.Code = id;
    }
    TMemoryStream out;
    catalog.SaveToStream(out);
    return out;
  }();
  return stream;
}

void BM_LoadCatalog(benchmark::State& state) {
  const TMemoryStream& bytes = Catalog();
  TMemoryStream stream(bytes.Data(), static_cast<size_t>(bytes.Size()));
  for (auto _ : state) {
    // Making the empty catalog and freeing the records afterwards are not part of loading.
    state.PauseTiming();
    stream.SetPosition(0);
    auto catalog = std::make_unique<TTypedCatalog<TBenchItem>>();
    state.ResumeTiming();
    catalog->LoadFromStream(stream);
    benchmark::DoNotOptimize(catalog->Count());
    state.PauseTiming();
    // The 60000 items and their 360000 leaves are freed here, while the clock is stopped, and not
    // at the closing brace, where it runs again.
    catalog.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes.Size());
  state.counters["MB"] = static_cast<double>(bytes.Size()) / 1e6;
}
BENCHMARK(BM_LoadCatalog)->Unit(benchmark::kMillisecond);

// The reference: the same records decoded into the same objects by a loop written for
// this one format, with no framework in between. Loading should stay within 2x of it.
struct TPlainReader : TByteReader {
  void Bytes(void* to, size_t n) { std::memcpy(to, Take(n), n); }
  std::string String(size_t n) {
    std::string text(n, '\0');
    Bytes(text.data(), n);
    return text;
  }

  // Each chunk of a record up to its terminator: `field(id, length)` reads the payload it
  // knows, and the reader then moves to the chunk's end.
  template <class F>
  void Chunks(F&& field) {
    for (;;) {
      const int32_t id = VarInt();
      // Id 0 has no length after it; reading one would eat into whatever follows the record.
      if (id == 0) return;
      const uint32_t length = static_cast<uint32_t>(VarInt());
      // Taken once id and length are read, so it counts from the payload's first byte. Next is set
      // to it whatever the field consumed: an unknown id with length 5 is skipped by 5 bytes, and
      // a known one need not read its payload to the end.
      const uint8_t* payloadEnd = Next + length;
      field(id, length);
      Next = payloadEnd;
    }
  }

  void Leaf(TBenchLeaf& leaf) {
    Chunks([&](int32_t id, uint32_t length) {
      switch (id) {
        case 1:
          leaf.Text = String(length);
          break;
        case 2:
          leaf.Code = VarInt();
          break;
        case 3:
          leaf.Indent = VarInt();
          break;
        case 4:
          leaf.Value = VarInt();
          break;
        default:
          break;
      }
    });
  }

  void Item(TBenchItem& item) {
    Chunks([&](int32_t id, uint32_t length) {
      switch (id) {
        case 1:
          item.Name = String(length);
          break;
        case 2:
          item.Note = String(length);
          break;
        case 11:
          item.A = VarInt();
          break;
        case 12:
          item.B = VarInt();
          break;
        case 13:
          item.C = VarInt();
          break;
        case 14:
          item.D = VarInt();
          break;
        case 15:
          item.Flag = Byte();
          break;
        case 16:
          // The eight bytes go into the double as they lie, so the file's byte order must be that
          // of the machine.
          Bytes(&item.Ratio, 8);
          break;
        case 17:
          Bytes(item.Fixed.data(), item.Fixed.size());
          break;
        case 20:
          item.Count = VarInt();
          break;
        case 21:
          // Sized by the chunk, not by Count, so the order of the two chunks does not matter here.
          item.Block.resize(length);
          Bytes(item.Block.data(), length);
          break;
        // The payload is a count, then for each leaf its id and its chunks up to their 0. Leaf
        // runs its own Chunks on the same Next, and the outer loop then sets Next to the end of
        // this payload.
        case 30: {
          item.Leaves.Clear();
          const int32_t count = VarInt();
          for (int32_t i = 0; i < count; ++i) {
            auto leaf = std::make_unique<TBenchLeaf>(VarInt());
            Leaf(*leaf);
            // Appended in file order with no search by id, so a repeated id would give two leaves.
            item.Leaves.Items.push_back(std::move(leaf));
          }
          break;
        }
        case 31:
          // No count and no id here: the payload is the leaf's chunks and their 0.
          Leaf(item.Single);
          break;
        default:
          break;
      }
    });
  }

  // The same layout as Leaves, one level up: a count, then id and chunks for each item. It only
  // appends, so it expects an empty catalog.
  void Catalog(TTypedCatalog<TBenchItem>& catalog) {
    const int32_t count = VarInt();
    for (int32_t i = 0; i < count; ++i) {
      auto item = std::make_unique<TBenchItem>(VarInt());
      Item(*item);
      catalog.Items.push_back(std::move(item));
    }
  }
};

// The reference must build what the loader builds: both save to the same bytes.
void CheckPlainLoopMatches(const TMemoryStream& bytes) {
  TMemoryStream a(bytes.Data(), static_cast<size_t>(bytes.Size()));
  TTypedCatalog<TBenchItem> loaded, plain;
  loaded.LoadFromStream(a);
  TPlainReader{{bytes.Data(), bytes.Data() + bytes.Size()}}.Catalog(plain);
  TMemoryStream x, y;
  loaded.SaveToStream(x);
  plain.SaveToStream(y);
  // Compares the saved bytes, not the objects, so a difference that SaveToStream does not write
  // goes unnoticed.
  if (x.Bytes() != y.Bytes()) throw std::logic_error("the plain loop builds other records");
}

void BM_LoadCatalogPlainLoop(benchmark::State& state) {
  const TMemoryStream& bytes = Catalog();
  // Runs before the timed loop; a mismatch throws, so no time is taken for a loop that builds
  // something else.
  CheckPlainLoopMatches(bytes);
  for (auto _ : state) {
    state.PauseTiming();
    auto catalog = std::make_unique<TTypedCatalog<TBenchItem>>();
    state.ResumeTiming();
    TPlainReader{{bytes.Data(), bytes.Data() + bytes.Size()}}.Catalog(*catalog);
    benchmark::DoNotOptimize(catalog->Count());
    state.PauseTiming();
    catalog.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes.Size());
}
BENCHMARK(BM_LoadCatalogPlainLoop)->Unit(benchmark::kMillisecond);

void BM_SaveCatalog(benchmark::State& state) {
  const TMemoryStream& bytes = Catalog();
  TMemoryStream source(bytes.Data(), static_cast<size_t>(bytes.Size()));
  TTypedCatalog<TBenchItem> catalog;
  catalog.LoadFromStream(source);
  for (auto _ : state) {
    // Made afresh each pass, so growing the buffer and freeing it count as part of saving.
    TMemoryStream out;
    catalog.SaveToStream(out);
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetBytesProcessed(state.iterations() * bytes.Size());
}
BENCHMARK(BM_SaveCatalog)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessel
