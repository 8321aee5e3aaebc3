// Places and characters: transfers of the party, memorized places, vehicle and event
// placement, tile queries, hiding the party, character flashes and forced move routes.
// The transfer itself belongs to the field scene; these handlers hand it over through the
// scene link.

#include <algorithm>
#include <vector>

#include "database/chipset.h"
#include "state/map/character.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/scene_link.h"
#include "state/script/command_table.h"
#include "state/script/script_data.h"
#include "state/script/scripter.h"
#include "state/system.h"

namespace tessel {

namespace {

enum TPlaceCode : int32_t {
  ecTeleport = 10810,
  ecMemorizePlace = 10820,
  ecTeleportByVariables = 10830,
  ecRideOrLeave = 10840,
  ecVehiclePlace = 10850,
  ecEventPlace = 10860,
  ecSwapEvents = 10870,
  ecTerrainAt = 10910,
  ecEventAt = 10920,
  ecHideParty = 11310,
  ecFlashCharacter = 11320,
  ecMoveRoute = 11330,
  ecWaitForRoutes = 11340,
  ecCancelRoutes = 11350,
};

// The parameters before a move route's packed bytes.
constexpr int32_t kRouteHeader = 4;
// Move frequencies a route can run at.
constexpr int32_t kMinFrequency = 1;
constexpr int32_t kMaxFrequency = 8;
// A command's facing 1 up .. 4 left; anything else keeps the facing.
constexpr int32_t kFirstFacing = 1;
constexpr int32_t kLastFacing = 4;

void SetVariable(int32_t id, int32_t value) {
  if (GameSystem != nullptr) GameSystem->SetVariable(id, value);
}

// A constant, or the value of the variable it names when `fromVariables`.
int32_t Operand(bool fromVariables, int32_t value) {
  return fromVariables ? VariableValue(value) : value;
}

// True when the party rides (or boards) the vehicle of `kind` (TKivgVehicleKind).
bool PartyRides(int32_t kind) {
  return GameParty != nullptr && kind != vkNone && GameParty->VehicleKind == kind;
}

// The map a placement command puts `character` on: map events take map 0 as they always
// have; the party and the vehicles keep their own map, so a placement never transfers them
// to a map that does not exist.
int32_t PlacementMap(const TKivgCharacter& character) {
  return dynamic_cast<const TKivgEventItem*>(&character) != nullptr ? 0 : character.MapId;
}

// Turns `character` to a command's facing 1 up .. 4 left; other values keep it.
void ApplyFacing(TKivgCharacter& character, int32_t facing) {
  if (facing >= kFirstFacing && facing <= kLastFacing)
    character.Direction = static_cast<uint8_t>(facing - kFirstFacing);
  character.UpdateSpriteDirection();
}

// Hands the transfer to the field. A parallel script only leaves it pending and goes on
// with its next line; the main interpreter waits for it, and its scripts no longer belong
// to an event once the party is on another map.
void Teleport(TKivgBaseScripter& scripter, int32_t mapId, int32_t x, int32_t y, int32_t facing) {
  TKivgSceneLink& scenes = Scenes();
  scenes.RequestTeleport(mapId, x, y, facing);
  if (dynamic_cast<TKivgRegularScripter*>(&scripter) != nullptr) return;
  // The destination decides, not where the party ends up: a transfer that waits for the
  // party to step off a vehicle still takes the scripts off this map's events.
  const int32_t oldMapId = GameParty != nullptr ? GameParty->MapId : 0;
  scenes.PerformTeleport();
  if (mapId == oldMapId) return;
  for (int32_t i = 0; i < scripter.Frames.Count(); ++i) scripter.Frames.ItemAt(i)->EventId = 0;
}

void CommandTeleport(const TKivgCommand& c) {
  Teleport(c.Scripter, c.Param(0), c.Param(1), c.Param(2), c.Param(3));
}

void CommandTeleportByVariables(const TKivgCommand& c) {
  Teleport(c.Scripter, VariableValue(c.Param(0)), VariableValue(c.Param(1)),
           VariableValue(c.Param(2)), c.Param(3));
}

void CommandMemorizePlace(const TKivgCommand& c) {
  if (GameParty == nullptr) return;
  SetVariable(c.Param(0), GameParty->MapId);
  SetVariable(c.Param(1), GameParty->X);
  SetVariable(c.Param(2), GameParty->Y);
}

void CommandRideOrLeave(const TKivgCommand&) {
  if (GameParty != nullptr) GameParty->RideOrLeaveVehicle();
}

void CommandVehiclePlace(const TKivgCommand& c) {
  // Vehicle kinds follow the command's 0 boat, 1 ship, 2 airship.
  const int32_t kind = c.Param(0) + vkBoat;
  TKivgCharacter* target = nullptr;
  if (PartyRides(kind))
    target = GameParty;
  else if (kind >= vkBoat && kind <= vkAirship)
    target = VehicleOfKind(kind);
  if (target == nullptr) return;

  const bool fromVariables = c.Param(1) != 0;
  int32_t mapId = Operand(fromVariables, c.Param(2));
  const int32_t x = Operand(fromVariables, c.Param(3));
  const int32_t y = Operand(fromVariables, c.Param(4));
  const int32_t facing = c.Param(5);
  // The party is never sent to map 0: it stays on its own map.
  if (target == GameParty && mapId == 0) mapId = target->MapId;
  // Placing the ridden vehicle on another map is a transfer that may free this line's
  // frame: everything the line holds was read above.
  target->SetPosition(mapId, x, y);
  if (!fromVariables) ApplyFacing(*target, facing);
}

void CommandEventPlace(const TKivgCommand& c) {
  TKivgCharacter& character = *c.Scripter.GetCharacter(c.Param(0), c.Frame);
  const bool fromVariables = c.Param(1) != 0;
  const int32_t x = Operand(fromVariables, c.Param(2));
  const int32_t y = Operand(fromVariables, c.Param(3));
  const int32_t facing = c.Param(4);
  character.SetPosition(PlacementMap(character), x, y);
  if (!fromVariables) ApplyFacing(character, facing);
}

void CommandSwapEvents(const TKivgCommand& c) {
  TKivgCharacter& first = *c.Scripter.GetCharacter(c.Param(0), c.Frame);
  TKivgCharacter& second = *c.Scripter.GetCharacter(c.Param(1), c.Frame);
  const int32_t x1 = first.X;
  const int32_t y1 = first.Y;
  const int32_t x2 = second.X;
  const int32_t y2 = second.Y;
  first.SetPosition(PlacementMap(first), x2, y2);
  second.SetPosition(PlacementMap(second), x1, y1);
}

// The tile a tile query names: constants or variables.
void QueryTile(const TKivgCommand& c, int32_t& x, int32_t& y) {
  const bool fromVariables = c.Param(0) != 0;
  x = Operand(fromVariables, c.Param(1));
  y = Operand(fromVariables, c.Param(2));
}

void CommandTerrainAt(const TKivgCommand& c) {
  int32_t x = 0;
  int32_t y = 0;
  QueryTile(c, x, y);
  int32_t terrain = 0;
  if (GameMap != nullptr && GameMap->ChipSet != nullptr)
    terrain = GameMap->ChipSet->TerrainOfTile(GameMap->LowerTileAt(x, y));
  SetVariable(c.Param(3), terrain);
}

void CommandEventAt(const TKivgCommand& c) {
  int32_t x = 0;
  int32_t y = 0;
  QueryTile(c, x, y);
  SetVariable(c.Param(3), GameMap != nullptr ? GameMap->EventIdAt(x, y) : 0);
}

void CommandHideParty(const TKivgCommand& c) {
  if (GameParty != nullptr) GameParty->SetThrough(c.Param(0) == 0);
}

void CommandFlashCharacter(const TKivgCommand& c) {
  TKivgCharacter& character = *c.Scripter.GetCharacter(c.Param(0), c.Frame);
  const int32_t frames = TenthsToFrames(c.Param(5));
  character.Flash(c.Param(1), c.Param(2), c.Param(3), c.Param(4), frames);
  if (c.Param(6) != 0) c.Scripter.FramesToWait = std::max(1, frames);
}

void CommandMoveRoute(const TKivgCommand& c) {
  TKivgCharacter* character = c.Scripter.GetCharacter(c.Param(0), c.Frame);
  // The ridden vehicle moves with the party: the party takes the route.
  for (int32_t kind = vkBoat; kind <= vkAirship; ++kind)
    if (character == VehicleOfKind(kind) && PartyRides(kind)) character = GameParty;
  if (character == nullptr) return;

  std::vector<uint8_t> route;
  for (int32_t i = kRouteHeader; i < c.Line.ParamCount(); ++i)
    route.push_back(static_cast<uint8_t>(c.Param(i) & 0xFF));
  const int32_t frequency = std::clamp(c.Param(1), kMinFrequency, kMaxFrequency);
  character->ForceMoveRoute(route, frequency, c.Param(2) != 0, c.Param(3) != 0);
}

void CommandWaitForRoutes(const TKivgCommand& c) {
  c.Scripter.WaitingForRoutes = 1;
}

void CommandCancelRoutes(const TKivgCommand&) {
  if (GameMap == nullptr) return;
  for (int32_t i = 0; i < GameMap->CharacterCount(); ++i)
    if (TKivgCharacter* character = GameMap->CharacterAt(i)) character->CancelMoveRoute();
}

}  // namespace

void RegisterPlaceCommands(TKivgCommandTable& table) {
  table.Register(ecTeleport, CommandTeleport);
  table.Register(ecMemorizePlace, CommandMemorizePlace);
  table.Register(ecTeleportByVariables, CommandTeleportByVariables);
  table.Register(ecRideOrLeave, CommandRideOrLeave);
  table.Register(ecVehiclePlace, CommandVehiclePlace);
  table.Register(ecEventPlace, CommandEventPlace);
  table.Register(ecSwapEvents, CommandSwapEvents);
  table.Register(ecTerrainAt, CommandTerrainAt);
  table.Register(ecEventAt, CommandEventAt);
  table.Register(ecHideParty, CommandHideParty);
  table.Register(ecFlashCharacter, CommandFlashCharacter);
  table.Register(ecMoveRoute, CommandMoveRoute);
  table.Register(ecWaitForRoutes, CommandWaitForRoutes);
  table.Register(ecCancelRoutes, CommandCancelRoutes);
}

}  // namespace tessel
