/*
 * Runs a battle frame by frame. Update starts the battle when needed, advances the picture,
 * windows and events in UpdateFrame, then takes one step of BattleState in UpdateState. Waits,
 * messages and battle events run further frames through RunFrame from inside such a step, so
 * UpdateFrame may be entered while another method is half done. EndBattle can therefore be reached
 * at any depth and leaves by EKivBattleEnd, which Update catches. Heroes with a full gauge line up
 * in ReadyQueue by party slot, and battlers whose action is settled go into ActionQueue.
 */
#include "scenes/battle/battle_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/battle_settings.h"
#include "database/database.h"
#include "database/resource_lookup.h"
#include "database/terrain.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/backend.h"
#include "platform/random.h"
#include "scenes/battle/battle_windows.h"
#include "scenes/battle/command_window2.h"
#include "scenes/debug_scene.h"
#include "scenes/main_form.h"
#include "scenes/windows/item_window.h"
#include "scenes/windows/message_window.h"
#include "scenes/windows/skill_window.h"
#include "scenes/windows/window.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/battle/hero_battle_view.h"
#include "state/panorama.h"
#include "state/party_info.h"
#include "state/screen.h"
#include "state/script/battle_scripter.h"
#include "state/system.h"

namespace tessel {

TKivBattleScene* BattleScene = nullptr;

namespace {

// Battle layouts of the battle settings: enemies listed in a window and no party command;
// the two layouts with the party command and the target arrow.
constexpr int32_t kLayoutList = 0;
constexpr int32_t kLastLayout = 2;

// Rows of the party command window.
constexpr int32_t kRowFight = 0;
constexpr int32_t kRowAuto = 1;
constexpr int32_t kRowEscape = 2;

// The escape chance: 150 less the enemies' agility relative to the party's, in percent.
constexpr int32_t kEscapeBase = 150;
constexpr int32_t kPercent = 100;
constexpr int32_t kEscapeFailureBonus = 10;

// Timed waits of the battle's messages: least and most frames.
constexpr int32_t kStartMessageMin = 10, kStartMessageMax = 80;
constexpr int32_t kFirstStrikeMin = 30, kFirstStrikeMax = 70;
constexpr int32_t kEscapeWaitMin = 10, kEscapeWaitMax = 30;

// Lines of the message box and of the debug loop's lag rule.
constexpr int32_t kHalf = 2;

// The terrain's backdrop kind that shows the two frame layers.
constexpr int32_t kFrameBackdrop = 1;

// Values outside the known layouts are pulled in, so 7 acts as 2; without settings the list layout
// is used.
int32_t Layout() {
  return DbBattle ? std::clamp(DbBattle->BattleLayout, kLayoutList, kLastLayout) : kLayoutList;
}

// Takes a mask of bits and is true while one of them is held; Triggered takes an input number and
// makes the bit itself. Mixing the two up still compiles.
bool Pressed(uint32_t bits) {
  return MainInput && (MainInput->Press & bits) != 0;
}

bool Triggered(int32_t input) {
  return MainInput && (MainInput->Trigger & InputBit(input)) != 0;
}

void PlaySystemSound(TKivgSoundRole role) {
  if (GameSystem) GameSystem->PlaySound(GameSystem->GetSound(role));
}

// Gives 0 without a party. The loops that call GamePartyInfo->MemberAt with no test of their own
// rely on this.
int32_t PartySize() {
  return GamePartyInfo ? GamePartyInfo->MemberCount : 0;
}

bool HeroAnimationPlays() {
  return GameHeroes && GameHeroes->AnimationRunning;
}

bool EnemyAnimationPlays() {
  return GameEnemies && GameEnemies->AnimationRunning;
}

bool BattleEventRuns() {
  return GameBattleScripter && GameBattleScripter->IsRunning();
}

bool MessageWindowOpen() {
  return MessageWindow && MessageWindow->IsCreated();
}

// The battle interpreter waits out a timed wait or a key.
bool InterpreterWaits() {
  return GameBattleScripter &&
         (GameBattleScripter->IsWaiting() || GameBattleScripter->WaitingForKey != 0);
}

}  // namespace

// --- Lifecycle

TKivBattleScene::TKivBattleScene()
    : StatusWindow(std::make_unique<TKivBattleStatusWindow>()),
      PartyCommandWindow(std::make_unique<TKivWindow>()),
      CommandWindow(std::make_unique<TKivCommandWindow2>()),
      BattleSkillWindow(std::make_unique<TKivSkillWindow>()),
      BattleItemWindow(std::make_unique<TKivItemWindow>()),
      TargetWindow(std::make_unique<TKivBattleStatusWindow>()),
      MonsterWindow(std::make_unique<TKivBattleMonsterWindow>()),
      MessageBox(std::make_unique<TKivBattleMessageWindow>()),
      BackdropLayer1(std::make_unique<TKivgPanorama>()),
      BackdropLayer2(std::make_unique<TKivgPanorama>()) {
  StatusWindow->CustomCursor = true;
  // The first scene built claims the global pointer; another one built while it is set leaves it
  // alone, and the destructor clears it only for its owner.
  if (!BattleScene) BattleScene = this;
  Reset();
}

TKivBattleScene::~TKivBattleScene() {
  if (BattleScene == this) BattleScene = nullptr;
}

// Called by the constructor, by Start and by EndBattle. The body leaves TroopId, TerrainId,
// Formation and EventBattle alone: Start reads the first three right after it, and EndBattle still
// needs the last.
void TKivBattleScene::Reset() {
  TKivScene::Reset();
  // -1 marks an empty entry; 0 cannot, because it is the first party slot.
  ReadyQueue.fill(-1);
  if (DbBattle && Layout() == kLayoutList) DbBattle->TranslucentWindows = 0;
  BattleStarted = 0;
  // Written directly, since SetState refuses to leave bsEscaping and the next battle would
  // otherwise begin as an escape.
  BattleState = bsPartyCommand;
  BackdropSheet.FreePixels();
  for (TKivWindow* window :
       {static_cast<TKivWindow*>(StatusWindow.get()), PartyCommandWindow.get(),
        static_cast<TKivWindow*>(CommandWindow.get()),
        static_cast<TKivWindow*>(BattleSkillWindow.get()),
        static_cast<TKivWindow*>(BattleItemWindow.get()),
        static_cast<TKivWindow*>(TargetWindow.get()), static_cast<TKivWindow*>(MonsterWindow.get()),
        static_cast<TKivWindow*>(MessageBox.get())})
    window->Close();
  StatusWindow->CancelPending = false;
  ActiveHeroIndex = 0;
  ActiveHero = nullptr;
  LastItemTopRow = 0;
  LastItemIndex = 0;
  EscapeChance = 0;
  // The queue holds plain pointers to battlers, so it is emptied before GameEnemies->Clear() below
  // takes the enemies away.
  ActionQueue.clear();
  EndPhase = bpRunning;
  EndCountdown = 0;
  DefeatPending = 0;
  VictoryPending = 0;
  EnemyTargeting = 0;
  PartyAutoBattle = 0;
  LastTargetKind = 0;
  LastTargetIndex = -1;
  LastCommandHeroId = 0;
  EnemiesMayAct = 1;
  CancelHeld = 0;
  ReflectCaster = nullptr;
  ReflectArmed = 0;
  if (GameHeroes) GameHeroes->ClearBattleAnimation();
  if (GameEnemies) GameEnemies->Clear();
  if (GameBattleScripter) GameBattleScripter->Clear();
  BackdropLayer1->Clear();
  BackdropLayer2->Clear();
  BackdropLayer1->PanoramaShown = 0;
  BackdropLayer2->PanoramaShown = 0;
}

// --- The frame

void TKivBattleScene::Update() {
  try {
    // EndBattle clears this flag through Reset, so an Update after a finished battle sets up a new
    // one.
    if (!BattleStarted) Start();
    UpdateFrame();
    UpdateState();
  } catch (const EKivBattleEnd&) {
    // The normal way out of a battle's nested loops.
  }
}

void TKivBattleScene::Start() {
  Reset();
  // Has to come after Reset, which zeroes the flag.
  BattleStarted = 1;
  LoadBackdrop();
  // In these formations a first strike asked for by the caller is dropped, and with it the sure
  // escape it gives in TryEscape.
  if (Formation == fmBackAttack || Formation == fmPincer) FirstStrike = 0;

  if (GameEnemies) GameEnemies->SetupTroop(TroopId);
  if (GameHeroes) GameHeroes->PlaceForBattle();
  if (GamePartyInfo) GamePartyInfo->ResetTurnCount();
  if (GameHeroes) GameHeroes->ResetTurnCounters();
  if (GameEnemies) GameEnemies->ResetTurnCounters();
  if (GameScreen) GameScreen->Flash(0, 0, 0, 0, 0, 0);

  // Halves go to the even neighbour, as the rounding of the rules does everywhere.
  const double enemies = GameEnemies ? GameEnemies->AverageAgility() : 1;
  // At least 1, because the next line divides by it.
  const double party = GamePartyInfo ? std::max(1, GamePartyInfo->AverageAgility()) : 1;
  // Enemies at 30 against a party at 40 give 75, so the chance is 150 - 75 = 75. Enemies at 60
  // give 150 and a chance of 0; enemies at 10 give 25, and 125 is cut to 100.
  const double relative = std::nearbyint(kPercent * enemies / party);
  EscapeChance =
      static_cast<int32_t>(std::clamp(kEscapeBase - relative, 0.0, static_cast<double>(kPercent)));

  if (GameSystem) TransitionIn(GameSystem->GetBattleStartShowTransition());

  if (DbVocabulary && !DbVocabulary->BattleStartMessage.empty())
    ShowBoxMessage(DbVocabulary->BattleStartMessage, kStartMessageMin, kStartMessageMax);
  // The two favourable formations show the message even when FirstStrike is not set; the normal
  // one needs the flag.
  const bool firstStrikeShown = Formation == fmInitiative || Formation == fmSurround ||
                                (FirstStrike && Formation == fmNormal);
  if (firstStrikeShown) {
    ShowBoxMessage(DbVocabulary ? DbVocabulary->FirstStrikeMessage : std::string(), kFirstStrikeMin,
                   kFirstStrikeMax);
  } else if (Formation > fmNormal) {
    // The other special formations get the same pause without a text.
    WaitFrames(kFirstStrikeMin, kFirstStrikeMax);
  }

  if (GameHeroes) GameHeroes->UpdateFacing();
  if (GameEnemies) GameEnemies->UpdateFacing();
  BeginPartyCommand();
}

void TKivBattleScene::UpdateState() {
  switch (BattleState) {
    case bsPartyCommand:
      UpdatePartyCommand();
      break;
    case bsGauges:
      UpdateGauges();
      break;
    case bsHeroCommand:
      ExecuteNextAction();
      break;
    case bsEscaping:
      CompleteEscape();
      break;
    // A state without a case of its own takes no step here; its frames still run through
    // UpdateFrame.
    default:
      break;
  }
}

void TKivBattleScene::UpdatePartyCommand() {
  if (Triggered(kInputDecision)) {
    switch (PartyCommandWindow->Index) {
      case kRowFight:
      case kRowAuto:
        PlaySystemSound(srDecision);
        if (PartyCommandWindow->Index == kRowFight)
          SetManualBattle();
        else
          SetAutoBattle();
        // No hero is being commanded while the gauges run.
        ActiveHeroIndex = -1;
        SlideToGauges();
        EnterGaugeState();
        break;
      case kRowEscape:
        if (CanPartyEscape()) {
          PlaySystemSound(srDecision);
          BeginEscape();
        } else {
          PlaySystemSound(srBuzzer);
        }
        break;
      default:
        break;
    }
  } else if (Layout() == kLayoutList) {
    // The list layout has no party command to choose from, so a frame without the decision key
    // goes straight on to the gauges.
    ActiveHeroIndex = -1;
    SlideToGauges();
    EnterGaugeState();
  }
}

void TKivBattleScene::UpdateGauges() {
  // In the list layout there is no party command to go back to, so a pending cancel is left alone.
  if (StatusWindow->CancelPending && Layout() > kLayoutList) {
    PlaySystemSound(srCancel);
    // The row is drawn again because its colour can be out of date: once a turn has been counted,
    // CanPartyEscape turns false and the word must look disabled.
    PartyCommandWindow->DrawText(
        TKivWindow::kBorder,
        PartyCommandWindow->LineTop + kRowEscape * PartyCommandWindow->LineHeight,
        DbVocabulary ? DbVocabulary->EscapeCommand : std::string(),
        CanPartyEscape() ? TKivWindow::kNormalColor : TKivWindow::kDisabledColor, false);
    StatusWindow->SetCursorVisible(false);
    if (Layout() == kLastLayout) CommandWindow->Close();
    SlideToPartyCommand();
    PartyCommandWindow->SetActive(true);
    BattleState = bsPartyCommand;
    StatusWindow->CancelPending = false;
    // No action is carried out in the frame that goes back to the party command.
    return;
  }
  ExecuteNextAction();
}

// Both Update and the nested RunFrame come through here, so nothing in it may assume that the
// current state step has finished.
void TKivBattleScene::UpdateFrame() {
  if (GameScreen) GameScreen->Update();
  if (GameHeroes) GameHeroes->UpdateBattle();
  if (GameEnemies) GameEnemies->UpdateBattle();

  // While a lost battle counts down to its defeat, the windows, messages, battle events and
  // backdrop stand still, but the timers and the debug key run; a won one does nothing else.
  bool countingDown = false;
  if (EndPhase == bpRunning) {
    // While an end is pending, CheckBattleEnd is not called from here, as it would set
    // EndCountdown back to full. A count of 3 goes 2, 1, 0 and the battle ends on the third frame.
    if (DefeatPending) {
      countingDown = true;
      if (--EndCountdown < 1) Defeat();
      ++StatusWindow->FrameCounter;
    } else if (VictoryPending) {
      if (--EndCountdown < 1) Victory();
      return;
    } else {
      CheckBattleEnd();
      // CancelHeld stops the windows while WaitFrames waits for the cancel key to be let go, so
      // the same press does not also cancel something in them.
      if (!InterpreterWaits() && !MessageWindowOpen() && !CancelHeld) {
        MonsterWindow->Rebuild();
        MonsterWindow->Update();
        CommandWindow->Update();
        StatusWindow->Update();
        PartyCommandWindow->Update();
        BattleSkillWindow->Update();
        BattleItemWindow->Update();
        TargetWindow->Update();
      }
    }
  }
  if (!countingDown) {
    // The block above is skipped once the phase has left bpRunning, so the status window needs its
    // own update during the victory messages.
    if (EndPhase == bpVictory) StatusWindow->Update();
    if (!GameBattleScripter || !GameBattleScripter->IsWaiting()) {
      MessageBox->Update();
      if (MessageWindow) MessageWindow->Update();
    }
    // Events move on only between animations, so a page does not change battlers in the middle of
    // one.
    if (EventCheckPending && !HeroAnimationPlays() && !EnemyAnimationPlays() && GameBattleScripter)
      GameBattleScripter->Update();
    BackdropLayer1->Update();
    BackdropLayer2->Update();
  }
  UpdateBattleTimers();
  RunDebugLoop();
}

void TKivBattleScene::UpdateBattleTimers() {
  if (!GamePartyInfo) return;
  TKivgPartyInfo& party = *GamePartyInfo;
  // The flags are read first: a timer that runs out stops and drops its in-battle flag.
  const bool timer1 = party.Timer1InBattle != 0;
  const bool timer2 = party.Timer2InBattle != 0;
  if (!timer1 && !timer2) return;
  party.UpdateTimers();
  // Only a timer that was already flagged before the update can end the battle; one that merely
  // stands at 0 without the flag does not.
  if ((timer1 && party.Timer1Seconds() == 0) || (timer2 && party.Timer2Seconds() == 0))
    EndBattle(brAbort);
}

void TKivBattleScene::RunDebugLoop() {
  if (!FormKivGameMain || !FormKivGameMain->TestPlayMode || !DebugScene || !GameSystem || !MainDraw)
    return;
  if (!Backend().Input().KeyDown(TKey::F9)) return;
  GameSystem->SceneCode = scnDebug;
  // The battle stands still in here, as UpdateFrame is not called again until the debug scene
  // changes the scene code.
  for (;;) {
    if (MainInput) MainInput->Update();
    DebugScene->Update();
    if (GameSystem->SceneCode != scnDebug) break;
    // Drawing is left out when the loop has fallen behind by half the allowed lag: with a limit of
    // 10, it draws at 4 frames behind and not at 5.
    if (MainDraw->FramesBehind() < MainDraw->GetMaxLag() / kHalf) {
      DebugScene->Draw();
      MainDraw->Present();
    }
    MainDraw->WaitFrame();
  }
}

// Blocks for up to maxFrames frames, and longer while the cancel key stays down. The battle may
// end inside, in which case the exception passes through and the caller's next lines are not run.
void TKivBattleScene::WaitFrames(int32_t minFrames, int32_t maxFrames) {
  CancelHeld = 0;
  if (MainDraw) MainDraw->ResetTiming();
  const uint32_t hurry = InputBit(kInputDecision) | InputBit(kInputShift);
  for (int32_t frame = 0; frame < maxFrames; ++frame) {
    RunFrame();
    // A key that has been held since before the wait counts too. With 10 and 80 the earliest exit
    // is after the eleventh frame, at index 10.
    if (frame >= minFrames && Pressed(hurry)) break;
  }
  while (Pressed(InputBit(kInputCancel))) {
    CancelHeld = 1;
    RunFrame();
  }
  CancelHeld = 0;
  // Flushed so that the key that cut the wait short is not taken as a choice by the next window.
  if (MainInput) MainInput->Flush();
}

// Leaves out UpdateState on purpose of the nesting: the step that called it is still running and
// must not be started again. Input is read first so the frame sees fresh keys.
void TKivBattleScene::RunFrame() {
  if (MainInput) MainInput->Update();
  UpdateFrame();
  WaitFrame();
}

// If EndBattle is reached during the wait, the Close below is skipped, but Reset has then closed
// the box already.
void TKivBattleScene::ShowBoxMessage(const std::string& text, int32_t minFrames,
                                     int32_t maxFrames) {
  MessageBox->OpenLines();
  MessageBox->SetLine(0, text);
  WaitFrames(minFrames, maxFrames);
  MessageBox->Close();
}

// --- Battle events and the end test

void TKivBattleScene::RunBattleEvents(TKivgUnitItem* sender, int32_t mode) {
  // The check after an action is put off while a message or a wait is still in progress; the other
  // modes go ahead.
  if (mode == bmAfterAction &&
      (MessageBox->IsCreated() || InterpreterWaits() || MessageWindowOpen()))
    return;
  CheckBattleEnd();
  for (;;) {
    while (BattleEventRuns()) {
      RunFrame();
    }
    // An event may itself have asked for the game over; the battle is then left at once, without
    // EndBattle and its result.
    if (GameSystem && GameSystem->SceneCode == scnGameOver) throw EKivBattleEnd();
    CheckBattleEnd();
    // A triggered page sends the loop round again to play it, until no page answers. The end test
    // before it lets a page that felled the last enemy start the countdown first.
    if (!GameBattleScripter || !GameBattleScripter->PageTriggered(TroopId, mode, sender)) return;
  }
}

void TKivBattleScene::CheckBattleEnd() {
  if (!GamePartyInfo) return;
  TKivgPartyInfo& party = *GamePartyInfo;
  bool anyMember = false, allDisabled = true;
  for (int32_t slot = 0; slot < party.MemberCount; ++slot) {
    const TKivgPlayerItem* hero = party.MemberAt(slot);
    if (!hero) continue;
    anyMember = true;
    if (!hero->IsDisabled()) allDisabled = false;
  }
  // Without this, a party with no members would keep allDisabled true and count as defeated.
  // EndBattle throws, so the lines below are not reached.
  if (!anyMember) EndBattle(brEscape);
  // Defeat is tested before victory: when both sides are down, the battle is lost.
  DefeatPending = allDisabled ? 1 : 0;
  if (DefeatPending) {
    EndCountdown = kEndCountdownFrames;
    return;
  }
  // The choice binds last, so a missing troop counts as beaten just like one with nobody alive.
  VictoryPending = !GameEnemies || GameEnemies->AliveCount() == 0 ? 1 : 0;
  if (VictoryPending) {
    EndCountdown = kEndCountdownFrames;
    MonsterWindow->OpenForLayout();
  }
}

// --- Escape

bool TKivBattleScene::CanPartyEscape() const {
  const int32_t turns = GamePartyInfo ? GamePartyInfo->TurnCount : 0;
  // The whole party can flee only before the first action is queued, since queueing counts a turn,
  // and only with the upper hand.
  return EscapeEnabled && turns == 0 &&
         (FirstStrike || Formation == fmInitiative || Formation == fmSurround);
}

bool TKivBattleScene::TryEscape() {
  // A first strike makes the escape certain whatever the roll. Otherwise a chance of 75 becomes 85
  // and then 95 after two failures.
  if (Random(kPercent) < EscapeChance || FirstStrike) {
    for (int32_t slot = 0; slot < PartySize(); ++slot)
      if (TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot)) hero->Action->Kind = akNone;
    BeginEscape();
    return true;
  }
  ShowBoxMessage(DbVocabulary ? DbVocabulary->EscapeFailedMessage : std::string(), kEscapeWaitMin,
                 kEscapeWaitMax);
  // The chance keeps growing past 100; a roll below it then always succeeds.
  EscapeChance += kEscapeFailureBonus;
  return false;
}

