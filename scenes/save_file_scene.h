#pragma once

#include <array>
#include <cstdint>

#include "scenes/scene.h"
#include "scenes/windows/help_window.h"
#include "scenes/windows/save_file_window.h"
#include "state/save_data.h"

namespace tessel {

// The save and load screen (scene code 5): a prompt line and the 15 slots as boxes of
// 320 x 64, three in view, scrolled smoothly. Save mode writes the chosen slot; load mode
// reads a taken slot and goes on on the field. The caller sets SaveMode and FromMenu before
// it sets the scene code.
class TKivSaveFileScene : public TKivScene {
 public:
  static constexpr int32_t kVisibleSlots = 3;
  // The last slot that can be the first in view.
  static constexpr int32_t kLastTopSlot = kSaveSlotCount - kVisibleSlots + 1;

  // Becomes SaveFileScene when there is none.
  TKivSaveFileScene();
  ~TKivSaveFileScene() override;
  TKivSaveFileScene(const TKivSaveFileScene&) = delete;
  TKivSaveFileScene& operator=(const TKivSaveFileScene&) = delete;

  // Clears the boards, the started flag and both modes; the help window closed; the cursor
  // and the first slot in view 1, no scroll.
  void Reset() override;
  // One frame of the scene: the start-up on the first call, the cursor moving between slots
  // (not while the boxes slide), then save, load or cancel.
  void Update();
  // The slot boxes at their scrolled places, the prompt, the bands that hide the boxes
  // sliding under them and the blinking arrows. Nothing before the start-up.
  void Draw() override;

  // The scene's first update since it was last reset or left has run.
  bool Started() const { return SaveStarted; }

  bool SaveStarted = false;
  TKivHelpWindow SaveHelpWindow;
  // Slot n is entry n - 1.
  std::array<TKivSaveFileWindow, kSaveSlotCount> SlotWindows;
  bool SaveMode = false;  // true: save; false: load
  bool FromMenu = false;  // leaving returns to the menu
  int32_t TopSlot = 1;
  int32_t CursorSlot = 1;
  int32_t SaveFrameCount = 0;  // frames since the start-up; paces the arrows
  // Pixels by which the boxes are still displaced: +-64 after a move, 8 nearer 0 a frame.
  int32_t SlotScroll = 0;

 private:
  void Start();
  // The slot in load mode's cursor: the latest save, the earlier slot on a tie; 1 when none.
  int32_t LatestSlot() const;
  // Moves the cursor to `slot`, scrolling the boxes by one when it leaves the view.
  void MoveCursor(int32_t slot);
  void Save();
  void Load();
  void Cancel();
  // Fades out to a black screen; the scene starts afresh when shown next.
  void Leave();
  TKivSaveFileWindow& Slot(int32_t slot) { return SlotWindows[slot - 1]; }
};

// The scene, created by the main form.
extern TKivSaveFileScene* SaveFileScene;

}  // namespace tessel
