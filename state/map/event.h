#pragma once

#include <cstdint>
#include <memory>

#include "database/catalog.h"
#include "database/field_table.h"
#include "state/map/character.h"

namespace tessel {

class TKivEventItem;
class TKivEventPageItem;
class TKivgRegularScripter;

// Trigger of an event without an active page.
inline constexpr int32_t kNoTrigger = 5;

// A map event at run time: a map character that knows its database event, selects its
// active page from the page conditions and takes its look, movement and trigger from it,
// moves by itself as the page says, answers start requests and touches, and runs a
// parallel page's script in its own interpreter.
class TKivgEventItem : public TRecord<TKivgEventItem, TKivgCharacter> {
 public:
  explicit TKivgEventItem(int32_t id);
  // A scripter whose command is running when its event goes (a transfer rebuilding the
  // map's events) lives on until its frame's run has returned.
  ~TKivgEventItem() override;

  static const TFieldTable<TKivgEventItem>& Table();
  // The character reset, then the map unit's event of this id: its position and map; then
  // the page is selected.
  void Clear() override;
  // The record load (which clears and selects first), then the page again.
  void LoadFromStream(TStream& stream) override;

  // Chooses the active page: the highest page whose conditions all hold, or none. Taking
  // another page takes its look and movement and restarts the parallel script; the page
  // already active changes nothing.
  void SelectPage();
  // The active page's id, 0 when none; its trigger (TKivEventTrigger), kNoTrigger when none.
  int32_t ActivePageId() const;
  int32_t GetTrigger() const;
  // A start request for the main interpreter.
  void Start();
  // The touch triggers of an event that touches the party: on its own tile (layers 0 and
  // 2) and on the tile ahead (layer 1). True when the event was started.
  bool CheckTouchSameTile();
  bool CheckTouchAhead();

  void Move(int32_t dir) override;
  void UpdateSpriteDirection() override;
  void UpdateMovement() override;
  // A parallel page runs one frame of its script, then the character update.
  void Update() override;
  void Draw(TVellumBoard& board) override;

  // Not saved: the map unit's event record and the selected page (re-selected on load).
  const TKivEventItem* DatabaseEvent = nullptr;
  const TKivEventPageItem* ActivePage = nullptr;
  // Saved.
  uint8_t StartRequested;
  int32_t RouteStep;
  uint8_t StartedByDecisionKey;
  // The interpreter of a parallel page's script; never null.
  std::unique_ptr<TKivgRegularScripter> Scripter;

 private:
  struct TScriptRun;
  // Takes the page: look, movement, route position, and a fresh parallel script.
  void TakePage(const TKivEventPageItem& page);
  // Runs the parallel script for this frame; false when this event went meanwhile.
  bool RunParallelScript();
  // The run in progress of the parallel script; null between frames.
  TScriptRun* run_ = nullptr;
};

// The event characters of the current map, by event id.
class TKivgEvent : public TTypedCatalog<TKivgEventItem> {
 public:
  TKivgEvent();
  // The saved items are read only when the party's map stamp matches the map file at
  // hand; otherwise the catalog keeps what the map state set up. A saved event the map
  // does not have is dropped; an event of the map the save lacks keeps its set-up state.
  void LoadFromStream(TStream& stream) override;
  // Every item selects its page again, in order.
  void RefreshPages();
};

}  // namespace tessel
