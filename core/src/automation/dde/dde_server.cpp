// The DDE server: the service "Corvane" answers on the topic System and on one topic per
// loaded program. Each topic is a bus name of the session bus (DdeBusName) whose object
// takes the transactions: Connect, Request, Poke, Execute, Advise, Disconnect. Only callers
// of this user on a bus of this machine are served. Executes never run inside the call that
// brings them: they are queued and run when the loop is idle.
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "automation/automation_layer.h"
#include "automation/dde/dde_layer.h"
#include "foundation/charset.h"
#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "foundation/mbstring.h"
#include "platform/framework/framework_app.h"
#include "language/programs/program_load_watch.h"
#include "language/programs/programs.h"
#include "foundation/res_string.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr const char *kVersionText = "950";

struct ServerConversation {
  std::string client;  // the caller's unique bus name
  std::string topic;   // "System" or a loaded program's full path
};

struct AdviseLink {
  std::string client;
  std::int32_t conversation = 0;
  std::string path;  // the program's full path
  std::string item;  // the global's name as the client gave it
  int index = 0;     // the global's index
  std::string lastText;
};

CvBusConnection *g_bus = nullptr;
bool g_running = false;
int g_hold = 1;
int g_skipNext = 0;
std::int32_t g_nextConversation = 1;
std::map<std::int32_t, ServerConversation> g_conversations;
std::vector<AdviseLink> g_links;
std::set<std::string> g_ownedNames;
int g_topicsAdvises = 0;

bool EqualNoCase(const std::string &a, const std::string &b) {
  return StringsEqualNoCase(a.c_str(), b.c_str()) != 0;
}

// The first loaded program the name designates, or null.
ProgramContext *FindDesignatedProgram(const std::string &name) {
  for (int i = 0; ProgramContext *p = LoadedProgramAt(i); ++i)
    if (DdeNameDesignates(name, ProgramPath(p))) return p;
  return nullptr;
}

int GlobalIndex(ProgramContext *p, const std::string &name) {
  std::string stored;
  for (int i = 0; i < ProgramGlobalCount(p); ++i)
    if (ProgramGlobalName(p, i, &stored) && EqualNoCase(stored, name)) return i;
  return -1;
}

std::string GlobalText(const Value *v) {
  if (!v) return {};
  const int width = ValueTextWidth(v) + 1;
  std::vector<char> buffer(static_cast<std::size_t>(width > 1 ? width : 2) + 1, '\0');
  ValueToText(v, buffer.data(), static_cast<int>(buffer.size()), -1);
  return buffer.data();
}

std::string TopicsText() {
  std::string text = kDdeSystemTopic;
  for (int i = 0; ProgramContext *p = LoadedProgramAt(i); ++i) text += std::string("\t") + ProgramPath(p);
  return text;
}

void Refuse(CvBusAnswer *answer, const char *why) {
  std::snprintf(answer->errorName, sizeof answer->errorName, "%s", kDdeRefusedError);
  std::snprintf(answer->errorText, sizeof answer->errorText, "%s", why);
}

bool SendAdvise(const AdviseLink &link, const std::string &text) {
  const std::string utf8 = SystemToUtf8(text.c_str());
  const std::string item = SystemToUtf8(link.item.c_str());
  CvBusValue values[3] = {};
  values[0].type = 'i';
  values[0].integer = link.conversation;
  values[1].type = 's';
  values[1].text = item.c_str();
  values[2].type = 's';
  values[2].text = utf8.c_str();
  return DdeBusTable().emitSignal(g_bus, kDdeObjectPath, kDdeInterface, "AdviseData", link.client.c_str(),
                                  values, 3) != 0;
}

void PostTopicsAdvise() {
  if (!g_topicsAdvises) return;
  const std::string topics = TopicsText();
  for (AdviseLink &link : g_links)
    if (link.path.empty() && link.lastText != topics) {
      link.lastText = topics;
      SendAdvise(link, topics);
    }
}

// --- Bus names of the topics -------------------------------------------------------------------

void OwnTopicName(const std::string &topic) {
  if (!g_bus) return;
  const std::string name = DdeBusName(kDdeOwnService, topic);
  if (g_ownedNames.count(name)) return;
  // A name another process serves already stays with it: its clients keep their server.
  if (DdeBusTable().requestName(g_bus, name.c_str())) g_ownedNames.insert(name);
}

void ReleaseTopicName(const std::string &topic) {
  if (!g_bus) return;
  const std::string name = DdeBusName(kDdeOwnService, topic);
  if (!g_ownedNames.erase(name)) return;
  // Another loaded program of the same file name keeps the name.
  for (int i = 0; ProgramContext *p = LoadedProgramAt(i); ++i)
    if (DdeBusName(kDdeOwnService, ProgramPath(p)) == name && !EqualNoCase(ProgramPath(p), topic)) {
      g_ownedNames.insert(name);
      return;
    }
  DdeBusTable().releaseName(g_bus, name.c_str());
}

