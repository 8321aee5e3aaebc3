// The move-route interpreter of the map characters: forced routes and the commands.

#include <algorithm>

#include "state/map/character.h"
#include "state/map/map.h"
#include "state/map/world_calls.h"

namespace tessel {

namespace {

// Route command codes.
enum TRouteCode : int32_t {
  // The bounds of a run stand for the whole run: codes 0 to 7 go straight into Direction, and face
  // codes 12 to 15 become directions 0 to 3 by subtracting 12.
  rcMoveUp = 0,
  rcMoveUpLeft = 7,
  rcMoveRandom = 8,
  rcMoveTowardHero = 9,
  rcMoveAwayFromHero = 10,
  rcMoveForward = 11,
  rcFaceUp = 12,
  rcFaceLeft = 15,
  rcTurnRight = 16,
  rcTurnLeft = 17,
  rcTurnAround = 18,
  rcTurnRandom = 19,
  rcFaceRandom = 20,
  rcFaceHero = 21,
  rcFaceAwayFromHero = 22,
  rcWait = 23,
  rcBeginJump = 24,
  rcEndJump = 25,
  rcFixDirection = 26,
  rcFreeDirection = 27,
  rcFaster = 28,
  rcSlower = 29,
  rcMoreOften = 30,
  rcLessOften = 31,
  rcSwitchOn = mcSwitchOn,
  rcSwitchOff = mcSwitchOff,
  rcChangeGraphic = mcChangeGraphic,
  rcPlaySound = mcPlaySound,
  rcThroughOn = 36,
  rcThroughOff = 37,
  rcPauseAnimation = 38,
  rcResumeAnimation = 39,
  rcMoreTransparent = 40,
  rcLessTransparent = 41,
};

constexpr int32_t kMaxSpeed = 6;
constexpr int32_t kMaxFrequency = 8;
constexpr int32_t kMaxTransparency = 7;
// A wait command waits half the route wait and this many frames more.
constexpr int32_t kWaitCommandExtra = 20;
// What ForceMoveRoute puts in WaitCounter: the first command runs at once.
constexpr int32_t kRunAtOnce = 65535;

bool IsMove(int32_t code) {
  return code >= rcMoveUp && code <= rcMoveForward;
}

}  // namespace

void TKivgCharacter::ForceMoveRoute(const uint8_t* packed, size_t count, int32_t frequency,
                                    bool repeat, bool skip) {
  // The frequency is saved only when no forced route is running yet. With an own frequency of 3, a
  // forced route of 8 and then one of 5 on top of it, 3 stays saved and CancelMoveRoute restores
  // it.
  if (!RouteForced) SavedFrequency = Frequency;
  ScriptRunning = 0;
  RouteIndex = 0;
  RouteForced = 1;
  RouteDone = 0;
  WaitCounter = kRunAtOnce;
  Frequency = frequency;
  if (Frequency != SavedFrequency) WaitLimit = RouteWait(Frequency);
  MoveRoute.Repeat = repeat ? 1 : 0;
  MoveRoute.Skippable = skip ? 1 : 0;
  MoveRoute.SetPacked(packed, count);
  // ProcessMoveRoute returns at once on an empty route and would leave RouteForced set, so the
  // route is ended here.
  if (MoveRoute.Count() == 0) CancelMoveRoute();
}

void TKivgCharacter::CancelMoveRoute() {
  if (RouteForced) {
    Frequency = SavedFrequency;
    WaitLimit = RouteWait(Frequency);
  }
  RouteForced = 0;
  RouteDone = 0;
}

// Runs commands from index on until one starts a step or sets a wait. The index belongs to the
// caller and carries the place in the route over to the next frame.
void TKivgCharacter::ProcessMoveRoute(const TKivMoveRoute& route, int32_t& index, bool forced) {
  if ((forced && !RouteForced) || route.Count() == 0) return;
  if (index < 0) index = 0;
  const int32_t entry = index;
  // Every pass runs a command that moves on (or stops); one full cycle ends the frame. The
  // bound keeps a saved index inside a jump block from cycling for ever.
  for (int32_t pass = 0; pass <= 2 * route.Count() + 1; ++pass) {
    // Turns and waits reset WaitCounter and so end the run here. Switch, speed or graphic commands
    // leave it alone, so several of them can run in one frame.
    if (StepProgress > 0 || WaitCounter < WaitLimit) return;
    if (index >= route.Count()) {
      // The mark lasts only on a repeating route, because CancelMoveRoute clears it again.
      if (forced) RouteDone = 1;
      if (!route.Repeat) {
        if (forced) CancelMoveRoute();
        return;
      }
      index = 0;
      if (entry == 0) return;
    }
    const int32_t command = index;
    if (!RunRouteCommand(route, index, forced)) return;
    // An unchanged index means that the command must be tried again next frame, such as a blocked
    // move. Reaching entry means a full cycle: with three instant commands and entry 1, the order
    // is 1, 2, 0, and then index is 1 again.
    if (index == command || index == entry) return;
  }
}

bool TKivgCharacter::RunRouteCommand(const TKivMoveRoute& route, int32_t& index, bool forced) {
  const TKivMoveRouteItem& command = *route.GetCommand(index);
  const int32_t code = command.Code;
  const uint8_t direction = Direction;
  const uint8_t facing = Facing;

  if (IsMove(code)) {
    if (code <= rcMoveUpLeft)
      Direction = static_cast<uint8_t>(code);
    else if (code == rcMoveRandom)
      FaceRandom();
    else if (code == rcMoveTowardHero)
      FaceHero();
    else if (code == rcMoveAwayFromHero)
      FaceAwayFromHero();
    Move(Direction);
    const bool started = StepProgress > 0;
    // A blocked move of a route that may not skip keeps its index, so it is retried, and a random
    // move then picks a direction anew.
    if (started || route.Skippable) ++index;
    if (!started && route.Skippable) {
      Direction = direction;
      Facing = facing;
    }
    if (code == rcMoveForward) Facing = facing;
    WaitLimit = RouteWait(Frequency);
    return true;
  }

  if (code >= rcFaceUp && code <= rcFaceAwayFromHero) {
    // Turns are relative to where the character looks, which can differ from its last move
    // direction. The helpers work on Direction, so Facing is copied in and the result copied back.
    Direction = Facing;
    ApplyFacingCommand(code);
    Facing = Direction;
    ++index;
    WaitLimit = RouteWait(Frequency) / 2;
    WaitCounter = 0;
    return true;
  }

  switch (code) {
    case rcWait:
      ++index;
      WaitLimit = RouteWait(Frequency) / 2 + kWaitCommandExtra;
      WaitCounter = 0;
      return true;
    case rcBeginJump:
      RunRouteJump(route, index, forced);
      return true;
    case rcFixDirection:
      DirectionFixed = 1;
      break;
    case rcFreeDirection:
      // The animation types that fix the facing keep it fixed.
      if (AnimationType < kFirstFixedAnimation || AnimationType > kLastFixedAnimation)
        DirectionFixed = 0;
      break;
    case rcFaster:
      // The bound is applied before the addition, so speed 6 becomes 5 + 1 = 6 and even a huge
      // saved value cannot overflow. The commands below use the same form.
      Speed = std::min(Speed, kMaxSpeed - 1) + 1;
      break;
    case rcSlower:
      Speed = std::max(Speed, 2) - 1;
      break;
    case rcMoreOften:
      Frequency = std::min(Frequency, kMaxFrequency - 1) + 1;
      break;
    case rcLessOften:
      Frequency = std::max(Frequency, 2) - 1;
      break;
    case rcSwitchOn:
    case rcSwitchOff:
      SetRouteSwitch(command.Value, code == rcSwitchOn);
      // The index moves on before the refresh, so it is at least 1 here, and a 0 afterwards can
      // only mean that the refresh restarted the route.
      ++index;
      if (GameMap != nullptr) GameMap->Events.RefreshPages();
      // A page change of this event restarts its route: stop there.
      return index != 0;
    case rcChangeGraphic:
      SetGraphic(command.SheetName, command.SheetIndex);
      break;
    case rcPlaySound:
      PlayRouteSound(command);
      break;
    case rcThroughOn:
      // RouteThrough keeps the route's wish, because the party's UpdateMovement sets Through anew
      // from it around each key step.
      RouteThrough = 1;
      Through = 1;
      break;
    case rcThroughOff:
      RouteThrough = 0;
      Through = 0;
      break;
    case rcPauseAnimation:
      AnimationPaused = 1;
      break;
    case rcResumeAnimation:
      AnimationPaused = 0;
      break;
    case rcMoreTransparent:
      Transparency = std::min(Transparency, kMaxTransparency - 1) + 1;
      break;
    case rcLessTransparent:
      Transparency = std::max(Transparency, 1) - 1;
      break;
    default:  // the end-jump alone and unknown codes
      break;
  }
  ++index;
  return true;
}

// Codes outside the facing range change nothing. RunRouteJump relies on this to pass over waits,
// sounds and other commands inside a jump block.
void TKivgCharacter::ApplyFacingCommand(int32_t code) {
  if (code >= rcFaceUp && code <= rcFaceLeft)
    Direction = static_cast<uint8_t>(code - rcFaceUp);
  else if (code == rcTurnRight)
    TurnRight();
  else if (code == rcTurnLeft)
    TurnLeft();
  else if (code == rcTurnAround)
    TurnAround();
  else if (code == rcTurnRandom)
    TurnRandom();
  else if (code == rcFaceRandom)
    FaceRandom();
  else if (code == rcFaceHero)
    FaceHero();
  else if (code == rcFaceAwayFromHero)
    FaceAwayFromHero();
}

// Adds up the moves between begin-jump and end-jump and makes one jump of them: right, right, down
// from (5, 5) jumps to (7, 6). The sums are 64-bit, so extreme saved positions cannot overflow.
void TKivgCharacter::RunRouteJump(const TKivMoveRoute& route, int32_t& index, bool forced) {
  const int32_t begin = index;
  const uint8_t direction = Direction;
  const uint8_t facing = Facing;
  int64_t tx = X;
  int64_t ty = Y;
  ++index;
  for (;;) {
    if (index >= route.Count()) {
      // A page route waits until its end-jump arrives. A forced route takes its end as
      // the end-jump, so that it ends and whoever waits for it goes on.
      if (!forced) {
        index = begin;
        return;
      }
      break;
    }
    const int32_t code = route.GetCommand(index)->Code;
    if (code == rcEndJump) {
      ++index;
      break;
    }
    if (code <= rcMoveUpLeft && code >= rcMoveUp)
      Direction = static_cast<uint8_t>(code);
    else if (code == rcMoveRandom)
      FaceRandom();
    else if (code == rcMoveTowardHero)
      FaceHero();
    else if (code == rcMoveAwayFromHero)
      FaceAwayFromHero();
    else
      ApplyFacingCommand(code);
    if (IsMove(code)) {
      int32_t dx, dy;
      StepOf(Direction, dx, dy);
      tx += dx;
      ty += dy;
    }
    ++index;
  }
  WaitLimit = RouteWait(Frequency);
  Jump(static_cast<int32_t>(std::clamp<int64_t>(tx, INT32_MIN + 1, INT32_MAX - 1)),
       static_cast<int32_t>(std::clamp<int64_t>(ty, INT32_MIN + 1, INT32_MAX - 1)));
  // When the jump does not start, a skippable route goes on behind the block with the old
  // direction and facing. Otherwise the index returns to the begin-jump, and the whole block is
  // tried again next frame.
  if (StepProgress > 0 && Jumping) return;
  if (route.Skippable) {
    Direction = direction;
    Facing = facing;
  } else {
    index = begin;
  }
}

}  // namespace tessel
