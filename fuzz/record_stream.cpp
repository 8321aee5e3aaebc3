// Loads arbitrary bytes as a catalog of records that use every field kind, and as a
// single record. A load either succeeds or raises EReadError; a loaded record saves to a
// form that loads and saves back to the same bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "database/catalog.h"
#include "database/field_table.h"
#include "platform/exception.h"
#include "platform/stream.h"

namespace tessel {
namespace {

struct TFuzzLeaf : TRecord<TFuzzLeaf> {
  explicit TFuzzLeaf(int32_t id) : TRecord(id) { Clear(); }
  std::string Name;
  int32_t Count;
  std::vector<uint8_t> Block;
  static const TFieldTable<TFuzzLeaf>& Table() {
    static const TFieldTable<TFuzzLeaf> table{
        FString(1, "Name", &TFuzzLeaf::Name),
        FInt(2, "Count", &TFuzzLeaf::Count, 0),
        FDynamic<TFuzzLeaf>(
            3, "Block", &TFuzzLeaf::Block,
            [](const TFuzzLeaf& r) { return CountedBlockSize(r.Block, r.Count, 2); }),
    };
    return table;
  }
};

struct TFuzzItem : TRecord<TFuzzItem> {
  explicit TFuzzItem(int32_t id) : TRecord(id) { Clear(); }
  std::string Name;
  std::string Note;
  int32_t Number;
  uint8_t Flag;
  double Ratio;
  std::array<uint8_t, 6> Fixed;
  int32_t Count;
  std::vector<uint8_t> Block;
  TTypedCatalog<TFuzzLeaf> Leaves;
  TFuzzLeaf Single{0};
  int32_t Last;
  static const TFieldTable<TFuzzItem>& Table() {
    static const TFieldTable<TFuzzItem> table{
        FString(1, "Name", &TFuzzItem::Name),
        FString(2, "Note", &TFuzzItem::Note, false),
        FInt(3, "Number", &TFuzzItem::Number, 0),
        FByte(4, "Flag", &TFuzzItem::Flag, 1),
        FDouble(5, "Ratio", &TFuzzItem::Ratio, 1.5),
        FFixed(6, "Fixed", &TFuzzItem::Fixed),
        FInt(7, "Count", &TFuzzItem::Count, 0),
        FDynamic<TFuzzItem>(
            8, "Block", &TFuzzItem::Block,
            [](const TFuzzItem& r) { return CountedBlockSize(r.Block, r.Count, 4); }),
        FNested(9, "Leaves", &TFuzzItem::Leaves),
        FNested(10, "Single", &TFuzzItem::Single),
        FInt(999, "Last", &TFuzzItem::Last, -1),
    };
    return table;
  }
};

// Saving what was loaded, loading that and saving again must give the same bytes.
template <class T>
void CheckRoundTrip(T& loaded, T& again) {
  TMemoryStream first;
  loaded.SaveToStream(first);
  first.SetPosition(0);
  again.LoadFromStream(first);
  if (first.Position() != first.Size()) std::abort();
  TMemoryStream second;
  again.SaveToStream(second);
  if (first.Bytes() != second.Bytes()) std::abort();
}

}  // namespace
}  // namespace tessel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  {
    TMemoryStream stream(data, size);
    TTypedCatalog<TFuzzItem> catalog, again;
    try {
      catalog.LoadFromStream(stream);
    } catch (const EReadError&) {
      if (catalog.Count() != 0) std::abort();  // a failed load leaves the catalog empty
    }
    CheckRoundTrip(catalog, again);
  }
  {
    TMemoryStream stream(data, size);
    TFuzzItem item(1), again(1);
    try {
      item.LoadFromStream(stream);
    } catch (const EReadError&) {
    }
    CheckRoundTrip(item, again);
  }
  return 0;
}
