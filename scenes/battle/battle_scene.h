#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>

#include "media/sheet.h"
#include "scenes/scene.h"
#include "state/script/result_handle.h"

namespace tessel {

class TKivBattleMessageWindow;
class TKivBattleMonsterWindow;
class TKivBattleStatusWindow;
class TKivCommandWindow2;
class TKivItemWindow;
class TKivSkillWindow;
class TKivWindow;
class TKivgPanorama;
class TKivgPlayerItem;
class TKivgUnitItem;

// Raised by the end of a battle; it unwinds every nested frame loop of the battle back to
// the scene's Update, which swallows it.
class EKivBattleEnd : public std::exception {
 public:
  const char* what() const noexcept override { return "battle ended"; }
};

// How a battle ended, as written to the caller's result byte.
enum TKivBattleResult : uint8_t {
  brVictory = 0,
  brEscape = 1,
  brDefeat = 2,
  brAbort = 3,
};

// What the battle is doing between frames.
enum TKivBattleState : uint8_t {
  bsPartyCommand = 0,
  bsGauges = 1,
  bsHeroCommand = 2,
  bsEscaping = 4,
};

// The end sequence of a battle.
enum TKivBattleEndPhase : int32_t {
  bpRunning = 0,
  bpDefeat = 1,
  bpVictory = 2,
  bpEnded = 3,
};

// The side-view battle of the party against one troop (scene code 2), with an active-time
// gauge per battler. The caller fills the parameter fields and writes scene code 2; the
// frame loop then calls Update once a frame. The first call sets the battle up; later
// calls run the gauges, the command input and the queued actions with the troop's battle
// events around them, until the battle is decided. The end writes the result, leaves by a
// transition, chooses the next scene and raises EKivBattleEnd, which unwinds every nested
// wait of the battle back to Update.
class TKivBattleScene : public TKivScene {
 public:
  // The gauge a battler must pass to act.
  static constexpr int32_t kGaugeMax = 300000;
  // Entries of the ready queue; the last always stays empty.
  static constexpr int32_t kReadyQueueSize = 5;
  static constexpr int32_t kReadyQueueUsed = 4;
  // Frames between the decision of a battle and its victory or defeat sequence.
  static constexpr int32_t kEndCountdownFrames = 60;

  // --- Set-up, turns and the end (battle_scene.cpp, battle_end.cpp)

  // Creates the windows and the backdrop layers, then resets. Becomes BattleScene when
  // there is none.
  TKivBattleScene();
  ~TKivBattleScene() override;
  TKivBattleScene(const TKivBattleScene&) = delete;
  TKivBattleScene& operator=(const TKivBattleScene&) = delete;

  // Back to idle: queues empty, windows closed, troop and battle interpreter cleared. The
  // caller's parameters are kept.
  void Reset() override;
  // One frame of the frame loop: the set-up on the first call, then one battle frame and
  // the step of BattleState. Swallows EKivBattleEnd.
  void Update();
  // The set-up of the current battle is done.
  bool Started() const { return BattleStarted != 0; }

  // One battle frame without decisions of its own (but the end countdowns): every nested
  // wait of the battle calls it once a frame, then WaitFrame.
  void UpdateFrame();
  // Runs up to maxFrames frames; a held decision or Shift ends it after minFrames. A held
  // cancel afterwards keeps it running, windows without input, until it is released.
  void WaitFrames(int32_t minFrames, int32_t maxFrames);
  // Runs the troop's battle event pages for `mode` (TKivgBattleEventMode) with the acting
  // battler `sender` (nullptr none) until no page starts.
  void RunBattleEvents(TKivgUnitItem* sender, int32_t mode);
  // Escape when the party is gone, else marks a defeat or a victory as pending.
  void CheckBattleEnd();
  // Ends the battle with `result` (TKivBattleResult); never returns (raises EKivBattleEnd).
  [[noreturn]] void EndBattle(uint8_t result);
  // EndBattle(brAbort).
  [[noreturn]] void Abort();
  // Loads the backdrop: the terrain's frame layers, else the picture BackdropName.
  void LoadBackdrop();

