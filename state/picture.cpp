/*
 * Keeps, animates and draws the pictures that scripts put over the field. Show sets a picture's
 * values and loads its image into two sheets of equal size; MoveTo sets targets and a frame count,
 * and each Update then brings the current values nearer and advances the rotation or wave. Draw
 * reads those values and adds the screen's flash and shake without advancing anything, so the
 * speed depends on Update alone. The catalogue runs these steps over its pictures and rebuilds
 * them from a save.
 */
#include "state/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/record_stream.h"
#include "media/graphics/resource_sheet.h"
#include "platform/rounding.h"
#include "state/finite_value.h"
#include "state/screen.h"

namespace tessel {

TKivgPicture* GamePictures = nullptr;

namespace {

using T = TKivgPictureItem;

constexpr double kNeutral = 100;  // magnify and tone percent
constexpr double kPercent = 100;
constexpr int32_t kOpaque = 255;
constexpr int32_t kTurn = 256;
constexpr int32_t kWavePeriod = 32;
constexpr int32_t kWavePhaseStep = 8;
constexpr double kWaveAmplitudePerPower = 4;
// Being a double, it keeps fractions: a view move of 4 gives 0.25 pixel, where integer division
// would give 0 and slow scrolling would leave the pictures behind.
constexpr double kSubPixels = 16;  // view moves count 1/16 pixel

// Every double field with its reset value: a save's NaN or infinity falls back to it.
struct TDoubleField {
  double T::*Field;
  double Reset;
};
// The reset values are the same as in Table. A new double field has to go into both lists, or a
// damaged save can bring in a NaN.
constexpr TDoubleField kDoubleFields[] = {
    {&T::StartX, 0},
    {&T::StartY, 0},
    {&T::PictureX, 0},
    {&T::PictureY, 0},
    {&T::Magnify, kNeutral},
    {&T::TopTransparency, 0},
    {&T::BottomTransparency, 0},
    {&T::ToneRed, kNeutral},
    {&T::ToneGreen, kNeutral},
    {&T::ToneBlue, kNeutral},
    {&T::ToneSaturation, kNeutral},
    {&T::EffectPower, 0},
    {&T::TargetX, 0},
    {&T::TargetY, 0},
    {&T::RotationAngle, 0},
};

// The rounded angle taken modulo one turn, 0 .. 255, for any size of accumulated angle.
int32_t AngleSteps(double angle) {
  // Rounding comes before the modulo: 255.6 becomes 256 and then 0, while the other order could
  // give 256, outside the range. fmod keeps the sign, so -10 stays -10 until the next line makes
  // it 246.
  double r = std::fmod(std::nearbyint(angle), kTurn);
  if (r < 0) r += kTurn;
  return static_cast<int32_t>(r);
}

int32_t OpacityOf(double transparency) {
  // Transparency 40 gives 255 - 102 = 153. Outside 0 .. 100 the clamp takes over: 120 would
  // otherwise give -51.
  return ClampInt(RoundEven(kOpaque - transparency * kOpaque / kPercent), 0, kOpaque);
}

}  // namespace

TKivgPictureItem::TKivgPictureItem(int32_t id) : TRecord(id) {
  top_.Transparent = true;
  bottom_.Transparent = true;
  top_.AutoSize = true;
  Clear();
}

const TFieldTable<TKivgPictureItem>& TKivgPictureItem::Table() {
  static const TFieldTable<T> table{
      FString(1, "PictureName", &T::PictureName),
      FDouble(2, "StartX", &T::StartX, 0),
      FDouble(3, "StartY", &T::StartY, 0),
      FDouble(4, "PictureX", &T::PictureX, 0),
      FDouble(5, "PictureY", &T::PictureY, 0),
      FByte(6, "ScrollWithMap", &T::ScrollWithMap, 0),
      FDouble(7, "Magnify", &T::Magnify, kNeutral),
      FDouble(8, "TopTransparency", &T::TopTransparency, 0),
      FByte(9, "UseTransparentColor", &T::UseTransparentColor, 0),
      FDouble(11, "ToneRed", &T::ToneRed, kNeutral),
      FDouble(12, "ToneGreen", &T::ToneGreen, kNeutral),
      FDouble(13, "ToneBlue", &T::ToneBlue, kNeutral),
      FDouble(14, "ToneSaturation", &T::ToneSaturation, kNeutral),
      FInt(15, "Effect", &T::Effect, kNoEffect),
      FDouble(16, "EffectPower", &T::EffectPower, 0),
      FDouble(18, "BottomTransparency", &T::BottomTransparency, 0),
      FDouble(31, "TargetX", &T::TargetX, 0),
      FDouble(32, "TargetY", &T::TargetY, 0),
      FInt(33, "TargetMagnify", &T::TargetMagnify, 100),
      FInt(34, "TargetTopTransparency", &T::TargetTopTransparency, 0),
      FInt(35, "TargetBottomTransparency", &T::TargetBottomTransparency, 0),
      FInt(41, "TargetToneRed", &T::TargetToneRed, 100),
      FInt(42, "TargetToneGreen", &T::TargetToneGreen, 100),
      FInt(43, "TargetToneBlue", &T::TargetToneBlue, 100),
      FInt(44, "TargetToneSaturation", &T::TargetToneSaturation, 100),
      FInt(46, "TargetEffectPower", &T::TargetEffectPower, 0),
      FInt(51, "MoveFrames", &T::MoveFrames, 0),
      FDouble(52, "RotationAngle", &T::RotationAngle, 0),
      FInt(53, "WavePhase", &T::WavePhase, 0),
  };
  return table;
}

void TKivgPictureItem::LoadFromStream(TStream& stream) {
  TRecord::LoadFromStream(stream);
  for (const TDoubleField& f : kDoubleFields) this->*f.Field = FiniteOr(this->*f.Field, f.Reset);
  LoadImage();
}

void TKivgPictureItem::Show(const std::string& name, int32_t x, int32_t y, int32_t scrollWithMap,
                            int32_t magnify, int32_t topTransparency, int32_t bottomTransparency,
                            int32_t useTransparentColor, int32_t red, int32_t green, int32_t blue,
                            int32_t saturation, int32_t effect, int32_t effectPower) {
  PictureName = name;
  StartX = PictureX = x;
  StartY = PictureY = y;
  ScrollWithMap = scrollWithMap != 0;
  Magnify = magnify;
  TopTransparency = topTransparency;
  BottomTransparency = bottomTransparency;
  UseTransparentColor = useTransparentColor != 0;
  ToneRed = red;
  ToneGreen = green;
  ToneBlue = blue;
  ToneSaturation = saturation;
  Effect = effect;
  // Power without an effect means to Update a rotation still winding down, so a plain picture must
  // start with none.
  EffectPower = effect == kNoEffect ? 0 : effectPower;
  TargetX = PictureX;
  TargetY = PictureY;
  // The targets must match what is shown: Update calls Approach even when MoveFrames is 0, so a
  // target left from an earlier picture would pull this one away at the next update.
  TargetMagnify = RoundEven(Magnify);
  TargetTopTransparency = RoundEven(TopTransparency);
  TargetBottomTransparency = RoundEven(BottomTransparency);
  TargetToneRed = RoundEven(ToneRed);
  TargetToneGreen = RoundEven(ToneGreen);
  TargetToneBlue = RoundEven(ToneBlue);
  TargetToneSaturation = RoundEven(ToneSaturation);
  TargetEffectPower = RoundEven(EffectPower);
  MoveFrames = 0;
  RotationAngle = 0;
  WavePhase = 0;
  LoadImage();
}

void TKivgPictureItem::LoadImage() {
  if (PictureName.empty()) return;
  try {
    LoadResourceSheet(top_, PictureName, "Picture");
  } catch (...) {
    // Draw takes a lower sheet of zero width as no picture, so emptying both keeps a half-loaded
    // or earlier image off the screen.
    top_.SetSize(0, 0);
    bottom_.SetSize(0, 0);
    throw;
  }
  const int32_t w = top_.Width();
  const int32_t h = top_.Height();
  bottom_.SetSize(w, h);
  bottom_.Palette = top_.Palette;
  // One byte a pixel. SetSize has to come first, so that the lower sheet has room for the whole
  // image.
  std::memcpy(bottom_.Pixels(), top_.Pixels(), static_cast<size_t>(w) * static_cast<size_t>(h));
  bottom_.RebuildColors();
  top_.Transparent = UseTransparentColor != 0;
  bottom_.Transparent = UseTransparentColor != 0;
  // Both fills split at h / 2, the row Draw also splits at: with height 5 the upper sheet keeps
  // rows 0 and 1, the lower one rows 2 to 4.
  if (UseTransparentColor) {
    // Each sheet keeps one half, so that each half can take its own opacity.
    bottom_.FillRect(TRect{0, 0, w, h / 2}, 0);
    top_.FillRect(TRect{0, h / 2, w, h}, 0);
  }
}

void TKivgPictureItem::MoveTo(int32_t x, int32_t y, int32_t magnify, int32_t topTransparency,
                              int32_t bottomTransparency, int32_t red, int32_t green, int32_t blue,
                              int32_t saturation, int32_t effect, int32_t effectPower,
                              int32_t frames) {
  if (ScrollWithMap) {
    // A move under way keeps its remaining distance on top of the new target.
    StartX = PictureX;
    StartY = PictureY;
    // With the picture at 100 on its way to 130, a move to 200 heads for 230.
    TargetX = x + (TargetX - PictureX);
    TargetY = y + (TargetY - PictureY);
  } else {
    TargetX = x;
    TargetY = y;
  }
  TargetMagnify = magnify;
  TargetTopTransparency = topTransparency;
  TargetBottomTransparency = bottomTransparency;
  TargetToneRed = red;
  TargetToneGreen = green;
  TargetToneBlue = blue;
  TargetToneSaturation = saturation;
  // An effect that stays on glides to its new power. Going from rotation to none leaves
  // EffectPower alone, since Update needs that speed to finish the turn. A different effect starts
  // at its full power at once.
  if (effect == Effect && effect != kNoEffect) {
    TargetEffectPower = effectPower;
  } else if (Effect == kWave && effect == kNoEffect) {
    TargetEffectPower = 0;  // the wave dies down over the move
  } else if (Effect == kRotation && effect == kNoEffect) {
    Effect = kNoEffect;  // the rotation finishes its turn in Update
  } else if (effect != kNoEffect && effect != Effect) {
    Effect = effect;
    EffectPower = effectPower;
    TargetEffectPower = effectPower;
  }
  MoveFrames = frames;
}

// The targets and MoveFrames stay, so Update goes on working on an erased picture while Draw stops
// at the empty sheet.
void TKivgPictureItem::Erase() {
  PictureName.clear();
  top_.SetSize(0, 0);
  bottom_.SetSize(0, 0);
}

void TKivgPictureItem::Update() {
  // Counted down before the approaches, so they see the frames left after this one: with
  // MoveFrames 1 they get 0, the last step of the move.
  if (MoveFrames > 0) --MoveFrames;
  Approach(PictureX, TargetX, MoveFrames);
  Approach(PictureY, TargetY, MoveFrames);
  Approach(Magnify, TargetMagnify, MoveFrames);
  Approach(TopTransparency, TargetTopTransparency, MoveFrames);
  Approach(BottomTransparency, TargetBottomTransparency, MoveFrames);
  Approach(ToneRed, TargetToneRed, MoveFrames);
  Approach(ToneGreen, TargetToneGreen, MoveFrames);
  Approach(ToneBlue, TargetToneBlue, MoveFrames);
  Approach(ToneSaturation, TargetToneSaturation, MoveFrames);

  const int32_t power = TruncSaturated(EffectPower);
  if (Effect == kNoEffect && power >= 1) {
    // A rotation being switched off keeps turning until it stands upright again.
    const int32_t framesPerTurn = kTurn / power;
    // Power 4 takes 64 frames a turn. While more than 64 frames remain in the move, the picture
    // turns on past upright; after that the first sum to reach 256, such as 254 + 4, sets the
    // angle to 0 and ends the turning.
    if (framesPerTurn < MoveFrames || RotationAngle > 0) {
      double angle = std::fmod(RotationAngle, kTurn);
      if (angle < 0) angle += kTurn;
      RotationAngle = angle + EffectPower;
      if (framesPerTurn >= MoveFrames && RotationAngle >= kTurn) RotationAngle = 0;
    }
  } else if (Effect == kRotation) {
    Approach(EffectPower, TargetEffectPower, MoveFrames);
    RotationAngle += EffectPower;
  } else if (Effect == kWave) {
    Approach(EffectPower, TargetEffectPower, MoveFrames);
    // Wraps like the angle it stands for.
    WavePhase = static_cast<int32_t>(static_cast<uint32_t>(WavePhase) + kWavePhaseStep);
  }
}

void TKivgPictureItem::Draw(TVellumBoard& board) {
  if (bottom_.Width() == 0) return;
  int32_t flashRed = 0, flashGreen = 0, flashBlue = 0, flashStrength = 0;
  int32_t shakeX = 0, shakeY = 0;
  if (GameScreen) {
    flashRed = GameScreen->FlashRed;
    flashGreen = GameScreen->FlashGreen;
    flashBlue = GameScreen->FlashBlue;
    flashStrength = GameScreen->GetFlashStrength();
    shakeX = GameScreen->ShakeX;
    shakeY = GameScreen->ShakeY;
  }
  for (TVellumSheet* sheet : {&top_, &bottom_})
    sheet->Control.SetAll(RoundEven(ToneRed), RoundEven(ToneGreen), RoundEven(ToneBlue),
                          RoundEven(ToneSaturation), flashRed, flashGreen, flashBlue, flashStrength,
                          true);
  top_.Opacity = OpacityOf(TopTransparency);
  bottom_.Opacity = OpacityOf(BottomTransparency);

  const int32_t x = SaturatingAdd(RoundEven(PictureX), shakeX);
  const int32_t y = SaturatingAdd(RoundEven(PictureY), shakeY);
  const int32_t hw = bottom_.Width() / 2;
  const int32_t hh = bottom_.Height() / 2;
  const double zoom = Magnify / kPercent;
  const int32_t angle = AngleSteps(RotationAngle);
  auto draw = [&](TVellumSheet& sheet, TSourceRows rows) {
    const TRect bounds = sheet.GetBounds();
    // A rotation switched off has Effect kNoEffect but still an angle, and is drawn turned until
    // Update brings it to 0. A wave ignores the angle.
    if (Effect == kWave)
      board.DrawWave(x, y, sheet, bounds, hw, hh, RoundEven(EffectPower * kWaveAmplitudePerPower),
                     kWavePeriod, WavePhase, zoom, rows);
    else if (Effect == kRotation || (Effect == kNoEffect && angle != 0))
      board.DrawRotated(x, y, sheet, bounds, hw, hh, angle, zoom, rows);
    else
      board.DrawZoomed(x, y, sheet, bounds, hw, hh, zoom, rows);
  };
  if (UseTransparentColor) {
    // Each sheet holds nothing but see-through pixels outside its own half: only that half
    // is drawn.
    draw(top_, TSourceRows{0, hh});
    draw(bottom_, TSourceRows{hh, bottom_.Height()});
  } else {
    // Without a see-through colour the upper sheet holds the whole image, so BottomTransparency
    // plays no part here.
    draw(top_, TSourceRows{});
  }
}

void TKivgPictureItem::ScrollBy(double dx, double dy) {
  if (!ScrollWithMap) return;
  // Position and target shift by the same amount, so a move keeps its remaining distance: 100
  // towards 130 with dx -2 becomes 98 towards 128.
  PictureX += dx;
  StartX += dx;
  TargetX += dx;
  PictureY += dy;
  StartY += dy;
  TargetY += dy;
}

TKivgPicture::TKivgPicture() {
  EnsurePictures();
}

void TKivgPicture::EnsurePictures() {
  for (int32_t id = 1; id <= kPictureCount; ++id) FindOrAdd(id);
}

TKivgPictureItem& TKivgPicture::Get(int32_t id) const {
  TKivgPictureItem* item = Find(id);
  Assert(item != nullptr, "GS_Picture", 526);
  return *item;
}

void TKivgPicture::UpdateAll() {
  for (auto& item : Items) static_cast<TKivgPictureItem&>(*item).Update();
}

void TKivgPicture::DrawAll(TVellumBoard& board) {
  for (auto& item : Items) static_cast<TKivgPictureItem&>(*item).Draw(board);
}

void TKivgPicture::EraseAll() {
  for (auto& item : Items) static_cast<TKivgPictureItem&>(*item).Erase();
}

// The view moving one way moves the map's pictures the other way on the screen.
void TKivgPicture::ScrollUp(int32_t d) {
  for (auto& item : Items) static_cast<TKivgPictureItem&>(*item).ScrollBy(0, d / kSubPixels);
}

void TKivgPicture::ScrollDown(int32_t d) {
  for (auto& item : Items) static_cast<TKivgPictureItem&>(*item).ScrollBy(0, -(d / kSubPixels));
}

void TKivgPicture::ScrollLeft(int32_t d) {
  for (auto& item : Items) static_cast<TKivgPictureItem&>(*item).ScrollBy(d / kSubPixels, 0);
}

void TKivgPicture::ScrollRight(int32_t d) {
  for (auto& item : Items) static_cast<TKivgPictureItem&>(*item).ScrollBy(-(d / kSubPixels), 0);
}

void TKivgPicture::LoadFromStream(TStream& stream) {
  try {
    // Pictures absent from the stream must end up reset, not keep what was shown before the load.
    Clear();
    EnsurePictures();
    // Each record takes at least two bytes (its id and a terminator).
    const int32_t count = ReadVarLength(stream, 2);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t id = ReadVarInt(stream);
      if (TKivgPictureItem* item = Find(id)) {
        item->LoadFromStream(stream);
      } else {
        // A picture number the game cannot show: read past its record, load no image.
        TKivgPictureItem skipped(id);
        // The qualified call goes round the override, which would also load the image. The record
        // still has to be read, since the next id begins right after it.
        skipped.TCatalogBaseItem::LoadFromStream(stream);
      }
    }
  } catch (...) {
    // Get fails for every id after this, until EnsurePictures runs again.
    Clear();
    throw;
  }
}

}  // namespace tessel
