/*
 * Runs the full-screen effects of the game: colour tone, flash, shake, weather and one battle
 * animation. Setters store targets and frame counts, Update moves the effects on by one frame, and
 * the draw methods put the current state on a board; the fog counters are the exception and
 * advance when drawn. All weather shares one particle array and two small sheets built in the
 * constructor, of which SetWeatherPalette recolours the noise sheet. After a load, RelinkAnimation
 * has to run before a saved animation can go on, because the record holds only its id.
 */
#include "state/screen.h"

#include <algorithm>

#include "database/database.h"
#include "media/trig_tables.h"
#include "platform/random.h"
#include "platform/rounding.h"
#include "state/finite_value.h"

namespace tessel {

TKivgScreen* GameScreen = nullptr;

namespace {

using T = TKivgScreen;

constexpr int32_t kNeutralTone = 100;
constexpr int32_t kStrengths = 3;  // weak, medium, strong
constexpr int32_t kSubPixels = 16;
constexpr int32_t kTurn = 256;

// The particle field that rain and snow tile the screen with.
constexpr int32_t kFieldWidth = 320;
constexpr int32_t kFieldHeight = 160;
constexpr int32_t kScreenCentreX = 160;
constexpr int32_t kScreenCentreY = 120;

// The drop sheet: a 6 x 24 streak over a 2 x 2 flake.
constexpr int32_t kDropWidth = 6;
constexpr int32_t kStreakHeight = 24;
constexpr int32_t kFlakeSide = 2;
constexpr TRect kStreak{0, 0, kDropWidth, kStreakHeight};
constexpr TRect kFlake{0, kStreakHeight, kFlakeSide, kStreakHeight + kFlakeSide};
// The noise sheet: 16 x 16 fog noise over two rows of sand grains.
constexpr int32_t kNoiseSide = 16;
constexpr int32_t kGrainRow = kNoiseSide;
constexpr int32_t kGrainColours = 4;
constexpr TRect kNoise{0, 0, kNoiseSide, kNoiseSide};

// Rain and snow use particles 1..100; the sandstorm 3..255 (1 and 2 keep the fog counters).
constexpr int32_t kDropParticles = 100;
constexpr int32_t kFirstGrain = 3;
constexpr int32_t kRainLife = 12;
constexpr int32_t kSnowLife = 30;
constexpr int32_t kSandLife = 80;
constexpr int32_t kSandAlpha = 180;
constexpr int32_t kOpaque = 255;

constexpr int32_t kFogOpacityA[kStrengths] = {32, 64, 96};
constexpr int32_t kFogOpacityB[kStrengths] = {64, 80, 160};
// Vertical anchor of an animation on its target: top, centre, bottom.
constexpr int32_t kAnchorLift[] = {24, 12, 0};

// A weather strength as a table index: values a save or script puts out of range read as
// the nearest strength.
int32_t StrengthIndex(int32_t strength) {
  // Clamping happens on use and the stored strength stays as it was given: 7 reads as index 2, -1
  // as index 0.
  return ClampInt(strength, 0, kStrengths - 1);
}

// Counters that run for as long as the game does wrap instead of overflowing.
int32_t Wrapped(int32_t value, int32_t add) {
  // The sum is made in unsigned arithmetic because signed overflow is undefined; the largest int32
  // plus 1 becomes the smallest.
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(add));
}

// Draw positions are summed in 64 bits and narrowed only here, so extreme pan, shake or target
// values end at the int32 limits instead of wrapping back into view.
int32_t At(int64_t position) {
  return SaturateInt32(position);
}

}  // namespace