  // Entry `index` (0 .. 4) of the ready queue: a party slot or -1; -1 outside the queue.
  int32_t GetReadyEntry(int32_t index) const;
  // Writes entry `index`; nothing outside the queue.
  void SetReadyEntry(int32_t index, int32_t value);
  // Writes BattleState unless the party is escaping.
  void SetState(uint8_t state);

  // The party command Escape may be used now.
  bool CanPartyEscape() const;
  // The hero's escape roll: on success the party flees (true); on failure the failure
  // message and a better chance next time.
  bool TryEscape();
  // The escape sound and poses; the next Update completes the escape.
  void BeginEscape();
  // The party leaves: EndBattle(brEscape).
  void CompleteEscape();

  // Appends the hero in party slot `slot` to the action queue when its action needs
  // executing, and takes it off the ready queue.
  void QueueHeroAction(int32_t slot);
  // Appends the enemy at troop index `index` to the action queue; it chooses its action.
  void QueueEnemyAction(int32_t index);
  // Shows every line of the message pool in the message window, box by box, and waits
  // until it closes.
  void ShowPooledMessages();

  // After the party changed: the party status window closes and opens again (layout 0
  // also returns to the gauges, hides its cursor and closes the hero command window;
  // layouts 1 and 2 put the window at x 0).
  void ReopenPartyStatus();

  // Gauge points a battler of `agility` gains a frame when the present battlers' agilities
  // add up to `agilitySum`.
  static int32_t GaugeStep(int32_t agilitySum, int32_t agility);
  // `gauge` grown by `step`, saturating at the 32-bit limit (an enemy's gauge has no cap).
  static int32_t GrowGauge(int32_t gauge, int32_t step);
  // The gauges may move this frame: the battle runs, a party member can act and no battle
  // event runs (the status window's own conditions aside).
  bool GaugesMayAdvance() const;
  // One frame of the heroes' gauges: each that can act grows and, once full, enters the
  // ready queue.
  void AdvanceHeroGauges();
  // Puts party slot `slot` into the first free ready entry unless it is queued already.
  void EnterReadyQueue(int32_t slot);
  // Removes the first queued hero who can no longer act (the gauge state only).
  void DropUnableReady();
  // Chooses the ready hero to command next and begins its command (the gauge state).
  void ChooseHeroToCommand();

  // What the caller sets before it writes scene code 2; Reset keeps them.
  int32_t TroopId = 0;
  std::string BackdropName;
  uint8_t EscapeEnabled = 1;
  uint8_t DefeatContinues = 0;
  // Cleared by formations 2 and 4 and by the first executed action.
  uint8_t FirstStrike = 0;
  // Where the result is written; none: not reported.
  TKivgResultHandle ResultRef;
  int32_t BackdropMode = 0;
  int32_t Formation = 0;  // 0 normal, 1 initiative, 2 back attack, 3 surround, 4 pincer
  int32_t TerrainId = 0;
  uint8_t EventBattle = 0;
  // The field was dark when the battle started: the return to it shows no transition.
  uint8_t SkipReturnTransition = 0;

