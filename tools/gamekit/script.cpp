/*
 * Builds event scripts as a flat list of lines in which nesting exists only as the indent number a
 * line carries. Add stamps the current indent, Nested raises it while a caller's function writes a
 * body into the same builder, and the block methods surround such bodies with their branch and end
 * lines. Bodies run at once and in order, so a block is complete when its call returns. List
 * copies the lines and closes the copy, which Into gives to a page.
 */
#include "tools/gamekit/script.h"

#include <sstream>

#include "platform/exception.h"

namespace tessel::gamekit {

namespace {

constexpr int kMessageLines = 4;
constexpr int kMaxChoices = 4;
// Answers are numbered from 0, so four of them use 0 to 3 and 4 stays free for cancel.
constexpr int32_t kCancelBranch = 4;
constexpr int32_t kCancelHasBranch = 5;

}  // namespace

TCondition SwitchIs(int32_t switchId, bool on) {
  // The state operand is inverted: 0 tests for ON, 1 for OFF.
  return {{0, switchId, on ? 0 : 1}};
}
TCondition VariableIs(int32_t id, int32_t op, int32_t value) {
  // The value goes before the operator, unlike the parameters: VariableIs(7, 1, 20) gives {1, 7,
  // 0, 20, 1}.
  return {{1, id, 0, value, op}};
}
TCondition GoldAtLeast(int32_t amount) {
  return {{3, amount, 0}};
}
TCondition HasItem(int32_t itemId) {
  return {{4, itemId, 0}};
}
TCondition HeroInParty(int32_t heroId) {
  return {{5, heroId, 0}};
}
TCondition Facing(int32_t character, int32_t direction) {
  return {{6, character, direction}};
}
TCondition StartedByDecisionKey() {
  return {{8}};
}

TScript& TScript::Add(int32_t code, std::vector<int32_t> params, std::string text) {
  lines_.push_back({code, indent_, std::move(text), std::move(params)});
  return *this;
}

TScript& TScript::Nested(const TBody& body) {
  ++indent_;
  // An empty function is valid and leaves the block without lines.
  if (body) body(*this);
  --indent_;
  return *this;
}

TScript& TScript::Message(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  // A trailing '\n' adds no line: "A\n" fills one line, while "A\n\nB" fills three with a blank
  // one between.
  while (std::getline(lines, line)) {
    if (++count > kMessageLines)
      throw Exception("gamekit: a message box holds four lines: " + text);
    Add(count == 1 ? cmMessage : cmMessageLine, {}, line);
  }
  // Empty text never enters the loop, but still has to write one blank message.
  if (count == 0) Add(cmMessage, {}, "");
  return *this;
}

TScript& TScript::Face(const std::string& sheet, int32_t index, bool right, bool flipped) {
  return Add(cmFace, {index, right ? 1 : 0, flipped ? 1 : 0}, sheet);
}

TScript& TScript::Choices(const std::vector<std::string>& choices, int32_t cancel,
                          const std::function<void(TScript&, int32_t)>& branch) {
  if (choices.empty() || choices.size() > kMaxChoices)
    throw Exception("gamekit: choices take one to four answers");
  Add(cmChoices, {cancel});
  for (int32_t i = 0; i < static_cast<int32_t>(choices.size()); ++i) {
    Add(cmChoiceBranch, {i}, choices[i]);
    Nested([&](TScript& s) { branch(s, i); });
  }
  // With 5 the function runs once more: for two answers it receives 0, 1 and then 4.
  if (cancel == kCancelHasBranch) {
    Add(cmChoiceBranch, {kCancelBranch});
    Nested([&](TScript& s) { branch(s, kCancelBranch); });
  }
  return Add(cmChoicesEnd);
}

TScript& TScript::If(const TCondition& condition, const TBody& then, const TBody& otherwise) {
  Add(cmBranch, condition.Params, condition.Text);
  Nested(then);
  if (otherwise) {
    Add(cmElse);
    Nested(otherwise);
  }
  return Add(cmBranchEnd);
}

TScript& TScript::BattleIf(std::vector<int32_t> condition, const TBody& then,
                           const TBody& otherwise) {
  Add(cmBattleBranch, std::move(condition));
  Nested(then);
  if (otherwise) {
    Add(cmBattleElse);
    Nested(otherwise);
  }
  return Add(cmBattleBranchEnd);
}

TScript& TScript::Loop(const TBody& body) {
  Add(cmLoop);
  Nested(body);
  return Add(cmLoopEnd);
}

TScript& TScript::Battle(int32_t troop, int32_t escape, bool defeatContinues, const TBody& victory,
                         const TBody& escaped, const TBody& defeat) {
  // Troop by constant, the map's backdrop, no first strike, formation 0, layout mode 1
  // and terrain 1 (unused with the map's backdrop).
  Add(cmBattle, {0, troop, 0, escape, defeatContinues ? 1 : 0, 0, 0, 1, 1});
  Add(cmVictoryBranch);
  Nested(victory);
  // With escape 0 or 1 the escaped body is never called, so nothing it would add reaches the
  // script.
  if (escape == 2) {
    Add(cmEscapeBranch);
    Nested(escaped);
  }
  if (defeatContinues) {
    Add(cmDefeatBranch);
    Nested(defeat);
  }
  return Add(cmBattleBranchesEnd);
}

TScript& TScript::Shop(int32_t kind, int32_t terms, const std::vector<int32_t>& goods,
                       const TBody& dealt, const TBody& noDeal) {
  std::vector<int32_t> params{kind, terms, 0, 0};  // the goods start at the fifth operand
  params.insert(params.end(), goods.begin(), goods.end());
  Add(cmShop, params);
  Add(cmShopDealBranch);
  Nested(dealt);
  Add(cmShopNoDealBranch);
  Nested(noDeal);
  return Add(cmShopEnd);
}

TScript& TScript::Inn(int32_t terms, int32_t price, const TBody& stayed, const TBody& left) {
  Add(cmInn, {terms, price});
  Add(cmInnStayBranch);
  Nested(stayed);
  Add(cmInnLeaveBranch);
  Nested(left);
  return Add(cmInnEnd);
}

TKivEventScriptList TScript::List() const {
  TKivEventScriptList list;
  list.Lines = lines_;
  // Only the copy gets the end line, so the builder can take more lines and List can be called
  // again.
  list.Add({cmEnd, 0, {}, {}});
  return list;
}

void TScript::Into(TKivBaseEventPageItem& page) const {
  page.Script = List();
  page.PackScript();
}

}  // namespace tessel::gamekit
