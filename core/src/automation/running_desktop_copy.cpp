// One desktop copy for the user's documents: the copy running on the desktop holds the bus
// name org.corvane.Corvane.Desktop and serves /org/corvane/Desktop (interface
// org.corvane.Desktop, OpenDocument (s path) -> b). A later run that would open the desktop
// with documents (a file manager's double click) hands their full paths to it and ends; the
// running copy opens each as a document of its own command line, by its kind (a table opens
// in its view, a workspace or compiled program runs). The path travels as the call's text
// argument, never as statement text: the statement that opens it quotes it as a whole. The
// call is answered at once, and the documents open when the loop is idle, so that a dialog
// they bring up does not hold the calling run; on the display the frame is raised (shown
// again when minimised) and takes the focus first.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/automation_layer.h"
#include "foundation/charset.h"
#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/session_bus_host/session_bus.h"
#include "platform/framework/fw_display.h"
#include "foundation/res_string.h"
#include "app/startup_documents.h"

namespace cv {

namespace {

constexpr const char *kDesktopName = "org.corvane.Corvane.Desktop";
constexpr const char *kDesktopPath = "/org/corvane/Desktop";
constexpr const char *kDesktopInterface = "org.corvane.Desktop";
constexpr const char *kNotAllowedError = "org.corvane.Desktop.Error.NotAllowed";
constexpr const char *kNotAPathError = "org.corvane.Desktop.Error.NotAPath";
constexpr std::int64_t kCallTimeout = 20'000'000;

const CvBusMember kMembers[] = {{"OpenDocument", CV_BUS_METHOD, "s", "b"}};

CvBusConnection *g_bus = nullptr;  // the application's connection while the name is held
std::vector<std::string> g_handed;   // documents to open, system text
bool g_opening = false;

void Handle(void *, const char *, const char *, const char *, int, const char *, std::int64_t callerUid,
            const CvBusValue *args, int count, CvBusAnswer *answer) {
  if (callerUid < 0 || callerUid != static_cast<std::int64_t>(getuid())) {
    std::snprintf(answer->errorName, sizeof answer->errorName, "%s", kNotAllowedError);
    std::snprintf(answer->errorText, sizeof answer->errorText, "%s",
                  SystemToUtf8(LoadResString(kMsgAutomationNotAllowed)).c_str());
    return;
  }
  const std::string path = count > 0 && args[0].text ? args[0].text : "";
  // A full path alone: the caller's folder means nothing here.
  if (path.empty() || path[0] != '/') {
    std::snprintf(answer->errorName, sizeof answer->errorName, "%s", kNotAPathError);
    std::snprintf(answer->errorText, sizeof answer->errorText, "%s", path.c_str());
    return;
  }
  g_handed.push_back(Utf8ToSystem(path.c_str()));
  answer->count = 1;
  answer->values[0] = CvBusValue{'b', 1, 0, nullptr};
}

bool NoOwner(const CvBusAnswer &answer) {
  const std::string name = answer.errorName;
  return name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

}  // namespace

void ClaimDesktopCopy() {
  CvBusConnection *bus = AutomationBusConnection();
  if (g_bus || !bus || !SessionBus()) return;
  const SessionBusTable &table = *SessionBus();
  if (!table.exportObject(bus, kDesktopPath, kDesktopInterface, kMembers,
                          static_cast<int>(sizeof kMembers / sizeof kMembers[0]), &Handle, nullptr) ||
      !table.finishObject(bus, kDesktopPath))
    return;
  // Another desktop copy that holds the name keeps it: documents go there.
  if (!table.requestName(bus, kDesktopName)) {
    table.removeObject(bus, kDesktopPath);
    return;
  }
  g_bus = bus;
}

void ReleaseDesktopCopy() {
  if (!g_bus) return;
  SessionBus()->releaseName(g_bus, kDesktopName);
  SessionBus()->removeObject(g_bus, kDesktopPath);
  g_bus = nullptr;
  g_handed.clear();
}

void OpenHandedDocuments() {
  if (g_opening || !g_bus) return;
  // The user asked for the documents: the frame comes before them, even from an icon.
  if (const CvdOps *display = FwDisplay(); display && !g_handed.empty()) display->raiseFrame();
  g_opening = true;
  while (!g_handed.empty() && g_bus) {
    const std::string path = g_handed.front();
    g_handed.erase(g_handed.begin());
    OpenHandedDocument(path.c_str());
    RunDeferredStatements();
    ReportErrors(1);
  }
  g_opening = false;
}

int HandDocumentsToRunningCopy(const std::vector<std::string> &documents) {
  const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (documents.empty() || !address || !*address || !IsLocalSessionBusAddress(address)) return 0;
  const SessionBusTable *table = SessionBus();
  if (!table) return 0;
  char error[512] = "";
  CvBusConnection *bus = table->open(address, error, static_cast<int>(sizeof error));
  if (!bus) return 0;
  int handed = 1;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string utf8 = SystemToUtf8(documents[i].c_str());
    CvBusValue path{'s', 0, 0, utf8.c_str()};
    CvBusAnswer answer{};
    char texts[256];
    if (table->call(bus, kDesktopName, kDesktopPath, kDesktopInterface, "OpenDocument", &path, 1, "b", &answer,
                    texts, static_cast<int>(sizeof texts), kCallTimeout) &&
        answer.count > 0 && answer.values[0].integer)
      continue;
    // No copy runs: this run opens the desktop itself, with all its documents.
    if (i == 0 && NoOwner(answer)) {
      handed = 0;
      break;
    }
    const std::string why = answer.errorText[0] ? answer.errorText : answer.errorName;
    PostError(4, kMsgRunningCopyRefused, documents[i].c_str(), why.c_str());
    handed = -1;
    break;
  }
  table->close(bus);
  return handed;
}

}  // namespace cv