TKivgScreen::TKivgScreen() {
  drops_.Transparent = true;
  drops_.SetSize(kDropWidth, kStreakHeight + kFlakeSide);
  drops_.SetPaletteEntry(1, 255, 255, 255);
  // The streak leans left as it goes down: rows 0 to 3 set column 5, rows 4 to 7 column 4, and
  // rows 20 to 23 column 0.
  for (int32_t r = 0; r < kStreakHeight; ++r) drops_.ScanLine(r)[5 - r / 4] = 1;
  drops_.FillRect(kFlake, 1);
  drops_.RebuildColors();

  noise_.SetSize(kNoiseSide, kNoiseSide + 2);
  for (int32_t y = 0; y < kNoiseSide; ++y)
    for (int32_t x = 0; x < kNoiseSide; ++x)
      noise_.ScanLine(y)[x] = static_cast<uint8_t>(Random(3) + 1);
  // Each grain is one column wide and two rows high in a single colour, palette entries 4 to 7.
  // The noise above uses only entries 1 to 3, so the two can be coloured apart.
  for (int32_t y = kGrainRow; y < kGrainRow + 2; ++y)
    for (int32_t x = 0; x < kGrainColours; ++x) noise_.ScanLine(y)[x] = static_cast<uint8_t>(4 + x);
  noise_.RebuildColors();
  Clear();
}

const TFieldTable<TKivgScreen>& TKivgScreen::Table() {
  // Particles and the animation's data are not part of the record: Clear seeds the former, and
  // RelinkAnimation finds the latter by AnimationId.
  static const TFieldTable<T> table{
      FInt(1, "TargetToneRed", &T::TargetToneRed, kNeutralTone),
      FInt(2, "TargetToneGreen", &T::TargetToneGreen, kNeutralTone),
      FInt(3, "TargetToneBlue", &T::TargetToneBlue, kNeutralTone),
      FInt(4, "TargetToneSaturation", &T::TargetToneSaturation, kNeutralTone),
      FDouble(11, "ScreenToneRed", &T::ScreenToneRed, kNeutralTone),
      FDouble(12, "ScreenToneGreen", &T::ScreenToneGreen, kNeutralTone),
      FDouble(13, "ScreenToneBlue", &T::ScreenToneBlue, kNeutralTone),
      FDouble(14, "ScreenToneSaturation", &T::ScreenToneSaturation, kNeutralTone),
      FInt(15, "ToneFrames", &T::ToneFrames, 0),
      FInt(20, "FlashMode", &T::FlashMode, fmOnce),
      FInt(21, "FlashRed", &T::FlashRed, 0),
      FInt(22, "FlashGreen", &T::FlashGreen, 0),
      FInt(23, "FlashBlue", &T::FlashBlue, 0),
      FDouble(24, "FlashStrength", &T::FlashStrength, 0),
      FInt(25, "FlashFrames", &T::FlashFrames, 0),
      FInt(30, "ShakeMode", &T::ShakeMode, smTimed),
      FInt(31, "ShakePower", &T::ShakePower, 0),
      FInt(32, "ShakeSpeed", &T::ShakeSpeed, 0),
      FInt(33, "ShakeX", &T::ShakeX, 0),
      FInt(34, "ShakeY", &T::ShakeY, 0),
      FInt(35, "ShakeFrames", &T::ShakeFrames, 0),
      FInt(41, "WeatherPanX", &T::WeatherPanX, 0),
      FInt(42, "WeatherPanY", &T::WeatherPanY, 0),
      FInt(43, "AnimationId", &T::AnimationId, 0),
      FInt(44, "AnimationTarget", &T::AnimationTarget, 0),
      FInt(45, "AnimationCounter", &T::AnimationCounter, 0),
      FByte(46, "AnimationPlaying", &T::AnimationPlaying, 0),
      FByte(47, "AnimationGlobal", &T::AnimationGlobal, 0),
      FInt(48, "WeatherType", &T::WeatherType, wtNone),
      FInt(49, "WeatherStrength", &T::WeatherStrength, 0),
  };
  return table;
}

void TKivgScreen::Clear() {
  TRecord::Clear();
  // Random lives from 0 to 39 stagger the particles, so that they do not all end and restart in
  // the same frame.
  for (TKivgWeatherParticle& p : particles_) {
    p = TKivgWeatherParticle{};
    p.Life = Random(40);
    p.X = Random(kFieldWidth);
    p.Y = Random(kFieldHeight);
  }
  FogOpacityA = 0;
  FogOpacityB = 0;
}

