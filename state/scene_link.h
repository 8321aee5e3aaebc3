#pragma once

#include <cstdint>
#include <string>

#include "state/script/result_handle.h"

namespace tessel {

class TKivgPlayerItem;
class TKivgUnitItem;

// What a battle started from the field is fought with: the parameters the caller stores
// in the battle scene before it leaves the field. The defaults are a random encounter's.
struct TKivgBattleSetup {
  int32_t TroopId = 0;
  int32_t BackdropMode = 0;  // 0 by terrain
  int32_t Formation = 0;     // 0 normal; the field may choose one from the terrain
  std::string BackdropName;
  int32_t TerrainId = 0;
  bool EscapeEnabled = true;
  bool DefeatContinues = false;
  bool EventBattle = false;
  bool FirstStrike = false;
};

// What the game state asks of the scenes: the message window and pool, the field's and the
// battle's services, the main form's settings. The game state never draws or opens a
// window itself; the scenes implement this link and the main form installs it. Tests
// install fakes. Every default answers as if no scene were there (no window open, no test
// play), so state code runs headless without one.
//
// Each section grows as the state code that needs it lands; keep a method's comment saying
// what the state expects of the scene.
class TKivgSceneLink {
 public:
  virtual ~TKivgSceneLink() = default;

  // --- Main form
  // True when the program was started for test play.
  virtual bool TestPlayMode() const { return false; }
  // True when the program file (the game folder) cannot be written: saves then go to the
  // user's documents folder.
  virtual bool ExeReadOnly() const { return false; }

  // --- Message window
  // True while the message window exists on screen (opening, showing or closing).
  virtual bool MessageWindowCreated() const { return false; }
  // The closing step: 0 while the window is not closing, above 0 while it closes.
  virtual int32_t MessageCloseStep() const { return 0; }
  // The window is closing to open again at once for the next message.
  virtual bool MessageReopen() const { return false; }
  // Starts closing the window (nothing when it is not created).
  virtual void MessageStartClose() {}
  // Begins a field message: the window opens (or stays) with no lines yet.
  virtual void BeginFieldMessage() {}
  // Adds a line of text to the message being begun.
  virtual void MessageAddLine(const std::string& line) { (void)line; }
  // The lines the message being begun holds.
  virtual int32_t MessageLineCount() const { return 0; }
  // An inn's stay was offered and its payment is still to be settled by the interpreter.
  virtual bool InnPaymentPending() const { return false; }
  // Marks the inn payment as settled.
  virtual void ClearInnPayment() {}
  // The price of the inn stay on offer.
  virtual int32_t InnPrice() const { return 0; }
  // Where the window's choice is written (the inn's: 0 stay, 1 leave); none by default.
  virtual TKivgResultHandle MessageResult() const { return {}; }
  // Adds a choice below the message's lines; it counts even when the box is full.
  virtual void MessageAddChoice(const std::string& text) { (void)text; }
  // What cancel does while the choices show: 0 nothing, n answers choice n - 1.
  virtual void MessageSetCancelChoice(int32_t choice) { (void)choice; }
  // Where the chosen index goes once the player answers.
  virtual void MessageSetResult(const TKivgResultHandle& result) { (void)result; }
  // Adds a number input of `digits` digits whose value goes into variable `variable`.
  virtual void MessageSetNumberInput(int32_t digits, int32_t variable) {
    (void)digits;
    (void)variable;
  }

  // --- Message pool
  // Appends a line to the message pool; an empty line ends a box.
  virtual void AddPoolMessage(const std::string& line) { (void)line; }
  // Lines waiting in the pool.
  virtual int32_t PoolCount() const { return 0; }
  // Removes and returns the first pool line; empty when the pool is empty.
  virtual std::string TakePoolLine() { return {}; }

