// Until the heroes, the screen effects and the panorama exist, the party reads no leader,
// hurts nobody, flashes nothing and moves no panorama, and sheets take the neutral screen.
#include "state/map/vehicle_seams.h"

#include "media/sheet.h"

namespace tessel {

bool LeaderGraphic(std::string&, int32_t&, int32_t&) {
  return false;
}

bool ApplyFloorDamage(int32_t) {
  return false;
}

void ApplyConditionStepEffects() {}

void FlashScreenForFloorDamage() {}

void ApplyScreenColors(TVellumSheet& sheet) {
  sheet.ScreenControl.Reset(false);
}

void SyncPanorama(int32_t, int32_t) {}

}  // namespace tessel
