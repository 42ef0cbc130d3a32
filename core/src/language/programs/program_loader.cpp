// The loader of compiled programs: reads the header, the globals, the library table and
// the procedure names of a .LXX file into a ProgramContext and links it into the list of
// loaded programs. The code itself stays in the file (the runtime reads it through its
// code window). Every offset and count read from the file is checked against the file's
// length before it is used: a damaged file is refused with message 43000.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "language/programs/program_load_watch.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "language/expressions/expression.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

constexpr unsigned kResHandlerNames = 6700;
constexpr unsigned kResLateHandlerNames = 6716;
constexpr std::uint16_t kNoArray = 65535;
constexpr int kMaxRecordNesting = 16;

std::vector<ProgramContext *> g_loaded;
ProgramContext *g_current = nullptr;

int g_recordNesting = 0;
// Values made by one variable table, nested arrays and records included: a table whose
// arrays would need more than this is taken for damage, not allocated.
constexpr std::uint32_t kMaxTableValues = 1u << 20;
std::uint32_t g_tableValues = 0;
// The text those values hold is bounded too: a fixed-width string is at most as wide as
// Dim allows, and one table's strings together at most this many bytes, checked before
// an array of them is made (an 8-byte descriptor can ask for 65535 strings of 65535).
constexpr std::uint16_t kMaxFixedWidth = 32767;
constexpr std::uint64_t kMaxTableBytes = 64ull << 20;
std::uint64_t g_tableBytes = 0;
int g_tableDepth = 0;
// Set while the locals of a procedure are read: its parameters may be references.
bool g_referencesAllowed = false;

void ResetTableCounts() {
  g_tableValues = 0;
  g_tableBytes = 0;
}

int CountValues(ProgramContext *p, std::uint32_t n) {
  if (n > kMaxTableValues - g_tableValues) {
    PostDamaged(p, "variable sizes");
    return 0;
  }
  g_tableValues += n;
  return 1;
}

// Whether n more bytes of text stay inside the table's bound; counted when `add` is set.
int CountBytes(ProgramContext *p, std::uint64_t n, bool add) {
  if (n > kMaxTableBytes - g_tableBytes) {
    PostDamaged(p, "variable sizes");
    return 0;
  }
  if (add) g_tableBytes += n;
  return 1;
}

// The n-th (1-based) record type: its field count and the offset of its descriptors.
int FindRecordType(ProgramContext *p, std::uint16_t number, std::uint16_t *fields,
                   std::uint32_t *descriptors) {
  std::uint32_t at = GetU32(p->header + 12);
  for (std::uint16_t k = 1;; ++k) {
    std::uint8_t count[2];
    if (!ReadProgramBytes(p, at, count, 2, "record types")) return 0;
    std::uint16_t n = GetU16(count);
    if (k == number) {
      *fields = n;
      *descriptors = at + 2;
      return 1;
    }
    at += 2 + 8u * n;
    if (k == 65535 || at >= p->fileLength) break;
  }
  PostDamaged(p, "record types");
  return 0;
}

int MakeRecordValue(ProgramContext *p, Value *v, std::uint16_t number) {
  std::uint16_t fields = 0;
  std::uint32_t at = 0;
  if (!FindRecordType(p, number, &fields, &at)) return 0;
  // A record type that holds itself, directly or not, would nest for ever.
  if (g_recordNesting >= kMaxRecordNesting) {
    PostDamaged(p, "record types");
    return 0;
  }
  ++g_recordNesting;
  Value *items = nullptr;
  int ok = ReadVariableTable(p, at, fields, &items);
  --g_recordNesting;
  if (!ok) return 0;
  v->tag = kStackTagRecord;
  v->u = ValuePayload{};
  AggregatePayload a{items, fields};
  std::memcpy(v->u.raw, &a, sizeof a);
  return 1;
}