void ProgramLoaded(void *program) {
  if (!g_running) return;
  OwnTopicName(ProgramPath(static_cast<ProgramContext *>(program)));
  PostTopicsAdvise();
}

// A program ends: every conversation on its topic and every advise link of it goes; the
// conversations it began as a client end too.
void ProgramGone(void *program) {
  auto *p = static_cast<ProgramContext *>(program);
  const std::string path = ProgramPath(p);
  EndDdeConversationsOf(path);
  DropProgramMessages(program);
  if (g_running) {
    for (auto it = g_conversations.begin(); it != g_conversations.end();)
      it = EqualNoCase(it->second.topic, path) ? g_conversations.erase(it) : std::next(it);
    for (auto it = g_links.begin(); it != g_links.end();)
      it = EqualNoCase(it->path, path) ? g_links.erase(it) : std::next(it);
    ReleaseTopicName(path);
  }
}

// --- Transactions ---------------------------------------------------------------------------------

// The System topic's request: its items, else an expression's value.
bool SystemRequest(const std::string &item, std::string *answer) {
  if (EqualNoCase(item, "Topics")) {
    *answer = TopicsText();
  } else if (EqualNoCase(item, "SysItems")) {
    *answer = "Topics\tSysItems\tFormats\tVersion";
  } else if (EqualNoCase(item, "Formats")) {
    *answer = "TEXT";
  } else if (EqualNoCase(item, "Version")) {
    *answer = kVersionText;
  } else {
    bool haveText = false;
    *answer = EvaluateExpressionText(item, &haveText);
    ClearErrors();
    return haveText;
  }
  return true;
}

bool ProgramRequest(ProgramContext *p, const std::string &item, std::string *answer) {
  if (EqualNoCase(item, "{Items}")) {
    answer->clear();
    std::string name;
    for (int i = 0; i < ProgramGlobalCount(p); ++i) {
      if (!ProgramGlobalName(p, i, &name)) continue;
      if (!answer->empty()) *answer += '\t';
      *answer += name;
    }
    return true;
  }
  const int index = GlobalIndex(p, item);
  if (index >= 0) {
    *answer = GlobalText(ProgramGlobalAt(p, index));
    ClearErrors();
    return true;
  }
  const bool answered = QueryProgram(p, item, answer);
  ClearErrors();
  return answered;
}

bool ProgramPoke(ProgramContext *p, const std::string &item, const std::string &data) {
  if (data.size() > kDdeMaxData) return false;
  const int index = GlobalIndex(p, item);
  if (index < 0) return false;
  Value *v = ProgramGlobalAt(p, index);
  if (!v) return false;
  Value parsed{};
  const int width = v->tag == 16 ? 0 : static_cast<int>(data.size());
  bool set = false;
  if (ValueFromText(data.c_str(), v->tag, width > 0 ? width : 32767, -1, 1, &parsed)) {
    set = ConvertValueInto(v, &parsed, 0) != 0;
    FreeValue(&parsed);
  }
  ClearErrors();
  if (set) PostDdeAdvises();
  return set;
}

bool StartAdvise(const std::string &client, std::int32_t conversation, const ServerConversation &c,
                 const std::string &item) {
  AdviseLink link;
  link.client = client;
  link.conversation = conversation;
  if (EqualNoCase(c.topic, kDdeSystemTopic)) {
    if (!EqualNoCase(item, "Topics")) return false;
    ++g_topicsAdvises;
    link.item = "Topics";
    link.lastText = TopicsText();
  } else {
    ProgramContext *p = FindProgramByPath(c.topic);
    if (!p) return false;
    const int index = GlobalIndex(p, item);
    if (index < 0) return false;
    link.path = c.topic;
    link.item = item;
    link.index = index;
    link.lastText = GlobalText(ProgramGlobalAt(p, index));
    ClearErrors();
  }
  g_links.push_back(link);
  return true;
}

bool StopAdvise(const std::string &client, std::int32_t conversation, const std::string &item) {
  for (auto it = g_links.begin(); it != g_links.end(); ++it)
    if (it->client == client && it->conversation == conversation && EqualNoCase(it->item, item)) {
      if (it->path.empty()) --g_topicsAdvises;
      g_links.erase(it);
      return true;
    }
  return false;
}

void DropConversation(std::int32_t id) {
  g_conversations.erase(id);
  for (auto it = g_links.begin(); it != g_links.end();) {
    if (it->conversation == id) {
      if (it->path.empty()) --g_topicsAdvises;
      it = g_links.erase(it);
    } else {
      ++it;
    }
  }
}

