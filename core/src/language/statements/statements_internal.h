// What the program-control statements, the clause parsers and the statement-file
// runner share among themselves.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/value.h"

namespace cv {

// A resource message with ^0 and ^1 replaced by the arguments (null: nothing).
std::string FormatMessageText(unsigned id, const char *arg0, const char *arg1);
// Shows a resource message in a message box.
void ShowMessageFormatted(unsigned id, const char *arg0, const char *arg1);

// The expression entry points, reached through one place so that the clause parsers
// work (and say so) while the expression compiler is not linked in: 1 on success.
int EvaluateClauseExpression(Value *result, int noBinding);
int CompileClauseExpression(void **code, std::uint16_t *expressionClass);
int EvaluateCompiledExpression(const void *code, Value *result);
int SetClauseAdditiveOnly(int on);
int ResolveClauseNames(void **code);

// Whether a statement's word first on a line ends the expression of the statement before
// it (on by default: typed lines, statement texts, workspaces, program text). A table
// definition file is read with it off: its header goes on over lines whose first word is
// also a statement's ("Type NATIVE ...", column names). Answers the previous setting.
bool SetLineStartEndsExpression(bool on);

// The halted program's variable listing of "?", written to the Lexaform window.
void WriteStatementWindowLine(const char *text);

}  // namespace cv
