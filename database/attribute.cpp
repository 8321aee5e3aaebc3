/*
 * Binds an attribute's name, type and five rates to numbered fields with reset values, picks the
 * rate for a rank, and reports how many attributes the loaded database has.
 */
#include "database/attribute.h"

#include <climits>

#include "database/database.h"
#include "database/messages.h"

namespace tessel {

const TFieldTable<TKivAttribItem>& TKivAttribItem::Table() {
  using T = TKivAttribItem;
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),      FFixed<T, uint8_t>(2, "AttributeType", &T::AttributeType),
      FInt(11, "RateA", &T::RateA, 300), FInt(12, "RateB", &T::RateB, 200),
      FInt(13, "RateC", &T::RateC, 100), FInt(14, "RateD", &T::RateD, 50),
      FInt(15, "RateE", &T::RateE, 0),
  };
  return table;
}

// In a reset record rank 0 gives 300, rank 2 gives 100 and rank 4 gives 0.
int32_t TKivAttribItem::GetRate(int32_t rank) const {
  switch (rank) {
    case 0:
      return RateA;
    case 1:
      return RateB;
    case 2:
      return RateC;
    case 3:
      return RateD;
    case 4:
      return RateE;
    default:
      return 0;
  }
}

TKivAttrib::TKivAttrib() : TTypedCatalog(SAttribMissing) {}

int32_t DatabaseAttributeCount() {
  return DbAttrib ? DbAttrib->Count() : INT32_MAX;
}

}  // namespace tessel
