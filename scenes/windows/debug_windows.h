#pragma once

#include <cstdint>
#include <string>

#include "scenes/windows/window.h"

namespace tessel {

// What the debug scene shows: 0 the switches, 1 the variables.
enum TKivDebugMode : uint8_t { dmSwitches = 0, dmVariables = 1 };

// Ids per group and groups per page of the debug lists.
inline constexpr int32_t kDebugGroupSize = 10;
inline constexpr int32_t kDebugPageGroups = 10;

// The number of switches (variables) of the database.
int32_t DebugEntryCount(uint8_t mode);

// The ten groups of the page that holds group `Group`, one a row.
class TKivDebugLeftWindow : public TKivWindow {
 public:
  void DrawItem(int32_t x, int32_t y, int32_t index) override;

  uint8_t Mode = dmSwitches;
  int32_t Group = 0;
};

// The ten switches or variables of group `Group`: id, name, state or value. Rows past the
// database's last id stay empty.
class TKivDebugRightWindow : public TKivWindow {
 public:
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  // The switch or variable of row `row`; beyond the database when above its count.
  int32_t EntryId(int32_t row) const;

  uint8_t Mode = dmSwitches;
  int32_t Group = 0;
};

// A signed seven-digit value: the cursor picks the sign or a digit, up and down change it.
class TKivDebugValueWindow : public TKivWindow {
 public:
  static constexpr int32_t kMaxValue = 9999999;

  // Opens at (120, 104), 110 x 32 at once, active, on the last digit, holding `value`
  // held to +-9999999 (all seven digits show).
  void OpenEditor(int32_t value);
  // The sign and the seven digits.
  std::string ValueText() const;
  void Update() override;
  void Draw() override;

  int32_t Value = 0;
};

}  // namespace tessel
