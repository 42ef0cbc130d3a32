// Describing and fetching a WFS table's features, and writing them as the table's cache.
#include "webservices/wfs/wfs_features.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "foundation/process_liveness.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "interchange/new_table_rows.h"
#include "foundation/mbstring.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "platform/webservice/web_service_abi.h"
#include "render/style_records.h"
#include "tables/structure/table_structure.h"
#include "tables/formats/translator/translator_geometry.h"
#include "tables/formats/translator/translator_tables.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "webservices/web_service_library.h"
#include "webservices/wfs/wfs_feature_ids.h"
#include "webservices/wfs/wfs_messages.h"

namespace cv {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The column type of a schema type; 0 for a property that takes no column.
unsigned ColumnType(const std::string &schemaType) {
  const std::string t = Lower(schemaType);
  if (t == "string" || t == "token" || t == "normalizedstring" || t == "anyuri" || t == "datetime" ||
      t == "time")
    return kTagChar;
  if (t == "int" || t == "integer" || t == "short" || t == "byte" || t == "unsignedshort" ||
      t == "unsignedbyte" || t == "nonnegativeinteger" || t == "positiveinteger")
    return kTagInteger;
  if (t == "long" || t == "unsignedint" || t == "unsignedlong") return kTagLargeInt;
  if (t == "double" || t == "float" || t == "decimal") return kTagFloat;
  if (t == "date") return kTagDate;
  if (t == "boolean") return kTagLogical;
  return 0;  // geometry property types and anything else
}

struct CoordSysFound {
  bool ok = false;
  CoordSys cs{};
};

CoordSysFound CoordSysOfCode(int code) {
  CoordSysFound f;
  std::int16_t type = 0;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = 0;
  SavedErrors saved;
  SaveErrors(&saved);
  f.ok = code > 0 && FindProjectionFileCode(code, &type, &params, &bounds, &hasBounds);
  if (f.ok) {
    if (!hasBounds) GetDefaultCoordSysBounds(type, &params, &bounds);
    f.ok = MakeCoordSysBounded(&f.cs, type, &params, &bounds) != 0;
  }
  RestoreErrors(&saved);
  return f;
}

int32_t OnProperty(void *user, const char *name, const char *type, int32_t length) {
  AddWfsColumn(static_cast<WfsFetch *>(user), name, type, length);
  return 1;
}

struct TypeSrs {
  std::string typeName, srs;
};

int32_t OnType(void *user, const char *name, const char *, const char *srs) {
  auto *t = static_cast<TypeSrs *>(user);
  if (t->typeName == name) {
    t->srs = srs;
    return 0;
  }
  return 1;
}

// Library failures posted; false when there were none to post.
bool PostLibraryErrors() { return RetrieveWebServiceErrors(true) != 0; }

void PostFailure(unsigned id, const std::string &a, const std::string &b) {
  if (!PostLibraryErrors()) PostError(4, id, MaskUrlPassword(a).c_str(), MaskUrlPassword(b).c_str());
}

// The date text a Date column takes ("YYYYMMDD") of an XML date.
std::string DateText(const std::string &v) {
  if (v.size() >= 10 && v[4] == '-' && v[7] == '-') return v.substr(0, 4) + v.substr(5, 2) + v.substr(8, 2);
  return v;
}

std::string LogicalText(const std::string &v) {
  const std::string l = Lower(v);
  return l == "true" || l == "1" ? "T" : l == "false" || l == "0" ? "F" : v;
}

// The work folders of this table that processes no longer running left behind.
void RemoveAbandonedWork(const fs::path &target) {
  const std::string tail = "-" + target.stem().string();
  std::error_code ec;
  for (const auto &e : fs::directory_iterator(target.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".wfs-", 0) != 0 || name.size() <= tail.size() + 5 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
      continue;
    const std::string digits = name.substr(5, name.size() - tail.size() - 5);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    if (pid > 0 && !ProcessRuns(pid)) {
      std::error_code rm;
      fs::remove_all(e.path(), rm);
    }
  }
}

}  // namespace

