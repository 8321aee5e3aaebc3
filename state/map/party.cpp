/*
 * Moves the party over the map and links its steps to events, vehicles, the view and random
 * battles. UpdateMovement works in a fixed order: airship height, forced route, running scripts,
 * pending battle, menu, waiting events, the direction key and last the decision key; an earlier
 * stage can end the frame for the later ones. EncounterPending and MenuRequested are requests that
 * a later call of UpdateMovement takes up. VehicleKind, Aboard, Boarding, Leaving and Riding carry
 * a vehicle ride from RideOrLeaveVehicle through Update and UpdateAirship. The scroll position is
 * kept in GameMap and the party's place on the screen here, so code that moves one must keep the
 * other in step.
 */
#include "state/map/party.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "media/graphics/charset_graphic.h"
#include "media/input/multi_input.h"
#include "platform/random.h"
#include "platform/rounding.h"
#include "state/finite_value.h"
#include "state/map/map.h"
#include "state/map/party_heroes.h"
#include "state/map/ship.h"
#include "state/map/world_calls.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/screen.h"
#include "state/script/common_event.h"
#include "state/system.h"

namespace tessel {

TKivgParty* GameParty = nullptr;

namespace {

// Pan steps per frame by speed 1 to 6, in 1/256 tile.
constexpr int32_t kPanSpeeds[] = {4, 8, 16, 32, 64, 128};
// The walking speed of a new party.
constexpr int32_t kPartySpeed = 4;
// The layer of characters that stand with the party.
constexpr int32_t kPartyLayer = 1;
// The screen flash of a damage floor.
constexpr int32_t kHurtFlashRed = 31, kHurtFlashGreen = 10, kHurtFlashBlue = 10;
constexpr int32_t kHurtFlashStrength = 20, kHurtFlashFrames = 6;
// A random encounter's chance of a first strike: one in this many.
constexpr int32_t kFirstStrikeOdds = 32;

// The passage bit through which a step in `direction` enters the tile ahead, and the bit
// through which it leaves the party's own tile (bits: 0 down, 1 left, 2 right, 3 up).
constexpr int32_t kEnterSide[] = {0, 1, 3, 2};
// Both tables are indexed by the straight directions 0 to 3 only. A step right, direction 1,
// leaves through bit 2, the right side, and enters the next tile through bit 1, its left side.
constexpr int32_t kLeaveSide[] = {3, 2, 0, 1};

bool CommonEventAutostartReady() {
  return GameCommonEvents != nullptr && GameCommonEvents->FirstAutostartReady() != nullptr;
}

// Looks at the held state of the key, not at the moment it goes down. While it holds,
// UpdateMovement lets the party walk through obstacles and UpdateEncounter counts no steps.
bool TestPlayCtrlHeld() {
  return Scenes().TestPlayMode() && MainInput && (MainInput->Press & InputBit(kInputCtrl));
}

// Every event that is active with an active page and stands on (x, y).
template <class F>
void ForEventsAt(int32_t x, int32_t y, F&& f) {
  for (int32_t i = 0; i < GameMap->Events.Count(); ++i) {
    TKivgEventItem* event = GameMap->Events.ItemAt(i);
    if (event->Active && event->ActivePageId() > 0 && event->X == x && event->Y == y) f(*event);
  }
}

// The map must match too, because a vehicle on another map can have the same coordinates. A
// missing vehicle stands nowhere.
bool VehicleStandsAt(const TKivgShip* vehicle, int32_t mapId, int32_t x, int32_t y) {
  return vehicle && vehicle->MapId == mapId && vehicle->X == x && vehicle->Y == y;
}

// The map tree node of `id` for a walk toward the top: node 0 is the game's root, which a
// tree file may lack (the walk then ends there); any other missing node raises.
const TKivMapTreeItem* WalkNode(int32_t id) {
  if (id == 0) return MapTree->Find(0);
  return &MapTree->Get(id);
}

// The first node from `mapId` toward the top (ids above 0) for which `decides` holds;
// nullptr when none does. The walk takes no more steps than the tree has nodes, so a
// parent loop in a damaged tree ends.
template <class F>
const TKivMapTreeItem* FirstDeciding(int32_t mapId, F&& decides) {
  int32_t id = mapId;
  for (int32_t steps = 0; id > 0 && steps <= MapTree->Count(); ++steps) {
    const TKivMapTreeItem& node = MapTree->Get(id);
    if (decides(node)) return &node;
    id = node.ParentId;
  }
  return nullptr;
}

// When every node up to the top defers to its parent, `allowed` keeps its present value. A
// deciding node with a value other than npAllowed forbids.
void SetPermission(int32_t mapId, uint8_t TKivMapTreeItem::*permission, uint8_t& allowed) {
  if (const TKivMapTreeItem* node = FirstDeciding(
          mapId, [&](const TKivMapTreeItem& n) { return n.*permission != npAsParent; }))
    allowed = node->*permission == npAllowed;
}

// Plays the map's music again after a vehicle: from its start.
void ResumeMapMusic() {
  GameSystem->VehicleReturnMusic.FadeIn = 0;
  GameSystem->PlayMusic(GameSystem->VehicleReturnMusic, false);
}

}  // namespace

int32_t PanSpeedOf(int32_t speed) {
  // Speeds outside 1 to 6 are held to the range before the lookup: 0 gives 4 steps a frame and 9
  // gives 128.
  return kPanSpeeds[ClampInt(speed, 1, 6) - 1];
}

TKivgParty::TKivgParty() : TRecord(0) {
  Clear();
  // The first party takes both global places, and another one made while it lives leaves them
  // alone. The destructor accordingly clears only a place that still points to its own object.
  if (!GameParty) GameParty = this;
  if (!MapCharacter(mkParty)) SetMapCharacter(mkParty, this);
}

TKivgParty::~TKivgParty() {
  if (GameParty == this) GameParty = nullptr;
  if (MapCharacter(mkParty) == this) SetMapCharacter(mkParty, nullptr);
}

const TFieldTable<TKivgParty>& TKivgParty::Table() {
  static const TFieldTable<TKivgParty> table(WithCharacterFields<TKivgParty>({
      FByte(101, "Boarding", &TKivgParty::Boarding, 0),
      FByte(102, "Aboard", &TKivgParty::Aboard, 0),
      FInt(103, "VehicleKind", &TKivgParty::VehicleKind, 0),
      FByte(104, "Leaving", &TKivgParty::Leaving, 0),
      FInt(105, "SavedSpeed", &TKivgParty::SavedSpeed, kPartySpeed),
      FByte(108, "MenuRequested", &TKivgParty::MenuRequested, 0),
      FByte(111, "CameraFollows", &TKivgParty::CameraFollows, 1),
      FInt(112, "ScreenOffsetX", &TKivgParty::ScreenOffsetX, kHomeOffsetX),
      FInt(113, "ScreenOffsetY", &TKivgParty::ScreenOffsetY, kHomeOffsetY),
      FInt(114, "TargetOffsetX", &TKivgParty::TargetOffsetX, kHomeOffsetX),
      FInt(115, "TargetOffsetY", &TKivgParty::TargetOffsetY, kHomeOffsetY),
      FInt(121, "PanSpeed", &TKivgParty::PanSpeed, kDefaultPanSpeed),
      FInt(124, "EncounterTotal", &TKivgParty::EncounterTotal, 0),
      FByte(125, "EncounterPending", &TKivgParty::EncounterPending, 0),
      FInt(131, "MapStamp", &TKivgParty::MapStamp, 0),
      FInt(132, "DatabaseStamp", &TKivgParty::DatabaseStamp, 0),
  }));
  return table;
}

void TKivgParty::Clear() {
  TRecord::Clear();
  // Set after the base reset, which would otherwise put the general character default over the
  // party's walking speed.
  Speed = kPartySpeed;
}

void TKivgParty::LoadFromStream(TStream& stream) {
  // The record must be read first, since EnterMap loads the map that the party stands on.
  TRecord::LoadFromStream(stream);
  // The pan just read stays, and the graphic waits: the heroes and the party come after
  // this record, and their load refreshes it.
  GameMap->EnterMap(true, true);
}

void TKivgParty::ResetViewOffsets() {
  SetScreenOffsetX(kHomeOffsetX);
  SetScreenOffsetY(kHomeOffsetY);
}

void TKivgParty::SaveToStream(TStream& stream) {
  // The stamps are taken right before writing, so the save holds the counters of the map and
  // database in use, or 0 where none is loaded.
  MapStamp = MapUnit ? MapUnit->SaveCounter : 0;
  DatabaseStamp = DbSystem ? DbSystem->SaveCount : 0;
  TRecord::SaveToStream(stream);
}

void TKivgParty::ResetAnimation() {
  AnimFrame = 1;
  AnimCounter = 0;
}

void TKivgParty::RefreshGraphic() {
  std::string name;
  int32_t index = 0, transparency = 0;
  // Without a leader graphic the present sprite stays. An empty name, by contrast, is stored like
  // any other, and only the request for its sheet is left out.
  if (!LeaderGraphic(name, index, transparency)) return;
  if (!name.empty())
    if (TKivCharSetGraphic* sheets = GameMap->GetCharSetGraphic()) sheets->Require(name);
  SpriteName = name;
  SpriteIndex = index;
  Transparency = transparency;
}

bool TKivgParty::CollidesWith(TKivgCharacter& other, bool flag) {
  // The airship never blocks the party. The party has to be able to walk onto its tile, because
  // RideOrLeaveVehicle boards it from the same tile.
  if (&other == GameAirship) return false;
  return TKivgCharacter::CollidesWith(other, flag);
}

bool TKivgParty::CanMoveTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  // Aboard, the vehicle's own rules decide, so a boat is not held to the walking rules. If the
  // vehicle is missing, no move is possible.
  if (Aboard) {
    TKivgShip* vehicle = VehicleOfKind(VehicleKind);
    return vehicle && vehicle->CanMoveTo(fromX, fromY, toX, toY);
  }
  return TKivgCharacter::CanMoveTo(fromX, fromY, toX, toY);
}

