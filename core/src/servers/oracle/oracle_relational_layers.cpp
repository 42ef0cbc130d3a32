/*
 * Rewrites a query on table T so that it also reads the ordinate rows of T_SDOGEOM.
 * IsSdoLayerTable is the one function that asks the server; its points-per-row count then decides
 * how many ordinate columns AddSdoGeometrySelectItems adds. The others edit the FROM, WHERE and
 * ORDER BY texts in place, all naming the geometry table through SdoGeometryTableText so that the
 * parts agree. The two that return a bool leave their text or list unchanged when they refuse.
 */
#include "servers/oracle/oracle_relational_layers.h"

#include <cctype>
#include <cstring>

#include "servers/server_layer.h"
#include "servers/oracle/server_query.h"

namespace cv {

namespace {
namespace oracle_relational_layers {

std::string Quoted(const std::string &quote, const std::string &name) { return QuoteNameWith(quote, name); }

// The words of a clause: split at white space, quoted texts and bracketed groups whole.
std::vector<std::string> Words(const std::string &text) {
  // Keeping brackets and quotes whole hides the words inside them: a GROUP BY within a subquery,
  // or a quoted "FOR", is not taken for a keyword of the clause itself.
  std::vector<std::string> out;
  std::string cur;
  char quote = 0;
  int depth = 0;
  for (char ch : text) {
    if (quote) {
      cur += ch;
      if (ch == quote) quote = 0;
      continue;
    }
    if (ch == '\'' || ch == '"') quote = ch;
    else if (ch == '(') ++depth;
    else if (ch == ')' && depth > 0) --depth;
    // Depth is already back to 0 at the closing bracket, which is no space and so still joins its
    // word.
    if (depth == 0 && (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')) {
      if (!cur.empty()) out.push_back(cur), cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Only w is folded to upper case, so the keyword must be given in capitals.
bool IsWord(const std::string &w, const char *word) {
  if (w.size() != std::strlen(word)) return false;
  for (std::size_t i = 0; i < w.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(w[i])) != word[i]) return false;
  return true;
}

}  // namespace oracle_relational_layers
}  // namespace

using namespace oracle_relational_layers;

bool IsSdoLayerTable(DbmsConnection *c, const std::string &owner, const std::string &table, int *pointsPerRow) {
  if (!c || std::strcmp(c->dbmsName, kOracleSdoServerName) != 0) return false;
  const std::string q = c->quote;
  const std::string name = (owner.empty() ? "" : Quoted(q, owner) + ".") + Quoted(q, table + "_SDOLAYER");
  std::vector<ServerQueryRow> rows;
  if (!RunServerQuery(c, "Select SDO_ORDCNT from " + name, &rows, true) || rows.empty()) return false;
  // The count is the server's word: one out of any sensible range is no count (and never
  // cast as it stands).
  const double count = rows[0][0].number;
  // Two ordinates make a point, so a count of 6 gives 3. The range test comes before the cast
  // because converting a double that int cannot hold is undefined.
  if (pointsPerRow)
    *pointsPerRow = rows[0][0].IsNumeric() && !rows[0][0].isNull && count >= 0 && count < 1e6
                        ? static_cast<int>(count) / 2
                        : -1;
  return true;
}

std::string SdoGeometryTableText(const std::string &quotedTable, const std::string &quote) {
  if (quote.empty() || quotedTable.empty()) return quotedTable + "_SDOGEOM";
  // The closing quote is taken off and put back behind the suffix: "T" becomes "T_SDOGEOM", and an
  // owner in front stays as it is. This relies on a quote of one character.
  return quotedTable.substr(0, quotedTable.size() - 1) + "_SDOGEOM" + quote;
}

void AddSdoGeometryTable(std::string *from, const std::string &quotedTable, const std::string &quote) {
  *from += "," + SdoGeometryTableText(quotedTable, quote);
}

void AddSdoGeometryJoin(std::string *where, const std::string &quotedTable, const std::string &column,
                        const std::string &quote) {
  while (!where->empty() && where->back() == ' ') where->pop_back();
  *where += (where->empty() ? "" : " AND ") + std::string(" ") + quotedTable + "." + Quoted(quote, column) + " = " +
            SdoGeometryTableText(quotedTable, quote) + "." + Quoted(quote, "SDO_GID");
}

bool AddSdoGeometryOrder(std::string *clause, const std::string &quotedTable, const std::string &column,
                         const std::string &quote) {
  std::string before, tail;
  bool order = false, inTail = false;
  for (const std::string &w : Words(*clause)) {
    if (!inTail && IsWord(w, "GROUP")) return false;
    // From FOR on, words are kept apart, since a FOR UPDATE must stay behind the ordering.
    if (!inTail && IsWord(w, "FOR")) inTail = true;
    if (inTail) {
      tail += (tail.empty() ? "" : " ") + w;
      continue;
    }
    if (IsWord(w, "ORDER")) order = true;
    before += w + " ";
  }
  // With a user's ORDER BY the three columns follow it after a comma, as lesser sort keys;
  // otherwise a new ORDER BY is begun. Words are rejoined with single spaces.
  const std::string geometry = SdoGeometryTableText(quotedTable, quote);
  *clause = before + " " + (order ? "," : "ORDER BY ") + quotedTable + "." + Quoted(quote, column) + "," + geometry +
            ".SDO_ESEQ," + geometry + ".SDO_SEQ " + tail;
  return true;
}

bool AddSdoGeometrySelectItems(std::vector<std::string> *items, std::size_t index, const std::string &alias,
                               const std::string &column, const std::string &quote, int pointsPerRow) {
  // A negative count is how IsSdoLayerTable reports an unusable SDO_ORDCNT, so it is refused
  // before the list is touched.
  if (!items || index >= items->size() || pointsPerRow < 0) return false;
  items->erase(items->begin() + static_cast<std::ptrdiff_t>(index));
  items->push_back(alias + "." + Quoted(quote, column));
  for (const char *name : {"SDO_ETYPE", "SDO_ESEQ", "SDO_SEQ"}) items->push_back(Quoted(quote, name));
  // Column names count from 1: two points per row give SDO_X1, SDO_Y1, SDO_X2, SDO_Y2.
  for (int i = 1; i <= pointsPerRow; ++i) {
    items->push_back(Quoted(quote, "SDO_X" + std::to_string(i)));
    items->push_back(Quoted(quote, "SDO_Y" + std::to_string(i)));
  }
  return true;
}

}  // namespace cv
