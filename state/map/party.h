#pragma once

#include <cstdint>
#include <string>

#include "database/field_table.h"
#include "state/map/character.h"
#include "state/map/map.h"

namespace tessel {

// The map character the player steers: reads the direction and decision keys, walks,
// starts map events by the action key and by touch, boards and leaves the vehicles,
// drives the view so that the party keeps its place on the screen, counts steps toward
// random battles, applies damage floors and step sounds and turns the cancel key into a
// menu call. Entering another map applies the map tree's music, backdrop and permissions.
// It also keeps the save stamps that decide whether a save's events and scripts still fit
// the map and database at hand.
class TKivgParty : public TRecord<TKivgParty, TKivgCharacter> {
 public:
  // The party's place on the screen in 1/256 tile: tile column 9, row 7.
  static constexpr int32_t kHomeOffsetX = kPartyViewOffsetX;
  static constexpr int32_t kHomeOffsetY = kPartyViewOffsetY;
  // Pan step per frame of a pan at the default speed.
  static constexpr int32_t kDefaultPanSpeed = 16;
  // How far the decision key reaches: the tile ahead and up to three counters beyond.
  static constexpr int32_t kReachTiles = 4;

  // Becomes GameParty when there is none, and the map's party character.
  TKivgParty();
  ~TKivgParty() override;

  static const TFieldTable<TKivgParty>& Table();
  // The character reset, speed 4, and every party field to its reset value.
  void Clear() override;
  // The record, then the saved map is entered (its events fresh from the map file). The
  // pan just read is kept; the graphic waits for the party information.
  void LoadFromStream(TStream& stream) override;
  // Stamps the map file's and the database's save counters, then the record.
  void SaveToStream(TStream& stream) override;

  // Never with the airship.
  bool CollidesWith(TKivgCharacter& other, bool flag) override;
  // Aboard: the vehicle's answer; on foot the character's.
  bool CanMoveTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) override;
  // The step, then the terrain's damage floor and step sound (not in the airship).
  void Move(int32_t dir) override;
  // The step, the view following the party, then the touch triggers where a step ended.
  void AdvanceStep(int32_t amount) override;
  // Once a frame between steps: the forced route, scripts and windows, the pending battle
  // and menu, then the keys.
  void UpdateMovement() override;
  // Aboard a vehicle, the vehicle's graphic.
  void SetGraphic(const std::string& name, int32_t index) override;
  // A transfer: on the same map the view follows; another map is entered with its
  // music, permissions and battle backdrop from the map tree.
  void SetPosition(int32_t mapId, int32_t x, int32_t y) override;
  // The character's update, boarding and leaving, the carried vehicle, the pan and the
  // cancel key.
  void Update() override;
  // Nothing while aboard or hidden.
  void Draw(TVellumBoard& board) override;

  // What the map state asks of the party.
  int32_t ViewOffsetX() const override { return ScreenOffsetX; }
  int32_t ViewOffsetY() const override { return ScreenOffsetY; }
  void ResetViewOffsets() override;
  int32_t SavedMapStamp() const override { return MapStamp; }

  // The standing frame.
  void ResetAnimation();
  // The walking graphic of the party leader; none without a member.
  void RefreshGraphic() override;
  // The decision key's vehicle action (also the vehicle command): boards or leaves.
  // True when it did; false and nothing changed otherwise, also in the middle of a step.
  bool RideOrLeaveVehicle();
  // Gets off at once without a step.
  void LeaveVehicle();
  // Starts the events of `trigger` on the party's tile (not on its layer); `byKey` marks
  // them as started by the decision key. True when any was started.
  bool CheckTriggersHere(int32_t trigger, bool byKey);
  // Starts the events of `trigger` of the party's layer ahead; the decision key (trigger
  // 0) reaches across counters. True when any was started.
  bool CheckTriggersAhead(int32_t trigger, bool byKey);

  // The pan command: moves the view `tiles` in `direction` (0 up, 1 right, 2 down,
  // 3 left) at speed 1 to 6; targets add up over several calls.
  void PanScreen(int32_t direction, int32_t tiles, int32_t speed);
  // Pans back to the party's home place.
  void ResetPan(int32_t speed);
  // Frames until the pan reaches its target.
  int32_t PanFramesLeft() const;
  void SetScreenOffsetX(int32_t v);
  void SetScreenOffsetY(int32_t v);

  // After a step: adds the terrain's encounter rate and may make a battle due.
  void UpdateEncounter();
  // A due battle: a troop of the map and area met on this terrain, or none.
  void StartEncounter();
  // Whether the airship may land where the party is.
  bool CanLandAirship();
  // Runs the airship's take-off and landing; true while one is in progress.
  bool UpdateAirship();

  uint8_t Boarding = 0;
  uint8_t Aboard = 0;
  int32_t VehicleKind = 0;  // TKivgVehicleKind
  uint8_t Leaving = 0;
  int32_t SavedSpeed = 4;
  uint8_t MenuRequested = 0;
  uint8_t CameraFollows = 1;
  int32_t ScreenOffsetX = kHomeOffsetX;
  int32_t ScreenOffsetY = kHomeOffsetY;
  int32_t TargetOffsetX = kHomeOffsetX;
  int32_t TargetOffsetY = kHomeOffsetY;
  int32_t PanSpeed = kDefaultPanSpeed;
  int32_t EncounterTotal = 0;
  uint8_t EncounterPending = 0;
  int32_t MapStamp = 0;
  int32_t DatabaseStamp = 0;

 private:
  // Gets off the vehicle of VehicleKind on the spot: the vehicle faces left, the walking
  // speed comes back, and the map's music resumes.
  void StepOffVehicle();
  // Applies the map tree's music, permissions and battle backdrop of the party's map.
  void ApplyMapTree();
  // Starts every event on (x, y) with `trigger` and a layer test; true when any started.
  bool StartEventsAt(int32_t x, int32_t y, int32_t trigger, bool byKey, bool sameLayer);
};

// The party character: program-wide, the first one created while it exists.
extern TKivgParty* GameParty;

// The pan step per frame of pan speed 1 to 6 (others read the nearest).
int32_t PanSpeedOf(int32_t speed);

}  // namespace tessel
