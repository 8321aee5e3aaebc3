/*
 * Streams JSON text as the calls arrive. Keys and values first pass through BeforeValue, which
 * uses a stack of one flag per open container to place commas and line breaks. Callers must close
 * what they open and write a key before each value in an object.
 */
#include "tools/kivdump/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tessel::kivdump {

void TJsonWriter::NewLine() {
  out_ << '\n';
  for (size_t i = 0; i < empty_.size(); ++i) out_ << "  ";
}

void TJsonWriter::BeforeValue() {
  // The comma and line break were already written ahead of the key, so its value follows on the
  // same line.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty()) return;
  if (!empty_.back()) out_ << ',';
  empty_.back() = false;
  NewLine();
}

void TJsonWriter::Key(const std::string& name) {
  BeforeValue();
  Quoted(name);
  out_ << ": ";
  afterKey_ = true;
}

void TJsonWriter::Open(char bracket) {
  BeforeValue();
  out_ << bracket;
  empty_.push_back(true);
}

void TJsonWriter::Close(char bracket) {
  const bool wasEmpty = empty_.back();
  // Popped before NewLine, so that the closing bracket is indented at the outer level.
  empty_.pop_back();
  if (!wasEmpty) NewLine();
  out_ << bracket;
  if (empty_.empty()) out_ << '\n';
}

void TJsonWriter::Int(int64_t value) {
  BeforeValue();
  out_ << value;
}

void TJsonWriter::Double(double value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    out_ << "null";
    return;
  }
  char text[32];
  // to_chars writes no terminating zero, so the string is built from the returned end pointer.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  std::string number(text, end);
  // A whole number keeps a decimal point, so that it reads back as a double.
  if (number.find_first_of(".e") == std::string::npos) number += ".0";
  out_ << number;
}

void TJsonWriter::String(const std::string& text) {
  BeforeValue();
  Quoted(text);
}

void TJsonWriter::Quoted(const std::string& text) {
  out_ << '"';
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out_ << '\\' << c;
    } else if (b < 0x20 || b >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04X", b);
      out_ << hex;
    } else {
      out_ << c;
    }
  }
  out_ << '"';
}

void TJsonWriter::Null() {
  BeforeValue();
  out_ << "null";
}

}  // namespace tessel::kivdump
