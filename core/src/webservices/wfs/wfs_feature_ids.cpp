// The feature-id registry of a WFS table and its ".fid" file.
#include "webservices/wfs/wfs_feature_ids.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace cv {

namespace {

std::uint32_t ReadU32(const unsigned char *p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(std::string *out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}

bool WriteAll(int fd, const std::string &bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WfsFeatureIds::Parse(const unsigned char *data, std::size_t size) {
  ids_.clear();
  std::size_t at = 0;
  while (size - at >= 4) {
    const std::uint32_t row = ReadU32(data + at);
    at += 4;
    if (size - at < 4) return false;
    const std::uint32_t n = ReadU32(data + at);
    at += 4;
    // The length must fit in what is left of the file, never trusted beyond it.
    if (n > size - at) return false;
    if (!Add(row, std::string(reinterpret_cast<const char *>(data + at), n))) return false;
    at += n;
  }
  // Fewer than four bytes at the end: a cut row id.
  return at == size;
}

bool WfsFeatureIds::Load() {
  ids_.clear();
  std::FILE *f = std::fopen(path_.c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return false;
  return Parse(bytes.data(), bytes.size());
}

bool WfsFeatureIds::Save() const {
  std::string bytes;
  for (const auto &[row, id] : ids_) {
    PutU32(&bytes, row);
    PutU32(&bytes, static_cast<std::uint32_t>(id.size()));
    bytes += id;
  }
  // Written beside the file and renamed over it: the old registry or the new, never half.
  const std::string temp = path_ + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path_.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

bool WfsFeatureIds::Add(std::uint32_t row, const std::string &id) { return ids_.emplace(row, id).second; }

const std::string *WfsFeatureIds::Find(std::uint32_t row) const {
  const auto it = ids_.find(row);
  return it == ids_.end() ? nullptr : &it->second;
}

bool WfsFeatureIds::Remove(std::uint32_t row) { return ids_.erase(row) > 0; }

}  // namespace cv
