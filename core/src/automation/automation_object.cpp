// The object base: references, the census, and the outcome of calls.
#include "automation/automation_object.h"

#include "foundation/error_stack.h"

namespace cv {

namespace {

ObjectCensus g_census;
AutomationObjectHooks g_hooks;

}  // namespace

void SetAutomationObjectHooks(const AutomationObjectHooks &hooks) { g_hooks = hooks; }
const ObjectCensus &GetObjectCensus() { return g_census; }

AutomationOutcome TakePostedErrors() {
  AutomationOutcome outcome;
  if (!GetLastErrorCode()) return outcome;
  outcome.code = static_cast<int>(GetErrorCode()) + 1000;
  char text[2048] = "";
  FetchErrorText(1, text, sizeof text);
  outcome.message = text;
  ClearErrors();
  return outcome;
}

void RecordAutomationOutcome(AutomationErrorState *state) {
  AutomationOutcome outcome = TakePostedErrors();
  // This function only raises the flag: a later success resets the code and message but leaves it
  // set.
  if (outcome.code) state->failed = true;
  // Keeps the low 16 bits, so a code of 40000 is stored as -25536 while exceptionCode still holds
  // 40000.
  state->lastErrorCode = static_cast<std::int16_t>(outcome.code & 0xffff);
  state->exceptionCode = outcome.code;
  state->lastErrorMessage = outcome.message;
}

AutomationObject::AutomationObject(const AutomationInterface &interface) : interface_(&interface) {
  ++g_census.made;
}

AutomationObject::~AutomationObject() {
  // Counted before the hook runs, because the server's hook compares made with destroyed to decide
  // whether an automation-started process may end.
  ++g_census.destroyed;
  // The derived part is already gone here, so a hook may use the pointer as a lookup key but must
  // not call the object's virtual members.
  if (g_hooks.destroyed) g_hooks.destroyed(this);
}

int AutomationObject::AddRef() { return ++references_; }

int AutomationObject::Release() {
  if (references_ > 0) --references_;
  // Copied first, since EndIfUnused may delete this object.
  const int left = references_;
  EndIfUnused();
  return left;
}

void AutomationObject::AddClientRef(const std::string &client) { ++clientReferences_[client]; }

bool AutomationObject::ReleaseClientRef(const std::string &client) {
  auto found = clientReferences_.find(client);
  if (found == clientReferences_.end()) return false;
  // An entry goes when its count reaches zero, so an empty map means that no client holds the
  // object.
  if (--found->second <= 0) clientReferences_.erase(found);
  EndIfUnused();
  return true;
}

void AutomationObject::DropClient(const std::string &client) {
  if (!clientReferences_.erase(client)) return;
  EndIfUnused();
}

void AutomationObject::DropAllClients() {
  if (clientReferences_.empty()) return;
  clientReferences_.clear();
  EndIfUnused();
}

int AutomationObject::ClientReferences() const {
  int total = 0;
  for (const auto &[client, count] : clientReferences_) total += count;
  return total;
}

void AutomationObject::EndIfUnused() {
  // ending_ prevents a second delete if references are taken and dropped again during destruction.
  if (ending_ || references_ > 0 || !clientReferences_.empty()) return;
  ending_ = true;
  // Asked while the object still exists; after the delete only this local is read, and the hook
  // gets null.
  const bool ends = EndsAutomation();
  delete this;
  if (ends && g_hooks.released) g_hooks.released(nullptr);
}

AutomationValue ObjectValue(AutomationObject *object) {
  AutomationValue v;
  if (!object) return v;
  v.type = 'o';
  v.object = object;
  // This reference belongs to the receiver, who must Release it.
  object->AddRef();
  return v;
}

AutomationValue TextValue(const std::string &text) {
  AutomationValue v;
  v.type = 's';
  v.text = text;
  return v;
}

AutomationValue NullValue() { return AutomationValue{}; }

AutomationValue IntegerValue(std::int64_t value, char type) {
  AutomationValue v;
  v.type = type;
  v.integer = value;
  return v;
}

AutomationValue NumberValue(double value) {
  AutomationValue v;
  v.type = 'd';
  v.number = value;
  return v;
}

AutomationValue BooleanValue(bool value) {
  AutomationValue v;
  v.type = 'b';
  // Kept in integer, the field ToBus reads for a boolean.
  v.integer = value ? 1 : 0;
  return v;
}

}  // namespace cv