void TKivgParty::SetGraphic(const std::string& name, int32_t index) {
  // VehicleKind is set from the boarding step on, so a graphic change already goes to the vehicle
  // before Aboard is set.
  if (TKivgShip* vehicle = VehicleOfKind(VehicleKind)) {
    vehicle->SetGraphic(name, index);
    return;
  }
  TKivgCharacter::SetGraphic(name, index);
}

void TKivgParty::Draw(TVellumBoard& board) {
  if (Aboard || Hidden) return;
  TKivgCharacter::Draw(board);
}

void TKivgParty::SetPosition(int32_t mapId, int32_t x, int32_t y) {
  // Kept before the base call stores the new map id, because the choice below depends on whether
  // the map changes.
  const int32_t oldMapId = MapId;
  TKivgCharacter::SetPosition(mapId, x, y);
  EncounterTotal = 0;
  MenuRequested = 0;
  if (TKivgShip* vehicle = VehicleOfKind(VehicleKind)) vehicle->SetPosition(mapId, x, y);
  if (mapId == oldMapId) {
    // Puts the view where the party keeps its place on the screen. For tile 20 and an offset of
    // 2304 the scroll is 5120 - 2304 = 2816, which is tile 11, and the party appears in column 9.
    GameMap->SetScrollX(SaturateInt32(256LL * x - ScreenOffsetX));
    GameMap->SetScrollY(SaturateInt32(256LL * y - ScreenOffsetY));
    PlacePanorama(GameMap->ScrollX, GameMap->ScrollY);
  } else {
    ResetAnimation();
    // Needs the new MapId and position already stored. ApplyMapTree follows and takes music,
    // permissions and backdrop for the new map.
    GameMap->EnterMap(true);
    ApplyMapTree();
  }
  RefreshGraphic();
}

