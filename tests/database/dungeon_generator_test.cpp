/*
 * Checks the dungeon generator, which fills a map layer with rooms, passages, mazes or open halls.
 * PreparePoints chooses anchor points, the drawing steps put floor into a work grid where 0 means
 * unused, and PaintWalls adds walls to the layer around it; Run goes through the whole pass. The
 * lower pass builds floor and walls, and the upper pass places object blocks. Random choices come
 * from the shared generator, so a test calls RandSeed right before the code whose result must
 * repeat. Small steps are called directly where their exact cells matter, and whole runs are
 * checked by rules that hold for several seeds.
 */
#include "database/dungeon_generator.h"

#include <gtest/gtest.h>

#include <queue>
#include <set>

#include "platform/random.h"

namespace tessel {
namespace {

// Plain chips everywhere, so the autotile pass leaves every id as painted and the layer
// can be compared with the work grid cell by cell.
constexpr uint16_t kBase = 5100, kWall = 5101, kUpperWall = 5102, kFloor = 5103, kFloorA = 5104,
                   kFloorB = 5105;

// Gives the table entries different ids, so a cell of the finished layer tells which entry painted
// it. The last twelve are the object blocks, four tiles each, with ids 10001 to 10012.
TKivGeneratorInput Input(int32_t pass, int32_t mode) {
  TKivGeneratorInput in;
  in.Pass = pass;
  in.Mode = mode;
  in.Tiles = {kBase, kWall, kUpperWall, kFloor, kFloorA, kFloorB};
  for (int i = 0; i < 12; ++i)
    in.Tiles[static_cast<size_t>(gtBlock1 + i)] = static_cast<uint16_t>(10001 + i);
  return in;
}

// The fill value matters for the upper pass, where 10000 is the empty chip and 0 would not count
// as empty.
TKivMapLayer Layer(int32_t width, int32_t height, uint16_t fill = 0) {
  TKivMapLayer layer(fill);
  layer.SetSize(width, height);
  return layer;
}

bool IsFloor(int32_t tile) {
  return tile == kFloor || tile == kFloorA || tile == kFloorB;
}

// The three results fit 5 + events + (width + height) / 100 in whole numbers: 3 + 5 + 0 = 8, 5 + 2
// = 7 and 5 + 10 = 15.
TEST(DungeonGenerator, PointCountGrowsWithEventsAndSize) {
  EXPECT_EQ(GeneratorPointCount(3, 20, 15), 8);
  EXPECT_EQ(GeneratorPointCount(0, 100, 100), 7);
  EXPECT_EQ(GeneratorPointCount(0, 500, 500), 15);
}

TEST(DungeonGenerator, PointsPullEventsOffTheEdgesAndKeepArrivalAndVehicles) {
  TKivMapLayer layer = Layer(20, 15);
  TKivGeneratorInput in = Input(gpLower, gmPassages);
  // Events are moved to the nearest cell inside the outer ring, so (0, 0) becomes (1, 1) and (19,
  // 14) becomes (18, 13). The arrival point and the vehicle keep their edge cells.
  in.Events = {{0, 0}, {19, 14}, {7, 8}};
  in.StartX = 0;
  in.StartY = 14;
  in.Vehicles[1] = TKivGeneratorPoint{19, 0};
  RandSeed(1);
  TKivDungeonGenerator gen(layer, in);
  gen.PreparePoints();
  // A multiset keeps points that fall on the same cell, so the total of 8 can be checked although
  // three of them are not known in advance.
  std::multiset<std::pair<int32_t, int32_t>> got;
  for (const auto& p : gen.Points()) got.insert({p.X, p.Y});
  ASSERT_EQ(got.size(), 8u);
  for (auto expected : {std::pair{1, 1}, {18, 13}, {7, 8}, {0, 14}, {19, 0}})
    EXPECT_GE(got.count(expected), 1u) << expected.first << ", " << expected.second;
  for (const auto& p : gen.Points()) {
    EXPECT_TRUE(p.X >= 0 && p.X < 20 && p.Y >= 0 && p.Y < 15);
  }
}

TEST(DungeonGenerator, PointsFromOutsideTheMapAreClampedIntoIt) {
  TKivMapLayer layer = Layer(12, 9);
  TKivGeneratorInput in = Input(gpLower, gmRooms);
  // On this 12 x 9 map events are limited to x 1 to 10 and y 1 to 7, so (-5, 1000) becomes (1, 7).
  // Arrival and vehicles may use the full 0 to 11 and 0 to 8, so (999, -3) becomes (11, 0).
  in.Events = {{-5, 1000}, {40000, -40000}};
  in.StartX = 999;
  in.StartY = -3;
  in.Vehicles = {TKivGeneratorPoint{600, 600}, TKivGeneratorPoint{-1, 4},
                 TKivGeneratorPoint{3, 70000}};
  RandSeed(7);
  TKivDungeonGenerator gen(layer, in);
  gen.Run();
  std::multiset<std::pair<int32_t, int32_t>> got;
  for (const auto& p : gen.Points()) got.insert({p.X, p.Y});
  for (auto expected : {std::pair{1, 7}, {10, 1}, {11, 0}, {11, 8}, {0, 4}, {3, 8}})
    EXPECT_GE(got.count(expected), 1u) << expected.first << ", " << expected.second;
}

// What holds for every mode, every seed and both wall heights: the anchor points stand on
// floor, the layer shows the work grid wherever it is floor, every cell holds a tile of
// the table, and closed edges leave no floor on the ring but the points themselves.
TEST(DungeonGenerator, LowerPassPutsEveryPointOnFloorInEveryMode) {
  for (int32_t mode : {0, 1, 2, 3, 7}) {
    for (bool tall : {false, true}) {
      for (int32_t passage : {0, 1}) {
        for (uint32_t seed : {1u, 2u, 99u}) {
          TKivMapLayer layer = Layer(31, 23);
          TKivGeneratorInput in = Input(gpLower, mode);
          in.Settings.TallWalls = tall;
          in.Settings.PassageWidth = passage;
          in.Events = {{3, 3}, {25, 18}, {10, 0}};
          in.StartX = 15;
          in.StartY = 11;
          RandSeed(seed);
          TKivDungeonGenerator gen(layer, in);
          gen.Run();
          const std::string where = "mode " + std::to_string(mode) + " tall " +
                                    std::to_string(tall) + " passage " + std::to_string(passage) +
                                    " seed " + std::to_string(seed);
          std::set<std::pair<int32_t, int32_t>> points;
          for (const auto& p : gen.Points()) {
            points.insert({p.X, p.Y});
            EXPECT_TRUE(IsFloor(gen.Work(p.X, p.Y))) << where;
          }
          for (int32_t y = 0; y < 23; ++y) {
            for (int32_t x = 0; x < 31; ++x) {
              const int32_t tile = layer.GetTile(x, y);
              EXPECT_TRUE(tile >= kBase && tile <= kFloorB) << where;
              // The comparison goes one way. Where the work grid is 0 the layer may show base or
              // wall, and the wall pass can turn a short gap into floor, so such cells are held to
              // the tile range alone.
              if (gen.Work(x, y) != 0) {
                EXPECT_EQ(tile, gen.Work(x, y)) << where;
              }
              const bool ring = x == 0 || y == 0 || x == 30 || y == 22;
              // Points are exempt because an arrival point or vehicle may stand on the ring and
              // still gets floor under it.
              if (ring && !points.count({x, y})) {
                EXPECT_EQ(gen.Work(x, y), 0) << where << " " << x << "," << y;
              }
            }
          }
        }
      }
    }
  }
}

TEST(DungeonGenerator, PassagesJoinEveryPoint) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    TKivMapLayer layer = Layer(40, 30);
    RandSeed(seed);
    TKivDungeonGenerator gen(layer, Input(gpLower, gmPassages));
    gen.PreparePoints();
    // Walls and floor variants are left out, since joining the points depends on the work grid
    // alone.
    gen.DrawPassages();
    // Flood the floor from the first point; every other point must be reached.
    std::vector<bool> seen(40 * 30);
    std::queue<TKivGeneratorPoint> open;
    open.push(gen.Points()[0]);
    seen[static_cast<size_t>(gen.Points()[0].X + 40 * gen.Points()[0].Y)] = true;
    while (!open.empty()) {
      const TKivGeneratorPoint p = open.front();
      open.pop();
      // Steps go in four directions, so floors that touch at a corner do not count as joined.
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int32_t x = p.X + dx, y = p.Y + dy;
        if (gen.Work(x, y) == 0 || seen[static_cast<size_t>(x + 40 * y)]) continue;
        // Marking a cell when it is queued, not when it is taken out, keeps it from being queued
        // twice.
        seen[static_cast<size_t>(x + 40 * y)] = true;
        open.push({x, y});
      }
    }
    for (const auto& p : gen.Points())
      EXPECT_TRUE(seen[static_cast<size_t>(p.X + 40 * p.Y)]) << seed;
  }
}

