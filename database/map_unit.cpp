/*
 * Loads, checks and saves map files and prepares what a loaded map needs. LoadMap finds the file
 * and calls the virtual LoadFromFile, which clears the record, checks the header and runs
 * LoadFromStream; there the field table fills the members and sizes the layers. TKivMap then looks
 * up the tileset and preloads the character sheets. The layers keep their own loop flags and
 * pointers into the map, so the constructor and SetScrollType must keep these in step with it.
 */
#include "database/map_unit.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "database/database.h"
#include "database/record_stream.h"
#include "database/resource_lookup.h"
#include "platform/file_lookup.h"
#include "platform/paths.h"

namespace tessel {

TKivMap* MapUnit = nullptr;

// The number is padded to at least four digits and never cut: 7 gives "Map0007.kmu" and 12345
// gives "Map12345.kmu". The longest int still fits the buffer.
std::string MapFileName(int32_t mapId) {
  char name[32];
  std::snprintf(name, sizeof name, "Map%.4d.kmu", static_cast<int>(mapId));
  return name;
}

// LoadFromFile is virtual, so for a TKivMap the tileset and sheets are done before the id changes.
// If any of that raises, SetId is not reached.
void TKivBaseMapUnit::LoadMap(int32_t mapId) {
  LoadFromFile(GameDataFile(MapFileName(mapId)));
  SetId(mapId);
}

void TKivBaseMapUnit::LoadFromFile(const std::string& fileName) {
  // Runs before the file is opened, so a missing file or a wrong header leaves a reset record and
  // not the previous map.
  Clear();
  // Through memory: the loader's length checks and seeks are then pointer arithmetic.
  TMemoryStream file;
  file.LoadFromFile(fileName);
  if (ReadVarString(file) != kMapUnitHeader) throw EReadError(SNotMapUnitFile);
  // Set only around the record load, where CheckSize reads it, and emptied on both ways out. A
  // later load from a bare stream would otherwise report this file's name.
  LoadingFileName = fileName;
  try {
    LoadFromStream(file);
  } catch (...) {
    LoadingFileName.clear();
    throw;
  }
  LoadingFileName.clear();
}

void TKivBaseMapUnit::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::Create);
  WriteVarString(file, kMapUnitHeader);
  SaveToStream(file);
}

// The error_code form of remove does not throw for file system errors, and a file that is not
// there is no error at all. Call it on a unit whose id may change.
void TKivBaseMapUnit::DeleteTempCopy(int32_t mapId) {
  std::error_code ignored;
  std::filesystem::remove(
      IncludeTrailingDelimiter(GetTempFolder() + kTempMapFolder) + MapFileName(mapId), ignored);
  SetId(mapId);
}

TKivMap::TKivMap(int32_t id) : TKivMap(id, nullptr, nullptr) {}

TKivMap::TKivMap(int32_t id, std::unique_ptr<TKivChipSetGraphicBase> chipSetGraphic,
                 std::unique_ptr<TKivCharSetGraphicBase> charSetGraphic)
    : TRecord(id),
      chipSetGraphic_(std::move(chipSetGraphic)),
      charSetGraphic_(std::move(charSetGraphic)) {
  // The layers only borrow these pointers; the map owns the graphic. Without one the pointer is
  // null and BlockLink uses the default links.
  for (TKivMapLayer* layer : {&LowerLayer, &UpperLayer}) {
    layer->Owner = this;
    layer->ChipSetGraphic = chipSetGraphic_.get();
  }
  // Many members have no initialiser and get their first values here.
  Clear();
}

