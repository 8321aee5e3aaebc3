/*
 * Runs the logo and title screen as a small state machine driven by Update. The first Update after
 * a reset runs Start, which blocks through the logo and the fades by waiting for frames inside the
 * call, then opens the command window; later calls only watch for a decision. New Game and
 * Continue go through Leave, which fades out and resets the scene, before they hand control on by
 * changing the scene code. TitleFirstShow outlives that reset, so a return skips the logo and the
 * opening animation.
 */
#include "scenes/title_scene.h"

#include <algorithm>
#include <string>

#include "database/database.h"
#include "database/system.h"
#include "database/vocabulary.h"
#include "media/display/draw.h"
#include "media/graphics/resource_sheet.h"
#include "media/input/multi_input.h"
#include "platform/main_thread.h"
#include "scenes/field/field_scene.h"
#include "scenes/main_form.h"
#include "scenes/save_file_scene.h"
#include "state/save_data.h"
#include "state/save_header.h"
#include "state/system.h"

namespace tessel {

TKivTitleScene* TitleScene = nullptr;

namespace {

constexpr const char* kLogoResource = "LOGO1";
constexpr const char* kTitleFolder = "Title";

// The logo: a wait before it, its fixed part and the part that decision cuts short.
constexpr int32_t kLogoLeadFrames = 10;
constexpr int32_t kLogoFadeStep = 10;
constexpr int32_t kLogoFixedFrames = 20;
constexpr int32_t kLogoSkippableFrames = 60;

// The command window: three rows, text 6 pixels a byte plus its border.
constexpr int32_t kWindowHeight = 64;
constexpr int32_t kWindowTop = 148;
// Centres the window vertically when there is no picture: (240 - 64) / 2 = 88.
constexpr int32_t kHiddenTitleWindowTop = 88;
constexpr int32_t kGlyphWidth = 6;
// Twice kTextLeft, so the longest command has the same 8 pixels free on both sides.
constexpr int32_t kWindowMargin = 16;
constexpr int32_t kTextLeft = 8;
constexpr int32_t kTextTop = 8;

constexpr double kPictureFadeStep = 3;
constexpr double kSceneFadeStep = 20;
constexpr double kQuitFadeStep = 4;
constexpr int32_t kNewGameMusicFadeMs = 800;
constexpr int32_t kQuitMusicFadeMs = 400;
// Frames of silence-to-be while the music fades, then after it stops.
constexpr int32_t kMusicFadeFrames = 48;
constexpr int32_t kAfterMusicFrames = 16;

TFormKivGameMain& Form() {
  return *FormKivGameMain;
}

}  // namespace

TKivTitleScene::TKivTitleScene() {
  if (!TitleScene) TitleScene = this;
}

TKivTitleScene::~TKivTitleScene() {
  // Only the registered instance clears the pointer, so destroying a second one leaves the first
  // in place.
  if (TitleScene == this) TitleScene = nullptr;
}

void TKivTitleScene::Reset() {
  TKivScene::Reset();
  TitleStarted = false;
  TitleFirstShow = true;
  TitleSheet.FreePixels();
  TitleCommandWindow.Close();
}

// The reader and the header object work as a pair: each slot is read before GameSaveHeader is
// asked about it. The search ends at the first taken slot.
bool TKivTitleScene::AnySlotTaken() {
  // A damaged slot reads as no header, which counts as free.
  for (int32_t slot = 1; slot <= kSaveSlotCount; ++slot)
    if (GameSaveData->ReadSlotHeader(slot) && GameSaveHeader->IsTaken()) return true;
  return false;
}

void TKivTitleScene::Start() {
  // Set before anything else because Draw paints nothing while it is false, and the logo and fades
  // below run before Start returns.
  TitleStarted = true;
  TitleSheet.SetSize(kScreenWidth, kScreenHeight);
  if (TitleFirstShow && Form().ShowLogo) {
    for (int32_t i = 0; i < kLogoLeadFrames; ++i) WaitFrame();
    TitleSheet.LoadFromXyzResource(kLogoResource, true);
    RunLogo();
    // Cleared only after the logo has faded out, since Draw uses this flag to decide whether the
    // sheet is painted.
    Form().ShowLogo = false;
  }

  // Checked at every start, so a save made since the last showing enables the command.
  ContinueEnabled = AnySlotTaken();

  // A hidden title (test play from the editor) never shows its picture, so a game without
  // one can still be played that way.
  const bool shown = Form().ShowTitle;
  if (shown) {
    TitleSheet.SetSize(kScreenWidth, kScreenHeight);
    LoadResourceSheet(TitleSheet, DbSystem->TitlePicture, kTitleFolder);
    GameSystem->PlayMusic(GameSystem->GetTitleMusic(), false);
  }

  const TKivVocabulary& words = *DbVocabulary;
  const size_t longest = std::max(
      {words.NewGameCommand.size(), words.ContinueCommand.size(), words.ShutdownCommand.size()});
  // Sizes are in bytes, so a two-byte character takes two 6-pixel cells. A longest command of 8
  // bytes gives 6 x 8 + 16 = 64 pixels, and the window then starts at 160 - 32 = 128.
  const int32_t width = kGlyphWidth * static_cast<int32_t>(longest) + kWindowMargin;
  // Runs before the window opens, so on the first showing the picture fades in alone.
  if (shown && TitleFirstShow) FadeIn(kPictureFadeStep);

  const int32_t x = kScreenWidth / 2 - width / 2;
  TKivWindow& window = TitleCommandWindow;
  if (shown)
    window.Open(x, kWindowTop, width, kWindowHeight, TitleFirstShow);
  else
    window.Open(x, kHiddenTitleWindowTop, width, kWindowHeight, false);
  const int32_t rows[] = {tcNewGame, tcContinue, tcQuit};
  const std::string* texts[] = {&words.NewGameCommand, &words.ContinueCommand,
                                &words.ShutdownCommand};
  for (int32_t row : rows) {
    const bool grey = row == tcContinue && !ContinueEnabled;
    window.DrawText(kTextLeft, kTextTop + row * TKivWindow::kRowHeight, *texts[row],
                    grey ? TKivWindow::kDisabledColor : TKivWindow::kNormalColor, true);
  }
  window.SetActive(true);
  if (!TitleFirstShow) window.SetIndex(tcContinue);
  // After a return this brings the picture back from the black screen that Leave left.
  FadeIn(kSceneFadeStep);
}

void TKivTitleScene::RunLogo() {
  FadeIn(kLogoFadeStep);
  MainDraw->ResetTiming();
  for (int32_t i = 0; i < kLogoFixedFrames; ++i) WaitFrame();
  for (int32_t i = 0; i < kLogoSkippableFrames; ++i) {
    MainInput->Update();
    // Tests the held state, so a key already down when the fixed part ends cuts the rest at once.
    if (MainInput->Press & InputBit(kInputDecision)) break;
    WaitFrame();
  }
  // Keeps the press that cut the logo short from also choosing a command in the window that
  // follows.
  MainInput->Flush();
  FadeOut(kLogoFadeStep);
}

void TKivTitleScene::Update() {
  if (!TitleStarted) Start();
  TitleCommandWindow.Update();
  // Acts on a new press rather than a held key, and only after the window has handled this frame's
  // input.
  if (!TitleCommandWindow.IsOpen() || !(MainInput->Trigger & InputBit(kInputDecision))) return;
  switch (TitleCommandWindow.Index) {
    case tcNewGame:
      NewGame();
      break;
    case tcContinue:
      Continue();
      break;
    case tcQuit:
      Quit();
      break;
    default:
      break;
  }
}

// The music fade starts first and overlaps the picture's fade in Leave. The waits that follow let
// the music run out before it is stopped, then add a short pause before the field appears.
void TKivTitleScene::NewGame() {
  GameSystem->PlaySound(GameSystem->GetDecisionSound());
  GameSystem->FadeOutMusic(kNewGameMusicFadeMs);
  Leave();
  for (int32_t i = 0; i < kMusicFadeFrames; ++i) MainDraw->WaitFrame();
  GameSystem->StopMusic();
  for (int32_t i = 0; i < kAfterMusicFrames; ++i) MainDraw->WaitFrame();
  GameSystem->SceneCode = scnField;
  GameSaveData->NewGame();
  FieldScene->FadeIn(kPictureFadeStep);
}

// A refused choice leaves the scene running. An accepted one sets the load mode before the scene
// code changes, and unlike the other two commands it does not fade the music.
void TKivTitleScene::Continue() {
  if (!ContinueEnabled) {
    GameSystem->PlaySound(GameSystem->GetBuzzerSound());
    return;
  }
  GameSystem->PlaySound(GameSystem->GetDecisionSound());
  Leave();
  SaveFileScene->SaveMode = false;
  SaveFileScene->FromMenu = false;
  GameSystem->SceneCode = scnSaveLoad;
}

// Does not call Leave: the scene stays started behind the faded screen until the posted close
// runs.
void TKivTitleScene::Quit() {
  GameSystem->PlaySound(GameSystem->GetDecisionSound());
  GameSystem->FadeOutMusic(kQuitMusicFadeMs);
  FadeOut(kQuitFadeStep);
  // The form closes from the event loop, as a closed window would, so the program ends
  // through its normal closing.
  PostToMainThread([] {
    // Tested here because the call runs later, when the display may already be gone.
    if (MainDraw) MainDraw->Close();
  });
}

void TKivTitleScene::Leave() {
  FadeOut(kSceneFadeStep);
  MainDraw->Board().Clear();
  MainDraw->Present();
  // Must follow the fade, which still needs the sheet and the window that Reset releases. Reset
  // also sets TitleFirstShow to true, so the flag is cleared after it.
  Reset();
  TitleFirstShow = false;
}

void TKivTitleScene::Draw() {
  if (!TitleStarted) return;
  TVellumBoard& board = MainDraw->Board();
  const TPaletteEntry back = GameSystem->Graphic.GetBackColor();
  board.FillRect(TRect{0, 0, kScreenWidth, kScreenHeight}, back.Red, back.Green, back.Blue);
  // With a hidden title the sheet may still hold the logo; once ShowLogo is cleared it is no
  // longer painted and only the background shows.
  if (Form().ShowLogo || Form().ShowTitle) board.Draw(0, 0, TitleSheet.GetBounds(), TitleSheet);
  TitleCommandWindow.Draw();
}

}  // namespace tessel
