/*
 * Lays out and runs the quit question as two boxes, where the window itself is the choice and
 * QuestionBox a plain member, so Close, Update and Draw must each be passed on to it by hand.
 */
#include "scenes/menu/end_window.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "database/database.h"
#include "database/vocabulary.h"

namespace tessel {
namespace {

constexpr int32_t kScreenMiddle = 160;
constexpr int32_t kTextCellWidth = 6;
constexpr int32_t kTextMargin = 16;
constexpr int32_t kQuestionY = 72;
constexpr int32_t kQuestionHeight = 32;
constexpr int32_t kChoiceY = 120;
constexpr int32_t kChoiceHeight = 48;
constexpr int32_t kTextX = 8;
constexpr int32_t kYesY = 8;
constexpr int32_t kNoY = 24;

// Width of a box for texts of `bytes` bytes.
int32_t BoxWidth(size_t bytes) {
  // A text of 10 bytes gives 6 * 10 + 16 = 76 pixels.
  return kTextCellWidth * static_cast<int32_t>(bytes) + kTextMargin;
}

}  // namespace

void TKivEndWindow::OpenQuestion() {
  const TKivVocabulary& words = *DbVocabulary;
  const int32_t questionWidth = BoxWidth(words.QuitQuestion.size());
  // Half the width is taken off the middle: a box 76 wide starts at 160 - 38 = 122.
  QuestionBox.Open(kScreenMiddle - questionWidth / 2, kQuestionY, questionWidth, kQuestionHeight,
                   false);
  QuestionBox.DrawText(kTextX, kTextX, words.QuitQuestion, kNormalColor, true);
  // The longer answer sets the width, so both rows fit.
  const int32_t choiceWidth = BoxWidth(std::max(words.QuitYes.size(), words.QuitNo.size()));
  Open(kScreenMiddle - choiceWidth / 2, kChoiceY, choiceWidth, kChoiceHeight, false);
  DrawText(kTextX, kYesY, words.QuitYes, kNormalColor, true);
  DrawText(kTextX, kNoY, words.QuitNo, kNormalColor, true);
  SetActive(true);
}

void TKivEndWindow::Close() {
  QuestionBox.Close();
  TKivWindow::Close();
}

void TKivEndWindow::Update() {
  QuestionBox.Update();
  TKivWindow::Update();
}

void TKivEndWindow::Draw() {
  QuestionBox.Draw();
  TKivWindow::Draw();
}

}  // namespace tessel
