// Damaged and hostile record streams: every length and count is checked against the bytes
// that remain, so a bad file is a read error and never a large allocation or a crash.
#include <gtest/gtest.h>

#include <climits>

#include "database/catalog.h"
#include "database/field_table.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

using test::Hex;

struct TLeaf : TRecord<TLeaf> {
  explicit TLeaf(int32_t id) : TRecord(id) { Clear(); }
  std::string Name;
  int32_t Count;
  std::vector<uint8_t> Block;
  static const TFieldTable<TLeaf>& Table() {
    static const TFieldTable<TLeaf> table{
        FString(1, "Name", &TLeaf::Name),
        FInt(2, "Count", &TLeaf::Count, 0),
        FDynamic<TLeaf>(3, "Block", &TLeaf::Block, [](const TLeaf& r) { return r.Count; }),
    };
    return table;
  }
};

struct TBranch : TRecord<TBranch, TCatalogBaseItem> {
  TBranch() { Clear(); }
  TTypedCatalog<TLeaf> Leaves{"Event script referenced a leaf that does not exist."};
  TLeaf Single{0};
  int32_t After;
  static const TFieldTable<TBranch>& Table() {
    static const TFieldTable<TBranch> table{
        FNested(1, "Leaves", &TBranch::Leaves),
        FNested(2, "Single", &TBranch::Single),
        FInt(3, "After", &TBranch::After, 0),
    };
    return table;
  }
};

TEST(RecordInput, LengthsAndCountsPastTheEndAreReadErrors) {
  const char* cases[] = {
      "02 03 01 87 FF FF FF 7F 41 00 00",  // a nested string of 2 GB
      "02 03 03 87 FF FF FF 7F 00 00",     // a nested dynamic block of 2 GB
      "02 03 03 83 80 00 00 00",           // a 48 KB block, 3 bytes left
      "01 05 87 FF FF FF 7F 00",           // a nested catalog counting 2 G items
      "01 05 8F FF FF FF 7F 00",           // ... or -1 items
      "01 02 02 01 00",                    // 2 items, bytes for one
      "02 7F 00 00",                       // a nested record whose payload runs past the end
      "01 87 FF FF FF 7F 00 00",           // a nested catalog chunk of 2 GB
  };
  for (const char* bytes : cases) {
    TMemoryStream s(Hex(bytes));
    TBranch branch;
    EXPECT_THROW(branch.LoadFromStream(s), EReadError) << bytes;
  }
}

TEST(RecordInput, NestedPayloadsExactlyAtTheEndLoad) {
  // Leaves: 1 item, id 4, Name "A"; Single: Count 2 and a 2-byte block; After 7.
  TMemoryStream s(Hex("01 06 01 04 01 01 41 00  02 08 02 01 02 03 02 AA BB 00  03 01 07  00"));
  TBranch branch;
  branch.LoadFromStream(s);
  EXPECT_EQ(branch.Leaves.Get(4).Name, "A");
  EXPECT_EQ(branch.Single.Block, (std::vector<uint8_t>{0xAA, 0xBB}));
  EXPECT_EQ(branch.After, 7);
}

TEST(RecordInput, ItemAtOutsideTheListIsNil) {
  TTypedCatalog<TLeaf> c("Event script referenced a leaf that does not exist.");
  c.ResetCount(3);
  for (int32_t index : {-1, -2, INT32_MIN, 3, INT32_MAX}) {
    EXPECT_EQ(c.ItemAt(index), nullptr) << index;
    EXPECT_THROW(c.GetAt(index), Exception) << index;
  }
  EXPECT_EQ(c.ItemAt(0)->Id, 1);
  EXPECT_EQ(TTypedCatalog<TLeaf>().ItemAt(0), nullptr);
}

}  // namespace
}  // namespace tessel
