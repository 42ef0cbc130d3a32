// State shared by the lexer, the keyword tests and the interpreter: the interpreter
// globals have the layout of an InterpreterState, so a nested run saves and restores
// them with one copy.
#pragma once

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/token.h"

namespace cv {

extern InterpreterState g_interp;

// The errors of a scan that are shown at once while the reading goes on: an Include or
// Define line that fails (the line is dropped). They neither fail
// nor carry away the errors of the statement whose tokens are being read. While errors are
// kept for the caller (report mode 2) they join that statement's errors instead. While
// statements are only checked (compile mode) they are dropped: the run after the check
// shows them.
class ShownScanErrors {
 public:
  ShownScanErrors();
  ~ShownScanErrors();
  ShownScanErrors(const ShownScanErrors &) = delete;
  ShownScanErrors &operator=(const ShownScanErrors &) = delete;
  // A failure that ends the scanning instead: it stays posted, for the statement being
  // read. Answers 0.
  int EndScanning(unsigned id) {
    ending_ = id;
    return 0;
  }

 private:
  SavedErrors before_;
  unsigned ending_ = 0;
};

// Keeps the error stack's view of the interpreter current (run mode, file, line).
void EnsureErrorContextProvider();

// Whether the raw bytes of the file from position `from` to its current position hold a
// zero byte (a line read as text ends at one, and the rest would be lost unseen). The
// file stays where it was.
bool RawBytesHoldZero(int file, long from);
// Reads the next line of the statement file into the reader's line buffer, resuming an
// including file at the end of an included one. 0 when there is no more input.
int ReadStatementFileLine(StatementFileReader *reader);
// Handles Include (7) and Define (8) at position pos of the current line. Answers 0
// when scanning must end (no token), else 1 (the rest of the line is dropped).
int HandleIncludeDirective(StatementFileReader *reader, const char *pos);
int HandleDefineDirective(StatementFileReader *reader, const char *pos);
// The macro named by the identifier in the token buffer, or null.
MacroNode *FindMacro(StatementFileReader *reader, const char *name);
// Moves the file back over the unread part of a cut line.
void RewindCutLine(StatementFileReader *reader, const char *position);
// Characters that end a word (type characters, blanks, quotes, punctuation, delete).
bool IsWordDelimiter(unsigned char c);
void SetKeywordIndex(std::uint16_t index);
// Whether the missing current token stands for a literal the scan refused (its message
// already posted).
bool ScanRefusedLiteral();
// Whether the last lexeme scanned was a text in quotes without its closing quote.
bool ScanLeftQuoteOpen();
// Lexical faults met so far, and the message of the last one posted again: a text whose
// scan met one fails whole. A scan of another text made meanwhile (an expression text
// compiled on the side, which fails by itself) puts the count back where it was.
unsigned LexicalFaultCount();
void SetLexicalFaultCount(unsigned count);
void PostLastLexicalFault();

// A name followed by "(" that no function has: the expression ends at the name, and the
// "(" is then refused as a word no clause takes. The expression compiler notes the name;
// the refusal names the function instead (interpreter.cpp).
void NoteNameBeforeParenthesis(const char *name);
// Posts "Unknown function" when the current token is the "(" noted after a name; 1 then.
int PostUnknownFunctionAtParenthesis();
// The line of text that holds the current token, without its leading and trailing blanks
// (statement text only; "" for a program's tokens), cut to the buffer after a whole
// character: 1 when it was cut (the text holds no mark of it; MarkStatementTextCut adds one).
int CopyCurrentTokenLine(char *buffer, int size);
// Ends a statement's text that was cut with "...", within the buffer of `size` bytes that
// holds it: whole characters are taken off its end as far as the mark needs room.
void MarkStatementTextCut(char *text, int size);
// The text of a statement of a file, as its error shows it: begun with the statement's
// first line (`cut` when that line did not fit whole), joined by every line read while it
// is parsed, ended (into the buffer, without the line of the token that followed its end)
// when it has run; a text that lost part of its lines ends with "...".
void BeginStatementText(StatementFileReader *reader, const char *firstLine, int cut);
void AddLineToStatementText(StatementFileReader *reader);
void EndStatementText(StatementFileReader *reader, char *buffer, int size);
// Whether the current token is the first of its line (or of the text).
int TokenBeginsLine();
// Whether a line end lies before the current token since the token before it (never for the
// first token of a text).
int TokenFollowsLineEnd();
// Whether the current token of statement text is a statement's word first on its line: the
// statement before ended with the line before it. A statement may go on over several
// lines, but not past such a word (an operator, an open parenthesis or a comma left at
// the end of a line misses what follows it; it never takes the next statement's word).
// Off while a table definition file is read (SetLineStartEndsExpression).
int CurrentTokenBeginsStatement();
bool LineStartEndsExpression();
// The id of the last word keyword (not punctuation) that NextToken moved past; 0 when none.
// Read as a clause's value begins, it is that clause's word.
unsigned LastWordKeyword();

}  // namespace cv
