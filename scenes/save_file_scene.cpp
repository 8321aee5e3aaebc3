/*
 * Shows the save slots as a scrolling column of boxes and saves to or loads from the chosen one.
 * SaveMode selects between the two and FromMenu where to return, so both must be set after Reset
 * and before the first Update. That Update reads the slots and places the cursor; later ones
 * advance the scroll and then handle the keys. TopSlot, CursorSlot and SlotScroll together
 * determine where Draw puts each box. Save, load and cancel all go through Leave before they
 * switch the scene code.
 */
#include "scenes/save_file_scene.h"

#include <algorithm>

#include "database/database.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/exception.h"
#include "scenes/field/field_scene.h"
#include "state/map/map.h"
#include "state/system.h"

namespace tessel {

TKivSaveFileScene* SaveFileScene = nullptr;

namespace {

// The boxes start under the prompt and its band.
constexpr int32_t kSlotsTop = 40;
constexpr int32_t kBandHeight = 8;
constexpr int32_t kTopBand = 32;
constexpr int32_t kBottomBand = 232;
constexpr int32_t kArrowLeft = 152;
constexpr int32_t kScrollStep = 8;
// The arrows are shown for 20 frames and hidden for the next 20.
constexpr int32_t kArrowFrames = 20;

constexpr double kSceneFadeStep = 20;
constexpr double kFieldFadeStep = 3;
constexpr int32_t kLoadMusicFadeMs = 800;
// 48 frames last 800 ms at 60 frames a second, the length of the music fade.
constexpr int32_t kMusicFadeFrames = 48;
constexpr int32_t kAfterMusicFrames = 16;

}  // namespace

TKivSaveFileScene::TKivSaveFileScene() {
  if (!SaveFileScene) SaveFileScene = this;
}

TKivSaveFileScene::~TKivSaveFileScene() {
  if (SaveFileScene == this) SaveFileScene = nullptr;
}

void TKivSaveFileScene::Reset() {
  TKivScene::Reset();
  SaveStarted = false;
  SaveHelpWindow.Close();
  for (TKivSaveFileWindow& window : SlotWindows) window.Close();
  SaveMode = false;
  FromMenu = false;
  TopSlot = 1;
  CursorSlot = 1;
  SaveFrameCount = 0;
  SlotScroll = 0;
}

// Finds the slot with the newest save time for the load screen. Equal times keep the lower slot,
// and slot 1 is the answer when no time is above 0. It reads the times from the boxes, so Start
// shows the slots first.
int32_t TKivSaveFileScene::LatestSlot() const {
  int32_t latest = 1;
  double latestTime = 0;
  for (int32_t slot = 1; slot <= kSaveSlotCount; ++slot) {
    const double time = SlotWindows[slot - 1].SlotSaveTime;
    if (time > latestTime) {
      latest = slot;
      latestTime = time;
    }
  }
  return latest;
}

void TKivSaveFileScene::Start() {
  MainDraw->Board().Clear();
  MainDraw->Present();
  SaveStarted = true;
  SaveHelpWindow.Open(TKivHelpWindow::kTopRect, false);
  SaveHelpWindow.SetText(SaveMode ? DbVocabulary->SavePrompt : DbVocabulary->LoadPrompt);
  for (int32_t slot = 1; slot <= kSaveSlotCount; ++slot) Slot(slot).ShowSlot(slot, SaveMode);

  // LastSaveSlot may come from anywhere; the cursor indexes the boxes.
  CursorSlot = std::clamp(SaveMode ? GameSystem->LastSaveSlot : LatestSlot(), 1, kSaveSlotCount);
  // Puts the cursor's box at the bottom of the visible ones where possible. With three visible
  // boxes, slot 5 would give top slot 3, while slot 2 would give 0 and is raised to 1.
  TopSlot = std::clamp(CursorSlot - (kVisibleSlots - 1), 1, kLastTopSlot);
  Slot(CursorSlot).SetActive(true);
  SaveFrameCount = 0;
  FadeIn(kSceneFadeStep);
}

// Expects a neighbouring slot, since the list scrolls by a single box at most.
void TKivSaveFileScene::MoveCursor(int32_t slot) {
  GameSystem->PlaySound(GameSystem->GetCursorSound());
  Slot(CursorSlot).SetCursorVisible(false);
  CursorSlot = slot;
  Slot(CursorSlot).SetActive(true);
  if (CursorSlot - kVisibleSlots >= TopSlot) {
    ++TopSlot;
    // TopSlot has already changed, so this offset draws the boxes where they were a moment ago;
    // Update then brings it to 0 and they slide into place.
    SlotScroll = -TKivSaveFileWindow::kHeight;
  } else if (CursorSlot < TopSlot) {
    --TopSlot;
    SlotScroll = TKivSaveFileWindow::kHeight;
  }
}

void TKivSaveFileScene::Update() {
  if (!SaveStarted) Start();
  SaveHelpWindow.Update();
  for (TKivSaveFileWindow& window : SlotWindows) window.Update();
  ++SaveFrameCount;
  // Both directions stop exactly at 0, which is the value that lets the cursor move again.
  if (SlotScroll > 0) SlotScroll = std::max(0, SlotScroll - kScrollStep);
  if (SlotScroll < 0) SlotScroll = std::min(0, SlotScroll + kScrollStep);

  const TMultiInput& input = *MainInput;
  // Up and down wait until the scroll has ended; decision and cancel are taken during it too.
  if (SlotScroll == 0) {
    if ((input.Repeat & InputBit(kInputDown)) && CursorSlot < kSaveSlotCount)
      MoveCursor(CursorSlot + 1);
    if ((input.Repeat & InputBit(kInputUp)) && CursorSlot > 1) MoveCursor(CursorSlot - 1);
  }
  if (input.Trigger & InputBit(kInputDecision)) {
    if (SaveMode)
      Save();
    else if (Slot(CursorSlot).IsTaken())
      Load();
    else
      GameSystem->PlaySound(GameSystem->GetBuzzerSound());
    // One frame carries out one action: a cancel pressed together with a decision is ignored.
    return;
  }
  if (input.Trigger & InputBit(kInputCancel)) Cancel();
}

void TKivSaveFileScene::Save() {
  GameSystem->PlaySound(GameSystem->GetDecisionSound());
  // Both counters go into the file, so they change before it is written; a save that
  // fails leaves the game as it was and the scene open, with the reason in the prompt line.
  const int32_t timesSaved = GameSystem->TimesSaved;
  const int32_t lastSlot = GameSystem->LastSaveSlot;
  GameSystem->CountSave(CursorSlot);
  try {
    GameSaveData->SaveSlot(CursorSlot);
  } catch (const Exception& error) {
    GameSystem->TimesSaved = timesSaved;
    GameSystem->LastSaveSlot = lastSlot;
    GameSystem->PlaySound(GameSystem->GetBuzzerSound());
    SaveHelpWindow.SetText(error.Message);
    return;
  }
  Leave();
  // FromMenu can still be read here because Leave does not clear it.
  GameSystem->SceneCode = FromMenu ? scnMenu : scnField;
}

// Lets the old music fade behind the cleared screen before the slot is read. CursorSlot survives
// Leave, so it still names the chosen slot afterwards.
void TKivSaveFileScene::Load() {
  GameSystem->PlaySound(GameSystem->GetDecisionSound());
  GameSystem->FadeOutMusic(kLoadMusicFadeMs);
  Leave();
  for (int32_t i = 0; i < kMusicFadeFrames; ++i) MainDraw->WaitFrame();
  GameSystem->StopMusic();
  for (int32_t i = 0; i < kAfterMusicFrames; ++i) MainDraw->WaitFrame();
  GameSaveData->LoadSlot(CursorSlot);
  GameSystem->SceneCode = scnField;
  // The saved music starts again from its beginning, at once.
  TKivMusic music = GameSystem->CurrentMusic;
  music.FadeIn = 0;
  GameSystem->PlayMusic(music, true);
  GameMap->Events.RefreshPages();
  FieldScene->FadeIn(kFieldFadeStep);
}

// Loading goes back to the title whatever FromMenu says; only saving distinguishes menu and field.
void TKivSaveFileScene::Cancel() {
  GameSystem->PlaySound(GameSystem->GetCancelSound());
  Leave();
  if (!SaveMode)
    GameSystem->SceneCode = scnTitle;
  else
    GameSystem->SceneCode = FromMenu ? scnMenu : scnField;
}

// Ends the visit without a full Reset: mode, origin and cursor are kept for the caller. The slot
// boxes stay open but are no longer drawn, as Draw stops at SaveStarted, and the next Start shows
// them anew.
void TKivSaveFileScene::Leave() {
  FadeOut(kSceneFadeStep);
  MainDraw->Board().Clear();
  MainDraw->Present();
  SaveStarted = false;
  SaveHelpWindow.Close();
  SaveFrameCount = 0;
  SlotScroll = 0;
}

void TKivSaveFileScene::Draw() {
  if (!SaveStarted) return;
  for (int32_t slot = 1; slot <= kSaveSlotCount; ++slot) {
    TKivSaveFileWindow& window = Slot(slot);
    // Right after a step down SlotScroll is minus one box height, so each box starts one height
    // lower than its final place and rises by 8 pixels a frame.
    window.Y = kSlotsTop + (slot - TopSlot) * TKivSaveFileWindow::kHeight - SlotScroll;
    window.Draw();
  }
  // The prompt and the two bands come after the boxes to cover the parts that slide past the edges
  // of the list.
  SaveHelpWindow.Draw();
  TVellumBoard& board = MainDraw->Board();
  const TPaletteEntry back = GameSystem->Graphic.GetBackColor();
  for (int32_t top : {kTopBand, kBottomBand})
    board.FillRect(TRect{0, top, kScreenWidth, top + kBandHeight}, back.Red, back.Green, back.Blue);
  if ((SaveFrameCount / kArrowFrames) % 2 == 0) {
    // Each arrow appears only while there are slots beyond that edge, and is drawn on top of its
    // band.
    if (TopSlot > 1) GameSystem->Graphic.DrawUpArrow(board, kArrowLeft, kTopBand);
    if (TopSlot < kLastTopSlot) GameSystem->Graphic.DrawDownArrow(board, kArrowLeft, kBottomBand);
  }
}

}  // namespace tessel
