/*
 * Shows and edits the game's switches and variables through three windows: a list of id ranges,
 * the entries of one range, and a signed number editor. Mode picks switches or variables and Group
 * picks the range, so both lists must be given matching values. The lists read names from the
 * database and current states from GameSystem. The editor changes only its own Value and never
 * writes a variable itself.
 */
#include "scenes/windows/debug_windows.h"

#include <algorithm>
#include <cstdlib>

#include "database/database.h"
#include "database/switch_variable.h"
#include "media/input/multi_input.h"
#include "platform/text/format.h"
#include "state/system.h"

namespace tessel {
namespace {

// The switch's state and the variable's value sit at these places of a row.
constexpr int32_t kSwitchStateLeft = 172;
constexpr int32_t kVariableValueLeft = 160;

constexpr TRect kEditorRect{120, 104, 230, 136};
// One sign followed by kDigits digits; an item's index is also its character's position in
// ValueText.
constexpr int32_t kEditorItems = 8;
constexpr int32_t kEditorColumnWidth = 12;
constexpr int32_t kEditorItemWidth = 6;
constexpr int32_t kSignItem = 0;
constexpr int32_t kDigits = 7;

bool Repeated(int32_t input) {
  return MainInput && (MainInput->Repeat & InputBit(input)) != 0;
}

// A missing catalog or unknown id gives an empty name, so the row still shows its number.
std::string EntryName(uint8_t mode, int32_t id) {
  if (mode == dmSwitches) {
    const TKivSwitchItem* item = DbSwitch ? DbSwitch->Find(id) : nullptr;
    return item ? item->Name : std::string();
  }
  const TKivVariableItem* item = DbVariable ? DbVariable->Find(id) : nullptr;
  return item ? item->Name : std::string();
}

}  // namespace

int32_t DebugEntryCount(uint8_t mode) {
  // The casts give both branches the common base type, which the conditional operator needs here.
  const TCatalog* catalog = mode == dmSwitches ? static_cast<const TCatalog*>(DbSwitch)
                                               : static_cast<const TCatalog*>(DbVariable);
  return catalog ? catalog->Count() : 0;
}

// --- Range list

void TKivDebugLeftWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  // The page's first id before the row's group; the \001 are narrow spaces.
  const int32_t first =
      Group / kDebugPageGroups * kDebugPageGroups * kDebugGroupSize + kDebugGroupSize * index;
  const char* format = Mode == dmSwitches ? "S\001[\001%.4d-%.4d\001]" : "V\001[\001%.4d-%.4d\001]";
  // `first` counts the ids before the row, and ids start at 1, so the first row of the first page
  // begins at 0001.
  DrawText(x, y, FormatText(format, first + 1, first + kDebugGroupSize), kNormalColor, false);
}

// --- Entry list

int32_t TKivDebugRightWindow::EntryId(int32_t row) const {
  return kDebugGroupSize * Group + row + 1;
}

void TKivDebugRightWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  const int32_t id = EntryId(index);
  // The last range may be only partly filled; its rows past the final id stay blank.
  if (id > DebugEntryCount(Mode)) return;
  DrawText(x, y, FormatText("%.4d:%s", id, EntryName(Mode, id).c_str()), kNormalColor, false);
  if (Mode == dmSwitches)
    DrawText(x + kSwitchStateLeft, y, GameSystem->GetSwitch(id) == 1 ? "[ ON ]" : "[\001OFF\001]",
             kNormalColor, false);
  else
    DrawText(x + kVariableValueLeft, y, FormatText("%8d", GameSystem->GetVariable(id)),
             kNormalColor, false);
}

// --- Value editor

void TKivDebugValueWindow::OpenEditor(int32_t value) {
  Columns = kEditorItems;
  Open(kEditorRect, false);
  ColumnWidth = kEditorColumnWidth;
  ItemWidth = kEditorItemWidth;
  ItemCount = kEditorItems;
  Value = std::clamp(value, -kMaxValue, kMaxValue);
  // The cursor starts on the ones digit.
  SetIndex(kEditorItems - 1);
  SetActive(true);
}

std::string TKivDebugValueWindow::ValueText() const {
  // The sign is written apart from the magnitude to keep every digit at a fixed place: -42 gives
  // "-0000042".
  return FormatText("%c%.7d", Value >= 0 ? '+' : '-', std::abs(Value));
}

void TKivDebugValueWindow::Update() {
  TKivWindow::Update();
  if (!IsOpen() || !Active) return;
  const bool down = Repeated(kInputDown), up = Repeated(kInputUp);
  if (!down && !up) return;
  GameSystem->PlaySound(GameSystem->GetCursorSound());
  // Up and down both flip the sign; zero stays zero and keeps its plus.
  if (Index == kSignItem) {
    Value = -Value;
    return;
  }
  // Each digit turns on its own: 9 up gives 0 without a carry.
  std::string text = ValueText();
  char& digit = text[std::clamp(Index, 1, kDigits)];
  const int32_t d = digit - '0';
  // Adding 9 modulo 10 steps down without going negative, so 0 becomes 9. Down wins when both keys
  // repeat.
  digit = static_cast<char>('0' + (down ? (d + 9) % 10 : (d + 1) % 10));
  const int32_t magnitude = std::atoi(text.c_str() + 1);
  // The digits turn the magnitude, so up on the ones digit of -95 gives -96. Turning -1 down gives
  // 0, which then shows a plus.
  Value = text[0] == '-' ? -magnitude : magnitude;
}

void TKivDebugValueWindow::Draw() {
  if (IsOpen()) {
    const std::string text = ValueText();
    for (int32_t i = 0; i < kEditorItems; ++i) {
      // Clears the cell first, or the new character would be drawn over the old one. The contents
      // are renewed before the base class draws the window.
      ContentsSheet.FillRect(GetContentsRect(i), 0);
      DrawText(ItemLeft + kEditorColumnWidth * i, ItemTop, text.substr(i, 1), kNormalColor, false);
      RedrawItem(i, i == Index);
    }
  }
  TKivWindow::Draw();
}

}  // namespace tessel
