// The preference file: a magic word, a section count, then sections of {id, size, raw
// leading bytes of the record section}. Reading works over the whole file in memory and
// checks every section's size against what is left, so a damaged size ends reading
// instead of reaching past the file. Writing keeps what a newer version stored: sections
// this version does not know and the tails of known sections that were longer, so an
// older version's save does not lose them. The new file is written beside the old one
// and renamed over it, so a crash or a full disk leaves the old file or the new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// A preference file is a few tens of kilobytes; anything far larger is not one.
constexpr std::size_t kMaxPreferenceFile = 16u << 20;
constexpr const char *kPrefFallbackBase = "corvane";
constexpr int kPrefFileKind = 11;  // .PRF

using Bytes = std::vector<unsigned char>;

void Append16(Bytes *out, unsigned v) {
  unsigned char b[2];
  PutU16(b, static_cast<std::uint16_t>(v));
  out->push_back(b[0]);
  out->push_back(b[1]);
}

// A well-formed leading run of sections of an image: {id, offset of data, size}.
struct StoredSection {
  int id;
  std::size_t data;
  int size;
};

// Walks the sections the count announces; stops at the first that runs past the end.
// False when the image is not a preference file at all.
bool WalkImage(const unsigned char *image, std::size_t size, std::vector<StoredSection> *out,
               bool *whole) {
  *whole = false;
  if (size < 4 || GetU16(image) != kPrefFileMagic) return false;
  int count = GetI16(image + 2);
  if (count <= 0) return false;
  std::size_t at = 4;
  for (int i = 0; i < count; ++i) {
    if (size - at < 4) return true;
    int id = GetU16(image + at);
    int length = GetU16(image + at + 2);
    if (length > kPrefFileMaxSection || size - at - 4 < static_cast<std::size_t>(length)) return true;
    out->push_back({id, at + 4, length});
    at += 4 + static_cast<std::size_t>(length);
  }
  *whole = true;
  return true;
}

// The bytes of the file open on fd, after those `out` holds. A regular file is read at
// once into room for all of it: a read that gives less than asked is its end, so a file
// whose size holds takes one read (grown by fixed reads, a 17 KB file took four, and its
// bytes were copied into blocks of 8, 16 and 32 KB in turn).
bool LoadOpenFile(int fd, Bytes *out) {
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::size_t want = 8192;
  if (regular && st.st_size >= 0 && static_cast<std::size_t>(st.st_size) <= kMaxPreferenceFile)
    want = static_cast<std::size_t>(st.st_size) + 1;
  for (;;) {
    const std::size_t at = out->size();
    out->resize(at + want);
    const ssize_t n = ::read(fd, out->data() + at, want);
    if (n < 0) {
      out->resize(at);
      if (errno == EINTR) continue;
      return false;
    }
    out->resize(at + static_cast<std::size_t>(n));
    if (out->size() > kMaxPreferenceFile) return false;
    if (n == 0 || (regular && static_cast<std::size_t>(n) < want)) return true;
    want = 8192;
  }
}

bool LoadFile(const char *path, Bytes *out, bool *missing) {
  *missing = false;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *missing = errno == ENOENT;
    return false;
  }
  const bool ok = LoadOpenFile(fd, out);
  ::close(fd);
  return ok;
}

void PostWriteFailure(const char *path) { PostError(4, kMsgPrefSaveFailed, path ? path : "", nullptr); }

// A file the user marked read-only (no write permission bit) is kept as it is, also for a
// user the system would let write it: the rename below would replace it by a writable one.
bool MarkedReadOnly(const char *path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && ((st.st_mode & 0222) == 0 || access(path, W_OK) != 0);
}

// Writes `bytes` beside `path` and renames the new file over it.
int ReplaceFile(const char *path, const Bytes &bytes) {
  if (MarkedReadOnly(path)) return 0;
  std::string temp = std::string(path) + ".new";
  FILE *f = std::fopen(temp.c_str(), "wb");
  if (!f) return 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path) == 0) return 1;
  std::remove(temp.c_str());
  return 0;
}

