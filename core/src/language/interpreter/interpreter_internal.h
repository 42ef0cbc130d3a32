// What the interpreter's files share among themselves.
#pragma once

#include "foundation/message_ids.h"
#include "language/interpreter/interpreter.h"

namespace cv {

const ProgramRuntimeHooks &GetProgramRuntimeHooks();
// The file time-out of Set File Timeout (handed to the file layer when it is linked).
void ApplyFileTimeout(std::int32_t seconds);

// --- Compile mode (compile_mode.cpp) ------------------------------------------------------
// Parses a text, or a statement file from its current position (put back there after), whole
// in compile mode over the fresh globals of a run; 1 when every statement parses (or the
// check ended before a handler that cannot be checked). Errors pending before are kept.
// With oneStatement, a text whose first statement is followed by another fails (72300, or
// the message given, naming the word the other begins with).
int CheckStatementsWhole(const char *text, int file, long line, bool oneStatement = false,
                         unsigned anotherMessage = kMsgOneStatementOnly);
// Posts the message (72300, 72301) naming the current token, the next statement's first word.
void PostAnotherStatement(unsigned id);
// The handlers registered with kHandlerParsesInCompileMode (and the assignment statement
// of statement-level variables, which parses in compile mode too).
void MarkCheckedHandler(StatementHandler handler);
int IsCheckedHandler(StatementHandler handler);
// Statement-level variables that the statements checked so far declare or remove: 1
// declared, 0 removed, -1 not named by them (the store of variables decides).
void DeclareCompileVariable(const char *name);
void RemoveCompileVariable(const char *name);
int CompileVariableState(const char *name);
// Counts the statements the check begins (nested ones too), for IsFirstCheckedStatement.
void NoteCheckedStatement();

}  // namespace cv
