#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "database/field_table.h"
#include "state/map/event.h"

namespace tessel {

class TKivChipSetItem;
class TKivChipSetGraphic;
class TKivCharSetGraphic;
class TKivgCharacter;

// The view is 20 by 15 tiles; scroll positions count 1/256 tile.
inline constexpr int32_t kViewTilesX = 20;
inline constexpr int32_t kViewTilesY = 15;
inline constexpr int32_t kViewWidthSteps = kViewTilesX * 256;
inline constexpr int32_t kViewHeightSteps = kViewTilesY * 256;
// Where the party stands on the screen after entering a map: tile 9, 7, in 1/256 tile.
inline constexpr int32_t kPartyViewOffsetX = 2304;
inline constexpr int32_t kPartyViewOffsetY = 1792;
// Entries of a tile substitution table: the plain lower chips and the upper chips.
inline constexpr int32_t kSubstEntries = 144;

using TKivSubstTable = std::array<uint8_t, kSubstEntries>;

// The run-time state of the current map: the view's scroll position, the overrides that
// event commands set (encounter steps, tileset, panorama), the tile-swap tables and the
// map's event characters. The map data itself is the map unit's (MapUnit).
class TKivgMap : public TRecord<TKivgMap, TCatalogBaseItem> {
 public:
  TKivgMap();
  TKivgMap(const TKivgMap&) = delete;
  TKivgMap& operator=(const TKivgMap&) = delete;

  static const TFieldTable<TKivgMap>& Table();
  // Every field to its reset value; the event list is left to EnterMap.
  void Clear() override;
  // The record load; a saved tileset override is bound again.
  void LoadFromStream(TStream& stream) override;

  // Loads the map the party stands on: map file, random dungeon, view, panorama, tileset,
  // events. `loading` is the party's load from a save: the party keeps its saved screen
  // offsets and its graphic (the leader is not read yet; the party refreshes it later).
  void EnterMap(bool reset, bool loading = false);

  // --- View
  // Set the view with wrapping (looping axis) or clamping.
  void SetScrollX(int32_t value);
  void SetScrollY(int32_t value);
  // Move the view by `amount` (1/256 tile) and tell the panorama, the pictures and the
  // screen effects; true when the position changed.
  bool ScrollDown(int32_t amount);
  bool ScrollLeft(int32_t amount);
  bool ScrollRight(int32_t amount);
  bool ScrollUp(int32_t amount);

  // --- Overrides
  int32_t EncounterRate() const;
  void SetEncounterRate(int32_t value) { EncounterOverride = value; }
  int32_t ChipSetId() const;
  // Stores the override and binds that tileset to the tileset graphic.
  void SetChipSet(int32_t id);
  bool UsesPanorama() const;
  std::string GetPanoramaName() const;
  // Stores it, hands every panorama value to the panorama and reloads its picture when
  // the name changed.
  void SetPanoramaName(const std::string& name);
  uint8_t GetPanoramaLoopX() const;
  uint8_t GetPanoramaLoopY() const;
  uint8_t GetPanoramaAutoX() const;
  int32_t GetPanoramaSpeedX() const;
  uint8_t GetPanoramaAutoY() const;
  int32_t GetPanoramaSpeedY() const;
  void SetPanoramaLoopX(uint8_t value) { PanoramaLoopX = value; }
  void SetPanoramaLoopY(uint8_t value) { PanoramaLoopY = value; }
  void SetPanoramaAutoX(uint8_t value) { PanoramaAutoX = value; }
  void SetPanoramaSpeedX(int32_t value) { PanoramaSpeedX = value; }
  void SetPanoramaAutoY(uint8_t value) { PanoramaAutoY = value; }
  void SetPanoramaSpeedY(int32_t value) { PanoramaSpeedY = value; }

  // --- The map unit's graphics and shape (null or 0 without a map unit)
  TKivChipSetGraphic* GetChipSetGraphic() const;
  TKivCharSetGraphic* GetCharSetGraphic() const;
  bool LoopsHorizontally() const;
  bool LoopsVertically() const;
  int32_t GetWidth() const;
  int32_t GetHeight() const;

  // --- Tiles and passability
  // The tile id with substitution; -1 outside a non-looping map.
  int32_t LowerTileAt(int32_t x, int32_t y) const;
  int32_t UpperTileAt(int32_t x, int32_t y) const;
  // The tile swap: entries of layer 0 (lower) or 1 (upper) that hold `oldChip` get
  // `newChip`.
  void ReplaceTile(int32_t layer, int32_t oldChip, int32_t newChip);
  bool IsValidPos(int32_t x, int32_t y) const;
  int32_t WrapX(int32_t x) const;
  int32_t WrapY(int32_t y) const;
  // Passability of side `bit` (TKivPassSide) of tile (x, y) for event `eventId`.
  bool IsPassable(int32_t x, int32_t y, int32_t eventId, int32_t bit) const;
  // The tile 10000 + SpriteIndex of the last tile-graphic event on (x, y) other than
  // `exceptId`; 0 when none.
  int32_t TileEventAt(int32_t x, int32_t y, int32_t exceptId) const;
  // The id of the last event on (x, y); 0 when none.
  int32_t EventIdAt(int32_t x, int32_t y) const;

  // --- Characters: the events, the party, then the vehicles on the party's map
  int32_t CharacterCount() const;
  // Null outside 0 .. CharacterCount - 1.
  TKivgCharacter* CharacterAt(int32_t index) const;

  // Saved fields, in chunk order.
  int32_t ScrollX;
  int32_t ScrollY;
  int32_t EncounterOverride;
  int32_t ChipSetOverride;
  TKivgEvent Events;
  TKivSubstTable LowerSubst;
  TKivSubstTable UpperSubst;
  std::string PanoramaName;
  uint8_t PanoramaLoopX;
  uint8_t PanoramaLoopY;
  uint8_t PanoramaAutoX;
  int32_t PanoramaSpeedX;
  uint8_t PanoramaAutoY;
  int32_t PanoramaSpeedY;
  // Not saved: the current tileset record; null until a map is entered.
  const TKivChipSetItem* ChipSet = nullptr;

 private:
  bool PanoramaOverridden() const;
  // Hands the panorama values to the panorama; `reload` also reloads its picture.
  void PassPanorama(bool reload);
  // The vehicle of `kind` when it is on the party's map; null otherwise.
  static TKivgCharacter* VehicleOnPartyMap(int32_t kind);
};

// The identity substitution table: entry i holds i.
TKivSubstTable IdentitySubst();

// The map state of the running game; created with the save data.
extern TKivgMap* GameMap;

}  // namespace tessel
