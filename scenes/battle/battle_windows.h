#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "scenes/windows/window.h"

namespace tessel {

// The source unit that the battle's assertions name.
inline constexpr const char* kBattleAssertUnit = "SC_Battle";

// Battle layouts: gauges beside a narrow status box and the enemy list; a wider box with
// HP and SP; faces and gauges without a box.
inline constexpr int32_t kLayoutNarrow = 0;
inline constexpr int32_t kLayoutWide = 1;
inline constexpr int32_t kLayoutFaces = 2;
// The battle layout of the database; stored values outside 0..2 take the nearest.
int32_t BattleLayout();

// The party's status in battle: per member the name, condition, HP (and SP in the wider
// layouts) as text rows, with the active-time gauges, faces and numbers drawn straight onto
// the screen board every frame. The scene's StatusWindow has CustomCursor set: its cursor
// only stops on heroes whose gauge is full, and its Update runs the battle's gauges. A
// second instance without CustomCursor serves the choice of a hero target.
class TKivBattleStatusWindow : public TKivWindow {
 public:
  // Opens the window for the battle layout and the small window setting and draws the
  // rows; one item per party member.
  void OpenForLayout();
  // Draws every party member's row into the contents (and straight onto the window).
  void DrawRows();
  // Up and down search round the party for the next hero with a full gauge.
  void MoveCursorCustom() override;
  // The window's animation and keys, then one frame of the battle's active-time gauges.
  void Update() override;
  // The box (not in layout 2), then per member the gauges (layout 2: face, HP and SP
  // gauges and numbers, time gauge), the arrows and the arrow over the commanded hero.
  void Draw() override;
  // Party slot of the first ready hero that is alive and must act on its own (berserk,
  // confused or in auto battle); -1 when there is none.
  int32_t FirstAutomaticHero() const;
  // One frame of the enemies' gauges: the first full one (while enemies may act) queues
  // its action; the others grow.
  void AdvanceEnemyGauges();

  // A newly pressed cancel recorded in the gauge state, for the scene to act on.
  bool CancelPending = false;
  // The party slot that last flashed under the cursor; -1 none.
  int32_t LastFlashedSlot = -1;

 private:
  // The hero under an active cursor flashes when the cursor arrives and every 30 frames.
  void FlashHeroUnderCursor();
};

// The living enemies of the troop as a list to choose a target from, with a one-line box
// for the conditions of the enemy under the cursor. In the wider layouts the list lies
// below the screen: the player moves an invisible cursor and sees the target arrow.
class TKivBattleMonsterWindow : public TKivWindow {
 public:
  // Most enemies the list holds; further living enemies are not listed.
  static constexpr int32_t kMaxEnemies = 10;

  // Opens the condition box and the list for the battle layout, fills the list and
  // activates it.
  void OpenForLayout();
  // Refills the list from the troop, unless the window is active (the list never changes
  // under the cursor).
  void Rebuild();
  // Troop index of the enemy under the cursor; -1 on an empty list.
  int32_t SelectedEnemy() const;
  // The enemy under the cursor holds at least one condition.
  bool SelectedHasConditions() const;
  // The condition box with the names of the selected enemy's conditions, drawn onto the
  // screen when there is at least one.
  void DrawConditions();
  // The enemy's name.
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  // The condition box, then the list.
  void Close() override;

  // Troop indexes of the listed enemies in troop order; the first ItemCount are valid.
  std::array<int32_t, kMaxEnemies> EnemyIndexes{};
  // The one-line box for the conditions of the enemy under the cursor.
  TKivWindow ConditionWindow;

 private:
  // Lists the present enemies with HP in troop order and builds their condition lists.
  void FillList();
};

// The battle's message box at the top of the screen: one text line high, holding four
// lines of which the battle writes line 0.
class TKivBattleMessageWindow : public TKivWindow {
 public:
  static constexpr int32_t kLineCount = 4;

  // Opens the box and empties its lines.
  void OpenLines();
  // Sets line 0..3 and redraws; any other line fails an assertion.
  void SetLine(int32_t line, const std::string& text);
  // The skin, then every line.
  void Refresh() override;

  std::array<std::string, kLineCount> Lines;
};

}  // namespace tessel
