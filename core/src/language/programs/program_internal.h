// What the loader, the runtime, the code-stream reader and the outside calls share: the
// program context, its call frames and the bounded reads of the program file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "language/programs/programs.h"
#include "foundation/value.h"

namespace cv {

// The control codes of a compiled program's code stream: one byte each, above the
// statement tokens. The runtime, the check at load and the walk that skips a code read
// them alike.
inline constexpr std::uint8_t kCodeGoToZero = 226;
inline constexpr std::uint8_t kCodeEndProgram = 227;
inline constexpr std::uint8_t kCodeEndCorvane = 228;
inline constexpr std::uint8_t kCodeOutsideSub = 230;
inline constexpr std::uint8_t kCodeSetResult = 231;
inline constexpr std::uint8_t kCodeResume = 233;
inline constexpr std::uint8_t kCodeOnError = 234;
inline constexpr std::uint8_t kCodeAssignConvert = 235;
inline constexpr std::uint8_t kCodeField = 236;
inline constexpr std::uint8_t kCodeCall = 237;
inline constexpr std::uint8_t kCodeCallNear = 238;
inline constexpr std::uint8_t kCodeJumpTrue = 239;
inline constexpr std::uint8_t kCodeConstant = 241;
inline constexpr std::uint8_t kCodeNearFunction = 244;
inline constexpr std::uint8_t kCodeJump = 246;
inline constexpr std::uint8_t kCodeJumpFalse = 247;
inline constexpr std::uint8_t kCodeReturn = 248;
inline constexpr std::uint8_t kCodeAssign = 249;
inline constexpr std::uint8_t kCodeLine = 250;
inline constexpr std::uint8_t kCodeFileNumber = 251;
inline constexpr std::uint8_t kCodeStatement = 252;
inline constexpr std::uint8_t kCodeCondition = 253;  // an expression follows
inline constexpr std::uint8_t kCodeEndOfStatement = 254;
inline constexpr std::uint8_t kItemEnd = 255;
// A constant of this type is a column reference: its column number follows as an expression.
inline constexpr std::uint8_t kCodeColumnReference = 22;

constexpr int kCodeWindowSize = 2048;
constexpr int kProcedureHeaderSize = 40;
constexpr int kProgramHeaderSize = 64;
constexpr int kNameBlockSize = 20;

// An array or record variable: tag 28 or 29 with this in its payload.
// An array also keeps what its elements are, so that ReDim can make new ones.
struct AggregatePayload {
  Value *items;
  std::uint16_t count;
  std::uint8_t elementType = 0;   // arrays: the element's type byte
  std::uint16_t recordType = 0;   // arrays of records: the record type number
  std::uint16_t width = 0;        // arrays of fixed texts: their width
};
static_assert(sizeof(AggregatePayload) <= sizeof(ValuePayload), "fits a Value");
int MakeAggregate(Value *v, unsigned tag, std::uint16_t count);
AggregatePayload GetAggregate(const Value *v);
void SetAggregate(Value *v, const AggregatePayload &a);
// ReDim: the array gets count elements; those kept keep their values, new ones are
// empty values of the element type (records of the array's record type).
constexpr std::uint16_t kMaxRedimElements = 32767;
int ResizeProgramArray(ProgramContext *p, Value *array, std::uint16_t count);
// Frees the variables of an array, nested arrays and records included, then the array.
void FreeVariableArray(Value *array, int count);
// Tells the VariablesGoneHook that the count variables at items (and all inside them) go.
void ReportVariablesGone(const Value *items, int count);

struct OutsideFunction {
  std::string name;
  std::string alias;
  void *address = nullptr;
};
struct OutsideLibrary {
  std::string name;
  void *module = nullptr;
  std::uint16_t aliasCount = 0;
  std::vector<OutsideFunction> functions;
};

// A cursor a program loaded from one of its libraries (for its ButtonPad tools). There
// is no cursor resource to draw headless: the id and the module that holds it are kept
// and answered to whoever sets a window's cursor from them.
struct ProgramCursor {
  void *module = nullptr;
  std::uint16_t id = 0;
};

struct CallFrame {
  std::int32_t line = 0;
  std::uint8_t fileNumber = 0;
  std::uint32_t blockStart = 0;      // file offset of the procedure's code
  std::uint32_t codeEnd = 0;         // first offset past the procedure's code
  std::uint32_t returnPosition = 0;
  std::vector<std::uint8_t> constants;
  Value *locals = nullptr;
  std::uint16_t localCount = 0;
  Value *shared = nullptr;           // the procedure's shared table (owned by the program)
  std::uint8_t header[kProcedureHeaderSize] = {};
  std::uint8_t inStatement = 0;
  std::uint8_t onErrorSet = 0;
  std::uint8_t inHandler = 0;
  std::uint32_t handlerOffset = 0;
  std::uint32_t statementOffset = 0;
  std::uint32_t errorOffset = 0;
  Value result{};
  std::uint8_t resultType = 0;
  std::uint32_t localValues = 0;     // values the locals hold, nested ones included
};

struct SharedTable {
  std::uint32_t offset;
  Value *values;
  std::uint16_t count;
};

struct ProgramContext {
  int fd = -1;                        // the program file, kept open for reading
  std::uint32_t fileLength = 0;
  std::string path;
  std::uint32_t binaryStart = 0;
  std::vector<CallFrame *> frames;
  // The frames of runs suspended under a nested run of the program (RunProgram keeps
  // them): their parameters may refer to the program's arrays too.
  std::vector<std::vector<CallFrame *> *> framesAside;
  std::uint32_t windowOffset = 0;
  std::uint32_t windowPosition = 0;
  std::uint32_t windowLength = 0;     // bytes of the window that hold file data
  std::uint8_t window[kCodeWindowSize] = {};
  std::vector<Value> pending;         // arguments of the call being made
  Value *globals = nullptr;
  std::uint16_t globalCount = 0;
  std::uint8_t header[kProgramHeaderSize] = {};
  std::uint8_t nameBlock[kNameBlockSize] = {};
  std::uint8_t coordSys = 0;
  std::uint32_t handlerOffsets[kHandlerSlots] = {};
  std::uint16_t handlerEnabled[kHandlerSlots] = {};
  // Set while the slot's handler runs: an event it causes itself does not call it again.
  std::uint16_t handlerRunning[kHandlerSlots] = {};
  std::uint8_t state = 1;
  Value functionResult{};
  std::uint16_t functionResultType = 0;
  std::uint16_t eventSuppression = 0;
  std::vector<OutsideLibrary> libraries;
  std::vector<ProgramCursor> cursors;   // destroyed before the libraries are freed
  std::int16_t units[3] = {2, 0, 14};  // paper, distance, area
  std::int16_t version = 0;
  int charset = 0;                    // the set of the texts ("!Charset" line) when not the system's
  std::uint16_t startWord = 0;
  std::vector<SharedTable> sharedTables;
  std::uint16_t ending = 0;
  std::uint16_t errorTrap = 0;
  FormatSettings formats;             // Set Format and Set Date Window of this program
  // Housekeeping of this implementation.
  int runs = 0;                       // RunProgram / function calls in progress
  int suspendedRuns = 0;              // runs that set this program's frames aside
  int endRequested = 0;               // EndProgram came while a run was in progress
  int endClose = 0;
  std::size_t stopDepth = 0;          // the run ends when the frames drop to this count
  std::uint8_t conditionTrue = 0;
  int callDepth = 0;
  std::uint64_t localValues = 0;      // values held by the locals of all frames
  int customCommands = 0;
  std::string errorText;              // the error an OnError handler took
  int errorCode = 0;
  // Where Resume Next goes on after a control code that failed half way (its end).
  std::uint32_t failedCodeEnd = 0;
  std::uint8_t failedCodeEndSet = 0;
};

// --- The program file ---------------------------------------------------------------------
// Bounded reads: 0 with 43000 posted when the range lies outside the file.
int ReadProgramBytes(ProgramContext *p, std::uint32_t offset, void *out, std::uint32_t n,
                     const char *what);
void PostDamaged(const ProgramContext *p, const char *what);
// A length-prefixed name at *at (43000 posted when it lies outside the file); advances
// past it.
int ReadShortName(ProgramContext *p, std::uint32_t *at, std::string *out, const char *what);
// The name of source file fileNumber of the current procedure's module ("" and 0 when
// the file carries no source names).
int GetProgramSourceName(ProgramContext *p, int fileNumber, char *buffer, int size);
// Makes a variable array from count 8-byte descriptors at offset. parameters: the table
// is a procedure's locals, whose first entries may be parameters passed by reference.
int ReadVariableTable(ProgramContext *p, std::uint32_t offset, std::uint16_t count,
                      Value **out, bool parameters = false);
// Values the last ReadVariableTable made (nested ones included).
std::uint32_t LastTableValues();
// The programs loaded, in load order, and the current one.
std::vector<ProgramContext *> &LoadedPrograms();
void SetCurrentProgram(ProgramContext *p);

// Checks the code of the procedures at the descriptors and of every procedure their calls
// reach (program_code_check.cpp); 0 with the damage posted when any of it is not code the
// runtime can carry out whole. entries: the procedures the system calls without arguments
// (the main procedure and the handlers).
int CheckProgramCode(ProgramContext *p, const std::vector<std::uint32_t> &procedures,
                     const std::vector<std::uint32_t> &entries);

// --- The code stream -----------------------------------------------------------------------
int RefillCodeWindow(ProgramContext *p, CallFrame *f);
int ReadCodeByte(ProgramContext *p, CallFrame *f, std::uint8_t *out);
int ReadCodeWord(ProgramContext *p, CallFrame *f, std::uint16_t *out);
int ReadCodeLong(ProgramContext *p, CallFrame *f, std::uint32_t *out);
int SetProgramPosition(ProgramContext *p, CallFrame *f, std::uint32_t offset);
std::uint32_t GetProgramPosition(ProgramContext *p, CallFrame *f);
CallFrame *CurrentFrame(ProgramContext *p);
int EnterProcedure(ProgramContext *p, std::uint32_t descriptorOffset);
// After a run of the program (RunProgram, Continue): a program halted by Stop keeps its
// frames; otherwise they go, and an end asked for during the run is carried out. The
// program that was current before becomes current again. framesSetAside: the frames the
// program has now are those of a run that was suspended for this one.
void FinishProgramRun(ProgramContext *p, ProgramContext *previous, bool framesSetAside);
// ? for a halted program: a value, an array's elements, a record's fields.
void PrintProgramVariable(const char *name, const Value *value, int depth);
int ReturnFromProcedure(ProgramContext *p);
void NextProgramToken();
int RebuildExpressionFromStream(struct ExpressionBuffer *buffer);
// The offset just past the control code that starts at start (its code byte), read by
// shape without carrying anything out; the stream is left there. 0 when the code cannot
// be followed.
int FindControlCodeEnd(ProgramContext *p, CallFrame *f, std::uint32_t start,
                       std::uint32_t *end);
// Closes the results of Selects embedded in expressions once nothing uses them.
void CloseEmbeddedSelectScopes();
int ResolveProgramVariable(ProgramContext *p, CallFrame *f, std::uint8_t kind, Value **array,
                           Value **slot, std::uint16_t *index, int lastSubscriptOpen);
int ParseProgramVariableItem(Value **array, Value **slot, std::uint16_t *index,
                             int lastSubscriptOpen);
// Runs one procedure (a program function called from an expression) to its return;
// the result is moved into *result.
int CallProgramFunction(ProgramContext *p, std::uint32_t descriptorOffset, Value *arguments,
                        int count, std::uint8_t resultTag, Value *result);
int CallOutsideFunction(ProgramContext *p, std::uint16_t library, std::uint16_t function,
                        std::uint8_t resultTag, Value *arguments, int count, Value *result);
void FreeOutsideLibraries(ProgramContext *p);
// Nesting of the stream reader: a call from inside an expression starts afresh.
extern int g_rebuildDepth;
extern int g_variableItemDepth;
// Makes an empty value of a tag (a 5-byte empty text for texts, a blank-padded buffer of
// the width for fixed texts).
int MakeEmptyVariable(Value *v, unsigned tag, std::uint16_t width);

// --- The running program's open files --------------------------------------------------------
// What the file functions read of a file opened with Open File.
struct ProgramOpenFile {
  std::int64_t position;      // bytes from the start
  std::int64_t length;        // of the file as it stands
  std::uint16_t mode;         // 0 input, 1 output, 2 append, 3 random, 4 binary
  std::uint16_t access;
  std::int32_t number;
  std::int32_t recordLength;  // random files; 0 for the others
  std::uint16_t atEnd;
};
// The record of the running program's file of that number; 366 with the number when the
// program has not opened it.
int FindProgramOpenFile(std::int32_t number, ProgramOpenFile *out);

}  // namespace cv
