/*
 * Lists the stored teleport targets by map name, leaving out the first entry.
 */
#include "scenes/menu/teleport_window.h"

#include <algorithm>

#include "database/map_tree.h"
#include "state/teleport.h"

namespace tessel {
namespace {

constexpr TRect kListRect{0, 160, 320, 240};

}  // namespace

void TKivTeleportWindow::OpenList() {
  Columns = 2;
  Open(kListRect, false);
  // The clamp matters when nothing is stored: 0 entries would give -1 rows. Five entries give 4.
  ItemCount = std::max(0, GameTeleports->Count() - 1);
  SetActive(true);
  Refresh();
}

void TKivTeleportWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  const int32_t mapId = GameTeleports->GetAt(index + 1).TeleportMap;
  DrawText(x, y, MapTree->Get(mapId).Name, kNormalColor, false);
}

}  // namespace tessel
