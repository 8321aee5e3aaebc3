// Battles on the gamekit battle game, played by the real main form with every scene on the
// headless backend: a new game has started with the game's party, and StartBattle sets the
// battle scene up for a troop as the field or an event would, then runs its first update.
// The test drives the scene itself; every sound played is noted by file name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/battle_settings.h"
#include "database/database.h"
#include "database/resource_lookup.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/headless/headless_audio.h"
#include "platform/paths.h"
#include "platform/user_store.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/main_form.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/save_data.h"
#include "state/system.h"
#include "tests/platform/scoped_env.h"
#include "tests/support/support.h"
#include "tests/support/watched_backend.h"
#include "tools/gamekit/art.h"
#include "tools/gamekit/battle_game.h"
#include "tools/gamekit/game_folder.h"

namespace tessel::test {

// The sounds and music the system state plays, by file name without extension.
class TBattleSounds : public TKivgAudio {
 public:
  void PlaySound(const std::string& path, int32_t, int32_t, int32_t) override {
    Played.push_back(std::filesystem::path(path).stem().string());
  }
  void PlayMusic(const std::string& path) override {
    Music.push_back(std::filesystem::path(path).stem().string());
  }
  std::vector<std::string> Music;
  std::vector<std::string> Played;
};

class TBattleWorld {
 public:
  using TBuild = std::function<void(gamekit::TGameFolder&)>;

  // The battle game with `party`, then the test's own changes; `words` are the program's.
  explicit TBattleWorld(gamekit::battle::TParty party = gamekit::battle::TParty::Strong,
                        const TBuild& build = {}, const std::vector<std::string>& words = {})
      : store_(UserStoreVariable, (temp_.Path() / "registry.ini").string()),
        folder_(GameFolderVariable, game_.Folder()) {
    UseHeadlessAudio();
    {
      gamekit::TGameFolder game(game_.Folder());
      gamekit::MakeMinimalGame(game);
      gamekit::MakeBattleGame(game, party);
      // Every system sound gets a file of its role's name, so that plays can be told apart.
      const char* const names[] = {"cursor",      "decision", "cancel",      "buzzer",
                                   "battlestart", "escape",   "enemyattack", "enemydamage",
                                   "actordamage", "evasion",  "enemydefeat", "itemuse"};
      int32_t role = 0;
      for (const char* name : names) {
        DbSystem->Sounds()[static_cast<size_t>(role++)]->FileName = name;
        game_.Write("Sound/" + std::string(name) + ".wav", std::string());
      }
      if (build) build(game);
      game.Write();
    }
    GameFolder = game_.Folder();
    form_ = std::make_unique<TFormKivGameMain>(words);
    form_->FormCreate();
    form_->FormShow();
    if (form_->BattleTestMode) {
      form_->SetupBattleTest();
    } else {
      GameSaveData->NewGame();
      GameSystem->SceneCode = scnField;
    }
    MainDraw->Board().Brightness = 100;
    savedAudio_ = GameSystem->Audio;
    GameSystem->Audio = &sounds_;
  }
  ~TBattleWorld() {
    GameSystem->Audio = savedAudio_;
    form_->FormDestroy();
    form_.reset();
    GameFolder = savedFolder_;
  }
  TBattleWorld(const TBattleWorld&) = delete;
  TBattleWorld& operator=(const TBattleWorld&) = delete;

  // Fills the scene's parameters as a random encounter would (events set `eventBattle`)
  // and runs its first update: the battle is set up and waits at the party command.
  void StartBattle(int32_t troopId, int32_t formation = 0, bool eventBattle = false) {
    TKivBattleScene& battle = Scene();
    battle.TroopId = troopId;
    battle.Formation = formation;
    battle.BackdropMode = 0;
    battle.TerrainId = 0;
    battle.BackdropName = gamekit::art::kPlains;
    battle.EventBattle = eventBattle;
    battle.EscapeEnabled = 1;
    battle.DefeatContinues = 0;
    battle.FirstStrike = 0;
    GameSystem->SceneCode = scnBattle;
    // A battle that a test left running is set up anew.
    battle.BattleStarted = 0;
    battle.Update();
  }
  // Runs the scene's updates as the frame loop would, `frames` times or until the scene
  // code changes; the number of updates run.
  int32_t RunUpdates(int32_t frames) {
    int32_t n = 0;
    while (n < frames && GameSystem->SceneCode == scnBattle) {
      MainInput->Update();
      Scene().Update();
      MainDraw->WaitFrame();
      ++n;
    }
    return n;
  }
  // Runs `call`, which must end the battle, and tells whether it raised EKivBattleEnd.
  static bool Ends(const std::function<void()>& call) {
    try {
      call();
    } catch (const EKivBattleEnd&) {
      return true;
    }
    return false;
  }

  TKivBattleScene& Scene() { return *BattleScene; }
  TKivgPlayerItem& Member(int32_t slot) { return *GamePartyInfo->MemberAt(slot); }
  TKivgMonsterItem& Enemy(int32_t index) { return GameEnemies->GetAt(index); }
  TWatchedBackend& Backend() { return backend_; }
  TFormKivGameMain& Form() { return *form_; }
  std::vector<std::string>& Sounds() { return sounds_.Played; }
  std::vector<std::string>& Music() { return sounds_.Music; }

 private:
  TempFolder temp_;
  TempFolder game_;
  ScopedEnv store_;
  ScopedEnv folder_;
  std::string savedFolder_ = GameFolder;
  TWatchedBackend backend_;
  std::unique_ptr<TFormKivGameMain> form_;
  TBattleSounds sounds_;
  TKivgAudio* savedAudio_ = nullptr;
};

}  // namespace tessel::test
