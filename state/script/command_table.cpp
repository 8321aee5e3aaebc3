/*
 * Maps event codes to handlers in one vector sorted by code, and resolves operands that name
 * variables. The first call of Instance builds the table: its constructor runs the family
 * functions, which call back into Register. Find then serves lookups by binary search.
 */
#include "state/script/command_table.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "state/system.h"

namespace tessel {

int32_t VariableValue(int32_t id) {
  return GameSystem != nullptr ? GameSystem->GetVariable(id) : 0;
}

int32_t TKivgCommand::ValueByMode(int32_t modeIndex) const {
  const int32_t value = Param(modeIndex + 1);
  if (Param(modeIndex) == vmConstant) return value;
  if (Param(modeIndex) == vmVariable) return VariableValue(value);
  return 0;
}

TKivgCommandTable& TKivgCommandTable::Instance() {
  static TKivgCommandTable table;
  return table;
}

// Families get the table passed in, since calling Instance from here would re-enter a static still
// being initialised.
TKivgCommandTable::TKivgCommandTable() {
  // One line per command family; a family that has not landed leaves its codes unclaimed.
  RegisterFlowCommands(*this);
  RegisterMessageCommands(*this);
  RegisterSettingCommands(*this);
  RegisterSceneCommands(*this);
  RegisterValueCommands(*this);
  RegisterHeroCommands(*this);
  RegisterBattleCommands(*this);
  RegisterPlaceCommands(*this);
  RegisterScreenCommands(*this);
  RegisterSaveScreenCommand(*this);
}

TKivgCommandHandler TKivgCommandTable::Find(int32_t code) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), code,
                             [](const TEntry& e, int32_t key) { return e.Code < key; });
  // The search stops at the first code not below the key: with 10 and 30 registered, 20 lands on
  // 30 and yields nullptr.
  return it != entries_.end() && it->Code == code ? it->Handler : nullptr;
}

void TKivgCommandTable::Register(int32_t code, TKivgCommandHandler handler) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), code,
                             [](const TEntry& e, int32_t key) { return e.Code < key; });
  if (it != entries_.end() && it->Code == code)
    throw std::logic_error("event code " + std::to_string(code) + " registered twice");
  // Inserting at the search position keeps the order both searches need, whatever order families
  // register in.
  entries_.insert(it, {code, handler});
}

}  // namespace tessel
