#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessel::test {

// A fresh folder under the temporary folder, removed with everything in it at the end of
// the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder's path with a trailing slash, as the engine keeps folder names.
  std::string Folder() const { return path_.string() + "/"; }
  // Writes `bytes` to `relative` (creating folders on the way) and returns the full path.
  std::filesystem::path Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  std::filesystem::path Write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// What a program run by RunProgram did: its exit status, its output and its error output.
struct TProgramRun {
  int status;
  std::string out;
  std::string err;
};
// Runs `program` with the one argument `argument`; its error output goes through a file in
// `scratch`. A status of -1 means the program did not run or end normally.
TProgramRun RunProgram(const std::string& program, const std::string& argument,
                       const TempFolder& scratch);

// Bytes from a string of hex pairs, spaces ignored: Hex("82 2C").
std::vector<uint8_t> Hex(const std::string& hex);
// Hex pairs separated by spaces, for readable failure messages.
std::string ToHex(const std::vector<uint8_t>& bytes);

}  // namespace tessel::test
