#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/map_event.h"

namespace tessel::gamekit {

// Event command codes, with the operands each takes in the builder below. Block ends
// (20141, 20713, 20722, 20732, 22011, 23311) are lines that do nothing when run; a block
// ends at the next line of its own indent, and these mark that place the way an editor
// writes it.
enum TCommand : int32_t {
  cmEnd = 0,
  cmCallCommonEvent = 1005,
  cmForceEscape = 1006,
  cmCommandRepeat = 1007,
  cmChangeClass = 1008,
  cmChangeBattleCommand = 1009,
  cmMessage = 10110,
  cmMessageLine = 20110,
  cmMessageOptions = 10120,
  cmFace = 10130,
  cmChoices = 10140,
  cmChoiceBranch = 20140,
  cmChoicesEnd = 20141,
  cmNumberInput = 10150,
  cmSwitches = 10210,
  cmVariables = 10220,
  cmTimer = 10230,
  cmGold = 10310,
  cmItems = 10320,
  cmPartyMember = 10330,
  cmExperience = 10410,
  cmLevel = 10420,
  cmParameter = 10430,
  cmSkill = 10440,
  cmEquipment = 10450,
  cmHp = 10460,
  cmSp = 10470,
  cmCondition = 10480,
  cmFullRecovery = 10490,
  cmDamage = 10500,
  cmHeroName = 10610,
  cmHeroTitle = 10620,
  cmWalkingGraphic = 10630,
  cmFaceGraphic = 10640,
  cmVehicleGraphic = 10650,
  cmSystemMusic = 10660,
  cmSystemSound = 10670,
  cmSystemGraphic = 10680,
  cmTransition = 10690,
  cmBattle = 10710,
  cmVictoryBranch = 20710,
  cmEscapeBranch = 20711,
  cmDefeatBranch = 20712,
  cmBattleBranchesEnd = 20713,
  cmShop = 10720,
  cmShopDealBranch = 20720,
  cmShopNoDealBranch = 20721,
  cmShopEnd = 20722,
  cmInn = 10730,
  cmInnStayBranch = 20730,
  cmInnLeaveBranch = 20731,
  cmInnEnd = 20732,
  cmNameEntry = 10740,
  cmTeleport = 10810,
  cmMemorizePlace = 10820,
  cmTeleportByVariables = 10830,
  cmRideVehicle = 10840,
  cmVehiclePlace = 10850,
  cmEventPlace = 10860,
  cmSwapEvents = 10870,
  cmTerrainAt = 10910,
  cmEventAt = 10920,
  cmEraseScreen = 11010,
  cmShowScreen = 11020,
  cmTintScreen = 11030,
  cmFlashScreen = 11040,
  cmShakeScreen = 11050,
  cmPanScreen = 11060,
  cmWeather = 11070,
  cmShowPicture = 11110,
  cmMovePicture = 11120,
  cmErasePicture = 11130,
  cmMapAnimation = 11210,
  cmHideParty = 11310,
  cmFlashCharacter = 11320,
  cmMoveRoute = 11330,
  cmWaitForRoutes = 11340,
  cmCancelRoutes = 11350,
  cmWait = 11410,
  cmPlayMusic = 11510,
  cmFadeOutMusic = 11520,
  cmMemorizeMusic = 11530,
  cmPlayMemorizedMusic = 11540,
  cmPlaySound = 11550,
  cmMovie = 11560,
  cmKeyInput = 11610,
  cmChangeChipSet = 11710,
  cmChangePanorama = 11720,
  cmEncounterRate = 11740,
  cmTileSubstitution = 11750,
  cmTeleportList = 11810,
  cmTeleportPermission = 11820,
  cmEscapePoint = 11830,
  cmEscapePermission = 11840,
  cmSaveScreen = 11910,
  cmSavePermission = 11930,
  cmMenu = 11950,
  cmMenuPermission = 11960,
  cmBranch = 12010,
  cmElse = 22010,
  cmBranchEnd = 22011,
  cmLabel = 12110,
  cmJumpToLabel = 12120,
  cmLoop = 12210,
  cmLoopEnd = 22210,
  cmBreakLoop = 12220,
  cmEndEvent = 12310,
  cmEraseEvent = 12320,
  cmCallEvent = 12330,
  cmComment = 12410,
  cmCommentLine = 22410,
  cmGameOver = 12420,
  cmReturnToTitle = 12510,
  cmEnemyHp = 13110,
  cmEnemySp = 13120,
  cmEnemyCondition = 13130,
  cmEnemyAppear = 13150,
  cmBackdrop = 13210,
  cmBattleAnimation = 13260,
  cmBattleBranch = 13310,
  cmBattleElse = 23310,
  cmBattleBranchEnd = 23311,
  cmEndBattle = 13410,
};

// Character ids that commands take besides map event ids.
inline constexpr int32_t kPartyCharacter = 10001;
inline constexpr int32_t kBoatCharacter = 10002;
inline constexpr int32_t kThisEvent = 10005;

// Conditions of the conditional branch: the condition kind and its operands.
struct TCondition {
  std::vector<int32_t> Params;
  std::string Text{};
};
TCondition SwitchIs(int32_t switchId, bool on);
// Variable `id` compared (0 =, 1 >=, 2 <=, 3 >, 4 <, 5 !=) with a constant.
TCondition VariableIs(int32_t id, int32_t op, int32_t value);
TCondition GoldAtLeast(int32_t amount);
TCondition HasItem(int32_t itemId);
TCondition HeroInParty(int32_t heroId);
TCondition Facing(int32_t character, int32_t direction);
TCondition StartedByDecisionKey();

// Builds a script line by line. Bodies of branches, choices and loops are written by the
// functions given, one indent deeper; the block end lines are added. List() and Into()
// end the script with its end line.
class TScript {
 public:
  using TBody = std::function<void(TScript&)>;

