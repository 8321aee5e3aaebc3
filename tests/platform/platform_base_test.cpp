#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/random.h"
#include "platform/rounding.h"
#include "platform/stream.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

TEST(Stream, ReadPastTheEndRaisesStreamReadError) {
  TMemoryStream s(test::Hex("01 02"));
  uint8_t buf[3];
  try {
    s.ReadBuffer(buf, 3);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
}

TEST(Stream, SeekPastTheEndThenReadFails) {
  TMemoryStream s(test::Hex("01 02"));
  s.SetPosition(10);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_THROW(s.ReadByte(), EReadError);
}

TEST(Stream, FileStreamWritesAndReadsBack) {
  test::TempFolder dir;
  const std::string path = (dir.Path() / "f.bin").string();
  {
    TFileStream out(path, TFileMode::Create);
    out.WriteBuffer("abc", 3);
    out.Commit();
  }
  TFileStream in(path, TFileMode::OpenRead);
  EXPECT_EQ(in.Size(), 3);
  char buf[3];
  in.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_THROW(TFileStream((dir.Path() / "missing").string(), TFileMode::OpenRead), EFOpenError);
}

// Reads through the window and through the virtual calls must see the same bytes at the
// same positions, across the file stream's buffer and after writes that move the end.
TEST(Stream, EveryKindReadsSeeksAndWritesAtTheSamePositions) {
  test::TempFolder dir;
  const std::string path = (dir.Path() / "big.bin").string();
  std::vector<uint8_t> bytes(200000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  {
    TFileStream out(path, TFileMode::Create);
    out.WriteBuffer(bytes.data(), bytes.size());
    EXPECT_EQ(out.Size(), 200000);
  }
  TFileStream file(path, TFileMode::OpenReadWrite);
  TMemoryStream memory(bytes);
  TMemoryView view(bytes.data(), bytes.size());
  for (TStream* s : std::initializer_list<TStream*>{&file, &memory, &view}) {
    EXPECT_EQ(s->Size(), 200000);
    s->SetPosition(65535);  // the last byte of the first buffer, then past it
    EXPECT_EQ(s->ReadByte(), bytes[65535]);
    EXPECT_EQ(s->ReadByte(), bytes[65536]);
    EXPECT_EQ(s->Position(), 65537);
    std::vector<uint8_t> big(130000);
    s->ReadBuffer(big.data(), big.size());
    EXPECT_EQ(big[0], bytes[65537]);
    EXPECT_EQ(big[129999], bytes[195536]);
    EXPECT_EQ(s->Position(), 195537);
    EXPECT_EQ(s->Seek(-10, TSeekOrigin::End), 199990);
    EXPECT_EQ(s->ReadByte(), bytes[199990]);
    EXPECT_EQ(s->Remaining(), 9);
    s->SetPosition(3);
    EXPECT_EQ(s->ReadByte(), bytes[3]);
    s->SetPosition(300000);
    EXPECT_EQ(s->Position(), 300000);
    EXPECT_THROW(s->ReadByte(), EReadError);
  }
  // Writing past the end grows the size the file stream keeps, and the bytes read back.
  file.SetPosition(199999);
  file.ReadByte();
  file.WriteBuffer("xyz", 3);
  EXPECT_EQ(file.Size(), 200003);
  file.SetPosition(199999);
  EXPECT_EQ(file.ReadByte(), bytes[199999]);
  EXPECT_EQ(file.ReadByte(), 'x');
  memory.Bytes().push_back(42);  // changed under the window
  memory.SetPosition(200000);
  EXPECT_EQ(memory.ReadByte(), 42);
  EXPECT_THROW(view.WriteByte(1), EWriteError);
  TMemoryStream moved = std::move(memory);  // reads its bytes from the start
  EXPECT_EQ(moved.ReadByte(), bytes[0]);
  EXPECT_EQ(memory.Size(), 0);  // NOLINT: the moved-from stream is empty, not dangling
  EXPECT_THROW(memory.ReadByte(), EReadError);
}

TEST(Rounding, TiesGoToEven) {
  const std::pair<double, int32_t> cases[] = {{0.5, 0},   {1.5, 2}, {2.5, 2}, {-0.5, 0},
                                              {-1.5, -2}, {2.4, 2}, {2.6, 3}, {1e300, INT32_MAX}};
  for (auto [value, expected] : cases) EXPECT_EQ(RoundEven(value), expected) << value;
}

TEST(Rounding, ClampInt) {
  EXPECT_EQ(ClampInt(5, 0, 3), 3);
  EXPECT_EQ(ClampInt(-1, 0, 3), 0);
  EXPECT_EQ(ClampInt(2, 0, 3), 2);
}

TEST(Random, IsRepeatableAndInRange) {
  RandSeed(1234);
  std::vector<int32_t> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random(7));
  RandSeed(1234);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random(7), first[i]);
  for (int32_t v : first) EXPECT_TRUE(v >= 0 && v < 7);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
}

TEST(Random, ScriptedAnswersHeldToTheRangeThenTheGenerator) {
  RandSeed(99);
  const int32_t unscripted = Random(1000);
  RandSeed(99);
  {
    TScriptedRandom draws({3, 12, -4});
    EXPECT_EQ(Random(10), 3);
    EXPECT_EQ(Random(10), 9);  // held to n - 1
    EXPECT_EQ(Random(0), 0);   // an empty range still takes its answer
    EXPECT_EQ(draws.Left(), 0u);
    EXPECT_EQ(Random(1000), unscripted);  // run out: the generator, untouched so far
    EXPECT_EQ(draws.Ranges(), (std::deque<int32_t>{10, 10, 0, 1000}));
  }
  RandSeed(99);
  EXPECT_EQ(Random(1000), unscripted);  // gone: the generator again
}

TEST(Assert, NamesUnitAndLine) {
  try {
    Assert(false, "GS_Scripter", 3291);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Unit, "GS_Scripter");
    EXPECT_EQ(e.Line, 3291);
    EXPECT_NE(std::string(e.what()).find("Assertion failure"), std::string::npos);
  }
}

}  // namespace
}  // namespace tessel