int MakeVariable(ProgramContext *p, Value *v, const std::uint8_t *d) {
  const std::uint8_t type = d[0];
  const std::uint8_t byRef = d[1];
  const std::uint16_t arraySize = GetU16(d + 2);
  const std::uint16_t recordType = GetU16(d + 4);
  const std::uint16_t width = GetU16(d + 6);
  *v = Value{};
  // The type is checked first: a descriptor read from bytes that are no descriptor must
  // not pass for a parameter because its second byte happens to be set.
  if (type == 0 || (type > kTagLast && type != kStackTagRecord) || type == kStackTagArray) {
    PostDamaged(p, "variable type");
    return 0;
  }
  if (byRef) {
    // Only a procedure's own parameters are passed by reference; a global, a shared
    // variable, a record field or an array element never is.
    if (byRef != 1 || !g_referencesAllowed || g_tableDepth != 1) {
      PostDamaged(p, "variable type");
      return 0;
    }
    v->tag = kStackTagReference;  // filled when the procedure is called
    return 1;
  }
  const bool fixed = type == kTagFixedChar;
  const std::uint64_t textBytes = fixed ? std::max<std::uint16_t>(width, 1) + 1u : 0;
  if (fixed && width > kMaxFixedWidth) {
    PostDamaged(p, "variable sizes");
    return 0;
  }
  if (arraySize != kNoArray) {
    if (!CountValues(p, arraySize)) return 0;
    // The elements count their text as they are made; the whole must fit before then.
    if (fixed && !CountBytes(p, textBytes * arraySize, false)) return 0;
    if (!MakeAggregate(v, kStackTagArray, arraySize)) return 0;
    AggregatePayload a = GetAggregate(v);
    a.elementType = type;
    a.recordType = recordType;
    a.width = width;
    SetAggregate(v, a);
    std::uint8_t element[8];
    std::memcpy(element, d, 8);
    PutU16(element + 2, kNoArray);
    for (std::uint16_t i = 0; i < arraySize; ++i) {
      if (!MakeVariable(p, &a.items[i], element)) {
        FreeVariableArray(a.items, i);
        *v = Value{};
        return 0;
      }
    }
    return 1;
  }
  if (type == kStackTagRecord) return MakeRecordValue(p, v, recordType);
  if (fixed && !CountBytes(p, textBytes, true)) return 0;
  return MakeEmptyVariable(v, type, width);
}

}  // namespace

std::uint32_t LastTableValues() { return g_tableValues; }

std::vector<ProgramContext *> &LoadedPrograms() { return g_loaded; }
ProgramContext *CurrentProgram() { return g_current; }
void SetCurrentProgram(ProgramContext *p) { g_current = p; }
int LoadedProgramCount() { return static_cast<int>(g_loaded.size()); }

int IsProgramLoaded(const ProgramContext *context) {
  if (!context) return 0;
  for (ProgramContext *p : g_loaded)
    if (p == context) return 1;
  return 0;
}

int IsProgramRunnable(const ProgramContext *context) {
  return IsProgramLoaded(context) && !context->ending && !context->endRequested ? 1 : 0;
}

const char *ProgramPath(const ProgramContext *context) {
  return context ? context->path.c_str() : "";
}

void PostDamaged(const ProgramContext *p, const char *what) {
  PostError(4, kMsgProgramFileDamaged, p ? p->path.c_str() : "", what);
}

int ReadProgramBytes(ProgramContext *p, std::uint32_t offset, void *out, std::uint32_t n,
                     const char *what) {
  if (p->fd < 0 || offset > p->fileLength || n > p->fileLength - offset) {
    PostDamaged(p, what);
    return 0;
  }
  auto *bytes = static_cast<std::uint8_t *>(out);
  std::uint32_t done = 0;
  while (done < n) {
    ssize_t got = pread(p->fd, bytes + done, n - done, static_cast<off_t>(offset + done));
    if (got <= 0) {
      PostDamaged(p, what);
      return 0;
    }
    done += static_cast<std::uint32_t>(got);
  }
  return 1;
}

int MakeAggregate(Value *v, unsigned tag, std::uint16_t count) {
  Value *items = nullptr;
  if (count > 0 && !falloc2(static_cast<std::uint32_t>(sizeof(Value)) * count, &items, nullptr))
    return 0;
  *v = Value{};
  v->tag = tag;
  AggregatePayload a{items, count};
  std::memcpy(v->u.raw, &a, sizeof a);
  return 1;
}

