/*
 * Shows one hero's full status in a main window on the left and three boxes on the right. The main
 * window owns the boxes and the hero id; each box reads the id through its owner pointer, so it
 * must be set before they open. The boxes write their texts once on opening, while the main window
 * writes its own on each Draw. Switching to a neighbour runs the whole opening again for the new
 * id, hidden behind a fade.
 */
#include "scenes/menu/status_view_window.h"

#include "database/database.h"
#include "database/hero.h"
#include "database/vocabulary.h"
#include "platform/text/format.h"
#include "scenes/menu/menu_common.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr TRect kHpRect{124, 0, 320, 64};
constexpr TRect kAbilityRect{124, 64, 320, 144};
// The three boxes stack without a gap: 0 to 64, 64 to 144 and 144 to 240, all starting where the
// left window ends at 124.
constexpr TRect kEquipRect{124, 144, 320, 240};
constexpr TRect kViewRect{0, 0, 124, 208};

constexpr int32_t kLabelX = 8;
constexpr int32_t kValueX = 74;
// The maximum starts 24 pixels after the current value, the room of its four digits.
constexpr int32_t kMaximumX = 98;
constexpr int32_t kExperienceX = 56;
constexpr int32_t kEntryX = 44;
constexpr int32_t kRowX = 92;
constexpr int32_t kFaceInset = 8;

// Goes by hero id and not by party slot, so the texts do not depend on where the hero stands in
// the party.
const TKivgPlayerItem& HeroOf(const TKivStatusViewWindow* owner) {
  return GameHeroes->Get(owner->HeroId);
}

}  // namespace

void TKivStatusViewHpWindow::OpenFor(TKivStatusViewWindow* owner) {
  Owner = owner;
  Open(kHpRect, false);
  const TKivgPlayerItem& hero = HeroOf(Owner);
  const TKivVocabulary& words = *DbVocabulary;
  DrawText(kLabelX, 8, words.HpWord, kLabelColor, true);
  DrawText(kLabelX, 24, words.SpWord, kLabelColor, true);
  DrawText(kLabelX, 40, words.ExpWord, kLabelColor, true);
  DrawText(kValueX, 8, FormatText("%4d", hero.Hp), hero.HpColor(), true);
  DrawText(kValueX, 24, FormatText("%4d", hero.Sp), hero.SpColor(), true);
  DrawText(kMaximumX, 8, FormatText("/%7d", hero.GetMaxHp()), kNormalColor, true);
  DrawText(kMaximumX, 24, FormatText("/%7d", hero.GetMaxSp()), kNormalColor, true);
  DrawText(kExperienceX, 40, ExperienceText(hero), kNormalColor, true);
}

void TKivStatusViewAbirityWindow::OpenFor(TKivStatusViewWindow* owner) {
  Owner = owner;
  Open(kAbilityRect, false);
  const TKivgPlayerItem& hero = HeroOf(Owner);
  const TKivVocabulary& words = *DbVocabulary;
  // The labels are references into the vocabulary, which outlives this local table, so no strings
  // are copied.
  const struct {
    const std::string& label;
    int32_t value;
  } lines[] = {{words.AttackWord, hero.GetAttack()},
               {words.DefenseWord, hero.GetDefence()},
               {words.SpiritWord, hero.GetSpirit()},
               {words.AgilityWord, hero.GetAgility()}};
  int32_t y = 8;
  for (const auto& line : lines) {
    DrawText(kLabelX, y, line.label, kLabelColor, true);
    DrawText(kValueX, y, FormatText("%4d", line.value), kNormalColor, true);
    y += kRowHeight;
  }
}

void TKivStatusViewEquipWindow::OpenFor(TKivStatusViewWindow* owner) {
  Owner = owner;
  Open(kEquipRect, false);
  // The slots are drawn by a helper that takes the window and the hero, so this box adds only its
  // own place on the screen.
  DrawEquipmentSlots(*this, HeroOf(Owner));
}

void TKivStatusViewWindow::ShowHero(int32_t heroId) {
  // Has to come first: the boxes opened below find their hero through this field.
  HeroId = heroId;
  HpBox.OpenFor(this);
  AbilityBox.OpenFor(this);
  EquipBox.OpenFor(this);
  OpenAndRefresh(kViewRect.Left, kViewRect.Top, kViewRect.Width(), kViewRect.Height(), false);
}

// Closes the boxes along with the window, since each is a separate window.
void TKivStatusViewWindow::Close() {
  HpBox.Close();
  AbilityBox.Close();
  EquipBox.Close();
  TKivWindow::Close();
}

void TKivStatusViewWindow::Update() {
  TKivWindow::Update();
  const int32_t side = NewlyPressedSide();
  // Side 0 means that neither direction was newly pressed; with fewer than two members there is
  // nobody to switch to.
  if (side == 0 || GamePartyInfo->MemberCount < 2) return;
  PlayCursorSound();
  // The windows are opened again between the two fades, so the player does not see them change one
  // by one.
  FadeMenuOut();
  ShowHero(NeighbourPartyHero(HeroId, side));
  FadeMenuIn();
}

void TKivStatusViewWindow::Draw() {
  TKivWindow::Draw();
  HpBox.Draw();
  AbilityBox.Draw();
  EquipBox.Draw();
  // The texts below need a created window; after Close nothing more is written and no face is
  // drawn.
  if (!IsCreated()) return;
  const TKivgPlayerItem& hero = GameHeroes->Get(HeroId);
  const TKivVocabulary& words = *DbVocabulary;
  DrawText(kRowX, 8, hero.Row != kFrontRow ? "Back" : "Frnt", kNormalColor, true);
  DrawText(kLabelX, 56, "Name", kLabelColor, true);
  DrawText(kEntryX, 72, hero.GetName(), kNormalColor, true);
  DrawText(kLabelX, 88, "Class", kLabelColor, true);
  // A class id of 0 means no class. The entry then stays blank and the class table is not asked.
  if (hero.GetClassId() > 0)
    DrawText(kEntryX, 104, DbJob->Get(hero.GetClassId()).Name, kNormalColor, true);
  DrawText(kLabelX, 120, "Title", kLabelColor, true);
  DrawText(kEntryX, 136, hero.GetTitle(), kNormalColor, true);
  DrawText(kLabelX, 152, "Condition", kLabelColor, true);
  DrawText(kEntryX, 168, hero.ConditionName(), hero.ConditionColor(), true);
  DrawText(kLabelX, 184, words.LevelWord, kLabelColor, true);
  DrawText(kValueX, 184, FormatText("%2d", hero.GetLevel()), kNormalColor, true);
  // DrawFace takes a party slot, so the hero's slot is searched by id; a hero outside the party
  // gets no face.
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
    if (GamePartyInfo->MemberIdAt(slot) == HeroId)
      GamePartyInfo->DrawFace(slot, X + kFaceInset, Y + kFaceInset);
}

}  // namespace tessel
