// The WFS statements: the registration of a WFS table (the WFS type of Register Table)
// and WFS Refresh Table.
#include <cstring>
#include <filesystem>
#include <string>

#include "clause_parsers.h"
#include "error_stack.h"
#include "interpreter.h"
#include "keywords.h"
#include "open_tables.h"
#include "paths.h"
#include "table_record.h"
#include "table_versions.h"
#include "token.h"
#include "vfile.h"
#include "webservices/wfs/wfs_features.h"
#include "webservices/wfs/wfs_messages.h"
#include "webservices/wfs/wfs_request.h"
#include "wfs_tables.h"

namespace cv {

namespace {

constexpr unsigned kMsgWfsTableNotOpen = 311;  // ^0 the table

std::string RequestPathOf(const std::string &tab) {
  return std::filesystem::path(tab).replace_extension(".xml").string();
}

bool LoadRequest(const std::string &path, WfsRequest *request) {
  if (!ReadWfsRequest(path.c_str(), request)) {
    PostError(4, kMsgWfsRequestMissing, path.c_str(), nullptr);
    return false;
  }
  return true;
}

int RunWfsStatement(int) {
  NextToken();  // past "wfs"
  if (!ExpectKeyword(kKwRefresh) || !ExpectKeyword(kKwTable)) return 0;
  char name[32];
  if (!ParseFromTableName(name)) return 0;
  if (IsCompileMode()) return 1;
  return RefreshWfsTableFeatures(name);
}

}  // namespace

bool IsWfsTableName(const char *tableName) {
  TableRecord *t = FindTable(tableName);
  return t && IsWfsTable(t);
}

int RegisterWfsTable(const char *requestPath, const char *tabPath) {
  // The request file sits beside the table, named after it.
  const std::string request = RequestPathOf(tabPath);
  WfsRequest r;
  if (!LoadRequest(requestPath, &r)) return 0;
  if (std::filesystem::path(requestPath) != std::filesystem::path(request) && !WriteWfsRequest(request.c_str(), r)) {
    PostError(4, kMsgWfsCannotWrite, request.c_str(), nullptr);
    return 0;
  }
  WfsFetch fetch;
  if (!FetchWfsFeatures(r, &fetch)) return 0;
  return WriteWfsCache(fetch, r, tabPath, request.c_str());
}

int RefreshWfsTableFeatures(const char *tableName) {
  TableRecord *t = FindTable(tableName);
  if (!t) {
    PostError(4, kMsgWfsTableNotOpen, tableName, nullptr);
    return 0;
  }
  if (!IsWfsTableName(tableName)) {
    PostError(4, kMsgWfsNotWfsTable, tableName, nullptr);
    return 0;
  }
  char tab[kMaxPath];
  GetTableFileName(t, tab, sizeof tab);
  char name[32];
  std::strncpy(name, t->name, sizeof name - 1);
  name[sizeof name - 1] = '\0';
  WfsRequest r;
  if (!LoadRequest(RequestPathOf(tab), &r)) return 0;
  // Fetched first: a failure here leaves the open table and its files untouched.
  WfsFetch fetch;
  if (!FetchWfsFeatures(r, &fetch)) return 0;
  CloseTable(t);
  const int written = WriteWfsCache(fetch, r, tab, RequestPathOf(tab).c_str());
  // Open again under its name, refreshed or (when the new files could not be written) as it was.
  const int opened = OpenTableByFile(tab, name, 0, 0, 0, 1);
  return written && opened;
}

void InstallWfsStatements() {
  RegisterStatementHandler(kDispatchMain, kKwWfs, RunWfsStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv
