// A hero's own choice of action in battle.
#include "state/battle/hero.h"

namespace tessel {

// Until the ratings of automatic battle are here, a hero that chooses by itself chooses
// nothing.
void TKivgPlayerItem::ChooseAction() {
  Action->Clear();
}

}  // namespace tessel
