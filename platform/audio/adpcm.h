#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace tessel {

// Microsoft ADPCM to 16-bit PCM: our own converter for compressed wave files.

// Converter failure codes (the numbering of the platform's multimedia and converter errors).
constexpr int32_t MmsysErrInvalParam = 11;
constexpr int32_t AcmErrNotPossible = 512;

// The name of a multimedia error code: "MMSYSERR_ERROR" to "MMSYSERR_NODRIVERCB" for 1 to 20,
// "ACMERR_NOTPOSSIBLE" to "ACMERR_CANCELED" for 512 to 515; "Unspecified error" otherwise.
std::string MultimediaErrorName(int32_t code);

// A conversion failed: "ACM Error\r(<code name>)".
class EAcmError : public Exception {
 public:
  explicit EAcmError(int32_t code);
  int32_t Code;
};

// A Microsoft ADPCM stream format, as its wave format chunk gives it.
struct TAdpcmFormat {
  int Channels = 1;                   // 1 or 2
  int SampleRate = 22050;             // > 0
  int BlockAlign = 256;               // bytes per block, at least the block header (7 per channel)
  int SamplesPerBlock = 0;            // frames per whole block
  std::vector<int16_t> Coefficients;  // predictor pairs: first, second, first, second, ...
};

// Reads a format chunk (all its bytes, tag first). Raises EAcmError AcmErrNotPossible when
// the tag is not 2, the channel count is not 1 or 2, the rate is 0, the blocks are too
// small for their header or the chunk lacks its predictor table.
TAdpcmFormat ParseAdpcmFormat(const uint8_t* chunk, size_t size);

// Decodes `size` bytes of blocks into interleaved 16-bit little-endian PCM bytes of the same
// channels and rate. A last block cut short is decoded as far as its bytes go (nothing when
// even its header is incomplete). A block naming a predictor outside the table raises
// EAcmError AcmErrNotPossible.
std::vector<uint8_t> DecodeAdpcm(const TAdpcmFormat& format, const uint8_t* data, size_t size);

}  // namespace tessel
