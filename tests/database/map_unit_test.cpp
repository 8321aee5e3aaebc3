/*
 * Covers a map's whole path: reading its record, sizing the layers, saving, loading by id with its
 * tileset and character sheets, and generating its layers. Records are built with TMapBytes and
 * passed to Load without a file header; tests of the file functions use a temporary folder and do
 * need the header. TFakeChipSet and TFakeCharSet stand in for the graphics, so the tests can see
 * what the map asks for and make it fail. A map's Width and Height are fields apart from the size
 * of its two layers, and much of the code below depends on keeping them in step.
 */
#include "database/map_unit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/record_stream.h"
#include "database/resource_lookup.h"
#include "platform/random.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

// A map record built chunk by chunk.
class TMapBytes {
 public:
  // Chunks land in the record in the order of the calls, which matters for sizes and layers. The
  // last argument asks for the payload length between id and value, the shape Block writes by
  // hand.
  TMapBytes& Int(int32_t id, int32_t value) {
    WriteVarInt(s_, id);
    WriteVarInt(s_, value, true);
    return *this;
  }
  // The length written is that of the bytes given, so a test can pass a block whose size does not
  // fit the map.
  TMapBytes& Block(int32_t id, const std::vector<uint8_t>& bytes) {
    WriteVarInt(s_, id);
    WriteVarInt(s_, static_cast<int32_t>(bytes.size()));
    s_.WriteBuffer(bytes.data(), bytes.size());
    return *this;
  }
  // The record with its terminator, after the file header when `header` is set.
  std::vector<uint8_t> Record(bool header = false) {
    // The chunks are copied into a new stream, so Record can be called again and the builder is
    // left as it was.
    TMemoryStream out;
    if (header) WriteVarString(out, kMapUnitHeader);
    out.WriteBuffer(s_.Data(), static_cast<size_t>(s_.Size()));
    WriteVarInt(out, 0);
    return out.Bytes();
  }

 private:
  TMemoryStream s_;
};

// Builds a layer block of `count` cells, low byte first, with zeros after the given tiles: 5000 is
// 0x1388 and becomes 88 13. There must be no more tiles than `count`, as the loop does not check
// the end of the buffer.
std::vector<uint8_t> Cells(std::initializer_list<uint16_t> tiles, size_t count) {
  std::vector<uint8_t> bytes(count * 2, 0);
  size_t i = 0;
  for (uint16_t t : tiles) {
    bytes[i++] = static_cast<uint8_t>(t & 0xFF);
    bytes[i++] = static_cast<uint8_t>(t >> 8);
  }
  return bytes;
}

void Load(TKivMap& map, const std::vector<uint8_t>& record) {
  TMemoryStream s(record);
  map.LoadFromStream(s);
}

// Doubles for the media layer's graphics: they log what the map asks of them.
struct TFakeChipSet : TKivChipSetGraphicBase {
  const TKivChipSetItem* Bound = nullptr;
  bool Fail = false;
  void SetChipSet(const TKivChipSetItem* tileset) override {
    Bound = tileset;
    if (Fail) throw Exception("Invalid PNG Image");
  }
  int32_t GetBlockLink(int32_t chip) const override {
    // Chip 7 has a fixed answer, so a test can tell that a layer asked this graphic.
    return chip == 7 ? 6 : DefaultBlockLink(chip);
  }
};

struct TFakeCharSet : TKivCharSetGraphicBase {
  std::string Log;
  std::string FailOn;
  void BeginUse() override { Log += "begin "; }
  int32_t Require(const std::string& name) override {
    // The name is logged before the throw, so a failing sheet still shows in the log.
    Log += name + " ";
    if (name == FailOn) throw Exception("Invalid XYZ Image");
    return 0;
  }
  void EndUse() override { Log += "end"; }
};

