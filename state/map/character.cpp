/*
 * Moves, animates, places and draws a character on the map. Once per frame Update asks
 * UpdateMovement for a step when none is in progress, fades the flash, advances the step and picks
 * the animation frame. Move and Jump put X and Y on the target tile at once and set StepProgress
 * to 256; AdvanceStep counts that down, and ScreenX and ScreenY use what is left to show the
 * sprite still on its way. CanMoveTo weighs the map's passage and the other characters' positions.
 * Movement and screen positions read GameMap, which has to exist first; party and vehicles are
 * reached through a small registry.
 */
#include "state/map/character.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "database/chipset.h"
#include "database/database.h"
#include "database/map_layer.h"
#include "database/terrain.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "platform/random.h"
#include "platform/rounding.h"
#include "state/finite_value.h"
#include "state/map/map.h"
#include "state/map/world_calls.h"

namespace tessel {

namespace {

// The section starts of the movement table and their lengths.
constexpr int32_t kRouteWaitAt = 0;
// These offsets must follow the section order of MovementTable: eight route waits come first, then
// sections of six speeds, so 8 + 6 = 14, 20, 26 and 32.
constexpr int32_t kWalkFrameAt = 8;
constexpr int32_t kStandFrameAt = 14;
constexpr int32_t kSpinAt = 20;
constexpr int32_t kStepAt = 26;
constexpr int32_t kJumpStepAt = 32;
constexpr int32_t kFrequencies = 8;
constexpr int32_t kSpeeds = 6;

// The view's size in pixels, the sprite's margin around it for IsOnScreen.
constexpr int32_t kOnScreenMargin = 32;
constexpr int32_t kScreenPixelsX = kViewTilesX * 16;
constexpr int32_t kScreenPixelsY = kViewTilesY * 16;
// Maps at most this many tiles wide (high) that loop draw a sprite a second time one map
// width (height) on, so that it shows on both sides of the seam.
constexpr int32_t kLoopCopyMaxWidth = 21;
constexpr int32_t kLoopCopyMaxHeight = 16;
// Sprite positions are held within this many pixels of the screen's origin when drawn.
constexpr int64_t kFarOff = 1 << 20;

// `value` counts from 1 and is clamped before indexing, so a bad saved speed cannot read a
// neighbouring section. Walking at speed 4 reads entry 8 + 4 - 1 = 11, which is 6; speed 9 acts as
// 6 and reads entry 13, which is 4.
int32_t Section(int32_t at, int32_t length, int32_t value) {
  return MovementTable[static_cast<size_t>(at + std::clamp(value, 1, length) - 1)];
}

// Borrowed pointers indexed by kind; nothing here deletes them, so an owner has to clear its slot
// before it goes away.
TKivgCharacter* g_mapCharacters[4] = {};
bool (*g_mainScriptRunning)() = nullptr;

}  // namespace

int32_t RouteWait(int32_t frequency) {
  return Section(kRouteWaitAt, kFrequencies, frequency);
}
int32_t WalkFrameInterval(int32_t speed) {
  return Section(kWalkFrameAt, kSpeeds, speed);
}
int32_t StandFrameInterval(int32_t speed) {
  return Section(kStandFrameAt, kSpeeds, speed);
}
int32_t SpinInterval(int32_t speed) {
  return Section(kSpinAt, kSpeeds, speed);
}
// These steps all divide 256, so a walked tile ends exactly on 0: 64 frames at speed 1, 8 at speed
// 4 and 2 at speed 6.
int32_t StepPerFrame(int32_t speed) {
  return Section(kStepAt, kSpeeds, speed);
}
// Some jump steps do not divide 256. At speed 2 a jump takes 22 frames of 12, and AdvanceStep cuts
// the overshoot of the last one to 0.
int32_t JumpStepPerFrame(int32_t speed) {
  return Section(kJumpStepAt, kSpeeds, speed);
}

TKivgCharacter* MapCharacter(int32_t kind) {
  return kind >= mkParty && kind <= mkAirship ? g_mapCharacters[kind] : nullptr;
}

// A kind outside the four slots is ignored, and a null character empties the slot.
void SetMapCharacter(int32_t kind, TKivgCharacter* character) {
  if (kind >= mkParty && kind <= mkAirship) g_mapCharacters[kind] = character;
}

bool MainScriptRunning() {
  return g_mainScriptRunning != nullptr && g_mainScriptRunning();
}

void SetMainScriptRunningQuery(bool (*query)()) {
  g_mainScriptRunning = query;
}

const TFieldTable<TKivgCharacter>& TKivgCharacter::Table() {
  using T = TKivgCharacter;
  // Built on the first call and shared afterwards. WithCharacterFields puts these entries ahead of
  // a subclass's own, so a chunk added here also enters the tables built that way and its id must
  // not clash with theirs.
  static const TFieldTable<T> table{
      FByte<T>(1, "Active", &T::Active, 1),
      FInt<T>(11, "MapId", &T::MapId, kNoPosition, 0),
      FInt<T>(12, "X", &T::X, kNoPosition, 0),
      FInt<T>(13, "Y", &T::Y, kNoPosition, 0),
      FFixed<T, uint8_t>(21, "Direction", &T::Direction, drDown),
      FFixed<T, uint8_t>(22, "Facing", &T::Facing, drDown),
      FInt<T>(23, "AnimFrame", &T::AnimFrame, 1),
      FInt<T>(24, "Transparency", &T::Transparency, 0),
      FInt<T>(31, "StepProgress", &T::StepProgress, 0),
      FInt<T>(32, "Frequency", &T::Frequency, 2),
      FFixed<T, uint8_t>(33, "Layer", &T::Layer, 1),
      FByte<T>(34, "NoOverlap", &T::NoOverlap, 0),
      FFixed<T, uint8_t>(35, "AnimationType", &T::AnimationType, 0),
      FByte<T>(36, "DirectionFixed", &T::DirectionFixed, 0),
      FInt<T>(37, "Speed", &T::Speed, kNoPosition, 3),
      FNested<T, TKivMoveRoute>(41, "MoveRoute", &T::MoveRoute),
      FByte<T>(42, "RouteForced", &T::RouteForced, 0),
      FInt<T>(43, "RouteIndex", &T::RouteIndex, 0),
      FByte<T>(44, "RouteDone", &T::RouteDone, 0),
      FByte<T>(46, "Hidden", &T::Hidden, 0),
      FByte<T>(47, "RouteThrough", &T::RouteThrough, 0),
      FByte<T>(48, "AnimationPaused", &T::AnimationPaused, 0),
      FByte<T>(51, "Through", &T::Through, 0),
      FInt<T>(52, "WaitCounter", &T::WaitCounter, 0),
      FInt<T>(53, "AnimCounter", &T::AnimCounter, 0),
      FInt<T>(54, "WaitLimit", &T::WaitLimit, 0),
      FByte<T>(61, "Jumping", &T::Jumping, 0),
      FInt<T>(62, "JumpFromX", &T::JumpFromX, 0),
      FInt<T>(63, "JumpFromY", &T::JumpFromY, 0),
      FByte<T>(71, "ScriptRunning", &T::ScriptRunning, 0),
      FByte<T>(72, "Riding", &T::Riding, 0),
      FString<T>(73, "SpriteName", &T::SpriteName),
      FInt<T>(74, "SpriteIndex", &T::SpriteIndex, 0),
      FByte<T>(75, "Updated", &T::Updated, 0),
      FInt<T>(81, "FlashRed", &T::FlashRed, 100),
      FInt<T>(82, "FlashGreen", &T::FlashGreen, 100),
      FInt<T>(83, "FlashBlue", &T::FlashBlue, 100),
      FDouble<T>(84, "FlashLevel", &T::FlashLevel, 0),
      FInt<T>(85, "FlashFrames", &T::FlashFrames, 0),
  };
  return table;
}

// --- Helpers

void TKivgCharacter::StepOf(int32_t dir, int32_t& dx, int32_t& dy) {
  // Both arrays are indexed by TKivDirection and must keep its order: entry 4, up-right, is (1,
  // -1), with y growing downward.
  static constexpr int8_t kDx[8] = {0, 1, 0, -1, 1, 1, -1, -1};
  static constexpr int8_t kDy[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
  const int32_t d = dir >= 0 && dir <= drUpLeft ? dir : drDown;
  dx = kDx[d];
  dy = kDy[d];
}

// Direction can hold any byte from a save or from Move's cast, so code that switches on the
// direction goes through here.
int32_t TKivgCharacter::MoveDirection() const {
  return Direction <= drUpLeft ? static_cast<int32_t>(Direction) : static_cast<int32_t>(drDown);
}

int32_t TKivgCharacter::ViewOffsetX() const {
  return kPartyViewOffsetX;
}

int32_t TKivgCharacter::ViewOffsetY() const {
  return kPartyViewOffsetY;
}

int32_t TKivgCharacter::SpriteTileId() const {
  const int32_t chip =
      SpriteIndex >= 0 && SpriteIndex < kUpperChipCount ? SpriteIndex : kUpperChipCount;
  return kUpperChipTileFirst + chip;
}

// --- Per frame

void TKivgCharacter::Update() {
  // The flag is set before any movement because CanMoveTo updates the characters standing on the
  // target tile. Two characters that check each other's tiles would otherwise call each other
  // without end.
  if (!Active || Updated) return;
  Updated = 1;
  // A step begun here already advances below in the same frame, since StepProgress is then 256.
  if (StepProgress == 0) UpdateMovement();

  // Dividing by the frames left plus one gives an even fade: level 100 over 4 frames goes 75, 50,
  // 25, 0. With no frames left, or a negative count from a save, the whole level is removed at
  // once.
  if (FlashFrames > 0) --FlashFrames;
  FlashLevel -= FlashLevel / (static_cast<double>(std::max(FlashFrames, 0)) + 1);

  // WaitCounter is 0 while moving and counts standing frames otherwise. When a script holds the
  // character still, it may go from 0 to 1 and then stops: the animation learns that the character
  // stands, but the wait before its next move does not run on.
  if (StepProgress > 0) {
    AdvanceStep(Jumping ? JumpStepPerFrame(Speed) : StepPerFrame(Speed));
  } else if (RouteForced ||
             (!ScriptRunning && (!MainScriptRunning() || EventsMoveDuringScripts())) ||
             WaitCounter == 0) {
    if (WaitCounter < std::numeric_limits<int32_t>::max()) ++WaitCounter;
  }
  UpdateAnimation();
}

// Runs for every frame of a step, and resetting WaitCounter on the last one too lets a step that
// follows directly continue the walking animation without a standing frame.
void TKivgCharacter::AdvanceStep(int32_t amount) {
  StepProgress = SaturatingSub(StepProgress, amount);
  if (StepProgress <= 0) {
    StepProgress = 0;
    Jumping = 0;
    // The end of a forced route is settled when its last step has finished, not when the step
    // starts. A repeating route stays forced and begins again at command 0.
    if (RouteForced && RouteIndex >= MoveRoute.Count()) {
      RouteDone = 1;
      RouteIndex = 0;
      if (!MoveRoute.Repeat) CancelMoveRoute();
    }
  }
  WaitCounter = 0;
}

// Counts frames in AnimCounter, then changes the frame or facing once the interval for the current
// speed is reached. Animation type 4 does neither, so its pattern and facing stay as they are.
void TKivgCharacter::UpdateAnimation() {
  const int32_t walk = WalkFrameInterval(Speed);
  const auto count = [this] {
    if (AnimCounter < std::numeric_limits<int32_t>::max()) ++AnimCounter;
  };
  switch (AnimationType) {
    case 0:
    case 2:
      // Types 0 and 2 come to rest on an odd frame. Standing on an even one, the counter runs on
      // to the standing interval and moves to the next frame; on an odd one it stops at walk - 1,
      // below that interval. The first moving frame then completes the count, so the legs move at
      // once.
      if (!Jumping) {
        if (WaitCounter == 0 || AnimFrame % 2 == 0)
          count();
        else if (AnimCounter < walk - 1)
          count();
      }
      break;
    case 1:
    case 3:
      // Types 1 and 3 count while standing as well, so they keep stepping through the patterns in
      // place.
      if (!Jumping) count();
      break;
    case kSpinAnimation:
      count();
      break;
    default:
      break;
  }
  if (AnimationType < kFirstPatternAnimation) {
    if ((WaitCounter == 0 && AnimCounter >= walk) ||
        (WaitCounter > 0 && AnimCounter >= StandFrameInterval(Speed))) {
      // The sum is taken in 64 bits and wrapped to 0..3, so a huge or negative saved frame still
      // gives a usable pattern: 3 becomes 0, and -5 becomes 0.
      AnimFrame = static_cast<int32_t>(PositiveMod(static_cast<int64_t>(AnimFrame) + 1, 4));
      AnimCounter = 0;
    }
    // A jump or a paused animation holds frame 1, and clearing the counter makes the next walk
    // start a full interval.
    if (Jumping || AnimationPaused) {
      AnimFrame = 1;
      AnimCounter = 0;
    }
  } else if (AnimationType == kSpinAnimation && AnimCounter >= SpinInterval(Speed)) {
    // Facing numbers run clockwise from up, so adding 1 turns the sprite up, right, down, left.
    Facing = static_cast<uint8_t>((Facing + 1) % 4);
    AnimCounter = 0;
  }
}

// --- Movement

void TKivgCharacter::Move(int32_t dir) {
  // A step in progress must finish first; X and Y already name its target, so a second step would
  // skip a tile on the screen.
  if (StepProgress > 0) return;
  // The turn happens before the passage test, so a blocked character still faces the way it tried
  // to go.
  Direction = static_cast<uint8_t>(dir);
  UpdateSpriteDirection();
  int32_t dx, dy;
  StepOf(dir, dx, dy);
  const int32_t nx = SaturatingAdd(X, dx);
  const int32_t ny = SaturatingAdd(Y, dy);
  bool possible;
  // A diagonal step needs one of its two L-shaped paths open in both legs. From (3, 5) up-right to
  // (4, 4) it tries the corner (3, 4), then (4, 5); a wall on one corner alone does not stop it.
  if (dx == 0 || dy == 0) {
    possible = CanMoveTo(X, Y, nx, ny);
  } else {
    possible = (CanMoveTo(X, Y, X, ny) && CanMoveTo(X, ny, nx, ny)) ||
               (CanMoveTo(X, Y, nx, Y) && CanMoveTo(nx, Y, nx, ny));
  }
  if (!possible) return;
  // The unwrapped target was needed for the validity test; the stored position is wrapped so that
  // it can be compared with those of other characters.
  X = GameMap->WrapX(nx);
  Y = GameMap->WrapY(ny);
  StepProgress = kTileSteps;
}

void TKivgCharacter::UpdateSpriteDirection() {
  if (DirectionFixed) return;
  // There are no diagonal sprites, so a diagonal step changes Facing only when it points against
  // one half of the move. Going up-right, down becomes up and left becomes right, while up and
  // right stay. Straight moves copy the direction.
  switch (MoveDirection()) {
    case drUpRight:
      if (Facing == drDown)
        Facing = drUp;
      else if (Facing == drLeft)
        Facing = drRight;
      break;
    case drDownRight:
      if (Facing == drUp)
        Facing = drDown;
      else if (Facing == drLeft)
        Facing = drRight;
      break;
    case drDownLeft:
      if (Facing == drUp)
        Facing = drDown;
      else if (Facing == drRight)
        Facing = drLeft;
      break;
    case drUpLeft:
      if (Facing == drRight)
        Facing = drLeft;
      else if (Facing == drDown)
        Facing = drUp;
      break;
    default:
      Facing = static_cast<uint8_t>(MoveDirection());
      break;
  }
}

// Meant for neighbouring tiles: a difference beyond 1 is read as a step over the map's seam. On a
// map 20 wide, x 19 to x 0 gives -19 + 20 = 1, a move to the right. Tiles farther apart can come
// out on the opposite side.
int32_t TKivgCharacter::DirectionTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = static_cast<int64_t>(x2) - x1;
  int64_t dy = static_cast<int64_t>(y2) - y1;
  const int64_t width = GameMap->GetWidth();
  const int64_t height = GameMap->GetHeight();
  if (dx < -1)
    dx += width;
  else if (dx > 1)
    dx -= width;
  if (dy < -1)
    dy += height;
  else if (dy > 1)
    dy -= height;
  if (dx != 0 && dy != 0) return psNone;
  if (dx < 0) return psLeft;
  if (dx > 0) return psRight;
  if (dy < 0) return psUp;
  if (dy > 0) return psDown;
  return psNone;
}

bool TKivgCharacter::CanMoveTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  TKivgMap& map = *GameMap;
  // The range test precedes the Through test, so even a character that passes through everything
  // stays within valid positions.
  if (!map.IsValidPos(toX, toY)) return false;
  if (Through) return true;
  bool eventFlag = false;
  const bool fromKnown = fromX != kNoPosition;
  if (fromKnown) {
    fromX = map.WrapX(fromX);
    fromY = map.WrapY(fromY);
    // The side must come from the still unwrapped target: going left from x 0 to x -1 gives a
    // plain -1.
    const int32_t side = DirectionTo(fromX, fromY, toX, toY);
    if (Layer == 0 && SpriteName.empty() && map.ChipSet != nullptr)
      eventFlag = (map.ChipSet->UpperFlagsOfTile(SpriteTileId()) & (1 << side)) == 0;
    if (!map.IsPassable(fromX, fromY, Id, side)) return false;
  }
  toX = map.WrapX(toX);
  toY = map.WrapY(toY);
  const int32_t count = map.CharacterCount();
  for (int32_t i = 0; i < count; ++i) {
    TKivgCharacter* other = map.CharacterAt(i);
    if (other == nullptr || other == this || other->X != toX || other->Y != toY) continue;
    // A character that has not yet had its turn this frame takes it now, so one about to leave the
    // tile does not block this step. Its position is then compared again because the update may
    // have changed it.
    other->Update();
    if (other->X == toX && other->Y == toY && CollidesWith(*other, eventFlag)) return false;
  }
  // A jump asks about the landing tile only: no side is crossed.
  const int32_t back = fromKnown ? DirectionTo(toX, toY, fromX, fromY) : psNone;
  // The target tile is entered through the side opposite to the one left: a step to the right asks
  // for the target's left side.
  return map.IsPassable(toX, toY, Id, back);
}

