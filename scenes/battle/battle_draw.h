#pragma once

#include <cstdint>

namespace tessel {

// Kinds of battler in the draw order.
inline constexpr int32_t kOrderEnemy = 0;
inline constexpr int32_t kOrderHero = 1;

// One entry of the battle's draw order.
struct TOrder {
  int32_t BattlerIndex = 0;  // troop index of an enemy, hero id of a hero
  int32_t SortKey = 0;       // the screen y that sets the depth
  int32_t Kind = kOrderEnemy;
};

// Sorting ascending draws lower battlers later; of two on the same line the one with the
// higher index first. -1, 0 or 1.
int32_t CompareBattlerOrder(const TOrder& a, const TOrder& b);

}  // namespace tessel