// Only sets the state and the poses; the battle itself ends when UpdateState next calls
// CompleteEscape.
void TKivBattleScene::BeginEscape() {
  PlaySystemSound(srEscape);
  SetState(bsEscaping);
  for (int32_t slot = 0; slot < PartySize(); ++slot) {
    TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (hero && !hero->IsDisabled()) hero->Pose = hpRunAway;
  }
}

void TKivBattleScene::CompleteEscape() {
  // Needed here too, because an escape from the party command does not go through TryEscape.
  for (int32_t slot = 0; slot < PartySize(); ++slot)
    if (TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot)) hero->Action->Kind = akNone;
  PlaySystemSound(srEscape);
  WaitFrames(kEscapeWaitMin, kEscapeWaitMax);
  EndBattle(brEscape);
}

// --- Queues and state

int32_t TKivBattleScene::GetReadyEntry(int32_t index) const {
  // An index out of range reads like an empty entry, so callers need no check of their own.
  if (index < 0 || index >= kReadyQueueSize) return -1;
  return ReadyQueue[static_cast<size_t>(index)];
}

void TKivBattleScene::SetReadyEntry(int32_t index, int32_t value) {
  if (index < 0 || index >= kReadyQueueSize) return;
  ReadyQueue[static_cast<size_t>(index)] = value;
}