bool TKivgCharacter::CollidesWith(TKivgCharacter& other, bool flag) {
  if (!Active || !other.Active || Riding || other.Riding || Through || other.Through) return false;
  // Between two characters with positive ids, NoOverlap on either one blocks across layers;
  // otherwise the layers decide.
  if (Id > 0 && other.Id > 0 && (NoOverlap || other.NoOverlap)) return true;
  return Layer == other.Layer || (flag && other.Layer == 1);
}

void TKivgCharacter::Jump(int32_t tx, int32_t ty) {
  FaceToward(tx, ty);
  // A jump in place needs no landing test and keeps the sprite's facing.
  if (tx != X || ty != Y) {
    if (!DirectionFixed) Facing = Direction;
    if (!CanMoveTo(kNoPosition, 0, tx, ty)) return;
  }
  const int32_t wx = GameMap->WrapX(tx);
  const int32_t wy = GameMap->WrapY(ty);
  // The start is shifted by as much as wrapping moved the target, so the flight keeps its length
  // over the seam. On a map 20 wide, a jump from x 19 to 21 lands on 1 and starts from 19 + 1 - 21
  // = -1, still two tiles.
  JumpFromX = SaturateInt32(static_cast<int64_t>(X) + wx - tx);
  JumpFromY = SaturateInt32(static_cast<int64_t>(Y) + wy - ty);
  Jumping = 1;
  StepProgress = kTileSteps;
  X = wx;
  Y = wy;
}

