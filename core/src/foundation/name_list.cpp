// Packed name lists: one block of {data part, NUL-terminated name} entries, names
// compared without regard to case, ended by an entry with an empty name.
#include <cstring>

#include "foundation/mbstring.h"

namespace cv {

namespace {

// The offset just past the entries (where the ending entry's data part starts), or 0
// when the block is malformed.
std::size_t ListEnd(const char *block, std::size_t size, int dataSize) {
  // Entries start at offset 1, which leaves 0 free to mean failure. With 4 data bytes, an entry
  // "AB" has its data at 1 to 4 and its name at 5 to 7, so the next entry starts at 8.
  std::size_t off = 1;
  std::size_t ds = static_cast<std::size_t>(dataSize);
  for (;;) {
    // The search for the NUL below relies on this check: its length cannot wrap below zero.
    if (off + ds >= size) return 0;
    const char *name = block + off + ds;
    if (!*name) return off;
    const void *nul = std::memchr(name, 0, size - (off + ds));
    if (!nul) return 0;
    off = static_cast<std::size_t>(static_cast<const char *>(nul) - block) + 1;
  }
}

}  // namespace

// Returns the entry's offset, or 0 on failure. A name already present keeps its place and
// spelling, and its data is replaced only if `data` is given. The block does not record
// `dataSize`, so every call on a list must pass the same one.
int NameListAdd(MemHandle *handle, const char *name, const void *data, int dataSize,
                int sorted) {
  if (!handle || !name || !*name || dataSize < 0) return 0;
  std::size_t ds = static_cast<std::size_t>(dataSize);
  if (!*handle) {
    // The unused byte 0, the ending entry's data part and its empty name; zero-filling alone makes
    // this a valid empty list.
    if (!AllocHandle(static_cast<std::uint32_t>(1 + ds + 1), handle, nullptr)) return 0;
  }
  char *block = static_cast<char *>(*handle);
  std::size_t size = HandleSize(handle);
  std::size_t insertAt = 0;
  std::size_t off = 1;
  for (;;) {
    if (off + ds >= size) return 0;
    char *entryName = block + off + ds;
    if (!*entryName) break;
    if (StringsEqualNoCase(entryName, name)) {
      if (data && ds) std::memcpy(block + off, data, ds);
      return static_cast<int>(off);
    }
    // Remembers the first larger name but scans on, as the same name may still follow in a list
    // not kept sorted.
    if (sorted && !insertAt && CompareNoCase(entryName, name) > 0) insertAt = off;
    off += ds + std::strlen(entryName) + 1;
  }
  std::size_t end = off;  // the ending entry's offset
  if (!insertAt) insertAt = end;
  std::size_t nameLen = std::strlen(name) + 1;
  std::size_t add = ds + nameLen;
  std::size_t used = end + ds + 1;  // through the ending entry's empty name
  if (used + add > 0xffffffffu) return 0;
  if (!GrowHandle(static_cast<std::uint32_t>(used + add), handle, nullptr, 1)) return 0;
  // Growing may have moved the block, so the earlier pointer is stale; offsets remain good.
  block = static_cast<char *>(*handle);
  // The ending entry moves along with the tail. Adding "B" after the "AB" above gives `used` 13
  // and `add` 6: bytes 8 to 12 move to 14 to 18.
  std::memmove(block + insertAt + add, block + insertAt, used - insertAt);
  if (data && ds) std::memcpy(block + insertAt, data, ds);
  else std::memset(block + insertAt, 0, ds);
  std::memcpy(block + insertAt + ds, name, nameLen);
  return static_cast<int>(insertAt);
}

// `offset` must be the start of an entry, as `NameListAdd` returns it; only its lying before the
// ending entry is checked. Adding a name in front of an entry shifts that entry's offset.
int NameListGetAt(MemHandle *handle, int offset, char *name, int nameSize, void *data,
                  int dataSize) {
  if (name && nameSize > 0) name[0] = 0;
  if (!handle || !*handle || offset < 1 || dataSize < 0) return 0;
  const char *block = static_cast<const char *>(*handle);
  std::size_t size = HandleSize(handle);
  std::size_t ds = static_cast<std::size_t>(dataSize);
  std::size_t end = ListEnd(block, size, dataSize);
  std::size_t off = static_cast<std::size_t>(offset);
  if (!end || off >= end) return 0;
  const char *entryName = block + off + ds;
  if (!std::memchr(entryName, 0, size - (off + ds))) return 0;
  if (data && ds) std::memcpy(data, block + off, ds);
  if (name && nameSize > 0) strcpyn(name, entryName, static_cast<std::size_t>(nameSize));
  return 1;
}

// `n` counts from 0. Each call walks from the start, so visiting a whole list this way takes
// quadratic time.
int NameListGetNth(MemHandle *handle, int n, char *name, int nameSize, void *data,
                   int dataSize) {
  if (name && nameSize > 0) name[0] = 0;
  if (!handle || !*handle || n < 0 || dataSize < 0) return 0;
  const char *block = static_cast<const char *>(*handle);
  std::size_t size = HandleSize(handle);
  std::size_t ds = static_cast<std::size_t>(dataSize);
  // Once the whole block has passed this check, the walk below can use `strlen` without bounds of
  // its own.
  if (!ListEnd(block, size, dataSize)) return 0;
  std::size_t off = 1;
  for (int i = 0;; ++i) {
    const char *entryName = block + off + ds;
    if (!*entryName) return 0;
    if (i == n) return NameListGetAt(handle, static_cast<int>(off), name, nameSize, data, dataSize);
    off += ds + std::strlen(entryName) + 1;
  }
}

// Returns 1 or 0, not an offset, and leaves `data` untouched when nothing matches. An empty `name`
// is never found, because the walk stops at the ending entry before comparing.
int NameListFind(MemHandle *handle, const char *name, void *data, int dataSize) {
  if (!handle || !*handle || !name || dataSize < 0) return 0;
  const char *block = static_cast<const char *>(*handle);
  std::size_t size = HandleSize(handle);
  std::size_t ds = static_cast<std::size_t>(dataSize);
  if (!ListEnd(block, size, dataSize)) return 0;
  std::size_t off = 1;
  for (;;) {
    const char *entryName = block + off + ds;
    if (!*entryName) return 0;
    if (StringsEqualNoCase(entryName, name)) {
      if (data && ds) std::memcpy(data, block + off, ds);
      return 1;
    }
    off += ds + std::strlen(entryName) + 1;
  }
}

}  // namespace cv
