// Loads arbitrary bytes as the party's, the three vehicles' and the map state's saved
// records, in the order a save file holds them, on a small looping map; then plays frames
// driven by the remaining bytes (steps, vehicle actions, pans, triggers) and draws every
// character. A load either succeeds or raises the engine's exception, and nothing after a
// load may crash, overflow or hang.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/resource_lookup.h"
#include "media/board.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "platform/exception.h"
#include "platform/random.h"
#include "platform/stream.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/party_info.h"
#include "state/screen.h"
#include "state/system.h"

namespace {

using namespace tessel;

// Frames played after a load, at most: enough for steps, a take-off and a landing.
constexpr size_t kMaxFrames = 96;

// The fixture game: the database, a map tree with map 1 and map 2, and their files in a
// temporary game folder (map 1 loops both ways, map 2 does not), built once.
struct TFixture {
  TFixture() {
    char pattern[] = "/tmp/party_records_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    GameFolder = std::string(pattern) + "/";
    DbGround->ResetCount(3);
    DbGround->Get(2).Damage = 5;
    DbGround->Get(2).BoatPass = 1;
    DbGround->Get(3).AirshipLand = 0;
    TKivChipSetItem& tileset = DbChipSet->Get(1);
    for (int32_t chip = 0; chip < kLowerChipCount; ++chip) tileset.Terrain[chip] = chip % 4;
    for (int32_t chip = 0; chip < kUpperChipCount; ++chip)
      tileset.UpperFlags[chip] = static_cast<uint8_t>(chip * 37);
    for (int32_t id : {1, 2}) {
      TKivMapTreeItem& node = *tree.FindOrAdd(id);
      node.NodeKind = nkMap;
      node.MusicMode = id == 1 ? mmOwn : mmAsParent;
      node.ParentId = id - 1;
      node.Encounters.FindOrAdd(1)->TroopId = 1;
      TKivMap map(id);
      map.ChipSetId = 1;
      map.SetScrollType(id == 1 ? stLoopBoth : stNone);
      for (int32_t y = 0; y < map.Height; ++y)
        for (int32_t x = 0; x < map.Width; ++x) {
          map.LowerLayer.SetTile(x, y, x % 3 == 0 ? 1000 + x + y : 5000 + (x * y) % 40);
          map.UpperLayer.SetTile(x, y, 10000 + (x + 2 * y) % 12);
        }
      map.SaveToFile(GameFolder + MapFileName(id));
    }
    tree.StartPosition.BoatMapId = 1;
    tree.StartPosition.ShipMapId = 1;
    tree.StartPosition.ShipX = 3;
    tree.StartPosition.AirshipMapId = 2;
    MapTree = &tree;
    MapUnit = &unit;
  }

  TKivDataBase database;
  TKivMapTree tree;
  TKivMap unit{0, std::make_unique<TKivChipSetGraphic>(), std::make_unique<TKivCharSetGraphic>()};
  TKivgSystem system;
  TKivgScreen screen;
  TKivgPartyInfo partyInfo;
  TKivgMap map;
  TKivgParty party;
  TKivgShip boat{vkBoat}, ship{vkShip}, airship{vkAirship};
  TVellumBoard board;
};

TFixture& Fixture() {
  static TFixture* fixture = [] {
    // The map state must exist before the party enters a map in the fixture's members.
    auto* f = new TFixture();
    GameMap = &f->map;
    f->board.SetSize(320, 240);
    return f;
  }();
  return *fixture;
}

void Play(TFixture& f, uint8_t command) {
  TKivgParty& party = f.party;
  const int32_t arg = command >> 3;
  switch (command & 7) {
    case 0:
      party.Move(arg % 8);
      break;
    case 1:
      party.RideOrLeaveVehicle();
      break;
    case 2:
      party.LeaveVehicle();
      break;
    case 3:
      party.PanScreen(arg % 4, arg - 8, arg % 7);
      break;
    case 4:
      party.ResetPan(arg);
      break;
    case 5:
      party.CheckTriggersAhead(arg % 3, arg & 1);
      break;
    case 6:
      party.Jump(party.X + arg % 5 - 2, party.Y + arg / 5 - 2);
      break;
    case 7:
      party.SetPosition(1 + arg % 2, arg, -arg);
      break;
  }
  for (int32_t i = 0; i < f.map.CharacterCount(); ++i) f.map.CharacterAt(i)->Updated = 0;
  for (int32_t i = 0; i < f.map.CharacterCount(); ++i) f.map.CharacterAt(i)->Update();
  for (int32_t i = 0; i < f.map.CharacterCount(); ++i) f.map.CharacterAt(i)->Draw(f.board);
  party.PanFramesLeft();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFixture& f = Fixture();
  RandSeed(static_cast<uint32_t>(size));
  f.party.Clear();
  f.boat.Clear();
  f.ship.Clear();
  f.airship.Clear();
  f.map.Clear();
  TMemoryStream stream(data, size);
  try {
    f.party.LoadFromStream(stream);
    f.boat.LoadFromStream(stream);
    f.ship.LoadFromStream(stream);
    f.airship.LoadFromStream(stream);
    f.map.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  try {
    for (size_t frame = 0; frame < kMaxFrames && stream.Position() < stream.Size(); ++frame) {
      Play(f, stream.ReadByte());
    }
  } catch (const Exception&) {
    // A damaged record may name a terrain, tileset or map that does not exist.
  }
  return 0;
}
