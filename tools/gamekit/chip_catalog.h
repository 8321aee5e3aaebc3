#pragma once

#include <cstdint>

namespace tessel::gamekit {

// What the generated tile sheet holds where, as tile ids of the map layers. The sheet
// (art_chipset.cpp), the demo's tileset records and the demo's maps all name tiles
// through these.

// The three water kinds: lake water with sandy banks, pond water with grassy banks, and
// deep sea. A cell gets its shape when the layer is resolved.
enum TWaterKind : int32_t { wkLake = 0, wkPond = 1, wkDeep = 2 };
constexpr int32_t WaterTile(TWaterKind kind) {
  return kind * 1000;
}

// The three animated tiles: fountain water, embers, a glowing rune.
enum TAnimatedKind : int32_t { akFountain = 0, akEmbers = 1, akRune = 2 };
constexpr int32_t AnimatedTile(TAnimatedKind kind) {
  return 3000 + kind * 50;
}

// The twelve terrain autotiles (chips 6 to 17).
enum TTerrainKind : int32_t {
  tkPath,
  tkBeach,
  tkForest,
  tkHills,
  tkMeadow,
  tkRock,  // cave rock around the cave floor: the dungeon generator's base
  tkCobble,
  tkSnow,
  tkMarsh,
  tkCarpet,  // a rug over a wooden floor
  tkCloud,   // cloud banks over the open sky
  tkDarkGrass,
  kTerrainKinds,
};
constexpr int32_t TerrainTile(TTerrainKind kind) {
  return 4000 + kind * 50;
}

// Plain lower chips (tile 5000 + chip).
enum TLowerChip : int32_t {
  lcGrass,
  lcFlowers,
  lcDirt,
  lcWoodFloor,
  lcStoneFloor,
  lcRug,
  lcHouseWall,
  lcHouseWindow,
  lcRoof,
  lcRoofRidge,
  lcRoofEave,
  lcInnerWall,
  lcInnerWallBase,
  lcVoid,
  lcCaveFloor,
  lcCavePebbles,
  lcCaveMoss,
  lcCaveWall,
  lcCaveWallTop,
  lcBridge,
  lcCobble,
  lcSand,
  lcCaveMouth,
  lcSky,  // every pixel clear: the panorama shows through
  lcDoorway,
  kLowerChips,
};
constexpr int32_t LowerTile(TLowerChip chip) {
  return 5000 + chip;
}

// Upper chips (tile 10000 + chip); chip 0 shows nothing.
enum TUpperChip : int32_t {
  ucEmpty,
  ucTree,
  ucPine,
  ucBush,
  ucFenceH,
  ucFenceV,
  ucSign,
  ucBarrel,
  ucCrate,
  ucCounter,  // the decision key reaches across it
  ucBedHead,
  ucBedFoot,
  ucTable,
  ucChair,
  ucPot,
  ucShelf,
  ucFlowerBed,
  ucBoulder,
  ucStalagmite,
  ucStairsUp,
  ucWell,
  ucLamp,
  ucInnSignLeft,
  ucInnSignRight,
  ucShopSignLeft,
  ucShopSignRight,
  ucCrystal,
  ucMushrooms,
  ucTallTreeTop,  // drawn over the characters
  ucTallTreeTrunk,
  ucRocksTopLeft,  // three 2 x 2 blocks the dungeon generator scatters
  ucRocksTopRight,
  ucRocksBottomLeft,
  ucRocksBottomRight,
  ucCrystalsTopLeft,
  ucCrystalsTopRight,
  ucCrystalsBottomLeft,
  ucCrystalsBottomRight,
  ucPuddleTopLeft,
  ucPuddleTopRight,
  ucPuddleBottomLeft,
  ucPuddleBottomRight,
  ucGrassTuft,
  kUpperChips,
};
constexpr int32_t UpperTile(TUpperChip chip) {
  return 10000 + chip;
}

}  // namespace tessel::gamekit
