/*
 * Runs event scripts line by line, for the field's main interpreter and for the parallel ones. An
 * update loop spends a line budget on ExecuteCommand, which lets the pending waits decide, checks
 * the message window, moves the line index on and dispatches the line through the command table. A
 * command may push or end frames, or ask its own interpreter to clear or restart, which is put off
 * until the handler has returned. The main interpreter also shows the message pool and picks the
 * scripts to start; a parallel one rewinds its bottom frame instead of ending it.
 */
#include "state/script/scripter.h"

#include "database/common_event.h"
#include "database/database.h"
#include "database/map_unit.h"
#include "database/messages.h"
#include "media/input/multi_input.h"
#include "platform/backend.h"
#include "platform/exception.h"
#include "platform/input_device.h"
#include "state/map/character.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/script/command_table.h"
#include "state/script/common_event.h"
#include "state/system.h"

namespace tessel {

TKivgScripter* GameScripter = nullptr;

namespace {

// Codes the core itself looks at before dispatch.
enum TCoreCode : int32_t {
  ecShowMessage = 10110,
  ecMessageOptions = 10120,
  ecFace = 10130,
  ecChoices = 10140,
  ecNumberInput = 10150,
  ecBattle = 10710,
  ecShop = 10720,
  ecInn = 10730,
  ecNameEntry = 10740,
  ecTeleport = 10810,
  ecTeleportByVariables = 10830,
  ecEraseScreen = 11010,
  ecShowScreen = 11020,
  ecShowPicture = 11110,
  ecMovePicture = 11120,
  ecErasePicture = 11130,
  ecMovie = 11560,
  ecSaveScreen = 11910,
  ecOpenMenu = 11950,
  ecGameOver = 12420,
  ecReturnToTitle = 12510,
};

// Lines that open or change a message may run while the window closes to reopen for them.
// The inn's offer is a message too: it must not replace a box still showing.
bool IsMessageLine(int32_t code) {
  switch (code) {
    case ecInn:
    case ecShowMessage:
    case ecMessageOptions:
    case ecFace:
    case ecChoices:
    case ecNumberInput:
      return true;
    default:
      return false;
  }
}

// Lines that change the scene or the screen under the window wait until it has closed.
bool WaitsForClosedWindow(int32_t code) {
  switch (code) {
    case ecBattle:
    case ecShop:
    case ecNameEntry:
    case ecTeleport:
    case ecTeleportByVariables:
    case ecEraseScreen:
    case ecShowScreen:
    case ecShowPicture:
    case ecMovePicture:
    case ecErasePicture:
    case ecMovie:
    case ecSaveScreen:
    case ecOpenMenu:
    case ecGameOver:
    case ecReturnToTitle:
      return true;
    default:
      return false;
  }
}

// Result bytes the core reads.
constexpr uint8_t kBattleEscaped = 1;
constexpr uint8_t kInnStay = 0;
// Key-input timing counts commands, six to a tenth of a second.
constexpr int32_t kTimingStepsPerTenth = 6;
// Lines the message window holds in one box.
constexpr int32_t kMessageLines = 4;
// The closing step at which a closing window may take the pool's next box.
constexpr int32_t kPoolCloseStep = 1;

// The map event `id`, or nullptr when the map has none.
TKivgEventItem* FindEvent(int32_t id) {
  return GameMap != nullptr ? GameMap->Events.Find(id) : nullptr;
}

// An event that does not exist counts as erased.
bool EventActive(int32_t id) {
  const TKivgEventItem* event = FindEvent(id);
  return event != nullptr && event->Active != 0;
}

void ClearFace() {
  if (GameSystem == nullptr) return;
  GameSystem->FaceName.clear();
  GameSystem->LoadFace();
}

bool Pressed(uint32_t word, int32_t input) {
  return (word & InputBit(input)) != 0;
}

// Reads GameScripter at each call, so the answer is false while no main interpreter exists.
bool MainScriptRunningAnswer() {
  return GameScripter != nullptr && GameScripter->IsRunning();
}

}  // namespace

// --- TKivgBaseScripter

TKivgBaseScripter::TKivgBaseScripter() {
  // The wait fields have no initializers and get their first values here. The private counters do
  // have them, so Executing is already false and the clear is not put off.
  Clear();
}

TKivgBaseScripter::~TKivgBaseScripter() = default;

const TFieldTable<TKivgBaseScripter>& TKivgBaseScripter::Table() {
  using S = TKivgBaseScripter;
  static const TFieldTable<S> table{
      FNested(1, "Frames", &S::Frames),
      FByte(4, "WaitingForMessage", &S::WaitingForMessage, uint8_t{0}),
      FByte(11, "EscapeEndsEvent", &S::EscapeEndsEvent, uint8_t{0}),
      FByte(13, "WaitingForRoutes", &S::WaitingForRoutes, uint8_t{0}),
      FByte(21, "WaitingForKeyInput", &S::WaitingForKeyInput, uint8_t{0}),
      // Only the low 8 bits fit here; chunk 51 keeps the whole id.
      FCustom<S>(22, "KeyInputVariable",
                 [](S& s, TCatalogVarData& v, bool loading) {
                   // A save refreshes the byte from the whole id: 300 is kept as 44 here and as
                   // 300 in chunk 51. A load fills only the private byte, which LoadFromStream
                   // then uses if the whole id is 0.
                   if (!loading) s.keyInputVariableLow_ = static_cast<uint8_t>(s.KeyInputVariable);
                   v.SetByte(s.keyInputVariableLow_, 0);
                 }),
      FByte(23, "KeyDirections", &S::KeyDirections, uint8_t{0}),
      FByte(24, "KeyDecision", &S::KeyDecision, uint8_t{0}),
      FByte(25, "KeyCancel", &S::KeyCancel, uint8_t{0}),
      FByte(26, "KeyDigits", &S::KeyDigits, uint8_t{0}),
      FByte(27, "KeyArithmetic", &S::KeyArithmetic, uint8_t{0}),
      FByte(28, "KeyShift", &S::KeyShift, uint8_t{0}),
      FInt(31, "FramesToWait", &S::FramesToWait, 0),
      FInt(32, "KeyTimingVariable", &S::KeyTimingVariable, 0),
      FByte(35, "KeyDown", &S::KeyDown, uint8_t{0}),
      FByte(36, "KeyLeft", &S::KeyLeft, uint8_t{0}),
      FByte(37, "KeyRight", &S::KeyRight, uint8_t{0}),
      FByte(38, "KeyUp", &S::KeyUp, uint8_t{0}),
      FByte(41, "KeyTiming", &S::KeyTiming, uint8_t{0}),
      FByte(42, "WaitingForKey", &S::WaitingForKey, uint8_t{0}),
      FInt(51, "KeyInputVariableId", &S::KeyInputVariable, 0),
  };
  return table;
}

void TKivgBaseScripter::Clear() {
  // There is room for one request, so the last Clear or Start made during a command replaces an
  // earlier one.
  if (Executing()) {
    // The running command still reads its frame; the clearing follows its return.
    deferred_ = TDeferred::Clear;
    return;
  }
  ResetState();
}

void TKivgBaseScripter::ResetState() {
  TRecord::Clear();
  // The counter has no table entry, so it is zeroed by hand.
  KeyTimingCounter = 0;
  keyInputVariableLow_ = 0;
}

void TKivgBaseScripter::LoadFromStream(TStream& stream) {
  Clear();
  // Frames hold line indexes into the map's event scripts: they fit only the map file
  // they were saved with.
  const TKivgCharacter* party = MapCharacter(mkParty);
  if (party == nullptr || MapUnit == nullptr || party->SavedMapStamp() != MapUnit->SaveCounter)
    return;
  TRecord::LoadFromStream(stream);
  // A save from before the whole id was kept has only the low byte.
  if (KeyInputVariable == 0) KeyInputVariable = keyInputVariableLow_;
}

TKivgScriptData& TKivgBaseScripter::CurrentFrame() const {
  // On an empty stack the index is -1, and GetAt raises the message the frame list was built with.
  return Frames.GetAt(Frames.Count() - 1);
}

TKivgCharacter* TKivgBaseScripter::GetCharacter(int32_t id, const TKivgScriptData& frame) const {
  // The party and the vehicles are returned as MapCharacter gives them; the null test at the end
  // covers map events only.
  switch (id) {
    case ciParty:
      return MapCharacter(mkParty);
    case ciBoat:
      return MapCharacter(mkBoat);
    case ciShip:
      return MapCharacter(mkShip);
    case ciAirship:
      return MapCharacter(mkAirship);
    case ciThisEvent:
      // A frame that no map event owns has EventId 0, which skips the lookup and ends in the
      // exception.
      id = frame.EventId;
      break;
    default:
      break;
  }
  TKivgEventItem* event = id != 0 ? FindEvent(id) : nullptr;
  if (event == nullptr) throw Exception(SEventMissing);
  return event;
}

void TKivgBaseScripter::Start(int32_t eventId, const TKivEventScriptList& script) {
  if (Executing()) {
    deferred_ = TDeferred::Start;
    deferredEventId_ = eventId;
    // The script is copied because the caller's list need not live until the command returns.
    deferredScript_.Assign(script);
    return;
  }
  ResetState();
  Frames.Push(script, eventId, false);
}

void TKivgBaseScripter::CallCommonEvent(int32_t commonEventId) {
  // The test runs before the push, so a refused call leaves the stack as it was.
  Frames.CheckCallDepth();
  if (DbCommonEvent == nullptr) throw Exception(SCommonEventMissing);
  // Owner 0 means that ciThisEvent raises the missing-event message inside a common event.
  Frames.Push(DbCommonEvent->Get(commonEventId).Script, 0, false);
}

void TKivgBaseScripter::CallMapEvent(int32_t eventId, int32_t pageId) {
  Frames.CheckCallDepth();
  if (MapUnit == nullptr) throw Exception(SEventMissing);
  const TKivEventItem& event = MapUnit->Events.Get(eventId);
  // The called event becomes the owner, so ciThisEvent in this frame means that event and not the
  // caller's.
  Frames.Push(event.Pages.Get(pageId).Script, eventId, false);
}

// Tests the waits in a fixed order and drops each one once it is satisfied. A false return from a
// wait that still holds leaves the later ones untouched, and as the line index has not moved, the
// same line is tried again next time.
bool TKivgBaseScripter::PassWaits() {
  TKivgSceneLink& scenes = Scenes();
  if (EscapeEndsEvent != 0) {
    // The flag goes before the result is read, so one battle is judged only once.
    EscapeEndsEvent = 0;
    if (scenes.BattleResultRef().Read() == kBattleEscaped) {
      // EndScript is virtual: a parallel script with one frame rewinds here instead of being
      // popped. Returning false keeps any further line from running in this update.
      EndScript();
      return false;
    }
  }
  if (scenes.InnPaymentPending()) {
    if (scenes.MessageWindowCreated()) return false;
    // Cleared before the gold is taken, so a later pass cannot charge for the same night again.
    scenes.ClearInnPayment();
    if (scenes.MessageResult().Read() == kInnStay) {
      if (GamePartyInfo != nullptr) GamePartyInfo->LoseGold(scenes.InnPrice());
      scenes.RestAtInn();
    }
  }
  if (WaitingForRoutes != 0) {
    if (GameMap != nullptr) {
      for (int32_t i = 0; i < GameMap->CharacterCount(); ++i) {
        const TKivgCharacter* c = GameMap->CharacterAt(i);
        // Any character on the map with an unfinished forced route holds the script, even if
        // another script set that route.
        if (c != nullptr && c->RouteForced != 0 && c->RouteDone == 0) return false;
      }
    }
    WaitingForRoutes = 0;
  }
  if (WaitingForKeyInput != 0) {
    if (scenes.MessageWindowCreated()) return false;
    // The key code decides, not the variable: an id the variables ignore must not hold the
    // script forever.
    const int32_t code = PressedKeyCode(true);
    // The variable is written on each try, so it reads 0 while no accepted key has been pressed.
    // The pages are refreshed after it because the value may have changed.
    if (GameSystem != nullptr) GameSystem->SetVariable(KeyInputVariable, code);
    if (GameMap != nullptr) GameMap->Events.RefreshPages();
    if (code == kcNone) return false;
    WaitingForKeyInput = 0;
    // A count of 100 steps is stored as 16 tenths; the remainder is dropped.
    if (KeyTiming != 0 && GameSystem != nullptr)
      GameSystem->SetVariable(KeyTimingVariable, KeyTimingCounter / kTimingStepsPerTenth);
  }
  if (WaitingForKey != 0) {
    if (scenes.MessageWindowCreated()) return false;
    // The decision key ends this wait whatever key groups are accepted; other keys count only if
    // their group is switched on.
    const bool decision = MainInput != nullptr && Pressed(MainInput->Trigger, kInputDecision);
    if (!decision && PressedKeyCode(true) == kcNone) return false;
    WaitingForKey = 0;
  }
  return true;
}

bool TKivgBaseScripter::ExecuteCommand() {
  if (!PassWaits()) return false;
  TKivgScriptData* frame = Frames.Top();
  if (frame == nullptr) return false;
  const TKivEventScriptLine* line = frame->Lines.GetLine(frame->LineIndex);
  if (line == nullptr) {
    // A damaged save or a script without its end line: the frame ends as at its end line.
    EndScript();
    return true;
  }

  TKivgSceneLink& scenes = Scenes();
  if (scenes.MessageWindowCreated()) {
    // A message line gets past an existing window only when that window is already closing and may
    // reopen. Lines in neither group run under an open window.
    if (IsMessageLine(line->Code) && !(scenes.MessageCloseStep() > 0 && scenes.MessageReopen()))
      return false;
    if (WaitsForClosedWindow(line->Code)) return false;
  }

  ++frame->LineIndex;
  // A code without a handler is passed over and still counts as a line that ran.
  if (TKivgCommandHandler handler = TKivgCommandTable::Instance().Find(line->Code)) {
    ++executing_;
    try {
      // The handler may pop this frame, so neither frame nor line may be used after it returns.
      handler({*this, *frame, *line});
    } catch (...) {
      // The count must drop before RunDeferred, which does nothing while a command is running.
      // After an exception the waiting request is still carried out before the exception goes on.
      --executing_;
      RunDeferred();
      throw;
    }
    --executing_;
    RunDeferred();
  }
  return true;
}

void TKivgBaseScripter::RunDeferred() {
  if (Executing() || deferred_ == TDeferred::None) return;
  const TDeferred deferred = deferred_;
  deferred_ = TDeferred::None;
  if (deferred == TDeferred::Start) {
    TKivEventScriptList script;
    // The swap hands the lines over without copying them and leaves deferredScript_ empty. Start
    // then takes its direct path, as no command is running any more.
    script.Lines.swap(deferredScript_.Lines);
    Start(deferredEventId_, script);
  } else {
    ResetState();
  }
}

void TKivgBaseScripter::SkipBranch(TKivgScriptData& frame, const TKivEventScriptLine& line) {
  // The last line is the script's end line; the scan stops there at the latest.
  const int32_t last = frame.Lines.Count() - 1;
  // LineIndex already stands after `line`. For a branch at index 0 with indents 0, 1, 1, 0, 0, the
  // scan goes from 1 to 3 and stops at the next line of indent 0.
  while (frame.LineIndex < last) {
    const TKivEventScriptLine* next = frame.Lines.GetLine(frame.LineIndex);
    if (next == nullptr || next->Indent == line.Indent) return;
    ++frame.LineIndex;
  }
}

void TKivgBaseScripter::EndScript() {
  TKivgScriptData* top = Frames.Top();
  if (top == nullptr) return;
  // Only the bottom frame releases its map event. When a called script ends, its caller below is
  // still running, so the event stays marked as running and the face is kept.
  if (Frames.Count() == 1 && top->EventId != 0) {
    if (TKivgEventItem* event = FindEvent(top->EventId)) {
      event->UpdateSpriteDirection();
      event->ScriptRunning = 0;
    }
    ClearFace();
  }
  Frames.Pop();
  // These waits belong to the interpreter and not to a frame, so the end of a called script drops
  // them for its caller too. The accepted key groups stay as they are.
  WaitingForMessage = 0;
  WaitingForRoutes = 0;
  WaitingForKeyInput = 0;
  WaitingForKey = 0;
  KeyTiming = 0;
  KeyTimingCounter = 0;
  FramesToWait = 0;
}

int32_t TKivgBaseScripter::PressedKeyCode(bool newlyPressed) const {
  if (MainInput == nullptr) return kcNone;
  const uint32_t word = newlyPressed ? MainInput->Trigger : MainInput->Press;
  int32_t code = kcNone;
  // A group with no key pressed leaves the earlier code alone. With decision and shift both
  // accepted and pressed, 5 is taken first and then replaced by 7.
  auto take = [&code](bool accepted, int32_t found) {
    if (accepted && found != kcNone) code = found;
  };

  int32_t direction = kcNone;
  if (!newlyPressed) {
    // Halving turns the directions 2, 4, 6 and 8 into the codes 1 to 4 for down, left, right and
    // up.
    direction = MainInput->Direction / 2;
  } else if (Pressed(word, kInputUp)) {
    direction = kcUp;
  } else if (Pressed(word, kInputRight)) {
    direction = kcRight;
  } else if (Pressed(word, kInputLeft)) {
    direction = kcLeft;
  } else if (Pressed(word, kInputDown)) {
    direction = kcDown;
  }
  take(KeyDirections != 0, direction);
  take(KeyDecision != 0, Pressed(word, kInputDecision) ? kcDecision : kcNone);
  take(KeyCancel != 0, Pressed(word, kInputCancel) ? kcCancel : kcNone);

  int32_t digit = kcNone;
  // The highest digit wins: 3 and 7 pressed together give 17.
  for (int32_t d = 9; d >= 0 && digit == kcNone; --d)
    if (Pressed(word, kInputDigit0 + d)) digit = kcDigit0 + d;
  take(KeyDigits != 0, digit);

  struct TArithmetic {
    int32_t Input;
    int32_t Code;
  };
  static constexpr TArithmetic kArithmetic[] = {{kInputDecimal, kcDecimal},
                                                {kInputDivide, kcDivide},
                                                {kInputMultiply, kcMultiply},
                                                {kInputMinus, kcMinus},
                                                {kInputPlus, kcPlus}};
  int32_t arithmetic = kcNone;
  // The first match in table order wins, so decimal goes before plus when both are pressed.
  for (const TArithmetic& a : kArithmetic) {
    if (Pressed(word, a.Input)) {
      arithmetic = a.Code;
      break;
    }
  }
  take(KeyArithmetic != 0, arithmetic);
  take(KeyShift != 0, Pressed(word, kInputShift) ? kcShift : kcNone);

  // The single-direction groups come last and override all the others; among them up wins, so down
  // and up together give 4.
  take(KeyDown != 0, Pressed(word, kInputDown) ? kcDown : kcNone);
  take(KeyLeft != 0, Pressed(word, kInputLeft) ? kcLeft : kcNone);
  take(KeyRight != 0, Pressed(word, kInputRight) ? kcRight : kcNone);
  take(KeyUp != 0, Pressed(word, kInputUp) ? kcUp : kcNone);
  return code;
}

// --- TKivgScripter

TKivgScripter::TKivgScripter() {
  // Only the first instance registers itself; a later one leaves the pointer and the query alone.
  if (GameScripter == nullptr) {
    GameScripter = this;
    SetMainScriptRunningQuery(&MainScriptRunningAnswer);
  }
}

TKivgScripter::~TKivgScripter() {
  // Another instance can be destroyed without unhooking the registered one. The query is removed
  // along with the pointer.
  if (GameScripter == this) {
    GameScripter = nullptr;
    SetMainScriptRunningQuery(nullptr);
  }
}

bool TKivgScripter::Halted() {
  // A window that has begun to close does not halt the script, which gives ExecuteCommand the
  // chance to let a message line reopen it.
  if (Scenes().MessageWindowCreated() && Scenes().MessageCloseStep() <= 0) return true;
  if (GameParty != nullptr && (GameParty->Boarding != 0 || GameParty->Leaving != 0)) return true;
  return GameAirship != nullptr && (GameAirship->Climb > 0 || GameAirship->Descend > 0);
}

void TKivgScripter::Update() {
  TKivgSceneLink& scenes = Scenes();
  if (!scenes.EnemiesMayAct()) return;
  for (int32_t budget = kScriptLineBudget;;) {
    // A wait of 3 set by a command drops to 2 in the same update, so the next line runs three
    // updates later.
    if (FramesToWait > 0) {
      --FramesToWait;
      return;
    }
    // Each update with the key held ends one frame, so a script with calls on its stack takes
    // several. The key is not looked at during a timed wait, which returns earlier.
    if (scenes.TestPlayMode() && Backend().Input().KeyDown(TKey::F10)) {
      if (IsRunning()) {
        scenes.MessageStartClose();
        if (GameParty != nullptr) GameParty->CancelMoveRoute();
        EndScript();
      }
      return;
    }
    // Queued messages go first: while the pool holds lines, no script starts or continues.
    if (scenes.PoolCount() > 0) {
      ShowPool();
      return;
    }
    if (!IsRunning()) {
      // A script started here can run its first lines in this same update, unless Halted holds it.
      StartScripts();
      if (!IsRunning()) return;
    }
    if (Halted()) return;
    if (KeyTiming != 0) ++KeyTimingCounter;
    if (!ExecuteCommand()) return;
    // After a command has changed the scene, the remaining lines must wait until the field is
    // back.
    if (GameSystem != nullptr && GameSystem->SceneCode != scnField) return;
    if (--budget == 0) return;
  }
}

void TKivgScripter::ShowPool() {
  TKivgSceneLink& scenes = Scenes();
  if (scenes.MessageWindowCreated() && scenes.MessageCloseStep() != kPoolCloseStep) return;
  if (GameSystem != nullptr) GameSystem->MessageFromScript = 0;  // pool messages show no face
  scenes.BeginFieldMessage();
  // Each call fills one box. A pool of A, B, an empty line and C shows A and B; the empty line is
  // used up and C waits for the next box.
  while (scenes.PoolCount() > 0 && scenes.MessageLineCount() < kMessageLines) {
    const std::string line = scenes.TakePoolLine();
    if (!line.empty())
      scenes.MessageAddLine(line);
    else if (scenes.MessageLineCount() > 0)
      break;  // an empty line ends the box; before any text it is dropped
  }
  // If the pool gave only empty lines there is nothing to show, so the window is closed and no
  // message wait is set.
  if (scenes.MessageLineCount() == 0)
    scenes.MessageStartClose();
  else
    WaitingForMessage = 1;
}

void TKivgScripter::StartScripts() {
  if (GameCommonEvents != nullptr) {
    if (const TKivgCommonEventItem* common = GameCommonEvents->FirstAutostartReady()) {
      if (const TKivCommonEventItem* record = common->DatabaseEvent()) {
        // If a map event starts in the same call, its frame lands on top, so it runs first and the
        // common event follows.
        Frames.Push(record->Script, 0, false);
        ClearFace();
      }
    }
  }
  if (GameMap == nullptr) return;
  for (int32_t i = 0; i < GameMap->Events.Count(); ++i) {
    TKivgEventItem* event = GameMap->Events.ItemAt(i);
    if (event->StartRequested == 0) continue;
    // The request is used up even when the event is erased or has no active page, so it is not
    // tried again on the next call.
    event->StartRequested = 0;
    if (event->Active == 0 || event->ActivePage == nullptr) continue;
    Frames.Push(event->ActivePage->Script, event->Id, event->StartedByDecisionKey != 0);
    ClearFace();
    // One map event starts per call; the others keep their requests until the stack is empty
    // again.
    return;
  }
}

// --- TKivgRegularScripter

void TKivgRegularScripter::Update() {
  for (int32_t step = 0; step < kScriptLineBudget; ++step) {
    if (!IsRunning()) return;
    if (FramesToWait > 0) {
      --FramesToWait;
      return;
    }
    if (WaitingForMessage != 0) {
      // Only a parallel script that is itself waiting for a message is held here; others go on
      // while a window is open.
      if (Scenes().MessageWindowCreated()) return;
      WaitingForMessage = 0;
    }
    if (KeyTiming != 0) ++KeyTimingCounter;
    // A command may have emptied this interpreter's stack, so IsRunning is tested before Top is
    // used below.
    if (!ExecuteCommand() || !IsRunning()) return;
    const TKivgScriptData* top = Frames.Top();
    // A line may erase the event that owns the script; nothing more of it runs in this update.
    if (top->EventId != 0 && !EventActive(top->EventId)) return;
    if (GameSystem != nullptr && GameSystem->SceneCode != scnField) return;
    // EndScript sets the bottom frame back to index 0, which marks the end of a pass. Without this
    // return a short script would repeat until the line budget ran out.
    if (Frames.Count() == 1 && top->LineIndex == 0) return;  // one pass a frame
  }
}

void TKivgRegularScripter::EndScript() {
  // With two or more frames a called script is ending, and it is popped as usual. The rewind below
  // changes the line index only and leaves the wait states alone.
  if (Frames.Count() >= 2) {
    TKivgBaseScripter::EndScript();
    return;
  }
  // A parallel script starts again from its first line; nothing is popped.
  if (TKivgScriptData* bottom = Frames.Top()) bottom->LineIndex = 0;
}

}  // namespace tessel
