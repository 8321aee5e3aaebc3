/*
 * Draws the party in two ways: as the status list beside the main menu and as the list on which an
 * item or skill is used. Both take the members in party order from GamePartyInfo and share the row
 * geometry, so slot, cursor row and face line up. Texts are written into the window when it is
 * opened or refreshed and stay as they were until then. Faces go onto the screen anew with each
 * Draw, after the window, so that they lie on top of it.
 */
#include "scenes/menu/menu_status_window.h"

#include "database/database.h"
#include "database/vocabulary.h"
#include "platform/text/format.h"
#include "scenes/menu/menu_common.h"
#include "state/battle/hero.h"
#include "state/party_info.h"

namespace tessel {
namespace {

constexpr TRect kPartyRect{88, 0, 320, 240};
constexpr TRect kTargetRect{136, 0, 320, 240};
constexpr TRect kNameBoxRect{0, 0, 136, 32};
constexpr TRect kInfoBoxRect{0, 32, 136, 64};

// Faces: front row 4 (party window) or 8 (target list) pixels in; the back row 8 more.
constexpr int32_t kFrontFaceX = 4;
// A back-row face ends at 4 + 8 + 48 = 60, still left of the text at 64.
constexpr int32_t kBackFaceShift = 8;
constexpr int32_t kTargetFaceX = 8;

// The party window's cursor covers the text beside a face; the target list's likewise.
constexpr int32_t kTextLeft = 64;
constexpr int32_t kLevelX = 76;
// Both cursors end 8 pixels before the window's right edge: 64 + 160 = 224 of 232 here, 64 + 112 =
// 176 of 184 in the target list.
constexpr int32_t kPartyCursorWidth = 160;
constexpr int32_t kTargetCursorWidth = 112;

// Second and third text line of a row.
constexpr int32_t kLine2 = 16;
constexpr int32_t kLine3 = 32;

// Top of a member's row inside the window. Slot 3 gives 58 * 3 + 8 = 182, so its 48 pixel face
// ends at 230, within the height of 240.
int32_t RowTop(int32_t slot) {
  return kPartyRowHeight * slot + kPartyRowTop;
}

// One cursor row per member, beside the faces.
void SetPartyRows(TKivWindow& window, int32_t cursorWidth) {
  window.ItemLeft = kTextLeft;
  window.ItemWidth = cursorWidth;
  window.ItemHeight = kPartyCursorHeight;
  window.RowHeight = kPartyRowHeight;
  // The row count follows the party at the moment of opening; after a member joins or leaves, the
  // window has to be opened again.
  window.Rows = window.ItemCount = GamePartyInfo->MemberCount;
}

// The name and the level of a member's row, alike in both lists.
void DrawNameAndLevel(TKivWindow& window, const TKivgPlayerItem& hero, int32_t y) {
  window.DrawText(kTextLeft, y, hero.GetName(), TKivWindow::kNormalColor, true);
  window.DrawText(kTextLeft, y + kLine2, DbVocabulary->LevelShort, TKivWindow::kLabelColor, true);
  window.DrawText(kLevelX, y + kLine2, FormatText("%2d", hero.GetLevel()), TKivWindow::kNormalColor,
                  true);
}

}  // namespace

// Also serves as the redraw: an open window is closed first, then every text is written with the
// current values.
void TKivMenuStatusWindow1::OpenForParty() {
  Close();
  Open(kPartyRect, false);
  const TKivVocabulary& words = *DbVocabulary;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot) {
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    // A slot without a hero keeps its blank row, so the rows below it still match their slots.
    if (!hero) continue;
    const int32_t y = RowTop(slot);
    DrawNameAndLevel(*this, *hero, y);
    DrawText(152, y, hero->GetTitle(), kNormalColor, true);
    DrawText(106, y + kLine2, hero->ConditionName(), hero->ConditionColor(), true);
    DrawText(158, y + kLine2, words.HpShort, kLabelColor, true);
    // Four digits fill the 24 pixels from 170 to 194, where the slash and the maximum begin.
    DrawText(170, y + kLine2, FormatText("%4d", hero->Hp), hero->HpColor(), true);
    DrawText(194, y + kLine2, FormatText("/%4d", hero->GetMaxHp()), kNormalColor, true);
    DrawText(kTextLeft, y + kLine3, ExperienceText(*hero), kNormalColor, true);
    DrawText(158, y + kLine3, words.SpShort, kLabelColor, true);
    DrawText(170, y + kLine3, FormatText("%4d", hero->Sp), hero->SpColor(), true);
    DrawText(194, y + kLine3, FormatText("/%4d", hero->GetMaxSp()), kNormalColor, true);
  }
  SetPartyRows(*this, kPartyCursorWidth);
}

void TKivMenuStatusWindow1::Draw() {
  TKivWindow::Draw();
  if (!IsCreated()) return;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot) {
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (!hero) continue;
    const int32_t shift = hero->Row == kFrontRow ? 0 : kBackFaceShift;
    // The face is placed in screen coordinates, hence the window's X and Y are added; the texts
    // use coordinates inside the window.
    GamePartyInfo->DrawFace(slot, X + kFrontFaceX + shift, Y + RowTop(slot));
  }
}

void TKivMenuStatusWindow2::OpenForTarget() {
  NameBox.Open(kNameBoxRect, false);
  InfoBox.Open(kInfoBoxRect, false);
  Open(kTargetRect, false);
  SetPartyRows(*this, kTargetCursorWidth);
}

// The texts belong to the refresh, so refreshing after an item or skill was used shows the new HP,
// SP and condition.
void TKivMenuStatusWindow2::Refresh() {
  TKivWindow::Refresh();
  const TKivVocabulary& words = *DbVocabulary;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot) {
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(slot);
    if (!hero) continue;
    const int32_t y = RowTop(slot);
    DrawNameAndLevel(*this, *hero, y);
    DrawText(110, y + kLine2, words.HpShort, kLabelColor, true);
    DrawText(110, y + kLine3, words.SpShort, kLabelColor, true);
    DrawText(kTextLeft, y + kLine3, hero->ConditionName(), hero->ConditionColor(), true);
    DrawText(122, y + kLine2, FormatText("%4d", hero->Hp), hero->HpColor(), true);
    // Three digits starting at 128 end at 146 like the four HP digits starting at 122, which keeps
    // both slashes in one column.
    DrawText(128, y + kLine3, FormatText("%3d", hero->Sp), hero->SpColor(), true);
    DrawText(146, y + kLine2, FormatText("/%4d", hero->GetMaxHp()), kNormalColor, true);
    DrawText(146, y + kLine3, FormatText("/%4d", hero->GetMaxSp()), kNormalColor, true);
  }
}

// The two boxes are windows of their own and would stay open if only the list were closed.
void TKivMenuStatusWindow2::Close() {
  NameBox.Close();
  InfoBox.Close();
  TKivWindow::Close();
}

void TKivMenuStatusWindow2::Draw() {
  NameBox.Draw();
  InfoBox.Draw();
  TKivWindow::Draw();
  // Without this check the faces would still appear after the list has been closed.
  if (!IsCreated()) return;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
    GamePartyInfo->DrawFace(slot, X + kTargetFaceX, Y + RowTop(slot));
}

}  // namespace tessel
