// The automation server on the session bus: the application object published under the
// product's bus name, every object a client receives published at a path of its own with
// the members of its type table (methods, properties) and a reference interface, client
// references kept by bus name and dropped when the name goes, notifications sent as
// signals, the service file that lets the bus start the program for a client, and the end
// of a process started for automation once its last client has let go.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "app/app.h"
#include "automation/automation_layer.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/session_bus_host/session_bus.h"
#include "platform/framework/framework_app.h"
#include "platform/module_files/module_files.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

CvBusConnection *g_bus = nullptr;
bool g_automationStart = false;
bool g_handedOut = false;
bool g_exitWaiting = false;  // an ordinary start's exit waits for its clients
std::uint64_t g_nextPath = 1;
std::map<std::string, AutomationObject *> g_published;  // path -> live object (null: gone)
std::map<AutomationObject *, std::string> g_paths;
std::vector<std::string> g_removals;                     // paths whose object went
std::vector<std::string> g_names;                        // bus names held
const char *const kCallbackInterface = "org.corvane.Callbacks";

// A process started for automation whose callers took nothing (they introspected it, pinged
// it, called a path that holds no object): it ends once they have all left the bus, or once
// no call has come for this long while one stays on it.
constexpr auto kUnclaimedQuiet = std::chrono::seconds(10);
bool g_called = false;
std::set<std::string> g_unclaimedCallers;
std::chrono::steady_clock::time_point g_lastCall;

std::string InterfaceName(const AutomationInterface &i) { return std::string(kAutomationInterfacePrefix) + i.name; }

const SessionBusTable &Bus() { return *SessionBus(); }

void FlushRemovals() {
  if (!g_bus) return;
  std::vector<std::string> removals;
  removals.swap(g_removals);
  for (const std::string &path : removals) {
    Bus().removeObject(g_bus, path.c_str());
    g_published.erase(path);
  }
}

void ObjectDestroyed(AutomationObject *object) {
  auto found = g_paths.find(object);
  if (found == g_paths.end()) return;
  // Removed from the bus once the call that ended it has returned.
  g_published[found->second] = nullptr;
  g_removals.push_back(found->second);
  g_paths.erase(found);
  CheckAutomationTermination();
}

void ObjectReleased(AutomationObject *) { CheckAutomationTermination(); }

// The names this process answers to, given up once (the process is ending).
void ReleaseBusNames() {
  if (!g_bus) return;
  for (const std::string &name : g_names) Bus().releaseName(g_bus, name.c_str());
  g_names.clear();
}

void Fail(CvBusAnswer *answer, int code, const std::string &message) {
  std::snprintf(answer->errorName, sizeof answer->errorName, "%s%d", kAutomationErrorPrefix, code);
  std::snprintf(answer->errorText, sizeof answer->errorText, "%s", message.c_str());
}

void Handle(void *, const char *path, const char *interfaceName, const char *memberName, int kind,
            const char *sender, int64_t callerUid, const CvBusValue *arguments, int argumentCount,
            CvBusAnswer *answer);

// One reference of the client on the application object. A process started for clients
// hands the object over to the first: its own reference goes, and the object lives as long
// as clients hold it.
void TakeApplication(AutomationObject *app, const std::string &client) {
  app->AddClientRef(client);
  if (g_automationStart && !g_handedOut) {
    g_handedOut = true;
    app->Release();
  }
}

