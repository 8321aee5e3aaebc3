/*
 * Parses the format chunk of a Microsoft ADPCM wave and expands its blocks to 16-bit PCM.
 * ParseAdpcmFormat checks the fields and loads the predictor table that DecodeAdpcm needs. Each
 * block carries its own starting state, so blocks decode independently, while inside a block each
 * nibble depends on the samples and step left by the one before it on the same channel.
 */
#include "platform/audio/adpcm.h"

#include <algorithm>

namespace tessel {
namespace {

constexpr uint16_t kAdpcmTag = 2;
constexpr size_t kBaseFormatSize = 18;  // tag .. extra size
constexpr int kHeaderBytesPerChannel = 7;
constexpr int kMaxCoefficients = 256;
constexpr int kMinDelta = 16;
constexpr int kMaxDelta = 1 << 24;
constexpr int kAdaptShift = 8;

// Scale of the step after each nibble, in 1/256.
constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                 768, 614, 512, 409, 307, 230, 230, 230};

const char* const kMmsysNames[] = {
    "MMSYSERR_ERROR",        "MMSYSERR_BADDEVICEID",  "MMSYSERR_NOTENABLED",
    "MMSYSERR_ALLOCATED",    "MMSYSERR_INVALHANDLE",  "MMSYSERR_NODRIVER",
    "MMSYSERR_NOMEM",        "MMSYSERR_NOTSUPPORTED", "MMSYSERR_BADERRNUM",
    "MMSYSERR_INVALFLAG",    "MMSYSERR_INVALPARAM",   "MMSYSERR_HANDLEBUSY",
    "MMSYSERR_INVALIDALIAS", "MMSYSERR_BADDB",        "MMSYSERR_KEYNOTFOUND",
    "MMSYSERR_READERROR",    "MMSYSERR_WRITEERROR",   "MMSYSERR_DELETEERROR",
    "MMSYSERR_VALNOTFOUND",  "MMSYSERR_NODRIVERCB",
};
const char* const kAcmNames[] = {"ACMERR_NOTPOSSIBLE", "ACMERR_BUSY", "ACMERR_UNPREPARED",
                                 "ACMERR_CANCELED"};

int Read16(const uint8_t* p) {
  // The cast restores the sign: bytes FF FF give -1, where ReadU16 gives 65535.
  return static_cast<int16_t>(p[0] | (p[1] << 8));
}
unsigned ReadU16(const uint8_t* p) {
  return static_cast<unsigned>(p[0] | (p[1] << 8));
}
uint32_t ReadU32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Decoder state of one channel inside a block: the chosen predictor pair, the step, and the last
// two samples, Sample1 being the newer.
struct TChannelState {
  int Coef1 = 0;
  int Coef2 = 0;
  int Delta = 0;
  int Sample1 = 0;
  int Sample2 = 0;
};

// Predicts a sample from the last two, corrects it by the signed nibble times the step, then
// rescales the step. With Coef1 256, Coef2 0, Sample1 100 and Delta 16, nibble 9 means -7: the
// sample is 100 - 112 = -12 and the step becomes 614 * 16 / 256 = 38, rounded down.
int16_t Expand(TChannelState& s, unsigned nibble) {
  const int signedNibble = nibble >= 8 ? static_cast<int>(nibble) - 16 : static_cast<int>(nibble);
  // The prediction rounds toward minus infinity (an arithmetic shift).
  // 64-bit arithmetic: the step size of a hostile stream grows without bound, and its
  // products would overflow. Real streams never come near the cap on the step.
  const int64_t prediction =
      (int64_t{s.Sample1} * s.Coef1 + int64_t{s.Sample2} * s.Coef2) >> kAdaptShift;
  const int sample = static_cast<int>(
      std::clamp<int64_t>(prediction + int64_t{signedNibble} * s.Delta, -32768, 32767));
  s.Sample2 = s.Sample1;
  s.Sample1 = sample;
  // The lower limit keeps the step from shrinking to 0, where it would stay and no nibble could
  // change the prediction. Nibble 0 at step 16 gives 14, raised back to 16.
  s.Delta = static_cast<int>(std::clamp<int64_t>(
      (int64_t{kAdaptation[nibble]} * s.Delta) >> kAdaptShift, kMinDelta, kMaxDelta));
  return static_cast<int16_t>(sample);
}

// Low byte first, whatever the byte order of the machine; -2 is stored as FE FF.
void Put(std::vector<uint8_t>& out, int sample) {
  out.push_back(static_cast<uint8_t>(sample & 0xFF));
  out.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
}

}  // namespace

std::string MultimediaErrorName(int32_t code) {
  if (code >= 1 && code <= 20) return kMmsysNames[code - 1];
  if (code >= AcmErrNotPossible && code < AcmErrNotPossible + 4)
    return kAcmNames[code - AcmErrNotPossible];
  return "Unspecified error";
}

