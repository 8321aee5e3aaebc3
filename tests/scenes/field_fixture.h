#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/resource_lookup.h"
#include "media/display/draw.h"
#include "platform/headless/headless_audio.h"
#include "platform/paths.h"
#include "platform/user_store.h"
#include "scenes/field/field_scene.h"
#include "scenes/main_form.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/save_data.h"
#include "state/system.h"
#include "tests/platform/scoped_env.h"
#include "tests/support/support.h"
#include "tests/support/watched_backend.h"
#include "tools/gamekit/game_folder.h"

namespace tessel::test {

// A gamekit game (the minimal one, then the test's own changes) played by the real main
// form with every scene, on the headless backend: a new game has started, the party on
// map 1 at (10, 7), the field the current scene. The test calls the field itself.
class TFieldWorld {
 public:
  using TBuild = std::function<void(gamekit::TGameFolder&)>;

  explicit TFieldWorld(const TBuild& build = {}, const std::vector<std::string>& words = {})
      : store_(UserStoreVariable, (temp_.Path() / "registry.ini").string()),
        folder_(GameFolderVariable, game_.Folder()) {
    UseHeadlessAudio();
    {
      gamekit::TGameFolder game(game_.Folder());
      gamekit::MakeMinimalGame(game);
      if (build) build(game);
      game.Write();
    }
    GameFolder = game_.Folder();
    form_ = std::make_unique<TFormKivGameMain>(words);
    form_->FormCreate();
    form_->FormShow();
    GameSaveData->NewGame();
    GameSystem->SceneCode = scnField;
    MainDraw->Board().Brightness = 100;
  }
  ~TFieldWorld() {
    form_->FormDestroy();
    form_.reset();
    GameFolder = savedFolder_;
  }
  TFieldWorld(const TFieldWorld&) = delete;
  TFieldWorld& operator=(const TFieldWorld&) = delete;

  TKivFieldScene& Field() { return *FieldScene; }
  TWatchedBackend& Backend() { return backend_; }
  // The frames the backend has served so far.
  int Frames() const { return backend_.Frame(); }
  // The field's update as the frame loop runs it, past its fade-in.
  void Update() { FieldScene->Update(); }
  // The field drawn into the screen board.
  const TVellumBoard& Draw() {
    FieldScene->Draw();
    return MainDraw->Board();
  }

 private:
  TempFolder temp_;
  TempFolder game_;
  ScopedEnv store_;
  ScopedEnv folder_;
  std::string savedFolder_ = GameFolder;
  TWatchedBackend backend_;
  std::unique_ptr<TFormKivGameMain> form_;
};

}  // namespace tessel::test
