// A window dragged out of the frame with the drag-window tool, onto another copy of the
// program: the drop targets are the frames of the other processes serving an application
// object on the session bus (org.corvane.Corvane.Application_<pid>). The first whose frame
// takes the window copy at the point of the screen (its DragEnter answers the copy effect)
// gets the drop, with the window's data object published for it: the target holds the one
// reference on it, let go once it has read the window copy (or when it leaves the bus).
// The others are left (DragLeave). The point goes out on the display's screen (the program's
// own coordinates put its document area at the origin): a release where this copy's own frame
// (its bars, its borders) or another window of its own is on top offers the window to nobody,
// and one over a part of its frame that another copy's frame covers offers it to that copy.
// Each copy takes it only where its own frame is on top at the point, so of frames that
// overlap there the uppermost takes it, as the user sees them stacked.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "automation/automation_layer.h"
#include "automation/ole/ole_layer.h"
#include "platform/session_bus_host/session_bus.h"
#include "platform/framework/fw_display.h"

namespace cv {

namespace {

constexpr const char *kApplicationPrefix = "org.corvane.Corvane.Application_";
constexpr const char *kDropTargetPath = "/org/corvane/DropTarget";
constexpr const char *kDropTargetInterface = "org.corvane.DropTarget";
constexpr std::int64_t kTimeout = 3'000'000;
constexpr std::int64_t kEffectCopy = 1;

struct Call {
  CvBusAnswer answer{};
  std::vector<char> texts = std::vector<char>(1u << 20, '\0');
  bool ok = false;
};

void CallBus(CvBusConnection *bus, const char *destination, const char *path, const char *interfaceName,
             const char *member, const std::vector<CvBusValue> &args, const char *output, Call *call) {
  call->ok = SessionBus()->call(bus, destination, path, interfaceName, member, args.data(),
                                static_cast<int>(args.size()), output, &call->answer, call->texts.data(),
                                static_cast<int>(call->texts.size()), kTimeout) != 0;
}

std::vector<std::string> OtherApplications(CvBusConnection *bus) {
  std::vector<std::string> names;
  Call list;
  CallBus(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", {}, "A", &list);
  if (!list.ok || list.answer.count < 1 || !list.answer.values[0].text) return names;
  const std::string own = kApplicationPrefix + std::to_string(getpid());
  const std::string text = list.answer.values[0].text;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string name = text.substr(at, end - at);
    if (name.rfind(kApplicationPrefix, 0) == 0 && name != own) names.push_back(name);
  }
  return names;
}

}  // namespace

int DropOnAnotherProcess(FwObject window, IntPoint point) {
  const IntPoint screen = FwPointToDisplay(point);
  if (IsOverFwFrame(screen)) return 0;
  CvBusConnection *bus = AutomationBusConnection();
  if (!bus || !SessionBus()) return 0;
  const std::vector<std::string> targets = OtherApplications(bus);
  if (targets.empty()) return 0;
  AutomationObject *data = CreateWindowDataObject(static_cast<std::int64_t>(window));
  if (!data) return 0;
  data->AddRef();
  AutomationValue listed;
  if (const AutomationMember *formats = FindAutomationMember(data->Interface(), "Formats"))
    data->Invoke(*formats, kMemberMethod, {}, &listed);
  const CvBusValue x{'i', screen.x, 0, nullptr}, y{'i', screen.y, 0, nullptr};
  int dropped = 0;
  for (const std::string &target : targets) {
    Call enter;
    CallBus(bus, target.c_str(), kDropTargetPath, kDropTargetInterface, "DragEnter",
            {CvBusValue{'s', 0, 0, listed.text.c_str()}, x, y}, "x", &enter);
    if (!enter.ok || enter.answer.count < 1) continue;
    if (!(enter.answer.values[0].integer & kEffectCopy)) {
      Call leave;
      CallBus(bus, target.c_str(), kDropTargetPath, kDropTargetInterface, "DragLeave", {}, "b", &leave);
      continue;
    }
    // The target's reference is its unique name's, so that it goes with the target.
    Call owner;
    CallBus(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
            {CvBusValue{'s', 0, 0, target.c_str()}}, "s", &owner);
    if (!owner.ok || owner.answer.count < 1 || !owner.answer.values[0].text) continue;
    const std::string path = PublishAutomationObjectFor(data, owner.answer.values[0].text);
    if (path.empty()) break;
    char unique[256] = "";
    SessionBus()->uniqueName(bus, unique, sizeof unique);
    Call drop;
    CallBus(bus, target.c_str(), kDropTargetPath, kDropTargetInterface, "Drop",
            {CvBusValue{'s', 0, 0, unique}, CvBusValue{'o', 0, 0, path.c_str()}, x, y}, "x", &drop);
    dropped = drop.ok && drop.answer.count > 0 && (drop.answer.values[0].integer & kEffectCopy);
    // Refused after all: the target's reference goes again.
    if (!dropped) data->ReleaseClientRef(owner.answer.values[0].text);
    break;
  }
  data->Release();  // the drag's own reference: the object lives on only for the target
  return dropped;
}

}  // namespace cv