void TKivgParty::ApplyMapTree() {
  if (!MapTree) return;
  // Music: a node of mode 0 hands the choice to its parent, up to the root node 0.
  int32_t id = MapId;
  // This walk is separate from FirstDeciding because node 0 may decide the music too, hence the
  // extra step in the bound.
  for (int32_t steps = 0; steps <= MapTree->Count() + 1; ++steps) {
    const TKivMapTreeItem* node = WalkNode(id);
    if (!node || node->MusicMode == mmKeepCurrent || node->MusicMode > mmOwn) break;
    if (node->MusicMode == mmOwn) {
      // During a ride the vehicle's music goes on, and the map's music is stored for
      // ResumeMapMusic to play when the ride ends.
      if (Aboard)
        GameSystem->VehicleReturnMusic = node->Music;
      else
        GameSystem->PlayMusic(node->Music, false);
      break;
    }
    if (id <= 0) break;
    id = node->ParentId;
  }

  SetPermission(MapId, &TKivMapTreeItem::TeleportPermission, GameSystem->TeleportAllowed);
  SetPermission(MapId, &TKivMapTreeItem::EscapePermission, GameSystem->EscapeAllowed);
  SetPermission(MapId, &TKivMapTreeItem::SavePermission, GameSystem->SaveAllowed);

  if (const TKivMapTreeItem* node = FirstDeciding(
          MapId, [](const TKivMapTreeItem& n) { return n.BackdropMode != bmAsParent; })) {
    // The old backdrop is cleared for any deciding mode. If the mode is not bmOwn the name stays
    // empty, and StartEncounter falls back on the terrain's backdrop.
    GameSystem->BattleBackdropName.clear();
    GameSystem->BattleBackdropTerrain = 0;
    if (node->BackdropMode == bmOwn) {
      GameSystem->BattleBackdropName = node->BackdropName;
      GameSystem->BattleBackdropTerrain = node->TerrainSlot;
    }
  }
}

