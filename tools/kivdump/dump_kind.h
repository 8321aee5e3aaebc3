#pragma once

#include <functional>
#include <string>

#include "platform/stream.h"
#include "tools/kivdump/record_json.h"

namespace tessel::kivdump {

// A kind of record file that kivdump can print: the header string the file starts with
// (a byte string) and the function that loads the whole stream, from its start, with the
// engine's own loader, and then writes its JSON. A loader's failure passes as its
// exception before anything is written.
struct TDumpKind {
  std::string Header;
  std::function<void(TStream& stream, TJsonWriter& out)> Dump;
};

// Registers a kind; returns true, for use in a static initialiser of the kind's file:
//   [[maybe_unused]] const bool registered = RegisterDumpKind({"KivMapTree", DumpMapTree});
bool RegisterDumpKind(TDumpKind kind);

// Writes the JSON of a whole file, its kind picked by its header. A file of no registered
// kind raises EReadError naming the header it has.
void DumpStream(TStream& stream, TJsonWriter& out);

}  // namespace tessel::kivdump
