/*
 * Runs the commands that open a scene (battle, shop, inn, name entry, menu, game over, title)
 * through the interpreter, with fakes that record the request instead of opening anything. Start
 * runs a script's first line; the test checks what the fakes received, then acts as the scene by
 * writing a result through the handle that came with the request and putting SceneCode back to the
 * field. Finish runs the remaining lines and returns the probe marks, which tell the branch that
 * was taken. The inn is answered through the message window's result handle instead. Because the
 * game state is global, loops over cases reset the values they compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/database.h"
#include "database/terrain.h"
#include "media/display/draw.h"
#include "state/party_info.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "tests/state/script_world.h"

namespace tessel::test {
namespace {

using gamekit::TScript;

enum : int32_t {
  kBattle = 10710,
  kShop = 10720,
  kInn = 10730,
  kNameEntry = 10740,
  kOpenMenu = 11950,
  kGameOver = 12420,
  kReturnToTitle = 12510,
};

// The formation the field's battle start draws from the terrain when the setup has 0.
constexpr int32_t kTerrainFormation = 3;

// The scenes the scene commands fill: the battle, the shop, the name entry, the inn's box.
class TSceneFakes : public TScriptScenes {
 public:
  // The fake picks a formation as the field would: a setup with 0 gets 3, another value stays. The
  // command has to call SetFormation afterwards for its own 0 to stand. SceneCode is set here,
  // whereas the shop's fake leaves it alone and the command itself must set it.
  void StartBattle(const TKivgBattleSetup& setup) override {
    Battles.push_back(setup);
    GameSystem->SceneCode = scnBattle;
    BattleFormation = setup.Formation == 0 ? kTerrainFormation : setup.Formation;
  }
  int32_t Formation() const override { return BattleFormation; }
  void SetFormation(int32_t formation) override { BattleFormation = formation; }
  void SetShopRequest(const TKivgShopRequest& request) override { Shops.push_back(request); }
  void SetNameRequest(const TKivgNameRequest& request) override { Names.push_back(request); }
  void MessageCloseNow() override {
    ++ClosedAtOnce;
    MessageOpen = false;
  }
  void MessageAddChoice(const std::string& text) override { Choices.push_back(text); }
  void MessageSetCancelChoice(int32_t choice) override { CancelChoice = choice; }
  // InnPending and Price belong to the base fakes, which also count the rests. This override just
  // notes the offer and takes no gold.
  void MessageSetInnPayment(int32_t price) override {
    InnPending = true;
    Price = price;
  }
  // The handle is kept so that a test can answer for the player by writing to it once the command
  // has returned.
  void MessageSetResult(const TKivgResultHandle& result) override { WindowResult = result; }
  void FadeOutScene(int32_t step) override { Fades.push_back(step); }

  std::vector<TKivgBattleSetup> Battles;
  int32_t BattleFormation = 0;
  std::vector<TKivgShopRequest> Shops;
  std::vector<TKivgNameRequest> Names;
  int32_t ClosedAtOnce = 0;
  std::vector<std::string> Choices;
  // Starts at -1, which is no choice, so the 2 expected by the inn test can only have been set by
  // the command.
  int32_t CancelChoice = -1;
  std::vector<int32_t> Fades;
};

// A script world whose terrains 1 and 4 have backdrops, with the scene fakes installed.
class SceneCommands : public ::testing::Test {
 protected:
  SceneCommands()
      : w([](gamekit::TGameFolder&) {
          // Terrain 1 is the grass under the party, and terrain 4 is the one a battle line names
          // outright. Two different names show which terrain a backdrop came from.
          DbGround->Get(1).BackdropName = "Meadow";
          DbGround->Get(4).BackdropName = "Shore";
        }),
        link(scenes) {}

  // Starts `list` on the main interpreter and runs its first line.
  void Start(const TKivEventScriptList& list) {
    // The marks are cleared first, or those of an earlier case would be counted in this one.
    ClearProbes();
    w.Scripter.Start(0, list);
    w.Scripter.ExecuteCommand();
  }
  // Runs lines until the script ends (at most 100); the probe marks that ran.
  std::vector<int32_t> Finish() {
    // A script that is still waiting after 100 rounds is reported by the IsRunning check and does
    // not loop for ever.
    w.ExecuteUntilIdle(100);
    EXPECT_FALSE(w.Scripter.IsRunning());
    return ProbeMarks();
  }
  // The scene left with `result` written where the command asked, back on the field.
  void SceneEnds(const TKivgResultHandle& where, uint8_t result) {
    where.Write(result);
    GameSystem->SceneCode = scnField;
  }

  TScriptWorld w;
  TSceneFakes scenes;
  // Declared after `scenes`, so it is destroyed first and never outlives the fakes it was given.
  TKivgSceneLinkGuard link;
};

TEST_F(SceneCommands, BattleLinesReadTheirOptionalParametersByCount) {
  struct TCase {
    const char* Name;
    std::vector<int32_t> Params;
    std::string Text;
    int32_t Troop, BackdropMode, Terrain, Formation;
    std::string Backdrop;
    bool Escape, DefeatContinues, FirstStrike;
  };
  // p0 and p1 give the troop, p2 the backdrop (0 the map's, 1 the named picture, 2 a terrain's),
  // p3 to p5 escape, defeat and first strike. Longer lines add the formation in p6, the picture's
  // layout in p7 and the terrain in p8. In the case with 9 parameters, p0 = 1 reads variable 7 and
  // gets troop 12, p6 gives formation 4, and p8 = 4 gives "Shore".
  const TCase cases[] = {
      // 6 parameters: formation 0, layout 1, terrain 1.
      {"6, terrain", {0, 3, 2, 1, 0, 1}, "", 3, 0, 1, 0, "Meadow", true, false, true},
      {"6, picture", {0, 3, 1, 0, 1, 0}, "Cave", 3, 1, 0, 0, "Cave", false, true, false},
      // 8 parameters: layout from p7, terrain 1, never terrain 0.
      {"8, picture", {0, 3, 1, 2, 0, 0, 2, 5}, "Cave", 3, 5, 0, 2, "Cave", true, false, false},
      {"8, terrain", {0, 3, 2, 0, 0, 0, 0, 5}, "", 3, 0, 1, 0, "Meadow", false, false, false},
      // 9 parameters, the troop from variable 7.
      {"9, terrain", {1, 7, 2, 0, 0, 0, 4, 1, 4}, "", 12, 0, 4, 4, "Shore", false, false, false},
      {"other troop source", {2, 7, 2, 0, 0, 0}, "", 0, 0, 1, 0, "Meadow", false, false, false},
      // The map's backdrop: the terrain under the party (grass).
      {"map backdrop", {0, 3, 0, 0, 0, 0}, "", 3, 0, 1, 0, "Meadow", false, false, false},
  };
  // Read by the case whose p0 is 1. The case with p0 = 2 also names 7 but must end with troop 0,
  // so the variable may not leak into it.
  GameSystem->SetVariable(7, 12);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    scenes.Battles.clear();
    // The fake left SceneCode at scnBattle in the previous round. Without this reset the check at
    // the end of the loop would pass even if no battle had started.
    GameSystem->SceneCode = scnField;
    TScript s;
    s.Add(kBattle, c.Params, c.Text);
    Start(s.List());
    ASSERT_EQ(scenes.Battles.size(), 1u);
    const TKivgBattleSetup& b = scenes.Battles[0];
    EXPECT_EQ(b.TroopId, c.Troop);
    EXPECT_EQ(b.BackdropName, c.Backdrop);
    EXPECT_EQ(b.BackdropMode, c.BackdropMode);
    EXPECT_EQ(b.TerrainId, c.Terrain);
    EXPECT_EQ(b.Formation, c.Formation);
    EXPECT_EQ(b.EscapeEnabled, c.Escape);
    EXPECT_EQ(b.DefeatContinues, c.DefeatContinues);
    EXPECT_EQ(b.FirstStrike, c.FirstStrike);
    EXPECT_TRUE(b.EventBattle);
    // The outcome comes back through this handle after the command has returned, so it must still
    // point at something that lives.
    EXPECT_TRUE(b.ResultRef.IsAlive());
    EXPECT_EQ(GameSystem->SceneCode, scnBattle);
    // The command's formation wins over the one the field drew, 0 included.
    EXPECT_EQ(scenes.BattleFormation, c.Formation);
  }
}

TEST_F(SceneCommands, BattleTakesTheMapsOwnBackdropWhenOneIsSet) {
  GameSystem->BattleBackdropName = "Castle";
  GameSystem->BattleBackdropTerrain = 9;
  TScript s;
  // p2 is 0, the map's own backdrop. With the name set, both name and terrain number come from
  // GameSystem, and the grass under the party, which would give "Meadow" and 1, is passed over.
  s.Add(kBattle, {0, 1, 0, 0, 0, 0});
  Start(s.List());
  ASSERT_EQ(scenes.Battles.size(), 1u);
  EXPECT_EQ(scenes.Battles[0].BackdropName, "Castle");
  EXPECT_EQ(scenes.Battles[0].TerrainId, 9);
}

TEST_F(SceneCommands, BattleOutcomesRunTheirBranchOrEndTheScript) {
  struct TCase {
    const char* Name;
    int32_t Escape;
    bool DefeatContinues;
    uint8_t Result;
    std::vector<int32_t> Marks;
  };
  // Marks 1, 2 and 3 are the victory, escape and defeat branches, and 9 is the line after the
  // whole battle. Escape mode 2 runs a branch and goes on to 9; mode 1 ends the script, so an
  // escape leaves no mark at all, while a victory still gives 1 and 9.
  const TCase cases[] = {
      {"victory", 2, true, 0, {1, 9}},
      {"escape branch", 2, true, 1, {2, 9}},
      {"defeat branch", 2, true, 2, {3, 9}},
      {"escape ends the script", 1, false, 1, {}},
      {"victory with escape 1", 1, false, 0, {1, 9}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    scenes.Battles.clear();
    TScript s;
    s.Battle(
        1, c.Escape, c.DefeatContinues, [](TScript& t) { Probe(t, 1); },
        [](TScript& t) { Probe(t, 2); }, [](TScript& t) { Probe(t, 3); });
    Probe(s, 9);
    Start(s.List());
    ASSERT_EQ(scenes.Battles.size(), 1u);
    // The flag is checked before any result is written: the command sets it from its escape mode
    // when the battle starts, whatever the outcome will be.
    EXPECT_EQ(w.Scripter.EscapeEndsEvent, c.Escape == 1 ? 1 : 0);
    scenes.BattleResult = scenes.Battles[0].ResultRef;
    SceneEnds(scenes.Battles[0].ResultRef, c.Result);
    EXPECT_EQ(Finish(), c.Marks);
  }
}

TEST_F(SceneCommands, ShopFillsItsRequestAndBranchesOnTheTrade) {
  struct TCase {
    const char* Name;
    std::vector<int32_t> Params;
    std::vector<int32_t> Goods;
    uint8_t Result;
    int32_t Mark;
  };
  const TCase cases[] = {
      {"four parameters: no goods", {1, 2, 0, 0}, {}, 1, 2},
      {"goods from the fifth", {0, 1, 0, 0, 5, 6, 7}, {5, 6, 7}, 0, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    scenes.Shops.clear();
    scenes.ClosedAtOnce = 0;
    GameSystem->MessageFromScript = 0;
    TScript s;
    s.Shop(
        0, 0, {}, [](TScript& t) { Probe(t, 1); }, [](TScript& t) { Probe(t, 2); });
    TKivEventScriptList list = s.List();
    // Shop() is used for the branch lines that it builds around the command. Its parameters are
    // then replaced, so that a case decides exactly how many there are: with four the goods are
    // empty, and from the fifth on each is an item number.
    list.Lines[0].Params = c.Params;
    Start(list);
    ASSERT_EQ(scenes.Shops.size(), 1u);
    const TKivgShopRequest& shop = scenes.Shops[0];
    EXPECT_EQ(shop.ShopKind, c.Params[0]);
    EXPECT_EQ(shop.ShopTermsSet, c.Params[1]);
    EXPECT_EQ(shop.ShopGoods, c.Goods);
    EXPECT_EQ(GameSystem->SceneCode, scnShop);
    // The shop marks the message state as the script's and closes the window once. Both values are
    // reset at the top of the loop, so they cannot be left over from the case before.
    EXPECT_EQ(GameSystem->MessageFromScript, 1);
    EXPECT_EQ(scenes.ClosedAtOnce, 1);
    SceneEnds(shop.ShopResult, c.Result);
    EXPECT_EQ(Finish(), std::vector<int32_t>{c.Mark});
  }
}

TEST_F(SceneCommands, InnOffersTheStayInTheVocabularysWords) {
  GamePartyInfo->Gold = 100;
  TScript s;
  s.Inn(0, 30);
  Start(s.List());
  EXPECT_EQ(scenes.Boxes,
            (std::vector<std::vector<std::string>>{
                {std::string("\\$A warm bed is\001") + "30G a night.", "Will you rest?"}}));
  // Both choices use colour 0 because 100 gold covers the price of 30. The cancel choice is 2,
  // counted from 1, so cancelling means "Leave".
  EXPECT_EQ(scenes.Choices, (std::vector<std::string>{"\\C[0]Stay", "\\C[0]Leave"}));
  EXPECT_EQ(scenes.CancelChoice, 2);
  EXPECT_TRUE(scenes.InnPending);
  EXPECT_EQ(scenes.Price, 30);
  EXPECT_EQ(w.Scripter.WaitingForMessage, 1);
  EXPECT_EQ(GameSystem->MessageFromScript, 1);
}

TEST_F(SceneCommands, InnWaitsLikeAMessageWhileTheWindowShows) {
  // With a window already open the line must not write over it. It leaves the box empty and stays
  // the current line, so the second ExecuteCommand below tries the same line again.
  scenes.MessageOpen = true;
  TScript s;
  s.Inn(0, 30);
  Start(s.List());
  EXPECT_TRUE(scenes.Boxes.empty());
  // Closing to open again for the next message: the offer takes the box.
  scenes.CloseStep = 1;
  scenes.Reopen = true;
  // MessageOpen is still true here. A window that is closing in order to reopen is enough for the
  // offer to go ahead.
  w.Scripter.ExecuteCommand();
  EXPECT_EQ(scenes.Boxes.size(), 1u);
  EXPECT_TRUE(scenes.InnPending);
}

TEST_F(SceneCommands, InnAboveTheGoldDrawsTheStayInColourThree) {
  // One coin short of 30. The offer is still made and "Leave" keeps its normal colour; the stay
  // alone is marked.
  GamePartyInfo->Gold = 29;
  TScript s;
  s.Inn(1, 30);
  Start(s.List());
  ASSERT_EQ(scenes.Choices.size(), 2u);
  EXPECT_EQ(scenes.Choices[0], "\\C[3]Stay");
  EXPECT_EQ(scenes.Choices[1], "\\C[0]Leave");
}

TEST_F(SceneCommands, InnOfASetTheVocabularyLacksWordsNothing) {
  GamePartyInfo->Gold = 100;
  TScript s;
  s.Inn(5, 30);
  Start(s.List());
  // An octal escape takes at most three digits, so "\00130G" is the byte 1 followed by "30G". The
  // price and its unit remain although the words around them are empty, and the inn still waits
  // for its answer.
  EXPECT_EQ(scenes.Boxes, (std::vector<std::vector<std::string>>{{"\\$\00130G"}}));
  EXPECT_EQ(scenes.Choices, (std::vector<std::string>{"\\C[0]", "\\C[0]"}));
  EXPECT_TRUE(scenes.InnPending);
}

TEST_F(SceneCommands, InnStayOrLeaveSettlesThePaymentAndRunsItsBranch) {
  struct TCase {
    const char* Name;
    uint8_t Answer;
    int32_t Gold, Rests, Mark;
  };
  const TCase cases[] = {
      {"stayed", 0, 70, 1, 1},
      {"left", 1, 100, 0, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Gold and rests are reset because the first case really pays: 100 - 30 leaves 70 and counts
    // one rest. Leaving must show 100 and none.
    GamePartyInfo->Gold = 100;
    scenes.Rests = 0;
    TScript s;
    s.Inn(
        0, 30, [](TScript& t) { Probe(t, 1); }, [](TScript& t) { Probe(t, 2); });
    Start(s.List());
    // The player answers and the window closes.
    scenes.WindowResult.Write(c.Answer);
    // Writing the answer is not enough. The script also waits for the window, so it must be closed
    // before Finish can reach a branch.
    scenes.MessageOpen = false;
    EXPECT_EQ(Finish(), std::vector<int32_t>{c.Mark});
    EXPECT_EQ(GamePartyInfo->Gold, c.Gold);
    EXPECT_EQ(scenes.Rests, c.Rests);
  }
}

TEST_F(SceneCommands, InnAtPriceZeroRestsAtOnceWithoutAMessage) {
  GamePartyInfo->Gold = 0;
  TScript s;
  s.Inn(
      0, 0, [](TScript& t) { Probe(t, 1); }, [](TScript& t) { Probe(t, 2); });
  Start(s.List());
  EXPECT_TRUE(scenes.Boxes.empty());
  EXPECT_TRUE(scenes.InnPending);
  EXPECT_EQ(scenes.Price, 0);
  EXPECT_EQ(w.Scripter.WaitingForMessage, 0);
  // No answer was written, yet the first branch runs. The payment is still registered with price
  // 0, so the rest takes the same path as a paid stay but never waits for a message.
  EXPECT_EQ(Finish(), std::vector<int32_t>{1});
  EXPECT_EQ(scenes.Rests, 1);
  EXPECT_EQ(GamePartyInfo->Gold, 0);
}

TEST_F(SceneCommands, NameEntryMenuAndGameOverSetTheirScenes) {
  TScript name;
  name.Add(kNameEntry, {1, 1, 1});
  Start(name.List());
  ASSERT_EQ(scenes.Names.size(), 1u);
  EXPECT_EQ(scenes.Names[0].NameHeroId, 1);
  EXPECT_EQ(scenes.Names[0].NamePage, 1);
  EXPECT_TRUE(scenes.Names[0].NameShowCurrent);
  EXPECT_EQ(scenes.ClosedAtOnce, 1);
  EXPECT_EQ(GameSystem->SceneCode, scnNameEntry);

  // Put back to the field so that the next check sees a change made by its own command.
  GameSystem->SceneCode = scnField;
  TScript menu;
  menu.Add(kOpenMenu);
  Start(menu.List());
  EXPECT_EQ(GameSystem->SceneCode, scnMenu);

  GameSystem->SceneCode = scnField;
  TScript over;
  over.Add(kGameOver);
  Start(over.List());
  EXPECT_EQ(scenes.Fades, std::vector<int32_t>{3});
  EXPECT_EQ(GameSystem->SceneCode, scnGameOver);
}

TEST_F(SceneCommands, ReturnToTitleStopsMusicAndSoundsAndLeavesTheFrameForAReset) {
  TVellumDraw draw;
  TScript title;
  title.Add(kReturnToTitle);
  Probe(title, 1);
  ClearProbes();
  // The fixture's Start is not used here, because it would run the first line itself and the
  // exception would escape before EXPECT_THROW could catch it.
  w.Scripter.Start(0, title.List());
  EXPECT_THROW(w.Scripter.ExecuteCommand(), EVellumDrawReset);
  EXPECT_EQ(w.World.Audio.MusicStops, 1);
  EXPECT_EQ(w.World.Audio.SoundStops, 1);
  EXPECT_EQ(ProbeMarks(), std::vector<int32_t>{}) << "nothing after it runs in this frame";
}

}  // namespace
}  // namespace tessel::test
