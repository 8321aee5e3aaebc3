/*
 * Writes and reads the integers and strings of record files, with strings carried as a varint
 * length and raw bytes. ReadVarString copies straight from the stream's window when the whole text
 * lies in it, and otherwise checks the length against the remaining bytes before allocating.
 */
#include "database/record_stream.h"

#include "platform/exception.h"

namespace tessel {

// The unsigned view makes negative values the longest: -1 becomes 0xFFFFFFFF and takes 5 bytes.
int VarIntSize(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  int n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

void WriteVarInt(TStream& stream, int32_t value, bool withLength) {
  const uint32_t v = static_cast<uint32_t>(value);
  const int n = VarIntSize(value);
  uint8_t bytes[6];
  int k = 0;
  if (withLength) bytes[k++] = static_cast<uint8_t>(n);
  // For 300, n is 2: the groups are 2 and 44, written as 0x82 0x2C, preceded by 0x02 when
  // withLength is set.
  for (int i = n - 1; i >= 0; --i) {
    uint8_t group = (v >> (7 * i)) & 0x7F;
    if (i > 0) group |= 0x80;
    bytes[k++] = group;
  }
  stream.WriteBuffer(bytes, k);
}

int32_t ReadVarLength(TStream& stream, int32_t unit) {
  const int32_t n = ReadVarInt(stream);
  // The product is taken in 64 bits, so a large count times unit cannot wrap round and pass the
  // check.
  if (n < 0 || static_cast<int64_t>(n) * unit > stream.Remaining())
    throw EReadError(SStreamReadError);
  return n;
}

std::string ReadVarString(TStream& stream) {
  const int32_t n = ReadVarInt(stream);
  if (n >= 0 && stream.WindowEnd() - stream.WindowNext() >= n) {
    std::string text(reinterpret_cast<const char*>(stream.WindowNext()), static_cast<size_t>(n));
    stream.SkipInWindow(static_cast<size_t>(n));
    return text;
  }
  if (n < 0 || n > stream.Remaining()) throw EReadError(SStreamReadError);
  std::string text(static_cast<size_t>(n), '\0');
  stream.ReadBuffer(text.data(), text.size());
  return text;
}

void WriteVarString(TStream& stream, const std::string& text) {
  WriteVarInt(stream, static_cast<int32_t>(text.size()));
  stream.WriteBuffer(text.data(), text.size());
}

}  // namespace tessel
