// Standard MIDI file bytes through the reader, then a walk over what it built.
#include <cstddef>
#include <cstdint>

#include "media/sound/midi_file.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const tessel::TMidiSong song = tessel::ReadMidiSong(data, size);
    uint32_t sum = song.LoopIndex < song.Events.size() ? song.Events[song.LoopIndex].Tick : 0;
    for (const auto& e : song.Events) {
      if (e.DataLength > 0) sum += song.DataOf(e)[e.DataLength - 1];
      if (e.LongIndex >= 0)
        sum += static_cast<uint32_t>(song.LongMessages.at(static_cast<size_t>(e.LongIndex)).size());
    }
    volatile uint32_t keep = sum;
    (void)keep;
  } catch (const tessel::Exception&) {
  }
  return 0;
}
