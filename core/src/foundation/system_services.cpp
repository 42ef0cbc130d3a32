// Shared services of the operating system: suppressed-aware message boxes, quiet
// library loading, attribute-filtered directory searches, the registry request pair,
// the system version and locale, and two small conversions.
#include "foundation/system_services.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Attribute number under which DetectOsVersion publishes the new-shell flag on the application
// object.
constexpr int kFwAttrNewShell = 10030;

// One pending read, filled by PrepareRegistryRead and consumed by ReadRegistryValue. Only one of
// the two defaults is filled, chosen by the flags.
struct RegistryReadRequest {
  RegRoot root = 0;
  char keyPath[260] = {};
  char valueName[68] = {};
  std::uint32_t flags = 0;
  char defaultText[260] = {};
  std::int32_t defaultNumber = 0;
};

// One pending write or deletion. For a deletion of a value, `text` holds that value's name and
// `valueName` is ignored.
struct RegistryWriteRequest {
  RegRoot root = 0;
  char keyPath[260] = {};
  char valueName[64] = {};
  std::uint32_t flags = 0;
  char text[260] = {};
  std::uint32_t size = 0;
  std::int32_t number = 0;
};

// Single shared slots: a second Prepare call replaces the first request, so each Prepare must be
// followed by its Read or Write before other code prepares another. Carrying a request out does
// not clear it.
RegistryReadRequest g_read;
RegistryWriteRequest g_write;

// Result of the detection, cached for the life of the process; `detected` is what keeps
// EnsureDetected from running it again.
struct OsFlags {
  bool newShell = false;
  bool win2000OrLater = false;
  bool nt = false;
  bool exactly50 = false;
  bool vistaOrLater = false;
  int major = 0, minor = 0, build = 0;
  bool detected = false;
};
OsFlags g_os;

// A null source is copied as an empty text, which lets callers pass optional arguments straight
// through.
void CopyBounded(char *dst, const char *src, std::size_t size) {
  strcpyn(dst, src ? src : "", size);
}

// Case-insensitive wildcard match ("*" any run, "?" one character), stepping by
// character so a double-byte character is one character.
bool WildMatch(const char *pattern, const char *name) {
  while (*pattern) {
    // The star is handled before the test for the end of the name, so "maps*" matches "maps". The
    // rest of the pattern is tried at each later character: "*.tab" against "a.b.tab" fails at
    // "a.b.tab", ".b.tab" and "b.tab", then succeeds at ".tab".
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (!*pattern) return true;
      for (const char *n = name;; n = NextChar(n)) {
        if (WildMatch(pattern, n)) return true;
        if (!*n) return false;
      }
    }
    if (!*name) return false;
    if (*pattern == '?') {
      pattern = NextChar(pattern);
      name = NextChar(name);
      continue;
    }
    // Double-byte characters must agree byte for byte: their second byte may look like a letter or
    // a wildcard, so it must reach neither the case folding nor the tests above. The check of
    // pattern[1] keeps a cut-off character from moving the pointers past the terminator.
    if (IsLeadByte(pattern) || IsLeadByte(name)) {
      if (pattern[0] != name[0] || !pattern[1] || pattern[1] != name[1]) return false;
      pattern += 2;
      name += 2;
      continue;
    }
    if (CharToUpper(static_cast<unsigned char>(*pattern)) !=
        CharToUpper(static_cast<unsigned char>(*name)))
      return false;
    ++pattern;
    ++name;
  }
  return !*name;
}

// Builds the attribute bits from stat, which follows links, so a link to a folder counts as a
// folder. `name` serves only the hidden test and may be null.
std::uint32_t AttributesOfOs(const char *osPath, const char *name) {
  struct stat st;
  if (::stat(osPath, &st) != 0) return 0;
  std::uint32_t attrs = 0;
  if (S_ISDIR(st.st_mode)) attrs |= kAttrDirectory;
  // Read-only means that nobody has write permission: mode 0444 qualifies, 0644 does not, whoever
  // is running the program.
  if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) attrs |= kAttrReadOnly;
  if (name && name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
    attrs |= kAttrHidden;
  // An existing file thus never yields 0, which is left to mean that stat failed. Normal is
  // reported only when no other bit is set, so a search for kAttrNormal alone passes over
  // read-only files.
  return attrs ? attrs : kAttrNormal;
}

}  // namespace

