#pragma once

#include <cstdint>
#include <string>

#include "scenes/menu/end_window.h"
#include "scenes/menu/equip_window.h"
#include "scenes/menu/menu_status_window.h"
#include "scenes/menu/sort_window.h"
#include "scenes/menu/status_view_window.h"
#include "scenes/menu/teleport_window.h"
#include "scenes/scene.h"
#include "scenes/windows/gold_window.h"
#include "scenes/windows/item_window.h"
#include "scenes/windows/skill_window.h"
#include "scenes/windows/window.h"

namespace tessel {

class TKivgPlayerItem;
class TKivItemItem;
class TKivSkillItem;

// What the main menu shows: its numbered screens.
enum TKivMenuState : uint8_t {
  msMainCommands = 0,
  msItemList = 1,
  msItemTarget = 2,
  msSkillList = 3,
  msSkillTarget = 4,
  msTeleportList = 5,
  msEquipment = 6,
  msQuitQuestion = 7,
  msStatusView = 8,
  msPartyOrder = 9,
};

// The main menu, scene code 1: the database's commands and a quit row, the gold and the
// party; each command leads into a screen of its own and back. Using items and skills
// here (healing, curing, skill books, seeds, map skills and switch items) follows the
// battle rules of the heroes. The frame loop calls Update once a frame and Draw to show
// it; the first Update of a visit sets the menu up.
class TKivMenuScene : public TKivScene {
 public:
  // Creates every window. Becomes MenuScene when there is none.
  TKivMenuScene();
  ~TKivMenuScene() override;
  TKivMenuScene(const TKivMenuScene&) = delete;
  TKivMenuScene& operator=(const TKivMenuScene&) = delete;

  // The scene base's reset; the next Update starts a new visit; every window closed.
  void Reset() override;
  // One frame: the set-up of a visit, then the screen of MenuState.
  void Update();
  // The background colour of the system graphic, then the windows of the screen shown.
  void Draw() override;
  // The set-up of this visit has run.
  bool Started() const { return MenuStarted != 0; }

  // Leave for the field: fade out by 20 (Quick: by 4, where the field is entered
  // elsewhere or the game resets), clear the screen, Reset, scene code 0.
  void ReturnToField();
  void ReturnToFieldQuick();
  // The whole screen board in the system graphic's background colour, presented.
  void FillBackground();
  // Back to the main commands with the party redrawn.
  void BackToMainMenu();

  // --- Using items and skills (the target is the member under the target list's cursor)
  void UseItemOnTarget();
  // A medicine on `hero`: true when it healed, restored SP or cured something.
  bool ApplyRecoveryItem(TKivgPlayerItem& hero);
  // A map skill (UsedSkillId): teleport, escape, switch, or the skill target.
  void UseMapSkill();
  // The skill's sound, then the item used up or the SP paid.
  void PayForMapSkill();
  void UseSkillOnTarget();
  // UsedSkillId by `user` on `target`: true when it did something.
  bool ApplySkillToHero(TKivgPlayerItem& user, TKivgPlayerItem& target);
  // The target list's two boxes for the item or the skill in use.
  void DrawItemTargetBoxes();
  void DrawSkillTargetBoxes();
  // The command labels, grey where the command cannot be chosen now.
  void DrawMainCommands();
  // The label of command `code` (TKivMenuCommand); nullptr for a code of no command.
  static const std::string* CommandLabel(int32_t code);
  // Colour 0 for a command that may be chosen now, else 3.
  static int32_t CommandColor(int32_t code);

  uint8_t MenuState = msMainCommands;
  uint8_t MenuStarted = 0;
  TKivWindow MenuCommandWindow;
  TKivGoldWindow GoldWindow;
  TKivMenuStatusWindow1 PartyWindow;
  TKivMenuStatusWindow2 MenuTargetWindow;
  TKivItemWindow ItemWindow;
  TKivSkillWindow SkillWindow;
  TKivTeleportWindow TeleportWindow;
  TKivEquipWindow EquipWindow;
  TKivEndWindow EndWindow;
  int32_t ItemListTopRow = 0;
  int32_t ItemListIndex = 0;
  int32_t SkillListTopRow = 0;
  int32_t SkillListIndex = 0;
  // The item in use; 0 while a skill is used from the skill list.
  int32_t UsedItemId = 0;
  // The skill in use: the chosen one, or the skill of the item in use.
  int32_t UsedSkillId = 0;
  TKivStatusViewWindow StatusViewWindow;
  TKivSortWindow SortWindow;

 private:
  void Start();
  // One handler per screen.
  void UpdateMainCommands();
  void UpdateHeroChoice();
  void UpdateItemList();
  void UpdateItemTarget();
  void UpdateSkillList();
  void UpdateSkillTarget();
  void UpdateTeleportList();
  void UpdateEquipment();
  void UpdateQuitQuestion();
  void UpdateStatusView();
  void UpdatePartyOrder();

  // The decision on a command row of the main list.
  void ChooseCommand(int32_t code);
  void ChangeRow(TKivgPlayerItem& hero);
  // The screens' openings: fade out, background, set-up, fade in.
  template <class F>
  void OpenScreen(uint8_t state, F setUp);
  void OpenItemTarget();
  void OpenSkillTarget();
  void OpenTeleportList();
  void BackToItemList();
  void BackToSkillList();
  // One cursor over the whole party, or fixed on the party window's row.
  void SetTargetCursor(uint8_t scope);
  // A map skill's travel: the quick return, then the destination and the field's fade in.
  void TravelTo(int32_t listPosition);
  void Leave(double step);

  // Rows of the commands of the database (the quit row follows them).
  int32_t CommandCount() const;
  // The hero under the party window's cursor.
  TKivgPlayerItem& ChosenHero() const;
  // The user of an item that casts a skill: the highest level member who may use it and
  // can act (the first on equal levels); nullptr for none.
  TKivgPlayerItem* ItemUser() const;
  // The hero who uses UsedSkillId: ItemUser for an item, else the chosen hero.
  TKivgPlayerItem* SkillUser() const;
  // An item casts a skill: special items and equipment usable as a skill.
  static bool CastsSkill(const TKivItemItem& item);
};

// The scene, created by the main form.
extern TKivMenuScene* MenuScene;

}  // namespace tessel