  // The battle's own state.
  TVellumSheet BackdropSheet;
  uint8_t BattleState = bsPartyCommand;
  uint8_t BattleStarted = 0;
  std::unique_ptr<TKivBattleStatusWindow> StatusWindow;
  std::unique_ptr<TKivWindow> PartyCommandWindow;
  std::unique_ptr<TKivCommandWindow2> CommandWindow;
  std::unique_ptr<TKivSkillWindow> BattleSkillWindow;
  std::unique_ptr<TKivItemWindow> BattleItemWindow;
  std::unique_ptr<TKivBattleStatusWindow> TargetWindow;
  std::unique_ptr<TKivBattleMonsterWindow> MonsterWindow;
  std::unique_ptr<TKivBattleMessageWindow> MessageBox;
  // First line of MessageBox that effects clear.
  int32_t FirstFreeLine = 0;
  // Party slot of the hero being commanded; -1 none.
  int32_t ActiveHeroIndex = 0;
  TKivgPlayerItem* ActiveHero = nullptr;
  int32_t LastItemTopRow = 0;
  int32_t LastItemIndex = 0;
  // Percent chance of the party's escape roll; may pass 100.
  int32_t EscapeChance = 0;
  // Battlers whose actions wait, head first. They belong to the party and the troop.
  std::deque<TKivgUnitItem*> ActionQueue;
  // Party slots of ready heroes waiting for a command; -1 empty.
  std::array<int32_t, kReadyQueueSize> ReadyQueue{-1, -1, -1, -1, -1};
  // An enemy target is being chosen (the target arrow is drawn).
  uint8_t EnemyTargeting = 0;
  int32_t EndPhase = bpRunning;
  int32_t EndCountdown = 0;
  uint8_t DefeatPending = 0;
  uint8_t VictoryPending = 0;
  int32_t TargetArrowX = 0;
  int32_t TargetArrowY = 0;
  std::unique_ptr<TKivgPanorama> BackdropLayer1;
  std::unique_ptr<TKivgPanorama> BackdropLayer2;
  // The caster of a skill being reflected; nullptr none.
  TKivgUnitItem* ReflectCaster = nullptr;
  uint8_t ReflectKind = 0;
  uint8_t ReflectArmed = 0;
  uint8_t PartyAutoBattle = 0;
  uint8_t LastTargetKind = 0;
  int32_t LastTargetIndex = -1;
  // -1 after an enemy's action is queued.
  int32_t LastCommandHeroId = 0;
  // The battle interpreter runs this frame.
  uint8_t EventCheckPending = 0;
  // Full enemy gauges queue actions; the interpreter's forced escape clears it.
  uint8_t EnemiesMayAct = 1;
  // Cancel is held during a timed wait: windows take no input.
  uint8_t CancelHeld = 0;

 private:
  // The first Update of a battle.
  void Start();
  // The step of BattleState for this frame.
  void UpdateState();
  // The party command's decision (state 0) and the cancel back to it (state 1).
  void UpdatePartyCommand();
  void UpdateGauges();
  // Timers running in battle advance; an expired one aborts the battle.
  void UpdateBattleTimers();
  // While F9 is held in test play: the debug scene as a nested loop.
  void RunDebugLoop();
  // The end sequences.
  void Victory();
  void Defeat();
  // Runs frames until the message window has closed or is closing.
  void WaitForMessageWindow();
  // Opens MessageBox with `text` on line 0, waits and closes it.
  void ShowBoxMessage(const std::string& text, int32_t minFrames, int32_t maxFrames);
  // The field after a battle that does not end the game.
  void ReturnToField(uint8_t result);
  // Party members lose the conditions of armour that puts them on its wearer, unless
  // they persist after battle.
  void RemoveArmourConditions();
  // One frame of a nested wait: input, UpdateFrame, WaitFrame.
  void RunFrame();
  // The agilities of every present hero and enemy.
  int32_t AgilitySum();
  // The gauges of battlers that wait for their turn grow this frame.
  bool GaugesRunNow() const;
  // The hero of `slot` becomes the commanded hero and its command begins.
  void CommandHero(int32_t slot);
  // Sets up a frame layer of the backdrop and loads its picture when there is one.
  void LoadFrameLayer(TKivgPanorama& layer, const std::string& name, uint8_t loopX, uint8_t loopY,
                      int32_t speedX, int32_t speedY, bool transparent);

