#pragma once

#include <cstdint>
#include <string>

#include "database/catalog.h"
#include "database/field_table.h"
#include "database/map_event.h"

namespace tessel {

// The trigger of a common event that never starts by itself (only by call).
inline constexpr uint8_t kCommonEventCallOnly = 5;

// A common event: a database script that belongs to no map (database table 25).
class TKivCommonEventItem : public TRecord<TKivCommonEventItem, TKivBaseEventPageItem> {
 public:
  explicit TKivCommonEventItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivCommonEventItem>& Table();

  std::string Name;
  // 3 autostart, 4 parallel process; any other value only by call.
  uint8_t Trigger;
  // Non-zero: the event starts by itself only while SwitchId is ON.
  uint8_t SwitchCondition;
  int32_t SwitchId;
};

// The common events; Get and GetAt raise the common event message.
class TKivCommonEvent : public TTypedCatalog<TKivCommonEventItem> {
 public:
  TKivCommonEvent();
};

}  // namespace tessel
