// The field's frame and its blocking sequences on a gamekit game: transfers, the inn, the
// debug key, leaving the field and game over.

#include "scenes/field/field_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/midi_synth.h"
#include "platform/stream.h"
#include "scenes/windows/message_window.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/picture.h"
#include "state/scene_link.h"
#include "state/screen.h"
#include "state/script/command_table.h"
#include "tests/media/midi_test_tools.h"
#include "tests/scenes/field_fixture.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

using test::TFieldWorld;

// Set for both the erase and the show transition, it lets a transfer finish without serving a
// frame.
constexpr uint8_t kNoTransition = 20;

// Map 1 (the start) and map 2, each 20 x 15 grass.
void AddSecondMap(gamekit::TGameFolder& game) {
  game.AddMap(2, "Other", 20, 15);
}

TEST(FieldScene, ANewGameStandsTheLeaderOnTheStartTile) {
  // No update runs here, so the position checked is the one the new game itself sets.
  TFieldWorld world;
  EXPECT_EQ(GameParty->MapId, 1);
  EXPECT_EQ(GameParty->X, 10);
  EXPECT_EQ(GameParty->Y, 7);
  EXPECT_FALSE(world.Field().TeleportPending());
}

TEST(FieldScene, ATransferToAnotherMapErasesPicturesAndFlashButTheSameMapKeepsThem) {
  struct TCase {
    int32_t MapId;
    bool Kept;
  };
  for (const TCase& c : {TCase{1, true}, TCase{2, false}}) {
    // Each case needs a world of its own, because the first transfer changes the global game state
    // that the second would start from.
    TFieldWorld world(AddSecondMap);
    GamePictures->Get(1).PictureName = "Sun";
    GameScreen->Flash(31, 31, 31, 31, 60, TKivgScreen::fmOnce);
    // The flash lasts 60 frames, so it still has strength left after the transfer unless the
    // transfer erases it.
    GameScreen->AnimationPlaying = 1;
    // This only records the transfer; PerformTeleport carries it out and clears the pending state.
    // The last argument is the direction, and 4 comes out as drLeft.
    world.Field().RequestTeleport(c.MapId, 3, 4, 4);
    world.Field().PerformTeleport();
    EXPECT_EQ(GameParty->MapId, c.MapId);
    EXPECT_EQ(GameParty->X, 3);
    EXPECT_EQ(GameParty->Y, 4);
    EXPECT_EQ(GameParty->Direction, drLeft);
    EXPECT_EQ(GamePictures->Get(1).PictureName.empty(), !c.Kept) << c.MapId;
    EXPECT_EQ(GameScreen->GetFlashStrength() > 0, c.Kept) << c.MapId;
    EXPECT_EQ(GameScreen->AnimationPlaying, c.Kept ? 1 : 0) << c.MapId;
    EXPECT_FALSE(world.Field().TeleportPending());
  }
}

TEST(FieldScene, ATransferOnADarkScreenRunsNoTransitionAndStaysDark) {
  TFieldWorld world(AddSecondMap);
  MainDraw->Board().Brightness = 0;
  // Transitions block and serve frames while they run, so an unchanged frame count shows that none
  // ran.
  const int before = world.Frames();
  world.Field().RequestTeleport(2, 5, 5, 0);
  world.Field().PerformTeleport();
  EXPECT_EQ(world.Frames(), before);
  EXPECT_EQ(GameParty->MapId, 2);
  EXPECT_EQ(MainDraw->Board().Brightness, 0);
}

TEST(FieldScene, NoTransitionMeansNoEraseAndAnInstantShow) {
  TFieldWorld world(AddSecondMap);
  // Both have to be set before PerformTeleport, which runs the erase before the move and the show
  // after it.
  GameSystem->SetTeleportEraseTransition(kNoTransition);
  GameSystem->SetTeleportShowTransition(kNoTransition);
  const int before = world.Frames();
  world.Field().RequestTeleport(2, 5, 5, 0);
  world.Field().PerformTeleport();
  EXPECT_EQ(world.Frames(), before);
  EXPECT_EQ(MainDraw->Board().Brightness, 100);
  EXPECT_EQ(GameParty->MapId, 2);
}

TEST(FieldScene, AnEraseTransitionEndsWithTheShowTransitionBright) {
  TFieldWorld world(AddSecondMap);
  const int before = world.Frames();
  world.Field().RequestTeleport(2, 5, 5, 0);
  world.Field().PerformTeleport();
  EXPECT_GT(world.Frames(), before);
  EXPECT_EQ(MainDraw->Board().Brightness, 100);
}

