#pragma once

#include <cstdint>
#include <string>

#include "scenes/windows/window.h"

namespace tessel {

// The name entry grid: two pages of 9 rows by 10 columns, page p, row r, column c at index
// p x 90 + r x 10 + c. Each entry is two bytes of a name (a double-byte character or a "$"
// glyph pair), a control label starting with "<", or empty (no entry there).
inline constexpr int32_t kNamePages = 2;
inline constexpr int32_t kNameRows = 9;
inline constexpr int32_t kNameColumns = 10;
// The page switch and done labels on row 8 of either page.
inline constexpr int32_t kNameLabelRow = 8;
inline constexpr int32_t kNamePageColumn = 6;
inline constexpr int32_t kNameDoneColumn = 8;
// A name holds six two-byte cells.
inline constexpr int32_t kNameCells = 6;
inline constexpr int32_t kNameCellBytes = 2;
inline constexpr size_t kNameMaxBytes = kNameCells * kNameCellBytes;

// The entry at (page, column, row); empty for no entry and for any place outside the grid.
const std::string& NameGridEntry(int32_t page, int32_t column, int32_t row);

// The name being built, two bytes a cell, with the cursor box behind its last cell.
class TKivNameViewWindow : public TKivWindow {
 public:
  // Opens at (96, 40), 192 x 32 at once with the cursor shown, and an empty name.
  void OpenView();
  // Takes `name`, cut before the first of its first six cells that is neither a
  // double-byte character nor a "$" glyph pair; moves the cursor behind it and redraws.
  void SetName(const std::string& name);
  void Refresh() override;

  std::string EnteredName;
};

// The character grid with its cursor on one place; the cursor wraps around the rows and
// columns and steps over the places that have no entry.
class TKivNameInputWindow : public TKivWindow {
 public:
  // Opens at (32, 72), 256 x 160 at once, active, on place (0, 0) of page 0.
  void OpenGrid();
  // Moves the cursor to (column, row): 36 pixels wide on a label, else 12.
  void SetCell(int32_t column, int32_t row);
  // Shows page `page` (0 or 1).
  void SetPage(int32_t page);
  // The entry under the cursor.
  const std::string& CurrentEntry() const;
  void Refresh() override;
  void Update() override;

  int32_t GridColumn = 0;
  int32_t GridRow = 0;
  int32_t GridPage = 0;
};

}  // namespace tessel
