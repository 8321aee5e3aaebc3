// The field picture: panorama behind transparent tiles, the lower and upper tiles split
// into a part under and a part over the characters, the characters by layer and depth,
// the flying airship, weather, pictures, the map animation, the message window, timers
// and the frame.

#include <algorithm>
#include <array>
#include <vector>

#include "database/chipset.h"
#include "database/database.h"
#include "database/system.h"
#include "media/display/draw.h"
#include "media/graphics/chipset_graphic.h"
#include "scenes/field/field_scene.h"
#include "scenes/windows/message_window.h"
#include "state/map/character.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/panorama.h"
#include "state/party_info.h"
#include "state/picture.h"
#include "state/screen.h"
#include "state/system.h"

namespace tessel {

namespace {

// The cells drawn around the view: one more on each side than the screen's 20 x 15 so a
// scrolled or shaken view leaves no gap.
constexpr int32_t kFirstCell = -1;
constexpr int32_t kLastColumn = 20;
constexpr int32_t kLastRow = 15;
constexpr int32_t kColumns = kLastColumn - kFirstCell + 1;
constexpr int32_t kRows = kLastRow - kFirstCell + 1;
// The same-layer characters are drawn in bands one tile high, one band below the cells.
constexpr int32_t kLastBand = kLastRow + 1;
// A shake step moves the view by 16 sub-steps (1/16 tile, one pixel).
constexpr int32_t kStepsPerPixel = kTileSteps / kTileSize;
// Timers sit in the corners: timer 2 at the right, both at the bottom when a message box
// stands at the top.
constexpr int32_t kTimer1X = 4;
constexpr int32_t kTimer2X = 276;
constexpr int32_t kTimerTopY = 4;
constexpr int32_t kTimerBottomY = 220;
constexpr int32_t kBoxTop = 0;
constexpr int32_t kFrameShown = 1;

enum TDrawLayer : uint8_t { dlBelow = 0, dlSame = 1, dlAbove = 2, kDrawLayers };
// Only the layer's own bits count; a stored layer above them is no layer at all.
constexpr uint8_t kLayerMask = 0x7F;

// Which parts of each cell go over the characters, looked up once a frame.
struct TPriorityCell {
  int32_t Lower = -1;
  int32_t Upper = -1;
  bool LowerOver = false;
  bool UpperOver = false;
};

int32_t Compare(int32_t a, int32_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The view's origin tile and pixel phase on one axis.
struct TAxis {
  int32_t Origin;
  int32_t Phase;
};

TAxis ViewAxis(int32_t scroll, int32_t shake) {
  const int32_t v = scroll - kTileSize * shake;
  return {v / kTileSteps, (v / kStepsPerPixel) % kTileSize};
}

}  // namespace

int32_t TKivFieldScene::CompareDrawOrder(const TKivgCharacter& a, const TKivgCharacter& b) {
  if (int32_t c = Compare(a.Layer & kLayerMask, b.Layer & kLayerMask)) return c;
  if (int32_t c = Compare(a.ScreenY(), b.ScreenY())) return c;
  const bool aParty = &a == GameParty;
  const bool bParty = &b == GameParty;
  if (aParty != bParty) return aParty ? 1 : -1;
  return Compare(a.ScreenX(), b.ScreenX());
}

void TKivFieldScene::Draw() {
  ForcedDraw = false;
  TVellumBoard& board = MainDraw->Board();
  board.Clear();
  if (GameMap == nullptr || GameScreen == nullptr || GameSystem == nullptr) return;

  std::array<std::vector<TKivgCharacter*>, kDrawLayers> lists;
  TKivgEvent& events = GameMap->Events;
  for (int32_t i = 0; i < events.Count(); ++i) {
    TKivgEventItem* event = events.ItemAt(i);
    if (event != nullptr && event->Layer < kDrawLayers && event->IsOnScreen())
      lists[event->Layer].push_back(event);
  }
  if (GameParty != nullptr) lists[dlSame].push_back(GameParty);
  const bool airshipFlying =
      GameParty != nullptr && GameParty->Aboard && GameParty->VehicleKind == vkAirship;
  for (TKivgShip* ship : {GameBoat, GameShip, GameAirship})
    if (ship != nullptr && !(ship == GameAirship && airshipFlying) && ship->IsOnScreen())
      lists[dlSame].push_back(ship);
  for (auto& list : lists)
    std::stable_sort(list.begin(), list.end(), [](TKivgCharacter* a, TKivgCharacter* b) {
      return CompareDrawOrder(*a, *b) < 0;
    });

  const TAxis ax = ViewAxis(GameMap->ScrollX, GameScreen->ShakeX);
  const TAxis ay = ViewAxis(GameMap->ScrollY, GameScreen->ShakeY);
  TKivChipSetGraphic* tiles = GameMap->GetChipSetGraphic();
  const TKivChipSetItem* chipSet = GameMap->ChipSet;

  std::array<TPriorityCell, kColumns * kRows> cells;
  for (int32_t i = kFirstCell; i <= kLastRow; ++i)
    for (int32_t j = kFirstCell; j <= kLastColumn; ++j) {
      TPriorityCell& cell = cells[(i - kFirstCell) * kColumns + (j - kFirstCell)];
      cell.Lower = GameMap->LowerTileAt(ax.Origin + j, ay.Origin + i);
      cell.Upper = GameMap->UpperTileAt(ax.Origin + j, ay.Origin + i);
      if (chipSet != nullptr) {
        cell.LowerOver =
            cell.Lower >= 0 && (chipSet->LowerFlagsOfTile(cell.Lower) & cpOverCharacters);
        cell.UpperOver =
            cell.Upper >= 0 && (chipSet->UpperFlagsOfTile(cell.Upper) & cpOverCharacters);
      }
    }

  if (tiles != nullptr) GameScreen->ApplyTo(tiles->Sheet().ScreenControl, true);
  if (GamePanorama != nullptr) GameScreen->ApplyTo(GamePanorama->Sheet().ScreenControl, true);

  const int32_t frame = GameSystem->FrameCount;
  auto tilePass = [&](bool over) {
    for (int32_t i = kFirstCell; i <= kLastRow; ++i)
      for (int32_t j = kFirstCell; j <= kLastColumn; ++j) {
        const TPriorityCell& cell = cells[(i - kFirstCell) * kColumns + (j - kFirstCell)];
        if (cell.Lower < 0) continue;
        const int32_t x = kTileSize * j - ax.Phase;
        const int32_t y = kTileSize * i - ay.Phase;
        if (!over && GamePanorama != nullptr &&
            (tiles == nullptr || !tiles->IsOpaqueTile(cell.Lower)))
          GamePanorama->Draw(board, x, y, GameScreen->ShakeX, GameScreen->ShakeY);
        if (tiles == nullptr) continue;
        if (cell.LowerOver == over) tiles->DrawTile(board, x, y, kTileSize, cell.Lower, frame);
        if (cell.Upper >= 0 && cell.UpperOver == over)
          tiles->DrawTile(board, x, y, kTileSize, cell.Upper, frame);
      }
  };

  tilePass(false);
  for (TKivgCharacter* c : lists[dlBelow]) c->Draw(board);
  for (int32_t i = kFirstCell; i <= kLastBand; ++i) {
    const int32_t top = kTileSize * i - ay.Phase;
    for (TKivgCharacter* c : lists[dlSame]) {
      const int32_t feet = c->ScreenY();
      if (feet > top && feet <= top + kTileSize) c->Draw(board);
    }
  }
  tilePass(true);
  for (TKivgCharacter* c : lists[dlAbove]) c->Draw(board);
  if (airshipFlying && GameAirship != nullptr && GameAirship->IsOnScreen())
    GameAirship->Draw(board);

  GameScreen->DrawWeather(board);
  if (GamePictures != nullptr) GamePictures->DrawAll(board);
  GameScreen->DrawBattleAnimation(board);
  if (MessageWindow != nullptr) MessageWindow->Draw();

  if (GamePartyInfo != nullptr) {
    const bool boxAtTop = MessageWindow != nullptr && MessageWindow->IsCreated() &&
                          MessageWindow->BoxPosition == kBoxTop;
    const int32_t y = boxAtTop ? kTimerBottomY : kTimerTopY;
    if (GamePartyInfo->Timer1Visible)
      GameSystem->Graphic.DrawTimer(board, kTimer1X, y, GamePartyInfo->Timer1Frames);
    if (GamePartyInfo->Timer2Visible)
      GameSystem->Graphic.DrawTimer(board, kTimer2X, y, GamePartyInfo->Timer2Frames);
  }
  if (DbSystem != nullptr && DbSystem->ShowFrame == kFrameShown)
    GameSystem->Graphic.DrawFrame(board);
}

}  // namespace tessel
