#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/battle_animation.h"
#include "media/board.h"
#include "media/sheet.h"

namespace tessel {

// A flash colour (0..31 per channel) and strength.
struct TAnimationFlashEntry {
  int32_t Red = 0;
  int32_t Green = 0;
  int32_t Blue = 0;
  int32_t Strength = 0;
  friend bool operator==(const TAnimationFlashEntry&, const TAnimationFlashEntry&) = default;
};

// Plays one sound effect file: volume 0..100, tempo in percent, balance 0..100.
using TAnimationSoundPlayer =
    std::function<void(const std::string& path, int32_t volume, int32_t tempo, int32_t balance)>;

// The drawing side of a battle animation: its picture (and a copy with every cell
// mirrored in place, for animations on battlers facing the other way), per-frame tables of
// target flash, screen flash and shake built from the timed effects, the cells of a frame
// drawn with offset, zoom, tone and opacity, and the sound effects of a frame. The owner
// decides which frame is shown and what the flashes and shakes do.
class TKivAnimationGraphic {
 public:
  // Cell sizes of the two picture folders; cells lie 5 to a row.
  static constexpr int32_t SmallCell = 96;   // "Battle"
  static constexpr int32_t LargeCell = 128;  // "Battle2"
  static constexpr int32_t CellsPerRow = 5;
  // Frames past the last one that the tables still cover.
  static constexpr int32_t TableSlack = 10;
  // The longest timing length reported.
  static constexpr int32_t MaxTimingLength = 20;

  TKivAnimationGraphic();
  TKivAnimationGraphic(const TKivAnimationGraphic&) = delete;
  TKivAnimationGraphic& operator=(const TKivAnimationGraphic&) = delete;

  // Forgets the picture, mirror off, releases both sheets' pixels.
  void Clear();
  // Uses `animation` (not owned; must outlive its use here; null for none) drawn mirrored
  // when `mirror` is 1: loads its picture unless it is the one loaded (load errors are
  // raised) and builds the tables, all zero when `noTables` is set.
  void SetAnimation(const TKivAnimationItem* animation, int32_t mirror, bool noTables);
  const TKivAnimationItem* Animation() const { return animation_; }
  const std::string& PictureName() const { return pictureName_; }

  // Draws the visible cells of frame `frame` (0 is the first) centred around (x, y), with
  // the frame's screen flash; nothing past the last frame. `large` selects 128-pixel cells.
  void DrawFrame(TVellumBoard& board, int32_t x, int32_t y, int32_t frame, bool large);
  // The same with every cell also flashed in the colour (0..31) at `strength` (0..32).
  void DrawFrameTinted(TVellumBoard& board, int32_t x, int32_t y, int32_t frame, int32_t red,
                       int32_t green, int32_t blue, double strength, bool large);
  // One cell of a frame; the screen flash of the frame when `screenFlash` is set, else
  // none. Nothing for a frame or cell that does not exist.
  void DrawCell(TVellumBoard& board, int32_t x, int32_t y, int32_t frame, int32_t cell,
                bool screenFlash, bool large);
  void DrawCellTinted(TVellumBoard& board, int32_t x, int32_t y, int32_t frame, int32_t cell,
                      bool screenFlash, int32_t red, int32_t green, int32_t blue, double strength,
                      bool large);
  // Plays the sound effects timed for frame `frame` (timing frame number frame + 1) that
  // are not "(OFF)", each found in folder "Sound".
  void PlayFrameSounds(int32_t frame);

  // Table entries of a frame; zero outside 0..frames + 9.
  TAnimationFlashEntry GetTargetFlash(int32_t frame) const;
  TAnimationFlashEntry GetScreenFlash(int32_t frame) const;
  int32_t GetShake(int32_t frame) const;
  // 0 without timed effects; otherwise the frame number of the last timed effect in the
  // record's order, at most 20.
  int32_t GetTimingLength() const;

  TVellumSheet& NormalSheet() { return normal_; }
  TVellumSheet& MirroredSheet() { return mirrored_; }
  int32_t Mirror() const { return mirror_; }

  // Where frame sounds go: the flat audio interface unless replaced (tests record them).
  // An empty function restores the flat audio interface.
  static void SetSoundPlayer(TAnimationSoundPlayer player);

 private:
  void LoadPicture(const std::string& name);
  void BuildFlashTables(bool noTables);
  void DrawCellWith(TVellumBoard& board, int32_t x, int32_t y, int32_t frame, int32_t cell,
                    bool screenFlash, const TAnimationFlashEntry* tint, bool large);

  const TKivAnimationItem* animation_ = nullptr;
  std::string pictureName_;
  TVellumSheet normal_;
  TVellumSheet mirrored_;
  std::vector<TAnimationFlashEntry> targetFlash_;
  std::vector<TAnimationFlashEntry> screenFlash_;
  std::vector<int16_t> shake_;
  int32_t mirror_ = 0;
};

}  // namespace tessel
