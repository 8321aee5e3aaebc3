/*
 * Describes the stored form of a condition and gives condition 1, death, rules that the field
 * table alone does not express. Clear and LoadFromStream run the table-driven base version first
 * and then overwrite a few fields by id, so the order inside them matters. DatabaseConditionCount
 * reads the global DbStatus, so its callers need no access to the catalog.
 */
#include "database/condition.h"

#include <climits>

#include "database/database.h"
#include "database/messages.h"

namespace tessel {

const TFieldTable<TKivStatusItem>& TKivStatusItem::Table() {
  using T = TKivStatusItem;
  // Built once, on the first call, and shared by all records. The last argument, where given, is
  // the field's default, for example 50 for Priority.
  static const TFieldTable<T> table{
      FString(1, "Name", &T::Name),
      FFixed<T, uint8_t>(2, "Persistent", &T::Persistent),
      FInt(3, "Color", &T::Color, 6),
      FInt(4, "Priority", &T::Priority, 50),
      FFixed<T, uint8_t>(5, "Restriction", &T::Restriction),
      FInt(11, "RateA", &T::RateA, 100),
      FInt(12, "RateB", &T::RateB, 80),
      FInt(13, "RateC", &T::RateC, 60),
      FInt(14, "RateD", &T::RateD, 30),
      FInt(15, "RateE", &T::RateE, 0),
      FInt(21, "MinTurns", &T::MinTurns, 0),
      FInt(22, "RecoveryRate", &T::RecoveryRate, 0),
      FInt(23, "DamageRecoveryRate", &T::DamageRecoveryRate, 0),
      FInt(30, "ParamChangeMode", &T::ParamChangeMode, 0),
      FByte(31, "AffectsAttack", &T::AffectsAttack, 0),
      FByte(32, "AffectsDefense", &T::AffectsDefense, 0),
      FByte(33, "AffectsSpirit", &T::AffectsSpirit, 0),
      FByte(34, "AffectsAgility", &T::AffectsAgility, 0),
      FInt(35, "HitRateLimit", &T::HitRateLimit, 100),
      FByte(36, "FlagA", &T::FlagA, 0),
      FByte(37, "ReflectSkills", &T::ReflectSkills, 0),
      FByte(38, "FlagC", &T::FlagC, 0),
      FInt(39, "PoseIndex", &T::PoseIndex, 6),
      FByte(41, "SkillLimitAttack", &T::SkillLimitAttack, 0),
      FInt(42, "SkillLimitAttackValue", &T::SkillLimitAttackValue, 0),
      FByte(43, "SkillLimitSpirit", &T::SkillLimitSpirit, 0),
      FInt(44, "SkillLimitSpiritValue", &T::SkillLimitSpiritValue, 0),
      FInt(45, "HpEffect", &T::HpEffect, 0),
      FInt(46, "SpEffect", &T::SpEffect, 0),
      FString(51, "Message1", &T::Message1),
      FString(52, "Message2", &T::Message2),
      FString(53, "Message3", &T::Message3),
      FString(54, "Message4", &T::Message4),
      FString(55, "Message5", &T::Message5),
      FInt(61, "HpPerTurnRate", &T::HpPerTurnRate, 0),
      FInt(62, "HpPerTurn", &T::HpPerTurn, 0),
      FInt(63, "HpStepInterval", &T::HpStepInterval, 0),
      FInt(64, "HpPerStep", &T::HpPerStep, 0),
      FInt(65, "SpPerTurnRate", &T::SpPerTurnRate, 0),
      FInt(66, "SpPerTurn", &T::SpPerTurn, 0),
      FInt(67, "SpStepInterval", &T::SpStepInterval, 0),
      FInt(68, "SpPerStep", &T::SpPerStep, 0),
  };
  return table;
}

namespace {
constexpr int32_t kDeathColor = 5;
constexpr int32_t kDeathPriority = 100;
constexpr uint8_t kCannotAct = 1;
}  // namespace

void TKivStatusItem::Clear() {
  TRecord::Clear();
  // Must follow the base Clear, which would put back table defaults such as colour 6 and priority
  // 50. The constructor calls Clear after the base has taken the id, so a new record 1 starts as
  // death.
  if (Id == kDeathCondition) {
    Persistent = 1;
    Color = kDeathColor;
    Priority = kDeathPriority;
    Restriction = kCannotAct;
  }
}

void TKivStatusItem::LoadFromStream(TStream& stream) {
  TRecord::LoadFromStream(stream);
  // The third message decides whether a repeated infliction clears the battle message
  // lines; death never does, whatever the file holds.
  if (Id == kDeathCondition) {
    // Emptied after the base load, which could otherwise fill them again from the file. The values
    // that Clear sets for death are not forced again here.
    Message3.clear();
    Message4.clear();
  }
}

TKivStatus::TKivStatus() : TTypedCatalog(SStatusMissing) {}

int32_t DatabaseConditionCount() {
  // With no catalog the result is too large to cut an array short; with 12 conditions it is 12.
  return DbStatus ? DbStatus->Count() : INT32_MAX;
}

}  // namespace tessel
