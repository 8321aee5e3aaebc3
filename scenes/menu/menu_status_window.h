#pragma once

#include <cstdint>

#include "scenes/windows/window.h"

namespace tessel {

// Party rows of the menu's status windows: 58 pixels apart from y 8, each beside the
// 48 x 48 face of its party slot.
inline constexpr int32_t kPartyRowHeight = 58;
inline constexpr int32_t kPartyRowTop = 8;
// The cursor of a row covers the 48 pixels beside the face.
inline constexpr int32_t kPartyCursorHeight = 48;

// The party's status beside the main commands: per member name, title, level, condition,
// HP, experience and SP, with the faces drawn straight onto the screen; a back-row hero's
// face stands 8 pixels further right. Its cursor chooses the hero of a command.
class TKivMenuStatusWindow1 : public TKivWindow {
 public:
  // Opens at (88, 0) 232 x 240, not animated, draws every member and sets one cursor row
  // per member.
  void OpenForParty();
  // The window, then the faces while it is created.
  void Draw() override;
};

// The party as the target list of an item or skill, with a name box and an info box
// above one another on its left for what is being used.
class TKivMenuStatusWindow2 : public TKivWindow {
 public:
  // Opens the two boxes and the list at (136, 0) 184 x 240, one cursor row per member.
  void OpenForTarget();
  // The skin, then every member's name, level, condition, HP and SP, drawn directly.
  void Refresh() override;
  void Close() override;
  // The boxes, the list, then the faces.
  void Draw() override;

  TKivWindow NameBox;
  TKivWindow InfoBox;
};

}  // namespace tessel
