// The field picture on gamekit maps: chips over the characters, the drawing order, layers,
// and the timers' corner.

#include <gtest/gtest.h>

#include <vector>

#include "scenes/field/field_scene.h"
#include "scenes/windows/message_window.h"
#include "state/map/event.h"
#include "state/party_info.h"
#include "tests/scenes/field_fixture.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/chip_catalog.h"

namespace tessel {
namespace {

using test::TFieldWorld;

// The map fits the screen exactly, so the view never scrolls whatever the party does.
constexpr int32_t kPartyX = 10;
constexpr int32_t kPartyY = 7;
constexpr int32_t kTile = 16;

std::vector<uint16_t> Pixels(const TVellumBoard& board) {
  return {board.GetBits(), board.GetBits() + 320 * 240};
}

// The pixels of tile cell (x, y) and the cell above it (a sprite is 24 x 32).
std::vector<uint16_t> Cell(const std::vector<uint16_t>& pixels, int32_t x, int32_t y) {
  std::vector<uint16_t> cell;
  for (int32_t py = (y - 1) * kTile; py < (y + 1) * kTile; ++py)
    for (int32_t px = x * kTile - 4; px < (x + 1) * kTile + 4; ++px)
      cell.push_back(pixels[py * 320 + px]);
  return cell;
}

// Events 1 to 3 with the hero's sheet: 1 on the party's left, 2 on its right, 3 below it.
void AddWalkers(gamekit::TGameFolder& game) {
  const int32_t at[][2] = {{kPartyX - 1, kPartyY}, {kPartyX + 1, kPartyY}, {kPartyX, kPartyY + 1}};
  for (const auto& p : at) {
    TKivEventItem& event = game.AddEvent(game.Map(1), p[0], p[1], "Walker");
    event.Pages.ItemAt(0)->SheetName = gamekit::art::kHeroes;
    event.Pages.ItemAt(0)->Layer = 1;
  }
}

TEST(FieldDraw, AnUpperChipFlaggedOverTheCharactersCoversTheParty) {
  TFieldWorld world([](gamekit::TGameFolder& game) {
    game.Map(1).UpperLayer.SetTile(kPartyX, kPartyY, gamekit::UpperTile(gamekit::ucTallTreeTop));
  });
  auto& flags = DbChipSet->Get(1).UpperFlags[gamekit::ucTallTreeTop];
  const std::vector<uint16_t> covered = Cell(Pixels(world.Draw()), kPartyX, kPartyY);
  flags &= ~cpOverCharacters;
  const std::vector<uint16_t> under = Cell(Pixels(world.Draw()), kPartyX, kPartyY);
  GameParty->SetPosition(1, 2, 2);
  flags |= cpOverCharacters;
  const std::vector<uint16_t> alone = Cell(Pixels(world.Draw()), kPartyX, kPartyY);

  // Where the flag changes the picture, the chip's pixel is the one on top.
  int32_t changed = 0;
  for (size_t i = 0; i < covered.size(); ++i)
    if (covered[i] != under[i]) {
      ++changed;
      EXPECT_EQ(covered[i], alone[i]) << i;
    }
  EXPECT_GT(changed, 0);
}

TEST(FieldDraw, CharactersSortByLayerThenFeetThenThePartyThenLeftToRight) {
  TFieldWorld world(AddWalkers);
  TKivgEventItem& left = GameMap->Events.Get(1);
  TKivgEventItem& right = GameMap->Events.Get(2);
  TKivgEventItem& below = GameMap->Events.Get(3);
  const auto order = TKivFieldScene::CompareDrawOrder;
  EXPECT_LT(order(left, right), 0);
  EXPECT_GT(order(right, left), 0);
  EXPECT_LT(order(left, below), 0);
  EXPECT_GT(order(*GameParty, left), 0);  // the party over an event on its row
  EXPECT_LT(order(*GameParty, below), 0);
  left.Layer = 0;
  EXPECT_LT(order(left, *GameParty), 0);
  EXPECT_LT(order(left, below), 0);
  right.Layer = 2;
  EXPECT_GT(order(right, below), 0);
  // Only the layer's own bits count, on both sides.
  left.Layer = 0x81;
  right.Layer = 0x01;
  EXPECT_LT(order(left, right), 0);
  EXPECT_GT(order(right, left), 0);
}

TEST(FieldDraw, AnEventOnALayerAbove2IsNeverDrawn) {
  TFieldWorld world(AddWalkers);
  TKivgEventItem& event = GameMap->Events.Get(1);
  const auto pageless = [&] {
    const TKivEventPageItem* page = event.ActivePage;
    event.ActivePage = nullptr;
    std::vector<uint16_t> pixels = Pixels(world.Draw());
    event.ActivePage = page;
    return pixels;
  }();
  event.Layer = 3;
  EXPECT_EQ(Pixels(world.Draw()), pageless);
  event.Layer = 1;
  EXPECT_NE(Pixels(world.Draw()), pageless);
}

TEST(FieldDraw, ATimerMovesToTheBottomLeftUnderAMessageBoxAtTheTop) {
  TFieldWorld world;
  const auto corner = [](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b,
                         int32_t y) {
    for (int32_t py = y; py < y + 16; ++py)
      for (int32_t px = 4; px < 36; ++px)
        if (a[py * 320 + px] != b[py * 320 + px]) return true;
    return false;
  };
  GamePartyInfo->Timer1Frames = 60 * 75;
  for (bool box : {false, true}) {
    if (box) {
      GameSystem->MessagePosition = 0;
      MessageWindow->BeginMessage();
      MessageWindow->AddLine("Hurry");
      MessageWindow->Update();
      ASSERT_TRUE(MessageWindow->IsCreated());
    }
    GamePartyInfo->Timer1Visible = 0;
    const std::vector<uint16_t> without = Pixels(world.Draw());
    GamePartyInfo->Timer1Visible = 1;
    const std::vector<uint16_t> with = Pixels(world.Draw());
    EXPECT_EQ(corner(with, without, 220), box) << box;
    EXPECT_EQ(corner(with, without, 4), !box) << box;
  }
}

}  // namespace
}  // namespace tessel
