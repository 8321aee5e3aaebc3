#pragma once

#include <array>
#include <cstdint>

#include "scenes/windows/window.h"

namespace tessel {

// The party order screen: the members still to be placed on the left, the new order as it
// is picked on the right, then "Confirm" or "Redo". Cancel takes back the last pick; with
// nothing picked it leaves the order as it was.
class TKivSortWindow : public TKivWindow {
 public:
  static constexpr int32_t kMaxMembers = 4;

  // Opens both lists and starts picking.
  void OpenOrder();
  // Every member back to the left list, nothing picked, cursor on the first member.
  void Restart();
  void Close() override;
  // The picking keys and the confirmation; sets Done when the screen is over.
  void Update() override;
  // The list, the new order, the confirmation box.
  void Draw() override;

  TKivWindow NewOrderBox;
  TKivWindow ConfirmBox;
  // 1 when the screen is over (confirmed or left unchanged).
  uint8_t Done = 0;
  int32_t PickedCount = 0;
  // Hero id of each party slot not yet picked; 0 once picked.
  std::array<int32_t, kMaxMembers> Remaining{};
  // Hero ids in the order picked.
  std::array<int32_t, kMaxMembers> NewOrder{};
  // The party slot each pick came from.
  std::array<int32_t, kMaxMembers> PickedFrom{};

 private:
  void Pick();
  void TakeBack();
  void Confirm();
  void Redo();
  // The names of both lists, drawn directly.
  void DrawNames();
};

}  // namespace tessel
