// The database loader over arbitrary bytes: any input gives tables or an EReadError,
// never a crash, an out-of-bounds read or a huge allocation. The accessors that a count
// drives are asked about the loaded tables too.

#include <cstddef>
#include <cstdint>

#include "database/database.h"

namespace {

void Probe() {
  using namespace tessel;
  for (int32_t i = -1; i < 4; ++i) {
    DbSystem->GetStartMember(i);
    DbSystem->GetMenuCommand(i);
  }
  for (const auto& troop : DbMonGroup->Items) {
    auto& t = static_cast<TKivMonGroupItem&>(*troop);
    for (int32_t id = -1; id < 4; ++id) t.AppearsOnTerrain(id);
  }
  for (const auto& member : DbSystem->TestParty.Items)
    static_cast<TKivTestPlayerItem&>(*member).GetEquipment(0);

  // Ids and indices just outside every range the records know, and inside it.
  const int32_t probes[] = {-1, 0, 1, 2, 5, 6, 99, 100, 161, 162, 5000, 10143, 10144};
  auto probeParams = [&](const TKivParamRecord& r) {
    for (int32_t p : probes) {
      r.GetParamCurve(p % 7, p);
      r.GetConditionRank(p);
      r.GetAttributeRank(p);
      r.GetBattleCommand(p);
    }
  };
  for (const auto& hero : DbPlayer->Items) {
    auto& h = static_cast<TKivPlayerItem&>(*hero);
    probeParams(h);
    for (int32_t p : probes) h.GetInitialEquipment(p);
  }
  for (const auto& job : DbJob->Items) probeParams(static_cast<TKivJobItem&>(*job));
  for (const auto& item : DbItem->Items) {
    auto& it = static_cast<TKivItemItem&>(*item);
    for (int32_t p : probes) {
      it.UsableByHero(p);
      it.UsableByJob(p);
      it.HasCondition(p);
      it.HasAttribute(p);
    }
  }
  for (const auto& skill : DbSkill->Items) {
    auto& sk = static_cast<TKivSkillItem&>(*skill);
    for (int32_t p : probes) {
      sk.HasCondition(p);
      sk.HasAttribute(p);
    }
  }
  for (const auto& monster : DbMonster->Items) {
    auto& m = static_cast<TKivMonsterItem&>(*monster);
    for (int32_t p : probes) {
      m.GetConditionRank(p);
      m.GetAttributeRank(p);
    }
  }
  for (const auto& chipSet : DbChipSet->Items) {
    auto& c = static_cast<TKivChipSetItem&>(*chipSet);
    for (int32_t p : probes) {
      c.TerrainOfTile(p);
      c.LowerFlagsOfTile(p);
      c.UpperFlagsOfTile(p);
    }
  }
  for (const auto& animation : DbAnimation->Items)
    for (const auto& frame : static_cast<TKivAnimationItem&>(*animation).Frames.Items)
      for (const auto& cell : static_cast<TKivAnimationPatternItem&>(*frame).Cells.Items)
        static_cast<TKivAnimationCellItem&>(*cell).Opacity();
  // The layout reads terrain records, which a damaged file may lack: that raises.
  for (int32_t p : probes) {
    try {
      TKivBattle::GetHeroX(p % 5, p % 3, p % 4, p, p, p);
      TKivBattle::GetEnemyY(p % 5, p % 3, p % 4, p, p);
      TKivBattle::GetEnemyFacing(p % 5, p);
    } catch (const Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tessel::TKivDataBase db;
  db.Reset();
  tessel::TMemoryStream stream(data, size);
  try {
    db.LoadFromStream(stream);
  } catch (const tessel::EReadError&) {
  }
  Probe();
  return 0;
}