void TKivgScreen::LoadFromStream(TStream& stream) {
  TRecord::LoadFromStream(stream);
  // Doubles read from a save may be NaN or infinite, and such a value would spread through the
  // fades and the rounding. A tone falls back to 100 and the flash strength to 0.
  for (double* tone : {&ScreenToneRed, &ScreenToneGreen, &ScreenToneBlue, &ScreenToneSaturation})
    *tone = FiniteOr(*tone, kNeutralTone);
  FlashStrength = FiniteOr(FlashStrength, 0);
}

void TKivgScreen::SetTone(int32_t red, int32_t green, int32_t blue, int32_t saturation,
                          int32_t frames) {
  TargetToneRed = red;
  TargetToneGreen = green;
  TargetToneBlue = blue;
  TargetToneSaturation = saturation;
  ToneFrames = frames;
  // With 0 frames the current tone is overwritten at once, so it shows even if the screen is drawn
  // before the next Update. Otherwise Update moves it towards the target.
  if (frames == 0) {
    ScreenToneRed = red;
    ScreenToneGreen = green;
    ScreenToneBlue = blue;
    ScreenToneSaturation = saturation;
  }
}

void TKivgScreen::Flash(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t frames,
                        int32_t mode) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  FlashStrength = strength;
  FlashFrames = frames;
  // Update uses up FlashStrength and FlashFrames, so the starting values are kept separately for a
  // repeating flash to begin again from.
  RepeatStrength = strength;
  RepeatFrames = frames;
  FlashMode = mode;
}

void TKivgScreen::StopFlash() {
  // Clearing the frames alone would make Update restart a repeating flash, so the mode has to
  // change too.
  FlashMode = fmStopped;
  FlashFrames = 0;
}

void TKivgScreen::Shake(int32_t power, int32_t speed, int32_t frames, int32_t mode) {
  ShakePower = power;
  ShakeSpeed = speed;
  ShakeFrames = frames;
  ShakeMode = mode;
}

void TKivgScreen::StopShake() {
  // The offset is not touched here; the next Update finds no frames left and sets ShakeX and
  // ShakeY to 0.
  ShakeFrames = 0;
}

void TKivgScreen::SetWeather(int32_t type, int32_t strength) {
  WeatherType = type;
  WeatherStrength = strength;
  SetWeatherPalette();
}

// Both fog and sandstorm draw the noise sheet, so switching between them must recolour entries 1
// to 3; the sandstorm also sets the grain colours 4 to 7. Other weather returns early and leaves
// the sheet and opacities alone, since rain and snow use the drop sheet. The opacities follow the
// strength: index 2 gives 96 for the first fog layer and 160 for the second.
void TKivgScreen::SetWeatherPalette() {
  if (WeatherType == wtFog) {
    noise_.SetPaletteEntry(1, 255, 255, 255);
    noise_.SetPaletteEntry(2, 240, 240, 240);
    noise_.SetPaletteEntry(3, 230, 230, 230);
  } else if (WeatherType == wtSandstorm) {
    noise_.SetPaletteEntry(1, 240, 240, 180);
    noise_.SetPaletteEntry(2, 230, 230, 170);
    noise_.SetPaletteEntry(3, 220, 220, 160);
    noise_.SetPaletteEntry(4, 255, 255, 240);
    noise_.SetPaletteEntry(5, 255, 255, 32);
    noise_.SetPaletteEntry(6, 255, 180, 32);
    noise_.SetPaletteEntry(7, 255, 32, 32);
  } else {
    return;
  }
  const int32_t s = StrengthIndex(WeatherStrength);
  FogOpacityA = kFogOpacityA[s];
  FogOpacityB = kFogOpacityB[s];
  noise_.RebuildColors();
}

void TKivgScreen::ShowBattleAnimation(int32_t animationId, int32_t mirror, int32_t target,
                                      int32_t global) {
  // Playing is switched off first and on again only once the animation is set, so a call without a
  // database also stops the one that was running.
  AnimationPlaying = 0;
  AnimationId = animationId;
  AnimationTarget = target;
  AnimationCounter = 0;
  if (!DbAnimation) return;  // no database, nothing to play
  animation_.SetAnimation(&DbAnimation->Get(animationId), mirror, false);
  AnimationPlaying = 1;
  AnimationGlobal = global != 0;
}