TEST(MapUnit, LayersTakeTheMapSizeBeforeTheirChunks) {
  TKivMap map(0);
  // 30 x 20 makes 600 cells, or 1200 bytes. The size chunks come first because a layer block is
  // measured against them.
  Load(map, TMapBytes()
                .Int(2, 30)
                .Int(3, 20)
                .Block(0x47, Cells({5000, 5001}, 600))
                .Block(0x48, Cells({10005}, 600))
                .Record());
  EXPECT_EQ(map.LowerLayer.Width(), 30);
  EXPECT_EQ(map.LowerLayer.Height(), 20);
  EXPECT_EQ(map.LowerLayer.GetTile(0, 0), 5000);
  EXPECT_EQ(map.LowerLayer.GetTile(1, 0), 5001);  // little-endian cells
  EXPECT_EQ(map.LowerLayer.GetTile(29, 19), 0);
  EXPECT_EQ(map.UpperLayer.GetTile(0, 0), 10005);
}

TEST(MapUnit, LayerChunkOfTheWrongLengthKeepsTheFillTile) {
  TKivMap map(0);
  // One byte short of the 1200 that 30 x 20 needs. The block is dropped as a whole, so not even
  // the first cell takes 0x1111, yet the layer has already been resized.
  std::vector<uint8_t> short1199(1199, 0x11);
  Load(map,
       TMapBytes().Int(2, 30).Int(3, 20).Block(0x47, short1199).Block(0x48, short1199).Record());
  EXPECT_EQ(map.LowerLayer.Width(), 30);
  for (uint16_t cell : map.LowerLayer.Tiles()) EXPECT_EQ(cell, 0);
  for (uint16_t cell : map.UpperLayer.Tiles()) EXPECT_EQ(cell, 10000);
}

TEST(MapUnit, WithoutLayerChunksTheLayersStayAtTheResetSize) {
  TKivMap map(0);
  Load(map, TMapBytes().Int(2, 30).Int(3, 20).Record());
  EXPECT_EQ(map.Width, 30);
  // Reading the size chunks sets only the map's own fields; a layer is resized when its block is
  // read. Without a block it keeps the 20 x 15 cells of a reset.
  EXPECT_EQ(map.LowerLayer.Width(), 20);
  EXPECT_EQ(map.UpperLayer.Height(), 15);
}

TEST(MapUnit, BadSizesAreRefusedBeforeAnythingIsAllocated) {
  test::TempFolder folder;
  // Each side is checked by itself, with or without a layer block. A check of the product alone
  // could be fooled: 2^30 times 2^30 is 2^60, whose low 32 bits are 0, and -1 times 15 is
  // negative.
  const struct {
    int32_t width, height;
    bool layerChunk;
  } cases[] = {{0, 15, false},      {20, 0, true},   {-1, 15, true},
               {501, 15, false},    {20, 501, true}, {1 << 30, 1 << 30, true},
               {INT32_MIN, 2, true}};
  for (const auto& c : cases) {
    TMapBytes bytes;
    bytes.Int(2, c.width).Int(3, c.height);
    if (c.layerChunk) bytes.Block(0x47, {1, 2, 3, 4});
    const std::string file = folder.Write("Map0001.kmu", bytes.Record(true)).string();
    TKivMap map(0);
    try {
      // The qualified name picks the base class's function, which takes a path and reads the
      // header before the record.
      map.TKivBaseMapUnit::LoadFromFile(file);
      ADD_FAILURE() << c.width << " x " << c.height;
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("invalid size"), std::string::npos) << e.what();
    }
    // 300 is the 20 x 15 of a reset layer, so the refused size never reached the layer.
    EXPECT_LE(map.LowerLayer.Tiles().size(), 300u);
  }
  // The largest accepted size.
  TKivMap map(0);
  Load(map, TMapBytes().Int(2, 500).Int(3, 500).Block(0x48, Cells({10001}, 250000)).Record());
  EXPECT_EQ(map.UpperLayer.GetTile(0, 0), 10001);
  EXPECT_EQ(map.UpperLayer.GetTile(499, 499), 0);
}

