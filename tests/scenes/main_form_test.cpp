#include "scenes/main_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/messages.h"
#include "database/resource_lookup.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/event_pump.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_backend.h"
#include "platform/paths.h"
#include "platform/user_store.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/debug_scene.h"
#include "scenes/field/field_scene.h"
#include "scenes/game_over_scene.h"
#include "scenes/menu/menu_scene.h"
#include "scenes/name_scene.h"
#include "scenes/save_file_scene.h"
#include "scenes/shop_scene.h"
#include "scenes/title_scene.h"
#include "scenes/windows/message_pool.h"
#include "scenes/windows/message_window.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/system.h"
#include "tests/platform/scoped_env.h"
#include "tests/support/support.h"
#include "tests/support/watched_backend.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

using Words = std::vector<std::string>;

constexpr const char* kTitle = "Test Quest";
constexpr int32_t kPotion = 1;
constexpr int32_t kSword = 2;
constexpr int32_t kCave = 3;

using test::TWatchedBackend;

// A small game in a folder of its own, the program pointed at it, and a registry of the
// test's own that knows no runtime package.
class MainForm : public ::testing::Test {
 protected:
  MainForm()
      : store_(UserStoreVariable, (temp_.Path() / "registry.ini").string()),
        folder_(GameFolderVariable, game_.Folder()) {
    UseHeadlessAudio();
  }
  ~MainForm() override { GameFolder = savedFolder_; }

  // The minimal game with two items, terrain 3 with a backdrop and a test party of hero 1
  // at level 5 with the sword; `edit` changes the database before it is written.
  void WriteGame(const std::function<void()>& edit = {}) {
    gamekit::TGameFolder game(game_.Folder());
    gamekit::MakeMinimalGame(game);
    game.SetTitle(kTitle);
    DbItem->ResetCount(2);
    DbItem->Get(kPotion).Name = "Potion";
    DbItem->Get(kPotion).Type = itMedicine;
    DbItem->Get(kSword).Name = "Sword";
    DbItem->Get(kSword).Type = itWeapon;
    DbGround->Get(kCave).BackdropName = "Cave";
    DbSystem->TestBackdrop = "Plain";
    TKivTestPlayerItem& member = DbSystem->TestParty.GetAt(0);
    member.HeroId = 1;
    member.Level = 5;
    member.Equipment[0] = kSword;
    if (edit) edit();
    game.Write();
  }

  // The form made and shown as the program block does, for calls from the test.
  std::unique_ptr<TFormKivGameMain> ShownForm(const Words& words) {
    GameFolder = game_.Folder();
    auto form = std::make_unique<TFormKivGameMain>(words);
    form->FormCreate();
    form->FormShow();
    return form;
  }

  // The whole program; `frames` served frames later the window is closed.
  int Run(const Words& words, int frames = 200,
          const std::function<void(TFormKivGameMain&)>& configure = {}) {
    const std::function<void()> watch = backend_.OnFrame;
    backend_.OnFrame = [this, frames, watch] {
      if (watch) watch();
      if (backend_.Frame() == frames) backend_.RequestQuit();
    };
    return RunGameProgram(words, configure);
  }

  const THeadlessBackend::TMessage* LastMessage() const {
    return backend_.Messages().empty() ? nullptr : &backend_.Messages().back();
  }

  test::TempFolder temp_;
  test::TempFolder game_;
  test::ScopedEnv store_;
  test::ScopedEnv folder_;
  std::string savedFolder_ = GameFolder;
  TWatchedBackend backend_;
};

TEST_F(MainForm, WithoutTheRuntimePackageShowsItsMessageAndEndsWithoutAWindow) {
  game_.Write("Tessel.ini", "[Tessel]\r\nGameTitle=No Package\r\n");
  EXPECT_EQ(RunGameProgram({}), 1);
  ASSERT_EQ(backend_.Messages().size(), 1u);
  EXPECT_EQ(backend_.Messages()[0].Caption, "Vantor Forge 3");
  EXPECT_EQ(backend_.Messages()[0].Text,
            "The Vantor Forge 3 Runtime Package is not present or not registered.");
  EXPECT_FALSE(backend_.Messages()[0].Error);
  EXPECT_EQ(backend_.HeadlessVideo().ModeSwitches(), 0);
  EXPECT_EQ(FormKivGameMain, nullptr);
}

