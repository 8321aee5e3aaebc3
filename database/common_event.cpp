/*
 * Maps the chunk ids of a common event to its fields and their defaults, and gives the catalog of
 * common events the message it raises for a missing event.
 */
#include "database/common_event.h"

#include "database/messages.h"

namespace tessel {

const TFieldTable<TKivCommonEventItem>& TKivCommonEventItem::Table() {
  using T = TKivCommonEventItem;
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FFixed<T, uint8_t>(11, "Trigger", &T::Trigger, kCommonEventCallOnly),
      FByte(12, "SwitchCondition", &T::SwitchCondition, 0),
      FInt(13, "SwitchId", &T::SwitchId, 1),
      FScriptSize<T>(21),
      FScriptBytes<T>(22),
  };
  return table;
}

TKivCommonEvent::TKivCommonEvent() : TTypedCatalog(SCommonEventMissing) {}

}  // namespace tessel