int ShowMessageBox(FwObject owner, const char *text, const char *caption, unsigned flags) {
  if (IsUserInterfaceSuppressed()) {
    // Only the low four bits decide whether the box is more than a plain OK: flags 0x30 posts
    // nothing, 0x34 posts the text.
    if ((flags & 15) != 0) PostError(4, kMsgSuppressedBox, text ? text : "", nullptr);
    return 1;
  }
  return ShowFwMessageBox(owner, text ? text : "", caption ? caption : "", flags);
}

void *LoadLibraryQuiet(const char *path) {
  if (!path || !*path) return nullptr;
  char osPath[4 * kMaxPath];
  void *module = nullptr;
  const char *why = nullptr;
  if (PathToOs(path, osPath, sizeof osPath)) {
    ::dlerror();
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // library's symbols from resolving references of libraries loaded afterwards.
    module = ::dlopen(osPath, RTLD_NOW | RTLD_LOCAL);
    if (!module) why = ::dlerror();
  }
  if (module) return module;
  char dir[kMaxPath];
  char name[kMaxPath];
  CopyBounded(dir, path, sizeof dir);
  SplitFileName(dir, name);
  // The general message stands when the path could not be converted, since `why` is then still
  // null. Otherwise the loader's wording picks the message; a missing dependency of the library
  // can also read "No such file" and is then reported as not found, under the name of the library
  // asked for.
  unsigned id = kMsgLibraryLoadFailed;
  if (why) {
    if (std::strstr(why, "No such file") || std::strstr(why, "not found"))
      id = kMsgLibraryNotFound;
    else if (std::strstr(why, "invalid ELF header") || std::strstr(why, "wrong ELF class") ||
             std::strstr(why, "file too short") || std::strstr(why, "not an ELF"))
      id = kMsgLibraryNotImage;
  }
  PostError(4, id, name, nullptr);
  return nullptr;
}

void FreeLibraryQuiet(void *module) {
  if (module) ::dlclose(module);
}

void *GetLibrarySymbol(void *module, const char *name) {
  if (!module || !name) return nullptr;
  return ::dlsym(module, name);
}

void PostBadWindowError(std::uintptr_t handle) {
  char text[40];
  std::snprintf(text, sizeof text, "hwnd=%lu", static_cast<unsigned long>(handle));
  PostError(4, kMsgBadWindowHandle, text, nullptr);
}

// Zero, meaning no window, is accepted; any other handle must belong to an existing object.
std::uint32_t IsValidWindowOrNull(FwObject window) {
  return window == 0 || FwObjectExists(window) ? 1 : 0;
}

std::uint32_t FileAttributesOf(const char *path) {
  char os[4 * kMaxPath];
  if (!path || !PathToOs(path, os, sizeof os)) return 0;
  const char *slash = std::strrchr(path, '/');
  return AttributesOfOs(os, slash ? slash + 1 : path);
}

// Splits the pattern, opens the folder and answers with the first match. The state is wiped
// without closing anything, so an earlier search in it must be closed first. An answer of 0 may
// still leave the folder open when nothing matched: call FindCloseMatching in either case.
std::uint32_t FindFirstMatchingFile(const char *pattern, std::uint32_t mask,
                                    FindState *state) {
  if (!state) return 0;
  std::memset(state, 0, sizeof *state);
  state->mask = mask;
  if (!pattern || !*pattern) return 0;
  char folder[kMaxPath];
  CopyBounded(folder, pattern, sizeof folder);
  // Steps by character because the second byte of a double-byte character can equal a backslash.
  for (char *p = folder; *p; p = NextChar(p))
    if (*p == '\\') *p = '/';
  char *slash = FindLastChar(folder, '/');
  if (slash) {
    CopyBounded(state->pattern, slash + 1, sizeof state->pattern);
    slash[1] = 0;
  } else {
    CopyBounded(state->pattern, folder, sizeof state->pattern);
    std::strcpy(folder, "./");
  }
  // A path ending in a slash, such as "maps/", lists the whole folder.
  if (!state->pattern[0]) std::strcpy(state->pattern, "*");
  CopyBounded(state->folder, folder, sizeof state->folder);
  char os[4 * kMaxPath];
  if (!PathToOs(folder, os, sizeof os)) return 0;
  DIR *dir = ::opendir(os);
  if (!dir) return 0;
  state->handle = dir;
  return FindNextMatchingFile(state);
}

