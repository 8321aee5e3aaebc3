#pragma once

#include <cstdint>
#include <vector>

#include "database/catalog.h"
#include "tests/support/support.h"

namespace tessel::test {

// The stream form of a record or catalog.
template <class R>
std::vector<uint8_t> Saved(R& record) {
  TMemoryStream s;
  record.SaveToStream(s);
  return s.Bytes();
}

template <class R>
std::string SavedHex(R& record) {
  return ToHex(Saved(record));
}

// Loads `record` from `bytes`.
template <class R>
void LoadBytes(R& record, const std::vector<uint8_t>& bytes) {
  TMemoryStream s(bytes);
  record.LoadFromStream(s);
}

template <class R>
void LoadHex(R& record, const std::string& hex) {
  LoadBytes(record, Hex(hex));
}

}  // namespace tessel::test
