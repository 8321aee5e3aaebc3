/*
 * Runs the whole program on the headless backend and plays through the title, the load and save
 * screens and the game over. Run installs a callback after every scene update, and each test uses
 * it as a small state machine: one update checks what the last key did and schedules the next key
 * by frame number. Fades block inside a single update, so the difference between the frame numbers
 * of two updates measures them. Exit code 0 also comes from a run that hits its frame limit, so
 * tests check their phase or counters after Run as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/resource_lookup.h"
#include "database/system.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "platform/headless/headless_audio.h"
#include "platform/paths.h"
#include "platform/user_store.h"
#include "scenes/game_over_scene.h"
#include "scenes/main_form.h"
#include "scenes/save_file_scene.h"
#include "scenes/title_scene.h"
#include "state/map/party.h"
#include "state/save_data.h"
#include "state/system.h"
#include "tests/platform/scoped_env.h"
#include "tests/support/support.h"
#include "tests/support/watched_backend.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

using Words = std::vector<std::string>;

// The three names differ so that the sound log can tell a decision, a cancel and a refusal apart.
constexpr const char* kDecisionFile = "ok";
constexpr const char* kCancelFile = "back";
constexpr const char* kBuzzerFile = "buzz";

// Records the sounds the scenes play, by file name.
class TSoundLog : public TKivgAudio {
 public:
  // Keeps only the stem of the path, so Sound/ok.wav is logged as ok; the three numbers are
  // ignored.
  void PlaySound(const std::string& path, int32_t, int32_t, int32_t) override {
    Played.push_back(std::filesystem::path(path).stem().string());
  }
  int Count(const std::string& name) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const std::string& played : Played) n += played == name;
    return n;
  }
  std::vector<std::string> Played;
};

// A small game with a title and a game-over picture and three menu sounds of its own, run
// as the program; the test acts after every scene update, as a scene would.
class FrontScenes : public ::testing::Test {
 protected:
  FrontScenes()
      : store_(UserStoreVariable, (temp_.Path() / "registry.ini").string()),
        folder_(GameFolderVariable, game_.Folder()) {
    UseHeadlessAudio();
    gamekit::TGameFolder game(game_.Folder());
    gamekit::MakeMinimalGame(game);
    // The database is changed in memory here and goes to the game folder with Write at the end, so
    // every change has to come before that call.
    DbSystem->TitlePicture = gamekit::art::kTitle;
    DbSystem->GameOverPicture = gamekit::art::kGameOver;
    gamekit::WritePicture(game_.Folder(), "Title", gamekit::art::kTitle);
    gamekit::WritePicture(game_.Folder(), "GameOver", gamekit::art::kGameOver);
    DbSystem->DecisionSound.FileName = kDecisionFile;
    DbSystem->CancelSound.FileName = kCancelFile;
    DbSystem->BuzzerSound.FileName = kBuzzerFile;
    // The files have to be present under these names, but the recorder never opens them, so a few
    // bytes will do.
    for (const char* sound : {kDecisionFile, kCancelFile, kBuzzerFile})
      game_.Write(std::string("Sound/") + sound + ".wav", std::string("RIFF"));
    DbVocabulary->NewGameCommand = "New Game";   // 8 bytes
    DbVocabulary->ContinueCommand = "Continue";  // 8 bytes
    DbVocabulary->ShutdownCommand = "Quit";      // 4 bytes
    game.Write();
  }
  // GameFolder is global, and the folder it names during the test is deleted with the fixture.
  ~FrontScenes() override { GameFolder = savedFolder_; }

  // The program until it ends or `frames` frames are served; `step` runs after every scene
  // update with the form's sounds recorded from the first update on.
  int Run(const Words& words, int frames, const std::function<void()>& step) {
    // The limit is an absolute frame number, since the backend keeps counting over several runs in
    // one test. It ends a test whose steps get stuck.
    backend_.OnFrame = [this, frames] {
      if (backend_.Frame() == frames) backend_.RequestQuit();
    };
    return RunGameProgram(words, [&](TFormKivGameMain& form) {
      form.AfterSceneUpdate = [&] {
        // Compared at every update, so the recorder also comes back if the audio has been replaced
        // since the last one.
        if (GameSystem->Audio != &sounds_) GameSystem->Audio = &sounds_;
        step();
      };
    });
  }

  // `key` held for this frame and the next: one press, one repeat pulse, seen by the next
  // update.
  void Press(TKey key) { backend_.HoldKeys(backend_.Frame(), backend_.Frame() + 1, {key}); }

  // Stores the running game in `slot`, as a save from the field would.
  static void SaveInto(int32_t slot) { GameSaveData->SaveSlot(slot); }

  // The folders come before the two environment settings that hold their paths: they are built
  // first and removed last.
  test::TempFolder temp_;
  test::TempFolder game_;
  test::ScopedEnv store_;
  test::ScopedEnv folder_;
  std::string savedFolder_ = GameFolder;
  test::TWatchedBackend backend_;
  TSoundLog sounds_;
};

TEST_F(FrontScenes, TitleSizesItsWindowByTheLongestWordGreysContinueAndQuitEndsTheProgram) {
  int updates = 0;
  int quitAt = -1;
  EXPECT_EQ(Run({"TestPlay"}, 2000,
                [&] {
                  const TKivWindow& window = TitleScene->TitleCommandWindow;
                  // Updates are counted from the first one with an open window, so the numbers
                  // below do not depend on the length of the opening animation.
                  if (!window.IsOpen()) return;  // keys count once it has opened
                  switch (++updates) {
                    case 1:
                      // The longest word has 8 bytes: 8 * 6 + 16 = 64 pixels. Centred on a screen
                      // 320 wide, that leaves (320 - 64) / 2 = 128 on the left.
                      EXPECT_EQ(window.Width, 64);
                      EXPECT_EQ(window.X, 128);
                      EXPECT_EQ(window.Y, 148);
                      // The store folder is new and holds no save.
                      EXPECT_FALSE(TitleScene->ContinueEnabled);
                      Press(TKey::Down);
                      break;
                    case 2:
                      // The cursor still stops on the greyed entry; the refusal comes only with
                      // the decision.
                      EXPECT_EQ(window.Index, TKivTitleScene::tcContinue);
                      Press(TKey::Enter);
                      break;
                    case 3:  // refused: the title stays as it is
                      EXPECT_EQ(sounds_.Count(kBuzzerFile), 1);
                      EXPECT_EQ(GameSystem->SceneCode, scnTitle);
                      Press(TKey::Down);
                      break;
                    case 4:
                      Press(TKey::Enter);
                      break;
                    case 5:
                      // The Enter from the step before has been handled in this update, so the end
                      // of the program is timed from here.
                      quitAt = backend_.Frame();
                      break;
                    default:
                      break;
                  }
                }),
            0);
  EXPECT_EQ(updates, 5);  // the program ended at the next frame, not at the frame limit
  EXPECT_LT(backend_.Frame(), quitAt + 5);
  EXPECT_EQ(sounds_.Count(kDecisionFile), 1);
}

TEST_F(FrontScenes, LogoShowsOnceAndHeldDecisionCutsItsLast60Frames) {
  // Frames from the program's start to the title's first finished update.
  auto readyAfter = [this](bool holdDecision) {
    // The second run starts where the first left the frame counter, so both the held keys and the
    // limit are given relative to this frame.
    const int start = backend_.Frame();
    if (holdDecision) backend_.HoldKeys(start, start + 150, {TKey::Enter});
    int ready = -1;
    // Without the TestPlay word the program shows its logo before the title.
    Run({}, start + 600, [&] {
      // More updates may come between the request to quit and the end; only the first counts.
      if (ready >= 0) return;
      ready = backend_.Frame() - start;
      EXPECT_FALSE(FormKivGameMain->ShowLogo);
      backend_.RequestQuit();
    });
    return ready;
  };
  const int full = readyAfter(false);
  const int shortened = readyAfter(true);
  EXPECT_GT(full, 100);
  // Both runs share every other frame before the title, so the difference is exactly the part of
  // the logo that was cut.
  EXPECT_EQ(full - shortened, 60);
}

TEST_F(FrontScenes, CancelledLoadComesBackToTheTitleWithoutLogoAndTheCursorOnContinue) {
  enum { kSaving, kChoosing, kConfirming, kLoadScreen, kCancelled, kBack, kDone } phase = kSaving;
  EXPECT_EQ(Run({}, 3000,
                [&] {
                  const TKivWindow& window = TitleScene->TitleCommandWindow;
                  switch (phase) {
                    case kSaving:
                      EXPECT_FALSE(FormKivGameMain->ShowLogo);
                      // The title has already looked for saves by now, which is why it has to be
                      // reset after this one.
                      SaveInto(4);
                      TitleScene->Reset();  // scans the slots again, now with one taken
                      phase = kChoosing;
                      break;
                    case kChoosing:
                      EXPECT_TRUE(TitleScene->ContinueEnabled);
                      // A key pressed during the opening animation would be lost, so the phase
                      // stays until the window is open.
                      if (!window.IsOpen()) return;
                      Press(TKey::Down);
                      phase = kConfirming;
                      break;
                    case kConfirming:
                      Press(TKey::Enter);
                      phase = kLoadScreen;
                      break;
                    case kLoadScreen:
                      // The scene code changes before the load screen has had its first update;
                      // the cursor is valid only once it has started.
                      if (GameSystem->SceneCode != scnSaveLoad || !SaveFileScene->Started()) return;
                      EXPECT_FALSE(SaveFileScene->SaveMode);
                      EXPECT_EQ(SaveFileScene->CursorSlot, 4);
                      Press(TKey::Escape);
                      phase = kCancelled;
                      break;
                    case kCancelled:
                      // The load screen has just handed over and the title has not been updated
                      // yet, so its window is checked one phase later.
                      EXPECT_EQ(GameSystem->SceneCode, scnTitle);
                      phase = kBack;
                      break;
                    case kBack:
                      EXPECT_FALSE(TitleScene->TitleFirstShow);
                      EXPECT_EQ(window.Index, TKivTitleScene::tcContinue);
                      EXPECT_TRUE(window.IsOpen());  // no open animation this time
                      backend_.RequestQuit();
                      phase = kDone;
                      break;
                    case kDone:
                      break;
                  }
                }),
            0);
  // Reaching the last phase shows that the run ended by its own request and not at the frame
  // limit.
  EXPECT_EQ(phase, kDone);
  EXPECT_EQ(sounds_.Count(kCancelFile), 1);
}

TEST_F(FrontScenes, GameOverFadesIn100FramesDropsPressesMeanwhileAndResetsToTheTitle) {
  int updates = 0;
  int entered = -1;
  int shown = -1;
  int titleAgain = -1;
  EXPECT_EQ(Run({"TestPlay", "HideTitle"}, 3000,
                [&] {
                  ++updates;
                  if (updates == 1) {
                    // This fade blocks, so its frames are over before the starting frame is taken
                    // below.
                    TitleScene->FadeOut(20);  // as whoever ends the game leaves the screen
                    GameSystem->SceneCode = scnGameOver;
                    entered = backend_.Frame();
                    // Three single-frame presses at 20, 50 and 90, all inside the 100 frames of
                    // the fade-in. Any of them kept until later would leave the scene at once.
                    for (int f : {20, 50, 90})
                      backend_.HoldKeys(entered + f, entered + f, {TKey::Enter});
                  } else if (updates == 2) {
                    // The first update of the game-over scene contains its whole fade-in, hence
                    // the 100 frames between entered and shown.
                    shown = backend_.Frame();
                    EXPECT_TRUE(GameOverScene->Started());
                    EXPECT_EQ(MainDraw->Board().Brightness, 100);
                  } else if (updates == 3) {
                    EXPECT_EQ(GameSystem->SceneCode, scnGameOver);  // the presses were dropped
                    Press(TKey::Escape);
                  } else if (titleAgain < 0 && GameSystem->SceneCode == scnTitle) {
                    // The fade-out also runs within one update, so the title code is first seen at
                    // least 100 frames after the picture was shown.
                    titleAgain = backend_.Frame();
                    EXPECT_FALSE(GameOverScene->Started());
                    backend_.RequestQuit();
                  }
                }),
            0);
  EXPECT_GE(shown - entered, 100);
  EXPECT_GE(titleAgain - shown, 100);
}

TEST_F(FrontScenes, LoadScreenStartsOnTheLatestSaveAndRefusesAFreeSlotWithTheBuzzer) {
  int phase = 0;
  EXPECT_EQ(Run({"TestPlay", "HideTitle"}, 3000,
                [&] {
                  const TKivSaveFileScene& scene = *SaveFileScene;
                  switch (phase) {
                    case 0:
                      // Slots 9 and 4 are both taken, with 4 written last. Writing 9 again one
                      // update later makes it the newest, so the cursor has to follow the time of
                      // saving and not the lowest taken slot.
                      SaveInto(9);
                      SaveInto(4);
                      break;
                    case 1:
                      SaveInto(9);  // a frame later: the latest save
                      SaveFileScene->SaveMode = false;
                      GameSystem->SceneCode = scnSaveLoad;
                      break;
                    case 2:
                      EXPECT_EQ(scene.CursorSlot, 9);
                      // Three boxes fit on the screen, so with the cursor on 9 the top one is 9 -
                      // 2 = 7.
                      EXPECT_EQ(scene.TopSlot, 7);  // slots 7 to 9 in view
                      // The windows are counted from 0 and the slots from 1.
                      EXPECT_FALSE(scene.SlotWindows[8 - 1].Active);
                      EXPECT_FALSE(scene.SlotWindows[8 - 1].IsTaken());
                      Press(TKey::Up);
                      break;
                    case 3:
                      EXPECT_EQ(scene.CursorSlot, 8);
                      EXPECT_EQ(scene.SlotScroll, 0);  // 8 was in view
                      Press(TKey::Enter);
                      break;
                    case 4:
                      EXPECT_EQ(sounds_.Count(kBuzzerFile), 1);
                      EXPECT_EQ(sounds_.Count(kDecisionFile), 0);
                      EXPECT_EQ(GameSystem->SceneCode, scnSaveLoad);
                      backend_.RequestQuit();
                      break;
                    default:
                      break;
                  }
                  // Advances after every update without waiting, so each case sees the effect of
                  // the key pressed in the case before it.
                  ++phase;
                }),
            0);
  EXPECT_GT(phase, 4);
}

TEST_F(FrontScenes, SaveScreenScrollsBy64In8FramesAndAFailedSaveKeepsTheGameAndTheScreen) {
  int phase = 0;
  std::vector<int32_t> scroll;
  int32_t timesSaved = 0;
  EXPECT_EQ(Run({"TestPlay", "HideTitle"}, 3000,
                [&] {
                  TKivSaveFileScene& scene = *SaveFileScene;
                  switch (phase) {
                    case 0:
                      // With no save on disk, the cursor of the save screen starts from this slot.
                      GameSystem->LastSaveSlot = 3;
                      timesSaved = GameSystem->TimesSaved;
                      scene.SaveMode = true;
                      // Decides where a finished save leads: back to scnMenu, as the last phase
                      // checks.
                      scene.FromMenu = true;
                      GameSystem->SceneCode = scnSaveLoad;
                      break;
                    case 1:
                      EXPECT_EQ(scene.CursorSlot, 3);
                      EXPECT_EQ(scene.TopSlot, 1);
                      Press(TKey::Down);
                      break;
                    case 2:
                      EXPECT_EQ(scene.CursorSlot, 4);
                      EXPECT_EQ(scene.TopSlot, 2);
                      // TopSlot changes at once while the boxes are still drawn 64 pixels off; the
                      // offset then shrinks by 8 an update and reaches 0 after 8 updates.
                      EXPECT_EQ(scene.SlotScroll, -64);
                      Press(TKey::Down);  // comes while the boxes slide: ignored
                      break;
                    default:
                      break;
                  }
                  // Phases 3 to 10 are the eight updates after the jump to -64, giving -56 up to
                  // 0.
                  if (phase >= 3 && phase <= 10) scroll.push_back(scene.SlotScroll);
                  if (phase == 10) {
                    // Still 4, so the Down pressed during the slide was dropped and not kept for
                    // later.
                    EXPECT_EQ(scene.CursorSlot, 4);
                    // A folder in the slot file's place: the save cannot be written.
                    std::filesystem::create_directory(TKivgSaveData::SlotFileName(4));
                    Press(TKey::Enter);
                  } else if (phase == 11) {
                    EXPECT_EQ(GameSystem->SceneCode, scnSaveLoad);
                    EXPECT_TRUE(scene.Started());
                    EXPECT_EQ(sounds_.Count(kBuzzerFile), 1);
                    // A failed save must leave both the counter and the last slot as they were, or
                    // the game in memory would claim a save that does not exist.
                    EXPECT_EQ(GameSystem->TimesSaved, timesSaved);
                    EXPECT_EQ(GameSystem->LastSaveSlot, 3);
                    // The help line now shows some other text than the usual prompt.
                    EXPECT_NE(scene.SaveHelpWindow.Text, DbVocabulary->SavePrompt);
                    EXPECT_FALSE(scene.SaveHelpWindow.Text.empty());
                    // Clears the way, so that the second attempt on the same slot can succeed.
                    std::filesystem::remove(TKivgSaveData::SlotFileName(4));
                  } else if (phase == 12) {
                    Press(TKey::Enter);  // again, once the first press is let go
                  } else if (phase == 13) {
                    EXPECT_EQ(GameSystem->SceneCode, scnMenu);
                    EXPECT_EQ(GameSystem->TimesSaved, timesSaved + 1);
                    EXPECT_EQ(GameSystem->LastSaveSlot, 4);
                    EXPECT_TRUE(std::filesystem::is_regular_file(TKivgSaveData::SlotFileName(4)));
                    backend_.RequestQuit();
                  }
                  ++phase;
                }),
            0);
  EXPECT_EQ(scroll, (std::vector<int32_t>{-56, -48, -40, -32, -24, -16, -8, 0}));
  EXPECT_GT(phase, 13);
}

TEST_F(FrontScenes, LoadingATakenSlotRestoresTheGameOnTheField) {
  // Marks the saved state: on when saved, turned off afterwards, so it is on at the end only if
  // the load restored it.
  constexpr int32_t kSwitch = 5;
  int phase = 0;
  int loadedAt = -1;
  int chosenAt = -1;
  EXPECT_EQ(Run({"TestPlay", "HideTitle"}, 3000,
                [&] {
                  switch (phase) {
                    case 0:
                      GameParty->MapId = 1;  // a save made on the start map
                      GameSystem->SetSwitch(kSwitch, 1);
                      SaveInto(2);
                      GameSystem->SetSwitch(kSwitch, 0);
                      SaveFileScene->SaveMode = false;
                      GameSystem->SceneCode = scnSaveLoad;
                      break;
                    case 1:
                      EXPECT_EQ(SaveFileScene->CursorSlot, 2);
                      chosenAt = backend_.Frame();
                      Press(TKey::Enter);
                      break;
                    case 2:
                      // Loading runs to its end inside the update that sees the key, so this frame
                      // number includes every fade and wait on the way to the field.
                      loadedAt = backend_.Frame();
                      EXPECT_EQ(GameSystem->SceneCode, scnField);
                      EXPECT_EQ(GameSystem->GetSwitch(kSwitch), 1);
                      EXPECT_EQ(sounds_.Count(kDecisionFile), 1);
                      backend_.RequestQuit();
                      break;
                    default:
                      break;
                  }
                  ++phase;
                }),
            0);
  // A message box shown by the program would not fail the test by itself, so each one is reported
  // with its text.
  for (const auto& m : backend_.Messages()) ADD_FAILURE() << m.Text;
  // The fade out, 48 frames of the music fading, 16 of silence, the field's fade in.
  EXPECT_GE(loadedAt - chosenAt, 5 + 48 + 16 + 34);
}

}  // namespace
}  // namespace tessel
