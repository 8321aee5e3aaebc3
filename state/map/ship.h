#pragma once

#include <cstdint>
#include <string>

#include "database/field_table.h"
#include "state/map/character.h"

namespace tessel {

// The three vehicles, by the kind each is created with (the map's character kinds).
enum TKivgVehicleKind : int32_t {
  vkNone = 0,  // on foot: the party rides nothing
  vkBoat = mkBoat,
  vkShip = mkShip,
  vkAirship = mkAirship,
};

// A vehicle on the map: the boat, the ship or the airship. It stands where it was left
// until the party boards it; while ridden the party drags it along every frame and it is
// drawn in the party's place. Only the airship takes off and lands (its Climb and Descend
// counters are driven by the party) and it is drawn raised above its shadow while flying.
class TKivgShip : public TRecord<TKivgShip, TKivgCharacter> {
 public:
  // Steps of the airship's take-off and landing counters: 256 down to 0 by 8.
  static constexpr int32_t kClimbStart = 256;
  static constexpr int32_t kClimbStep = 8;

  // A vehicle of kind 1 to 3; Kind is stored before the reset, which needs it. Becomes
  // the global of its kind when there is none, and the map's vehicle of that kind.
  explicit TKivgShip(int32_t kind);
  ~TKivgShip() override;

  static const TFieldTable<TKivgShip>& Table();
  // The character reset, then the start place of this kind from the map tree, speed 4
  // (5 for the airship), facing left, no climb or descent, no graphic override, and the
  // graphic refreshed.
  void Clear() override;
  // The record, then RefreshGraphic.
  void LoadFromStream(TStream& stream) override;

  // The sheet shown: the override when it is set, else the database's sheet of the kind.
  std::string GraphicName() const;
  // The character of the sheet: the override's when the name override is set.
  int32_t GraphicIndex() const;
  // Requires GraphicName in the map unit's sheet cache and shows it.
  void RefreshGraphic() override;
  // A script's choice of graphic; one equal to the database's clears the override, so a
  // later change of the database shows through. The caller refreshes the graphic.
  void SetGraphicOverride(const std::string& name, int32_t index);
  void FaceLeft();
  // Follows the party it carries: same place, direction, facing and step; animates and
  // drops any forced route. Marks the vehicle updated for this frame.
  void CarryParty(TKivgCharacter& party);

  // Only on the party's map.
  bool IsOnScreen() override;
  // Never with the party.
  bool CollidesWith(TKivgCharacter& other, bool flag) override;
  // Judges the target only: inside the map, then the kind's terrain pass flag; the boat
  // and ship also need the covering tile to let them under and no character in the way.
  bool CanMoveTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) override;
  // Always animates: every 12 frames while moving, every 16 standing; a parked airship
  // stands still on frame 1.
  void UpdateAnimation() override;
  // Only the forced route.
  void UpdateMovement() override;
  // Parked: as any character. Flying: raised above its shadow by the climb or descent,
  // with the screen's tone, no shake and no loop copies.
  void Draw(TVellumBoard& board) override;

  int32_t Kind = vkNone;
  int32_t Climb = 0;
  int32_t Descend = 0;
  std::string GraphicNameOverride;
  int32_t GraphicIndexOverride = 0;

 private:
  // The database's sheet and index of this kind.
  const std::string& DatabaseSheet() const;
  int32_t DatabaseIndex() const;
};

// The three vehicles: program-wide, the first of each kind created while it exists.
extern TKivgShip* GameBoat;
extern TKivgShip* GameShip;
extern TKivgShip* GameAirship;

// The vehicle of a kind (1 boat, 2 ship, 3 airship); nullptr for any other kind or while
// that vehicle does not exist.
TKivgShip* VehicleOfKind(int32_t kind);

}  // namespace tessel
