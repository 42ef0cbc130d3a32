// The keyword table and the token tests that statement handlers use.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace {

using namespace cv;

TEST(KeywordTable, WordsAreSortedAndIdsUnique) {
  // The binary search and the compiled-program format both depend on this.
  const KeywordRow *rows = KeywordRows();
  int words = KeywordWordCount();
  // The last 26 rows follow the words and are left out of the order check below. A wrong count
  // stops the test here, before the loops index the table by it.
  ASSERT_EQ(KeywordRowCount(), words + 26);
  // Strictly less, so a word entered twice fails just as a misplaced one does.
  for (int i = 1; i < words; ++i)
    EXPECT_LT(CompareKeywordTexts(&rows[i - 1], &rows[i]), 0) << rows[i].text;
  std::set<unsigned> ids;
  int starts = 0;
  for (int i = 0; i < KeywordRowCount(); ++i) {
    // insert() reports false in second when the id is already in the set, which exposes a
    // duplicate.
    EXPECT_TRUE(ids.insert(rows[i].id).second) << rows[i].text;
    // The flag is added as a number, so the sum is a count of statement words only while each flag
    // is 0 or 1.
    starts += rows[i].statementStart;
  }
  EXPECT_EQ(starts, 91);
  for (unsigned none : {0u, 1u, 2u, 3u, 253u, 254u, 1024u}) EXPECT_EQ(ids.count(none), 0u);
}

TEST(KeywordTable, FixedIdsOfSampleWords) {
  // A sample across the table: these numbers are stored in compiled programs.
  struct Case {
    const char *word;
    unsigned id;
    int start;
  } cases[] = {{"select", 1086, 1}, {"include", 7, 0},   {"define", 8, 0},
               {"global", 9, 1},    {"mod", 11, 0},      {"between", 26, 0},
               {"begin_metadata", 1862, 1}, {"street2", 2324, 0}, {"fme", 2377, 1},
               {"enhanced", 2388, 0}, {"abbrs", 1612, 0}, {"zoom", 1101, 0},
               {"corvanedialog", 1854, 0}, {"ius_mm_xy", 1915, 0}, {"line", 1118, 1}};
  for (const Case &c : cases) {
    int length = 0;
    EXPECT_EQ(LookupKeyword(c.word, &length), static_cast<int>(c.id)) << c.word;
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.word)));
    // KeywordIndex() takes no argument and reflects the lookup made just before it, so it has to
    // be read before another LookupKeyword call.
    EXPECT_NE(KeywordIndex(), kNoKeywordIndex);
    EXPECT_STREQ(KeywordText(c.id), c.word);
    EXPECT_EQ(IsStatementStartKeyword(c.id), c.start) << c.word;
  }
  int length = 0;
  EXPECT_EQ(LookupKeyword("nosuchword", &length), kLexemeIdentifier);
  EXPECT_EQ(KeywordIndex(), kNoKeywordIndex);
  EXPECT_EQ(LookupKeyword("select$ x", &length), kLexemeIdentifier);
  // Six letters plus the "$", which counts as part of the word and so keeps it from matching
  // "select"; the blank ends it.
  EXPECT_EQ(length, 7);
  EXPECT_STREQ(KeywordText(5), "");
  EXPECT_STREQ(KeywordText(21), "<>");
  EXPECT_STREQ(KeywordText(kKwBackslash), "\\");
  EXPECT_EQ(IsStatementStartKeyword(0), 0);
}

// Token tests run on statement text through a stand-in compiler that calls them.
using Probe = int (*)();
// The compiler hook has no parameter for a probe, so the probe and its results travel through
// these globals.
Probe g_probe = nullptr;
int g_probeResult = 0;
std::string g_after;

// Runs the probe on the first token, then records the token it left current. The recording comes
// before the remaining tokens are drained, because draining would lose it.
int RunProbe(MemHandle *code, std::uint16_t *) {
  g_probeResult = g_probe();
  char text[64];
  TokenText(CurrentToken(), text, sizeof text);
  g_after = text;
  const Token *t = CurrentToken();
  // Names and strings get their tag in front, so "24:x" (identifier) and "10:x" (string) stay
  // distinguishable; other tokens are recorded as bare text.
  if (t && (t->tag == kTokenIdentifier || t->tag == kTokenString))
    g_after = std::to_string(t->tag) + ":" + t->u.borrowed;
  while (CurrentToken()) NextToken();
  // A small block stands in for compiled code; ProbeOn frees it.
  return falloc2(16, code, nullptr);
}

// Puts RunProbe in place of the expression compiler for one parse, then restores the previous one
// so that later tests are unaffected. Probes must be lambdas without captures to convert to a
// plain function pointer.
int ProbeOn(const char *text, Probe probe) {
  g_probe = probe;
  ExpressionCompiler previous = GetExpressionCompiler();
  SetExpressionCompiler(RunProbe);
  MemHandle code = ParseExpressionText(text, 0);
  if (code) ffree2(&code);
  SetExpressionCompiler(previous);
  return g_probeResult;
}

