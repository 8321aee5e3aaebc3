// The screen, picture, animation, wait, key-input and media commands through the
// interpreter, the field's transitions faked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/battle_animation.h"
#include "database/database.h"
#include "database/messages.h"
#include "media/display/display_errors.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/exception.h"
#include "state/map/party.h"
#include "state/picture.h"
#include "state/screen.h"
#include "state/script/scripter.h"
#include "tests/state/script_world.h"
#include "tools/gamekit/art.h"

namespace tessel::test {
namespace {

using gamekit::TScript;

enum : int32_t {
  kEraseScreen = 11010,
  kShowScreen = 11020,
  kTintScreen = 11030,
  kFlashScreen = 11040,
  kShakeScreen = 11050,
  kPanScreen = 11060,
  kWeather = 11070,
  kShowPicture = 11110,
  kMovePicture = 11120,
  kErasePicture = 11130,
  kMapAnimation = 11210,
  kWait = 11410,
  kPlayMusic = 11510,
  kFadeOutMusic = 11520,
  kMemorizeMusic = 11530,
  kPlayMemorizedMusic = 11540,
  kPlaySound = 11550,
  kMovie = 11560,
  kKeyInput = 11610,
};

// The field's transitions: out darkens the board, in lights it again.
class TTransitionScenes : public TScriptScenes {
 public:
  void MessageCloseNow() override { ++WindowCloses; }
  // Darkening the board matters to the tests: the erase command looks at the brightness to tell
  // whether the screen is already dark. If the fake left it lit, a second erase would start
  // another transition.
  void TransitionOut(int32_t type) override {
    Outs.push_back(type);
    MainDraw->Board().Brightness = 0;
  }
  void TransitionIn(int32_t type) override {
    Ins.push_back(type);
    MainDraw->Board().Brightness = 100;
  }

  int32_t WindowCloses = 0;
  std::vector<int32_t> Outs;
  std::vector<int32_t> Ins;
};

class ScreenCommandsTest : public ::testing::Test {
 protected:
  ScreenCommandsTest()
      : world_(std::make_unique<TScriptWorld>([](gamekit::TGameFolder& game) {
          gamekit::WritePicture(game.Folder(), "Picture", gamekit::art::kWorldMap);
          gamekit::TGameFolder::AddPage(game.AddEvent(game.Map(1), 3, 4, "Lamp"));
        })),
        w(*world_),
        guard_(scenes_) {
    // The commands reach the screen and the pictures through these globals, so they are pointed at
    // the fixture's own objects before a test runs its first line.
    GameScreen = &screen_;
    GamePictures = &pictures_;
    w.World.ActivatePages();
  }
  ~ScreenCommandsTest() override {
    // A destructor's body runs before the members are destroyed, so the globals are empty by the
    // time screen_ and pictures_ go.
    GameScreen = nullptr;
    GamePictures = nullptr;
  }

  // Runs the one line on the main interpreter, as map event `eventId`'s.
  void RunLine(int32_t code, std::vector<int32_t> params, std::string text = {},
               int32_t eventId = 0) {
    // Whatever the previous line left behind, its wait included, is dropped first, so Waits()
    // afterwards belongs to this line alone.
    w.Scripter.Clear();
    w.Run(TScript().Add(code, std::move(params), std::move(text)), eventId);
    // A failed ASSERT inside a helper leaves the helper and not the test, so the checks after a
    // failed RunLine still run and may fail as well.
    ASSERT_TRUE(w.Scripter.ExecuteCommand());
  }
  int32_t Waits() const { return w.Scripter.FramesToWait; }
  TAudioLog& Audio() { return w.World.Audio; }

