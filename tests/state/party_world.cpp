/*
 * Writes a small game to a temporary folder, loads it back and builds the live state that field
 * tests work on. The constructor makes the parts in a fixed order, with the loaded game first, and
 * the destructor undoes that order. The helpers then run frames by hand: they set the input,
 * update the map's characters in index order and put the input they set back to neutral.
 */
#include "tests/state/party_world.h"

#include "database/map_event.h"
#include "tools/gamekit/art.h"

namespace tessel::test {

TPartyWorld::TPartyWorld(const TBuild& build) {
  {
    // The inner block ends the writer before the loader below opens the same folder.
    gamekit::TGameFolder game(Folder.Folder());
    gamekit::MakeMinimalGame(game);
    gamekit::WritePicture(game.Folder(), "CharSet", gamekit::art::kVehicles);
    // Set before the build function runs, so a test can still change them.
    DbSystem->BoatSheet = DbSystem->ShipSheet = DbSystem->AirshipSheet = gamekit::art::kVehicles;
    DbSystem->BoatIndex = 0;
    DbSystem->ShipIndex = 1;
    DbSystem->AirshipIndex = 2;
    if (build) build(game);
    game.Write();
  }
  game_ = std::make_unique<gamekit::TLoadedGame>(Folder.Folder());
  input_ = std::make_unique<TMultiInput>();
  link_ = std::make_unique<TKivgSceneLinkGuard>(Scenes);
  system_ = std::make_unique<TKivgSystem>(&Audio);
  map_ = std::make_unique<TKivgMap>();
  GameMap = map_.get();
  party_ = std::make_unique<TKivgParty>();
  boat_ = std::make_unique<TKivgShip>(vkBoat);
  ship_ = std::make_unique<TKivgShip>(vkShip);
  airship_ = std::make_unique<TKivgShip>(vkAirship);
  heroes_ = std::make_unique<TKivgPlayer>();
  heroes_->Reset();
  partyInfo_ = std::make_unique<TKivgPartyInfo>();
  board_.SetSize(320, 240);
}

TPartyWorld::~TPartyWorld() {
  // This is the exact reverse of construction. Leaving it to the member order would end the scene
  // link before the map and party.
  partyInfo_.reset();
  heroes_.reset();
  airship_.reset();
  ship_.reset();
  boat_.reset();
  party_.reset();
  GameMap = nullptr;
  map_.reset();
  system_.reset();
  link_.reset();
  input_.reset();
  game_.reset();
}

void TPartyWorld::Enter(int32_t mapId, int32_t x, int32_t y) {
  party_->SetPosition(mapId, x, y);
}

void TPartyWorld::ActivatePages() {
  for (int32_t i = 0; i < map_->Events.Count(); ++i) {
    TKivgEventItem& event = *map_->Events.ItemAt(i);
    event.ActivePage = event.DatabaseEvent ? event.DatabaseEvent->Pages.ItemAt(0) : nullptr;
    event.Through = 0;
  }
}

void TPartyWorld::Frame() {
  // All marks are cleared before the first update, so a mark set during the frame lasts until its
  // end.
  for (int32_t i = 0; i < map_->CharacterCount(); ++i) map_->CharacterAt(i)->Updated = 0;
  for (int32_t i = 0; i < map_->CharacterCount(); ++i)
    if (TKivgCharacter* c = map_->CharacterAt(i)) c->Update();
}

void TPartyWorld::Walk(int32_t direction, int32_t frames) {
  input_->Direction = direction;
  for (int32_t f = 0; f < frames; ++f) Frame();
  input_->Direction = kDirectionNone;
}

void TPartyWorld::Press(int32_t input) {
  input_->Trigger = InputBit(input);
  Frame();
  input_->Trigger = 0;
}

const TVellumBoard& TPartyWorld::Draw() {
  board_.Clear();
  for (int32_t i = 0; i < map_->CharacterCount(); ++i)
    if (TKivgCharacter* c = map_->CharacterAt(i)) c->Draw(board_);
  return board_;
}

}  // namespace tessel::test
