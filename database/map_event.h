#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/field_table.h"
#include "database/messages.h"
#include "database/move_route.h"

namespace tessel {

// One event command: a code, its nesting depth, a string operand and integer operands.
struct TKivEventScriptLine {
  int32_t Code = 0;    // 0 ends a block or the script
  int32_t Indent = 0;  // nesting depth (branches, loops, choices)
  std::string Text{};  // the string operand; empty when none
  std::vector<int32_t> Params{};

  int32_t ParamCount() const { return static_cast<int32_t>(Params.size()); }
  // The operand at a 0-based index; 0 when the index is negative or not below ParamCount.
  int32_t GetParam(int32_t index) const;
  // Ignored outside 0 .. ParamCount - 1.
  void SetParam(int32_t index, int32_t value);
  // Resizes the operands; new ones are 0, a negative count empties them.
  void SetParamCount(int32_t count);

  bool operator==(const TKivEventScriptLine&) const = default;
};

// An ordered list of script lines. Its stream form is the packed script: lines back to
// back, each varint code, varint indent, byte string text, varint operand count and the
// operands as varints; no count and no terminator.
class TKivEventScriptList {
 public:
  int32_t Count() const { return static_cast<int32_t>(Lines.size()); }
  // The line at a 0-based index, or nullptr outside 0 .. Count - 1.
  const TKivEventScriptLine* GetLine(int32_t index) const;
  TKivEventScriptLine* GetLine(int32_t index);
  void Add(TKivEventScriptLine line) { Lines.push_back(std::move(line)); }
  void Clear() { Lines.clear(); }
  // Clear, then lines while the stream position is below its size. Bytes that end inside
  // a line raise the stream read error; the lines read before stay.
  void LoadFromStream(TStream& stream);
  // The same from packed bytes in memory.
  void LoadFromBytes(const uint8_t* bytes, size_t size);
  // Every line packed, in order.
  void SaveToStream(TStream& stream) const;
  // A deep copy of `source`'s lines.
  void Assign(const TKivEventScriptList& source) { Lines = source.Lines; }

  std::vector<TKivEventScriptLine> Lines;
};

// The packed form of `script`.
std::vector<uint8_t> PackScript(const TKivEventScriptList& script);

// Anything that carries a script: map event pages, common events, battle event pages.
// Each subclass declares the two script chunks at its own ids with FScriptSize and
// FScriptBytes; loading parses Packed into Script and saving rebuilds Packed from it.
class TKivBaseEventPageItem : public TCatalogItem {
 public:
  using TCatalogItem::TCatalogItem;

  // What the reset script allocates: its four bytes and its one line.
  static constexpr int64_t kResetHeapBytes =
      2 * kHeapObjectCost + static_cast<int64_t>(sizeof(TKivEventScriptLine));

  int32_t PackedSize = 0;       // byte count of Packed as stored
  std::vector<uint8_t> Packed;  // the packed script
  TKivEventScriptList Script;   // the parsed lines, what the interpreter reads

  // The record load, then UnpackScript.
  void LoadFromStream(TStream& stream) override;
  // PackScript, then the record save.
  void SaveToStream(TStream& stream) override;

