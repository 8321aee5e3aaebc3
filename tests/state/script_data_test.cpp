/*
 * Checks how a script frame and the stack of frames are written to bytes and read back, and how a
 * handle finds a result byte inside a frame. Frames are compared with exact hex strings, reloaded
 * from their own bytes and loaded from inconsistent ones. The handle tests then end the frame in
 * several ways, because a handle may outlive the frame it points into.
 */
#include "state/script/script_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "state/script/result_handle.h"
#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadBytes;
using test::LoadHex;
using test::Saved;
using test::SavedHex;

TKivEventScriptList SampleScript() {
  TKivEventScriptList script;
  script.Add({.Code = 10110, .Indent = 0, .Text = "Hello", .Params = {}});
  // A negative value, one too large for a single byte and a nonzero indent make a lossy save show
  // up when lines are compared.
  script.Add({.Code = 12010, .Indent = 1, .Text = "", .Params = {1, -7, 100000}});
  script.Add({.Code = 0, .Indent = 0, .Text = "", .Params = {}});
  return script;
}

TEST(ScriptData, ResultBytesRoundTrip) {
  TKivgScriptData frame(1);
  frame.SetResultAt(0, 255);
  frame.SetResultAt(1, 1);
  frame.SetResultAt(2, 0);
  // No lines: chunk 2 empty; ResultCount 3; Results FF 01 00.
  EXPECT_EQ(SavedHex(frame), "02 00 15 01 03 16 03 FF 01 00 00");

  TKivgScriptData loaded(1);
  LoadBytes(loaded, Saved(frame));
  EXPECT_EQ(loaded.ResultCount, 3);
  EXPECT_EQ(loaded.Results, (std::vector<uint8_t>{255, 1, 0}));
}

TEST(ScriptData, FrameWithoutResultsWritesNoCountAndAnEmptyBlock) {
  TKivgScriptData frame(1);
  // Chunks 2 and 0x16 are written even with size 0, while the count, chunk 0x15, is left out when
  // it is 0. The last 00 ends the record.
  EXPECT_EQ(SavedHex(frame), "02 00 16 00 00");
}

TEST(ScriptData, LinesAndPlaceSurviveSaveAndLoad) {
  TKivgScriptData frame(1);
  frame.Lines.Assign(SampleScript());
  frame.LineIndex = 2;
  frame.EventId = 14;
  frame.StartedByDecisionKey = 1;

  TKivgScriptData loaded(1);
  LoadBytes(loaded, Saved(frame));
  EXPECT_EQ(loaded.Lines.Lines, SampleScript().Lines);
  EXPECT_EQ(loaded.LineIndex, 2);
  EXPECT_EQ(loaded.EventId, 14);
  EXPECT_EQ(loaded.StartedByDecisionKey, 1);
  EXPECT_EQ(loaded.Lines.GetLine(1)->GetParam(5), 0);
}

TEST(ScriptData, DamagedFramesLoadWhatTheBytesHold) {
  // Each string is a run of chunks (id, size, payload) closed by 00. Chunk 1 is PackedSize, chunk
  // 2 the line block, 0x15 the result count and 0x16 the result bytes. 8F FF FF FF 7F is the
  // variable-length form of -1, which yields no lines.
  const struct {
    const char* name;
    const char* bytes;
    int32_t lines;
    std::vector<uint8_t> results;
  } cases[] = {
      // PackedSize 10, but the block holds one 4-byte end line.
      {"size beyond the block", "01 01 0A 02 04 00 00 00 00 00", 1, {}},
      {"negative size", "01 05 8F FF FF FF 7F 02 04 00 00 00 00 00", 0, {}},
      // Only the first line of the two the block holds lies inside PackedSize.
      {"size inside the block", "01 01 04 02 08 00 00 00 00 0A 00 00 00 00", 1, {}},
      {"count above the block", "15 01 05 16 02 FF 01 00", 0, {255, 1}},
      {"count below the block", "15 01 01 16 03 01 02 03 00", 0, {1, 2, 3}},
      {"count without a block", "15 01 04 00", 0, {}},
  };
  for (const auto& c : cases) {
    TKivgScriptData frame(1);
    LoadHex(frame, c.bytes);
    EXPECT_EQ(frame.Lines.Count(), c.lines) << c.name;
    EXPECT_EQ(frame.Results, c.results) << c.name;
    // The stored count gives way to the bytes present: 5 over the two bytes FF 01 loads as 2, and
    // 1 over three bytes loads as 3.
    EXPECT_EQ(frame.ResultCount, static_cast<int32_t>(c.results.size())) << c.name;
  }
}

TEST(ScriptData, ScriptEndingInsideALineIsAReadError) {
  TKivgScriptData frame(1);
  // The block 00 00 05 gives code 0, indent 0 and a text length of 5 with no text behind it, so
  // loading must throw.
  EXPECT_THROW(LoadHex(frame, "01 01 03 02 03 00 00 05 00"), EReadError);
}

TEST(ScriptData, ResultsGrowNeverShrinkAndStayBounded) {
  TKivgScriptData frame(1);
  frame.GrowResults(4);
  frame.GrowResults(2);
  EXPECT_EQ(frame.ResultCount, 4);
  EXPECT_EQ(frame.Results.size(), 4u);

  // Indents no real script reaches read as a taken branch and allocate nothing.
  for (int32_t indent : {-1, kMaxResultCount, INT_MAX}) {
    EXPECT_EQ(frame.ResultAt(indent), kResultBranchTaken) << indent;
    frame.SetResultAt(indent, 0);
  }
  // A larger request is cut to kMaxResultCount, so the highest valid index is one below it.
  frame.GrowResults(INT_MAX);
  EXPECT_EQ(frame.ResultCount, kMaxResultCount);
}