// --- Facing

void TKivgCharacter::FaceToward(int32_t tx, int32_t ty) {
  int64_t x = tx;
  int64_t y = ty;
  // On a looping map the target is replaced by its nearest copy. With width 20, own x 1 and target
  // x 18, the copy at -2 is 3 away instead of 17, so the character looks left.
  const auto closer = [](int64_t& value, int64_t own, int64_t size) {
    if (std::llabs(value - size - own) < std::llabs(value - own))
      value -= size;
    else if (std::llabs(value + size - own) < std::llabs(value - own))
      value += size;
  };
  if (GameMap->LoopsHorizontally()) closer(x, X, GameMap->GetWidth());
  if (GameMap->LoopsVertically()) closer(y, Y, GameMap->GetHeight());
  // The longer axis wins, and equal distances turn the character up or down.
  if (std::llabs(y - Y) < std::llabs(x - X))
    Direction = x < X ? drLeft : drRight;
  else
    Direction = y < Y ? drUp : drDown;
}

void TKivgCharacter::FaceHero() {
  if (TKivgCharacter* party = MapCharacter(mkParty)) FaceToward(party->X, party->Y);
}

void TKivgCharacter::FaceAwayFromHero() {
  // Without a party this does nothing, and the turn below reverses the present direction.
  FaceHero();
  TurnAround();
}