TEST_F(MainForm, CommandLineWordsAreComparedExactly) {
  game_.Write("Tessel.ini", "[Tessel]\r\nGameTitle=Words\r\n");
  struct TCase {
    Words Line;
    bool BattleTest, TestPlay, ShowLogo, ShowTitle, Window;
  };
  const TCase cases[] = {
      {{}, false, false, true, true, false},
      {{"TestPlay", "HideTitle", "Window"}, false, true, false, false, true},
      {{"testplay", "hidetitle", "window"}, false, false, true, true, false},
      {{"BattleTest", "Title", "Window"}, true, true, false, true, true},
      {{"Play", "HideTitle"}, false, false, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line.empty() ? "(none)" : c.Line[0]);
    GameFolder = game_.Folder();
    TFormKivGameMain form(c.Line);
    form.FormCreate();
    EXPECT_EQ(form.BattleTestMode, c.BattleTest);
    EXPECT_EQ(form.TestPlayMode, c.TestPlay);
    EXPECT_EQ(form.ShowLogo, c.ShowLogo);
    EXPECT_EQ(form.ShowTitle, c.ShowTitle);
    EXPECT_EQ(MainDraw->GetScreenMode() == TScreenMode::smWindow, c.Window);
    EXPECT_EQ(form.Caption, "Words");
    EXPECT_EQ(Application().Title, "Words");
    EXPECT_EQ(backend_.HeadlessVideo().Caption(), "Words");
    EXPECT_EQ(form.GameFolderName, game_.Path().filename().string());
    EXPECT_FALSE(form.ExeReadOnly);
  }
}

TEST_F(MainForm, AFolderThatCannotBeWrittenOrReadIsReadOnlyAndUntitled) {
  GameFolder = (game_.Path() / "missing").string() + "/";
  TFormKivGameMain form({});
  form.FormCreate();
  EXPECT_TRUE(form.ExeReadOnly);
  EXPECT_EQ(form.Caption, "Untitled");
  EXPECT_EQ(form.GameFolderName, "missing");
}

TEST_F(MainForm, BadBattleTestWordShowsTheMonsterGroupMessageUnderTheGameTitle) {
  WriteGame([] { DbBattle->AutoPlacement = 1; });
  const Words cases[] = {
      {"BattleTest"},                                        // no troop word
      {"BattleTest", "", "", "x", "0", "0", "0"},            // not a number
      {"BattleTest", "", "", "1", "0", "0"},                 // no terrain word
      {"BattleTest", "", "", "1", "0", "5", "0"},            // no such formation
      {"BattleTest", "", "", "1", "0", "-1", "0"},           //
      {"BattleTest", "", "", "1", "0", "0", "12x"},          // trailing letters
      {"BattleTest", "", "", "1", "0", "0", "99"},           // terrain the database lacks
      {"BattleTest", "", "", "99999999999", "0", "0", "0"},  // beyond 32 bits
  };
  for (const Words& words : cases) {
    SCOPED_TRACE(words.size() > 3 ? words[3] + " " + words.back() : "(short)");
    const size_t before = backend_.Messages().size();
    EXPECT_EQ(Run(words), 1);
    ASSERT_EQ(backend_.Messages().size(), before + 1);
    EXPECT_EQ(LastMessage()->Caption, kTitle);
    EXPECT_EQ(LastMessage()->Text, SMonGroupMissing);
    EXPECT_TRUE(LastMessage()->Error);
  }
}

TEST_F(MainForm, BattleTestEndsTheProgramOnceTheBattleLeavesItsScene) {
  WriteGame();
  int updates = 0;
  int lastFrame = 0;
  EXPECT_EQ(Run({"BattleTest", "HideTitle", "Window", "1", "0", "0", "0"}, 1000,
                [&](TFormKivGameMain& form) {
                  form.AfterSceneUpdate = [&] {
                    EXPECT_EQ(GameSystem->SceneCode, scnBattle);
                    // What the battle scene does at its end: it hands over to the field.
                    if (++updates == 5) GameSystem->SceneCode = scnField;
                    lastFrame = backend_.Frame();
                  };
                }),
            0);
  EXPECT_EQ(updates, 5);
  EXPECT_LT(backend_.Frame(), lastFrame + 5);
  EXPECT_TRUE(backend_.Messages().empty());
}

TEST_F(MainForm, BattleTestBackdropIsTheTerrainsOnlyInAutoPlacementWithMode0) {
  struct TCase {
    int32_t AutoPlacement;
    std::string Mode, Terrain, Backdrop;
  };
  const TCase cases[] = {
      {1, "0", "3", "Cave"},  {1, "0", "0", "Plain"}, {1, "1", "3", "Plain"},
      {0, "0", "3", "Plain"}, {2, "0", "3", "Plain"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.AutoPlacement) + " " + c.Mode + " " + c.Terrain);
    WriteGame([&] { DbBattle->AutoPlacement = c.AutoPlacement; });
    auto form = ShownForm({"BattleTest", "", "", "7", c.Mode, "3", c.Terrain});
    form->ResetGame();
    EXPECT_EQ(BattleScene->BackdropName, c.Backdrop);
    EXPECT_EQ(BattleScene->TerrainId, std::stoi(c.Terrain));
  }
}

