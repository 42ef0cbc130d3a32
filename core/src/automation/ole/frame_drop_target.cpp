// The frame's drop target for windows dragged from other processes. It is served with the
// application on the session bus (object /org/corvane/DropTarget, interface
// org.corvane.DropTarget) from the time the application object is made until it goes.
// A drag source there (another copy of the program, or any application holding a data
// object of interface org.corvane.IDataObject) enters with the names of the formats its data
// offers, moves over the frame and drops at a point of the screen, naming where its data
// object is. A window copy ("Corvane Window Workspace") is taken over the empty document
// area where the frame is the window on top of the screen; dragged files are let through
// but not taken. A drop is answered at once; the block
// is fetched from the data object and run when the loop is idle (never inside the call, so a
// source that waits for the answer is not called back while it waits), checked as a pasted
// window copy is (a newer version than 950 is refused with 330), the new window opening at
// the drop point. Document windows are placed in the frame's client coordinates, the docked
// toolbar rows included, so the point is taken as it is, never moved by the rows' height.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "automation/automation_layer.h"
#include "automation/ole/ole_layer.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/session_bus_host/session_bus.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_display.h"
#include "platform/framework/fw_window_services.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

constexpr const char *kDropTargetPath = "/org/corvane/DropTarget";
constexpr const char *kDropTargetInterface = "org.corvane.DropTarget";
constexpr const char *kDataObjectInterface = "org.corvane.IDataObject";
constexpr const char *kNotAllowedError = "org.corvane.DropTarget.Error.NotAllowed";
constexpr const char *kFilesFormat = "CF_HDROP";
constexpr std::int64_t kEffectNone = 0;
constexpr std::int64_t kEffectCopy = 1;
constexpr std::int64_t kEffectRefused = 0x80000000LL;  // the scroll effect alone: no drop
constexpr std::int64_t kFetchTimeout = 10'000'000;

const CvBusMember kMembers[] = {
    {"DragEnter", CV_BUS_METHOD, "sii", "x"},
    {"DragOver", CV_BUS_METHOD, "ii", "x"},
    {"DragLeave", CV_BUS_METHOD, "", "b"},
    {"Drop", CV_BUS_METHOD, "soii", "x"},
};

struct PendingDrop {
  std::string source, dataObject;
  IntPoint point;
};

CvBusConnection *g_bus = nullptr;  // the application's connection while registered
bool g_workspace = false, g_files = false;
std::vector<PendingDrop> g_drops;
bool g_running = false;

bool Lists(const char *lines, const char *name) {
  std::string line;
  for (const char *p = lines ? lines : "";; ++p) {
    if (*p == '\n' || *p == '\0') {
      if (StringsEqualNoCase(line.c_str(), name)) return true;
      line.clear();
      if (!*p) return false;
    } else {
      line.push_back(*p);
    }
  }
}

// A point of the display's screen in the frame's client coordinates.
IntPoint FrameClientPoint(int x, int y) {
  IntPoint p = FwPointFromDisplay(IntPoint{x, y});
  TranslateWinPoints(0, GetFwFrame(), &p, 1);
  return p;
}

// What a drop at a point of the screen would do: a window copy only over the empty
// document area (a drag from another process never adds to a map), files anywhere.
std::int64_t EffectAt(int x, int y) {
  if (g_files) return kEffectCopy;
  if (!g_workspace) return kEffectRefused;
  // Where another window covers the frame (another copy's frame above it), that window is
  // the one the user drops on.
  if (!IsFwFrameOnTopAt(IntPoint{x, y})) return kEffectRefused;
  IntPoint p = FrameClientPoint(x, y);
  int area[4] = {0, 0, 0, 0};
  GetDocumentArea(area);
  const bool inArea = p.x >= area[0] && p.y >= area[1] && p.x < area[2] && p.y < area[3];
  return inArea && !DocumentWindowAt(p) ? kEffectCopy : kEffectRefused;
}

std::int64_t Drop(const std::string &source, const std::string &dataObject, int x, int y) {
  if (!(EffectAt(x, y) & kEffectCopy) || !g_workspace) return kEffectNone;  // refused, or files
  IntPoint p = FrameClientPoint(x, y);
  g_drops.push_back({source, dataObject, {static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)}});
  return kEffectCopy;
}

