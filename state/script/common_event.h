#pragma once

#include <cstdint>
#include <memory>

#include "database/catalog.h"
#include "database/field_table.h"

namespace tessel {

class TKivCommonEventItem;
class TKivgRegularScripter;

// A database common event at run time: the interpreter of its parallel script, and whether
// it is ready to autostart on the main interpreter. Its id is the database event's.
class TKivgCommonEventItem : public TRecord<TKivgCommonEventItem, TCatalogItem> {
 public:
  explicit TKivgCommonEventItem(int32_t id);
  ~TKivgCommonEventItem() override;
  TKivgCommonEventItem(const TKivgCommonEventItem&) = delete;
  TKivgCommonEventItem& operator=(const TKivgCommonEventItem&) = delete;

  static const TFieldTable<TKivgCommonEventItem>& Table();

  // One field frame of a parallel event: nothing while its switch condition fails (the
  // script keeps its place) or when it is not parallel; otherwise the script is started
  // when idle and runs at most one pass.
  void UpdateParallel();
  // The switch condition holds (or there is none), the trigger is autostart, and the
  // script has more than its end line.
  bool IsAutostartReady() const;
  // The database common event of this id; null when the database has none.
  const TKivCommonEventItem* DatabaseEvent() const;

  // Saved as a nested record; never null. Clear leaves it alone.
  std::unique_ptr<TKivgRegularScripter> Scripter;
};

// The common events of the running game: one item per database common event, with the
// database's ids (gaps included), in id order.
class TKivgCommonEvent : public TTypedCatalog<TKivgCommonEventItem> {
 public:
  // Becomes GameCommonEvents when there is none.
  TKivgCommonEvent();
  ~TKivgCommonEvent() override;
  TKivgCommonEvent(const TKivgCommonEvent&) = delete;
  TKivgCommonEvent& operator=(const TKivgCommonEvent&) = delete;

  // Empties the catalog, then makes one idle item per database common event.
  void ResetItems();
  // The saved items are read only when the party's database stamp matches the database
  // at hand; a saved item the database lacks is dropped, and every database common event
  // has an item afterwards (idle when the save had none).
  void LoadFromStream(TStream& stream) override;

  // Every item's UpdateParallel, in id order.
  void UpdateParallel();
  // The lowest-id item ready to autostart; null when none is.
  TKivgCommonEventItem* FirstAutostartReady() const;
};

// The common events of the running game; created with the save data.
extern TKivgCommonEvent* GameCommonEvents;

}  // namespace tessel