void TKivgScreen::RelinkAnimation() {
  if (!AnimationPlaying || AnimationId <= 0) return;
  const TKivAnimationItem* animation = DbAnimation ? DbAnimation->Find(AnimationId) : nullptr;
  if (!animation) {
    // The database no longer has the animation the save was playing.
    AnimationPlaying = 0;
    return;
  }
  // The saved counter is kept, so playback goes on from the frame where the save was made. The
  // mirror setting is not in the record and comes back as 0.
  animation_.SetAnimation(animation, 0, false);
}

void TKivgScreen::Update() {
  // The counters drop before the fades run, so Approach is given the frames left after this one: a
  // tone change over 1 frame passes 0 in its first Update.
  if (ToneFrames > 0) --ToneFrames;
  if (FlashFrames > 0) --FlashFrames;
  if (ShakeFrames > 0) --ShakeFrames;

  Approach(ScreenToneRed, TargetToneRed, ToneFrames);
  Approach(ScreenToneGreen, TargetToneGreen, ToneFrames);
  Approach(ScreenToneBlue, TargetToneBlue, ToneFrames);
  Approach(ScreenToneSaturation, TargetToneSaturation, ToneFrames);

  Approach(FlashStrength, 0, FlashFrames);
  // A repeating flash that has run out jumps back to its full strength within the same Update, so
  // it starts over without a frame in between.
  if (FlashFrames < 1 && FlashMode == fmRepeat) {
    FlashStrength = RepeatStrength;
    FlashFrames = RepeatFrames;
  }

  if (ShakeFrames > 0) {
    // Only the angle modulo one turn matters, so the product may wrap.
    const uint64_t turns =
        (static_cast<uint64_t>(int64_t{ShakeSpeed} + 2) * static_cast<uint64_t>(ShakeFrames) * 4) %
        kTurn;
    // With speed 4, 10 frames left and power 3, the angle is 6 * 10 * 4 = 240 of 256 steps, the
    // amplitude is 7, and the sine of about -0.38 gives a wanted offset of -2.
    const int64_t amplitude = int64_t{ShakePower} * 2 + 1;
    const int64_t wanted =
        TruncSaturated(TableSin(static_cast<int32_t>(turns)) * static_cast<double>(amplitude));
    // ShakeX may move only this far per frame, so it chases the wave instead of jumping to it.
    // Power 3 and speed 4 allow 4 pixels; the added 1 keeps it moving when the division gives 0.
    const int64_t limit = int64_t{ShakePower} * ShakeSpeed / 4 + 1;
    ShakeX = SaturateInt32(std::max(ShakeX - limit, std::min(ShakeX + limit, wanted)));
    ShakeY = 0;
  } else {
    ShakeX = 0;
    ShakeY = 0;
  }

  // This runs after the flash fade above, so a flash set by the animation keeps its full strength
  // until the next Update.
  UpdateAnimation();
  UpdateParticles();
}

void TKivgScreen::UpdateAnimation() {
  if (!AnimationPlaying) return;
  // The target is looked up afresh every frame: a character that is gone ends the
  // animation instead of being touched.
  TKivgAnimationTarget* target = FindTarget(AnimationTarget);
  const TKivAnimationItem* animation = animation_.Animation();
  if (!target || !animation) {
    AnimationPlaying = 0;
    return;
  }
  // ShowBattleAnimation starts the counter at 0, so the first step makes it 1. An animation of 3
  // frames runs through counters 1 to 5, showing frames 0, 1, 1, 2, 2, and ends at 6. A loaded
  // counter at the int32 maximum wraps to a negative value, which ends the animation too.
  AnimationCounter = Wrapped(AnimationCounter, 1);
  // Each animation frame lasts two game frames.
  if (AnimationCounter < 0 || int64_t{AnimationCounter} >= 2 * int64_t{animation->FrameCount()}) {
    AnimationPlaying = 0;
    return;
  }
  const int32_t frame = AnimationCounter / 2;
  const TAnimationFlashEntry screen = animation_.GetScreenFlash(frame);
  // A playing animation replaces the screen flash at every step, including one that was started by
  // another call to Flash. The 0 frames limit each value to a single step.
  Flash(screen.Red, screen.Green, screen.Blue, screen.Strength, 0, fmOnce);
  const TAnimationFlashEntry flash = animation_.GetTargetFlash(frame);
  target->Flash(flash.Red, flash.Green, flash.Blue, flash.Strength, 0);
  // Only odd counters play sounds; each frame has exactly one of them, so its sounds are not
  // started twice.
  if (AnimationCounter % 2 == 1) animation_.PlayFrameSounds(frame);
}