  // --- Actions and effects (battle_actions.cpp, battle_effects.cpp)
 public:
  void ExecuteNextAction();
  bool ExecuteAction(TKivgUnitItem& battler);
  void AdvanceConditions(TKivgUnitItem& battler);
  bool RetargetIfDead(TKivgUnitItem& battler);
  void ExecuteBasicAction(TKivgUnitItem& battler);
  void ExecuteAttack(TKivgUnitItem& battler);
  void AttackTarget(TKivgUnitItem& attacker, TKivgUnitItem& target);
  void ApplyHandAttack(TKivgPlayerItem& hero, TKivgUnitItem& target);
  void ResolveHandAttack(TKivgPlayerItem& hero, TKivgUnitItem& target);
  void ResolveAttack(TKivgUnitItem& attacker, TKivgUnitItem& target);
  void SelfDestruct(TKivgUnitItem& battler);
  void EscapeAction(TKivgUnitItem& battler);
  void BeginSkillAction(TKivgUnitItem& battler);
  void PerformSkill(TKivgUnitItem& battler);
  void StartSkillAnimation(TKivgUnitItem& caster);
  bool StartReflectedSkillAnimation(TKivgUnitItem& caster);
  void ApplySkillEffects(TKivgUnitItem& caster);
  void ApplySkillToUnit(TKivgUnitItem& caster, TKivgUnitItem& target);
  void TransformAction(TKivgUnitItem& battler);
  void ItemAction(TKivgUnitItem& battler);
  void ApplyItemToHero(TKivgUnitItem& user, TKivgPlayerItem& target);
  void PrepareHeroMotion(TKivgPlayerItem& hero);
  bool DealDamage(TKivgUnitItem& target, int32_t amount, int32_t hitChance, int32_t cureTenths,
                  int32_t popupTimer);
  bool RestoreHp(TKivgUnitItem& target, int32_t amount, int32_t hitChance);
  bool LowerStat(TKivgUnitItem& target, int32_t stat, int32_t hitChance, int32_t amount);
  bool RaiseStat(TKivgUnitItem& target, int32_t stat, int32_t hitChance, int32_t amount);
  bool DrainHp(TKivgUnitItem& caster, TKivgUnitItem& target, int32_t hitChance, int32_t amount);
  bool DrainSp(TKivgUnitItem& caster, TKivgUnitItem& target, int32_t hitChance, int32_t amount);
  bool InflictCondition(TKivgUnitItem& target, int32_t condition, int32_t chance);
  bool CureCondition(TKivgUnitItem& target, int32_t condition, int32_t chance);
  bool WeakenAttribute(TKivgUnitItem& target, int32_t attribute, int32_t chance);
  bool StrengthenAttribute(TKivgUnitItem& target, int32_t attribute, int32_t chance);
  void Evade(TKivgUnitItem& target);
  bool KnockOut(TKivgUnitItem& target);
  void CureByDamage(TKivgUnitItem& target);
  void ClearMessageLines();

 private:
  // A dropped action: the battler rests and the battle events are looked at again. True:
  // the action leaves the queue.
  bool DropAction(TKivgUnitItem& battler);
  // The party's battle animation of an enemy's attack, on its target.
  void ShowEnemyAttackAnimation(TKivgUnitItem& attacker);
  // ResolveAttack (a normal hit) and, with `hand`, ResolveHandAttack.
  void ResolveHit(TKivgUnitItem& attacker, TKivgUnitItem& target, bool hand);
  // Skill `skillId` aims at the living (it does not revive).
  static bool SkillNeedsLivingTarget(int32_t skillId);
  // Starts `animationId` on the caster's targets (the caster's own side over the whole
  // screen when it has none).
  void StartSkillAnimationOn(const TKivgUnitItem& caster, int32_t animationId, int32_t mirror);
  // ApplySkillToUnit on each of the caster's targets.
  void ApplySkillToTargets(TKivgUnitItem& caster);
  // A switch skill's end: switch `switchId` on, the box closed, the after-action events.
  void FinishSwitchSkill(TKivgUnitItem& caster, int32_t switchId);
  // Runs battle frames while `busy()` holds.
  void RunFramesWhile(bool (*busy)());

  // --- Drawing (battle_draw.cpp)
 public:
  // Draws one battle frame into the screen board.
  void Draw() override;

  // --- Command input (battle_command_input.cpp)
 public:
  void BeginPartyCommand();
  void SetManualBattle();
  void SetAutoBattle();
  void SlideToGauges();
  void SlideToPartyCommand();
  void EnterGaugeState();
  void OpenCommandWindow(int32_t heroId, int32_t x, int32_t y);
  void PreviewCommandWindow();
  void BeginHeroCommand(int32_t slot);
  bool CanEscapeByCommand() const;
  bool ChooseEnemyTarget();
  bool ChooseHeroTarget();
  bool ChooseSkillTarget(int32_t skillId);
  bool ChooseSkill(int32_t commandId);
  bool ChooseItemTarget(int32_t itemId);
  bool ChooseItem();
};

// The scene, created by the main form.
extern TKivBattleScene* BattleScene;

}  // namespace tessel