TEST(DungeonGenerator, PathBranchIsTheLastCellOfTheRowThatDrewFifteen) {
  // The horizontal leg lies on the row of the left end and the vertical leg in the column of the
  // right end. From (9, 3) to (2, 7) that gives row 7 and column 9. With equal x the target's row
  // is used, as in the third case.
  const struct {
    int32_t x1, x2, y1, y2, row, column;
  } cases[] = {{2, 9, 3, 7, 3, 9}, {9, 2, 3, 7, 7, 9}, {4, 4, 1, 6, 6, 4}};
  for (const auto& c : cases) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      // Replays the draws that DrawPathHV will make: one Random(16) per cell from left to right,
      // where a later 15 replaces an earlier one. Without a 15 the branch is the target. A change
      // in the number or order of draws breaks this match.
      RandSeed(seed);
      TKivGeneratorPoint expected{c.x2, c.y2};
      for (int32_t x = std::min(c.x1, c.x2); x <= std::max(c.x1, c.x2); ++x)
        if (Random(16) == 15) expected = {x, c.row};
      TKivMapLayer layer = Layer(12, 10);
      TKivDungeonGenerator gen(layer, Input(gpLower, gmPassages));
      RandSeed(seed);
      // Starts at an impossible cell, so a path that forgot to set its branch would be noticed.
      TKivGeneratorPoint branch{-9, -9};
      // The arguments are grouped by axis, both x values before both y values, not as two points.
      gen.DrawPathHV(c.x1, c.x2, c.y1, c.y2, kFloor, branch);
      EXPECT_EQ(branch, expected) << seed;
      for (int32_t x = std::min(c.x1, c.x2); x <= std::max(c.x1, c.x2); ++x)
        EXPECT_EQ(gen.Work(x, c.row), kFloor);
      for (int32_t y = std::min(c.y1, c.y2); y <= std::max(c.y1, c.y2); ++y)
        EXPECT_EQ(gen.Work(c.column, y), kFloor);
    }
  }
}

