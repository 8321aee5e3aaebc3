/*
 * Exercises the storage layer beneath the database records: variable-length integers and strings,
 * field tables that describe a record's chunks, and catalogs of records sorted by id. A record is
 * a run of chunks, each an id, a length and a payload, ended by 00; a catalog is a count followed
 * by pairs of id and record. The small record types here supply tables that drive clearing, saving
 * and loading through TRecord. A stream just written has to be set back to position 0 before it is
 * read.
 */
#include "database/catalog.h"

#include <gtest/gtest.h>

#include "database/field_table.h"
#include "database/record_stream.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

using test::Hex;
using test::ToHex;

std::vector<uint8_t> Bytes(TMemoryStream& s) { return s.Bytes(); }

// A record with one field of every kind, declared the way the engine's records are.
struct TSample : TRecord<TSample> {
  // The numeric members have no initializer, so Clear has to give them their table defaults. It is
  // called here and not in the base constructor because the strings and vectors do not exist until
  // the base is finished.
  explicit TSample(int32_t id) : TRecord(id) { Clear(); }

  int32_t Number;
  uint8_t Flag;
  double Ratio;
  std::string Name;
  std::string Note;
  std::array<uint8_t, 4> Fixed;
  int32_t Count;
  std::vector<uint8_t> Block;

  static const TFieldTable<TSample>& Table() {
    // The false on Note keeps an empty string from being left out, so it is saved with length 0.
    // Block is saved with Count × 2 bytes, whatever size the vector has.
    static const TFieldTable<TSample> table{
        FString(1, "Name", &TSample::Name),
        FString(2, "Note", &TSample::Note, false),
        FInt(3, "Number", &TSample::Number, 0),
        FByte(4, "Flag", &TSample::Flag, 0),
        FDouble(5, "Ratio", &TSample::Ratio, 1.5),
        FFixed(6, "Fixed", &TSample::Fixed),
        FInt(7, "Count", &TSample::Count, 0),
        FDynamic<TSample>(8, "Block", &TSample::Block, [](const TSample& r) { return r.Count * 2; }),
    };
    return table;
  }
};

struct TOwner : TRecord<TOwner, TCatalogBaseItem> {
  TOwner() { Clear(); }
  TTypedCatalog<TSample> Samples{"Event script referenced a sample that does not exist."};
  TSample Single{0};
  int32_t After;
  static const TFieldTable<TOwner>& Table() {
    static const TFieldTable<TOwner> table{
        FNested(1, "Samples", &TOwner::Samples),
        FNested(2, "Single", &TOwner::Single),
        FInt(3, "After", &TOwner::After, 0),
    };
    return table;
  }
};

// A byte carries seven bits, highest group first, and its high bit says that another follows. 300
// is 2 × 128 + 44, hence 82 2C. Negative values are encoded as unsigned 32 bits and take five
// bytes, the first carrying the top 4 bits.
TEST(VarInt, EncodesTheTableValues) {
  const struct {
    int32_t value;
    const char* bytes;
  } cases[] = {{0, "00"},       {127, "7F"},          {128, "81 00"},
               {300, "82 2C"},  {16384, "81 80 00"},  {-1, "8F FF FF FF 7F"},
               {INT32_MIN, "88 80 80 80 00"}};
  for (const auto& c : cases) {
    TMemoryStream s;
    WriteVarInt(s, c.value);
    EXPECT_EQ(ToHex(Bytes(s)), c.bytes) << c.value;
    s.SetPosition(0);
    EXPECT_EQ(ReadVarInt(s), c.value) << c.value;
  }
}

TEST(VarInt, LongerThanFiveBytesKeepsTheLow32Bits) {
  TMemoryStream s(Hex("FF 80 80 80 80 81 00"));
  // groups: 7F 00 00 00 00 01 00 -> only the low 32 bits of the accumulated value remain
  EXPECT_EQ(ReadVarInt(s), 128);
}

TEST(VarInt, WithLengthWritesTheByteCountFirst) {
  TMemoryStream s;
  WriteVarInt(s, 300, true);
  EXPECT_EQ(ToHex(Bytes(s)), "02 82 2C");
}

