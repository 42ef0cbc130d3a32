// The SQL side of the expression writer: the SQL text mode switch, the SQL forms of
// built-in calls and geographic operators, the translation of expression text into the
// SQL of a table's server, and SQL string literals.
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression_text.h"
#include "language/expressions/expression_text_internal.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

int g_sqlTextMode = 0;
CoordSysCodeFormatter g_coordSysFormatter = nullptr;

constexpr int kSqlLineChunk = 255;
constexpr const char *kCoordSysPrefix = "corvane:coordsys ";

// Quotes text for SQL. The buffer is sized for the worst case, in which each character is doubled,
// plus two quotes and the terminator: 3 characters get 2 * 3 + 3 = 9 bytes. The string is then cut
// back to what was written.
std::string Literal(const std::string &text) {
  std::string out(2 * text.size() + 3, '\0');
  QuoteTextWith(out.data(), text.c_str(), "'", out.size());
  out.resize(std::strlen(out.c_str()));
  return out;
}

// The hook, when set, answers in place of the session, and its failure is returned as it is: the
// session's system is not tried after it.
int CurrentCoordSys(CoordSys *cs) {
  const ExpressionTextHooks &hooks = GetExpressionTextHooks();
  if (hooks.currentCoordSys) return hooks.currentCoordSys(cs);
  return GetSessionCoordSys(cs);
}

// The measuring method for the table behind reference, else the current system.
// Without any coordinate system the default, longitude/latitude, is an earth system.
const char *MeasuringMethod(void *reference) {
  const ExpressionTextHooks &hooks = GetExpressionTextHooks();
  CoordSys cs{};
  bool known = false;
  if (reference && hooks.tableCoordSys) known = hooks.tableCoordSys(reference, &cs) != 0;
  if (!known) known = CurrentCoordSys(&cs) != 0;
  // Reached with the table's system or, failing that, the current one. A system that neither
  // source knows leaves known false, so cs is not consulted.
  if (known && cs.projectionType == kProjNonEarth) return "Cartesian";
  return "Spherical";
}

std::string Call(const char *alias, const std::string *parts, int count) {
  std::string out = std::string(alias) + "(";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += parts[i];
  }
  return out + ")";
}

}  // namespace

// Only the value 1 turns the mode on. The previous mode is returned so that a caller can put it
// back when done, as ExpressionTextToSql does.
int SetSqlTextMode(int mode) {
  const int previous = g_sqlTextMode;
  g_sqlTextMode = mode == 1 ? 1 : 0;
  return previous;
}

int IsSqlTextMode() { return g_sqlTextMode; }

// Returns 0, the failure result of the writers, so that a refusal can be written as one return
// statement.
int PostNoSqlForm() {
  PostError(1, kMsgNoSqlForm, nullptr, nullptr);
  return 0;
}

// The writer asks this of the whole finished SQL text: a text with the marker "XXX" in it has no
// SQL form. A null text counts as available.
int IsSqlNameAvailable(const char *text) {
  return text && FindSubstring(text, "XXX") ? 0 : 1;
}

// The plain Within and Contains test the centroid, so they take the centroid names in SQL, while
// the two "entire" operators take the bare names. kOpIntersects comes through the default. The
// blanks belong to the text, since the caller joins it directly to its operands.
const char *SqlGeographicOperatorText(unsigned op) {
  switch (op) {
    case kOpWithin: return " CentroidWithin ";
    case kOpContains: return " ContainsCentroid ";
    case kOpContainsEntire: return " Contains ";
    case kOpEntirelyWithin: return " Within ";
    default: return " Intersects ";
  }
}

void SetCoordSysCodeFormatter(CoordSysCodeFormatter formatter) { g_coordSysFormatter = formatter; }

int FormatCoordSysCode(const CoordSys *cs, char *buffer, int size, int flag) {
  // Emptied before the checks, so that a refused call still leaves a terminated string when there
  // is a buffer.
  if (buffer && size > 0) buffer[0] = '\0';
  if (!g_coordSysFormatter || !cs || !buffer || size <= 0) return 0;
  return g_coordSysFormatter(cs, buffer, size, flag);
}

