/*
 * Fills a map layer with a random dungeon, in one pass for the lower layer and another for the
 * upper. Run first has PreparePoints build a shuffled list of events, start positions and random
 * places. The lower pass collects floor cells in work_, where 0 means nothing drawn (rooms go
 * through marks_ first), then widens and decorates them, paints them into the layer and adds
 * walls. The upper pass uses work_ to keep object blocks apart. PutWork, PutMark and the maze
 * walks share budget_, which bounds their drawing.
 */
#include "database/dungeon_generator.h"

#include <algorithm>
#include <utility>

#include "database/map_tree.h"
#include "database/map_unit.h"
#include "platform/random.h"

namespace tessel {
namespace {

// Numbered clockwise, so adding 2 modulo 4 gives the opposite direction; RandomWalk depends on
// this.
enum TWalkDirection : int32_t { wdUp = 0, wdRight = 1, wdDown = 2, wdLeft = 3 };

constexpr int32_t kMazeColumnStep = 4;
constexpr int32_t kMazeRowStep = 6;          // one-cell passages
constexpr int32_t kMazeRowStepTall = 8;      // one-cell passages, tall walls
constexpr int32_t kMazeWideRowStep = 5;      // two-cell passages
constexpr int32_t kMazeWideRowStepTall = 6;  // two-cell passages, tall walls
// A room wider than this reaches across any layer, so a larger value from the map changes
// nothing but could overflow the arithmetic.
constexpr int32_t kRoomSizeLimit = 2 * kMaxMapSize + 4;

int32_t Sign(int32_t v) {
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

}  // namespace

int32_t GeneratorPointCount(int32_t eventCount, int32_t width, int32_t height) {
  // The constant 5 leaves room for the start position and three vehicles behind the events. Three
  // events on a 60 by 50 map give 3 + 110 / 100 + 5 = 9 points.
  return std::max(eventCount, 0) + (width + height) / 100 + 5;
}

TKivDungeonGenerator::TKivDungeonGenerator(TKivMapLayer& layer, const TKivGeneratorInput& input)
    : layer_(layer),
      input_(input),
      tiles_(input.Tiles),
      settings_(input.Settings),
      width_(layer.Width()),
      height_(layer.Height()) {
  settings_.RoomWidth = std::clamp(settings_.RoomWidth, -kRoomSizeLimit, kRoomSizeLimit);
  settings_.RoomHeight = std::clamp(settings_.RoomHeight, -kRoomSizeLimit, kRoomSizeLimit);
  // A disabled variant becomes the plain floor tile, so the later random decoration needs no test
  // of these flags.
  if (!settings_.FloorAEnabled) tiles_[gtFloorA] = tiles_[gtFloor];
  if (!settings_.FloorBEnabled) tiles_[gtFloorB] = tiles_[gtFloor];
  const size_t cells = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  work_.assign(cells, 0);
  marks_.assign(cells, kUnmarked);
}

void Generate(TKivMapLayer& layer, const TKivGeneratorInput& input) {
  TKivDungeonGenerator(layer, input).Run();
}

void TKivMapLayer::Generate(int32_t pass, int32_t mode, int32_t startX, int32_t startY,
                            const TKivEvent& events, const TKivMapTree& mapTree,
                            const TKivGeneratorTiles& tiles) {
  TKivGeneratorInput in;
  in.Pass = pass;
  in.Mode = mode;
  in.StartX = startX;
  in.StartY = startY;
  in.Tiles = tiles;
  for (const auto& item : events.Items) {
    const auto& event = static_cast<const TKivEventItem&>(*item);
    in.Events.push_back({event.X, event.Y});
  }
  const int32_t mapId = Owner ? Owner->Id : 0;
  if (Owner) in.Settings = Owner->GeneratorSettings();
  for (int32_t k = TKivMapStartPosition::skBoat; k <= TKivMapStartPosition::skAirship; ++k) {
    const int32_t startMap = mapTree.StartPosition.GetMapId(k);
    // A start map of 0 is no start position, even on a map whose id is 0.
    if (startMap != 0 && startMap == mapId)
      in.Vehicles[static_cast<size_t>(k - 1)] =
          TKivGeneratorPoint{mapTree.StartPosition.GetX(k), mapTree.StartPosition.GetY(k)};
  }
  // The qualified name is required: inside this class plain Generate finds the member.
  tessel::Generate(*this, in);
}

void TKivDungeonGenerator::Run() {
  // ClampToLayer needs a layer of at least one cell, because std::clamp requires its lower bound
  // not to exceed the upper.
  if (width_ <= 0 || height_ <= 0) return;
  if (input_.Pass != gpLower && input_.Pass != gpUpper) return;
  PreparePoints();
  if (input_.Pass == gpUpper)
    RunUpperPass();
  else
    RunLowerPass();
}

int32_t TKivDungeonGenerator::Work(int32_t x, int32_t y) const {
  // Outside the layer reads as 0, the same as an undrawn cell, so callers may look at neighbours
  // past the edge.
  return Inside(x, y) ? work_[Index(x, y)] : 0;
}

int32_t TKivDungeonGenerator::Mark(int32_t x, int32_t y) const {
  return Inside(x, y) ? marks_[Index(x, y)] : kUnmarked;
}

bool TKivDungeonGenerator::Spend() {
  if (budget_ <= 0) return false;
  --budget_;
  return true;
}

void TKivDungeonGenerator::PutWork(int32_t x, int32_t y, int32_t value) {
  if (Inside(x, y) && Spend()) work_[Index(x, y)] = static_cast<uint16_t>(value);
}

void TKivDungeonGenerator::PutMark(int32_t x, int32_t y, int32_t value) {
  if (Inside(x, y) && Spend()) marks_[Index(x, y)] = value;
}

void TKivDungeonGenerator::SetWorkCell(int32_t x, int32_t y, int32_t value) {
  // Takes nothing from budget_, so borders, point surroundings and widening are still written
  // after the budget is used up.
  if (Inside(x, y)) work_[Index(x, y)] = static_cast<uint16_t>(value);
}

void TKivDungeonGenerator::SetRing(uint16_t value) {
  for (int32_t x = 0; x < width_; ++x) {
    SetWorkCell(x, 0, value);
    SetWorkCell(x, height_ - 1, value);
  }
  for (int32_t y = 0; y < height_; ++y) {
    SetWorkCell(0, y, value);
    SetWorkCell(width_ - 1, y, value);
  }
}

void TKivDungeonGenerator::PaintLayer(int32_t x, int32_t y, int32_t tile) {
  layer_.PenTile = static_cast<uint16_t>(tile);
  layer_.PaintAutoTile(x, y);
}

TKivGeneratorPoint TKivDungeonGenerator::ClampToLayer(int32_t x, int32_t y) const {
  return {std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1)};
}

void TKivDungeonGenerator::PreparePoints() {
  const int32_t eventCount = static_cast<int32_t>(input_.Events.size());
  const int32_t count = GeneratorPointCount(eventCount, width_, height_);
  // Slots: events first, then the start position, three vehicles and random points. With 2 events
  // the start is slot 2 and the vehicles are slots 3 to 5.
  points_.assign(static_cast<size_t>(count), {});
  // Events are pulled off the outermost ring so that a wall there never buries them; a
  // position outside the map is first brought inside it.
  for (int32_t i = 0; i < eventCount; ++i) {
    TKivGeneratorPoint p = ClampToLayer(input_.Events[static_cast<size_t>(i)].X,
                                        input_.Events[static_cast<size_t>(i)].Y);
    if (p.X == 0) p.X = 1;
    if (p.X == width_ - 1) p.X = width_ - 2;
    if (p.Y == 0) p.Y = 1;
    if (p.Y == height_ - 1) p.Y = height_ - 2;
    // On a map one column wide the lines above turn 0 into 1; this second clamp brings it back to
    // 0.
    points_[static_cast<size_t>(i)] = ClampToLayer(p.X, p.Y);
  }
  // Random points lie in columns 1..width-2 and rows 2..height-2; a map too small for
  // that range takes its first cell instead of drawing from an empty range.
  auto randomIn = [](int32_t first, int32_t span, int32_t size) {
    return span > 0 ? Random(span) + first : std::clamp(first, 0, size - 1);
  };
  for (int32_t i = eventCount; i < count; ++i) {
    const int32_t x = randomIn(1, width_ - 2, width_);
    const int32_t y = randomIn(2, height_ - 3, height_);
    points_[static_cast<size_t>(i)] = {x, y};
  }
  for (int32_t k = 1; k <= 3; ++k)
    if (const auto& vehicle = input_.Vehicles[static_cast<size_t>(k - 1)])
      points_[static_cast<size_t>(eventCount + k)] = ClampToLayer(vehicle->X, vehicle->Y);
  if (input_.StartX >= 0)
    points_[static_cast<size_t>(eventCount)] = ClampToLayer(input_.StartX, input_.StartY);
  // The path modes work through the list in order, so this shuffle decides which places are linked
  // to each other.
  for (int32_t i = 0; i < count; ++i)
    std::swap(points_[static_cast<size_t>(i)], points_[static_cast<size_t>(Random(count))]);
}

void TKivDungeonGenerator::RunUpperPass() {
  std::fill(work_.begin(), work_.end(), 0);
  std::fill(marks_.begin(), marks_.end(), kUnmarked);
  layer_.Fill();
  if (input_.Mode != gmOpenHall) return;

  // A non-zero value counts as used; 1 reserves the point against the blocks, subject to the
  // exemptions in TryObjectBlock.
  for (const TKivGeneratorPoint& p : points_) SetWorkCell(p.X, p.Y, 1);
  // The flag is set only by a lucky draw and cleared only by a failed check, so a block
  // whose own draw failed can still be placed on an earlier try's luck.
  bool place = false;
  for (int32_t y = TopMargin(); y <= height_ - 3; ++y) {
    for (int32_t x = 1; x <= width_ - 3; ++x) {
      for (int32_t block = 0; block < 3; ++block) TryObjectBlock(x, y, block, place);
    }
  }
}

void TKivDungeonGenerator::TryObjectBlock(int32_t x, int32_t y, int32_t block, bool& place) {
  const int32_t first = gtBlock1 + 4 * block;
  // The chances are 1 in 32, 64 and 128. The flags are tested before Random, so a disabled block
  // draws no number.
  if (block == 0 && Random(32) == 0) place = true;
  if (block == 1 && settings_.Block2Enabled && Random(64) == 0) place = true;
  if (block == 2 && settings_.Block3Enabled && Random(128) == 0) place = true;
  const uint16_t topLeft = tiles_[first], topRight = tiles_[first + 1],
                 bottomLeft = tiles_[first + 2], bottomRight = tiles_[first + 3];
  // A used cell blocks a block unless its exempting tile is the empty chip: block 2
  // exempts by the cell's own tile, blocks 1 and 3 by the tile before it.
  const bool own = block == 1;
  const uint16_t exemptRight = own ? topRight : topLeft;
  const uint16_t exemptBelow = own ? bottomLeft : topRight;
  const uint16_t exemptDiagonal = own ? bottomRight : bottomLeft;
  if (Work(x, y) != 0) place = false;
  if (Work(x + 1, y) != 0 && exemptRight != kEmptyUpperTile) place = false;
  if (Work(x, y + 1) != 0 && exemptBelow != kEmptyUpperTile) place = false;
  if (Work(x + 1, y + 1) != 0 && exemptDiagonal != kEmptyUpperTile) place = false;
  if (!place) return;
  const TKivGeneratorPoint cells[4] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
  const uint16_t blockTiles[4] = {topLeft, topRight, bottomLeft, bottomRight};
  for (int i = 0; i < 4; ++i) {
    layer_.SetTile(cells[i].X, cells[i].Y, blockTiles[i]);
    SetWorkCell(cells[i].X, cells[i].Y, blockTiles[i]);
  }
}

void TKivDungeonGenerator::DrawPassages() {
  const int32_t count = static_cast<int32_t>(points_.size());
  TKivGeneratorPoint branch = count > 0 ? points_[0] : TKivGeneratorPoint{};
  const int32_t floor = tiles_[gtFloor];
  // Each path starts at the branch point left by the one before: its target or, after DrawPathHV,
  // sometimes a cell on the way. The passages therefore fork instead of always leaving from the
  // last point.
  for (int32_t i = 0; i + 1 < count; ++i) {
    const TKivGeneratorPoint start = i == 0 ? points_[0] : branch;
    const TKivGeneratorPoint target = points_[static_cast<size_t>(i + 1)];
    if (start.X == target.X || start.Y == target.Y || Random(2) == 0)
      DrawPathHV(start.X, target.X, start.Y, target.Y, floor, branch);
    else
      DrawPathVH(start.X, target.X, start.Y, target.Y, floor, branch);
  }
}

void TKivDungeonGenerator::RunLowerPass() {
  std::fill(work_.begin(), work_.end(), 0);
  std::fill(marks_.begin(), marks_.end(), kUnmarked);
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) layer_.SetTile(x, y, tiles_[gtBase]);
  const uint16_t floor = tiles_[gtFloor];
  const int32_t count = static_cast<int32_t>(points_.size());

