/*
 * Parses settings text into a list of lines, looks keys up by linear search and writes the list
 * back as text. SetText sorts each line into header, key or other and keeps its raw text beside
 * the parsed parts, so lines that are never written to keep their spelling, comments and order.
 * The typed readers all go through Find, and WriteInteger goes through WriteString. Changes stay
 * in the line list until UpdateFile is called.
 */
#include "platform/ini_file.h"

#include <fstream>

#include "platform/atomic_file.h"
#include "platform/exception.h"
#include "platform/shift_jis.h"

namespace tessel {

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The sizes are compared first, so names of different length never match and skip the conversion.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ShiftJisLowerCase(a) == ShiftJisLowerCase(b);
}

// Accepts the whole text or nothing: an empty string, a bare sign or prefix, or a stray character
// gives false and leaves value unset.
bool ParseInteger(const std::string& text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  int64_t result = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    // Checking the range after each digit keeps the 64-bit total far from overflow however long
    // the text is. For a negative decimal the limit is one higher, so -2147483648 is accepted
    // while 2147483648 is refused.
    result = result * base + digit;
    // Hexadecimal spells a 32-bit pattern ($FFFFFFFF is -1); decimal must fit the range.
    if (result > (base == 16 ? int64_t{0xFFFFFFFF} : int64_t{INT32_MAX} + (negative ? 1 : 0)))
      return false;
  }
  // An unsigned pattern above INT32_MAX wraps to its negative value here, so $FFFFFFFE gives -2.
  if (base == 16 && !negative) result = static_cast<int32_t>(static_cast<uint32_t>(result));
  value = static_cast<int32_t>(negative ? -result : result);
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  std::ifstream in(fileName_, std::ios::binary);
  if (!in) return;
  std::string text(MaxFileSize, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Cuts the buffer to the bytes really read, otherwise the unused zero bytes would be parsed as
  // text.
  text.resize(static_cast<size_t>(in.gcount()));
  SetText(text);
}

void TIniFile::SetText(const std::string& text) {
  lines_.clear();
  size_t start = 0;
  while (start < text.size()) {
    // The last line may lack a line feed; a final line feed adds no extra empty line.
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    TLine line{TKind::Other, {}, {}, raw};
    const std::string trimmed = Trim(raw);
    if (!trimmed.empty() && trimmed[0] == '[') {
      // A header without a closing bracket takes the rest of the line as its name. For "[ab]" the
      // bracket is at 3, so 2 characters are taken from position 1.
      const size_t close = trimmed.find(']');
      line.Kind = TKind::Section;
      line.Name =
          Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else if (!trimmed.empty() && trimmed[0] != ';') {
      const size_t equals = trimmed.find('=');
      // A line with no '=' or with nothing before it stays Other: it is kept in the text but never
      // found as a key.
      if (equals != std::string::npos && equals > 0) {
        line.Kind = TKind::Key;
        line.Name = Trim(trimmed.substr(0, equals));
        line.Value = Trim(trimmed.substr(equals + 1));
        const size_t n = line.Value.size();
        // The length test stops a lone quote from counting as both ends. Blanks inside the quotes
        // survive, since trimming came before.
        if (n >= 2 && (line.Value[0] == '"' || line.Value[0] == '\'') &&
            line.Value[n - 1] == line.Value[0])
          line.Value = line.Value.substr(1, n - 2);
      }
    }
    lines_.push_back(std::move(line));
  }
}

ptrdiff_t TIniFile::FindSection(const std::string& section) const {
  const std::string name = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].Kind == TKind::Section && SameName(lines_[i].Name, name))
      return static_cast<ptrdiff_t>(i);
  return -1;
}

// The search ends at the next header, so keys under a later section of the same name are not seen.
// sectionLine must be the index of a header line.
ptrdiff_t TIniFile::FindKey(ptrdiff_t sectionLine, const std::string& key) const {
  const std::string name = Trim(key);
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
    if (lines_[i].Kind == TKind::Section) break;
    if (lines_[i].Kind == TKind::Key && SameName(lines_[i].Name, name))
      return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

// The pointer leads into lines_ and holds only until the list is next changed.
const TIniFile::TLine* TIniFile::Find(const std::string& section, const std::string& key) const {
  const ptrdiff_t s = FindSection(section);
  if (s < 0) return nullptr;
  const ptrdiff_t k = FindKey(s, key);
  return k < 0 ? nullptr : &lines_[static_cast<size_t>(k)];
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const TLine* line = Find(section, key);
  return line ? line->Value : defaultValue;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t defaultValue) const {
  int32_t value;
  const TLine* line = Find(section, key);
  // value has no initial worth; it is read only after ParseInteger has succeeded.
  return line && ParseInteger(line->Value, value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return Find(section, key) != nullptr;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const std::string sectionName = Trim(section);
  const std::string keyName = Trim(key);
  const auto hasBreak = [](const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
  };
  // All checks come before the first change, so a refused entry leaves the list as it was. The
  // test for empty names must precede the look at keyName[0].
  if (sectionName.empty() || keyName.empty() || hasBreak(sectionName) || hasBreak(keyName) ||
      hasBreak(value) || sectionName.find(']') != std::string::npos ||
      keyName.find('=') != std::string::npos || keyName[0] == ';' || keyName[0] == '[')
    throw Exception("Invalid settings entry [" + section + "] " + key);

  TLine line{TKind::Key, keyName, value, keyName + "=" + value};
  ptrdiff_t s = FindSection(sectionName);
  // A new section goes to the end of the list, with its header directly before the key.
  if (s < 0) {
    lines_.push_back({TKind::Section, sectionName, {}, "[" + sectionName + "]"});
    lines_.push_back(std::move(line));
    return;
  }
  const ptrdiff_t k = FindKey(s, keyName);
  if (k >= 0) {
    TLine& old = lines_[static_cast<size_t>(k)];
    old.Value = value;
    // The key keeps the spelling it already had; only this line's raw text is rebuilt, so spacing
    // around '=' and quotes go.
    old.Raw = old.Name + "=" + value;
    return;
  }
  // After the section's last key, so comments and blank lines that follow it stay apart.
  size_t at = static_cast<size_t>(s) + 1;
  // With the header at 4, keys at 5 and 7 and a blank line at 8, the new key goes in at 8, before
  // the blank. A section without keys gets it right below the header.
  for (size_t i = at; i < lines_.size() && lines_[i].Kind != TKind::Section; ++i)
    if (lines_[i].Kind == TKind::Key) at = i + 1;
  lines_.insert(lines_.begin() + static_cast<ptrdiff_t>(at), std::move(line));
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

std::string TIniFile::Text() const {
  std::string text;
  // Each line ends in a plain line feed, including the last, whatever ending it was read with.
  for (const TLine& line : lines_) text += line.Raw + "\n";
  return text;
}

void TIniFile::UpdateFile() const {
  const std::string text = Text();
  ReplaceFileAtomically(fileName_, text.data(), text.size());
}

}  // namespace tessel
