// Halting a running program with Stop, looking at its variables with ? while it is
// halted, and continuing it with Continue. A halted program keeps its call frames and
// its place in the code after the run that met Stop has returned; Continue runs it on
// from there. Only one program is halted at a time, and never one whose run is nested
// inside another call (a function in an expression, a suspended run), because those
// frames belong to a caller that is still waiting.
#include <string>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "language/programs/program_internal.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"
#include "language/statements/statements_internal.h"

namespace cv {

int GetProgramSourceName(ProgramContext *p, int fileNumber, char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!p || fileNumber < 0) return 0;
  std::uint32_t at = GetU32(p->nameBlock + 12);
  if (at == 0) return 0;
  CallFrame *f = CurrentFrame(p);
  std::uint16_t module = f ? GetU16(f->header + 34) : 0;
  int skip = fileNumber + 1;  // the strings before the wanted one
  if (p->version >= 300) {
    // One header per module {next, count}; the module of the procedure picks one.
    std::uint8_t header[8];
    for (std::uint16_t m = 0;; ++m) {
      if (!ReadProgramBytes(p, at, header, sizeof header, "source names")) return 0;
      if (m == module) break;
      const std::uint32_t next = GetU32(header);
      if (next == 0) break;  // fewer modules than the number: the first header's names
      if (next <= at) {
        PostDamaged(p, "source names");
        return 0;
      }
      at = next;
    }
    if (static_cast<std::uint32_t>(fileNumber) >= GetU32(header + 4)) return 0;
    at += 8;
  } else {
    skip = fileNumber;
  }
  std::string name;
  for (int k = 0; k <= skip; ++k)
    if (!ReadShortName(p, &at, &name, "source names")) return 0;
  strcpyn(buffer, name.c_str(), size);
  return 1;
}

namespace {

ProgramContext *AsProgram(void *program) {
  auto *p = static_cast<ProgramContext *>(program);
  return IsProgramLoaded(p) ? p : nullptr;
}

int OtherProgramRunning() {
  ProgramContext *current = CurrentProgram();
  for (ProgramContext *p : LoadedPrograms())
    if (p != current && p->state == 1) return 1;
  return 0;
}

// A program may be halted only in its own outermost run: a nested call (a function in
// an expression, a run that set another one aside) has a caller waiting for it.
int MayHalt() {
  ProgramContext *p = CurrentProgram();
  return p && p->runs == 1 && p->callDepth == 0 && p->suspendedRuns == 0 && !p->ending &&
                 !p->endRequested
             ? 1
             : 0;
}

void HaltProgram(void *program, char *source, int size, long *line) {
  ProgramContext *p = AsProgram(program);
  if (!p) return;
  p->state = 3;
  CallFrame *f = CurrentFrame(p);
  if (f) {
    *line = f->line;
    GetProgramSourceName(p, f->fileNumber, source, size);
  }
  if (!source[0]) {
    // A file without source names: the program's own file name.
    const std::size_t slash = p->path.find_last_of('/');
    strcpyn(source, slash == std::string::npos ? p->path.c_str() : p->path.c_str() + slash + 1,
            size);
  }
}

// Continue: the first halted program runs on from the statement after Stop. Its state
// goes back to running, so that another Stop can halt it again.
int ContinueProgram(void *program) {
  ProgramContext *p = AsProgram(program);
  if (!p || p->state != 3) {
    p = nullptr;
    for (ProgramContext *q : LoadedPrograms())
      if (q->state == 3) {
        p = q;
        break;
      }
  }
  if (!p) return 1;
  p->state = 1;
  if (p->frames.empty()) return 1;
  ProgramContext *previous = CurrentProgram();
  SetCurrentProgram(p);
  ++p->runs;
  p->stopDepth = 0;
  SetPendingSyntaxVersion(p->version);
  RunStatements(nullptr, 0, 0, nullptr);
  --p->runs;
  FinishProgramRun(p, previous, false);
  return GetLastErrorCode() == 0 ? 1 : 0;
}

// The names of count variables at `at`, each with its variable.
int ListNamed(ProgramContext *p, std::uint32_t at, Value *values, std::uint16_t count) {
  for (std::uint16_t i = 0; i < count; ++i) {
    std::string name;
    if (!ReadShortName(p, &at, &name, "variable names")) return 0;
    PrintProgramVariable(name.c_str(), FollowVariableReference(values, i, nullptr, nullptr), 0);
  }
  return 1;
}

// Where the names of the halted procedure's locals begin (0: none).
std::uint32_t LocalNamesOf(ProgramContext *p, CallFrame *f) {
  std::uint32_t at = GetU32(p->nameBlock + 8);
  const std::uint32_t base = GetU32(f->header);
  for (int guard = 0; at != 0 && guard < 65536; ++guard) {
    std::uint8_t header[12];
    if (!ReadProgramBytes(p, at, header, sizeof header, "local names")) return 0;
    if (GetU32(header) == base) return at + 12;
    const std::uint32_t next = GetU32(header + 4);
    if (next != 0 && next <= at) return 0;
    at = next;
  }
  return 0;
}

int ListVariables(void *program, int which, const char *name) {
  ProgramContext *p = AsProgram(program);
  if (!p || !GetU16(p->header + 32)) return 0;
  CallFrame *f = CurrentFrame(p);
  if (which == 0) {
    std::uint32_t at = f ? LocalNamesOf(p, f) : 0;
    if (at) ListNamed(p, at, f->locals, f->localCount);
    ClearErrors();
    return 1;
  }
  if (which == 1) {
    std::uint32_t at = GetU32(p->nameBlock);
    if (at) ListNamed(p, at, p->globals, p->globalCount);
    ClearErrors();
    return 1;
  }
  Value *v = FindProgramVariable(p, name);
  ClearErrors();
  if (!v) return -1;
  PrintProgramVariable(name, v, 0);
  return 1;
}

}  // namespace

// One line per value; an array's elements as (i) and a record's fields one level deeper.
// The file stores no names of record fields, so fields are shown by their number.
void PrintProgramVariable(const char *name, const Value *value, int depth) {
  if (!value) return;
  if (value->tag != kStackTagArray && value->tag != kStackTagRecord) {
    PrintVariableValue(name, value, depth);
    return;
  }
  AggregatePayload a = GetAggregate(value);
  const bool record = value->tag == kStackTagRecord;
  if (record) {
    std::string line(static_cast<std::size_t>(depth) * 3, ' ');
    line += name;
    line += '.';
    WriteStatementWindowLine(line.c_str());
  } else {
    PrintVariableValue(name, value, depth);
  }
  if (depth >= 16) return;  // nested deeper than any program declares
  for (std::uint16_t i = 0; i < a.count; ++i) {
    std::string item = record ? std::to_string(i + 1) : "(" + std::to_string(i + 1) + ")";
    PrintProgramVariable(item.c_str(), FollowVariableReference(a.items, i, nullptr, nullptr),
                         depth + 1);
  }
}

void InstallProgramHaltHooks() {
  ProgramControlHooks control = GetProgramControlHooks();
  control.otherProgramRunning = OtherProgramRunning;
  control.mayHalt = MayHalt;
  control.haltProgram = HaltProgram;
  control.continueProgram = ContinueProgram;
  control.listVariables = ListVariables;
  SetProgramControlHooks(control);
}

}  // namespace cv
