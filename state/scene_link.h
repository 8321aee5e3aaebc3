#pragma once

#include <cstdint>
#include <string>

namespace tessel {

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

  // --- Message window
  // True while the message window exists on screen (opening, showing or closing).
  virtual bool MessageWindowCreated() const { return false; }

  // --- Message pool
  // Appends a line to the message pool; an empty line ends a box.
  virtual void AddPoolMessage(const std::string& line) { (void)line; }

  // --- Field scene
  // Stores `setup` in the battle scene (its result reported nowhere) and leaves the field
  // for the battle; the scene code is 2 afterwards.
  virtual void StartBattle(const TKivgBattleSetup& setup) { (void)setup; }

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