TEST(DungeonGenerator, OtherLDrawsNoRandomNumberAndHandsOnItsTarget) {
  TKivMapLayer layer = Layer(12, 10);
  TKivDungeonGenerator gen(layer, Input(gpLower, gmPassages));
  RandSeed(5);
  // Remembers the first number after the seed; getting it again after the path shows that the path
  // took none from the sequence.
  const int32_t next = Random(1000);
  RandSeed(5);
  TKivGeneratorPoint branch;
  gen.DrawPathVH(2, 9, 3, 7, kFloor, branch);
  EXPECT_EQ(Random(1000), next);
  EXPECT_EQ(branch, (TKivGeneratorPoint{9, 7}));
  for (int32_t x = 2; x <= 9; ++x) EXPECT_EQ(gen.Work(x, 7), kFloor);  // the target's row
  for (int32_t y = 3; y <= 7; ++y) EXPECT_EQ(gen.Work(2, y), kFloor);  // the start's column
  // This is the corner of the other L, so an empty cell proves which way round the path was drawn.
  EXPECT_EQ(gen.Work(9, 3), 0);
}

TEST(DungeonGenerator, RandomWalkThatFirstTurnsAsideDrawsNothing) {
  bool sawAside = false, sawAhead = false;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    RandSeed(seed);
    // Repeats the walk's first draw to foresee its direction. Of the eight values, 1 and 4 to 7
    // give direction 1, 0 and 3 give direction 0, and 2 stays 2. The order of the two tests
    // matters only for reading them: 3 is not caught by the first.
    int32_t d = Random(8);
    if (d > 3) d = 1;
    if (d == 3) d = 0;
    TKivMapLayer layer = Layer(20, 15);
    TKivDungeonGenerator gen(layer, Input(gpLower, gmMaze));
    RandSeed(seed);
    gen.RandomWalk(1, 5, 1, 6, 4, kFloor);
    int32_t drawn = 0;
    for (uint16_t cell : gen.WorkGrid()) drawn += cell != 0;
    if (d != 1) {
      sawAside = true;
      EXPECT_EQ(drawn, 0) << seed;
    } else {
      sawAhead = true;
      EXPECT_GE(drawn, 4) << seed;
      for (int32_t x = 1; x <= 4; ++x) EXPECT_EQ(gen.Work(x, 5), kFloor) << seed;
    }
  }
  // Guards against a run of seeds that happens to exercise one branch and leaves the other
  // untested.
  EXPECT_TRUE(sawAside && sawAhead);
}

