// The WFS statements: the registration of a WFS table (the WFS type of Register Table)
// and WFS Refresh Table.
#include <cstring>
#include <filesystem>
#include <string>

#include <algorithm>
#include <cstdint>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "windows/map/map_window.h"
#include "render/style_clause.h"
#include "render/style_records.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "servers/server_layer.h"
#include "tables/table_record.h"
#include "tables/edits/row_edit.h"
#include "tables/table_versions.h"
#include "windows/registry/window_registry.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"
#include "platform/webservice/web_service_abi.h"
#include "webservices/web_service_library.h"
#include "webservices/wfs/wfs_feature_ids.h"
#include "webservices/wfs/wfs_features.h"
#include "webservices/wfs/wfs_messages.h"
#include "webservices/wfs/wfs_request.h"
#include "webservices/wfs/wfs_tables.h"

namespace cv {

namespace {

std::string RequestPathOf(const std::string &tab) {
  return std::filesystem::path(tab).replace_extension(".xml").string();
}

std::string FeatureIdPathOf(const std::string &tab) {
  return std::filesystem::path(tab).replace_extension(".fid").string();
}

// Whether the request's server takes transactions (its capabilities say so): 1 yes, 0 no,
// -1 when it could not be asked (the library's errors posted).
int TransactionalServer(const WfsRequest &r) {
  LoadWebServiceLibrary();  // on first use; a failure leaves the entries missing
  auto caps = reinterpret_cast<CvWfsCapabilitiesFn>(ResolveWebServiceEntry("WFS_Capabilities"));
  void *client = caps ? CreateWfsClient() : nullptr;
  if (!client) {
    PostError(4, kMsgWfsClientNotAvailable, nullptr, nullptr);
    return -1;
  }
  const int flags = caps(client, r.server.c_str(), r.version.c_str(), nullptr, nullptr);
  if (flags < 0) {
    RetrieveWebServiceErrors(true);
    return -1;
  }
  return flags > 0 && (flags & CV_WFS_TRANSACTIONAL) ? 1 : 0;
}

bool LoadRequest(const std::string &path, WfsRequest *request) {
  if (!ReadWfsRequest(path.c_str(), request)) {
    PostError(4, kMsgWfsRequestMissing, path.c_str(), nullptr);
    return false;
  }
  return true;
}

bool AtClauseOrEnd() {
  const Token *t = CurrentToken();
  if (!t || t->tag == kTokenNone) return true;
  if (t->tag != kTokenKeyword) return false;
  const auto k = static_cast<std::uint16_t>(t->u.integer);
  return k == kKwCoordsys || k == kKwSymbol || k == kKwLinestyle || k == kKwRegionstyle;
}

}  // namespace

int ParseWfsTableDefaults(WfsRefreshClauses *c) {
  c->styles = *GetCurrentStyles();
  for (;;) {
    if (IsKeyword(kKwCoordsys) && !c->coordSysSet) {
      NextToken();
      std::int16_t projection = 0;
      DblRect bounds{};
      if (!ParseCoordSysClause(&projection, &c->coordSys, &bounds)) return 0;
      c->coordSysSet = true;
    } else if (IsKeyword(kKwLinestyle) && !(c->styleFlags & 4)) {
      NextToken();
      if (!ParsePenClause(&c->styles.linePen)) return 0;
      c->styleFlags |= 4;
    } else if (IsKeyword(kKwRegionstyle) && !(c->styleFlags & 3)) {
      NextToken();
      if (!ParsePenClause(&c->styles.borderPen) || !ParseBrushClause(&c->styles.brush)) return 0;
      c->styleFlags |= 3;
    } else if (IsKeyword(kKwSymbol) && !(c->styleFlags & 8)) {
      if (!ParseSymbolClause(&c->styles.symbol)) return 0;
      c->styleFlags |= 8;
    } else {
      return 1;
    }
  }
}

namespace {

// WFS Refresh Table name [Using Map [Window] [id]] [CoordSys ...] [Symbol (...)]
// [LineStyle Pen (...)] [RegionStyle Pen (...) Brush (...)]. Without an id Using Map takes
// the front map window.
int RunWfsStatement(int) {
  NextToken();  // past "wfs"
  if (!ExpectKeyword(kKwRefresh) || !ExpectKeyword(kKwTable)) return 0;
  char name[32];
  if (!ParseFromTableName(name)) return 0;
  WfsRefreshClauses c;
  if (IsKeyword(kKwUsing)) {
    NextToken();
    if (!ExpectKeyword(kKwMap)) return 0;
    int type = 0;
    if (IsKeyword(kKwWindow)) {
      if (!ParseWindowClause(&c.mapWindow, &type, kWinMap)) return 0;
    } else if (!AtClauseOrEnd()) {
      std::int32_t id = 0;
      if (!ParseLongClause(&id)) return 0;
      c.mapWindow = id;
      const ClauseHooks &h = GetClauseHooks();
      if (!IsCompileMode() && (!h.isWindowInList || !h.isWindowInList(id) ||
                               !GetMapRecord(reinterpret_cast<FwObject>(static_cast<std::intptr_t>(id))))) {
        PostError(4, kMsgWfsNoMapWindow, std::to_string(id).c_str(), nullptr);
        return 0;
      }
    } else if (!IsCompileMode()) {
      c.mapWindow = reinterpret_cast<long>(GetTopWindowOfType(kWinMap));
      if (!c.mapWindow) {
        PostError(4, kMsgWfsNoFrontMap, nullptr, nullptr);
        return 0;
      }
    }
  }
  if (!ParseWfsTableDefaults(&c)) return 0;
  if (IsCompileMode()) return 1;
  return RefreshWfsTableFeatures(name, &c);
}

DblRect ConvertRect(const DblRect &in, const CoordSys &from, const CoordSys &to) {
  if (CoordSysNeedsNoTransform(&from, &to, 0, 0)) return in;
  DatumBlock datum{};
  DblRect geo{}, out{};
  CoordRectToGeographic(&in, &geo, &from, &datum);
  GeographicRectToCoords(&geo, &out, &to, &datum);
  return out;
}

void SetBbox(WfsRequest *r, const DblRect &box) {
  r->hasBbox = true;
  r->bbox[0] = std::min(box.x1, box.x2);
  r->bbox[1] = std::min(box.y1, box.y2);
  r->bbox[2] = std::max(box.x1, box.x2);
  r->bbox[3] = std::max(box.y1, box.y2);
}

// The request with the statement's clauses taken in; 0 posted when one cannot be.
int TakeRefreshClauses(const char *tableName, const WfsRefreshClauses &c, WfsRequest *r) {
  if (c.coordSysSet) {
    // The server is asked for the features in the system itself, by its EPSG code.
    char found[256] = "";
    int code = 0;
    char text[1024] = "";
    CoordSysToText(&c.coordSys, text, sizeof text, 1);
    if (!FindCoordSysName(&c.coordSys, found, sizeof found, &code) || code <= 0) {
      ClearErrors();
      PostError(4, kMsgWfsCoordSysNotAsked, tableName, text);
      return 0;
    }
    CoordSys before{};
    if (r->hasBbox && !WfsTableCoordSys(*r, &before)) return 0;
    r->srsName = "EPSG:" + std::to_string(code);
    r->coordSys = text;
    // An extent kept from before goes into the new system with it.
    if (r->hasBbox && !c.mapWindow) {
      const DblRect box{r->bbox[0], r->bbox[1], r->bbox[2], r->bbox[3]};
      SetBbox(r, ConvertRect(box, before, c.coordSys));
    }
  }
  if (c.styleFlags) {
    StyleSet styles = *GetCurrentStyles();
    if (!r->styles.empty()) UnpackWfsStyles(r->styles, &styles);
    if (c.styleFlags & 8) styles.symbol = c.styles.symbol;
    if (c.styleFlags & 4) styles.linePen = c.styles.linePen;
    if (c.styleFlags & 2) styles.borderPen = c.styles.borderPen;
    if (c.styleFlags & 1) styles.brush = c.styles.brush;
    r->styles = PackWfsStyles(styles);
  }
  if (c.mapWindow) {
    MapWindowRecord *map = GetMapRecord(reinterpret_cast<FwObject>(static_cast<std::intptr_t>(c.mapWindow)));
    if (!map) {
      PostError(4, kMsgWfsNoMapWindow, std::to_string(c.mapWindow).c_str(), nullptr);
      return 0;
    }
    CoordSys cs{};
    if (!WfsTableCoordSys(*r, &cs)) return 0;
    // The map's view in the system the features are asked in.
    SetBbox(r, ConvertRect(map->view, map->cs, cs));
  }
  return 1;
}

}  // namespace

bool IsWfsTableName(const char *tableName) {
  TableRecord *t = FindTable(tableName);
  return t && IsWfsTable(t);
}

bool IsEditableWfsTableFile(int tabFile) {
  char path[kMaxPath];
  if (VFileGetPath(tabFile, path) < 0) return false;
  // The table opens: the request a killed settings command left beside it goes.
  RemoveWfsSettingsLeftover(path);
  std::error_code ec;
  return std::filesystem::is_regular_file(FeatureIdPathOf(path), ec);
}

int RegisterWfsTable(const char *requestPath, const char *tabPath, bool editable, const WfsRefreshClauses *clauses) {
  WfsRequest r;
  if (!LoadRequest(requestPath, &r)) return 0;
  // The statement's system and styles go into the request first: one that cannot be taken
  // refuses the registration before anything is fetched or written.
  if (clauses && !TakeRefreshClauses(std::filesystem::path(tabPath).stem().c_str(), *clauses, &r)) return 0;
  // Editable asks for a table whose edits the server takes: a server without transactions
  // refuses the registration rather than giving a table that cannot be saved.
  if (editable) {
    const int transactional = TransactionalServer(r);
    if (transactional < 0) return 0;
    if (!transactional) {
      // Its text (an id past the error stack's own) goes as a posted text.
      const std::string text = ExpandResText(kMsgWfsNotTransactional, {MaskUrlPassword(r.server), r.typeName});
      PostError(4, kMsgServerText, text.c_str(), nullptr);
      return 0;
    }
  }
  WfsFetch fetch;
  if (!FetchWfsFeatures(r, &fetch)) return 0;
  // The request beside the table, with the geometry property a save names.
  if (r.geometryName.empty()) r.geometryName = fetch.geometryName;
  return WriteWfsCache(fetch, r, tabPath, editable);
}

int RefreshWfsTableFeatures(const char *tableName, const WfsRefreshClauses *clauses) {
  TableRecord *t = FindTable(tableName);
  if (!t) {
    PostTableNotOpen(kMsgTableNotOpen, tableName);
    return 0;
  }
  if (!IsWfsTableName(tableName)) {
    PostError(4, kMsgWfsNotWfsTable, tableName, nullptr);
    return 0;
  }
  if (!IsCleanWfsTable(t)) {
    PostError(4, kMsgTableNotUsable, tableName, nullptr);  // its edits are not saved
    return 0;
  }
  char tab[kMaxPath];
  GetTableFileName(t, tab, sizeof tab);
  WfsRequest r;
  if (!LoadRequest(RequestPathOf(tab), &r)) return 0;
  if (clauses && !TakeRefreshClauses(tableName, *clauses, &r)) return 0;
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
