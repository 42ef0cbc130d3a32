// The WFS server list and its file: a line "server TAB address TAB name TAB information TAB
// default flag" for each server.
#include "webservices/wfs/wfs_server_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "foundation/error_stack.h"
#include "foundation/file_replacement.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kTextWfsServerListFile = 53130;

// One list serves the whole process. WfsServers hands out its entries by reference, so callers can
// add or remove entries without defaultIndex being told.
struct ServerList {
  bool loaded = false;
  std::vector<WfsServerEntry> entries;
  int defaultIndex = -1;
};

ServerList &List() {
  static ServerList list;
  return list;
}

// Tabs and line breaks divide the file's cells and lines, so one inside a value would break its
// entry when read back. Only the written copy changes; the entry in memory keeps its text.
std::string Clean(const std::string &text) {
  std::string out = text;
  for (char &c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

void Load(ServerList &list) {
  list = ServerList{};
  // Set before the file is opened: a file that cannot be read gives an empty list and is not tried
  // again until ForgetWfsServerList.
  list.loaded = true;
  std::string bytes;
  if (std::FILE *f = std::fopen(WfsServerListPath().c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) f.push_back(cell);
    // A line ending in a tab yields no last cell, so "server", address, name, information and an
    // empty flag count as four cells and the line is skipped. Empty names and information pass.
    if (f.size() < 5 || f[0] != "server" || f[1].empty()) continue;
    // The size before the push is the new entry's index; of several flagged lines the last wins.
    if (f[4] == "1") list.defaultIndex = static_cast<int>(list.entries.size());
    list.entries.push_back(WfsServerEntry{f[1], f[2], f[3]});
  }
  if (list.defaultIndex < 0 && !list.entries.empty()) list.defaultIndex = 0;
}

ServerList &Loaded() {
  ServerList &list = List();
  if (!list.loaded) Load(list);
  return list;
}

}  // namespace

std::string WfsServerListPath() {
  char folder[1024] = {};
  GetFolderPath(kFolderVersionData, folder, sizeof folder);
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + LoadResString(kTextWfsServerListFile);
}

std::vector<WfsServerEntry> &WfsServers() { return Loaded().entries; }

int DefaultWfsServer() {
  ServerList &list = Loaded();
  // Entries may have been removed through WfsServers: index 2 with one entry left becomes 0, with
  // none left -1.
  if (list.defaultIndex >= static_cast<int>(list.entries.size())) list.defaultIndex = list.entries.empty() ? -1 : 0;
  return list.defaultIndex;
}

void SetDefaultWfsServer(int index) {
  ServerList &list = Loaded();
  // An index out of range leaves the default as it was.
  if (index >= 0 && index < static_cast<int>(list.entries.size())) list.defaultIndex = index;
}

int FindWfsServer(const std::string &address) {
  const auto &e = WfsServers();
  for (std::size_t k = 0; k < e.size(); ++k)
    if (StringsEqualNoCase(e[k].address.c_str(), address.c_str())) return static_cast<int>(k);
  return -1;
}

bool SaveWfsServerList() {
  ServerList &list = Loaded();
  std::string text;
  const int def = DefaultWfsServer();
  for (std::size_t k = 0; k < list.entries.size(); ++k) {
    const WfsServerEntry &e = list.entries[k];
    text += "server\t" + Clean(e.address) + "\t" + Clean(e.name) + "\t" + Clean(e.info) + "\t" +
            (static_cast<int>(k) == def ? "1" : "0") + "\n";
  }
  const std::string path = WfsServerListPath();
  if (ReplaceFile(path.c_str(), text.data(), text.size()) != 1) {
    // Posted only when no error is on the stack yet.
    if (!GetLastErrorCode()) PostError(4, kMsgFileOsError, std::strerror(errno), path.c_str());
    return false;
  }
  return true;
}

// Changes not saved are lost; the next use reads the file again.
void ForgetWfsServerList() { List() = ServerList{}; }

}  // namespace cv
