#include "state/script/command_table.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tessel {

TKivgCommandTable& TKivgCommandTable::Instance() {
  static TKivgCommandTable table;
  return table;
}

TKivgCommandTable::TKivgCommandTable() {
  // One line per command family; a family that has not landed leaves its codes unclaimed.
  RegisterFlowCommands(*this);
  RegisterMessageCommands(*this);
  RegisterSaveScreenCommand(*this);
}

TKivgCommandHandler TKivgCommandTable::Find(int32_t code) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), code,
                             [](const TEntry& e, int32_t key) { return e.Code < key; });
  return it != entries_.end() && it->Code == code ? it->Handler : nullptr;
}

void TKivgCommandTable::Register(int32_t code, TKivgCommandHandler handler) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), code,
                             [](const TEntry& e, int32_t key) { return e.Code < key; });
  if (it != entries_.end() && it->Code == code)
    throw std::logic_error("event code " + std::to_string(code) + " registered twice");
  entries_.insert(it, {code, handler});
}

}  // namespace tessel
