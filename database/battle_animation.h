#pragma once

#include <cstdint>
#include <string>

#include "database/catalog.h"
#include "database/field_table.h"
#include "database/system.h"

namespace tessel {

// The frames a reset animation has.
inline constexpr int32_t kAnimationResetFrames = 20;

// One cell placed in a frame; the item id orders the cells.
class TKivAnimationCellItem : public TRecord<TKivAnimationCellItem> {
 public:
  explicit TKivAnimationCellItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivAnimationCellItem>& Table();

  // Drawing opacity 0 to 255: (100 - Transparency) × 255 div 100, limited to that range.
  int32_t Opacity() const;

  uint8_t Visible;
  // Cell of the picture, 5 cells per row.
  int32_t CellIndex;
  // Offset from the animation's centre, pixels.
  int32_t X;
  int32_t Y;
  // Percent.
  int32_t Zoom;
  // Tone percents, 100 neutral; saturation 0 grey, 100 unchanged.
  int32_t ToneRed;
  int32_t ToneGreen;
  int32_t ToneBlue;
  int32_t ToneSaturation;
  // Percent, 0 opaque, 100 invisible.
  int32_t Transparency;
};

// The cells of one frame.
class TKivAnimationCell : public TTypedCatalog<TKivAnimationCellItem> {};

// One frame; the item id is the frame number from 1.
class TKivAnimationPatternItem : public TRecord<TKivAnimationPatternItem> {
 public:
  explicit TKivAnimationPatternItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivAnimationPatternItem>& Table();

  TKivAnimationCell Cells;
};

// The frames of an animation.
class TKivAnimationPattern : public TTypedCatalog<TKivAnimationPatternItem> {};

// Flash scopes of a timed effect.
enum TAnimationFlash : uint8_t { afNone = 0, afTarget = 1, afScreen = 2 };

// One timed effect: a sound, a flash or a shake at a frame.
class TKivAnimationTimingItem : public TRecord<TKivAnimationTimingItem> {
 public:
  explicit TKivAnimationTimingItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivAnimationTimingItem>& Table();

  int32_t Frame;
  TKivSound Sound;
  // TAnimationFlash.
  uint8_t FlashScope;
  // Flash colour and strength, 0 to 31.
  int32_t FlashRed;
  int32_t FlashGreen;
  int32_t FlashBlue;
  int32_t FlashStrength;
  // 0 none, 1 shakes the target, 2 shakes the screen.
  int32_t Shake;
};

// The timed effects of an animation.
class TKivAnimationTiming : public TTypedCatalog<TKivAnimationTimingItem> {};

// One battle animation: a picture of cells, its frames and its timed effects.
class TKivAnimationItem : public TRecord<TKivAnimationItem> {
 public:
  explicit TKivAnimationItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivAnimationItem>& Table();

  // The record reset, with 20 empty frames.
  void Clear() override;
  int32_t FrameCount() const { return Frames.Count(); }

  std::string Name;
  std::string PictureName;
  // Non-zero: folder "Battle2" with 128-pixel cells; 0: folder "Battle" with 96-pixel cells.
  uint8_t LargeCells;
  TKivAnimationTiming Timings;
  // 0 on each target, 1 once on the whole screen.
  uint8_t Scope;
  // Vertical anchor on a target: 0 its top, 1 its centre, 2 its bottom.
  uint8_t Position;
  TKivAnimationPattern Frames;
};

// The battle animations; Get and GetAt raise the battle animation message.
class TKivAnimation : public TTypedCatalog<TKivAnimationItem> {
 public:
  TKivAnimation();
  // Reads a table without clearing it first: surplus animations are removed from the end,
  // then each listed one is loaded into the item with its id (every item is parsed afresh).
  // A failure empties the table and passes the error on.
  void LoadFromStream(TStream& stream) override;
};

}  // namespace tessel