// Publishes the object (once) with its members; answers its path.
std::string Publish(AutomationObject *object) {
  auto known = g_paths.find(object);
  if (known != g_paths.end()) return known->second;
  std::string path = object == GetAutomationApp() ? kAutomationAppPath
                                                   : "/org/corvane/Objects/o" + std::to_string(g_nextPath++);
  const AutomationInterface &i = object->Interface();
  std::vector<CvBusMember> members;
  std::vector<std::string> outputs;
  outputs.reserve(static_cast<std::size_t>(i.memberCount));
  for (int k = 0; k < i.memberCount; ++k) {
    const AutomationMember &m = i.members[k];
    const bool property = m.kinds != kMemberMethod && m.result != 'o' && m.result != 'p' &&
                          (!(m.kinds & kMemberGet) || !*m.arguments || (m.kinds & kMemberPut));
    if (property) {
      int kinds = CV_BUS_PROPERTY_GET;
      if (m.kinds & kMemberPut) kinds |= CV_BUS_PROPERTY_PUT;
      const char *type = m.result == 's' ? "s" : m.result == 'i' ? "i" : m.result == 'b' ? "b" : m.result == 'd' ? "d" : "n";
      members.push_back({m.name, kinds, type, ""});
    } else {
      outputs.push_back(m.result == 'p'   ? "dd"
                        : m.result == 'f' ? "is"
                        : m.result        ? std::string(1, m.result)
                                          : std::string());
      members.push_back({m.name, CV_BUS_METHOD, m.arguments, outputs.back().c_str()});
    }
  }
  const std::string interfaceName = InterfaceName(i);
  Bus().exportObject(g_bus, path.c_str(), interfaceName.c_str(), members.data(), static_cast<int>(members.size()),
                     &Handle, nullptr);
  static const CvBusMember kReference[] = {{"AddRef", CV_BUS_METHOD, "", "i"}, {"Release", CV_BUS_METHOD, "", "i"}};
  Bus().exportObject(g_bus, path.c_str(), kAutomationReferenceInterface, kReference, 2, &Handle, nullptr);
  if (object == GetAutomationApp()) {
    static const CvBusMember kSignals[] = {{"SetStatusText", CV_BUS_SIGNAL, "os", ""},
                                           {"WindowContentsChanged", CV_BUS_SIGNAL, "oi", ""},
                                           {"MenuItem", CV_BUS_SIGNAL, "oss", ""}};
    Bus().exportObject(g_bus, path.c_str(), kCallbackInterface, kSignals, 3, &Handle, nullptr);
  }
  Bus().finishObject(g_bus, path.c_str());
  g_published[path] = object;
  g_paths[object] = path;
  return path;
}

CvBusValue ToBus(const AutomationValue &v, char type, std::string *keep) {
  CvBusValue out{};
  out.type = type;
  switch (type) {
    case 's':
      *keep = v.text;
      out.text = keep->c_str();
      break;
    case 'o':
      *keep = v.object ? g_paths[v.object] : std::string("/");
      out.text = keep->c_str();
      break;
    case 'd':
      out.number = v.type == 'd' ? v.number : static_cast<double>(v.integer);
      break;
    default:
      out.integer = v.type == 'd' ? static_cast<int64_t>(v.number) : v.integer;
      break;
  }
  return out;
}

