#include "platform/shift_jis.h"

#include <iconv.h>

#include <cerrno>

namespace tessel {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One conversion descriptor per thread: opening one costs far more than a short name.
class TCp932Decoder {
 public:
  TCp932Decoder() : cd_(iconv_open("UTF-8", "CP932")) {}
  ~TCp932Decoder() {
    if (Valid()) iconv_close(cd_);
  }
  TCp932Decoder(const TCp932Decoder&) = delete;
  TCp932Decoder& operator=(const TCp932Decoder&) = delete;

  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Appends the UTF-8 form of bytes [data, data + size) to `out`; false when they do not
  // form a whole valid character run.
  bool Convert(const char* data, size_t size, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    if (iconv(cd_, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
      return false;
    }
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool IsLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsTrailByte(uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

size_t CharLength(const std::string& text, size_t index) {
  if (index >= text.size()) return 0;
  if (IsLeadByte(static_cast<uint8_t>(text[index])) && index + 1 < text.size()) return 2;
  return 1;
}

std::string ShiftJisLowerCase(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); i = NextChar(out, i)) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
  return out;
}

std::string ShiftJisToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 3 / 2);
  thread_local TCp932Decoder decoder;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {  // plain ASCII needs no converter
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    const size_t length = CharLength(text, i);
    if (decoder.Valid() && decoder.Convert(text.data() + i, length, out)) {
      i += length;
      continue;
    }
    out += kReplacement;
    // A broken pair gives up only its lead byte, so a valid character after it survives.
    ++i;
  }
  return out;
}

}  // namespace tessel
