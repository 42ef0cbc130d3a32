// The main of the replay program outside a libFuzzer build (every fuzz target compiled into
// one program): `fuzz_replay TARGET FILE-OR-FOLDER...` runs the target once over each file
// named on the command line, or over every file of a named folder (sorted), and says which
// file it is running, so a failure names its input. Arguments that start with "-"
// (libFuzzer's options) are ignored.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The target of the name (the file fuzz/fuzz_<name>.cpp), or null; from the build's list.
using FuzzTarget = int (*)(const std::uint8_t *, std::size_t);
FuzzTarget FuzzReplayTarget(const char *name);

int main(int argc, char **argv) {
  namespace fs = std::filesystem;
  const FuzzTarget target = argc > 1 ? FuzzReplayTarget(argv[1]) : nullptr;
  if (!target) {
    std::fprintf(stderr, "usage: %s TARGET FILE-OR-FOLDER... (TARGET names fuzz/fuzz_TARGET.cpp)\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
    if (argv[i][0] == '-') continue;
    fs::path p = fs::absolute(argv[i]);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      std::vector<fs::path> files;
      for (const auto &e : fs::directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else {
      inputs.push_back(p);
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: %s TARGET FILE-OR-FOLDER...\n", argv[0]);
    return 2;
  }
  for (const fs::path &p : inputs) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", p.c_str());
      return 2;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::fprintf(stderr, "Running: %s\n", p.c_str());
    // A block of exactly the input's size (never null), so a read past its end is seen.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    target(copy.get(), bytes.size());
  }
  std::fprintf(stderr, "Replayed %zu inputs\n", inputs.size());
  return 0;
}
