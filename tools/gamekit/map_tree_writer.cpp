/*
 * Serialises a map tree, letting nodes and start position save themselves and writing a count
 * before the display-order ids.
 */
#include "tools/gamekit/map_tree_writer.h"

#include "database/record_stream.h"

namespace tessel::gamekit {

void WriteMapTree(TKivMapTree& tree, TStream& stream) {
  WriteVarString(stream, kMapTreeHeader);
  tree.SaveToStream(stream);
  WriteVarInt(stream, static_cast<int32_t>(tree.DisplayOrder.size()));
  for (int32_t id : tree.DisplayOrder) WriteVarInt(stream, id);
  WriteVarInt(stream, tree.ActiveNodeId);
  tree.StartPosition.SaveToStream(stream);
}

void WriteMapTreeFile(TKivMapTree& tree, const std::string& fileName) {
  TMemoryStream bytes;
  WriteMapTree(tree, bytes);
  // The file is opened only after serialising succeeds, so an exception there leaves an old file
  // intact.
  TFileStream file(fileName, TFileMode::Create);
  file.WriteBuffer(bytes.Data(), static_cast<size_t>(bytes.Size()));
}

}  // namespace tessel::gamekit
