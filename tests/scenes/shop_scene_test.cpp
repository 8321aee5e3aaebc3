/*
 * These tests run the shop scene through whole trades and check its state, the party's gold and
 * stock, the sounds and the result byte handed back to the script. A request carries the kind of
 * shop, the message set, the goods and a handle to that byte; OpenShop passes it on and runs the
 * starting frame. From there each step is a cursor or quantity set directly, then one frame with a
 * key pressed. The result byte becomes 1 when the shop starts and 0 once something is bought or
 * sold. The last tests call the helpers that cut text, compare equipment and draw the party.
 */
#include "scenes/shop_scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/item.h"
#include "database/vocabulary.h"
#include "scenes/game_link.h"
#include "state/script/script_data.h"
#include "tests/scenes/menu_fixture.h"

namespace tessel {
namespace {

constexpr int32_t kGoods = 10;  // the item on sale in most tests

class ShopSceneTest : public test::MenuGameTest {
 protected:
  // The script data sits behind a pointer so that a test can destroy it while the scene still
  // holds a handle to it.
  ShopSceneTest() : frame_(std::make_unique<TKivgScriptData>(1)) {
    EnterScene(scnShop);
    TKivVocabularyShop& terms = DbVocabulary->Shops[0];
    terms.Greeting = "Welcome";
    terms.GreetingAgain = "Anything else?";
    terms.BuyPrompt = "Buy what?";
    terms.SellPrompt = "Sell what?";
    DbVocabulary->CurrencyUnit = "G";
    Goods(kGoods, 100);
    // 200 is neither 0 nor 1, the two values the scene writes, so a write by the scene always
    // shows.
    TKivgResultHandle(*frame_, 0).Write(200);
  }

  // Tests also call this for an id that is already set up, to give the item another price.
  TKivItemItem& Goods(int32_t id, int32_t price, uint8_t type = itCommon) {
    TKivItemItem& item = AddItem(id, type);
    item.Name = "I" + std::to_string(id);
    item.Price = price;
    return item;
  }
  // The shop's first frame: its start, with the result byte of frame_ given.
  void OpenShop(int32_t kind, std::vector<int32_t> goods = {kGoods}, int32_t terms = 0) {
    // The request has to be in place before the update that starts the scene. Keys are released
    // first so that the starting frame sees no press, and the sounds up to here are thrown away so
    // that a test hears just its own steps.
    scene_.SetRequest({kind, terms, std::move(goods), TKivgResultHandle(*frame_, 0)});
    Release();
    scene_.Update();
    audio_.Take();
  }
  void Step(int32_t input) {
    Press(input);
    scene_.Update();
    Release();
  }
  // The buy list's cursor on `index`, then the decision.
  void BuyEntry(int32_t index) {
    scene_.BuyWindow.SetIndex(index);
    Step(kInputDecision);
  }
  // The sell list's cursor on the stock entry of `itemId`, then the decision.
  void SellItem(int32_t itemId) {
    // The sell list is indexed by stock position, not by item id, so the position is searched for.
    // If the party does not hold the item, the cursor stays where it was.
    for (int32_t i = 0; i < party_.ItemKindCount; ++i)
      if (party_.ItemIdAt(i) == itemId) scene_.SellWindow.SetIndex(i);
    Step(kInputDecision);
  }
  // Quantity `n` chosen in the open quantity box, then the decision.
  void Trade(int32_t n) {
    // The quantity is written straight into the box, without the arrow keys, so the caller has to
    // stay within MaxQuantity.
    scene_.NumberWindow.Quantity = n;
    Step(kInputDecision);
  }
  int32_t ResultByte() const { return frame_->Results.at(0); }

