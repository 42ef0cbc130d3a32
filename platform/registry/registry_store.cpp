// The registry store: one text file of keys and values, read whole (or taken from the
// copy last read while the file is unchanged) and written whole, atomically, for every
// change. A lock file serialises writers across processes.
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

namespace {

std::string g_overridePath;

struct RegValue {
  std::string name;
  RegType type = kRegNone;
  std::vector<std::uint8_t> data;
};

struct RegKeyRec {
  std::string path;  // "HKEY_CURRENT_USER\Software\..."
  std::string className;
  std::vector<RegValue> values;
  std::vector<std::string> rawLines;  // lines we could not read, kept as they stand
};

struct Store {
  std::vector<std::string> leadingLines;  // before the first key: comments, damage
  std::vector<RegKeyRec> keys;
};

int AsciiUpper(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(static_cast<unsigned char>(a[i])) !=
        AsciiUpper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The root's name and the key path after it, without empty components or outer
// separators ("a\\b\" -> "ROOT\a\b"), made in one buffer: the start reads some thirty
// settings. A path of 1,024 characters or more past the root is refused.
bool FullKeyPath(RegRoot root, const char *keyPath, std::string *out) {
  const char *rootName = RegRootName(root);
  if (!rootName) return false;
  out->clear();
  out->reserve(std::strlen(rootName) + 1 + (keyPath ? std::strlen(keyPath) : 0));
  out->append(rootName);
  const std::size_t rootLength = out->size();
  if (!keyPath) return true;
  for (const char *p = keyPath; *p;) {
    const char *end = p;
    while (*end && *end != '\\' && *end != '/') ++end;
    if (end > p) {
      *out += '\\';
      out->append(p, static_cast<std::size_t>(end - p));
    }
    p = *end ? end + 1 : end;
  }
  return out->size() == rootLength || out->size() - rootLength - 1 < 1024;
}

std::string Escape(const std::string &s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c >= 0x7f || c == '%' || c == '"' || c == '[' || c == ']') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string &s, std::string *out) {
  out->clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      if (i + 2 >= s.size()) return false;
      int hi = HexDigit(static_cast<unsigned char>(s[i + 1]));
      int lo = HexDigit(static_cast<unsigned char>(s[i + 2]));
      if (hi < 0 || lo < 0) return false;
      *out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      *out += s[i];
    }
  }
  return true;
}

// Reads a quoted, escaped text starting at s[pos] == '"'; pos ends after the quote.
bool ReadQuoted(const std::string &s, std::size_t *pos, std::string *out) {
  if (*pos >= s.size() || s[*pos] != '"') return false;
  std::size_t end = s.find('"', *pos + 1);
  if (end == std::string::npos) return false;
  bool ok = Unescape(s.substr(*pos + 1, end - *pos - 1), out);
  *pos = end + 1;
  return ok;
}

