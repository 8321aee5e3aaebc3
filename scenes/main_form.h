#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scenes/game_link.h"

namespace tessel {

class TVellumDraw;
class TMultiInput;
class TKivMapTree;
class TKivMap;
class TKivDataBase;
class TKivMessagePool;
class TKivMessageWindow;
class TKivFieldScene;
class TKivMenuScene;
class TKivBattleScene;
class TKivShopScene;
class TKivNameScene;
class TKivSaveFileScene;
class TKivTitleScene;
class TKivGameOverScene;
class TKivDebugScene;
class TKivgSaveData;

// The messages of start-up without the runtime package.
inline constexpr const char* SRuntimePackageMissing =
    "The Vantor Forge 3 Runtime Package is not present or not registered.";
inline constexpr const char* SRuntimePackageCaption = "Vantor Forge 3";

// The command-line words the program understands (word 1, 2 and 3; compared exactly).
inline constexpr const char* kWordBattleTest = "BattleTest";
inline constexpr const char* kWordTestPlay = "TestPlay";
inline constexpr const char* kWordHideTitle = "HideTitle";
inline constexpr const char* kWordWindow = "Window";

// The spine of the program: creates every program-wide object in a fixed order and frees
// it again, resets the game, sets up a battle test from the command line and runs the
// frame loop, once per frame the current scene's update and draw. The whole game runs
// inside the display component's main handler (VellumDrawMain); a reset is an exception
// that leaves it, after which the display component calls it again.
//
// The application calls the events in the order FormCreate, FormShow, then (from the
// display component's close) FormCloseQuery, and FormDestroy last; RunGameProgram does
// all of that. One instance: FormKivGameMain.
class TFormKivGameMain {
 public:
  // `words`: the command line after the program name (words[0] is word 1). Becomes
  // FormKivGameMain when there is none.
  explicit TFormKivGameMain(std::vector<std::string> words);
  // FormDestroy when it has not run.
  ~TFormKivGameMain();
  TFormKivGameMain(const TFormKivGameMain&) = delete;
  TFormKivGameMain& operator=(const TFormKivGameMain&) = delete;

  // The display component (frame rate 60, lag 20, zoom and movies on, the main handler and
  // the close query), the command-line flags, the screen mode, ExeReadOnly, the display
  // started, GameFolderName and the caption from "Tessel.ini".
  void FormCreate();
  // Audio, the random seed, input, map tree and empty map unit, the database, the runtime
  // state, the message pool and window, the nine scenes; the scene link installed.
  void FormShow();
  // Blackens both buffers of the display and releases audio; always allows closing.
  bool FormCloseQuery();
  // Frees what FormShow made, in the reverse order of creation, then the display
  // component. A second call does nothing.
  void FormDestroy();

  // The frame loop: ResetGame, then one scene update (and draw unless lagging) per frame.
  // Returns only in a battle test, after closing the form once the battle is over.
  void VellumDrawMain();
  // Back to the start state: silence, a black screen, the runtime state cleared, the
  // message pool emptied and its window closed, every scene reset, a wait while F12 is
  // held and 20 frames more, then the title (or the battle test).
  void ResetGame();
  // The battle of a battle test from words 4 to 7 (troop, backdrop mode, formation,
  // terrain): the battle scene's parameters, the test party and its items, the battle
  // music. A word that is missing or bad raises the monster-group message.
  void SetupBattleTest();

  // The word n of the command line (1 the first); "" when there is none.
  std::string ParamStr(int32_t n) const;

  // Set by FormCreate from the command line.
  bool BattleTestMode = false;
  bool TestPlayMode = false;
  bool ShowLogo = false;  // the title scene shows the logo once and clears it
  bool ShowTitle = false;
  // The game folder cannot be written: saves go to a folder of the user's.
  bool ExeReadOnly = false;
  // The last folder name of GameFolder.
  std::string GameFolderName;
  // The window caption and application title: GameTitle from "Tessel.ini".
  std::string Caption;

  // Called after every scene update of the frame loop, before the loop looks at the scene
  // code; for tests and tools that act as a scene would.
  std::function<void()> AfterSceneUpdate;

  // The random generator is seeded with this instead of the clock when set (playtest).
  bool FixedSeed = false;
  uint32_t Seed = 0;

 private:
  // The frame loop once the game is reset; see VellumDrawMain.
  void RunFrames();
  // The current scene's update and draw by scene code; nothing for codes above 8.
  void UpdateScene(uint8_t code);
  void DrawScene(uint8_t code);
  // The frame loop draws this frame: not lagging, or the field asks for it.
  bool ShouldDraw(uint8_t code) const;

  std::vector<std::string> words_;
  std::unique_ptr<TVellumDraw> draw_;
  std::unique_ptr<TMultiInput> input_;
  std::unique_ptr<TKivMapTree> mapTree_;
  std::unique_ptr<TKivMap> mapUnit_;
  std::unique_ptr<TKivDataBase> database_;
  std::unique_ptr<TKivgSaveData> saveData_;
  std::unique_ptr<TKivMessagePool> messagePool_;
  std::unique_ptr<TKivMessageWindow> messageWindow_;
  std::unique_ptr<TKivFieldScene> field_;
  std::unique_ptr<TKivMenuScene> menu_;
  std::unique_ptr<TKivBattleScene> battle_;
  std::unique_ptr<TKivShopScene> shop_;
  std::unique_ptr<TKivNameScene> name_;
  std::unique_ptr<TKivSaveFileScene> saveFile_;
  std::unique_ptr<TKivTitleScene> title_;
  std::unique_ptr<TKivGameOverScene> gameOver_;
  std::unique_ptr<TKivDebugScene> debug_;
  TKivGameLink link_;
  bool linkInstalled_ = false;
  bool destroyed_ = false;
};

// The main form, while it exists.
extern TFormKivGameMain* FormKivGameMain;

// The program block, the same for the program and for playtest once its backend and
// audio are installed: the game folder, the runtime package check (a message box and exit
// status 1 without it), then the main form created and shown and the application loop
// run until the program ends. Returns the exit status: 0 when the game ended normally,
// 1 when it ended through an error (shown in a message box first). `configure`, when
// given, sees the form after it is constructed and before FormCreate.
int RunGameProgram(const std::vector<std::string>& words,
                   const std::function<void(TFormKivGameMain&)>& configure = {});

}  // namespace tessel
