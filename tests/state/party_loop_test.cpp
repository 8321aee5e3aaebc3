#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/graphics/charset_graphic.h"
#include "tests/state/party_world.h"
#include "tools/gamekit/chip_catalog.h"

namespace tessel {
namespace {

using namespace gamekit;
using test::TPartyWorld;

// Map 2: 30 x 15 of grass with a lake from column 12 on in rows 1 to 3; the boat waits at
// (12, 2).
void Shore(TGameFolder& game) {
  std::vector<std::string> rows(15, std::string(30, '.'));
  for (int32_t y = 1; y <= 3; ++y)
    for (int32_t x = 12; x < 28; ++x) rows[y][x] = '~';
  game.AddMap(2, "Shore", 30, 15);
  PaintMap(game.Map(2), rows, {{'.', {LowerTile(lcGrass)}}, {'~', {WaterTile(wkLake)}}});
  DbGround->Get(dtLake).BoatPass = 1;
  auto& start = game.Tree().StartPosition;
  start.BoatMapId = 2, start.BoatX = 12, start.BoatY = 2;
}

// Lit pixels of the board inside the 24 x 32 cell whose foot point is (x, y).
int32_t LitInCell(const TVellumBoard& board, int32_t x, int32_t y) {
  int32_t lit = 0;
  for (int32_t py = std::max(y - 32, 0); py < std::min(y, board.GetHeight()); ++py)
    for (int32_t px = std::max(x - 12, 0); px < std::min(x + 12, board.GetWidth()); ++px)
      lit += board.ScanLine(py)[px] != 0;
  return lit;
}

int32_t LitTotal(const TVellumBoard& board) {
  int32_t lit = 0;
  for (int32_t py = 0; py < board.GetHeight(); ++py)
    for (int32_t px = 0; px < board.GetWidth(); ++px) lit += board.ScanLine(py)[px] != 0;
  return lit;
}

// The field's frame under scripted keys: the poller's sample and update, every character
// updated in CharacterAt order, every character drawn, the frame served.
class PartyLoop : public ::testing::Test {
 protected:
  PartyLoop() : world_(Shore) { world_.Enter(2, 9, 2); }

  void Run(int32_t frames) {
    for (int32_t f = 0; f < frames; ++f) {
      world_.Input().Poll();
      world_.Input().Update();
      world_.Frame();
      world_.Draw();
      world_.Backend().FrameDone();
    }
  }
  // Holds `key` from the next frame on for `frames` frames.
  void Hold(TKey key, int32_t frames) {
    const int first = world_.Backend().Frame();
    world_.Backend().HoldKeys(first, first + frames - 1, {key});
  }

  TPartyWorld world_;
};

TEST_F(PartyLoop, WalkToTheShoreBoardAndSailWithTheViewFollowing) {
  TKivgParty& party = world_.Party();
  TKivgShip& boat = world_.Boat();
  EXPECT_EQ(world_.Map().ScrollX, 0);

  // Two tiles right at speed 4; the view starts following at column 9.
  Hold(TKey::Right, 16);
  Run(16);
  EXPECT_EQ(party.X, 11);
  EXPECT_EQ(party.StepProgress, 0);
  EXPECT_EQ(world_.Map().ScrollX, 512);
  const TVellumBoard& walking = world_.Draw();
  // The party stands at screen column 9; the boat one tile to its right.
  EXPECT_EQ(party.ScreenX(), 9 * 16 + 8);
  EXPECT_GT(LitInCell(walking, party.ScreenX(), party.ScreenY()), 100);
  EXPECT_GT(LitInCell(walking, boat.ScreenX(), boat.ScreenY()), 100);
  EXPECT_EQ(boat.ScreenX() - party.ScreenX(), 16);

  // The decision key boards the boat; the step takes 8 frames.
  Run(2);
  Hold(TKey::Space, 1);
  Run(1);
  EXPECT_EQ(party.Boarding, 1);
  Run(8);
  EXPECT_EQ(party.Aboard, 1);

  // Three tiles of sailing; only the boat is drawn, where the party is.
  Hold(TKey::Right, 24);
  Run(24);
  Run(2);
  EXPECT_EQ(party.X, 15);
  EXPECT_EQ(boat.X, 15);
  EXPECT_EQ(world_.Map().ScrollX, 256 * 15 - TKivgParty::kHomeOffsetX);
  const TVellumBoard& sailing = world_.Draw();
  const int32_t atBoat = LitInCell(sailing, boat.ScreenX(), boat.ScreenY());
  EXPECT_GT(atBoat, 100);
  EXPECT_EQ(LitTotal(sailing), atBoat);
}

}  // namespace
}  // namespace tessel
