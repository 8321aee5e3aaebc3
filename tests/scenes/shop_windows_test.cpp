/*
 * Checks what the shop's windows draw and how they react to keys, along with the price rules
 * behind them. The fixture adds one priced item and opens a quantity box; the tests change its
 * fields, feed it held keys, or build buy and sell lists over the party's gold and items.
 * Recording windows note each text drawn, so expectations compare position, wording and colour
 * instead of pixels.
 */
#include "scenes/windows/shop_windows.h"

#include <gtest/gtest.h>

#include <vector>

#include "database/database.h"
#include "database/item.h"
#include "database/vocabulary.h"
#include "tests/scenes/window_fixture.h"

namespace tessel {
namespace {

using test::TTextCall;

class ShopWindowsTest : public test::WindowGameTest {
 protected:
  ShopWindowsTest() {
    DbVocabulary->CurrencyUnit = "Gp";
    TKivItemItem& item = AddItem(5, itCommon);
    item.Name = "Herb";
    item.Price = 15;
    window_.OpenNumber({0, 32, 184, 160});
  }
  test::TRecordingWindow<TKivShopItemNumberWindow> window_;
};

TEST_F(ShopWindowsTest, TheQuantityBoxShowsTheTotalBeforeTheCurrencyWord) {
  window_.SetItem(5, 10, true);
  // Drops whatever was drawn so far, so that only the Refresh below is compared.
  window_.Texts.clear();
  window_.Quantity = 3;
  // The total uses the selling price: 15 halves to 7, and 3 x 7 = 21, not 45.
  window_.Refresh();
  // The word is 2 bytes: it starts at 176 - 12, the total 48 pixels before it.
  EXPECT_EQ(window_.Texts, (std::vector<TTextCall>{{8, 40, "Herb", 0, true},
                                                   {140, 40, "x ", 0, true},
                                                   {158, 40, " 3", 0, true},
                                                   {116, 72, "      21", 0, true},
                                                   {164, 72, "Gp", 1, true}}));
  // Item 0 stands for no item, and the box then draws no text at all.
  window_.ItemId = 0;
  window_.Texts.clear();
  window_.Refresh();
  EXPECT_TRUE(window_.Texts.empty());
}

// Right and left change the quantity by 1, up and down by 10. Each step goes on from the last: 22
// + 10 stops at 25, and 5 - 10 stops at 1.
TEST_F(ShopWindowsTest, RepeatedKeysChangeTheQuantityWithinOneAndTheMaximum) {
  window_.SetItem(5, 25, false);
  const struct {
    int32_t input;
    int32_t quantity;
  } steps[] = {{kInputRight, 2}, {kInputUp, 12},  {kInputUp, 22},  {kInputUp, 25},
               {kInputDown, 15}, {kInputDown, 5}, {kInputDown, 1}, {kInputLeft, 1}};
  // Runs the opening animation to its end before the first key is held.
  for (int32_t i = 0; i < TKivWindow::kOpenSteps; ++i) window_.Update();
  for (const auto& s : steps) {
    Repeat(s.input);
    window_.Update();
    EXPECT_EQ(window_.Quantity, s.quantity) << s.input;
  }
  Repeat(-1);
}

TEST_F(ShopWindowsTest, GoodsThePartyCannotTakeAndStockWithoutAPriceAreGrey) {
  AddItem(6, itCommon).Price = 300;  // dearer than the gold
  AddItem(7, itCommon).Price = -3;   // free, but 99 held
  party_.Gold = 250;
  party_.GainItem(7, 99);
  party_.GainItem(5, 2);
  test::TRecordingWindow<TKivShopBuyItemWindow> buy;
  buy.Goods = {5, 6, 7};
  buy.Open(0, 32, 184, 128, false);
  buy.Refresh();
  std::vector<int32_t> colors;
  for (const TTextCall& t : buy.Texts) colors.push_back(t.Color);
  // Each good draws two texts, name then price, so the colours come in pairs.
  EXPECT_EQ(colors, (std::vector<int32_t>{0, 0, 3, 3, 3, 3}));
  EXPECT_EQ(buy.Texts.at(5).Text, "     0");  // a negative price shows what it costs

  test::TRecordingWindow<TKivShopSellItemWindow> sell;
  sell.Open(0, 32, 320, 128, false);
  // Only items 5 and 7 are held, so index 5 clamps to 1, the last entry.
  sell.SetIndex(5);
  sell.Refresh();
  EXPECT_EQ(sell.Index, 1);
  EXPECT_EQ(sell.Texts, (std::vector<TTextCall>{{8, 8, "Herb", 0, false},
                                                {128, 8, ":  2", 0, false},
                                                {168, 8, "", 3, false},
                                                {288, 8, ": 99", 3, false}}));
}

TEST_F(ShopWindowsTest, PricesForBuyingAndSelling) {
  const struct {
    int32_t price, buy, sell;
    bool canSell;
  } cases[] = {{15, 15, 7, true}, {0, 0, 0, false}, {-40, 0, 0, false}, {1, 1, 0, true}};
  // Selling pays half, rounded down. Price 1 therefore sells for 0 yet stays sellable, because
  // that depends on the price being above 0, not on the payout.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    DbItem->Get(5).Price = c.price;
    EXPECT_EQ(ShopBuyPrice(5), c.buy);
    EXPECT_EQ(ShopSellPrice(5), c.sell);
    EXPECT_EQ(ShopCanSell(5), c.canSell);
  }
  EXPECT_EQ(ShopBuyPrice(999), 0);
  EXPECT_FALSE(ShopCanSell(999));
}

}  // namespace
}  // namespace tessel
