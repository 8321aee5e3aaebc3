// Small map worlds for the map-state and map-character tests: the minimal game, maps
// painted per test, the map state with a stand-in party, and a frame step that updates
// every character in CharacterAt order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/chipset.h"
#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "state/map/character.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "tests/state/record_fixture.h"

namespace tessel::test {

// A map character that follows its forced route and nothing else.
class TTestCharacter : public TKivgCharacter {
 public:
  explicit TTestCharacter(int32_t id = 0) : TKivgCharacter(id) {}
  void UpdateMovement() override { ProcessMoveRoute(MoveRoute, RouteIndex, true); }
};

// The party stand-in.
class TTestParty : public TTestCharacter {
 public:
  TTestParty() { SetMapCharacter(mkParty, this); }
  ~TTestParty() override { SetMapCharacter(mkParty, nullptr); }
  int32_t SavedMapStamp() const override { return MapStamp; }

  int32_t MapStamp = 0;
};

// A vehicle stand-in of a kind: parked, it only follows a forced route.
class TTestVehicle : public TTestCharacter {
 public:
  explicit TTestVehicle(int32_t kind) : kind_(kind) { SetMapCharacter(kind, this); }
  ~TTestVehicle() override { SetMapCharacter(kind_, nullptr); }

 private:
  int32_t kind_;
};

// Plain tiles of the tests: lower chips 5000 + k and upper chips 10000 + k, whose flags
// each test sets on tileset 1.
inline constexpr int32_t kFloor = 5000;
inline constexpr int32_t kWall = 5001;
inline constexpr int32_t kNoUpper = 10000;

class MapWorldTest : public MinimalGameTest {
 protected:
  MapWorldTest() {
    TKivChipSetItem& tileset = Tileset();
    tileset.LowerFlags.fill(cpAllSides);
    tileset.UpperFlags.fill(cpAllSides | cpOverCharacters);
    tileset.LowerFlags[Chip(kWall)] = 0;
    tileset.Terrain.fill(1);
  }
  ~MapWorldTest() override {
    MapUnit = nullptr;
    MapTree = nullptr;
  }

  static TKivChipSetItem& Tileset() { return DbChipSet->Get(1); }
  static size_t Chip(int32_t tile) {
    return static_cast<size_t>(TKivChipSetItem::TileToChipIndex(tile));
  }

  // A map of floor, `rows` painted with '.' floor and '#' wall when given.
  TKivMap& AddMap(int32_t id, int32_t width, int32_t height, uint8_t scrollType = stNone,
                  const std::vector<std::string>& rows = {}) {
    TKivMap& map = game_.AddMap(id, "Map", width, height, 0, kFloor);
    map.SetScrollType(scrollType);
    if (!rows.empty()) gamekit::PaintMap(map, rows, {{'.', {kFloor}}, {'#', {kWall}}});
    return map;
  }

  // Writes the game (unless told it is written) and enters map `id` with the party at
  // (x, y).
  void Enter(int32_t id, int32_t x, int32_t y, bool write = true) {
    if (write) game_.Write();
    unit_ = std::make_unique<TKivMap>(0, std::make_unique<TKivChipSetGraphic>(),
                                      std::make_unique<TKivCharSetGraphic>());
    MapUnit = unit_.get();
    MapTree = &game_.Tree();
    party_.SetPosition(id, x, y);
    map_.EnterMap(true);
  }

  // Event `id` of the entered map with its first page active.
  TKivgEventItem& Event(int32_t id) {
    TKivgEventItem& event = map_.Events.Get(id);
    event.ActivePage = event.DatabaseEvent->Pages.ItemAt(0);
    return event;
  }

  // One frame: every character updated once, in CharacterAt order.
  void Frame() {
    for (int32_t i = 0; i < map_.CharacterCount(); ++i) map_.CharacterAt(i)->Updated = 0;
    for (int32_t i = 0; i < map_.CharacterCount(); ++i) map_.CharacterAt(i)->Update();
  }
  // Frames until `c` has no step in progress; the number taken (at most `limit`).
  int32_t FramesUntilIdle(const TKivgCharacter& c, int32_t limit = 1000) {
    int32_t frames = 0;
    while (frames < limit) {
      Frame();
      ++frames;
      if (c.StepProgress == 0) break;
    }
    return frames;
  }

  TKivgMap map_;
  TTestParty party_;
  std::unique_ptr<TKivMap> unit_;
};

// Packed route commands of codes without parameters.
inline std::vector<uint8_t> Route(const std::vector<int32_t>& codes) {
  std::vector<TKivMoveRouteItem> commands;
  for (int32_t code : codes) commands.push_back({code});
  return PackMoveCommands(commands);
}

}  // namespace tessel::test
