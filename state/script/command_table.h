#pragma once

#include <cstdint>
#include <vector>

#include "database/map_event.h"

namespace tessel {

class TKivgBaseScripter;
class TKivgScriptData;

// What a command handler works on: the interpreter, the frame whose line runs, and the line
// itself. The frame's LineIndex already points past the line, so a handler that jumps sets
// the next line directly.
//
// Frame and Line live in the frame stack: they stay good while the handler only reads and
// writes state, but a call that can end the frame or run other frames (EndScript, a
// teleport, the game-over check, the inn rest, a movie) may free them. Copy what is needed
// before such a call and touch neither afterwards.
struct TKivgCommand {
  TKivgBaseScripter& Scripter;
  TKivgScriptData& Frame;
  const TKivEventScriptLine& Line;

  // The line's operand `index`; 0 past the line's count, so short lines read as zeros.
  int32_t Param(int32_t index) const { return Line.GetParam(index); }
};

using TKivgCommandHandler = void (*)(const TKivgCommand& command);

// The interpreter's dispatch table: event code -> handler. Each command family registers
// its codes once, from one function of its own file (RegisterFlowCommands, ...), listed in
// command_table.cpp. A code without a handler does nothing when its line runs.
class TKivgCommandTable {
 public:
  // The table with every family registered. Tests may register probe codes of their own.
  static TKivgCommandTable& Instance();

  // The handler of `code`, or nullptr when no family claims it.
  TKivgCommandHandler Find(int32_t code) const;
  // Claims `code` for `handler`; a code claimed twice is a programming error (logic_error).
  void Register(int32_t code, TKivgCommandHandler handler);

 private:
  TKivgCommandTable();

  struct TEntry {
    int32_t Code;
    TKivgCommandHandler Handler;
  };
  // Sorted by code; filled once at start-up, searched per line.
  std::vector<TEntry> entries_;
};

// The command families. Each adds its codes to `table`.
void RegisterFlowCommands(TKivgCommandTable& table);
void RegisterMessageCommands(TKivgCommandTable& table);
void RegisterSaveScreenCommand(TKivgCommandTable& table);

}  // namespace tessel
