// The columns a table's browser starts with when the user opens one from a command: the
// table's metadata may name them under "\DefaultBrowser\Columns" (a Count, then an
// Expression and an optional Alias per column), else the browser shows every column. The
// browser opens through a Browse statement run as typed, so it is echoed and recorded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "browser_window.h"
#include "error_stack.h"
#include "interpreter.h"
#include "open_tables.h"
#include "res_string.h"
#include "table_metadata.h"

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