TEST(VarInt, EndOfStreamInsideIsAReadError) {
  TMemoryStream s(Hex("82"));
  try {
    ReadVarInt(s);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
}

// The first length decodes to -1, or 4294967295 unsigned, so it has to be compared with the bytes
// left before a buffer is made.
TEST(VarString, LengthPastTheEndIsAReadErrorWithoutAllocating) {
  TMemoryStream s(Hex("8F FF FF FF 7F 41"));
  EXPECT_THROW(ReadVarString(s), EReadError);
  TMemoryStream ok(Hex("02 41 42"));
  EXPECT_EQ(ReadVarString(ok), "AB");
}

TEST(Record, SavesOnlyChunksAwayFromTheirDefaultInIdOrder) {
  TSample r(1);
  EXPECT_EQ(ToHex([&] { TMemoryStream s; r.SaveToStream(s); return Bytes(s); }()),
            // Note (not omit-empty) with length 0, then the fixed block, then the dynamic
            // block of Count * 2 = 0 bytes, then the terminator.
            "02 00 06 04 00 00 00 00 08 00 00");
  r.Number = 300;
  r.Name = "Hi";
  TMemoryStream s;
  r.SaveToStream(s);
  EXPECT_EQ(ToHex(Bytes(s)), "01 02 48 69 02 00 03 02 82 2C 06 04 00 00 00 00 08 00 00");
}

TEST(Record, ADoubleEqualInValueToItsDefaultIsLeftOut) {
  struct TZero : TRecord<TZero> {
    explicit TZero(int32_t id) : TRecord(id) { Clear(); }
    double Value;
    static const TFieldTable<TZero>& Table() {
      static const TFieldTable<TZero> table{FDouble(1, "Value", &TZero::Value, 0.0)};
      return table;
    }
  };
  TZero r(1);
  // -0.0 and 0.0 compare equal but differ in their bits, so a bytewise comparison would write the
  // chunk.
  r.Value = -0.0;
  TMemoryStream s;
  r.SaveToStream(s);
  EXPECT_EQ(ToHex(Bytes(s)), "00");
}

TEST(Record, RoundTripsEveryKind) {
  TSample r(1);
  r.Name = "Name";
  r.Number = -1;
  r.Flag = 1;
  r.Ratio = 0.25;
  r.Fixed = {1, 2, 3, 4};
  r.Count = 2;
  r.Block = {9, 8, 7, 6};
  TMemoryStream s;
  r.SaveToStream(s);
  s.SetPosition(0);
  TSample back(1);
  back.LoadFromStream(s);
  EXPECT_EQ(back.Name, "Name");
  EXPECT_EQ(back.Number, -1);
  EXPECT_EQ(back.Flag, 1);
  EXPECT_EQ(back.Ratio, 0.25);
  EXPECT_EQ(back.Fixed, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(back.Block, (std::vector<uint8_t>{9, 8, 7, 6}));
  // Loading has to stop right behind the terminator, because in a catalog the next item's id
  // follows there.
  EXPECT_EQ(s.Position(), s.Size());
}

// The id 89 52 is 9 × 128 + 82 = 1234. Ratio and Fixed need their exact sizes of 8 and 4 bytes,
// while an integer is read from its varint and the stated length just locates the next chunk.
TEST(Record, SkipsWrongSizesUnknownIdsAndHonoursLengths) {
  // Ratio with length 4 (skipped), an undeclared id 1234, Fixed with length 3 (skipped),
  // an integer chunk whose length says 3 though the varint is one byte, then Name.
  TMemoryStream s(Hex("05 04 00 00 80 3F  89 52 02 AA BB  06 03 01 02 03  03 03 05 EE EE  01 01 41 00"));
  TSample r(1);
  r.LoadFromStream(s);
  EXPECT_EQ(r.Ratio, 1.5);
  EXPECT_EQ(r.Fixed, (std::array<uint8_t, 4>{}));
  EXPECT_EQ(r.Number, 5);
  EXPECT_EQ(r.Name, "A");
}

TEST(Record, IntegerChunkOfLengthZeroReadsTheVarintThenSeeksBack) {
  // The varint 07 is read as the value, then the stream returns to the payload start,
  // where the same byte is read again as the next chunk id (7, Count) with length 1.
  TMemoryStream s(Hex("03 00 07 01 02 00"));
  TSample r(1);
  r.LoadFromStream(s);
  EXPECT_EQ(r.Number, 7);
  EXPECT_EQ(r.Count, 2);
}

TEST(Record, JustTheTerminatorLoadsACleared) {
  TSample r(1);
  r.Number = 5;
  TMemoryStream s(Hex("00"));
  r.LoadFromStream(s);
  EXPECT_EQ(r.Number, 0);
  EXPECT_EQ(r.Ratio, 1.5);
}

TEST(Record, DynamicOrStringLengthPastTheEndIsAReadError) {
  for (const char* bytes : {"08 8F FF FF FF 7F 00", "01 7F 41 00"}) {
    TMemoryStream s(Hex(bytes));
    TSample r(1);
    EXPECT_THROW(r.LoadFromStream(s), EReadError) << bytes;
  }
}

TEST(Record, DynamicBlockShorterThanItsCountIsPaddedOnSave) {
  TSample r(1);
  r.Count = 2;
  r.Block = {1};
  TMemoryStream s;
  r.SaveToStream(s);
  EXPECT_EQ(ToHex(Bytes(s)), "02 00 06 04 00 00 00 00 07 01 02 08 04 01 00 00 00 00");
}

TEST(Record, BlockAtStaysInsideTheBlock) {
  const std::vector<uint8_t> block = {1, 0, 2, 0, 3};
  // The index counts elements, not bytes: 1 reads bytes 2 and 3, low byte first. Index 2 would
  // need a sixth byte and so returns the fallback -7.
  EXPECT_EQ(BlockAt<int16_t>(block, 1, -7), 2);
  EXPECT_EQ(BlockAt<int16_t>(block, 2, -7), -7);
  EXPECT_EQ(BlockAt<int16_t>(block, -1, -7), -7);
}

TEST(Record, NestedObjectsAreSizedAndLoadedFromTheirChunks) {
  TOwner o;
  o.Samples.FindOrAdd(3)->Number = 4;
  o.Single.Name = "S";
  o.After = 9;
  TMemoryStream s;
  o.SaveToStream(s);
  s.SetPosition(0);
  TOwner back;
  back.LoadFromStream(s);
  ASSERT_EQ(back.Samples.Count(), 1);
  EXPECT_EQ(back.Samples.Get(3).Number, 4);
  EXPECT_EQ(back.Single.Name, "S");
  EXPECT_EQ(back.After, 9);
}

// A record's own stream does not contain its id; the catalog writes that ahead of the record. This
// is why b keeps id 2.
TEST(Record, AssignCopiesThroughTheStreamForm) {
  TSample a(1), b(2);
  a.Name = "copy";
  a.Number = 42;
  b.Assign(a);
  EXPECT_EQ(b.Name, "copy");
  EXPECT_EQ(b.Number, 42);
  EXPECT_EQ(b.Id, 2);
}

TEST(FieldTable, RefusesAnIdDeclaredTwice) {
  struct TBad : TCatalogItem {
    using TCatalogItem::TCatalogItem;
    void DefineField(int32_t, TCatalogVarData&, bool) override {}
    int32_t A, B;
  };
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_THROW((TFieldTable<TBad>{FInt(1, "A", &TBad::A, 0), FInt(1, "B", &TBad::B, 0)}),
               std::logic_error);
}

TEST(Catalog, LoadSortsItemsAndFindsThem) {
  // count 3, items 5, 2, 9, each an empty record
  TMemoryStream s(Hex("03 05 00 02 00 09 00"));
  TTypedCatalog<TSample> c;
  c.LoadFromStream(s);
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(c.ItemAt(0)->Id, 2);
  EXPECT_EQ(c.ItemAt(1)->Id, 5);
  EXPECT_EQ(c.ItemAt(2)->Id, 9);
  EXPECT_EQ(c.Find(5), c.ItemAt(1));
  // 10 lies past the last id and 3 falls in a gap; both give null. ItemAt also returns null out of
  // range, where GetAt throws.
  EXPECT_EQ(c.Find(10), nullptr);
  EXPECT_EQ(c.Find(3), nullptr);
  EXPECT_EQ(c.ItemAt(3), nullptr);
  EXPECT_EQ(c.ItemAt(-1), nullptr);
}

TEST(Catalog, RepeatedIdLoadsTheSameItemAgain) {
  TMemoryStream s(Hex("02 01 03 01 05 00 01 03 01 06 00"));
  TTypedCatalog<TSample> c;
  c.LoadFromStream(s);
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(c.Get(1).Number, 6);
}

// The stream announces 20001 records, but id 7 occurs twice, so 20000 items remain. Descending ids
// are the worst case for a list that inserts each item at its sorted place.
TEST(Catalog, ManyIdsInReverseOrderLoadSortedWithTheLastRepeatWinning) {
  TMemoryStream s;
  const int32_t n = 20000;
  WriteVarInt(s, n + 1);
  for (int32_t id = n; id >= 1; --id) {
    WriteVarInt(s, id);
    TSample r(id);
    r.Number = id;
    r.SaveToStream(s);
  }
  WriteVarInt(s, 7);  // id 7 again, last in the file
  TSample again(7);
  again.Number = -7;
  again.SaveToStream(s);
  s.SetPosition(0);
  TTypedCatalog<TSample> c;
  c.LoadFromStream(s);
  ASSERT_EQ(c.Count(), n);
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(c.ItemAt(i)->Id, i + 1);
  EXPECT_EQ(c.Get(7).Number, -7);
  EXPECT_EQ(c.Get(8).Number, 8);
}

// A record whose Clear keeps one field, as some records keep editor fields.
struct TKeeper : TRecord<TKeeper> {
  explicit TKeeper(int32_t id) : TRecord(id) { Clear(); }
  // Clear does not touch this custom field, so the initializer is what gives it a starting value.
  int32_t Kept = 0;
  int32_t Plain = 0;
  static const TFieldTable<TKeeper>& Table() {
    static const TFieldTable<TKeeper> table{
        FCustom<TKeeper>(1, "Kept", [](TKeeper& r, TCatalogVarData& v, bool) { v.SetInteger(r.Kept, 0); }),
        FInt(2, "Plain", &TKeeper::Plain, 0),
    };
    return table;
  }
};

// Kept 9 comes from the first record for id 5 and survives the second, which does not mention it.
// A new object in place of the existing one would show 0.
TEST(Catalog, ARepeatedIdLoadsIntoTheSameItemEvenOutOfOrder) {
  // count 3: item 5 {Kept 9, Plain 1}, item 2 {}, item 5 {Plain 3}
  TMemoryStream s(Hex("03 05 01 01 09 02 01 01 00 02 00 05 02 01 03 00"));
  TTypedCatalog<TKeeper> c;
  c.LoadFromStream(s);
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.ItemAt(0)->Id, 2);
  EXPECT_EQ(c.Get(5).Kept, 9);
  EXPECT_EQ(c.Get(5).Plain, 3);
}

// Removing 5 from 2, 5, 9 lowers the ids behind it by one, so 9 becomes 8. Deleting the absent 7
// changes nothing. Append takes the last id plus one, or 1 in an empty catalog.
TEST(Catalog, DeleteRenumbersAndAppendFollowsTheLastId) {
  TTypedCatalog<TSample> c;
  EXPECT_EQ(c.Append()->Id, 1);
  c.Clear();
  c.FindOrAdd(9);
  c.FindOrAdd(2);
  c.FindOrAdd(5);
  c.Delete(5);
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.ItemAt(0)->Id, 2);
  EXPECT_EQ(c.ItemAt(1)->Id, 8);
  c.Delete(7);
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c.Append()->Id, 9);
}