TEST(DungeonGenerator, RandomWalkStopsAtUsedCellsAndTheLayerEdge) {
  // With value 0 the cells written still look unused, so the walk's own trail cannot stop it. Work
  // left over at the end means that it finished before the budget ran out.
  for (uint16_t value : {kFloor, uint16_t{0}}) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      TKivMapLayer layer = Layer(9, 9);
      TKivDungeonGenerator gen(layer, Input(gpLower, gmMaze));
      RandSeed(seed);
      gen.RandomWalk(1, 1, 2, 3, 3, value);  // no ring of floor: the edge must stop it
      EXPECT_GT(gen.WorkLeft(), 0);
    }
  }
}

TEST(DungeonGenerator, OpenHallWithoutClosedEdgesFloorsTheRightColumnButNotTheLeft) {
  for (uint32_t seed : {3u, 4u}) {
    TKivMapLayer layer = Layer(16, 12);
    TKivGeneratorInput in = Input(gpLower, gmOpenHall);
    in.Settings.ClosedEdges = false;
    in.Settings.TallWalls = false;
    RandSeed(seed);
    TKivDungeonGenerator gen(layer, in);
    gen.Run();
    for (int32_t y = 1; y < 12; ++y) {
      EXPECT_NE(gen.Work(15, y), 0) << y;
      bool besidePoint = false;  // a point's neighbours are floor too
      // A point in column 0 or 1 can put floor on the left edge in its own row and the rows next
      // to it, so those rows are left out of the check.
      for (const auto& p : gen.Points()) besidePoint |= p.X <= 1 && std::abs(p.Y - y) <= 1;
      if (!besidePoint) {
        EXPECT_EQ(gen.Work(0, y), 0) << y;
      }
    }
    EXPECT_EQ(gen.Work(5, 0), 0);
    // With thin walls the row above the hall is a wall row.
    EXPECT_EQ(layer.GetTile(5, 0), kWall);
  }
}

TEST(DungeonGenerator, DisabledFloorVariantsLeaveOnlyThePlainFloor) {
  for (bool enabled : {false, true}) {
    TKivMapLayer layer = Layer(30, 20);
    TKivGeneratorInput in = Input(gpLower, gmOpenHall);
    in.Settings.FloorAEnabled = in.Settings.FloorBEnabled = enabled;
    RandSeed(11);
    TKivDungeonGenerator gen(layer, in);
    gen.Run();
    std::set<int32_t> seen(layer.Tiles().begin(), layer.Tiles().end());
    // In a set count is 0 or 1, so 2 means that both variants occur somewhere on the map.
    EXPECT_EQ(seen.count(kFloorA) + seen.count(kFloorB), enabled ? 2u : 0u);
    EXPECT_EQ(seen.count(kFloor), 1u);
  }
}

