// The automation objects in the process itself, without a bus: the life of the application
// object across the server's revocation, the coalescing of client notifications, and the
// outcome of the application object's calls.
#include "automation/automation_layer.h"
#include "foundation/message_ids.h"
#include "test_support.h"

namespace {
namespace automation_objects_test {

using cv::AutomationObject;
using cv::AutomationValue;

cv::AutomationOutcome Call(AutomationObject *object, const char *member, int kind,
                           std::vector<AutomationValue> args = {}, AutomationValue *result = nullptr) {
  AutomationValue ignored;
  const cv::AutomationMember *m = cv::FindAutomationMember(object->Interface(), member);
  EXPECT_NE(m, nullptr) << member;
  if (!m) return {};
  cv::AutomationOutcome o = object->Invoke(*m, kind, args, result ? result : &ignored);
  AutomationValue &r = result ? *result : ignored;
  if (r.object && !result) r.object->Release();
  return o;
}

TEST(AutomationObjects, RevokedApplicationLivesForItsClientsAndAnswersErrors) {
  const cv::ObjectCensus before = cv::GetObjectCensus();
  AutomationObject *app = cv::CreateAutomationApp();
  ASSERT_NE(app, nullptr);
  app->AddClientRef(":1.7");
  cv::RevokeAutomationApp();
  EXPECT_EQ(cv::GetAutomationApp(), nullptr);
  // Still there for the client that holds it, and every member answers an error.
  AutomationValue version;
  cv::AutomationOutcome o = Call(app, "Version", cv::kMemberGet, {}, &version);
  EXPECT_EQ(o.code, cv::kMsgAutomationRevoked + 1000);
  EXPECT_EQ(version.type, 0);
  EXPECT_EQ(Call(app, "Do", cv::kMemberMethod, {cv::TextValue("Set CoordSys Earth")}).code,
            cv::kMsgAutomationRevoked + 1000);
  EXPECT_NE(cv::GetObjectCensus().made, cv::GetObjectCensus().destroyed);
  // Its last reference ends it, with everything it made.
  EXPECT_TRUE(app->ReleaseClientRef(":1.7"));
  EXPECT_EQ(cv::GetObjectCensus().made - before.made, cv::GetObjectCensus().destroyed - before.destroyed);
}

TEST(AutomationObjects, ApplicationOutcomesFollowTheLastCall) {
  AutomationObject *app = cv::CreateAutomationApp();
  struct Case {
    const char *member;
    const char *text;
    int code;             // the exception's code, 0 for none
    const char *answer;   // Eval's answer when it succeeds
  };
  const Case cases[] = {
      {"Eval", "1+2", 0, "3"},
      {"Eval", "\"a\" + \"b\"", 0, "ab"},
      {"Eval", "1+", 0, nullptr},            // a syntax error: some code, checked below
      {"Do", "Set CoordSys Earth", 0, nullptr},
      {"Do", "Open Tabel x", 1615, nullptr},
      {"RunCommand", "Set CoordSys Earth", 0, nullptr},
  };
  for (const Case &c : cases) {
    AutomationValue result;
    cv::AutomationOutcome o = Call(app, c.member, cv::kMemberMethod, {cv::TextValue(c.text)}, &result);
    AutomationValue last;
    Call(app, "LastErrorCode", cv::kMemberGet, {}, &last);
    if (std::string(c.text) == "1+") {
      EXPECT_GT(o.code, 1000) << c.text;
    } else {
      EXPECT_EQ(o.code, c.code) << c.text;
    }
    EXPECT_EQ(last.integer, o.code) << c.text;
    if (c.answer) { EXPECT_EQ(result.text, c.answer) << c.text; }
  }
  // The low 16 bits of a code set by the client, read back sign-extended.
  Call(app, "LastErrorCode", cv::kMemberPut, {cv::IntegerValue(70000)});
  AutomationValue code;
  Call(app, "LastErrorCode", cv::kMemberGet, {}, &code);
  EXPECT_EQ(code.integer, 4464);
  Call(app, "LastErrorCode", cv::kMemberPut, {cv::IntegerValue(40000)});
  Call(app, "LastErrorCode", cv::kMemberGet, {}, &code);
  EXPECT_EQ(code.integer, 40000 - 65536);
  cv::RevokeAutomationApp();
}

struct Delivered {
  std::string client, signal;
  std::int64_t number;
  std::string text;
};
std::vector<Delivered> g_delivered;
std::set<std::string> g_goneClients;

bool Deliver(const std::string &client, const std::string &, const char *signal, const AutomationValue &v) {
  if (g_goneClients.count(client)) return false;
  g_delivered.push_back({client, signal, v.integer, v.text});
  return true;
}

int Count(const std::string &client, const std::string &signal) {
  int n = 0;
  for (const Delivered &d : g_delivered) n += d.client == client && d.signal == signal ? 1 : 0;
  return n;
}

TEST(AutomationObjects, NotificationsAreCoalescedUntilTheLoopIsIdle) {
  cv::ResetAutomationCallbacks();
  cv::SetCallbackDelivery(&Deliver);
  g_delivered.clear();
  g_goneClients.clear();
  cv::RegisterClientCallback(":1.1", "/a");
  cv::RegisterClientCallback(":1.1", "/a");   // once is enough
  cv::RegisterClientCallback(":1.2", "/b");
  cv::RegisterClientCallback(":1.3", "/c");
  cv::SetClientCallbackEvents(":1.3", "/c", 0);   // kept, and sent nothing
  EXPECT_EQ(cv::RegisteredCallbackCount(), 3);
  for (int i = 0; i < 3; ++i) cv::RecordChangedWindow(500);
  for (int id = 1; id <= 25; ++id) cv::RecordChangedWindow(1000 + id);
  cv::RecordStatusBarText("ready");
  cv::RecordStatusBarText("ready");
  g_goneClients.insert(":1.2");   // this client's process has ended
  cv::NotifyAutomationClients();
  EXPECT_EQ(Count(":1.1", "SetStatusText"), 1);
  EXPECT_EQ(Count(":1.1", "WindowContentsChanged"), 20);
  EXPECT_EQ(g_delivered[1].number, 500);
  EXPECT_EQ(Count(":1.3", "SetStatusText") + Count(":1.3", "WindowContentsChanged"), 0);
  // The client found gone was dropped; the others stay.
  EXPECT_EQ(cv::RegisteredCallbackCount(), 2);
  // Nothing new: nothing sent.
  g_delivered.clear();
  cv::NotifyAutomationClients();
  EXPECT_TRUE(g_delivered.empty());
  // A menu item goes at once to those who want menu items (all do after registering).
  EXPECT_EQ(cv::CallAutomationCallback("Chosen", "CV:1"), 1);
  EXPECT_EQ(Count(":1.1", "Chosen"), 1);
  EXPECT_EQ(Count(":1.3", "Chosen"), 0);
  cv::DropClientCallbacks(":1.1");
  EXPECT_EQ(cv::RegisteredCallbackCount(), 1);
  cv::SetCallbackDelivery(nullptr);
  cv::ResetAutomationCallbacks();
}

TEST(AutomationObjects, TheSingleCallbackHearsEverythingUntilItsClientIsGone) {
  cv::ResetAutomationCallbacks();
  cv::SetCallbackDelivery(&Deliver);
  g_delivered.clear();
  g_goneClients.clear();
  // Without any callback nothing is even recorded.
  cv::RecordChangedWindow(7);
  cv::NotifyAutomationClients();
  EXPECT_TRUE(g_delivered.empty());
  cv::SetSingleCallback(":1.9", "/one");
  cv::RecordChangedWindow(7);
  cv::RecordStatusBarText("busy");
  cv::NotifyAutomationClients();
  EXPECT_EQ(Count(":1.9", "WindowContentsChanged"), 1);
  EXPECT_EQ(Count(":1.9", "SetStatusText"), 1);
  // A callback of "/" is none: the client hears nothing more.
  cv::SetSingleCallback(":1.9", "/");
  g_delivered.clear();
  cv::RecordChangedWindow(8);
  cv::NotifyAutomationClients();
  EXPECT_TRUE(g_delivered.empty());
  // A client found gone at a menu item is dropped, and the call says a client was dropped.
  cv::SetSingleCallback(":1.9", "/one");
  g_goneClients.insert(":1.9");
  EXPECT_EQ(cv::CallAutomationCallback("Chosen", "CV:2"), 0);
  g_goneClients.clear();
  EXPECT_EQ(cv::CallAutomationCallback("Chosen", "CV:3"), 1);
  EXPECT_EQ(Count(":1.9", "Chosen"), 0);
  cv::SetCallbackDelivery(nullptr);
  cv::ResetAutomationCallbacks();
}

TEST(AutomationObjects, TypeTablesGiveDispatchIdsByPosition) {
  struct Case {
    const cv::AutomationInterface &interface;
    const char *member;
    std::int32_t id;
  };
  const Case cases[] = {
      {cv::CorvaneInterface(), "Name", 0},
      {cv::CorvaneInterface(), "LastErrorCode", 0x60010007},
      {cv::CorvaneInterface(), "CVMapGen", 0x60010012},
      {cv::CorvaneInterface(), "UnregisterCallback", 0x60020002},
      {cv::MapGenInterface(), "ExportMapEX", 0x60010023},
      {cv::MapGenInterface(), "ScreenToMap", 0x60010021},
      {cv::LXGlobalInterface(), "Value", 0},
      {cv::RowsInterface(), "_NewEnum", -4},
      {cv::FieldInterface(), "DecimalPlaces", 0x60010005},
  };
  for (const Case &c : cases) {
    const cv::AutomationMember *m = cv::FindAutomationMember(c.interface, c.member);
    ASSERT_NE(m, nullptr) << c.member;
    EXPECT_EQ(m->dispatchId, c.id) << c.member;
    EXPECT_EQ(cv::FindAutomationMemberById(c.interface, c.id), m) << c.member;
  }
  // A property with a getter and a setter is two members of the interface.
  auto members = [](const cv::AutomationInterface &i) {
    int n = 0;
    for (int k = 0; k < i.memberCount; ++k)
      n += (i.members[k].kinds & cv::kMemberGet) && (i.members[k].kinds & cv::kMemberPut) ? 2 : 1;
    return n;
  };
  EXPECT_EQ(members(cv::MapGenInterface()), 36);
  EXPECT_EQ(members(cv::CorvaneInterface()), 22);
  EXPECT_EQ(members(cv::LexaformApplicationInterface()), 7);
  EXPECT_EQ(members(cv::LXGlobalInterface()), 6);
}

}  // namespace automation_objects_test
}  // namespace
