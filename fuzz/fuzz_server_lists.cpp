// The server lists of the user's settings folder: the first byte of the input chooses the
// list (its remainder of 4: 0 the WFS servers, 1 the geocoding servers, 2 the routing
// servers, 3 the WMS servers the web-service library keeps), the rest is the file; for the
// geocoding and routing lists a 4-byte little-endian length n comes first, then n bytes of
// the list and the rest as the file of remembered passwords. Whatever the bytes, the list
// reads, and written out and read back it keeps every server; from the second writing on
// the list reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "harness_support.h"
#include "foundation/res_string.h"
#include "webservices/dialogs/geocode_server_list.h"
#include "webservices/wfs/wfs_server_list.h"

// The library's entries, linked in (its declarations are the library's own).
extern "C" {
void *WMSClient_Create(const char *supportFile, const char *imageFormats);
void WMSClient_Destroy(void **object);
int32_t WMS_ServerList_Count(void *client);
// WmsText calls this twice for one string: with a null buffer and size 0 to learn the length, then
// with a buffer that has room for the terminator.
int32_t WMS_ServerList_Text(void *client, int32_t index, int32_t which, char *buffer, int32_t size);
int32_t WMS_ServerList_Numbers(void *client, int32_t index, int32_t numbers[5]);
int32_t WMS_ServerList_Default(void *client);
int32_t WMS_ServerList_Save(void *client);
}

namespace {

// Opening with "wb" truncates, so nothing of an earlier input's file remains, even when size is 0.
// A file that can't be opened or filled aborts the run, since later checks would otherwise judge
// stale bytes.
void Write(const std::string &path, const std::uint8_t *data, std::size_t size) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent path, which create_directories must not be given.
  if (!folder.empty()) std::filesystem::create_directories(folder);
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size)) std::abort();
  std::fclose(f);
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// ---- WFS servers

struct WfsSnapshot {
  std::vector<cv::WfsServerEntry> entries;
  int defaultIndex;
  bool operator==(const WfsSnapshot &o) const {
    if (entries.size() != o.entries.size() || defaultIndex != o.defaultIndex) return false;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].address != o.entries[i].address || entries[i].name != o.entries[i].name ||
          entries[i].info != o.entries[i].info)
        return false;
    return true;
  }
};

// The list in memory is dropped first, so that the snapshot comes from the file and not from what
// the previous step left loaded. The braces evaluate left to right: the servers are fetched before
// the default.
WfsSnapshot ReadWfs() {
  cv::ForgetWfsServerList();
  WfsSnapshot s{cv::WfsServers(), cv::DefaultWfsServer()};
  // -1 stands for no default, so an empty list passes only with -1, and a list of 3 passes with -1
  // to 2.
  Check(s.defaultIndex >= -1 && s.defaultIndex < static_cast<int>(s.entries.size()));
  // The lookup need only succeed, not return i, so two entries that share an address don't fail
  // here.
  for (std::size_t i = 0; i < s.entries.size(); ++i)
    Check(cv::FindWfsServer(s.entries[i].address) >= 0);
  return s;
}

// After the first save only the number of servers is compared, because writing may still change
// how a field reads. The full comparison waits for the second save. A save that fails ends the
// input without counting as a failure.
void FuzzWfs(const std::uint8_t *data, std::size_t size) {
  Write(cv::WfsServerListPath(), data, size);
  const WfsSnapshot read = ReadWfs();
  if (!cv::SaveWfsServerList()) return;
  const WfsSnapshot first = ReadWfs();
  Check(first.entries.size() == read.entries.size());
  if (!cv::SaveWfsServerList()) return;
  Check(ReadWfs() == first);
}

// ---- Geocoding and routing servers

struct GeocodeSnapshot {
  std::vector<cv::GeocodeServerEntry> entries;
  int defaultPosition = -1;  // ids are the session's: the default is compared by place
  bool operator==(const GeocodeSnapshot &o) const {
    if (entries.size() != o.entries.size() || defaultPosition != o.defaultPosition) return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const cv::GeocodeServerEntry &a = entries[i], &b = o.entries[i];
      if (a.name != b.name || a.address != b.address || a.kind != b.kind || a.user != b.user ||
          a.keepPassword != b.keepPassword || a.password != b.password ||
          std::memcmp(a.timeouts, b.timeouts, sizeof a.timeouts) != 0)
        return false;
    }
    return true;
  }
};

GeocodeSnapshot ReadGeocode(bool routing) {
  routing ? cv::ForgetRoutingServerList() : cv::ForgetGeocodeServerList();
  GeocodeSnapshot s;
  s.entries = routing ? cv::RoutingServers() : cv::GeocodeServers();
  const int id = routing ? cv::DefaultRoutingServer() : cv::DefaultGeocodeServer();
  // Without a match the position stays -1, which the check below accepts only for an empty list,
  // whose default id must then be 0.
  for (std::size_t i = 0; i < s.entries.size(); ++i)
    if (s.entries[i].id == id) s.defaultPosition = static_cast<int>(i);
  Check(s.entries.empty() ? id == 0 : s.defaultPosition >= 0);
  for (const cv::GeocodeServerEntry &e : s.entries)
    Check((routing ? cv::FindRoutingServerById(e.id) : cv::FindGeocodeServerById(e.id)) != nullptr);
  return s;
}

