// MP3 bytes through the decoder, decoded to the end (a bounded amount).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/mp3_decoder.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    tessel::TMp3Decoder decoder(std::vector<uint8_t>(data, data + size));
    std::vector<float> buffer(4096 * 2);
    for (int i = 0; i < 4096 && decoder.Read(buffer.data(), 4096) > 0; ++i) {
    }
    decoder.Rewind();
    decoder.Read(buffer.data(), 1024);
  } catch (const tessel::Exception&) {
  }
  return 0;
}
