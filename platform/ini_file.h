#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

// A settings file of "[Section]" headers and "Key=Value" lines, read the way the engine's
// games expect: section and key names compare without regard to case, names and values
// are trimmed of spaces and tabs, one pair of matching quotes around a value is dropped,
// lines starting with ';' are comments, and the first of repeated sections or keys wins.
// The whole file is read once; writes change the copy in memory until UpdateFile.
class TIniFile {
 public:
  // Files larger than this are read only this far: a settings file is small, and one
  // from a game folder is outside input.
  static constexpr size_t MaxFileSize = 1 << 20;

  // Reads `fileName`; a missing or unreadable file reads as empty.
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return fileName_; }

  // The value of `key` in `section`, or `defaultValue` when there is none.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // The value as a decimal integer (optional sign; "$" or "0x" for hexadecimal), or
  // `defaultValue` when it is missing, not a number or outside 32 bits.
  int32_t ReadInteger(const std::string& section, const std::string& key,
                      int32_t defaultValue) const;
  // ReadInteger of the key with default 0 or 1, true when not 0 ("true" is not a number
  // and gives the default).
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  // True when `section` holds `key`.
  bool ValueExists(const std::string& section, const std::string& key) const;

  // Sets `key` in `section`, adding either when missing. Raises Exception when a name or
  // the value holds a line break, a key holds '=' or begins with ';', or a section holds ']'.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);

  // The file's text as UpdateFile would write it.
  std::string Text() const;
  // Replaces the content with `text`, parsed as if read from the file.
  void SetText(const std::string& text);
  // Writes the content to the file atomically: to a temporary file beside it, flushed,
  // then renamed over it, so a failure never leaves a half-written file. Raises
  // EFOpenError or EWriteError on failure.
  void UpdateFile() const;

 private:
  enum class TKind { Other, Section, Key };
  struct TLine {
    TKind Kind;
    std::string Name;   // section or key name as written (trimmed)
    std::string Value;  // trimmed, quotes dropped
    std::string Raw;
  };

  // Index of the header line of the first section named `section`, or -1.
  ptrdiff_t FindSection(const std::string& section) const;
  // Index of the first `key` line after the header at `sectionLine`, or -1.
  ptrdiff_t FindKey(ptrdiff_t sectionLine, const std::string& key) const;
  const TLine* Find(const std::string& section, const std::string& key) const;

  std::string fileName_;
  std::vector<TLine> lines_;
};

}  // namespace tessel