void TKivgScreen::UpdateDrops(int32_t odds, int32_t life,
                              const std::function<void(TKivgWeatherParticle&)>& fall) {
  // A live drop loses one life and moves. A dead one has a chance of 1 in `odds` per frame to
  // reappear at a random place, and it first moves in the following Update.
  for (int32_t n = 1; n <= kDropParticles; ++n) {
    TKivgWeatherParticle& p = Particle(n);
    if (p.Life != 0) {
      p.Life -= 1;
      fall(p);
    } else if (Random(odds) == 0) {
      p.Life = life;
      p.X = Random(kFieldWidth);
      p.Y = Random(kFieldHeight);
    }
  }
}

void TKivgScreen::UpdateParticles() {
  switch (WeatherType) {
    case wtRain:
      UpdateDrops(10, kRainLife, [](TKivgWeatherParticle& p) {
        // One pixel left for every four down matches the slant of the streak on the drop sheet, so
        // a drop travels along its own line.
        p.X -= 1;
        p.Y += 4;
      });
      break;
    case wtSnow:
      UpdateDrops(20, kSnowLife, [](TKivgWeatherParticle& p) {
        // A flake drifts 0 or 1 pixel left and falls 2 or 3, drawn anew each frame, so its path
        // wavers.
        p.X -= Random(2);
        p.Y += Random(2) + 2;
      });
      break;
    case wtSandstorm:
      for (int32_t n = kFirstGrain; n <= kParticleCount; ++n) {
        TKivgWeatherParticle& p = Particle(n);
        if (p.Life == 0) {
          if (Random(10) != 0) continue;
          // Grains blow out from the top centre of the screen in a downward fan.
          const double c = TableCos(Random(127) + 1);
          const double s = TableSin(Random(127) + 1);
          const int32_t r = Random(80) + 16;
          p.Life = kSandLife;
          p.X = static_cast<int32_t>(r * c * 2) + kScreenCentreX;
          p.Y = static_cast<int32_t>(r * s);
          p.Alpha = kSandAlpha;
          p.AccumX = 0;
          p.AccumY = 0;
          p.StepX = c * 2;
          p.StepY = s * 2;
        } else {
          p.Life -= 1;
          // The accumulators act as speeds that grow by one step per frame, so grains accelerate:
          // a StepX of 1 moves a grain by 1, 2 and 3 pixels, 6 in three frames. They stay
          // fractional, and only the truncated part is added to the position.
          p.AccumX += p.StepX;
          p.AccumY += p.StepY;
          p.X = SaturatingAdd(p.X, TruncSaturated(p.AccumX));
          p.Y = SaturatingAdd(p.Y, TruncSaturated(p.AccumY));
          // Over 80 frames alpha climbs from 180 to 340; DrawSand caps it when drawing.
          p.Alpha = Wrapped(p.Alpha, 2);
        }
      }
      break;
    default:
      break;
  }
}

void TKivgScreen::ApplyTo(TVellumColorControl& control, bool rebuild) const {
  // The weather sheets take the same tone and flash values as the screen state, so rain or fog
  // darkens and flashes with them.
  control.SetAll(GetToneRed(), GetToneGreen(), GetToneBlue(), GetToneSaturation(), FlashRed,
                 FlashGreen, FlashBlue, GetFlashStrength(), rebuild);
}

void TKivgScreen::DrawWeather(TVellumBoard& board) {
  // For rain and snow the strength sets the number of drops, 20, 60 or 100, and the opacity per
  // frame of life left. A weak raindrop starts at 12 * 5 = 60, a strong one at 12 * 7 = 84.
  const int32_t s = StrengthIndex(WeatherStrength);
  switch (WeatherType) {
    case wtRain:
      ApplyTo(drops_.Control, true);
      DrawDrops(board, s * 40 + 20, kRainLife, s + 5, kStreak);
      break;
    case wtSnow:
      ApplyTo(drops_.Control, true);
      DrawDrops(board, s * 40 + 20, kSnowLife, s + 7, kFlake);
      break;
    case wtFog:
      ApplyTo(noise_.Control, true);
      DrawFog(board);
      break;
    case wtSandstorm:
      ApplyTo(noise_.Control, true);
      DrawFog(board);
      DrawSand(board);
      break;
    default:
      break;
  }
}

