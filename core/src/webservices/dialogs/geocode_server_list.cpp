// The geocoding server list and its two files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/file_replacement.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "webservices/dialogs/service_login.h"
#include "foundation/message_ids.h"
#include "webservices/dialogs/geocode_server_list.h"

namespace cv {

namespace {

// Keeps two server lists, one for geocoding and one for routing, each with a file of tab-separated
// entries and a separate file of passwords. List loads a list on first use; adding, removing and
// finding then work in memory, and nothing reaches the files until SaveList runs. Ids come from a
// counter in the list and are not stored, so the default is saved as a mark on its line and
// passwords are matched by address and user. The public functions at the end only choose the list.
struct ServerList {
  bool loaded = false;
  std::vector<GeocodeServerEntry> entries;
  int defaultId = 0;
  int nextId = 1;
  ~ServerList() {
    for (GeocodeServerEntry &e : entries) WipeSecretText(&e.password);
  }
};

enum ListKind : int { kGeocodeList = 0, kRoutingList = 1 };

ServerList &List(int kind = kGeocodeList);
// The two path functions are declared ahead because Load uses them before their definitions.
std::string ListPath(int kind);
std::string PasswordPath(int kind);

std::string FolderPath() {
  char folder[1024] = {};
  GetFolderPath(kFolderVersionData, folder, sizeof folder);
  std::string path = folder;
  // An empty folder stays empty, as adding a slash would turn the file name into a path at the
  // root.
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// A field of a line: tabs and line ends cannot stand in it.
std::string Clean(const std::string &text) {
  std::string out = text;
  for (char &c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

// Empty fields are kept, so a server without a user still has its timeouts in the expected places;
// an empty line gives one empty field.
std::vector<std::string> SplitTabs(const std::string &line) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::string ReadFile(const std::string &path) {
  std::string bytes;
  // A file that cannot be opened reads as empty, so a first run starts with an empty list and no
  // error.
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// Case is ignored for the address and also for the user name, and the kind is not compared.
bool SameServer(const GeocodeServerEntry &e, const std::string &address, const std::string &user) {
  return StringsEqualNoCase(e.address.c_str(), address.c_str()) &&
         StringsEqualNoCase(e.user.c_str(), user.c_str());
}

void Load(ServerList &list, int kind) {
  // Set even when there is no file, so that a missing list is not read again on every call.
  list.loaded = true;
  std::istringstream in(ReadFile(ListPath(kind)));
  std::string line;
  std::string defaultKey;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = SplitTabs(line);
    // A line holds the tag, name, address, kind, user, three timeouts, the keep flag and the
    // default flag, ten fields in all. Shorter lines and other tags are skipped, extra fields
    // ignored.
    if (f.size() < 10 || f[0] != "server") continue;
    GeocodeServerEntry e;
    e.name = f[1];
    e.address = f[2];
    e.kind = std::atoi(f[3].c_str());
    e.user = f[4];
    for (int i = 0; i < 3; ++i) e.timeouts[i] = std::atoi(f[5 + i].c_str());
    e.keepPassword = f[8] == "1";
    e.id = list.nextId++;
    // If several lines carry the mark, the last one wins.
    if (f[9] == "1") list.defaultId = e.id;
    list.entries.push_back(std::move(e));
  }
  std::string passwords = ReadFile(PasswordPath(kind));
  std::istringstream pin(passwords);
  while (std::getline(pin, line)) {
    std::vector<std::string> f = SplitTabs(line);
    // Only a line of exactly address, user and password is used, and only by entries that ask to
    // keep their password.
    if (f.size() == 3) {
      for (GeocodeServerEntry &e : list.entries)
        if (e.keepPassword && SameServer(e, f[0], f[1])) e.password = f[2];
      WipeSecretText(&f[2]);
    }
    WipeSecretText(&line);
  }
  WipeSecretText(&passwords);
  // Ids start at 1, so 0 stands for no default; the first entry then takes the role.
  if (!list.defaultId && !list.entries.empty()) list.defaultId = list.entries.front().id;
}

ServerList &List(int kind) {
  // Both lists live as long as the process, and any kind other than routing means the geocoding
  // list.
  static ServerList lists[2];
  ServerList &list = lists[kind == kRoutingList ? 1 : 0];
  if (!list.loaded) Load(list, kind);
  return list;
}

std::string ListPath(int kind) {
  return FolderPath() + LoadResString(kind == kRoutingList ? kTextRoutingServerListFile : kTextServerListFile);
}
std::string PasswordPath(int kind) {
  return FolderPath() +
         LoadResString(kind == kRoutingList ? kTextRoutingServerPasswordFile : kTextServerPasswordFile);
}

int DefaultOf(int kind) {
  ServerList &list = List(kind);
  // Repairs a default whose entry is gone: with ids 1, 2 and 3 and default 2 removed, the default
  // becomes 1. An empty list gives 0.
  bool found = false;
  for (const GeocodeServerEntry &e : list.entries) found = found || e.id == list.defaultId;
  if (!found) list.defaultId = list.entries.empty() ? 0 : list.entries.front().id;
  return list.defaultId;
}

// The pointer leads into the list's vector, so adding, removing or forgetting entries can make it
// invalid.
GeocodeServerEntry *FindById(int kind, int id) {
  for (GeocodeServerEntry &e : List(kind).entries)
    if (e.id == id) return &e;
  return nullptr;
}

GeocodeServerEntry *FindEntry(int kind, const std::string &address, const std::string &user) {
  for (GeocodeServerEntry &e : List(kind).entries)
    if (SameServer(e, address, user)) return &e;
  return nullptr;
}

// Takes its own copy of the entry, which is why a refused duplicate has its password wiped here.
// The caller's id is left untouched in that case.
bool AddEntry(int kind, GeocodeServerEntry entry, int *id) {
  if (FindEntry(kind, entry.address, entry.user)) {
    PostError(4, entry.kind == 1 || kind == kRoutingList ? kMsgDuplicateServerUser : kMsgDuplicateServer, nullptr,
              nullptr);
    WipeSecretText(&entry.password);
    return false;
  }
  ServerList &list = List(kind);
  // Replaces whatever id the caller had set, so ids stay unique within the list.
  entry.id = list.nextId++;
  if (id) *id = entry.id;
  list.entries.push_back(std::move(entry));
  // The id is read from the stored entry because the local one has been moved from.
  if (!list.defaultId) list.defaultId = list.entries.back().id;
  return true;
}

void RemoveEntry(int kind, int id) {
  auto &entries = List(kind).entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->id != id) continue;
    // Wiped before the erase, after which the text can no longer be reached.
    WipeSecretText(&it->password);
    entries.erase(it);
    // The erase invalidates the iterator, so the loop must end here.
    break;
  }
  // Called for its side effect: if the default was removed, another entry takes over.
  DefaultOf(kind);
}

void Forget(int kind) {
  ServerList &list = List(kind);
  for (GeocodeServerEntry &e : list.entries) WipeSecretText(&e.password);
  list.entries.clear();
  list.defaultId = 0;
  // The next access reads the files again, so unsaved changes are lost. The id counter is not
  // reset, so an id from before does not come to name a different entry.
  list.loaded = false;
}

// The password file: written beside its target with mode 0600 from its creation and
// renamed into place, so no reader ever finds it with wider rights or half written.
bool WritePrivateFile(const std::string &path, const std::string &bytes) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  // The temporary file lies in the target's folder, which keeps the final rename within one file
  // system.
  const std::string temp = HiddenNameBeside(folder, "passwords");
  // O_EXCL refuses a name that already exists, so the mode given here applies to a newly created
  // file.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    PostError(4, kMsgFileOsError, std::strerror(errno), path.c_str());
    return false;
  }
  // The process's umask can take bits away from the mode given to open; this sets it exactly.
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    // A write may take only part of the data: of 10 bytes with 6 written, the next round starts at
    // offset 6 with 4 left.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // The contents are flushed before the rename, so that a crash does not leave the final name on
  // data that never reached the disk.
  ok = ok && ::fsync(fd) == 0;
  // The close stands first in the expression so that it runs even after an earlier failure.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    PostError(4, kMsgFileOsError, std::strerror(errno), path.c_str());
  }
  return ok;
}

