/*
 * Collects a short summary of the running game and maps it to numbered chunks of a record. Saving
 * discards whatever the header held, refills it from the clock and GamePartyInfo, and then lets
 * the table-driven base class write it. The two getters give bounds-checked access to the face
 * arrays.
 */
#include "state/save_header.h"

#include "platform/local_time.h"
#include "state/battle/hero.h"
#include "state/party_info.h"

namespace tessel {

TKivgSaveHeader* GameSaveHeader = nullptr;

namespace {

// Face name and index of member n are chunks 21 + 2n and 22 + 2n.
template <int32_t N>
void AddFace(std::vector<TFieldTable<TKivgSaveHeader>::TEntry>& entries, const char* name,
             const char* index) {
  using T = TKivgSaveHeader;
  // N is a template argument, so each lambda reaches its array slot without capturing anything.
  // The four calls in Entries fill ids 21 to 28 without a gap: N = 3 gives 27 and 28.
  entries.push_back({21 + 2 * N, name,
                     [](T& r, TCatalogVarData& v, bool) { v.SetString(r.FaceNames[N], true); },
                     [](T& r) { r.FaceNames[N].clear(); }});
  entries.push_back({22 + 2 * N, index,
                     [](T& r, TCatalogVarData& v, bool) { v.SetInteger(r.FaceIndexes[N], 0); },
                     [](T& r) { r.FaceIndexes[N] = 0; }});
}

std::vector<TFieldTable<TKivgSaveHeader>::TEntry> Entries() {
  using T = TKivgSaveHeader;
  std::vector<TFieldTable<T>::TEntry> entries{
      FDouble(1, "SaveTime", &T::SaveTime, 0.0),
      FString(11, "LeaderName", &T::LeaderName),
      FInt(12, "LeaderLevel", &T::LeaderLevel, 0),
      FInt(13, "LeaderHp", &T::LeaderHp, 0),
  };
  AddFace<0>(entries, "FaceName1", "FaceIndex1");
  AddFace<1>(entries, "FaceName2", "FaceIndex2");
  AddFace<2>(entries, "FaceName3", "FaceIndex3");
  AddFace<3>(entries, "FaceName4", "FaceIndex4");
  return entries;
}

}  // namespace

const TFieldTable<TKivgSaveHeader>& TKivgSaveHeader::Table() {
  static const TFieldTable<TKivgSaveHeader> table(Entries());
  return table;
}

void TKivgSaveHeader::SaveToStream(TStream& stream) {
  // Members missing from the party are skipped below, so without this they would keep the faces of
  // an earlier save or load.
  Clear();
  SaveTime = LocalDateTime();
  // Without a GamePartyInfo the loop does not run, and the record carries the save time with an
  // empty leader and no faces.
  for (int32_t slot = 0; GamePartyInfo && slot < kFaces; ++slot) {
    const TKivgPlayerItem* member = GamePartyInfo->MemberAt(slot);
    if (!member) continue;
    if (slot == 0) {
      LeaderName = member->GetName();
      LeaderLevel = member->GetLevel();
      LeaderHp = member->Hp;
    }
    FaceNames[static_cast<size_t>(slot)] = member->GetFaceName();
    FaceIndexes[static_cast<size_t>(slot)] = member->GetFaceIndex();
  }
  TRecord::SaveToStream(stream);
}

std::string TKivgSaveHeader::GetFaceName(int32_t index) const {
  return index >= 0 && index < kFaces ? FaceNames[static_cast<size_t>(index)] : std::string{};
}

int32_t TKivgSaveHeader::GetFaceIndex(int32_t index) const {
  return index >= 0 && index < kFaces ? FaceIndexes[static_cast<size_t>(index)] : 0;
}

}  // namespace tessel