unsigned WfsValueType(const char *schemaType) { return ColumnType(schemaType ? schemaType : ""); }

void AddWfsColumn(WfsFetch *fetch, const char *name, const char *type, int length) {
  const unsigned tag = ColumnType(type ? type : "");
  if (!tag && name && *name && fetch->geometryName.empty() && type && std::strstr(type, "PropertyType"))
    fetch->geometryName = name;
  if (!tag || !name || !*name || fetch->byProperty.count(name)) return;
  if (!fetch->only.empty() && std::find(fetch->only.begin(), fetch->only.end(), name) == fetch->only.end()) return;
  WfsColumn c;
  c.property = name;
  c.type = tag;
  c.width = tag == kTagChar && length > 0 ? std::min(length, 254) : 0;
  fetch->byProperty[name] = static_cast<int>(fetch->columns.size());
  fetch->columns.push_back(c);
  fetch->widths.push_back(0);
}

bool AddWfsFeature(WfsFetch *fetch, const char *fid, int count, const char *const *names,
                   const char *const *values, const std::uint8_t *wkb, int wkbSize) {
  if (count > kMostWfsProperties) {
    PostError(4, kMsgWfsTooManyProperties, fid ? fid : "", std::to_string(kMostWfsProperties).c_str());
    fetch->refused = true;
    return false;
  }
  WfsFeature f;
  f.fid = fid ? fid : "";
  f.values.resize(fetch->columns.size());
  f.present.assign(fetch->columns.size(), false);
  for (int k = 0; k < count; ++k) {
    if (!names[k]) continue;
    const auto it = fetch->byProperty.find(names[k]);
    if (it == fetch->byProperty.end()) continue;  // no column takes it
    const auto c = static_cast<std::size_t>(it->second);
    f.values[c] = values[k] ? Utf8ToSystem(values[k]) : std::string();
    f.present[c] = true;
    fetch->widths[c] = std::max(fetch->widths[c], static_cast<int>(f.values[c].size()));
  }
  if (wkb && wkbSize > 0) f.wkb.assign(wkb, wkb + wkbSize);
  fetch->features.push_back(std::move(f));
  return true;
}

bool SaveWfsFeatureIds(const WfsFetch &fetch, const std::string &path) {
  WfsFeatureIds ids(path);
  for (std::size_t k = 0; k < fetch.features.size(); ++k)
    if (!fetch.features[k].fid.empty()) ids.Add(static_cast<std::uint32_t>(k + 1), fetch.features[k].fid);
  return ids.Save();
}

int WfsCharWidth(const WfsFetch &fetch, std::size_t k) {
  if (fetch.columns[k].width > 0) return fetch.columns[k].width;
  return std::clamp(fetch.widths[k], 1, 254);
}

