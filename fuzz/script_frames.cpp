// Fuzzes the saved script frames: the stack loads, each frame's branch results are used at
// the indents of its own lines, and a save loads back to the same frames.
#include <cstddef>
#include <cstdint>

#include "platform/exception.h"
#include "platform/stream.h"
#include "state/script/result_handle.h"
#include "state/script/script_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  TMemoryStream stream(data, size);
  TKivgScriptDataList frames;
  try {
    frames.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  for (int32_t i = 0; i < frames.Count(); ++i) {
    TKivgScriptData& frame = frames.GetAt(i);
    for (const TKivEventScriptLine& line : frame.Lines.Lines) {
      const TKivgResultHandle handle(frame, line.Indent);
      handle.Write(static_cast<uint8_t>(line.Code));
      frame.SetResultAt(line.Indent, frame.ResultAt(line.Indent) ^ 1);
      if (handle.Read().has_value() != (line.Indent >= 0 && line.Indent < kMaxResultCount))
        __builtin_trap();
    }
  }
  TMemoryStream saved;
  frames.SaveToStream(saved);
  saved.SetPosition(0);
  TKivgScriptDataList reloaded;
  reloaded.LoadFromStream(saved);
  if (reloaded.Count() != frames.Count()) __builtin_trap();
  for (int32_t i = 0; i < frames.Count(); ++i) {
    const TKivgScriptData& a = frames.GetAt(i);
    const TKivgScriptData& b = reloaded.GetAt(i);
    if (a.Lines.Lines != b.Lines.Lines || a.Results != b.Results || a.LineIndex != b.LineIndex ||
        a.EventId != b.EventId || b.Id != i + 1)
      __builtin_trap();
  }
  // A push lands above every loaded frame.
  if (frames.Push(TKivEventScriptList{}, 0, false).Id != frames.Count()) __builtin_trap();
  return 0;
}
