// The running Lexaform programs as automation objects: the collection of the application
// object, one object per running program (the same object for every request while a client
// holds it) with its collection of global variables, and one object per global variable
// (shared the same way). When a program ends its objects are disconnected and answer
// null, 0 or nothing until their clients let them go.
#include <map>
#include <utility>

#include "automation/automation_layer.h"
#include "automation/table_objects.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "language/programs/programs.h"
#include "foundation/value.h"

namespace cv {

namespace {

class ProgramObject;
class GlobalObject;
// Both maps hold plain pointers and no reference: an object enters itself in its constructor and
// leaves in its destructor, so an entry doesn't keep it alive. The key is the program's address,
// which a program loaded later may get again, so entries must go when a program ends.
std::map<ProgramContext *, ProgramObject *> g_programObjects;
std::map<std::pair<ProgramContext *, int>, GlobalObject *> g_globalObjects;

// Compares addresses only and doesn't read through the pointer, so it can be asked about a program
// that has already ended; -1 then means it is no longer loaded.
int ProgramIndex(const ProgramContext *program) {
  for (int i = 0; ProgramContext *p = LoadedProgramAt(i); ++i)
    if (p == program) return i;
  return -1;
}

std::string FileName(const std::string &path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A client may name a program in three ways, ignoring case: for "C:\Tools\Roads.v2.mbx" the full
// path, "roads.v2.mbx" and "roads.v2" all match, since only the last extension is cut off.
bool NameMatches(const std::string &given, const std::string &path) {
  const std::string file = FileName(path);
  const std::size_t dot = file.rfind('.');
  const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
  for (const std::string &candidate : {path, file, stem})
    if (StringsEqualNoCase(given.c_str(), candidate.c_str())) return true;
  return false;
}

// Several tags share one name, so the text can't be turned back into a tag. A variable that wasn't
// found has tag 0 and reads "unknown".
const char *TypeName(unsigned tag) {
  switch (tag) {
    case 1: case 9: case 10: case 16: return "String";
    case 2: case 8: return "Float";
    case 3: return "Integer";
    case 4: return "SmallInt";
    case 5: return "Date";
    case 6: return "Logical";
    case 7: case 13: return "Object";
    case 11: return "Pen";
    case 12: return "Brush";
    case 14: return "Symbol";
    case 15: return "Font";
    case 21: case 24: return "Alias";
    case 28: return "Array";
    case 29: return "Structure";
    case 37: return "Time";
    case 38: return "DateTime";
    case 39: return "LargeInt";
    default: return "unknown";
  }
}

AutomationObject *ProgramObjectFor(ProgramContext *program);
AutomationObject *GlobalObjectFor(ProgramContext *program, int index, const std::string &name);

class GlobalObject final : public AutomationObject {
 public:
  // Type tag and name are copied here so that Type and Name still answer after the program has
  // ended. A name given by the client is kept in the client's spelling, and later requests that
  // find this same object get that first spelling; an empty one is looked up in the program.
  GlobalObject(ProgramContext *program, int index, const std::string &name)
      : AutomationObject(LXGlobalInterface()), program_(program), index_(index) {
    const Value *v = ProgramGlobalAt(program, index);
    tag_ = v ? v->tag : 0;
    name_ = name;
    if (name_.empty()) ProgramGlobalName(program, index, &name_);
    g_globalObjects[{program, index}] = this;
  }
  ~GlobalObject() override {
    // After Disconnect the entry is already erased, and the address may by now belong to another
    // program's object, so a disconnected object leaves the map alone.
    if (program_) g_globalObjects.erase({program_, index_});
  }
  bool EndsAutomation() const override { return true; }
  void Disconnect() { program_ = nullptr; }

  AutomationOutcome Invoke(const AutomationMember &member, int kind, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Application") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "Parent") {
      if (program_) *result = ObjectValue(ProgramObjectFor(program_));
    } else if (name == "Name") {
      *result = TextValue(SystemToUtf8(name_.c_str()));
    } else if (name == "Type") {
      *result = TextValue(TypeName(tag_));
    } else if (name == "Value" && kind == kMemberGet) {
      // The variable is looked up again at each read, so the client sees its current value. A
      // variable whose text is empty leaves the result untouched, just as an ended program does.
      const Value *v = program_ ? ProgramGlobalAt(program_, index_) : nullptr;
      if (v) {
        const int width = ValueTextWidth(v) + 1;
        // The width counts one more than the text, so 2 is the least that holds a character: a
        // text of 5 gives width 6 and a buffer of 7.
        if (width >= 2) {
          std::vector<char> buffer(static_cast<std::size_t>(width) + 1, '\0');
          ValueToText(v, buffer.data(), static_cast<int>(buffer.size()), -1);
          if (buffer[0]) *result = TextValue(SystemToUtf8(buffer.data()));
        }
      }
      ClearErrors();
    } else if (name == "Value") {
      // Reached for every kind of call other than a get. Text that can't be read as the variable's
      // type leaves the variable as it was.
      Value *v = program_ ? ProgramGlobalAt(program_, index_) : nullptr;
      if (v && !args.empty()) {
        // The text is read by the variable's own type.
        Value parsed{};
        const std::string text = Utf8ToSystem(args[0].text.c_str());
        if (ValueFromText(text.c_str(), v->tag, 32767, -1, 1, &parsed)) {
          ConvertValueInto(v, &parsed, 0);
          FreeValue(&parsed);
        }
      }
      ClearErrors();
    }
    return {};
  }

 private:
  ProgramContext *program_;
  int index_;
  unsigned tag_ = 0;
  std::string name_;
};

// The global variables of a program object, which it holds while it lives.
class GlobalsObject final : public AutomationObject {
 public:
  // Takes the address of the owner's program pointer, not a copy of it: when the owner is
  // disconnected, this collection sees null at its next call. The reference on the owner keeps
  // that address valid, so it must last until the destructor.
  GlobalsObject(AutomationObject *owner, ProgramContext *const *program)
      : AutomationObject(LXGlobalsInterface()), owner_(owner), program_(program) {
    owner_->AddRef();
  }
  ~GlobalsObject() override { owner_->Release(); }
  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    ProgramContext *program = *program_;
    if (name == "Application") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "Parent") {
      *result = ObjectValue(owner_);
    } else if (name == "Count") {
      *result = IntegerValue(program ? ProgramGlobalCount(program) : 0);
    } else if (name == "Item" && program && !args.empty()) {
      // Clients count from 1, the program from 0: item 1 becomes index 0, while item 0 becomes -1
      // and gives no result. A number past the end is turned down in GlobalObjectFor.
      int index = -1;
      std::string given;
      if (args[0].type == 'i' || args[0].type == 'n') {
        index = static_cast<int>(args[0].integer) - 1;
      } else if (args[0].type == 's') {
        given = Utf8ToSystem(args[0].text.c_str());
        std::string stored;
        // The first name that matches wins, as the loop stops once index is set.
        for (int i = 0; i < ProgramGlobalCount(program) && index < 0; ++i)
          if (ProgramGlobalName(program, i, &stored) && StringsEqualNoCase(stored.c_str(), given.c_str())) index = i;
        ClearErrors();
      }
      if (index >= 0) *result = ObjectValue(GlobalObjectFor(program, index, given));
    } else if (name == "_NewEnum") {
      *result = ObjectValue(CreateEnumVariant(this, 1));
    }
    return {};
  }

