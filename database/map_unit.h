#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "database/dungeon_generator.h"
#include "database/field_table.h"
#include "database/map_event.h"
#include "database/map_graphics.h"
#include "database/map_layer.h"
#include "platform/stream.h"

namespace tessel {

class TKivMapTree;

// The header string every map file starts with.
inline constexpr const char* kMapUnitHeader = "KivMapUnit";
// The error of a file whose header is not the map header.
inline constexpr const char* SNotMapUnitFile = "The file is not a map file of this system.";
// The error of a map whose width or height lies outside 1 to kMaxMapSize; %s is the file,
// then the width and the height.
inline constexpr const char* SBadMapSize = "The map file %s has an invalid size (%d x %d).";
// The folder of the system's temporary folder that holds temporary copies of maps.
inline constexpr const char* kTempMapFolder = "TSL_TEMP";

// The file name of map `mapId`: "Map%.4d.kmu".
std::string MapFileName(int32_t mapId);

// How a map wraps at its edges.
enum TKivScrollType : uint8_t {
  stNone = 0,
  stLoopVertical = 1,
  stLoopHorizontal = 2,
  stLoopBoth = 3,
};

// A record that lives in a file of its own: a map file of the game folder, by map id.
class TKivBaseMapUnit : public TCatalogItem {
 public:
  using TCatalogItem::TCatalogItem;

  // Loads "Map%.4d.kmu" of the game folder (its name matched without regard to case)
  // through LoadFromFile, then takes `mapId` as the item id.
  void LoadMap(int32_t mapId);
  // Clear, then the header and the record from the file. A missing file raises
  // EFOpenError; a wrong header EReadError SNotMapUnitFile.
  virtual void LoadFromFile(const std::string& fileName);
  // Writes the header and the record into a new file.
  virtual void SaveToFile(const std::string& fileName);
  // Deletes map `mapId`'s temporary copy (the map file in kTempMapFolder of the temporary
  // folder), ignoring failure, then takes `mapId` as the item id.
  void DeleteTempCopy(int32_t mapId);

 protected:
  // The file being loaded, for messages; empty when loading from a bare stream.
  std::string LoadingFileName;
};

// A map: its tileset, size, scroll type, panorama, dungeon generator settings, two tile
// layers and events, with the tileset picture and the character sheet cache that draw it.
// Not copyable: the layers point back at it.
class TKivMap : public TRecord<TKivMap, TKivBaseMapUnit> {
 public:
  // A map without graphics (tools, tests): block links read their defaults, no tileset is
  // bound and no sheet is loaded.
  explicit TKivMap(int32_t id);
  // A map that owns the media layer's tileset graphic and character sheet cache.
  TKivMap(int32_t id, std::unique_ptr<TKivChipSetGraphicBase> chipSetGraphic,
          std::unique_ptr<TKivCharSetGraphicBase> charSetGraphic);
  TKivMap(const TKivMap&) = delete;
  TKivMap& operator=(const TKivMap&) = delete;

  static const TFieldTable<TKivMap>& Table();
  // The reset values; both layers 20 × 15 of their fill tile, no events. The generator
  // tile table and the two stored generator blocks are kept.
  void Clear() override;
  // The record, then a size check (EReadError SBadMapSize) and the scroll type applied
  // to the layers.
  void LoadFromStream(TStream& stream) override;
  // The base load; then binds the tileset (DbChipSet.Get raises for a missing one) to the
  // tileset graphic and preloads the event sheets. A picture that fails to load raises.
  void LoadFromFile(const std::string& fileName) override;
  // Raises the save counter, then the base save.
  void SaveToFile(const std::string& fileName) override;

  // Stores the scroll type and sets the layers' loops from it.
  void SetScrollType(int32_t type);
  bool LoopsHorizontally() const {
    return ScrollType == stLoopHorizontal || ScrollType == stLoopBoth;
  }
  bool LoopsVertically() const { return ScrollType == stLoopVertical || ScrollType == stLoopBoth; }
  // Generator tile table entry 0 to 17; 0 outside.
  int32_t GetGeneratorTile(int32_t index) const;
  // The generator settings of this map.
  TKivGeneratorSettings GeneratorSettings() const;
  // Builds both layers as a random dungeon, the way entering a generated map does: the
  // upper layer (pass 1, no arrival, table entries 0, 2 and 6 to 17), then the lower layer
  // (pass 0, the party's arrival at (startX, startY), entries 0 to 5), anchored on the
  // events and on the vehicles that `mapTree` starts on this map.
  void GenerateLayers(int32_t startX, int32_t startY, const TKivMapTree& mapTree);
  // Marks the sheet cache, requires the sheet of every page of every event, trims the
  // cache (also when a sheet fails to load, which raises).
  void PreloadCharSets();

  TKivChipSetGraphicBase* ChipSetGraphic() const { return chipSetGraphic_.get(); }
  TKivCharSetGraphicBase* CharSetGraphic() const { return charSetGraphic_.get(); }

  int32_t ChipSetId;
  int32_t Width;  // cells, 1 to kMaxMapSize in a loaded map
  int32_t Height;
  uint8_t ScrollType;  // TKivScrollType
  uint8_t PanoramaEnabled;
  std::string PanoramaName;
  uint8_t PanoramaLoopX;
  uint8_t PanoramaLoopY;
  uint8_t PanoramaAutoScrollX;
  int32_t PanoramaSpeedX;
  uint8_t PanoramaAutoScrollY;
  int32_t PanoramaSpeedY;
  TKivMapLayer LowerLayer{0};
  TKivMapLayer UpperLayer{kEmptyUpperTile};
  TKivEvent Events;
  int32_t SaveCounter;  // raised by every save; save files compare it
  uint8_t GeneratorEnabled;
  int32_t GeneratorMode;  // TKivGeneratorMode
  // Stored with the map and not interpreted.
  uint8_t GeneratorOption;
  std::array<int32_t, 5> GeneratorValues;
  int32_t PassageWidth;
  int32_t RoomWidth;
  int32_t RoomHeight;  // a file without it reads 2
  uint8_t ClosedEdges;
  uint8_t TallWalls;
  uint8_t FloorAEnabled;
  uint8_t FloorBEnabled;
  uint8_t Block2Enabled;
  uint8_t Block3Enabled;
  // Kept through Clear: a file without them leaves the previous map's.
  TKivGeneratorTiles GeneratorTiles{};
  std::array<uint8_t, 36> GeneratorStored1{};
  std::array<uint8_t, 36> GeneratorStored2{};

 private:
  // Raises EReadError SBadMapSize unless 1 <= Width, Height <= kMaxMapSize.
  void CheckSize() const;

  std::unique_ptr<TKivChipSetGraphicBase> chipSetGraphic_;
  std::unique_ptr<TKivCharSetGraphicBase> charSetGraphic_;
};

// The map unit of the running game; set by its owner while it exists.
extern TKivMap* MapUnit;

}  // namespace tessel
