#pragma once

#include <cstdint>
#include <vector>

#include "scenes/windows/help_window.h"
#include "scenes/windows/window.h"

namespace tessel {

// A two-column list of a hero's skills with their SP costs and a help line above it; in
// the menu with the hero's status line, in battle (layout 0) with the hero's SP in a small
// box. A battle command of the skill-subset kind lists only the skills of its subset.
// Skills the hero cannot use now are listed in colour 3.
class TKivSkillWindow : public TKivWindow {
 public:
  // Column of the SP cost after the skill's name.
  static constexpr int32_t kCostX = 120;

  // Opens the help line, the SP box (battle layout 0), the status line (menu) and the list
  // for the current scene, active, cursor on the first skill. `commandId` is the battle
  // command that asked for the list; in battle a missing command raises.
  void OpenSkills(int32_t heroId, int32_t commandId);
  // The skill id under the cursor; 0 on an empty list.
  int32_t SelectedSkill() const;
  // Moves the cursor to `skillId` in the list shown; nothing when the list lacks it.
  void SelectSkill(int32_t skillId);
  // The help line shows the description of the skill under the cursor, else nothing.
  void UpdateHelp();

  // The skill's name and "-%3d" SP cost, colour 0 when usable now, else 3.
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  void Close() override;
  // The base update, then the help line follows the cursor.
  void Update() override;
  void Draw() override;

  // The hero whose skills are listed.
  int32_t HeroId = 0;
  TKivHelpWindow HelpWindow;
  // The hero's status line in the menu.
  TKivWindow StatusWindow;
  // The skills of one subset command, in the hero's order.
  std::vector<int32_t> SubsetList;
  // The list shows SubsetList instead of all the hero's skills.
  bool UseSubset = false;
  // The hero's SP and maximum SP in battle.
  TKivWindow SpWindow;

 private:
  // The skill at list position `index`; 0 outside the list.
  int32_t SkillAt(int32_t index) const;
  // Draws the hero's status line into the status window.
  void DrawStatus();
  // Fills SubsetList from the subset of battle command `commandId`.
  void BuildSubset(int32_t commandId);
};

}  // namespace tessel