bool ParseValueLine(const std::string &line, RegValue *v) {
  std::size_t pos = 0;
  if (!ReadQuoted(line, &pos, &v->name)) return false;
  if (pos >= line.size() || line[pos] != '=') return false;
  std::size_t colon = line.find(':', pos + 1);
  if (colon == std::string::npos) return false;
  std::string type = line.substr(pos + 1, colon - pos - 1);
  std::string payload = line.substr(colon + 1);
  v->data.clear();
  if (type == "sz" || type == "expand_sz") {
    v->type = type == "sz" ? kRegSz : kRegExpandSz;
    std::size_t p = 0;
    std::string text;
    if (!ReadQuoted(payload, &p, &text) || p != payload.size()) return false;
    v->data.assign(text.begin(), text.end());
    v->data.push_back(0);  // stored with the terminator, as the registry keeps it
    return true;
  }
  if (type == "dword") {
    if (payload.empty() || payload.size() > 8) return false;
    std::uint32_t n = 0;
    for (char c : payload) {
      int d = HexDigit(static_cast<unsigned char>(c));
      if (d < 0) return false;
      n = n * 16 + static_cast<std::uint32_t>(d);
    }
    for (int i = 0; i < 4; ++i) v->data.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    v->type = kRegDword;
    return true;
  }
  if (type == "binary" || type == "none") {
    if (payload.size() % 2) return false;
    for (std::size_t i = 0; i < payload.size(); i += 2) {
      int hi = HexDigit(static_cast<unsigned char>(payload[i]));
      int lo = HexDigit(static_cast<unsigned char>(payload[i + 1]));
      if (hi < 0 || lo < 0) return false;
      v->data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    v->type = type == "binary" ? kRegBinary : kRegNone;
    return true;
  }
  return false;
}

std::string FormatValueLine(const RegValue &v) {
  std::string line(1, '"');
  line += Escape(v.name);
  line += "\"=";
  char buf[16];
  switch (v.type) {
    case kRegSz:
    case kRegExpandSz: {
      // Only the terminator the reader adds is dropped: bytes after an inner zero (a
      // hand-edited file, a value set with its buffer's whole size) must come back as
      // they were read, or rewriting the store for another value would change this one.
      std::string text(v.data.begin(), v.data.end());
      if (!text.empty() && text.back() == '\0') text.pop_back();
      line += v.type == kRegSz ? "sz:\"" : "expand_sz:\"";
      line += Escape(text) + "\"";
      return line;
    }
    case kRegDword: {
      std::uint32_t n = 0;
      for (std::size_t i = 0; i < 4 && i < v.data.size(); ++i)
        n |= static_cast<std::uint32_t>(v.data[i]) << (8 * i);
      std::snprintf(buf, sizeof buf, "%08x", n);
      return line + "dword:" + buf;
    }
    default:
      line += v.type == kRegBinary ? "binary:" : "none:";
      for (std::uint8_t b : v.data) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        line += buf;
      }
      return line;
  }
}

void ParseStore(const std::string &text, Store *store) {
  RegKeyRec *current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string path;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']' &&
        Unescape(line.substr(1, line.size() - 2), &path) && !path.empty()) {
      store->keys.push_back(RegKeyRec{});
      current = &store->keys.back();
      current->path = path;
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> &raw = current ? current->rawLines : store->leadingLines;
    if (!current || line[0] == '#') {
      raw.push_back(line);
      continue;
    }
    if (line.rfind("@class=", 0) == 0) {
      std::size_t pos = 7;
      std::string cls;
      if (ReadQuoted(line, &pos, &cls) && pos == line.size()) {
        current->className = cls;
        continue;
      }
    }
    RegValue v;
    if (ParseValueLine(line, &v)) {
      current->values.push_back(std::move(v));
    } else {
      raw.push_back(line);  // damaged: kept, never dropped by our next write
    }
  }
}

std::string FormatStore(const Store &store) {
  std::string out;
  for (const std::string &l : store.leadingLines) out += l + "\n";
  for (const RegKeyRec &k : store.keys) {
    out += "\n[" + Escape(k.path) + "]\n";
    if (!k.className.empty()) out += "@class=\"" + Escape(k.className) + "\"\n";
    for (const RegValue &v : k.values) out += FormatValueLine(v) + "\n";
    for (const std::string &l : k.rawLines) out += l + "\n";
  }
  return out;
}

// The lock file beside the store, held for the length of one call.
class StoreLock {
 public:
  StoreLock(const std::string &path, bool exclusive) {
    std::string lockPath = path + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
    }
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  StoreLock(const StoreLock &) = delete;
  StoreLock &operator=(const StoreLock &) = delete;

 private:
  int fd_ = -1;
};

bool MakeParentFolders(const std::string &path) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    std::string dir = path.substr(0, i);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// `identity`, when asked for, is the file's as it was when opened, before its bytes were
// read: a change made while they are read shows as a state other than the one kept. A
// regular file is read at once into room for all of it (a read that gives less than
// asked is its end), so a store whose size holds takes one read.
bool LoadStore(const std::string &path, Store *store, struct stat *identity = nullptr) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  const bool regular = ok && S_ISREG(st.st_mode);
  std::string text;
  std::size_t want = regular && st.st_size >= 0 && st.st_size < (1 << 24) ? static_cast<std::size_t>(st.st_size) + 1 : 4096;
  while (ok) {
    const std::size_t at = text.size();
    text.resize(at + want);
    const ssize_t n = ::read(fd, text.data() + at, want);
    if (n < 0) {
      text.resize(at);
      if (errno != EINTR) ok = false;
      continue;
    }
    text.resize(at + static_cast<std::size_t>(n));
    if (n == 0 || (regular && static_cast<std::size_t>(n) < want)) break;
    want = 4096;
  }
  ::close(fd);
  if (ok && identity) *identity = st;
  if (ok) ParseStore(text, store);
  return ok;
}

