// The WFS servers the user keeps: an address, a name and a line of information each, one
// of them the default. The list lives in a file of the user's settings folder, written
// whole; the WFS table dialog offers its servers.
#pragma once

#include <string>
#include <vector>

namespace cv {

struct WfsServerEntry {
  std::string address, name, info;
};

// The list, read from its file on first use (and again after ForgetWfsServerList).
std::vector<WfsServerEntry> &WfsServers();
// The default entry's index, -1 when the list is empty.
int DefaultWfsServer();
void SetDefaultWfsServer(int index);
// The index of the entry with the address (letter case aside), -1 when none.
int FindWfsServer(const std::string &address);
// Writes the list whole; false with the error posted.
bool SaveWfsServerList();
void ForgetWfsServerList();
std::string WfsServerListPath();

}  // namespace cv