TEST(Catalog, ATruncatedLoadLeavesItEmpty) {
  TTypedCatalog<TSample> c;
  c.ResetCount(4);
  // Item 1 is complete and item 2 breaks off inside its number chunk; neither they nor the four
  // earlier items may remain.
  TMemoryStream s(Hex("03 01 00 02 03 01"));
  EXPECT_THROW(c.LoadFromStream(s), EReadError);
  EXPECT_EQ(c.Count(), 0);
}

TEST(Catalog, GetRaisesTheCatalogsMessage) {
  TTypedCatalog<TSample> c("Event script referenced an item that does not exist.");
  c.ResetCount(2);
  EXPECT_EQ(c.Get(2).Id, 2);
  try {
    c.GetAt(2);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced an item that does not exist.");
  }
}

TEST(Catalog, SaveAndAssignKeepIdsAndOrder) {
  TTypedCatalog<TSample> c, copy;
  c.FindOrAdd(4)->Name = "four";
  c.FindOrAdd(1);
  TMemoryStream s;
  c.SaveToStream(s);
  EXPECT_EQ(ToHex(Bytes(s)), "02 01 02 00 06 04 00 00 00 00 08 00 00 04 01 04 66 6F 75 72 02 00 06 04 00 00 00 00 08 00 00");
  copy.Assign(c);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Get(4).Name, "four");
}

}  // namespace
}  // namespace tessel