bool SaveStore(const std::string &path, const Store &store) {
  if (!MakeParentFolders(path)) return false;
  std::string tmpl = path + ".XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  std::string text = FormatStore(store);
  const char *p = text.data();
  std::size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tmpl.c_str());
  return ok;
}

RegKeyRec *FindKey(Store *store, const std::string &full) {
  for (RegKeyRec &k : store->keys)
    if (SameName(k.path, full)) return &k;
  return nullptr;
}

RegValue *FindValue(RegKeyRec *key, const char *name) {
  const std::string_view n = name ? name : "";
  for (RegValue &v : key->values)
    if (SameName(v.name, n)) return &v;
  return nullptr;
}

bool IsRootOnly(const std::string &full) { return full.find('\\') == std::string::npos; }

// The last store read, kept while the file stays the one it was read from: the start
// alone asks for some thirty settings, and each read of the file takes a lock, an open,
// a read and a parse. The file is known by its identity (device, inode, size and both
// times); writers replace it by a rename, so each write brings a new inode. A file
// changed within two seconds of being read is never trusted (file times are coarse: a
// same-size edit in the same tick would look unchanged), exactly as a racy index is.
struct CachedStore {
  bool valid = false;
  std::string path;
  struct stat identity {};
  Store store;
};
CachedStore g_cache;
std::mutex g_cacheLock;  // held by each call that reads or changes the kept copy

bool SameIdentity(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::int64_t (*g_clock)() = nullptr;

std::int64_t SecondsNow() {
  if (g_clock) return g_clock();
  struct timespec now {};
  return ::clock_gettime(CLOCK_REALTIME, &now) == 0 ? static_cast<std::int64_t>(now.tv_sec) : 0;
}

// Whether a store read now from a file of this identity may serve later reads.
bool SettledSince(const struct stat &st) {
  const std::int64_t latest = st.st_mtim.tv_sec > st.st_ctim.tv_sec ? st.st_mtim.tv_sec : st.st_ctim.tv_sec;
  return latest + 2 < SecondsNow();
}

// The store's path from the environment alone (XDG_CONFIG_HOME, else HOME).
std::string EnvironmentStorePath();

// Inside a read memo (the start, which asks for its settings in one go) the store read
// by the first query serves the others as it was read, without looking at the file again;
// a change made by this process forgets it.
int g_memoDepth = 0;
bool g_memoValid = false;
std::string g_memoPath;
// The path the environment gives, taken when the memo began: the start asks for some thirty
// settings, and each would scan the environment twice for the same answer.
std::string g_memoEnvPath;
Store g_memoStore;

void ForgetMemo() {
  g_memoValid = false;
  g_memoStore = Store{};
}

void KeepInMemo(const std::string &path, const Store &store) {
  if (g_memoDepth == 0) return;
  g_memoPath = path;
  g_memoStore = store;
  g_memoValid = true;
}

void ForgetCachedStore() {
  g_cache.valid = false;
  g_cache.store = Store{};
}

// Applies one change under the exclusive lock and writes the store when asked.
template <typename Change>
int Modify(Change change) {
  std::string path = RegStorePath();
  if (path.empty()) return kRegAccessDenied;
  MakeParentFolders(path);
  std::lock_guard<std::mutex> guard(g_cacheLock);
  ForgetCachedStore();
  ForgetMemo();
  StoreLock lock(path, true);
  Store store;
  if (!LoadStore(path, &store)) return kRegAccessDenied;
  bool write = false;
  int rc = change(&store, &write);
  if (rc == kRegOk && write && !SaveStore(path, store)) return kRegWriteFault;
  return rc;
}

template <typename Query>
int Read(Query query) {
  std::lock_guard<std::mutex> guard(g_cacheLock);
  const bool fromMemo = g_memoDepth > 0 && g_overridePath.empty();
  // Queries only look: none changes the store it is given.
  if (fromMemo && !g_memoEnvPath.empty() && g_memoValid && g_memoPath == g_memoEnvPath)
    return query(&g_memoStore);
  std::string path = fromMemo ? g_memoEnvPath : RegStorePath();
  if (path.empty()) return kRegNotFound;
  if (g_memoDepth > 0 && g_memoValid && g_memoPath == path) return query(&g_memoStore);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    ForgetCachedStore();
    Store empty;
    KeepInMemo(path, empty);
    return query(&empty);
  }
  if (g_cache.valid && g_cache.path == path && SameIdentity(g_cache.identity, st)) {
    KeepInMemo(path, g_cache.store);
    return query(&g_cache.store);
  }
  ForgetCachedStore();
  StoreLock lock(path, false);
  Store store;
  struct stat read {};
  if (!LoadStore(path, &store, &read)) return kRegAccessDenied;
  if (S_ISREG(read.st_mode) && SettledSince(read)) {
    g_cache.path = path;
    g_cache.identity = read;
    g_cache.store = store;
    g_cache.valid = true;
  }
  KeepInMemo(path, store);
  return query(&store);
}

}  // namespace

