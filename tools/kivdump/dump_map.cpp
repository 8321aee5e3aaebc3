// The map tree file and map files. Layers print as rows of tile ids, the generator table
// as its 18 ids.

#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/record_stream.h"
#include "tools/kivdump/dump_kind.h"

namespace tessel::kivdump {

namespace {

TJson LayerToJson(const TKivMapLayer& layer) {
  TJson rows = TJson::array();
  for (int32_t y = 0; y < layer.Height(); ++y) {
    TJson row = TJson::array();
    for (int32_t x = 0; x < layer.Width(); ++x) row.push_back(layer.GetTile(x, y));
    rows.push_back(std::move(row));
  }
  return rows;
}

TJson DumpMapTree(TStream& stream) {
  TKivMapTree tree;
  tree.LoadTreeFromStream(stream);
  TJson out = TJson::object();
  out["Header"] = kMapTreeHeader;
  out["Nodes"] = CatalogToJson(tree);
  out["DisplayOrder"] = tree.DisplayOrder;
  out["ActiveNodeId"] = tree.ActiveNodeId;
  out["StartPosition"] = RecordToJson(tree.StartPosition);
  return out;
}

TJson DumpMapUnit(TStream& stream) {
  if (ReadVarString(stream) != kMapUnitHeader) throw EReadError(SNotMapUnitFile);
  TKivMap map(0);
  map.LoadFromStream(stream);
  TJson record = RecordToJson(map);
  record.erase("Id");
  record["LowerLayer"] = LayerToJson(map.LowerLayer);
  record["UpperLayer"] = LayerToJson(map.UpperLayer);
  record["GeneratorTiles"] = map.GeneratorTiles;
  TJson out = TJson::object();
  out["Header"] = kMapUnitHeader;
  out["Map"] = std::move(record);
  return out;
}

void AddArea(TCatalogBaseItem& record, TJson& object) {
  if (auto* node = dynamic_cast<TKivMapTreeItem*>(&record))
    object["Area"] = {node->Area.Left, node->Area.Top, node->Area.Right, node->Area.Bottom};
}

const bool registered = RegisterJsonExtra(AddArea) &&
                        RegisterDumpKind({kMapTreeHeader, DumpMapTree}) &&
                        RegisterDumpKind({kMapUnitHeader, DumpMapUnit});

}  // namespace

}  // namespace tessel::kivdump
