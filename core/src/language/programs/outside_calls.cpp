// Calls of the outside library functions a program declares (Declare Sub/Function ...
// Lib), made through libffi. The library is loaded on first use from the path the
// program gives, or by the system's library search for a bare name: never from the
// program's folder first, where any file dropped beside a program would be run.
//
// Arguments follow the C calling convention of this platform: numbers by value in
// their native width, texts as the address of their characters, and by reference the
// address of a buffer holding the variable's data (records field by field, each padded
// to an even size; arrays element by element). Every buffer is followed by guard bytes:
// a callee that writes past what it was given has damaged memory, and the program is
// ended with an error instead of going on.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "language/programs/managed_methods.h"
#include "language/expressions/name_binding.h"
#include "platform/outside_calls/ffi_library.h"
#include "foundation/system_services.h"

namespace cv {

namespace {

constexpr std::size_t kTextBufferSize = 32768;  // what a callee may write into a text
constexpr std::size_t kGuardSize = 16;
constexpr std::uint8_t kGuardByte = 0xA5;

int g_outsideDepth = 0;
ManagedMethodCaller g_managedCaller = nullptr;
ManagedAddInEnded g_managedEnded = nullptr;
bool g_outsideAllowed = true;

struct Marshalled {
  std::vector<std::uint8_t> block;  // data, then the guard bytes
  std::size_t size = 0;             // data bytes
  Value *target = nullptr;          // the variable a by-reference argument names
  bool byReference = false;
  void *pointer = nullptr;          // the argument slot libffi reads
  std::int64_t scalar = 0;
  double number = 0;
  std::string text;
};

// Bytes of one value inside a record or array (padded to an even size).
std::size_t ItemSize(const Value *v) {
  switch (v->tag) {
    case kTagDecimal: case kTagFloat: case kTagLargeInt: return 8;
    case kTagInteger: return 4;
    case kTagSmallInt: return 2;
    case kTagLogical: return 2;
    case kTagFixedChar: return (v->u.fixed.width + 1u) & ~1u;
    case kTagChar: return sizeof(char *);
    case kStackTagArray: case kStackTagRecord: {
      AggregatePayload a = GetAggregate(v);
      std::size_t n = 0;
      for (std::uint16_t i = 0; i < a.count; ++i) n += ItemSize(&a.items[i]);
      return n;
    }
    default: return 0;
  }
}

int Layable(const Value *v) {
  switch (v->tag) {
    case kTagDecimal: case kTagFloat: case kTagLargeInt: case kTagInteger: case kTagSmallInt:
    case kTagLogical: case kTagFixedChar:
      return 1;
    case kStackTagArray: case kStackTagRecord: {
      AggregatePayload a = GetAggregate(v);
      for (std::uint16_t i = 0; i < a.count; ++i)
        if (!Layable(&a.items[i])) return 0;
      return 1;
    }
    default:
      return 0;
  }
}

void LayOut(const Value *v, std::uint8_t *at) {
  switch (v->tag) {
    case kTagDecimal: case kTagFloat: {
      double d = 0;
      ValueToDouble(v, &d);
      std::memcpy(at, &d, 8);
      return;
    }
    case kTagLargeInt: std::memcpy(at, &v->u.largeInt, 8); return;
    case kTagInteger: std::memcpy(at, &v->u.integer, 4); return;
    case kTagSmallInt: std::memcpy(at, &v->u.smallInt, 2); return;
    case kTagLogical: {
      std::int16_t b = v->u.logical ? 1 : 0;
      std::memcpy(at, &b, 2);
      return;
    }
    case kTagFixedChar: {
      std::memset(at, 0, ItemSize(v));
      if (v->u.fixed.block) std::memcpy(at, v->u.fixed.block, v->u.fixed.width);
      return;
    }
    case kStackTagArray: case kStackTagRecord: {
      AggregatePayload a = GetAggregate(v);
      for (std::uint16_t i = 0; i < a.count; ++i) {
        LayOut(&a.items[i], at);
        at += ItemSize(&a.items[i]);
      }
      return;
    }
    default: return;
  }
}

int TakeBack(Value *v, const std::uint8_t *at) {
  switch (v->tag) {
    case kTagDecimal: case kTagFloat: {
      double d = 0;
      std::memcpy(&d, at, 8);
      return SetValueFromDouble(d, v->tag, v);
    }
    case kTagLargeInt: std::memcpy(&v->u.largeInt, at, 8); return 1;
    case kTagInteger: std::memcpy(&v->u.integer, at, 4); return 1;
    case kTagSmallInt: std::memcpy(&v->u.smallInt, at, 2); return 1;
    case kTagLogical: {
      std::int16_t b = 0;
      std::memcpy(&b, at, 2);
      v->u.logical = b ? 1 : 0;
      return 1;
    }
    case kTagFixedChar:
      if (v->u.fixed.block) std::memcpy(v->u.fixed.block, at, v->u.fixed.width);
      return 1;
    case kStackTagArray: case kStackTagRecord: {
      AggregatePayload a = GetAggregate(v);
      for (std::uint16_t i = 0; i < a.count; ++i) {
        if (!TakeBack(&a.items[i], at)) return 0;
        at += ItemSize(&a.items[i]);
      }
      return 1;
    }
    default: return 1;
  }
}

void *OpenLibraryOf(const ProgramContext *p, const std::string &name) {
  std::string path = name;
  for (char &c : path)
    if (c == '\\') c = '/';
  if (path.find('/') != std::string::npos && path[0] != '/') {
    // A relative folder counts from the program's folder.
    std::size_t slash = p->path.find_last_of('/');
    if (slash != std::string::npos) path = p->path.substr(0, slash + 1) + path;
  }
  return LoadLibraryQuiet(path.c_str());
}

int LoadLibraryOf(ProgramContext *p, OutsideLibrary *library) {
  if (library->module) return 1;
  library->module = OpenLibraryOf(p, library->name);
  if (!library->module) {
    PostError(4, kMsgOutsideLibraryFailed, library->name.c_str(), nullptr);
    return 0;
  }
  return 1;
}

ffi_type *ScalarType(unsigned tag) {
  const FfiScalarTypes &types = FfiTypes();
  switch (tag) {
    case kTagDecimal: case kTagFloat: return types.doubleType;
    case kTagInteger: case kTagLogical: return types.sint32;
    case kTagSmallInt: return types.sint16;
    case kTagLargeInt: return types.sint64;
    default: return nullptr;
  }
}

}  // namespace

void SetOutsideCallsAllowed(int allowed) { g_outsideAllowed = allowed != 0; }

int LoadProgramCursor(ProgramContext *p, const char *libraryPath, std::uint16_t cursorId,
                      void **module) {
  if (module) *module = nullptr;
  if (!p || !libraryPath || !*libraryPath) {
    PostError(4, kMsgUnexpectedWord, libraryPath ? libraryPath : "", nullptr);
    return 0;
  }
  // A library the program declared or loaded a cursor from before is the same entry of
  // its library table; another one joins the table only once it could be loaded.
  OutsideLibrary *library = nullptr;
  for (OutsideLibrary &l : p->libraries)
    if (l.name == libraryPath) library = &l;
  void *handle = library ? library->module : nullptr;
  if (!handle) handle = OpenLibraryOf(p, libraryPath);
  if (!handle) {
    // The loader's own reason stays before ours.
    PostError(4, kMsgUnexpectedWord, libraryPath, nullptr);
    return 0;
  }
  if (!library) {
    p->libraries.emplace_back();
    library = &p->libraries.back();
    library->name = libraryPath;
  }
  library->module = handle;
  bool known = false;
  for (const ProgramCursor &c : p->cursors)
    known = known || (c.module == handle && c.id == cursorId);
  if (!known) p->cursors.push_back(ProgramCursor{handle, cursorId});
  if (module) *module = handle;
  return 1;
}

int FindProgramCursor(const ProgramContext *p, std::uint16_t cursorId, void **module) {
  if (!p) return 0;
  for (const ProgramCursor &c : p->cursors) {
    if (c.id != cursorId) continue;
    if (module) *module = c.module;
    return 1;
  }
  return 0;
}

int ProgramCursorCount(const ProgramContext *p) {
  return p ? static_cast<int>(p->cursors.size()) : 0;
}

void SetManagedMethodCaller(ManagedMethodCaller caller) { g_managedCaller = caller; }
void SetManagedAddInEnded(ManagedAddInEnded ended) { g_managedEnded = ended; }

void FreeOutsideLibraries(ProgramContext *p) {
  bool managed = false;
  for (const OutsideLibrary &library : p->libraries) managed = managed || library.aliasCount;
  if (managed && g_managedEnded) g_managedEnded(p->path.c_str());
  p->cursors.clear();
  for (OutsideLibrary &library : p->libraries) {
    if (library.module) FreeLibraryQuiet(library.module);
    library.module = nullptr;
  }
  p->libraries.clear();
}

int CallOutsideFunction(ProgramContext *p, std::uint16_t libraryNumber,
                        std::uint16_t functionNumber, std::uint8_t resultTag, Value *arguments,
                        int count, Value *result) {
  *result = Value{};
  if (!p || libraryNumber >= p->libraries.size() ||
      functionNumber >= p->libraries[libraryNumber].functions.size()) {
    PostError(4, kMsgBadProgramCode, nullptr, nullptr);
    return 0;
  }
  OutsideLibrary &library = p->libraries[libraryNumber];
  OutsideFunction &function = library.functions[functionNumber];
  if (!g_outsideAllowed) {
    PostError(4, kMsgOutsideCallsOff, library.name.c_str(), nullptr);
    return 0;
  }
  if (library.aliasCount) {
    // A library of .NET methods: each function's alias is the method's managed name.
    if (!g_managedCaller) {
      PostError(4, kMsgDotNetNotAvailable, library.name.c_str(), nullptr);
      return 0;
    }
    const std::string &managed = function.alias.empty() ? function.name : function.alias;
    return g_managedCaller(p->path.c_str(), library.name.c_str(), managed.c_str(), resultTag,
                           arguments, count, result);
  }
  if (g_outsideDepth >= kMaxOutsideCallDepth) {
    PostError(4, kMsgOutsideCallsTooDeep, std::to_string(kMaxOutsideCallDepth).c_str(), nullptr);
    return 0;
  }
  if (!LoadLibraryOf(p, &library)) return 0;
  // The calling library itself is opened with the first outside call.
  if (!FfiReady()) {
    PostError(4, kMsgOutsideLibraryFailed, FfiFailure(), nullptr);
    return 0;
  }
  const FfiScalarTypes &ffiTypes = FfiTypes();
  if (!function.address) {
    function.address = GetLibrarySymbol(library.module, function.name.c_str());
    if (!function.address) {
      ClearErrors();
      PostError(4, kMsgOutsideFunctionMissing, function.name.c_str(), nullptr);
      return 0;
    }
  }
  std::vector<std::unique_ptr<Marshalled>> args;
  std::vector<ffi_type *> types;
  std::vector<void *> values;
  for (int k = 0; k < count; ++k) {
    auto m = std::make_unique<Marshalled>();
    Value *v = &arguments[k];
    if (v->tag == kStackTagReference) {
      ValueReference ref{};
      ReadReferenceValue(v, &ref);
      Value *target = FollowVariableReference(ref.array, ref.index, nullptr, nullptr);
      if (!target) {
        PostError(4, kMsgBadProgramCode, nullptr, nullptr);
        return 0;
      }
      m->byReference = true;
      m->target = target;
      if (target->tag == kTagChar) {
        // The callee may write a text of any length up to the buffer's size.
        m->size = kTextBufferSize;
        m->block.assign(m->size + kGuardSize, 0);
        std::memset(m->block.data() + m->size, kGuardByte, kGuardSize);
        char *text = GetValueString(target);
        if (text) strcpyn(reinterpret_cast<char *>(m->block.data()), text,
                          static_cast<int>(m->size));
      } else if (Layable(target)) {
        m->size = ItemSize(target);
        if (target->tag == kTagInteger) m->size = 4;
        if (target->tag == kTagLogical) m->size = 4;
        m->block.assign(m->size + kGuardSize, 0);
        std::memset(m->block.data() + m->size, kGuardByte, kGuardSize);
        if (target->tag == kTagLogical) {
          std::int32_t b = target->u.logical ? 1 : 0;
          std::memcpy(m->block.data(), &b, 4);
        } else {
          LayOut(target, m->block.data());
        }
      } else {
        PostError(4, kMsgOutsideArgumentType, function.name.c_str(), nullptr);
        return 0;
      }
      m->pointer = m->block.data();
      types.push_back(ffiTypes.pointer);
      values.push_back(&m->pointer);
    } else if (IsStringTag(v->tag)) {
      char *text = GetValueString(v);
      m->text = text ? text : "";
      m->pointer = m->text.data();
      types.push_back(ffiTypes.pointer);
      values.push_back(&m->pointer);
    } else if (ffi_type *t = ScalarType(v->tag)) {
      types.push_back(t);
      if (t == ffiTypes.doubleType) {
        ValueToDouble(v, &m->number);
        values.push_back(&m->number);
      } else {
        std::int64_t n = 0;
        if (v->tag == kTagLogical) n = v->u.logical ? 1 : 0;
        else ValueToInt64(v, &n);
        m->scalar = n;
        // libffi reads the argument in its own width from the slot's start (little-endian).
        values.push_back(&m->scalar);
      }
    } else {
      PostError(4, kMsgOutsideArgumentType, function.name.c_str(), nullptr);
      return 0;
    }
    args.push_back(std::move(m));
  }
  ffi_type *returnType = ffiTypes.voidType;
  if (resultTag == kTagChar || IsStringTag(resultTag)) returnType = ffiTypes.pointer;
  else if (resultTag) returnType = ScalarType(resultTag);
  if (!returnType) {
    PostError(4, kMsgOutsideArgumentType, function.name.c_str(), nullptr);
    return 0;
  }
  ffi_cif cif;
  if (Ffi().ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), returnType,
                   types.data()) != FFI_OK) {
    PostError(4, kMsgOutsideArgumentType, function.name.c_str(), nullptr);
    return 0;
  }
  union {
    ffi_arg integer;
    double number;
    void *pointer;
    std::int64_t large;
  } returned{};
  ++g_outsideDepth;
  Ffi().ffi_call(&cif, FFI_FN(function.address), &returned, values.data());
  --g_outsideDepth;
  // A callee that wrote past a buffer has damaged memory: nothing it gave back is used.
  for (auto &m : args) {
    if (!m->byReference) continue;
    for (std::size_t g = 0; g < kGuardSize; ++g) {
      if (m->block[m->size + g] != kGuardByte) {
        PostError(4, kMsgOutsideCallStack, function.name.c_str(), nullptr);
        EndProgram(p, 0);
        return 0;
      }
    }
  }
  for (auto &m : args) {
    if (!m->byReference) continue;
    Value *target = m->target;
    if (target->tag == kTagChar) {
      m->block[m->size - 1] = 0;
      Value text{};
      if (!MakeValue(&text, kTagChar, reinterpret_cast<char *>(m->block.data()))) return 0;
      FreeValue(target);
      *target = text;
    } else if (target->tag == kTagLogical) {
      std::int32_t b = 0;
      std::memcpy(&b, m->block.data(), 4);
      target->u.logical = b ? 1 : 0;
    } else {
      TakeBack(target, m->block.data());
    }
  }
  switch (resultTag) {
    case 0:
      return 1;
    case kTagDecimal: case kTagFloat:
      return SetValueFromDouble(returned.number, resultTag, result);
    case kTagLargeInt:
      return SetValueFromInt64(returned.large, resultTag, result);
    case kTagLogical:
      return MakeValue(result, kTagLogical, static_cast<std::int32_t>(returned.integer) != 0);
    case kTagSmallInt:
      return SetValueFromLong(static_cast<std::int16_t>(returned.integer), resultTag, result);
    case kTagInteger:
      return SetValueFromLong(static_cast<std::int32_t>(returned.integer), resultTag, result);
    default: {
      const char *text = static_cast<const char *>(returned.pointer);
      return MakeValue(result, kTagChar, text ? text : "");
    }
  }
}

}  // namespace cv
