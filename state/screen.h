#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "database/field_table.h"
#include "media/board.h"
#include "media/graphics/animation_graphic.h"
#include "media/sheet.h"

namespace tessel {

// What the map battle animation needs of the character it plays on.
class TKivgAnimationTarget {
 public:
  virtual ~TKivgAnimationTarget() = default;
  // Screen position: x of the sprite's centre, y of its bottom.
  virtual int32_t ScreenX() const = 0;
  virtual int32_t ScreenY() const = 0;
  // Starts a flash of the character: colour 0..31, strength 0..31, fading over `frames`.
  virtual void Flash(int32_t red, int32_t green, int32_t blue, int32_t strength,
                     int32_t frames) = 0;
};

// The character an animation target id names (10001 the party, 10002 to 10004 the
// vehicles, any other a map event), or nullptr when there is none. The map characters
// answer here; until they exist nothing does.
TKivgAnimationTarget* FindAnimationTarget(int32_t id);

// One weather particle.
struct TKivgWeatherParticle {
  int32_t Life = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Alpha = 0;
  double AccumX = 0;
  double AccumY = 0;
  double StepX = 0;
  double StepY = 0;
};

// The effects on the whole game screen: the tone and its gradual change, the flash (once
// or repeating), the horizontal shake, the weather with its particles, and the battle
// animation an event plays on the map. GameScreen; saved as its own record.
class TKivgScreen : public TRecord<TKivgScreen, TCatalogBaseItem> {
 public:
  enum TWeather : int32_t { wtNone = 0, wtRain = 1, wtSnow = 2, wtFog = 3, wtSandstorm = 4 };
  enum TFlashMode : int32_t { fmOnce = 0, fmRepeat = 1, fmStopped = 2 };
  enum TShakeMode : int32_t { smTimed = 0, smUntilStopped = 1 };
  static constexpr int32_t kParticleCount = 255;
  // The weather layer's pan range, 1/16 pixel: a 320 x 160 field.
  static constexpr int32_t kPanWidth = 5120;
  static constexpr int32_t kPanHeight = 2560;

  // The animation graphic, the drop sheet, the random noise sheet, then Clear.
  TKivgScreen();
  static const TFieldTable<TKivgScreen>& Table();

  // Tone 100, no flash, shake, animation or weather; particles scattered afresh; fog
  // opacities 0. The flash's repeat values and the two sheets stay.
  void Clear() override;
  // The record read; doubles that are not finite take their reset value.
  void LoadFromStream(TStream& stream) override;

  // Approaches the tone (percent) over `frames` updates; 0 sets it at once.
  void SetTone(int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t frames);
  // Flashes colour 0..31 at `strength` 0..31, fading over `frames`; TFlashMode `mode`.
  void Flash(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t frames,
             int32_t mode);
  void StopFlash();
  // Shakes with `power` and `speed` for `frames` updates; TShakeMode `mode` is recorded.
  void Shake(int32_t power, int32_t speed, int32_t frames, int32_t mode);
  void StopShake();
  // TWeather `type`, strength 0 weak .. 2 strong; then the weather palette.
  void SetWeather(int32_t type, int32_t strength);
  // The fog and sand colours and the fog opacities of the weather and strength in effect.
  void SetWeatherPalette();
  // Plays battle animation `animationId` on the character `target` names, or over the
  // whole screen when `global`; an animation that does not exist raises.
  void ShowBattleAnimation(int32_t animationId, int32_t mirror, int32_t target, int32_t global);
  // After a load: a playing animation takes its record and target again (it stops when
  // the animation no longer exists).
  void RelinkAnimation();

  // One frame of every effect.
  void Update();
  // The weather over the map and pictures (field and battle).
  void DrawWeather(TVellumBoard& board);
  // The map battle animation, when one plays (field).
  void DrawBattleAnimation(TVellumBoard& board);

  // The current tone and flash strength, rounded.
  int32_t GetToneRed() const;
  int32_t GetToneGreen() const;
  int32_t GetToneBlue() const;
  int32_t GetToneSaturation() const;
  int32_t GetFlashStrength() const;
  // Gives a sheet the screen's rounded tone and flash on `control`.
  void ApplyTo(TVellumColorControl& control, bool rebuild) const;

  // The view moved by `d` (1/16 pixel): the weather layer moves with the map.
  void ScrollDown(int32_t d);
  void ScrollUp(int32_t d);
  void ScrollLeft(int32_t d);
  void ScrollRight(int32_t d);

  // Particle 1 .. 255.
  TKivgWeatherParticle& Particle(int32_t n) { return particles_[static_cast<size_t>(n - 1)]; }
  TKivAnimationGraphic& AnimationGraphic() { return animation_; }
  TVellumSheet& DropSheet() { return drops_; }
  TVellumSheet& NoiseSheet() { return noise_; }

  int32_t TargetToneRed;
  int32_t TargetToneGreen;
  int32_t TargetToneBlue;
  int32_t TargetToneSaturation;
  double ScreenToneRed;
  double ScreenToneGreen;
  double ScreenToneBlue;
  double ScreenToneSaturation;
  int32_t ToneFrames;
  int32_t FlashRed;
  int32_t FlashGreen;
  int32_t FlashBlue;
  double FlashStrength;
  int32_t FlashFrames;
  int32_t ShakePower;
  int32_t ShakeSpeed;
  int32_t ShakeX;
  int32_t ShakeY;
  int32_t ShakeFrames;
  int32_t WeatherPanX;
  int32_t WeatherPanY;
  int32_t AnimationId;
  int32_t AnimationTarget;
  int32_t AnimationCounter;
  uint8_t AnimationPlaying;
  uint8_t AnimationGlobal;
  int32_t WeatherType;
  int32_t WeatherStrength;
  int32_t FlashMode;
  int32_t ShakeMode;
  // Opacity of the two fog layers.
  int32_t FogOpacityA = 0;
  int32_t FogOpacityB = 0;
  // What a repeating flash restarts with.
  double RepeatStrength = 0;
  int32_t RepeatFrames = 0;

 protected:
  // The character `id` names; FindAnimationTarget unless a test stands in.
  virtual TKivgAnimationTarget* FindTarget(int32_t id) const { return FindAnimationTarget(id); }

 private:
  void UpdateAnimation();
  void UpdateParticles();
  // Rain and snow: a dead drop is born again with a chance of 1 in `odds` and lives `life`
  // frames; a living one ages and `fall`s.
  void UpdateDrops(int32_t odds, int32_t life,
                   const std::function<void(TKivgWeatherParticle&)>& fall);
  void DrawDrops(TVellumBoard& board, int32_t count, int32_t maxLife, int32_t perLife,
                 const TRect& image);
  void DrawFog(TVellumBoard& board);
  void DrawSand(TVellumBoard& board);

  TKivAnimationGraphic animation_;
  TVellumSheet drops_;
  TVellumSheet noise_;
  std::array<TKivgWeatherParticle, kParticleCount> particles_{};
};

// The screen effects: owned by the save data, null while there are none.
extern TKivgScreen* GameScreen;

}  // namespace tessel
