#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "database/map_layer.h"

namespace tessel {

// The generator tile table entries.
enum TKivGeneratorTile : int32_t {
  gtBase = 0,       // fills the whole lower layer first: rock or ceiling
  gtWall = 1,       // the wall row directly above a floor
  gtUpperWall = 2,  // the row above that, with tall walls
  gtFloor = 3,
  gtFloorA = 4,
  gtFloorB = 5,
  gtBlock1 = 6,   // object blocks of the upper layer: top-left, top-right,
  gtBlock2 = 10,  // bottom-left, bottom-right
  gtBlock3 = 14,
};

// The generator's layouts.
enum TKivGeneratorMode : int32_t {
  gmPassages = 0,
  gmRooms = 1,
  gmMaze = 2,
  gmOpenHall = 3,  // any other value gives walls only
};

// Which layer a generator call builds.
enum TKivGeneratorPass : int32_t {
  gpLower = 0,
  gpUpper = 1,
};

// The map's settings that shape a generated layer.
struct TKivGeneratorSettings {
  int32_t PassageWidth = 0;  // above 0: passages two cells wide; also sets the maze row step
  int32_t RoomWidth = 4;     // size of a stamped room (rooms mode)
  int32_t RoomHeight = 2;
  bool ClosedEdges = true;    // the outermost ring of cells is never floor
  bool TallWalls = true;      // walls two cells high, top margin 2
  bool FloorAEnabled = true;  // when clear, floor variant A is the plain floor
  bool FloorBEnabled = true;
  bool Block2Enabled = true;  // object blocks 2 and 3 of the upper layer
  bool Block3Enabled = true;
};

struct TKivGeneratorPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TKivGeneratorPoint&) const = default;
};

// Everything one generator call reads besides the layer it builds.
struct TKivGeneratorInput {
  int32_t Pass = gpLower;
  int32_t Mode = gmPassages;
  // The party's arrival position; StartX < 0 when there is none.
  int32_t StartX = -1;
  int32_t StartY = -1;
  // The map's event positions, in event catalog order.
  std::vector<TKivGeneratorPoint> Events;
  // The start positions of the boat, ship and airship that start on this map.
  std::array<std::optional<TKivGeneratorPoint>, 3> Vehicles;
  TKivGeneratorTiles Tiles{};
  TKivGeneratorSettings Settings;
};

// One run of the random dungeon generator over a layer. The draws of the platform's
// random generator happen in a fixed order, so a seed fixes the result. The work grid
// (0 for wall, else the tile a cell will get), the marks of the rooms mode and the anchor
// points stay readable after the run.
//
// Outside input shapes the run, so every point is pulled into the layer before a cell is
// written, random ranges are never empty, and the total drawing work is bounded.
class TKivDungeonGenerator {
 public:
  // The mark of a cell no room covers. Room marks are 30000 + path index and never reach
  // it whatever the number of points.
  static constexpr int32_t kUnmarked = -1;
  static constexpr int32_t kRoomMarkBase = 30000;
  // Cell writes the layout steps may make in one run; past it they draw nothing more.
  static constexpr int64_t kWorkBudget = int64_t{1} << 24;

  TKivDungeonGenerator(TKivMapLayer& layer, const TKivGeneratorInput& input);

  // The whole run: preparation, then the pass the input names.
  void Run();

  // Steps, public so that each can be checked on its own.
  // Points: events pulled off the edges, random points, vehicles, the arrival, shuffled.
  void PreparePoints();
  void RunUpperPass();
  void RunLowerPass();
  // Lower pass step 10: wall rows painted above floors, from the work grid.
  void PaintWalls();
  // The passages of the passages mode, over the points.
  void DrawPassages();
  // Upper pass: one try of object block `block` (0 to 2) with its top-left cell at (x, y).
  // `place` is the placement flag that the tries share.
  void TryObjectBlock(int32_t x, int32_t y, int32_t block, bool& place);

  // The layout helpers, on the work grid (`marks` false) or the mark grid (`marks` true).
  // Each writes only cells inside the layer.
  void DrawPathHV(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t value,
                  TKivGeneratorPoint& branch);
  void DrawPathVH(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t value,
                  TKivGeneratorPoint& branch);
  void DrawRoomPath(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t value);
  void StampRoom(int32_t x, int32_t y, int32_t value);
  bool DrawRowUntilBlocked(int32_t x, int32_t y, int32_t toX, int32_t value);
  bool DrawColumnUntilBlocked(int32_t x, int32_t y, int32_t toY, int32_t value);
  void RandomWalk(int32_t x, int32_t y, int32_t direction, int32_t rowStep, int32_t columnStep,
                  int32_t value);
  void SetWorkCell(int32_t x, int32_t y, int32_t value);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Work(int32_t x, int32_t y) const;  // 0 outside
  int32_t Mark(int32_t x, int32_t y) const;  // kUnmarked outside
  std::vector<uint16_t>& WorkGrid() { return work_; }
  std::vector<int32_t>& MarkGrid() { return marks_; }
  std::vector<TKivGeneratorPoint>& Points() { return points_; }
  const TKivGeneratorTiles& Tiles() const { return tiles_; }
  int32_t TopMargin() const { return settings_.TallWalls ? 2 : 1; }
  int64_t WorkLeft() const { return budget_; }

 private:
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(x + y * width_); }
  // Takes one unit of the work budget; false once it is spent.
  bool Spend();
  void PutWork(int32_t x, int32_t y, int32_t value);
  void PutMark(int32_t x, int32_t y, int32_t value);
  void SetRing(uint16_t value);
  void PaintLayer(int32_t x, int32_t y, int32_t tile);
  TKivGeneratorPoint ClampToLayer(int32_t x, int32_t y) const;

  TKivMapLayer& layer_;
  TKivGeneratorInput input_;
  TKivGeneratorTiles tiles_;
  TKivGeneratorSettings settings_;
  int32_t width_, height_;
  std::vector<uint16_t> work_;
  std::vector<int32_t> marks_;
  std::vector<TKivGeneratorPoint> points_;
  int64_t budget_ = kWorkBudget;
};

// Builds `layer` from `input`: one generator run.
void Generate(TKivMapLayer& layer, const TKivGeneratorInput& input);

// The number of anchor points a run uses: event count + (width + height) div 100 + 5.
int32_t GeneratorPointCount(int32_t eventCount, int32_t width, int32_t height);

}  // namespace tessel
