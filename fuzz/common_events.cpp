// Loads arbitrary bytes as the saved common events (their parallel interpreters with their
// frames) of a small game built in memory, then plays field frames of the parallel events
// and asks for the autostart one. A load either succeeds or raises the engine's exception;
// the frames end in the engine's messages at worst, never in a crash, an overflow or a hang.
// Loaded items saved, loaded and saved again give the same bytes.
//
// Input: one byte of stamps (bit 0: the database stamp matches, so the saved items are
// read; bit 1: the map stamp matches, so their interpreters are), then the catalog.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "database/common_event.h"
#include "database/database.h"
#include "database/map_unit.h"
#include "database/system.h"
#include "platform/exception.h"
#include "platform/stream.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/script/common_event.h"
#include "state/system.h"

namespace {

using namespace tessel;

constexpr int32_t kFrames = 30;
constexpr uint8_t kDatabaseStampMatches = 0x01;
constexpr uint8_t kMapStampMatches = 0x02;

std::vector<uint8_t> Save(TCatalog& catalog) {
  TMemoryStream out;
  catalog.SaveToStream(out);
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TKivDataBase database;
  // Events 1 and 3 (2 is a gap): a parallel one and an autostart one, each a line long.
  for (int32_t id : {1, 3}) {
    TKivCommonEventItem& event = *DbCommonEvent->FindOrAdd(id);
    event.Trigger = id == 1 ? etParallel : etAutostart;
    event.Script.Lines.insert(event.Script.Lines.begin(), TKivEventScriptLine{12410, 0, "x", {}});
  }
  TKivMap unit(1);
  MapUnit = &unit;
  TKivgSystem system;
  auto map = std::make_unique<TKivgMap>();
  GameMap = map.get();
  TKivgParty party;
  party.DatabaseStamp = (data[0] & kDatabaseStampMatches) != 0 ? DbSystem->SaveCount : -1;
  party.MapStamp = (data[0] & kMapStampMatches) != 0 ? unit.SaveCounter : -1;

  TKivgCommonEvent events;
  events.ResetItems();
  TMemoryStream stream(data + 1, size - 1);
  bool loaded = true;
  try {
    events.LoadFromStream(stream);
  } catch (const Exception&) {
    loaded = false;
  }
  if (events.Count() != DbCommonEvent->Count()) std::abort();
  if (loaded) {
    const std::vector<uint8_t> first = Save(events);
    TKivgCommonEvent again;
    TMemoryStream in(first);
    again.LoadFromStream(in);
    if (Save(again) != first && (data[0] & kMapStampMatches) != 0) std::abort();
  }
  try {
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      events.UpdateParallel();
      (void)events.FirstAutostartReady();
      system.SceneCode = scnField;
    }
  } catch (const Exception&) {
    // A frame's missing reference or the call limit: the engine's message.
  }
  GameMap = nullptr;
  MapUnit = nullptr;
  return 0;
}
