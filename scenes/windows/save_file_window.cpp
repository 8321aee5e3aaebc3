/*
 * Shows one save slot as a box with its label, the leader's status and four faces. ShowSlot does
 * all the reading: it loads the slot into the shared GameSaveHeader, draws the text once and keeps
 * the save time and faces in the window. Draw then needs no header and puts the faces on the board
 * over the box at each call.
 */
#include "scenes/windows/save_file_window.h"

#include <cstdio>
#include <string>

#include "database/database.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "platform/exception.h"
#include "state/face_sheet.h"
#include "state/save_data.h"
#include "state/save_header.h"

namespace tessel {

namespace {

constexpr int32_t kGlyphWidth = 6;
// The cursor box reaches 15 pixels past the label's word, over the slot number.
constexpr int32_t kCursorMargin = 15;
// The renderer's 3-pixel space.
constexpr char kHalfSpace = '\x01';

constexpr int32_t kTextLeft = 8;
constexpr int32_t kLabelTop = 8;
constexpr int32_t kNameTop = 24;
constexpr int32_t kStatusTop = 40;
constexpr int32_t kLevelLeft = 20;
constexpr int32_t kHpWordLeft = 50;
constexpr int32_t kHpLeft = 62;
constexpr int32_t kFacesLeft = 96;
// The faces start at 96, 152, 208 and 264 pixels from the box's left edge.
constexpr int32_t kFaceSpacing = 56;
constexpr int32_t kFacesTop = 8;

std::string Formatted(const char* format, int32_t value) {
  // Large enough for any 32-bit value in the formats used here, at most 11 characters and the
  // terminator.
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

TKivSaveFileWindow::TKivSaveFileWindow() {
  for (TVellumSheet& face : FaceSheets) PrepareFaceSheet(face);
}

void TKivSaveFileWindow::ShowSlot(int32_t slot, bool saveMode) {
  const TKivVocabulary& words = *DbVocabulary;
  Open(0, 0, kWidth, kHeight, false);
  ItemCount = 1;
  // A four-byte word gives 6 x 4 + 15 = 39 pixels.
  ItemWidth = kGlyphWidth * static_cast<int32_t>(words.FileWord.size()) + kCursorMargin;

  SlotNumber = slot;
  GameSaveData->ReadSlotHeader(slot);  // a failed read leaves the header cleared
  const TKivgSaveHeader& header = *GameSaveHeader;
  // Copied because IsTaken is asked later, when the shared header may describe another slot.
  SlotSaveTime = header.SaveTime;

  const std::string label = words.FileWord + kHalfSpace + Formatted("%2d", slot);
  DrawText(kTextLeft, kLabelTop, label, IsTaken() || saveMode ? kNormalColor : kDisabledColor,
           true);
  // Has to come before the return for a free slot, or Draw would go on showing the previous slot's
  // faces.
  for (TVellumSheet& face : FaceSheets) face.Clear();
  if (!IsTaken()) return;

  DrawText(kTextLeft, kNameTop, header.LeaderName, kNormalColor, true);
  DrawText(kTextLeft, kStatusTop, words.LevelShort, kLabelColor, true);
  DrawText(kLevelLeft, kStatusTop, Formatted("%2d", header.LeaderLevel), kNormalColor, true);
  DrawText(kHpWordLeft, kStatusTop, words.HpShort, kLabelColor, true);
  DrawText(kHpLeft, kStatusTop, Formatted("%3d", header.LeaderHp), kNormalColor, true);
  for (int32_t i = 0; i < kFaces; ++i) {
    // Caught per face, so the remaining ones still load.
    try {
      LoadFaceSheet(FaceSheets[i], header.GetFaceName(i), header.GetFaceIndex(i));
    } catch (const Exception&) {
      FaceSheets[i].Clear();  // a face that is gone must not hide the slot
    }
  }
}

void TKivSaveFileWindow::Draw() {
  TKivWindow::Draw();
  if (!IsOpen()) return;
  TVellumBoard& board = MainDraw->Board();
  for (int32_t i = 0; i < kFaces; ++i)
    board.Draw(X + kFacesLeft + kFaceSpacing * i, Y + kFacesTop, FaceSheets[i].GetBounds(),
               FaceSheets[i]);
}

}  // namespace tessel
