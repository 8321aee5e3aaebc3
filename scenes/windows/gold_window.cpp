/*
 * Lays out the amount and its unit from the right edge leftwards; Update compares the open state
 * around the base step to trigger the repaint.
 */
#include "scenes/windows/gold_window.h"

#include "database/database.h"
#include "database/vocabulary.h"
#include "platform/text/format.h"
#include "state/party_info.h"

namespace tessel {
namespace {

constexpr int32_t kRightMargin = 8;
constexpr int32_t kTextCellWidth = 6;
// Width of the six places of the amount.
constexpr int32_t kAmountWidth = 36;
constexpr int32_t kTextY = 8;

}  // namespace

void TKivGoldWindow::Refresh() {
  TKivWindow::Refresh();
  if (!IsOpen()) return;
  const std::string& unit = DbVocabulary->CurrencyUnit;
  // Counts bytes at 6 pixels each: at width 88 a one-byte unit starts at 74 and the amount at 38.
  const int32_t unitX = Width - kRightMargin - kTextCellWidth * static_cast<int32_t>(unit.size());
  DrawText(unitX - kAmountWidth, kTextY, FormatText("%6d", GamePartyInfo->Gold), kNormalColor,
           true);
  DrawText(unitX, kTextY, unit, kLabelColor, true);
}

void TKivGoldWindow::Update() {
  const bool wasOpen = IsOpen();
  TKivWindow::Update();
  if (IsOpen() != wasOpen) Refresh();
}

}  // namespace tessel
