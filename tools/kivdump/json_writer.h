#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tessel::kivdump {

// Writes JSON as it goes, indented by two spaces a level: a dump takes no memory beyond
// what the engine holds, whatever the size of the file.
class TJsonWriter {
 public:
  explicit TJsonWriter(std::ostream& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The name of the next value, inside an object.
  void Key(const std::string& name);

  void Int(int64_t value);
  // Finite values in their shortest exact form; others (not JSON) as null.
  void Double(double value);
  // Quotes and backslashes escaped, and every byte outside printable ASCII as \u00XX, so
  // that the output is always valid JSON.
  void String(const std::string& text);
  void Null();
  // An array of integers.
  template <class C>
  void Ints(const C& values) {
    BeginArray();
    for (const auto v : values) Int(static_cast<int64_t>(v));
    EndArray();
  }

 private:
  void BeforeValue();
  void Quoted(const std::string& text);
  void Open(char bracket);
  void Close(char bracket);
  void NewLine();

  std::ostream& out_;
  std::vector<bool> empty_;  // per open container: nothing written in it yet
  bool afterKey_ = false;
};

}  // namespace tessel::kivdump
