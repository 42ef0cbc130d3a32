// The application object: runs statements (Do, RunCommand), evaluates expressions (Eval),
// shows or hides the application, and leads to the map generator and the running programs.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "automation/automation_layer.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/module_files/module_files.h"
#include "foundation/res_string.h"
#include "windows/tool_windows/tool_windows.h"
#include "foundation/value.h"
#include "language/expressions/expression.h"

namespace cv {

namespace {

// Serves the calls of automation clients on one shared application object. Invoke picks the branch
// by member name: Do, RunCommand and Eval run through the interpreter or the expression evaluator
// and end in Record, which moves posted errors into the state that LastErrorCode and
// LastErrorMessage read. The callback members pass on the current client, so that must be set
// before the call is invoked. The object holds a reference on each of its two children until it is
// revoked or destroyed.
constexpr int kProductLevel = 200;

AutomationErrorState g_applicationErrors;
std::string g_currentClient;

class ApplicationObject;
ApplicationObject *g_app = nullptr;

}  // namespace

// Expression text evaluated to its text, as the statement window's "?" would show it. No
// text and no error: nothing to answer.
std::string EvaluateExpressionText(const std::string &expression, bool *haveText) {
  *haveText = false;
  // A parse failure leaves its errors posted, so the caller can report them.
  MemHandle code = ParseExpressionText(expression.c_str(), 0, nullptr);
  if (!code) return {};
  std::string text;
  // Resolving takes the handle's address and may change it, so the handle is tested again before
  // it is evaluated.
  if (ResolveExpressionNames(0, nullptr, &code) && code) {
    // Errors of binding names are dropped: the evaluation says what failed.
    ClearErrors();
    Value value{};
    if (EvaluateExpression(static_cast<const ExpressionCode *>(code), &value)) {
      const int width = ValueTextWidth(&value) + 1;
      // At least 3 bytes: a width of 0 gives width 1, raised to 2, plus 1. A width of 5 gives 7
      // bytes.
      std::vector<char> buffer(static_cast<std::size_t>(width > 1 ? width : 2) + 1, '\0');
      ValueToText(&value, buffer.data(), static_cast<int>(buffer.size()), -1);
      text = buffer.data();
      *haveText = true;
      // An alias that stands for itself is no value, unless a variable has that name.
      std::uint16_t index = 0;
      // Example: the unknown name abc evaluates to an alias whose text is again abc, so it counts
      // as no value; with a variable abc the text is kept.
      if ((value.tag == kTagAlias || value.tag == kTagBorrowedAlias) && text == expression &&
          !LookupVariable(expression.c_str(), &index))
        *haveText = false;
      // Freed only after the text was copied and the tag tested.
      FreeValue(&value);
    }
  }
  if (code) ffree2(&code);
  return *haveText ? text : std::string();
}

namespace {

class ApplicationObject final : public AutomationObject {
 public:
  ApplicationObject() : AutomationObject(CorvaneInterface()) {
    mapGenerator_ = CreateMapGenerator();
    if (mapGenerator_) mapGenerator_->AddRef();
    programs_ = CreateLXApplications();
    if (programs_) programs_->AddRef();
  }
  ~ApplicationObject() override {
    // After a revoke g_app is already null or names a newer object, which this late destruction
    // must not clear.
    if (g_app == this) g_app = nullptr;
    DropChildren();
  }

  void Revoke() {
    revoked_ = true;
    DropChildren();
  }

  bool RaisesErrors() const override { return true; }
  bool EndsAutomation() const override { return true; }

