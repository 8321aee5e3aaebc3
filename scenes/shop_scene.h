#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenes/scene.h"
#include "scenes/windows/gold_window.h"
#include "scenes/windows/help_window.h"
#include "scenes/windows/message_window.h"
#include "scenes/windows/shop_windows.h"
#include "scenes/windows/window.h"
#include "state/scene_link.h"
#include "state/script/result_handle.h"

namespace tessel {

class TKivgPlayerItem;
struct TKivVocabularyShop;

// What a shop trades.
enum TKivShopKind : int32_t {
  skBuyAndSell = 0,
  skBuyOnly = 1,
  skSellOnly = 2,
  kShopKindCount,
};

// The shop's states.
enum TKivShopState : int32_t {
  ssCommands = 0,  // buy, sell or leave
  ssBuyList = 1,
  ssBuyQuantity = 2,
  ssBought = 3,  // the thanks after a purchase
  ssSellList = 4,
  ssSellQuantity = 5,
  ssSold = 6,  // the thanks after a sale
};

// A shop (scene code 3): the player buys the goods and sells stock items, sees for every
// member whether a piece of equipment would make them stronger, and returns to the field.
// The shop command fills the request (kind, message set, goods, result byte) first.
class TKivShopScene : public TKivScene {
 public:
  // Frames the thanks stay before the list comes back.
  static constexpr int32_t kThanksFrames = 30;
  // Message text left edge and line length in bytes, beside a face on the left and without.
  static constexpr int32_t kTextXFace = TKivMessageWindow::kFaceTextLeft;
  static constexpr int32_t kTextX = TKivMessageWindow::kTextLeft;
  static constexpr int32_t kTextMaxFace = 38;
  static constexpr int32_t kTextMax = 50;

  // Becomes ShopScene when there is none.
  TKivShopScene();
  ~TKivShopScene() override;
  TKivShopScene(const TKivShopScene&) = delete;
  TKivShopScene& operator=(const TKivShopScene&) = delete;

  // Takes what the next visit sells and where it reports; a kind outside 0 .. 2 is 0.
  void SetRequest(const TKivgShopRequest& request);
  // Closes the windows and clears the boards and the started flag.
  void Reset() override;
  // One frame of the scene, called by the frame loop while the scene code is this scene's.
  void Update();
  // Draws the scene into the screen board (nothing before the start).
  void Draw() override;
  // The scene's first update since its last reset has run.
  bool Started() const { return ShopStarted; }

  // The help line shows the item's description, the info window the count held and
  // equipped; item 0 shows an empty help line and zeros.
  void ShowItemInfo(int32_t itemId);
  // The members' sprites over the party window, with arrows for equipment `itemId`.
  void DrawParty(int32_t itemId);
  // The arrow kind of a member who may use `itemId`: 0 stronger, 1 the same, 2 weaker,
  // 3 already worn; -1 for an item that is no equipment.
  static int32_t ArrowKind(TKivgPlayerItem& hero, int32_t itemId);
  // The member may use the item (a two-weapon member no shield).
  static bool MayUse(const TKivgPlayerItem& hero, int32_t itemId);
  // `text` cut to at most `maxBytes` bytes, never inside a two-byte character.
  static std::string CutLine(const std::string& text, int32_t maxBytes);

  bool ShopStarted = false;
  TKivWindow BaseWindow;
  TKivWindow MessageWindow;
  TKivHelpWindow HelpWindow;
  TKivShopBuyItemWindow BuyWindow;
  TKivShopSellItemWindow SellWindow;
  TKivShopItemNumberWindow NumberWindow;
  TKivWindow PartyWindow;
  TKivWindow InfoWindow;
  TKivGoldWindow GoldWindow;
  int32_t ShopKind = 0;
  int32_t ShopTermsSet = 0;
  TKivgResultHandle ShopResult;
  std::vector<int32_t> ShopGoods;
  int32_t ShopWait = 0;
  int32_t SoldItem = 0;
  int32_t ShopTextX = kTextX;
  int32_t ShopTextMax = kTextMax;
  int32_t ShopState = ssCommands;

 private:
  void Start();
  void Leave();
  // The message set's texts; empty ones when the set is missing.
  const TKivVocabularyShop& Terms() const;
  // The message window's skin with one line of text, the cursor hidden.
  void ShowMessage(const std::string& text);
  void EnterCommands(bool first);
  void EnterBuyList();
  void EnterBuyQuantity();
  void EnterSellList();
  void EnterSellQuantity();
  // Cancel from a list: leave a shop of one trade, else back to the commands.
  void BackFromList();
  void UpdateCommands();
  void UpdateBuyList();
  void UpdateBuyQuantity();
  void UpdateSellList();
  void UpdateSellQuantity();
  void UpdateThanks();
  void Buy();
  void Sell();
  void CloseWindows();

  // The item whose info shows, to redraw it when the cursor moves to another.
  int32_t shownItem_ = -1;
};

// The scene, created by the main form.
extern TKivShopScene* ShopScene;

}  // namespace tessel
