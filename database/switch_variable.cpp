/*
 * Binds the name of a switch and of a variable to field 1 of its record, through tables built on
 * first use.
 */
#include "database/switch_variable.h"

namespace tessel {

const TFieldTable<TKivSwitchItem>& TKivSwitchItem::Table() {
  static const TFieldTable<TKivSwitchItem> table{
      FString(1, "Name", &TKivSwitchItem::Name),
  };
  return table;
}

const TFieldTable<TKivVariableItem>& TKivVariableItem::Table() {
  static const TFieldTable<TKivVariableItem> table{
      FString(1, "Name", &TKivVariableItem::Name),
  };
  return table;
}

}  // namespace tessel