  std::unique_ptr<TScriptWorld> world_;
  TScriptWorld& w;
  TVellumDraw draw_;
  TTransitionScenes scenes_;
  // Declared after scenes_, so it is destroyed while the scenes it was given still exist.
  TKivgSceneLinkGuard guard_;
  TKivgScreen screen_;
  TKivgPicture pictures_;
};

TEST_F(ScreenCommandsTest, EraseTwiceErasesOnceAndShowTakesItsTransition) {
  // The -1 below means the transition stored for transfers, so 7 is what the fake must receive.
  // The 3 of the second erase must never arrive.
  GameSystem->SetTeleportEraseTransition(7);
  RunLine(kEraseScreen, {-1});
  RunLine(kEraseScreen, {3});
  EXPECT_EQ(scenes_.Outs, std::vector<int32_t>{7}) << "the second finds the screen dark";
  RunLine(kShowScreen, {5});
  EXPECT_EQ(scenes_.Ins, std::vector<int32_t>{5});
  EXPECT_EQ(scenes_.WindowCloses, 3) << "each closes the message window";
}

TEST_F(ScreenCommandsTest, TintAtOnceWaitsOneFrameAndTimedTintWaitsItsDuration) {
  RunLine(kTintScreen, {50, 60, 70, 80, 0, 1});
  EXPECT_EQ(screen_.GetToneRed(), 50) << "0 tenths: at once";
  EXPECT_EQ(screen_.GetToneSaturation(), 80);
  EXPECT_EQ(Waits(), 1);
  // The fifth parameter is the duration in tenths, at six frames each: 5 gives 30 frames. The
  // sixth decides whether the script waits for them, as the same tint with 0 shows next.
  RunLine(kTintScreen, {100, 100, 100, 100, 5, 1});
  EXPECT_EQ(screen_.ToneFrames, 30);
  EXPECT_EQ(Waits(), 30);
  RunLine(kTintScreen, {100, 100, 100, 100, 5, 0});
  EXPECT_EQ(Waits(), 0);
}

TEST_F(ScreenCommandsTest, FlashModes) {
  // Six parameters: mode 0, once, with its wait.
  RunLine(kFlashScreen, {31, 0, 0, 20, 2, 1});
  EXPECT_EQ(screen_.FlashMode, TKivgScreen::fmOnce);
  EXPECT_EQ(screen_.FlashFrames, 12);
  EXPECT_EQ(Waits(), 12);
  // The seventh parameter is the mode: 0 once, 1 repeating, 2 stop. The wait flag is set here too
  // and must be ignored, or the script would wait on a flash that has no end.
  RunLine(kFlashScreen, {31, 0, 0, 20, 2, 1, 1});
  EXPECT_EQ(screen_.FlashMode, TKivgScreen::fmRepeat);
  EXPECT_EQ(Waits(), 0) << "a repeating flash never waits";
  RunLine(kFlashScreen, {0, 0, 0, 0, 0, 0, 2});
  EXPECT_EQ(screen_.FlashMode, TKivgScreen::fmStopped);
  // Nine tenths with the wait flag would make 54 frames in another mode. Mode 3 starts nothing and
  // so must not wait either.
  RunLine(kFlashScreen, {31, 31, 31, 31, 9, 1, 3});
  EXPECT_EQ(screen_.FlashMode, TKivgScreen::fmStopped) << "mode 3 does nothing";
  EXPECT_EQ(Waits(), 0);
}

TEST_F(ScreenCommandsTest, ShakeModes) {
  RunLine(kShakeScreen, {3, 4, 2, 1});
  EXPECT_EQ(screen_.ShakeFrames, 12);
  EXPECT_EQ(Waits(), 12);
  // Same numbers as before plus a fifth parameter, the mode. The 2 tenths no longer count: the
  // frames go to 65535 and the set wait flag is ignored. Mode 2 below brings the frames back to 0.
  RunLine(kShakeScreen, {3, 4, 2, 1, 1});
  EXPECT_EQ(screen_.ShakeMode, TKivgScreen::smUntilStopped);
  EXPECT_EQ(screen_.ShakeFrames, 65535);
  EXPECT_EQ(Waits(), 0) << "shaking until stopped has no end to wait for";
  RunLine(kShakeScreen, {0, 0, 0, 0, 2});
  EXPECT_EQ(screen_.ShakeFrames, 0);
}

TEST_F(ScreenCommandsTest, PanFixFollowPanAndReturn) {
  RunLine(kPanScreen, {0});
  EXPECT_FALSE(GameParty->CameraFollows);
  RunLine(kPanScreen, {1});
  EXPECT_TRUE(GameParty->CameraFollows);
  // The first parameter picks the action: 0 holds the camera, 1 lets it follow, 2 pans and 3
  // returns. A pan of 3 tiles moves the target by 3 * 256 = 768 units from home, and the wait is
  // the number of frames the pan still needs.
  RunLine(kPanScreen, {2, 1, 3, 4, 1});
  EXPECT_EQ(GameParty->TargetOffsetX, TKivgParty::kHomeOffsetX - 3 * 256);
  EXPECT_GT(Waits(), 0);
  EXPECT_EQ(Waits(), GameParty->PanFramesLeft());
  // The return is asked for while the pan is unfinished, so it must set the target to the home
  // offset itself and not undo a distance. The speed of 99 is cut to 6.
  RunLine(kPanScreen, {3, 0, 0, 99, 0});
  EXPECT_EQ(GameParty->TargetOffsetX, TKivgParty::kHomeOffsetX);
  EXPECT_EQ(GameParty->PanSpeed, PanSpeedOf(6)) << "speeds are held to 1..6";
  EXPECT_EQ(Waits(), 0);
}

TEST_F(ScreenCommandsTest, Weather) {
  RunLine(kWeather, {2, 1});
  EXPECT_EQ(screen_.WeatherType, TKivgScreen::wtSnow);
  EXPECT_EQ(screen_.WeatherStrength, 1);
}

TEST_F(ScreenCommandsTest, PicturesReadTheirBottomTransparencyByCount) {
  const std::string name = gamekit::art::kWorldMap;
  // 15 parameters: the bottom takes the top's transparency; 16: p14.
  RunLine(kShowPicture, {1, 0, 160, 120, 0, 100, 30, 0, 100, 100, 100, 100, 0, 0, 70}, name);
  EXPECT_EQ(pictures_.Get(1).PictureName, name);
  // The line above does carry 70 as p14, but with 15 parameters it is not read, so the bottom gets
  // p6, the top's 30.
  EXPECT_EQ(pictures_.Get(1).BottomTransparency, 30);
  GameSystem->SetVariable(1, 40);
  GameSystem->SetVariable(2, 50);
  // One more parameter makes 16, and now p14 counts: the bottom is 70 while the top stays at 30.
  // p1 = 1 turns the place into variable numbers, so x and y come from variables 1 and 2.
  RunLine(kShowPicture, {2, 1, 1, 2, 0, 100, 30, 0, 100, 100, 100, 100, 0, 0, 70, 0}, name);
  EXPECT_EQ(pictures_.Get(2).BottomTransparency, 70);
  EXPECT_EQ(pictures_.Get(2).PictureX, 40) << "the place from variables";
  EXPECT_EQ(pictures_.Get(2).PictureY, 50);

  // Move: 16 parameters keep the bottom with the top, 17 read p16; p14 tenths, p15 wait.
  RunLine(kMovePicture, {1, 0, 10, 20, 0, 100, 40, 0, 100, 100, 100, 100, 0, 0, 3, 1});
  EXPECT_EQ(pictures_.Get(1).TargetBottomTransparency, 40);
  // p14 is 3 tenths, which make 18 frames, and the 1 in p15 makes the script wait for them.
  EXPECT_EQ(pictures_.Get(1).MoveFrames, 18);
  EXPECT_EQ(Waits(), 18);
  RunLine(kMovePicture, {1, 0, 10, 20, 0, 100, 40, 0, 100, 100, 100, 100, 0, 0, 0, 1, 90});
  EXPECT_EQ(pictures_.Get(1).TargetBottomTransparency, 90);
  EXPECT_EQ(Waits(), 1) << "a wait lasts at least a frame";

  RunLine(kErasePicture, {1});
  // Erasing the same picture again finds it empty and has to pass quietly, without touching
  // picture 2.
  RunLine(kErasePicture, {1});
  EXPECT_TRUE(pictures_.Get(1).PictureName.empty());
  EXPECT_EQ(pictures_.Get(2).PictureName, name);
}

TEST_F(ScreenCommandsTest, PictureIdsOutsideTheFiftyAreIgnored) {
  // These are the values just outside 1..50, and a negative one. An index taken from them
  // unchecked would fall outside the pictures.
  for (int32_t id : {0, 51, -1}) {
    RunLine(kShowPicture, {id, 0, 1, 1, 0, 100}, gamekit::art::kWorldMap);
    // The move asks to wait for one tenth, so an accepted id would show up as 6 frames. No wait
    // means the line was dropped as a whole.
    RunLine(kMovePicture, {id, 0, 1, 1, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1});
    RunLine(kErasePicture, {id});
    EXPECT_EQ(Waits(), 0) << id;
  }
  // The valid pictures are checked too, in case a wrong id was wrapped or held to a neighbour
  // instead of being ignored.
  for (int32_t id = 1; id <= TKivgPicture::kPictureCount; ++id)
    EXPECT_TRUE(pictures_.Get(id).PictureName.empty()) << id;
}

TEST_F(ScreenCommandsTest, MapAnimationOnTheFramesEventWaitsTwiceItsFrames) {
  TKivAnimationItem& animation = *DbAnimation->FindOrAdd(3);
  // An animation without frames would make the expected wait 0, which could not be told from no
  // wait, so four are appended.
  for (int32_t i = 0; i < 4; ++i) animation.Frames.Append();
  RunLine(kMapAnimation, {3, ciThisEvent, 1, 0}, {}, 1);
  EXPECT_TRUE(screen_.AnimationPlaying);
  EXPECT_EQ(screen_.AnimationTarget, 1) << "10005 names the frame's event";
  EXPECT_EQ(Waits(), 2 * animation.FrameCount());

  // The third parameter is the wait flag and the fourth makes the animation cover the whole
  // screen. The party is a target by its own number, so no event is needed for this line.
  RunLine(kMapAnimation, {3, ciParty, 0, 1});
  EXPECT_EQ(screen_.AnimationTarget, ciParty);
  EXPECT_TRUE(screen_.AnimationGlobal);
  EXPECT_EQ(Waits(), 0);

  w.Scripter.Clear();
  // The script claims to belong to event 9, so ciThisEvent leads to an event that is not there. It
  // must end in the error and not in an animation without a target.
  w.Run(TScript().Add(kMapAnimation, {3, ciThisEvent, 0, 0}), 9);
  try {
    w.Scripter.ExecuteCommand();
    FAIL() << "event 9 does not exist";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), SEventMissing);
  }
}