void TKivgScreen::DrawDrops(TVellumBoard& board, int32_t count, int32_t maxLife, int32_t perLife,
                            const TRect& image) {
  // Twelve copies of the 320 x 160 field surround the origin, one field to the left, right and
  // above and two below, so no bare edge shows as the pan moves.
  static constexpr int32_t kShiftsX[] = {-kFieldWidth, 0, kFieldWidth};
  static constexpr int32_t kShiftsY[] = {-kFieldHeight, 0, kFieldHeight, 2 * kFieldHeight};
  // The pan is held in sixteenths of a pixel: a pan of 40 moves the field by 2 pixels.
  const int64_t originX = int64_t{WeatherPanX} / kSubPixels + ShakeX;
  const int64_t originY = int64_t{WeatherPanY} / kSubPixels + ShakeY;
  for (int32_t n = 1; n <= std::min(count, kDropParticles); ++n) {
    const TKivgWeatherParticle& p = Particle(n);
    // After a change of weather a particle may still have a longer life than this weather gives.
    // It stays hidden until it has counted down to maxLife, which keeps its opacity in the
    // intended range.
    if (p.Life < 1 || p.Life > maxLife) continue;
    // Kept at full width until drawn: strong snow starts above 255, which is opaque.
    drops_.Opacity = p.Life * perLife;
    for (const int32_t dy : kShiftsY)
      for (const int32_t dx : kShiftsX)
        board.Draw(At(originX + p.X + dx), At(originY + p.Y + dy), image, drops_);
  }
}

void TKivgScreen::DrawFog(TVellumBoard& board) {
  // The two layer counters advance per draw and live in the x fields of particles 1 and 2,
  // which fog and sandstorm do not move.
  int32_t& counterA = Particle(1).X;
  int32_t& counterB = Particle(2).X;
  // Drawing more than once per frame speeds the fog up, since the counters move here and not in
  // Update. Rain may have left any value in them; the modulo below copes with that and with
  // negative values after a wrap.
  counterA = Wrapped(counterA, 1);
  counterB = Wrapped(counterB, 1);

  noise_.Opacity = FogOpacityA;
  // The first layer moves right by one pixel every 4 draws. The jump from 15 back to 0 cannot be
  // seen because the tile repeats every 16 pixels.
  const int64_t a = PositiveMod(counterA / 4, kNoiseSide);
  for (int32_t row = 0; row <= 14; ++row)
    for (int32_t column = -16; column <= 19; ++column)
      board.Draw(At(int64_t{column} * kNoiseSide + a + ShakeX),
                 At(int64_t{row} * kNoiseSide + ShakeY), kNoise, noise_);

  noise_.Opacity = FogOpacityB;
  // The second layer moves the other way, one pixel left every 8 draws, so the two patterns slide
  // across each other.
  const int64_t b = PositiveMod(counterB / 8, kNoiseSide);
  const int64_t wobble =
      static_cast<int64_t>(TableSin(static_cast<int32_t>(PositiveMod(counterA / 32, kTurn))) * 8) -
      4;
  // The wobble lies between -12 and 4. Rows up to 15 are needed because at -12 the last tile ends
  // at 15 * 16 - 12 + 16 = 244, just past the 240 pixels of the screen.
  for (int32_t row = -16; row <= 15; ++row)
    for (int32_t column = 0; column <= 20; ++column)
      board.Draw(At(int64_t{column} * kNoiseSide - b + ShakeX),
                 At(int64_t{row} * kNoiseSide + wobble + ShakeY), kNoise, noise_);
}