TEST(MapUnit, ScrollTypeSetsHowTheLayersWrap) {
  // Bit 0 of the type loops vertically and bit 1 horizontally, so 2 sets LoopX alone and 3 sets
  // both. The map passes the result on to both layers.
  const struct {
    int32_t type;  // -1: no chunk
    bool loopX, loopY;
  } cases[] = {
      {-1, false, false}, {0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
  for (const auto& c : cases) {
    TKivMap map(0);
    TMapBytes bytes;
    if (c.type >= 0) bytes.Block(0x0B, {static_cast<uint8_t>(c.type)});
    Load(map, bytes.Record());
    EXPECT_EQ(map.LoopsHorizontally(), c.loopX) << c.type;
    EXPECT_EQ(map.LoopsVertically(), c.loopY) << c.type;
    for (TKivMapLayer* layer : {&map.LowerLayer, &map.UpperLayer}) {
      EXPECT_EQ(layer->LoopX, c.loopX);
      EXPECT_EQ(layer->LoopY, c.loopY);
    }
  }
  TKivMap map(0);
  Load(map, TMapBytes().Block(0x0B, {3}).Record());
  map.LowerLayer.SetTile(19, 14, 4321);
  // With both axes looping, (-1, -1) is the last cell, (19, 14).
  EXPECT_EQ(map.LowerLayer.GetTile(-1, -1), 4321);
  map.Clear();
  EXPECT_FALSE(map.LowerLayer.LoopX);
}

TEST(MapUnit, ResetAndStoredGeneratorValues) {
  TKivMap map(0);
  EXPECT_EQ(map.ChipSetId, 1);
  EXPECT_EQ(map.RoomWidth, 4);
  EXPECT_EQ(map.RoomHeight, 2);
  EXPECT_EQ(map.ClosedEdges, 1);
  Load(map, TMapBytes().Int(0x32, 1).Record());
  EXPECT_EQ(map.RoomHeight, 1);
  // Saved again, every room height reads back as it was.
  for (int32_t height : {1, 2, 0}) {
    map.RoomHeight = height;
    TMemoryStream saved;
    map.SaveToStream(saved);
    saved.SetPosition(0);
    TKivMap back(0);
    back.LoadFromStream(saved);
    EXPECT_EQ(back.RoomHeight, height);
  }
}

TEST(MapUnit, ClearKeepsTheGeneratorTableAndStoredBlocks) {
  TKivMap map(0);
  // 18 entries of two bytes each, so entry n starts at byte 2 * n.
  std::vector<uint8_t> table(36, 0);
  table[6] = 0x10;  // entry 3: 0x1010 little-endian
  table[7] = 0x10;
  Load(map, TMapBytes()
                .Block(0x3E, table)
                .Block(0x3C, std::vector<uint8_t>(36, 7))
                .Int(0x29, 2)
                .Record());
  EXPECT_EQ(map.GetGeneratorTile(3), 0x1010);
  EXPECT_EQ(map.GeneratorMode, 2);
  // The second load resets GeneratorMode to 0 but leaves the table and the stored block from the
  // first. Reusing a map object therefore carries them over to the next map.
  Load(map, TMapBytes().Record());  // a map without the blocks
  EXPECT_EQ(map.GetGeneratorTile(3), 0x1010);
  EXPECT_EQ(map.GeneratorStored1[35], 7);
  EXPECT_EQ(map.GeneratorMode, 0);
  // 18 is the first index past the table; it and -1 read as 0 instead of raising.
  EXPECT_EQ(map.GetGeneratorTile(18), 0);
  EXPECT_EQ(map.GetGeneratorTile(-1), 0);
}

TEST(MapUnit, SaveToFileRaisesTheCounterAndRoundTrips) {
  test::TempFolder folder;
  const std::string file = folder.Folder() + "Map0003.kmu";
  TKivMap map(3);
  map.Width = 4;
  map.Height = 3;
  map.PanoramaName = "Sky";
  // Setting Width and Height above did not resize the layer. Without this call (3, 2) would be a
  // cell of a 20 x 15 layer, and the block saved would not fit a 4 x 3 map.
  map.LowerLayer.SetSize(4, 3);
  map.LowerLayer.SetTile(3, 2, 4046);
  map.Events.FindOrAdd(5)->X = 2;
  map.GeneratorTiles[17] = 10012;
  map.SaveToFile(file);
  EXPECT_EQ(map.SaveCounter, 1);
  TKivMap back(0);
  back.TKivBaseMapUnit::LoadFromFile(file);
  // The counter is raised before the record is written, so the file holds 1 as well.
  EXPECT_EQ(back.SaveCounter, 1);
  EXPECT_EQ(back.PanoramaName, "Sky");
  EXPECT_EQ(back.LowerLayer.GetTile(3, 2), 4046);
  EXPECT_EQ(back.Events.Get(5).X, 2);
  EXPECT_EQ(back.GetGeneratorTile(17), 10012);
}

TEST(MapUnit, WrongHeaderAndMissingFile) {
  test::TempFolder folder;
  TKivMap map(0);
  EXPECT_THROW(map.TKivBaseMapUnit::LoadFromFile(folder.Folder() + "none.kmu"), EFOpenError);
  // These bytes are the map tree's header and a terminator: a readable string, but not the one a
  // map file needs.
  const std::string file =
      folder.Write("x.kmu", test::Hex("0A 4B 69 76 4D 61 70 54 72 65 65 00")).string();
  try {
    map.TKivBaseMapUnit::LoadFromFile(file);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), SNotMapUnitFile);
  }
}