void TKivgParty::Move(int32_t dir) {
  if (StepProgress > 0) return;
  TKivgCharacter::Move(dir);
  // A blocked move has no effect on the floor, and neither does flying, since the airship does not
  // touch the ground.
  if (StepProgress <= 0 || VehicleKind >= vkAirship) return;

  const TKivGroundItem& terrain = DbGround->Get(TerrainId());
  bool hurt = false;
  if (terrain.Damage != 0) hurt = ApplyFloorDamage(terrain.Damage);
  if (hurt && GameScreen)
    GameScreen->Flash(kHurtFlashRed, kHurtFlashGreen, kHurtFlashBlue, kHurtFlashStrength,
                      kHurtFlashFrames, TKivgScreen::fmOnce);
  if (!terrain.SoundOnDamageOnly || hurt) GameSystem->PlaySound(terrain.StepSound);
}

void TKivgParty::AdvanceStep(int32_t amount) {
  // The base call may finish the jump, so its state is taken before; the last part of a jump must
  // still scroll as a jump.
  const bool wasJumping = Jumping;
  TKivgCharacter::AdvanceStep(amount);

  if (CameraFollows) {
    // The distance the view has yet to go. At the left map edge, with scroll 0, offset 2304 and
    // the party on tile 3, dx is 768 - 2304 = -1536, so a step right does not scroll until the
    // party has reached its usual place on the screen.
    int64_t dx = 256LL * X - GameMap->ScrollX - ScreenOffsetX;
    int64_t dy = 256LL * Y - GameMap->ScrollY - ScreenOffsetY;
    // On a looping map the party is never more than half the map away from its place.
    if (GameMap->LoopsHorizontally()) {
      const int64_t span = 256LL * GameMap->GetWidth();
      // Takes the short way round. On a map 100 tiles wide, a step from column 99 to 0 with scroll
      // 23040 and offset 2304 gives dx = -25344, which becomes 256: one tile to the right.
      if (span > 0) dx = PositiveMod(dx + span / 2, span) - span / 2;
    }
    if (GameMap->LoopsVertically()) {
      const int64_t span = 256LL * GameMap->GetHeight();
      if (span > 0) dy = PositiveMod(dy + span / 2, span) - span / 2;
    }
    if (wasJumping) {
      // A jump can cross several tiles during one step's progress, so the amount is multiplied by
      // the distance: with 3 tiles, an amount of 32 scrolls by 96.
      const int64_t a = amount;
      if (dy > 0 && JumpFromY < Y) GameMap->ScrollDown(SaturateInt32(a * (int64_t{Y} - JumpFromY)));
      if (dx < 0 && JumpFromX > X) GameMap->ScrollLeft(SaturateInt32(a * (int64_t{JumpFromX} - X)));
      if (dx > 0 && JumpFromX < X)
        GameMap->ScrollRight(SaturateInt32(a * (int64_t{X} - JumpFromX)));
      if (dy < 0 && JumpFromY > Y) GameMap->ScrollUp(SaturateInt32(a * (int64_t{JumpFromY} - Y)));
      if (!Jumping) {
        // A jump scrolls by whole tiles only approximately; land the view on a tile.
        GameMap->SetScrollX(SaturateInt32(int64_t{RoundEven(GameMap->ScrollX / 256.0)} * 256));
        GameMap->SetScrollY(SaturateInt32(int64_t{RoundEven(GameMap->ScrollY / 256.0)} * 256));
      }
    } else {
      // The view moves along the axes of the step, the horizontal one first, where the
      // party has left its place on the screen that way.
      int32_t stepX, stepY;
      StepOf(MoveDirection(), stepX, stepY);
      if (stepX > 0 && dx > 0) GameMap->ScrollRight(amount);
      if (stepX < 0 && dx < 0) GameMap->ScrollLeft(amount);
      if (stepY < 0 && dy < 0) GameMap->ScrollUp(amount);
      if (stepY > 0 && dy > 0) GameMap->ScrollDown(amount);
    }
  }

  // The step has just ended on a tile, so touch events lying there can start. A forced route walks
  // over them without starting them.
  if (!RouteForced && StepProgress == 0) {
    CheckTriggersHere(etPartyTouch, false);
    CheckTriggersHere(etEventTouch, false);
  }
}

