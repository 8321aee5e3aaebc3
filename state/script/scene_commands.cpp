// Commands that hand control to another scene or to a blocking routine of the field:
// battles, shops, inns, name entry, the menu, game over and the return to the title. A
// scene starts once its request is stored through the scene link and its code is in the
// system state; the interpreter stops for the frame while the code is not 0. Battles, shops
// and inns report through the result byte of the command's indent, which the branch lines
// that follow test.

#include <string>

#include "database/database.h"
#include "database/terrain.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "media/sound/tonalis.h"
#include "state/map/party.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/script/command_table.h"
#include "state/script/result_handle.h"
#include "state/script/script_data.h"
#include "state/script/scripter.h"
#include "state/system.h"

namespace tessel {

namespace {

enum TSceneCode : int32_t {
  ecBattle = 10710,
  ecVictoryBranch = 20710,
  ecEscapeBranch = 20711,
  ecDefeatBranch = 20712,
  ecShop = 10720,
  ecTradedBranch = 20720,
  ecNoTradeBranch = 20721,
  ecInn = 10730,
  ecStayedBranch = 20730,
  ecLeftBranch = 20731,
  ecNameEntry = 10740,
  ecOpenMenu = 11950,
  ecGameOver = 12420,
  ecReturnToTitle = 12510,
};

// The outcomes the scenes write into a result byte.
enum TOutcome : uint8_t {
  kVictory = 0,
  kEscaped = 1,
  kDefeat = 2,
  kTraded = 0,
  kNoTrade = 1,
  kStayed = 0,
  kLeft = 1,
};

// Battle operands.
enum TTroopSource : int32_t { tsConstant = 0, tsVariable = 1 };
enum TBattleBackdrop : int32_t { bbMap = 0, bbPicture = 1, bbTerrain = 2 };
constexpr int32_t kEscapeEndsEvent = 1;
// The formation, the layout mode and the terrain are read only from lines that hold them.
constexpr int32_t kFormationParam = 6;
constexpr int32_t kLayoutParam = 7;
constexpr int32_t kTerrainParam = 8;
constexpr int32_t kDefaultLayout = 1;
constexpr int32_t kDefaultTerrain = 1;

// The shop's goods start at this operand.
constexpr int32_t kFirstGoodsParam = 4;

// The inn's stay choice is the first; cancel answers the second, leave.
constexpr int32_t kInnCancelChoice = 2;
// A message whose first line starts with this shows the gold box.
constexpr const char* kGoldBoxCode = "\\$";
constexpr char kHalfSpace = '\001';
constexpr const char* kColourNormal = "\\C[0]";
constexpr const char* kColourUnaffordable = "\\C[3]";

// The game over fades the scene out by this step a frame.
constexpr int32_t kGameOverFadeStep = 3;

// A parameter when the line holds it, else `fallback`.
int32_t ParamOr(const TKivgCommand& c, int32_t index, int32_t fallback) {
  return c.Line.ParamCount() > index ? c.Param(index) : fallback;
}

// The backdrop picture of terrain `id`; empty for a terrain the database lacks.
std::string TerrainBackdrop(int32_t id) {
  const TKivGroundItem* terrain = DbGround != nullptr ? DbGround->Find(id) : nullptr;
  return terrain != nullptr ? terrain->BackdropName : std::string();
}

void SetSceneCode(TKivgSceneCode code) {
  if (GameSystem != nullptr) GameSystem->SceneCode = code;
}

void CommandBattle(const TKivgCommand& c) {
  const int32_t formation = ParamOr(c, kFormationParam, 0);
  const int32_t layout = ParamOr(c, kLayoutParam, kDefaultLayout);
  const int32_t terrainId = ParamOr(c, kTerrainParam, kDefaultTerrain);

  TKivgBattleSetup setup;
  setup.Formation = formation;
  switch (c.Param(0)) {
    case tsConstant:
      setup.TroopId = c.Param(1);
      break;
    case tsVariable:
      setup.TroopId = VariableValue(c.Param(1));
      break;
    default:
      setup.TroopId = 0;
  }
  switch (c.Param(2)) {
    case bbMap:
      if (GameSystem != nullptr && !GameSystem->BattleBackdropName.empty()) {
        setup.BackdropName = GameSystem->BattleBackdropName;
        setup.TerrainId = GameSystem->BattleBackdropTerrain;
      } else if (GameParty != nullptr) {
        setup.TerrainId = GameParty->TerrainId();
        setup.BackdropName = TerrainBackdrop(setup.TerrainId);
      }
      break;
    case bbPicture:
      setup.BackdropName = c.Line.Text;
      setup.BackdropMode = layout;
      setup.TerrainId = 0;
      break;
    case bbTerrain:
      setup.BackdropName = TerrainBackdrop(terrainId);
      setup.TerrainId = terrainId;
      break;
    default:
      break;
  }
  setup.EscapeEnabled = c.Param(3) > 0;
  setup.DefeatContinues = c.Param(4) > 0;
  setup.FirstStrike = c.Param(5) != 0;
  setup.EventBattle = true;
  setup.ResultRef = TKivgResultHandle(c.Frame, c.Line.Indent);

  const bool escapeEnds = c.Param(3) == kEscapeEndsEvent;
  TKivgBaseScripter& scripter = c.Scripter;
  // The battle start may run frames; the line and frame are not touched after it.
  Scenes().StartBattle(setup);
  // The field draws a formation from the terrain when it is 0; the command's own wins.
  Scenes().SetFormation(formation);
  scripter.EscapeEndsEvent = escapeEnds ? 1 : 0;
}

void CommandVictoryBranch(const TKivgCommand& c) {
  TakeOutcomeBranch(c, kVictory);
}
void CommandEscapeBranch(const TKivgCommand& c) {
  TakeOutcomeBranch(c, kEscaped);
}
void CommandDefeatBranch(const TKivgCommand& c) {
  TakeOutcomeBranch(c, kDefeat);
}

void CommandShop(const TKivgCommand& c) {
  // The shop lays out its windows by the face settings of a script's message.
  if (GameSystem != nullptr) GameSystem->MessageFromScript = 1;
  TKivgShopRequest request;
  request.ShopKind = c.Param(0);
  request.ShopTermsSet = c.Param(1);
  request.ShopResult = TKivgResultHandle(c.Frame, c.Line.Indent);
  for (int32_t i = kFirstGoodsParam; i < c.Line.ParamCount(); ++i)
    request.ShopGoods.push_back(c.Param(i));
  TKivgSceneLink& scenes = Scenes();
  scenes.SetShopRequest(request);
  scenes.MessageCloseNow();
  SetSceneCode(scnShop);
}

void CommandTradedBranch(const TKivgCommand& c) {
  TakeOutcomeBranch(c, kTraded);
}
void CommandNoTradeBranch(const TKivgCommand& c) {
  TakeOutcomeBranch(c, kNoTrade);
}

void CommandInn(const TKivgCommand& c) {
  TKivgSceneLink& scenes = Scenes();
  const int32_t price = c.Param(1);
  const TKivgResultHandle result(c.Frame, c.Line.Indent);
  if (price == 0) {
    // A free stay asks nothing: the next line rests at once and the stay branch runs.
    scenes.MessageSetInnPayment(0);
    scenes.MessageSetResult(result);
    result.Write(kStayed);
    return;
  }

  // A set the vocabulary lacks words nothing; the offer and its choices still work.
  static const TKivVocabularyInn kNoTerms;
  const TKivVocabularyInn* found =
      DbVocabulary != nullptr ? DbVocabulary->GetInnTerms(c.Param(0)) : nullptr;
  const TKivVocabularyInn& terms = found != nullptr ? *found : kNoTerms;
  const std::string unit = DbVocabulary != nullptr ? DbVocabulary->CurrencyUnit : std::string();
  const int32_t gold = GamePartyInfo != nullptr ? GamePartyInfo->Gold : 0;

  if (GameSystem != nullptr) GameSystem->MessageFromScript = 1;
  scenes.BeginFieldMessage();
  scenes.MessageAddLine(std::string(kGoldBoxCode) + terms.PriceIntro + kHalfSpace +
                        std::to_string(price) + unit + terms.PriceOutro);
  if (!terms.StayQuestion.empty()) scenes.MessageAddLine(terms.StayQuestion);
  scenes.MessageAddChoice((gold < price ? kColourUnaffordable : kColourNormal) + terms.StayChoice);
  scenes.MessageAddChoice(kColourNormal + terms.LeaveChoice);
  scenes.MessageSetCancelChoice(kInnCancelChoice);
  scenes.MessageSetInnPayment(price);
  c.Scripter.WaitingForMessage = 1;
  scenes.MessageSetResult(result);
}

void CommandStayedBranch(const TKivgCommand& c) {
  TakeOutcomeBranch(c, kStayed);
}
void CommandLeftBranch(const TKivgCommand& c) {
  TakeOutcomeBranch(c, kLeft);
}

void CommandNameEntry(const TKivgCommand& c) {
  TKivgNameRequest request;
  request.NameHeroId = c.Param(0);
  request.NamePage = c.Param(1);
  request.NameShowCurrent = c.Param(2) != 0;
  TKivgSceneLink& scenes = Scenes();
  scenes.SetNameRequest(request);
  scenes.MessageCloseNow();
  SetSceneCode(scnNameEntry);
}

void CommandOpenMenu(const TKivgCommand&) {
  SetSceneCode(scnMenu);
}

void CommandGameOver(const TKivgCommand&) {
  if (GameSystem != nullptr) GameSystem->PlayMusic(GameSystem->GetGameOverMusic(), false);
  // The fade runs frames; the command's line is not touched after it.
  Scenes().FadeOutScene(kGameOverFadeStep);
  SetSceneCode(scnGameOver);
}

void CommandReturnToTitle(const TKivgCommand&) {
  // The system state's audio ends in the flat audio interface too, and is what a test sees.
  if (GameSystem != nullptr) {
    GameSystem->Audio->StopMusic();
    GameSystem->Audio->StopSounds();
  } else {
    TonalisStopMusic();
    TonalisStopSound();
  }
  // Leaves the frame handler; the game starts again at the title.
  if (MainDraw != nullptr) MainDraw->RequestReset();
}

}  // namespace

void RegisterSceneCommands(TKivgCommandTable& table) {
  table.Register(ecBattle, CommandBattle);
  table.Register(ecVictoryBranch, CommandVictoryBranch);
  table.Register(ecEscapeBranch, CommandEscapeBranch);
  table.Register(ecDefeatBranch, CommandDefeatBranch);
  table.Register(ecShop, CommandShop);
  table.Register(ecTradedBranch, CommandTradedBranch);
  table.Register(ecNoTradeBranch, CommandNoTradeBranch);
  table.Register(ecInn, CommandInn);
  table.Register(ecStayedBranch, CommandStayedBranch);
  table.Register(ecLeftBranch, CommandLeftBranch);
  table.Register(ecNameEntry, CommandNameEntry);
  table.Register(ecOpenMenu, CommandOpenMenu);
  table.Register(ecGameOver, CommandGameOver);
  table.Register(ecReturnToTitle, CommandReturnToTitle);
}

}  // namespace tessel
