// Small queries of the server dialects: a statement run and its rows read as texts and
// numbers, for catalog look-ups, probes and counts. A probe whose failure only means "no"
// runs quiet: nothing it posts stays on the error stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cv {

struct DbmsConnection;

struct ServerQueryValue {
  std::uint8_t type = 0;   // the column's type code (kServerType*)
  bool isNull = true;
  std::string text;        // character columns
  double number = 0;       // numeric columns
  bool IsNumeric() const { return type == 2 || type == 3 || type == 4 || type == 8; }
  bool IsText() const { return type == 1 || type == 16 || type == 17; }
};
using ServerQueryRow = std::vector<ServerQueryValue>;

// Runs `sql` and reads at most `limit` rows. False when the statement fails (its message
// posted, unless quiet); true with no rows when it gives none.
bool RunServerQuery(DbmsConnection *c, const std::string &sql, std::vector<ServerQueryRow> *rows, bool quiet,
                    int limit = 1);
// Runs a statement that gives no rows; false (message posted unless quiet) when it fails.
bool RunServerCommand(DbmsConnection *c, const std::string &sql, bool quiet);

}  // namespace cv