bool TKivgParty::StartEventsAt(int32_t x, int32_t y, int32_t trigger, bool byKey, bool sameLayer) {
  bool started = false;
  ForEventsAt(x, y, [&](TKivgEventItem& event) {
    // With sameLayer the events that share the party's layer are taken, without it those above or
    // below. Callers use the former for the tiles ahead and the latter for the party's own tile.
    if ((event.Layer == kPartyLayer) != sameLayer || event.GetTrigger() != trigger) return;
    // An event that starts drops a battle already drawn for this step.
    EncounterPending = 0;
    event.Start();
    event.StartedByDecisionKey = byKey;
    started = true;
  });
  return started;
}

bool TKivgParty::CheckTriggersHere(int32_t trigger, bool byKey) {
  if (VehicleKind == vkAirship) return false;
  return StartEventsAt(X, Y, trigger, byKey, false);
}

bool TKivgParty::CheckTriggersAhead(int32_t trigger, bool byKey) {
  if (VehicleKind == vkAirship) return false;
  int32_t dx, dy;
  StepOf(Direction, dx, dy);
  int32_t x = X, y = Y;
  // Touch triggers reach one tile. The decision key goes on to the next tile only across a counter
  // tile, so the party can talk to someone behind a counter, up to kReachTiles away.
  for (int32_t reach = 0; reach < kReachTiles; ++reach) {
    x = GameMap->WrapX(SaturatingAdd(x, dx));
    y = GameMap->WrapY(SaturatingAdd(y, dy));
    if (StartEventsAt(x, y, trigger, byKey, true)) return true;
    if (trigger != etDecisionKey) break;
    const TKivChipSetItem* tileset = GameMap->ChipSet;
    if (!tileset || !(tileset->UpperFlagsOfTile(GameMap->UpperTileAt(x, y)) & cpCounter)) break;
  }
  return false;
}

void TKivgParty::UpdateMovement() {
  if (UpdateAirship()) return;
  ProcessMoveRoute(MoveRoute, RouteIndex, true);
  if (MainScriptRunning()) {
    MenuRequested = 0;
    return;
  }
  if (ScriptRunning || RouteForced || Scenes().MessageWindowCreated()) return;
  if (EncounterPending) {
    MenuRequested = 0;
    StartEncounter();
    // StartEncounter may find no fitting troop. Then no battle scene is set and the frame goes on
    // as usual.
    if (GameSystem->SceneCode == scnBattle) return;
  }
  if (MenuRequested) {
    MenuRequested = 0;
    GameSystem->SceneCode = scnMenu;
    ResetAnimation();
    GameSystem->PlaySound(GameSystem->GetDecisionSound());
    return;
  }
  CheckTriggersHere(etEventTouch, false);
  if (CommonEventAutostartReady()) return;
  // An event waiting to start holds the party still, so that it does not walk off before the event
  // runs.
  for (int32_t i = 0; i < GameMap->Events.Count(); ++i)
    if (GameMap->Events.ItemAt(i)->StartRequested) return;

  const int32_t direction = MainInput ? MainInput->Direction : kDirectionNone;
  // The held key opens the way for this one move only; after the switch Through goes back to what
  // the route commands asked for.
  Through = RouteThrough || TestPlayCtrlHeld();
  switch (direction) {
    case kDirectionDown:
      Move(drDown);
      break;
    case kDirectionLeft:
      Move(drLeft);
      break;
    case kDirectionRight:
      Move(drRight);
      break;
    case kDirectionUp:
      Move(drUp);
      break;
  }
  Through = RouteThrough;

  if (StepProgress > 0) {
    if (GamePartyInfo) GamePartyInfo->IncStepCount();
    ApplyConditionStepEffects();
    UpdateEncounter();
    return;
  }
  // A direction is held but no step began, so the party is pushing against something, which counts
  // as touching the events ahead.
  if (direction != kDirectionNone) {
    CheckTriggersAhead(etPartyTouch, false);
    CheckTriggersAhead(etEventTouch, false);
  }
  // The vehicle gets the key press first, and when it uses it, no event is started by the same
  // press.
  if (MainInput && (MainInput->Trigger & InputBit(kInputDecision)) && !RideOrLeaveVehicle()) {
    CheckTriggersAhead(etPartyTouch, true);
    CheckTriggersAhead(etEventTouch, true);
    CheckTriggersHere(etDecisionKey, true);
    CheckTriggersAhead(etDecisionKey, true);
  }
}

