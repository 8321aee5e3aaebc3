// Feeds values from game data into the game graphics: message text, tile ids, character
// cells and battle animation records. Nothing may read or write outside a sheet or table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "database/battle_animation.h"
#include "database/chipset.h"
#include "media/board.h"
#include "media/graphics/animation_graphic.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "media/graphics/system_graphic.h"
#include "platform/exception.h"

namespace {

using namespace tessel;

// The first input byte, modulo 4, picks what to draw: text, tiles, characters or a battle
// animation. The remaining bytes become its arguments through the reader, which builds integers
// high byte first and fills in zeros past the end, so a tail of 01 02 reads as 0x01020000. The
// graphics objects are built once and kept between inputs, so settings made by one input are still
// there for the next unless its case overwrites them.
class TReader {
 public:
  TReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | (pos_ < size_ ? data_[pos_++] : 0);
    return static_cast<int32_t>(v);
  }
  // A small value, for sizes and counts.
  int32_t Small(int32_t limit) {
    // The remainder is taken unsigned so that it stays in 0 to limit - 1: an Int of -1 with limit
    // 8 gives 7, where a signed remainder would give -1. The limit must be above 0.
    return static_cast<int32_t>(static_cast<uint32_t>(Int()) % limit);
  }
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
    pos_ = size_;
    return s;
  }
  bool Done() const { return pos_ >= size_; }

 private:
  // Borrowed, so the input must outlive the reader.
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct TFixture {
  TFixture() {
    board.SetSize(64, 48);
    tiles.SetChipSet(&tileset);
    sheet.SetSize(40, 20);
    try {
      people.Require("fuzz");
    } catch (const Exception&) {
      // A blank cached sheet is all the draws need.
    }
    animation.PictureName = "";
  }
  TVellumBoard board;
  TKivChipSetItem tileset{1};
  TKivChipSetGraphic tiles;
  TKivCharSetGraphic people;
  TKivSystemGraphic system;
  TVellumSheet sheet;
  TKivAnimationItem animation{1};
  TKivAnimationGraphic animationGraphic;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFixture f;
  // Without this, data[0] would be read from an empty input and size - 1 would wrap round to a
  // huge length.
  if (size == 0) return 0;
  TReader in(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      // Read before the call because Rest uses up the input and the order in which arguments are
      // evaluated is not fixed. Here x takes bytes 0 to 3, y 4 to 7 and color 8 to 11.
      const int32_t x = in.Int(), y = in.Int(), color = in.Int();
      f.system.DrawText(f.sheet, x, y, in.Rest(), color);
      break;
    }
    case 1:
      // Each pass takes ten integers, 40 bytes, so the loop ends with the input. With 41 bytes
      // there are two passes, the second mostly zeros.
      while (!in.Done()) {
        f.tileset.WaterAnimation = in.Small(2);
        f.tileset.AnimationSpeed = in.Small(2);
        f.tiles.SetTranslucency(in.Int());
        f.tiles.DrawTile(f.board, in.Int(), in.Int(), in.Int(), in.Int(), in.Int());
        f.tiles.IsOpaqueTile(in.Int());
        f.tiles.GetBlockLink(in.Int());
      }
      break;
    case 2:
      while (!in.Done()) {
        f.people.Translucency = in.Int();
        // The signed remainder keeps positions within -99999 to 99999, still far beyond the 64 by
        // 48 board on every side.
        f.people.DrawCharacter(f.board, in.Int() % 100000, in.Int() % 100000, in.Small(2), in.Int(),
                               in.Int(), in.Int(), in.Int());
      }
      break;
    case 3: {
      f.animation.Frames.ResetCount(in.Small(8));
      f.animation.Timings.Clear();
      for (int32_t t = in.Small(8); t > 0; --t) {
        TKivAnimationTimingItem& timing = *f.animation.Timings.Append();
        // Any value at all, while the animation has at most seven frames, so a timing can point
        // before the first or past the last.
        timing.Frame = in.Int();
        timing.FlashScope = static_cast<uint8_t>(in.Small(4));
        timing.FlashStrength = in.Int();
        timing.Shake = in.Int();
      }
      for (int32_t frame = 0; frame < f.animation.FrameCount(); ++frame) {
        for (int32_t c = in.Small(4); c > 0; --c) {
          TKivAnimationCellItem& cell = *f.animation.Frames.ItemAt(frame)->Cells.Append();
          cell.CellIndex = in.Int();
          cell.X = in.Int();
          cell.Y = in.Int();
          cell.Zoom = in.Int();
          cell.Transparency = in.Int();
        }
      }
      f.animationGraphic.SetAnimation(&f.animation, in.Small(2), false);
      // The flash and shake queries get this number raw, while DrawFrame gets its remainder by 10,
      // from -9 to 9, which stays close to the real frames: 23 becomes 3 and -4 stays -4.
      const int32_t frame = in.Int();
      f.animationGraphic.GetScreenFlash(frame);
      f.animationGraphic.GetTargetFlash(frame);
      f.animationGraphic.GetShake(frame);
      f.animationGraphic.GetTimingLength();
      f.animationGraphic.DrawFrame(f.board, in.Int() % 1000, in.Int() % 1000, frame % 10,
                                   in.Small(2));
      break;
    }
  }
  return 0;
}