const TFieldTable<TKivMap>& TKivMap::Table() {
  using T = TKivMap;
  using V = TCatalogVarData;
  // A layer chunk is a fixed block of the map's size, so the layer takes that size first;
  // the size comes from the file and is checked before anything is allocated. Saving
  // sizes the layer the same way, so what is written always matches the map.
  auto layerChunk = [](TKivMapLayer T::*layer) {
    // Width and Height must already hold the map's values when a layer chunk is handled. TileData
    // is taken after SetSize because SetSize replaces the cell vector, which would leave an
    // earlier pointer dangling. A 20 × 15 layer is 600 bytes; the largest, 500 × 500, is 500,000
    // and fits an int32_t.
    return [layer](T& r, V& v, bool loading) {
      if (loading) r.CheckSize();
      (r.*layer).SetSize(r.Width, r.Height);
      v.SetFixed((r.*layer).TileData(), r.Width * r.Height * 2);
    };
  };
  // An array element has no member pointer of its own, so each entry captures its index instead.
  auto stored = [](size_t index) {
    return [index](T& r, V& v, bool) { v.SetInteger(r.GeneratorValues[index], 0); };
  };
  static const TFieldTable<T> table{
      FInt(0x01, "ChipSetId", &T::ChipSetId, 1),
      FInt(0x02, "Width", &T::Width, kResetMapWidth),
      FInt(0x03, "Height", &T::Height, kResetMapHeight),
      FFixed<T, uint8_t>(0x0B, "ScrollType", &T::ScrollType, stNone),
      FByte(0x1F, "PanoramaEnabled", &T::PanoramaEnabled, 0),
      FString(0x20, "PanoramaName", &T::PanoramaName),
      FByte(0x21, "PanoramaLoopX", &T::PanoramaLoopX, 0),
      FByte(0x22, "PanoramaLoopY", &T::PanoramaLoopY, 0),
      FByte(0x23, "PanoramaAutoScrollX", &T::PanoramaAutoScrollX, 0),
      FInt(0x24, "PanoramaSpeedX", &T::PanoramaSpeedX, 0),
      FByte(0x25, "PanoramaAutoScrollY", &T::PanoramaAutoScrollY, 0),
      FInt(0x26, "PanoramaSpeedY", &T::PanoramaSpeedY, 0),
      FByte(0x28, "GeneratorEnabled", &T::GeneratorEnabled, 0),
      FInt(0x29, "GeneratorMode", &T::GeneratorMode, gmPassages),
      FByte(0x2A, "GeneratorOption", &T::GeneratorOption, 0),
      FCustom<T>(0x2B, "GeneratorValue1", stored(0)),
      FCustom<T>(0x2C, "GeneratorValue2", stored(1)),
      FCustom<T>(0x2D, "GeneratorValue3", stored(2)),
      FCustom<T>(0x2E, "GeneratorValue4", stored(3)),
      FCustom<T>(0x2F, "GeneratorValue5", stored(4)),
      FInt(0x30, "PassageWidth", &T::PassageWidth, 0),
      FInt(0x31, "RoomWidth", &T::RoomWidth, 4),
      // Left out when it equals its reset value, so that every value survives a save; the
      // editor's files leave out 1 instead, which a load reads as the reset 2.
      FInt(0x32, "RoomHeight", &T::RoomHeight, 2),
      FByte(0x33, "ClosedEdges", &T::ClosedEdges, 1),
      FByte(0x34, "TallWalls", &T::TallWalls, 1),
      FByte(0x35, "FloorAEnabled", &T::FloorAEnabled, 1),
      FByte(0x36, "FloorBEnabled", &T::FloorBEnabled, 1),
      FByte(0x37, "Block2Enabled", &T::Block2Enabled, 1),
      FByte(0x38, "Block3Enabled", &T::Block3Enabled, 1),
      FCustom<T>(0x3C, "GeneratorStored1",
                 [](T& r, V& v, bool) { v.SetFixed(r.GeneratorStored1.data(), 36); }),
      FCustom<T>(0x3D, "GeneratorStored2",
                 [](T& r, V& v, bool) { v.SetFixed(r.GeneratorStored2.data(), 36); }),
      // 18 little-endian 16-bit tile ids.
      FCustom<T>(0x3E, "GeneratorTiles",
                 [](T& r, V& v, bool) { v.SetFixed(r.GeneratorTiles.data(), 36); }),
      FCustom<T>(0x47, "LowerLayer", layerChunk(&T::LowerLayer)),
      FCustom<T>(0x48, "UpperLayer", layerChunk(&T::UpperLayer)),
      FNested(0x51, "Events", &T::Events),
      FInt(0x5B, "SaveCounter", &T::SaveCounter, 0),
  };
  return table;
}

void TKivMap::Clear() {
  TRecord::Clear();
  // These values are declared without a reset in the table, so TRecord::Clear does not touch them.
  GeneratorValues.fill(0);
  LowerLayer.Reset();
  UpperLayer.Reset();
  // TRecord::Clear resets only the field; this call carries it over to the layers' loop flags.
  SetScrollType(ScrollType);
}

void TKivMap::CheckSize() const {
  if (Width >= 1 && Height >= 1 && Width <= kMaxMapSize && Height <= kMaxMapSize) return;
  // The conditional yields a temporary string in either case, and the reference keeps it alive to
  // the end of the method.
  const std::string& name = LoadingFileName.empty() ? std::string("(stream)") : LoadingFileName;
  // The fixed text, two numbers of up to 11 characters and the terminator take 63 characters, so
  // 96 spare ones prevent truncation. The resize then cuts the string to the length snprintf
  // returns.
  std::string message(name.size() + 96, '\0');
  message.resize(static_cast<size_t>(
      std::snprintf(message.data(), message.size(), SBadMapSize, name.c_str(), Width, Height)));
  throw EReadError(message);
}

