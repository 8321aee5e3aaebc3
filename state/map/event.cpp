#include "state/map/event.h"

#include <algorithm>

#include "database/map_event.h"
#include "database/map_unit.h"
#include "database/messages.h"
#include "platform/random.h"
#include "state/finite_value.h"
#include "state/map/map.h"
#include "state/map/world_calls.h"
#include "state/party_info.h"
#include "state/script/scripter.h"
#include "state/system.h"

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

// Translucency level of a translucent page.
constexpr int32_t kTranslucentLevel = 3;

// The wait between steps of a random walker: 3/5 to 6/5 of the frequency's wait.
int32_t RandomWalkWait(int32_t wait) {
  return (Random(4) + 3) * wait / 5;
}

bool SwitchOn(int32_t id) {
  return GameSystem != nullptr && GameSystem->GetSwitch(id) != 0;
}

// Every condition set on `page` holds; without the party information the party holds
// nothing and its timers show 0.
bool PageConditionsHold(const TKivEventPageItem& page) {
  const TKivEventCondition& c = page.Condition;
  if ((c.Flags & ecSwitchA) && !SwitchOn(c.SwitchA)) return false;
  if ((c.Flags & ecSwitchB) && !SwitchOn(c.SwitchB)) return false;
  if (c.Flags & ecVariable) {
    const int32_t value = GameSystem != nullptr ? GameSystem->GetVariable(c.VariableId) : 0;
    if (!CompareByOp(value, c.CompareOp, c.VariableValue, true)) return false;
  }
  const TKivgPartyInfo* info = GamePartyInfo;
  if ((c.Flags & ecItem) && (info == nullptr || !info->HasItem(c.ItemId))) return false;
  if ((c.Flags & ecHero) && (info == nullptr || !info->IsMember(c.HeroId))) return false;
  if ((c.Flags & ecTimer1) && (info != nullptr ? info->Timer1Seconds() : 0) > c.Timer1Seconds)
    return false;
  if ((c.Flags & ecTimer2) && (info != nullptr ? info->Timer2Seconds() : 0) > c.Timer2Seconds)
    return false;
  return true;
}

}  // namespace

// The parallel script's run of one frame. An event that goes while the script's command
// runs (a transfer rebuilds the map's events) leaves its scripter here, to be freed once
// the scripter's Update has returned.
struct TKivgEventItem::TScriptRun {
  explicit TScriptRun(TKivgEventItem& event) : Event(&event) { event.run_ = this; }
  ~TScriptRun() {
    if (Event != nullptr) Event->run_ = nullptr;
  }
  TScriptRun(const TScriptRun&) = delete;
  TScriptRun& operator=(const TScriptRun&) = delete;

  TKivgEventItem* Event;                         // null once the event is gone
  std::unique_ptr<TKivgRegularScripter> Orphan;  // the gone event's scripter
};

TKivgEventItem::TKivgEventItem(int32_t id)
    : TRecord(id), Scripter(std::make_unique<TKivgRegularScripter>()) {
  Clear();
}

TKivgEventItem::~TKivgEventItem() {
  if (run_ == nullptr) return;
  run_->Orphan = std::move(Scripter);
  run_->Event = nullptr;
}

const TFieldTable<TKivgEventItem>& TKivgEventItem::Table() {
  using T = TKivgEventItem;
  static const TFieldTable<T> table(WithCharacterFields<T>({
      FByte<T>(101, "StartRequested", &T::StartRequested, 0),
      FInt<T>(102, "RouteStep", &T::RouteStep, 0),
      FByte<T>(103, "StartedByDecisionKey", &T::StartedByDecisionKey, 0),
      FCustom<T>(108, "Scripter", [](T& r, TCatalogVarData& v, bool) { v.SetRecord(*r.Scripter); }),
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
  const TKivEventPageItem* page = nullptr;
  if (DatabaseEvent != nullptr) {
    const TKivEventPage& pages = DatabaseEvent->Pages;
    for (int32_t i = pages.Count() - 1; i >= 0 && page == nullptr; --i) {
      const TKivEventPageItem* candidate = pages.ItemAt(i);
      if (candidate->Id >= 1 && PageConditionsHold(*candidate)) page = candidate;
    }
  }
  if (page == nullptr) {
    // A page-less event never blocks; its parallel script keeps its place.
    StartRequested = 0;
    ScriptRunning = 0;
    ActivePage = nullptr;
    Through = 1;
    return;
  }
  if (page != ActivePage) TakePage(*page);
}

void TKivgEventItem::TakePage(const TKivEventPageItem& page) {
  const TKivEventPageItem* previous = ActivePage;
  ActivePage = &page;
  StartRequested = 0;
  ScriptRunning = 0;
  SpriteName = page.SheetName;
  SpriteIndex = page.SheetIndex;
  if (StepProgress == 0 && (previous == nullptr || previous->Direction != page.Direction ||
                            previous->Pattern != page.Pattern)) {
    Direction = page.Direction;
    Facing = page.Direction;
  }
  if (page.AnimationType >= kFirstPatternAnimation && page.AnimationType <= kSpinAnimation)
    AnimFrame = page.Pattern;
  Transparency = page.Translucent != 0 ? kTranslucentLevel : 0;
  Frequency = page.MoveFrequency;
  Layer = page.Layer;
  NoOverlap = page.NoOverlap;
  AnimationType = page.AnimationType;
  DirectionFixed =
      AnimationType >= kFirstFixedAnimation && AnimationType <= kLastFixedAnimation ? 1 : 0;
  if (DirectionFixed) Facing = page.Direction;
  Speed = page.MoveSpeed;

  const int32_t wait = RouteWait(Frequency);
  if (page.MoveType == mtRandom)
    WaitLimit = RandomWalkWait(wait);
  else if (page.MoveType == mtOwnRoute)
    WaitLimit = wait / 2;
  else
    WaitLimit = wait;
  if (previous == nullptr || !previous->MoveRoute.SameCommands(page.MoveRoute)) RouteStep = 0;
  Through = RouteThrough;

  // A parallel script starts afresh with the new page (under its own command, once that
  // command has returned).
  Scripter->Clear();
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
  if (GetTrigger() > etEventTouch || DirectionFixed || AnimationType == kSpinAnimation) return;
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
  const int32_t ax = GameMap->WrapX(SaturatingAdd(X, dx));
  const int32_t ay = GameMap->WrapY(SaturatingAdd(Y, dy));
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
  if (ActivePage == nullptr || ActivePage->AnimationType == kSpinAnimation) return;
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
  if (!Active || ActivePage == nullptr || Updated) return;
  if (GetTrigger() == etParallel && !RunParallelScript()) return;
  TKivgCharacter::Update();
}

bool TKivgEventItem::RunParallelScript() {
  // A frame run from inside the script's own command does not run the script again.
  if (run_ != nullptr) return true;
  if (!Scripter->IsRunning()) Scripter->Start(Id, ActivePage->Script);
  TScriptRun run(*this);
  Scripter->Update();
  return run.Event != nullptr;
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
  TTypedCatalog<TKivgEventItem> saved;
  saved.LoadFromStream(stream);
  // Only the map's own events take their saved state; the rest keep what was set up.
  for (auto& item : saved.Items) {
    auto it = std::lower_bound(Items.begin(), Items.end(), item->Id,
                               [](const auto& own, int32_t id) { return own->Id < id; });
    if (it != Items.end() && (*it)->Id == item->Id) *it = std::move(item);
  }
}

void TKivgEvent::RefreshPages() {
  for (const auto& item : Items) static_cast<TKivgEventItem&>(*item).SelectPage();
}

}  // namespace tessel