  AutomationOutcome Invoke(const AutomationMember &member, int kind, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    AutomationOutcome outcome;
    // Tested before any member is looked up, because the children are gone by now. The recorded
    // error state stays as it was.
    if (revoked_) {
      PostError(4, kMsgAutomationRevoked, nullptr, nullptr);
      return TakePostedErrors();
    }
    g_applicationErrors.failed = false;
    const std::string name = member.name;
    // A missing argument reads as empty text; a given one is converted from UTF-8 to the system's
    // character set, which the interpreter works in.
    auto text = [&](std::size_t i) { return i < args.size() ? Utf8ToSystem(args[i].text.c_str()) : std::string(); };
    if (name == "Application" || name == "Parent") {
      *result = ObjectValue(this);
    } else if (name == "Name") {
      *result = TextValue(SystemToUtf8(LoadResString(kMsgProductName)));
    } else if (name == "FullName") {
      *result = TextValue(ProgramFile());
    } else if (name == "Version") {
      *result = TextValue("950");
    } else if (name == "ProductLevel") {
      *result = IntegerValue(kProductLevel);
    } else if (name == "Visible" && kind == kMemberGet) {
      FwObject frame = GetFwFrame();
      *result = BooleanValue(frame && GetWinAttr(frame, kFwAttrVisible) != 0);
    } else if (name == "Visible") {
      // Setting without an argument hides, as 0 does.
      SetToolWindowsVisible(!args.empty() && args[0].integer != 0 ? 1 : 0);
    } else if (name == "LastErrorCode" && kind == kMemberGet) {
      *result = IntegerValue(g_applicationErrors.lastErrorCode);
    } else if (name == "LastErrorCode") {
      // Only the low 16 bits are kept, as a signed number: 70000 becomes 4464 and 40000 becomes
      // -25536.
      g_applicationErrors.lastErrorCode = static_cast<std::int16_t>(args.empty() ? 0 : args[0].integer & 0xffff);
    } else if (name == "LastErrorMessage") {
      *result = TextValue(SystemToUtf8(g_applicationErrors.lastErrorMessage.c_str()));
    } else if (name == "LXApplications") {
      *result = ObjectValue(programs_);
    } else if (name == "CVMapGen") {
      *result = ObjectValue(mapGenerator_);
    } else if (name == "Do" || name == "RunCommand") {
      RunOneStatementQuiet(text(0).c_str());
      return Record();
    } else if (name == "Eval") {
      bool haveText = false;
      const std::string answer = EvaluateExpressionText(text(0), &haveText);
      // Without a posted error Record would find nothing to report, and the client would take the
      // empty answer for a value.
      if (!haveText && !GetLastErrorCode()) PostError(4, kMsgStatementFailed, nullptr, nullptr);
      AutomationOutcome o = Record();
      // The result is set only on success; a failed call carries just the code and message.
      if (!o.code) *result = TextValue(SystemToUtf8(answer.c_str()));
      return o;
    } else if (name == "RunMenuCommand") {
      char statement[64];
      // 64 bytes are enough: the words take 17 characters and the longest 64-bit number 20.
      std::snprintf(statement, sizeof statement, "Run Menu Command %lld",
                    static_cast<long long>(args.empty() ? 0 : args[0].integer));
      RunStatementQuiet(statement, 0);
      // Errors of the menu command are dropped, so this member reports success and does not record
      // them in LastErrorCode.
      ClearErrors();
    } else if (name == "DataObject") {
      AutomationObject *data = CreateWindowDataObject(args.empty() ? 0 : args[0].integer);
      *result = data ? ObjectValue(data) : NullValue();
    } else if (name == "SetCallback") {
      // Callbacks are filed under the calling client's bus name, so that they can be dropped
      // together when that client goes.
      SetSingleCallback(g_currentClient, args.empty() ? std::string() : args[0].text);
    } else if (name == "RegisterCallback") {
      RegisterClientCallback(g_currentClient, args.empty() ? std::string() : args[0].text);
    } else if (name == "SetCallbackEvents") {
      SetClientCallbackEvents(g_currentClient, args.empty() ? std::string() : args[0].text,
                              args.size() > 1 ? static_cast<int>(args[1].integer) : 0);
    } else if (name == "UnregisterCallback") {
      UnregisterClientCallback(g_currentClient, args.empty() ? std::string() : args[0].text);
    }
    // Reached by the members that record no outcome and by names that match no branch; the latter
    // leave the result untouched.
    return outcome;
  }

 private:
  // Turns the errors of the statement or expression just run into the call's outcome. The code and
  // message are filled in only when the recorder marked a failure, which is why Invoke clears that
  // mark first.
  AutomationOutcome Record() {
    RecordAutomationOutcome(&g_applicationErrors);
    AutomationOutcome o;
    if (g_applicationErrors.failed) {
      o.code = g_applicationErrors.exceptionCode;
      o.message = SystemToUtf8(g_applicationErrors.lastErrorMessage.c_str());
    }
    return o;
  }
  // Nulling the pointers lets the destructor call this again after Revoke without releasing a
  // child twice.
  void DropChildren() {
    if (mapGenerator_) mapGenerator_->Release();
    if (programs_) programs_->Release();
    mapGenerator_ = nullptr;
    programs_ = nullptr;
  }

  AutomationObject *mapGenerator_ = nullptr;
  AutomationObject *programs_ = nullptr;
  bool revoked_ = false;
};

}  // namespace

AutomationErrorState &ApplicationErrorState() { return g_applicationErrors; }
const std::string &CurrentAutomationClient() { return g_currentClient; }
void SetCurrentAutomationClient(const std::string &client) { g_currentClient = client; }

AutomationObject *GetAutomationApp() { return g_app; }

AutomationObject *CreateAutomationApp() {
  // A repeated call adds no reference, so the one taken below is matched by the single Release in
  // RevokeAutomationApp.
  if (g_app) return g_app;
  g_app = new ApplicationObject();
  g_app->AddRef();
  return g_app;
}

void RevokeAutomationApp() {
  ApplicationObject *app = g_app;
  if (!app) return;
  // Clients that still hold it keep a live object that answers errors; the last of their
  // references ends it.
  g_app = nullptr;
  // Revoked before the release, since the release may destroy the object.
  app->Revoke();
  app->Release();
}

}  // namespace cv
