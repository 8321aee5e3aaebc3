/*
 * Keeps a runtime item for each database common event, steps the parallel ones and finds the one
 * to autostart. An item owns its interpreter but looks its event up by id on each call, so
 * trigger, switch and script come from the database. ResetItems has to fill the catalog before the
 * updates and queries find anything; LoadFromStream calls it first, then puts matching saved items
 * in place.
 */
#include "state/script/common_event.h"

#include <algorithm>

#include "database/common_event.h"
#include "database/database.h"
#include "database/messages.h"
#include "database/system.h"
#include "state/map/party.h"
#include "state/script/scripter.h"
#include "state/system.h"

namespace tessel {

TKivgCommonEvent* GameCommonEvents = nullptr;

namespace {

// A script of its end line only has nothing to run.
constexpr int32_t kEmptyScriptLines = 1;

}  // namespace

TKivgCommonEventItem::TKivgCommonEventItem(int32_t id)
    : TRecord(id), Scripter(std::make_unique<TKivgRegularScripter>()) {
  Clear();
}

TKivgCommonEventItem::~TKivgCommonEventItem() = default;

const TFieldTable<TKivgCommonEventItem>& TKivgCommonEventItem::Table() {
  using T = TKivgCommonEventItem;
  static const TFieldTable<T> table{
      FCustom<T>(1, "Scripter", [](T& r, TCatalogVarData& v, bool) { v.SetRecord(*r.Scripter); }),
  };
  return table;
}

const TKivCommonEventItem* TKivgCommonEventItem::DatabaseEvent() const {
  return DbCommonEvent != nullptr ? DbCommonEvent->Find(Id) : nullptr;
}

namespace {

// The event's switch condition holds, or it has none.
bool SwitchConditionHolds(const TKivCommonEventItem& event) {
  return !event.SwitchCondition || (GameSystem != nullptr && GameSystem->GetSwitch(event.SwitchId));
}

}  // namespace

void TKivgCommonEventItem::UpdateParallel() {
  const TKivCommonEventItem* event = DatabaseEvent();
  if (event == nullptr || !SwitchConditionHolds(*event) || event->Trigger != etParallel) return;
  // A script that has run out is started again on the next call, so a parallel event repeats while
  // its condition holds.
  if (!Scripter->IsRunning()) Scripter->Start(0, event->Script);
  Scripter->Update();
}

bool TKivgCommonEventItem::IsAutostartReady() const {
  const TKivCommonEventItem* event = DatabaseEvent();
  // Without the line count test, an empty event would stay ready and keep FirstAutostartReady from
  // reaching higher ids.
  return event != nullptr && SwitchConditionHolds(*event) && event->Trigger == etAutostart &&
         event->Script.Count() > kEmptyScriptLines;
}

TKivgCommonEvent::TKivgCommonEvent() : TTypedCatalog(SCommonEventMissing) {
  if (GameCommonEvents == nullptr) GameCommonEvents = this;
}

TKivgCommonEvent::~TKivgCommonEvent() {
  // A catalog that did not become the global one must leave the pointer to the other intact.
  if (GameCommonEvents == this) GameCommonEvents = nullptr;
}

void TKivgCommonEvent::ResetItems() {
  Clear();
  if (DbCommonEvent == nullptr) return;
  // The database's ids, gaps and all, so that an item always answers for its own event.
  for (const auto& event : DbCommonEvent->Items) Items.push_back(ItemClass(event->Id));
}

void TKivgCommonEvent::LoadFromStream(TStream& stream) {
  // Done before the stamp check, so a mismatch still leaves idle items for the whole database.
  ResetItems();
  // Saved scripts fit only the database they were saved with.
  if (GameParty == nullptr || DbSystem == nullptr ||
      GameParty->DatabaseStamp != DbSystem->SaveCount)
    return;
  // Read into a separate catalog, so saved ids cannot add to or reorder Items.
  TTypedCatalog<TKivgCommonEventItem> saved;
  saved.LoadFromStream(stream);
  for (auto& item : saved.Items) {
    // Needs Items in ascending id order. With items 1, 2 and 5, a saved 2 replaces its
    // counterpart, while a saved 3 lands on 5 and is dropped.
    auto it = std::lower_bound(Items.begin(), Items.end(), item->Id,
                               [](const auto& own, int32_t id) { return own->Id < id; });
    if (it != Items.end() && (*it)->Id == item->Id) *it = std::move(item);
  }
}

void TKivgCommonEvent::UpdateParallel() {
  for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->UpdateParallel();
}

// An event that stays ready is returned on every call, so later ones wait until its condition
// fails.
TKivgCommonEventItem* TKivgCommonEvent::FirstAutostartReady() const {
  for (const auto& item : Items) {
    auto& event = static_cast<TKivgCommonEventItem&>(*item);
    if (event.IsAutostartReady()) return &event;
  }
  return nullptr;
}

}  // namespace tessel
