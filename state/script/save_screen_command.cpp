// The save screen opened by an event: the player may save, and leaving the screen returns
// to the field.

#include "state/scene_link.h"
#include "state/script/command_table.h"
#include "state/system.h"

namespace tessel {

namespace {

constexpr int32_t ecSaveScreen = 11910;

void CommandSaveScreen(const TKivgCommand& command) {
  (void)command;
  if (GameSystem == nullptr) return;
  GameSystem->SceneCode = scnSaveLoad;
  Scenes().SetSaveSceneMode(/*saveMode=*/true, /*fromMenu=*/false);
}

}  // namespace

void RegisterSaveScreenCommand(TKivgCommandTable& table) {
  table.Register(ecSaveScreen, CommandSaveScreen);
}

}  // namespace tessel