// Continues reading the open folder until a name fits both pattern and mask. At the end it answers
// 0 and leaves both the handle and the last name found in place.
std::uint32_t FindNextMatchingFile(FindState *state) {
  if (!state || !state->handle) return 0;
  DIR *dir = static_cast<DIR *>(state->handle);
  char osFolder[4 * kMaxPath];
  if (!PathToOs(state->folder, osFolder, sizeof osFolder)) return 0;
  while (dirent *e = ::readdir(dir)) {
    char name[kMaxPath];
    if (!PathFromOs(e->d_name, name, sizeof name)) continue;
    if (!WildMatch(state->pattern, name)) continue;
    // The file is examined under its raw directory name, while matching and the result use the
    // converted one. "." and ".." are not filtered out, so a mask with kAttrDirectory can return
    // them.
    std::string full = std::string(osFolder) + e->d_name;
    std::uint32_t attrs = AttributesOfOs(full.c_str(), name);
    // One shared bit is enough: a mask of directory and hidden finds files having either.
    if (attrs & state->mask) {
      CopyBounded(state->name, name, sizeof state->name);
      return 1;
    }
  }
  return 0;
}

void FindCloseMatching(FindState *state) {
  if (state && state->handle) {
    ::closedir(static_cast<DIR *>(state->handle));
    // Cleared so that closing twice does no harm and a further FindNextMatchingFile answers 0.
    state->handle = nullptr;
  }
}

std::uint32_t IsChmFile(const char *path) {
  const char *ext = FileKindExtension(12);
  if (!path || !ext) return 0;
  std::size_t n = std::strlen(path), e = std::strlen(ext);
  // The strict comparison rejects a path that consists of the extension alone.
  return n > e && StringsEqualNoCase(path + n - e, ext) ? 1 : 0;
}

int FormatVersionSettingsKey(char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = std::snprintf(buffer, static_cast<std::size_t>(size), "%s\\%d", kEditionSettingsKey,
                        kSystemVersion);
  // snprintf returns the length it wanted, so a cut key is detected and emptied rather than used.
  // The full key has 36 characters and needs a buffer of 37.
  if (n < 0 || n >= size) {
    buffer[0] = 0;
    return 0;
  }
  return 1;
}

void PrepareRegistryRead(RegRoot root, const char *keyPath, const char *defaultText,
                         std::int32_t defaultNumber, const char *valueName,
                         std::uint32_t flags) {
  g_read = RegistryReadRequest{};
  g_read.root = root;
  CopyBounded(g_read.keyPath, keyPath, sizeof g_read.keyPath);
  CopyBounded(g_read.valueName, valueName, sizeof g_read.valueName);
  g_read.flags = flags;
  // Number wins when both read flags are set, matching the choice in ReadRegistryValue.
  if (flags & kRegReadNumber)
    g_read.defaultNumber = defaultNumber;
  else if (flags & kRegReadText)
    CopyBounded(g_read.defaultText, defaultText, sizeof g_read.defaultText);
}

