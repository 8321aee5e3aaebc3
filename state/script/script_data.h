#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "database/field_table.h"
#include "database/map_event.h"
#include "database/messages.h"

namespace tessel {

inline constexpr const char* SEventCallStackOverflow = "Event call stack overflow.";

// A call from a script (call event, call common event, the common event of a lost random
// battle) is refused once the stack holds more than this many frames, so at most one more
// frame than this can exist.
inline constexpr int32_t kScriptCallDepthLimit = 1000;

// The result byte that marks a branch of its indent as already taken: the sibling branches
// that follow at the same indent no longer match.
inline constexpr uint8_t kResultBranchTaken = 255;

// Indents from this one on have no result byte: a script from a damaged file cannot make a
// frame allocate gigabytes for one deep line. Real scripts nest far less deeply.
inline constexpr int32_t kMaxResultCount = 10000;

// One running script: a private copy of its lines, the next line, the map event that owns
// it, and one branch result byte per indent. Its id is its place on the stack, 1 at the
// bottom. A frame is a saved record, so a save taken mid-script resumes at the same line
// with the same branch results.
//
// Whoever must write a result byte later (a message window choice, a battle, a shop, an
// inn) holds a TKivgResultHandle, never a pointer into Results: the block moves when it
// grows, and the frame may be popped while the handle is held.
class TKivgScriptData : public TRecord<TKivgScriptData> {
 public:
  explicit TKivgScriptData(int32_t id);
  TKivgScriptData(const TKivgScriptData&) = delete;
  TKivgScriptData& operator=(const TKivgScriptData&) = delete;

  static const TFieldTable<TKivgScriptData>& Table();

  // Empties Lines, zeroes the line index, event, decision-key flag and results. The packed
  // form is left alone: it only means something around a save or a load.
  void Clear() override;
  // The record load, then UnpackLines. ResultCount becomes the length of the loaded block.
  void LoadFromStream(TStream& stream) override;
  // PackLines, then the record save.
  void SaveToStream(TStream& stream) override;

  // Replaces Lines with the lines packed in the first PackedSize bytes of PackedLines (never
  // more than the block holds). Bytes that end inside a line raise the stream read error.
  void UnpackLines();
  // Rebuilds PackedLines and PackedSize from Lines.
  void PackLines();

  // Makes room for `count` result bytes (new ones are 0); never shrinks, and never grows
  // past kMaxResultCount.
  void GrowResults(int32_t count);
  // The result byte of `indent`, after growing the results to hold it. An indent that can
  // have no byte (negative, or kMaxResultCount and deeper) reads kResultBranchTaken, so
  // every branch at it skips.
  uint8_t ResultAt(int32_t indent);
  // Writes the result byte of `indent`, growing the results to hold it; an indent that can
  // have no byte is ignored.
  void SetResultAt(int32_t indent, uint8_t value);

  int32_t PackedSize = 0;            // byte length of PackedLines as saved
  std::vector<uint8_t> PackedLines;  // Lines packed: filled to save, read after a load
  TKivEventScriptList Lines;         // the frame's own copy of the script
  int32_t LineIndex;                 // 0-based index of the next line to run
  int32_t EventId;                   // owning map event; 0 for a common or battle event
  uint8_t StartedByDecisionKey;      // the owning event was started by the decision key
  int32_t ResultCount;               // bytes in Results
  std::vector<uint8_t> Results;      // one branch result per indent

 private:
  friend class TKivgResultHandle;
  // Owns nothing: it only carries this frame's lifetime to the handles' weak pointers,
  // which expire when the frame is destroyed.
  std::shared_ptr<TKivgScriptData> self_;
};

// An interpreter's stack of frames: ids 1 to n in order, the top is the last item. Saved as
// a nested catalog.
class TKivgScriptDataList : public TTypedCatalog<TKivgScriptData> {
 public:
  TKivgScriptDataList() : TTypedCatalog(SEventMissing) {}

  // The catalog load; the frames then carry ids 1 to n in their order, so that a push lands
  // above every loaded frame whatever ids the file gave them.
  void LoadFromStream(TStream& stream) override;

  // The top frame, or nullptr on an empty stack.
  TKivgScriptData* Top() const { return ItemAt(Count() - 1); }
  // Raises "Event call stack overflow." when the stack already holds more than
  // kScriptCallDepthLimit frames. A script calling a script tests this before its push;
  // starting a script on an empty stack does not.
  void CheckCallDepth() const;
  // A new frame on top holding a copy of `script`, owned by map event `eventId` (0 for
  // none).
  TKivgScriptData& Push(const TKivEventScriptList& script, int32_t eventId,
                        bool startedByDecisionKey);
  // Removes the top frame; nothing on an empty stack.
  void Pop();
};

}  // namespace tessel