void TKivgScreen::DrawSand(TVellumBoard& board) {
  // Strength index 0, 1 or 2 gives a last grain of 127, 191 or 255. UpdateParticles moves all
  // grains in each case; only the number drawn differs.
  const int32_t last = kFirstGrain + 252 - (2 - StrengthIndex(WeatherStrength)) * 64;
  for (int32_t n = kFirstGrain; n <= last; ++n) {
    const TKivgWeatherParticle& p = Particle(n);
    // The colour comes from the particle's number, so a grain keeps it for its whole flight.
    const int32_t column = n % kGrainColours;
    noise_.Opacity = std::min(kOpaque, p.Alpha);
    board.Draw(At(int64_t{p.X} + ShakeX), At(int64_t{p.Y} + ShakeY),
               TRect{column, kGrainRow, column + 1, kGrainRow + 2}, noise_);
  }
}

void TKivgScreen::DrawBattleAnimation(TVellumBoard& board) {
  const TKivAnimationItem* animation = animation_.Animation();
  if (!AnimationPlaying || !animation) return;
  // The same halving as in UpdateAnimation, so the drawn cells match the flash and sounds of that
  // step.
  const int32_t frame = AnimationCounter / 2;
  const bool large = animation->LargeCells != 0;
  if (AnimationGlobal) {
    // Twelve copies, so that the animation covers the screen however the view has scrolled.
    const int64_t originX = int64_t{WeatherPanX} / kSubPixels + ShakeX;
    const int64_t originY = int64_t{WeatherPanY} / kSubPixels + ShakeY;
    for (int32_t k = -1; k <= 1; ++k)
      for (int32_t j = -1; j <= 2; ++j)
        animation_.DrawFrame(board, At(originX + k * kFieldWidth), At(originY + j * kFieldHeight),
                             frame, large);
  } else if (animation->Scope == 1) {
    animation_.DrawFrame(board, At(int64_t{kScreenCentreX} + ShakeX),
                         At(int64_t{kScreenCentreY} + ShakeY), frame, large);
  } else if (const TKivgAnimationTarget* target = FindTarget(AnimationTarget)) {
    // The lift raises the animation above the target's screen position by 24, 12 or 0 pixels; a
    // position outside the table gets none. When the target is gone, nothing is drawn.
    const int32_t lift =
        animation->Position < std::size(kAnchorLift) ? kAnchorLift[animation->Position] : 0;
    animation_.DrawFrame(board, At(int64_t{target->ScreenX()} + ShakeX),
                         At(int64_t{target->ScreenY()} + ShakeY - lift), frame, large);
  }
}

void TKivgScreen::ScrollDown(int32_t d) {
  // Scrolling down or right lowers the pan and scrolling up or left raises it, so the particle
  // field moves against the view. The 64-bit sum cannot overflow, and the result wraps into 0 to
  // kPanHeight - 1: a pan of 10 with d = 16 becomes kPanHeight - 6.
  WeatherPanY = static_cast<int32_t>(PositiveMod(int64_t{WeatherPanY} - d, kPanHeight));
}

void TKivgScreen::ScrollUp(int32_t d) {
  WeatherPanY = static_cast<int32_t>(PositiveMod(int64_t{WeatherPanY} + d, kPanHeight));
}

void TKivgScreen::ScrollLeft(int32_t d) {
  WeatherPanX = static_cast<int32_t>(PositiveMod(int64_t{WeatherPanX} + d, kPanWidth));
}

void TKivgScreen::ScrollRight(int32_t d) {
  WeatherPanX = static_cast<int32_t>(PositiveMod(int64_t{WeatherPanX} - d, kPanWidth));
}

int32_t TKivgScreen::GetToneRed() const {
  // Rounding happens only on reading; the stored tone keeps its fractions, so a slow fade does not
  // lose its small steps.
  return RoundEven(ScreenToneRed);
}

int32_t TKivgScreen::GetToneGreen() const {
  return RoundEven(ScreenToneGreen);
}

int32_t TKivgScreen::GetToneBlue() const {
  return RoundEven(ScreenToneBlue);
}

int32_t TKivgScreen::GetToneSaturation() const {
  return RoundEven(ScreenToneSaturation);
}

int32_t TKivgScreen::GetFlashStrength() const {
  return RoundEven(FlashStrength);
}

}  // namespace tessel
