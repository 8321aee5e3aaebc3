#include "scenes/battle/battle_draw.h"

namespace tessel {

int32_t CompareBattlerOrder(const TOrder& a, const TOrder& b) {
  if (a.SortKey != b.SortKey) return a.SortKey < b.SortKey ? -1 : 1;
  if (a.BattlerIndex != b.BattlerIndex) return a.BattlerIndex > b.BattlerIndex ? -1 : 1;
  return 0;
}

}  // namespace tessel
