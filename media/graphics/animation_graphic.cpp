/*
 * Draws animations cell by cell from a picture sheet or its mirrored copy, and supplies the flash,
 * shake and sound belonging to each frame. SetAnimation comes first: it remembers the animation,
 * loads both sheets and spreads the timings into per-frame tables. The drawing calls all end in
 * one routine that sets the chosen sheet's colour controls before each cell, while sounds are
 * matched against the timings directly and handed to a replaceable player.
 */
#include "media/graphics/animation_graphic.h"

#include <algorithm>

#include "database/resource_lookup.h"
#include "media/graphics/resource_sheet.h"
#include "media/sound/tonalis.h"
#include "platform/rounding.h"

namespace tessel {

namespace {

constexpr int32_t kFlashFrames = 6;  // an effect flashes from one frame before it, six in all
constexpr int32_t kMaxFlashStrength = 31;
constexpr const char* kNoSound = "(OFF)";
constexpr int64_t kFarAway = 1 << 24;       // pixels: beyond any board
constexpr int32_t kMaxZoomPercent = 10000;  // 100 times: far larger than the screen

void PlayThroughTonalis(const std::string& path, int32_t volume, int32_t tempo, int32_t balance) {
  TonalisPlaySoundEx(path.c_str(), volume, tempo, balance);
}

// Built on first use and shared by every instance, so replacing the player affects all animation
// graphics.
TAnimationSoundPlayer& SoundPlayer() {
  static TAnimationSoundPlayer player = PlayThroughTonalis;
  return player;
}

// A frame outside the table, or a table not built yet, yields a zero value, so the getters need no
// checks of their own.
template <typename T>
T TableEntry(const std::vector<T>& table, int32_t frame) {
  if (frame < 0 || static_cast<size_t>(frame) >= table.size()) return T{};
  return table[static_cast<size_t>(frame)];
}

}  // namespace

void TKivAnimationGraphic::SetSoundPlayer(TAnimationSoundPlayer player) {
  // An empty function selects the default instead of being stored, because PlayFrameSounds calls
  // the player without testing it.
  SoundPlayer() = player ? std::move(player) : TAnimationSoundPlayer(PlayThroughTonalis);
}

TKivAnimationGraphic::TKivAnimationGraphic() {
  normal_.AutoSize = true;
  normal_.Transparent = true;
  mirrored_.AutoSize = true;
  mirrored_.Transparent = true;
}

void TKivAnimationGraphic::Clear() {
  // LoadPicture skips a name it already holds, so the name must go together with the pixels or the
  // same picture would not be loaded again.
  pictureName_.clear();
  mirror_ = 0;
  normal_.FreePixels();
  mirrored_.FreePixels();
}

void TKivAnimationGraphic::SetAnimation(const TKivAnimationItem* animation, int32_t mirror,
                                        bool noTables) {
  // Set before the two calls below, which both read it. Only the pointer is kept, so the animation
  // must stay alive while this object uses it.
  animation_ = animation;
  mirror_ = mirror;
  LoadPicture(animation != nullptr ? animation->PictureName : std::string());
  BuildFlashTables(noTables);
}

void TKivAnimationGraphic::LoadPicture(const std::string& name) {
  // Changing only the mirror flag costs no reload, since both orientations are prepared together.
  if (name == pictureName_) return;
  pictureName_ = name;
  normal_.Clear();
  mirrored_.Clear();
  if (animation_ == nullptr) return;
  const bool large = animation_->LargeCells != 0;
  const std::string folder = large ? "Battle2" : "Battle";
  LoadResourceSheet(normal_, name, folder);
  LoadResourceSheet(mirrored_, name, folder);
  // Put every column of cells where its mirror image belongs, then flip whole rows: each
  // cell ends up at its own place with its picture reversed.
  const int32_t s = large ? LargeCell : SmallCell;
  normal_.Transparent = false;  // every index is copied, 0 included
  // Column 0, for instance, receives the last column, and the flip carries it back to the last
  // place with its pixels reversed. A cell index therefore means the same cell in either sheet.
  for (int32_t i = 0; i < CellsPerRow; ++i) {
    mirrored_.CopyFrom(s * i, 0, RectOfSize(s * (CellsPerRow - 1 - i), 0, s, CellsPerRow * s),
                       normal_);
  }
  normal_.Transparent = true;
  mirrored_.MirrorHorizontal();
}

void TKivAnimationGraphic::BuildFlashTables(bool noTables) {
  if (animation_ == nullptr) return;
  // The extra entries leave room for flashes that run on past the last frame; the loop below drops
  // what still falls outside.
  const size_t n = static_cast<size_t>(animation_->FrameCount()) + TableSlack;
  targetFlash_.assign(n, TAnimationFlashEntry{});
  screenFlash_.assign(n, TAnimationFlashEntry{});
  shake_.assign(n, 0);
  if (noTables) return;
  const TKivAnimationTiming& timings = animation_->Timings;
  // Timings overwrite rather than blend: where two overlap, the later in the list decides the
  // flash of its scope, and its shake replaces the earlier one even when it is zero.
  for (int32_t t = 0; t < timings.Count(); ++t) {
    const TKivAnimationTimingItem& timing = *timings.ItemAt(t);
    const int64_t f = timing.Frame;
    const int64_t power = timing.FlashStrength;
    // Wide arithmetic: frame numbers and powers come from data.
    for (int64_t j = f - 1; j < f - 1 + kFlashFrames; ++j) {
      if (j < 0 || j >= static_cast<int64_t>(n)) continue;
      const size_t index = static_cast<size_t>(j);
      // The flash starts above its nominal power and fades evenly: with power 12, the frames f - 1
      // to f + 4 get 14, 12, 10, 8, 6 and 4. Power 31 would start at 36 and is held to 31.
      const int64_t strength = std::min<int64_t>(kMaxFlashStrength, (f - j + 6) * power / 6);
      const TAnimationFlashEntry entry{
          timing.FlashRed, timing.FlashGreen, timing.FlashBlue,
          static_cast<int32_t>(std::max<int64_t>(strength, INT32_MIN))};
      if (timing.FlashScope == afTarget) targetFlash_[index] = entry;
      if (timing.FlashScope == afScreen) screenFlash_[index] = entry;
      shake_[index] = static_cast<int16_t>(timing.Shake);
    }
  }
}

TAnimationFlashEntry TKivAnimationGraphic::GetTargetFlash(int32_t frame) const {
  return TableEntry(targetFlash_, frame);
}

TAnimationFlashEntry TKivAnimationGraphic::GetScreenFlash(int32_t frame) const {
  return TableEntry(screenFlash_, frame);
}

int32_t TKivAnimationGraphic::GetShake(int32_t frame) const {
  return TableEntry(shake_, frame);
}

int32_t TKivAnimationGraphic::GetTimingLength() const {
  if (animation_ == nullptr || animation_->Timings.Count() == 0) return 0;
  const TKivAnimationTiming& timings = animation_->Timings;
  // Reads the last item instead of searching for the highest frame, so it relies on the timings
  // being in frame order.
  return std::min(MaxTimingLength, timings.ItemAt(timings.Count() - 1)->Frame);
}

void TKivAnimationGraphic::DrawCellWith(TVellumBoard& board, int32_t x, int32_t y, int32_t frame,
                                        int32_t cell, bool screenFlash,
                                        const TAnimationFlashEntry* tint, bool large) {
  if (animation_ == nullptr) return;
  const TKivAnimationPatternItem* pattern = animation_->Frames.ItemAt(frame);
  if (pattern == nullptr) return;
  const TKivAnimationCellItem* c = pattern->Cells.ItemAt(cell);
  if (c == nullptr) return;
  const int32_t s = large ? LargeCell : SmallCell;
  const bool mirrored = mirror_ == 1;
  TVellumSheet& sheet = mirrored ? mirrored_ : normal_;
  // A pattern index from data that lies off the picture names nothing to draw.
  const int32_t p = c->CellIndex;
  // The row count is rounded up, so a partly filled bottom row still counts: a height of 25 with
  // cells of 10 would give 3 rows.
  if (p < 0 || p / CellsPerRow >= (sheet.Height() + s - 1) / s) return;
  const TRect source = RectOfSize(p % CellsPerRow * s, p / CellsPerRow * s, s, s);
  // Offsets and zoom from data are kept where the drawing arithmetic stays exact; anything
  // beyond lies far off every board.
  const int64_t px =
      std::clamp<int64_t>(mirrored ? int64_t{x} - c->X : int64_t{x} + c->X, -kFarAway, kFarAway);
  // Mirroring negates only the horizontal offset: with x 100 and an offset of 30, the cell goes to
  // 70 instead of 130, while y is unaffected.
  const int64_t py = std::clamp<int64_t>(int64_t{y} + c->Y, -kFarAway, kFarAway);
  if (screenFlash && frame >= 0 && static_cast<size_t>(frame) < screenFlash_.size()) {
    const TAnimationFlashEntry& f = screenFlash_[static_cast<size_t>(frame)];
    sheet.ScreenControl.SetFlash(f.Red, f.Green, f.Blue, f.Strength, true);
  } else {
    // The sheet outlives this call, so a screen flash set for an earlier cell must be cleared
    // here.
    sheet.ScreenControl.Reset(true);
  }
  if (tint != nullptr) {
    sheet.Control.SetFlash(tint->Red, tint->Green, tint->Blue, tint->Strength, true);
  }
  sheet.Control.SetTone(c->ToneRed, c->ToneGreen, c->ToneBlue, c->ToneSaturation, true);
  sheet.Opacity = c->Opacity();
  // Zoom is a percentage, so 150 becomes a factor of 1.5, and negative values count as 0.
  board.DrawZoomed(static_cast<int32_t>(px), static_cast<int32_t>(py), sheet, source, s / 2, s / 2,
                   std::clamp(c->Zoom, 0, kMaxZoomPercent) / 100.0);
}

void TKivAnimationGraphic::DrawCell(TVellumBoard& board, int32_t x, int32_t y, int32_t frame,
                                    int32_t cell, bool screenFlash, bool large) {
  DrawCellWith(board, x, y, frame, cell, screenFlash, nullptr, large);
}

void TKivAnimationGraphic::DrawCellTinted(TVellumBoard& board, int32_t x, int32_t y, int32_t frame,
                                          int32_t cell, bool screenFlash, int32_t red,
                                          int32_t green, int32_t blue, double strength,
                                          bool large) {
  // Ties round to the even number, so a strength of 2.5 becomes 2.
  const TAnimationFlashEntry tint{red, green, blue, RoundEven(strength)};
  DrawCellWith(board, x, y, frame, cell, screenFlash, &tint, large);
}

void TKivAnimationGraphic::DrawFrame(TVellumBoard& board, int32_t x, int32_t y, int32_t frame,
                                     bool large) {
  if (animation_ == nullptr) return;
  const TKivAnimationPatternItem* pattern = animation_->Frames.ItemAt(frame);
  if (pattern == nullptr) return;
  // Hidden cells are skipped here and not in DrawCellWith, so DrawCell can still draw a cell that
  // is marked invisible.
  for (int32_t k = 0; k < pattern->Cells.Count(); ++k) {
    if (pattern->Cells.ItemAt(k)->Visible == 0) continue;
    DrawCellWith(board, x, y, frame, k, true, nullptr, large);
  }
}

void TKivAnimationGraphic::DrawFrameTinted(TVellumBoard& board, int32_t x, int32_t y, int32_t frame,
                                           int32_t red, int32_t green, int32_t blue,
                                           double strength, bool large) {
  if (animation_ == nullptr) return;
  const TKivAnimationPatternItem* pattern = animation_->Frames.ItemAt(frame);
  if (pattern == nullptr) return;
  const TAnimationFlashEntry tint{red, green, blue, RoundEven(strength)};
  for (int32_t k = 0; k < pattern->Cells.Count(); ++k) {
    if (pattern->Cells.ItemAt(k)->Visible == 0) continue;
    DrawCellWith(board, x, y, frame, k, true, &tint, large);
  }
}

void TKivAnimationGraphic::PlayFrameSounds(int32_t frame) {
  if (animation_ == nullptr) return;
  const TKivAnimationTiming& timings = animation_->Timings;
  for (int32_t t = 0; t < timings.Count(); ++t) {
    const TKivAnimationTimingItem& timing = *timings.ItemAt(t);
    // Timings count frames from 1 and callers from 0, so frame 0 plays the timings marked 1. The
    // sum is widened so that the largest frame number cannot overflow, and every timing that
    // matches is played.
    if (int64_t{timing.Frame} != int64_t{frame} + 1) continue;
    const TKivSound& sound = timing.Sound;
    if (sound.FileName == kNoSound) continue;
    std::string path;
    // A sound that is nowhere stays silent; the bare name is never opened.
    if (!FindResourceFile(sound.FileName, "Sound", SoundExts, path)) continue;
    SoundPlayer()(path, sound.Volume, sound.Tempo, sound.Balance);
  }
}

}  // namespace tessel
