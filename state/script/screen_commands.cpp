// The screen and what plays on it: erasing and showing the field, tone, flash, shake, pan
// and weather, the fifty pictures, battle animations on the map, timed and key waits, the
// key-input command, music, sound effects and movies.

#include <algorithm>
#include <string>

#include "database/battle_animation.h"
#include "database/database.h"
#include "database/resource_lookup.h"
#include "database/system.h"
#include "media/board.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/picture.h"
#include "state/scene_link.h"
#include "state/screen.h"
#include "state/script/command_table.h"
#include "state/script/script_data.h"
#include "state/script/scripter.h"
#include "state/system.h"

namespace tessel {

namespace {

enum TScreenCode : int32_t {
  ecEraseScreen = 11010,
  ecShowScreen = 11020,
  ecTintScreen = 11030,
  ecFlashScreen = 11040,
  ecShakeScreen = 11050,
  ecPanScreen = 11060,
  ecWeather = 11070,
  ecShowPicture = 11110,
  ecMovePicture = 11120,
  ecErasePicture = 11130,
  ecMapAnimation = 11210,
  ecWait = 11410,
  ecPlayMusic = 11510,
  ecFadeOutMusic = 11520,
  ecMemorizeMusic = 11530,
  ecPlayMemorizedMusic = 11540,
  ecPlaySound = 11550,
  ecMovie = 11560,
  ecKeyInput = 11610,
};

// Flash and shake modes as the commands number them.
enum TEffectMode : int32_t { emOnce = 0, emRepeat = 1, emStop = 2 };
// Pan commands.
enum TPanMode : int32_t { pmFix = 0, pmFollow = 1, pmPan = 2, pmReturn = 3 };
// A shake until stopped runs this long before it would end by itself.
constexpr int32_t kEndlessShakeFrames = 65535;
// The sound name that stops every sound.
constexpr const char* kSoundOff = "(OFF)";
// Show picture reads its bottom transparency when the line has more parameters than this;
// move picture when it has more than kMoveBottomAfter.
constexpr int32_t kShowBottomAfter = 15;
constexpr int32_t kMoveBottomAfter = 16;
// A map animation's wait: two frames for each of its frames.
constexpr int32_t kFramesPerAnimationFrame = 2;

int32_t Operand(bool fromVariables, int32_t value) {
  return fromVariables ? VariableValue(value) : value;
}

// The interpreter waits `frames`, at least one frame.
void WaitAtLeastOneFrame(TKivgBaseScripter& scripter, int32_t frames) {
  scripter.FramesToWait = std::max(1, frames);
}

// A transition from the line, or the teleport transition of `role` for a negative one.
int32_t TransitionOf(int32_t type, TKivgTransitionRole role) {
  if (type >= 0 || GameSystem == nullptr) return type;
  return GameSystem->GetTransition(role);
}

void CommandEraseScreen(const TKivgCommand& c) {
  TKivgSceneLink& scenes = Scenes();
  scenes.MessageCloseNow();
  if (MainDraw != nullptr && MainDraw->Board().Brightness <= 0) return;  // already dark
  scenes.TransitionOut(TransitionOf(c.Param(0), trTeleportErase));
}

void CommandShowScreen(const TKivgCommand& c) {
  TKivgSceneLink& scenes = Scenes();
  scenes.MessageCloseNow();
  scenes.TransitionIn(TransitionOf(c.Param(0), trTeleportShow));
}

void CommandTintScreen(const TKivgCommand& c) {
  if (GameScreen == nullptr) return;
  const int32_t frames = TenthsToFrames(c.Param(4));
  GameScreen->SetTone(c.Param(0), c.Param(1), c.Param(2), c.Param(3), frames);
  if (c.Param(5) != 0) WaitAtLeastOneFrame(c.Scripter, frames);
}

void CommandFlashScreen(const TKivgCommand& c) {
  if (GameScreen == nullptr) return;
  const int32_t frames = TenthsToFrames(c.Param(4));
  switch (c.Param(6)) {
    case emOnce:
      GameScreen->Flash(c.Param(0), c.Param(1), c.Param(2), c.Param(3), frames,
                        TKivgScreen::fmOnce);
      if (c.Param(5) != 0) WaitAtLeastOneFrame(c.Scripter, frames);
      break;
    case emRepeat:
      GameScreen->Flash(c.Param(0), c.Param(1), c.Param(2), c.Param(3), frames,
                        TKivgScreen::fmRepeat);
      break;
    case emStop:
      GameScreen->StopFlash();
      break;
    default:
      break;
  }
}

void CommandShakeScreen(const TKivgCommand& c) {
  if (GameScreen == nullptr) return;
  switch (c.Param(4)) {
    case emOnce: {
      const int32_t frames = TenthsToFrames(c.Param(2));
      GameScreen->Shake(c.Param(0), c.Param(1), frames, TKivgScreen::smTimed);
      if (c.Param(3) != 0) WaitAtLeastOneFrame(c.Scripter, frames);
      break;
    }
    case emRepeat:
      GameScreen->Shake(c.Param(0), c.Param(1), kEndlessShakeFrames, TKivgScreen::smUntilStopped);
      break;
    case emStop:
      GameScreen->StopShake();
      break;
    default:
      break;
  }
}

void CommandPanScreen(const TKivgCommand& c) {
  if (GameParty == nullptr) return;
  // The party holds pan speeds to their range.
  switch (c.Param(0)) {
    case pmFix:
    case pmFollow:
      GameParty->CameraFollows = c.Param(0) != pmFix ? 1 : 0;
      return;
    case pmPan:
      GameParty->PanScreen(c.Param(1), c.Param(2), c.Param(3));
      break;
    case pmReturn:
      GameParty->ResetPan(c.Param(3));
      break;
    default:
      return;
  }
  if (c.Param(4) != 0) c.Scripter.FramesToWait = GameParty->PanFramesLeft();
}

void CommandWeather(const TKivgCommand& c) {
  if (GameScreen != nullptr) GameScreen->SetWeather(c.Param(0), c.Param(1));
}

// Picture `id`, or nullptr for an id outside 1 .. 50 (the line is then ignored).
TKivgPictureItem* PictureOf(int32_t id) {
  if (GamePictures == nullptr || id < 1 || id > TKivgPicture::kPictureCount) return nullptr;
  return &GamePictures->Get(id);
}

void CommandShowPicture(const TKivgCommand& c) {
  TKivgPictureItem* picture = PictureOf(c.Param(0));
  if (picture == nullptr) return;
  const bool fromVariables = c.Param(1) != 0;
  const int32_t top = c.Param(6);
  const int32_t bottom = c.Line.ParamCount() > kShowBottomAfter ? c.Param(14) : top;
  picture->Show(c.Line.Text, Operand(fromVariables, c.Param(2)), Operand(fromVariables, c.Param(3)),
                c.Param(4), c.Param(5), top, bottom, c.Param(7), c.Param(8), c.Param(9),
                c.Param(10), c.Param(11), c.Param(12), c.Param(13));
}

void CommandMovePicture(const TKivgCommand& c) {
  TKivgPictureItem* picture = PictureOf(c.Param(0));
  if (picture == nullptr) return;
  const bool fromVariables = c.Param(1) != 0;
  const int32_t top = c.Param(6);
  const int32_t bottom = c.Line.ParamCount() > kMoveBottomAfter ? c.Param(16) : top;
  const int32_t frames = TenthsToFrames(c.Param(14));
  picture->MoveTo(Operand(fromVariables, c.Param(2)), Operand(fromVariables, c.Param(3)),
                  c.Param(5), top, bottom, c.Param(8), c.Param(9), c.Param(10), c.Param(11),
                  c.Param(12), c.Param(13), frames);
  if (c.Param(15) != 0) WaitAtLeastOneFrame(c.Scripter, frames);
}

void CommandErasePicture(const TKivgCommand& c) {
  if (TKivgPictureItem* picture = PictureOf(c.Param(0))) picture->Erase();
}

void CommandMapAnimation(const TKivgCommand& c) {
  if (GameScreen == nullptr) return;
  const int32_t animationId = c.Param(0);
  int32_t target = c.Param(1);
  if (target == ciThisEvent) {
    // The frame's own event must still be on the map.
    c.Scripter.GetCharacter(ciThisEvent, c.Frame);
    target = c.Frame.EventId;
  }
  const bool wait = c.Param(2) != 0;
  GameScreen->ShowBattleAnimation(animationId, 0, target, c.Param(3));
  if (wait && DbAnimation != nullptr)
    c.Scripter.FramesToWait = kFramesPerAnimationFrame * DbAnimation->Get(animationId).FrameCount();
}

void CommandWait(const TKivgCommand& c) {
  if (c.Param(1) != 0) {
    c.Scripter.WaitingForKey = 1;
    // Presses already latched for this frame must not end the wait.
    if (MainInput != nullptr) MainInput->Update();
    return;
  }
  WaitAtLeastOneFrame(c.Scripter, TenthsToFrames(c.Param(0)));
}

void CommandPlayMusic(const TKivgCommand& c) {
  if (GameSystem == nullptr) return;
  TKivMusic music;
  music.FileName = c.Line.Text;
  music.FadeIn = c.Param(0);
  music.Volume = c.Param(1);
  music.Tempo = c.Param(2);
  music.Balance = c.Param(3);
  GameSystem->PlayMusic(music, false);
}

void CommandFadeOutMusic(const TKivgCommand& c) {
  if (GameSystem != nullptr) GameSystem->FadeOutMusic(c.Param(0));
}

void CommandMemorizeMusic(const TKivgCommand&) {
  if (GameSystem != nullptr) GameSystem->MemorizedMusic.Assign(GameSystem->CurrentMusic);
}

void CommandPlayMemorizedMusic(const TKivgCommand&) {
  if (GameSystem == nullptr) return;
  GameSystem->MemorizedMusic.FadeIn = 0;
  // A copy: playing writes the current music, which may be the record played.
  TKivMusic music;
  music.Assign(GameSystem->MemorizedMusic);
  GameSystem->PlayMusic(music, false);
}

void CommandPlaySound(const TKivgCommand& c) {
  if (GameSystem == nullptr) return;
  if (c.Line.Text == kSoundOff) {
    GameSystem->Audio->StopSounds();
    return;
  }
  TKivSound sound;
  sound.FileName = c.Line.Text;
  sound.Volume = c.Param(0);
  sound.Tempo = c.Param(1);
  sound.Balance = c.Param(2);
  GameSystem->PlaySound(sound);
}

// The movie owns the sound device while it plays: the wave output closes for it, and opens
// again with the menu sounds however the movie ends.
class TWaveOutputPause {
 public:
  explicit TWaveOutputPause(TKivgSystem& system) : system_(system) { system_.Audio->TermWave(); }
  ~TWaveOutputPause() {
    system_.Audio->InitWave();
    system_.ReserveMenuSounds();
  }
  TWaveOutputPause(const TWaveOutputPause&) = delete;
  TWaveOutputPause& operator=(const TWaveOutputPause&) = delete;

