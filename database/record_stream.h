#pragma once

#include <cstdint>
#include <string>

#include "platform/exception.h"
#include "platform/stream.h"

namespace tessel {

// The variable-length integer of every record file: 7 bits per byte, most significant
// group first, bit 7 set on every byte but the last. Any number of bytes is accepted and
// only the low 32 bits are kept.
inline int32_t ReadVarInt(TStream& stream) {
  uint32_t value = 0;
  uint8_t byte;
  do {
    byte = stream.ReadByte();
    value = (value << 7) | (byte & 0x7F);
  } while (byte & 0x80);
  return static_cast<int32_t>(value);
}
// Writes `value` (taken as unsigned 32 bits) in 1 to 5 bytes. With `withLength` one raw
// byte holding the number of varint bytes comes first: the length field of an integer
// chunk.
void WriteVarInt(TStream& stream, int32_t value, bool withLength = false);
// The number of bytes WriteVarInt emits for `value` (without the length byte).
int VarIntSize(int32_t value);

// A varint byte count, then that many bytes. The count is checked against the bytes that
// remain before anything is allocated.
std::string ReadVarString(TStream& stream);
void WriteVarString(TStream& stream, const std::string& text);

// Bytes in memory read front to back in the record file's encodings, raising the stream
// read error where they end: for parsers of a block that is already in memory.
struct TByteReader {
  const uint8_t* Next;
  const uint8_t* End;

  size_t Left() const { return static_cast<size_t>(End - Next); }
  uint8_t Byte() {
    if (Next == End) throw EReadError(SStreamReadError);
    return *Next++;
  }
  // As ReadVarInt.
  int32_t VarInt() {
    uint32_t value = 0;
    uint8_t byte;
    do {
      byte = Byte();
      value = (value << 7) | (byte & 0x7F);
    } while (byte & 0x80);
    return static_cast<int32_t>(value);
  }
  // As ReadVarLength: a varint of at most the bytes left (times `unit` per element).
  size_t Length(int32_t unit = 1) {
    const int32_t n = VarInt();
    if (n < 0 || static_cast<int64_t>(n) * unit > static_cast<int64_t>(Left()))
      throw EReadError(SStreamReadError);
    return static_cast<size_t>(n);
  }
  // The next `count` bytes, passed over.
  const uint8_t* Take(size_t count) {
    if (count > Left()) throw EReadError(SStreamReadError);
    const uint8_t* at = Next;
    Next += count;
    return at;
  }
};

// Reads a varint that must be a length or count of at most the bytes left in the stream
// (times `unit` bytes per element); a larger value is the stream read error.
int32_t ReadVarLength(TStream& stream, int32_t unit = 1);

}  // namespace tessel