AggregatePayload GetAggregate(const Value *v) {
  AggregatePayload a{nullptr, 0};
  if (v && (v->tag == kStackTagArray || v->tag == kStackTagRecord))
    std::memcpy(&a, v->u.raw, sizeof a);
  return a;
}

void SetAggregate(Value *v, const AggregatePayload &a) { std::memcpy(v->u.raw, &a, sizeof a); }

namespace {

std::vector<const Value *> g_heldSlots;

// Whether a held slot lies among the elements or inside a nested array or record of them.
bool HoldsHeldSlot(const Value *items, std::uint16_t count) {
  for (const Value *held : g_heldSlots)
    if (VariableLiesWithin(items, count, held)) return true;
  return false;
}

ListenerList<const Value *, int> g_variablesGone;

}  // namespace

int VariableLiesWithin(const Value *items, int count, const Value *slot) {
  if (!items || !slot || count <= 0) return 0;
  if (slot >= items && slot < items + count) return 1;
  for (int i = 0; i < count; ++i) {
    const Value *v = &items[i];
    if (v->tag != kStackTagArray && v->tag != kStackTagRecord) continue;
    AggregatePayload inner = GetAggregate(v);
    if (VariableLiesWithin(inner.items, inner.count, slot)) return 1;
  }
  return 0;
}

ListenerList<const Value *, int> &VariablesGoneListeners() { return g_variablesGone; }

void ReportVariablesGone(const Value *items, int count) {
  if (items && count > 0) g_variablesGone.Notify(items, count);
}

void HoldVariableSlot(const Value *slot) {
  if (slot) g_heldSlots.push_back(slot);
}

void ReleaseVariableSlot(const Value *slot) {
  auto at = std::find(g_heldSlots.begin(), g_heldSlots.end(), slot);
  if (at != g_heldSlots.end()) g_heldSlots.erase(at);
}

namespace {

// The blocks of the arrays and records inside elements from..count of an element block,
// at every depth.
void CollectInnerBlocks(const Value *items, std::uint16_t from, std::uint16_t count,
                        std::vector<const Value *> *out) {
  for (std::uint16_t i = from; i < count; ++i) {
    const Value *v = &items[i];
    if (v->tag != kStackTagArray && v->tag != kStackTagRecord) continue;
    AggregatePayload inner = GetAggregate(v);
    if (!inner.items) continue;
    out->push_back(inner.items);
    CollectInnerBlocks(inner.items, 0, inner.count, out);
  }
}

// Calls f with every reference the program holds: the parameters passed by reference of
// its frames (those of suspended runs too) and of the call being made.
template <typename F>
void ForEachProgramReference(ProgramContext *p, F f) {
  if (!p) return;
  auto inFrames = [&](std::vector<CallFrame *> &frames) {
    for (CallFrame *frame : frames)
      for (std::uint16_t i = 0; frame && frame->locals && i < frame->localCount; ++i)
        if (frame->locals[i].tag == kStackTagReference) f(&frame->locals[i]);
  };
  inFrames(p->frames);
  for (std::vector<CallFrame *> *aside : p->framesAside) inFrames(*aside);
  for (Value &v : p->pending)
    if (v.tag == kStackTagReference) f(&v);
}

}  // namespace