 private:
  TKivgSystem& system_;
};

void CommandMovie(const TKivgCommand& c) {
  if (GameSystem == nullptr) return;
  TKivgSystem& system = *GameSystem;
  // Wave music shares the wave output with the movie: it stops, and starts again after.
  const std::string musicPath = system.MusicPath(system.CurrentMusic.FileName);
  if (!musicPath.empty() && IsRiffFile(musicPath)) system.FadeOutMusic(0);

  const bool fromVariables = c.Param(0) != 0;
  const int32_t x = Operand(fromVariables, c.Param(1));
  const int32_t y = Operand(fromVariables, c.Param(2));
  const int32_t width = c.Param(3);
  const int32_t height = c.Param(4);
  const std::string name = c.Line.Text;
  {
    TWaveOutputPause pause(system);
    std::string path;
    // A movie the game does not have plays as nothing.
    if (MainDraw != nullptr && FindResourceFile(name, "Movie", MovieExts, path))
      MainDraw->PlayMovie(path, x, y, width, height);
    if (MainInput != nullptr) MainInput->Update();
  }
  system.CurrentMusic.FadeIn = 0;
  TKivMusic music;
  music.Assign(system.CurrentMusic);
  system.PlayMusic(music, false);
}

void CommandKeyInput(const TKivgCommand& c) {
  TKivgBaseScripter& s = c.Scripter;
  const int32_t count = c.Line.ParamCount();
  auto flag = [&c](int32_t index) -> uint8_t { return c.Param(index) != 0 ? 1 : 0; };
  s.KeyInputVariable = c.Param(0);
  s.KeyDirections = flag(2);
  s.KeyDecision = flag(3);
  s.KeyCancel = flag(4);
  s.KeyDigits = s.KeyArithmetic = s.KeyTiming = 0;
  s.KeyTimingVariable = 0;
  s.KeyShift = s.KeyDown = s.KeyLeft = s.KeyRight = s.KeyUp = 0;

  // Lines of 10 parameters hold the single keys in the place where longer lines hold the
  // digits and the timing.
  constexpr int32_t kDigitsLine = 6;
  constexpr int32_t kSingleKeysLine = 10;
  int32_t singles = -1;  // index of the Shift flag, -1 for none
  if (count >= kDigitsLine && count != kSingleKeysLine) {
    s.KeyDigits = flag(5);
    s.KeyArithmetic = flag(6);
    s.KeyTimingVariable = c.Param(7);
    s.KeyTiming = flag(8);
    if (count > kSingleKeysLine) singles = 9;
  } else if (count == kSingleKeysLine) {
    singles = 5;
  }
  if (singles >= 0) {
    s.KeyDirections = 0;
    s.KeyShift = flag(singles);
    s.KeyDown = flag(singles + 1);
    s.KeyLeft = flag(singles + 2);
    s.KeyRight = flag(singles + 3);
    s.KeyUp = flag(singles + 4);
  }
  if (count >= kDigitsLine && s.KeyDown && s.KeyLeft && s.KeyRight && s.KeyUp) {
    s.KeyDown = s.KeyLeft = s.KeyRight = s.KeyUp = 0;
    s.KeyDirections = 1;
  }
  if (s.KeyTiming != 0) s.KeyTimingCounter = 0;

  if (c.Param(1) != 0) {
    s.WaitingForKeyInput = 1;
    // Only keys pressed from the next frame on count.
    if (MainInput != nullptr) MainInput->Update();
    return;
  }
  if (GameSystem != nullptr) GameSystem->SetVariable(c.Param(0), s.PressedKeyCode(false));
  if (GameMap != nullptr) GameMap->Events.RefreshPages();
}

}  // namespace

void RegisterScreenCommands(TKivgCommandTable& table) {
  table.Register(ecEraseScreen, CommandEraseScreen);
  table.Register(ecShowScreen, CommandShowScreen);
  table.Register(ecTintScreen, CommandTintScreen);
  table.Register(ecFlashScreen, CommandFlashScreen);
  table.Register(ecShakeScreen, CommandShakeScreen);
  table.Register(ecPanScreen, CommandPanScreen);
  table.Register(ecWeather, CommandWeather);
  table.Register(ecShowPicture, CommandShowPicture);
  table.Register(ecMovePicture, CommandMovePicture);
  table.Register(ecErasePicture, CommandErasePicture);
  table.Register(ecMapAnimation, CommandMapAnimation);
  table.Register(ecWait, CommandWait);
  table.Register(ecPlayMusic, CommandPlayMusic);
  table.Register(ecFadeOutMusic, CommandFadeOutMusic);
  table.Register(ecMemorizeMusic, CommandMemorizeMusic);
  table.Register(ecPlayMemorizedMusic, CommandPlayMemorizedMusic);
  table.Register(ecPlaySound, CommandPlaySound);
  table.Register(ecMovie, CommandMovie);
  table.Register(ecKeyInput, CommandKeyInput);
}

}  // namespace tessel