  // --- Field scene
  // Stores `setup` in the battle scene (its result reported nowhere) and leaves the field
  // for the battle; the scene code is 2 afterwards.
  virtual void StartBattle(const TKivgBattleSetup& setup) { (void)setup; }
  // The inn rest: the screen goes dark, the party recovers, the screen comes back. Runs
  // frames; returns when the rest is over.
  virtual void RestAtInn() {}
  // Marks a transfer of the party to (mapId, x, y), facing `direction` (0 keeps the facing);
  // it happens at the next PerformTeleport.
  virtual void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t direction) {
    (void)mapId, (void)x, (void)y, (void)direction;
  }
  // Carries out the requested transfer now (the new game's start, a defeat's return).
  virtual void PerformTeleport() {}
  // Switches to the game-over scene when the party has members and none of them lives;
  // on the field it first lets the world run until the message window has closed.
  virtual void CheckGameOver() {}
  // Gives every map event and parallel common event its first step on the map just
  // entered, before the next frame is drawn.
  virtual void RefreshEvents() {}
  // A transfer has been requested and not yet carried out.
  virtual bool TeleportPending() const { return false; }

  // --- Save scene
  // Sets up the save and load scene before scene code 5 is written: `saveMode` saves
  // (else loads); `fromMenu` returns to the menu when it is left (else to the field).
  virtual void SetSaveSceneMode(bool saveMode, bool fromMenu) { (void)saveMode, (void)fromMenu; }

  // --- Battle scene
  // The battle's formation: 0 normal, 1 initiative, 2 back attack, 3 surround, 4 pincer.
  virtual int32_t Formation() const { return 0; }
  // Replaces the formation (the troop set-up turns an impossible one into another).
  virtual void SetFormation(int32_t formation) { (void)formation; }
  // The battle's backdrop mode (2 widens the layout).
  virtual int32_t BackdropMode() const { return 0; }
  // The terrain the battle is fought on; 0 none.
  virtual int32_t TerrainId() const { return 0; }
  // The party strikes first.
  virtual bool FirstStrike() const { return false; }
  // False once the party escaped by a battle command; the main interpreter then stops
  // until the battle scene resets.
  virtual bool EnemiesMayAct() const { return true; }
  // Where the last battle wrote its result (0 victory, 1 escape, 2 defeat); none by default.
  virtual TKivgResultHandle BattleResultRef() const { return {}; }
  // 0 running, 1 defeat sequence, 2 victory sequence, 3 ended.
  virtual int32_t EndPhase() const { return 0; }
  // Escape commands may be used in this battle (a fleeing hero runs off while set).
  virtual bool EscapeEnabled() const { return false; }
  // The party command Auto was chosen: every hero acts by itself.
  virtual bool PartyAutoBattle() const { return false; }
  // The battle interpreter is running a battle event (the battlers' views stand still).
  virtual bool BattleEventRunning() const { return false; }
  // Runs the troop's battle event pages for `mode` (1 before an action, 2 after it, 3 at
  // the start of a turn) with the acting battler `sender` (or nullptr).
  virtual void RunBattleEvents(TKivgUnitItem* sender, int32_t mode) { (void)sender, (void)mode; }
  // Moves a dead single target of the battler's action to the lowest living one; true when
  // the target lives.
  virtual bool RetargetIfDead(TKivgUnitItem& battler) { return (void)battler, false; }
  // One hit of the hero's weapon in the hand in use on `target`.
  virtual void ApplyHandAttack(TKivgPlayerItem& hero, TKivgUnitItem& target) {
    (void)hero, (void)target;
  }
  // Starts the battle animation of the caster's skill on its targets.
  virtual void StartSkillAnimation(TKivgUnitItem& caster) { (void)caster; }
  // Plays the caster's skill animation again on a reflecting side; true when it did.
  virtual bool StartReflectedSkillAnimation(TKivgUnitItem& caster) { return (void)caster, false; }
  // Applies the caster's skill to its targets (or, reflected, to the caster's side).
  virtual void ApplySkillEffects(TKivgUnitItem& caster) { (void)caster; }
};

// The link in effect: the one installed, or the default one. Never null.
TKivgSceneLink& Scenes();
// Installs `link` (not owned); nullptr puts the default back.
void SetSceneLink(TKivgSceneLink* link);

// Installs a link for the lifetime of the guard and puts the previous one back.
class TKivgSceneLinkGuard {
 public:
  explicit TKivgSceneLinkGuard(TKivgSceneLink& link);
  ~TKivgSceneLinkGuard();
  TKivgSceneLinkGuard(const TKivgSceneLinkGuard&) = delete;
  TKivgSceneLinkGuard& operator=(const TKivgSceneLinkGuard&) = delete;

 private:
  TKivgSceneLink* previous_;
};

}  // namespace tessel