void TKivgParty::Update() {
  // A character standing in another's way is updated by that one's step test; the pan
  // and the keys below must still run once a frame.
  if (!Active || Updated) return;
  TKivgCharacter::Update();
  // The step onto the boat or ship has ended. Only now does the vehicle's speed apply, so the step
  // itself was made at walking speed.
  if (Boarding && StepProgress == 0) {
    Boarding = 0;
    Aboard = 1;
    Facing = drLeft;
    if (TKivgShip* vehicle = VehicleOfKind(VehicleKind)) Speed = vehicle->Speed;
  }
  if (Leaving && StepProgress == 0) Leaving = 0;
  if (Aboard)
    if (TKivgShip* vehicle = VehicleOfKind(VehicleKind)) vehicle->CarryParty(*this);

  // At least 1, so that a saved speed of 0 or less cannot leave a pan unfinished for lack of
  // motion.
  const int32_t step = std::max(PanSpeed, 1);
  if (TargetOffsetX != ScreenOffsetX) {
    const int32_t old = ScreenOffsetX;
    // A smaller offset moves the party left on the screen, so the view goes right. With offset
    // 2304, target 2048 and step 32, the first frame gives 2272 and the pan takes 8 frames.
    if (TargetOffsetX < old) {
      ScreenOffsetX = SaturateInt32(std::max<int64_t>(int64_t{old} - step, TargetOffsetX));
      // If the view cannot move, for instance at the map edge, the offset goes back. An offset
      // that ran ahead of the scroll would give AdvanceStep a wrong distance.
      if (!GameMap->ScrollRight(old - ScreenOffsetX)) ScreenOffsetX = old;
    } else {
      ScreenOffsetX = SaturateInt32(std::min<int64_t>(int64_t{old} + step, TargetOffsetX));
      if (!GameMap->ScrollLeft(ScreenOffsetX - old)) ScreenOffsetX = old;
    }
  }
  if (TargetOffsetY != ScreenOffsetY) {
    const int32_t old = ScreenOffsetY;
    if (TargetOffsetY < old) {
      ScreenOffsetY = SaturateInt32(std::max<int64_t>(int64_t{old} - step, TargetOffsetY));
      if (!GameMap->ScrollDown(old - ScreenOffsetY)) ScreenOffsetY = old;
    } else {
      ScreenOffsetY = SaturateInt32(std::min<int64_t>(int64_t{old} + step, TargetOffsetY));
      if (!GameMap->ScrollUp(ScreenOffsetY - old)) ScreenOffsetY = old;
    }
  }

  // Only notes the wish. UpdateMovement opens the menu, or drops the request when a script or a
  // battle comes first.
  if (MainInput && (MainInput->Trigger & InputBit(kInputCancel)) && GameSystem->MenuAllowed &&
      !Scenes().MessageWindowCreated() && !MainScriptRunning())
    MenuRequested = 1;
}

// The direction is that of the view, 0 up, 1 right, 2 down and 3 left, so the offsets change the
// opposite way: two tiles right turn 2304 into 1792. It adds to the target, so a pan given during
// another continues from where that one would end.
void TKivgParty::PanScreen(int32_t direction, int32_t tiles, int32_t speed) {
  const int64_t amount = 256LL * tiles;
  switch (direction) {
    case 0:
      TargetOffsetY = SaturateInt32(TargetOffsetY + amount);
      break;
    case 1:
      TargetOffsetX = SaturateInt32(TargetOffsetX - amount);
      break;
    case 2:
      TargetOffsetY = SaturateInt32(TargetOffsetY - amount);
      break;
    case 3:
      TargetOffsetX = SaturateInt32(TargetOffsetX + amount);
      break;
  }
  PanSpeed = PanSpeedOf(speed);
}

void TKivgParty::ResetPan(int32_t speed) {
  TargetOffsetX = kHomeOffsetX;
  TargetOffsetY = kHomeOffsetY;
  PanSpeed = PanSpeedOf(speed);
}

// Both axes move at once, so the longer one decides, and a partial step counts as a full frame:
// 520 at speed 32 takes 17 frames.
int32_t TKivgParty::PanFramesLeft() const {
  const int64_t step = std::max(PanSpeed, 1);
  const int64_t x = std::llabs(int64_t{TargetOffsetX} - ScreenOffsetX);
  const int64_t y = std::llabs(int64_t{TargetOffsetY} - ScreenOffsetY);
  return SaturateInt32(std::max((x + step - 1) / step, (y + step - 1) / step));
}

// Setting the target along with the offset keeps Update from starting a pan.
void TKivgParty::SetScreenOffsetX(int32_t v) {
  ScreenOffsetX = v;
  TargetOffsetX = v;
}

void TKivgParty::SetScreenOffsetY(int32_t v) {
  ScreenOffsetY = v;
  TargetOffsetY = v;
}