void TKivMap::LoadFromStream(TStream& stream) {
  TLoadScope scope(stream);
  TRecord::LoadFromStream(stream);
  // The layer chunks check the size too, but a record without them would get past that check.
  CheckSize();
  SetScrollType(ScrollType);
}

// DbChipSet must be loaded before any map. The lookup runs even for a map without graphics, so an
// unknown tileset id raises there as well. By then the record has already been replaced.
void TKivMap::LoadFromFile(const std::string& fileName) {
  TRecord::LoadFromFile(fileName);
  SetScrollType(ScrollType);
  if (DbChipSet == nullptr) throw Exception(SChipSetMissing);
  TKivChipSetItem& tileset = DbChipSet->Get(ChipSetId);
  if (chipSetGraphic_) chipSetGraphic_->SetChipSet(&tileset);
  PreloadCharSets();
}

void TKivMap::SaveToFile(const std::string& fileName) {
  // Raised before writing so that the file carries the new value: a map at 4 is stored with 5.
  ++SaveCounter;
  TRecord::SaveToFile(fileName);
}

// Change the scroll type through here, since the layers wrap by their own flags. Type 2 sets LoopX
// and clears LoopY on both layers; a value outside 0 to 3 after the cut to 8 bits loops on neither
// axis.
void TKivMap::SetScrollType(int32_t type) {
  ScrollType = static_cast<uint8_t>(type);
  for (TKivMapLayer* layer : {&LowerLayer, &UpperLayer}) {
    layer->LoopX = LoopsHorizontally();
    layer->LoopY = LoopsVertically();
  }
}

int32_t TKivMap::GetGeneratorTile(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(GeneratorTiles.size())) return 0;
  return GeneratorTiles[static_cast<size_t>(index)];
}

// Any nonzero byte counts as on. The generator mode is not included; GenerateLayers passes it
// separately.
TKivGeneratorSettings TKivMap::GeneratorSettings() const {
  TKivGeneratorSettings s;
  s.PassageWidth = PassageWidth;
  s.RoomWidth = RoomWidth;
  s.RoomHeight = RoomHeight;
  s.ClosedEdges = ClosedEdges != 0;
  s.TallWalls = TallWalls != 0;
  s.FloorAEnabled = FloorAEnabled != 0;
  s.FloorBEnabled = FloorBEnabled != 0;
  s.Block2Enabled = Block2Enabled != 0;
  s.Block3Enabled = Block3Enabled != 0;
  return s;
}

void TKivMap::GenerateLayers(int32_t startX, int32_t startY, const TKivMapTree& mapTree) {
  TKivGeneratorTiles upper{}, lower{};
  for (int32_t i = 0; i < static_cast<int32_t>(GeneratorTiles.size()); ++i) {
    const uint16_t tile = GeneratorTiles[static_cast<size_t>(i)];
    // Entries 0 and 2 go into both tables, 1 and 3 to 5 only into the lower one, and 6 to 17 only
    // into the upper one. Slots that a pass does not get stay 0.
    if (i == gtBase || i == gtUpperWall || i >= gtBlock1) upper[static_cast<size_t>(i)] = tile;
    if (i < gtBlock1) lower[static_cast<size_t>(i)] = tile;
  }
  UpperLayer.Generate(gpUpper, GeneratorMode, -1, -1, Events, mapTree, upper);
  LowerLayer.Generate(gpLower, GeneratorMode, startX, startY, Events, mapTree, lower);
}

void TKivMap::PreloadCharSets() {
  if (!charSetGraphic_) return;
  // Clearing the marks first lets sheets shared with the previous map be marked again and kept,
  // while those no page requires become candidates for eviction in EndUse.
  charSetGraphic_->BeginUse();
  try {
    for (const auto& event : Events.Items)
      for (const auto& page : static_cast<TKivEventItem&>(*event).Pages.Items) {
        const std::string& sheet = static_cast<TKivEventPageItem&>(*page).SheetName;
        // A page may have no sheet, and Require would raise for a name it cannot find. The
        // returned index is not needed here; the call serves to load and mark the sheet, so
        // repeated names do no harm.
        if (!sheet.empty()) charSetGraphic_->Require(sheet);
      }
  } catch (...) {
    // Keeps BeginUse and EndUse paired when a sheet fails to load; the exception still reaches the
    // caller.
    charSetGraphic_->EndUse();
    throw;
  }
  charSetGraphic_->EndUse();
}

}  // namespace tessel
