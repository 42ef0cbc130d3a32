// The lexer of Lexaform and its one current token.
//
// Every statement reaches its handler as a sequence of tokens read one at a time from a
// single process-wide current token: from statement text in memory, from a statement
// file read line by line (with Include and Define), or from a running compiled
// program's code stream. Handlers never compare texts: they test the current token
// against keyword ids (keywords.h) with IsKeyword, ExpectKeyword and CheckKeyword, and
// resynchronise with SkipToNextStatement after a syntax error.
//
// The lexer state belongs to one run of RunStatements (interpreter.h); nested runs save
// and restore it as part of an InterpreterState.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "language/lexer/keywords.h"
#include "foundation/linked_list.h"
#include "foundation/memory_handle.h"
#include "foundation/value.h"

namespace cv {

constexpr int kTokenBufferSize = 2200;
constexpr int kMaxWordLength = 31;          // characters kept of a word or identifier
constexpr int kMaxStringLiteral = 2199;     // characters a string literal may hold
constexpr int kLineBufferSize = 2200;
constexpr int kMacroBuckets = 87;
constexpr int kMacroNameSize = 33;          // 32 characters and the terminator
constexpr std::uint16_t kNoKeywordIndex = 65535;

// Token kinds: the tag of the token record. Tokens from a compiled program's code
// stream may carry other value tags (1 text, 21 name, 3, 4, 8 numbers among them).
enum TokenKind : std::uint32_t {
  kTokenNone = 0,
  kTokenDouble = 2,       // u.number
  kTokenString = 10,      // u.borrowed: the token buffer (quotes removed)
  kTokenKeyword = 20,     // u.integer: the keyword id (16 bits)
  kTokenIdentifier = 24,  // u.borrowed: the token buffer
  kTokenLargeInt = 39,    // u.largeInt: a whole number of at most 19 digits
};

// The token record is a Value: a kind in the tag and the payload of that kind.
using Token = Value;

// Define expansions one statement may make (with the line buffer's bound on a line,
// this keeps a definition that doubles itself from running for ever).
constexpr int kMaxExpansionsPerStatement = 65536;

// Results of ScanLexeme other than keyword ids.
enum LexemeCode : int {
  kLexemeEndOfFile = -1,
  kLexemeIdentifier = 1,
  kLexemeString = 2,
  kLexemeNumber = 3,
};

// A Define macro of a statement file.
struct MacroNode {
  MacroNode *next;
  char name[kMacroNameSize];  // upper case
  char *text;                 // handle of the replacement text
};

// A file suspended by an Include.
struct IncludeNode {
  IncludeNode *next;
  long position;              // stream position to resume at
  std::int32_t line;
  std::int32_t file;
  std::uint8_t fileNumber;
  char path[PATH_MAX];  // the suspended file's path (error prefixes, Include)
};

// A name of an included file, when the owner keeps them.
struct IncludedNameNode {
  IncludedNameNode *next;
  char path[PATH_MAX];
};

struct IncludedFileList;

// The most of a statement's text an error shows (its lines joined).
constexpr int kStatementTextSize = 256;

// Reading statements from a file: one per run over a file, allocated with falloc2.
struct StatementFileReader {
  std::int32_t file;          // virtual file handle being read
  std::int32_t line;          // current line number
  std::uint8_t fileCount;     // files opened so far (the main file is 0)
  std::uint8_t fileNumber;    // file being read (0 main, n the n-th included file)
  char lineBuffer[kLineBufferSize + 2];  // the current line, ending with a line feed
  LinkedList macros[kMacroBuckets];
  LinkedList includeStack;
  LinkedList names;           // included file names, kept when keepNames is set
  std::int32_t nameCount;
  // Housekeeping of this implementation.
  std::uint8_t keepNames;
  std::uint8_t lineCut;       // the current line filled the whole buffer
  std::uint8_t ownsFile;      // the main file is closed with the reader
  std::int32_t lineLength;    // bytes of the current line as read
  std::int32_t expansions;    // macro expansions since the last token
  std::int32_t statementExpansions;  // macro expansions since the statement began
  std::uint8_t stopped;       // a damaged line ended the reading: no more lines
  char path[PATH_MAX];  // path of the file being read
  // Where the current token and the statement being run began. An expression reads one
  // token past its end, which may be on a later line (or, after an Include, in another
  // file), so the reader's own line is not where a failing statement stands.
  std::int32_t tokenLine;
  std::int32_t statementLine;  // 0 before the first statement
  std::uint8_t scanning;       // inside ScanToken: errors name the line being read
  char statementPath[PATH_MAX];
  // The statement's text as an error shows it: its lines so far, joined by blanks (cut at
  // the buffer's end, and then shown ending in "..."), and where the last line read for it begins in that text and which
  // line it is (the line of the token after the statement's end is no part of it).
  char statementText[kStatementTextSize];
  std::int32_t statementTextLength;
  std::int32_t statementLastLineAt;
  std::int32_t statementLastLine;
  std::int32_t statementCutLine;  // the first line of it that did not fit whole; 0 none
  std::uint8_t collectingStatement;
  // The owner's list that takes the included names when the reader is freed (null when
  // the owner did not ask for them).
  IncludedFileList *nameOwner;
};

// --- The current token -------------------------------------------------------------------
// The current token, or null when there is none (text used up, a comment ended it, or a
// fatal scanning error).
Token *CurrentToken();
int HasCurrentToken();
// The token record and buffer behind the current token. The program runtime writes its
// tokens there and sets the current-token pointer with SetHasCurrentToken.
Token *TokenRecord();
char *TokenBuffer();
void SetHasCurrentToken(int present);
// The keyword row of the last word looked up, kNoKeywordIndex when it was no keyword.
std::uint16_t KeywordIndex();
// The keyword id of the current token, or 0 when it is no keyword token.
std::uint16_t CurrentKeyword();
// The word as typed when the current token is a word longer than a word keeps
// (kMaxWordLength characters, the rest consumed unkept); empty otherwise.
std::string CurrentWordAsTyped();

// --- Scanning --------------------------------------------------------------------------
// Makes the next token current (from the running program in run mode 2, else ScanToken).
void NextToken();
void ScanToken();
// Classifies the lexeme at pos, copies it into the token buffer, stores its length in
// bytes and returns a keyword id or a LexemeCode.
int ScanLexeme(const char *pos, int *length);
int ScanDecimalNumber(const char *pos, int *length);
int ScanHexNumber(const char *pos, int *length);
// Keyword id of the word at pos, or 1 (identifier); stores the bytes taken.
int LookupKeyword(const char *pos, int *length);
// The keyword id of a whole word in any letter case, or 1 (identifier); the lexer's
// state (its token buffer) is left as it is.
int KeywordOfWord(const char *word);

// The token's text for messages, ended by its terminator (the buffer's bytes after it are
// left as they were); an empty text for a null token; nothing when size < 1.
void TokenText(const Token *token, char *buffer, int size);
// First character that is not a tab, line feed, carriage return, form feed or blank;
// null at the end of the text.
const char *SkipBlanks(const char *text);

// Identifiers.
int IsValidName(const char *text);
void MakeValidName(char *text);  // in place; the buffer must hold 33 bytes
unsigned HashIdentifier(const char *text);
// First node of a list whose name (right after the next pointer) equals name ignoring
// case; null if none.
void *FindNamedNode(const char *name, const LinkedList *list);

// The capture hook: sees each token before the lexer leaves it (keeps clause texts).
// standsFor is null, or the text the parser read the token as (a variable's value): the
// capture keeps that text in the token's place.
using TokenCaptureHook = void (*)(const Token *token, const char *standsFor);
TokenCaptureHook SetTokenCaptureHook(TokenCaptureHook hook);  // returns the previous hook
bool IsTokenCaptureOn();
// NextToken, the capture hook being told that the token left stands for text.
void NextTokenStandingFor(const char *text);

// The running program's token source (run mode 2); installed by the program runtime.
// It fills TokenRecord and sets or clears the current token.
using ProgramTokenSource = void (*)();
void SetProgramTokenSource(ProgramTokenSource source);

// --- Statement files ----------------------------------------------------------------------
// Allocates a reader for an open virtual file starting at a line (the file stays the
// caller's). Null with 632 posted when memory runs out.
StatementFileReader *NewStatementFileReader(int file, long line, const char *path);
// Frees a reader: its macros, the included files it still has open and its name list.
void FreeStatementFileReader(StatementFileReader **reader);
// The folder tried for an Include without a directory part when the including file's
// own folder does not have it. By default it is the program's folder (the known folder
// kFolderProgram, or the folder of the core library while that is unknown); a folder set
// here takes its place, null goes back to the default.
void SetIncludeFallbackFolder(const char *folder);

// The names of the files a statement-file run includes, for an owner that wants them
// (to know what a workspace pulled in). The owner asks before the run; the reader keeps
// the full paths of the files it opened, in the order the Includes were met (an Include
// inside an included file comes right after that file), and hands them over with their
// count when it is freed at the end of the run.
struct IncludedFileList {
  LinkedList names{nullptr, nullptr};  // IncludedNameNode
  std::int32_t count = 0;
};
// The next statement-file reader made (one run only) keeps its included names for list;
// null withdraws a request that no reader has taken yet.
void KeepIncludedNamesOfNextRun(IncludedFileList *list);
int IncludedFileCount(const IncludedFileList *list);
// The n-th name (0 first), null outside the list.
const char *IncludedFileName(const IncludedFileList *list, int n);
// Empties the list (and withdraws it when it is still waiting for a run).
void FreeIncludedFileNames(IncludedFileList *list);

// --- Keyword table and token tests ----------------------------------------------------------
struct KeywordRow {
  const char *text;
  std::uint16_t id;
  std::uint16_t statementStart;
};
const KeywordRow *KeywordRows();
int KeywordRowCount();
int KeywordWordCount();  // rows of words (the searched run); punctuation follows

// The text of the first row with the id; an empty text when no row has it.
const char *KeywordText(unsigned id);
int IsStatementStartToken(const Token *token);
int IsStatementStartKeyword(unsigned id);
int IsKeyword(unsigned id);
int ExpectKeyword(unsigned id);
int CheckKeyword(unsigned id);
void ReportSyntaxError(unsigned expectedId);
// The current token's text for a message naming what was found: "the end of the
// statement" (resource text) once the statement has no more tokens.
void CurrentTokenTextForMessage(char *buffer, int size);
// The syntax error of an expression that misses an operand at the current token (615
// expecting "a value"), with the resynchronisation of ReportSyntaxError.
void ReportMissingValue();
void SkipToNextStatement();
int StartsWithLetter(const char *text);
int CompareKeywordTexts(const KeywordRow *a, const KeywordRow *b);
// While set (during declarations), statement-start words cannot be taken as names.
int SetReservedWords(int on);  // returns the previous setting
int GetReservedWords();

}  // namespace cv