TEST(FieldScene, F9OpensTheDebugSceneOnlyInTestPlay) {
  for (bool testPlay : {false, true}) {
    TFieldWorld world({},
                      testPlay ? std::vector<std::string>{"TestPlay"} : std::vector<std::string>{});
    world.Update();  // the fade-in
    world.Backend().PressKey(TKey::F9);
    world.Update();
    EXPECT_EQ(GameSystem->SceneCode, testPlay ? scnDebug : scnField) << testPlay;
  }
}

TEST(FieldScene, LeavingTheFieldFadesOutInTenFrames) {
  TFieldWorld world;
  world.Update();
  EXPECT_TRUE(world.Field().Started());
  // The field notices the changed scene code in its next update and runs the whole fade-out inside
  // that one call.
  GameSystem->SceneCode = scnMenu;
  const int before = world.Frames();
  world.Update();
  EXPECT_EQ(world.Frames() - before, 10);
  EXPECT_EQ(MainDraw->Board().Brightness, 0);
  EXPECT_FALSE(world.Field().Started());
}

TEST(FieldScene, TheInnHealsInTheDarkAndEndsItsWaitWhenNoMusicPlays) {
  TFieldWorld world;
  TKivgPlayerItem& hero = *GamePartyInfo->MemberAt(0);
  hero.Hp = 1;
  // RestAtInn returns only when it is done, so the difference counts all its frames. A fade by 3
  // takes 34 frames for the full 100, and two of them take 68, which leaves a small margin below
  // 80.
  const int before = world.Frames();
  world.Field().RestAtInn();
  EXPECT_EQ(hero.Hp, hero.GetMaxHp());
  // The two fades by 3 a frame; no frame of the 600-frame wait without inn music.
  EXPECT_LT(world.Frames() - before, 80);
  EXPECT_EQ(MainDraw->Board().Brightness, 100);
}

TEST(FieldScene, TheInnWaitEndsAtTheInnMusicsEndOrAfter600FramesWhicheverComesFirst) {
  if (FindSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  // One note held for the song's length: 96 ticks a quarter at 120 beats a minute, so
  // 192 ticks a second.
  const auto frames = [](const std::string& noteTicks) {
    TFieldWorld world([&](gamekit::TGameFolder& game) {
      // Without a file name the inn has no music, which gives the run that measures the fades
      // alone.
      if (noteTicks.empty()) return;
      // The build callback runs before the game is written, so the name reaches the database files
      // that the program loads.
      DbSystem->InnMusic.FileName = "Inn";
      std::filesystem::create_directories(game.Folder() + "Music");
      TFileStream file(game.Folder() + "Music/Inn.mid", TFileMode::Create);
      const std::vector<uint8_t> song =
          test::Smf(96, {"00 90 3C 64 " + noteTicks + " 80 3C 00 00 FF 2F 00"});
      file.WriteBuffer(song.data(), song.size());
      file.Commit();
    });
    const int before = world.Frames();
    world.Field().RestAtInn();
    return world.Frames() - before;
  };
  // Subtracted from every other run, so that only the length of the wait is compared.
  const int fades = frames("");
  // Songs of one and two seconds (192 and 384 ticks) end the wait after their length and
  // the player's start-up of 140 ms; a twenty-second one (3840 ticks) is cut off at 600.
  constexpr int kStartUpFrames = 9;
  // MIDI lengths carry seven bits a byte: 81 40 is 1 * 128 + 64 = 192 ticks, one second or 60
  // frames. The margin of 2 allows for the music's end not falling exactly on a frame.
  EXPECT_NEAR(frames("81 40") - fades, 60 + kStartUpFrames, 2);
  EXPECT_NEAR(frames("83 00") - fades, 120 + kStartUpFrames, 2);
  // 9E 00 is 30 * 128 = 3840 ticks. The cut-off counts frames and does not depend on the music, so
  // this value is exact.
  EXPECT_EQ(frames("9E 00") - fades, 600);
}

TEST(FieldScene, AStartedBattleLeavesForTheBattleScene) {
  TFieldWorld world;
  TKivgBattleSetup setup;
  setup.TroopId = 1;
  Scenes().StartBattle(setup);
  EXPECT_EQ(GameSystem->SceneCode, scnBattle);
}

TEST(FieldScene, ALoadedGameShowsTheSavedLeadersGraphicAndPan) {
  TFieldWorld world;
  GamePartyInfo->MemberAt(0)->SetCharSet(gamekit::art::kHeroes, 3, false);
  // The party holds its own copy of the leader's graphic, which has to be renewed before saving.
  GameParty->RefreshGraphic();
  GameParty->SetScreenOffsetX(GameParty->ScreenOffsetX + 512);
  const int32_t pan = GameParty->ScreenOffsetX;
  TMemoryStream saved;
  GameSaveData->SaveToStream(saved);

  // Puts other values in place, so that the graphic and the pan checked at the end can only come
  // from the loaded data.
  GameSaveData->NewGame();
  ASSERT_NE(GameParty->SpriteIndex, 3);
  ASSERT_NE(GameParty->ScreenOffsetX, pan);
  // Writing left the position at the end of the stream; loading has to begin at its start.
  saved.SetPosition(0);
  GameSaveData->LoadFromStream(saved);
  EXPECT_EQ(GameParty->SpriteName, gamekit::art::kHeroes);
  EXPECT_EQ(GameParty->SpriteIndex, 3);
  EXPECT_EQ(GameParty->ScreenOffsetX, pan);
}

// A probe command that kills the party and asks for the game-over check, the way the hero
// commands do from inside a running script.
int gProbeRuns = 0;
constexpr int32_t kProbeCode = 99017;

// CheckGameOver is called while the script is still running, so the frames it serves are nested
// inside the command.
void CommandKillParty(const TKivgCommand&) {
  ++gProbeRuns;
  for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i) GamePartyInfo->MemberAt(i)->Hp = 0;
  Scenes().CheckGameOver();
}

