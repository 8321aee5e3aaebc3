#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/map_graphics.h"
#include "media/board.h"
#include "media/sheet.h"

namespace tessel {

// The character sheets of the current map, cached by file name (letter case ignored):
// each a 288 x 256 picture from folder "CharSet" with eight characters of four directions
// by three walking patterns in 24 x 32 cells. A map load marks the cache, requires the
// sheets of its event pages and trims the rest; sheets of earlier maps stay for reuse
// until 20 or more are cached.
class TKivCharSetGraphic : public TKivCharSetGraphicBase {
 public:
  static constexpr int32_t SheetWidth = 288;
  static constexpr int32_t SheetHeight = 256;
  static constexpr int32_t CellWidth = 24;
  static constexpr int32_t CellHeight = 32;
  // Unused sheets are evicted only while at least this many are cached.
  static constexpr size_t EvictionThreshold = 20;

  TKivCharSetGraphic() = default;
  TKivCharSetGraphic(const TKivCharSetGraphic&) = delete;
  TKivCharSetGraphic& operator=(const TKivCharSetGraphic&) = delete;

  // Frees every sheet and sets Transparent, Translucency and Gray to 0.
  void Clear();
  // Marks every cached sheet as unused.
  void BeginUse() override;
  // Index of the sheet named `name`, marked as used; a name not cached yet is appended
  // and its picture loaded. A load failure raises, and the name stays cached with a blank
  // sheet so that later requests return it without retrying.
  int32_t Require(const std::string& name) override;
  // Evicts unused sheets from the front while 20 or more are cached; the last entry is
  // never examined.
  void EndUse() override;
  // Index of a cached name, -1 when missing.
  int32_t IndexOf(const std::string& name) const;
  // The sheet at an index; null outside 0..Count-1.
  TVellumSheet* GetSheet(int32_t index);
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // Name and use mark of a cached entry (index within 0..Count-1).
  const std::string& NameAt(int32_t index) const { return entries_.at(index).Name; }
  bool InUse(int32_t index) const { return entries_.at(index).InUse; }

  // Draws one cell of sheet `sheetIndex` with (x, y) the point under the figure's feet:
  // character 0..7, direction 0..3 (other directions draw row 0), pattern 0..2 (3 draws as
  // 1), bush mode 0 whole, 1 and 2 the lowest 11 or 16 rows at half opacity, 3 all at half
  // opacity; other modes and an unknown sheet index draw nothing.
  void DrawCharacter(TVellumBoard& board, int32_t x, int32_t y, int32_t sheetIndex,
                     int32_t character, int32_t direction, int32_t pattern, int32_t bushMode);

  // Copied into the sheet's Transparent flag before every draw.
  uint8_t Transparent = 0;
  // Level n: opacity 255 - 30 x n, kept within 0..255.
  int32_t Translucency = 0;
  // Set: characters are drawn without colour.
  uint8_t Gray = 0;

 private:
  struct TEntry {
    std::string Name;
    std::unique_ptr<TVellumSheet> Sheet;
    bool InUse = false;
  };

  std::vector<TEntry> entries_;
};

// True when two Shift-JIS names are equal with ASCII letters compared without regard to
// case; bytes of double-byte characters compare exactly.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace tessel