void TKivgCharacter::FaceRandom() {
  Direction = static_cast<uint8_t>(Random(4));
}

void TKivgCharacter::TurnLeft() {
  switch (Direction) {
    case drUp:
      Direction = drLeft;
      break;
    case drRight:
      Direction = drUp;
      break;
    case drDown:
      Direction = drRight;
      break;
    // Left and the diagonals end here; for a diagonal this means down as well. The turn functions
    // change Direction alone and leave Facing to UpdateSpriteDirection.
    default:
      Direction = drDown;
      break;
  }
}

void TKivgCharacter::TurnRight() {
  switch (Direction) {
    case drUp:
      Direction = drRight;
      break;
    case drDown:
      Direction = drLeft;
      break;
    case drLeft:
      Direction = drUp;
      break;
    default:
      Direction = drDown;
      break;
  }
}

void TKivgCharacter::TurnAround() {
  switch (Direction) {
    case drRight:
      Direction = drLeft;
      break;
    case drDown:
      Direction = drUp;
      break;
    case drLeft:
      Direction = drRight;
      break;
    default:
      Direction = drDown;
      break;
  }
}

void TKivgCharacter::TurnRandom() {
  if (Random(2) == 0)
    TurnRight();
  else
    TurnLeft();
}

// --- Screen position and looks