// Copies the written arguments into parts, lets the case of the function add, drop or reorder
// them, and joins them under the row's SQL alias. out is set only on success.
int WriteSqlFunctionCall(const BuiltinFunctionRow *row, const WrittenArgument *arguments,
                         int count, void *reference, std::string *out) {
  std::string parts[8];
  int n = 0;
  // Stopping at seven keeps the last of the eight slots free for the literal that several cases
  // append.
  for (int i = 0; i < count && i < 7; ++i) parts[n++] = *arguments[i].text;
  const char *alias = row->sqlAlias;
  switch (BuiltinId(row)) {
    case 513: case 514: case 515:
      parts[n++] = Literal(MeasuringMethod(reference));
      break;
    case 521: case 523: case 525:
      parts[n++] = Literal("Cartesian");
      break;
    case 522: case 524: case 526:
      parts[n++] = Literal("Spherical");
      break;
    case 13:
      parts[n++].assign(1, '0');
      break;
    case 780:  // the start position has no SQL counterpart
      for (int i = 1; i < n; ++i) parts[i - 1] = parts[i];
      if (n > 0) --n;
      break;
    case 785: {
      // The date travels as text in the locale's order, with the picture that reads it.
      if (count < 1 || !arguments[0].textConstant) return PostNoSqlForm();
      // The conversion happens now, while writing, so it needs a string constant whose characters
      // are known; a column or a computed text is refused above.
      Value text{};
      text.tag = kTagBorrowedString;
      text.u.borrowed = const_cast<char *>(arguments[0].textConstant);
      DateRec date{};
      if (!ValueToDate(&text, &date)) return 0;
      int order = 0;
      char sep1[4], sep2[4], written[64], picture[32] = "";
      GetDateOrderAndSeparators(1, &order, sep1, sep2);
      if (!FormatDateByOrder(written, sizeof written, &date, order, sep1, sep2, picture)) {
        return PostNoSqlForm();
      }
      // The locale's text replaces the argument and its picture follows, so the call has two
      // arguments whatever count was.
      parts[0] = Literal(written);
      parts[1] = Literal(picture);
      n = 2;
      break;
    }
    case 793: {
      char picture[128];
      if (!GetLocaleDateFormat(picture, sizeof picture, 0)) return PostNoSqlForm();
      parts[n++] = Literal(picture);
      break;
    }
    case 2305: {
      CoordSys cs{};
      char code[512];
      // Both steps must succeed: a current system has to exist, and a formatter has to be
      // installed to turn it into a code.
      if (!CurrentCoordSys(&cs) || !FormatCoordSysCode(&cs, code, sizeof code, 0)) {
        return PostNoSqlForm();
      }
      parts[n++] = Literal(std::string(kCoordSysPrefix) + code);
      break;
    }
    case 2587:
      // The distance moves from second place to last and the measuring method goes in before it:
      // (a, d, b, c) becomes (a, b, c, method, d). The distance is copied first because its slot
      // is overwritten at once.
      if (n == 4) {
        std::string distance = parts[1];
        parts[1] = parts[2];
        parts[2] = parts[3];
        parts[3] = Literal(MeasuringMethod(reference));
        parts[4] = distance;
        n = 5;
      }
      break;
    default:
      break;
  }
  *out = Call(alias, parts, n);
  return 1;
}

// Compiles the text, binds its names to the table open under alias, and writes the code back in
// SQL mode. Returns 0 with an empty buffer when the text is null, does not parse or does not
// resolve.
int ExpressionTextToSql(const char *text, const char *alias, char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!text) return 0;
  MemHandle code = ParseExpressionText(text, 0);
  if (!code) return 0;
  const TableBindingHooks &binding = GetTableBindingHooks();
  void *table = binding.findOpenTable && alias ? binding.findOpenTable(alias) : nullptr;
  void *tables[1] = {table};
  // Without a table the names are resolved against none. The handle is passed by address, so it is
  // tested again before it is freed.
  if (!ResolveExpressionNames(table ? 1 : 0, tables, &code)) {
    if (code) ffree2(&code);
    return 0;
  }
  // The mode is global, so the previous one is restored right after the writing, whether or not it
  // succeeded.
  const int previous = SetSqlTextMode(1);
  const int ok = ExpressionToText(static_cast<const ExpressionCode *>(code), nullptr, nullptr,
                                  buffer, size, 0);
  SetSqlTextMode(previous);
  ffree2(&code);
  return ok;
}

// Turns the lines of text into one SQL expression: "ab", a line end and "cd" become
// 'ab'+Char(10)+'cd'. A null text is treated as empty and gives one empty literal.
void QuoteSqlTextLines(const char *text, char *buffer, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (!text) text = "";
  std::string out;
  const char *p = text;
  bool firstLine = true;
  for (;;) {
    const char *end = p;
    while (*end && *end != '\n') end = NextChar(end);
    if (!firstLine) out += "+Char(10)+";
    firstLine = false;
    // A long line goes in chunks of at most 255 characters, joined without a line end.
    const char *chunk = p;
    bool firstChunk = true;
    // The body runs at least once, so an empty line still yields a literal to stand between the
    // joins. A line of 300 characters gives chunks of 255 and 45; stepping with NextChar keeps a
    // multibyte character whole.
    do {
      const char *q = chunk;
      for (int chars = 0; q < end && chars < kSqlLineChunk; ++chars) q = NextChar(q);
      if (!firstChunk) out += "+";
      firstChunk = false;
      out += Literal(std::string(chunk, static_cast<std::size_t>(q - chunk)));
      chunk = q;
    } while (chunk < end);
    if (!*end) break;
    p = end + 1;
  }
  strcpyn(buffer, out.c_str(), static_cast<std::size_t>(size));
}

}  // namespace cv