void Handle(void *, const char *path, const char *interfaceName, const char *memberName, int kind,
            const char *sender, int64_t callerUid, const CvBusValue *arguments, int argumentCount,
            CvBusAnswer *answer) {
  FlushRemovals();
  // Only the user's own processes drive the application.
  if (callerUid >= 0 && callerUid != static_cast<int64_t>(getuid())) {
    std::snprintf(answer->errorName, sizeof answer->errorName, "org.freedesktop.DBus.Error.AccessDenied");
    std::snprintf(answer->errorText, sizeof answer->errorText, "%s", SystemToUtf8(LoadResString(kMsgAutomationNotAllowed)).c_str());
    return;
  }
  auto found = g_published.find(path);
  AutomationObject *object = found == g_published.end() ? nullptr : found->second;
  if (!object) {
    std::snprintf(answer->errorName, sizeof answer->errorName, "org.freedesktop.DBus.Error.UnknownObject");
    std::snprintf(answer->errorText, sizeof answer->errorText, "%s", path);
    return;
  }
  const std::string client = sender ? sender : "";
  if (std::strcmp(interfaceName, kAutomationReferenceInterface) == 0) {
    answer->count = 1;
    answer->values[0].type = 'i';
    if (std::strcmp(memberName, "AddRef") == 0) {
      if (object == GetAutomationApp())
        TakeApplication(object, client);
      else
        object->AddClientRef(client);
      answer->values[0].integer = object->ClientReferences();
    } else {
      const int left = object->ClientReferences() - 1;
      if (!object->ReleaseClientRef(client)) {
        Fail(answer, 0, "no reference");
        answer->count = 0;
        return;
      }
      answer->values[0].integer = left < 0 ? 0 : left;
      CheckAutomationTermination();
    }
    return;
  }
  // A modal box or dialog holds the program (the bus is served from its loop): the call runs
  // nothing and is answered at once, so that the client can try again once it is closed.
  if (IsFwModalStateActive()) {
    Fail(answer, kMsgAutomationBusy + 1000, SystemToUtf8(LoadResString(kMsgAutomationBusy)));
    return;
  }
  // A client holds the application object from its first call on it, whatever the call:
  // one that never takes a reference of its own still lets go when its bus name goes.
  if (object == GetAutomationApp() && !client.empty() && !object->IsHeldBy(client)) TakeApplication(object, client);
  const AutomationMember *member = FindAutomationMember(object->Interface(), memberName);
  if (!member) {
    std::snprintf(answer->errorName, sizeof answer->errorName, "org.freedesktop.DBus.Error.UnknownMethod");
    std::snprintf(answer->errorText, sizeof answer->errorText, "%s", memberName);
    return;
  }
  std::vector<AutomationValue> args;
  for (int k = 0; k < argumentCount; ++k) {
    AutomationValue v;
    v.type = static_cast<char>(arguments[k].type);
    v.integer = arguments[k].integer;
    v.number = arguments[k].number;
    if (arguments[k].text) v.text = arguments[k].text;
    if (v.type == 'b') v.type = 'i';
    args.push_back(std::move(v));
  }
  const int memberKind = kind == CV_BUS_PROPERTY_PUT ? kMemberPut : kind == CV_BUS_PROPERTY_GET ? kMemberGet
                         : (member->kinds & kMemberGet) ? kMemberGet : kMemberMethod;
  AutomationValue result;
  // The object is held through the call: a member may end its own last reference.
  object->AddRef();
  SetCurrentAutomationClient(client);
  AutomationOutcome outcome = object->Invoke(*member, memberKind, args, &result);
  SetCurrentAutomationClient(std::string());
  const bool raises = object->RaisesErrors();
  ClearErrors();
  if (outcome.code && raises) {
    if (result.object) result.object->Release();
    Fail(answer, outcome.code, outcome.message);
    object->Release();
    return;
  }
  static std::string keep[2];
  if (result.type == 'o' && result.object) {
    Publish(result.object);
    result.object->AddClientRef(client);
  }
  if (kind == CV_BUS_PROPERTY_GET) {
    answer->count = 1;
    answer->values[0] = ToBus(result, member->result, &keep[0]);
  } else if (member->result == 'p') {
    answer->count = 2;
    answer->values[0] = ToBus(NumberValue(result.number), 'd', &keep[0]);
    answer->values[1] = ToBus(NumberValue(result.second), 'd', &keep[1]);
  } else if (member->result == 'f') {
    answer->count = 2;
    answer->values[0] = ToBus(IntegerValue(result.integer), 'i', &keep[0]);
    answer->values[1] = ToBus(TextValue(result.text), 's', &keep[1]);
  } else if (member->result) {
    answer->count = 1;
    answer->values[0] = ToBus(result, member->result, &keep[0]);
  }
  // The caller's reference now holds the object; the call's own goes.
  if (result.object) result.object->Release();
  object->Release();
}

void CallSeen(void *, const char *sender, const char *, const char *, const char *) {
  g_called = true;
  g_lastCall = std::chrono::steady_clock::now();
  if (sender && *sender) g_unclaimedCallers.insert(sender);
}

// The end of a process started for automation that no client took anything of.
void EndUnclaimed() {
  FwObject frame = GetFwFrame();
  if (!frame || !g_bus || !g_automationStart || g_handedOut || !g_called) return;
  if (GetWinAttr(frame, kFwAttrVisible)) return;
  ReleaseBusNames();
  FwEvent quit{kFwEventQuit, 1, 0, 0};
  PostWinEvent(frame, quit);
  g_called = false;
}

void NameOwnerChanged(void *, const char *name, const char *, const char *newOwner) {
  if (!name || name[0] != ':' || (newOwner && *newOwner)) return;
  if (g_unclaimedCallers.erase(name) && g_unclaimedCallers.empty()) EndUnclaimed();
  // A client that went releases every reference it held and its callbacks.
  const std::string client = name;
  DropClientCallbacks(client);
  std::vector<AutomationObject *> holders;
  for (const auto &[object, path] : g_paths)
    if (object->HasClients()) holders.push_back(object);
  for (AutomationObject *object : holders)
    if (g_paths.count(object)) object->DropClient(client);
  CheckAutomationTermination();
}