void TKivBattleScene::SetState(uint8_t state) {
  // An escape, once begun, cannot be called off by a later request such as the bsGauges of
  // ReopenPartyStatus; Reset ends it by writing the field directly.
  if (BattleState != bsEscaping) BattleState = state;
}

void TKivBattleScene::QueueHeroAction(int32_t slot) {
  TKivgPlayerItem* hero = GamePartyInfo ? GamePartyInfo->MemberAt(slot) : nullptr;
  if (!hero) return;
  // The turn is counted even if the action turns out below not to be ready for the queue.
  GamePartyInfo->IncTurnCount();
  hero->NextTurn();
  const TKivgUnitActItem& action = *hero->Action;
  const bool basicActs = action.Basic == baAttack || action.Basic == baDefend ||
                         action.Basic == baEscape || action.Basic == baNothing ||
                         action.Basic == baChangeRow;
  // An action without a target is accepted only if it is one of the basic ones above or is still
  // to be decided, which happens on the next line.
  if (action.Target != atNone || basicActs || action.Kind == akDecideLater) {
    if (action.Kind == akDecideLater) hero->ChooseAction();
    ActionQueue.push_back(hero);
    CommandWindow->SetCursorVisible(false);
    const auto queued = std::find(ReadyQueue.begin(), ReadyQueue.begin() + kReadyQueueUsed, slot);
    if (queued != ReadyQueue.begin() + kReadyQueueUsed) {
      // Closes the gap and keeps the order: with 2, 0, 3 waiting, hero 0 leaves 2, 3, and the last
      // used entry becomes empty.
      std::move(queued + 1, ReadyQueue.begin() + kReadyQueueUsed, queued);
      ReadyQueue[kReadyQueueUsed - 1] = -1;
      hero->Gauge = 0;
      // A value other than 0 keeps AdvanceHeroGauges from filling the gauge again.
      hero->ActState = 1;
    }
  }
  if (GameBattleScripter) GameBattleScripter->ClearPageFlags();
}

