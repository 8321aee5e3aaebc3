#include "scenes/field/field_scene.h"

#include "media/display/draw.h"
#include "platform/backend.h"
#include "platform/key_codes.h"
#include "scenes/main_form.h"
#include "scenes/windows/message_window.h"
#include "state/battle/hero.h"
#include "state/map/character.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/panorama.h"
#include "state/party_info.h"
#include "state/picture.h"
#include "state/screen.h"
#include "state/script/common_event.h"
#include "state/script/scripter.h"
#include "state/system.h"

namespace tessel {

TKivFieldScene* FieldScene = nullptr;

namespace {

// Brightness steps of the field's own fades: in at the start, out when it is left.
constexpr double kFieldFadeStep = 10;
// The quicker fade into the game-over scene.
constexpr double kDarkFadeStep = 3;
// The frame of the message window's close animation after which it is gone from screen.
constexpr int32_t kLastCloseStep = TKivWindow::kCloseSteps - 1;

// Counts an update in progress for as long as it runs, unwinding included.
class TUpdateDepth {
 public:
  explicit TUpdateDepth(int32_t& depth) : depth_(depth) { ++depth_; }
  ~TUpdateDepth() { --depth_; }
  TUpdateDepth(const TUpdateDepth&) = delete;
  TUpdateDepth& operator=(const TUpdateDepth&) = delete;

 private:
  int32_t& depth_;
};

// Each map character's Updated flag cleared, then each updated, both by index: a
// character's update may rebuild the map's list (a transfer), so the count and each
// character are read afresh every step.
void ForEachCharacter(void (*step)(TKivgCharacter&)) {
  if (GameMap == nullptr) return;
  for (int32_t i = 0; i < GameMap->CharacterCount(); ++i)
    if (TKivgCharacter* character = GameMap->CharacterAt(i)) step(*character);
}

// The parallel common events, by index. One whose script is in the middle of a command
// (the game-over check runs frames from inside it) waits for the outer frame.
void UpdateParallelCommonEvents() {
  if (GameCommonEvents == nullptr) return;
  for (int32_t i = 0; i < GameCommonEvents->Count(); ++i) {
    TKivgCommonEventItem* item = GameCommonEvents->ItemAt(i);
    if (item != nullptr && !item->Scripter->Executing()) item->UpdateParallel();
  }
}

}  // namespace

TKivFieldScene::TKivFieldScene() {
  if (!FieldScene) FieldScene = this;
}

TKivFieldScene::~TKivFieldScene() {
  if (FieldScene == this) FieldScene = nullptr;
}

void TKivFieldScene::Reset() {
  TKivScene::Reset();
  started_ = false;
  teleportPending_ = false;
  destMapId_ = destX_ = destY_ = destDirection_ = 0;
}

void TKivFieldScene::Update() {
  TUpdateDepth depth(updateDepth_);
  if (!started_) {
    FadeIn(kFieldFadeStep);
    started_ = true;
  }
  // A closing window opens again with its animation for the next message.
  if (MessageWindow != nullptr && MessageWindow->CloseStep > 0) MessageWindow->Reopen = false;

  ForEachCharacter([](TKivgCharacter& c) { c.Updated = 0; });
  UpdateParallelCommonEvents();
  ForEachCharacter([](TKivgCharacter& c) { c.Update(); });
  if (MessageWindow != nullptr) MessageWindow->Update();
  if (GamePartyInfo != nullptr) GamePartyInfo->UpdateTimers();
  if (GameScreen != nullptr) GameScreen->Update();
  if (GamePictures != nullptr) GamePictures->UpdateAll();
  if (GameScripter != nullptr && !GameScripter->Executing()) GameScripter->Update();
  if (GamePanorama != nullptr) GamePanorama->Update();
  PerformTeleport();

  if (MessageWindow != nullptr && MessageWindow->CloseStep == kLastCloseStep) ForcedDraw = true;
  // The nested frames of the game-over check leave the leaving to the outer one.
  if (updateDepth_ > 1 || GameSystem == nullptr) return;
  if (GameSystem->SceneCode != scnField) {
    FadeOut(kFieldFadeStep);
    started_ = false;
  } else if (FormKivGameMain != nullptr && FormKivGameMain->TestPlayMode &&
             Backend().Input().KeyDown(TKey::F9)) {
    GameSystem->SceneCode = scnDebug;
  }
}

void TKivFieldScene::RefreshEvents() {
  if (GameMap == nullptr) return;
  TKivgEvent& events = GameMap->Events;
  for (int32_t i = 0; i < events.Count(); ++i)
    if (TKivgEventItem* event = events.ItemAt(i)) event->Updated = 0;
  UpdateParallelCommonEvents();
  for (int32_t i = 0; i < events.Count(); ++i)
    if (TKivgEventItem* event = events.ItemAt(i)) event->Update();
}

void TKivFieldScene::CheckGameOver() {
  if (GamePartyInfo == nullptr || GameSystem == nullptr) return;
  const int32_t count = GamePartyInfo->MemberCount;
  if (count == 0) return;
  for (int32_t i = 0; i < count; ++i) {
    const TKivgPlayerItem* hero = GamePartyInfo->MemberAt(i);
    if (hero != nullptr && hero->IsAlive()) return;
  }
  if (GameSystem->SceneCode == scnField && MessageWindow != nullptr) {
    MessageWindow->StartClose();
    while (MessageWindow->IsCreated()) {
      Update();
      WaitFrame();
    }
  }
  GameSystem->PlayMusic(GameSystem->GetMusic(mrGameOver), false);
  GameSystem->SceneCode = scnGameOver;
  FadeOut(kDarkFadeStep);
}

}  // namespace tessel
