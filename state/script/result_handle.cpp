/*
 * Ties a later outcome to a script frame by weak reference, locked afresh for each read or write,
 * so a pending handle never prolongs the frame's life.
 */
#include "state/script/result_handle.h"

namespace tessel {

TKivgResultHandle::TKivgResultHandle(TKivgScriptData& frame, int32_t indent)
    : frame_(frame.self_), indent_(indent), set_(true) {
  // Indent 2 needs three bytes, 0 to 2; an indent outside the range grows nothing.
  if (indent >= 0 && indent < kMaxResultCount) frame.GrowResults(indent + 1);
}

std::optional<uint8_t> TKivgResultHandle::Read() const {
  const std::shared_ptr<TKivgScriptData> frame = frame_.lock();
  if (!frame || indent_ < 0 || static_cast<size_t>(indent_) >= frame->Results.size())
    return std::nullopt;
  return frame->Results[static_cast<size_t>(indent_)];
}

void TKivgResultHandle::Write(uint8_t value) const {
  if (const std::shared_ptr<TKivgScriptData> frame = frame_.lock())
    frame->SetResultAt(indent_, value);
}

}  // namespace tessel
