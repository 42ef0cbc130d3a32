// The automation objects' common ground: the type tables that describe their interfaces
// (as data: member names, dispatch ids, kinds and argument types), the values that cross a
// call, the object base with its references (the process's own and each client's), the
// count of objects made and destroyed, and the error state of an object family.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cv {

class AutomationObject;

// A value crossing a call. type: 's' text, 'i' 32-bit, 'n' 16-bit, 'd' double, 'b' boolean,
// 'o' object (holding one reference for the receiver), 'p' two doubles (number, second),
// 'f' a result code (integer, 32-bit) and a text, 0 nothing (a null answer).
struct AutomationValue {
  char type = 0;
  std::int64_t integer = 0;
  double number = 0.0;
  double second = 0.0;
  std::string text;
  AutomationObject *object = nullptr;
};

// Member kinds.
enum AutomationMemberKind : int { kMemberMethod = 1, kMemberGet = 2, kMemberPut = 4 };

// One member of an interface's type table. arguments: one type character per argument
// ('v' for a variant: a number or a text); result: the answer's type, or 0 for none.
struct AutomationMember {
  const char *name;
  std::int32_t dispatchId;
  int kinds;
  const char *arguments;
  char result;
};

struct AutomationInterface {
  const char *name;          // ICorvane, ICVMapGen ...
  const AutomationMember *members;
  int memberCount;
};

// The interfaces of the type library, in its order.
const AutomationInterface &CorvaneInterface();
const AutomationInterface &MapGenInterface();
const AutomationInterface &LXApplicationsInterface();
const AutomationInterface &LexaformApplicationInterface();
const AutomationInterface &LXGlobalsInterface();
const AutomationInterface &LXGlobalInterface();
const AutomationInterface &SearchInfoInterface();
const AutomationInterface &TableInterface();
const AutomationInterface &RowsInterface();
const AutomationInterface &RowInterface();
const AutomationInterface &FieldsInterface();
const AutomationInterface &FieldInterface();
const AutomationInterface &EnumVariantInterface();
const AutomationInterface &DataObjectInterface();
const AutomationInterface &EnumFormatEtcInterface();
const AutomationMember *FindAutomationMember(const AutomationInterface &interface, const char *name);
const AutomationMember *FindAutomationMemberById(const AutomationInterface &interface, std::int32_t id);

// The outcome of a call: code 0 success; else the automation exception's code (a message
// id plus 1000) and its text.
struct AutomationOutcome {
  int code = 0;
  std::string message;
};

// The outcome of the last call of a family (the application object's, the map generator's):
// a flag raised by a failing call, the code (16 bits, as LastErrorCode reads it) and the
// message. The exception of a failing call carries the whole code (a message id plus 1000
// may pass 32767), which the bus error's name holds.
struct AutomationErrorState {
  bool failed = false;
  std::int16_t lastErrorCode = 0;
  int exceptionCode = 0;
  std::string lastErrorMessage;
};
// Records the error stack's state in the family: a pending error raises the flag, sets the
// code to its message id plus 1000 and the message to the posted texts, and clears the
// stack; without one the code and message are cleared.
void RecordAutomationOutcome(AutomationErrorState *state);
// The pending errors as an outcome (the stack is cleared); code 0 when none is pending.
AutomationOutcome TakePostedErrors();

// The count of automation objects made and destroyed in this process.
struct ObjectCensus {
  std::uint32_t made = 0;
  std::uint32_t destroyed = 0;
};
const ObjectCensus &GetObjectCensus();

class AutomationObject {
 public:
  explicit AutomationObject(const AutomationInterface &interface);
  virtual ~AutomationObject();
  AutomationObject(const AutomationObject &) = delete;
  AutomationObject &operator=(const AutomationObject &) = delete;

  const AutomationInterface &Interface() const { return *interface_; }

  // The process's own references: at 0 (with no client holding it) the object ends.
  int AddRef();
  int Release();
  // A client's references, by the client's bus name.
  void AddClientRef(const std::string &client);
  // False when the client held none.
  bool ReleaseClientRef(const std::string &client);
  // Drops every reference of the client (its bus name went away).
  void DropClient(const std::string &client);
  void DropAllClients();
  int ClientReferences() const;
  bool HasClients() const { return ClientReferences() > 0; }
  bool IsHeldBy(const std::string &client) const { return clientReferences_.count(client) != 0; }

  // Runs a member; result receives its answer. Answers the call's outcome.
  virtual AutomationOutcome Invoke(const AutomationMember &member, int kind,
                                   const std::vector<AutomationValue> &arguments,
                                   AutomationValue *result) = 0;
  // Whether a posted error of a member becomes an automation exception (the application
  // object, the map generator and the search result); other objects answer null.
  virtual bool RaisesErrors() const { return false; }
  // Whether releasing this object lets an automation-started process end.
  virtual bool EndsAutomation() const { return false; }

  // The object's path on the bus ("" until published).
  const std::string &BusPath() const { return busPath_; }
  void SetBusPath(const std::string &path) { busPath_ = path; }

 private:
  void EndIfUnused();
  const AutomationInterface *interface_;
  int references_ = 0;
  std::map<std::string, int> clientReferences_;
  std::string busPath_;
  bool ending_ = false;
};

// Hands an object to a caller as a value (one reference for it), or null for none.
AutomationValue ObjectValue(AutomationObject *object);
AutomationValue TextValue(const std::string &text);
AutomationValue NullValue();
AutomationValue IntegerValue(std::int64_t value, char type = 'i');
AutomationValue NumberValue(double value);
AutomationValue BooleanValue(bool value);

// What the bus publication is told of objects (set by the server; each may be null).
struct AutomationObjectHooks {
  void (*destroyed)(AutomationObject *object) = nullptr;
  void (*released)(AutomationObject *object) = nullptr;  // an object that ends automation went
};
void SetAutomationObjectHooks(const AutomationObjectHooks &hooks);

}  // namespace cv