  // One command at the current depth.
  TScript& Add(int32_t code, std::vector<int32_t> params = {}, std::string text = {});

  // A message of up to four lines separated by '\n' (more raise: they would not show).
  TScript& Message(const std::string& text);
  TScript& Face(const std::string& sheet, int32_t index, bool right = false, bool flipped = false);
  TScript& NoFace() { return Face("", 0); }
  // Choices with their branches: `cancel` 0 refuses cancel, 1 to 4 answer that choice, 5
  // gives cancel a branch of its own, which `branch` receives as index 4.
  TScript& Choices(const std::vector<std::string>& choices, int32_t cancel,
                   const std::function<void(TScript&, int32_t)>& branch);
  TScript& If(const TCondition& condition, const TBody& then, const TBody& otherwise = {});
  TScript& Loop(const TBody& body);
  // The battle branch (13310) with its operands, its else part and its end.
  TScript& BattleIf(std::vector<int32_t> condition, const TBody& then, const TBody& otherwise = {});

  TScript& Switch(int32_t id, bool on) { return Add(cmSwitches, {0, id, 0, on ? 0 : 1}); }
  TScript& ToggleSwitch(int32_t id) { return Add(cmSwitches, {0, id, 0, 2}); }
  // Variable `id` op (0 set, 1 add, 2 subtract, 3 multiply, 4 divide, 5 remainder) a
  // constant.
  TScript& Variable(int32_t id, int32_t op, int32_t value) {
    return Add(cmVariables, {0, id, 0, op, 0, value, 0});
  }
  // Variable `id` := a random number from `low` to `high`.
  TScript& RandomVariable(int32_t id, int32_t low, int32_t high) {
    return Add(cmVariables, {0, id, 0, 0, 3, low, high});
  }
  // Switches `first` to `last` ON or OFF.
  TScript& Switches(int32_t first, int32_t last, bool on) {
    return Add(cmSwitches, {1, first, last, on ? 0 : 1});
  }
  // Variables `first` to `last` op (as for Variable) an operand of kind `operand` (0
  // constant, 1 variable, 2 indirect, 3 random, 4 item, 5 hero, 6 character, 7 other, 8
  // enemy) with its two values.
  TScript& Variables(int32_t first, int32_t last, int32_t op, int32_t operand, int32_t a,
                     int32_t b = 0) {
    return Add(cmVariables, {1, first, last, op, operand, a, b});
  }
  // The timer `timer` (1 or 2) set to `seconds`, shown or not, and started when `start`.
  TScript& Timer(int32_t timer, int32_t seconds, bool start, bool shown = true) {
    Add(cmTimer, {0, 0, seconds, 0, 0, timer - 1});
    if (start) Add(cmTimer, {1, 0, 0, shown ? 1 : 0, 0, timer - 1});
    return *this;
  }
  TScript& Gold(int32_t amount) {
    return Add(cmGold, {amount < 0 ? 1 : 0, 0, amount < 0 ? -amount : amount});
  }
  TScript& Item(int32_t itemId, int32_t count) {
    return Add(cmItems, {count < 0 ? 1 : 0, 0, itemId, 0, count < 0 ? -count : count});
  }
  TScript& JoinParty(int32_t heroId) { return Add(cmPartyMember, {0, 0, heroId}); }
  TScript& LeaveParty(int32_t heroId) { return Add(cmPartyMember, {1, 0, heroId}); }
  TScript& Teleport(int32_t mapId, int32_t x, int32_t y, int32_t facing = 0) {
    return Add(cmTeleport, {mapId, x, y, facing});
  }
  // Variables `mapVar`, `xVar`, `yVar` receive the party's place.
  TScript& MemorizePlace(int32_t mapVar, int32_t xVar, int32_t yVar) {
    return Add(cmMemorizePlace, {mapVar, xVar, yVar});
  }
  TScript& TeleportByVariables(int32_t mapVar, int32_t xVar, int32_t yVar, int32_t facing = 0) {
    return Add(cmTeleportByVariables, {mapVar, xVar, yVar, facing});
  }
  // A forced move route of `character`: the route's command bytes, then (when `wait`) the
  // wait for every forced route.
  TScript& MoveRoute(int32_t character, const std::vector<int32_t>& route, bool wait = true,
                     int32_t frequency = 8) {
    std::vector<int32_t> params{character, frequency, 0, 1};  // once, skipping blocked steps
    params.insert(params.end(), route.begin(), route.end());
    Add(cmMoveRoute, params);
    return wait ? Add(cmWaitForRoutes) : *this;
  }
  // Tints the screen to red, green, blue and saturation (100 each: none) over `tenths`.
  TScript& TintScreen(int32_t red, int32_t green, int32_t blue, int32_t saturation,
                      int32_t tenths = 0, bool wait = false) {
    return Add(cmTintScreen, {red, green, blue, saturation, tenths, wait ? 1 : 0});
  }
  // A flash of colour and strength 0..31: `mode` 0 once over `tenths`, 1 repeating, 2 stop.
  TScript& FlashScreen(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t tenths,
                       int32_t mode = 0, bool wait = false) {
    return Add(cmFlashScreen, {red, green, blue, strength, tenths, wait ? 1 : 0, mode});
  }
  // A shake: `mode` 0 for `tenths`, 1 until stopped, 2 stop.
  TScript& ShakeScreen(int32_t power, int32_t speed, int32_t tenths, int32_t mode = 0,
                       bool wait = false) {
    return Add(cmShakeScreen, {power, speed, tenths, wait ? 1 : 0, mode});
  }
  // Weather `type` (0 none, 1 rain, 2 snow, 3 fog, 4 sandstorm) of `strength` 0 to 2.
  TScript& Weather(int32_t type, int32_t strength) { return Add(cmWeather, {type, strength}); }
  // Picture `id` from picture file `name`, centred on (x, y) of the screen, at
  // `magnification` percent and `transparency` percent, colour 0 transparent, no tint.
  TScript& ShowPicture(int32_t id, const std::string& name, int32_t x, int32_t y,
                       int32_t magnification = 100, int32_t transparency = 0) {
    return Add(cmShowPicture,
               {id, 0, x, y, 0, magnification, transparency, 1, 100, 100, 100, 100, 0, 0}, name);
  }
  // Moves picture `id` to (x, y), `magnification` and `transparency` over `tenths`.
  TScript& MovePicture(int32_t id, int32_t x, int32_t y, int32_t magnification,
                       int32_t transparency, int32_t tenths, bool wait = false) {
    return Add(cmMovePicture, {id, 0, x, y, 0, magnification, transparency, 0, 100, 100, 100, 100,
                               0, 0, tenths, wait ? 1 : 0});
  }
  TScript& ErasePicture(int32_t id) { return Add(cmErasePicture, {id}); }
  // Key input into `variable`: waits for a newly pressed key when `wait`, else reads the
  // keys held now; the groups accepted: the directions, decision, cancel and the digits.
  TScript& KeyInput(int32_t variable, bool wait, bool directions, bool decision, bool cancel,
                    bool digits) {
    return Add(cmKeyInput, {variable, wait ? 1 : 0, directions ? 1 : 0, decision ? 1 : 0,
                            cancel ? 1 : 0, digits ? 1 : 0, 0, 0, 0});
  }
  // Waits for a press of a key the last key input accepted.
  TScript& WaitForKey() { return Add(cmWait, {0, 1}); }
  TScript& SaveScreen() { return Add(cmSaveScreen); }
  TScript& PlaySound(const std::string& name, int32_t volume = 100) {
    return Add(cmPlaySound, {volume, 100, 50}, name);
  }
  TScript& PlayMusic(const std::string& name, int32_t fadeIn = 0, int32_t volume = 100) {
    return Add(cmPlayMusic, {fadeIn, volume, 100, 50}, name);
  }
  // Waits `tenths` tenths of a second.
  TScript& Wait(int32_t tenths) { return Add(cmWait, {tenths, 0}); }
  TScript& Comment(const std::string& text) { return Add(cmComment, {}, text); }
  // A battle with troop `troop` and its backdrop from the map: `escape` 0 not allowed, 1
  // allowed and ending the script, 2 with the escape branch; `defeatContinues` gives the
  // defeat branch. Branches left empty are still written when their mode asks for them.
  TScript& Battle(int32_t troop, int32_t escape, bool defeatContinues, const TBody& victory,
                  const TBody& escaped = {}, const TBody& defeat = {});
  // A shop of `kind` (0 buy and sell, 1 buy, 2 sell) with message set `terms`.
  TScript& Shop(int32_t kind, int32_t terms, const std::vector<int32_t>& goods,
                const TBody& dealt = {}, const TBody& noDeal = {});
  TScript& Inn(int32_t terms, int32_t price, const TBody& stayed = {}, const TBody& left = {});

  // The lines so far, without the end line.
  const std::vector<TKivEventScriptLine>& Lines() const { return lines_; }
  // The whole script with its end line.
  TKivEventScriptList List() const;
  // Gives the page (or common event, or battle page) this script, packed.
  void Into(TKivBaseEventPageItem& page) const;

 private:
  TScript& Nested(const TBody& body);

  int32_t indent_ = 0;
  std::vector<TKivEventScriptLine> lines_;
};

}  // namespace tessel::gamekit
