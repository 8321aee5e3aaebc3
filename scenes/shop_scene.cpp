/*
 * Runs the shop as a small state machine: a command menu, the buy and sell lists, a quantity
 * choice and a short thanks after each trade. SetRequest hands over the shop kind, terms, goods
 * and result before the first Update, which opens the windows and fades in; each later Update
 * serves the state held in ShopState. The Enter functions switch that state and refill the shared
 * message window, while Draw picks the windows that belong to it. Buy and Sell change the party's
 * gold and items, then count ShopWait down before the list returns. Leave fades out, resets the
 * scene and hands control to the field.
 */
#include "scenes/shop_scene.h"

#include <algorithm>

#include "database/database.h"
#include "database/item.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "media/graphics/charset_graphic.h"
#include "media/input/multi_input.h"
#include "platform/shift_jis.h"
#include "platform/text/format.h"
#include "scenes/menu/menu_common.h"
#include "state/battle/hero.h"
#include "state/map/map.h"
#include "state/party_info.h"
#include "state/system.h"

namespace tessel {

TKivShopScene* ShopScene = nullptr;

namespace {

// The help strip, the middle band and the message box tile the 320 x 240 screen. In the middle,
// the list takes the left 184 pixels and the party, info and gold windows stack in the rest; the
// sell list spans the full width instead.
constexpr TRect kHelpRect{0, 0, 320, 32};
constexpr TRect kBaseRect{0, 32, 320, 160};
constexpr TRect kMessageRect{0, 160, 320, 240};
constexpr TRect kListRect{0, 32, 184, 160};
constexpr TRect kSellRect{0, 32, 320, 160};
constexpr TRect kPartyRect{184, 32, 320, 80};
constexpr TRect kInfoRect{184, 80, 320, 128};
constexpr TRect kGoldRect{184, 128, 320, 160};

// Percent of brightness per frame, so a full fade takes five frames.
constexpr double kFadeStep = 20;
constexpr int32_t kLine = 16;
constexpr int32_t kLineTop = 8;
// The commands' cursor: 6 pixels right of the text, narrower beside a face.
constexpr int32_t kCommandIndent = 6;
constexpr int32_t kCommandWidthFace = 220;
constexpr int32_t kCommandWidth = 292;
constexpr int32_t kCommandCount = 3;
// The indent is part of the text that gets cut, so it uses up two bytes of ShopTextMax.
constexpr const char* kCommandIndentText = "  ";
// The info window's labels and counts.
constexpr int32_t kInfoLabelX = 8;
constexpr int32_t kInfoCountX = 116;
constexpr int32_t kInfoHeldY = 8;
constexpr int32_t kInfoEquippedY = 24;
// The members' sprites: feet at (200 + 32 i, 68), facing down, arrows above the right.
constexpr int32_t kShownMembers = 4;
constexpr int32_t kSpriteX = 200;
constexpr int32_t kSpriteY = 68;
constexpr int32_t kSpriteStep = 32;
constexpr int32_t kArrowX = 208;
constexpr int32_t kArrowY = 60;
constexpr int32_t kFacingDown = 2;
constexpr int32_t kStandingPattern = 1;
constexpr int32_t kWalkFrames = 12;
constexpr int32_t kWalkPatterns = 4;
constexpr int32_t kArrowFrames = 8;
constexpr int32_t kArrowPhases = 4;
// Arrow kinds.
constexpr int32_t kArrowStronger = 0;
// The kinds are passed unchanged to DrawSmallIcon, so their values must match its numbering.
// ArrowKind returns -1, outside this range, when no arrow is to be drawn.
constexpr int32_t kArrowSame = 1;
constexpr int32_t kArrowWeaker = 2;
constexpr int32_t kArrowWorn = 3;
// The result byte: 1 until a trade, then 0.
constexpr uint8_t kNoTrade = 1;
constexpr uint8_t kTraded = 0;

}  // namespace

TKivShopScene::TKivShopScene() {
  if (!ShopScene) ShopScene = this;
}

// Only the registered scene clears the pointer; destroying a second instance leaves ShopScene as
// it was.
TKivShopScene::~TKivShopScene() {
  if (ShopScene == this) ShopScene = nullptr;
}

// A kind outside 0 to kShopKindCount - 1 falls back to buying and selling. The goods reach the buy
// window in Start, so a request has to arrive before the scene's first update.
void TKivShopScene::SetRequest(const TKivgShopRequest& request) {
  const bool known = request.ShopKind >= 0 && request.ShopKind < kShopKindCount;
  ShopKind = known ? request.ShopKind : skBuyAndSell;
  ShopTermsSet = request.ShopTermsSet;
  ShopGoods = request.ShopGoods;
  ShopResult = request.ShopResult;
}

void TKivShopScene::CloseWindows() {
  for (TKivWindow* window : std::initializer_list<TKivWindow*>{
           &BaseWindow, &MessageWindow, &HelpWindow, &BuyWindow, &SellWindow, &NumberWindow,
           &PartyWindow, &InfoWindow, &GoldWindow})
    window->Close();
}

void TKivShopScene::Reset() {
  TKivScene::Reset();
  CloseWindows();
  ShopStarted = false;
  ShopState = ssCommands;
  ShopWait = 0;
  SoldItem = 0;
  // No item id is -1, not even the 0 that stands for no item, so nothing counts as already shown.
  shownItem_ = -1;
}

const TKivVocabularyShop& TKivShopScene::Terms() const {
  // Static, because the function returns a reference that must outlive the call. It stands in when
  // the vocabulary or the requested set of terms is absent.
  static const TKivVocabularyShop kNoTerms;
  const TKivVocabularyShop* terms =
      DbVocabulary ? DbVocabulary->GetShopTerms(ShopTermsSet) : nullptr;
  return terms ? *terms : kNoTerms;
}

// Advances a whole character at a time, so a two-byte character is never split. With maxBytes 5
// and three two-byte characters, end goes 2, 4 and stops before 6, giving 4 bytes. A negative
// limit gives an empty string.
std::string TKivShopScene::CutLine(const std::string& text, int32_t maxBytes) {
  const size_t limit = static_cast<size_t>(std::max(0, maxBytes));
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = NextChar(text, end);
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

// --- Start and leave

void TKivShopScene::Start() {
  MainDraw->Board().Clear();
  BaseWindow.Open(kBaseRect, false);
  MessageWindow.Open(kMessageRect, false);
  HelpWindow.Open(kHelpRect, false);
  BuyWindow.Open(kListRect, false);
  BuyWindow.Goods = ShopGoods;
  SellWindow.Open(kSellRect, false);
  NumberWindow.OpenNumber(kListRect);
  PartyWindow.Open(kPartyRect, false);
  InfoWindow.Open(kInfoRect, false);
  GoldWindow.Open(kGoldRect, false);
  GoldWindow.Refresh();

  // A face on the left pushes the text right, while a face on either side shortens the lines. Both
  // values must be set before a state is entered below, since ShowMessage uses them.
  const bool face = GameSystem->FaceVisible();
  ShopTextX = face && GameSystem->FaceRight == 0 ? kTextXFace : kTextX;
  ShopTextMax = face ? kTextMaxFace : kTextMax;

  // Draw does nothing while this is false, so it has to be set before the fade.
  ShopStarted = true;
  switch (ShopKind) {
    case skBuyOnly:
      EnterBuyList();
      break;
    case skSellOnly:
      EnterSellList();
      break;
    default:
      EnterCommands(true);
      break;
  }
  // Written at the start, so a visit that ends without a trade leaves 1; the first Buy or Sell
  // turns it to 0.
  ShopResult.Write(kNoTrade);

  if (GameMap)
    if (TKivCharSetGraphic* sheets = GameMap->GetCharSetGraphic())
      for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
        if (const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(i))
          sheets->Require(hero->GetCharSetName());
  // The fade draws the scene live, so the windows, the first state and the requests for the
  // members' sheets all come before it.
  FadeIn(kFadeStep);
}

// The order matters: FadeOut still draws the shop and needs ShopStarted, which Reset clears. The
// cleared flag also makes the next visit go through Start again.
void TKivShopScene::Leave() {
  FadeOut(kFadeStep);
  MainDraw->Board().Clear();
  MainDraw->Present();
  Reset();
  GameSystem->SceneCode = scnField;
}

// --- Entering the states

void TKivShopScene::ShowMessage(const std::string& text) {
  // Hides the command cursor for states that only show a prompt; EnterCommands sets the cursor up
  // again after this call.
  MessageWindow.SetCursorVisible(false);
  MessageWindow.Refresh();
  MessageWindow.DrawText(ShopTextX, kLineTop, CutLine(text, ShopTextMax), TKivWindow::kNormalColor,
                         true);
}

void TKivShopScene::EnterCommands(bool first) {
  ShopState = ssCommands;
  HelpWindow.SetText({});
  const TKivVocabularyShop& terms = Terms();
  ShowMessage(first ? terms.Greeting : terms.GreetingAgain);
  const std::string* words[kCommandCount] = {&terms.BuyCommand, &terms.SellCommand,
                                             &terms.LeaveCommand};
  for (int32_t i = 0; i < kCommandCount; ++i)
    MessageWindow.DrawText(ShopTextX, kLineTop + kLine * (i + 1),
                           CutLine(kCommandIndentText + *words[i], ShopTextMax),
                           TKivWindow::kNormalColor, true);
  // The cursor rows must match the text rows drawn above: the greeting is at y 8 and the commands
  // at 24, 40 and 56, so the first item starts one line down.
  MessageWindow.ItemLeft = ShopTextX + kCommandIndent;
  MessageWindow.ItemWidth = GameSystem->FaceVisible() ? kCommandWidthFace : kCommandWidth;
  MessageWindow.ItemTop = kLineTop + kLine;
  MessageWindow.ItemCount = kCommandCount;
  MessageWindow.SetActive(true);
}

// Also the way back from the quantity choice and from the thanks, so the item details are redrawn
// even if the cursor has not moved.
void TKivShopScene::EnterBuyList() {
  ShopState = ssBuyList;
  ShowMessage(Terms().BuyPrompt);
  BuyWindow.Refresh();
  ShowItemInfo(BuyWindow.CurrentItem());
}

void TKivShopScene::EnterBuyQuantity() {
  ShopState = ssBuyQuantity;
  ShowMessage(Terms().BuyCountPrompt);
  const int32_t itemId = BuyWindow.CurrentItem();
  const int32_t price = ShopBuyPrice(itemId);
  // The most that can be bought is the smaller of what the gold pays for and what the party can
  // still carry. With 500 gold and a price of 120, 500 / 120 gives 4; with room for only 2 more,
  // the limit is 2. A price below 1 skips the division, which would fail on zero.
  const int32_t affordable =
      price < 1 ? TKivShopItemNumberWindow::kMaxQuantity : GamePartyInfo->Gold / price;
  const int32_t room = TKivgPartyInfo::kMaxItemCount - GamePartyInfo->ItemCount(itemId);
  NumberWindow.SetItem(itemId, std::min(affordable, room), false);
}

void TKivShopScene::EnterSellList() {
  ShopState = ssSellList;
  ShowMessage(Terms().SellPrompt);
  SellWindow.Refresh();
  ShowItemInfo(SellWindow.CurrentItem());
}

void TKivShopScene::EnterSellQuantity() {
  ShopState = ssSellQuantity;
  ShowMessage(Terms().SellCountPrompt);
  const int32_t itemId = SellWindow.CurrentItem();
  NumberWindow.SetItem(itemId, GamePartyInfo->ItemCount(itemId), true);
  // Kept apart from the windows because Sell sets the number window's item to 0 and the sell list
  // may have another item under its cursor afterwards. Draw uses it for the party arrows until the
  // list returns.
  SoldItem = itemId;
}

void TKivShopScene::ShowItemInfo(int32_t itemId) {
  // Remembered so that the list updates redraw the details only when the cursor reaches another
  // item.
  shownItem_ = itemId;
  // Id 0 or an unknown id gives no item: the description is then empty and both counts show 0.
  const TKivItemItem* item = itemId > 0 && DbItem ? DbItem->Find(itemId) : nullptr;
  HelpWindow.SetText(item ? item->Description : std::string());
  InfoWindow.Refresh();
  InfoWindow.DrawText(kInfoLabelX, kInfoHeldY, DbVocabulary->PossessedLabel,
                      TKivWindow::kLabelColor, true);
  InfoWindow.DrawText(kInfoLabelX, kInfoEquippedY, DbVocabulary->EquippedLabel,
                      TKivWindow::kLabelColor, true);
  const int32_t held = item ? GamePartyInfo->ItemCount(itemId) : 0;
  const int32_t worn = item ? GamePartyInfo->EquippedCount(itemId) : 0;
  InfoWindow.DrawText(kInfoCountX, kInfoHeldY, FormatText("%2d", held), TKivWindow::kNormalColor,
                      true);
  InfoWindow.DrawText(kInfoCountX, kInfoEquippedY, FormatText("%2d", worn),
                      TKivWindow::kNormalColor, true);
}

// --- Trades

void TKivShopScene::Buy() {
  // Taken first, because the number window's item is set to 0 further down while the info window
  // still needs the id.
  const int32_t itemId = NumberWindow.ItemId;
  // Clamped to the range of gold before it is narrowed to 32 bits.
  const int64_t total = std::clamp<int64_t>(NumberWindow.Total(), 0, TKivgPartyInfo::kMaxGold);
  GamePartyInfo->LoseGold(static_cast<int32_t>(total));
  GamePartyInfo->GainItem(itemId, NumberWindow.Quantity);
  ShopState = ssBought;
  ShowMessage(Terms().Bought);
  // The gold and info windows are redrawn only after the party has changed, so they show the
  // amounts after the trade.
  GoldWindow.Refresh();
  ShowItemInfo(itemId);
  BuyWindow.Refresh();
  ShopResult.Write(kTraded);
  NumberWindow.ItemId = 0;
  NumberWindow.Refresh();
  ShopWait = kThanksFrames;
}

void TKivShopScene::Sell() {
  const int32_t itemId = NumberWindow.ItemId;
  const int64_t total = std::clamp<int64_t>(NumberWindow.Total(), 0, TKivgPartyInfo::kMaxGold);
  GamePartyInfo->GainGold(static_cast<int32_t>(total));
  GamePartyInfo->LoseItem(itemId, NumberWindow.Quantity);
  ShopState = ssSold;
  ShowMessage(Terms().Sold);
  GoldWindow.Refresh();
  ShopResult.Write(kTraded);
  // Shows the item just sold with its lowered count, even if that was the last one; EnterSellList
  // later switches to whatever the cursor is on.
  ShowItemInfo(itemId);
  SellWindow.Refresh();
  NumberWindow.ItemId = 0;
  NumberWindow.Refresh();
  ShopWait = kThanksFrames;
}

// --- The frame

void TKivShopScene::Update() {
  if (!ShopStarted) {
    Start();
    return;
  }
  // Runs just the state that was current at the start of the call. A state entered meanwhile gets
  // its first update in the next call, so two states never read input in the same one.
  switch (ShopState) {
    case ssCommands:
      return UpdateCommands();
    case ssBuyList:
      return UpdateBuyList();
    case ssBuyQuantity:
      return UpdateBuyQuantity();
    case ssBought:
    case ssSold:
      return UpdateThanks();
    case ssSellList:
      return UpdateSellList();
    case ssSellQuantity:
      return UpdateSellQuantity();
    default:
      return;
  }
}

void TKivShopScene::UpdateCommands() {
  MessageWindow.Update();
  if (NewlyPressed(kInputDecision)) {
    PlayDecisionSound();
    // The indices follow the order in which EnterCommands draws the words: buy, sell, leave.
    if (MessageWindow.Index == 0)
      EnterBuyList();
    else if (MessageWindow.Index == 1)
      EnterSellList();
    else
      Leave();
  } else if (NewlyPressed(kInputCancel)) {
    PlayCancelSound();
    Leave();
  }
}

void TKivShopScene::BackFromList() {
  PlayCancelSound();
  // A shop that only buys or only sells never showed the commands, so cancelling its list ends the
  // visit. Otherwise the commands return with the second greeting.
  if (ShopKind != skBuyAndSell)
    Leave();
  else
    EnterCommands(false);
}

void TKivShopScene::UpdateBuyList() {
  // The window moves its cursor first, so the details and the decision below both apply to the
  // item now selected.
  BuyWindow.Update();
  const int32_t itemId = BuyWindow.CurrentItem();
  if (itemId != shownItem_) ShowItemInfo(itemId);
  if (NewlyPressed(kInputDecision)) {
    if (ShopCanBuy(itemId)) {
      PlayDecisionSound();
      EnterBuyQuantity();
    } else {
      PlayBuzzerSound();
    }
  } else if (NewlyPressed(kInputCancel)) {
    BackFromList();
  }
}

void TKivShopScene::UpdateBuyQuantity() {
  NumberWindow.Update();
  if (NewlyPressed(kInputDecision)) {
    PlayDecisionSound();
    // Buy does not check gold or room again; it relies on the limit that EnterBuyQuantity gave the
    // number window.
    Buy();
  } else if (NewlyPressed(kInputCancel)) {
    PlayCancelSound();
    EnterBuyList();
  }
}

void TKivShopScene::UpdateSellList() {
  SellWindow.Update();
  const int32_t itemId = SellWindow.CurrentItem();
  if (itemId != shownItem_) ShowItemInfo(itemId);
  if (NewlyPressed(kInputDecision)) {
    if (ShopCanSell(itemId)) {
      PlayDecisionSound();
      EnterSellQuantity();
    } else {
      PlayBuzzerSound();
    }
  } else if (NewlyPressed(kInputCancel)) {
    BackFromList();
  }
}

void TKivShopScene::UpdateSellQuantity() {
  NumberWindow.Update();
  if (NewlyPressed(kInputDecision)) {
    PlayDecisionSound();
    Sell();
  } else if (NewlyPressed(kInputCancel)) {
    PlayCancelSound();
    EnterSellList();
  }
}

void TKivShopScene::UpdateThanks() {
  // Counts down without reading input. With ShopWait at 3, two updates return here and the third
  // goes back to the list the trade came from.
  if (--ShopWait > 0) return;
  if (ShopState == ssBought)
    EnterBuyList();
  else
    EnterSellList();
}

// --- Drawing

void TKivShopScene::Draw() {
  if (!ShopStarted) return;
  MainDraw->Board().Clear();
  HelpWindow.Draw();
  if (ShopState == ssCommands) {
    BaseWindow.Draw();
    MessageWindow.Draw();
  } else {
    MessageWindow.Draw();
    if (ShopState == ssBuyList) BuyWindow.Draw();
    if (ShopState == ssSellList) SellWindow.Draw();
    // The number window stays up during the thanks as well as the quantity choice.
    if (ShopState != ssBuyList && ShopState != ssSellList) NumberWindow.Draw();
    // The sell list covers the area of these three windows, so they are left out while it is open.
    if (ShopState != ssSellList) {
      PartyWindow.Draw();
      InfoWindow.Draw();
      GoldWindow.Draw();
      const bool selling = ShopState == ssSellQuantity || ShopState == ssSold;
      DrawParty(selling ? SoldItem : BuyWindow.CurrentItem());
    }
  }
  // Drawn last so that the face lies over the message window.
  TKivMessageWindow::DrawFace(MainDraw->Board(), kMessageRect.Left, kMessageRect.Top);
}

bool TKivShopScene::MayUse(const TKivgPlayerItem& hero, int32_t itemId) {
  const TKivItemItem* item = DbItem ? DbItem->Find(itemId) : nullptr;
  if (!item || !hero.MayUse(*item)) return false;
  // On top of the hero's own check, a member with TwoWeapons is refused items of type
  // itArmorFirst. For such a member ArrowKind also tries a weapon in the esShield slot.
  return !(hero.TwoWeapons && item->Type == itArmorFirst);
}

// Finds the arrow by putting the item on the hero and comparing the parameter totals. DrawParty
// calls this while drawing, so the hero's equipment must be the same afterwards. Items without an
// equipment slot give -1.
int32_t TKivShopScene::ArrowKind(TKivgPlayerItem& hero, int32_t itemId) {
  const TKivItemItem* item = DbItem ? DbItem->Find(itemId) : nullptr;
  if (!item) return -1;
  const int32_t slot = item->EquipSlot();
  if (slot < 0) return -1;
  // Stays the answer when the totals are equal, as when the item already sits in the slot being
  // tried.
  int32_t kind = hero.IsEquipped(itemId) ? kArrowWorn : kArrowSame;
  const int32_t before = hero.ParamTotal();
  TEquipmentRestore restore(hero);
  hero.SetEquipmentRaw(slot, itemId);
  const int32_t after = hero.ParamTotal();
  if (after > before) kind = kArrowStronger;
  if (after < before) kind = kArrowWeaker;
  // Undone before the second trial, so that each trial differs from the real equipment in one slot
  // only.
  restore.Restore();
  if (item->IsWeapon() && hero.TwoWeapons) {
    // The second trial can only improve the result. With a total of 120, a first trial of 115
    // gives weaker; 126 in this slot turns it into stronger, while 110 leaves it weaker.
    hero.SetEquipmentRaw(esShield, itemId);
    if (hero.ParamTotal() > before) kind = kArrowStronger;
  }
  return kind;
}

void TKivShopScene::DrawParty(int32_t itemId) {
  // Without a map there is no sheet cache: the arrows still show.
  TKivCharSetGraphic* sheets = GameMap ? GameMap->GetCharSetGraphic() : nullptr;
  TVellumBoard& board = MainDraw->Board();
  const int32_t frame = GameSystem->FrameCount;
  // Each pattern lasts 12 frames and the cycle 48: frame 30 gives pattern 2, frame 48 starts again
  // at 0.
  const int32_t walking = (frame / kWalkFrames) % kWalkPatterns;
  const int32_t members = std::min(kShownMembers, GamePartyInfo->MemberCount);
  for (int32_t i = 0; i < members; ++i) {
    TKivgPlayerItem* hero = GamePartyInfo->MemberAt(i);
    // The place stays empty; later members keep their positions, since x depends on i.
    if (!hero) continue;
    // Item 0 means nothing is selected: everyone walks in colour and no arrows appear. Members who
    // cannot use a selected item stand still in grey, also without an arrow.
    const bool usable = itemId == 0 || MayUse(*hero, itemId);
    const int32_t sheet = sheets ? sheets->IndexOf(hero->GetCharSetName()) : -1;
    if (sheet >= 0) {
      sheets->Gray = usable ? 0 : 1;
      sheets->Translucency = hero->GetCharSetTransparency();
      sheets->DrawCharacter(board, kSpriteX + kSpriteStep * i, kSpriteY, sheet,
                            hero->GetCharSetIndex(), kFacingDown,
                            usable ? walking : kStandingPattern, 0);
    }
    if (itemId == 0 || !usable) continue;
    const int32_t kind = ArrowKind(*hero, itemId);
    if (kind >= 0)
      GameSystem->Graphic.DrawSmallIcon(board, kArrowX + kSpriteStep * i, kArrowY, kind,
                                        (frame / kArrowFrames) % kArrowPhases);
  }
  // The sheets belong to the map, so the last member's grey and translucency must not carry over
  // to whatever is drawn through them next.
  if (sheets) {
    sheets->Gray = 0;
    sheets->Translucency = 0;
  }
}

}  // namespace tessel