  // Replaces Script with the lines of the whole of Packed (the bytes actually held).
  void UnpackScript();
  // Rebuilds Packed and PackedSize from Script.
  void PackScript();
  // The reset script: four zero bytes, one end line (code 0, indent 0, no operands).
  void ResetScript();
};

// The script-size chunk of a scripted record: an integer, default 0; its reset builds the
// reset script (size 4).
template <class T>
typename TFieldTable<T>::TEntry FScriptSize(int32_t id) {
  return {id, "PackedSize", [](T& r, TCatalogVarData& v, bool) { v.SetInteger(r.PackedSize, 0); },
          [](T& r) { r.ResetScript(); }};
}

// The packed-script chunk: a dynamic block of PackedSize bytes.
template <class T>
typename TFieldTable<T>::TEntry FScriptBytes(int32_t id) {
  return {id,
          "Packed",
          [](T& r, TCatalogVarData& v, bool) {
            v.SetDynamic(r.Packed, CountedBlockSize(r.Packed, r.PackedSize));
          },
          {}};
}

// Bits of TKivEventCondition::Flags: which tests apply.
enum TKivEventConditionFlag : uint8_t {
  ecSwitchA = 0x01,
  ecSwitchB = 0x02,
  ecVariable = 0x04,
  ecItem = 0x08,
  ecHero = 0x10,
  ecTimer1 = 0x20,
  ecTimer2 = 0x40,
};

// The variable comparison of a page condition.
enum TKivCompareOp : int32_t {
  coEqual = 0,
  coGreaterOrEqual = 1,
  coLessOrEqual = 2,
  coGreater = 3,
  coLess = 4,
  coNotEqual = 5,
};

// `value` compared with `operand` by `op` (TKivCompareOp); an operator outside the six
// answers `unknown` (page conditions hold, script branches fail).
bool CompareByOp(int32_t value, int32_t op, int32_t operand, bool unknown);

// When a map event page may be active: every test whose bit is set in Flags must hold.
class TKivEventCondition : public TRecord<TKivEventCondition, TCatalogBaseItem> {
 public:
  TKivEventCondition() { Clear(); }

  uint8_t Flags;          // TKivEventConditionFlag bits
  int32_t SwitchA;        // switch that must be ON
  int32_t SwitchB;        // second switch that must be ON
  int32_t VariableId;     // variable tested
  int32_t VariableValue;  // value it is compared with
  int32_t ItemId;         // item the party must hold (in stock or equipped)
  int32_t HeroId;         // hero who must be in the party
  int32_t Timer1Seconds;  // holds while timer 1 shows at most this many seconds
  int32_t Timer2Seconds;
  int32_t CompareOp;  // TKivCompareOp

  static const TFieldTable<TKivEventCondition>& Table();
};

// Event triggers, shared by map event pages and the runtime.
enum TKivEventTrigger : uint8_t {
  etDecisionKey = 0,
  etPartyTouch = 1,
  etEventTouch = 2,
  etAutostart = 3,
  etParallel = 4,
};

// One page of a map event: conditions, look, movement, trigger, route and script.
class TKivEventPageItem : public TRecord<TKivEventPageItem, TKivBaseEventPageItem> {
 public:
  explicit TKivEventPageItem(int32_t id) : TRecord(id) { Clear(); }

  TKivEventCondition Condition;
  std::string SheetName;    // character sheet in "CharSet"; empty for a tile or nothing
  int32_t SheetIndex;       // character index in the sheet (or the tile, without a sheet)
  uint8_t Direction;        // initial facing: 0 up, 1 right, 2 down, 3 left
  int32_t Pattern;          // animation frame, for animation types 4 and 5
  uint8_t Translucent;      // non-zero: drawn at translucency level 3
  uint8_t MoveType;         // autonomous movement type
  int32_t MoveFrequency;    // 1 to 8
  uint8_t Trigger;          // TKivEventTrigger
  uint8_t Layer;            // drawing and collision layer; 1 is the party's
  uint8_t NoOverlap;        // non-zero: blocks every other event whatever the layers
  uint8_t AnimationType;    // animation mode
  int32_t MoveSpeed;        // 1 to 6
  TKivMoveRoute MoveRoute;  // route of the custom movement type

  static const TFieldTable<TKivEventPageItem>& Table();
};

// The pages of one map event, by page id.
class TKivEventPage : public TTypedCatalog<TKivEventPageItem> {
 public:
  TKivEventPage() : TTypedCatalog(SEventPageMissing) {}
};

// One map event: a name, a tile position and its pages (one reset page, id 1, when the
// record holds none).
class TKivEventItem : public TRecord<TKivEventItem> {
 public:
  explicit TKivEventItem(int32_t id) : TRecord(id) { Clear(); }

  std::string Name;
  int32_t X;  // tile column
  int32_t Y;  // tile row
  TKivEventPage Pages;

  static const TFieldTable<TKivEventItem>& Table();
  void Clear() override;
};

// The events of one map, by event id.
class TKivEvent : public TTypedCatalog<TKivEventItem> {
 public:
  TKivEvent() : TTypedCatalog(SEventMissing) {}
};

}  // namespace tessel
