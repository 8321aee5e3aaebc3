#pragma once

#include <string>

#include "database/map_tree.h"
#include "platform/stream.h"

namespace tessel::gamekit {

// Writes `tree` in the map tree file form: the header, the node catalog, the display
// order, the active node id and the start positions. Every display-order id should name
// a node of the tree, or the engine refuses the file.
void WriteMapTree(TKivMapTree& tree, TStream& stream);
// WriteMapTree into a new file (replacing one that exists); raises EFOpenError when the
// file cannot be created.
void WriteMapTreeFile(TKivMapTree& tree, const std::string& fileName);

}  // namespace tessel::gamekit