namespace {

// One fetch under the progress meter: the description and the features in one step; the
// meter's Cancel stops the exchange or the features as they come in. The bar shows the
// features' answer as it arrives (its bytes against the length the server told, else
// creeping on as they come), then the features read against the most asked for; the
// second line tells what came so far.
struct FetchRun {
  const WfsRequest *request = nullptr;
  WfsFetch *out = nullptr;
  void *client = nullptr;
  CvWfsDescribeFn describe = nullptr;
  CvWfsGetFeaturesQueryFn get = nullptr;
  ProgressState *progress = nullptr;
  bool cancelled = false;
  bool features = false;         // the features' exchange is running (not the description's)
  std::int64_t received = 0, expected = 0;  // bytes of the features' answer
  std::int32_t read = 0;         // features delivered
  int result = 0;
};

// The bar's whole, in hundredths of a percent.
constexpr std::int32_t kFetchBarWhole = 10000;
// The bytes of an answer of untold length that fill half the bar.
constexpr double kCreepBytes = 256.0 * 1024;

bool KeepGoing(FetchRun *run, std::int32_t bar) {
  if (!run->progress) return true;
  // The bar moves to `bar` (never back): UpdateProgress adds what it is given.
  const std::int32_t step = std::max<std::int32_t>(0, std::min(bar, kFetchBarWhole) - run->progress->done);
  if (!UpdateProgress(run->progress, step / 100.0, 1, 0) || IsProgressCancelled(run->progress)) run->cancelled = true;
  return !run->cancelled;
}

int32_t OnTransfer(void *user, int64_t received, int64_t expected) {
  auto *run = static_cast<FetchRun *>(user);
  std::int32_t bar = run->progress ? run->progress->done : 0;
  if (run->features) {
    run->received = received;
    run->expected = expected;
    if (expected > 0) {
      bar = static_cast<std::int32_t>(static_cast<double>(kFetchBarWhole) * received / expected);
    } else if (received > 0) {
      // No length told: the bar creeps toward its end as the kilobytes come (half of it at
      // kCreepBytes), so that it and the second line still move.
      bar = static_cast<std::int32_t>(static_cast<double>(kFetchBarWhole) * received / (received + kCreepBytes));
    }
  }
  return KeepGoing(run, bar) ? 1 : 0;
}

int32_t OnFetchedFeature(void *user, const char *fid, int32_t count, const char *const *names,
                         const char *const *values, const uint8_t *wkb, int32_t wkbSize) {
  auto *run = static_cast<FetchRun *>(user);
  ++run->read;
  // A length told filled the bar already; else the features fill it against the most asked.
  std::int32_t bar = run->progress ? run->progress->done : 0;
  if (run->expected <= 0 && run->request->maxFeatures > 0)
    bar = static_cast<std::int32_t>(static_cast<double>(kFetchBarWhole) * run->read / run->request->maxFeatures);
  if (!KeepGoing(run, bar)) return 0;
  return AddWfsFeature(run->out, fid, count, names, values, wkb, wkbSize) ? 1 : 0;
}

// The meter's second line: the features read, else the kilobytes of the answer so far.
const char *FetchText(ProgressState *progress, char *buffer) {
  const auto *run = static_cast<const FetchRun *>(progress->operation);
  std::string text;
  if (run->read > 0)
    text = ExpandResText(kMsgWfsFeaturesRead, {std::to_string(run->read)});
  else if (run->expected > 0)
    text = ExpandResText(kMsgWfsKilobytesOf, {std::to_string(run->received / 1024), std::to_string(run->expected / 1024)});
  else if (run->received > 0)
    text = ExpandResText(kMsgWfsKilobytes, {std::to_string(run->received / 1024)});
  std::snprintf(buffer, 256, "%s", text.c_str());
  return buffer;
}

void RunFetch(FetchRun *run) {
  const WfsRequest &request = *run->request;
  const std::string typeName = SystemToUtf8(request.typeName.c_str());
  if (!run->describe(run->client, request.server.c_str(), request.version.c_str(), typeName.c_str(),
                     OnProperty, run->out)) {
    if (!run->cancelled) PostFailure(kMsgWfsNoFeatures, request.server, request.typeName);
    return;
  }
  // The properties chosen are not named to the server (some servers fail a GetFeature that
  // names them): only their columns are made, and the other values are dropped.
  // The request holds its texts in the system set; the server reads UTF-8 (a filter
  // value of other bytes matches nothing).
  std::string filter;
  for (const WfsFilterRow &f : request.filters)
    filter += SystemToUtf8(f.property.c_str()) + "\t" + f.op + "\t" + SystemToUtf8(f.value.c_str()) + "\n";
  const std::string geometry =
      SystemToUtf8((request.geometryName.empty() ? run->out->geometryName : request.geometryName).c_str());
  run->features = true;
  if (!run->get(run->client, request.server.c_str(), request.version.c_str(), typeName.c_str(),
                request.srsName.c_str(), request.maxFeatures, request.hasBbox ? request.bbox : nullptr,
                geometry.c_str(), nullptr, filter.c_str(), OnFetchedFeature, run)) {
    if (!run->out->refused && !run->cancelled) PostFailure(kMsgWfsNoFeatures, request.server, request.typeName);
    RetrieveWebServiceErrors(false);
    return;
  }
  run->result = 1;
}

std::uint16_t FetchStep(ProgressState *progress) {
  auto *run = static_cast<FetchRun *>(progress->operation);
  RunFetch(run);
  if (!run->cancelled) SetProgressComplete(progress, 1);
  return 0;
}

}  // namespace