class MapUnitInGame : public ::testing::Test {
 protected:
  // GameFolder is global, so it is put back in TearDown, which runs even when a test stops at a
  // failed assertion.
  void SetUp() override {
    savedGame_ = GameFolder;
    GameFolder = game_.Folder();
  }
  void TearDown() override { GameFolder = savedGame_; }

  // A map file of map `id` with tileset `chipSet` and one event of two pages, the first
  // with sheet `sheet`, the second with none.
  void WriteMap(int32_t id, int32_t chipSet, const std::string& sheet) {
    TKivMap map(id);
    map.ChipSetId = chipSet;
    TKivEventItem& event = *map.Events.FindOrAdd(1);
    event.Pages.FindOrAdd(1)->SheetName = sheet;
    // A page without a sheet must not be requested; the log in the first test shows Hero alone.
    event.Pages.FindOrAdd(2);
    map.SaveToFile(game_.Folder() + MapFileName(id));
  }

  test::TempFolder game_;
  std::string savedGame_;
  TKivDataBase db_;
};

TEST_F(MapUnitInGame, LoadMapBindsTheTilesetAndPreloadsTheSheets) {
  DbChipSet->FindOrAdd(3)->SheetName = "World";
  WriteMap(7, 3, "Hero");
  auto chipSet = std::make_unique<TFakeChipSet>();
  auto charSet = std::make_unique<TFakeCharSet>();
  // The raw pointers are taken before the doubles move into the map, which owns them from then on.
  // They may be used only while the map lives.
  TFakeChipSet* chip = chipSet.get();
  TFakeCharSet* chars = charSet.get();
  TKivMap map(0, std::move(chipSet), std::move(charSet));
  map.LoadMap(7);
  EXPECT_EQ(map.Id, 7);
  EXPECT_EQ(chip->Bound, DbChipSet->Find(3));
  EXPECT_EQ(chars->Log, "begin Hero end");
  EXPECT_EQ(MapFileName(7), "Map0007.kmu");
  // The layers read their block links from the tileset graphic.
  EXPECT_EQ(map.LowerLayer.BlockLink(7), 6);
}

