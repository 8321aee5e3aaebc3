// Loads arbitrary bytes as a map tree file. A load either succeeds or raises the engine's
// exception (a read error, a wrong header, a display-order id that names no node); what
// it read is then looked at through the accessors the game uses.
#include <cstddef>
#include <cstdint>

#include "database/map_tree.h"
#include "platform/exception.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  TKivMapTree tree;
  TMemoryStream stream(data, size);
  try {
    tree.LoadTreeFromStream(stream);
  } catch (const Exception&) {
  }
  for (int32_t id : tree.DisplayOrder) tree.Find(id);
  for (const auto& item : tree.Items) {
    const auto& node = static_cast<const TKivMapTreeItem&>(*item);
    node.Area.Contains(node.EditorScrollX, node.EditorScrollY);
    for (int32_t i = -1; i <= node.Encounters.Count(); ++i) node.Encounters.ItemAt(i);
    if (node.ParentId != 0) tree.Find(node.ParentId);
  }
  for (int32_t kind = -1; kind <= 4; ++kind) {
    tree.StartPosition.GetMapId(kind);
    tree.StartPosition.GetX(kind);
    tree.StartPosition.GetY(kind);
  }
  return 0;
}