int32_t TKivgCharacter::ScreenX() const {
  const TKivgMap& map = *GameMap;
  const int64_t b = StepProgress;
  int64_t x;
  if (b > 0 && Jumping) {
    // A weighted mean of start and target: halfway, with 128 sub-steps left, a jump from x 3 to x
    // 5 gives (128 * 5 + 128 * 3) / 16 = 64 pixels, which is tile 4.
    x = ((kTileSteps - b) * X + b * JumpFromX) / 16 - map.ScrollX / 16 + 8;
  } else {
    // X is already the target, so the remaining distance is taken back against the move. Rounding
    // up for a move right and down for a move left puts both on the lower pixel: with 4 sub-steps
    // left the offsets are -1 and 0.
    x = 16 * static_cast<int64_t>(X) - map.ScrollX / 16 + 8;
    if (b > 0) {
      const int32_t d = MoveDirection();
      if (d == drRight || d == drUpRight || d == drDownRight)
        x -= (b + 15) / 16;
      else if (d == drLeft || d == drDownLeft || d == drUpLeft)
        x += b / 16;
    }
  }
  if (map.LoopsHorizontally()) {
    // Positions from -8 to span + 7 stay as they are, so a sprite straddling the edge does not
    // flip sides. On a map 20 wide, with a span of 320, x -9 becomes 311.
    const int64_t span = 16 * static_cast<int64_t>(map.GetWidth());
    if (x < -8)
      x = -8 + PositiveMod(x + 8, span);
    else if (x >= span + 8)
      x = 8 + PositiveMod(x - 8, span);
  }
  return SaturateInt32(x);
}