  switch (input_.Mode) {
    case gmPassages:
      DrawPassages();
      break;
    case gmRooms: {
      // Paths come before rooms: DrawRoomPath stamps an extra room at a foreign mark it meets, so
      // rooms stamped first would multiply.
      for (int32_t i = 0; i + 1 < count; ++i) {
        const TKivGeneratorPoint& a = points_[static_cast<size_t>(i)];
        const TKivGeneratorPoint& b = points_[static_cast<size_t>(i + 1)];
        DrawRoomPath(a.X, b.X, a.Y, b.Y, kRoomMarkBase + i);
      }
      for (int32_t i = 0; i < count; ++i)
        StampRoom(points_[static_cast<size_t>(i)].X, points_[static_cast<size_t>(i)].Y,
                  kRoomMarkBase + i);
      for (size_t i = 0; i < marks_.size(); ++i)
        if (marks_[i] != kUnmarked) work_[i] = floor;
      break;
    }
    case gmMaze: {
      SetRing(floor);  // the walks stop at the ring
      const int32_t columnStep = kMazeColumnStep;
      const int32_t rowStep = settings_.PassageWidth == 0
                                  ? (settings_.TallWalls ? kMazeRowStepTall : kMazeRowStep)
                                  : (settings_.TallWalls ? kMazeWideRowStepTall : kMazeWideRowStep);
      // Grid rows are tried from both ends. For width 20 the right start is 18 / 4 * 4 + 1 = 17,
      // which lies on the same columns 1, 5, 9 as the left walks.
      for (int32_t y = 1; y < height_ - 1; y += rowStep) {
        RandomWalk(1, y, wdRight, rowStep, columnStep, floor);
        RandomWalk(((width_ - 2) / columnStep) * columnStep + 1, y, wdLeft, rowStep, columnStep,
                   floor);
      }
      for (int32_t x = 1; x < width_ - 1; x += columnStep) {
        RandomWalk(x, 1, wdDown, rowStep, columnStep, floor);
        RandomWalk(x, ((height_ - 2) / columnStep) * columnStep + 1, wdUp, rowStep, columnStep,
                   floor);
      }
      // The walks alone may leave points unconnected, so passages are drawn over the maze. The
      // ring is cleared afterwards, since it was only a stop for the walks.
      DrawPassages();
      SetRing(0);
      break;
    }
    case gmOpenHall:
      for (int32_t y = TopMargin(); y < height_; ++y)
        for (int32_t x = 1; x < width_; ++x) SetWorkCell(x, y, floor);
      break;
    default:
      break;
  }

  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) PaintLayer(x, y, tiles_[gtBase]);

  // Copies the right neighbour, then the one below, so a single floor cell grows to two by two,
  // towards left and up. Scanning with rising x and y reads neighbours not yet changed; the
  // opposite direction would smear floor across the whole row.
  if (settings_.PassageWidth > 0) {
    for (int32_t y = 1; y < height_; ++y)
      for (int32_t x = 1; x < width_ - 1; ++x)
        if (const int32_t right = Work(x + 1, y)) SetWorkCell(x, y, right);
    for (int32_t y = 1; y < height_ - 1; ++y)
      for (int32_t x = 1; x < width_; ++x)
        if (const int32_t below = Work(x, y + 1)) SetWorkCell(x, y, below);
  }

  for (const TKivGeneratorPoint& p : points_)
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) SetWorkCell(p.X + dx, p.Y + dy, floor);
  // Clears the border after the surroundings of the points but before the points themselves, so a
  // start position on the edge remains floor.
  if (settings_.ClosedEdges) SetRing(0);
  for (const TKivGeneratorPoint& p : points_) SetWorkCell(p.X, p.Y, floor);

  for (uint16_t& cell : work_) {
    if (cell != floor) continue;
    // Of 16 draws, 3 give variant A, 1 gives variant B and 12 keep the plain floor. PaintWalls
    // tests only for non-zero, so it treats the variants like floor.
    const int32_t r = Random(16);
    if (r >= 1 && r <= 3)
      cell = tiles_[gtFloorA];
    else if (r == 4)
      cell = tiles_[gtFloorB];
  }

  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x)
      if (const int32_t tile = Work(x, y)) PaintLayer(x, y, tile);

  PaintWalls();
}