TEST_F(MapUnitInGame, MissingTilesetAndFailingPicturesRaise) {
  WriteMap(2, 9, "Hero");
  // A map without graphics still looks its tileset up, so the missing entry 9 raises here too.
  TKivMap plain(0);
  try {
    plain.LoadMap(2);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), SChipSetMissing);
  }
  EXPECT_EQ(plain.Events.Count(), 1);  // the record was read first

  // This overwrites map 2 with tileset 1, so that the errors below come from the doubles and not
  // from the lookup.
  WriteMap(2, 1, "Broken");
  auto chipSet = std::make_unique<TFakeChipSet>();
  chipSet->Fail = true;
  TKivMap badPicture(0, std::move(chipSet), std::make_unique<TFakeCharSet>());
  EXPECT_THROW(badPicture.LoadMap(2), Exception);

  auto charSet = std::make_unique<TFakeCharSet>();
  charSet->FailOn = "Broken";
  TFakeCharSet* chars = charSet.get();
  TKivMap badSheet(0, std::make_unique<TFakeChipSet>(), std::move(charSet));
  EXPECT_THROW(badSheet.LoadMap(2), Exception);
  EXPECT_EQ(chars->Log, "begin Broken end");  // the cache is trimmed all the same
}

TEST(MapUnit, DeleteTempCopyRemovesTheFileAndTakesTheId) {
  test::TempFolder temp;
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", temp.Path().c_str(), 1);
  const auto copy = temp.Write("TSL_TEMP/Map0012.kmu", std::string("x"));
  TKivMap map(0);
  // The id given builds the file name Map0012.kmu and is also stored in the map, which was created
  // with 0.
  map.DeleteTempCopy(12);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(map.Id, 12);
  map.DeleteTempCopy(13);  // nothing to delete: no error
  if (oldTmp) {
    setenv("TMPDIR", savedTmp.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

TEST(MapUnit, GenerateLayersAnchorsEventsArrivalAndVehiclesOfThisMap) {
  TKivMap map(4);
  map.Width = map.Height = 24;
  map.LowerLayer.SetSize(24, 24);
  map.UpperLayer.SetSize(24, 24);
  map.ClosedEdges = 0;
  map.FloorAEnabled = map.FloorBEnabled = 0;
  map.GeneratorMode = gmOpenHall;
  // This replaces the whole table, so the block entries have to be filled in afterwards.
  map.GeneratorTiles = {5100, 5101, 5102, 5103, 5104, 5105};
  for (int i = 0; i < 12; ++i)
    map.GeneratorTiles[static_cast<size_t>(gtBlock1 + i)] = static_cast<uint16_t>(10001 + i);
  map.Events.FindOrAdd(1)->X = 5;
  map.Events.Get(1).Y = 6;
  TKivMapTree tree;
  tree.StartPosition.BoatMapId = 4;
  tree.StartPosition.BoatX = 20;
  tree.StartPosition.BoatY = 21;
  tree.StartPosition.ShipMapId = 9;  // another map: not an anchor
  // Fixed seeds make a failure repeatable. The same map is generated over again, so each run must
  // also clear what the last one placed.
  for (uint32_t seed : {1u, 2u, 3u}) {
    RandSeed(seed);
    map.GenerateLayers(10, 11, tree);
    // The event, the boat and the arrival point have to stay free: plain floor 5103 below and the
    // empty tile 10000 above.
    for (auto [x, y] : {std::pair{5, 6}, {20, 21}, {10, 11}}) {
      EXPECT_EQ(map.LowerLayer.GetTile(x, y), 5103) << seed;
      EXPECT_EQ(map.UpperLayer.GetTile(x, y), 10000) << seed;
    }
    // With both extra floors switched off, 5104 and 5105 must not appear.
    for (uint16_t cell : map.LowerLayer.Tiles()) EXPECT_TRUE(cell >= 5100 && cell <= 5103) << cell;
    int32_t blocks = 0;
    for (uint16_t cell : map.UpperLayer.Tiles()) blocks += cell != 10000;
    // Some blocks must exist, or the empty cells checked above would prove nothing.
    EXPECT_GT(blocks, 0);
  }
}

}  // namespace
}  // namespace tessel
