#pragma once

#include <cstdint>

namespace tessel {

struct TKivMoveRouteItem;

// What the map state and the map characters ask of the rest of the game state (the system
// state, the screen effects, the panorama and the pictures), gathered in one place. Each
// call does nothing, or answers the reset value, while its object does not exist.

// The screen's current tone, flash and shake, as the sprites take them.
struct TKivgScreenLook {
  int32_t ToneRed = 100;
  int32_t ToneGreen = 100;
  int32_t ToneBlue = 100;
  int32_t ToneGray = 100;
  int32_t FlashRed = 0;
  int32_t FlashGreen = 0;
  int32_t FlashBlue = 0;
  int32_t FlashStrength = 0;
  int32_t ShakeX = 0;
  int32_t ShakeY = 0;
};
TKivgScreenLook ScreenLook();

// The play-time frame counter, which animates the tiles.
int32_t PlayFrameCount();
// Message option 4: map events go on moving while the main interpreter runs a script.
bool EventsMoveDuringScripts();
// The switch commands and the sound command of a move route.
void SetRouteSwitch(int32_t id, bool on);
void PlayRouteSound(const TKivMoveRouteItem& command);

// The view moved by `amount` (1/256 tile, which is 1/16 pixel): the panorama, the pictures
// and the weather follow.
enum TKivgScrollWay : int32_t { swDown, swLeft, swRight, swUp };
void ViewScrolled(TKivgScrollWay way, int32_t amount);

// The map's panorama settings for the panorama object.
struct TKivgPanoramaParams {
  const char* Name = "";
  bool Shown = false;
  bool LoopX = false;
  bool LoopY = false;
  bool AutoX = false;
  bool AutoY = false;
  bool MapLoopsX = false;
  bool MapLoopsY = false;
  int32_t SpeedX = 0;
  int32_t SpeedY = 0;
  int32_t MapWidth = 0;
  int32_t MapHeight = 0;
};
// Hands the settings over; `reload` reloads the picture (which also places it); `scroll`
// then places it from the view (1/256 tile).
void PassPanorama(const TKivgPanoramaParams& params, bool reload);
void PlacePanorama(int32_t scrollX, int32_t scrollY);

}  // namespace tessel
