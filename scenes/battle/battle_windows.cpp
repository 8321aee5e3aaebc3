#include "scenes/battle/battle_windows.h"

#include "platform/exception.h"

namespace tessel {
namespace {

// The line of the battle's assertion on a message line outside 0..3.
constexpr int32_t kBadLineAssertLine = 1388;

}  // namespace

void TKivBattleStatusWindow::OpenForLayout() {}

void TKivBattleStatusWindow::DrawRows() {}

void TKivBattleStatusWindow::MoveCursorCustom() {}

void TKivBattleStatusWindow::Update() {
  TKivWindow::Update();
}

void TKivBattleStatusWindow::Draw() {
  TKivWindow::Draw();
}

int32_t TKivBattleStatusWindow::FirstAutomaticHero() const {
  return -1;
}

void TKivBattleStatusWindow::AdvanceEnemyGauges() {}

void TKivBattleMonsterWindow::OpenForLayout() {}

void TKivBattleMonsterWindow::Rebuild() {}

void TKivBattleMonsterWindow::FillList() {}

int32_t TKivBattleMonsterWindow::SelectedEnemy() const {
  return Index >= 0 && Index < ItemCount && Index < kMaxEnemies ? EnemyIndexes[Index] : -1;
}

bool TKivBattleMonsterWindow::SelectedHasConditions() const {
  return false;
}

void TKivBattleMonsterWindow::DrawConditions() {}

void TKivBattleMonsterWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  (void)x;
  (void)y;
  (void)index;
}

void TKivBattleMonsterWindow::Close() {
  ConditionWindow.Close();
  TKivWindow::Close();
}

void TKivBattleMessageWindow::OpenLines() {
  Open(0, 0, 320, 32, false);
  Lines.fill(std::string());
  Refresh();
}

void TKivBattleMessageWindow::SetLine(int32_t line, const std::string& text) {
  Assert(line >= 0 && line < kLineCount, kBattleAssertUnit, kBadLineAssertLine);
  Lines[line] = text;
  Refresh();
}

void TKivBattleMessageWindow::Refresh() {
  TKivWindow::Refresh();
}

}  // namespace tessel
