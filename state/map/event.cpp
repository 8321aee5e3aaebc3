#include "state/map/event.h"

#include "database/map_event.h"
#include "database/map_unit.h"
#include "database/messages.h"
#include "platform/random.h"
#include "state/map/map.h"
#include "state/map/map_math.h"
#include "state/map/world_calls.h"

namespace tessel {

namespace {

// Page move types.
enum TMoveType : uint8_t {
  mtFixed = 0,
  mtRandom = 1,
  mtUpDown = 2,
  mtLeftRight = 3,
  mtTowardHero = 4,
  mtAwayFromHero = 5,
  mtOwnRoute = 6,
};

// A page script of its end line only has nothing to run.
constexpr int32_t kEmptyScriptLines = 1;
// Frames a walker that cannot step waits longer than its wait before it turns around
// (up-down and left-right), or gives up waiting for its turn (every move type).
constexpr int32_t kTurnAroundWait = 20;
constexpr int32_t kRestartWait = 60;

// The wait between steps of a random walker: 3/5 to 6/5 of the frequency's wait.
int32_t RandomWalkWait(int32_t wait) {
  return (Random(4) + 3) * wait / 5;
}

}  // namespace

TKivgEventItem::TKivgEventItem(int32_t id) : TRecord(id) {
  Clear();
}

const TFieldTable<TKivgEventItem>& TKivgEventItem::Table() {
  using T = TKivgEventItem;
  static const TFieldTable<T> table(WithCharacterFields<T>({
      FByte<T>(101, "StartRequested", &T::StartRequested, 0),
      FInt<T>(102, "RouteStep", &T::RouteStep, 0),
      FByte<T>(103, "StartedByDecisionKey", &T::StartedByDecisionKey, 0),
  }));
  return table;
}

void TKivgEventItem::Clear() {
  TRecord::Clear();
  DatabaseEvent = MapUnit != nullptr ? MapUnit->Events.Find(Id) : nullptr;
  ActivePage = nullptr;
  MapId = MapUnit != nullptr ? MapUnit->Id : 0;
  if (DatabaseEvent != nullptr) {
    X = DatabaseEvent->X;
    Y = DatabaseEvent->Y;
  }
  SelectPage();
}

void TKivgEventItem::LoadFromStream(TStream& stream) {
  TRecord::LoadFromStream(stream);
  DatabaseEvent = MapUnit != nullptr ? MapUnit->Events.Find(Id) : nullptr;
  SelectPage();
}

void TKivgEventItem::SelectPage() {
  // The page conditions are read with the interpreter's state (switches, variables, items,
  // heroes, timers); until they are in, the page stays as it was set.
}

int32_t TKivgEventItem::ActivePageId() const {
  return ActivePage != nullptr ? ActivePage->Id : 0;
}

int32_t TKivgEventItem::GetTrigger() const {
  return ActivePage != nullptr ? ActivePage->Trigger : kNoTrigger;
}

void TKivgEventItem::Start() {
  if (!Active || StartRequested || ActivePage == nullptr) return;
  if (ActivePage->Script.Count() <= kEmptyScriptLines) return;
  StartRequested = 1;
  ScriptRunning = 1;
  if (GetTrigger() > etEventTouch || DirectionFixed || AnimationType == 5) return;
  // Turn the sprite toward the party; the move direction stays.
  const uint8_t direction = Direction;
  FaceHero();
  Facing = Direction;
  Direction = direction;
}

bool TKivgEventItem::CheckTouchSameTile() {
  if (MainScriptRunning()) return false;
  const TKivgCharacter* party = MapCharacter(mkParty);
  if (party == nullptr || party->X != X || party->Y != Y || Layer == 1 ||
      GetTrigger() != etEventTouch || party->RouteForced)
    return false;
  WaitCounter = 0;
  Start();
  StartedByDecisionKey = 0;
  return true;
}

bool TKivgEventItem::CheckTouchAhead() {
  if (MainScriptRunning()) return false;
  int32_t dx, dy;
  StepOf(MoveDirection(), dx, dy);
  const int32_t ax = GameMap->WrapX(SaturatedInt(static_cast<int64_t>(X) + dx));
  const int32_t ay = GameMap->WrapY(SaturatedInt(static_cast<int64_t>(Y) + dy));
  const TKivgCharacter* party = MapCharacter(mkParty);
  if (party == nullptr || party->X != ax || party->Y != ay || Layer != 1 ||
      GetTrigger() != etEventTouch)
    return false;
  WaitCounter = 0;
  Start();
  StartedByDecisionKey = 0;
  return true;
}

void TKivgEventItem::Move(int32_t dir) {
  TKivgCharacter::Move(dir);
  if (StepProgress == 0) CheckTouchAhead();
}

void TKivgEventItem::UpdateSpriteDirection() {
  if (ActivePage == nullptr || ActivePage->AnimationType == 5) return;
  TKivgCharacter::UpdateSpriteDirection();
}

void TKivgEventItem::UpdateMovement() {
  if (ActivePage == nullptr) return;
  ProcessMoveRoute(MoveRoute, RouteIndex, true);
  if (GetTrigger() == etAutostart) {
    Start();
    StartedByDecisionKey = 0;
  }
  if (StepProgress > 0) return;
  CheckTouchSameTile();
  if (ActivePage == nullptr || ScriptRunning || RouteForced || ActivePage->MoveType == mtFixed ||
      WaitCounter < WaitLimit)
    return;
  if (MainScriptRunning() && !EventsMoveDuringScripts()) return;

  const int32_t wait = RouteWait(Frequency);
  const uint8_t direction = Direction;
  switch (ActivePage->MoveType) {
    case mtRandom: {
      const int32_t r = Random(10);
      if (r <= 1)
        TurnLeft();
      else if (r <= 3)
        TurnRight();
      else if (r == 4)
        TurnAround();
      else if (r >= 8) {
        WaitCounter = Random(WaitLimit);
        return;
      }
      Move(Direction);
      break;
    }
    case mtUpDown:
    case mtLeftRight: {
      const bool upDown = ActivePage->MoveType == mtUpDown;
      if (upDown && Direction != drUp && Direction != drDown) Direction = drDown;
      if (!upDown && Direction != drRight && Direction != drLeft) Direction = drRight;
      Move(Direction);
      if (StepProgress == 0 && WaitCounter >= wait + kTurnAroundWait) {
        TurnAround();
        Move(Direction);
      }
      break;
    }
    case mtTowardHero:
    case mtAwayFromHero: {
      const bool toward = ActivePage->MoveType == mtTowardHero;
      if (!IsOnScreen()) {
        FaceRandom();
      } else {
        const int32_t r = Random(10);
        if (r == 0)
          FaceRandom();
        else if (r >= 2)
          toward ? FaceHero() : FaceAwayFromHero();
      }
      Move(Direction);
      break;
    }
    case mtOwnRoute:
      ProcessMoveRoute(ActivePage->MoveRoute, RouteStep, false);
      return;
    default:
      return;
  }

  if (StepProgress == 0) {
    if (StartRequested || WaitCounter >= wait + kRestartWait) {
      WaitCounter = 0;
    } else {
      Direction = direction;
      if (!DirectionFixed) Facing = direction;
    }
  } else {
    WaitLimit = ActivePage->MoveType == mtRandom ? RandomWalkWait(wait) : wait;
  }
}

void TKivgEventItem::Update() {
  if (!Active || ActivePage == nullptr) return;
  // A parallel page runs its script here, with the interpreter.
  TKivgCharacter::Update();
}

void TKivgEventItem::Draw(TVellumBoard& board) {
  if (ActivePage != nullptr) TKivgCharacter::Draw(board);
}

TKivgEvent::TKivgEvent() : TTypedCatalog(SEventMissing) {}

void TKivgEvent::LoadFromStream(TStream& stream) {
  // Saved events fit only the map file they were saved with.
  const TKivgCharacter* party = MapCharacter(mkParty);
  if (party == nullptr || MapUnit == nullptr || party->SavedMapStamp() != MapUnit->SaveCounter)
    return;
  TCatalog::LoadFromStream(stream);
}

void TKivgEvent::RefreshPages() {
  for (const auto& item : Items) static_cast<TKivgEventItem&>(*item).SelectPage();
}

}  // namespace tessel