int ResizeProgramArray(ProgramContext *p, Value *array, std::uint16_t count) {
  if (!array || array->tag != kStackTagArray) return 0;
  AggregatePayload a = GetAggregate(array);
  if (count == a.count) return 1;
  if (!g_heldSlots.empty() && HoldsHeldSlot(a.items, a.count)) {
    PostError(4, kMsgArrayHeldByDialog, nullptr, nullptr);
    return 0;
  }
  // A parameter passed by reference may name an element of the array (or a part of one):
  // an element that stays is found at its new place; one that would be cut off keeps the
  // array as it is, as the procedure still works on it.
  std::vector<const Value *> cut;
  CollectInnerBlocks(a.items, std::min(count, a.count), a.count, &cut);
  bool passed = false;
  ForEachProgramReference(p, [&](Value *r) {
    ValueReference ref{};
    if (!ReadReferenceValue(r, &ref)) return;
    if ((a.items && ref.array == a.items && ref.index >= count) ||
        std::find(cut.begin(), cut.end(), ref.array) != cut.end())
      passed = true;
  });
  if (passed) {
    PostError(4, kMsgArrayElementPassed, nullptr, nullptr);
    return 0;
  }
  Value *items = nullptr;
  if (count > 0 && !falloc2(static_cast<std::uint32_t>(sizeof(Value)) * count, &items, nullptr))
    return 0;
  std::uint8_t element[8] = {};
  element[0] = a.elementType;
  PutU16(element + 2, kNoArray);
  PutU16(element + 4, a.recordType);
  PutU16(element + 6, a.width);
  const std::uint16_t kept = std::min(count, a.count);
  for (std::uint16_t i = kept; i < count; ++i) {
    ResetTableCounts();
    if (!MakeVariable(p, &items[i], element)) {
      // Nothing has changed yet: the new elements go, the array stays as it was.
      for (std::uint16_t j = kept; j < i; ++j) {
        Value *v = &items[j];
        if (v->tag == kStackTagArray || v->tag == kStackTagRecord) {
          AggregatePayload inner = GetAggregate(v);
          FreeVariableArray(inner.items, inner.count);
        } else {
          FreeValue(v);
        }
      }
      ffree2(&items);
      return 0;
    }
  }
  // Every element moves or goes: whoever kept the address of one lets it go first, and the
  // parameters that name one follow it.
  ReportVariablesGone(a.items, a.count);
  if (a.items) {
    ForEachProgramReference(p, [&](Value *r) {
      ValueReference ref{};
      if (ReadReferenceValue(r, &ref) && ref.array == a.items) MakeReferenceValue(r, items, ref.index);
    });
  }
  for (std::uint16_t i = 0; i < kept; ++i) items[i] = a.items[i];
  // The elements cut off, then the old block itself.
  for (std::uint16_t i = kept; i < a.count; ++i) {
    Value *v = &a.items[i];
    if (v->tag == kStackTagArray || v->tag == kStackTagRecord) {
      AggregatePayload inner = GetAggregate(v);
      FreeVariableArray(inner.items, inner.count);
    } else if (v->tag != kStackTagReference) {
      FreeValue(v);
    }
  }
  if (a.items) ffree2(&a.items);
  a.items = items;
  a.count = count;
  SetAggregate(array, a);
  return 1;
}

int GetArrayVariableInfo(const Value *array, std::uint8_t *elementType, std::uint16_t *count) {
  if (!array || array->tag != kStackTagArray) return 0;
  AggregatePayload a = GetAggregate(array);
  if (elementType) *elementType = a.elementType;
  if (count) *count = a.count;
  return 1;
}

Value *ArrayVariableItems(const Value *array) {
  if (!array || array->tag != kStackTagArray) return nullptr;
  return GetAggregate(array).items;
}

int RedimArrayVariable(Value *array, std::uint16_t count) {
  ProgramContext *p = CurrentProgram();
  return p ? ResizeProgramArray(p, array, count) : 0;
}

void FreeVariableArray(Value *array, int count) {
  if (!array) return;
  for (int i = 0; i < count; ++i) {
    Value *v = &array[i];
    if (v->tag == kStackTagArray || v->tag == kStackTagRecord) {
      AggregatePayload a = GetAggregate(v);
      FreeVariableArray(a.items, a.count);
      *v = Value{};
    } else if (v->tag == kStackTagReference) {
      *v = Value{};
    } else {
      FreeValue(v);
    }
  }
  ffree2(&array);
}