TEST_F(MainForm, BattleTestFieldsTheTestPartyWithEveryBattleItem) {
  WriteGame([] {
    DbPlayer->ResetCount(2);
    DbPlayer->Get(2).Name = "Other";
    gamekit::SetStartParty(*DbSystem, {2, 1});
  });
  auto form = ShownForm({"BattleTest", "HideTitle", "Window", "7", "1", "2", "0"});
  GamePartyInfo->GainItem(kSword, 3);
  form->ResetGame();

  EXPECT_EQ(GameSystem->SceneCode, scnBattle);
  EXPECT_EQ(BattleScene->TroopId, 7);
  EXPECT_EQ(BattleScene->BackdropMode, 1);
  EXPECT_EQ(BattleScene->Formation, 2);
  EXPECT_TRUE(BattleScene->EscapeEnabled);
  EXPECT_EQ(GamePartyInfo->MemberIdAt(0), 1);
  EXPECT_EQ(GamePartyInfo->MemberIdAt(1), 0);
  const TKivgPlayerItem& hero = *GamePartyInfo->MemberAt(0);
  EXPECT_EQ(hero.GetLevel(), 5);
  EXPECT_EQ(hero.EquipmentAt(0), kSword);
  EXPECT_EQ(hero.Hp, hero.GetMaxHp());
  EXPECT_EQ(GamePartyInfo->ItemCount(kPotion), 99);
  EXPECT_EQ(GamePartyInfo->ItemCount(kSword), 0);  // the reset took the stock given before
}

TEST_F(MainForm, ResetGameResetsEverySceneTheDebugSceneToo) {
  WriteGame();
  auto form = ShownForm({});
  const std::vector<std::function<bool()>> started = {
      [] { return FieldScene->Started(); },  [] { return MenuScene->Started(); },
      [] { return BattleScene->Started(); }, [] { return ShopScene->Started(); },
      [] { return NameScene->Started(); },   [] { return SaveFileScene->Started(); },
      [] { return TitleScene->Started(); },  [] { return GameOverScene->Started(); },
      [] { return DebugScene->Started(); },
  };
  FieldScene->Update();
  MenuScene->Update();
  // A battle needs a troop to set up; the flag is what the reset must clear.
  BattleScene->BattleStarted = 1;
  ShopScene->Update();
  NameScene->NameHeroId = 1;
  NameScene->Update();
  SaveFileScene->Update();
  TitleScene->Update();
  GameOverScene->Update();
  DebugScene->Update();
  MessagePool->Add("left over");
  GameSystem->SceneCode = scnMenu;
  MainDraw->Board().Brightness = 100;

  const int before = backend_.Frame();
  form->ResetGame();
  for (size_t i = 0; i < started.size(); ++i) EXPECT_FALSE(started[i]()) << "scene " << i;
  EXPECT_EQ(MessagePool->Count(), 0);
  EXPECT_FALSE(MessageWindow->IsCreated());
  EXPECT_EQ(MainDraw->Board().Brightness, 0);
  EXPECT_EQ(GameSystem->SceneCode, scnTitle);
  EXPECT_EQ(backend_.Frame() - before, 20);
}

// Play-time frames as the frame loop counts them, noted after every served frame: a
// game reset clears the count, and it stays 0 while the reset waits.
TEST_F(MainForm, F12HeldKeepsTheScreenBlackUntilLetGoAnd20FramesAndResetsOnce) {
  WriteGame();
  std::vector<int32_t> playFrames;
  std::vector<int> presents;
  backend_.OnFrame = [&] {
    playFrames.push_back(GameSystem ? GameSystem->FrameCount : -1);
    presents.push_back(backend_.HeadlessVideo().Presents());
  };
  constexpr int kDown = 50, kUp = 90;  // F12 held from frame 50 to frame 89
  backend_.HoldKeys(kDown, kUp - 1, {TKey::F12});
  EXPECT_EQ(Run({}, 200), 0);

  // Frame n of the backend is the n + 1-th entry. Before F12 the game counts up.
  ASSERT_GT(playFrames[kDown - 1], 0);
  int resets = 0;
  for (size_t i = 1; i < playFrames.size(); ++i)
    if (playFrames[i] < playFrames[i - 1]) ++resets;
  EXPECT_EQ(resets, 1);
  // Black and still while F12 is held and for 20 frames after, then the title runs.
  for (int n = kDown; n < kUp + 20; ++n) EXPECT_EQ(playFrames[n], 0) << "frame " << n;
  EXPECT_EQ(playFrames[kUp + 20], 1);
  // The frame under way when F12 went down, then the reset's black screen; nothing more
  // is presented until the title draws.
  EXPECT_EQ(presents[kDown] - presents[kDown - 1], 2);
  EXPECT_EQ(presents[kUp + 19], presents[kDown]);
}

