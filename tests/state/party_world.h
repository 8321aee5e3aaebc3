#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/map_tree.h"
#include "database/map_unit.h"
#include "media/board.h"
#include "media/input/multi_input.h"
#include "platform/headless/headless_backend.h"
#include "state/battle/hero.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/system.h"
#include "tests/support/support.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/loaded_game.h"

namespace tessel::test {

// The music and sounds the system state starts, by file path.
class TAudioLog : public TKivgAudio {
 public:
  void PlayMusic(const std::string& path) override { Music.push_back(path); }
  void StopMusic() override { ++MusicStops; }
  void FadeInMusic(int32_t) override {}
  void FadeOutMusic(int32_t) override {}
  void SetMusicVolume(int32_t) override {}
  void SetMusicSpeed(int32_t) override {}
  void SetMusicPanpot(int32_t) override {}
  void PlaySound(const std::string& path, int32_t, int32_t, int32_t) override {
    Sounds.push_back(path);
  }
  void ReserveSound(const std::string&) override {}
  void CancelSound(const std::string&) override {}
  void StopSounds() override { ++SoundStops; }
  void TermWave() override { ++WaveCloses; }
  void InitWave() override { ++WaveOpens; }

  std::vector<std::string> Music;
  std::vector<std::string> Sounds;
  int32_t MusicStops = 0;
  int32_t SoundStops = 0;
  int32_t WaveCloses = 0;
  int32_t WaveOpens = 0;
};

// The scenes as the party sees them: a message window that is open or not, test play, and
// the battles it starts.
class TFakeScenes : public TKivgSceneLink {
 public:
  bool TestPlayMode() const override { return TestPlay; }
  bool MessageWindowCreated() const override { return MessageOpen; }
  void StartBattle(const TKivgBattleSetup& setup) override {
    Battles.push_back(setup);
    GameSystem->SceneCode = scnBattle;
  }

  bool TestPlay = false;
  bool MessageOpen = false;
  std::vector<TKivgBattleSetup> Battles;
};

// A small game written with gamekit and loaded the way the program loads it, with the
// map state, the party, the three vehicles, the heroes, the system state and the party
// information alive, a scripted input poller and fake scenes. The party has not entered a map yet.
//
//   TPartyWorld world([](gamekit::TGameFolder& game) { ... });
//   world.Enter(1, 5, 5);
//   world.Walk(kDirectionRight, 8);
class TPartyWorld {
 public:
  using TBuild = std::function<void(gamekit::TGameFolder&)>;

  // MakeMinimalGame with the vehicles' sheet, then `build`, then everything loaded.
  explicit TPartyWorld(const TBuild& build = {});
  ~TPartyWorld();
  TPartyWorld(const TPartyWorld&) = delete;
  TPartyWorld& operator=(const TPartyWorld&) = delete;

  // The party moves to a tile (entering the map when it is another).
  void Enter(int32_t mapId, int32_t x, int32_t y);
  // Every event of the map shows its first page (until pages are selected by their
  // conditions).
  void ActivatePages();
  // One field frame: every character updated in CharacterAt order (the Updated marks
  // cleared first). The input holds what was set before.
  void Frame();
  // `frames` frames with `direction` (TMultiInput::Direction) held, then none.
  void Walk(int32_t direction, int32_t frames);
  // A frame in which `input` (a TInputBit) was newly pressed.
  void Press(int32_t input);
  // Draws every character into a black 320 x 240 board, in CharacterAt order.
  const TVellumBoard& Draw();

  TKivgParty& Party() { return *party_; }
  TKivgShip& Boat() { return *boat_; }
  TKivgShip& Ship() { return *ship_; }
  TKivgShip& Airship() { return *airship_; }
  TKivgMap& Map() { return *map_; }
  TMultiInput& Input() { return *input_; }
  THeadlessBackend& Backend() { return backend_; }

  TempFolder Folder;
  TAudioLog Audio;
  TFakeScenes Scenes;

 private:
  THeadlessBackend backend_;
  std::unique_ptr<gamekit::TLoadedGame> game_;
  std::unique_ptr<TKivgSystem> system_;
  std::unique_ptr<TKivgPartyInfo> partyInfo_;
  std::unique_ptr<TKivgMap> map_;
  std::unique_ptr<TKivgParty> party_;
  std::unique_ptr<TKivgShip> boat_, ship_, airship_;
  std::unique_ptr<TKivgPlayer> heroes_;
  std::unique_ptr<TMultiInput> input_;
  std::unique_ptr<TKivgSceneLinkGuard> link_;
  TVellumBoard board_;
};

}  // namespace tessel::test