int MakeEmptyVariable(Value *v, unsigned tag, std::uint16_t width) {
  *v = Value{};
  if (tag == kTagAlias) {
    // An Alias variable stays one: its text names a column, and an expression that uses
    // the variable reads that column of the current row.
    char *block = nullptr;
    if (!falloc2(5, &block, nullptr) || !block) return 0;
    v->tag = kTagAlias;
    v->u.block = block;
    return 1;
  }
  if (tag == kTagChar || tag == kTagBorrowedString || tag == kTagBorrowedAlias) {
    return MakeValue(v, kTagChar, "");
  }
  if (tag == kTagFixedChar) {
    if (width == 0) width = 1;
    std::string blanks(width, ' ');
    if (!MakeValue(v, kTagFixedChar, blanks.c_str())) return 0;
    v->u.fixed.width = width;
    return 1;
  }
  v->tag = tag;
  return 1;
}

int ReadVariableTable(ProgramContext *p, std::uint32_t offset, std::uint16_t count,
                      Value **out, bool parameters) {
  *out = nullptr;
  if (count == 0) return 1;
  if (g_tableDepth == 0) {
    ResetTableCounts();
    g_referencesAllowed = parameters;
  }
  if (!CountValues(p, count)) return 0;
  // The whole table must lie in the file before anything is allocated for it.
  std::vector<std::uint8_t> descriptors(8u * count);
  if (!ReadProgramBytes(p, offset, descriptors.data(), 8u * count, "variable table")) return 0;
  Value *values = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(sizeof(Value)) * count, &values, nullptr)) return 0;
  ++g_tableDepth;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!MakeVariable(p, &values[i], descriptors.data() + 8u * i)) {
      --g_tableDepth;
      FreeVariableArray(values, i);
      return 0;
    }
  }
  --g_tableDepth;
  *out = values;
  return 1;
}

int FindHandlerSlot(const char *name, std::uint16_t *slot) {
  if (!name) return 0;
  for (int k = 0; k < kHandlerSlots; ++k) {
    unsigned id = k < 10 ? kResHandlerNames + k : kResLateHandlerNames + (k - 10);
    std::string text = LoadResString(id);
    if (!text.empty() && StringsEqualNoCase(text.c_str(), name)) {
      if (slot) *slot = static_cast<std::uint16_t>(k);
      return 1;
    }
  }
  return 0;
}

// A length-prefixed name at *at; advances past it.
int ReadShortName(ProgramContext *p, std::uint32_t *at, std::string *out, const char *what) {
  std::uint8_t n = 0;
  if (!ReadProgramBytes(p, *at, &n, 1, what)) return 0;
  char text[256];
  if (!ReadProgramBytes(p, *at + 1, text, n, what)) return 0;
  out->assign(text, n);
  *at += 1u + n;
  return 1;
}

namespace {

// Walks the procedure-name table; visit answers 0 to stop early.
template <typename Visit>
int WalkProcedureNames(ProgramContext *p, Visit visit) {
  std::uint32_t at = GetU32(p->header + 8);
  const std::uint16_t count = GetU16(p->header + 26);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint8_t head[5];
    if (!ReadProgramBytes(p, at, head, 5, "procedure names")) return -1;
    char name[256];
    if (!ReadProgramBytes(p, at + 5, name, head[4], "procedure names")) return -1;
    name[head[4]] = 0;
    at += 5u + head[4];
    if (!visit(name, GetU32(head))) return 1;
  }
  return 0;
}


int ReadLibraries(ProgramContext *p) {
  const std::uint16_t count = GetU16(p->header + 30);
  std::uint32_t at = GetU32(p->header + 20);
  for (std::uint16_t i = 0; i < count; ++i) {
    OutsideLibrary library;
    std::uint8_t word[2];
    if (!ReadProgramBytes(p, at, word, 2, "library table")) return 0;
    const std::uint16_t functions = GetU16(word);
    at += 2;
    if (!ReadShortName(p, &at, &library.name, "library table")) return 0;
    if (p->version >= 950) {
      if (!ReadProgramBytes(p, at, word, 2, "library table")) return 0;
      library.aliasCount = GetU16(word);
      at += 2;
    }
    // Each function takes at least one byte of the file: a count past its end is damage.
    if (functions > p->fileLength - std::min(at, p->fileLength)) {
      PostDamaged(p, "library table");
      return 0;
    }
    for (std::uint16_t k = 0; k < functions; ++k) {
      OutsideFunction f;
      if (!ReadShortName(p, &at, &f.name, "library table")) return 0;
      if (library.aliasCount && !ReadShortName(p, &at, &f.alias, "library table")) return 0;
      library.functions.push_back(std::move(f));
    }
    p->libraries.push_back(std::move(library));
  }
  return 1;
}