// A client that left the bus without disconnecting: each of its conversations ends as a
// Disconnect would end it, with its advise links, so that nothing is sent to a name nobody
// holds any more.
void DdeClientLeft(void *, const char *name, const char *, const char *newOwner) {
  if (!name || name[0] != ':' || (newOwner && *newOwner)) return;
  std::vector<std::int32_t> gone;
  for (const auto &[id, c] : g_conversations)
    if (c.client == name) gone.push_back(id);
  for (std::int32_t id : gone) DropConversation(id);
}

const ServerConversation *ConversationOf(const char *sender, std::int64_t id) {
  auto found = g_conversations.find(static_cast<std::int32_t>(id));
  if (found == g_conversations.end() || found->second.client != (sender ? sender : "")) return nullptr;
  return &found->second;
}

void Handle(void *, const char *, const char *, const char *member, int, const char *sender,
            std::int64_t callerUid, const CvBusValue *arguments, int argumentCount, CvBusAnswer *answer) {
  // The bus admits only this user's peers; a caller whose user is not known is not served.
  if (callerUid < 0 || callerUid != static_cast<std::int64_t>(getuid())) {
    std::snprintf(answer->errorName, sizeof answer->errorName, "%s", kDdeNotAllowedError);
    return;
  }
  const std::string name = member ? member : "";
  auto text = [&](int i) {
    return i < argumentCount && arguments[i].text ? Utf8ToSystem(arguments[i].text) : std::string();
  };
  if (name == "Connect") {
    const std::string topic = text(0);
    ServerConversation c;
    c.client = sender ? sender : "";
    if (EqualNoCase(topic, kDdeSystemTopic)) {
      c.topic = kDdeSystemTopic;
    } else if (ProgramContext *p = FindDesignatedProgram(topic)) {
      c.topic = ProgramPath(p);
    } else {
      Refuse(answer, "no such topic");
      return;
    }
    const std::int32_t id = g_nextConversation++;
    g_conversations[id] = c;
    answer->values[0].type = 'i';
    answer->values[0].integer = id;
    answer->count = 1;
    return;
  }
  const ServerConversation *c = argumentCount > 0 ? ConversationOf(sender, arguments[0].integer) : nullptr;
  if (!c) {
    Refuse(answer, "no such conversation");
    return;
  }
  const std::int32_t id = static_cast<std::int32_t>(arguments[0].integer);
  const bool system = EqualNoCase(c->topic, kDdeSystemTopic);
  ProgramContext *p = system ? nullptr : FindProgramByPath(c->topic);
  if (!system && !p) {
    Refuse(answer, "the program ended");
    return;
  }
  static std::string reply;  // the answer's text lives until the reply is written
  bool ok = false;
  if (name == "Request") {
    std::string value;
    ok = system ? SystemRequest(text(1), &value) : ProgramRequest(p, text(1), &value);
    if (ok) {
      if (value.size() > kDdeMaxData) value.resize(kDdeMaxData);
      reply = SystemToUtf8(value.c_str());
      answer->values[0].type = 's';
      answer->values[0].text = reply.c_str();
      answer->count = 1;
      return;
    }
  } else if (name == "Execute") {
    const std::string command = text(1);
    if (g_hold || g_skipNext) {
      // Before start-up is complete (and once after -noexec) an execute is acknowledged
      // and dropped.
      g_skipNext = 0;
      ok = true;
    } else if (system) {
      ok = !command.empty() && QueueDeferredStatement(0, command.c_str());
    } else {
      ok = command.size() <= kDdeMaxData && QueueProgramMessage(p, command.c_str());
    }
  } else if (name == "Poke") {
    ok = !system && ProgramPoke(p, text(1), text(2));
  } else if (name == "Advise") {
    const bool start = argumentCount > 2 && arguments[2].integer != 0;
    ok = start ? StartAdvise(sender ? sender : "", id, *c, text(1)) : StopAdvise(sender ? sender : "", id, text(1));
  } else if (name == "Disconnect") {
    DropConversation(id);
    ok = true;
  }
  if (!ok) {
    Refuse(answer, "refused");
    return;
  }
  answer->values[0].type = 'b';
  answer->values[0].integer = 1;
  answer->count = 1;
}

