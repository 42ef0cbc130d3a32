// The program's file and the core module's file (see module_files.h).
#include "platform/module_files/module_files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The ELF header of the module this code is linked into (the library, or the program).
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((weak, visibility("hidden")));

namespace cv {

namespace {

// Whether this code was linked into the program itself: the program's headers, which the
// kernel hands every process, are then this module's own. (The loader's own account of the
// main program's file is the name it was started by, which may be a link or a bare name
// found on PATH: of no use for finding the folders beside it.)
bool CoreIsInTheProgram() {
  const ElfW(Ehdr) *own = &__ehdr_start;
  if (!own) return false;
  const auto programHeaders = ::getauxval(AT_PHDR);
  return programHeaders != 0 &&
         programHeaders == reinterpret_cast<unsigned long>(reinterpret_cast<const char *>(own) + own->e_phoff);
}

// The folder above the one holding the file: "/opt/cv/bin/zodavozi" gives "/opt/cv" (the
// program's path is already without links, "." or "..", so cutting names is enough).
std::string GrandParentOf(const std::string &file) {
  std::size_t slash = file.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::string();
  slash = file.rfind('/', slash - 1);
  if (slash == std::string::npos) return std::string();
  return file.substr(0, slash);
}

std::string FindCoreModuleFile() {
  if (CoreIsInTheProgram()) {
    const std::string program = ProgramFile();
    if (program.empty() || program[0] != '/') return std::string();
    return GrandParentOf(program) + "/lib/" + kCoreLibraryName;
  }
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void *>(&CoreModuleFile), &info) && info.dli_fname) return info.dli_fname;
  return std::string();
}

// Whether the file open on fd begins with the running program's own ELF header and program
// headers, as the kernel mapped them for the process: the file the program was started
// from, and not a script the program runs as its interpreter, whose name the kernel passes
// in the same place.
bool FileHoldsProgramHeaders(int fd) {
  const auto *table = reinterpret_cast<const ElfW(Phdr) *>(::getauxval(AT_PHDR));
  const unsigned long count = ::getauxval(AT_PHNUM);
  constexpr unsigned long kMostHeaders = 64;
  if (!table || count == 0 || count > kMostHeaders) return false;
  // The ELF header starts the segment that maps the file from its first byte.
  const ElfW(Phdr) *own = nullptr;
  for (unsigned long i = 0; i < count; ++i)
    if (table[i].p_type == PT_PHDR) own = &table[i];
  if (!own) return false;
  const std::uintptr_t bias = reinterpret_cast<std::uintptr_t>(table) - own->p_vaddr;
  const ElfW(Ehdr) *header = nullptr;
  for (unsigned long i = 0; i < count; ++i)
    if (table[i].p_type == PT_LOAD && table[i].p_offset == 0)
      header = reinterpret_cast<const ElfW(Ehdr) *>(bias + table[i].p_vaddr);
  if (!header || header->e_phnum != count || header->e_phentsize != sizeof(ElfW(Phdr)) ||
      reinterpret_cast<const char *>(header) + header->e_phoff != reinterpret_cast<const char *>(table))
    return false;
  const std::size_t tableBytes = count * sizeof(ElfW(Phdr));
  unsigned char bytes[sizeof(ElfW(Ehdr)) + kMostHeaders * sizeof(ElfW(Phdr))];
  return
      ::pread(fd, bytes, sizeof(ElfW(Ehdr)), 0) == static_cast<ssize_t>(sizeof(ElfW(Ehdr))) &&
      std::memcmp(bytes, header, sizeof(ElfW(Ehdr))) == 0 &&
      ::pread(fd, bytes + sizeof(ElfW(Ehdr)), tableBytes, static_cast<off_t>(header->e_phoff)) ==
          static_cast<ssize_t>(tableBytes) &&
      std::memcmp(bytes + sizeof(ElfW(Ehdr)), table, tableBytes) == 0;
}

// Whether a path names its file in the one form it has without links: absolute, and
// without empty, "." or ".." names or a closing slash.
bool PlainAbsolutePath(const char *path) {
  if (path[0] != '/') return false;
  for (const char *name = path + 1;;) {
    const char *end = std::strchr(name, '/');
    const std::size_t length = end ? static_cast<std::size_t>(end - name) : std::strlen(name);
    if (length == 0 || (name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.')))) return false;
    if (!end) return true;
    name = end + 1;
  }
}

// The file at a plain absolute path opened for reading, when no name along the path is a
// link: such a path is already the file's path without links, told by one open where a
// resolving of it looks at each of its names in turn. -1 when a name is a link, or the
// system cannot tell so.
int OpenWithoutLinks(const char *path) {
  if (!PlainAbsolutePath(path)) return -1;
  struct open_how how {};
  how.flags = O_RDONLY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
  return fd < 0 ? -1 : static_cast<int>(fd);
}

// Whether the file at `path` holds the program's own headers (see above).
bool PathHoldsProgramHeaders(const char *path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool same = FileHoldsProgramHeaders(fd);
  ::close(fd);
  return same;
}

}  // namespace

// The name the kernel passed the process (when whole), its links resolved, once that file is
// seen to be the program's own; else the system's account in /proc. A process's first look
// into /proc makes its entries there, which cost more than all the other path lookups of a
// short run together.
std::string ProgramFile() {
  const auto *started = reinterpret_cast<const char *>(::getauxval(AT_EXECFN));
  if (started && started[0] == '/') {
    const int fd = OpenWithoutLinks(started);
    if (fd >= 0) {
      const bool same = FileHoldsProgramHeaders(fd);
      ::close(fd);
      if (same && std::strlen(started) < PATH_MAX) return started;
    }
    char resolved[PATH_MAX];
    if (fd < 0 && ::realpath(started, resolved) && PathHoldsProgramHeaders(resolved)) return resolved;
  }
  char path[PATH_MAX + 1];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  return std::string(path, static_cast<std::size_t>(n));
}

std::string CoreModuleFile() {
  // Asked a few times at start; the answer never changes during a run.
  static const std::string file = FindCoreModuleFile();
  return file;
}

}  // namespace cv
