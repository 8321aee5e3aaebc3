/*
 * Keeps the places the party can be sent to in one catalog keyed by map id, with id 0 held back as
 * the escape point. Reset and LoadFromStream both finish by finding or adding that entry, and
 * SetDestination and Remove leave it alone, so it stays first in the list. Travel acts on the
 * game-wide party, system state and map, skipping whichever of them is absent.
 */
#include "state/teleport.h"

#include <algorithm>

#include "database/map_tree.h"
#include "platform/exception.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/system.h"

namespace tessel {

TKivgTeleport* GameTeleports = nullptr;

namespace {

constexpr int32_t kEscapePointId = 0;
constexpr uint8_t kSwitchOn = 1;
// Where a missing entry is reported.
constexpr const char* kAssertUnit = "GS_Teleport";
constexpr int kGetAtLine = 169;
constexpr int kGetLine = 176;

}  // namespace

const TFieldTable<TKivgTeleportItem>& TKivgTeleportItem::Table() {
  using T = TKivgTeleportItem;
  static const TFieldTable<T> table{
      FInt(1, "TeleportMap", &T::TeleportMap, 0),
      FInt(2, "TeleportX", &T::TeleportX, 0),
      FInt(3, "TeleportY", &T::TeleportY, 0),
      FByte(4, "TeleportSetsSwitch", &T::TeleportSetsSwitch, 0),
      FInt(5, "TeleportSwitch", &T::TeleportSwitch, 0),
  };
  return table;
}

int32_t TKivgTeleportItem::TargetMapId() const {
  if (MapTree) {
    // If TeleportMap is 12 and the tree lists 12 as an area under map 5, the party lands on map 5.
    // An id the tree does not hold is returned as it stands.
    const TKivMapTreeItem* node = MapTree->Find(TeleportMap);
    if (node && node->IsArea()) return node->ParentId;
  }
  return TeleportMap;
}

void TKivgTeleportItem::Travel() {
  if (GameParty != nullptr) {
    GameParty->LeaveVehicle();
    GameParty->SetPosition(TargetMapId(), TeleportX, TeleportY);
    GameParty->Facing = drDown;
    GameParty->Direction = drDown;
  }
  // Comes before RefreshPages, so that event pages depending on this switch are picked by its new
  // value.
  if (TeleportSetsSwitch != 0 && GameSystem) GameSystem->SetSwitch(TeleportSwitch, kSwitchOn);
  if (GameMap != nullptr) GameMap->Events.RefreshPages();
}

TKivgTeleport::TKivgTeleport() {
  Reset();
  if (!GameTeleports) GameTeleports = this;
}

TKivgTeleport::~TKivgTeleport() {
  // A second list never took the pointer, so its end leaves the first one registered.
  if (GameTeleports == this) GameTeleports = nullptr;
}

void TKivgTeleport::Reset() {
  Clear();
  FindOrAdd(kEscapePointId);
}

void TKivgTeleport::LoadFromStream(TStream& stream) {
  try {
    TTypedCatalog::LoadFromStream(stream);
  } catch (...) {
    // A read that fails midway may leave some entries behind, so the list goes back to the lone
    // escape point before the error reaches the caller.
    Reset();
    throw;
  }
  // A map id below 0 names no map, and would sort before the escape point.
  std::erase_if(Items, [](const std::unique_ptr<TCatalogItem>& item) { return item->Id < 0; });
  FindOrAdd(kEscapePointId);
}

TKivgTeleportItem& TKivgTeleport::EscapePoint() {
  return *FindOrAdd(kEscapePointId);
}

TKivgTeleportItem& TKivgTeleport::GetAt(int32_t index) {
  TKivgTeleportItem* item = ItemAt(index);
  Assert(item != nullptr, kAssertUnit, kGetAtLine);
  return *item;
}

TKivgTeleportItem& TKivgTeleport::Get(int32_t id) {
  TKivgTeleportItem* item = Find(id);
  Assert(item != nullptr, kAssertUnit, kGetLine);
  return *item;
}

void TKivgTeleport::SetDestination(int32_t mapId, int32_t x, int32_t y, bool setsSwitch,
                                   int32_t switchId) {
  // Turns away negative ids as well as 0, as loading does.
  if (mapId <= kEscapePointId) return;
  TKivgTeleportItem& item = *FindOrAdd(mapId);
  item.TeleportMap = mapId;
  item.TeleportX = x;
  item.TeleportY = y;
  item.TeleportSetsSwitch = setsSwitch ? 1 : 0;
  item.TeleportSwitch = switchId;
}

void TKivgTeleport::Remove(int32_t mapId) {
  if (mapId == kEscapePointId) return;
  std::erase_if(Items,
                [mapId](const std::unique_ptr<TCatalogItem>& item) { return item->Id == mapId; });
}

}  // namespace tessel