TEST(FieldScene, GameOverFromAParallelCommonEventRunsNoScriptTwice) {
  // A static initializer registers the command once per process, even if the test is repeated.
  static const bool registered = [] {
    TKivgCommandTable::Instance().Register(kProbeCode, CommandKillParty);
    return true;
  }();
  (void)registered;
  gProbeRuns = 0;
  TFieldWorld world([](gamekit::TGameFolder&) {
    DbCommonEvent->ResetCount(1);
    TKivCommonEventItem& event = DbCommonEvent->Get(1);
    event.Trigger = etParallel;
    // The switch holds the event back until the message window is open; without it the first
    // update would already run the probe.
    event.SwitchCondition = 1;
    event.SwitchId = 1;
    gamekit::TScript().Add(kProbeCode).Into(event);
  });
  // A message window open: the check runs field frames until it has closed.
  MessageWindow->BeginMessage();
  MessageWindow->AddLine("Farewell");
  world.Update();
  ASSERT_TRUE(MessageWindow->IsCreated());
  GameSystem->SetSwitch(1, 1);
  // The event runs in this update, and the nested frames meet the same parallel event with its
  // switch still on. A count of 1 shows that they did not start it again.
  world.Update();
  EXPECT_EQ(gProbeRuns, 1);
  EXPECT_FALSE(MessageWindow->IsCreated());
  EXPECT_EQ(GameSystem->SceneCode, scnGameOver);
}

// A probe command that sends the party on to the other of maps 1 and 2, as a parallel
// event with a transfer on each map would.
constexpr int32_t kBounceCode = 99018;
int gBounces = 0;

void CommandBounce(const TKivgCommand&) {
  ++gBounces;
  // Every arrival asks for the next transfer, so the chain has no end of its own.
  Scenes().RequestTeleport(GameParty->MapId == 1 ? 2 : 1, 5, 5, 0);
}

TEST(FieldScene, TransfersThatRequestTransfersEndTheCallAndGoOnNextFrame) {
  static const bool registered = [] {
    TKivgCommandTable::Instance().Register(kBounceCode, CommandBounce);
    return true;
  }();
  (void)registered;
  gBounces = 0;
  TFieldWorld world([](gamekit::TGameFolder& game) {
    AddSecondMap(game);
    // Both maps need the event, or the chain would stop at the first map without one.
    for (int32_t map : {1, 2}) {
      TKivEventPageItem& page = *game.AddEvent(game.Map(map), 1, 1, "Portal").Pages.ItemAt(0);
      page.Trigger = etParallel;
      gamekit::TScript().Add(kBounceCode).Into(page);
    }
  });
  GameSystem->SetTeleportEraseTransition(kNoTransition);
  GameSystem->SetTeleportShowTransition(kNoTransition);
  world.Field().RequestTeleport(2, 5, 5, 0);
  world.Field().PerformTeleport();
  EXPECT_GT(gBounces, 1);
  // PerformTeleport follows several transfers, then returns with the last request still waiting
  // instead of looping forever; the next call takes it up.
  EXPECT_TRUE(world.Field().TeleportPending());
  const int bounces = gBounces;
  world.Field().PerformTeleport();
  EXPECT_GT(gBounces, bounces);
}

}  // namespace
}  // namespace tessel