TEST(DungeonGenerator, WallsTurnShortGapsBetweenFloorsIntoFloor) {
  // A wall needs its own height plus one base cell above it. Thin walls therefore fit into a gap
  // of two cells and tall ones into a gap of three; a shorter gap becomes floor. At the top of the
  // map a tall wall loses its upper part, as row 0 shows.
  const struct {
    const char* what;
    bool tall;
    std::vector<int32_t> floorRows;
    std::vector<int32_t> expected;  // layer column, rows 0..7
  } cases[] = {
      {"one-cell gap, thin walls",
       false,
       {2, 4},
       {kBase, kWall, kFloor, kFloor, kFloor, kBase, kBase, kBase}},
      {"two-cell gap, thin walls",
       false,
       {2, 5},
       {kBase, kWall, kFloor, kBase, kWall, kFloor, kBase, kBase}},
      {"two-cell gap, tall walls",
       true,
       {1, 4},
       {kWall, kFloor, kFloor, kFloor, kFloor, kBase, kBase, kBase}},
      {"three-cell gap, tall walls",
       true,
       {1, 5},
       {kWall, kFloor, kBase, kUpperWall, kWall, kFloor, kBase, kBase}},
  };
  for (const auto& c : cases) {
    TKivMapLayer layer = Layer(3, 8, kBase);
    TKivGeneratorInput in = Input(gpLower, gmPassages);
    in.Settings.TallWalls = c.tall;
    TKivDungeonGenerator gen(layer, in);
    for (int32_t row : c.floorRows) {
      // PaintWalls is run alone here, so the test must set the floor in both places that Run would
      // have filled before it.
      gen.SetWorkCell(1, row, kFloor);
      layer.SetTile(1, row, kFloor);
    }
    gen.PaintWalls();
    for (int32_t y = 0; y < 8; ++y)
      EXPECT_EQ(layer.GetTile(1, y), c.expected[static_cast<size_t>(y)]) << c.what << " row " << y;
  }
}

TEST(DungeonGenerator, ObjectBlocksAreExemptedByTheEmptyChip) {
  // A used cell to the right blocks a block unless a certain table entry is the empty chip. For
  // block 2 that is the top-right entry, while for blocks 1 and 3 it is the top-left one.
  const struct {
    const char* what;
    int32_t block;
    int32_t emptyEntry;  // the table entry set to the empty chip, or -1
    bool placed;
  } cases[] = {
      {"block 2 with an empty top-right", 1, gtBlock2 + 1, true},
      {"block 2 with an empty top-left", 1, gtBlock2, false},
      {"block 1 with an empty top-left", 0, gtBlock1, true},
      {"block 1 with an empty top-right", 0, gtBlock1 + 1, false},
      {"block 3 with an empty top-left", 2, gtBlock3, true},
      {"no empty tile", 0, -1, false},
  };
  for (const auto& c : cases) {
    TKivMapLayer layer = Layer(8, 8, 10000);
    TKivGeneratorInput in = Input(gpUpper, gmOpenHall);
    if (c.emptyEntry >= 0) in.Tiles[static_cast<size_t>(c.emptyEntry)] = 10000;
    TKivDungeonGenerator gen(layer, in);
    gen.SetWorkCell(4, 3, 1);  // the cell right of (3, 3) is used
    bool place = true;         // an earlier try's luck: the draw cannot unset it
    gen.TryObjectBlock(3, 3, c.block, place);
    // Where the top-left entry is itself the empty chip, a placed block leaves (3, 3) looking like
    // the background, so this flag is what tells the two outcomes apart.
    EXPECT_EQ(place, c.placed) << c.what;
    const uint16_t topLeft = in.Tiles[static_cast<size_t>(gtBlock1 + 4 * c.block)];
    EXPECT_EQ(layer.GetTile(3, 3), c.placed ? topLeft : 10000) << c.what;
  }
}