bool DeliverCallback(const std::string &client, const std::string &path, const char *signal,
                     const AutomationValue &value) {
  if (!g_bus || !GetAutomationApp()) return false;
  std::string keep;
  CvBusValue values[3] = {};
  values[0].type = 'o';
  values[0].text = path.c_str();
  int count = 2;
  const char *name = signal;
  std::string method;
  if (std::strcmp(signal, "SetStatusText") == 0) {
    values[1] = ToBus(value, 's', &keep);
  } else if (std::strcmp(signal, "WindowContentsChanged") == 0) {
    values[1] = ToBus(value, 'i', &keep);
  } else {
    // A menu item's automation method: its name travels with the text.
    method = signal;
    values[1].type = 's';
    values[1].text = method.c_str();
    values[2] = ToBus(value, 's', &keep);
    count = 3;
    name = "MenuItem";
  }
  return Bus().emitSignal(g_bus, kAutomationAppPath, kCallbackInterface, name, client.c_str(), values, count) != 0;
}

void AfterServe() {
  FlushRemovals();
  NotifyAutomationClients();
  OpenHandedDocuments();
  // A process started for clients that can no longer reach it has nothing left to do.
  if (g_bus && g_automationStart && IsSessionBusLost(g_bus)) {
    if (FwObject frame = GetFwFrame()) {
      FwEvent quit{kFwEventQuit, 1, 0, 0};
      PostWinEvent(frame, quit);
    }
  }
}

}  // namespace

std::string AutomationDataHome() {
  const char *xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char *home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

bool MakeDataFolders(const std::string &path) {
  for (std::size_t at = 1; at != std::string::npos;) {
    at = path.find('/', at + 1);
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string AutomationServiceFilePath() {
  return AutomationDataHome() + "/dbus-1/services/" + kAutomationBusName + ".service";
}

int RegisterApplication(int write, int, int) {
  const std::string file = AutomationServiceFilePath();
  if (!write) {
    // Nothing registered is no failure, but nothing was removed either: say which.
    unsigned said = kMsgAutomationUnregistered;
    if (std::remove(file.c_str()) != 0) {
      if (errno != ENOENT) {
        PostError(4, kMsgDesktopFileNotRemoved, file.c_str(), std::strerror(errno));
        ReportErrors(1);
        return 0;
      }
      said = kMsgAutomationNotRegistered;
    }
    std::printf("%s\n", SystemToUtf8(LoadResString(said)).c_str());
    // The desktop's entry, icons and file types go with the service.
    bool desktop = false;
    const int desktopRemoved = UnregisterDesktopFiles(&desktop);
    ReportErrors(1);
    return desktopRemoved;
  }
  const std::size_t slash = file.rfind('/');
  if (!MakeDataFolders(file.substr(0, slash))) return 0;
  // The bus reads Exec as a shell would: the program's path is quoted, its own quotes and
  // backslashes escaped.
  std::string program;
  for (char c : ProgramFile()) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') program += '\\';
    program += c;
  }
  const std::string text = std::string("[D-BUS Service]\nName=") + kAutomationBusName + "\nExec=\"" + program +
                           "\" -Automation\n";
  // Whole or absent: written beside and renamed over.
  const std::string temporary = file + ".new";
  FILE *f = std::fopen(temporary.c_str(), "w");
  if (!f) return 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), file.c_str()) != 0) {
    std::remove(temporary.c_str());
    return 0;
  }
  std::string shown = LoadResString(kMsgAutomationRegistered);
  const std::size_t at = shown.find("^0");
  if (at != std::string::npos) shown.replace(at, 2, file);
  std::printf("%s\n", SystemToUtf8(shown.c_str()).c_str());
  // What the desktop needs to start the program and to know its documents.
  const int desktop = RegisterDesktopFiles();
  ReportErrors(1);
  return desktop;
}

CvBusConnection *AutomationBusConnection() { return g_bus; }

