// Loads arbitrary bytes as the saved map state and a saved map character on a small fixture
// game, then plays frames the way the field does: every character updated in CharacterAt
// order and drawn, the view scrolled. A load either succeeds or raises the engine's
// exception; nothing that follows may crash, hang or overflow. A loaded map state saved and
// loaded again saves the same bytes.
//
// Input: one byte of map shape (scroll type in the low two bits; bit 2 makes the party's
// map stamp match the map, so the saved events are read), then a map-state record, then a
// character record for the party.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "database/chipset.h"
#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "media/board.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "platform/exception.h"
#include "platform/stream.h"
#include "state/map/character.h"
#include "state/map/event.h"
#include "state/map/map.h"

namespace {

using namespace tessel;

constexpr int32_t kMapWidth = 12;
constexpr int32_t kMapHeight = 9;
constexpr int32_t kEvents = 3;
constexpr int32_t kFrames = 24;
constexpr uint8_t kStampMatches = 0x04;

class TFuzzCharacter : public TKivgCharacter {
 public:
  TFuzzCharacter() : TKivgCharacter(0) {}
  void UpdateMovement() override { ProcessMoveRoute(MoveRoute, RouteIndex, true); }
  int32_t SavedMapStamp() const override { return Stamp; }
  int32_t Stamp = 0;
};

// The database, the map unit (no pictures) and the map tree, made once.
struct TFixture {
  TFixture() {
    TKivChipSetItem& tileset = DbChipSet->Get(1);
    for (size_t i = 0; i < tileset.LowerFlags.size(); ++i)
      tileset.LowerFlags[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < tileset.UpperFlags.size(); ++i)
      tileset.UpperFlags[i] = static_cast<uint8_t>(i * 13);
    unit = std::make_unique<TKivMap>(1, std::make_unique<TKivChipSetGraphic>(),
                                     std::make_unique<TKivCharSetGraphic>());
    unit->Width = kMapWidth;
    unit->Height = kMapHeight;
    unit->LowerLayer.SetSize(kMapWidth, kMapHeight);
    unit->UpperLayer.SetSize(kMapWidth, kMapHeight);
    for (int32_t y = 0; y < kMapHeight; ++y)
      for (int32_t x = 0; x < kMapWidth; ++x) {
        unit->LowerLayer.SetTile(x, y, (x * 977 + y * 131) % 5144);
        unit->UpperLayer.SetTile(x, y, 10000 + (x + y) % 144);
      }
    for (int32_t i = 1; i <= kEvents; ++i) {
      TKivEventItem& event = *unit->Events.Append();
      event.X = i * 3;
      event.Y = i;
    }
    MapUnit = unit.get();
    MapTree = &tree;
    tree.ResetCount(1);
  }

  TKivDataBase database;
  std::unique_ptr<TKivMap> unit;
  TKivMapTree tree;
};

std::vector<uint8_t> Save(TCatalogBaseItem& record) {
  TMemoryStream out;
  record.SaveToStream(out);
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFixture fixture;
  if (size < 1) return 0;
  fixture.unit->SetScrollType(data[0] & 3);

  TKivgMap map;
  TFuzzCharacter party;
  SetMapCharacter(mkParty, &party);
  party.MapId = 1;
  party.Stamp = (data[0] & kStampMatches) != 0 ? fixture.unit->SaveCounter : -1;
  map.ChipSet = &DbChipSet->Get(1);
  for (const auto& event : fixture.unit->Events.Items)
    map.Events.Items.push_back(std::make_unique<TKivgEventItem>(event->Id));

  TMemoryStream stream(data + 1, size - 1);
  try {
    map.LoadFromStream(stream);
    party.LoadFromStream(stream);
  } catch (const Exception&) {
  }
  party.MapId = 1;
  for (int32_t i = 0; i < map.Events.Count(); ++i) {
    TKivgEventItem& event = *map.Events.ItemAt(i);
    if (event.DatabaseEvent != nullptr) event.ActivePage = event.DatabaseEvent->Pages.ItemAt(0);
  }

  TVellumBoard board;
  board.SetSize(320, 240);
  TKivCharSetGraphic& sheets = *map.GetCharSetGraphic();
  sheets.BeginUse();  // sheets named by earlier inputs go again
  try {
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      for (int32_t i = 0; i < map.CharacterCount(); ++i) map.CharacterAt(i)->Updated = 0;
      for (int32_t i = 0; i < map.CharacterCount(); ++i) map.CharacterAt(i)->Update();
      for (int32_t i = 0; i < map.CharacterCount(); ++i) {
        TKivgCharacter& c = *map.CharacterAt(i);
        c.Draw(board);
        c.IsOnScreen();
        c.TerrainId();
        map.IsPassable(c.X, c.Y, c.Id, frame % 6);
      }
      map.ScrollRight(party.StepProgress);
      map.ScrollDown(party.X);
      if (frame % 8 == 0) party.Move(frame % 8);
    }
  } catch (const Exception&) {
    // A missing terrain or sheet named by the saved state.
  }

  // A value that a record leaves out on save although it differs from its reset value
  // comes back changed once; from then on the saved form is stable.
  try {
    const std::vector<uint8_t> first = Save(map);
    TKivgMap again;
    TMemoryStream reread(first);
    again.LoadFromStream(reread);
    const std::vector<uint8_t> second = Save(again);
    TKivgMap third;
    TMemoryStream rereadAgain(second);
    third.LoadFromStream(rereadAgain);
    if (Save(third) != second) std::abort();
  } catch (const Exception&) {
    // A saved tileset override that the database lacks.
  }
  sheets.EndUse();
  SetMapCharacter(mkParty, nullptr);
  return 0;
}
