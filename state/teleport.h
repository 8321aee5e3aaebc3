#pragma once

#include <cstdint>

#include "database/catalog.h"
#include "database/field_table.h"

namespace tessel {

// A place teleport skills and items send the party to; its id is the destination's map
// id, 0 for the escape point that escape skills and items use.
class TKivgTeleportItem : public TRecord<TKivgTeleportItem> {
 public:
  explicit TKivgTeleportItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivgTeleportItem>& Table();

  // The map the party lands on: TeleportMap, or the parent map when the map tree makes
  // TeleportMap an area.
  int32_t TargetMapId() const;
  // Sends the party here, facing down, and turns the switch on when the entry says so. No
  // screen transition: the caller fades.
  void Travel();

  int32_t TeleportMap;
  int32_t TeleportX;
  int32_t TeleportY;
  uint8_t TeleportSetsSwitch;
  int32_t TeleportSwitch;
};

// The teleport destinations in ascending map id order after the escape point, which is
// always entry 0. Saved as a catalog.
class TKivgTeleport : public TTypedCatalog<TKivgTeleportItem> {
 public:
  // Holds the escape point only. Becomes GameTeleports when there is none.
  TKivgTeleport();
  ~TKivgTeleport() override;

  // Only the escape point, cleared.
  void Reset();
  // Reads the catalog; entries with negative ids are dropped, and an escape point is made
  // when the file has none.
  void LoadFromStream(TStream& stream) override;

  TKivgTeleportItem& EscapePoint();
  // The entry at 0-based list position `index`; a missing one is an assertion failure.
  TKivgTeleportItem& GetAt(int32_t index);
  // The entry with `id`; a missing one is an assertion failure.
  TKivgTeleportItem& Get(int32_t id);
  // Finds or makes the destination of map `mapId` (1 or more; the escape point is never
  // touched) and sets its fields.
  void SetDestination(int32_t mapId, int32_t x, int32_t y, bool setsSwitch, int32_t switchId);
  // Takes the destination of map `mapId` out; other ids stay. Never the escape point.
  void Remove(int32_t mapId);
};

// The one teleport list, while it exists.
extern TKivgTeleport* GameTeleports;

}  // namespace tessel
