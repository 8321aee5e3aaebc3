#include "database/map_event.h"

#include "database/record_stream.h"

namespace tessel {

namespace {

// Bytes of the reset script: code 0, indent 0, an empty text and no operands.
constexpr size_t kEndLineSize = 4;

// The number of whole lines in a packed script, read without building them, so that the
// list is made once at its size rather than grown and moved. Counting stops at bytes that
// do not form a line; the parse then raises its error there.
size_t CountLines(const uint8_t* bytes, size_t size) {
  const uint8_t* next = bytes;
  const uint8_t* const end = bytes + size;
  // Passes one varint, false when the bytes end inside it.
  auto skip = [&]() {
    while (next != end)
      if ((*next++ & 0x80) == 0) return true;
    return false;
  };
  // One varint's value, or -1 when the bytes end inside it.
  auto value = [&]() -> int64_t {
    uint32_t v = 0;
    while (next != end) {
      const uint8_t byte = *next++;
      v = (v << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) return static_cast<int32_t>(v);
    }
    return -1;
  };
  size_t lines = 0;
  while (next != end) {
    if (!skip() || !skip()) break;
    const int64_t length = value();
    if (length < 0 || length > end - next) break;
    next += length;
    int64_t params = value();
    if (params < 0 || params > end - next) break;
    while (params-- > 0)
      if (!skip()) return lines;
    ++lines;
  }
  return lines;
}

}  // namespace

int32_t TKivEventScriptLine::GetParam(int32_t index) const {
  if (index < 0 || index >= ParamCount()) return 0;
  return Params[static_cast<size_t>(index)];
}

void TKivEventScriptLine::SetParam(int32_t index, int32_t value) {
  if (index < 0 || index >= ParamCount()) return;
  Params[static_cast<size_t>(index)] = value;
}

void TKivEventScriptLine::SetParamCount(int32_t count) {
  Params.resize(count > 0 ? static_cast<size_t>(count) : 0, 0);
}

const TKivEventScriptLine* TKivEventScriptList::GetLine(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &Lines[static_cast<size_t>(index)];
}

TKivEventScriptLine* TKivEventScriptList::GetLine(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return &Lines[static_cast<size_t>(index)];
}

void TKivEventScriptList::LoadFromStream(TStream& stream) {
  // The lines are parsed from memory: the stream's window when it holds the rest (a
  // packed block always does), else a copy of the rest.
  const size_t size = static_cast<size_t>(stream.Remaining());
  const uint8_t* bytes = stream.WindowNext();
  if (static_cast<size_t>(stream.WindowEnd() - bytes) >= size) {
    stream.SkipInWindow(size);
    LoadFromBytes(bytes, size);
    return;
  }
  std::vector<uint8_t> rest(size);
  stream.ReadBuffer(rest.data(), rest.size());
  LoadFromBytes(rest.data(), rest.size());
}

void TKivEventScriptList::LoadFromBytes(const uint8_t* bytes, size_t size) {
  Clear();
  // A new list (a record in its reset state holds one line) is made at its size; one
  // being refilled keeps its block, which likely holds the lines already.
  if (Lines.capacity() <= 1) Lines.reserve(CountLines(bytes, size));
  TByteReader in{bytes, bytes + size};
  // The lines' memory is charged to the load in progress in batches, before it can grow
  // far past what the packed bytes justify.
  constexpr size_t kChargeBatch = 1024;
  int64_t unpaid = 0;
  while (in.Next != in.End) {
    TKivEventScriptLine& line = Lines.emplace_back();
    try {
      line.Code = in.VarInt();
      line.Indent = in.VarInt();
      const size_t length = in.Length();
      line.Text.assign(reinterpret_cast<const char*>(in.Take(length)), length);
      // Every operand takes at least one byte, which bounds the count by what is left.
      line.Params.resize(in.Length());
      for (int32_t& p : line.Params) p = in.VarInt();
    } catch (...) {
      // A line cut short is not kept; the lines before it stay.
      Lines.pop_back();
      throw;
    }
    unpaid += static_cast<int64_t>(sizeof(TKivEventScriptLine)) +
              int64_t{4} * static_cast<int64_t>(line.Params.size());
    if (Lines.size() % kChargeBatch == 0) {
      // The list's own growth doubles its block: the batch is charged twice.
      TLoadScope::Charge(2 * unpaid);
      unpaid = 0;
    }
  }
  TLoadScope::Charge(2 * unpaid);
}

void TKivEventScriptList::SaveToStream(TStream& stream) const {
  for (const TKivEventScriptLine& line : Lines) {
    WriteVarInt(stream, line.Code);
    WriteVarInt(stream, line.Indent);
    WriteVarString(stream, line.Text);
    WriteVarInt(stream, line.ParamCount());
    for (int32_t p : line.Params) WriteVarInt(stream, p);
  }
}

std::vector<uint8_t> PackScript(const TKivEventScriptList& script) {
  TMemoryStream s;
  script.SaveToStream(s);
  return std::move(s.Bytes());
}

void TKivBaseEventPageItem::LoadFromStream(TStream& stream) {
  TLoadScope scope(stream);
  TCatalogItem::LoadFromStream(stream);
  UnpackScript();
}

void TKivBaseEventPageItem::SaveToStream(TStream& stream) {
  PackScript();
  TCatalogItem::SaveToStream(stream);
}

void TKivBaseEventPageItem::UnpackScript() {
  Script.LoadFromBytes(Packed.data(), Packed.size());
}

void TKivBaseEventPageItem::PackScript() {
  Packed = tessel::PackScript(Script);
  PackedSize = static_cast<int32_t>(Packed.size());
}

void TKivBaseEventPageItem::ResetScript() {
  Packed.assign(kEndLineSize, 0);
  PackedSize = static_cast<int32_t>(kEndLineSize);
  Script.Clear();
  Script.Add(TKivEventScriptLine{});
}

const TFieldTable<TKivEventCondition>& TKivEventCondition::Table() {
  using C = TKivEventCondition;
  static const TFieldTable<C> table{
      FFixed(1, "Flags", &C::Flags),
      FInt(2, "SwitchA", &C::SwitchA, 1),
      FInt(3, "SwitchB", &C::SwitchB, 1),
      FInt(4, "VariableId", &C::VariableId, 1),
      FInt(5, "VariableValue", &C::VariableValue, 0),
      FInt(6, "ItemId", &C::ItemId, 1),
      // Stored 0 is left out and reads back as hero 1.
      FInt(7, "HeroId", &C::HeroId, 0, 1),
      FInt(8, "Timer1Seconds", &C::Timer1Seconds, 0),
      FInt(9, "Timer2Seconds", &C::Timer2Seconds, 0),
      FInt(10, "CompareOp", &C::CompareOp, coGreaterOrEqual),
  };
  return table;
}

const TFieldTable<TKivEventPageItem>& TKivEventPageItem::Table() {
  using P = TKivEventPageItem;
  static const TFieldTable<P> table{
      FNested(2, "Condition", &P::Condition),
      FString(21, "SheetName", &P::SheetName),
      FInt(22, "SheetIndex", &P::SheetIndex, 0),
      FFixed(23, "Direction", &P::Direction, uint8_t{2}),
      FInt(24, "Pattern", &P::Pattern, 1),
      FFixed(25, "Translucent", &P::Translucent),
      FFixed(31, "MoveType", &P::MoveType),
      FInt(32, "MoveFrequency", &P::MoveFrequency, 3),
      FFixed(33, "Trigger", &P::Trigger),
      FFixed(34, "Layer", &P::Layer),
      FFixed(35, "NoOverlap", &P::NoOverlap),
      FFixed(36, "AnimationType", &P::AnimationType),
      FInt(37, "MoveSpeed", &P::MoveSpeed, 3),
      FNested(41, "MoveRoute", &P::MoveRoute),
      FScriptSize<P>(51),
      FScriptBytes<P>(52),
  };
  return table;
}

const TFieldTable<TKivEventItem>& TKivEventItem::Table() {
  using E = TKivEventItem;
  static const TFieldTable<E> table{
      FString(1, "Name", &E::Name),
      FInt(2, "X", &E::X, 0),
      FInt(3, "Y", &E::Y, 0),
      FNested(5, "Pages", &E::Pages),
  };
  return table;
}

void TKivEventItem::Clear() {
  TRecord::Clear();
  Pages.ResetCount(1);
}

bool CompareByOp(int32_t value, int32_t op, int32_t operand, bool unknown) {
  switch (op) {
    case coEqual:
      return value == operand;
    case coGreaterOrEqual:
      return value >= operand;
    case coLessOrEqual:
      return value <= operand;
    case coGreater:
      return value > operand;
    case coLess:
      return value < operand;
    case coNotEqual:
      return value != operand;
    default:
      return unknown;
  }
}

}  // namespace tessel
