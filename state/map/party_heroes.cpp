// Until the heroes exist, the party has no leader to take a graphic from and nobody whom
// floors or conditions could touch.
#include "state/map/party_heroes.h"

namespace tessel {

bool LeaderGraphic(std::string&, int32_t&, int32_t&) {
  return false;
}

bool ApplyFloorDamage(int32_t) {
  return false;
}

void ApplyConditionStepEffects() {}

}  // namespace tessel