// The version from the "!Version n" header line of the file.
std::int16_t ReadHeaderVersion(int fd) {
  char text[257] = "";
  ssize_t got = pread(fd, text, 256, 0);
  if (got <= 0) return 0;
  text[got] = 0;
  const char *line2 = std::strchr(text, '\n');
  if (!line2) return 0;
  const char *blank = std::strchr(line2 + 1, ' ');
  if (!blank) return 0;
  long v = std::strtol(blank + 1, nullptr, 10);
  return static_cast<std::int16_t>(v > 0 && v < 10000 ? v : 0);
}

void FreeContext(ProgramContext *p) {
  if (p->globals) FreeVariableArray(p->globals, p->globalCount);
  p->globals = nullptr;
  for (SharedTable &t : p->sharedTables) FreeVariableArray(t.values, t.count);
  p->sharedTables.clear();
  for (Value &v : p->pending)
    if (v.tag != kStackTagReference) FreeValue(&v);
  p->pending.clear();
  FreeValue(&p->functionResult);
  FreeOutsideLibraries(p);
  if (p->fd >= 0) close(p->fd);
  p->fd = -1;
  delete p;
}

ListenerList<void *> g_programGone;
ListenerList<void *> g_programLoaded;

}  // namespace

ListenerList<void *> &ProgramGoneListeners() { return g_programGone; }
ListenerList<void *> &ProgramLoadedListeners() { return g_programLoaded; }

void DestroyProgramContext(ProgramContext *p) {
  // Those told see the program's commands still registered, to take its items away.
  g_programGone.Notify(p);
  RemoveProgramCustomCommands(p);
  for (std::size_t i = 0; i < g_loaded.size(); ++i) {
    if (g_loaded[i] == p) {
      g_loaded.erase(g_loaded.begin() + static_cast<long>(i));
      break;
    }
  }
  if (g_current == p) g_current = nullptr;
  FreeContext(p);
}

int FindProgramProcedure(ProgramContext *context, const char *name, std::uint32_t *offset) {
  if (!context || !name) return 0;
  int found = 0;
  WalkProcedureNames(context, [&](const char *entry, std::uint32_t at) {
    if (!StringsEqualNoCase(entry, name)) return 1;
    if (offset) *offset = at;
    found = 1;
    return 0;
  });
  return found;
}

int ProcedureTakesParameters(ProgramContext *context, std::uint32_t offset) {
  if (!context) return -1;
  std::uint8_t header[kProcedureHeaderSize];
  if (!ReadProgramBytes(context, offset, header, kProcedureHeaderSize, "procedure")) return -1;
  const std::uint32_t base = GetU32(header);
  const std::uint32_t localsAt = GetU32(header + 12);
  if (GetU16(header + 20) == 0) return 0;
  if (localsAt > 0xFFFFFFFFu - base) {
    PostDamaged(context, "procedure");
    return -1;
  }
  // A procedure's parameters are its first locals; one passed by reference is marked so in
  // its descriptor.
  std::uint8_t first[8];
  if (!ReadProgramBytes(context, base + localsAt, first, sizeof first, "variable table")) return -1;
  return first[1] ? 1 : 0;
}

ProgramContext *FindProgramByPath(const char *path) {
  if (!path) return nullptr;
  for (ProgramContext *p : g_loaded)
    if (StringsEqualNoCase(p->path.c_str(), path)) return p;
  return nullptr;
}

ProgramContext *LoadedProgramAt(int index) {
  if (index < 0 || index >= static_cast<int>(g_loaded.size())) return nullptr;
  return g_loaded[static_cast<std::size_t>(index)];
}

int ProgramGlobalCount(const ProgramContext *p) { return p && p->globals ? p->globalCount : 0; }

