// The columns a table's browser starts with when the user opens one from a command: the
// table's metadata may name them under "\DefaultBrowser\Columns" (a Count, then an
// Expression and an optional Alias per column), else the browser shows every column. The
// browser opens through a Browse statement run as typed, so it is echoed and recorded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/metadata/table_metadata.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr const char *kDefaultColumnsKey = "\\DefaultBrowser\\Columns";

// A metadata value, present only when it is not empty.
std::string MetadataText(TableRecord *t, const std::string &key, int size) {
  std::string buffer(static_cast<std::size_t>(size) + 1, '\0');
  if (!GetTableMetadata(t, key.c_str(), size + 1, buffer.data())) {
    ClearErrors();
    return std::string();
  }
  return std::string(buffer.c_str());
}

}  // namespace

int BuildDefaultBrowseColumnList(TableRecord *t, std::string *out) {
  out->clear();
  if (!t) return 0;
  const std::string countText = MetadataText(t, std::string(kDefaultColumnsKey) + "\\Count", 31);
  char *end = nullptr;
  const long count = countText.empty() ? 0 : std::strtol(countText.c_str(), &end, 10);
  if (count < 1 || (end && *end)) return 0;
  std::string list;
  for (long n = 1; n <= count && n <= 250; ++n) {
    const std::string column = std::string(kDefaultColumnsKey) + "\\Column\\" + std::to_string(n);
    const std::string expression = MetadataText(t, column + "\\Expression", 255);
    if (expression.empty()) continue;
    if (!list.empty()) list += ", ";
    list += expression;
    const std::string alias = MetadataText(t, column + "\\Alias", 33);
    if (!alias.empty()) list += " " + alias;
  }
  if (list.empty()) return 0;
  *out = list;
  return 1;
}

int ClearDefaultBrowserColumns(TableRecord *t) {
  if (!t) return 0;
  const std::string countKey = std::string(kDefaultColumnsKey) + "\\Count";
  const std::string countText = MetadataText(t, countKey, 31);
  char *end = nullptr;
  const long count = countText.empty() ? 0 : std::strtol(countText.c_str(), &end, 10);
  if (count < 1 || (end && *end)) return 1;
  // Clearing the default never reports errors: what could not be emptied only makes the
  // answer 0.
  SavedErrors saved;
  SaveErrors(&saved);
  int ok = 1;
  int wasSet = 0;
  if (!ClearTableMetadataValue(t, countKey.c_str(), &wasSet) || !wasSet) ok = 0;
  for (long n = 1; n <= count; ++n) {
    const std::string column = std::string(kDefaultColumnsKey) + "\\Column\\" + std::to_string(n);
    for (const char *part : {"\\Expression", "\\Alias"}) {
      wasSet = 0;
      if (!ClearTableMetadataValue(t, (column + part).c_str(), &wasSet) || !wasSet) ok = 0;
    }
  }
  RestoreErrors(&saved);
  return ok;
}

int SaveDefaultBrowserColumns(const BrowserRecord *b) {
  if (!b || !b->table) return 0;
  TableRecord *t = b->table;
  // The table's own columns in their order need no default: the old one only goes.
  if (BrowserShowsTableColumns(b)) return ClearDefaultBrowserColumns(t);
  ClearDefaultBrowserColumns(t);
  SavedErrors saved;
  SaveErrors(&saved);
  int ok = SetTableMetadata(t, (std::string(kDefaultColumnsKey) + "\\Count").c_str(),
                            std::to_string(b->columns.size()).c_str());
  for (std::size_t i = 0; ok && i < b->columns.size(); ++i) {
    const ColumnInfo &c = b->columns[i];
    const std::string column = std::string(kDefaultColumnsKey) + "\\Column\\" + std::to_string(i + 1);
    std::string expression = BrowserColumnExpressionText(c);
    if (expression.size() > 255) expression.resize(255);
    std::string alias;
    if (!StringsEqualNoCase(expression.c_str(), c.name)) {
      alias = "\"";
      for (const char *p = c.name; *p; ++p) {
        if (*p == '"') alias += '"';
        alias += *p;
      }
      alias += '"';
    }
    ok = SetTableMetadata(t, (column + "\\Expression").c_str(), expression.c_str()) &&
         SetTableMetadata(t, (column + "\\Alias").c_str(), alias.c_str());
  }
  RestoreErrors(&saved);
  return ok ? 1 : 0;
}

int BrowseTable(const char *name) {
  if (!name || !*name) return 0;
  std::string statement;
  std::string list;
  if (BuildDefaultBrowseColumnList(FindTable(name), &list)) {
    statement = "Browse " + list + " From " + name;
  } else {
    char text[160];
    std::snprintf(text, sizeof text, LoadResString(kMsgBrowseEverything), name);
    statement = text;
  }
  return RunStatementText(statement.c_str(), 1);
}

}  // namespace cv
