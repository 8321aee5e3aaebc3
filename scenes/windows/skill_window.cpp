/*
 * Lists a hero's skills in the menu or in battle, with a help line and, depending on scene and
 * layout, a status line or an SP box. OpenSkills is the entry: it stores the hero, opens the
 * companion windows and decides whether the list is the hero's whole skill list or a filtered
 * SubsetList. SkillAt hides that choice from the drawing and the help line. The companions are
 * separate windows, so Close and Draw have to pass the call on to them.
 */
#include "scenes/windows/skill_window.h"

#include <algorithm>

#include "database/battle_settings.h"
#include "database/database.h"
#include "database/skill.h"
#include "database/vocabulary.h"
#include "platform/text/format.h"
#include "scenes/windows/item_window.h"
#include "state/battle/hero.h"
#include "state/system.h"

namespace tessel {
namespace {

// The menu's status line and list below the help line.
constexpr TRect kStatusRect{0, 32, 320, 64};
constexpr TRect kMenuListRect{0, 64, 320, 240};

// The SP box of battle layout 0, right of the list, and where its text starts.
constexpr int32_t kBattleLayoutPlain = 0;
constexpr TRect kSpRect{260, 136, 320, 168};
constexpr TRect kSmallSpRect{260, 154, 320, 174};
constexpr TPoint kSpText{8, 8};
// The small box is 20 pixels high instead of 32, so its text starts nearer the top.
constexpr TPoint kSmallSpText{8, 2};

// The battle command kind that lists the skills of one subset; the skill types of the
// subsets start here, one per subset command in catalog order.
constexpr int32_t kSubsetCommandType = 2;
// The first subset command lists skills of type 4, the second type 5, and so on.
constexpr int32_t kFirstSubsetSkillType = 4;

// Columns of the menu's status line, all on one row.
constexpr int32_t kStatusY = 8;
constexpr int32_t kNameX = 8;
constexpr int32_t kLevelLabelX = 88;
constexpr int32_t kLevelX = 100;
constexpr int32_t kConditionX = 132;
constexpr int32_t kHpLabelX = 186;
constexpr int32_t kHpX = 198;
constexpr int32_t kMaxHpX = 222;
constexpr int32_t kSpLabelX = 258;
constexpr int32_t kSpX = 270;
constexpr int32_t kMaxSpX = 288;

}  // namespace

void TKivSkillWindow::OpenSkills(int32_t heroId, int32_t commandId) {
  // Set first, as DrawStatus, BuildSubset and SkillAt all look the hero up by it.
  HeroId = heroId;
  SubsetList.clear();
  // Reset along with the list because the window can be opened again; otherwise a menu list could
  // still read an earlier battle's subset.
  UseSubset = false;
  Columns = 2;
  HelpWindow.Open(TKivHelpWindow::kTopRect, false);
  const TKivgPlayerItem& hero = GameHeroes->Get(HeroId);

  // Depends on the layout alone, so the box is opened in the menu too; Draw is what keeps it to
  // battle.
  if (DbBattle->BattleLayout == kBattleLayoutPlain) {
    const bool small = DbBattle->SmallWindows != 0;
    SpWindow.Open(small ? kSmallSpRect : kSpRect, false);
    const TPoint at = small ? kSmallSpText : kSpText;
    SpWindow.DrawText(at.X, at.Y, FormatText("%3d/%3d", hero.Sp, hero.GetMaxSp()), kNormalColor,
                      true);
  }

  if (GameSystem->SceneCode == scnMenu) {
    StatusWindow.Open(kStatusRect, false);
    Open(kMenuListRect, false);
    DrawStatus();
    ItemCount = hero.SkillCount();
  } else {
    Open(TKivItemWindow::BattleListRect(), false);
    ItemCount = hero.SkillCount();
    // The command is looked up only outside the menu, so commandId has no effect there.
    if (DbBattle->Commands.Get(commandId).CommandType == kSubsetCommandType) {
      UseSubset = true;
      BuildSubset(commandId);
      // Replaces the full count, and has to follow BuildSubset, which fills the list.
      ItemCount = static_cast<int32_t>(SubsetList.size());
    }
  }
  SetActive(true);
  Refresh();
  UpdateHelp();
}

// Fills SubsetList, which OpenSkills has just cleared, in the hero's own skill order.
void TKivSkillWindow::BuildSubset(int32_t commandId) {
  // The subset's place among the subset commands, in catalog order, picks its skill type.
  int32_t place = -1, seen = 0;
  for (const auto& item : DbBattle->Commands.Items) {
    const auto& command = static_cast<const TKivBattleCMDItem&>(*item);
    if (command.CommandType != kSubsetCommandType) continue;
    if (command.Id == commandId) {
      place = seen;
      break;
    }
    // Counts subset commands only: with subset commands of ids 3 and 7 in that order, id 7 gets
    // place 1 and lists type 5, whatever other commands stand between them.
    ++seen;
  }
  // A command not found in the catalog leaves the list empty.
  if (place < 0) return;
  const TKivgPlayerItem& hero = GameHeroes->Get(HeroId);
  for (int32_t i = 0; i < hero.SkillCount(); ++i) {
    const int32_t skillId = hero.SkillAt(i);
    if (DbSkill->Get(skillId).Type == place + kFirstSubsetSkillType) SubsetList.push_back(skillId);
  }
}

void TKivSkillWindow::DrawStatus() {
  const TKivgPlayerItem& hero = GameHeroes->Get(HeroId);
  auto text = [this](int32_t x, const std::string& s, int32_t color) {
    StatusWindow.DrawText(x, kStatusY, s, color, true);
  };
  text(kNameX, hero.GetName(), kNormalColor);
  text(kLevelLabelX, DbVocabulary->LevelShort, kLabelColor);
  text(kLevelX, FormatText("%2d", hero.GetLevel()), kNormalColor);
  text(kConditionX, hero.ConditionName(), hero.ConditionColor());
  text(kHpLabelX, DbVocabulary->HpShort, kLabelColor);
  text(kHpX, FormatText("%4d", hero.Hp), hero.HpColor());
  text(kMaxHpX, FormatText("/%4d", hero.GetMaxHp()), kNormalColor);
  text(kSpLabelX, DbVocabulary->SpShort, kLabelColor);
  text(kSpX, FormatText("%3d", hero.Sp), hero.SpColor());
  text(kMaxSpX, FormatText("/%3d", hero.GetMaxSp()), kNormalColor);
}

int32_t TKivSkillWindow::SkillAt(int32_t index) const {
  // The subset is range-checked here and gives 0 outside it, which DrawItem and UpdateHelp take as
  // no skill.
  if (UseSubset)
    return index >= 0 && index < static_cast<int32_t>(SubsetList.size()) ? SubsetList[index] : 0;
  return GameHeroes->Get(HeroId).SkillAt(index);
}

int32_t TKivSkillWindow::SelectedSkill() const {
  return SkillAt(Index);
}

// Moves the cursor to the given skill; if the list does not hold it, the cursor stays where it
// was.
void TKivSkillWindow::SelectSkill(int32_t skillId) {
  if (UseSubset) {
    const auto found = std::find(SubsetList.begin(), SubsetList.end(), skillId);
    if (found != SubsetList.end()) SetIndex(static_cast<int32_t>(found - SubsetList.begin()));
    return;
  }
  const TKivgPlayerItem& hero = GameHeroes->Get(HeroId);
  for (int32_t i = 0; i < hero.SkillCount(); ++i)
    if (hero.SkillAt(i) == skillId) return SetIndex(i);
}

void TKivSkillWindow::UpdateHelp() {
  // Guards against an empty list or a cursor beyond its end; the help line is then set to an empty
  // text.
  const int32_t skillId = Index < ItemCount ? SelectedSkill() : 0;
  HelpWindow.SetText(skillId > 0 ? DbSkill->Get(skillId).Description : std::string());
}

void TKivSkillWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  const int32_t skillId = SkillAt(index);
  if (skillId == 0) return;
  const TKivgPlayerItem& hero = GameHeroes->Get(HeroId);
  const TKivSkillItem& skill = DbSkill->Get(skillId);
  const int32_t color = hero.CanUseSkill(skillId) ? kNormalColor : kDisabledColor;
  DrawText(x, y, skill.Name, color, false);
  // The cost is asked of the hero rather than read from the skill, so it is the figure for this
  // hero.
  DrawText(x + kCostX, y, FormatText("-%3d", hero.SkillSpCost(skill)), color, false);
}

void TKivSkillWindow::Close() {
  HelpWindow.Close();
  StatusWindow.Close();
  SpWindow.Close();
  TKivWindow::Close();
}

void TKivSkillWindow::Update() {
  TKivWindow::Update();
  // Follows the base update, so the help matches a cursor moved in the same call, and is skipped
  // once the window is closed.
  if (IsOpen()) UpdateHelp();
}

void TKivSkillWindow::Draw() {
  TKivWindow::Draw();
  HelpWindow.Draw();
  StatusWindow.Draw();
  if (GameSystem->SceneCode == scnBattle && DbBattle->BattleLayout == kBattleLayoutPlain)
    SpWindow.Draw();
}

}  // namespace tessel
