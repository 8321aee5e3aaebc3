// The map tree file and map files. Layers print as rows of tile ids at the size they were
// loaded with, the generator table as its 18 ids.

#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/record_stream.h"
#include "tools/kivdump/dump_kind.h"

namespace tessel::kivdump {

namespace {

// Chunks printed in their own form: the generator table as ids, the two layers as rows
// (the map's own declaration of them would resize them to the map's size).
constexpr int32_t kGeneratorTilesChunk = 0x3E;
constexpr int32_t kLowerLayerChunk = 0x47;
constexpr int32_t kUpperLayerChunk = 0x48;

void WriteLayer(TJsonWriter& out, const TKivMapLayer& layer) {
  out.BeginArray();
  for (int32_t y = 0; y < layer.Height(); ++y) {
    out.BeginArray();
    for (int32_t x = 0; x < layer.Width(); ++x) out.Int(layer.GetTile(x, y));
    out.EndArray();
  }
  out.EndArray();
}

void DumpMapTree(TStream& stream, TJsonWriter& out) {
  TKivMapTree tree;
  tree.LoadTreeFromStream(stream);
  out.BeginObject();
  out.Key("Header");
  out.String(kMapTreeHeader);
  out.Key("Nodes");
  WriteCatalog(out, tree);
  out.Key("DisplayOrder");
  out.Ints(tree.DisplayOrder);
  out.Key("ActiveNodeId");
  out.Int(tree.ActiveNodeId);
  out.Key("StartPosition");
  WriteRecord(out, tree.StartPosition);
  out.EndObject();
}

void DumpMapUnit(TStream& stream, TJsonWriter& out) {
  if (ReadVarString(stream) != kMapUnitHeader) throw EReadError(SNotMapUnitFile);
  TKivMap map(0);
  map.LoadFromStream(stream);
  out.BeginObject();
  out.Key("Header");
  out.String(kMapUnitHeader);
  out.Key("Map");
  out.BeginObject();
  WriteFields(out, map, {kGeneratorTilesChunk, kLowerLayerChunk, kUpperLayerChunk});
  out.Key("LowerLayer");
  WriteLayer(out, map.LowerLayer);
  out.Key("UpperLayer");
  WriteLayer(out, map.UpperLayer);
  out.Key("GeneratorTiles");
  out.Ints(map.GeneratorTiles);
  out.EndObject();
  out.EndObject();
}

void AddArea(TCatalogBaseItem& record, TJsonWriter& out) {
  if (auto* node = dynamic_cast<TKivMapTreeItem*>(&record)) {
    out.Key("Area");
    out.Ints(std::initializer_list<int32_t>{node->Area.Left, node->Area.Top, node->Area.Right,
                                            node->Area.Bottom});
  }
}

const bool registered = RegisterJsonExtra(AddArea) &&
                        RegisterDumpKind({kMapTreeHeader, DumpMapTree}) &&
                        RegisterDumpKind({kMapUnitHeader, DumpMapUnit});

}  // namespace

}  // namespace tessel::kivdump