void Handle(void *, const char *, const char *, const char *member, int, const char *sender, std::int64_t callerUid,
            const CvBusValue *args, int count, CvBusAnswer *answer) {
  if (callerUid < 0 || callerUid != static_cast<std::int64_t>(getuid())) {
    std::snprintf(answer->errorName, sizeof answer->errorName, "%s", kNotAllowedError);
    return;
  }
  const std::string name = member ? member : "";
  auto integer = [&](int i) { return i < count ? static_cast<int>(args[i].integer) : 0; };
  auto text = [&](int i) { return std::string(i < count && args[i].text ? args[i].text : ""); };
  answer->count = 1;
  if (name == "DragLeave") {
    g_workspace = g_files = false;
    answer->values[0] = CvBusValue{'b', 1, 0, nullptr};
    return;
  }
  std::int64_t effect = kEffectNone;
  if (name == "DragEnter") {
    const std::string formats = text(0);
    g_workspace = Lists(formats.c_str(), kClipFormatWindowWorkspace);
    g_files = !g_workspace && Lists(formats.c_str(), kFilesFormat);
    effect = EffectAt(integer(1), integer(2));
  } else if (name == "DragOver") {
    effect = EffectAt(integer(0), integer(1));
  } else if (name == "Drop") {
    const std::string source = text(0).empty() && sender ? std::string(sender) : text(0);
    effect = Drop(source, text(1), integer(2), integer(3));
  }
  answer->values[0] = CvBusValue{'x', effect, 0, nullptr};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The window copy block of the dropped data, asked of its data object; false when none
// came (the source left the bus after the drop, or answered nothing readable).
bool FetchWorkspaceBlock(const PendingDrop &drop, std::string *block) {
  std::vector<char> texts(16u << 20, '\0');
  CvBusValue format{'s', 0, 0, kClipFormatWindowWorkspace};
  CvBusAnswer answer{};
  if (!SessionBus()->call(g_bus, drop.source.c_str(), drop.dataObject.c_str(), kDataObjectInterface, "GetData",
                          &format, 1, "s", &answer, texts.data(), static_cast<int>(texts.size()), kFetchTimeout) ||
      answer.count < 1 || !answer.values[0].text)
    return false;
  const std::string hexText = answer.values[0].text;
  // A drop hands this target a reference on the data object: let go of it once read (a
  // source that gave none, or that is no copy of the program, answers an error here).
  CvBusAnswer released{};
  char none[64];
  SessionBus()->call(g_bus, drop.source.c_str(), drop.dataObject.c_str(), "org.corvane.Reference", "Release", nullptr,
                     0, "i", &released, none, static_cast<int>(sizeof none), kFetchTimeout);
  const char *hex = hexText.c_str();
  const std::size_t length = std::strlen(hex);
  block->clear();
  if (length == 0 || length % 2) return false;
  for (std::size_t i = 0; i < length; i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    block->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

}  // namespace

void RegisterFrameDropTarget() {
  CvBusConnection *bus = AutomationBusConnection();
  if (g_bus || !bus || !SessionBus()) return;
  const SessionBusTable &table = *SessionBus();
  if (!table.exportObject(bus, kDropTargetPath, kDropTargetInterface, kMembers,
                          static_cast<int>(sizeof kMembers / sizeof kMembers[0]), &Handle, nullptr) ||
      !table.finishObject(bus, kDropTargetPath))
    return;
  g_bus = bus;
}

void RevokeFrameDropTarget() {
  if (!g_bus) return;
  SessionBus()->removeObject(g_bus, kDropTargetPath);
  g_bus = nullptr;
  g_drops.clear();
  g_workspace = g_files = false;
}

void RunPendingDrops() {
  if (g_running || !g_bus) return;
  g_running = true;
  while (!g_drops.empty() && g_bus) {
    const PendingDrop drop = g_drops.front();
    g_drops.erase(g_drops.begin());
    std::string block;
    if (!FetchWorkspaceBlock(drop, &block)) {
      // The drop was taken when it came: its user hears why no window opens.
      PostError(4, kMsgDroppedWindowUnread, drop.source.c_str(), nullptr);
      ReportErrors(1);
      continue;
    }
    SetPendingDropPoint(drop.point.x, drop.point.y);
    RunWindowWorkspaceBlock(block.data(), block.size());
    ClearPendingDropPoint();
    ReportErrors(1);
  }
  g_running = false;
}

}  // namespace cv