  std::unique_ptr<TKivgScriptData> frame_;
  TKivShopScene scene_;
};

TEST_F(ShopSceneTest, StartEntersTheStateOfTheKindAndMarksNoTrade) {
  // Kinds outside 0 to 2, here 3 and -1, open as kind 0, the shop with both commands.
  const struct {
    int32_t kind;
    int32_t state;
    int32_t shownKind;
  } cases[] = {{0, ssCommands, 0},
               {1, ssBuyList, 1},
               {2, ssSellList, 2},
               {3, ssCommands, 0},
               {-1, ssCommands, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    scene_.Reset();
    // The previous case left a 1 here, which would hide a start that writes nothing.
    frame_->Results.at(0) = 200;
    OpenShop(c.kind);
    EXPECT_TRUE(scene_.Started());
    EXPECT_EQ(scene_.ShopState, c.state);
    EXPECT_EQ(scene_.ShopKind, c.shownKind);
    EXPECT_EQ(ResultByte(), 1);
  }
}

TEST_F(ShopSceneTest, TheShopCommandsRequestReachesTheScene) {
  ASSERT_EQ(ShopScene, &scene_);
  TKivGameLink link;
  link.SetShopRequest({2, 1, {4, 5}, TKivgResultHandle(*frame_, 0)});
  // The fields are filled by the request itself, before any frame has run.
  EXPECT_EQ(scene_.ShopKind, 2);
  EXPECT_EQ(scene_.ShopTermsSet, 1);
  EXPECT_EQ(scene_.ShopGoods, (std::vector<int32_t>{4, 5}));
  scene_.ShopResult.Write(9);
  EXPECT_EQ(ResultByte(), 9);
}

TEST_F(ShopSceneTest, TheMessageTextMovesBesideAFaceOnTheLeft) {
  system_.MessageFromScript = 1;
  // A face on the left moves the text from 8 to 80 and a face on either side shortens the line
  // from 50 to 38 bytes. On the right the text keeps its place and only the length changes.
  const struct {
    std::string face;
    int32_t right, x, max;
  } cases[] = {{"", 0, 8, 50}, {"Face", 0, 80, 38}, {"Face", 1, 8, 38}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    scene_.Reset();
    system_.FaceName = c.face;
    system_.FaceRight = c.right;
    OpenShop(0);
    EXPECT_EQ(scene_.ShopTextX, c.x);
    EXPECT_EQ(scene_.ShopTextMax, c.max);
    EXPECT_EQ(scene_.MessageWindow.ItemLeft, c.x + 6);
    // Nothing is compared after this; the drawing just has to run without failing for each layout.
    scene_.Draw();
  }
}

TEST_F(ShopSceneTest, TheBuyMaximumIsWhatTheGoldPaysAndTheStockHolds) {
  // In the first case 250 gold pays for 2 at 100 each, but with 98 held there is room for 99 - 98
  // = 1. With a price of 0 the maximum is 99 - 10 = 89 and the total stays 0.
  const struct {
    int32_t gold, price, held, maximum;
    int64_t totalOfMaximum;
  } cases[] = {
      {250, 100, 98, 1, 100},  // min(2, 1)
      {250, 100, 0, 2, 200},
      {250, 0, 10, 89, 0},  // a free item: only the room counts
      {0, -50, 0, 99, 0},   // a negative price costs nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    scene_.Reset();
    Goods(kGoods, c.price);
    party_.Gold = c.gold;
    // Taking away 99 empties the stock left by the previous case, so the next line sets the held
    // count exactly.
    party_.LoseItem(kGoods, 99);
    party_.GainItem(kGoods, c.held);
    OpenShop(1);
    BuyEntry(0);
    ASSERT_EQ(scene_.ShopState, ssBuyQuantity);
    EXPECT_EQ(scene_.NumberWindow.MaxQuantity, c.maximum);
    scene_.NumberWindow.Quantity = c.maximum;
    EXPECT_EQ(scene_.NumberWindow.Total(), c.totalOfMaximum);
  }
}

TEST_F(ShopSceneTest, BuyingPaysTakesTheGoodsAndThanksForThirtyFrames) {
  party_.Gold = 250;
  OpenShop(1);
  BuyEntry(0);
  Trade(2);
  EXPECT_EQ(scene_.ShopState, ssBought);
  // Two at 100 each leave 250 - 200 = 50. The sounds checked below are the two decisions, for the
  // entry and for the quantity; the purchase adds none.
  EXPECT_EQ(party_.Gold, 50);
  EXPECT_EQ(party_.ItemCount(kGoods), 2);
  EXPECT_EQ(ResultByte(), 0);
  EXPECT_EQ(audio_.Take(), (std::vector<std::string>{"decision", "decision"}));
  scene_.Draw();
  // This stops one frame short of the full time, so the thanks must still be showing. The single
  // update after it goes back to the list.
  for (int32_t i = 0; i < TKivShopScene::kThanksFrames - 1; ++i) scene_.Update();
  EXPECT_EQ(scene_.ShopState, ssBought);
  scene_.Update();
  EXPECT_EQ(scene_.ShopState, ssBuyList);
}

TEST_F(ShopSceneTest, RefusedGoodsSoundTheBuzzerAndChangeNothing) {
  Goods(11, INT32_MAX);
  Goods(12, 5);
  party_.Gold = 250;
  party_.GainItem(12, 99);
  OpenShop(1, {11, 12, 999});           // too dear, 99 held, no such item
  for (int32_t index : {0, 1, 2, 3}) {  // 3: past the list
    SCOPED_TRACE(index);
    BuyEntry(index);
    EXPECT_EQ(scene_.ShopState, ssBuyList);
    EXPECT_EQ(audio_.Take(), (std::vector<std::string>{"buzzer"}));
  }
  EXPECT_EQ(party_.Gold, 250);
  // The byte still holds the 1 written at the start, since nothing was traded.
  EXPECT_EQ(ResultByte(), 1);
}

TEST_F(ShopSceneTest, AnEmptyGoodsListShowsOneLineAndRefusesIt) {
  OpenShop(1, {});
  // The list keeps one line even without goods, so index 0 is a valid cursor position that holds
  // no item.
  EXPECT_EQ(scene_.BuyWindow.ItemCount, 1);
  BuyEntry(0);
  EXPECT_EQ(audio_.Take(), (std::vector<std::string>{"buzzer"}));
}

TEST_F(ShopSceneTest, SellingPaysHalfThePriceRoundedDown) {
  Goods(20, 15);
  party_.Gold = 0;
  party_.GainItem(20, 5);
  OpenShop(2);
  SellItem(20);
  ASSERT_EQ(scene_.ShopState, ssSellQuantity);
  EXPECT_EQ(scene_.NumberWindow.MaxQuantity, 5);
  Trade(3);
  EXPECT_EQ(scene_.ShopState, ssSold);
  // The price is halved for each piece before multiplying: 15 / 2 gives 7, and 3 * 7 = 21. Halving
  // the sum of 45 would give 22.
  EXPECT_EQ(party_.Gold, 21);
  EXPECT_EQ(party_.ItemCount(20), 2);
  EXPECT_EQ(ResultByte(), 0);
}

TEST_F(ShopSceneTest, AnItemWithoutAPriceCannotBeSold) {
  // A price of zero or less is refused at the list already, so the quantity box does not open.
  for (int32_t price : {0, -10}) {
    SCOPED_TRACE(price);
    scene_.Reset();
    Goods(21, price);
    party_.Gold = 7;
    party_.LoseItem(21, 99);
    party_.GainItem(21, 4);
    OpenShop(2);
    SellItem(21);
    EXPECT_EQ(scene_.ShopState, ssSellList);
    EXPECT_EQ(audio_.Take(), (std::vector<std::string>{"buzzer"}));
    EXPECT_EQ(party_.Gold, 7);
    EXPECT_EQ(party_.ItemCount(21), 4);
  }
}

TEST_F(ShopSceneTest, AHugeSaleTotalsIn64BitsAndTheGoldStopsAtItsMaximum) {
  Goods(22, 2'000'000'000);
  party_.Gold = 10;
  party_.GainItem(22, 99);
  OpenShop(2);
  SellItem(22);
  scene_.NumberWindow.Quantity = 99;
  // Half the price is 1,000,000,000, and 99 of them make 99,000,000,000, far beyond 32 bits. The
  // factor 99 is given as int64_t so that the expected value does not overflow either.
  EXPECT_EQ(scene_.NumberWindow.Total(), int64_t{99} * 1'000'000'000);
  Step(kInputDecision);
  // The sum is held at the maximum, yet the whole stock of 99 is still taken.
  EXPECT_EQ(party_.Gold, TKivgPartyInfo::kMaxGold);
  EXPECT_EQ(party_.ItemCount(22), 0);
}

TEST_F(ShopSceneTest, CancelLeavesAShopOfOneTradeAndReturnsToTheCommandsOfTheOther) {
  OpenShop(1);
  Step(kInputCancel);
  EXPECT_EQ(system_.SceneCode, scnField);
  EXPECT_FALSE(scene_.Started());
  EXPECT_EQ(ResultByte(), 1);

  // The first cancel ended the scene, so the second shop needs the scene code set and a new start.
  EnterScene(scnShop);
  OpenShop(0);
  scene_.MessageWindow.SetIndex(0);
  Step(kInputDecision);
  EXPECT_EQ(scene_.ShopState, ssBuyList);
  Step(kInputCancel);
  EXPECT_EQ(scene_.ShopState, ssCommands);
  EXPECT_EQ(system_.SceneCode, scnShop);
  // OpenShop dropped the sounds of the first shop, so just the decision and the cancel of this one
  // remain.
  EXPECT_EQ(audio_.Take(), (std::vector<std::string>{"decision", "cancel"}));
  Step(kInputCancel);
  EXPECT_EQ(system_.SceneCode, scnField);
}

TEST_F(ShopSceneTest, AMissingMessageSetGivesEmptyTexts) {
  // The fixture fills message set 0 only. With set 7 the shop must still open and its commands
  // must still lead on to the sell list.
  OpenShop(0, {kGoods}, 7);
  EXPECT_EQ(scene_.ShopState, ssCommands);
  scene_.MessageWindow.SetIndex(1);
  Step(kInputDecision);
  EXPECT_EQ(scene_.ShopState, ssSellList);
}

TEST_F(ShopSceneTest, AFrameThatIsGoneGetsNoResult) {
  party_.Gold = 500;
  OpenShop(1);
  // The handle in the scene now refers to script data that no longer exists. The purchase must
  // still go through, 500 - 100 = 400, without the result being written. ResultByte cannot be used
  // after this, because frame_ is null.
  frame_.reset();
  BuyEntry(0);
  Trade(1);
  EXPECT_EQ(party_.Gold, 400);
}

TEST_F(ShopSceneTest, LinesAreCutOnACharacterBoundary) {
  const std::string kana = "\x82\xa0\x82\xa2\x82\xa4";  // three two-byte characters
  // The limit counts bytes. Of three two-byte characters, a limit of 5 keeps two, since the third
  // would need byte 6. After 49 single bytes, a limit of 50 would split the first double-byte
  // character, so the cut falls at 49.
  const struct {
    std::string text;
    int32_t max;
    std::string cut;
  } cases[] = {
      {std::string(60, 'a'), 50, std::string(50, 'a')},
      {kana, 5, kana.substr(0, 4)},
      {kana, 6, kana},
      {std::string(49, 'a') + kana, 50, std::string(49, 'a')},
      {"ab", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    EXPECT_EQ(TKivShopScene::CutLine(c.text, c.max), c.cut);
  }
}

TEST_F(ShopSceneTest, ArrowsCompareTheFourParametersAndPutTheEquipmentBack) {
  TKivgPlayerItem& hero = Hero();
  TKivItemItem& strong = Goods(30, 10, itWeapon);
  strong.AttackBonus = 20;
  TKivItemItem& weak = Goods(31, 10, itWeapon);
  weak.AttackBonus = 1;
  Goods(32, 10, itWeapon).AttackBonus = 10;
  hero.SetEquipmentRaw(esWeapon, 32);
  // This is a copy, so a trial weapon left in the hero's equipment by a comparison would show up
  // below.
  const auto before = hero.Equipment;
  // The hero holds a weapon with attack 10. The result is 0 for a stronger item (20), 2 for a
  // weaker one (1), 3 for an equal one and -1 for something that cannot be equipped.
  EXPECT_EQ(TKivShopScene::ArrowKind(hero, 30), 0);
  EXPECT_EQ(TKivShopScene::ArrowKind(hero, 31), 2);
  EXPECT_EQ(TKivShopScene::ArrowKind(hero, 32), 3);
  EXPECT_EQ(TKivShopScene::ArrowKind(hero, kGoods), -1);  // no equipment
  EXPECT_EQ(hero.Equipment, before);

  // A second hand: the weak weapon beside the one held is stronger than an empty hand.
  hero.TwoWeapons = 1;
  // Beside the weapon held, the bonus of 1 is added to its 10, so the item that was worse as a
  // replacement now counts as a gain.
  EXPECT_EQ(TKivShopScene::ArrowKind(hero, 31), 0);
  EXPECT_EQ(hero.Equipment, before);
}

// The arrow drawn over the first member, against each icon of the system graphic.
TEST_F(ShopSceneTest, TheArrowOverAMemberShowsItsKind) {
  // These 64 pixels, 8 by 8 from (208, 60), are where the first member's arrow appears. Reading
  // the same area for the reference icon and for the drawn party allows a direct comparison.
  auto arrowArea = [&] {
    std::vector<uint16_t> pixels;
    for (int32_t y = 60; y < 68; ++y)
      for (int32_t x = 208; x < 216; ++x) pixels.push_back(ScreenAt(x, y));
    return pixels;
  };
  auto iconOfKind = [&](int32_t kind) {
    // Both helpers clear the screen first, so no pixels of an earlier drawing can make the two
    // areas agree.
    ClearScreen();
    system_.Graphic.DrawSmallIcon(Screen(), 208, 60, kind, 0);
    return arrowArea();
  };
  auto drawnFor = [&](int32_t itemId) {
    ClearScreen();
    scene_.DrawParty(itemId);
    return arrowArea();
  };
  system_.FrameCount = 0;
  Goods(30, 10, itWeapon).AttackBonus = 20;
  Goods(31, 10, itWeapon).AttackBonus = 1;
  Goods(32, 10, itWeapon).AttackBonus = 10;
  Hero().SetEquipmentRaw(esWeapon, 32);
  EXPECT_EQ(drawnFor(30), iconOfKind(0));
  EXPECT_EQ(drawnFor(31), iconOfKind(2));
  EXPECT_EQ(drawnFor(32), iconOfKind(3));
  // If the icons looked alike, the comparisons above would pass whatever arrow was drawn.
  EXPECT_NE(iconOfKind(0), iconOfKind(2));

  const std::vector<uint16_t> untouched(64, kUntouched);
  EXPECT_EQ(drawnFor(kGoods), untouched);  // no equipment
  EXPECT_EQ(drawnFor(0), untouched);
  // A flag list with the single entry 0 bars the first member from item 30, which showed the arrow
  // for a stronger weapon a moment ago.
  DbItem->Get(30).HeroFlagCount = 1;
  DbItem->Get(30).HeroFlags = {0};
  EXPECT_EQ(drawnFor(30), untouched);  // drawn grey, without an arrow
}

TEST_F(ShopSceneTest, MembersWhoCannotUseTheItemAreGrey) {
  TKivgPlayerItem& hero = Hero();
  TKivItemItem& sword = Goods(30, 10, itWeapon);
  // The item has no flag list yet, and without one the hero may use it.
  EXPECT_TRUE(TKivShopScene::MayUse(hero, 30));
  sword.HeroFlagCount = 1;
  sword.HeroFlags = {0};
  EXPECT_FALSE(TKivShopScene::MayUse(hero, 30));
  Goods(33, 10, itArmorFirst);
  EXPECT_TRUE(TKivShopScene::MayUse(hero, 33));
  hero.TwoWeapons = 1;
  // The same armor was allowed just above; holding two weapons is the one thing that changed. An
  // id without an item gives false as well.
  EXPECT_FALSE(TKivShopScene::MayUse(hero, 33));  // no shield for two weapons
  EXPECT_FALSE(TKivShopScene::MayUse(hero, 999));
}

}  // namespace
}  // namespace tessel