int32_t TKivgCharacter::ScreenY() const {
  const TKivgMap& map = *GameMap;
  const int64_t b = StepProgress;
  int64_t y;
  if (b > 0 && Jumping) {
    y = ((kTileSteps - b) * Y + b * JumpFromY) / 16 - map.ScrollY / 16 + 16;
  } else {
    y = 16 * static_cast<int64_t>(Y) - map.ScrollY / 16 + 16;
    if (b > 0) {
      const int32_t d = MoveDirection();
      if (d == drUp || d == drUpRight || d == drUpLeft)
        y += b / 16;
      else if (d == drDown || d == drDownRight || d == drDownLeft)
        y -= (b + 15) / 16;
    }
  }
  // Unlike x, the bottom edge is wrapped fully into the map's height: on a map 15 high, -5 becomes
  // 235.
  if (map.LoopsVertically()) y = PositiveMod(y, 16 * static_cast<int64_t>(map.GetHeight()));
  return SaturateInt32(y);
}

bool TKivgCharacter::IsOnScreen() {
  const int32_t x = ScreenX();
  const int32_t y = ScreenY();
  return x >= -kOnScreenMargin && x <= kScreenPixelsX + kOnScreenMargin && y >= -kOnScreenMargin &&
         y <= kScreenPixelsY + kOnScreenMargin;
}