void TKivBattleScene::QueueEnemyAction(int32_t index) {
  if (!GameEnemies || index < 0 || index >= GameEnemies->Count()) return;
  TKivgMonsterItem& enemy = GameEnemies->GetAt(index);
  if (GamePartyInfo) GamePartyInfo->IncTurnCount();
  enemy.NextTurn();
  if (enemy.Present) ActionQueue.push_back(&enemy);
  if (!ActionQueue.empty()) ActionQueue.back()->ChooseAction();
  if (GameBattleScripter) GameBattleScripter->ClearPageFlags();
}

// --- Gauges

int32_t TKivBattleScene::GaugeStep(int32_t agilitySum, int32_t agility) {
  // Wide: a sum of agilities times 100 passes 32 bits long before a stored agility does.
  const int64_t share = int64_t{agilitySum} * kPercent / (int64_t{agility} + 1);
  // The share is 0 when agility + 1 exceeds a hundred times the sum; the gauge then fills in one
  // step, and the division below is avoided.
  if (share <= 0) return kGaugeMax;
  // A sum of 100 and an agility of 49 give 10000 / 50 = 200, so a step is a 200th of the gauge; an
  // agility of 99 gives 100 and fills it twice as fast.
  return static_cast<int32_t>(std::min<int64_t>(kGaugeMax, kGaugeMax / share));
}

