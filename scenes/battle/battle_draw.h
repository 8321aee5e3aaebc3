#pragma once

#include <cstdint>
#include <vector>

namespace tessel {

// Kinds of battler in the draw order.
inline constexpr int32_t kOrderEnemy = 0;
inline constexpr int32_t kOrderHero = 1;

// One entry of the battle's draw order.
struct TOrder {
  int32_t BattlerIndex = 0;  // troop index of an enemy, hero id of a hero
  int32_t SortKey = 0;       // the screen y that sets the depth
  int32_t Kind = kOrderEnemy;
  friend bool operator==(const TOrder&, const TOrder&) = default;
};

// Sorting ascending draws lower battlers later; of two on the same line the one with the
// higher index first. -1, 0 or 1.
int32_t CompareBattlerOrder(const TOrder& a, const TOrder& b);

// The battlers of one battle frame in drawing order: the visible enemies in troop order and
// the party in slot order, sorted by CompareBattlerOrder (ties keep that order).
std::vector<TOrder> BattleDrawOrder();

}  // namespace tessel