int32_t TKivgCharacter::TerrainId() const {
  const TKivChipSetItem* chipSet = GameMap->ChipSet;
  // X and Y hold the target from the start of a step, so the terrain changes when the step begins,
  // not when it ends.
  return chipSet != nullptr ? chipSet->TerrainOfTile(GameMap->LowerTileAt(X, Y)) : 0;
}

int32_t TKivgCharacter::JumpHeight() const {
  if (!Jumping) return 0;
  // A parabola over the 256 sub-steps: 0 at both ends, 12 a quarter of the way and 16 in the
  // middle. The clamp covers a saved StepProgress outside that range.
  const int64_t d = std::llabs(static_cast<int64_t>(StepProgress) - kTileSteps / 2);
  return static_cast<int32_t>(std::clamp<int64_t>(16 - d * d / 1024, 0, 16));
}

int32_t TKivgCharacter::BushDepth() const {
  if (Jumping || Riding || Layer != 1) return 0;
  return DbGround->Get(TerrainId()).Bush;
}

bool TKivgCharacter::SameTileAs(const TKivgCharacter& other) const {
  return X == other.X && Y == other.Y && StepProgress <= 0 && other.StepProgress <= 0;
}

void TKivgCharacter::Flash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  FlashLevel = level;
  FlashFrames = frames;
}

void TKivgCharacter::SetThrough(bool value) {
  Hidden = value ? 1 : 0;
  Through = RouteThrough;
}

void TKivgCharacter::SetGraphic(const std::string& name, int32_t index) {
  // An empty name shows upper tile `index` and needs no sheet.
  if (!name.empty()) {
    // With no cache yet the name is still stored; DrawSheetSprite asks for the sheet again when it
    // draws.
    if (TKivCharSetGraphic* cache = GameMap->GetCharSetGraphic()) cache->Require(name);
  }
  SpriteName = name;
  SpriteIndex = index;
}