std::string PublishAutomationObjectFor(AutomationObject *object, const std::string &client) {
  if (!g_bus || !object || client.empty()) return "";
  const std::string path = Publish(object);
  object->AddClientRef(client);
  return path;
}

int RegisterAutomationServer(bool automationStart) {
  if (g_bus) return 1;
  // An ordinary start serves clients only where a session bus is named.
  if (!automationStart && !std::getenv("DBUS_SESSION_BUS_ADDRESS")) return 0;
  std::string failure;
  g_bus = OpenWatchedSessionBus(&failure, &AfterServe);
  if (!g_bus) {
    PostError(4, kMsgAutomationBusFailed, failure.c_str(), nullptr);
    return 0;
  }
  g_automationStart = automationStart;
  g_handedOut = false;
  g_exitWaiting = false;
  AutomationObjectHooks hooks;
  hooks.destroyed = &ObjectDestroyed;
  hooks.released = &ObjectReleased;
  SetAutomationObjectHooks(hooks);
  SetCallbackDelivery(&DeliverCallback);
  CreateAutomationApp();
  Publish(GetAutomationApp());
  Bus().watchNames(g_bus, &NameOwnerChanged, nullptr);
  g_called = false;
  g_unclaimedCallers.clear();
  if (automationStart) Bus().watchCalls(g_bus, &CallSeen, nullptr);
  // A process started for automation answers to the product's name; every process also to
  // a name of its own (the product's name and its process id), so that a client can
  // attach to a running copy.
  const std::string own = std::string(kAutomationBusName) + ".Application_" + std::to_string(getpid());
  g_names.clear();
  bool named = Bus().requestName(g_bus, own.c_str());
  if (named) g_names.push_back(own);
  if (named && automationStart) {
    named = Bus().requestName(g_bus, kAutomationBusName);
    if (named) g_names.push_back(kAutomationBusName);
  }
  if (!named) {
    PostError(4, kMsgAutomationBusFailed, kAutomationBusName, nullptr);
    return 0;
  }
  return 1;
}

void RevokeAutomationServer() {
  // The connection goes: no client can reach an object any more, so every client's
  // references go with it (the application object first stops serving).
  std::vector<AutomationObject *> held;
  for (const auto &[object, path] : g_paths) held.push_back(object);
  RevokeAutomationApp();
  for (AutomationObject *object : held) {
    if (!g_paths.count(object)) continue;
    object->AddRef();
    object->DropAllClients();
    object->Release();
  }
  SetCallbackDelivery(nullptr);
  ResetAutomationCallbacks();
  if (!g_bus) return;
  // Objects still held by clients live on, answering errors, until the process ends; their
  // bus presence goes with the connection.
  FlushRemovals();
  CloseWatchedSessionBus(g_bus);
  g_bus = nullptr;
  g_published.clear();
  g_paths.clear();
  g_removals.clear();
  g_names.clear();
  SetAutomationObjectHooks(AutomationObjectHooks{});
}

int HasAutomationClients() {
  AutomationObject *app = GetAutomationApp();
  return app ? app->ClientReferences() : 0;
}

void NoteExitWaitsForClients() { g_exitWaiting = true; }

void CheckUnclaimedAutomationStart() {
  if (!g_called || g_handedOut) return;
  if (g_unclaimedCallers.empty() || std::chrono::steady_clock::now() - g_lastCall >= kUnclaimedQuiet) EndUnclaimed();
}

void CheckAutomationTermination() {
  FwObject frame = GetFwFrame();
  if (!frame) return;
  if (g_automationStart) {
    if (!g_handedOut || GetWinAttr(frame, kFwAttrVisible)) return;
    const ObjectCensus &census = GetObjectCensus();
    if (census.made != census.destroyed) return;
  } else if (!g_exitWaiting || HasAutomationClients() > 0) {
    // An ordinary start ends only when its user asked to, once no client holds it.
    return;
  }
  // The process ends: a client calling by name from now on reaches a new server (the bus
  // starts one) instead of this one, which is on its way out.
  ReleaseBusNames();
  FwEvent quit{kFwEventQuit, 1, 0, 0};
  PostWinEvent(frame, quit);
}

}  // namespace cv