TEST(TokenTests, KeywordTakenAsName) {
  SetReservedWords(0);
  // A match also changes the current token: the keyword becomes an identifier here, and a string
  // under kKwAnyString below.
  EXPECT_EQ(ProbeOn("Width", [] { return IsKeyword(kKwAnyName); }), 1);
  EXPECT_EQ(g_after, "24:Width");  // the word as written
  EXPECT_EQ(ProbeOn("Width", [] { return IsKeyword(kKwAnyString); }), 1);
  EXPECT_EQ(g_after, "10:Width");
  // Punctuation is never a name.
  EXPECT_EQ(ProbeOn("(", [] { return IsKeyword(kKwAnyName); }), 0);
  // While declarations reserve statement words, they are not names; other words are.
  SetReservedWords(1);
  EXPECT_EQ(ProbeOn("select", [] { return IsKeyword(kKwAnyName); }), 0);
  EXPECT_EQ(ProbeOn("width", [] { return IsKeyword(kKwAnyName); }), 1);
  // The setting outlasts each parse, so it is put back for the check below and for later tests.
  SetReservedWords(0);
  EXPECT_EQ(ProbeOn("select", [] { return IsKeyword(kKwAnyName); }), 1);
}

TEST(TokenTests, KindsMatchTheirTestIds) {
  EXPECT_EQ(ProbeOn("abc", [] { return IsKeyword(kKwAnyString); }), 1);
  EXPECT_EQ(g_after, "10:abc");
  EXPECT_EQ(ProbeOn("1.5", [] { return IsKeyword(kKwAnyNumber); }), 1);
  EXPECT_EQ(ProbeOn("15", [] { return IsKeyword(kKwAnyNumber); }), 1);
  EXPECT_EQ(ProbeOn("\"t\"", [] { return IsKeyword(kKwAnyString); }), 1);
  // The conversion goes one way: an identifier can serve as a string, but a quoted string is not
  // accepted as a name.
  EXPECT_EQ(ProbeOn("\"t\"", [] { return IsKeyword(kKwAnyName); }), 0);
  EXPECT_EQ(ProbeOn("15", [] { return IsKeyword(kKwAnyName); }), 0);
  EXPECT_EQ(ProbeOn("", [] { return IsKeyword(kKwAnyName); }), 0);
  EXPECT_EQ(ProbeOn("table", [] { return IsKeyword(kKwTable); }), 1);
}

TEST(TokenTests, ExpectKeywordReportsAndResynchronises) {
  ClearErrors();
  // The failed match skips ";", "x" and "y", since none starts a statement, and stops on "Set".
  EXPECT_EQ(ProbeOn("; x y Set z", [] { return ExpectKeyword(kKwCloseParen); }), 0);
  EXPECT_TRUE(HasError(kMsgSyntaxError));
  ErrorStack *s = GetErrorStack();
  ASSERT_GE(s->postCount, 1);
  const ErrorEntry &e = s->entries[0];
  // Arguments are offsets into the stack's shared text, and a zero length means there is none.
  EXPECT_EQ(std::string(e.arg1Length ? s->text + e.arg1Offset : ""), ";");
  EXPECT_EQ(std::string(e.arg2Length ? s->text + e.arg2Offset : ""), ")");
  EXPECT_EQ(g_after, "set");  // skipped to the next statement word
  ClearErrors();

  EXPECT_EQ(ProbeOn("( x", [] { return ExpectKeyword(kKwOpenParen); }), 1);
  EXPECT_EQ(g_after, "24:x");
  // CheckKeyword leaves the matched token current, whereas ExpectKeyword above moved past it to
  // "x".
  EXPECT_EQ(ProbeOn("( x", [] { return CheckKeyword(kKwOpenParen); }), 1);
  EXPECT_EQ(g_after, "(");
  EXPECT_EQ(GetLastErrorCode(), 0);
}

// Carries the id to the probe below, which cannot capture the loop variable.
unsigned g_expectedId = 0;

TEST(TokenTests, SyntaxErrorNamesWhatWasExpected) {
  struct Case {
    unsigned id;
    unsigned textId;  // the resource text describing it; 0 for the keyword's own text
  } cases[] = {{kKwAnyName, kMsgExpectedName},
               {kKwAnyString, kMsgExpectedString},
               {kKwAnyNumber, kMsgExpectedNumber},
               {kKwExpressionStart, kMsgExpectedSomething},
               {kKwWhere, 0}};
  for (const Case &c : cases) {
    // Each case must start with an empty stack, or postCount would exceed 1 and entries[0] would
    // belong to an earlier case.
    ClearErrors();
    g_expectedId = c.id;
    ProbeOn("+", [] {
      ReportSyntaxError(g_expectedId);
      return 0;
    });
    ErrorStack *s = GetErrorStack();
    ASSERT_EQ(s->postCount, 1);
    const ErrorEntry &e = s->entries[0];
    EXPECT_EQ(e.id, kMsgSyntaxError);
    EXPECT_EQ(std::string(e.arg1Length ? s->text + e.arg1Offset : ""), "+");
    std::string want = c.textId ? LoadResString(c.textId) : "where";
    EXPECT_EQ(std::string(e.arg2Length ? s->text + e.arg2Offset : ""), want) << c.id;
  }
  ClearErrors();
}

}  // namespace