int32_t TKivBattleScene::GrowGauge(int32_t gauge, int32_t step) {
  const int64_t grown = int64_t{gauge} + step;
  return static_cast<int32_t>(std::clamp<int64_t>(grown, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool TKivBattleScene::GaugesMayAdvance() const {
  if (EndPhase != bpRunning || BattleEventRuns() || !GamePartyInfo) return false;
  bool anyActive = false;
  for (int32_t slot = 0; slot < PartySize(); ++slot) {
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (hero && !hero->IsDisabled()) anyActive = true;
  }
  // With no hero able to act, the gauges stay where they are.
  return anyActive;
}

int32_t TKivBattleScene::AgilitySum() {
  int64_t sum = 0;
  for (int32_t slot = 0; slot < PartySize(); ++slot) {
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (hero && hero->Present) sum += hero->GetAgility();
  }
  if (GameEnemies)
    for (int32_t i = 0; i < GameEnemies->Count(); ++i) {
      const TKivgMonsterItem& enemy = GameEnemies->GetAt(i);
      if (enemy.Present) sum += enemy.GetAgility();
    }
  // Added up in 64 bits and capped, so a very large sum does not turn negative and look like an
  // empty field to GaugeStep.
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

bool TKivBattleScene::GaugesRunNow() const {
  const bool waitMode = GameSystem && GameSystem->GaugeWaitMode != 0;
  // In wait mode time stands still while a hero's command is chosen; otherwise the gauges keep
  // running through it.
  return BattleState != bsPartyCommand && !HeroAnimationPlays() && !EnemyAnimationPlays() &&
         (!waitMode || BattleState == bsGauges);
}

void TKivBattleScene::AdvanceHeroGauges() {
  // Taken once, so all heroes in this pass are measured against the same sum.
  const int32_t sum = AgilitySum();
  for (int32_t slot = 0; slot < PartySize(); ++slot) {
    TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (!hero || !hero->CanAct()) continue;
    if (hero->ActState == 0 && GaugesRunNow())
      hero->Gauge = GrowGauge(hero->Gauge, GaugeStep(sum, hero->GetAgility()));
    // A gauge exactly at the maximum is not ready until its next step. After the cap it can pass
    // the limit again, so a hero kept out by an animation gets another try.
    if (hero->Gauge > kGaugeMax) {
      hero->Gauge = kGaugeMax;
      if (!HeroAnimationPlays()) EnterReadyQueue(slot);
    }
  }
}

// The queue is first come, first served. A hero already in it is not added twice, and a full queue
// leaves the hero out for now.
void TKivBattleScene::EnterReadyQueue(int32_t slot) {
  for (int32_t i = 0; i < kReadyQueueUsed; ++i) {
    int32_t& entry = ReadyQueue[static_cast<size_t>(i)];
    if (entry == slot) return;
    if (entry == -1) {
      entry = slot;
      return;
    }
  }
}

void TKivBattleScene::DropUnableReady() {
  // The entries are kept packed to the front, so an empty first one means an empty queue.
  if (ReadyQueue[0] == -1) return;
  for (int32_t i = 0; i < kReadyQueueUsed; ++i) {
    const int32_t slot = ReadyQueue[static_cast<size_t>(i)];
    // Empty entries hold no hero: they are passed over, not taken for one who cannot act.
    if (slot < 0) continue;
    const TKivgPlayerItem* hero = GamePartyInfo ? GamePartyInfo->MemberAt(slot) : nullptr;
    if (hero && hero->CanAct()) continue;
    std::move(ReadyQueue.begin() + i + 1, ReadyQueue.begin() + kReadyQueueUsed,
              ReadyQueue.begin() + i);
    ReadyQueue[kReadyQueueUsed - 1] = -1;
    // At most one hero is dropped per call, because the entries after it have just moved; another
    // one unable to act waits for the next call.
    return;
  }
}

void TKivBattleScene::ChooseHeroToCommand() {
  if (BattleState != bsGauges) return;
  if (Layout() == kLayoutList) {
    // The command window is already open for a hero here, so only the state has to follow.
    if (CommandWindow->Active) {
      SetState(bsHeroCommand);
    } else if (ReadyQueue[0] != -1) {
      CommandHero(ReadyQueue[0]);
    }
    return;
  }
  if (StatusWindow->Active) {
    // A hero who acts automatically goes before the player's choice; the key is read only when
    // there is none.
    int32_t slot = StatusWindow->FirstAutomaticHero();
    if (slot < 0 && Triggered(kInputDecision)) {
      const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(StatusWindow->Index);
      // The cursor can stand on a hero who is still filling up; the key then does nothing.
      if (hero && hero->Gauge >= kGaugeMax) {
        PlaySystemSound(srDecision);
        slot = StatusWindow->Index;
      }
    }
    if (slot >= 0) {
      StatusWindow->SetIndex(slot);
      StatusWindow->SetCursorVisible(false);
      CommandHero(slot);
    }
    return;
  }
  if (ReadyQueue[0] == -1) {
    StatusWindow->SetCursorVisible(false);
    return;
  }
  if (!StatusWindow->Active) {
    // The cursor starts on the hero who was ready first.
    StatusWindow->SetIndex(ReadyQueue[0]);
    StatusWindow->SetActive(true);
    PreviewCommandWindow();
  }
}

void TKivBattleScene::CommandHero(int32_t slot) {
  ActiveHeroIndex = slot;
  ActiveHero = GamePartyInfo ? GamePartyInfo->MemberAt(slot) : nullptr;
  BeginHeroCommand(slot);
}

void TKivBattleScene::ReopenPartyStatus() {
  StatusWindow->Close();
  StatusWindow->OpenForLayout();
  if (Layout() == kLayoutList) {
    SetState(bsGauges);
    StatusWindow->SetCursorVisible(false);
    CommandWindow->Close();
  } else {
    StatusWindow->X = 0;
  }
}

// --- Backdrop

void TKivBattleScene::LoadBackdrop() {
  const TKivGroundItem* terrain = TerrainId > 0 && DbGround ? DbGround->Find(TerrainId) : nullptr;
  // Other terrain kinds, and a battle without a terrain, fall through to the single image named by
  // BackdropName.
  if (terrain && terrain->BackdropType == kFrameBackdrop) {
    LoadFrameLayer(*BackdropLayer1, terrain->Layer1Name, terrain->Layer1LoopA, terrain->Layer1LoopB,
                   terrain->Layer1SpeedA, terrain->Layer1SpeedB, false);
    if (terrain->Layer2Enabled)
      LoadFrameLayer(*BackdropLayer2, terrain->Layer2Name, terrain->Layer2LoopA,
                     terrain->Layer2LoopB, terrain->Layer2SpeedA, terrain->Layer2SpeedB, true);
    return;
  }
  BackdropSheet.Transparent = true;
  BackdropSheet.AutoSize = true;
  std::string path;
  // A backdrop that is missing leaves the battle on black; a damaged one is an error.
  if (BackdropName.empty() || !FindResourceFile(BackdropName, "Backdrop", ImageExts, path))
    BackdropSheet.FreePixels();
  else
    BackdropSheet.LoadFromFile(path, true);
}

void TKivBattleScene::LoadFrameLayer(TKivgPanorama& layer, const std::string& name, uint8_t loopX,
                                     uint8_t loopY, int32_t speedX, int32_t speedY,
                                     bool transparent) {
  // Whether a direction scrolls by itself follows from its speed: -3 turns it on, 0 turns it off.
  layer.SetParams(name, 1, loopX, loopY, speedX != 0, speedY != 0, 0, 0, transparent, 0, speedX,
                  speedY, kScreenWidth, kScreenHeight);
  std::string path;
  // A name that is empty or has no file loads no image and raises nothing.
  if (!name.empty() && FindResourceFile(name, "Frame", ImageExts, path)) layer.LoadFrameImage(name);
}

}  // namespace tessel
