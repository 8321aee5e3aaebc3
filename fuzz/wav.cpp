// Wave file bytes through the reader: the chunk walk, PCM checks and the ADPCM decoder.
#include <cstddef>
#include <cstdint>

#include "media/sound/wave_player.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const tessel::TWaveData wave = tessel::ReadWave(data, size);
    if (wave.Pcm->Frames() > 0) {
      volatile uint8_t last =
          wave.Pcm->Bytes[wave.Pcm->Frames() * wave.Pcm->Format.BlockAlign() - 1];
      (void)last;
    }
  } catch (const tessel::Exception&) {
  }
  return 0;
}
