/*
 * Gives tests temporary folders, hex conversion both ways and a way to run a program and collect
 * its output. A TempFolder removes its directory with all contents when destroyed, so paths
 * returned by Write are good only while it lives. RunProgram parks the error output in such a
 * folder and reads it back after the program has ended.
 */
#include "tests/support/support.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tessel::test {

TempFolder::TempFolder() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("tessel-test-" + std::to_string(rd()));
    // create_directory returns false when the directory already exists, so another number is tried
    // and an existing folder is not taken over.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  // With an error_code remove_all reports file errors without throwing, since an exception leaving
  // a destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(const std::string& relative,
                                        const std::vector<uint8_t>& bytes) const {
  const auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return full;
}

std::filesystem::path TempFolder::Write(const std::string& relative,
                                        const std::string& text) const {
  return Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

// Two digits make a byte, high half first. Other characters are skipped even inside a pair, so "0
// 1 0" gives the byte 01 and the odd last digit is dropped.
std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  int nibble = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      bytes.push_back(static_cast<uint8_t>(nibble * 16 + v));
      nibble = -1;
    }
  }
  return bytes;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

TProgramRun RunProgram(const std::string& program, const std::string& argument,
                       const TempFolder& scratch) {
  const std::string errFile = scratch.Folder() + "program.err";
  // popen gives one pipe in one direction, so standard error takes the way through a file.
  const std::string command = "'" + program + "' '" + argument + "' 2>'" + errFile + "'";
  TProgramRun run{-1, "", ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "", "popen failed"};
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, from which the exit code has to be unpacked; -1 stands for an
  // end without a normal exit.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errFile);
  std::stringstream text;
  text << err.rdbuf();
  run.err = text.str();
  return run;
}

}  // namespace tessel::test