// Looks upward from each drawn cell and paints walls into the empty cells above it. The decisions
// read work_, which is not changed here, so the scan order does not affect them.
void TKivDungeonGenerator::PaintWalls() {
  const int32_t floor = tiles_[gtFloor];
  for (int32_t y = 1; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      if (Work(x, y) == 0) continue;
      int32_t wall = 0, upper = 0;
      const bool gap1 = Work(x, y - 1) == 0;
      if (gap1) {
        wall = tiles_[gtWall];
        // A one-cell gap between two floors becomes floor rather than a wall.
        if (y >= 2 && Work(x, y - 2) != 0) wall = floor;
      }
      // With floor in row 10 and rows 9 and 8 empty, row 9 gets the wall and row 8 the upper wall.
      // If row 7 is floor, the gap has no space for a wall top, and rows 8 and 9 become floor.
      if (settings_.TallWalls && y >= 2 && gap1 && Work(x, y - 2) == 0) {
        upper = tiles_[gtUpperWall];
        if (y >= 3 && Work(x, y - 3) != 0) upper = wall = floor;
      }
      if (wall != 0) PaintLayer(x, y - 1, wall);
      if (upper != 0) PaintLayer(x, y - 2, upper);
    }
  }
}

void TKivDungeonGenerator::DrawPathHV(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t value,
                                      TKivGeneratorPoint& branch) {
  // Set first, so the next path starts at the target even when the budget is used up.
  branch = {x2, y2};
  if (budget_ <= 0) return;
  // Along the row of the start when heading right, else along the row of the target;
  // then the column that joins the row to the other end.
  const int32_t row = x1 < x2 ? y1 : y2;
  // From (2,3) to (8,9) this draws row 3 and then column 8; from (8,3) to (2,9) it draws row 9 and
  // column 8.
  const int32_t column = x1 < x2 ? x2 : x1;
  for (int32_t x = std::min(x1, x2); x <= std::max(x1, x2) && budget_ > 0; ++x) {
    PutWork(x, row, value);
    if (Random(16) == 15) branch = {x, row};
  }
  for (int32_t y = std::min(y1, y2); y <= std::max(y1, y2) && budget_ > 0; ++y)
    PutWork(column, y, value);
}

