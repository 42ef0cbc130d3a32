// The scripted server driver: see scripted_driver.h for what it reads and writes.
#include "scripted_driver.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "drivers/server_driver_abi.h"
#include "servers/oracle/sdo_geometry_text.h"

using cv::DbmsConnection;
using cv::ResultColumn;
using cv::ServerDriver;
using cv::ServerStatement;

namespace {

// The two numbers tell the program where a text came from: the first goes with errors the script
// plays as the server's, the second with problems the driver finds itself.
constexpr std::uint16_t kMsgServerError = 956;   // ^0 the server's text, ^1 its SQLSTATE
constexpr std::uint16_t kMsgDriverText = 959;    // ^0 a text of the driver's own
// The width assumed for a text column whose script line gives none.
constexpr std::int32_t kTextWidth = 4000;
constexpr std::int32_t kMaxTextWidth = 32767;  // Oracle's longest VARCHAR2

// One item of a "columns" line. A width of 0 means that the script gave none, since ReadScript
// refuses a written width below 1.
struct ScriptColumn {
  std::string name;
  std::uint8_t code = cv::kServerTypeChar;
  std::int32_t width = 0;
};

// One "when" block of the script. Everything but the used mark stays as ReadScript left it, and
// Run sets that mark on a match, so a "once" rule is spent for the rest of the connection and
// fresh again on the next one.
struct Rule {
  std::string pattern;
  bool once = false;
  bool used = false;
  bool hasError = false;
  std::string error;
  bool hasFetchError = false;   // the fetch after the last row fails (a connection dropped)
  std::string fetchError;
  std::vector<ScriptColumn> columns;
  // Each row has one value a column, which ReadScript checks, so fetching can use the same index
  // for both.
  std::vector<std::vector<std::string>> rows;  // "\x01NULL" marks a null value
  bool hasOut = false;
  std::vector<std::string> outs;               // the output parameters' values, in marker order
};

// The control byte in front keeps a null apart from ordinary text. The hex escape ends before the
// N because N is no hex digit.
const char kNull[] = "\x01NULL";

// The initial values here apply when the script lacks the matching line.
struct Script {
  std::string dbms = "Scripted";
  std::string version = "1.0";
  std::string user;
  std::string database;
  std::string quote = "\"";
  std::string separator = ".";
  bool strict = false;
  // Order matters, because Run takes the first rule that matches. Statements keep pointers into
  // this vector, so nothing may be added or removed once the script has been read.
  std::vector<Rule> rules;
  // Key columns by table name (in lower case), for SrvTableInfo.
  std::vector<std::pair<std::string, std::vector<std::string>>> keys;
};

// Allocated by SrvConnect and deleted by SrvDisconnect. An empty log path turns recording off.
struct ConnectionState {
  Script script;
  std::string log;
};

// What a statement keeps between calls. The rule points into the script owned by the connection,
// so a result can be used only while its connection is open. A null rule means there is no result
// to fetch.
struct StatementState {
  const Rule *rule = nullptr;
  std::string sql;   // a prepared statement's text
  // The descriptors handed to the program through ServerStatement::columns. Their data pointers
  // lead into the buffers below, so both vectors must change together.
  std::vector<ResultColumn> results;
  std::vector<std::vector<char>> buffers;
  std::vector<cv::SdoValue> sdo;   // the current row's geometry values, one a column
  long position = 0;               // the row handed out, from 1; 0 before the first
  // Owns the characters that SrvColumnName returns, because the program gets only a pointer.
  std::string lastName;
  // The output parameters of the prepared text by number: their descriptors, written when
  // the statement has run.
  std::vector<ResultColumn *> outputs;
};

// One name for the whole loaded library. It keeps this value when SrvInit cannot derive one from
// the file name.
std::string g_toolkit = "SCRIPTED";

// The first bytes of driverOwn serve as a pointer slot. Returning a reference lets callers set the
// slot as well as read it. It must be null before first use, since null is taken to mean that no
// state exists yet.
ConnectionState *&StateOf(DbmsConnection *c) { return *reinterpret_cast<ConnectionState **>(&c->driverOwn[0]); }
StatementState *&StateOf(ServerStatement *s) { return *reinterpret_cast<StatementState **>(&s->driverOwn[0]); }

// Cuts the text to size - 1 bytes and ends it with a zero: "abcdef" into 4 bytes becomes "abc". A
// null target or a size of 0 is left alone.
void Copy(char *out, std::size_t size, const std::string &text) {
  if (!out || size == 0) return;
  std::size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Run at the start of a call so that a message found afterwards belongs to that call and not to an
// earlier one.
void Clear(DbmsConnection *c) {
  c->messageId = 0;
  c->errorText1[0] = c->errorText2[0] = '\0';
}

// Both texts are written each time, so leaving out the state also wipes an SQLSTATE left by an
// earlier error.
void SetText(DbmsConnection *c, std::uint16_t id, const std::string &text, const std::string &state = "") {
  c->messageId = id;
  Copy(c->errorText1, sizeof c->errorText1, text);
  Copy(c->errorText2, sizeof c->errorText2, state);
}

// The casts to unsigned char are needed because isspace is undefined for negative values, which
// bytes above 127 can have as plain char. A text of blanks alone gives an empty string.
std::string Trim(const std::string &s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char &ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// "*" any run of characters; everything else itself.
bool Matches(const char *pattern, const char *text) {
  // The whole text must match, and case counts. On a mismatch the last "*" takes one more
  // character and matching resumes behind it. With "a*bc" and "abbc", the star first takes
  // nothing, "c" fails against the second "b", the star then takes the first "b", and "bc" fits
  // the rest.
  const char *star = nullptr, *resume = nullptr;
  while (*text) {
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == *text) {
      ++pattern;
      ++text;
    } else if (star) {
      // Going back to the latest star is enough: an earlier star took as little as it could, so
      // giving it more would only leave less text for what follows.
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  // The text is used up here, so only stars may remain in the pattern. An empty text thus matches
  // an empty pattern or one made of stars.
  return *pattern == 0;
}

// The word must already be in lower case. The code is left untouched when the word is unknown.
bool TypeOf(const std::string &word, std::uint8_t *code) {
  static const struct {
    const char *name;
    std::uint8_t code;
  } kTypes[] = {{"char", cv::kServerTypeChar},         {"integer", cv::kServerTypeInteger},
                {"smallint", cv::kServerTypeSmallInt}, {"decimal", cv::kServerTypeDecimal},
                {"float", cv::kServerTypeFloat},       {"date", cv::kServerTypeDate},
                {"time", cv::kServerTypeTime},         {"datetime", cv::kServerTypeDateTime},
                {"logical", cv::kServerTypeLogical},   {"binary", cv::kServerTypeBinary},
                {"sdo", cv::kServerTypeSdoGeometry},   {"annotation", cv::kServerTypeAnnotationText}};
  for (const auto &t : kTypes)
    if (word == t.name) return *code = t.code, true;
  return false;
}

// Gives at least one item, even for an empty text, and keeps empty ones: "a||b" gives "a", "" and
// "b". Blanks around items are dropped. There is no escape, so a value cannot contain the
// separator.
std::vector<std::string> Split(const std::string &text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    out.push_back(Trim(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

// Reads one instruction a line: the first word, in any case, selects it and the rest is its
// argument. Lines of a rule go to the latest "when". On failure the script may be half filled, and
// the caller must discard it.
bool ReadScript(const std::string &path, Script *script, std::string *problem) {
  std::ifstream in(path);
  // The comma operator sets the problem and then yields false as the result.
  if (!in) return *problem = "The script " + path + " cannot be read.", false;
  std::string line;
  int number = 0;
  Rule *rule = nullptr;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = Trim(line);
    // A "#" starts a comment only as the first character after leading blanks; later in a line it
    // is part of the argument.
    if (t.empty() || t[0] == '#') continue;
    std::size_t blank = t.find_first_of(" \t");
    std::string word = Lower(t.substr(0, blank));
    std::string rest = blank == std::string::npos ? "" : Trim(t.substr(blank));
    // Returns false so that a caller can report the line and leave ReadScript in one statement.
    auto bad = [&](const std::string &why) {
      *problem = path + " line " + std::to_string(number) + ": " + why;
      return false;
    };
    // The connection's settings are tested before the check for a current rule, so they may stand
    // anywhere in the script, even between the lines of a rule. A repeated setting replaces the
    // earlier one.
    if (word == "dbms") script->dbms = rest;
    else if (word == "version") script->version = rest;
    else if (word == "user") script->user = rest;
    else if (word == "database") script->database = rest;
    else if (word == "quote") script->quote = rest == "none" ? "" : rest.substr(0, 1);
    else if (word == "separator") script->separator = rest;
    else if (word == "strict") script->strict = true;
    else if (word == "key") {
      std::istringstream words(rest);
      std::string table, column;
      std::vector<std::string> columns;
      if (!(words >> table)) return bad("a key needs a table and its columns");
      // Columns apart by blanks or by commas ("key t a b" or "key t a,b").
      while (words >> column)
        for (const std::string &one : Split(column, ','))
          if (!one.empty()) columns.push_back(one);
      // The upper limit bounds what SrvTableInfo writes: ten entries of 132 bytes make 1320.
      if (columns.empty() || columns.size() > 10) return bad("a key needs a table and one to ten columns");
      // Stored in lower case because SrvTableInfo lowers the name it looks up.
      script->keys.emplace_back(Lower(table), columns);
    }
    else if (word == "when") {
      script->rules.emplace_back();
      // Growing the vector can move the rules, so the pointer is taken again right after each
      // addition.
      rule = &script->rules.back();
      rule->pattern = rest;
    } else if (!rule) {
      return bad("\"" + word + "\" before any \"when\"");
    } else if (word == "once") {
      rule->once = true;
    } else if (word == "error") {
      rule->hasError = true;
      rule->error = rest;
    } else if (word == "fetcherror") {
      rule->hasFetchError = true;
      rule->fetchError = rest;
    } else if (word == "columns") {
      // Several "columns" lines of a rule add up. They must come before its rows, which are
      // checked against the columns known so far.
      for (const std::string &item : Split(rest, ',')) {
        std::istringstream words(item);
        ScriptColumn col;
        std::string type;
        if (!(words >> col.name >> type) || !TypeOf(Lower(type), &col.code)) return bad("a column needs a name and a type");
        std::string width, more;
        if (words >> width) {
          // A width is a whole number of characters, at most what a server's text column holds.
          const bool digits = width.size() <= 5 && std::all_of(width.begin(), width.end(), [](unsigned char d) { return std::isdigit(d) != 0; });
          // At most five digits get this far, so atoi cannot overflow. Anything else becomes 0 and
          // fails the range check: "12x" and "100000" both give 0, while "40000" is converted and
          // then exceeds the maximum.
          col.width = digits ? std::atoi(width.c_str()) : 0;
          if (col.width < 1 || col.width > kMaxTextWidth || (words >> more))
            return bad("the width of column " + col.name + " is not a whole number from 1 to " + std::to_string(kMaxTextWidth));
        }
        rule->columns.push_back(col);
      }
    } else if (word == "out") {
      if (rule->hasOut) return bad("a rule has one \"out\" line");
      rule->hasOut = true;
      rule->outs = Split(rest, '|');
      // Only the exact word in capitals means null; "null" stays ordinary text.
      for (std::string &v : rule->outs)
        if (v == "NULL") v = kNull;
    } else if (word == "row") {
      std::vector<std::string> values = Split(rest, '|');
      // A row in a rule without columns fails here, since Split never returns an empty list.
      if (values.size() != rule->columns.size()) return bad("a row needs one value a column");
      for (std::string &v : values)
        if (v == "NULL") v = kNull;
      rule->rows.push_back(std::move(values));
    } else {
      return bad("unknown word \"" + word + "\"");
    }
  }
  return true;
}

// Appends one record to the log, or does nothing when there is no connection state or no log path.
// A file that cannot be opened is ignored, so logging never makes a statement fail.
void Log(DbmsConnection *c, const std::string &text) {
  ConnectionState *st = StateOf(c);
  if (!st || st->log.empty()) return;
  std::string line;
  for (char ch : text) {
    // Line breaks are escaped to keep each record on one line. Backslashes are doubled so that a
    // written "\n" in the text differs from an escaped line break.
    if (ch == '\n') line += "\\n";
    else if (ch == '\\') line += "\\\\";
    else line += ch;
  }
  // Opening and closing the file for each record puts it on disk in call order, so it can be read
  // while the connection is still open.
  if (FILE *f = std::fopen(st->log.c_str(), "a")) {
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

std::int32_t BufferSize(const ScriptColumn &col) {
  switch (col.code) {
    case cv::kServerTypeChar:
    case cv::kServerTypeFixedChar:
    // One byte more than the column's width, for the closing zero: a width of 20 needs 21 bytes.
    case cv::kServerTypeAnnotationText: return (col.width > 0 ? col.width : kTextWidth) + 1;
    case cv::kServerTypeBinary: return cv::kServerBinaryBufferSize;
    case cv::kServerTypeSdoGeometry: return static_cast<std::int32_t>(sizeof(cv::SdoGeometry));
    case cv::kServerTypeDate: return sizeof(cv::DateRec);
    case cv::kServerTypeTime: return sizeof(cv::TimeRec);
    case cv::kServerTypeDateTime: return sizeof(cv::DateTimeRec);
    // Numbers of every type, and logical values, travel as a double, whatever the server type's
    // own size.
    default: return sizeof(double);
  }
}

// Drops the result but keeps the prepared text and its output parameters, so that SrvExecutePrep
// can run the statement again. The program's columns pointer is cleared too, as it led into the
// vector emptied here.
void ReleaseResult(StatementState *st, ServerStatement *s) {
  st->rule = nullptr;
  st->results.clear();
  st->buffers.clear();
  st->sdo.clear();
  st->position = 0;
  s->columnCount = 0;
  s->columns = nullptr;
}

void Describe(StatementState *st, ServerStatement *s) {
  const std::size_t n = st->rule->columns.size();
  // The vectors get their full size before any address is taken; growing them later would
  // invalidate the pointers stored below.
  st->results.assign(n, ResultColumn{});
  st->buffers.resize(n);
  st->sdo.assign(n, cv::SdoValue());
  for (std::size_t i = 0; i < n; ++i) {
    st->buffers[i].assign(static_cast<std::size_t>(BufferSize(st->rule->columns[i])), '\0');
    ResultColumn &r = st->results[i];
    r.type = st->rule->columns[i].code;
    r.width = static_cast<std::int32_t>(st->buffers[i].size());
    r.data = st->buffers[i].data();
    // -1 marks a null value, which is what each column holds until a row is fetched.
    r.length = -1;
  }
  s->columnCount = static_cast<std::int32_t>(n);
  s->columns = n ? st->results.data() : nullptr;
}

// Runs a text: finds its rule, answers its error or describes its result.
int Run(DbmsConnection *c, ServerStatement *s, StatementState *st, const std::string &sql, bool log = true) {
  // The old result goes first, so a run that fails leaves nothing of it to fetch.
  ReleaseResult(st, s);
  ConnectionState *cs = StateOf(c);
  if (!cs) return SetText(c, kMsgDriverText, "The connection is not open."), 0;
  // SrvExecutePrep turns this off, because SrvPrepare has already recorded the text.
  if (log) Log(c, sql);
  for (Rule &rule : cs->script.rules) {
    // The first rule that matches and is not spent wins. With two rules for the same text, the
    // first marked "once", the first run gets the first answer and later runs get the second.
    if ((rule.once && rule.used) || !Matches(rule.pattern.c_str(), sql.c_str())) continue;
    // Marked before the error is looked at, so a "once" rule with an error fails a single time and
    // then makes way for later rules.
    rule.used = true;
    if (rule.hasError) return SetText(c, kMsgServerError, rule.error, "HY000"), 0;
    st->rule = &rule;
    Describe(st, s);
    return 1;
  }
  // Without "strict" an unmatched text succeeds with no result, which suits statements whose
  // answer does not matter to the script.
  if (cs->script.strict) return SetText(c, kMsgServerError, "No scripted answer for: " + sql, "HY000"), 0;
  return 1;
}

bool ReadNumbers(const std::string &text, const char *format, int *a, int *b, int *cc, int *d = nullptr,
                 int *e = nullptr, int *f = nullptr) {
  // For three numbers the last pointers are null, but the format then has only three conversions
  // and sscanf ignores surplus arguments.
  int n = std::sscanf(text.c_str(), format, a, b, cc, d, e, f);
  // The count decides, so text after the last number is accepted. A date and time needs all six:
  // "2024-03-05" alone yields three and is refused.
  return n >= (d ? 6 : 3);
}

// The row's value of column i into its buffer as the program reads it.
bool FillColumn(DbmsConnection *c, StatementState *st, std::size_t i, const std::string &value) {
  ResultColumn &r = st->results[i];
  char *data = r.data;
  // Clears what the previous row left, and also supplies the closing zero for text, whose last
  // byte is never written below.
  std::memset(data, 0, static_cast<std::size_t>(r.width));
  if (value == kNull) {
    r.length = -1;
    return true;
  }
  switch (r.type) {
    case cv::kServerTypeChar:
    case cv::kServerTypeFixedChar:
    case cv::kServerTypeAnnotationText:
    case cv::kServerTypeBinary: {
      // A text longer than the buffer is cut and its length set to -2 instead of a byte count. In
      // a column of width 3 the buffer has 4 bytes, so "abcde" is stored as "abc" with length -2.
      const std::size_t n = std::min(value.size(), static_cast<std::size_t>(r.width - 1));
      std::memcpy(data, value.data(), n);
      r.length = n < value.size() ? -2 : static_cast<std::int32_t>(n);
      return true;
    }
    case cv::kServerTypeSdoGeometry: {
      bool isNull = false;
      // The parser returns false both for a null geometry and for unreadable text; isNull tells
      // them apart, and only the second is an error.
      if (!cv::ParseSdoGeometryText(value, &st->sdo[i], &isNull)) {
        if (isNull) return r.length = -1, true;
        SetText(c, kMsgDriverText, "The script's geometry value cannot be read: " + value);
        return false;
      }
      const cv::SdoGeometry record = st->sdo[i].Record();
      std::memcpy(data, &record, sizeof record);
      r.length = static_cast<std::int32_t>(sizeof record);
      return true;
    }
    case cv::kServerTypeDate: {
      int y = 0, m = 0, d = 0;
      // Leaving the switch by break leads to the common message below that the value does not fit.
      if (!ReadNumbers(value, "%d-%d-%d", &y, &m, &d)) break;
      cv::DateRec out{static_cast<std::int16_t>(y), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
      std::memcpy(data, &out, sizeof out);
      r.length = sizeof out;
      return true;
    }
    case cv::kServerTypeTime: {
      int h = 0, mi = 0, sec = 0;
      if (!ReadNumbers(value, "%d:%d:%d", &h, &mi, &sec)) break;
      // The record runs from the smallest unit up, so "10:20:30" is stored as 0, 30, 20, 10.
      cv::TimeRec out{0, static_cast<std::uint8_t>(sec), static_cast<std::uint8_t>(mi), static_cast<std::int8_t>(h)};
      std::memcpy(data, &out, sizeof out);
      r.length = sizeof out;
      return true;
    }
    case cv::kServerTypeDateTime: {
      int y = 0, m = 0, d = 0, h = 0, mi = 0, sec = 0;
      if (!ReadNumbers(value, "%d-%d-%d %d:%d:%d", &y, &m, &d, &h, &mi, &sec)) break;
      cv::DateTimeRec out{};
      out.date = {static_cast<std::int16_t>(y), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
      out.time = {0, static_cast<std::uint8_t>(sec), static_cast<std::uint8_t>(mi), static_cast<std::int8_t>(h)};
      std::memcpy(data, &out, sizeof out);
      r.length = sizeof out;
      return true;
    }
    default: {
      char *end = nullptr;
      double v = std::strtod(value.c_str(), &end);
      // The whole value must be a number: an empty one leaves end at the start, and "12abc" leaves
      // it at "a".
      if (end == value.c_str() || *end) break;
      std::memcpy(data, &v, sizeof v);
      r.length = sizeof v;
      return true;
    }
  }
  SetText(c, kMsgDriverText, "The script's value does not fit its column: " + value);
  return false;
}

// Returns 0, the failure result, so that an entry point can report and return in one step.
int NotAvailable(DbmsConnection *c, const char *what) {
  SetText(c, kMsgDriverText, std::string(what) + " is not available in the scripted driver.");
  return 0;
}

// Columns count from 1. The null result comes with a message, so callers need only return their
// own default.
const ScriptColumn *Column(DbmsConnection *c, ServerStatement *s, int column) {
  StatementState *st = s ? StateOf(s) : nullptr;
  if (!st || !st->rule || column < 1 || column > static_cast<int>(st->rule->columns.size())) {
    SetText(c, kMsgDriverText, "There is no such result column.");
    return nullptr;
  }
  return &st->rule->columns[static_cast<std::size_t>(column - 1)];
}

// Reuses the state of an earlier run on the same statement. The plain new is replaced by one that
// returns null, letting the caller report lack of memory instead of throwing through the C
// interface.
StatementState *NewStatement(ServerStatement *s) {
  StatementState *&st = StateOf(s);
  if (!st) st = new (std::nothrow) StatementState;
  return st;
}

// Finds the value of a "key=value" item between semicolons. The key argument must be in lower
// case; the item's own name may be in any case. The first such item wins, and its value may
// contain "=" but no ";". A missing item and an empty one both give "".
std::string Item(const std::string &text, const char *key) {
  for (const std::string &item : Split(text, ';')) {
    std::size_t eq = item.find('=');
    if (eq != std::string::npos && Lower(Trim(item.substr(0, eq))) == key) return Trim(item.substr(eq + 1));
  }
  return "";
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int SrvInit(ServerDriver *driver) {
  driver->messageId = 0;
  // The toolkit is named after the file: cv<name>.so plays the toolkit <NAME>.
  Dl_info info{};
  // dladdr tells which file this function was loaded from, so copies of the library under
  // different names act as different toolkits.
  if (dladdr(reinterpret_cast<void *>(&SrvInit), &info) && info.dli_fname) {
    std::string file = info.dli_fname;
    std::size_t slash = file.rfind('/');
    if (slash != std::string::npos) file = file.substr(slash + 1);
    // More than 5 characters means that something stands between "cv" and ".so". For "cvdemo.so",
    // 9 characters long, the 4 from position 2 give "DEMO".
    if (file.size() > 5 && file.compare(0, 2, "cv") == 0 && file.compare(file.size() - 3, 3, ".so") == 0) {
      g_toolkit = file.substr(2, file.size() - 5);
      for (char &ch : g_toolkit) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
  }
  Copy(driver->toolkit, sizeof driver->toolkit, g_toolkit);
  return 1;
}

__attribute__((visibility("default"))) void SrvUnloadDriver(void) {}

__attribute__((visibility("default"))) int SrvConnect(DbmsConnection *c, const char *text) {
  Clear(c);
  const std::string items = text ? text : "";
  const std::string path = Item(items, "script");
  if (path.empty()) return SetText(c, kMsgDriverText, "The connection string names no SCRIPT."), 0;
  // Held by a unique_ptr until everything has succeeded, so the early return below frees it and
  // leaves the connection without state.
  auto st = std::make_unique<ConnectionState>();
  std::string problem;
  if (!ReadScript(path, &st->script, &problem)) return SetText(c, kMsgDriverText, problem), 0;
  st->log = Item(items, "log");
  const Script &sc = st->script;
  Copy(c->dbmsName, sizeof c->dbmsName, sc.dbms);
  Copy(c->dbmsVersionText, sizeof c->dbmsVersionText, sc.version);
  // atof reads the leading number only: a version of "19.3c" gives 19.3.
  c->dbmsVersion = std::atof(sc.version.c_str());
  Copy(c->quote, sizeof c->quote, sc.quote);
  Copy(c->userName, sizeof c->userName, sc.user);
  Copy(c->catalog, sizeof c->catalog, sc.database);
  Copy(c->qualifierSeparator, sizeof c->qualifierSeparator, sc.separator);
  Copy(c->infoText, sizeof c->infoText, "SCRIPT=" + path);
  c->ownerUsage = 1;
  c->connected = 1;
  // From here the connection owns the state, until SrvDisconnect deletes it.
  StateOf(c) = st.release();
  return 1;
}

__attribute__((visibility("default"))) int SrvDisconnect(DbmsConnection *c) {
  Clear(c);
  // Deleting null is allowed, so this also works on a connection that was never opened. It frees
  // the script into which statement results point.
  delete StateOf(c);
  StateOf(c) = nullptr;
  c->connected = 0;
  return 1;
}

__attribute__((visibility("default"))) int SrvBeginTransaction(DbmsConnection *c) {
  Clear(c);
  // Transactions are only recorded. A rollback restores nothing, not even the mark on a used
  // "once" rule.
  Log(c, "-- begin");
  return 1;
}

__attribute__((visibility("default"))) int SrvCommit(DbmsConnection *c) {
  Clear(c);
  Log(c, "-- commit");
  return 1;
}

__attribute__((visibility("default"))) int SrvRollback(DbmsConnection *c) {
  Clear(c);
  Log(c, "-- rollback");
  return 1;
}

__attribute__((visibility("default"))) int SrvExecute(DbmsConnection *c, ServerStatement *s, const char *sql) {
  Clear(c);
  StatementState *st = NewStatement(s);
  if (!st) return SetText(c, kMsgDriverText, "Not enough memory for the statement."), 0;
  // Runs the text directly and leaves any prepared text in the state as it was.
  return Run(c, s, st, sql ? sql : "");
}

__attribute__((visibility("default"))) int SrvPrepare(DbmsConnection *c, ServerStatement *s, const char *sql) {
  Clear(c);
  StatementState *st = NewStatement(s);
  if (!st) return SetText(c, kMsgDriverText, "Not enough memory for the statement."), 0;
  // A new text makes the old result and the old parameters meaningless, so both are dropped. No
  // rule is looked up yet: a scripted error appears when the statement is run.
  ReleaseResult(st, s);
  st->outputs.clear();
  st->sql = sql ? sql : "";
  // A prepared text is recorded once, before the values bound to it.
  Log(c, st->sql);
  s->parameterCount = static_cast<std::uint16_t>(std::count(st->sql.begin(), st->sql.end(), '?'));
  return 1;
}

// Checks the parameter, records its value in the log and remembers it if it is an output. The
// value plays no part in choosing a rule, since Run compares only the prepared text with its "?"
// markers.
__attribute__((visibility("default"))) int SrvBindParm(DbmsConnection *c, ServerStatement *s, ResultColumn *p,
                                                       std::uint16_t number) {
  Clear(c);
  StatementState *st = StateOf(s);
  if (!st || !p || number < 1) return NotAvailable(c, "A parameter without a prepared statement");
  if (p->direction != cv::kParameterIn && p->direction != cv::kParameterOut && p->direction != cv::kParameterInOut)
    return NotAvailable(c, "A parameter of this direction");
  const bool out = p->direction != cv::kParameterIn;
  const bool text = p->type == cv::kServerTypeChar || p->type == cv::kServerTypeFixedChar;
  if (out && !text && p->type != cv::kServerTypeFloat && p->type != cv::kServerTypeInteger &&
      p->type != cv::kServerTypeDecimal && p->type != cv::kServerTypeSmallInt)
    return NotAvailable(c, "An output parameter of this type");
  // WriteOutputs relies on this check: it subtracts 1 from a text's width for the closing zero and
  // copies a whole double for a number.
  if (out && (!p->data || p->width < (text ? 1 : static_cast<std::int32_t>(sizeof(double)))))
    return NotAvailable(c, "An output parameter without room for its value");
  std::string value;
  // An output-only parameter passes through here as well, but its value is not logged.
  if (!p->data || (p->direction == cv::kParameterInOut && p->length == -1)) value = "NULL";
  else if (text) value = "'" + std::string(p->data, strnlen(p->data, static_cast<std::size_t>(p->width))) + "'";
  else if (p->type == cv::kServerTypeSdoGeometry) {
    cv::SdoGeometry record{};
    std::memcpy(&record, p->data, sizeof record);
    cv::SdoValue v;
    value = cv::SdoValueFromRecord(record, &v) ? cv::FormatSdoGeometryText(v) : "<damaged geometry>";
  } else {
    double d = 0;
    std::memcpy(&d, p->data, sizeof d);
    char buffer[40];
    // 17 significant digits are enough to read the same double back; 0.1 appears as
    // 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    value = buffer;
  }
  // Parameters may be bound in any order: binding number 3 first makes three slots, the first two
  // null. Binding a number again as input clears its output slot. The descriptor is kept by
  // address, so it must stay alive until the statement has run.
  if (st->outputs.size() < number) st->outputs.resize(number, nullptr);
  st->outputs[number - 1] = out ? p : nullptr;
  const std::string n = std::to_string(number);
  if (p->direction == cv::kParameterOut) Log(c, "-- bind " + n + " out");
  else if (p->direction == cv::kParameterInOut) Log(c, "-- bind " + n + " inout " + value);
  else Log(c, "-- bind " + n + " " + value);
  return 1;
}

// The rule's out values into the statement's output parameters, in marker order.
int WriteOutputs(DbmsConnection *c, StatementState *st) {
  // Pairs each output with its marker number, which the log needs. Values go by position among the
  // outputs, not among all markers: with marker 1 an input and 2 and 3 outputs, "out a | b" gives
  // "a" to marker 2 and "b" to marker 3.
  std::vector<std::pair<std::size_t, ResultColumn *>> outputs;
  for (std::size_t i = 0; i < st->outputs.size(); ++i)
    if (st->outputs[i]) outputs.emplace_back(i + 1, st->outputs[i]);
  if (outputs.empty()) return 1;
  // Output parameters need a scripted answer even when the script is not strict, as there would be
  // nothing to put into them.
  if (!st->rule || !st->rule->hasOut)
    return SetText(c, kMsgServerError, "No scripted out values for: " + st->sql, "HY000"), 0;
  if (st->rule->outs.size() != outputs.size())
    return SetText(c, kMsgServerError, "The script gives " + std::to_string(st->rule->outs.size()) +
                                           " out values for " + std::to_string(outputs.size()) + " output parameters",
                   "HY000"),
           0;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    ResultColumn *p = outputs[k].second;
    const std::string &value = st->rule->outs[k];
    if (value == kNull) {
      // Only the length tells of the null; the program's data stays as it was.
      p->length = -1;
    } else if (p->type == cv::kServerTypeChar || p->type == cv::kServerTypeFixedChar) {
      // A width of 5 leaves room for 4 bytes, so "abcdef" arrives as "abcd" with length -2.
      const std::size_t room = static_cast<std::size_t>(p->width) - 1, n = std::min(room, value.size());
      std::memcpy(p->data, value.data(), n);
      p->data[n] = '\0';
      p->length = n < value.size() ? -2 : static_cast<std::int32_t>(n);
    } else {
      char *end = nullptr;
      const double d = std::strtod(value.c_str(), &end);
      // Outputs before this one have already been written and logged when a bad number stops the
      // loop.
      if (end == value.c_str() || *end)
        return SetText(c, kMsgDriverText, "The script's out value is not a number: " + value), 0;
      std::memcpy(p->data, &d, sizeof d);
      p->length = static_cast<std::int32_t>(sizeof d);
    }
    Log(c, "-- out " + std::to_string(outputs[k].first) + " " + (value == kNull ? std::string("NULL") : value));
  }
  return 1;
}

__attribute__((visibility("default"))) int SrvExecutePrep(DbmsConnection *c, ServerStatement *s) {
  Clear(c);
  StatementState *st = StateOf(s);
  if (!st) return NotAvailable(c, "Running a statement that was not prepared");
  // The outputs are written only after a successful run, because they come from the rule that Run
  // has just chosen.
  return Run(c, s, st, st->sql, false) && WriteOutputs(c, st) ? 1 : 0;
}

// Values go into the statement's own buffers, so the descriptor passed in is not used. Directions
// are -1 next, -2 previous, -3 first, -4 last, and a positive number for that row.
__attribute__((visibility("default"))) int SrvFetch(DbmsConnection *c, ServerStatement *s, ResultColumn *,
                                                    std::int32_t direction) {
  Clear(c);
  StatementState *st = StateOf(s);
  if (!st || !st->rule || st->rule->columns.empty()) {
    c->messageId = cv::kServerNoMoreRows;
    return 0;
  }
  const long count = static_cast<long>(st->rule->rows.size());
  long next = 0;
  switch (direction) {
    case -1: next = st->position + 1; break;
    case -2: next = st->position - 1; break;
    case -3: next = 1; break;
    case -4: next = count; break;
    default:
      if (direction < 1) return SetText(c, kMsgDriverText, "There is no such fetch direction."), 0;
      next = direction;
  }
  // Only a step forward past the last row meets the scripted failure. The position stays put, so
  // trying again fails again.
  if (next > count && direction == -1 && st->rule->hasFetchError)
    return SetText(c, kMsgServerError, st->rule->fetchError, "08006"), 0;
  if (next < 1 || next > count) {
    // The position stops one step outside the rows. With 3 rows, asking for row 10 sets it to 4,
    // from where "previous" returns row 3; going back before row 1 sets it to 0, from where "next"
    // returns row 1.
    st->position = next < 1 ? 0 : count + 1;
    c->messageId = cv::kServerNoMoreRows;
    return 0;
  }
  // Moved before the values are converted, so after a row with a bad value the next fetch goes on
  // to the following row.
  st->position = next;
  const std::vector<std::string> &row = st->rule->rows[static_cast<std::size_t>(next - 1)];
  for (std::size_t i = 0; i < row.size(); ++i)
    if (!FillColumn(c, st, i, row[i])) return 0;
  return 1;
}

__attribute__((visibility("default"))) int SrvClose(DbmsConnection *c, ServerStatement *s, int release) {
  Clear(c);
  StatementState *st = StateOf(s);
  if (!st) return 1;
  // Closing without release keeps the result and goes back before its first row, so it can be
  // fetched again.
  if (!release) {
    st->position = 0;
    return 1;
  }
  // Has to come before the delete, as it resets the statement's columns pointer, which leads into
  // the state.
  ReleaseResult(st, s);
  delete st;
  StateOf(s) = nullptr;
  return 1;
}

__attribute__((visibility("default"))) int SrvBindColumn(DbmsConnection *c, ServerStatement *s, ResultColumn *) {
  Clear(c);
  // Nothing is remembered about the program's column; the call only checks that the statement has
  // been used.
  return StateOf(s) ? 1 : NotAvailable(c, "Binding a column without a result");
}

__attribute__((visibility("default"))) std::int32_t SrvNumColumns(DbmsConnection *c, ServerStatement *s) {
  Clear(c);
  StatementState *st = s ? StateOf(s) : nullptr;
  return st && st->rule ? static_cast<std::int32_t>(st->rule->columns.size()) : 0;
}

__attribute__((visibility("default"))) const char *SrvColumnName(DbmsConnection *c, ServerStatement *s, int column) {
  const ScriptColumn *col = Column(c, s, column);
  if (!col) return "";
  // The returned pointer holds until the next name is asked for on this statement or the statement
  // is released, so a caller that needs two names must copy the first.
  StateOf(s)->lastName = col->name;
  return StateOf(s)->lastName.c_str();
}

__attribute__((visibility("default"))) const char *SrvColumnAlias(DbmsConnection *c, ServerStatement *s, int column) {
  return SrvColumnName(c, s, column);
}

__attribute__((visibility("default"))) int SrvColumnEditable(DbmsConnection *c, ServerStatement *s, int column) {
  return Column(c, s, column) ? 1 : 0;
}

__attribute__((visibility("default"))) std::int32_t SrvColumnPrecision(DbmsConnection *c, ServerStatement *s, int column) {
  const ScriptColumn *col = Column(c, s, column);
  // 0 stands both for a column without a written width and for one that does not exist; the latter
  // also leaves a message.
  return col ? col->width : 0;
}

__attribute__((visibility("default"))) std::int32_t SrvColumnScale(DbmsConnection *c, ServerStatement *s, int column) {
  // The scale is 0 either way; Column is called for the message it sets when there is no such
  // column.
  return Column(c, s, column) ? 0 : 0;
}

__attribute__((visibility("default"))) std::uint8_t SrvColumnType(DbmsConnection *c, ServerStatement *s, int column) {
  const ScriptColumn *col = Column(c, s, column);
  return col ? col->code : 0;
}

// Gives the server type's width, not the buffer's: a text column of width 20 answers 20 here while
// its descriptor says 21, and an integer answers 4 although it is fetched as an 8-byte double.
__attribute__((visibility("default"))) std::int32_t SrvColumnWidth(DbmsConnection *c, ServerStatement *s, int column) {
  const ScriptColumn *col = Column(c, s, column);
  if (!col) return -1;
  switch (col->code) {
    case cv::kServerTypeChar:
    case cv::kServerTypeFixedChar: return col->width > 0 ? col->width : kTextWidth;
    case cv::kServerTypeInteger: return 4;
    case cv::kServerTypeSmallInt: return 2;
    case cv::kServerTypeLogical: return 1;
    default: return 8;
  }
}

__attribute__((visibility("default"))) int SrvSources(char *buffer, int size) {
  if (!buffer || size < 1) return 0;
  // The list is empty, but the buffer is ended properly so that the caller can read it as a
  // string.
  buffer[0] = '\0';
  return 0;
}

__attribute__((visibility("default"))) int SrvColumnValue(void) { return 0; }
__attribute__((visibility("default"))) int SrvGetConnectOption(void) { return 0; }
__attribute__((visibility("default"))) int SrvSetConnectOption(void) { return 0; }
__attribute__((visibility("default"))) int SrvDBError(void) { return 0; }
__attribute__((visibility("default"))) int SrvIterateQualifiers(void) { return 0; }

__attribute__((visibility("default"))) int SrvIterateOwners(DbmsConnection *c, int phase, char *, int) {
  Clear(c);
  // Phase 3 succeeds without doing anything; the other phases report that the listing is not
  // available. The two functions below follow the same pattern.
  return phase == 3 ? 1 : NotAvailable(c, "Listing owners");
}

__attribute__((visibility("default"))) int SrvIterateTables(DbmsConnection *c, int phase, const char *, char *, int) {
  Clear(c);
  return phase == 3 ? 1 : NotAvailable(c, "Listing tables");
}

__attribute__((visibility("default"))) int SrvIterateColumns(DbmsConnection *c, int phase, char *, std::int32_t *,
                                                             std::int32_t *) {
  Clear(c);
  return phase == 3 ? 1 : NotAvailable(c, "Listing columns");
}

__attribute__((visibility("default"))) int SrvTableInfo(DbmsConnection *c, const char *, const char *owner,
                                                        const char *table, char *info, int *found) {
  Clear(c);
  if (found) *found = 0;
  ConnectionState *st = StateOf(c);
  // A script without any "key" line reports the feature as unavailable. With keys, a table that is
  // not listed succeeds with 0 columns found.
  if (!st || st->script.keys.empty()) return NotAvailable(c, "Reading a table's key");
  const std::string name = Lower(table ? table : "");
  // A script's key may name the table alone or with its owner: "Orders" of owner "Sales" matches
  // both "orders" and "sales.orders". The first entry that fits is used.
  const std::string qualified = Lower(owner && *owner ? std::string(owner) + "." : "") + name;
  for (const auto &entry : st->script.keys) {
    if (entry.first != name && entry.first != qualified) continue;
    // One 132-byte entry a column, each beginning with the column's name.
    constexpr std::size_t kEntry = 132;
    // The caller's block must hold 132 bytes for each key column; the second name begins at byte
    // 132. A null block is allowed when only the count is wanted.
    for (std::size_t i = 0; i < entry.second.size(); ++i) {
      if (info) Copy(info + i * kEntry, kEntry, entry.second[i]);
    }
    if (found) *found = static_cast<int>(entry.second.size());
    return 1;
  }
  return 1;
}

}  // extern "C"