void FuzzGeocode(const std::uint8_t *data, std::size_t size, bool routing) {
  if (size < 4) return;
  std::uint32_t n = 0;
  // The cast comes before the shift because a byte promotes to signed int, where a high byte of
  // 0x80 or more shifted by 24 would not fit. Bytes 05 01 00 00 give 5 + 256 = 261.
  for (int k = 0; k < 4; ++k) n |= static_cast<std::uint32_t>(data[k]) << (8 * k);
  data += 4;
  size -= 4;
  // With 10 bytes left and n = 50, the list takes all 10 and the password file is written empty.
  if (n > size) n = static_cast<std::uint32_t>(size);
  const std::string list = routing ? cv::RoutingServerListPath() : cv::GeocodeServerListPath();
  // The remembered passwords lie beside the list.
  const std::string passwords =
      list.substr(0, list.rfind('/') + 1) +
      cv::LoadResString(routing ? cv::kTextRoutingServerPasswordFile : cv::kTextServerPasswordFile);
  Write(list, data, n);
  Write(passwords, data + n, size - n);
  const GeocodeSnapshot read = ReadGeocode(routing);
  if (!(routing ? cv::SaveRoutingServerList() : cv::SaveGeocodeServerList())) return;
  const GeocodeSnapshot first = ReadGeocode(routing);
  Check(first.entries.size() == read.entries.size());
  if (!(routing ? cv::SaveRoutingServerList() : cv::SaveGeocodeServerList())) return;
  Check(ReadGeocode(routing) == first);
  routing ? cv::ForgetRoutingServerList() : cv::ForgetGeocodeServerList();
}

// ---- WMS servers (the web-service library's list)

struct WmsEntry {
  std::string name, address;
  std::int32_t numbers[5];
  bool operator==(const WmsEntry &o) const {
    return name == o.name && address == o.address && std::memcmp(numbers, o.numbers, sizeof numbers) == 0;
  }
};

// For a text of 7 bytes the first call returns 7, the buffer gets 8 for the terminator, and the
// resize cuts it back to 7. Both calls must report the same length.
std::string WmsText(void *client, int index, int which) {
  const std::int32_t n = WMS_ServerList_Text(client, index, which, nullptr, 0);
  Check(n >= 0);
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  Check(WMS_ServerList_Text(client, index, which, text.data(), n + 1) == n);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// Reading also saves the list back to path, so each call prepares the file for the next one. When
// no client is made, the result is empty and *defaultEntry keeps the caller's value.
std::vector<WmsEntry> ReadWms(const std::string &path, int *defaultEntry) {
  void *client = WMSClient_Create(path.c_str(), "image/png");
  std::vector<WmsEntry> entries;
  if (!client) return entries;
  const std::int32_t count = WMS_ServerList_Count(client);
  for (std::int32_t i = 0; i < count; ++i) {
    WmsEntry e{WmsText(client, i, 0), WmsText(client, i, 1), {}};
    Check(!e.address.empty());
    Check(WMS_ServerList_Numbers(client, i, e.numbers) == 1);
    entries.push_back(e);
  }
  *defaultEntry = WMS_ServerList_Default(client);
  Check(*defaultEntry >= -1 && *defaultEntry < count);
  // -2 lies outside the range just checked, so the caller can tell a failed save from a list
  // without a default, which is -1.
  if (!WMS_ServerList_Save(client)) *defaultEntry = -2;
  WMSClient_Destroy(&client);
  return entries;
}

void FuzzWms(const std::uint8_t *data, std::size_t size) {
  const std::string path = cvfuzz::TempDir() + "/wms-servers.xml";
  Write(path, data, size);
  int d0 = 0, d1 = 0, d2 = 0;
  const std::vector<WmsEntry> read = ReadWms(path, &d0);
  if (d0 == -2) return;
  const std::vector<WmsEntry> first = ReadWms(path, &d1);
  Check(first.size() == read.size());
  if (d1 == -2) return;
  // The call on the left of && finishes first, so d2 is set before it is compared.
  Check(ReadWms(path, &d2) == first && d2 == d1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  // The lower bound protects the read of data[0]; the upper one caps an input at 1 MiB.
  if (size < 1 || size > (1u << 20)) return 0;
  switch (data[0] % 4) {
    case 0:
      FuzzWfs(data + 1, size - 1);
      // Done here and not in FuzzWfs, so that it also happens after that function's early returns.
      cv::ForgetWfsServerList();
      break;
    case 1:
      FuzzGeocode(data + 1, size - 1, false);
      break;
    case 2:
      FuzzGeocode(data + 1, size - 1, true);
      break;
    default:
      FuzzWms(data + 1, size - 1);
      break;
  }
  cvfuzz::EndInput();
  return 0;
}