TEST_F(MainForm, ASceneChangeCostsNoFrameAndCodesAbove8StillPresentAndWait) {
  constexpr int kFieldFadeInFrames = 10;
  WriteGame();
  struct TUpdate {
    int Frame;
    uint8_t Code;
  };
  std::vector<TUpdate> updates;
  std::vector<int> presents;  // after each served frame
  backend_.OnFrame = [&] { presents.push_back(backend_.HeadlessVideo().Presents()); };
  int frameAt9 = -1;
  // Without the logo and the title picture the title's start-up is one short fade.
  EXPECT_EQ(Run({"TestPlay", "HideTitle"}, 120,
                [&](TFormKivGameMain& form) {
                  form.AfterSceneUpdate = [&] {
                    updates.push_back({backend_.Frame(), GameSystem->SceneCode});
                    if (updates.size() == 10) {
                      MainDraw->Board().Brightness = 0;  // the title leaves a black screen
                      GameSystem->SceneCode = scnField;
                    }
                    if (updates.size() == 20) {
                      GameSystem->SceneCode = 9;
                      frameAt9 = backend_.Frame();
                    }
                  };
                }),
            0);
  ASSERT_GT(updates.size(), 30u);
  EXPECT_EQ(updates[9].Code, scnTitle);
  EXPECT_EQ(updates[10].Code, scnField);
  // The field ran in the title's iteration: its first update is only its fade-in.
  EXPECT_EQ(updates[10].Frame, updates[9].Frame + kFieldFadeInFrames);
  EXPECT_EQ(updates[11].Frame, updates[10].Frame + 1);
  // Scene 9 updates nothing, but the loop still presents once and waits every frame.
  EXPECT_EQ(updates.back().Code, 9);
  for (int n = frameAt9 + 2; n < 110; ++n)
    EXPECT_EQ(presents[n] - presents[n - 1], 1) << "frame " << n;
}

TEST_F(MainForm, ClosingTheWindowDuringAFadeEndsTheProgramSilently) {
  WriteGame();
  int32_t brightness = -1;
  bool fadeEnded = false;
  EXPECT_EQ(Run({"TestPlay", "HideTitle"}, 60,
                [&](TFormKivGameMain& form) {
                  form.AfterSceneUpdate = [&] {
                    if (brightness >= 0) return;
                    brightness = 0;
                    struct TNote {
                      int32_t& Brightness;
                      ~TNote() { Brightness = MainDraw->Board().Brightness; }
                    } note{brightness};
                    TitleScene->FadeOut(1);  // the title has faded in by now
                    fadeEnded = true;
                  };
                }),
            0);
  EXPECT_FALSE(fadeEnded);
  EXPECT_GT(brightness, 0);
  EXPECT_LT(brightness, 100);
  EXPECT_TRUE(backend_.Messages().empty());
}

TEST_F(MainForm, TheLinkAnswersForTheFormWhileItRunsAndEverythingIsFreedAfter) {
  WriteGame();
  bool testPlay = false;
  EXPECT_EQ(Run({"TestPlay", "HideTitle"}, 30,
                [&](TFormKivGameMain& form) {
                  form.AfterSceneUpdate = [&] {
                    testPlay = Scenes().TestPlayMode();
                    Scenes().AddPoolMessage("line");
                    EXPECT_EQ(Scenes().PoolCount(), 1);
                    EXPECT_EQ(Scenes().TakePoolLine(), "line");
                  };
                }),
            0);
  EXPECT_TRUE(testPlay);
  EXPECT_FALSE(Scenes().TestPlayMode());
  EXPECT_EQ(FormKivGameMain, nullptr);
  EXPECT_EQ(MainDraw, nullptr);
  EXPECT_EQ(MainInput, nullptr);
  EXPECT_EQ(DataBase, nullptr);
  EXPECT_EQ(GameSystem, nullptr);
  EXPECT_EQ(MessagePool, nullptr);
  EXPECT_EQ(MessageWindow, nullptr);
  EXPECT_EQ(FieldScene, nullptr);
  EXPECT_EQ(DebugScene, nullptr);
  EXPECT_TRUE(backend_.Messages().empty());
}

}  // namespace
}  // namespace tessel
