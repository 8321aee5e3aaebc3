/*
 * Gives the menu screens shared helpers: system sounds, tests for newly pressed keys, party
 * cycling, scene fades and two pieces of hero display. They work on the global game objects and
 * keep no state of their own, apart from TEquipmentRestore, which holds a reference to a hero and
 * a copy of the slots to write back. The -1 or 1 from NewlyPressedSide fits the step that
 * NeighbourPartyHero takes.
 */
#include "scenes/menu/menu_common.h"

#include "database/database.h"
#include "database/item.h"
#include "database/vocabulary.h"
#include "media/input/multi_input.h"
#include "platform/text/format.h"
#include "scenes/menu/menu_scene.h"
#include "scenes/windows/window.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr int32_t kSlotLabelX = 8;
constexpr int32_t kSlotNameX = 68;
constexpr int32_t kSlotTop = 8;
constexpr int32_t kSlotLine = 16;

}  // namespace

TEquipmentRestore::TEquipmentRestore(TKivgPlayerItem& hero)
    : TEquipmentRestore(hero, hero.Equipment) {}

// The hero is held by reference and must outlive this object; the slots are copied, so later
// changes to the source array do not alter what is put back.
TEquipmentRestore::TEquipmentRestore(TKivgPlayerItem& hero,
                                     const std::array<uint16_t, kEquipmentSlots>& slots)
    : hero_(hero), saved_(slots) {}

// saved_ is kept, so the destructor after an early call writes the same slots again and undoes
// changes made in between.
void TEquipmentRestore::Restore() {
  hero_.Equipment = saved_;
}

void PlayCursorSound() {
  GameSystem->PlaySound(GameSystem->GetCursorSound());
}
void PlayDecisionSound() {
  GameSystem->PlaySound(GameSystem->GetDecisionSound());
}
void PlayCancelSound() {
  GameSystem->PlaySound(GameSystem->GetCancelSound());
}
void PlayBuzzerSound() {
  GameSystem->PlaySound(GameSystem->GetBuzzerSound());
}

bool NewlyPressed(int32_t input) {
  return MainInput && (MainInput->Trigger & InputBit(input)) != 0;
}

int32_t NewlyPressedSide() {
  if (NewlyPressed(kInputRight)) return 1;
  if (NewlyPressed(kInputLeft)) return -1;
  return 0;
}

int32_t NeighbourPartyHero(int32_t heroId, int32_t step) {
  const int32_t count = GamePartyInfo->MemberCount;
  if (count <= 0) return heroId;
  int32_t slot = 0;
  for (int32_t i = 0; i < count; ++i)
    if (GamePartyInfo->MemberIdAt(i) == heroId) slot = i;
  // A C++ remainder takes the sign of its left side, so count is added before the second one: with
  // 4 members, slot 0 and step -1 give -1, then 3.
  const int32_t next = ((slot + step) % count + count) % count;
  return GamePartyInfo->MemberIdAt(next);
}

void FadeMenuOut() {
  if (MenuScene) MenuScene->FadeOut(kMenuFadeStep);
}

void FadeMenuIn() {
  if (MenuScene) MenuScene->FadeIn(kMenuFadeStep);
}

std::string ExperienceText(const TKivgPlayerItem& hero) {
  if (hero.GetLevel() >= hero.MaxReachableLevel()) return "-------/-------";
  return FormatText("%7d/%7d", hero.GetExp(), hero.ExpForNextLevel());
}

void DrawEquipmentSlots(TKivWindow& window, const TKivgPlayerItem& hero) {
  const TKivVocabulary& words = *DbVocabulary;
  const std::string* labels[kEquipmentSlots] = {
      &words.WeaponWord, hero.TwoWeapons ? &words.WeaponWord : &words.Slot1Word, &words.Slot2Word,
      &words.Slot3Word, &words.Slot4Word};
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
    const int32_t y = kSlotTop + kSlotLine * slot;
    window.DrawText(kSlotLabelX, y, *labels[slot], TKivWindow::kLabelColor, true);
    // Item id 0 marks an empty slot: its label is drawn, but no item is looked up.
    const int32_t itemId = hero.EquipmentAt(slot);
    if (itemId != 0)
      window.DrawText(kSlotNameX, y, DbItem->Get(itemId).Name, TKivWindow::kNormalColor, true);
  }
}

}  // namespace tessel
