// The DDE client of the language: conversations begun by DDEInitiate with another
// application's topic (or this one's, served by another process), each owned by the program
// that began it ("INTERPRET" for typed statements), and the request, execute, poke and
// terminate transactions on them. A conversation's number is this process's own; the
// server's number for it travels in every call.
#include <map>
#include <string>
#include <vector>

#include "automation/dde/dde_layer.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "language/programs/programs.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct ClientConversation {
  std::string busName;
  std::int32_t serverId = 0;
  std::string owner;  // the program's full path, or INTERPRET
};

std::map<std::int32_t, ClientConversation> g_conversations;
std::int32_t g_next = 1;

constexpr std::int64_t kTimeout = kDdeTimeoutMilliseconds * 1000;
constexpr const char *kDdeCallbackOwner = "INTERNAL_CALLBACK";

// One call of the server's object. False when the bus or the server refused it.
bool Call(const ClientConversation &c, const char *member, std::vector<CvBusValue> arguments,
          const char *output, CvBusAnswer *answer, std::string *text = nullptr) {
  CvBusConnection *bus = DdeBus();
  if (!bus) return false;
  if (ServeOwnDdeCall(c.busName, member, arguments.data(), static_cast<int>(arguments.size()), answer)) {
    if (answer->errorName[0]) return false;
    if (text && answer->count > 0 && answer->values[0].text) *text = answer->values[0].text;
    return true;
  }
  // Room for the longest answer in UTF-8 (up to four bytes a character), kept between calls.
  static std::vector<char> texts(kDdeMaxData * 4 + 1, '\0');
  const int ok = DdeBusTable().call(bus, c.busName.c_str(), kDdeObjectPath, kDdeInterface, member,
                                    arguments.data(), static_cast<int>(arguments.size()), output, answer,
                                    texts.data(), static_cast<int>(texts.size()), kTimeout);
  if (!ok) return false;
  if (text && answer->count > 0 && answer->values[0].text) *text = answer->values[0].text;
  return true;
}

CvBusValue Integer(std::int64_t value) {
  CvBusValue v{};
  v.type = 'i';
  v.integer = value;
  return v;
}

CvBusValue Text(const std::string &utf8) {
  CvBusValue v{};
  v.type = 's';
  v.text = utf8.c_str();
  return v;
}

int Initiate(const char *service, const char *topic, const char *caller, std::int32_t *channel) {
  if (!DdeBus()) return 0;
  ClientConversation c;
  c.busName = DdeBusName(service, topic);
  c.owner = caller ? caller : "INTERPRET";
  const std::string topicText = SystemToUtf8(topic);
  CvBusAnswer answer;
  if (!Call(c, "Connect", {Text(topicText)}, "i", &answer) || answer.count < 1) return 0;
  c.serverId = static_cast<std::int32_t>(answer.values[0].integer);
  const std::int32_t id = g_next++;
  g_conversations[id] = c;
  *channel = id;
  return 1;
}

const ClientConversation *Find(std::int32_t channel) {
  auto found = g_conversations.find(channel);
  return found == g_conversations.end() ? nullptr : &found->second;
}

int IsConversation(std::int32_t channel) { return Find(channel) ? 1 : 0; }

// 1 with the answer; 0 no such conversation; -1 no answer.
int Request(std::int32_t channel, const char *item, std::string *answer) {
  const ClientConversation *c = Find(channel);
  if (!c) return 0;
  const std::string itemText = SystemToUtf8(item);
  CvBusAnswer reply;
  std::string utf8;
  if (!Call(*c, "Request", {Integer(c->serverId), Text(itemText)}, "s", &reply, &utf8)) return -1;
  *answer = Utf8ToSystem(utf8.c_str());
  if (answer->size() > kDdeMaxData) answer->resize(kDdeMaxData);
  return 1;
}

int Execute(std::int32_t channel, const char *command, std::size_t length) {
  const ClientConversation *c = Find(channel);
  if (!c) return 0;
  const std::string text = SystemToUtf8(std::string(command, length).c_str());
  CvBusAnswer reply;
  return Call(*c, "Execute", {Integer(c->serverId), Text(text)}, "b", &reply) && reply.count > 0 &&
                 reply.values[0].integer
             ? 1
             : 0;
}

int Poke(std::int32_t channel, const char *item, const char *data, std::size_t) {
  const ClientConversation *c = Find(channel);
  if (!c) return 0;
  const std::string itemText = SystemToUtf8(item), dataText = SystemToUtf8(data);
  CvBusAnswer reply;
  return Call(*c, "Poke", {Integer(c->serverId), Text(itemText), Text(dataText)}, "b", &reply) &&
                 reply.count > 0 && reply.values[0].integer
             ? 1
             : 0;
}

void Disconnect(const ClientConversation &c) {
  CvBusAnswer reply;
  Call(c, "Disconnect", {Integer(c.serverId)}, "b", &reply);
}

int Terminate(std::int32_t channel) {
  auto found = g_conversations.find(channel);
  if (found == g_conversations.end()) return 1;
  const ClientConversation c = found->second;
  g_conversations.erase(found);
  Disconnect(c);
  return 1;
}

// Every conversation of the owner that the name designates (a program's file name without
// extension designates its full path).
int TerminateAll(const char *owner) {
  const std::string name = owner ? owner : "";
  std::vector<ClientConversation> ended;
  for (auto it = g_conversations.begin(); it != g_conversations.end();) {
    const bool mine = it->second.owner == "INTERPRET" ? StringsEqualNoCase(name.c_str(), "INTERPRET") != 0
                                                      : DdeNameDesignates(name, it->second.owner);
    if (mine) {
      ended.push_back(it->second);
      it = g_conversations.erase(it);
    } else {
      ++it;
    }
  }
  for (const ClientConversation &c : ended) Disconnect(c);
  return ended.empty() ? 0 : 1;
}

}  // namespace

int SendDdeCallback(const std::string &service, const std::string &topic, const std::string &text) {
  // A conversation of its own, ended again at once.
  std::int32_t channel = 0;
  if (!Initiate(service.c_str(), topic.c_str(), kDdeCallbackOwner, &channel)) {
    PostError(4, kMsgDdeInitiateFailed, "Calling DDE", nullptr);
    return 0;
  }
  const int sent = Execute(channel, text.c_str(), text.size());
  Terminate(channel);
  if (!sent) {
    PostError(4, kMsgDdeExecuteFailed, "Calling DDE", nullptr);
    return 0;
  }
  return 1;
}

void InstallDdeClientHooks() {
  DdeClientHooks hooks;
  hooks.initiate = &Initiate;
  hooks.request = &Request;
  hooks.isConversation = &IsConversation;
  hooks.execute = &Execute;
  hooks.poke = &Poke;
  hooks.terminate = &Terminate;
  hooks.terminateAll = &TerminateAll;
  SetDdeClientHooks(hooks);
}

void EndDdeConversationsOf(const std::string &programPath) {
  std::vector<ClientConversation> ended;
  for (auto it = g_conversations.begin(); it != g_conversations.end();) {
    if (StringsEqualNoCase(it->second.owner.c_str(), programPath.c_str())) {
      ended.push_back(it->second);
      it = g_conversations.erase(it);
    } else {
      ++it;
    }
  }
  for (const ClientConversation &c : ended) Disconnect(c);
}

}  // namespace cv
