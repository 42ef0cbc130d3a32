/*
 * Runs a statement, copies its fetched columns into typed values and closes it; a command takes
 * the same path without a row list, so nothing is fetched.
 */
#include "servers/oracle/server_query.h"

#include <cstring>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"

namespace cv {

bool RunServerQuery(DbmsConnection *c, const std::string &sql, std::vector<ServerQueryRow> *rows, bool quiet,
                    int limit) {
  if (rows) rows->clear();
  SavedErrors saved{};
  if (quiet) SaveErrors(&saved);
  ServerStatement *s = c ? ServerExecute(c, sql.c_str()) : nullptr;
  if (!s) {
    if (quiet) RestoreErrors(&saved);
    return false;
  }
  bool ok = true;
  // A null row list or a limit of 0 skips fetching. A fetch that fails returns false but keeps the
  // rows read before it.
  for (int n = 0; rows && n < limit && s->columns && s->columnCount > 0; ++n) {
    if (!ServerFetch(c, s, -1)) {
      ok = false;
      break;
    }
    if (IsStatementAtEnd(s)) break;
    ServerQueryRow row(static_cast<std::size_t>(s->columnCount));
    for (int i = 0; i < s->columnCount; ++i) {
      const ResultColumn &r = s->columns[i];
      ServerQueryValue &v = row[static_cast<std::size_t>(i)];
      v.type = r.type;
      v.isNull = r.length == -1;
      if (v.isNull || !r.data) continue;
      if (v.IsText()) {
        // The length is capped at the column width, so text that fills it without a terminator is
        // not read past.
        v.text.assign(r.data, strnlen(r.data, static_cast<std::size_t>(r.width)));
      } else if (v.IsNumeric() || r.type == kServerTypeLogical) {
        std::memcpy(&v.number, r.data, sizeof v.number);
      }
    }
    rows->push_back(std::move(row));
  }
  // Closing before the restore means errors posted while closing are dropped in quiet mode too.
  ServerCloseStatement(c, s);
  if (quiet) RestoreErrors(&saved);
  return ok;
}

bool RunServerCommand(DbmsConnection *c, const std::string &sql, bool quiet) {
  return RunServerQuery(c, sql, nullptr, quiet, 0);
}

}  // namespace cv
