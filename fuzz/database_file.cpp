// The database loader over arbitrary bytes: any input gives tables or an EReadError,
// never a crash, an out-of-bounds read or a huge allocation. The accessors that a count
// drives are asked about the loaded tables too.

#include <cstddef>
#include <cstdint>

#include "database/database.h"

namespace {

void Probe() {
  using namespace tessel;
  for (int32_t i = -1; i < 4; ++i) {
    DbSystem->GetStartMember(i);
    DbSystem->GetMenuCommand(i);
  }
  for (const auto& troop : DbMonGroup->Items) {
    auto& t = static_cast<TKivMonGroupItem&>(*troop);
    for (int32_t id = -1; id < 4; ++id) t.AppearsOnTerrain(id);
  }
  for (const auto& member : DbSystem->TestParty.Items)
    static_cast<TKivTestPlayerItem&>(*member).GetEquipment(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tessel::TKivDataBase db;
  db.Reset();
  tessel::TMemoryStream stream(data, size);
  try {
    db.LoadFromStream(stream);
  } catch (const tessel::EReadError&) {
  }
  Probe();
  return 0;
}
