#pragma once

#include <cstdint>
#include <string>

#include "database/field_table.h"
#include "media/board.h"
#include "media/sheet.h"

namespace tessel {

// The background picture behind a map's transparent tiles: tiled endlessly, scrolled in
// parallax with the view (at half its speed) or proportionally to the map's scroll, and
// optionally drifting by itself. The map's instance is GamePanorama; the battle scene owns
// two more for its backdrop layers. Its saved record has no fields: the settings come back
// with the map state, and loading the record reloads the picture.
class TKivgPanorama : public TRecord<TKivgPanorama, TCatalogBaseItem> {
 public:
  // The wrap margin repeated beyond the image's right and bottom edges, and the size of
  // one drawn cell.
  static constexpr int32_t kCell = 16;
  // Offsets count 1/32 pixel.
  static constexpr int32_t kOffsetUnit = 32;

  TKivgPanorama();
  static const TFieldTable<TKivgPanorama>& Table();

  // Offsets and the image size 0; the settings and the sheet stay.
  void Clear() override;
  // The empty record (which clears), then LoadImage.
  void LoadFromStream(TStream& stream) override;

  // Stores the settings; `transparent` makes colour index 0 of the picture undrawn. The map
  // passes map wrap flags, follow 1 and its size in tiles; the battle layers wrap flags 0,
  // follow 0 and 320 x 240.
  void SetParams(const std::string& name, uint8_t shown, uint8_t loopX, uint8_t loopY,
                 uint8_t autoX, uint8_t autoY, uint8_t mapLoopsX, uint8_t mapLoopsY,
                 uint8_t transparent, uint8_t followMap, int32_t speedX, int32_t speedY,
                 int32_t mapWidth, int32_t mapHeight);
  // Reads the picture of folder "Panorama" (nothing when not shown; black cells when shown
  // without a name) with its wrap margin, then Sync. A picture that cannot be read raises.
  void LoadImage();
  // The same from folder "Frame", shown or not (the battle backdrop layers).
  void LoadFrameImage(const std::string& name);

  // The drift of one frame, on the axes that loop and drift.
  void Update();
  // Re-derives the offsets of the axes that do not loop from the view origin last handed
  // over.
  void Sync();
  // Hands over the map's view origin (1/16 pixel), then Sync.
  void Sync(int32_t viewX, int32_t viewY);

  // The view moved by `d` (1/16 pixel) to origin (viewX, viewY): a looping axis shifts by d
  // in 1/32 pixel, any other is synchronised with the new origin.
  void ScrollDown(int32_t d, int32_t viewX, int32_t viewY);
  void ScrollUp(int32_t d, int32_t viewX, int32_t viewY);
  void ScrollLeft(int32_t d, int32_t viewX, int32_t viewY);
  void ScrollRight(int32_t d, int32_t viewX, int32_t viewY);

  // Draws the 16 x 16 cell of the panorama that lies under screen cell (x, y); the field
  // passes the shake offsets as the shifts. Nothing unless shown with an image.
  void Draw(TVellumBoard& board, int32_t x, int32_t y, int32_t shiftX, int32_t shiftY);

  // Sets an offset through the wrap rule: into 0 .. size x 32 - 1, and 0 for size 0.
  void SetOffsetX(int64_t value);
  void SetOffsetY(int64_t value);

  // The picture with its wrap margin.
  TVellumSheet& Sheet() { return sheet_; }

  int32_t PanoramaOffsetX = 0;
  int32_t PanoramaOffsetY = 0;
  int32_t PanoramaWidth = 0;
  int32_t PanoramaHeight = 0;
  std::string PanoramaName;
  uint8_t PanoramaShown = 0;
  uint8_t PanoramaLoopX = 0;
  uint8_t PanoramaLoopY = 0;
  uint8_t PanoramaAutoX = 0;
  uint8_t PanoramaAutoY = 0;
  uint8_t MapLoopsY = 0;
  uint8_t MapLoopsX = 0;
  uint8_t FollowMap = 0;
  int32_t PanoramaSpeedX = 0;
  int32_t PanoramaSpeedY = 0;
  int32_t PanoramaMapWidth = 0;
  int32_t PanoramaMapHeight = 0;
  // The map's view origin last handed over, 1/16 pixel (not saved).
  int32_t ViewX = 0;
  int32_t ViewY = 0;

 private:
  void LoadFrom(const std::string& name, const std::string& folder);
  // The view moved by `delta` (1/16 pixel) on one axis to origin (viewX, viewY).
  void Scroll(bool vertical, int64_t delta, int32_t viewX, int32_t viewY);

  TVellumSheet sheet_;
};

// The map's panorama: owned by the save data, null while there is none.
extern TKivgPanorama* GamePanorama;

}  // namespace tessel