void TKivDungeonGenerator::DrawPathVH(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t value,
                                      TKivGeneratorPoint& branch) {
  branch = {x2, y2};
  // Takes the other corner of the rectangle: from (2,3) to (8,9) row 9 and column 2. The branch
  // point stays at the target.
  const int32_t row = x1 < x2 ? y2 : y1;
  const int32_t column = x1 < x2 ? x1 : x2;
  for (int32_t x = std::max(x1, x2); x >= std::min(x1, x2) && budget_ > 0; --x)
    PutWork(x, row, value);
  for (int32_t y = std::min(y1, y2); y <= std::max(y1, y2) && budget_ > 0; ++y)
    PutWork(column, y, value);
}

void TKivDungeonGenerator::DrawRoomPath(int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                                        int32_t value) {
  auto visit = [&](int32_t x, int32_t y) {
    const int32_t mark = Mark(x, y);
    // An earlier path crosses here: a room joins the two.
    if (mark != kUnmarked && mark != value) StampRoom(x, y, value);
    PutMark(x, y, value);
  };
  // Both loops leave out their end: the corner is drawn by the second loop, and the target cell is
  // left to the room stamped at that point.
  for (int32_t x = x1, step = Sign(x2 - x1); x != x2 && budget_ > 0; x += step) visit(x, y1);
  for (int32_t y = y1, step = Sign(y2 - y1); y != y2 && budget_ > 0; y += step) visit(x2, y);
}

