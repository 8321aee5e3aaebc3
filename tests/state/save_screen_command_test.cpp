// The save screen opened from an event script.

#include <gtest/gtest.h>

#include "tests/state/script_world.h"

namespace tessel {
namespace {

constexpr int32_t kSaveScreen = 11910;

// Records how the save scene was set up.
class TSaveSceneLog : public test::TScriptScenes {
 public:
  void SetSaveSceneMode(bool saveMode, bool fromMenu) override {
    ++Calls;
    SaveMode = saveMode;
    FromMenu = fromMenu;
  }
  int32_t Calls = 0;
  bool SaveMode = false;
  bool FromMenu = true;
};

TEST(SaveScreenCommand, OpensTheSaveSceneToSaveAndReturnToTheField) {
  test::TScriptWorld world;
  TSaveSceneLog log;
  TKivgSceneLinkGuard guard(log);
  world.Run(gamekit::TScript().Add(kSaveScreen).Add(kSaveScreen));
  world.Frame();
  EXPECT_EQ(GameSystem->SceneCode, scnSaveLoad);
  EXPECT_EQ(log.Calls, 1);  // the interpreter stops once the scene changes
  EXPECT_TRUE(log.SaveMode);
  EXPECT_FALSE(log.FromMenu);
}

TEST(SaveScreenCommand, WaitsWhileTheMessageWindowIsOpen) {
  test::TScriptWorld world;
  TSaveSceneLog log;
  log.MessageOpen = true;
  TKivgSceneLinkGuard guard(log);
  world.Run(gamekit::TScript().Add(kSaveScreen));
  world.Frame();
  EXPECT_EQ(GameSystem->SceneCode, scnField);
  EXPECT_EQ(log.Calls, 0);
}

}  // namespace
}  // namespace tessel
