/*
 * Reads the game's map tree into nodes, display order, active node and start positions. The field
 * tables pair chunk numbers with the members they fill. LoadFromGameFolder first removes leftover
 * temporary maps of the nodes already held, then takes the file into memory and hands it to
 * LoadTreeFromStream. That method reads the parts in a fixed order, because the display order is
 * checked against the nodes read before it.
 */
#include "database/map_tree.h"

#include "database/map_unit.h"
#include "database/record_stream.h"
#include "database/resource_lookup.h"
#include "platform/file_lookup.h"

namespace tessel {

TKivMapTree* MapTree = nullptr;

const TFieldTable<TKivEncountItem>& TKivEncountItem::Table() {
  using T = TKivEncountItem;
  static const TFieldTable<T> table{
      // Left out when it equals its reset value, so that a saved 0 reads back as 0; a
      // record without the chunk reads 1.
      FInt(1, "TroopId", &T::TroopId, 1),
  };
  return table;
}

// TempCopy has no entry, so it stays out of the file and changes only when code sets it.
const TFieldTable<TKivMapTreeItem>& TKivMapTreeItem::Table() {
  using T = TKivMapTreeItem;
  using V = TCatalogVarData;
  // The editor's fields and the area are kept through Clear: they are declared without a
  // reset.
  static const TFieldTable<T> table{
      FCustom<T>(0x01, "Name", [](T& r, V& v, bool) { v.SetString(r.Name, true); }),
      FCustom<T>(0x02, "ParentId", [](T& r, V& v, bool) { v.SetInteger(r.ParentId, 0); }),
      FCustom<T>(0x03, "Depth", [](T& r, V& v, bool) { v.SetInteger(r.Depth, 0); }),
      FCustom<T>(0x04, "NodeKind", [](T& r, V& v, bool) { v.SetFixed(&r.NodeKind, 1); }),
      FCustom<T>(0x05, "EditorScrollX", [](T& r, V& v, bool) { v.SetInteger(r.EditorScrollX, 0); }),
      FCustom<T>(0x06, "EditorScrollY", [](T& r, V& v, bool) { v.SetInteger(r.EditorScrollY, 0); }),
      FCustom<T>(0x07, "Expanded", [](T& r, V& v, bool) { v.SetByte(r.Expanded, 0); }),
      FFixed<T, uint8_t>(0x0B, "MusicMode", &T::MusicMode),
      FNested(0x0C, "Music", &T::Music),
      FFixed<T, uint8_t>(0x15, "BackdropMode", &T::BackdropMode),
      FString(0x16, "BackdropName", &T::BackdropName),
      FFixed<T, uint8_t>(0x1F, "TeleportPermission", &T::TeleportPermission),
      FFixed<T, uint8_t>(0x20, "EscapePermission", &T::EscapePermission),
      FFixed<T, uint8_t>(0x21, "SavePermission", &T::SavePermission),
      FNested(0x29, "Encounters", &T::Encounters),
      FInt(0x2C, "EncounterSteps", &T::EncounterSteps, 25),
      // Four signed 32-bit coordinates, little-endian like the rest of the file.
      FCustom<T>(0x33, "Area", [](T& r, V& v, bool) { v.SetFixed(&r.Area, sizeof(TKivAreaRect)); }),
  };
  return table;
}

// The chunk numbers run in steps of ten per kind: the map id is at 1 + 10 × kind, with X and Y in
// the two after it. The ship, kind 2, thus has 21 (0x15), 22 and 23.
const TFieldTable<TKivMapStartPosition>& TKivMapStartPosition::Table() {
  using T = TKivMapStartPosition;
  static const TFieldTable<T> table{
      FInt(0x01, "PartyMapId", &T::PartyMapId, 0), FInt(0x02, "PartyX", &T::PartyX, 0),
      FInt(0x03, "PartyY", &T::PartyY, 0),         FInt(0x0B, "BoatMapId", &T::BoatMapId, 0),
      FInt(0x0C, "BoatX", &T::BoatX, 0),           FInt(0x0D, "BoatY", &T::BoatY, 0),
      FInt(0x15, "ShipMapId", &T::ShipMapId, 0),   FInt(0x16, "ShipX", &T::ShipX, 0),
      FInt(0x17, "ShipY", &T::ShipY, 0),           FInt(0x1F, "AirshipMapId", &T::AirshipMapId, 0),
      FInt(0x20, "AirshipX", &T::AirshipX, 0),     FInt(0x21, "AirshipY", &T::AirshipY, 0),
  };
  return table;
}

// The 0 for an unknown kind reads as "no start position". Test the map id before using GetX or
// GetY, whose 0 is also a real coordinate.
int32_t TKivMapStartPosition::GetMapId(int32_t kind) const {
  switch (kind) {
    case skParty:
      return PartyMapId;
    case skBoat:
      return BoatMapId;
    case skShip:
      return ShipMapId;
    case skAirship:
      return AirshipMapId;
    default:
      return 0;
  }
}

int32_t TKivMapStartPosition::GetX(int32_t kind) const {
  switch (kind) {
    case skParty:
      return PartyX;
    case skBoat:
      return BoatX;
    case skShip:
      return ShipX;
    case skAirship:
      return AirshipX;
    default:
      return 0;
  }
}

int32_t TKivMapStartPosition::GetY(int32_t kind) const {
  switch (kind) {
    case skParty:
      return PartyY;
    case skBoat:
      return BoatY;
    case skShip:
      return ShipY;
    case skAirship:
      return AirshipY;
    default:
      return 0;
  }
}

void TKivMapTree::LoadFromGameFolder() {
  // A map changed during the last run may have left a temporary copy behind.
  {
    // A throwaway unit, because DeleteTempCopy also changes the id of the object it is called on;
    // the running MapUnit keeps its own.
    TKivMap unit(0);
    for (const auto& item : Items) {
      unit.DeleteTempCopy(item->Id);
      static_cast<TKivMapTreeItem&>(*item).TempCopy = 0;
    }
  }
  // Through memory: the loader's length checks and seeks are then pointer arithmetic.
  TMemoryStream file;
  file.LoadFromFile(GameDataFile(kMapTreeFileName));
  LoadTreeFromStream(file);
}

void TKivMapTree::LoadTreeFromStream(TStream& stream) {
  TLoadScope scope(stream);
  // Checked before anything is stored, so a stream with another header leaves the nodes, order and
  // start positions as they were.
  if (ReadVarString(stream) != kMapTreeHeader) throw EReadError(SNotMapTreeFile);
  TCatalog::LoadFromStream(stream);
  DisplayOrder.clear();
  const int32_t count = ReadVarLength(stream);
  DisplayOrder.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = ReadVarInt(stream);
    // Called only for its exception: an id without a node raises here, before it enters
    // DisplayOrder. This works only after the nodes are loaded.
    Get(id);
    DisplayOrder.push_back(id);
  }
  // Stored as read, without the lookup that the display order ids get, so it need not name a node.
  ActiveNodeId = ReadVarInt(stream);
  StartPosition.LoadFromStream(stream);
}

}  // namespace tessel