std::string WfsServerHost(const std::string &server) {
  std::string host = MaskUrlPassword(server);
  if (const std::size_t scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
  host = host.substr(0, host.find_first_of("/?"));
  if (const std::size_t user = host.rfind('@'); user != std::string::npos) host.erase(0, user + 1);
  return host;
}

int FetchWfsFeatures(const WfsRequest &request, WfsFetch *out) {
  *out = WfsFetch{};
  LoadWebServiceLibrary();  // on first use; a failure leaves the entries missing
  FetchRun run;
  run.request = &request;
  run.out = out;
  run.describe = reinterpret_cast<CvWfsDescribeFn>(ResolveWebServiceEntry("WFS_DescribeFeatureType"));
  run.get = reinterpret_cast<CvWfsGetFeaturesQueryFn>(ResolveWebServiceEntry("WFS_GetFeaturesQuery"));
  out->only = request.properties;
  auto progressOn = reinterpret_cast<CvWfsSetProgressFn>(ResolveWebServiceEntry("WFS_SetProgress"));
  run.client = run.describe && run.get && progressOn ? CreateWfsClient() : nullptr;
  if (!run.client) {
    PostFailure(kMsgWfsClientNotAvailable, "", "");
    return 0;
  }
  const std::string title = ExpandResText(kMsgWfsFetching, {request.typeName, WfsServerHost(request.server)});
  ProgressState progress{};
  InitProgressState(&progress, &run, title.c_str(), kProgressCancel, kFetchBarWhole / 100);
  progress.text = FetchText;
  run.progress = &progress;
  progressOn(run.client, OnTransfer, &run);
  RunProgressOperation(&progress, FetchStep);
  progressOn(run.client, nullptr, nullptr);
  if (run.cancelled || IsProgressCancelled(&progress)) {
    // What the library said of the exchange it was told to stop is no news.
    RetrieveWebServiceErrors(false);
    ClearErrors();
    PostError(4, kMsgOperationCancelled, nullptr, nullptr);
    return 0;
  }
  return run.result;
}

std::string WfsDefaultSrs(const WfsRequest &request) {
  LoadWebServiceLibrary();  // on first use; a failure leaves the entries missing
  auto caps = reinterpret_cast<CvWfsCapabilitiesFn>(ResolveWebServiceEntry("WFS_Capabilities"));
  void *client = caps ? CreateWfsClient() : nullptr;
  if (!client) return {};
  TypeSrs t{request.typeName, {}};
  if (caps(client, request.server.c_str(), request.version.c_str(), OnType, &t) < 0) RetrieveWebServiceErrors(false);
  return t.srs;
}

std::string PackWfsStyles(const StyleSet &styles) {
  StoredStyleSet stored{};
  PackStyleSet(styles, &stored);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : stored.bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

bool UnpackWfsStyles(const std::string &hex, StyleSet *styles) {
  StoredStyleSet stored{};
  if (hex.size() != 2 * sizeof stored.bytes) return false;
  for (std::size_t k = 0; k < sizeof stored.bytes; ++k) {
    const auto digit = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
    stored.bytes[k] = static_cast<std::uint8_t>(digit(hex[2 * k]) * 16 + digit(hex[2 * k + 1]));
  }
  UnpackStyleSet(stored, styles);
  return true;
}

int WfsTableCoordSys(const WfsRequest &request, CoordSys *cs) {
  if (!request.coordSys.empty()) {
    if (CoordSysFromClauseText(cs, request.coordSys.c_str(), 1)) return 1;
    PostError(4, kMsgWfsNoCoordSys, request.typeName.c_str(), request.coordSys.c_str());
    return 0;
  }
  std::string srs = request.srsName;
  if (srs.empty()) srs = WfsDefaultSrs(request);
  const CoordSysFound found = CoordSysOfCode(WfsSrsCode(srs));
  if (!found.ok) {
    PostError(4, kMsgWfsNoCoordSys, request.typeName.c_str(), srs.c_str());
    return 0;
  }
  *cs = found.cs;
  return 1;
}

namespace {

// The extension a file of the table's set has now in its folder, in its own letter case
// (a table renamed keeps the case of its data file's: "x3.DAT" beside "x3.tab"), so that
// the new file takes that file's place instead of landing beside it; the extension as
// given when the set has no such file, or has it in that very case.
std::string ExtensionInPlace(const fs::path &target, const std::string &ext) {
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string found;
  for (const auto &e : fs::directory_iterator(folder, ec)) {
    const fs::path p = e.path();
    if (p.stem() != target.stem()) continue;
    const std::string x = p.extension().string();
    if (x == ext) return ext;
    if (found.empty() && StringsEqualNoCase(x.c_str(), ext.c_str())) found = x;
  }
  return found.empty() ? ext : found;
}

}  // namespace

int WriteWfsCache(const WfsFetch &fetch, const WfsRequest &request, const char *tab, bool withIds,
                  const std::vector<FieldDef> *columns) {
  CoordSysFound cs;
  if (!WfsTableCoordSys(request, &cs.cs)) return 0;
  StyleSet styles = *GetCurrentStyles();
  if (!request.styles.empty() && !UnpackWfsStyles(request.styles, &styles)) {
    PostError(4, kMsgWfsCannotWrite, tab, "");
    return 0;
  }
  std::vector<FieldDef> fields;
  for (std::size_t k = 0; k < fetch.columns.size(); ++k) {
    const WfsColumn &c = fetch.columns[k];
    const std::string name = Utf8ToSystem(c.property.c_str());
    const int width = c.type == kTagChar ? WfsCharWidth(fetch, k) : c.type == kTagFloat || c.type == kTagLargeInt ? 8 : 4;
    newtable::AddField(&fields, name.c_str(), c.type, width, 0);
  }
  const bool idOnly = fields.empty();
  if (idOnly) newtable::AddField(&fields, "ID", kTagInteger, 4, 0);
  if (columns) {
    // The open table's columns stay: the feature type must still give as many.
    if (columns->size() != fields.size()) {
      PostError(4, kMsgWfsTypeChanged, request.typeName.c_str(), tab);
      return 0;
    }
    fields.clear();
    for (const FieldDef &c : *columns) newtable::AddField(&fields, c.name, c.type, c.width, c.decimals);
  }
  // The files are made in a folder of their own beside the table and moved into place
  // once whole: a failure leaves the old table as it was.
  const fs::path target(tab);
  const fs::path work = target.parent_path() / (".wfs-" + std::to_string(::getpid()) + "-" + target.stem().string());
  std::error_code ec;
  RemoveAbandonedWork(target);
  fs::remove_all(work, ec);
  if (!fs::create_directory(work, ec)) {
    PostError(4, kMsgWfsCannotWrite, tab, ec.message().c_str());
    return 0;
  }
  const std::string made = (work / target.filename()).string();
  char name[kMaxPath];
  MakeUniqueTableName("WfsFetch", name);
  newtable::TableFill fill;
  fill.table = newtable::MakeTable(name, made, fields, std::string(), 1);
  bool ok = fill.table != nullptr && CreateMapForTable(name, &cs.cs) != 0;
  if (ok) {
    if (TableRecord *t = newtable::FindTableAny(name)) fill.table = t;
    ok = newtable::BeginFill(&fill) != 0;
  }
  std::int32_t count = 0;
  for (const WfsFeature &f : fetch.features) {
    if (!ok) break;
    for (std::size_t k = 0; k < fetch.columns.size() && !idOnly; ++k) {
      if (!f.present[k]) continue;
      const FieldDef &d = fill.columns[k];
      std::string text = f.values[k];
      if (d.type == kTagDate) text = DateText(text);
      if (d.type == kTagLogical) text = LogicalText(text);
      Value v{};
      if (ValueFromText(text.c_str(), d.type, d.type == kTagChar ? d.width : 254, d.decimals, 1, &v)) {
        newtable::SetColumn(&fill, static_cast<int>(k), &v);
        FreeValue(&v);
      } else {
        ClearErrors();  // a value the column cannot take stays empty
      }
    }
    if (idOnly) {
      Value v{};
      SetValueFromLong(count + 1, kTagInteger, &v);
      newtable::SetColumn(&fill, 0, &v);
    }
    ObjectHandle object = nullptr;
    TranslatorGeometry g;
    std::string why;
    if (!f.wkb.empty() && ReadTranslatorGeometry(f.wkb.data(), f.wkb.size(), &g, &why) &&
        !ConvertTranslatorGeometry(g, &cs.cs, styles, &object))
      ok = false;
    std::int32_t row = 0;
    if (ok && !newtable::AppendRow(&fill, object, &row)) ok = false;
    FreeObject(&object);
    ++count;
  }
  const bool saved = fill.storage ? newtable::EndFill(&fill) != 0 : false;
  newtable::CloseIfOpen(newtable::FindTableAny(name));
  // The definition names the table a WFS table, its request file beside it.
  if (ok && saved) {
    std::FILE *in = std::fopen(made.c_str(), "rb");
    std::string def;
    if (in) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) def.append(buf, n);
      std::fclose(in);
    }
    const auto at = def.find("Type NATIVE");
    ok = at != std::string::npos;
    if (ok) {
      def.replace(at, 11, "Type WFS");
      std::FILE *out = std::fopen(made.c_str(), "wb");
      ok = out && std::fwrite(def.data(), 1, def.size(), out) == def.size();
      if (out) ok = (std::fclose(out) == 0) && ok;
    }
  }
  if (!ok || !saved) {
    fs::remove_all(work, ec);
    if (!GetLastErrorCode()) PostError(4, kMsgWfsCannotWrite, tab, "");
    return 0;
  }
  // The request and, for an editable table, the feature ids join the set.
  if (!WriteWfsRequest((work / target.stem()).replace_extension(".xml").c_str(), request) ||
      (withIds && !SaveWfsFeatureIds(fetch, (work / target.stem()).replace_extension(".fid").string()))) {
    fs::remove_all(work, ec);
    PostError(4, kMsgWfsCannotWrite, tab, "");
    return 0;
  }
  // Into place as one set: each file goes beside the table under its replacement name,
  // then the old files are put aside and the new ones moved in, the .TAB last. A process
  // killed on the way leaves what the next open of the table takes back (the old set) or
  // keeps (the new set once its .TAB was in); never a mix of both.
  std::vector<std::string> news;
  bool placed = true;
  for (const auto &e : fs::directory_iterator(work, ec)) {
    const std::string aside = TableReplacementName(tab, ExtensionInPlace(target, e.path().extension().string()).c_str());
    fs::rename(e.path(), aside, ec);
    if (ec) {
      placed = false;
      break;
    }
    news.push_back(aside);
  }
  fs::remove(work, ec);
  if (!placed || !MoveInTableFiles(tab, news) || !FinishTableFileMove(tab, news, 1)) {
    for (const std::string &n : news) fs::remove(n, ec);
    fs::remove_all(work, ec);
    if (!GetLastErrorCode()) PostError(4, kMsgWfsCannotWrite, tab, "");
    return 0;
  }
  // Files of the old cache the new one has not: an index of the old rows, the ids of a
  // table that is no longer editable.
  std::vector<const char *> stale = {".IND", ".ind"};
  if (!withIds) stale.push_back(".fid");
  for (const char *ext : stale) {
    fs::path old = target;
    old.replace_extension(ext);
    if (std::find_if(news.begin(), news.end(), [&](const std::string &n) {
          return fs::path(n).extension() == old.extension();
        }) == news.end())
      fs::remove(old, ec);
  }
  fs::remove_all(work, ec);
  return 1;
}

}  // namespace cv