void RegStoreSetClock(std::int64_t (*now)()) {
  std::lock_guard<std::mutex> guard(g_cacheLock);
  g_clock = now;
  ForgetCachedStore();
}

void RegStoreSetPath(const char *path) {
  std::lock_guard<std::mutex> guard(g_cacheLock);
  g_overridePath = path ? path : "";
  ForgetCachedStore();
  ForgetMemo();
}

void RegStoreBeginReadMemo() {
  std::lock_guard<std::mutex> guard(g_cacheLock);
  if (g_memoDepth++ == 0) g_memoEnvPath = EnvironmentStorePath();
}

void RegStoreEndReadMemo() {
  std::lock_guard<std::mutex> guard(g_cacheLock);
  if (g_memoDepth > 0 && --g_memoDepth == 0) ForgetMemo();
}

std::string RegStorePath() {
  if (!g_overridePath.empty()) return g_overridePath;
  return EnvironmentStorePath();
}

namespace {

std::string EnvironmentStorePath() {
  const char *xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/corvane/registry.txt";
  const char *home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/corvane/registry.txt";
  return std::string();
}

}  // namespace

const char *RegRootName(RegRoot root) {
  switch (root) {
    case kHkeyClassesRoot: return "HKEY_CLASSES_ROOT";
    case kHkeyCurrentUser: return "HKEY_CURRENT_USER";
    case kHkeyLocalMachine: return "HKEY_LOCAL_MACHINE";
    case kHkeyUsers: return "HKEY_USERS";
    default: return nullptr;
  }
}

bool RegStoreKeyExists(RegRoot root, const char *keyPath) {
  std::string full;
  if (!FullKeyPath(root, keyPath, &full)) return false;
  if (IsRootOnly(full)) return true;
  return Read([&](Store *s) { return FindKey(s, full) ? kRegOk : kRegNotFound; }) == kRegOk;
}

int RegStoreCreateKey(RegRoot root, const char *keyPath, const char *className,
                      bool *created) {
  if (created) *created = false;
  std::string full;
  if (!FullKeyPath(root, keyPath, &full)) return kRegInvalidParameter;
  if (IsRootOnly(full)) return kRegOk;
  return Modify([&](Store *s, bool *write) {
    // Every missing key on the way is created, as the registry does.
    std::size_t pos = full.find('\\');
    for (;;) {
      std::size_t next = full.find('\\', pos + 1);
      std::string prefix = next == std::string::npos ? full : full.substr(0, next);
      if (!FindKey(s, prefix)) {
        RegKeyRec k;
        k.path = prefix;
        k.className = className ? className : "";
        s->keys.push_back(std::move(k));
        *write = true;
        if (prefix.size() == full.size() && created) *created = true;
      }
      if (next == std::string::npos) break;
      pos = next;
    }
    return kRegOk;
  });
}

int RegStoreQueryValue(RegRoot root, const char *keyPath, const char *valueName,
                       RegValueData *out) {
  std::string full;
  if (!out || !FullKeyPath(root, keyPath, &full)) return kRegInvalidParameter;
  return Read([&](Store *s) {
    RegKeyRec *k = FindKey(s, full);
    if (!k) return static_cast<int>(kRegNotFound);
    RegValue *v = FindValue(k, valueName);
    if (!v) return static_cast<int>(kRegNotFound);
    out->type = v->type;
    out->data = v->data;
    return static_cast<int>(kRegOk);
  });
}

