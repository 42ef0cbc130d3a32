// Compiled Lexaform programs (.LXX): the loader, the runtime that runs them straight from
// their file through a code window, the calls of outside library functions they declare,
// and the program-wide colour palette with its colour file.
//
// A program file is read only through bounded reads: every offset and count taken from
// the file is checked against the file's length before it is used, so a damaged file
// gives message 43000 (with what was wrong) instead of a huge allocation or a read out
// of range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/value.h"
#include "foundation/listener_list.h"

namespace cv {

struct ProgramContext;

constexpr int kHandlerSlots = 13;
constexpr int kMaxOutsideCallDepth = 100;
constexpr int kMaxProgramCallDepth = 1000;

// --- Loading and running ----------------------------------------------------------------------
// Loads the program whose binary part starts at binaryStart of the file at path; the
// context joins the loaded programs. 1 on success (context and main-procedure offset
// given back), 0 with the error posted.
int LoadProgram(const char *path, long binaryStart, std::int16_t version,
                std::uint16_t startWord, ProgramContext **context, std::uint32_t *mainOffset);
// Cursors from a program's libraries (ButtonPad tools): the library is loaded into the
// program's library table (the same rules as its outside calls: a path with a folder as
// given, a bare name by the system's search, never the program's folder first) and the
// cursor id joins the program's cursors; 301 when the library cannot be loaded. Headless
// there is nothing to draw: the id and the module holding it are kept and answered, and
// both go when the program ends.
int LoadProgramCursor(ProgramContext *context, const char *libraryPath, std::uint16_t cursorId,
                      void **module);
// 1 with the module when the program loaded that cursor.
int FindProgramCursor(const ProgramContext *context, std::uint16_t cursorId, void **module);
int ProgramCursorCount(const ProgramContext *context);
// Calls one procedure of a loaded program and runs it to its return. 0 when the program
// was gone afterwards.
int RunProgram(ProgramContext *context, std::uint32_t offset);
// Ends and frees a program (null: the current one); with close its end handler runs.
void EndProgram(ProgramContext *context, int close);
// Ends every loaded program (shutdown, tests).
void EndAllPrograms();
// Ends every loaded program that is not running, as Terminate Application does: each end
// handler runs (the application ends).
void EndProgramsAtRest();
// 1 while a run of a loaded program is in progress (a procedure, a handler, an end handler).
int AnyProgramRunning();
// Called as a program's context goes, after its end: the layers above that keep state of
// their own per program (the tables' row bookmarks) drop it, so that nothing stale is
// found under the address of a program loaded later. Those layers add their listeners;
// they hear in the order they were added.
using ProgramGoneHook = void (*)(void *program);
ListenerList<void *> &ProgramGoneListeners();
// Called as variables of a program go while the program stays: the locals of a call frame
// as its procedure returns (or its run ends), the old elements of an array that ReDim
// replaces. A layer that keeps the address of a program variable (result columns of a
// server statement bound to variables) drops every one that VariableLiesWithin the
// variables going. Those layers add their listeners; they hear in the order they were added.
using VariablesGoneHook = void (*)(const Value *items, int count);
ListenerList<const Value *, int> &VariablesGoneListeners();
// 1 when slot is one of the count variables at items or lies inside a nested array or
// record of them (references to variables elsewhere are not followed).
int VariableLiesWithin(const Value *items, int count, const Value *slot);
int FindProgramProcedure(ProgramContext *context, const char *name, std::uint32_t *offset);
// Whether the procedure at a descriptor offset takes parameters: 1 when its first local is
// a parameter passed by reference, 0 when not, -1 (posted) when the file cannot say. A
// parameter passed by value is a local like any other in the compiled file.
int ProcedureTakesParameters(ProgramContext *context, std::uint32_t offset);
int FindHandlerSlot(const char *name, std::uint16_t *slot);
ProgramContext *CurrentProgram();
ProgramContext *FindProgramByPath(const char *path);
int LoadedProgramCount();
int IsProgramLoaded(const ProgramContext *context);
// Whether the program is loaded and may still run procedures: not ending, and no end
// asked for (that end comes when its run in progress is over).
int IsProgramRunnable(const ProgramContext *context);
// The handler of a slot, when the program has one and it is enabled.
std::uint32_t ProgramHandlerOffset(const ProgramContext *context, int slot);
int SetProgramHandlerEnabled(ProgramContext *context, int slot, int enabled);
const char *ProgramPath(const ProgramContext *context);
// A global variable of a program by its name (names stored in the file), or null.
Value *FindProgramGlobal(ProgramContext *context, const char *name);
// The loaded programs in load order for the automation server: the one at a 0-based index
// (null past the end), and a program's global variables by 0-based index: their count, the
// name the file stores (false when out of range or the file carries no names) and the
// variable itself (null when out of range).
ProgramContext *LoadedProgramAt(int index);
int ProgramGlobalCount(const ProgramContext *context);
bool ProgramGlobalName(ProgramContext *context, int index, std::string *name);
Value *ProgramGlobalAt(ProgramContext *context, int index);
// A program variable by a name path ("count", "totals(3)") for the automation and DDE
// servers: the locals of the current procedure first, then the globals; "(n)" selects an
// element of an array (null when n is outside it). Null when the file carries no names.
Value *FindProgramVariable(ProgramContext *context, const char *text);
// Array variables of programs (stack tag 28): the element type and the element count; 0
// for any other value.
int GetArrayVariableInfo(const Value *array, std::uint8_t *elementType, std::uint16_t *count);
// The elements of an array variable (null for another value or an empty array).
Value *ArrayVariableItems(const Value *array);
// Resizes an array variable of the current program: kept elements stay, new ones are empty
// of the element type. 1 on success; on failure the array is as it was.
int RedimArrayVariable(Value *array, std::uint16_t count);
// Variable slots a statement still running will write to later (an open dialog's Into
// targets). While one is held, an array whose elements hold it (directly or inside a nested
// array or record) cannot be resized: resizing moves or frees the elements, and the later
// write would land in freed memory. Holds nest; each hold is released once.
void HoldVariableSlot(const Value *slot);
void ReleaseVariableSlot(const Value *slot);

// What TriggerControl and ReadControlValue need of the custom-dialog runtime, for the
// running program: 1 with the answer, 0 failed (an id that names no control of the
// dialog: 644 follows), -1 the program has no current dialog. Null hooks: no program
// has a dialog.
struct CustomDialogHooks {
  int (*triggerControl)(ProgramContext *program, std::int32_t *id) = nullptr;
  int (*readControlValue)(ProgramContext *program, std::int16_t id, Value *out) = nullptr;
};
void SetCustomDialogHooks(const CustomDialogHooks &hooks);
const CustomDialogHooks &GetCustomDialogHooks();

// Handlers and custom commands. CallProgramHandlers runs the enabled handler of the slot
// of every loaded program in load order: 1 when a handler took the event (Event Clear
// stops at once), 0 when none did or the last one passed it on (Event Pass). A handler
// that is running (the event came from inside it) is not called again. While a program
// is halted by Stop no handler runs: the statement window says so and the answer is 1.
// The handler slots: 0 main, 1 end, 2 remote message, 3 tool, 4 selection changed,
// 5 window changed, 6 window closed, 7 window focus changed, 8 Find, 9 application
// activated, 10 before close, 11 remote query, 12 map generator message.
enum ProgramHandlerSlot : int {
  kEndHandlerSlot = 1,
  kSelChangedHandlerSlot = 4,
  kWinChangedHandlerSlot = 5,
  kWinClosedHandlerSlot = 6,
  kWinFocusChangedHandlerSlot = 7,
  kFindHandlerSlot = 8,
  kForegroundTaskSwitchHandlerSlot = 9,
};
int CallProgramHandlers(int slot);
// 1 when a loaded program has an enabled handler in the slot (a dialog offers to hand its
// values to them only then).
int AnyProgramHandlerEnabled(int slot);
// Menu commands 32000 and up run procedures of programs.
constexpr int kFirstCustomCommand = 32000;
int RegisterCustomCommand(ProgramContext *owner, std::uint32_t procedure, std::uint16_t *id);
int GetCustomCommand(int id, ProgramContext **owner, std::uint32_t *procedure);
void RemoveProgramCustomCommands(ProgramContext *p);
int RunCustomCommand(int id);  // 1 when the id was a program's command or another application's
// A program's custom tool used on a window: its command's procedure runs, except while a
// program is halted, when the statement window tells whose tool waited (1 then too).
int RunCustomToolCommand(int id);
// While a program is halted by Stop, a procedure of `context` that is due (a handler, a
// tool, a message from another application) waits: the statement window says so, and the
// result is 1. 0 when no program is halted.
int HoldBackWhileHalted(ProgramContext *context);
void FreeCustomCommands();
// Menu commands that another application serves: Calling DDE server, topic (kind 1, first
// the server, second the topic) and Calling OLE method (kind 2, first the method). Each
// registration takes a command of its own, which lives until the application ends.
enum : int { kOutsideCallbackDde = 1, kOutsideCallbackOle = 2 };
int RegisterOutsideCallback(int kind, const std::string &first, const std::string &second, std::uint16_t *id);
// The kind of such a command (0 for any other id), with its two texts.
int GetOutsideCallback(int id, std::string *first, std::string *second);
// Sends the choice of such a command to its application (installed by the layer that talks
// to other applications): 1 sent; 0 with the error posted.
using OutsideCallbackSender = int (*)(int kind, const std::string &first, const std::string &second);
void SetOutsideCallbackSender(OutsideCallbackSender sender);

// Fuzzing and other untrusted runs: outside functions may be switched off (a call then
// fails with 43008), and a budget of code steps ends a program that runs longer (43009).
void SetOutsideCallsAllowed(int allowed);
void SetProgramStepBudget(long steps);  // 0: no budget

// Installs the runtime's hooks into the interpreter, the expression evaluator, the
// statement-file runner and the program-control statements.
void InstallProgramRuntime();

// --- Colour file --------------------------------------------------------------------------------
// The palette is the one the colour controls share (colour_palette.h); these read and write
// it in the colour file's form. The colour values taken and given here are the file's
// (0x00BBGGRR); the palette holds 0x00RRGGBB. InstallColorFile hands the start-up load
// (the support-file folders, then the built-ins) and the palette editor's save (the file
// found at start-up, else the user's application-data folder) to the palette.
constexpr std::uint16_t kColorFileMarker = 51917;
constexpr int kCustomColorSlots = 15;
// Loads the palette from the colour file at path (null: the built-in palette). 1 when
// the file was read; a damaged file leaves the earlier palette (or the built-in one).
int LoadColorFile(const char *path);
// Reads a colour file's bytes into the palette (name for messages).
int ReadColorTable(const std::uint8_t *data, std::size_t size, const char *name);
int SaveColorFile(const char *path);
int PaletteColorCount();
std::uint32_t ColorFileColor(int index);
int SetColorFileColor(int index, std::uint32_t color);
void FreeColorFilePalette();
void InstallColorFile();

// --- File, folder and DDE built-in functions ------------------------------------------------
// The conversations of DDEInitiate and DDERequest$ belong to the automation layer, which
// installs these hooks; without them both functions say they are not available.
// initiate: 1 with the channel when a conversation was opened. request: 1 with the
// answer, 0 when the channel is no open conversation, -1 when no answer came.
// The DDE statements (DDEExecute, DDEPoke, DDETerminate, DDETerminateAll) reach the same
// layer: isConversation answers whether a number is an open conversation of the client;
// execute, poke and terminate give 1 when the transaction went through; terminateAll ends
// every conversation the owner (a program's base name, or "INTERPRET") opened. Without
// them the statements say they are not available yet.
struct DdeClientHooks {
  int (*initiate)(const char *service, const char *topic, const char *caller,
                  std::int32_t *channel) = nullptr;
  int (*request)(std::int32_t channel, const char *item, std::string *answer) = nullptr;
  int (*isConversation)(std::int32_t channel) = nullptr;
  int (*execute)(std::int32_t channel, const char *command, std::size_t length) = nullptr;
  int (*poke)(std::int32_t channel, const char *item, const char *data,
              std::size_t length) = nullptr;
  int (*terminate)(std::int32_t channel) = nullptr;
  int (*terminateAll)(const char *owner) = nullptr;
};
void SetDdeClientHooks(const DdeClientHooks &hooks);
const DdeClientHooks &GetDdeClientHooks();
// The system's own DDE service name, taken for an empty application name.
constexpr const char *kDdeServiceName = "Corvane";
// The file kind of a dialog type text ("TAB", ".TAB", "*.TAB"): the first kind whose
// extension starts with the type's first three characters; 36 when none does.
int FileKindOfTypeText(const char *type);
void InstallFileFunctions();
// Save <form>: Save File is built here; the layers that write workspaces and windows add
// their forms by the keyword after Save. flags: the HandlerFlags of interpreter.h (a form
// that does not parse in compile mode ends the check of a text before its statement).
using SaveFormHandler = int (*)(int argument);
void RegisterSaveForm(std::uint16_t keyword, SaveFormHandler handler, int flags = 0);
void InstallSaveStatements();
// Rename File old As new, with the current token on File; the table layer's Rename
// statement hands this form on here (it parses without acting in compile mode).
int RunRenameFileStatement(int argument);

}  // namespace cv
