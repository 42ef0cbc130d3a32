// The clipboard shared between processes over the session bus, as a desktop clipboard is:
// the process that copied last owns the bus name org.corvane.Clipboard and answers the
// formats it holds (Formats lists their names in order); any other process reads them from
// the owner before it looks at its clipboard. A process that copies asks the owner to let go of the name first. Without a
// session bus of this machine the clipboard stays the process's own.
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "automation/ole/ole_layer.h"
#include "platform/session_bus_host/session_bus.h"
#include "platform/framework/fw_window_services.h"

namespace cv {
namespace {

constexpr const char *kClipboardName = "org.corvane.Clipboard";
constexpr const char *kClipboardPath = "/org/corvane/Clipboard";
constexpr const char *kClipboardInterface = "org.corvane.Clipboard";
constexpr const char *kNotAllowedError = "org.corvane.Clipboard.Error.NotAllowed";
constexpr std::int64_t kTimeout = 3'000'000;

const CvBusMember kMembers[] = {
    {"Serial", CV_BUS_METHOD, "", "s"},
    {"Contents", CV_BUS_METHOD, "", "s"},
    {"Release", CV_BUS_METHOD, "", "b"},
    {"Formats", CV_BUS_METHOD, "", "s"},
};

CvBusConnection *g_bus = nullptr;
bool g_tried = false;
bool g_owner = false;
unsigned long g_serial = 0;
std::string g_uniqueName;
std::string g_seenSerial;  // the owner's serial of what this process last read

std::string Hex(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unhex(const std::string &hex, std::string *out) {
  if (hex.size() % 2) return false;
  out->clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

std::string SerialText() { return g_uniqueName + ":" + std::to_string(g_serial); }

// The clipboard as one text: a line a format, "kind<TAB>name<TAB>bytes in hex".
std::string ContentsText() {
  std::string text;
  for (const FwClipboardFormat &f : FwClipboardFormats())
    text += std::to_string(f.kind) + "\t" + f.name + "\t" + Hex(f.bytes) + "\n";
  return text;
}

// The formats held, a name a line in the order they were put (for a window copy, the order
// of its data object's format table): standard formats by their platform names.
std::string FormatsText() {
  std::string text;
  for (const FwClipboardFormat &f : FwClipboardFormats()) {
    switch (f.kind) {
      case kFwClipboardNamed: text += f.name; break;
      case kFwClipboardText: text += "CF_TEXT"; break;
      case kClipKindBitmap: text += kClipFormatBitmap; break;
      case kClipKindMetafilePict: text += kClipFormatMetafilePict; break;
      case kClipKindEnhMetafile: text += kClipFormatEnhMetafile; break;
      default: text.append("#").append(std::to_string(f.kind)); break;
    }
    text += "\n";
  }
  return text;
}

bool ParseContents(const std::string &text, std::vector<FwClipboardFormat> *formats) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t tab1 = line.find('\t'), tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return false;
    FwClipboardFormat f;
    f.kind = std::atoi(line.substr(0, tab1).c_str());
    f.name = line.substr(tab1 + 1, tab2 - tab1 - 1);
    if (!Unhex(line.substr(tab2 + 1), &f.bytes)) return false;
    formats->push_back(std::move(f));
  }
  return true;
}

void Handle(void *, const char *, const char *, const char *member, int, const char *, std::int64_t callerUid,
            const CvBusValue *, int, CvBusAnswer *answer) {
  if (callerUid < 0 || callerUid != static_cast<std::int64_t>(getuid())) {
    std::snprintf(answer->errorName, sizeof answer->errorName, "%s", kNotAllowedError);
    return;
  }
  static std::string text;
  const std::string name = member ? member : "";
  if (name == "Release") {
    if (g_owner) {
      g_owner = false;
      SessionBus()->releaseName(g_bus, kClipboardName);
      ReplaceFwClipboard({});
    }
    answer->values[0] = CvBusValue{'b', 1, 0, nullptr};
    answer->count = 1;
    return;
  }
  text = name == "Serial" ? SerialText() : name == "Formats" ? FormatsText() : ContentsText();
  answer->values[0] = CvBusValue{'s', 0, 0, text.c_str()};
  answer->count = 1;
}

// The connection, opened the first time it is needed on a bus of this machine.
CvBusConnection *Bus() {
  if (g_bus || g_tried) return g_bus;
  g_tried = true;
  const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address || !IsLocalSessionBusAddress(address)) return nullptr;
  std::string failure;
  CvBusConnection *bus = OpenWatchedSessionBus(&failure);
  if (!bus) return nullptr;
  const SessionBusTable &table = *SessionBus();
  char unique[256] = "";
  if (!table.exportObject(bus, kClipboardPath, kClipboardInterface, kMembers,
                          static_cast<int>(sizeof kMembers / sizeof kMembers[0]), &Handle, nullptr) ||
      !table.finishObject(bus, kClipboardPath) || !table.uniqueName(bus, unique, sizeof unique)) {
    CloseWatchedSessionBus(bus);
    return nullptr;
  }
  g_uniqueName = unique;
  g_bus = bus;
  return g_bus;
}

bool CallOwner(const char *member, std::string *text) {
  static std::vector<char> texts(16u << 20, '\0');
  CvBusAnswer answer{};
  if (!SessionBus()->call(g_bus, kClipboardName, kClipboardPath, kClipboardInterface, member, nullptr, 0,
                          member[0] == 'R' ? "b" : "s", &answer, texts.data(), static_cast<int>(texts.size()),
                          kTimeout))
    return false;
  if (text) *text = answer.count > 0 && answer.values[0].text ? answer.values[0].text : "";
  return true;
}

void Claimed() {
  if (!Bus()) return;
  ++g_serial;
  if (g_owner) return;
  const SessionBusTable &table = *SessionBus();
  if (!table.requestName(g_bus, kClipboardName)) {
    CallOwner("Release", nullptr);
    if (!table.requestName(g_bus, kClipboardName)) return;
  }
  g_owner = true;
  g_seenSerial.clear();
}

void Refresh() {
  if (g_owner || !Bus()) return;
  std::string serial, contents;
  if (!CallOwner("Serial", &serial) || serial == g_seenSerial) return;
  std::vector<FwClipboardFormat> formats;
  if (!CallOwner("Contents", &contents) || !ParseContents(contents, &formats)) return;
  ReplaceFwClipboard(formats);
  g_seenSerial = serial;
}

}  // namespace

void InstallSharedClipboard() {
  FwClipboardExchange exchange;
  exchange.claimed = &Claimed;
  exchange.refresh = &Refresh;
  SetFwClipboardExchange(exchange);
}

void StopSharedClipboard() {
  SetFwClipboardExchange({});
  if (!g_bus) return;
  if (g_owner) SessionBus()->releaseName(g_bus, kClipboardName);
  g_owner = false;
  CloseWatchedSessionBus(g_bus);
  g_bus = nullptr;
}

}  // namespace cv