bool SaveList(int kind) {
  ServerList &list = List(kind);
  std::string text, passwords;
  const int defaultId = DefaultOf(kind);
  for (const GeocodeServerEntry &e : list.entries) {
    const std::string fields[] = {"server", Clean(e.name), Clean(e.address), std::to_string(e.kind), Clean(e.user),
                                  std::to_string(e.timeouts[0]), std::to_string(e.timeouts[1]),
                                  std::to_string(e.timeouts[2]), e.keepPassword ? "1" : "0",
                                  e.id == defaultId ? "1" : "0"};
    for (const std::string &f : fields) {
      // Comparing addresses picks out the first field, the only one without a tab before it.
      if (&f != fields) text.push_back('\t');
      text.append(f);
    }
    text.push_back('\n');
    if (e.keepPassword && !e.password.empty()) {
      std::string secret = Clean(e.password);
      // Address and user are cleaned just as in the list file; otherwise the pair would not match
      // its entry on loading.
      passwords.append(Clean(e.address)).append(1, '\t').append(Clean(e.user)).append(1, '\t');
      passwords.append(secret).append(1, '\n');
      WipeSecretText(&secret);
    }
  }
  const std::string path = ListPath(kind);
  bool ok = ReplaceFile(path.c_str(), text.data(), text.size()) == 1;
  const std::string passwordPath = PasswordPath(kind);
  // The passwords follow only after the list has been written, so a failed list leaves the old
  // password file alone. With no password to keep, the file is removed and no old secret stays
  // behind.
  if (ok) {
    if (!passwords.empty()) ok = WritePrivateFile(passwordPath, passwords);
    else ::unlink(passwordPath.c_str());
  }
  WipeSecretText(&passwords);
  return ok;
}

}  // namespace

