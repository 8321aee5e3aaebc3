#pragma once

#include <cstdint>
#include <vector>

#include "scenes/windows/window.h"

namespace tessel {

// What a shop charges for one of an item and pays for one: a negative price counts as 0
// when buying, and a sale pays half the price (nothing for a price of 0 or less, which
// cannot be sold). Both 0 for an id the database does not have.
int32_t ShopBuyPrice(int32_t itemId);
int32_t ShopSellPrice(int32_t itemId);
// The item may be sold: it exists and its price is above 0.
bool ShopCanSell(int32_t itemId);
// The party can afford one and holds fewer than 99; false for an id that is no item.
bool ShopCanBuy(int32_t itemId);

// The goods of a shop with their prices, in one column. Goods the party cannot afford or
// already holds 99 of are listed in colour 3. An empty list shows one empty line.
class TKivShopBuyItemWindow : public TKivWindow {
 public:
  // Column of the price after the item's name.
  static constexpr int32_t kPriceX = 132;

  // Activates the cursor; one line per entry of Goods, at least one.
  void Refresh() override;
  // The entry's name and "%6d" price.
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  // The goods entry under the cursor; 0 on an empty list or for an id that is no item.
  int32_t CurrentItem() const;

  // The item ids on sale, in the shop's order.
  std::vector<int32_t> Goods;
};

// The party's stock with counts, in two columns; items that cannot be sold are listed in
// colour 3.
class TKivShopSellItemWindow : public TKivWindow {
 public:
  static constexpr int32_t kCountX = 120;

  TKivShopSellItemWindow() { Columns = 2; }
  // Activates the cursor, lists the stock and keeps the cursor on an entry (or at 0).
  void Refresh() override;
  // The entry's name and ": %2d" count.
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  // The stock entry under the cursor; 0 on an empty stock.
  int32_t CurrentItem() const;
};

// The item being bought or sold, the quantity chosen and the total with the currency word.
class TKivShopItemNumberWindow : public TKivWindow {
 public:
  // The quantity box: the window's one item.
  static constexpr int32_t kBoxX = 158;
  static constexpr int32_t kBoxY = 40;
  static constexpr int32_t kBoxWidth = 12;
  static constexpr int32_t kNameX = 8;
  static constexpr int32_t kTimesX = 140;
  // The total ends left of this column, the currency word after it.
  static constexpr int32_t kTotalRight = 176;
  static constexpr int32_t kTotalY = 72;
  // Most of one item a trade takes: the party holds no more.
  static constexpr int32_t kMaxQuantity = 99;

  // Opens at `rect` with its single item the quantity box, the cursor active.
  void OpenNumber(const TRect& rect);
  // Takes `itemId` (0 shows an empty box), quantity 1; `selling` picks the price rule.
  void SetItem(int32_t itemId, int32_t maximum, bool selling);
  // The item, "x " and the quantity, and the total with the currency word; nothing but
  // the skin for item 0.
  void Refresh() override;
  // The base update, then left and right change the quantity by 1, up and down by 10,
  // within 1 .. MaxQuantity, by the repeated inputs.
  void Update() override;
  // Quantity x the unit price of the trade; 64 bits, as a huge price times 99 overflows 32.
  int64_t Total() const;

  int32_t ItemId = 0;
  int32_t Quantity = 1;
  int32_t MaxQuantity = 1;
  bool Selling = false;
};

}  // namespace tessel