bool ProgramGlobalName(ProgramContext *p, int index, std::string *name) {
  if (!p || !name || index < 0 || index >= ProgramGlobalCount(p)) return false;
  std::uint32_t at = GetU32(p->nameBlock);
  if (!GetU16(p->header + 32) || at == 0) return false;
  for (int i = 0; i <= index; ++i)
    if (!ReadShortName(p, &at, name, "variable names")) return false;
  return true;
}

Value *ProgramGlobalAt(ProgramContext *p, int index) {
  if (!p || index < 0 || index >= ProgramGlobalCount(p)) return nullptr;
  return FollowVariableReference(p->globals, static_cast<std::uint16_t>(index), nullptr, nullptr);
}

Value *FindProgramGlobal(ProgramContext *p, const char *name) {
  if (!p || !name || !p->globals) return nullptr;
  std::uint32_t at = GetU32(p->nameBlock);
  if (!GetU16(p->header + 32) || at == 0) return nullptr;
  for (std::uint16_t i = 0; i < p->globalCount; ++i) {
    std::string entry;
    if (!ReadShortName(p, &at, &entry, "variable names")) return nullptr;
    if (StringsEqualNoCase(entry.c_str(), name))
      return FollowVariableReference(p->globals, i, nullptr, nullptr);
  }
  return nullptr;
}

namespace {

// The index of a name among count length-prefixed names at `at`; -1 when none matches.
int FindNameInList(ProgramContext *p, std::uint32_t at, std::uint16_t count, const std::string &name) {
  for (std::uint16_t i = 0; i < count; ++i) {
    std::string entry;
    if (!ReadShortName(p, &at, &entry, "variable names")) return -1;
    if (StringsEqualNoCase(entry.c_str(), name.c_str())) return i;
  }
  return -1;
}

// A local of the current procedure by name: the local-name chain holds, per procedure
// (by its base offset), the names of its variables in order.
Value *FindLocalByName(ProgramContext *p, const std::string &name) {
  CallFrame *f = CurrentFrame(p);
  std::uint32_t at = GetU32(p->nameBlock + 8);
  if (!f || !f->locals || at == 0) return nullptr;
  const std::uint32_t base = GetU32(f->header);
  // Each header lies past the one before: a chain that turns back is damage.
  for (int guard = 0; at != 0 && guard < 65536; ++guard) {
    std::uint8_t header[12];
    if (!ReadProgramBytes(p, at, header, sizeof header, "local names")) return nullptr;
    if (GetU32(header) == base) {
      int i = FindNameInList(p, at + 12, f->localCount, name);
      if (i < 0) return nullptr;
      return FollowVariableReference(f->locals, static_cast<std::uint16_t>(i), nullptr, nullptr);
    }
    const std::uint32_t next = GetU32(header + 4);
    if (next != 0 && next <= at) {
      PostDamaged(p, "local names");
      return nullptr;
    }
    at = next;
  }
  return nullptr;
}

}  // namespace

Value *FindProgramVariable(ProgramContext *p, const char *text) {
  if (!p || !text || !GetU16(p->header + 32)) return nullptr;
  const char *c = text;
  while (*c == ' ') ++c;
  std::string name;
  while (*c && (std::isalnum(static_cast<unsigned char>(*c)) || *c == '_' || *c == '$' ||
                static_cast<unsigned char>(*c) >= 0x80))
    name.push_back(*c++);
  if (name.empty()) return nullptr;
  Value *v = FindLocalByName(p, name);
  if (!v) v = FindProgramGlobal(p, name.c_str());
  // "(n)" selects an element of an array; anything else ends the path there.
  while (v && *c == '(' && v->tag == kStackTagArray) {
    char *end = nullptr;
    long n = std::strtol(c + 1, &end, 10);
    if (!end || *end != ')') break;
    AggregatePayload a = GetAggregate(v);
    if (n < 1 || n > a.count) return nullptr;
    v = FollowVariableReference(a.items, static_cast<std::uint16_t>(n - 1), nullptr, nullptr);
    c = end + 1;
  }
  return v;
}

