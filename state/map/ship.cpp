#include "state/map/ship.h"

#include "database/database.h"
#include "database/map_tree.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/system_graphic.h"
#include "platform/rounding.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/world_calls.h"
#include "state/system.h"

namespace tessel {

TKivgShip* GameBoat = nullptr;
TKivgShip* GameShip = nullptr;
TKivgShip* GameAirship = nullptr;

namespace {

// Walking speeds of the vehicles: the boat and ship as the party, the airship faster.
constexpr int32_t kSailingSpeed = 4;
constexpr int32_t kFlyingSpeed = 5;
// Frames between animation frames of a vehicle moving and standing.
constexpr int32_t kMovingFrameInterval = 12;
constexpr int32_t kStandingFrameInterval = 16;
// The airship's shadow lies this far left of and above the sprite's foot point.
constexpr int32_t kShadowDx = -8;
constexpr int32_t kShadowDy = -16;
// A full climb lifts the airship 256 / 16 = 16 pixels.
constexpr int32_t kLiftDivisor = 16;

TKivgShip** GlobalOfKind(int32_t kind) {
  switch (kind) {
    case vkBoat:
      return &GameBoat;
    case vkShip:
      return &GameShip;
    case vkAirship:
      return &GameAirship;
  }
  return nullptr;
}

const std::string kNoSheet;

}  // namespace

TKivgShip* VehicleOfKind(int32_t kind) {
  TKivgShip** global = GlobalOfKind(kind);
  return global ? *global : nullptr;
}

TKivgShip::TKivgShip(int32_t kind) : TRecord(0) {
  Kind = kind;
  Clear();
  if (TKivgShip** global = GlobalOfKind(kind)) {
    if (!*global) *global = this;
    if (!MapCharacter(kind)) SetMapCharacter(kind, this);
  }
}

TKivgShip::~TKivgShip() {
  if (TKivgShip** global = GlobalOfKind(Kind); global && *global == this) *global = nullptr;
  for (int32_t kind : {vkBoat, vkShip, vkAirship})
    if (MapCharacter(kind) == this) SetMapCharacter(kind, nullptr);
}

const TFieldTable<TKivgShip>& TKivgShip::Table() {
  static const TFieldTable<TKivgShip> table(WithCharacterFields<TKivgShip>({
      // The kind is the vehicle's identity, given at creation: a reset keeps it.
      FCustom<TKivgShip>(101, "Kind",
                         [](TKivgShip& r, TCatalogVarData& v, bool) { v.SetInteger(r.Kind, 0); }),
      FInt(106, "Climb", &TKivgShip::Climb, 0),
      FInt(107, "Descend", &TKivgShip::Descend, 0),
      FString(111, "GraphicNameOverride", &TKivgShip::GraphicNameOverride),
      FInt(112, "GraphicIndexOverride", &TKivgShip::GraphicIndexOverride, 0),
  }));
  return table;
}

void TKivgShip::Clear() {
  TRecord::Clear();
  if (MapTree) {
    const TKivMapStartPosition& start = MapTree->StartPosition;
    MapId = start.GetMapId(Kind);
    X = start.GetX(Kind);
    Y = start.GetY(Kind);
  }
  Speed = Kind == vkAirship ? kFlyingSpeed : kSailingSpeed;
  FaceLeft();
  RefreshGraphic();
}

void TKivgShip::LoadFromStream(TStream& stream) {
  TRecord::LoadFromStream(stream);
  RefreshGraphic();
}

const std::string& TKivgShip::DatabaseSheet() const {
  if (!DbSystem) return kNoSheet;
  switch (Kind) {
    case vkBoat:
      return DbSystem->BoatSheet;
    case vkShip:
      return DbSystem->ShipSheet;
    case vkAirship:
      return DbSystem->AirshipSheet;
  }
  return kNoSheet;
}

int32_t TKivgShip::DatabaseIndex() const {
  if (!DbSystem) return 0;
  switch (Kind) {
    case vkBoat:
      return DbSystem->BoatIndex;
    case vkShip:
      return DbSystem->ShipIndex;
    case vkAirship:
      return DbSystem->AirshipIndex;
  }
  return 0;
}

std::string TKivgShip::GraphicName() const {
  return GraphicNameOverride.empty() ? DatabaseSheet() : GraphicNameOverride;
}

int32_t TKivgShip::GraphicIndex() const {
  return GraphicNameOverride.empty() ? DatabaseIndex() : GraphicIndexOverride;
}

void TKivgShip::RefreshGraphic() {
  const std::string name = GraphicName();
  // A game without this vehicle names no sheet: there is nothing to load.
  if (!name.empty() && GameMap)
    if (TKivCharSetGraphic* sheets = GameMap->GetCharSetGraphic()) sheets->Require(name);
  SpriteName = name;
  SpriteIndex = GraphicIndex();
}

void TKivgShip::SetGraphicOverride(const std::string& name, int32_t index) {
  GraphicNameOverride = name;
  GraphicIndexOverride = index;
  if (name == DatabaseSheet() && index == DatabaseIndex()) {
    GraphicNameOverride.clear();
    GraphicIndexOverride = 0;
  }
}

void TKivgShip::FaceLeft() {
  Direction = drLeft;
  Facing = drLeft;
}

void TKivgShip::CarryParty(TKivgCharacter& party) {
  Updated = 1;
  MapId = party.MapId;
  X = party.X;
  Y = party.Y;
  Direction = party.Direction;
  Facing = party.Facing;
  StepProgress = party.StepProgress;
  UpdateAnimation();
  CancelMoveRoute();
}

bool TKivgShip::IsOnScreen() {
  if (!GameParty || MapId != GameParty->MapId) return false;
  return TKivgCharacter::IsOnScreen();
}

bool TKivgShip::CollidesWith(TKivgCharacter& other, bool flag) {
  if (&other == GameParty) return false;
  return TKivgCharacter::CollidesWith(other, flag);
}

bool TKivgShip::CanMoveTo(int32_t, int32_t, int32_t toX, int32_t toY) {
  if (!GameMap->IsValidPos(toX, toY)) return false;
  if (Through) return true;
  const int32_t x = GameMap->WrapX(toX);
  const int32_t y = GameMap->WrapY(toY);

  if (Kind != vkAirship) {
    for (int32_t i = 0; i < GameMap->CharacterCount(); ++i) {
      TKivgCharacter* other = GameMap->CharacterAt(i);
      if (!other || other->X != x || other->Y != y) continue;
      other->Update();  // it may step away in this frame
      if (other->X == x && other->Y == y && CollidesWith(*other, false)) return false;
    }
  }

  const TKivChipSetItem* tileset = GameMap->ChipSet;
  if (!tileset || !DbGround) return false;
  const TKivGroundItem& terrain = DbGround->Get(tileset->TerrainOfTile(GameMap->LowerTileAt(x, y)));
  switch (Kind) {
    case vkBoat:
      if (!terrain.BoatPass) return false;
      break;
    case vkShip:
      if (!terrain.ShipPass) return false;
      break;
    case vkAirship:
      return terrain.AirshipPass != 0;
    default:
      return false;
  }

  // A boat or ship passes only under tiles that leave the decision to the lower layer; a
  // tile-graphic event that does not stands in for the upper tile.
  int32_t upper = GameMap->UpperTileAt(x, y);
  const int32_t eventTile = GameMap->TileEventAt(x, y, Id);
  if (eventTile > 0 && !(tileset->UpperFlagsOfTile(eventTile) & cpOverCharacters))
    upper = eventTile;
  return (tileset->UpperFlagsOfTile(upper) & cpOverCharacters) != 0;
}

void TKivgShip::UpdateAnimation() {
  if (Kind == vkAirship && !Riding) {
    AnimFrame = 1;
    AnimCounter = 0;
    return;
  }
  if (AnimCounter < INT32_MAX) ++AnimCounter;
  const int32_t interval = WaitCounter == 0 ? kMovingFrameInterval : kStandingFrameInterval;
  if (AnimCounter >= interval) {
    AnimFrame = ((AnimFrame + 1) % 4 + 4) % 4;
    AnimCounter = 0;
  }
  if (Jumping) {
    AnimFrame = 1;
    AnimCounter = 0;
  }
}

void TKivgShip::UpdateMovement() {
  ProcessMoveRoute(MoveRoute, RouteIndex, true);
}

void TKivgShip::Draw(TVellumBoard& board) {
  // Off the screen nothing would show; a position from a damaged save can lie so far off
  // that the sprite's corner leaves the integer range.
  if (!TKivgCharacter::IsOnScreen()) return;
  if (!Riding) {
    TKivgCharacter::Draw(board);
    return;
  }
  if (!Active || !GameMap) return;
  TKivCharSetGraphic* sheets = GameMap->GetCharSetGraphic();
  if (!sheets || SpriteName.empty()) return;

  const int32_t x = ScreenX();
  int32_t y = ScreenY() - JumpHeight();
  const int32_t lift = Descend <= 0 ? TKivgShip::kClimbStart - Climb : Descend;
  if (GameSystem) GameSystem->Graphic.DrawShadow(board, x + kShadowDx, y + kShadowDy, lift);
  y -= lift / kLiftDivisor;

  int32_t index = sheets->IndexOf(SpriteName);
  if (index < 0) index = sheets->Require(SpriteName);
  TVellumSheet* sheet = sheets->GetSheet(index);
  if (!sheet) return;
  // Its own flash, not whatever the character drawn before it left on the shared sheet.
  sheet->Control.SetFlash(FlashRed, FlashGreen, FlashBlue, RoundEven(FlashLevel), false);
  const TKivgScreenLook look = ScreenLook();
  sheet->ScreenControl.SetAll(look.ToneRed, look.ToneGreen, look.ToneBlue, look.ToneGray,
                              look.FlashRed, look.FlashGreen, look.FlashBlue, look.FlashStrength,
                              true);
  sheets->Translucency = Transparency;
  sheets->DrawCharacter(board, x, y, index, SpriteIndex, Facing, AnimFrame, BushDepth());
}

}  // namespace tessel
