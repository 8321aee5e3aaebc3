/*
 * Keeps the call stack of running event scripts and moves it to and from a save. A frame runs from
 * its unpacked lines; the packed block is rebuilt from them just before a save and unpacked just
 * after a load. Branch results sit in a byte block that grows as deeper indents are touched. The
 * stack depends on ids that match positions, so a push takes the next id and a pop removes the id
 * equal to the count.
 */
#include "state/script/script_data.h"

#include <algorithm>

namespace tessel {

// The deleter does nothing, since a default one would delete the frame a second time.
TKivgScriptData::TKivgScriptData(int32_t id) : TRecord(id), self_(this, [](TKivgScriptData*) {}) {
  // LineIndex, EventId and the other fields without an initializer get their first values here.
  Clear();
}

const TFieldTable<TKivgScriptData>& TKivgScriptData::Table() {
  using D = TKivgScriptData;
  static const TFieldTable<D> table{
      // The packed form has no reset: Clear leaves it, and the next save rebuilds it.
      FCustom<D>(1, "PackedSize",
                 [](D& d, TCatalogVarData& v, bool) { v.SetInteger(d.PackedSize, 0); }),
      FCustom<D>(2, "PackedLines",
                 [](D& d, TCatalogVarData& v, bool) {
                   v.SetDynamic(d.PackedLines, CountedBlockSize(d.PackedLines, d.PackedSize));
                 }),
      FInt(11, "LineIndex", &D::LineIndex, 0),
      FInt(12, "EventId", &D::EventId, 0),
      FByte(13, "StartedByDecisionKey", &D::StartedByDecisionKey, uint8_t{0}),
      FInt(21, "ResultCount", &D::ResultCount, 0),
      FDynamic<D>(22, "Results", &D::Results,
                  [](const D& d) { return CountedBlockSize(d.Results, d.ResultCount); }),
  };
  return table;
}

void TKivgScriptData::Clear() {
  // Lines is not in the field table, so the record clear does not reach it.
  TRecord::Clear();
  Lines.Clear();
}

void TKivgScriptData::LoadFromStream(TStream& stream) {
  TRecord::LoadFromStream(stream);
  // The count chunk may disagree with the block a damaged file holds; the bytes are what
  // the branches can actually read.
  ResultCount = static_cast<int32_t>(Results.size());
  UnpackLines();
}

void TKivgScriptData::SaveToStream(TStream& stream) {
  // Packing must come first, because the record save reads PackedLines and PackedSize.
  PackLines();
  TRecord::SaveToStream(stream);
}

void TKivgScriptData::UnpackLines() {
  // A negative size becomes 0 before the cast, which would turn it into a huge number. With 10
  // bytes held and a PackedSize of 25, 10 are read.
  const size_t size = std::min(PackedLines.size(), static_cast<size_t>(std::max(PackedSize, 0)));
  TMemoryStream s(PackedLines.data(), size);
  Lines.LoadFromStream(s);
}

void TKivgScriptData::PackLines() {
  PackedLines = PackScript(Lines);
  PackedSize = static_cast<int32_t>(PackedLines.size());
}

void TKivgScriptData::GrowResults(int32_t count) {
  count = std::min(count, kMaxResultCount);
  if (ResultCount >= count) return;
  ResultCount = count;
  Results.resize(static_cast<size_t>(count), 0);
}

uint8_t TKivgScriptData::ResultAt(int32_t indent) {
  if (indent < 0 || indent >= kMaxResultCount) return kResultBranchTaken;
  // Indent 3 needs four bytes, 0 to 3, hence the plus one.
  GrowResults(indent + 1);
  return BlockAt<uint8_t>(Results, indent, kResultBranchTaken);
}

void TKivgScriptData::SetResultAt(int32_t indent, uint8_t value) {
  if (indent < 0 || indent >= kMaxResultCount) return;
  GrowResults(indent + 1);
  if (static_cast<size_t>(indent) < Results.size()) Results[static_cast<size_t>(indent)] = value;
}

void TKivgScriptDataList::LoadFromStream(TStream& stream) {
  TTypedCatalog::LoadFromStream(stream);
  int32_t id = 0;
  for (auto& frame : Items) frame->SetId(++id);
}

void TKivgScriptDataList::CheckCallDepth() const {
  if (Count() > kScriptCallDepthLimit) throw Exception(SEventCallStackOverflow);
}

TKivgScriptData& TKivgScriptDataList::Push(const TKivEventScriptList& script, int32_t eventId,
                                           bool startedByDecisionKey) {
  // With three frames the id asked for is 4, which none of them holds, so a new frame is added.
  TKivgScriptData& frame = *FindOrAdd(Count() + 1);
  frame.Lines.Assign(script);
  frame.EventId = eventId;
  frame.StartedByDecisionKey = startedByDecisionKey ? 1 : 0;
  return frame;
}

void TKivgScriptDataList::Pop() {
  if (Count() > 0) Delete(Count());
}

}  // namespace tessel
