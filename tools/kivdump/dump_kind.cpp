/*
 * Keeps the list of file kinds and hands a stream to the first kind whose header matches.
 */
#include "tools/kivdump/dump_kind.h"

#include <vector>

#include "database/record_stream.h"
#include "platform/exception.h"

namespace tessel::kivdump {

namespace {

// The list is built on first use, so registration works whichever source file is initialised
// first.
std::vector<TDumpKind>& Kinds() {
  static std::vector<TDumpKind> kinds;
  return kinds;
}

}  // namespace

bool RegisterDumpKind(TDumpKind kind) {
  Kinds().push_back(std::move(kind));
  return true;
}

void DumpStream(TStream& stream, TJsonWriter& out) {
  stream.SetPosition(0);
  const std::string header = ReadVarString(stream);
  for (const TDumpKind& kind : Kinds()) {
    if (kind.Header != header) continue;
    // Rewound because the dump function reads the header again.
    stream.SetPosition(0);
    kind.Dump(stream, out);
    return;
  }
  throw EReadError("Not a record file of a known kind (header \"" + EscapeBytes(header) + "\")");
}

}  // namespace tessel::kivdump
