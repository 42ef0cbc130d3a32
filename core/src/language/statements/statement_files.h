// Statement files: workspaces, table definition files and compiled programs all begin
// with text header lines; RunWorkspaceFile reads them, decides the kind, checks the
// version and either runs the statements that follow line by line or hands the file to
// the program loader.
//
// Header lines (at most 80 characters, compared ignoring case):
//   1  "!Workspace", "!table" or the compiled-program marker (texts 6217, 6218, 6254)
//   2  "!Version" (text 6219), a blank and the version times 100 ("!version 300")
//   3  optional "!Charset " and a character-set name: the file's texts are converted
//   table definitions only: "!readentire_version n", "!edit_version n"
//
// The same header declares the program-control and settings statements of the
// language (Dim, assignments, Stop, Continue, Set Units ...), which workspaces and
// typed statements run, and the Print statement.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "language/interpreter/interpreter.h"
#include "foundation/listener_list.h"
#include "foundation/value.h"
#include "foundation/vfile.h"

namespace cv {

constexpr int kMaxStatementFileVersion = 950;
constexpr int kHeaderLineSize = 80;

// Resource texts of the header lines and names.
enum StatementFileText : unsigned {
  kResDefaultWorkspaceName = 6000,
  kResWorkspaceHeader = 6217,
  kResTableHeader = 6218,
  kResVersionHeader = 6219,
  kResProgramHeader = 6254,
};

// The table being defined, lent by the table engine: its open definition file (a
// virtual file handle), its name for messages and its 15-word definition block, which
// the Definition Table and metadata statements fill. The versions and marks are set by
// the runner.
struct StatementFileTable {
  int file;
  char name[64];
  std::int32_t definition[15];
  std::int16_t version;
  std::int16_t readEntireVersion;
  std::int16_t editVersion;
  std::uint8_t readOnly;    // can be read but not edited (a newer edit version)
  std::uint8_t oldFormat;   // read by the old definition reader
};

// What the runner needs of the layers above it; every hook may be null.
struct StatementFileHooks {
  // The program runtime. findProgram: the loaded program running from that path (null
  // when none); isCurrent: whether it is the current program; endProgram: makes it
  // current and ends it; programHalted: a program is halted by Stop; loadAndRun: loads
  // the program from the open file (positioned at its binary part) and runs its main
  // procedure.
  void *(*findProgram)(const char *path) = nullptr;
  int (*isCurrentProgram)(void *program) = nullptr;
  void (*endProgram)(void *program) = nullptr;
  int (*programHalted)() = nullptr;
  int (*loadAndRun)(int file, std::uint16_t startWord, const char *path) = nullptr;
  // The table engine's reader of old (before version 300) definitions.
  int (*readOldTableDefinition)(StatementFileTable *table) = nullptr;
  // The application: the last workspace (preferences), the recent files list (kind 3
  // workspaces, 16 programs) and the maximised front window made normal.
  void (*setLastWorkspace)(const char *path) = nullptr;
  void (*addRecentFile)(const char *path, int kind) = nullptr;
  void (*restoreFrontWindow)() = nullptr;
};
void SetStatementFileHooks(const StatementFileHooks &hooks);
const StatementFileHooks &GetStatementFileHooks();

// Runs a workspace, table definition or program file: path, or null with a table; the
// start word goes to the program loader; with notify the file joins the recent files.
// 1 on success.
int RunWorkspaceFile(const char *path, std::uint16_t startWord, StatementFileTable *table,
                     int notify);
// A file (open, at its start) that begins with the UTF-8 byte-order mark is read as UTF-8
// from the byte after the mark; any other file is left as it is.
void SkipUtf8ByteOrderMark(int file);
// Reads the next line; "!Charset name" makes name the file's character set (1283 and 0
// for an unknown name); any other line is left unread. 1 otherwise.
int ReadCharsetLine(int file);
// The same; *consumed tells whether a charset line was read (the lines that follow are
// numbered past it).
int ReadCharsetLineCounted(int file, int *consumed);
// "%d.%d" of version / 100 and version % 100.
void FormatVersionNumber(char *buffer, int size, int version);
// 1 when both paths name the same file: the same full normalised path, or two names of
// one file on disk. Two files of the same name in different folders are different.
int IsSameFile(const char *a, const char *b);
// Workspace runs in progress, and whether a workspace is loading.
int WorkspaceNestingLevel();
int IsLoadingWorkspace();


// ---- Program-control and settings statements ----------------------------------------------

enum ProgramControlMessage : unsigned {
  // Shown, not posted.
  kResFormatLocal = 6900,
  kResFormatNeutralDate = 6901,
  kResFormatNeutralNumber = 6902,
};

// What these statements need of the program runtime, the application and the windows;
// every hook may be null (then: no program is loaded, nothing is halted).
struct ProgramControlHooks {
  void *(*currentProgram)() = nullptr;
  // Stop: another loaded program in state 1; whether the current one may be halted;
  // halting it (program state 3) with the source file name and line of the statement.
  int (*otherProgramRunning)() = nullptr;
  int (*mayHalt)() = nullptr;
  void (*haltProgram)(void *program, char *source, int size, long *line) = nullptr;
  // Continue: makes the halted program current and runs it on; 1 when that run went
  // without an error.
  int (*continueProgram)(void *program) = nullptr;
  // ?: lists the halted program's variables with PrintVariableValue: which 0 the locals,
  // 1 the globals, 2 the one named. 1 listed, 0 no names in the program, -1 no such name.
  int (*listVariables)(void *program, int which, const char *name) = nullptr;
  // ReDim: resolves the array variable from the code stream and resizes it; 811 or
  // 802 are posted there.
  int (*redimArray)() = nullptr;
  // Terminate Application: ends the loaded program that runs from that file.
  int (*terminateProgram)(const char *path) = nullptr;
  // End Corvane [Interactive].
  void (*requestExit)(int interactive) = nullptr;
  // Run Menu Command n / Run Menu Command ID name (the chain of AddMenuCommandHandler).
  int (*runMenuCommand)(long id) = nullptr;
  int (*runMenuCommandByName)(const char *name) = nullptr;
  // Whether Run Menu Command n may run the command now, as a pick of its menu item may:
  // 0 when its state greys it. Unset: every command may run.
  int (*menuCommandRunnable)(long id) = nullptr;
  // After a menu command whose dialogs ran: how the last of them ended (1 OK, 0 Cancel),
  // for CommandInfo's dialog flag.
  void (*noteDialogOutcome)(int accepted) = nullptr;
  void (*setMenuItemText)(int command, const char *text) = nullptr;
  // The running program's event-suppression flag (1 Off).
  void (*setEventSuppression)(int off) = nullptr;
  // Set CoordSys: finds or adds the record in the CoordSys table and makes it current
  // (the running program's or the session's).
  int (*applyCoordSys)(const CoordSys *cs) = nullptr;
  // The Lexaform window: one line of text (the terminal until one is installed).
  void (*writeStatementWindow)(const char *text) = nullptr;
  // Set Buffer Version, Set Buffer Spherical Version, Set Combine Version: hands the
  // number to the engine switch of the objects layer (engine 0 buffer, 1 spherical
  // buffer, 2 combine); 0 when the switch refuses it.
  int (*setEngineVersion)(int engine, std::int32_t version) = nullptr;
};
void SetProgramControlHooks(const ProgramControlHooks &hooks);
const ProgramControlHooks &GetProgramControlHooks();
// A menu command whose work is not part of this build: posts "The menu command n is not
// available yet." and answers 0.
int PostMenuCommandNotAvailable(long id);
// Menu commands are served by a chain of handlers, each added by the layer whose commands
// they are (adding one twice changes nothing). A handler answers kMenuCommandNotMine for
// an id it does not serve: the handler added before it is asked next, and an id that none
// serves gets PostMenuCommandNotAvailable.
constexpr int kMenuCommandNotMine = -1;
void AddMenuCommandHandler(int (*handler)(long id));
// A menu command is about to run, whoever asked for it (the menu bar, a ButtonPad, a key of
// the menus, a shortcut menu, Run Menu Command): it is offered to these handlers first, so
// that what the user typed into a tool window and has not written yet is written before the
// command saves, closes or reads the table. A handler answers kMenuCommandGoesOn to let the
// command run; kMenuCommandDoneHere when it did the command's work itself (the command
// succeeds without running); kMenuCommandHeldBack when the command must not run now (what
// the user typed cannot be written): the command fails with the errors the handler posted.
constexpr int kMenuCommandGoesOn = 0;
constexpr int kMenuCommandDoneHere = 1;
constexpr int kMenuCommandHeldBack = 2;
HandlerList<long> &MenuCommandStarting();

// Registers the handlers of this group, the assignment hook and the clause parsers'
// integer reader with the interpreter (done once when the library loads; harmless to
// call again).
void InstallProgramControlStatements();

// The assignment statement (name = expression) of the variable found by the dispatcher.
int RunAssignmentStatement(int index);
// One line "name = value" per value, three blanks per depth level (arrays by element,
// records by field are the program runtime's, through listVariables).
void PrintVariableValue(const char *name, const Value *value, int depth);

// Settings kept by these statements.
int GetEventReply();               // 2 Event Clear, 1 Event Pass, 0 none
void SetEventReply(int reply);
int GetDragThreshold();            // hundredths of a second, 0..200
int GetBufferVersion(int spherical);
int GetCombineVersion();
void *GetHaltedProgram();
// A program that ends stops being the halted one (the Stop menu item says Stop again).
void ForgetHaltedProgram(void *program);
// The last coordinate system Set CoordSys set outside a program (0 before the first).
int GetSessionCoordSys(CoordSys *cs);

// ---- Print -------------------------------------------------------------------------------------
// Appends a line to the message window (standard output until the application routes
// the message window there).
using MessageWindowSink = void (*)(const char *text);
MessageWindowSink SetMessageWindowSink(MessageWindowSink sink);  // the previous one
void AppendMessageWindowText(const char *text);
int RunPrintStatement(int argument);
// Print # belongs to the file statements, which install their handler here.
StatementHandler SetPrintFileHandler(StatementHandler handler);  // the previous one
// The text Print shows for a value (the display form in the user's locale).
void FormatPrintText(const Value *value, char *out, int size);

}  // namespace cv