TEST(ScriptDataList, LoadedFramesAreRenumberedSoAPushLandsOnTop) {
  TKivgScriptDataList frames;
  // Two frames with ids 3 and 7: line index 5, then event 9.
  LoadHex(frames, "02 03 0B 01 05 00 07 0C 01 09 00");
  ASSERT_EQ(frames.Count(), 2);
  EXPECT_EQ(frames.GetAt(0).Id, 1);
  EXPECT_EQ(frames.GetAt(1).Id, 2);

  // The next id is the frame count plus one, 2 + 1 = 3. Had the loaded ids 3 and 7 been kept, two
  // frames would now share id 3.
  TKivgScriptData& pushed = frames.Push(SampleScript(), 4, true);
  EXPECT_EQ(pushed.Id, 3);
  EXPECT_EQ(frames.Top(), &pushed);
  EXPECT_EQ(frames.GetAt(0).LineIndex, 5);
  EXPECT_EQ(frames.GetAt(1).EventId, 9);
  EXPECT_EQ(pushed.EventId, 4);
  EXPECT_EQ(pushed.StartedByDecisionKey, 1);
  EXPECT_EQ(pushed.Lines.Lines, SampleScript().Lines);
}

TEST(ScriptDataList, MissingFrameRaisesTheEventMessage) {
  TKivgScriptDataList frames;
  EXPECT_EQ(frames.Top(), nullptr);
  frames.Pop();
  try {
    frames.GetAt(0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event script referenced an event that does not exist.");
  }
}

TEST(ScriptDataList, CallsStopAboveOneThousandFrames) {
  TKivgScriptDataList frames;
  const TKivEventScriptList script = SampleScript();
  // Push does not enforce the limit; CheckCallDepth does, and it still accepts exactly
  // kScriptCallDepthLimit frames.
  for (int32_t i = 0; i < kScriptCallDepthLimit; ++i) frames.Push(script, 0, false);
  EXPECT_NO_THROW(frames.CheckCallDepth());
  frames.Push(script, 0, false);
  try {
    frames.CheckCallDepth();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Event call stack overflow.");
  }
  frames.Pop();
  EXPECT_EQ(frames.Count(), kScriptCallDepthLimit);
  EXPECT_EQ(frames.Top()->Id, kScriptCallDepthLimit);
}

TEST(ResultHandle, FollowsItsByteAcrossGrowth) {
  TKivgScriptDataList frames;
  TKivgScriptData& frame = frames.Push(SampleScript(), 0, false);
  // Making a handle to byte 1 grows the results to two bytes, so the byte exists before the first
  // write.
  const TKivgResultHandle handle(frame, 1);
  EXPECT_EQ(frame.ResultCount, 2);
  frame.GrowResults(5000);  // moves the block
  handle.Write(2);
  EXPECT_EQ(frame.Results[1], 2);
  EXPECT_EQ(handle.Read(), std::optional<uint8_t>(2));
}

TEST(ResultHandle, GoneFrameReadsNoneAndIgnoresWrites) {
  const struct {
    const char* name;
    // Takes the owner by reference so that one case can destroy the list while the handle lives
    // on.
    void (*end)(std::unique_ptr<TKivgScriptDataList>&);
  } cases[] = {
      {"popped", [](std::unique_ptr<TKivgScriptDataList>& f) { f->Pop(); }},
      // A new frame with the popped one's id is another frame.
      {"popped and pushed again",
       [](std::unique_ptr<TKivgScriptDataList>& f) {
         f->Pop();
         f->Push(SampleScript(), 0, false);
       }},
      {"interpreter cleared", [](std::unique_ptr<TKivgScriptDataList>& f) { f->Clear(); }},
      {"interpreter loaded",
       [](std::unique_ptr<TKivgScriptDataList>& f) { LoadHex(*f, "01 01 00"); }},
      {"interpreter destroyed", [](std::unique_ptr<TKivgScriptDataList>& f) { f.reset(); }},
  };
  for (const auto& c : cases) {
    auto frames = std::make_unique<TKivgScriptDataList>();
    const TKivgResultHandle handle(frames->Push(SampleScript(), 0, false), 0);
    handle.Write(1);
    ASSERT_EQ(handle.Read(), std::optional<uint8_t>(1)) << c.name;
    c.end(frames);
    EXPECT_FALSE(handle.IsAlive()) << c.name;
    EXPECT_TRUE(handle.IsSet()) << c.name;
    EXPECT_EQ(handle.Read(), std::nullopt) << c.name;
    handle.Write(3);
    // The list may be destroyed or empty by now. Where a frame is on top, its empty results show
    // that the late write did not land in it.
    if (frames && frames->Top()) {
      EXPECT_EQ(frames->Top()->Results, std::vector<uint8_t>{}) << c.name;
    }
  }
}

TEST(ResultHandle, DefaultHandleRefersToNoByte) {
  TKivgResultHandle handle;
  EXPECT_FALSE(handle.IsSet());
  EXPECT_EQ(handle.Read(), std::nullopt);
  handle.Write(0);

  TKivgScriptData frame(1);
  handle = TKivgResultHandle(frame, 0);
  EXPECT_TRUE(handle.IsSet());
  handle.Reset();
  EXPECT_FALSE(handle.IsSet());
}

}  // namespace
}  // namespace tessel
