#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "database/catalog.h"
#include "database/field_table.h"

namespace tessel {

inline constexpr int32_t kLowerChipCount = 162;
inline constexpr int32_t kUpperChipCount = 144;

// Passage bits of a chip: the sides through which it may be passed, and the extras.
enum TChipPassage : uint8_t {
  cpDown = 0x01,
  cpLeft = 0x02,
  cpRight = 0x04,
  cpUp = 0x08,
  cpAllSides = 0x0F,
  cpOverCharacters = 0x10,  // drawn over the characters; on an upper chip the lower decides
  cpAutotileEdges = 0x20,   // on a lower chip: opens the autotile edge shapes
  cpCounter = 0x40,         // on an upper chip: the decision key reaches across it
};

// A tileset: the tile sheet of a map and, per chip, its terrain and passage flags.
class TKivChipSetItem : public TRecord<TKivChipSetItem> {
 public:
  explicit TKivChipSetItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivChipSetItem>& Table();

  // The record reset; every terrain 1, every flag passable, upper chip 0 also drawn over.
  void Clear() override;

  // Terrain id of lower chip 0 to 161; 0 outside.
  int32_t GetTerrain(int32_t chip) const;
  // Passage flags of lower chip 0 to 161; 0 outside.
  int32_t GetLowerFlags(int32_t chip) const;
  // Passage flags of upper chip 0 to 143; 0 outside.
  int32_t GetUpperFlags(int32_t chip) const;
  // The chip of a map tile id: water, animated and terrain autotiles give lower chips 0 to
  // 17, plain lower tiles 18 on, and ids from 10000 an upper chip 0 to 143.
  static int32_t TileToChipIndex(int32_t tileId);
  // The lookups above applied to TileToChipIndex of the tile id.
  int32_t TerrainOfTile(int32_t tileId) const { return GetTerrain(TileToChipIndex(tileId)); }
  int32_t LowerFlagsOfTile(int32_t tileId) const { return GetLowerFlags(TileToChipIndex(tileId)); }
  int32_t UpperFlagsOfTile(int32_t tileId) const { return GetUpperFlags(TileToChipIndex(tileId)); }

  // True when a table holds anything but its reset values (upper chip 0 is not compared);
  // a table at its reset values is not saved.
  bool TerrainChanged() const;
  bool LowerFlagsChanged() const;
  bool UpperFlagsChanged() const;

  std::string Name;
  // Tile sheet in folder "ChipSet".
  std::string SheetName;
  std::array<uint16_t, kLowerChipCount> Terrain;
  std::array<uint8_t, kLowerChipCount> LowerFlags;
  std::array<uint8_t, kUpperChipCount> UpperFlags;
  // 0: animated water shows frames 0, 1, 2, 1 in turn; non-zero: 0, 1, 2.
  int32_t WaterAnimation;
  // 0: the water frame changes every 24 time units; non-zero: every 12.
  int32_t AnimationSpeed;
};

// The tilesets; Get raises the tileset message.
class TKivChipSet : public TTypedCatalog<TKivChipSetItem> {
 public:
  TKivChipSet();
};

}  // namespace tessel
