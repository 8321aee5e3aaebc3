/*
 * Lets the player rebuild the party order by picking members one at a time. Each pick moves a hero
 * id from Remaining to NewOrder and notes its slot in PickedFrom, which is what lets cancel undo
 * it. The party itself stays untouched until the full order is confirmed, so names can be looked
 * up by their old slots the whole time. Done tells the caller that the screen is over.
 */
#include "scenes/menu/sort_window.h"

#include <algorithm>

#include "media/input/multi_input.h"
#include "scenes/menu/menu_common.h"
#include "state/battle/hero.h"
#include "state/map/party.h"
#include "state/party_info.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr TRect kListRect{68, 48, 156, 128};
constexpr TRect kNewOrderRect{164, 48, 252, 128};
constexpr TRect kConfirmRect{120, 144, 200, 192};
constexpr int32_t kTextX = 8;
constexpr int32_t kTextTop = 8;
constexpr int32_t kLine = 16;
constexpr int32_t kConfirmRow = 0;

// Caps the count at the length of the three arrays, which are indexed by slot and by pick.
int32_t PartySize() {
  return std::min(GamePartyInfo->MemberCount, TKivSortWindow::kMaxMembers);
}

}  // namespace

void TKivSortWindow::OpenOrder() {
  Done = 0;
  NewOrderBox.Open(kNewOrderRect, false);
  Open(kListRect, false);
  Restart();
}

void TKivSortWindow::Restart() {
  PickedCount = 0;
  Remaining.fill(0);
  NewOrder.fill(0);
  PickedFrom.fill(0);
  for (int32_t slot = 0; slot < PartySize(); ++slot)
    Remaining[slot] = GamePartyInfo->MemberIdAt(slot);
  ItemCount = PartySize();
  SetIndex(0);
  SetActive(true);
}

void TKivSortWindow::Close() {
  NewOrderBox.Close();
  ConfirmBox.Close();
  TKivWindow::Close();
}

void TKivSortWindow::Update() {
  TKivWindow::Update();
  // Checked before the picking keys, so the press that places the last member cannot also answer
  // the box it has just opened.
  if (ConfirmBox.Active) {
    ConfirmBox.Update();
    if (NewlyPressed(kInputDecision) && ConfirmBox.Index == kConfirmRow)
      Confirm();
    else if (NewlyPressed(kInputDecision) || NewlyPressed(kInputCancel))
      Redo();
    return;
  }
  if (!Active) return;
  if (NewlyPressed(kInputDecision))
    Pick();
  else if (NewlyPressed(kInputCancel))
    TakeBack();
  // Also after the last pick, so that the new order stands while it is confirmed.
  DrawNames();
}

void TKivSortWindow::Pick() {
  // An id of 0 marks a member already placed, so nobody can be picked twice.
  if (Index < 0 || Index >= PartySize() || Remaining[Index] == 0) {
    PlayBuzzerSound();
    return;
  }
  PlayDecisionSound();
  // DrawNames only adds text. Without the refresh the picked name would remain in the left list.
  Refresh();
  NewOrderBox.Refresh();
  // With ids 3, 5, 7, picking the third row stores NewOrder[0] = 7 and PickedFrom[0] = 2 and
  // leaves Remaining at 3, 5, 0.
  NewOrder[PickedCount] = Remaining[Index];
  PickedFrom[PickedCount] = Index;
  Remaining[Index] = 0;
  ++PickedCount;
  if (PickedCount < PartySize()) return;
  SetCursorVisible(false);
  ConfirmBox.Open(kConfirmRect, false);
  ConfirmBox.DrawText(kTextX, kTextTop, "Confirm", kNormalColor, true);
  ConfirmBox.DrawText(kTextX, kTextTop + kLine, "Redo", kNormalColor, true);
  ConfirmBox.SetActive(true);
}

void TKivSortWindow::TakeBack() {
  if (PickedCount == 0) {
    PlayCancelSound();
    Done = 1;
    return;
  }
  PlayCancelSound();
  Refresh();
  NewOrderBox.Refresh();
  // The count drops first because it points at the next free place; the last pick lies one below
  // it.
  --PickedCount;
  Remaining[PickedFrom[PickedCount]] = NewOrder[PickedCount];
  NewOrder[PickedCount] = 0;
}

void TKivSortWindow::Confirm() {
  PlayDecisionSound();
  const int32_t count = PickedCount;
  // Empties the party from the back, then adds the ids again in the picked order. NewOrder holds
  // ids and not slots, so it stays valid while the party is empty.
  while (GamePartyInfo->MemberCount > 0)
    GamePartyInfo->RemoveMember(GamePartyInfo->MemberIdAt(GamePartyInfo->MemberCount - 1));
  for (int32_t k = 0; k < count; ++k) GamePartyInfo->AddMember(NewOrder[k]);
  if (GameParty) GameParty->RefreshGraphic();
  ConfirmBox.SetActive(false);
  Done = 1;
}

void TKivSortWindow::Redo() {
  PlayCancelSound();
  Refresh();
  NewOrderBox.Refresh();
  ConfirmBox.Close();
  Restart();
}

void TKivSortWindow::DrawNames() {
  // A picked member leaves a gap instead of moving the others up, so the cursor row remains the
  // party slot.
  for (int32_t slot = 0; slot < PartySize(); ++slot)
    if (Remaining[slot] > 0)
      DrawText(kTextX, kTextTop + kLine * slot, GamePartyInfo->MemberAt(slot)->GetName(),
               kNormalColor, true);
  for (int32_t k = 0; k < PickedCount; ++k)
    NewOrderBox.DrawText(kTextX, kTextTop + kLine * k,
                         GamePartyInfo->MemberAt(PickedFrom[k])->GetName(), kNormalColor, true);
}

void TKivSortWindow::Draw() {
  TKivWindow::Draw();
  NewOrderBox.Draw();
  ConfirmBox.Draw();
}

}  // namespace tessel
