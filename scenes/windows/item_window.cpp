#include "scenes/windows/item_window.h"

#include "database/battle_settings.h"
#include "database/database.h"
#include "database/item.h"
#include "media/display/draw.h"
#include "platform/text/format.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/system.h"

namespace tessel {
namespace {

// The menu's list fills the screen below the help line.
constexpr TRect kMenuListRect{0, 32, 320, 240};

// Battle list boxes: above the status box in layout 2, else at the bottom; the small
// window setting makes the box shorter and lower.
constexpr int32_t kBattleLayoutWide = 2;
constexpr int32_t kBattleListTopWide = 64;
constexpr int32_t kBattleListTop = 160;
constexpr int32_t kSmallListShift = 12;
constexpr int32_t kBattleListHeight = 80;
constexpr int32_t kSmallListHeight = 68;

}  // namespace

TRect TKivItemWindow::BattleListRect() {
  const int32_t top =
      DbBattle->BattleLayout == kBattleLayoutWide ? kBattleListTopWide : kBattleListTop;
  if (DbBattle->SmallWindows != 0)
    return TRect{0, top + kSmallListShift, kScreenWidth, top + kSmallListShift + kSmallListHeight};
  return TRect{0, top, kScreenWidth, top + kBattleListHeight};
}

void TKivItemWindow::OpenItems(int32_t heroId) {
  HeroId = heroId;
  Columns = 2;
  HelpWindow.Open(TKivHelpWindow::kTopRect, false);
  int32_t count = 0;
  if (GameSystem->SceneCode == scnMenu) {
    Open(kMenuListRect, false);
    count = GamePartyInfo->ItemKindCount;
  } else {
    Open(BattleListRect(), false);
    count = GameHeroes->Get(HeroId).BattleItemKinds();
  }
  ItemCount = ListCount = count;
  SetActive(true);
  Refresh();
  UpdateHelp();
}

int32_t TKivItemWindow::SelectedItem() const {
  // Both lists answer 0 outside their entries, so an empty list selects nothing.
  if (HeroId > 0) return GameHeroes->Get(HeroId).BattleItemId(Index);
  return GamePartyInfo->ItemIdAt(Index);
}

bool TKivItemWindow::IsValidIndex(int32_t itemId) const {
  return itemId > 0 && Index < ListCount;
}

void TKivItemWindow::UpdateHelp() {
  const int32_t itemId = Index < ItemCount ? SelectedItem() : 0;
  HelpWindow.SetText(itemId > 0 ? DbItem->Get(itemId).Description : std::string());
}

void TKivItemWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  if (index >= ListCount) return;
  int32_t itemId = 0, count = 0;
  bool usable = false;
  if (HeroId == 0) {
    itemId = GamePartyInfo->ItemIdAt(index);
    count = GamePartyInfo->ItemCountAt(index);
    usable = GamePartyInfo->CanUseItem(itemId);
  } else {
    const TKivgPlayerItem& hero = GameHeroes->Get(HeroId);
    itemId = hero.BattleItemId(index);
    count = hero.BattleItemCount(index);
    usable = hero.CanUseItem(itemId);
  }
  // The list may have shrunk since it was opened (an item used up).
  if (itemId == 0) return;
  const int32_t color = usable ? kNormalColor : kDisabledColor;
  DrawText(x, y, DbItem->Get(itemId).Name, color, false);
  DrawText(x + kCountX, y, FormatText(": %2d", count), color, false);
}

void TKivItemWindow::Close() {
  HelpWindow.Close();
  TKivWindow::Close();
}

void TKivItemWindow::Update() {
  TKivWindow::Update();
  if (IsOpen()) UpdateHelp();
}

void TKivItemWindow::Draw() {
  TKivWindow::Draw();
  HelpWindow.Draw();
}

}  // namespace tessel
