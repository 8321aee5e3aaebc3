#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "state/script/script_data.h"

namespace tessel {

// The result byte of one indent of one script frame, held by whoever reports an outcome
// there later: the message window's choice, the battle's result, the shop's, the inn's.
//
// It names the frame and the indent rather than pointing at the byte, so it stays good
// when the frame's results grow, and it is harmless once the frame is popped or its
// interpreter is cleared or destroyed: writes then do nothing and reads give none.
// A default handle refers to no byte at all ("not reported").
class TKivgResultHandle {
 public:
  TKivgResultHandle() = default;
  // The byte of `indent` in `frame`; grows the frame's results to hold it.
  TKivgResultHandle(TKivgScriptData& frame, int32_t indent);

  // True when the handle was made for a frame's byte, whether or not the frame still lives.
  bool IsSet() const { return set_; }
  // True while the frame lives.
  bool IsAlive() const { return !frame_.expired(); }
  // The byte; none when the handle is not set, the frame is gone, or the indent has no
  // byte.
  std::optional<uint8_t> Read() const;
  // Writes the byte when the frame lives; otherwise nothing.
  void Write(uint8_t value) const;
  // Back to referring to no byte.
  void Reset() { *this = TKivgResultHandle(); }

  int32_t Indent() const { return indent_; }

 private:
  std::weak_ptr<TKivgScriptData> frame_;
  int32_t indent_ = 0;
  bool set_ = false;
};

}  // namespace tessel
