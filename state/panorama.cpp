#include "state/panorama.h"

#include <algorithm>
#include <cstring>

#include "media/graphics/resource_sheet.h"
#include "state/finite_value.h"

namespace tessel {

TKivgPanorama* GamePanorama = nullptr;

namespace {

// The view is 20 x 15 cells of 16 pixels.
constexpr int32_t kViewCellsX = 20;
constexpr int32_t kViewCellsY = 15;
constexpr int32_t kViewWidth = kViewCellsX * TKivgPanorama::kCell;
constexpr int32_t kViewHeight = kViewCellsY * TKivgPanorama::kCell;

// A proportional offset (1/32 pixel) for a view origin (1/16 pixel): the image scrolls
// from 0 to `c` pixels while the view crosses the map's `a` scrollable pixels.
int64_t FollowOffset(int32_t mapCells, int32_t viewCells, int32_t imageSide, int32_t viewSide,
                     int32_t view, bool follow) {
  const int64_t a = (int64_t{mapCells} - viewCells) * TKivgPanorama::kCell;
  const int64_t b = std::max<int64_t>(0, int64_t{imageSide} - viewSide);
  const int64_t c = std::min(a, b);
  if (a == 0 || !follow) return 0;
  return c * view * 2 / a;
}

}  // namespace

TKivgPanorama::TKivgPanorama() {
  Clear();
}

const TFieldTable<TKivgPanorama>& TKivgPanorama::Table() {
  static const TFieldTable<TKivgPanorama> table{};
  return table;
}

void TKivgPanorama::Clear() {
  PanoramaOffsetX = 0;
  PanoramaOffsetY = 0;
  PanoramaWidth = 0;
  PanoramaHeight = 0;
}

void TKivgPanorama::LoadFromStream(TStream& stream) {
  TRecord::LoadFromStream(stream);
  LoadImage();
}

void TKivgPanorama::SetParams(const std::string& name, uint8_t shown, uint8_t loopX, uint8_t loopY,
                              uint8_t autoX, uint8_t autoY, uint8_t mapLoopsX, uint8_t mapLoopsY,
                              uint8_t transparent, uint8_t followMap, int32_t speedX,
                              int32_t speedY, int32_t mapWidth, int32_t mapHeight) {
  PanoramaName = name;
  PanoramaShown = shown;
  PanoramaLoopX = loopX;
  PanoramaLoopY = loopY;
  PanoramaAutoX = autoX;
  PanoramaAutoY = autoY;
  MapLoopsX = mapLoopsX;
  MapLoopsY = mapLoopsY;
  sheet_.Transparent = transparent != 0;
  FollowMap = followMap;
  PanoramaSpeedX = speedX;
  PanoramaSpeedY = speedY;
  PanoramaMapWidth = mapWidth;
  PanoramaMapHeight = mapHeight;
}

void TKivgPanorama::LoadImage() {
  if (!PanoramaShown) {
    PanoramaWidth = 0;
    PanoramaHeight = 0;
    sheet_.SetSize(0, 0);
    Sync();
    return;
  }
  LoadFrom(PanoramaName, "Panorama");
}

void TKivgPanorama::LoadFrameImage(const std::string& name) {
  LoadFrom(name, "Frame");
}

void TKivgPanorama::LoadFrom(const std::string& name, const std::string& folder) {
  if (name.empty()) {
    // Shown without a picture: black cells.
    PanoramaWidth = kCell;
    PanoramaHeight = kCell;
    sheet_.SetSize(2 * kCell, 2 * kCell);
    sheet_.Clear();
    Sync();
    return;
  }
  TVellumSheet image;
  image.AutoSize = true;
  LoadResourceSheet(image, name, folder);
  const int32_t w = image.Width();
  const int32_t h = image.Height();
  if (w < 1 || h < 1) return;  // the readers never give an empty picture
  // The margin repeats the image: a cell that starts within 16 pixels of the right or
  // bottom edge goes on with the image's start, also for images narrower than a cell.
  sheet_.SetSize(w + kCell, h + kCell);
  sheet_.Palette = image.Palette;
  for (int32_t y = 0; y < h + kCell; ++y) {
    const uint8_t* source = image.ScanLine(y % h);
    uint8_t* target = sheet_.ScanLine(y);
    std::memcpy(target, source, static_cast<size_t>(w));
    for (int32_t x = w; x < w + kCell; ++x) target[x] = source[x % w];
  }
  sheet_.RebuildColors();
  PanoramaWidth = w;
  PanoramaHeight = h;
  Sync();
}

void TKivgPanorama::SetOffsetX(int64_t value) {
  const int64_t range = int64_t{PanoramaWidth} * kOffsetUnit;
  PanoramaOffsetX = range > 0 ? static_cast<int32_t>(PositiveMod(value, range)) : 0;
}

void TKivgPanorama::SetOffsetY(int64_t value) {
  const int64_t range = int64_t{PanoramaHeight} * kOffsetUnit;
  PanoramaOffsetY = range > 0 ? static_cast<int32_t>(PositiveMod(value, range)) : 0;
}

void TKivgPanorama::Update() {
  // The drift is the speed squared in 1/32 pixel; a negative speed moves the source the
  // other way.
  if (PanoramaLoopX && PanoramaAutoX) {
    const int64_t s = int64_t{PanoramaSpeedX} * PanoramaSpeedX;
    if (PanoramaSpeedX < 0) SetOffsetX(PanoramaOffsetX + s);
    if (PanoramaSpeedX > 0) SetOffsetX(PanoramaOffsetX - s);
  }
  if (PanoramaLoopY && PanoramaAutoY) {
    const int64_t s = int64_t{PanoramaSpeedY} * PanoramaSpeedY;
    if (PanoramaSpeedY < 0) SetOffsetY(PanoramaOffsetY + s);
    if (PanoramaSpeedY > 0) SetOffsetY(PanoramaOffsetY - s);
  }
}

void TKivgPanorama::Sync() {
  // The horizontal offset is stored as computed: it lies in range for any view the map
  // allows, and drawing takes it modulo the width anyway.
  if (!PanoramaLoopX && !MapLoopsX)
    PanoramaOffsetX = SaturateInt32(FollowOffset(PanoramaMapWidth, kViewCellsX, PanoramaWidth,
                                                 kViewWidth, ViewX, FollowMap != 0));
  if (!PanoramaLoopY && !MapLoopsY)
    SetOffsetY(FollowOffset(PanoramaMapHeight, kViewCellsY, PanoramaHeight, kViewHeight, ViewY,
                            FollowMap != 0));
}

void TKivgPanorama::Sync(int32_t viewX, int32_t viewY) {
  ViewX = viewX;
  ViewY = viewY;
  Sync();
}

void TKivgPanorama::Scroll(bool vertical, int64_t delta, int32_t viewX, int32_t viewY) {
  ViewX = viewX;
  ViewY = viewY;
  if (vertical && PanoramaLoopY)
    SetOffsetY(PanoramaOffsetY + delta);
  else if (!vertical && PanoramaLoopX)
    SetOffsetX(PanoramaOffsetX + delta);
  else
    Sync();
}

void TKivgPanorama::ScrollDown(int32_t d, int32_t viewX, int32_t viewY) {
  Scroll(true, d, viewX, viewY);
}

void TKivgPanorama::ScrollUp(int32_t d, int32_t viewX, int32_t viewY) {
  Scroll(true, -int64_t{d}, viewX, viewY);
}

void TKivgPanorama::ScrollLeft(int32_t d, int32_t viewX, int32_t viewY) {
  Scroll(false, -int64_t{d}, viewX, viewY);
}

void TKivgPanorama::ScrollRight(int32_t d, int32_t viewX, int32_t viewY) {
  Scroll(false, d, viewX, viewY);
}

void TKivgPanorama::Draw(TVellumBoard& board, int32_t x, int32_t y, int32_t shiftX,
                         int32_t shiftY) {
  if (!PanoramaShown || PanoramaWidth < 1 || PanoramaHeight < 1) return;
  const int64_t sx = PositiveMod(
      int64_t{PanoramaOffsetX} / kOffsetUnit + PanoramaWidth + x - shiftX, PanoramaWidth);
  const int64_t sy = PositiveMod(
      int64_t{PanoramaOffsetY} / kOffsetUnit + PanoramaHeight + y - shiftY, PanoramaHeight);
  board.Draw(x, y, RectOfSize(static_cast<int32_t>(sx), static_cast<int32_t>(sy), kCell, kCell),
             sheet_);
}

}  // namespace tessel