// Appends one section: this version's own bytes, then the carried-over extra bytes.
// A section of total size 0 is not written.
void AppendSection(Bytes *out, int *counter, int id, const unsigned char *own, int ownSize,
                   const unsigned char *extra, int extraSize) {
  int total = ownSize + extraSize;
  if (total <= 0) return;
  ++*counter;
  Append16(out, static_cast<unsigned>(id));
  Append16(out, static_cast<unsigned>(total));
  out->insert(out->end(), own, own + ownSize);
  if (extraSize > 0) out->insert(out->end(), extra, extra + extraSize);
}

void BuildFile(const unsigned char *record, const unsigned char *old,
               const std::vector<StoredSection> &oldSections, Bytes *out) {
  out->clear();
  Append16(out, kPrefFileMagic);
  Append16(out, 0);
  // The first stored section of each id (a later one of the same id is a copy no reader
  // ever took, and is not carried over).
  std::vector<int> first(65536, -1);
  int highest = kPrefHighestSection;
  for (std::size_t i = 0; i < oldSections.size(); ++i) {
    int id = oldSections[i].id;
    if (first[static_cast<std::size_t>(id)] < 0) first[static_cast<std::size_t>(id)] = static_cast<int>(i);
    if (id > highest) highest = id;
  }
  int counter = 0;
  for (int id = 0; id <= highest && counter < kPrefFileMaxSection; ++id) {
    int stored = PreferenceSectionStoredSize(id);
    const unsigned char *own = stored ? record + FindPreferenceSection(id)->position : nullptr;
    const unsigned char *extra = nullptr;
    int extraSize = 0;
    int found = first[static_cast<std::size_t>(id)];
    if (found >= 0) {
      const StoredSection &s = oldSections[static_cast<std::size_t>(found)];
      if (s.size > stored) {
        extra = old + s.data + stored;
        extraSize = s.size - stored;
      }
    }
    // A section never grows past what its size field can say: the carried tail is cut.
    if (stored + extraSize > kPrefFileMaxSection) extraSize = kPrefFileMaxSection - stored;
    AppendSection(out, &counter, id, own, stored, extra, extraSize);
  }
  PutU16(out->data() + 2, static_cast<std::uint16_t>(counter));
}

}  // namespace

int ReadPreferenceImage(unsigned char *record, const unsigned char *image, std::size_t size) {
  std::vector<StoredSection> sections;
  bool whole = false;
  if (!WalkImage(image, size, &sections, &whole)) return 0;
  for (const StoredSection &s : sections) {
    const PreferenceSectionInfo *info = FindPreferenceSection(s.id);
    if (!info) continue;
    int limit = s.id == kPrefScratch ? 126 : info->stored;
    int n = s.size < limit ? s.size : limit;
    unsigned char *dst = record + info->position;
    std::memcpy(dst, image + s.data, static_cast<std::size_t>(n));
    if (s.id == kPrefGeneral) {
      // The two clipboard options are one choice; a stored paper unit of 0 means inches.
      if (n >= 104) std::memcpy(dst + 102, dst + 100, 2);
      if (GetU16(dst + 30) == 0) PutU16(dst + 30, 2);
    }
  }
  return whole ? 1 : 0;
}

int ReadPreferenceFile(unsigned char *record, const char *path) {
  if (!record || !path || !*path) return 0;
  Bytes image;
  bool missing = false;
  if (!LoadFile(path, &image, &missing)) return 0;
  return ReadPreferenceImage(record, image.data(), image.size());
}

int MergePreferenceImage(const unsigned char *record, const unsigned char *old, std::size_t oldSize,
                         unsigned char **out, std::size_t *outSize) {
  *out = nullptr;
  *outSize = 0;
  std::vector<StoredSection> sections;
  bool whole = false;
  if (old && !WalkImage(old, oldSize, &sections, &whole)) return 0;
  Bytes bytes;
  BuildFile(record, old, sections, &bytes);
  *out = static_cast<unsigned char *>(std::malloc(bytes.size()));
  if (!*out) return 0;
  std::memcpy(*out, bytes.data(), bytes.size());
  *outSize = bytes.size();
  return 1;
}

void FreePreferenceImage(unsigned char *image) { std::free(image); }

int WritePreferenceFileFresh(const unsigned char *record, const char *path) {
  if (!record || !path || !*path) {
    PostWriteFailure(path);
    return 0;
  }
  Bytes bytes;
  BuildFile(record, nullptr, {}, &bytes);
  if (!ReplaceFile(path, bytes)) {
    PostWriteFailure(path);
    return 0;
  }
  return 1;
}

