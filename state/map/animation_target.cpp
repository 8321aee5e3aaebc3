// The map characters as targets of the battle animation an event plays on the map.

#include "state/map/character.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/screen.h"

namespace tessel {

namespace {

// Target ids 10001 to 10004 name the party and the vehicles in map-character kind order.
constexpr int32_t kFirstCharacterTarget = 10001;
constexpr int32_t kLastCharacterTarget = 10004;

// A view of one character as an animation target. The screen looks its target up afresh
// every frame and keeps no pointer, so one view serves every lookup.
class TCharacterTarget : public TKivgAnimationTarget {
 public:
  TKivgCharacter* Character = nullptr;

  int32_t ScreenX() const override { return Character->ScreenX(); }
  int32_t ScreenY() const override { return Character->ScreenY(); }
  void Flash(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t frames) override {
    Character->Flash(red, green, blue, strength, frames);
  }
};

TKivgCharacter* TargetCharacter(int32_t id) {
  if (id >= kFirstCharacterTarget && id <= kLastCharacterTarget)
    return MapCharacter(id - kFirstCharacterTarget);
  return GameMap != nullptr ? GameMap->Events.Find(id) : nullptr;
}

}  // namespace

TKivgAnimationTarget* FindAnimationTarget(int32_t id) {
  static TCharacterTarget target;
  target.Character = TargetCharacter(id);
  return target.Character != nullptr ? &target : nullptr;
}

}  // namespace tessel
