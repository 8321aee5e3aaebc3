/*
 * Resets, loads, saves and queries a tileset's per-chip terrain and passage flags. A map tile id
 * is first turned into a chip index, which the getters then use to read one of three fixed tables.
 * Saving leaves out a table that matches its reset values, so loading relies on Clear having
 * filled the tables before any chunk is read.
 */
#include "database/chipset.h"

#include <algorithm>

#include "database/messages.h"
#include "platform/rounding.h"

namespace tessel {

namespace {
// Files omit tables at their reset values, so changing these constants would change what already
// saved tilesets load as.
constexpr uint16_t kResetTerrain = 1;
constexpr uint8_t kResetUpperChip0 = cpAllSides | cpOverCharacters;

// Tile id ranges of the map layers.
constexpr int32_t kAnimatedTiles = 3000;
constexpr int32_t kTerrainTiles = 4000;
constexpr int32_t kLowerTiles = 5000;
constexpr int32_t kUpperTiles = 10000;
constexpr int32_t kWaterKindSize = 1000;
constexpr int32_t kAutotileKindSize = 50;
constexpr int32_t kFirstAnimatedChip = 3;
constexpr int32_t kFirstTerrainChip = 6;
constexpr int32_t kFirstLowerChip = 18;

// An index outside the table reads as 0, which for flags means no side is passable.
template <class A>
int32_t ChipAt(const A& table, int32_t chip) {
  if (chip < 0 || chip >= static_cast<int32_t>(table.size())) return 0;
  return table[static_cast<size_t>(chip)];
}

template <class A, class V>
bool AnyBut(const A& table, size_t from, V value) {
  return std::any_of(table.begin() + static_cast<std::ptrdiff_t>(from), table.end(),
                     [&](auto entry) { return entry != value; });
}
}  // namespace

const TFieldTable<TKivChipSetItem>& TKivChipSetItem::Table() {
  using T = TKivChipSetItem;
  // The three tables are written only when they differ from their reset values.
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FString(2, "SheetName", &T::SheetName),
      FCustom<T>(3, "Terrain",
                 [](T& r, TCatalogVarData& v, bool loading) {
                   // Loading must always describe the field: the table has just been reset, so the
                   // change test alone would be false and the chunk would be skipped.
                   if (loading || r.TerrainChanged())
                     v.SetFixed(r.Terrain.data(), sizeof(r.Terrain));
                 }),
      FCustom<T>(4, "LowerFlags",
                 [](T& r, TCatalogVarData& v, bool loading) {
                   if (loading || r.LowerFlagsChanged())
                     v.SetFixed(r.LowerFlags.data(), sizeof(r.LowerFlags));
                 }),
      FCustom<T>(5, "UpperFlags",
                 [](T& r, TCatalogVarData& v, bool loading) {
                   if (loading || r.UpperFlagsChanged())
                     v.SetFixed(r.UpperFlags.data(), sizeof(r.UpperFlags));
                 }),
      FInt(11, "WaterAnimation", &T::WaterAnimation, 0),
      FInt(12, "AnimationSpeed", &T::AnimationSpeed, 0),
  };
  return table;
}

void TKivChipSetItem::Clear() {
  TRecord::Clear();
  Terrain.fill(kResetTerrain);
  LowerFlags.fill(cpAllSides);
  UpperFlags.fill(cpAllSides);
  // Must follow the fill, which would overwrite it.
  UpperFlags[0] = kResetUpperChip0;
}

bool TKivChipSetItem::TerrainChanged() const {
  return AnyBut(Terrain, 0, kResetTerrain);
}
bool TKivChipSetItem::LowerFlagsChanged() const {
  return AnyBut(LowerFlags, 0, uint8_t{cpAllSides});
}
bool TKivChipSetItem::UpperFlagsChanged() const {
  return AnyBut(UpperFlags, 1, uint8_t{cpAllSides});
}

int32_t TKivChipSetItem::GetTerrain(int32_t chip) const {
  return ChipAt(Terrain, chip);
}
int32_t TKivChipSetItem::GetLowerFlags(int32_t chip) const {
  return ChipAt(LowerFlags, chip);
}
int32_t TKivChipSetItem::GetUpperFlags(int32_t chip) const {
  return ChipAt(UpperFlags, chip);
}

// The index does not tell the layer: tiles 0 and 10000 both give 0, so the caller picks the
// matching table. For example, 4075 gives 75 / 50 + 6 = 7, and 5010 gives 10 + 18 = 28.
int32_t TKivChipSetItem::TileToChipIndex(int32_t tileId) {
  if (tileId < kAnimatedTiles) return tileId / kWaterKindSize;
  if (tileId < kTerrainTiles)
    return (tileId - kAnimatedTiles) / kAutotileKindSize + kFirstAnimatedChip;
  if (tileId < kLowerTiles) return (tileId - kTerrainTiles) / kAutotileKindSize + kFirstTerrainChip;
  // Not clamped: 5144 gives 162, which the lower getters answer with 0.
  if (tileId < kUpperTiles) return tileId - kLowerTiles + kFirstLowerChip;
  return ClampInt(tileId - kUpperTiles, 0, kUpperChipCount - 1);
}

TKivChipSet::TKivChipSet() : TTypedCatalog(SChipSetMissing) {}

}  // namespace tessel
