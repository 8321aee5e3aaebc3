#pragma once

#include <cstdint>
#include <string>

#include "database/catalog.h"
#include "database/field_table.h"

namespace tessel {

// One attribute: an element or weapon kind with a damage percent per resistance rank.
class TKivAttribItem : public TRecord<TKivAttribItem> {
 public:
  explicit TKivAttribItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivAttribItem>& Table();

  // The damage percent against a battler of rank 0 to 4 (A to E); 0 for any other rank.
  int32_t GetRate(int32_t rank) const;

  std::string Name;
  // 0 and 1: the two groups whose rates combine differently in damage.
  uint8_t AttributeType;
  int32_t RateA;
  int32_t RateB;
  int32_t RateC;
  int32_t RateD;
  int32_t RateE;
};

// The attributes; Get raises the attribute message.
class TKivAttrib : public TTypedCatalog<TKivAttribItem> {
 public:
  TKivAttrib();
};

// The number of attributes in the loaded database (DbAttrib), which bounds the per-attribute
// arrays of other records when they are saved; no bound (INT32_MAX) while there is none.
int32_t DatabaseAttributeCount();

}  // namespace tessel
