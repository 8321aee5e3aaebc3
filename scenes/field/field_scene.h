#pragma once

#include <cstdint>

#include "scenes/scene.h"

namespace tessel {

class TKivgCharacter;

// The field: the map with its characters, events, vehicles, screen effects and pictures,
// run by the interpreter (scene code 0). Its update runs the whole world for one frame;
// its draw composes the map picture. It also owns the blocking sequences that leave or
// re-enter the field: a battle's start, the inn's rest, game over and transfers.
class TKivFieldScene : public TKivScene {
 public:
  // Becomes FieldScene when there is none.
  TKivFieldScene();
  ~TKivFieldScene() override;
  TKivFieldScene(const TKivFieldScene&) = delete;
  TKivFieldScene& operator=(const TKivFieldScene&) = delete;

  // Clears the boards, the started flag and a pending transfer.
  void Reset() override;
  // One frame of the field, called by the frame loop while the scene code is 0 (and by
  // the game-over check while the message window closes).
  void Update();
  // Draws the field into the screen board.
  void Draw() override;

  // Marks a transfer of the party to (mapId, x, y); `direction` 1 up, 2 right, 3 down,
  // 4 left turns the party, anything else keeps its facing.
  void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t direction);
  // Carries out a pending transfer with its erase and show transitions (none while the
  // screen is dark); waits while the party steps off a vehicle.
  void PerformTeleport();
  // Every map event and every parallel common event takes its first step on the map.
  void RefreshEvents();
  // Leaves the field for the battle whose parameters the battle scene holds.
  void StartBattle();
  // The inn: the screen goes dark, the party recovers while the inn music plays (at most
  // 600 frames), the screen comes back with the music it had.
  void RestAtInn();
  // Switches to the game-over scene when the party has members and none lives.
  void CheckGameOver();
  // The drawing order of two map characters: negative, zero or positive as for an
  // ascending sort (layer, feet, the party last, then left to right).
  static int32_t CompareDrawOrder(const TKivgCharacter& a, const TKivgCharacter& b);

  // The scene's first update since its last reset has run.
  bool Started() const { return started_; }
  // Marks the field as shown, so its next update does not fade it in (a battle's return
  // has shown it already).
  void MarkStarted() { started_ = true; }
  // A transfer waits to be performed.
  bool TeleportPending() const { return teleportPending_; }

  // The frame loop draws this frame even when it lags; every Draw clears it.
  bool ForcedDraw = false;

 private:
  // The erase transition of a transfer, or none while the screen is dark.
  void TeleportOut(bool visible);
  // One transfer of a chain: the party moves, the map's events take their first step.
  void TeleportStep();

  bool started_ = false;
  bool teleportPending_ = false;
  int32_t destMapId_ = 0;
  int32_t destX_ = 0;
  int32_t destY_ = 0;
  int32_t destDirection_ = 0;  // 0 keep, 1 up, 2 right, 3 down, 4 left
  // The update running now, so the game-over check's nested frames do not run the
  // interpreters that are in the middle of a command.
  int32_t updateDepth_ = 0;
};

// The scene, created by the main form.
extern TKivFieldScene* FieldScene;

}  // namespace tessel
