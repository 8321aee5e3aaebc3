/*
 * Keeps the state of the current map (view position, tileset and panorama overrides, tile
 * substitutions, event list) and answers questions about tiles, passability and characters from
 * it. EnterMap needs the party's record to name a map; it loads the map unit first, then sets the
 * view, the panorama, the chip set and the events, which all read that unit. An override kept here
 * wins over the value of the map unit or map tree wherever one is set. Without a map unit the size
 * is 0 and nothing loops, while entering a map without one throws.
 */
#include "state/map/map.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "database/chipset.h"
#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "database/messages.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "platform/exception.h"
#include "state/finite_value.h"
#include "state/map/character.h"
#include "state/map/world_calls.h"

namespace tessel {

// The first map constructed registers itself here and unregisters on destruction; a further
// instance leaves the pointer alone.
TKivgMap* GameMap = nullptr;

namespace {

// Not 0, because an override of 0 is a value of its own that EncounterRate hands back.
constexpr int32_t kNoEncounterOverride = -1;
constexpr int32_t kOpenShapeFlags = cpAutotileEdges;
constexpr int32_t kLayerLower = 0;
constexpr int32_t kLayerUpper = 1;

// The autotile shapes (tile id mod 50) that a lower chip with the edge flag lets pass.
bool IsOpenShape(int32_t tileId) {
  // Only the remainder counts: ids 20, 70 and 120 are the same shape in three successive kinds,
  // and all three are open.
  switch (PositiveMod(tileId, kAutoTileKindTiles)) {
    case 20:
    case 21:
    case 22:
    case 23:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 42:
    case 43:
    case 45:
    case 46:
      return true;
    default:
      return false;
  }
}

// A tile id with a substitution table applied to the ids `first` .. first + 143.
int32_t Substituted(int32_t tileId, int32_t first, const TKivSubstTable& table) {
  // Ids outside the range come back unchanged. Inside it the table holds offsets, not ids: with
  // table[5] = 9, the id first + 5 becomes first + 9.
  if (tileId < first || tileId >= first + kSubstEntries) return tileId;
  return first + table[static_cast<size_t>(tileId - first)];
}

}  // namespace

// Each entry maps to itself, so a map reset to this table shows its tiles as they are stored. The
// offsets 0 to 143 fit the table's bytes.
TKivSubstTable IdentitySubst() {
  TKivSubstTable table{};
  for (int32_t i = 0; i < kSubstEntries; ++i)
    table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return table;
}

TKivgMap::TKivgMap() {
  Clear();
  if (GameMap == nullptr) GameMap = this;
}

TKivgMap::~TKivgMap() {
  if (GameMap == this) GameMap = nullptr;
}

const TFieldTable<TKivgMap>& TKivgMap::Table() {
  using T = TKivgMap;
  static const TFieldTable<T> table{
      FInt<T>(1, "ScrollX", &T::ScrollX, 0),
      FInt<T>(2, "ScrollY", &T::ScrollY, 0),
      FInt<T>(3, "EncounterOverride", &T::EncounterOverride, kNoEncounterOverride),
      FInt<T>(5, "ChipSetOverride", &T::ChipSetOverride, 0),
      // The event list is set up by EnterMap, not by Clear.
      FCustom<T>(11, "Events", [](T& r, TCatalogVarData& v, bool) { v.SetCatalog(r.Events); }),
      FFixed<T, TKivSubstTable>(21, "LowerSubst", &T::LowerSubst, IdentitySubst()),
      FFixed<T, TKivSubstTable>(22, "UpperSubst", &T::UpperSubst, IdentitySubst()),
      FString<T>(32, "PanoramaName", &T::PanoramaName),
      FByte<T>(33, "PanoramaLoopX", &T::PanoramaLoopX, 0),
      FByte<T>(34, "PanoramaLoopY", &T::PanoramaLoopY, 0),
      FByte<T>(35, "PanoramaAutoX", &T::PanoramaAutoX, 0),
      FInt<T>(36, "PanoramaSpeedX", &T::PanoramaSpeedX, 0),
      FByte<T>(37, "PanoramaAutoY", &T::PanoramaAutoY, 0),
      FInt<T>(38, "PanoramaSpeedY", &T::PanoramaSpeedY, 0),
  };
  return table;
}

void TKivgMap::Clear() {
  TRecord::Clear();
}

// The record load writes ChipSetOverride directly, so SetChipSet is called with that same value to
// bring ChipSet and the tileset graphic in line with it. An override of 0 leaves both as they are.
void TKivgMap::LoadFromStream(TStream& stream) {
  TRecord::LoadFromStream(stream);
  // The saved tileset override takes effect on the map the party's record entered.
  if (MapUnit != nullptr && ChipSetOverride != 0 && DbChipSet != nullptr)
    SetChipSet(ChipSetOverride);
}

// --- Entering a map

void TKivgMap::EnterMap(bool reset, bool loading) {
  // Without the reset, overrides and tile substitutions carry over into the map being entered.
  if (reset) Clear();
  TKivgCharacter* party = MapCharacter(mkParty);
  if (party == nullptr || party->MapId == 0 || MapUnit == nullptr) throw Exception(SMapMissing);
  // Everything below reads the unit's size, looping, tileset or events, so the load has to come
  // first.
  MapUnit->LoadMap(party->MapId);
  if (MapUnit->GeneratorEnabled) {
    // The generator keeps the places where the map tree starts vehicles free.
    if (MapTree == nullptr) throw Exception(SMapMissing);
    MapUnit->GenerateLayers(party->X, party->Y, *MapTree);
  }
  if (TKivCharSetGraphic* sheets = GetCharSetGraphic()) sheets->Transparent = 1;
  if (TKivChipSetGraphic* tiles = GetChipSetGraphic()) tiles->SetTransparent(true);

  // When loading, the party keeps the view offsets it already has, and the view position below is
  // worked out from them.
  if (!loading) {
    party->RefreshGraphic();
    party->ResetViewOffsets();
  }
  // A tile is 256 steps wide: a party at X 20 with a view offset of 2304 gives 5120 - 2304 = 2816,
  // so the view starts at tile 11. The product is 64-bit because a large X would overflow 32 bits;
  // the setter then wraps or limits the result.
  SetScrollX(SaturateInt32(256 * static_cast<int64_t>(party->X) - party->ViewOffsetX()));
  SetScrollY(SaturateInt32(256 * static_cast<int64_t>(party->Y) - party->ViewOffsetY()));

  // The panorama is placed by ScrollX and ScrollY as the setters left them, not by the raw values,
  // so this must follow both.
  PassPanorama(true);
  PlacePanorama(ScrollX, ScrollY);

  ChipSet = &DbChipSet->Get(ChipSetId());
  if (ChipSetOverride != 0)
    if (TKivChipSetGraphic* tiles = GetChipSetGraphic()) tiles->SetChipSet(ChipSet);

  // Pointers to the former events end here. Each new item looks up its record in the map unit by
  // id and selects its page while being constructed. The items keep the order of the unit's list,
  // which must ascend by id because TKivgEvent::LoadFromStream finds them by binary search.
  Events.Clear();
  for (const auto& event : MapUnit->Events.Items)
    Events.Items.push_back(std::make_unique<TKivgEventItem>(event->Id));
}

// --- View

void TKivgMap::SetScrollX(int32_t value) {
  // On a looping map 20 tiles wide the span is 5120, so a request of -256 wraps to 4864; without
  // looping the same request stops at 0.
  const int64_t span = 256 * static_cast<int64_t>(GetWidth());
  if (LoopsHorizontally()) {
    ScrollX = SaturateInt32(PositiveMod(value, span));
    return;
  }
  // A map narrower than the view has a negative bound: it shows against the right edge.
  const int64_t upper = span - kViewWidthSteps;
  ScrollX = value < 0 ? 0 : SaturateInt32(std::min<int64_t>(value, upper));
}

void TKivgMap::SetScrollY(int32_t value) {
  const int64_t span = 256 * static_cast<int64_t>(GetHeight());
  if (LoopsVertically()) {
    ScrollY = SaturateInt32(PositiveMod(value, span));
    return;
  }
  const int64_t upper = span - kViewHeightSteps;
  ScrollY = value < 0 ? 0 : SaturateInt32(std::min<int64_t>(value, upper));
}

// The amount passed on is the whole request, also when a clamp moved the view less.
bool TKivgMap::ScrollDown(int32_t amount) {
  const int32_t old = ScrollY;
  SetScrollY(SaturatingAdd(ScrollY, amount));
  // The position stays the same at the map's edge, and also on a looping map when the amount is a
  // multiple of the whole height. In both cases ViewScrolled is not told.
  if (ScrollY == old) return false;
  ViewScrolled(swDown, amount, ScrollX, ScrollY);
  return true;
}

bool TKivgMap::ScrollUp(int32_t amount) {
  const int32_t old = ScrollY;
  // From ScrollY 100 an amount of 256 gives -156, which becomes 0 without looping or 4964 on a
  // looping map 20 tiles high. ViewScrolled gets 256 either way, with swUp carrying the direction.
  SetScrollY(SaturatingSub(ScrollY, amount));
  if (ScrollY == old) return false;
  ViewScrolled(swUp, amount, ScrollX, ScrollY);
  return true;
}

bool TKivgMap::ScrollRight(int32_t amount) {
  const int32_t old = ScrollX;
  SetScrollX(SaturatingAdd(ScrollX, amount));
  if (ScrollX == old) return false;
  ViewScrolled(swRight, amount, ScrollX, ScrollY);
  return true;
}

bool TKivgMap::ScrollLeft(int32_t amount) {
  const int32_t old = ScrollX;
  SetScrollX(SaturatingSub(ScrollX, amount));
  if (ScrollX == old) return false;
  ViewScrolled(swLeft, amount, ScrollX, ScrollY);
  return true;
}

// --- Overrides

int32_t TKivgMap::EncounterRate() const {
  // Only -1 falls through to the map tree, which is asked for the party's map.
  if (EncounterOverride != kNoEncounterOverride) return EncounterOverride;
  const TKivgCharacter* party = MapCharacter(mkParty);
  if (party == nullptr || MapTree == nullptr) return 0;
  return MapTree->Get(party->MapId).EncounterSteps;
}

int32_t TKivgMap::ChipSetId() const {
  if (ChipSetOverride != 0) return ChipSetOverride;
  return MapUnit != nullptr ? MapUnit->ChipSetId : 0;
}

void TKivgMap::SetChipSet(int32_t id) {
  ChipSetOverride = id;
  // Asks ChipSetId() instead of using id, because an id of 0 removes the override and the map
  // unit's own chip set must then come back.
  ChipSet = &DbChipSet->Get(ChipSetId());
  if (TKivChipSetGraphic* tiles = GetChipSetGraphic()) tiles->SetChipSet(ChipSet);
}

bool TKivgMap::UsesPanorama() const {
  // An override name shows a panorama even on a map that has its own switched off.
  return !PanoramaName.empty() || (MapUnit != nullptr && MapUnit->PanoramaEnabled != 0);
}

std::string TKivgMap::GetPanoramaName() const {
  if (!PanoramaName.empty() || MapUnit == nullptr) return PanoramaName;
  return MapUnit->PanoramaName;
}

void TKivgMap::SetPanoramaName(const std::string& name) {
  // Taken before the assignment, since a reload depends on whether the name in effect changes:
  // overriding the map's name with the same name reloads nothing, but the loop and speed values
  // are still passed on. Those fields are read during this call, so they must be set beforehand to
  // take part. An empty name returns to the map's panorama.
  const std::string before = GetPanoramaName();
  PanoramaName = name;
  PassPanorama(GetPanoramaName() != before);
}

// The six values are the override's while an override name is set, else the map's.
bool TKivgMap::PanoramaOverridden() const {
  // Also true without a map unit, which keeps the six getters below from reading through a null
  // pointer.
  return !PanoramaName.empty() || MapUnit == nullptr;
}
uint8_t TKivgMap::GetPanoramaLoopX() const {
  return PanoramaOverridden() ? PanoramaLoopX : MapUnit->PanoramaLoopX;
}
uint8_t TKivgMap::GetPanoramaLoopY() const {
  return PanoramaOverridden() ? PanoramaLoopY : MapUnit->PanoramaLoopY;
}
uint8_t TKivgMap::GetPanoramaAutoX() const {
  return PanoramaOverridden() ? PanoramaAutoX : MapUnit->PanoramaAutoScrollX;
}
int32_t TKivgMap::GetPanoramaSpeedX() const {
  return PanoramaOverridden() ? PanoramaSpeedX : MapUnit->PanoramaSpeedX;
}
uint8_t TKivgMap::GetPanoramaAutoY() const {
  return PanoramaOverridden() ? PanoramaAutoY : MapUnit->PanoramaAutoScrollY;
}
int32_t TKivgMap::GetPanoramaSpeedY() const {
  return PanoramaOverridden() ? PanoramaSpeedY : MapUnit->PanoramaSpeedY;
}

void TKivgMap::PassPanorama(bool reload) {
  const std::string name = GetPanoramaName();
  TKivgPanoramaParams params;
  // Points into the local string, so it is valid only until this method returns.
  params.Name = name.c_str();
  params.Shown = UsesPanorama();
  params.LoopX = GetPanoramaLoopX() != 0;
  params.LoopY = GetPanoramaLoopY() != 0;
  params.AutoX = GetPanoramaAutoX() != 0;
  params.AutoY = GetPanoramaAutoY() != 0;
  params.MapLoopsX = LoopsHorizontally();
  params.MapLoopsY = LoopsVertically();
  params.SpeedX = GetPanoramaSpeedX();
  params.SpeedY = GetPanoramaSpeedY();
  params.MapWidth = GetWidth();
  params.MapHeight = GetHeight();
  // The qualifier is needed: inside the class the plain name would find this method instead of the
  // free function.
  tessel::PassPanorama(params, reload);
}

// --- The map unit

TKivChipSetGraphic* TKivgMap::GetChipSetGraphic() const {
  // The cast also gives null when the unit's graphic is of another type, so callers check the
  // result even with a map loaded. The same holds for GetCharSetGraphic.
  return MapUnit != nullptr ? dynamic_cast<TKivChipSetGraphic*>(MapUnit->ChipSetGraphic())
                            : nullptr;
}

TKivCharSetGraphic* TKivgMap::GetCharSetGraphic() const {
  return MapUnit != nullptr ? dynamic_cast<TKivCharSetGraphic*>(MapUnit->CharSetGraphic())
                            : nullptr;
}

bool TKivgMap::LoopsHorizontally() const {
  return MapUnit != nullptr && MapUnit->LoopsHorizontally();
}

bool TKivgMap::LoopsVertically() const {
  return MapUnit != nullptr && MapUnit->LoopsVertically();
}

int32_t TKivgMap::GetWidth() const {
  return MapUnit != nullptr ? MapUnit->Width : 0;
}

int32_t TKivgMap::GetHeight() const {
  return MapUnit != nullptr ? MapUnit->Height : 0;
}

// --- Tiles and passability

int32_t TKivgMap::LowerTileAt(int32_t x, int32_t y) const {
  if (MapUnit == nullptr) return -1;
  // The substitution is applied at each read and the stored layer stays untouched, so putting the
  // identity table back restores the map's own tiles.
  return Substituted(MapUnit->LowerLayer.GetTile(x, y), kLowerChipTileFirst, LowerSubst);
}

int32_t TKivgMap::UpperTileAt(int32_t x, int32_t y) const {
  if (MapUnit == nullptr) return -1;
  return Substituted(MapUnit->UpperLayer.GetTile(x, y), kUpperChipTileFirst, UpperSubst);
}

void TKivgMap::ReplaceTile(int32_t layer, int32_t oldChip, int32_t newChip) {
  TKivSubstTable* table = layer == kLayerLower   ? &LowerSubst
                          : layer == kLayerUpper ? &UpperSubst
                                                 : nullptr;
  if (table == nullptr) return;
  // Entries are matched by their present value, not by their index. Replacing 3 by 7 and then 7 by
  // 9 turns both chips into 9, and after the first step the two can no longer be told apart.
  for (uint8_t& entry : *table)
    if (entry == oldChip) entry = static_cast<uint8_t>(newChip);
}

bool TKivgMap::IsValidPos(int32_t x, int32_t y) const {
  // A looping axis accepts every coordinate, so a valid position may still need WrapX and WrapY
  // before it matches a tile of the map.
  return (LoopsHorizontally() || (x >= 0 && x < GetWidth())) &&
         (LoopsVertically() || (y >= 0 && y < GetHeight()));
}

int32_t TKivgMap::WrapX(int32_t x) const {
  // With a width of 20, -1 becomes 19 and 20 becomes 0. Without looping the value comes back as it
  // is, even when it lies outside the map.
  return LoopsHorizontally() ? static_cast<int32_t>(PositiveMod(x, GetWidth())) : x;
}

int32_t TKivgMap::WrapY(int32_t y) const {
  return LoopsVertically() ? static_cast<int32_t>(PositiveMod(y, GetHeight())) : y;
}

bool TKivgMap::IsPassable(int32_t x, int32_t y, int32_t eventId, int32_t bit) const {
  if (ChipSet == nullptr || bit < psDown || bit > psNone) return false;
  const int32_t lower = LowerTileAt(x, y);
  int32_t upper = UpperTileAt(x, y);
  // A tile-graphic event on the lower layer acts as the upper tile.
  const int32_t eventTile = TileEventAt(x, y, eventId);
  // A tile of 0 means no event was found. An event tile drawn over characters does not replace the
  // map's upper tile.
  if (eventTile > 0 && (ChipSet->UpperFlagsOfTile(eventTile) & cpOverCharacters) == 0)
    upper = eventTile;
  const int32_t lowerFlags = ChipSet->LowerFlagsOfTile(lower);
  const int32_t upperFlags = ChipSet->UpperFlagsOfTile(upper);
  // A side's bit becomes a mask, for example bit 2 gives 4. psNone asks about all sides at once,
  // and the tests below then pass when at least one of them is open.
  const int32_t sides = bit == psNone ? cpAllSides : 1 << bit;
  if ((upperFlags & sides) == 0) return false;
  // An upper tile that is not drawn over characters decides alone. Below one that is, the lower
  // tile must be open too, by its side flags or by its autotile shape.
  if ((upperFlags & cpOverCharacters) == 0) return true;
  return (lowerFlags & sides) != 0 || ((lowerFlags & kOpenShapeFlags) != 0 && IsOpenShape(lower));
}

// Gives 0 when nothing matches, and the last match in the list when several share the tile. The
// excepted id keeps a moving event from being blocked by itself; events without a page drop out
// because SelectPage sets their Through.
int32_t TKivgMap::TileEventAt(int32_t x, int32_t y, int32_t exceptId) const {
  int32_t tile = 0;
  for (const auto& item : Events.Items) {
    const auto& e = static_cast<const TKivgEventItem&>(*item);
    // An erased event is gone from the map: its tile no longer blocks.
    if (e.Active && e.X == x && e.Y == y && !e.Through && e.Layer == 0 && e.SpriteName.empty() &&
        e.Id != exceptId)
      tile = e.SpriteTileId();
  }
  return tile;
}

// Unlike TileEventAt, this looks at the position alone, so inactive and passable events count as
// well. The last one in the list wins, and 0 means none.
int32_t TKivgMap::EventIdAt(int32_t x, int32_t y) const {
  int32_t id = 0;
  for (const auto& item : Events.Items)
    if (item != nullptr) {
      const auto& e = static_cast<const TKivgEventItem&>(*item);
      if (e.X == x && e.Y == y) id = e.Id;
    }
  return id;
}

// --- Characters

TKivgCharacter* TKivgMap::VehicleOnPartyMap(int32_t kind) {
  TKivgCharacter* party = MapCharacter(mkParty);
  TKivgCharacter* vehicle = MapCharacter(kind);
  return party != nullptr && vehicle != nullptr && vehicle->MapId == party->MapId ? vehicle
                                                                                  : nullptr;
}

// Must count the same characters that CharacterAt walks through, so that every index below the
// count finds one. Without a party no vehicle counts either.
int32_t TKivgMap::CharacterCount() const {
  int32_t count = Events.Count();
  if (MapCharacter(mkParty) != nullptr) ++count;
  for (int32_t kind = mkBoat; kind <= mkAirship; ++kind)
    if (VehicleOnPartyMap(kind) != nullptr) ++count;
  return count;
}

// The order is events, party, then the vehicles on the party's map. With 5 events the party is
// index 5; if the airship is the only vehicle present, it is index 6.
TKivgCharacter* TKivgMap::CharacterAt(int32_t index) const {
  if (index < 0) return nullptr;
  if (index < Events.Count()) return Events.ItemAt(index);
  index -= Events.Count();
  TKivgCharacter* party = MapCharacter(mkParty);
  if (party == nullptr) return nullptr;
  if (index == 0) return party;
  for (int32_t kind = mkBoat; kind <= mkAirship; ++kind) {
    TKivgCharacter* vehicle = VehicleOnPartyMap(kind);
    // The index drops only for vehicles that are present, because the null test comes first;
    // absent ones leave no gap in the numbering.
    if (vehicle != nullptr && --index == 0) return vehicle;
  }
  return nullptr;
}

}  // namespace tessel