int WritePreferenceFileMerged(const unsigned char *record, const char *path) {
  if (!record || !path || !*path) {
    PostWriteFailure(path);
    return 0;
  }
  Bytes old;
  bool missing = false;
  std::vector<StoredSection> sections;
  bool whole = false;
  if (!LoadFile(path, &old, &missing) || !WalkImage(old.data(), old.size(), &sections, &whole)) {
    PostWriteFailure(path);
    return 0;
  }
  // A damaged tail keeps every whole section before it.
  Bytes bytes;
  BuildFile(record, old.data(), sections, &bytes);
  if (!ReplaceFile(path, bytes)) {
    PostWriteFailure(path);
    return 0;
  }
  return 1;
}

int WritePreferenceFile(const unsigned char *record, const char *path) {
  struct stat st;
  if (!path || !*path) {
    PostWriteFailure(path);
    return 0;
  }
  if (::stat(path, &st) != 0) return WritePreferenceFileFresh(record, path);
  Bytes old;
  bool missing = false;
  std::vector<StoredSection> sections;
  bool whole = false;
  if (LoadFile(path, &old, &missing) && !WalkImage(old.data(), old.size(), &sections, &whole))
    // Not a preference file at all: nothing in it can be carried over.
    return WritePreferenceFileFresh(record, path);
  // Readable preference file, or one that cannot be read: the merge either carries its
  // sections over or fails and leaves it as it is (a fresh write would drop them).
  return WritePreferenceFileMerged(record, path);
}

void GetPreferenceFileName(char *dst, int size) {
  if (!dst || size <= 0) return;
  const char *base = ResStringExists(kTextSupportBaseName) ? LoadResString(kTextSupportBaseName) : "";
  SetKindExtensionSized(dst, size, *base ? base : kPrefFallbackBase, kPrefFileKind);
}

void GetPreferenceFilePath(char *dst, int size) {
  if (!dst || size <= 0) return;
  dst[0] = 0;
  // Saved where it was read from when that file is still there and may be written (a
  // read-only file found in a shared folder is left alone), else in the user's folder.
  char known[1100] = {};
  GetKnownFolder(kKnownPreferenceFile, known, sizeof known);
  std::string path;
  char os[1100];
  struct stat st {};
  // A file marked read-only counts as one that may not be written, also for a user the
  // system would let write it anyway.
  if (known[0] && PathToOs(known, os, sizeof os) && ::stat(os, &st) == 0 && S_ISREG(st.st_mode) &&
      (st.st_mode & 0222) && access(os, W_OK) == 0) {
    path = known;
  } else {
    char folder[1024] = {};
    char name[300] = {};
    GetPreferenceFileName(name, sizeof name);
    if (GetFolderPath(kFolderProductData, folder, sizeof folder) && folder[0]) {
      path = folder;
      if (path.back() != '/') path += '/';
    }
    path += name;
  }
  if (path.size() < static_cast<std::size_t>(size)) std::memcpy(dst, path.c_str(), path.size() + 1);
}

int ReadPreferences(const char *path) {
  unsigned char *record = PreferenceRecordAsStored();
  if (!record) return 0;
  char where[kMaxPath] = {};
  if (path) {
    std::snprintf(where, sizeof where, "%s", path);
  } else {
    GetPreferenceFileName(where, sizeof where);
    if (!LocateSupportFile(where, kPrefFileKind, 0)) where[0] = 0;
  }
  SetKnownFolder(kKnownPreferenceFile, "");
  char os[1100];
  if (!where[0] || !PathToOs(where, os, sizeof os)) return 0;
  // Opened once: a file that cannot be read is as good as none (no look before the open).
  const int fd = ::open(os, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  SetKnownFolder(kKnownPreferenceFile, where);
  Bytes image;
  const bool loaded = LoadOpenFile(fd, &image);
  ::close(fd);
  return loaded ? ReadPreferenceImage(record, image.data(), image.size()) : 0;
}

int SavePreferences() {
  unsigned char *record = GetPreferenceRecord();
  if (!record) return 0;
  char path[1100] = {};
  GetPreferenceFilePath(path, sizeof path);
  char os[1100];
  if (!path[0] || !PathToOs(path, os, sizeof os)) {
    PostWriteFailure(path);
    return 0;
  }
  return WritePreferenceFile(record, os);
}

}  // namespace cv
