// The party information's answers that read the heroes. Until the heroes exist, each gives
// the answer of a party whose heroes have nothing to say.
#include "state/party_info.h"

namespace tessel {

TKivgPlayerItem* TKivgPartyInfo::MemberAt(int32_t) const {
  return nullptr;
}

void TKivgPartyInfo::LoadFace(int32_t slot) {
  if (TVellumSheet* sheet = FaceSheetAt(slot)) sheet->Clear();
}

int32_t TKivgPartyInfo::EquippedCount(int32_t) const {
  return 0;
}

bool TKivgPartyInfo::AnyMemberCanUse(const TKivItemItem&) const {
  return false;
}

int32_t TKivgPartyInfo::AverageAgility() const {
  return AverageOf(0, MemberCount);
}

int32_t TKivgPartyInfo::AverageLevel() const {
  return AverageOf(0, MemberCount);
}

int32_t TKivgPartyInfo::Exhaustion() const {
  return ExhaustionOf(0, 0, 0, 0, 0);
}

}  // namespace tessel
