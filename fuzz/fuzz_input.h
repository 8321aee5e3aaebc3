#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tessel::fuzz {

// Values taken from a fuzzer's input in turn; 0 once it is used up.
class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t Int() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
  }
  // A small value 0 .. n - 1, or any value at all when the byte says so.
  int32_t Pick(int32_t n) {
    const uint8_t b = Byte();
    return b == 255 ? Int() : b % n;
  }
  bool AtEnd() const { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace tessel::fuzz
