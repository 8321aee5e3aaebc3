/*
 * Binds battle animations to numbered fields with reset values, level by level: an animation nests
 * frames and timed effects, and a frame nests cells. Each field table is built once, on the first
 * call of its Table method. Two things go beyond the tables: a cleared animation gets blank
 * frames, and the catalog is read into the items it already holds instead of being emptied first.
 */
#include "database/battle_animation.h"

#include "database/messages.h"
#include "database/record_stream.h"
#include "platform/rounding.h"

namespace tessel {

namespace {
constexpr int32_t kOpaque = 255;
constexpr int32_t kFullTransparency = 100;
constexpr int32_t kFlashMax = 31;
constexpr uint8_t kAnchorBottom = 2;
}  // namespace

const TFieldTable<TKivAnimationCellItem>& TKivAnimationCellItem::Table() {
  using T = TKivAnimationCellItem;
  static const TFieldTable<T> table{
      FByte(1, "Visible", &T::Visible, 1),
      FInt(2, "CellIndex", &T::CellIndex, 0),
      FInt(3, "X", &T::X, 0),
      FInt(4, "Y", &T::Y, 0),
      FInt(5, "Zoom", &T::Zoom, 100),
      FInt(6, "ToneRed", &T::ToneRed, 100),
      FInt(7, "ToneGreen", &T::ToneGreen, 100),
      FInt(8, "ToneBlue", &T::ToneBlue, 100),
      FInt(9, "ToneSaturation", &T::ToneSaturation, 100),
      FInt(10, "Transparency", &T::Transparency, 0),
  };
  return table;
}

int32_t TKivAnimationCellItem::Opacity() const {
  // Out-of-range percents from a file would leave the 0 to 255 range (or overflow).
  const int32_t visible = kFullTransparency - ClampInt(Transparency, 0, kFullTransparency);
  // Multiplies before dividing, so the integer division loses less than one step: Transparency 30
  // leaves 70, and 70 * 255 / 100 gives 178. A value of 150 is clamped to 100 and gives 0.
  return visible * kOpaque / kFullTransparency;
}

const TFieldTable<TKivAnimationPatternItem>& TKivAnimationPatternItem::Table() {
  using T = TKivAnimationPatternItem;
  static const TFieldTable<T> table{
      FNested(1, "Cells", &T::Cells),
  };
  return table;
}

const TFieldTable<TKivAnimationTimingItem>& TKivAnimationTimingItem::Table() {
  using T = TKivAnimationTimingItem;
  static const TFieldTable<T> table{
      FInt(1, "Frame", &T::Frame, 0),
      FNested(2, "Sound", &T::Sound),
      FFixed<T, uint8_t>(3, "FlashScope", &T::FlashScope),
      FInt(4, "FlashRed", &T::FlashRed, kFlashMax),
      FInt(5, "FlashGreen", &T::FlashGreen, kFlashMax),
      FInt(6, "FlashBlue", &T::FlashBlue, kFlashMax),
      FInt(7, "FlashStrength", &T::FlashStrength, kFlashMax),
      FInt(8, "Shake", &T::Shake, 0),
  };
  return table;
}

const TFieldTable<TKivAnimationItem>& TKivAnimationItem::Table() {
  using T = TKivAnimationItem;
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FString(2, "PictureName", &T::PictureName),
      FByte(3, "LargeCells", &T::LargeCells, 0),
      FNested(6, "Timings", &T::Timings),
      FFixed<T, uint8_t>(9, "Scope", &T::Scope),
      FFixed<T, uint8_t>(10, "Position", &T::Position, kAnchorBottom),
      FNested(12, "Frames", &T::Frames),
  };
  return table;
}

void TKivAnimationItem::Clear() {
  TRecord::Clear();
  // Has to follow the base Clear, whose table includes Frames; the other way round the new frames
  // would be reset away.
  Frames.ResetCount(kAnimationResetFrames);
}

TKivAnimation::TKivAnimation() : TTypedCatalog(SAnimationMissing) {}

void TKivAnimation::LoadFromStream(TStream& stream) {
  TLoadScope scope(stream);
  try {
    const int32_t count = ReadVarLength(stream, 2);
    // Surplus items go from the end, whatever their ids: asking for the item whose id is
    // the current count would never end once ids are not 1 .. Count.
    while (Count() > count) Items.pop_back();
    for (int32_t i = 0; i < count; ++i) {
      const int32_t id = ReadVarInt(stream);
      // An id listed twice is loaded twice into one item. Items that survive the trim but are not
      // listed stay: with ids 1, 2, 3 held and 1, 5 listed, 3 is dropped, 2 remains and 5 is
      // added.
      FindOrAdd(id)->LoadFromStream(stream);
    }
  } catch (...) {
    // A half-read table would mix old and new animations, so nothing is kept.
    Clear();
    throw;
  }
}

}  // namespace tessel
