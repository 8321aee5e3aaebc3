#pragma once

#include <array>
#include <cstdint>

#include "media/sheet.h"
#include "scenes/windows/window.h"

namespace tessel {

// One box of the save and load screen: the slot's label, and for a taken slot the leader's
// name, level and HP with the faces of the four saved party members.
class TKivSaveFileWindow : public TKivWindow {
 public:
  static constexpr int32_t kFaces = 4;
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 64;

  TKivSaveFileWindow();

  // Opens the box at (0, 0) and fills it from the header of slot `slot` (1..15), read into
  // GameSaveHeader. A missing or unreadable slot shows as free: its label grey in load
  // mode, nothing else. A face that cannot be loaded stays empty.
  void ShowSlot(int32_t slot, bool saveMode);
  // The box as usual; while it is open, the faces beside the text.
  void Draw() override;
  // The slot holds a save.
  bool IsTaken() const { return SlotSaveTime > 0; }

  int32_t SlotNumber = 0;
  std::array<TVellumSheet, kFaces> FaceSheets;
  double SlotSaveTime = 0;
};

}  // namespace tessel
