// Files of the tests: fresh folders, writable copies of fixture tables, whole-file reads
// and writes.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_support.h"

namespace cvtest {

namespace fs = std::filesystem;

std::string FreshFolder(const std::string &name) {
  static int counter = 0;
  fs::path p = fs::path(TempDir()) / (name + "-" + std::to_string(++counter));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

std::string CopyFixtureTable(const std::string &relative, const std::string &folder) {
  fs::path source = FixturePath(relative + ".tab");
  std::string stem = source.stem().string();
  std::string tab;
  for (const auto &entry : fs::directory_iterator(source.parent_path())) {
    if (entry.path().stem().string() != stem) continue;
    std::string ext = entry.path().extension().string();
    if (ext != ".tab" && ext != ".dat" && ext != ".map" && ext != ".id" && ext != ".ind") continue;
    fs::path target = fs::path(folder) / entry.path().filename();
    fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write |
                                fs::perms::group_read | fs::perms::others_read);
    if (ext == ".tab") tab = target.string();
  }
  return tab;
}

std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteWhole(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace cvtest