TEST_F(ScreenCommandsTest, WaitCountsTenthsAndAtLeastOneFrame) {
  RunLine(kWait, {5});
  EXPECT_EQ(Waits(), 30);
  RunLine(kWait, {0});
  EXPECT_EQ(Waits(), 1);
  // Six frames a tenth would take this past 32 bits, so the count is held at INT32_MAX. A wrapped
  // product could turn the longest wait into a short one.
  RunLine(kWait, {0x7FFFFFFF});
  EXPECT_EQ(Waits(), INT32_MAX) << "the duration saturates";
}

TEST_F(ScreenCommandsTest, KeyWaitIgnoresPressesAlreadyLatchedAndEndsOnAcceptedCancel) {
  // A key input accepting cancel, then a key wait: cancel ends the wait too.
  w.Run(TScript().Add(kKeyInput, {1, 0, 0, 0, 1}).Add(kWait, {0, 1}).Add(kWait, {3}));
  // The press is latched before either command runs. The key input reads held keys and so stores
  // 0, and the wait after it must not take this old press for an answer.
  MainInput->Trigger = InputBit(kInputCancel);
  ASSERT_TRUE(w.Scripter.ExecuteCommand());
  EXPECT_EQ(GameSystem->GetVariable(1), 0) << "without a wait: the keys held, none";
  ASSERT_TRUE(w.Scripter.ExecuteCommand());
  EXPECT_TRUE(w.Scripter.WaitingForKey);
  EXPECT_EQ(MainInput->Trigger, 0u) << "the poller ran once more";
  EXPECT_FALSE(w.Scripter.ExecuteCommand());
  // A press that comes after the wait began does end it. The same call goes on to the following
  // wait line, which is why it returns true.
  MainInput->Trigger = InputBit(kInputCancel);
  EXPECT_TRUE(w.Scripter.ExecuteCommand());
  EXPECT_FALSE(w.Scripter.WaitingForKey);
}

