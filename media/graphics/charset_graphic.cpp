/*
 * Caches character sheets by name and draws single figures out of them. BeginUse drops the use
 * marks, Require sets them again and loads what is missing, and EndUse removes unmarked entries,
 * so a map load has to run them in that order. DrawCharacter takes the index of a cached sheet;
 * this is a position in the vector, so erasing an earlier entry moves it down and IndexOf gives
 * the new one.
 */
#include "media/graphics/charset_graphic.h"

#include <cstdlib>

#include "media/graphics/resource_sheet.h"
#include "platform/shift_jis.h"

namespace tessel {

namespace {

constexpr int32_t kCharacterBlockWidth = 72;
constexpr int32_t kCharacterBlockHeight = 128;
constexpr int32_t kOpacityPerTranslucency = 30;
constexpr int32_t kFullOpacity = 255;
constexpr int64_t kFarAway = 1 << 24;  // pixels: positions beyond lie off every board

uint8_t FoldAscii(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

}  // namespace

// Steps by whole characters, since the second byte of a Shift-JIS pair can have the value of an
// ASCII letter: folding 0x61 to 0x41 there would make two different characters equal.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    const size_t length = CharLength(a, i);
    if (length == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (FoldAscii(static_cast<uint8_t>(a[i])) != FoldAscii(static_cast<uint8_t>(b[i]))) {
      return false;
    }
    i += length;
  }
  return true;
}

void TKivCharSetGraphic::Clear() {
  entries_.clear();
  Transparent = 0;
  Translucency = 0;
  Gray = 0;
}

void TKivCharSetGraphic::BeginUse() {
  for (TEntry& entry : entries_) entry.InUse = false;
}

int32_t TKivCharSetGraphic::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (SameNameIgnoringCase(entries_[i].Name, name)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t TKivCharSetGraphic::Require(const std::string& name) {
  const int32_t found = IndexOf(name);
  if (found != -1) {
    entries_[found].InUse = true;
    return found;
  }
  TEntry entry;
  entry.Name = name;
  entry.InUse = true;
  // Held by pointer, so the sheet keeps its address when the vector grows or closes a gap; the
  // address ends with the entry.
  entry.Sheet = std::make_unique<TVellumSheet>();
  entry.Sheet->SetSize(SheetWidth, SheetHeight);
  entries_.push_back(std::move(entry));
  const int32_t index = Count() - 1;
  // Loads after the push_back: if this raises, the entry is already in the vector and the next
  // request finds it.
  LoadResourceSheet(*entries_.back().Sheet, name, "CharSet");
  return index;
}

// Erasing moves the next entry into place i, so i advances past used entries alone. With 22
// entries, all unused, three go and the loop stops at 19.
void TKivCharSetGraphic::EndUse() {
  size_t i = 0;
  while (i + 1 < entries_.size()) {
    if (entries_[i].InUse) {
      ++i;
    } else if (entries_.size() < EvictionThreshold) {
      break;
    } else {
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

TVellumSheet* TKivCharSetGraphic::GetSheet(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return entries_[index].Sheet.get();
}

void TKivCharSetGraphic::DrawCharacter(TVellumBoard& board, int32_t x, int32_t y,
                                       int32_t sheetIndex, int32_t character, int32_t direction,
                                       int32_t pattern, int32_t bushMode) {
  TVellumSheet* sheet = GetSheet(sheetIndex);
  if (sheet == nullptr || bushMode < 0 || bushMode > 3) return;
  if (std::abs(int64_t{x}) > kFarAway || std::abs(int64_t{y}) > kFarAway) return;
  if (pattern == 3) pattern = 1;  // a walking cycle 0, 1, 2, 3 shows 0, 1, 2, 1
  // Wide arithmetic: data outside the layout names cells off the sheet, which show nothing.
  const int64_t wideLeft =
      int64_t{character % 4} * kCharacterBlockWidth + int64_t{pattern} * CellWidth;
  // Character 5, direction 2, pattern 1 gives left 72 + 24 = 96 and top 128 + 64 = 192.
  const int64_t wideTop = int64_t{character / 4} * kCharacterBlockHeight +
                          (direction >= 1 && direction <= 3 ? CellHeight * direction : 0);
  if (wideLeft <= -CellWidth || wideLeft >= sheet->Width() || wideTop <= -CellHeight ||
      wideTop >= sheet->Height()) {
    return;
  }
  const auto left = static_cast<int32_t>(wideLeft);
  const auto top = static_cast<int32_t>(wideTop);
  sheet->Transparent = Transparent != 0;
  sheet->Control.SetTone(100, 100, 100, Gray != 0 ? 0 : 100, true);

  // Level 3 gives 165 and a bush half of 82; level 9 would give -15 and becomes 0.
  const int64_t level = int64_t{kFullOpacity} - int64_t{kOpacityPerTranslucency} * Translucency;
  const int32_t full = static_cast<int32_t>(level < 0              ? 0
                                            : level > kFullOpacity ? kFullOpacity
                                                                   : level);
  const int32_t half = full / 2;
  const int32_t cellLeft = x - CellWidth / 2;
  const int32_t cellTop = y - CellHeight;
  // Rows from this one down are the part hidden in the bush.
  int32_t split = CellHeight;
  if (bushMode == 1) split = 21;
  if (bushMode == 2) split = 16;
  if (bushMode == 3) split = 0;
  if (split > 0) {
    sheet->Opacity = full;
    board.Draw(cellLeft, cellTop, RectOfSize(left, top, CellWidth, split), *sheet);
  }
  if (split < CellHeight) {
    sheet->Opacity = half;
    // Target and source both move down by the split, so the two parts join without a gap.
    board.Draw(cellLeft, cellTop + split,
               RectOfSize(left, top + split, CellWidth, CellHeight - split), *sheet);
  }
}

}  // namespace tessel