std::string GeocodeServerListPath() { return ListPath(kGeocodeList); }
std::string GeocodeServerPasswordPath() { return PasswordPath(kGeocodeList); }

// This is the live list, so changes made through the reference count at once but reach the file
// only with a save.
std::vector<GeocodeServerEntry> &GeocodeServers() { return List(kGeocodeList).entries; }
int DefaultGeocodeServer() { return DefaultOf(kGeocodeList); }
void SetDefaultGeocodeServer(int id) {
  // An id that is not in the list is ignored and the default stays as it was.
  if (FindById(kGeocodeList, id)) List(kGeocodeList).defaultId = id;
}
GeocodeServerEntry *FindGeocodeServerById(int id) { return FindById(kGeocodeList, id); }
GeocodeServerEntry *FindGeocodeServer(const std::string &address, const std::string &user) {
  return FindEntry(kGeocodeList, address, user);
}
bool AddGeocodeServer(GeocodeServerEntry entry, int *id) { return AddEntry(kGeocodeList, std::move(entry), id); }
void RemoveGeocodeServer(int id) { RemoveEntry(kGeocodeList, id); }
bool SaveGeocodeServerList() { return SaveList(kGeocodeList); }
void ForgetGeocodeServerList() { Forget(kGeocodeList); }

// The routing list counts its ids separately, so the same number can occur in both lists and an id
// belongs only with the functions of its own list.
std::vector<GeocodeServerEntry> &RoutingServers() { return List(kRoutingList).entries; }
int DefaultRoutingServer() { return DefaultOf(kRoutingList); }
void SetDefaultRoutingServer(int id) {
  if (FindById(kRoutingList, id)) List(kRoutingList).defaultId = id;
}
GeocodeServerEntry *FindRoutingServerById(int id) { return FindById(kRoutingList, id); }
GeocodeServerEntry *FindRoutingServer(const std::string &address, const std::string &user) {
  return FindEntry(kRoutingList, address, user);
}
bool AddRoutingServer(GeocodeServerEntry entry, int *id) { return AddEntry(kRoutingList, std::move(entry), id); }
void RemoveRoutingServer(int id) { RemoveEntry(kRoutingList, id); }
bool SaveRoutingServerList() { return SaveList(kRoutingList); }
void ForgetRoutingServerList() { Forget(kRoutingList); }
std::string RoutingServerListPath() { return ListPath(kRoutingList); }

}  // namespace cv