EAcmError::EAcmError(int32_t code)
    : Exception("ACM Error\r(" + MultimediaErrorName(code) + ")"), Code(code) {}

TAdpcmFormat ParseAdpcmFormat(const uint8_t* chunk, size_t size) {
  // The 22 bytes reach through the samples per block and the predictor count, so the fixed reads
  // below stay inside the chunk.
  if (size < kBaseFormatSize + 4 || ReadU16(chunk) != kAdpcmTag) throw EAcmError(AcmErrNotPossible);
  TAdpcmFormat f;
  f.Channels = static_cast<int>(ReadU16(chunk + 2));
  const uint32_t rate = ReadU32(chunk + 4);
  f.BlockAlign = static_cast<int>(ReadU16(chunk + 12));
  f.SamplesPerBlock = static_cast<int>(ReadU16(chunk + 18));
  const int count = static_cast<int>(ReadU16(chunk + 20));
  if ((f.Channels != 1 && f.Channels != 2) || rate == 0 || rate > 1000000 ||
      f.BlockAlign < kHeaderBytesPerChannel * f.Channels || count < 1 || count > kMaxCoefficients ||
      size < kBaseFormatSize + 4 + static_cast<size_t>(count) * 4)
    throw EAcmError(AcmErrNotPossible);
  f.SampleRate = static_cast<int>(rate);
  // A block holds its two header samples and two samples per byte after the header.
  const int capacity = 2 + (f.BlockAlign - kHeaderBytesPerChannel * f.Channels) * 2 / f.Channels;
  // A count the block cannot hold is replaced by the capacity: a mono block of 256 bytes holds 2 +
  // 249 * 2 = 500 frames.
  if (f.SamplesPerBlock < 2 || f.SamplesPerBlock > capacity) f.SamplesPerBlock = capacity;
  f.Coefficients.resize(static_cast<size_t>(count) * 2);
  for (int i = 0; i < count * 2; ++i)
    f.Coefficients[i] = static_cast<int16_t>(Read16(chunk + 22 + i * 2));
  return f;
}

std::vector<uint8_t> DecodeAdpcm(const TAdpcmFormat& format, const uint8_t* data, size_t size) {
  const int channels = format.Channels;
  const size_t align = static_cast<size_t>(format.BlockAlign);
  const size_t header = static_cast<size_t>(kHeaderBytesPerChannel * channels);
  const int coefficientPairs = static_cast<int>(format.Coefficients.size() / 2);
  // Checked again because a caller can fill the format by hand. It also rules out a block size of
  // 0, which would break the division and the loop below.
  if ((channels != 1 && channels != 2) || align < header) throw EAcmError(MmsysErrInvalParam);

  std::vector<uint8_t> out;
  out.reserve((size / align + 1) * static_cast<size_t>(format.SamplesPerBlock) * channels * 2);
  // A tail shorter than a block header ends the loop and yields no output.
  for (size_t offset = 0; offset + header <= size; offset += align) {
    const uint8_t* block = data + offset;
    const size_t bytes = std::min(align, size - offset);
    TChannelState state[2];
    for (int c = 0; c < channels; ++c) {
      // Header fields are grouped by kind, not by channel: predictors, steps, newer samples, older
      // samples. In stereo these groups start at bytes 0, 2, 6 and 10; in mono at 0, 1, 3 and 5.
      const int predictor = block[c];
      if (predictor >= coefficientPairs) throw EAcmError(AcmErrNotPossible);
      state[c].Coef1 = format.Coefficients[predictor * 2];
      state[c].Coef2 = format.Coefficients[predictor * 2 + 1];
      state[c].Delta = Read16(block + channels + c * 2);
      state[c].Sample1 = Read16(block + channels * 3 + c * 2);
      state[c].Sample2 = Read16(block + channels * 5 + c * 2);
    }
    // Sample2 is the older of the two, so it is written first.
    for (int c = 0; c < channels; ++c) Put(out, state[c].Sample2);
    for (int c = 0; c < channels; ++c) Put(out, state[c].Sample1);

    // Nibbles, high first; in stereo the high nibble is the left channel.
    const size_t nibbles =
        std::min((bytes - header) * 2, static_cast<size_t>(format.SamplesPerBlock - 2) * channels);
    for (size_t n = 0; n < nibbles; ++n) {
      const uint8_t byte = block[header + n / 2];
      const unsigned nibble = (n % 2 == 0) ? byte >> 4 : byte & 0x0F;
      // In stereo, even nibbles go to the first channel and odd ones to the second, which leaves
      // the output interleaved.
      Put(out, Expand(state[channels == 2 ? n % 2 : 0], nibble));
    }
  }
  return out;
}

}  // namespace tessel
