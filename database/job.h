#pragma once

#include <cstdint>
#include <string>

#include "database/hero.h"

namespace tessel {

// A class's learned skills have the hero's form.
using TKivJobLearningItem = TKivPlayerLearningItem;
using TKivJobLearning = TKivPlayerLearning;

// A class (database table 30): its curves, lists and ranks replace the hero's own.
class TKivJobItem : public TRecord<TKivJobItem, TKivParamRecord> {
 public:
  explicit TKivJobItem(int32_t id) : TRecord(id) { Clear(); }
  static const TFieldTable<TKivJobItem>& Table();

  std::string Name;
  std::string Kept2;
  TKivJobLearning Skills;
};

// The classes; Get raises the job class message.
class TKivJob : public TTypedCatalog<TKivJobItem> {
 public:
  TKivJob();
};

}  // namespace tessel
