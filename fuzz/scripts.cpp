// Fuzzes the interpreter: scripts packed from arbitrary bytes run as the main script, a
// parallel common event, an autostart common event and a map event's page of a small game
// built in memory, 60 field frames, each bounded by the line budget. Every registered
// command family (flow, messages, values, heroes, settings, scenes, places and characters,
// screen, pictures, media and key input), jump and call may be met in any order and at any
// indent; the run ends in the engine's messages (a missing event, page, common event, hero,
// animation or picture file, the call stack overflow) or in a return to the title, never in a
// crash, an overflow or a hang.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "database/common_event.h"
#include "database/database.h"
#include "database/map_event.h"
#include "database/map_unit.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "platform/exception.h"
#include "platform/stream.h"
#include "state/battle/hero.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/map/ship.h"
#include "state/party_info.h"
#include "state/picture.h"
#include "state/screen.h"
#include "state/script/common_event.h"
#include "state/script/scripter.h"
#include "state/system.h"
#include "state/teleport.h"

namespace {

using namespace tessel;

constexpr int32_t kFrames = 60;
// The parts of the input, in order.
enum TPart : int32_t { ptMain, ptParallel, ptAutostart, ptEventPage };

// Splits the input at 0xFF 0xFE marks into the packed scripts of the parts; each unpacks as
// far as its bytes hold whole lines.
TKivEventScriptList ScriptAt(const uint8_t* data, size_t size, int32_t which) {
  size_t begin = 0;
  for (int32_t part = 0; part < which && begin < size; ++part) {
    while (begin + 1 < size && !(data[begin] == 0xFF && data[begin + 1] == 0xFE)) ++begin;
    begin = begin + 2 < size ? begin + 2 : size;
  }
  size_t end = begin;
  while (end + 1 < size && !(data[end] == 0xFF && data[end + 1] == 0xFE)) ++end;
  if (end + 1 >= size) end = size;
  TKivEventScriptList script;
  TMemoryStream stream(data + begin, end - begin);
  try {
    script.LoadFromStream(stream);
  } catch (const Exception&) {
    // The lines read before the damage stay.
  }
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TKivDataBase database;
  DbPlayer->ResetCount(1);
  DbCommonEvent->ResetCount(2);
  TKivCommonEventItem& parallel = DbCommonEvent->Get(1);
  parallel.Trigger = etParallel;
  parallel.Script = ScriptAt(data, size, ptParallel);
  TKivCommonEventItem& autostart = DbCommonEvent->Get(2);
  autostart.Trigger = etAutostart;
  autostart.SwitchCondition = 1;
  autostart.SwitchId = 1;
  autostart.Script = ScriptAt(data, size, ptAutostart);

  TKivMap unit(1);
  MapUnit = &unit;
  TKivEventItem& event = *unit.Events.FindOrAdd(1);
  event.Pages.ItemAt(0)->Script = ScriptAt(data, size, ptEventPage);

  TMultiInput input;
  TKivgSystem system;
  TKivgPlayer heroes;
  heroes.Reset();
  TKivgPartyInfo partyInfo;
  auto map = std::make_unique<TKivgMap>();
  GameMap = map.get();
  TKivgParty party;
  TKivgShip boat(vkBoat), ship(vkShip), airship(vkAirship);
  map->Events.FindOrAdd(1)->StartRequested = 1;
  TKivgScreen screen;
  GameScreen = &screen;
  TKivgPicture pictures;
  GamePictures = &pictures;
  // The teleport list and escape point, the screen's brightness and the reset request.
  TKivgTeleport teleports;
  TVellumDraw draw;
  TKivgCommonEvent commonEvents;
  commonEvents.ResetItems();
  TKivgScripter scripter;
  scripter.Frames.Push(ScriptAt(data, size, ptMain), 0, false);

  try {
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      commonEvents.UpdateParallel();
      scripter.Update();
      system.SceneCode = scnField;  // a scene a command might ask for is left at once
    }
  } catch (const Exception&) {
    // A script's missing reference or the call limit: the engine's message.
  } catch (const EVellumDrawReset&) {
    // Return to title: the game would start again from its title.
  }
  GameScreen = nullptr;
  GamePictures = nullptr;
  GameMap = nullptr;
  MapUnit = nullptr;
  return 0;
}