TEST_F(ScreenCommandsTest, KeyInputLayoutsByCount) {
  struct TCase {
    const char* Name;
    std::vector<int32_t> Params;
    uint32_t Held;
    int32_t Direction;
    int32_t Code;
  };
  const uint32_t up = InputBit(kInputUp);
  const uint32_t decision = InputBit(kInputDecision);
  const uint32_t digits37 = InputBit(kInputDigit0 + 3) | InputBit(kInputDigit0 + 7);
  // p2 to p4 accept directions, decision and cancel, and with 9 parameters p5 and p6 add digits
  // and arithmetic keys. With 10, p5 is shift and p9 is up: the case with p9 = 0 gives no key
  // though p2 is 1. With 14, p10 to p13 are the directions, p11 being left. When several keys are
  // held one code is stored: decision wins over up.
  const TCase cases[] = {
      {"no key", {1, 0, 1, 1, 1}, 0, kDirectionNone, kcNone},
      {"directions held", {1, 0, 1, 0, 0}, up, kDirectionUp, kcUp},
      {"up and decision", {1, 0, 1, 1, 0}, up | decision, kDirectionUp, kcDecision},
      {"digits 3 and 7", {1, 0, 0, 0, 0, 1, 0, 0, 0}, digits37, kDirectionNone, 17},
      {"digits not accepted", {1, 0, 0, 0, 0}, digits37, kDirectionNone, kcNone},
      {"arithmetic", {1, 0, 0, 0, 0, 0, 1, 0, 0}, InputBit(kInputMinus), kDirectionNone, kcMinus},
      {"10: single up", {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}, up, kDirectionUp, kcUp},
      {"10: up not accepted", {1, 0, 1, 0, 0, 0, 1, 1, 1, 0}, up, kDirectionUp, kcNone},
      {"10: shift", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, InputBit(kInputShift), kDirectionNone, kcShift},
      {"14: single left",
       {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
       InputBit(kInputLeft),
       kDirectionLeft,
       kcLeft},
      {"14: all four become the group",
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
       up,
       kDirectionUp,
       kcUp},
  };
  for (const TCase& c : cases) {
    // Held keys and direction are written straight into the input object, so a case depends on no
    // real device and replaces what the one before had set.
    MainInput->Press = c.Held;
    MainInput->Direction = c.Direction;
    // The -1 is no key code. Where no key is accepted it shows that the command wrote kcNone and
    // did not simply leave the variable alone.
    GameSystem->SetVariable(1, -1);
    RunLine(kKeyInput, c.Params);
    EXPECT_EQ(GameSystem->GetVariable(1), c.Code) << c.Name;
  }
}

TEST_F(ScreenCommandsTest, KeyInputWithWaitTakesTheNextNewPressAndItsTime) {
  // p1 asks to wait, p7 names variable 2 for the time and p8 switches the timing on. Decision and
  // cancel are both accepted, so the code stored at the end tells which of the two presses was
  // taken.
  w.Run(TScript().Add(kKeyInput, {1, 1, 1, 1, 1, 0, 0, 2, 1}));
  MainInput->Trigger = InputBit(kInputDecision);
  ASSERT_TRUE(w.Scripter.ExecuteCommand());
  EXPECT_TRUE(w.Scripter.WaitingForKeyInput);
  EXPECT_EQ(MainInput->Trigger, 0u) << "latched presses do not answer";
  // The counter is set by hand instead of running 30 steps. At six steps a tenth it must come out
  // as 5.
  w.Scripter.KeyTimingCounter = 30;
  MainInput->Trigger = InputBit(kInputCancel);
  w.Scripter.ExecuteCommand();
  EXPECT_FALSE(w.Scripter.WaitingForKeyInput);
  EXPECT_EQ(GameSystem->GetVariable(1), kcCancel);
  EXPECT_EQ(GameSystem->GetVariable(2), 5) << "30 steps are five tenths";
}

TEST_F(ScreenCommandsTest, MusicAndSounds) {
  w.World.Folder.Write("Music/Theme.mid", "MThd");
  w.World.Folder.Write("Sound/Bell.wav", "RIFF");
  RunLine(kPlayMusic, {0, 80, 100, 50}, "Theme");
  ASSERT_EQ(Audio().Music.size(), 1u);
  EXPECT_EQ(GameSystem->CurrentMusic.Volume, 80);
  RunLine(kMemorizeMusic, {});
  // "(OFF)" is a command to stop and not a file, so it adds nothing to the log: Theme and its
  // replay from memory are the two entries counted below.
  RunLine(kPlayMusic, {0, 80, 100, 50}, "(OFF)");
  RunLine(kPlayMemorizedMusic, {});
  EXPECT_EQ(Audio().Music.size(), 2u) << "the memorized music plays again";
  EXPECT_EQ(GameSystem->CurrentMusic.FileName, "Theme");
  RunLine(kFadeOutMusic, {1500});
  EXPECT_TRUE(GameSystem->MusicFaded);

  RunLine(kPlaySound, {90, 100, 50}, "Bell");
  EXPECT_EQ(Audio().Sounds.size(), 1u);
  RunLine(kPlaySound, {90, 100, 50}, "(OFF)");
  EXPECT_EQ(Audio().SoundStops, 1) << "(OFF) stops every sound";
  EXPECT_EQ(Audio().Sounds.size(), 1u);
}

TEST_F(ScreenCommandsTest, MovieStopsWaveMusicAndGivesTheWaveOutputBack) {
  // In a RIFF file the type follows the four letters and a four-byte size, which the dots fill
  // here, so the file reads as wave music.
  w.World.Folder.Write("Music/Sea.wav", "RIFF....WAVE");
  RunLine(kPlayMusic, {0, 100, 100, 50}, "Sea");
  // A fade-in is set by hand so that the test can see it dropped: music that was cut off by a
  // movie comes back at once and does not fade in again.
  GameSystem->CurrentMusic.FadeIn = 500;
  // No such movie was written to the folder. The wave output is closed and reopened all the same,
  // and the music counts twice, for its first start and its restart.
  RunLine(kMovie, {0, 0, 0, 320, 240}, "Missing");
  EXPECT_EQ(Audio().WaveCloses, 1);
  EXPECT_EQ(Audio().WaveOpens, 1);
  EXPECT_EQ(Audio().Music.size(), 2u) << "the stopped wave music starts again";
  EXPECT_EQ(GameSystem->CurrentMusic.FadeIn, 0);
}

TEST_F(ScreenCommandsTest, MovieThatCannotPlayStillGivesTheWaveOutputBack) {
  draw_.Start();
  // This file exists, so the command gets as far as the player, which cannot read it and throws.
  // The counts below show that the output is reopened on the way out through the exception too.
  w.World.Folder.Write("Movie/Broken.avi", "not a movie at all");
  w.Run(TScript().Add(kMovie, {0, 0, 0, 320, 240}, "Broken"));
  EXPECT_THROW(w.Scripter.ExecuteCommand(), EDirectShowError);
  EXPECT_EQ(Audio().WaveCloses, 1);
  EXPECT_EQ(Audio().WaveOpens, 1);
}

}  // namespace
}  // namespace tessel::test