TEST(DungeonGenerator, UpperPassPlacesBlocksOnlyInOpenHalls) {
  for (int32_t mode : {gmPassages, gmRooms, gmMaze, gmOpenHall}) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      TKivMapLayer layer = Layer(30, 20, 10000);
      // Lies outside the block ids, so the range check below fails unless the upper pass clears
      // the old layer first.
      layer.SetTile(5, 5, 10077);
      TKivGeneratorInput in = Input(gpUpper, mode);
      RandSeed(seed);
      TKivDungeonGenerator gen(layer, in);
      gen.Run();
      int32_t blockCells = 0;
      for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
          const int32_t tile = layer.GetTile(x, y);
          if (tile == 10000) continue;
          ++blockCells;
          EXPECT_TRUE(tile >= 10001 && tile <= 10012) << tile;
          EXPECT_TRUE(x >= 1 && x <= 28 && y >= 2 && y <= 18) << x << "," << y;
        }
      }
      // Without an empty chip in the blocks nothing covers a point or another block.
      for (const auto& p : gen.Points()) EXPECT_EQ(layer.GetTile(p.X, p.Y), 10000);
      // Blocks are 2 x 2 and may not overlap here, so the number of covered cells is a multiple of
      // 4.
      EXPECT_EQ(blockCells % 4, 0);
      if (mode != gmOpenHall) {
        EXPECT_EQ(blockCells, 0);
      } else
        EXPECT_GT(blockCells, 0);
    }
  }
}

TEST(DungeonGenerator, RoomsAroundEveryPointAndPathsJoinThem) {
  for (uint32_t seed : {1u, 8u}) {
    TKivMapLayer layer = Layer(40, 30);
    TKivGeneratorInput in = Input(gpLower, gmRooms);
    // Half the size reaches out to either side of the point, so 6 x 4 marks x from -3 to 3 and y
    // from -2 to 2, which is 7 x 5 cells.
    in.Settings.RoomWidth = 6;
    in.Settings.RoomHeight = 4;
    RandSeed(seed);
    TKivDungeonGenerator gen(layer, in);
    gen.Run();
    for (const auto& p : gen.Points())
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -3; dx <= 3; ++dx) {
          const int32_t x = p.X + dx, y = p.Y + dy;
          if (x < 0 || y < 0 || x >= 40 || y >= 30) continue;
          EXPECT_NE(gen.Mark(x, y), TKivDungeonGenerator::kUnmarked) << x << "," << y;
        }
  }
}

TEST(DungeonGenerator, RoomStampsStayInsideTheMapWhateverTheRoomSize) {
  for (int32_t size : {INT32_MAX, INT32_MIN, 0, -7}) {
    TKivMapLayer layer = Layer(10, 8);
    TKivGeneratorInput in = Input(gpLower, gmRooms);
    in.Settings.RoomWidth = in.Settings.RoomHeight = size;
    TKivDungeonGenerator gen(layer, in);
    RandSeed(2);
    gen.StampRoom(4, 4, 30000);
    int32_t marked = 0;
    for (int32_t mark : gen.MarkGrid()) marked += mark == 30000;
    // The largest size must be clipped to the whole map, 10 * 8 = 80 cells, and sizes below -6
    // must mark nothing. Size 0 has no fixed count and is checked by its centre cell instead.
    EXPECT_EQ(marked, size == INT32_MAX ? 80 : size < -6 ? 0 : marked) << size;
    if (size == 0) {
      EXPECT_EQ(gen.Mark(4, 4), 30000);
    }
  }
}