// A transaction from the bus. While a modal box or dialog holds the program (the bus is
// served from its loop), what would evaluate or change anything of the programs (a request,
// a poke) is answered busy at once; connecting, advising and executes (queued until the
// modal state ends) are served as ever.
void HandleBusCall(void *context, const char *path, const char *interfaceName, const char *member, int kind,
                   const char *sender, std::int64_t callerUid, const CvBusValue *arguments, int argumentCount,
                   CvBusAnswer *answer) {
  const std::string name = member ? member : "";
  const bool ownUser = callerUid == static_cast<std::int64_t>(getuid());
  if ((name == "Request" || name == "Poke") && ownUser && IsFwModalStateActive()) {
    std::snprintf(answer->errorName, sizeof answer->errorName, "%s", kDdeBusyError);
    std::snprintf(answer->errorText, sizeof answer->errorText, "%s",
                  SystemToUtf8(LoadResString(kMsgAutomationBusy)).c_str());
    return;
  }
  Handle(context, path, interfaceName, member, kind, sender, callerUid, arguments, argumentCount, answer);
}

const CvBusMember kMembers[] = {
    {"Connect", CV_BUS_METHOD, "s", "i"},
    {"Request", CV_BUS_METHOD, "is", "s"},
    {"Poke", CV_BUS_METHOD, "iss", "b"},
    {"Execute", CV_BUS_METHOD, "is", "b"},
    {"Advise", CV_BUS_METHOD, "isb", "b"},
    {"Disconnect", CV_BUS_METHOD, "i", "b"},
    {"AdviseData", CV_BUS_SIGNAL, "iss", ""},
};

// After calls were served, with the loop idle again: the queue runs (not inside a call) and
// changed values reach their advise links.
void AfterServe() {
  RunDeferredStatements();
  PostDdeAdvises();
}

}  // namespace

CvBusConnection *DdeBus() { return g_bus; }
const SessionBusTable &DdeBusTable() { return *SessionBus(); }

int StartDdeServer(int skipFirstExecute) {
  if (g_running) return 1;
  g_skipNext = skipFirstExecute;
  g_hold = 1;
  const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !IsLocalSessionBusAddress(address)) return 0;
  std::string failure;
  g_bus = OpenWatchedSessionBus(&failure, &AfterServe);
  if (!g_bus) return 0;
  const SessionBusTable &bus = DdeBusTable();
  if (!bus.exportObject(g_bus, kDdeObjectPath, kDdeInterface, kMembers,
                        static_cast<int>(sizeof kMembers / sizeof kMembers[0]), &HandleBusCall, nullptr) ||
      !bus.finishObject(g_bus, kDdeObjectPath)) {
    CloseWatchedSessionBus(g_bus);
    g_bus = nullptr;
    return 0;
  }
  // Without the watch a departed client's conversations would stay until the server stops.
  bus.watchNames(g_bus, &DdeClientLeft, nullptr);
  g_running = true;
  OwnTopicName(kDdeSystemTopic);
  for (int i = 0; ProgramContext *p = LoadedProgramAt(i); ++i) OwnTopicName(ProgramPath(p));
  ProgramGoneListeners().Add(&ProgramGone);
  ProgramLoadedListeners().Add(&ProgramLoaded);
  return 1;
}

void StopDdeServer() {
  if (!g_running) return;
  g_running = false;
  // Programs loaded and ended from now on are no longer the server's business: its
  // listeners go with it (left, a program's end would still drop its queued messages, as
  // only a running server's conversations need).
  ProgramGoneListeners().Remove(&ProgramGone);
  ProgramLoadedListeners().Remove(&ProgramLoaded);
  for (const std::string &name : g_ownedNames) DdeBusTable().releaseName(g_bus, name.c_str());
  g_ownedNames.clear();
  g_conversations.clear();
  g_links.clear();
  g_topicsAdvises = 0;
  CloseWatchedSessionBus(g_bus);
  g_bus = nullptr;
}

bool ServeOwnDdeCall(const std::string &busName, const char *member, const CvBusValue *arguments, int count,
                     CvBusAnswer *answer) {
  if (!g_running || !g_ownedNames.count(busName)) return false;
  char self[256] = "";
  DdeBusTable().uniqueName(g_bus, self, sizeof self);
  std::memset(answer, 0, sizeof *answer);
  Handle(nullptr, kDdeObjectPath, kDdeInterface, member, CV_BUS_METHOD, self, static_cast<std::int64_t>(getuid()),
         arguments, count, answer);
  return true;
}

void HoldDdeExecutes(int hold) { g_hold = hold; }
bool IsDdeServerRunning() { return g_running; }

void PostDdeAdvises() {
  if (!g_running || g_links.empty()) return;
  PostTopicsAdvise();
  for (AdviseLink &link : g_links) {
    if (link.path.empty()) continue;
    ProgramContext *p = FindProgramByPath(link.path);
    if (!p) continue;
    const std::string now = GlobalText(ProgramGlobalAt(p, link.index));
    if (now == link.lastText) continue;
    link.lastText = now;
    SendAdvise(link, now);
  }
  ClearErrors();
}

}  // namespace cv
