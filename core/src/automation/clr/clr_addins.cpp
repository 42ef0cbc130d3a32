// The add-ins of compiled programs: a program that declares methods of .NET assemblies
// (Declare Method ... Class ... Lib) calls them through the managed-runtime host. The
// program's values become the runtime's arguments (logicals, small integers, integers,
// floats, texts, records and arrays of them; a variable passed by reference gets the
// method's new data back), the result takes the declared type, and a failure of the runtime, the
// assembly, the class, the method, an argument or the method's own exception becomes a
// posted message with its two texts. An add-in's domain ends with its program. The
// program's texts are in the system's character set and the runtime's in UTF-8: every text
// is converted on its way across, so that accented letters stay themselves.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "language/programs/managed_methods.h"
#include "language/expressions/name_binding.h"
#include "foundation/paths.h"
#include "platform/clr_host/clr_host.h"
#include "language/programs/programs.h"
#include "foundation/value.h"

namespace cv {

namespace {

// One argument's managed form; the elements of an array and the fields of a record each
// have their own.
struct Converted {
  CvClrArg arg{};
  std::vector<Converted> members;
  std::vector<CvClrArg> memberArgs;
  std::string text;
  Value *target = nullptr;  // the variable of a by-reference argument
};

// Frees the texts the runtime made for an argument and for its elements or fields.
void FreeReturned(CvClrArg *a) {
  if (a->textReturned) ClrFreeText(a->text);
  a->text = nullptr;
  a->textReturned = 0;
  for (int i = 0; i < a->memberCount && a->members; ++i) FreeReturned(&a->members[i]);
}

int KindOf(unsigned tag) {
  switch (tag) {
    case kTagLogical: return kCvClrBoolean;
    case kTagSmallInt: return kCvClrInt16;
    case kTagInteger: return kCvClrInt32;
    case kTagFloat: case kTagDecimal: return kCvClrDouble;
    case kTagChar: case kTagFixedChar: return kCvClrString;
    case kStackTagArray: return kCvClrArray;
    case kStackTagRecord: return kCvClrRecord;
    default: return kCvClrNone;
  }
}

bool Convert(Value *v, bool byRef, Converted *c) {
  c->arg.kind = KindOf(v->tag);
  c->arg.byRef = byRef ? 1 : 0;
  c->target = v;
  switch (c->arg.kind) {
    case kCvClrBoolean: c->arg.integer = v->u.logical ? 1 : 0; return true;
    case kCvClrInt16: case kCvClrInt32: return ValueToLong(v, &c->arg.integer) != 0;
    case kCvClrDouble: return ValueToDouble(v, &c->arg.number) != 0;
    case kCvClrString: {
      const char *text = GetValueString(v);
      c->text = SystemToUtf8(text ? text : "");
      c->arg.text = c->text.data();
      return true;
    }
    case kCvClrArray:
    case kCvClrRecord: {
      AggregatePayload a = GetAggregate(v);
      c->members.resize(a.count);
      for (std::uint16_t i = 0; i < a.count; ++i)
        if (!Convert(&a.items[i], false, &c->members[i])) return false;
      c->memberArgs.resize(a.count);
      for (std::uint16_t i = 0; i < a.count; ++i) c->memberArgs[i] = c->members[i].arg;
      c->arg.memberCount = a.count;
      c->arg.memberKind = c->arg.kind == kCvClrArray && a.count ? c->members[0].arg.kind : kCvClrNone;
      c->arg.members = c->memberArgs.data();
      return true;
    }
    default:
      return false;
  }
}

// Puts the managed data back into the variable, in the variable's own type.
bool Apply(Value *v, CvClrArg *a) {
  switch (v->tag) {
    case kTagLogical: v->u.logical = a->integer ? 1 : 0; return true;
    case kTagSmallInt: case kTagInteger: return SetValueFromLong(a->integer, v->tag, v) != 0;
    case kTagFloat: case kTagDecimal: return SetValueFromDouble(a->number, v->tag, v) != 0;
    case kTagChar: {
      if (!a->textReturned) return true;
      Value text{};
      if (!MakeValue(&text, kTagChar, Utf8ToSystem(a->text ? a->text : "").c_str())) return false;
      FreeValue(v);
      *v = text;
      return true;
    }
    case kTagFixedChar: {
      // Cut to the width, then blanks to its end.
      if (!a->textReturned || !v->u.fixed.block) return true;
      const std::string text = Utf8ToSystem(a->text ? a->text : "");
      const std::size_t width = v->u.fixed.width;
      const std::size_t n = std::min(text.size(), width);
      std::memcpy(v->u.fixed.block, text.data(), n);
      std::memset(v->u.fixed.block + n, ' ', width - n);
      v->u.fixed.block[width] = 0;
      return true;
    }
    case kStackTagArray:
    case kStackTagRecord: {
      AggregatePayload items = GetAggregate(v);
      for (int i = 0; i < a->memberCount && i < items.count; ++i)
        if (!Apply(&items.items[i], &a->members[i])) return false;
      return true;
    }
    default:
      return true;
  }
}

// The assembly's path for the runtime, which opens it by the operating system's name of it.
std::string AssemblyPath(const std::string &program, const std::string &assembly) {
  std::string path = assembly;
  if (assembly.empty() || assembly.front() != '/') {
    const std::size_t slash = program.rfind('/');
    path = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + assembly;
  }
  std::vector<char> os(path.size() * 3 + 1, '\0');
  return PathToOs(path.c_str(), os.data(), static_cast<int>(os.size())) ? std::string(os.data()) : path;
}

int CallManagedMethod(const char *programPath, const char *assembly, const char *managedName,
                      std::uint8_t resultTag, Value *arguments, int count, Value *result) {
  std::string failure;
  if (!ClrRuntimeReady(&failure)) {
    PostError(4, kMsgManagedCallFailed, "Mono", failure.c_str());
    return 0;
  }
  const std::string name = managedName;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    PostError(4, kMsgManagedCallFailed + 3, managedName, managedName);
    return 0;
  }
  const std::string className = name.substr(0, dot);
  const std::string method = name.substr(dot + 1);
  std::vector<Converted> converted(static_cast<std::size_t>(count));
  std::vector<CvClrArg> args(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    Value *v = &arguments[k];
    bool byRef = false;
    if (v->tag == kStackTagReference) {
      ValueReference ref{};
      ReadReferenceValue(v, &ref);
      v = FollowVariableReference(ref.array, ref.index, nullptr, nullptr);
      byRef = true;
      if (!v) {
        PostError(4, kMsgBadProgramCode, nullptr, nullptr);
        return 0;
      }
    }
    if (!Convert(v, byRef, &converted[static_cast<std::size_t>(k)])) {
      const std::string which = "argument " + std::to_string(k + 1);
      PostError(4, kMsgManagedCallFailed + 4, method.c_str(), which.c_str());
      return 0;
    }
    args[static_cast<std::size_t>(k)] = converted[static_cast<std::size_t>(k)].arg;
  }
  CvClrArg returned{};
  returned.kind = resultTag ? KindOf(resultTag) : kCvClrNone;
  std::string emptyText;
  if (returned.kind == kCvClrString) returned.text = emptyText.data();
  CvClrError error{};
  const int ok = ClrCallMethod(programPath, AssemblyPath(programPath, assembly).c_str(),
                               SystemToUtf8(className.c_str()).c_str(), SystemToUtf8(method.c_str()).c_str(),
                               args.data(), count, &returned, &error);
  int done = 1;
  if (!ok) {
    // The runtime's texts (an exception's message, say) are UTF-8.
    PostError(4, static_cast<unsigned>(error.failed ? error.messageId : kMsgManagedCallFailed),
              Utf8ToSystem(error.text1).c_str(), Utf8ToSystem(error.text2).c_str());
    done = 0;
  } else {
    for (int k = 0; k < count && done; ++k) {
      Converted &c = converted[static_cast<std::size_t>(k)];
      if (c.arg.byRef) done = Apply(c.target, &args[static_cast<std::size_t>(k)]) ? 1 : 0;
    }
    if (done && resultTag) {
      switch (returned.kind) {
        case kCvClrBoolean: done = MakeValue(result, kTagLogical, returned.integer != 0); break;
        case kCvClrInt16: case kCvClrInt32: done = SetValueFromLong(returned.integer, resultTag, result); break;
        case kCvClrDouble: done = SetValueFromDouble(returned.number, resultTag, result); break;
        case kCvClrString:
          done = MakeValue(result, kTagChar, Utf8ToSystem(returned.text ? returned.text : "").c_str());
          break;
        default: break;
      }
    }
  }
  FreeReturned(&returned);
  for (CvClrArg &a : args) FreeReturned(&a);
  return done;
}

void AddInEnded(const char *programPath) {
  ClrUnloadAddIn(programPath);
}

}  // namespace

void InstallClrAddIns() {
  SetManagedMethodCaller(&CallManagedMethod);
  SetManagedAddInEnded(&AddInEnded);
}

}  // namespace cv