void TKivgParty::UpdateEncounter() {
  const int32_t rate = GameMap->EncounterRate();
  // A rate of 0 or less turns encounters off and also keeps the division below from a zero
  // divisor.
  if (TestPlayCtrlHeld() || Riding || rate <= 0) return;
  const int32_t terrainRate = DbGround->Get(TerrainId()).EncounterRate;
  EncounterTotal = SaturatingAdd(EncounterTotal, terrainRate);
  // The chance grows with the steps taken since the last battle: 1/16 of the base rate at
  // first, 16 times it far beyond the map's average.
  static constexpr struct {
    int32_t Below;  // times the rate
    double Factor;
  } kSteps[] = {{20, 1.0 / 16}, {40, 1.0 / 8}, {60, 1.0 / 4}, {100, 1.0 / 2},
                {140, 2.0},     {160, 4.0},    {180, 8.0}};
  double factor = 16.0;
  for (const auto& s : kSteps) {
    if (EncounterTotal < int64_t{s.Below} * rate) {
      factor = s.Factor;
      break;
    }
  }
  // With a map rate of 25 and a terrain rate of 100, the first step totals 100, below 20 * 25 =
  // 500, so the factor is 1/16 and the chance 0.0025, about 164 in 65536. From a total of 4500 on,
  // the factor is 16.
  const double chance = terrainRate * (factor / rate) / 100.0;
  if (chance * 65536.0 > Random(65536)) {
    EncounterTotal = 0;
    EncounterPending = 1;
  }
}

void TKivgParty::StartEncounter() {
  // Cleared first, so the request is used up even when no troop fits.
  EncounterPending = 0;
  const int32_t terrainId = TerrainId();
  std::vector<int32_t> troops;
  if (MapTree) {
    for (int32_t i = 0; i < MapTree->Count(); ++i) {
      const TKivMapTreeItem* node = MapTree->ItemAt(i);
      // Takes the map's own node and those areas of this map that contain the party's tile. A
      // troop listed by both is entered twice and so is drawn more often.
      const bool taken = node->Id == MapId ||
                         (node->IsArea() && node->ParentId == MapId && node->Area.Contains(X, Y));
      if (!taken) continue;
      for (int32_t e = 0; e < node->Encounters.Count(); ++e) {
        const int32_t troopId = node->Encounters.ItemAt(e)->TroopId;
        if (DbMonGroup->Get(troopId).AppearsOnTerrain(terrainId)) troops.push_back(troopId);
      }
    }
  }
  if (troops.empty()) return;

  TKivgBattleSetup setup;
  setup.TroopId = troops[Random(static_cast<int32_t>(troops.size()))];
  if (!GameSystem->BattleBackdropName.empty()) {
    setup.BackdropName = GameSystem->BattleBackdropName;
    setup.TerrainId = GameSystem->BattleBackdropTerrain;
  } else {
    setup.BackdropName = DbGround->Get(terrainId).BackdropName;
    setup.TerrainId = terrainId;
  }
  setup.EscapeEnabled = true;
  setup.FirstStrike = Random(kFirstStrikeOdds) == 0;
  Scenes().StartBattle(setup);
}

