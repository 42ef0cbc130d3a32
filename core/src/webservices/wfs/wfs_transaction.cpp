// Saving an editable WFS table: its edits go to the server as one transaction (inserts,
// updates and deletes by feature id); the ids the server gives the inserted features are
// paired with the rows appended in this save, and only when the server took all of it do
// the table's own files and its feature ids take the edits.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tables/edits/edit_store.h"
#include "foundation/charset.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/webservice/web_service_abi.h"
#include "tables/edits/row_edit.h"
#include "servers/server_row_values.h"
#include "servers/spatial/live_objects.h"
#include "servers/spatial/server_geometry.h"
#include "tables/table_record.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "webservices/web_service_library.h"
#include "webservices/wfs/wfs_feature_ids.h"
#include "webservices/wfs/wfs_features.h"
#include "webservices/wfs/wfs_messages.h"
#include "webservices/wfs/wfs_request.h"
#include "webservices/wfs/wfs_transaction.h"
#include "webservices/wfs/wfs_tables.h"
#include "foundation/xml_text.h"

namespace cv {

namespace {

struct Edit {
  std::uint32_t row;
  std::uint8_t state;
  std::int32_t location;
};

int CollectRowEdit(std::uint32_t row, std::uint8_t state, std::int32_t location, void *context) {
  auto *edits = static_cast<std::vector<Edit> *>(context);
  if (state == kEntryRowWritten || state == kEntryRowDeleted || state == kEntryRowAppended)
    edits->push_back(Edit{row, state, location});
  return 1;
}

int CollectObjectEdit(std::uint32_t row, std::uint8_t state, std::int32_t, void *context) {
  auto *edits = static_cast<std::vector<Edit> *>(context);
  if (state != kEntryObjectWritten && state != kEntryObjectDeleted) return 1;
  for (Edit &e : *edits)
    if (e.row == row) return 1;
  edits->push_back(Edit{row, state, -1});
  return 1;
}

// ---- GML 2 of a binary geometry ----

struct WkbReader {
  const std::uint8_t *p;
  std::size_t left;
  bool U32(std::uint32_t *v) {
    if (left < 4) return false;
    *v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    p += 4;
    left -= 4;
    return true;
  }
  bool F64(double *d) {
    if (left < 8) return false;
    std::memcpy(d, p, 8);
    p += 8;
    left -= 8;
    return true;
  }
  bool Header(std::uint32_t *type) {
    if (left < 1 || p[0] != 1) return false;  // ObjectToWkb writes little-endian
    ++p;
    --left;
    return U32(type);
  }
  bool Coordinates(std::uint32_t n, std::string *out) {
    if (n > left / 16) return false;
    *out += "<gml:coordinates>";
    for (std::uint32_t k = 0; k < n; ++k) {
      double x, y;
      if (!F64(&x) || !F64(&y)) return false;
      char b[64];
      std::snprintf(b, sizeof b, "%s%.15g,%.15g", k ? " " : "", x, y);
      *out += b;
    }
    *out += "</gml:coordinates>";
    return true;
  }
  bool Polygon(const std::string &srs, std::string *out) {
    std::uint32_t rings;
    if (!U32(&rings) || rings == 0) return false;
    *out += "<gml:Polygon" + srs + ">";
    for (std::uint32_t r = 0; r < rings; ++r) {
      std::uint32_t n;
      if (!U32(&n)) return false;
      *out += r ? "<gml:innerBoundaryIs><gml:LinearRing>" : "<gml:outerBoundaryIs><gml:LinearRing>";
      if (!Coordinates(n, out)) return false;
      *out += r ? "</gml:LinearRing></gml:innerBoundaryIs>" : "</gml:LinearRing></gml:outerBoundaryIs>";
    }
    *out += "</gml:Polygon>";
    return true;
  }
  bool Geometry(const std::string &srs, std::string *out, int depth = 0) {
    std::uint32_t type, n;
    if (depth > 8 || !Header(&type)) return false;
    switch (type) {
      case 1: {
        *out += "<gml:Point" + srs + ">";
        if (!Coordinates(1, out)) return false;
        *out += "</gml:Point>";
        return true;
      }
      case 2:
        *out += "<gml:LineString" + srs + ">";
        if (!U32(&n) || !Coordinates(n, out)) return false;
        *out += "</gml:LineString>";
        return true;
      case 3: return Polygon(srs, out);
      case 4:
      case 5:
      case 6:
      case 7: {
        static const char *const kMulti[] = {"MultiPoint", "MultiLineString", "MultiPolygon", "MultiGeometry"};
        static const char *const kMember[] = {"pointMember", "lineStringMember", "polygonMember", "geometryMember"};
        const char *multi = kMulti[type - 4], *member = kMember[type - 4];
        if (!U32(&n)) return false;
        *out += std::string("<gml:") + multi + srs + ">";
        for (std::uint32_t k = 0; k < n; ++k) {
          *out += std::string("<gml:") + member + ">";
          if (!Geometry("", out, depth + 1)) return false;
          *out += std::string("</gml:") + member + ">";
        }
        *out += std::string("</gml:") + multi + ">";
        return true;
      }
      default: return false;
    }
  }
};

}  // namespace

bool WkbToGml2(const std::uint8_t *wkb, std::size_t size, const std::string &srsName, std::string *out) {
  WkbReader r{wkb, size};
  std::string gml;
  const std::string srs = srsName.empty() ? std::string() : " srsName=\"" + XmlEscaped(srsName) + "\"";
  if (!r.Geometry(srs, &gml) || r.left != 0) return false;
  *out = gml;
  return true;
}

namespace {

// A value of the UTF-8 document as XML text of ASCII alone: the characters beyond it as
// character references, which every XML reader takes as the characters themselves (a
// server that counts a body's characters for its bytes waits for ever on multi-byte ones).
std::string XmlValue(const std::string &utf8) {
  const std::string text = XmlEscaped(utf8);
  std::string out;
  for (std::size_t k = 0; k < text.size();) {
    const auto b = static_cast<unsigned char>(text[k]);
    const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (n == 1 || n == 0 || k + n > text.size()) {
      out += text[k++];  // ASCII, or a byte no character starts with: left as it is
      continue;
    }
    unsigned code = b & (0x7Fu >> n);
    for (std::size_t j = 1; j < n; ++j) code = code << 6 | (static_cast<unsigned char>(text[k + j]) & 0x3Fu);
    out += "&#" + std::to_string(code) + ";";
    k += n;
  }
  return out;
}

}  // namespace

std::string BuildWfsTransaction(const std::string &typeName, const std::string &geometryName,
                                const std::vector<WfsChange> &changes) {
  std::string t =
      "<wfs:Transaction service=\"WFS\" version=\"1.1.0\" xmlns:wfs=\"http://www.opengis.net/wfs\" "
      "xmlns:gml=\"http://www.opengis.net/gml\" xmlns:ogc=\"http://www.opengis.net/ogc\">";
  const std::string type = XmlEscaped(typeName);
  for (const WfsChange &c : changes) {
    const std::string filter = "<ogc:Filter><ogc:FeatureId fid=\"" + XmlEscaped(c.fid) + "\"/></ogc:Filter>";
    switch (c.kind) {
      case WfsChange::kInsert:
        t += "<wfs:Insert handle=\"" + XmlEscaped(c.handle) + "\"><" + type + ">";
        if (!c.geometry.empty()) t += "<" + geometryName + ">" + c.geometry + "</" + geometryName + ">";
        for (const auto &[name, value] : c.values) t += "<" + name + ">" + XmlValue(value) + "</" + name + ">";
        t += "</" + type + "></wfs:Insert>";
        break;
      case WfsChange::kUpdate:
        t += "<wfs:Update typeName=\"" + type + "\">";
        if (c.geometryChanged)
          t += "<wfs:Property><wfs:Name>" + geometryName + "</wfs:Name>" +
               (c.geometry.empty() ? std::string() : "<wfs:Value>" + c.geometry + "</wfs:Value>") + "</wfs:Property>";
        for (const auto &[name, value] : c.values)
          t += "<wfs:Property><wfs:Name>" + name + "</wfs:Name><wfs:Value>" + XmlValue(value) +
               "</wfs:Value></wfs:Property>";
        t += filter + "</wfs:Update>";
        break;
      case WfsChange::kDelete: t += "<wfs:Delete typeName=\"" + type + "\">" + filter + "</wfs:Delete>"; break;
    }
  }
  return t + "</wfs:Transaction>";
}

int PairInsertedFeatureIds(WfsFeatureIds *ids, const std::vector<std::uint32_t> &insertedRows,
                           const std::vector<std::pair<std::string, std::string>> &newIds) {
  // One id per insert of this transaction: by the handle of its insert ("row<id>") when the
  // answer names handles, else in the order of the inserts.
  if (newIds.size() != insertedRows.size()) return 0;
  std::vector<std::pair<std::uint32_t, std::string>> pairs;
  for (std::size_t k = 0; k < newIds.size(); ++k) {
    const std::string &handle = newIds[k].first;
    std::uint32_t row = insertedRows[k];
    if (!handle.empty()) {
      if (handle.rfind("row", 0) != 0) return 0;
      char *end = nullptr;
      const unsigned long named = std::strtoul(handle.c_str() + 3, &end, 10);
      if (*end || std::find(insertedRows.begin(), insertedRows.end(), named) == insertedRows.end()) return 0;
      row = static_cast<std::uint32_t>(named);
    }
    for (const auto &p : pairs)
      if (p.first == row) return 0;  // one row named twice
    pairs.emplace_back(row, newIds[k].second);
  }
  for (const auto &[row, fid] : pairs) {
    ids->Remove(row);
    ids->Add(row, fid);
  }
  return 1;
}

namespace {

int32_t OnInserted(void *user, const char *handle, const char *fid) {
  static_cast<std::vector<std::pair<std::string, std::string>> *>(user)->emplace_back(handle ? handle : "",
                                                                                     fid ? fid : "");
  return 1;
}

// The value of a column as the server takes it; false when it is empty (not sent).
bool ColumnText(const FieldDef &f, std::string *out) {
  char buf[1024];
  ValueToTextCore(&f.value, buf, sizeof buf, -1, 0);
  *out = buf;
  while (!out->empty() && out->back() == ' ') out->pop_back();
  if (f.type == kTagDate && out->size() == 8) *out = out->substr(0, 4) + "-" + out->substr(4, 2) + "-" + out->substr(6, 2);
  if (f.type == kTagLogical) *out = (*out == "T" || *out == "true") ? "true" : "false";
  return !out->empty();
}

// The properties of a feature type as its server describes them (names in UTF-8), each
// with whether it holds a geometry.
struct TypeProperty {
  std::string name;
  bool geometry;
};

int32_t OnTypeProperty(void *user, const char *name, const char *type, int32_t) {
  if (name && *name)
    static_cast<std::vector<TypeProperty> *>(user)->push_back(
        TypeProperty{name, WfsValueType(type) == 0 && type && std::strstr(type, "PropertyType")});
  return 1;
}

// The described property a column's values go to: its own name, else the one name that
// differs from it in letter case alone (the table's column names are the user's spelling
// of the server's). Null when the type has none.
const TypeProperty *FindProperty(const std::vector<TypeProperty> &type, const std::string &column) {
  const TypeProperty *found = nullptr;
  int alike = 0;
  for (const TypeProperty &p : type) {
    if (p.name == column) return &p;
    if (StringsEqualNoCase(p.name.c_str(), column.c_str())) {
      found = &p;
      ++alike;
    }
  }
  return alike == 1 ? found : nullptr;
}

// One save's exchanges with the server: the feature type's description, then the
// transaction; the meter's Cancel stops either.
struct SendRun {
  const WfsRequest *request = nullptr;
  const char *table = nullptr;
  std::vector<WfsChange> *changes = nullptr;
  std::string geometryName;  // in the system set
  void *client = nullptr;
  CvWfsDescribeFn describe = nullptr;
  CvWfsTransactionFn post = nullptr;
  ProgressState *progress = nullptr;
  std::vector<std::pair<std::string, std::string>> newIds;
  bool cancelled = false;
  int result = 0;
};

int32_t OnSendTransfer(void *user, int64_t, int64_t) {
  auto *run = static_cast<SendRun *>(user);
  if (!run->cancelled && (!UpdateProgress(run->progress, 0, 1, 0) || IsProgressCancelled(run->progress)))
    run->cancelled = true;
  return run->cancelled ? 0 : 1;
}

// Every value goes to a property the feature type has, and the geometry to its geometry
// property: a server given an element its type lacks may never answer (QGIS Server spins),
// so such a save is refused before anything is sent. A type the server does not describe
// is left to the transaction's answer (the server then refuses the transaction itself).
bool MatchTypeProperties(SendRun *run, std::string *geometry) {
  const WfsRequest &request = *run->request;
  std::vector<TypeProperty> type;
  if (!run->describe(run->client, request.server.c_str(), request.version.c_str(),
                     SystemToUtf8(request.typeName.c_str()).c_str(), OnTypeProperty, &type) ||
      type.empty()) {
    if (run->cancelled) return false;
    RetrieveWebServiceErrors(false);
    ClearErrors();
    return true;
  }
  for (WfsChange &c : *run->changes) {
    for (auto &value : c.values) {
      const TypeProperty *p = FindProperty(type, value.first);
      if (!p || p->geometry) {
        PostError(4, kMsgWfsNoSuchProperty, run->table, Utf8ToSystem(value.first.c_str()).c_str());
        return false;
      }
      value.first = p->name;
    }
  }
  bool sendsGeometry = false;
  for (const WfsChange &c : *run->changes) sendsGeometry |= c.geometryChanged || !c.geometry.empty();
  if (!sendsGeometry) return true;
  // The request's geometry property, else the type's first.
  const TypeProperty *g = nullptr;
  if (!request.geometryName.empty()) {
    g = FindProperty(type, *geometry);
  } else {
    for (const TypeProperty &p : type)
      if (p.geometry && !g) g = &p;
  }
  if (!g || !g->geometry) {
    PostError(4, kMsgWfsNoSuchProperty, run->table,
              request.geometryName.empty() ? "geometry" : request.geometryName.c_str());
    return false;
  }
  *geometry = g->name;
  return true;
}

void RunSend(SendRun *run) {
  std::string geometry = SystemToUtf8(run->geometryName.c_str());
  if (!MatchTypeProperties(run, &geometry)) return;
  const std::string document =
      BuildWfsTransaction(SystemToUtf8(run->request->typeName.c_str()), geometry, *run->changes);
  if (!run->post(run->client, run->request->server.c_str(), document.c_str(), OnInserted, &run->newIds)) {
    if (run->cancelled) return;
    RetrieveWebServiceErrors(true);
    PostError(4, kMsgWfsTransactionFailed, run->table, nullptr);
    return;
  }
  run->result = 1;
}

std::uint16_t SendStep(ProgressState *progress) {
  auto *run = static_cast<SendRun *>(progress->operation);
  RunSend(run);
  if (!run->cancelled) SetProgressComplete(progress, 1);
  return 0;
}

int SaveWfsTableEdits(TableStorage *s, int) {
  TableRecord *owner = GetOwnerTable(s);
  const char *name = owner ? owner->name : s->name;
  char tab[kMaxPath];
  if (VFileGetPath(s->tabFile, tab) < 0) return 0;
  const std::string requestPath = std::filesystem::path(tab).replace_extension(".xml").string();
  WfsRequest request;
  if (!ReadWfsRequest(requestPath.c_str(), &request)) {
    PostError(4, kMsgWfsRequestMissing, requestPath.c_str(), nullptr);
    return 0;
  }
  WfsFeatureIds ids(std::filesystem::path(tab).replace_extension(".fid").string());
  if (!ids.Load()) {
    PostError(4, kMsgWfsNoFeatureIds, name, ids.Path().c_str());
    return 0;
  }
  EditStore *es = GetEditStore(s);
  std::vector<Edit> edits;
  ForEachEditEntry(es, CollectRowEdit, &edits);
  if (HasObjectStore(&s->objects)) ForEachEditEntry(es, CollectObjectEdit, &edits);
  RowBuffers row(s);
  // Every change is checked and made into its part of the transaction before anything is
  // sent: a row the server does not know, or an object that has no form here, stops it all.
  std::vector<WfsChange> changes;
  std::vector<std::uint32_t> insertedRows;  // this transaction's inserts, in order
  const std::string geometryName = request.geometryName.empty() ? "geometry" : request.geometryName;
  for (const Edit &e : edits) {
    WfsChange c;
    const std::string *fid = ids.Find(e.row);
    if (e.state == kEntryRowDeleted) {
      if (!fid) continue;  // a row the server never had
      c.kind = WfsChange::kDelete;
      c.fid = *fid;
      changes.push_back(c);
      continue;
    }
    const bool appended = e.state == kEntryRowAppended;
    if (!appended && !fid) {
      PostError(4, kMsgWfsRowWithoutFeatureId, name, std::to_string(e.row).c_str());
      return 0;
    }
    c.kind = appended ? WfsChange::kInsert : WfsChange::kUpdate;
    if (fid) c.fid = *fid;
    if (e.location >= 0) {
      row.Clear();
      if (!LoadEditStoreValues(es, e.location, row.columns.data())) return 0;
      for (const FieldDef &f : row.columns) {
        // The feature id column some servers show is theirs to give, never sent.
        if (StringsEqualNoCase(f.name, "fid")) continue;
        std::string text;
        // The document is UTF-8, the table's texts and names are in the system set.
        if (ColumnText(f, &text)) c.values.emplace_back(SystemToUtf8(f.name), SystemToUtf8(text.c_str()));
      }
    }
    // The object: an appended row's, or one that was written or deleted here.
    bool objectEdited = appended;
    bool objectWritten = appended;
    for (const Edit &o : edits)
      if (o.row == e.row && (o.state == kEntryObjectWritten || o.state == kEntryObjectDeleted)) {
        objectEdited = true;
        objectWritten = o.state == kEntryObjectWritten;
      }
    if (HasObjectStore(&s->objects) && objectEdited) {
      ObjectHandle h = nullptr;
      if (objectWritten && EditedRowObject(s, e.row, true, &h) && h && h->type != kObjNone) {
        CoordSys cs{};
        GetBaseTableCoordSys(s, &cs);
        std::vector<std::uint8_t> wkb;
        const bool made = ObjectToWkb(h, &cs, 0, &wkb) && WkbToGml2(wkb.data(), wkb.size(), request.srsName,
                                                                  &c.geometry);
        FreeObject(&h);
        if (!made) {
          // Never a feature without the geometry the user gave it.
          PostError(4, kMsgWfsObjectNotSent, name, std::to_string(e.row).c_str());
          return 0;
        }
      } else {
        FreeObject(&h);
      }
      c.geometryChanged = true;
    }
    if (appended) {
      insertedRows.push_back(e.row);
      c.handle = "row" + std::to_string(e.row);
    }
    changes.push_back(std::move(c));
  }
  if (!changes.empty()) {
    LoadWebServiceLibrary();  // on first use; a failure leaves the entries missing
    SendRun run;
    run.request = &request;
    run.table = name;
    run.changes = &changes;
    run.geometryName = geometryName;
    run.post = reinterpret_cast<CvWfsTransactionFn>(ResolveWebServiceEntry("WFS_Transaction"));
    run.describe = reinterpret_cast<CvWfsDescribeFn>(ResolveWebServiceEntry("WFS_DescribeFeatureType"));
    auto progressOn = reinterpret_cast<CvWfsSetProgressFn>(ResolveWebServiceEntry("WFS_SetProgress"));
    run.client = run.post && run.describe && progressOn ? CreateWfsClient() : nullptr;
    if (!run.client) {
      if (!RetrieveWebServiceErrors(true)) PostError(4, kMsgWfsClientNotAvailable, nullptr, nullptr);
      return 0;
    }
    // The exchanges run under the meter: a server that does not answer is left by its
    // Cancel (Esc, Ctrl+C in batch) as well as by the receive time-out.
    const std::string title = ExpandResText(kMsgWfsSending, {name, WfsServerHost(request.server)});
    ProgressState progress{};
    InitProgressState(&progress, &run, title.c_str(), kProgressCancel, 1);
    run.progress = &progress;
    progressOn(run.client, OnSendTransfer, &run);
    RunProgressOperation(&progress, SendStep);
    progressOn(run.client, nullptr, nullptr);
    if (run.cancelled || IsProgressCancelled(&progress)) {
      // What the library said of the exchange it was told to stop is no news.
      RetrieveWebServiceErrors(false);
      ClearErrors();
      PostError(4, kMsgOperationCancelled, nullptr, nullptr);
      return 0;
    }
    if (!run.result) return 0;
    for (const WfsChange &c : changes)
      if (c.kind == WfsChange::kDelete)
        for (const Edit &e : edits)
          if (e.state == kEntryRowDeleted && ids.Find(e.row) && *ids.Find(e.row) == c.fid) ids.Remove(e.row);
    if (!PairInsertedFeatureIds(&ids, insertedRows, run.newIds)) {
      PostError(4, kMsgWfsInsertIdsMissing, name, MaskUrlPassword(request.server).c_str());
      return 0;
    }
  }
  // The server has the edits: the table's own files take them, then its ids.
  if (!SaveEditsToLocalFiles(s)) return 0;
  if (!ids.Save()) {
    PostError(4, kMsgWfsCannotWrite, ids.Path().c_str(), nullptr);
    return 0;
  }
  return 1;
}

}  // namespace

void InstallWfsSaver() {
  RemoteSaverHooks h = GetRemoteSaverHooks();
  h.saveWfs = SaveWfsTableEdits;
  SetRemoteSaverHooks(h);
}

}  // namespace cv