// Carries out the prepared read. The meaning of the result depends on the flags: the number
// itself, the length of the text, or, with neither flag, the store's error code or 0 on success.
std::uint32_t ReadRegistryValue(char *buffer, int size) {
  const bool number = (g_read.flags & kRegReadNumber) != 0;
  const bool text = !number && (g_read.flags & kRegReadText) != 0;
  RegValueData value;
  int rc = RegStoreQueryValue(g_read.root, g_read.keyPath, g_read.valueName, &value);
  // The value is queried into a 260-byte area: a larger one fails like a missing one.
  if (rc == kRegOk && value.data.size() > 260) rc = kRegMoreData;
  // Defaults apply only when the query fails. A value that exists with an unsuitable type or
  // content gives 0 instead.
  if (rc != kRegOk) {
    if (number) return static_cast<std::uint32_t>(g_read.defaultNumber);
    if (text) {
      if (!buffer || size <= 0) return 0;
      CopyBounded(buffer, g_read.defaultText, static_cast<std::size_t>(size));
      return static_cast<std::uint32_t>(std::strlen(buffer));
    }
    return static_cast<std::uint32_t>(rc);
  }
  // Assembles the bytes lowest first, on any host: B6 03 00 00 gives 950. Missing high bytes count
  // as zero.
  auto dword = [&value]() {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < 4 && i < value.data.size(); ++i)
      n |= static_cast<std::uint32_t>(value.data[i]) << (8 * i);
    return n;
  };
  std::string str;
  if (value.type == kRegSz || value.type == kRegExpandSz) {
    // Stored text may carry its terminator or lack one; it is cut at the first NUL.
    str.assign(value.data.begin(), value.data.end());
    std::size_t nul = str.find('\0');
    if (nul != std::string::npos) str.resize(nul);
  }
  if (number) {
    if (value.type == kRegDword) return dword();
    if (value.type == kRegBinary) return value.data.size() == 4 ? dword() : 0;
    if (value.type == kRegSz) {
      std::int32_t n = 0;
      const char *end = ParseLong(str.c_str(), &n);
      if (!end) return 0;
      while (*end == ' ' || *end == '\t') ++end;
      // Only blanks may follow the digits; anything else makes the whole value 0, not the part
      // that was parsed.
      return *end ? 0 : static_cast<std::uint32_t>(n);
    }
    return 0;
  }
  if (text) {
    if (!buffer || size <= 0) return 0;
    if (value.type == kRegSz || value.type == kRegExpandSz) {
      CopyBounded(buffer, str.c_str(), static_cast<std::size_t>(size));
      // This is the stored size, including a stored terminator, and is not reduced when the buffer
      // cuts the text. "abc" saved by WriteRegistryValue answers 4, while a default "abc" answers
      // 3.
      return static_cast<std::uint32_t>(value.data.size());
    }
    if (value.type == kRegDword) {
      char digits[16];
      // Shown as signed: FFFFFFFF becomes "-1".
      std::snprintf(digits, sizeof digits, "%ld",
                    static_cast<long>(static_cast<std::int32_t>(dword())));
      CopyBounded(buffer, digits, static_cast<std::size_t>(size));
      return static_cast<std::uint32_t>(std::strlen(buffer));
    }
    return 0;
  }
  return 0;
}

void PrepareRegistryWrite(RegRoot root, const char *keyPath, const char *text,
                          std::int32_t number, const char *valueName, std::uint32_t flags) {
  g_write = RegistryWriteRequest{};
  g_write.root = root;
  CopyBounded(g_write.keyPath, keyPath, sizeof g_write.keyPath);
  CopyBounded(g_write.valueName, valueName, sizeof g_write.valueName);
  g_write.flags = flags;
  // A deletion of a value must not carry the number flag, or its name in `text` would not be
  // stored.
  if (flags & kRegWriteNumber) {
    g_write.number = number;
    g_write.size = 4;
  } else {
    CopyBounded(g_write.text, text, sizeof g_write.text);
    // Measured on the bounded copy, so it never exceeds the buffer, and counts the terminator.
    g_write.size = static_cast<std::uint32_t>(std::strlen(g_write.text) + 1);
  }
}

std::uint32_t WriteRegistryValue() {
  // Deletions come first, before the key is created below. Deleting a value answers 1 whenever the
  // key exists, whether or not the value did.
  if (g_write.flags & kRegDeleteValue) {
    if (!RegStoreKeyExists(g_write.root, g_write.keyPath)) return 0;
    // Callers name the value to delete in the text argument.
    RegStoreDeleteValue(g_write.root, g_write.keyPath, g_write.text);
    return 1;
  }
  if (g_write.flags & kRegDeleteKey)
    return RegStoreDeleteKey(g_write.root, g_write.keyPath) == kRegOk ? 1 : 0;
  bool created = false;
  if (RegStoreCreateKey(g_write.root, g_write.keyPath, kRegistryKeyClass, &created) != kRegOk)
    return 0;
  int rc;
  if (g_write.flags & kRegWriteNumber) {
    std::uint8_t bytes[4];
    // Lowest byte first, the order ReadRegistryValue expects.
    for (int i = 0; i < 4; ++i)
      bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(g_write.number) >> (8 * i));
    rc = RegStoreSetValue(g_write.root, g_write.keyPath, g_write.valueName, kRegDword, bytes, 4);
  } else {
    rc = RegStoreSetValue(g_write.root, g_write.keyPath, g_write.valueName, kRegSz,
                          g_write.text, g_write.size);
  }
  // A key made just for this write is removed again if the value could not be set; a key that was
  // there before is kept and flushed even then.
  if (rc == kRegOk || !created) {
    RegStoreFlush(g_write.root, g_write.keyPath);
  } else {
    RegStoreDeleteKey(g_write.root, g_write.keyPath);
  }
  return rc == kRegOk ? 1 : 0;
}

