/*
 * Checks event scripts, pages, conditions and whole events, from the innermost format outwards. A
 * script is packed lines with no count in front, read until its bytes run out; a page stores it as
 * one block beside its size, and an event stores its pages as a catalog. Tests compare exact
 * bytes, reload them, and feed in damaged input to see what is skipped, what falls back to reset
 * values and what raises EReadError.
 */
#include "database/map_event.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::Hex;
using test::LoadHex;
using test::SavedHex;
using test::ToHex;

TKivEventScriptList ParseScript(const std::string& hex) {
  TMemoryStream s(Hex(hex));
  TKivEventScriptList list;
  list.LoadFromStream(s);
  return list;
}

TEST(EventScript, LinePacksTextAndNegativeOperands) {
  TKivEventScriptList list;
  list.Add({.Code = 10110, .Indent = 1, .Text = "Hello", .Params = {0, -1}});
  // The line is packed as code, indent, text length and text, operand count and operands. Code
  // 10110 is 78 * 128 + 126, hence CE 7E. The operand -1 is written as its 32 unsigned bits and so
  // takes the full five varint bytes.
  EXPECT_EQ(ToHex(PackScript(list)), "CE 7E 01 05 48 65 6C 6C 6F 02 00 8F FF FF FF 7F");
  EXPECT_EQ(ParseScript(ToHex(PackScript(list))).Lines, list.Lines);
}

TEST(EventScript, ParamsOutsideTheOperandsReadZeroAndIgnoreWrites) {
  TKivEventScriptLine line{.Params = {4, 5, 6}};
  EXPECT_EQ(line.GetParam(2), 6);
  EXPECT_EQ(line.GetParam(5), 0);
  EXPECT_EQ(line.GetParam(-1), 0);
  line.SetParam(3, 9);
  line.SetParam(-1, 9);
  EXPECT_EQ(line.Params, (std::vector<int32_t>{4, 5, 6}));
  line.SetParamCount(-2);
  EXPECT_EQ(line.ParamCount(), 0);
}

TEST(EventScript, DamagedBytesRaiseAndKeepTheLinesBefore) {
  const struct {
    const char* bytes;
    int32_t kept;
  } cases[] = {
      {"00 00 00 01", 0},                 // operand count 1, no operand
      {"00 00 00 00 0A 00 00 02 01", 1},  // second line ends inside its operands
      {"00 00 7F", 0},                    // text longer than the bytes left
      {"00 00 00 8F FF FF FF 7F", 0},     // a huge operand count is refused, not allocated
      {"00 00 00 00 81", 1},              // a code that ends inside its varint
  };
  for (const auto& c : cases) {
    TMemoryStream s(Hex(c.bytes));
    TKivEventScriptList list;
    EXPECT_THROW(list.LoadFromStream(s), EReadError) << c.bytes;
    // A line joins the list only once it is complete. In the second case the first four bytes form
    // a whole line, and the next one promises two operands but holds one, so a single line is
    // kept.
    EXPECT_EQ(list.Count(), c.kept) << c.bytes;
  }
}

TEST(EventScript, GetLineOutsideTheListIsNull) {
  // Eight zero-operand bytes make two lines of four: code, indent, text length and operand count.
  TKivEventScriptList list = ParseScript("0A 00 00 00 00 00 00 00");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetLine(0)->Code, 10);
  EXPECT_EQ(list.GetLine(2), nullptr);
  EXPECT_EQ(list.GetLine(-1), nullptr);
}

// The reset page: the condition (Flags and the reset hero), every one-byte fixed block,
// the empty route and the end-only script.
constexpr const char* kResetPage =
    "02 07 01 01 00 07 01 01 00 "
    "17 01 02 19 01 00 1F 01 00 21 01 00 22 01 00 23 01 00 24 01 00 "
    "29 03 0C 00 00 33 01 04 34 04 00 00 00 00 00";

TEST(EventPage, ResetPageSavesItsKnownFormAndReloadsByteExact) {
  TKivEventPageItem page(1);
  EXPECT_EQ(SavedHex(page), kResetPage);
  TKivEventPageItem back(1);
  LoadHex(back, kResetPage);
  EXPECT_EQ(SavedHex(back), kResetPage);
}

TEST(EventPage, WithoutScriptChunksHasTheEndOnlyScript) {
  TKivEventPageItem page(1);
  // This line has to vanish on load: a record without a script chunk gets the reset script and
  // does not keep the old one.
  page.Script.Add({.Code = 10});
  LoadHex(page, "00");
  ASSERT_EQ(page.Script.Count(), 1);
  EXPECT_EQ(page.Script.GetLine(0)->Code, 0);
  EXPECT_EQ(page.PackedSize, 4);
  EXPECT_EQ(page.Direction, 2);
  EXPECT_EQ(page.Condition.HeroId, 1);
  EXPECT_EQ(page.MoveSpeed, 3);
}

