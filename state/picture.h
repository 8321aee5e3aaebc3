#pragma once

#include <cstdint>
#include <string>

#include "database/field_table.h"
#include "media/board.h"
#include "media/sheet.h"

namespace tessel {

// One of the 50 pictures event scripts show over the field: an image of folder "Picture"
// placed by its centre, magnified, tinted, partly transparent (the upper and lower half
// apart), rotated or waved, moved and re-tinted smoothly, optionally tied to the map.
class TKivgPictureItem : public TRecord<TKivgPictureItem> {
 public:
  // Effects.
  static constexpr int32_t kNoEffect = 0;
  static constexpr int32_t kRotation = 1;
  static constexpr int32_t kWave = 2;

  // Two empty transparent sheets, then Clear.
  explicit TKivgPictureItem(int32_t id);
  static const TFieldTable<TKivgPictureItem>& Table();

  // The record read (doubles that are not finite take their reset value), then the image.
  void LoadFromStream(TStream& stream) override;

  // Shows picture `name` centred on (x, y); every target takes the value shown. Loads the
  // image; a file that cannot be read raises.
  void Show(const std::string& name, int32_t x, int32_t y, int32_t scrollWithMap, int32_t magnify,
            int32_t topTransparency, int32_t bottomTransparency, int32_t useTransparentColor,
            int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t effect,
            int32_t effectPower);
  // Starts a move to the given values over `frames` updates (0: at the next update).
  void MoveTo(int32_t x, int32_t y, int32_t magnify, int32_t topTransparency,
              int32_t bottomTransparency, int32_t red, int32_t green, int32_t blue,
              int32_t saturation, int32_t effect, int32_t effectPower, int32_t frames);
  // No picture any more: the name and both sheets emptied, the rest kept.
  void Erase();
  // One frame of the move and the effect.
  void Update();
  // Draws the picture with the screen's flash and shake (GameScreen, when there is one).
  // Nothing without an image.
  void Draw(TVellumBoard& board);
  // Moves the picture, where it started and where it goes by (dx, dy) pixels, so that it
  // keeps its place on a moving map; nothing unless it scrolls with the map.
  void ScrollBy(double dx, double dy);

  // The image twice: the upper half (or the whole picture) and the lower half.
  TVellumSheet& TopSheet() { return top_; }
  TVellumSheet& BottomSheet() { return bottom_; }

  std::string PictureName;
  double StartX;
  double StartY;
  double PictureX;
  double PictureY;
  uint8_t ScrollWithMap;
  double Magnify;
  double TopTransparency;
  double BottomTransparency;
  uint8_t UseTransparentColor;
  double ToneRed;
  double ToneGreen;
  double ToneBlue;
  double ToneSaturation;
  int32_t Effect;
  double EffectPower;
  double TargetX;
  double TargetY;
  int32_t TargetMagnify;
  int32_t TargetTopTransparency;
  int32_t TargetBottomTransparency;
  int32_t TargetToneRed;
  int32_t TargetToneGreen;
  int32_t TargetToneBlue;
  int32_t TargetToneSaturation;
  int32_t TargetEffectPower;
  int32_t MoveFrames;
  double RotationAngle;
  int32_t WavePhase;

 private:
  void LoadImage();

  TVellumSheet top_;
  TVellumSheet bottom_;
};

// The pictures 1 to 50, drawn in id order (picture 50 on top).
class TKivgPicture : public TTypedCatalog<TKivgPictureItem> {
 public:
  static constexpr int32_t kPictureCount = 50;

  // Pictures 1 to 50 in their reset state.
  TKivgPicture();

  // Makes sure pictures 1 to 50 exist (those there are kept as they are).
  void EnsurePictures();
  // Picture `id` (1..50); another id is an internal error.
  TKivgPictureItem& Get(int32_t id) const;

  void UpdateAll();
  void DrawAll(TVellumBoard& board);
  void EraseAll();

  // The view moved by `d` (1/16 pixel): pictures that scroll with the map move the other
  // way, so they stay over the same map spot.
  void ScrollUp(int32_t d);
  void ScrollDown(int32_t d);
  void ScrollLeft(int32_t d);
  void ScrollRight(int32_t d);

  // Pictures 1 to 50 afresh, then each record of the stream into the picture of its id;
  // records of other ids are read and dropped. A failure leaves no pictures and passes the
  // error on.
  void LoadFromStream(TStream& stream) override;
};

// The pictures: owned by the save data, null while there are none.
extern TKivgPicture* GamePictures;

}  // namespace tessel
