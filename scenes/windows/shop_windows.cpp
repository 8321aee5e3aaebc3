/*
 * Sets the buying and selling prices of items and shows them in three windows: the shop's goods,
 * the party's stock and the quantity of one trade. The lists look up the party and the item
 * database as they draw, so they need a Refresh after gold or stock has changed. The quantity
 * window is opened with OpenNumber and given its trade by SetItem; from then on Update changes
 * Quantity and redraws the total.
 */
#include "scenes/windows/shop_windows.h"

#include <algorithm>

#include "database/database.h"
#include "database/item.h"
#include "database/vocabulary.h"
#include "media/input/multi_input.h"
#include "platform/text/format.h"
#include "state/party_info.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr int32_t kQuantityStepLarge = 10;
// Pixels per byte of the currency word in the 12-pixel font's half width.
constexpr int32_t kHalfWidth = 6;
// The total's "%8d" takes this many pixels.
constexpr int32_t kTotalWidth = 48;

// Null stands for "no such item", whether the database is not there or the id is 0 or less;
// callers test for it before using the result.
const TKivItemItem* FindItem(int32_t itemId) {
  if (!DbItem || itemId <= 0) return nullptr;
  return DbItem->Find(itemId);
}

// Returns a number so that opposite directions can be subtracted and cancel out.
int32_t RepeatedSteps(int32_t input) {
  return MainInput && (MainInput->Repeat & InputBit(input)) != 0 ? 1 : 0;
}

}  // namespace

int32_t ShopBuyPrice(int32_t itemId) {
  const TKivItemItem* item = FindItem(itemId);
  return item ? std::max(0, item->Price) : 0;
}

int32_t ShopSellPrice(int32_t itemId) {
  const TKivItemItem* item = FindItem(itemId);
  // Integer division rounds down: a price of 25 pays 12, and a price of 1 pays 0 although
  // ShopCanSell accepts it.
  return item && item->Price > 0 ? item->Price / 2 : 0;
}

bool ShopCanSell(int32_t itemId) {
  const TKivItemItem* item = FindItem(itemId);
  return item && item->Price > 0;
}

bool ShopCanBuy(int32_t itemId) {
  // Needed because an unknown id has a price of 0, which any party with no debt could afford.
  if (!FindItem(itemId)) return false;
  return GamePartyInfo->Gold >= ShopBuyPrice(itemId) &&
         GamePartyInfo->ItemCount(itemId) < TKivgPartyInfo::kMaxItemCount;
}

// --- Buy list

void TKivShopBuyItemWindow::Refresh() {
  SetActive(true);
  ItemCount = std::max<int32_t>(1, static_cast<int32_t>(Goods.size()));
  // Pulls the cursor back when the new list is shorter, before the base class draws it.
  if (Index >= ItemCount) SetIndex(ItemCount - 1);
  TKivWindow::Refresh();
}

void TKivShopBuyItemWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(Goods.size())) return;
  const int32_t itemId = Goods[static_cast<size_t>(index)];
  const TKivItemItem* item = FindItem(itemId);
  // An unknown id leaves its line blank rather than closing the gap, so line numbers keep matching
  // Goods.
  if (!item) return;
  const int32_t color = ShopCanBuy(itemId) ? kNormalColor : kDisabledColor;
  DrawText(x, y, item->Name, color, false);
  DrawText(x + kPriceX, y, FormatText("%6d", ShopBuyPrice(itemId)), color, false);
}

int32_t TKivShopBuyItemWindow::CurrentItem() const {
  if (Index < 0 || Index >= static_cast<int32_t>(Goods.size())) return 0;
  const int32_t itemId = Goods[static_cast<size_t>(Index)];
  return FindItem(itemId) ? itemId : 0;
}

// --- Sell list

void TKivShopSellItemWindow::Refresh() {
  SetActive(true);
  ItemCount = GamePartyInfo->ItemKindCount;
  // An empty stock would give -1 without the lower bound of 0.
  if (Index >= ItemCount) SetIndex(std::max(0, ItemCount - 1));
  TKivWindow::Refresh();
}

void TKivShopSellItemWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  const TKivItemItem* item = FindItem(GamePartyInfo->ItemIdAt(index));
  if (!item) return;
  const int32_t color = item->Price > 0 ? kNormalColor : kDisabledColor;
  DrawText(x, y, item->Name, color, false);
  DrawText(x + kCountX, y, FormatText(": %2d", GamePartyInfo->ItemCountAt(index)), color, false);
}

int32_t TKivShopSellItemWindow::CurrentItem() const {
  return GamePartyInfo->ItemIdAt(Index);
}

// --- Quantity

void TKivShopItemNumberWindow::OpenNumber(const TRect& rect) {
  Open(rect, false);
  ItemLeft = kBoxX;
  ItemTop = kBoxY;
  ItemWidth = kBoxWidth;
  ItemCount = 1;
  SetActive(true);
}

void TKivShopItemNumberWindow::SetItem(int32_t itemId, int32_t maximum, bool selling) {
  ItemId = itemId;
  Quantity = 1;
  MaxQuantity = maximum;
  Selling = selling;
  Refresh();
}

int64_t TKivShopItemNumberWindow::Total() const {
  const int32_t unit = Selling ? ShopSellPrice(ItemId) : ShopBuyPrice(ItemId);
  // Widened before multiplying; widening the finished product would come too late.
  return int64_t{Quantity} * unit;
}

void TKivShopItemNumberWindow::Refresh() {
  TKivWindow::Refresh();
  const TKivItemItem* item = FindItem(ItemId);
  if (!item) return;
  SetIndex(0);
  DrawText(kNameX, kBoxY, item->Name, kNormalColor, true);
  DrawText(kTimesX, kBoxY, "x ", kNormalColor, true);
  DrawText(kBoxX, kBoxY, FormatText("%2d", Quantity), kNormalColor, true);
  const std::string& currency = DbVocabulary->CurrencyUnit;
  // The word is right-aligned and the total placed before it: two bytes start at 176 - 12 = 164,
  // so the number starts at 116.
  const int32_t wordX = kTotalRight - kHalfWidth * static_cast<int32_t>(currency.size());
  DrawText(wordX - kTotalWidth, kTotalY, FormatText("%8lld", static_cast<long long>(Total())),
           kNormalColor, true);
  DrawText(wordX, kTotalY, currency, kLabelColor, true);
}

void TKivShopItemNumberWindow::Update() {
  TKivWindow::Update();
  if (!IsOpen() || ItemId <= 0) return;
  const int32_t step = RepeatedSteps(kInputRight) - RepeatedSteps(kInputLeft) +
                       kQuantityStepLarge * (RepeatedSteps(kInputUp) - RepeatedSteps(kInputDown));
  // From 95 with a maximum of 99, a step of 10 gives 99; from 5, a step of -10 gives 1. The lower
  // bound is applied last, so a maximum of 0 still leaves 1.
  const int32_t quantity = std::max(1, std::min(Quantity + step, MaxQuantity));
  // At either limit there is neither a sound nor a redraw.
  if (quantity == Quantity) return;
  Quantity = quantity;
  GameSystem->PlaySound(GameSystem->GetCursorSound());
  Refresh();
}

}  // namespace tessel
