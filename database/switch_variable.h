#pragma once

#include <cstdint>
#include <string>

#include "database/field_table.h"
#include "database/messages.h"

namespace tessel {

// The display name of one switch; the item id is the switch number.
class TKivSwitchItem : public TRecord<TKivSwitchItem> {
 public:
  explicit TKivSwitchItem(int32_t id) : TRecord(id) { Clear(); }

  std::string Name;

  static const TFieldTable<TKivSwitchItem>& Table();
};

// The switch names (database table 23), by number 1, 2, ...
class TKivSwitch : public TTypedCatalog<TKivSwitchItem> {
 public:
  TKivSwitch() : TTypedCatalog(SSwitchMissing) {}
};

// The display name of one variable; the item id is the variable number.
class TKivVariableItem : public TRecord<TKivVariableItem> {
 public:
  explicit TKivVariableItem(int32_t id) : TRecord(id) { Clear(); }

  std::string Name;

  static const TFieldTable<TKivVariableItem>& Table();
};

// The variable names (database table 24), by number 1, 2, ...
class TKivVariable : public TTypedCatalog<TKivVariableItem> {
 public:
  TKivVariable() : TTypedCatalog(SVariableMissing) {}
};

}  // namespace tessel
