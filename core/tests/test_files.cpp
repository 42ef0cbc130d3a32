// Files of the tests: fresh folders, writable copies of fixture tables, whole-file reads
// and writes.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "full_disk.h"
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

std::string CopyFixtureTableReadOnly(const std::string &relative, const std::string &folder) {
  const std::string tab = CopyFixtureTable(relative, folder);
  const std::string stem = fs::path(tab).stem().string();
  for (const auto &entry : fs::directory_iterator(folder))
    if (entry.path().stem().string() == stem)
      fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  return tab;
}

std::string ReadWhole(const std::string &path) {
  // Read in blocks: a character at a time costs seconds for the large files some tests
  // compare, in the sanitizers' builds.
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  std::vector<char> block(1 << 16);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void WriteWhole(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

FullDisk::FullDisk(const std::string &name, std::size_t bytes) : path_(FreshFolder(name)) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

FullDisk::~FullDisk() {
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

void FullDisk::Fill(std::size_t room) {
  const std::string filler = path_ + "/.filler";
  int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::vector<char> page(4096, '\xAA');
  off_t written = 0;
  for (;;) {
    ssize_t w = ::write(fd, page.data(), page.size());
    if (w <= 0) break;
    written += w;
  }
  // Pages given back from the end of the filler are the room left.
  const off_t pages = static_cast<off_t>((room + 4095) / 4096) * 4096;
  const int cut = ::ftruncate(fd, written > pages ? written - pages : 0);
  (void)cut;  // a filler that keeps more leaves less room: the test sees a fuller disk
  ::close(fd);
}

void FullDisk::Empty() { ::unlink((path_ + "/.filler").c_str()); }

}  // namespace cvtest