int LoadProgram(const char *path, long binaryStart, std::int16_t version,
                std::uint16_t startWord, ProgramContext **context, std::uint32_t *mainOffset) {
  *context = nullptr;
  *mainOffset = 0;
  auto *p = new ProgramContext;
  p->path = path ? path : "";
  p->version = version;
  p->startWord = startWord;
  std::string osPath = SystemToUtf8(p->path.c_str());
  p->fd = open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (p->fd < 0 || fstat(p->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    PostError(4, kMsgProgramFileDamaged, p->path.c_str(), "open");
    FreeContext(p);
    return 0;
  }
  // Offsets in the file are 32-bit: a larger file cannot be a program.
  if (st.st_size > 0x7FFFFFFF || binaryStart < 0 || binaryStart > st.st_size) {
    PostDamaged(p, "size");
    FreeContext(p);
    return 0;
  }
  p->fileLength = static_cast<std::uint32_t>(st.st_size);
  if (p->version <= 0) p->version = ReadHeaderVersion(p->fd);
  p->binaryStart = static_cast<std::uint32_t>(binaryStart);
  if (!ReadProgramBytes(p, p->binaryStart, p->header, kProgramHeaderSize, "header") ||
      !ReadProgramBytes(p, GetU32(p->header + 16), p->nameBlock, kNameBlockSize,
                        "name block")) {
    FreeContext(p);
    return 0;
  }
  g_loaded.push_back(p);
  p->globalCount = GetU16(p->header + 24);
  if (p->globalCount &&
      !ReadVariableTable(p, GetU32(p->header + 4), p->globalCount, &p->globals)) {
    p->globalCount = 0;
    DestroyProgramContext(p);
    return 0;
  }
  if (p->version < 400) {
    p->formats.dateFormat = 1;
    p->formats.numberFormat = 1;
  }
  // Programs made before the date window existed run without one; later ones start
  // with the session's.
  p->formats.dateWindow = p->version < 550 ? kDateWindowOff : GetDateWindow();
  // The program starts in the session's default system, Longitude/Latitude.
  {
    CoordSys longLat;
    SetDefaultLongLat(&longLat);
    int index = 0;
    if (FindOrAddCoordSys(&longLat, &index)) p->coordSys = static_cast<std::uint8_t>(index);
  }
  if (!ReadLibraries(p)) {
    DestroyProgramContext(p);
    return 0;
  }
  std::vector<std::uint32_t> procedures;
  int walked = WalkProcedureNames(p, [&](const char *name, std::uint32_t at) {
    std::uint16_t slot = 0;
    if (FindHandlerSlot(name, &slot)) {
      p->handlerOffsets[slot] = at;
      p->handlerEnabled[slot] = 1;
    }
    procedures.push_back(at);
    return 1;
  });
  if (walked < 0) {
    DestroyProgramContext(p);
    return 0;
  }
  // A program runs its main procedure or stays for its handlers: a file that names
  // neither (no procedures at all, or names that lost their letters) has nothing a
  // compiler would have written, and running it would do nothing and say nothing.
  std::vector<std::uint32_t> entries;
  for (std::uint32_t at : p->handlerOffsets)
    if (at) entries.push_back(at);
  if (entries.empty()) {
    PostDamaged(p, "procedure names");
    DestroyProgramContext(p);
    return 0;
  }
  // The whole code is checked before any of it runs: damage found as it runs would end
  // the program only after the statements before it had done their work.
  if (!CheckProgramCode(p, procedures, entries)) {
    DestroyProgramContext(p);
    return 0;
  }
  p->state = 1;
  *context = p;
  *mainOffset = p->handlerOffsets[0];
  g_programLoaded.Notify(p);
  return 1;
}

std::uint32_t ProgramHandlerOffset(const ProgramContext *context, int slot) {
  if (!context || slot < 0 || slot >= kHandlerSlots || !context->handlerEnabled[slot]) return 0;
  return context->handlerOffsets[slot];
}

int SetProgramHandlerEnabled(ProgramContext *context, int slot, int enabled) {
  if (!context || slot < 0 || slot >= kHandlerSlots) return 0;
  context->handlerEnabled[slot] = enabled ? 1 : 0;
  return 1;
}

}  // namespace cv