void TKivDungeonGenerator::StampRoom(int32_t x, int32_t y, int32_t value) {
  // Each side is extended by 0 or 1 at random: width 5 at x 10 gives left 7 or 8 and right 12 or
  // 13, so 5 to 7 columns.
  const int32_t halfW = settings_.RoomWidth / 2, halfH = settings_.RoomHeight / 2;
  const int32_t left = std::max(0, x - (Random(2) + halfW));
  const int32_t top = std::max(0, y - (Random(2) + halfH));
  const int32_t right = std::min(x + Random(2) + halfW, width_ - 1);
  const int32_t bottom = std::min(y + Random(2) + halfH, height_ - 1);
  for (int32_t cy = top; cy <= bottom && budget_ > 0; ++cy)
    for (int32_t cx = left; cx <= right && budget_ > 0; ++cx) PutMark(cx, cy, value);
}

bool TKivDungeonGenerator::DrawRowUntilBlocked(int32_t x, int32_t y, int32_t toX, int32_t value) {
  // The cell at toX is left undrawn, because the next run of RandomWalk starts there and would
  // otherwise be blocked by its own track. Cells drawn before a stop remain.
  for (int32_t cx = x, step = Sign(toX - x); cx != toX; cx += step) {
    // Outside the layer counts as blocked: the walk never leaves the map.
    if (Work(cx, y) != 0 || !Inside(cx, y) || !Spend()) return false;
    work_[Index(cx, y)] = static_cast<uint16_t>(value);
  }
  return true;
}