TEST(DungeonGenerator, RoomMarksNeverLookUnmarkedWhateverThePointCount) {
  // Enough events that the path marks pass 32767 and wrap 16 bits.
  TKivMapLayer layer = Layer(60, 50);
  TKivGeneratorInput in = Input(gpLower, gmRooms);
  in.Settings.ClosedEdges = false;
  // The events stay within x 1 to 58 and y 1 to 48, the inside of the 60 x 50 map, so clamping
  // does not move them. After 58 * 48 = 2784 events the cells repeat.
  for (int32_t i = 0; i < 2900; ++i) in.Events.push_back({1 + i % 58, 1 + (i / 58) % 48});
  RandSeed(3);
  TKivDungeonGenerator gen(layer, in);
  gen.Run();
  for (size_t i = 0; i < gen.MarkGrid().size(); ++i)
    if (gen.MarkGrid()[i] != TKivDungeonGenerator::kUnmarked) {
      EXPECT_GE(gen.MarkGrid()[i], TKivDungeonGenerator::kRoomMarkBase);
      EXPECT_NE(gen.WorkGrid()[i], 0);
    }
  // The path that takes mark 32767 is floor along its row.
  const auto& points = gen.Points();
  // Path marks count up from 30000 by point index, so mark 32767 belongs to the path from point
  // 2767 to point 2768.
  const TKivGeneratorPoint a = points[32767 - 30000], b = points[32767 - 30000 + 1];
  for (int32_t x = a.X; x != b.X; x += b.X > a.X ? 1 : -1)
    EXPECT_TRUE(IsFloor(gen.Work(x, a.Y))) << x;
}

TEST(DungeonGenerator, TinyAndEmptyMapsBuildWithoutLeavingTheLayer) {
  // A side of 1 or 2 has no cell inside the ring, so the usual limits for events, 1 to size - 2,
  // are empty there. With width 0 no coordinate can pass the check below, so the point list must
  // be empty.
  for (auto [w, h] :
       {std::pair{1, 1}, {2, 2}, {2, 3}, {3, 3}, {1, 9}, {9, 1}, {3, 4}, {0, 0}, {0, 5}}) {
    for (int32_t mode : {gmPassages, gmRooms, gmMaze, gmOpenHall}) {
      for (int32_t pass : {gpLower, gpUpper}) {
        TKivMapLayer layer = Layer(w, h, 10000);
        TKivGeneratorInput in = Input(pass, mode);
        in.Events = {{0, 0}, {5, 5}};
        in.StartX = 1;
        in.StartY = 1;
        in.Vehicles[0] = TKivGeneratorPoint{0, 0};
        RandSeed(9);
        TKivDungeonGenerator gen(layer, in);
        gen.Run();
        for (const auto& p : gen.Points()) {
          EXPECT_TRUE(p.X >= 0 && p.X < w && p.Y >= 0 && p.Y < h)
              << w << "x" << h << " mode " << mode;
          if (pass == gpLower) {
            EXPECT_TRUE(IsFloor(gen.Work(p.X, p.Y)));
          }
        }
      }
    }
  }
}

TEST(DungeonGenerator, HugeInputsStayWithinTheWorkBudget) {
  TKivMapLayer layer = Layer(120, 100);
  TKivGeneratorInput in = Input(gpLower, gmRooms);
  in.Settings.RoomWidth = in.Settings.RoomHeight = 1000;
  // Rooms of 1000 x 1000 cover all 12000 cells of this map, and 20000 of them would mean 240
  // million cell writes. The budget has to end the work early without going below 0.
  for (int32_t i = 0; i < 20000; ++i) in.Events.push_back({i % 120, (i * 7) % 100});
  RandSeed(4);
  TKivDungeonGenerator gen(layer, in);
  gen.Run();
  EXPECT_GE(gen.WorkLeft(), 0);
  EXPECT_LT(gen.WorkLeft(), TKivDungeonGenerator::kWorkBudget);
}

TEST(DungeonGenerator, SameSeedSameDungeon) {
  // Seeds after creating the layer and right before Generate, so the dungeon depends on the seed
  // alone. The lambda returns a copy of the tiles, which therefore outlives the local layer.
  auto build = [](uint32_t seed) {
    TKivMapLayer layer = Layer(25, 20);
    RandSeed(seed);
    Generate(layer, Input(gpLower, gmMaze));
    return layer.Tiles();
  };
  EXPECT_EQ(build(17), build(17));
  EXPECT_NE(build(17), build(18));
}

}  // namespace
}  // namespace tessel