// Returns true when the key press was used. The cases go from landing the airship, over leaving a
// boat or ship and boarding the airship underfoot, to boarding a boat or ship ahead.
bool TKivgParty::RideOrLeaveVehicle() {
  if (StepProgress > 0) return false;  // the vehicle command may come mid-step
  // The vehicles are left and boarded straight ahead only.
  if (MoveDirection() > drLeft) Direction = Facing;
  const int32_t dir = MoveDirection() <= drLeft ? MoveDirection() : drDown;
  int32_t dx, dy;
  StepOf(dir, dx, dy);
  const int32_t aheadX = GameMap->WrapX(SaturatingAdd(X, dx));
  const int32_t aheadY = GameMap->WrapY(SaturatingAdd(Y, dy));

  if (Aboard && VehicleKind == vkAirship) {
    // While the airship is still rising or sinking, the key is not taken.
    if (!GameAirship || GameAirship->Climb != 0 || GameAirship->Descend != 0) return false;
    Facing = drLeft;
    // This only begins the descent. The party stays aboard until UpdateAirship has brought the
    // airship down and found the ground fit to land on.
    GameAirship->Descend = TKivgShip::kClimbStart;
    return true;
  }

  if (Aboard) {
    if (!GameMap->IsValidPos(aheadX, aheadY) ||
        !GameMap->IsPassable(aheadX, aheadY, Id, kEnterSide[dir]))
      return false;
    bool blocked = false;
    ForEventsAt(aheadX, aheadY,
                [&](TKivgEventItem& event) { blocked |= event.Layer == kPartyLayer; });
    if (blocked) return false;
    if (TKivgShip* vehicle = VehicleOfKind(VehicleKind)) vehicle->FaceLeft();
    // Cleared before Move, so that the party steps by itself and not under the vehicle's rules.
    // Through is set because passability and events ahead were checked above.
    Aboard = 0;
    Leaving = 1;
    Speed = SavedSpeed;
    Through = 1;
    Move(dir);
    Through = RouteThrough;
    VehicleKind = vkNone;
    ResumeMapMusic();
    return true;
  }

  if (GameAirship && GameAirship->MapId == MapId && SameTileAs(*GameAirship)) {
    VehicleKind = vkAirship;
    Aboard = 1;
    Facing = drLeft;
    GameAirship->Climb = TKivgShip::kClimbStart;
    Riding = 1;
    GameAirship->Riding = 1;
    // The walking speed must be saved before the airship's replaces it, as the current music must
    // be stored before the airship's starts.
    SavedSpeed = Speed;
    Speed = GameAirship->Speed;
    GameSystem->VehicleReturnMusic = GameSystem->CurrentMusic;
    GameSystem->PlayMusic(GameSystem->GetAirshipMusic(), false);
    return true;
  }

  // Only the side of the party's own tile is tested for passage. The tile ahead may be water,
  // closed to walkers, which is why the step below runs with Through set.
  if (!GameMap->IsPassable(X, Y, Id, kLeaveSide[dir]) || !GameMap->IsValidPos(aheadX, aheadY))
    return false;
  int32_t kind = vkNone;
  if (VehicleStandsAt(GameBoat, MapId, aheadX, aheadY)) kind = vkBoat;
  // When both stand on the tile, the ship wins over the boat.
  if (VehicleStandsAt(GameShip, MapId, aheadX, aheadY)) kind = vkShip;
  if (kind == vkNone) return false;
  VehicleKind = kind;
  Through = 1;
  Move(dir);
  Through = Hidden || RouteThrough;
  Boarding = 1;
  SavedSpeed = Speed;
  GameSystem->VehicleReturnMusic = GameSystem->CurrentMusic;
  GameSystem->PlayMusic(kind == vkBoat ? GameSystem->GetBoatMusic() : GameSystem->GetShipMusic(),
                        false);
  return true;
}

// Ends a ride without a step, for a landed airship and for LeaveVehicle. The vehicle is turned
// first, because the lookup needs VehicleKind, which is cleared next.
void TKivgParty::StepOffVehicle() {
  if (TKivgShip* vehicle = VehicleOfKind(VehicleKind)) vehicle->FaceLeft();
  VehicleKind = vkNone;
  Speed = SavedSpeed;
  Riding = 0;
  if (GameAirship) GameAirship->Riding = 0;
  ResumeMapMusic();
}

bool TKivgParty::CanLandAirship() {
  if (!DbGround->Get(TerrainId()).AirshipLand) return false;
  bool eventHere = false;
  ForEventsAt(X, Y, [&](TKivgEventItem&) { eventHere = true; });
  if (eventHere) return false;
  if (VehicleStandsAt(GameBoat, MapId, X, Y) || VehicleStandsAt(GameShip, MapId, X, Y))
    return false;
  const TKivChipSetItem* tileset = GameMap->ChipSet;
  if (!tileset) return false;
  // In each layer one open side is enough; the tile need not be passable all round.
  return (tileset->UpperFlagsOfTile(GameMap->UpperTileAt(X, Y)) & cpAllSides) &&
         (tileset->LowerFlagsOfTile(GameMap->LowerTileAt(X, Y)) & cpAllSides);
}

// Climb and Descend count down to 0. True means that the height change took up the frame, and
// UpdateMovement then handles neither routes nor keys.
bool TKivgParty::UpdateAirship() {
  if (!Riding || !GameAirship) return false;
  if (GameAirship->Climb > 0) {
    GameAirship->Climb -= TKivgShip::kClimbStep;
    return true;
  }
  if (GameAirship->Descend > 0) {
    GameAirship->Descend -= TKivgShip::kClimbStep;
    if (GameAirship->Descend <= 0) {
      GameAirship->Descend = 0;
      // Tested only at the bottom of the descent, on the tile where the party then is.
      if (CanLandAirship()) {
        Aboard = 0;
        Facing = drDown;
        StepOffVehicle();
      } else {
        GameAirship->Climb = TKivgShip::kClimbStart;  // rises again with the party aboard
      }
    }
    return true;
  }
  return false;
}

// Puts the party on foot at once, without a step or a landing test. A descent under way is
// cancelled, so that none is left over for the next flight.
void TKivgParty::LeaveVehicle() {
  if (!Aboard) return;
  if (GameAirship) GameAirship->Descend = 0;
  Aboard = 0;
  StepOffVehicle();
}

}  // namespace tessel