void DetectOsVersion() {
  utsname u;
  g_os = OsFlags{};
  if (::uname(&u) == 0) {
    // Reads the leading numbers only: "6.8.0-45-generic" gives 6, 8 and 0. Parts that are absent
    // keep the 0 from the reset above.
    std::sscanf(u.release, "%d.%d.%d", &g_os.major, &g_os.minor, &g_os.build);
  }
  // The flags describe what the rest of the system may rely on, not the kernel's
  // numbers: this platform offers everything the newest systems of the original did.
  g_os.newShell = true;
  g_os.win2000OrLater = true;
  g_os.nt = true;
  g_os.exactly50 = false;
  g_os.vistaOrLater = true;
  g_os.detected = true;
  SetWinAttr(kFwApplication, kFwAttrNewShell, g_os.newShell ? 1 : 0);
}

// Lets the queries below work without a start-up call; DetectOsVersion itself always detects
// afresh.
static void EnsureDetected() {
  if (!g_os.detected) DetectOsVersion();
}

bool IsNewShell() { EnsureDetected(); return g_os.newShell; }
bool IsWindowsNT() { EnsureDetected(); return g_os.nt; }
bool IsWindows2000() { EnsureDetected(); return g_os.exactly50; }
bool IsVistaOrLater() { EnsureDetected(); return g_os.vistaOrLater; }

// Turns the first non-empty variable into a name such as "de-DE" from "de_DE.UTF-8". Answers 0,
// leaving the buffer untouched, when the country is missing ("de") or the result does not fit.
std::uint16_t GetLocaleName(char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const char *locale = nullptr;
  for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *v = std::getenv(var);
    if (v && *v) {
      locale = v;
      break;
    }
  }
  char language[32] = {}, country[32] = {};
  if (locale && std::strcmp(locale, "C") != 0 && std::strcmp(locale, "POSIX") != 0 &&
      std::strncmp(locale, "C.", 2) != 0) {
    int i = 0;
    const char *p = locale;
    while (*p && *p != '_' && *p != '.' && *p != '@' && i < 31) language[i++] = *p++;
    if (*p == '_') {
      ++p;
      i = 0;
      while (*p && *p != '.' && *p != '@' && i < 31) country[i++] = *p++;
    }
  } else {
    // Reached with no locale set as well as with C, POSIX or a "C." form such as "C.UTF-8".
    std::strcpy(language, "en");
    std::strcpy(country, "US");
  }
  if (!language[0] || !country[0]) return 0;
  // Separator and terminator included: "de-DE" needs 6 bytes.
  std::size_t need = std::strlen(language) + 1 + std::strlen(country) + 1;
  if (need > static_cast<std::size_t>(size)) return 0;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s-%s", language, country);
  return 1;
}

std::uint16_t GetOsVersionText(char *buffer, int size) {
  if (!buffer || size < 15) return 0;
  EnsureDetected();
  std::snprintf(buffer, static_cast<std::size_t>(size), "%d.%d.%d", g_os.major, g_os.minor,
                g_os.build);
  return 1;
}

// Exchanges the lowest and third bytes and clears the top one: 0x112233 becomes 0x332211. A second
// call restores the lower 24 bits. `out` may be null.
std::uint32_t SwapRedBlue(std::uint32_t colour, std::uint32_t *out) {
  std::uint32_t swapped =
      ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  if (out) *out = swapped;
  return swapped;
}


}  // namespace cv