 private:
  AutomationObject *owner_;
  ProgramContext *const *program_;
};

class ProgramObject final : public AutomationObject {
 public:
  explicit ProgramObject(ProgramContext *program)
      : AutomationObject(LexaformApplicationInterface()), program_(program) {
    g_programObjects[program] = this;
  }
  ~ProgramObject() override {
    // Same rule as for the globals: once disconnected, the entry under this address is no longer
    // this object's to erase.
    if (program_) g_programObjects.erase(program_);
  }
  bool EndsAutomation() const override { return true; }
  void Disconnect() { program_ = nullptr; }

  AutomationOutcome Invoke(const AutomationMember &member, int kind, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Application" || name == "Parent") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "Name") {
      if (program_) *result = TextValue(SystemToUtf8(FileName(ProgramPath(program_)).c_str()));
    } else if (name == "FullName") {
      if (program_) *result = TextValue(SystemToUtf8(ProgramPath(program_)));
    } else if (name == "LXGlobals") {
      (void)kind;
      *result = ObjectValue(new GlobalsObject(this, &program_));
    } else if (name == "Do") {
      // The text waits in the deferred queue for the program's remote-message handler;
      // nothing happens once the program has ended.
      if (program_ && !args.empty()) SendProgramMessage(program_, Utf8ToSystem(args[0].text.c_str()));
    } else if (name == "Eval") {
      // The remote-query handler runs inside the call; no handler, or a handler that ends
      // its own program, answers null.
      std::string answer;
      // The handler may end its own program during this call, and ProgramGone then sets program_
      // to null on this very object, so code added after the call must test program_ again.
      if (program_ && !args.empty() && QueryProgram(program_, Utf8ToSystem(args[0].text.c_str()), &answer))
        *result = TextValue(SystemToUtf8(answer.c_str()));
      ClearErrors();
    }
    return {};
  }

 private:
  ProgramContext *program_;
};