TEST(EventPage, ScriptEditsReachTheBytesAndComeBack) {
  TKivEventPageItem page(1);
  // Inserting at the front keeps the closing line of code 0 last.
  page.Script.Lines.insert(page.Script.Lines.begin(), {.Code = 10110, .Text = "Hi", .Params = {7}});
  page.SheetName = "Actor";
  page.Trigger = etParallel;
  page.MoveRoute.Add({.Code = mcSwitchOn, .Value = 2});
  TKivEventPageItem back(1);
  LoadHex(back, SavedHex(page));
  EXPECT_EQ(back.Script.Lines, page.Script.Lines);
  EXPECT_EQ(back.PackedSize, static_cast<int32_t>(back.Packed.size()));
  EXPECT_EQ(back.SheetName, "Actor");
  EXPECT_EQ(back.Trigger, etParallel);
  EXPECT_EQ(back.MoveRoute.Commands, page.MoveRoute.Commands);
}

TEST(EventPage, SkipsWrongLengthsUnknownIdsAndTrustsTheBlockOverItsSize) {
  // Direction of length 2, an undeclared id 99, PackedSize 100 with a 4-byte script of one
  // line (code 10 with no operands) and a trailing chunk that must still be read.
  TKivEventPageItem page(1);
  // The size 64 is 100, far more than the 4 bytes in the block. Taking the length from chunk 34
  // itself leaves the stream at 16, so SheetIndex is still read.
  LoadHex(page, "17 02 01 01  63 02 AA BB  33 01 64  34 04 0A 00 00 00  16 01 07  00");
  EXPECT_EQ(page.Direction, 2);
  ASSERT_EQ(page.Script.Count(), 1);
  EXPECT_EQ(page.Script.GetLine(0)->Code, 10);
  EXPECT_EQ(page.SheetIndex, 7);
}

TEST(EventPage, ScriptEndingInsideALineIsAReadError) {
  TKivEventPageItem page(1);
  // The block's 2 bytes cover only the code and the indent, so the line has no text length.
  EXPECT_THROW(LoadHex(page, "34 02 0A 00 00"), EReadError);
}

TEST(EventCondition, StoredHeroZeroIsLeftOutAndReadsAsHeroOne) {
  TKivEventCondition c;
  c.HeroId = 0;
  c.Flags = ecSwitchA | ecHero;
  c.CompareOp = coEqual;
  // Hero 0 gets no chunk, and the reader's reset value is 1, so a stored 0 does not survive.
  // CompareOp is the opposite: coEqual is written out as 0 because leaving it out would bring back
  // a different reset value.
  EXPECT_EQ(SavedHex(c), "01 01 11 0A 01 00 00");
  TKivEventCondition back;
  LoadHex(back, SavedHex(c));
  EXPECT_EQ(back.HeroId, 1);
  EXPECT_EQ(back.Flags, 0x11);
  EXPECT_EQ(back.CompareOp, coEqual);
}

TEST(Event, WithoutPagesChunkHasOneResetPage) {
  TKivEventItem e(4);
  e.Pages.ResetCount(3);
  LoadHex(e, "01 03 44 6F 6F 02 01 05 00");
  EXPECT_EQ(e.Name, "Doo");
  EXPECT_EQ(e.X, 5);
  ASSERT_EQ(e.Pages.Count(), 1);
  EXPECT_EQ(e.Pages.Get(1).Script.Count(), 1);
}

TEST(Event, ResetEventIsItsOnePageAndReloadsByteExact) {
  TKivEventItem e(1);
  // The pages catalog: count 1, id 1, the reset page.
  const std::vector<uint8_t> pages = Hex(std::string("01 01 ") + kResetPage);
  const std::string saved = SavedHex(e);
  // The pages take 47 bytes, and a length below 128 fits one varint byte, so a plain cast is
  // enough here.
  EXPECT_EQ(saved, ToHex({0x05, static_cast<uint8_t>(pages.size())}) + " " + ToHex(pages) + " 00");
  TKivEventItem back(1);
  LoadHex(back, saved);
  EXPECT_EQ(SavedHex(back), saved);
}

TEST(Event, CatalogLookupsRaiseTheirMessages) {
  TKivEvent events;
  events.ResetCount(2);
  EXPECT_EQ(events.Find(3), nullptr);
  // Get takes an id from 1 and GetAt a position from 0, so with two events both Get(3) and
  // GetAt(2) are one past the end.
  const struct {
    std::function<void()> lookup;
    const char* message;
  } cases[] = {
      {[&] { events.Get(3); }, SEventMissing},
      {[&] { events.GetAt(2); }, SEventMissing},
      {[&] { events.Get(1).Pages.Get(2); }, SEventPageMissing},
      {[&] { events.Get(1).Pages.GetAt(-1); }, SEventPageMissing},
  };
  for (const auto& c : cases) {
    try {
      c.lookup();
      // ADD_FAILURE records the miss and lets the loop go on, where FAIL would leave the test at
      // the first one.
      ADD_FAILURE() << c.message;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace tessel
