// A query saved as a table: a .TAB that opens the tables the query reads and names a
// query file beside it (the clauses of the Select that made the query). Opening that
// .TAB later runs the same Select again under the table's name, so the saved table
// follows the rows of its tables instead of keeping a copy of them.
//
// The .TAB:
//   !table
//   !version 450
//   Open Table "states.tab" as states Interactive      (one line per table read)
//
//   Definition Table
//     Type QUERY                                        (no line end)
// with a File line only when the query file is not the .TAB's own name with .QRY.
// Both files are written whole or not at all.
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/file_replacement.h"
#include "foundation/held_files.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kResQueryType = 6608;         // "QUERY"

std::string Quoted(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool EndsWithNoCase(const std::string &s, const char *tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && StringsEqualNoCase(s.c_str() + s.size() - n, tail);
}

// The path with its extension (the part after the last dot of the file name) replaced.
std::string WithExtension(const std::string &path, const char *ext) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot) + ext;
  return path + ext;
}

std::string FolderOf(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A table in the .TAB's folder (or below it) is named from there, so that the two can be
// moved together; any other by its whole path.
std::string PathFrom(const std::string &folder, const std::string &path) {
  if (!folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0)
    return path.substr(folder.size());
  return path;
}

}  // namespace

int SaveTableAsQuery(const TableRecord *query, const char *pathIn) {
  if (!pathIn || !*pathIn) return 0;
  QueryClauses clauses;
  if (!query || !GetQueryClauses(query, &clauses) || clauses.tables.empty()) {
    PostError(4, kMsgNotASavableQuery, query ? query->name : "", nullptr);
    return 0;
  }
  if (!QueryFileHoldsItsClauses(query)) return 0;
  char absolute[kMaxPath];
  strcpyn(absolute, pathIn, sizeof absolute);
  if (!NormalizePath(absolute)) {
    PostError(4, kMsgQueryFileUnusable, pathIn, nullptr);
    return 0;
  }
  // The definition always goes to a .TAB; its query file takes the same name.
  const std::string given = absolute;
  const std::string tab = EndsWithNoCase(given, ".tab") ? given : WithExtension(given, ".TAB");
  const std::string qry = WithExtension(tab, ".QRY");
  for (const std::string *f : {&tab, &qry}) {
    if (FindVFileOfFile(f->c_str())) {
      PostError(4, kMsgFileOpenAsTable, f->c_str(), nullptr);
      return 0;
    }
  }
  // A file the user marked read-only is left as it was, and so is the other.
  for (const std::string *f : {&tab, &qry})
    if (RefuseReadOnlyFile(f->c_str())) return 0;
  // Every table the query reads must be reopened from a file of its own.
  const std::string folder = FolderOf(tab);
  std::string opens;
  for (int i = 0; i < query->sourceTableCount && i < kMaxSourceTables; ++i) {
    const TableRecord *t = query->sourceTables[i];
    if (!t) continue;
    char file[kMaxPath] = "";
    if (!IsQueryResultTable(t)) GetTableFileName(t, file, sizeof file);
    if (!file[0]) {
      PostError(4, kMsgQuerySourceHasNoFile, t->name, nullptr);
      return 0;
    }
    opens += "Open Table " + Quoted(PathFrom(folder, file)) + " as " + t->name + " Interactive\n";
  }
  std::string definition = "!table\n!version 450\n" + opens + "\nDefinition Table\n  Type " +
                           std::string(LoadResString(kResQueryType));
  std::string text;
  QueryClausesToText(clauses, &text);
  const FileContent files[] = {{tab, definition.data(), definition.size()}, {qry, text.data(), text.size()}};
  return ReplaceFiles(files, 2);
}

}  // namespace cv
