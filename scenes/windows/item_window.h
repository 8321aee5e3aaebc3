#pragma once

#include <cstdint>

#include "scenes/windows/help_window.h"
#include "scenes/windows/window.h"

namespace tessel {

// A two-column list of items with their counts and a help line above it: the party's item
// stock in the menu, or a hero's battle items in battle. Entries that cannot be used now
// are listed in colour 3.
class TKivItemWindow : public TKivWindow {
 public:
  // Column of the count after the item's name.
  static constexpr int32_t kCountX = 120;

  // Opens the help line and the list for the current scene (the menu's full screen, or the
  // battle's list box by the battle layout), active, cursor on the first entry. `heroId` 0
  // lists the party's stock, else that hero's battle items.
  void OpenItems(int32_t heroId);
  // The item id under the cursor; 0 on an empty list.
  int32_t SelectedItem() const;
  // `itemId` is an item and the cursor is on an entry of the list as it was opened.
  bool IsValidIndex(int32_t itemId) const;
  // The help line shows the description of the item under the cursor, else nothing.
  void UpdateHelp();

  // The entry's name and ": %2d" count, colour 0 when usable now, else 3.
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  void Close() override;
  // The base update, then the help line follows the cursor.
  void Update() override;
  void Draw() override;

  // Where a battle list (items or skills) opens: by the battle layout and the small
  // window setting.
  static TRect BattleListRect();

  // 0 the party's stock, else the hero whose battle items are listed.
  int32_t HeroId = 0;
  TKivHelpWindow HelpWindow;
  // Entries in the list when the window was opened.
  int32_t ListCount = 0;
};

}  // namespace tessel