void TKivgCharacter::SetPosition(int32_t mapId, int32_t x, int32_t y) {
  MapId = mapId;
  X = x;
  Y = y;
  // Drops the rest of a step, so the sprite stands on the new tile instead of gliding into it. The
  // position is stored as given, without wrapping or a validity test.
  StepProgress = 0;
}

// --- Drawing

void TKivgCharacter::Draw(TVellumBoard& board) {
  if (!Active) return;
  const TKivgScreenLook look = ScreenLook();
  // Far off the screen every position draws the same nothing; held there, the loop copies'
  // offsets cannot overflow.
  const auto held = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kFarOff, kFarOff));
  };
  const int32_t x = held(static_cast<int64_t>(ScreenX()) + look.ShakeX);
  // The jump height lifts the drawn sprite only; ScreenY itself stays on the ground line.
  const int32_t y = held(static_cast<int64_t>(ScreenY()) + look.ShakeY - JumpHeight());
  if (!SpriteName.empty())
    DrawSheetSprite(board, x, y);
  else
    DrawTileSprite(board, x - 8, y - 16);
}

void TKivgCharacter::DrawSheetSprite(TVellumBoard& board, int32_t x, int32_t y) {
  TKivCharSetGraphic* cache = GameMap->GetCharSetGraphic();
  if (cache == nullptr) return;
  const int32_t index = cache->Require(SpriteName);
  TVellumSheet* sheet = cache->GetSheet(index);
  if (sheet == nullptr) return;
  const TKivgScreenLook look = ScreenLook();
  // Flash, tone and translucency are held by the cached sheet and its cache rather than by the
  // character, so they are set again before every draw.
  sheet->Control.SetFlash(FlashRed, FlashGreen, FlashBlue, RoundEven(FlashLevel), true);
  sheet->ScreenControl.SetAll(look.ToneRed, look.ToneGreen, look.ToneBlue, look.ToneGray,
                              look.FlashRed, look.FlashGreen, look.FlashBlue, look.FlashStrength,
                              true);
  cache->Translucency = Transparency;
  const int32_t bush = BushDepth();
  const auto draw = [&](int32_t px, int32_t py) {
    cache->DrawCharacter(board, px, py, index, SpriteIndex, Facing, AnimFrame, bush);
  };
  draw(x, y);
  const TKivgMap& map = *GameMap;
  const int32_t dx = 16 * map.GetWidth();
  const int32_t dy = 16 * map.GetHeight();
  // Copies go right and down because ScreenX stays at -8 or more and ScreenY at 0 or more on
  // looping axes. On a map 20 wide, a sprite at x -4 appears again at 316; when both axes qualify,
  // the corner copy is needed too.
  const bool copyRight = map.LoopsHorizontally() && map.GetWidth() <= kLoopCopyMaxWidth;
  const bool copyDown = map.LoopsVertically() && map.GetHeight() <= kLoopCopyMaxHeight;
  if (copyRight) draw(x + dx, y);
  if (copyRight && copyDown) draw(x + dx, y + dy);
  if (copyDown) draw(x, y + dy);
}

// Takes the tile's top left corner, which Draw derives from the centre and bottom edge by
// subtracting 8 and 16.
void TKivgCharacter::DrawTileSprite(TVellumBoard& board, int32_t x, int32_t y) {
  TKivChipSetGraphic* tiles = GameMap->GetChipSetGraphic();
  if (tiles == nullptr || SpriteIndex < 0 || SpriteIndex >= kUpperChipCount) return;
  tiles->SetTranslucency(Transparency);
  tiles->DrawTile(board, x, y, kTileSize, SpriteTileId(), PlayFrameCount());
  // The tile graphic comes from the map, so translucency is put back to 0 to keep it from carrying
  // over to whatever is drawn with it next.
  tiles->SetTranslucency(0);
}

}  // namespace tessel