// Doesn't check that the program is loaded, so callers must pass a live one or null. A new object
// registers itself, which is why nothing is stored here.
AutomationObject *ProgramObjectFor(ProgramContext *program) {
  if (!program) return nullptr;
  auto found = g_programObjects.find(program);
  return found != g_programObjects.end() ? found->second : new ProgramObject(program);
}

// The loaded check comes first because the calls after it need a live program. The range is tested
// only for a new object, since an existing one passed that test when it was made.
AutomationObject *GlobalObjectFor(ProgramContext *program, int index, const std::string &name) {
  if (ProgramIndex(program) < 0) return nullptr;
  auto found = g_globalObjects.find({program, index});
  if (found != g_globalObjects.end()) return found->second;
  if (index < 0 || index >= ProgramGlobalCount(program)) return nullptr;
  return new GlobalObject(program, index, name);
}

class ProgramsObject final : public AutomationObject {
 public:
  ProgramsObject() : AutomationObject(LXApplicationsInterface()) {}
  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Application" || name == "Parent") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "Count") {
      *result = IntegerValue(LoadedProgramCount());
    } else if (name == "Item" && !args.empty()) {
      // Position 0 stands for no match. A program found at i = 2 gets position 3 and is fetched
      // again with LoadedProgramAt(2); a number past the last program yields a null program, and
      // ProgramObjectFor returns null for it.
      int position = 0;
      if (args[0].type == 'i' || args[0].type == 'n') {
        position = static_cast<int>(args[0].integer);
      } else if (args[0].type == 's') {
        const std::string given = Utf8ToSystem(args[0].text.c_str());
        // When two loaded programs share a file name, the first in the list is taken; only the
        // full path tells them apart.
        for (int i = 0; ProgramContext *p = LoadedProgramAt(i); ++i)
          if (NameMatches(given, ProgramPath(p))) {
            position = i + 1;
            break;
          }
      }
      if (position >= 1) *result = ObjectValue(ProgramObjectFor(LoadedProgramAt(position - 1)));
    } else if (name == "_NewEnum") {
      *result = ObjectValue(CreateEnumVariant(this, 1));
    }
    return {};
  }
};

// A program ends: its objects stay for their clients, disconnected.
void ProgramGone(void *program) {
  // The pointer serves only as a key here and isn't read through. Nothing is released, since the
  // maps hold no references.
  auto *context = static_cast<ProgramContext *>(program);
  auto found = g_programObjects.find(context);
  if (found != g_programObjects.end()) {
    found->second->Disconnect();
    g_programObjects.erase(found);
  }
  // A program can have many globals in the map, so the whole map is walked; erase hands back the
  // next iterator, because the erased one is no longer valid.
  for (auto it = g_globalObjects.begin(); it != g_globalObjects.end();) {
    if (it->first.first == context) {
      it->second->Disconnect();
      it = g_globalObjects.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

AutomationObject *CreateLXApplications() { return new ProgramsObject(); }

// Has to run before clients get objects of programs that may end: without this listener they would
// keep pointers to ended programs, and the maps would keep their entries.
void InstallProgramObjectDisconnect() {
  ProgramGoneListeners().Add(ProgramGone);
}

}  // namespace cv
