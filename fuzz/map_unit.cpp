// Loads arbitrary bytes as a map file, then uses the map the way the game does: reads its
// layers across the edges, paints autotiles, builds small maps as random dungeons with the
// file's own settings, and saves it. A load either succeeds or raises the engine's
// exception; a loaded map saved and loaded twice saves the same bytes both times.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/record_stream.h"
#include "platform/exception.h"
#include "platform/random.h"
#include "platform/stream.h"

namespace {

using namespace tessel;

// Larger maps build the same way, only slower; the unit tests cover them.
constexpr int32_t kGenerateCells = 64 * 64;

void UseLayer(TKivMapLayer& layer) {
  const int32_t w = layer.Width(), h = layer.Height();
  for (auto [x, y] : {std::pair{-1, -1}, {w, h}, {-w - 1, 2 * h}, {0, 0}, {w - 1, h - 1}}) {
    layer.GetTile(x, y);
    layer.PenTile = static_cast<uint16_t>(layer.GetTile(x, y) & 0xFFFF);
    layer.PaintAutoTile(x, y);
  }
}

std::vector<uint8_t> Save(TKivMap& map) {
  TMemoryStream out;
  map.SaveToStream(out);
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TKivMap map(1);
  TMemoryStream stream(data, size);
  try {
    if (ReadVarString(stream) != kMapUnitHeader) return 0;
    map.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  UseLayer(map.LowerLayer);
  UseLayer(map.UpperLayer);

  // A value that a record leaves out on save although it differs from its reset value
  // comes back changed once; from then on the saved form is stable.
  TKivMap again(1), third(1);
  TMemoryStream reread(Save(map));
  again.LoadFromStream(reread);
  const std::vector<uint8_t> second = Save(again);
  TMemoryStream rereadAgain(second);
  third.LoadFromStream(rereadAgain);
  if (Save(third) != second) std::abort();

  if (map.LowerLayer.Width() * map.LowerLayer.Height() <= kGenerateCells) {
    TKivMapTree tree;
    // Vehicles that start on this map, anywhere the file's numbers put them.
    tree.StartPosition.BoatMapId = 1;
    tree.StartPosition.BoatX = map.PanoramaSpeedX;
    tree.StartPosition.BoatY = map.PanoramaSpeedY;
    tree.StartPosition.AirshipMapId = 1;
    tree.StartPosition.AirshipX = map.GeneratorValues[0];
    tree.StartPosition.AirshipY = map.GeneratorValues[1];
    RandSeed(map.SaveCounter);
    map.UpperLayer.Generate(gpUpper, map.GeneratorMode, -1, -1, map.Events, tree,
                            map.GeneratorTiles);
    map.LowerLayer.Generate(gpLower, map.GeneratorMode, map.GeneratorValues[2],
                            map.GeneratorValues[3], map.Events, tree, map.GeneratorTiles);
  }
  return 0;
}
