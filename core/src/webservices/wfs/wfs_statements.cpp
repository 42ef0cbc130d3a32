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
#include "row_edit.h"
#include "table_versions.h"
#include "window_registry.h"
#include "token.h"
#include "vfile.h"
#include "platform/webservice/web_service_abi.h"
#include "web_service_library.h"
#include "webservices/wfs/wfs_feature_ids.h"
#include "webservices/wfs/wfs_features.h"
#include "webservices/wfs/wfs_messages.h"
#include "webservices/wfs/wfs_request.h"
#include "wfs_tables.h"

namespace cv {

namespace {

constexpr unsigned kMsgWfsTableNotOpen = 311;  // ^0 the table
constexpr unsigned kMsgWfsTableInUse = 683;    // ^0 the table

std::string RequestPathOf(const std::string &tab) {
  return std::filesystem::path(tab).replace_extension(".xml").string();
}

std::string FeatureIdPathOf(const std::string &tab) {
  return std::filesystem::path(tab).replace_extension(".fid").string();
}

// Whether the request's server takes transactions (its capabilities say so).
bool IsTransactional(const WfsRequest &r) {
  LoadWebServiceLibrary();  // on first use; a failure leaves the entries missing
  auto caps = reinterpret_cast<CvWfsCapabilitiesFn>(ResolveWebServiceEntry("WFS_Capabilities"));
  void *client = caps ? CreateWfsClient() : nullptr;
  if (!client) return false;
  const int flags = caps(client, r.server.c_str(), r.version.c_str(), nullptr, nullptr);
  if (flags < 0) RetrieveWebServiceErrors(false);
  return flags > 0 && (flags & CV_WFS_TRANSACTIONAL);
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

bool IsEditableWfsTableFile(int tabFile) {
  char path[kMaxPath];
  if (VFileGetPath(tabFile, path) < 0) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(FeatureIdPathOf(path), ec);
}

int RegisterWfsTable(const char *requestPath, const char *tabPath, bool editable) {
  WfsRequest r;
  if (!LoadRequest(requestPath, &r)) return 0;
  WfsFetch fetch;
  if (!FetchWfsFeatures(r, &fetch)) return 0;
  // The request beside the table, with the geometry property a save names.
  if (r.geometryName.empty()) r.geometryName = fetch.geometryName;
  return WriteWfsCache(fetch, r, tabPath, editable && IsTransactional(r));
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
  if (!IsCleanWfsTable(t)) {
    PostError(4, kMsgWfsTableInUse, tableName, nullptr);  // its edits are not saved
    return 0;
  }
  char tab[kMaxPath];
  GetTableFileName(t, tab, sizeof tab);
  WfsRequest r;
  if (!LoadRequest(RequestPathOf(tab), &r)) return 0;
  // Fetched first: a failure here leaves the open table and its files untouched.
  WfsFetch fetch;
  if (!FetchWfsFeatures(r, &fetch)) return 0;
  std::error_code ec;
  const bool editable = std::filesystem::is_regular_file(FeatureIdPathOf(tab), ec);
  // The files are replaced under the open table, which keeps its columns, windows and
  // layers and reads its rows and objects anew.
  TableStorage *s = t->members[0];
  std::vector<FieldDef> columns;
  for (int k = 0; k < s->fieldCount; ++k) columns.push_back(s->fields[k]);
  if (!WriteWfsCache(fetch, r, tab, editable, &columns)) return 0;
  RereadOpenTableFiles(s);
  NotifyTableRowsChanged(s, -1, -1);
  return 1;
}

void InstallWfsStatements() {
  RegisterStatementHandler(kDispatchMain, kKwWfs, RunWfsStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv
