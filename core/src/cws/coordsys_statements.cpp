// Create Map For and Drop Map statements composed from a table name and a system.
#include "cws/coordsys_statements.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/res_string.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kResCreateMapFor = 6266;

// A table name goes into the statement as the name it is; anything that could end it or
// add to it (not a name at all) is refused, so a name cannot change what the statement does.
bool IsPlainName(const char *name) {
  if (!name || !*name) return false;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
    if (!(std::isalnum(*p) || *p == '_' || *p >= 0x80)) return false;
  return true;
}

}  // namespace

int RunCoordSysStatementEx(const char *table, const CoordSys *cs, int echo, int withMZ) {
  if (!IsPlainName(table) || !cs) {
    PostError(4, kMsgSyntaxError, table ? table : "", nullptr);
    return 0;
  }
  char text[512];
  std::snprintf(text, sizeof text, LoadResString(kResCreateMapFor), table);
  std::string statement = std::string(text) + " ";
  char clause[301] = "";
  // A clause cut at 300 characters would make another system: refused instead.
  if (!CoordSysToText(cs, clause, sizeof clause, 1)) {
    PostError(4, kMsgSyntaxError, clause, nullptr);
    return 0;
  }
  statement += clause;
  if (withMZ && CoordSysSupportsMZ(cs)) statement += std::string(" ") + KeywordText(kKwSupportmz);
  return echo ? RunStatementText(statement.c_str(), 1) : RunStatementQuiet(statement.c_str(), 1);
}

int RunDropMap(const char *table) {
  if (!IsPlainName(table)) {
    PostError(4, kMsgSyntaxError, table ? table : "", nullptr);
    return 0;
  }
  const std::string statement = std::string("Drop Map ") + table;
  return RunStatementText(statement.c_str(), 1);
}

}  // namespace cv