int RegStoreSetValue(RegRoot root, const char *keyPath, const char *valueName,
                     RegType type, const void *data, std::uint32_t size) {
  std::string full;
  if (!FullKeyPath(root, keyPath, &full) || IsRootOnly(full)) return kRegInvalidParameter;
  if (size > 1u << 20 || (size && !data)) return kRegInvalidParameter;
  if (type == kRegDword && size != 4) return kRegInvalidParameter;
  return Modify([&](Store *s, bool *write) {
    RegKeyRec *k = FindKey(s, full);
    if (!k) return static_cast<int>(kRegNotFound);
    RegValue *v = FindValue(k, valueName);
    if (!v) {
      k->values.push_back(RegValue{});
      v = &k->values.back();
      v->name = valueName ? valueName : "";
    }
    v->type = type;
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    v->data.assign(bytes, bytes + size);
    *write = true;
    return static_cast<int>(kRegOk);
  });
}

int RegStoreDeleteValue(RegRoot root, const char *keyPath, const char *valueName) {
  std::string full;
  if (!FullKeyPath(root, keyPath, &full)) return kRegInvalidParameter;
  return Modify([&](Store *s, bool *write) {
    RegKeyRec *k = FindKey(s, full);
    if (!k) return static_cast<int>(kRegNotFound);
    std::string n = valueName ? valueName : "";
    for (std::size_t i = 0; i < k->values.size(); ++i) {
      if (SameName(k->values[i].name, n)) {
        k->values.erase(k->values.begin() + static_cast<long>(i));
        *write = true;
        return static_cast<int>(kRegOk);
      }
    }
    return static_cast<int>(kRegNotFound);
  });
}

int RegStoreDeleteKey(RegRoot root, const char *keyPath) {
  std::string full;
  if (!FullKeyPath(root, keyPath, &full) || IsRootOnly(full)) return kRegInvalidParameter;
  return Modify([&](Store *s, bool *write) {
    std::size_t found = s->keys.size();
    for (std::size_t i = 0; i < s->keys.size(); ++i) {
      const std::string &p = s->keys[i].path;
      if (SameName(p, full)) found = i;
      else if (p.size() > full.size() && p[full.size()] == '\\' &&
               SameName(p.substr(0, full.size()), full))
        return static_cast<int>(kRegAccessDenied);  // has subkeys
    }
    if (found == s->keys.size()) return static_cast<int>(kRegNotFound);
    s->keys.erase(s->keys.begin() + static_cast<long>(found));
    *write = true;
    return static_cast<int>(kRegOk);
  });
}

int RegStoreEnumSubkeys(RegRoot root, const char *keyPath, std::vector<std::string> *names) {
  std::string full;
  if (!names || !FullKeyPath(root, keyPath, &full)) return kRegInvalidParameter;
  names->clear();
  return Read([&](Store *s) {
    if (!IsRootOnly(full) && !FindKey(s, full)) return static_cast<int>(kRegNotFound);
    for (const RegKeyRec &k : s->keys) {
      const std::string &p = k.path;
      if (p.size() > full.size() + 1 && p[full.size()] == '\\' &&
          SameName(p.substr(0, full.size()), full) &&
          p.find('\\', full.size() + 1) == std::string::npos)
        names->push_back(p.substr(full.size() + 1));
    }
    return static_cast<int>(kRegOk);
  });
}

int RegStoreEnumValues(RegRoot root, const char *keyPath, std::vector<std::string> *names) {
  std::string full;
  if (!names || !FullKeyPath(root, keyPath, &full)) return kRegInvalidParameter;
  names->clear();
  return Read([&](Store *s) {
    RegKeyRec *k = FindKey(s, full);
    if (!k) return static_cast<int>(kRegNotFound);
    for (const RegValue &v : k->values) names->push_back(v.name);
    return static_cast<int>(kRegOk);
  });
}

int RegStoreFlush(RegRoot root, const char *keyPath) {
  return RegStoreKeyExists(root, keyPath) ? kRegOk : kRegNotFound;
}

}  // namespace cv