bool TKivDungeonGenerator::DrawColumnUntilBlocked(int32_t x, int32_t y, int32_t toY,
                                                  int32_t value) {
  for (int32_t cy = y, step = Sign(toY - y); cy != toY; cy += step) {
    // Work reads 0 outside the layer, so Inside is needed before indexing; Spend comes last, so a
    // blocked cell costs nothing.
    if (Work(x, cy) != 0 || !Inside(x, cy) || !Spend()) return false;
    work_[Index(x, cy)] = static_cast<uint16_t>(value);
  }
  return true;
}

void TKivDungeonGenerator::RandomWalk(int32_t x, int32_t y, int32_t direction, int32_t rowStep,
                                      int32_t columnStep, int32_t value) {
  direction &= 3;
  int32_t back = (direction + 2) % 4;
  // Each run that gets through fills fresh cells, so a walk with a visible value ends by
  // itself; the cap keeps a walk of value 0 (which fills nothing) from circling forever.
  const int64_t maxRuns = static_cast<int64_t>(width_) * height_ + 1;
  for (int64_t steps = 0;; ++steps) {
    // Draws 4 to 7 keep the initial heading, which is not updated by turns, so the walk drifts
    // that way.
    int32_t d = Random(8);
    if (d > 3) d = direction;
    if (d == back) d = (d + 1) % 4;  // never reverses
    // The first run must go in the given direction, otherwise no walk starts. Heading right, draws
    // 1 and 4 to 7 pass, which is 5 of 8.
    if (steps == 0 && d != direction) return;
    // After a run up, back is down, and a draw of down then turns into left.
    back = (d + 2) % 4;
    bool through = false;
    switch (d) {
      case wdUp:
        through = DrawColumnUntilBlocked(x, y, y - rowStep, value);
        y -= rowStep;
        break;
      case wdRight:
        through = DrawRowUntilBlocked(x, y, x + columnStep, value);
        x += columnStep;
        break;
      case wdDown:
        through = DrawColumnUntilBlocked(x, y, y + rowStep, value);
        y += rowStep;
        break;
      default:
        through = DrawRowUntilBlocked(x, y, x - columnStep, value);
        x -= columnStep;
        break;
    }
    if (!through || steps >= maxRuns) return;
  }
}

}  // namespace tessel
