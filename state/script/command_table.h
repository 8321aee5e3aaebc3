#pragma once

#include <cstdint>
#include <vector>

#include "database/map_event.h"
#include "state/finite_value.h"

namespace tessel {

class TKivgBaseScripter;
class TKivgScriptData;

// How a command gives an amount or id: the value itself, or the variable the value names.
enum TKivgValueMode : int32_t {
  vmConstant = 0,
  vmVariable = 1,
};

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
  // An amount given as a mode at `modeIndex` and a value after it: mode 0 the value itself,
  // 1 the variable the value names, any other mode 0.
  int32_t ValueByMode(int32_t modeIndex) const;
};

// Variable `id`'s value; 0 while there is no system state.
int32_t VariableValue(int32_t id);

// Frames of a duration given in tenths of a second; saturates instead of overflowing.
inline int32_t TenthsToFrames(int32_t tenths) {
  constexpr int64_t kFramesPerTenth = 6;
  return SaturateInt32(kFramesPerTenth * tenths);
}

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
void RegisterSettingCommands(TKivgCommandTable& table);
void RegisterSceneCommands(TKivgCommandTable& table);
void RegisterValueCommands(TKivgCommandTable& table);
void RegisterHeroCommands(TKivgCommandTable& table);
void RegisterBattleCommands(TKivgCommandTable& table);
void RegisterPlaceCommands(TKivgCommandTable& table);
void RegisterScreenCommands(TKivgCommandTable& table);
void RegisterSaveScreenCommand(TKivgCommandTable& table);

// The two ends every conditional branch shares, over the result byte of the line's indent.
// TakeBranch records `held` and skips the branch's body when it failed; CommandElse runs its
// body only after a failed branch of its indent.
void TakeBranch(const TKivgCommand& c, bool held);
void CommandElse(const TKivgCommand& c);
// The branches that follow a choice, a battle, a shop or an inn, one per outcome: the
// branch whose `outcome` the result byte holds runs and marks it taken, so the siblings
// after it skip; any other skips its body and leaves the byte for them.
void TakeOutcomeBranch(const TKivgCommand& c, int32_t outcome);

}  // namespace tessel
