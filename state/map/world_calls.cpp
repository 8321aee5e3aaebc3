/*
 * Gives each query a fixed neutral answer and lets each command return at once, so callers run
 * without any screen, sound or panorama changing.
 */
#include "state/map/world_calls.h"

#include "database/move_route.h"

namespace tessel {

TKivgScreenLook ScreenLook() {
  return {};
}

int32_t PlayFrameCount() {
  return 0;
}

bool EventsMoveDuringScripts() {
  return false;
}

void SetRouteSwitch(int32_t, bool) {}

void PlayRouteSound(const TKivMoveRouteItem&) {}

void ViewScrolled(TKivgScrollWay, int32_t) {}

void PassPanorama(const TKivgPanoramaParams&, bool) {}

void PlacePanorama(int32_t, int32_t) {}

}  // namespace tessel
