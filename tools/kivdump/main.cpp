// kivdump FILE: prints a database, map tree, map or save file as JSON on standard output.
// A file of no known kind, or one its loader refuses, prints the error on standard error
// and exits with status 2.

#include <exception>
#include <iostream>

#include "tools/kivdump/dump_kind.h"

namespace {

constexpr int kUsageError = 1;
constexpr int kFileError = 2;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kivdump FILE\n";
    return kUsageError;
  }
  std::ios::sync_with_stdio(false);
  try {
    tessel::TMemoryStream stream;
    stream.LoadFromFile(argv[1]);
    tessel::kivdump::TJsonWriter out(std::cout);
    tessel::kivdump::DumpStream(stream, out);
    std::cout.flush();
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << '\n';
    return kFileError;
  }
  return 0;
}
