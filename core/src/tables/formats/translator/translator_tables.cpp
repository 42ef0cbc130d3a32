// Translator tables: Register Table ... Type "FME" writes the .TAB of one feature type of
// a data set; opening that .TAB reads the feature type's attributes into columns, makes
// an empty cache data file, and once the table record exists loads every feature into
// the cache (rows into the data file, objects into a temporary map file) under the
// progress meter; Fme Refresh Table empties the cache and loads it again. The table is
// read-only throughout.
//
// The data set is read through the vector layer over GDAL/OGR (platform/vector_sources).
// The format is the OGR driver's short name ("GPKG", "GeoJSON", "KML", "PostgreSQL").
// Settings are name/value pairs: driver open options ("NAME", "VALUE"), and for database
// formats the user name, password and server, which join the connection text. A password
// is taken from the Open Table statement (or a setting given in the statement that
// registers) and is never written into the .TAB.
#include "tables/formats/translator/translator_tables.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "foundation/charset.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "tables/feature_styles.h"
#include "foundation/file_kinds.h"
#include "foundation/held_files.h"
#include "tables/sources/foreign_registration.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/vector_sources/vector_sources.h"
#include "foundation/res_string.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "foundation/value.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr int kCacheFileKind = 17;

std::string Folder(const std::string &path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The data set of a file source: a bare name is beside the .TAB.
std::string ResolveSource(const FmeOpenRecord &r, int tabFile) {
  std::string source = r.dataSource;
  if (r.database) return source;
  for (char &c : source)
    if (c == '\\') c = '/';
  if (source.find('/') == std::string::npos && tabFile) {
    char dir[kMaxPath];
    if (VFileGetDirectory(tabFile, dir) >= 0) source = std::string(dir) + source;
  }
  return source;
}

bool IsOptionName(const std::string &name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

bool NameIs(const std::string &name, const char *word) { return StringsEqualNoCase(name.c_str(), word) != 0; }

bool IsCredentialName(const std::string &n) {
  return NameIs(n, "UserName") || NameIs(n, "User_Name") || NameIs(n, "Server") || NameIs(n, "Service") ||
         NameIs(n, "Host") || NameIs(n, "Port") || n.find("assword") != std::string::npos ||
         n.find("ASSWORD") != std::string::npos;
}

std::string QuotedConnectionValue(const std::string &v) {
  std::string out = "'";
  for (char c : v) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// One open data set with the layer of the record's feature type.
struct OpenLayer {
  vec::VectorSource *source = nullptr;
  int layer = -1;
  vec::VectorLayerSchema schema;
  OpenLayer() = default;
  OpenLayer(const OpenLayer &) = delete;
  OpenLayer &operator=(const OpenLayer &) = delete;
  ~OpenLayer() { vec::CloseVectorSource(source); }
};

// Opens the record's data set and feature type. password: given when opening (empty:
// the settings' own). Posts 1872 (no translator), 1878 (not a vector format), 1874
// (the data set does not open), 1875 (no such feature type).
bool OpenTranslatorLayer(const FmeOpenRecord &r, const std::string &source, const std::string &password,
                         OpenLayer *out) {
  const vec::VectorFormatInfo info = vec::DescribeVectorFormat(r.format);
  if (!info.known) {
    const char *why = vec::VectorLibraryFailure();
    if (why && *why) PostError(4, kMsgTranslatorUnavailable, why, nullptr);
    else PostError(4, kMsgTranslatorFormatNotTable, r.format.c_str(), nullptr);
    return false;
  }
  if (!info.vector) {
    PostError(4, kMsgTranslatorFormatNotTable, r.format.c_str(), nullptr);
    return false;
  }
  std::vector<std::string> options;
  std::string user, pass = password, host, port;
  const std::vector<std::string> &s = r.settings;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    const std::string &n = s[i], &v = s[i + 1];
    if (IsCredentialName(n)) {
      if (NameIs(n, "UserName") || NameIs(n, "User_Name")) user = v;
      else if (NameIs(n, "Server") || NameIs(n, "Service") || NameIs(n, "Host")) host = v;
      else if (NameIs(n, "Port")) port = v;
      else if (pass.empty()) pass = v;
      continue;
    }
    if (IsOptionName(n) && !NameIs(n, "COORDSYS")) options.push_back(SystemToUtf8(n.c_str()) + "=" + SystemToUtf8(v.c_str()));
  }
  std::string dataSet = SystemToUtf8(source.c_str());
  if (r.database || info.database) {
    // Connection texts of the "key=value" kind take the credentials as further items.
    if (!host.empty()) dataSet += " host=" + QuotedConnectionValue(SystemToUtf8(host.c_str()));
    if (!port.empty()) dataSet += " port=" + QuotedConnectionValue(SystemToUtf8(port.c_str()));
    if (!user.empty()) dataSet += " user=" + QuotedConnectionValue(SystemToUtf8(user.c_str()));
    if (!pass.empty()) dataSet += " password=" + QuotedConnectionValue(SystemToUtf8(pass.c_str()));
  }
  std::string error;
  out->source = vec::OpenVectorSource(r.format, dataSet, options, &error);
  if (!out->source) {
    // The translator's text may echo the connection; the password never goes out in it.
    if (!pass.empty()) {
      const std::string secret = SystemToUtf8(pass.c_str());
      for (std::size_t at; (at = error.find(secret)) != std::string::npos;) error.replace(at, secret.size(), 1, '*');
    }
    PostError(4, kMsgTranslatorFailed, Utf8ToSystem(error.c_str()).c_str(), nullptr);
    return false;
  }
  out->layer = vec::FindVectorLayer(out->source, SystemToUtf8(r.featureType.c_str()));
  if (out->layer < 0 || !vec::ReadVectorLayerSchema(out->source, out->layer, &out->schema)) {
    PostError(4, kMsgTranslatorNoSchema, r.featureType.c_str(), source.c_str());
    return false;
  }
  return true;
}

void BuildSchema(const vec::VectorLayerSchema &layer, TranslatorSchema *schema) {
  *schema = TranslatorSchema{};
  schema->featureType = Utf8ToSystem(layer.name.c_str());
  MemHandle names = nullptr;
  for (std::size_t i = 0; i < layer.fields.size(); ++i) {
    const vec::VectorField &f = layer.fields[i];
    const std::string typeText = TranslatorTypeText(static_cast<int>(f.kind), f.width, f.precision);
    TranslatorColumn c;
    if (!MapTranslatorType(typeText.c_str(), &c.type, &c.width, &c.decimals)) continue;
    strcpyn(c.name, Utf8ToSystem(f.name.c_str()).c_str(), sizeof c.name);
    MakeValidColumnName(c.name, &names);
    c.attribute = f.name;
    c.sourceField = static_cast<int>(i);
    schema->columns.push_back(c);
  }
  ffree2(&names);
  if (schema->columns.empty()) {
    TranslatorColumn blank;
    strcpyn(blank.name, "blank", sizeof blank.name);
    blank.type = kTagChar;
    blank.width = 10;
    schema->columns.push_back(blank);
    schema->placeholder = true;
  }
  schema->hasPoints = (layer.geometryKinds & vec::kVectorPoints) != 0;
  schema->hasLines = (layer.geometryKinds & vec::kVectorLines) != 0;
  schema->hasAreas = (layer.geometryKinds & vec::kVectorAreas) != 0;
}

// Column definitions of the schema (free with FreeFieldDefIndexes).
FieldDef *MakeFields(const TranslatorSchema &schema) {
  const std::size_t n = schema.columns.size();
  FieldDef *fields = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(n * sizeof(FieldDef)), &fields, nullptr)) return nullptr;
  std::memset(static_cast<void *>(fields), 0, n * sizeof(FieldDef));
  for (std::size_t i = 0; i < n; ++i) {
    const TranslatorColumn &c = schema.columns[i];
    strcpyn(fields[i].name, c.name, sizeof fields[i].name);
    fields[i].type = c.type;
    fields[i].width = c.width;
    fields[i].decimals = c.decimals;
    fields[i].value.tag = c.type;
  }
  return fields;
}

// A new empty cache data file with the columns; its path, or "" (error posted).
std::string MakeCacheFile(const TranslatorSchema &schema, const SourceOpenOptions &options) {
  char path[kMaxPath];
  if (!MakeTempFileNameExt(path, nullptr, ".DAT")) {
    PostError(4, kMsgSourceCannotCreate, nullptr, nullptr);
    return {};
  }
  const int count = static_cast<int>(schema.columns.size());
  FieldDef *fields = MakeFields(schema);
  if (!fields) return {};
  TableSource made{};
  made.kind = kSourceKindFme;
  made.options = options;
  const int ok = CreateTableSource(0, path, kCacheFileKind, 0, &made, kSourceKindFme, count, fields, &options, 0);
  // The header goes; the file stays for the table to open (a cache source would delete it).
  made.kind = kSourceKindNative;
  if (ok) FreeSourceHeader(&made, fields, count);
  FreeFieldDefIndexes(&fields, count);
  if (!ok) {
    RemoveFile(path);
    return {};
  }
  return path;
}

std::string StoragePassword(const TableStorage *s) { return s && s->secret ? s->secret : ""; }

TranslatorLoginAsker g_login = nullptr;

// The value of the first of the settings named (letter case aside) that has one; the
// name found in *found.
std::string SettingOf(const std::vector<std::string> &settings, std::initializer_list<const char *> names,
                      std::string *found = nullptr) {
  for (const char *name : names) {
    for (std::size_t i = 0; i + 1 < settings.size(); i += 2) {
      if (!NameIs(settings[i], name)) continue;
      if (found) *found = settings[i];
      if (!settings[i + 1].empty()) return settings[i + 1];
    }
  }
  return std::string();
}

// A database source without a password asks for the login (user name and password; the
// server shown): the password is kept with the open table only, a new user name in the
// table's settings in memory. False when the user cancelled (1825 posted).
bool ReadFmeCredentials(TableStorage *s, FmeOpenRecord *r) {
  if (!g_login) return true;
  std::string sspi;
  if (FindTranslatorSetting(r->settings, "MSSQL_SPATIAL_IN_USE_SSPI", true, nullptr, &sspi) && NameIs(sspi, "yes"))
    return true;
  if (!r->database && !vec::DescribeVectorFormat(r->format).database) return true;
  if (!StoragePassword(s).empty()) return true;
  if (!SettingOf(r->settings, {"Password"}).empty()) return true;
  std::string userName = "UserName";
  std::string user = SettingOf(r->settings, {"UserName"}, &userName);
  if (user.empty()) {
    std::string other;
    user = SettingOf(r->settings, {"User_Name"}, &other);
    if (!other.empty()) userName = other;
  }
  const std::string server = SettingOf(r->settings, {"Service", "Server", "Host"});
  std::string password;
  std::string entered = user;
  if (!g_login(server, &entered, &password)) {
    PostError(4, kMsgSilentFailure, nullptr, nullptr);
    return false;
  }
  ffree2(&s->secret);
  const std::size_t n = password.size() > 259 ? 259 : password.size();
  if (!falloc2(static_cast<std::uint32_t>(n + 1), &s->secret, nullptr)) return false;
  std::memcpy(s->secret, password.data(), n);
  s->secret[n] = '\0';
  std::fill(password.begin(), password.end(), '\0');
  if (!entered.empty() && entered != user) {
    // The user name goes where the settings keep it (a new setting when they have none).
    bool placed = false;
    for (std::size_t i = 0; i + 1 < r->settings.size() && !placed; i += 2) {
      if (!NameIs(r->settings[i], userName.c_str())) continue;
      char key[64];
      std::snprintf(key, sizeof key, "\\FME\\Settings\\Setting\\%ld", static_cast<long>(i + 2));
      placed = SetMetadataValueChecked(s->metadata, key, entered.c_str()) != 0;
    }
    if (!placed) {
      char key[64];
      const long count = static_cast<long>(r->settings.size());
      std::snprintf(key, sizeof key, "\\FME\\Settings\\Setting\\%ld", count + 1);
      SetMetadataValueChecked(s->metadata, key, userName.c_str());
      std::snprintf(key, sizeof key, "\\FME\\Settings\\Setting\\%ld", count + 2);
      SetMetadataValueChecked(s->metadata, key, entered.c_str());
      const std::string total = std::to_string(count + 2);
      SetMetadataValueChecked(s->metadata, "\\FME\\Settings\\Count", total.c_str());
    }
    ReadFmeMetadata(s->metadata, r);
  }
  return true;
}

// ---- Opening ------------------------------------------------------------------------------------

// Before the table engine opens the data file of a translator table: the columns come
// from the feature type's attributes and the data file is a new, empty cache.
int PrepareTranslatorStorage(TableStorage *s) {
  if (!s) return 1;
  FmeOpenRecord r;
  if (!ReadFmeMetadata(s->metadata, &r)) {
    PostError(4, kMsgTranslatorBadArgument, nullptr, nullptr);
    return 0;
  }
  if (!ReadFmeCredentials(s, &r)) return 0;
  OpenLayer layer;
  if (!OpenTranslatorLayer(r, ResolveSource(r, s->tabFile), StoragePassword(s), &layer)) return 0;
  TranslatorSchema schema;
  BuildSchema(layer.schema, &schema);
  const std::string cache = MakeCacheFile(schema, s->source.options);
  if (cache.empty()) return 0;
  FieldDef *fields = MakeFields(schema);
  const int file = fields ? NewVFileHandle(cache.c_str(), kCacheFileKind) : 0;
  if (!file) {
    if (fields) FreeFieldDefIndexes(&fields, static_cast<int>(schema.columns.size()));
    RemoveFile(cache.c_str());
    return 0;
  }
  FreeFieldDefIndexes(&s->fields, s->fieldCount);
  s->fields = fields;
  s->fieldCount = static_cast<std::int32_t>(schema.columns.size());
  if (s->source.file) VFileFree(s->source.file);
  s->source.file = file;
  return 1;
}

// ---- Loading ------------------------------------------------------------------------------------

struct LoadContext {
  TableStorage *storage = nullptr;
  OpenLayer *layer = nullptr;
  const TranslatorSchema *schema = nullptr;
  CoordSys cs{};
  StyleSet styles{};
  bool useColor = false;  // the features' own style texts over the table's styles
  bool objects = false;
  ObjectWriteSession write{};
  vec::VectorFeature feature;
  TranslatorGeometry geometry;
  std::int32_t rows = 0;
  std::int32_t rowsWithZ = 0;
  bool failed = false;
};

void SetEmpty(FieldDef *c) {
  if (c->type == kTagChar) {
    if (char *text = GetValueString(&c->value)) {
      text[0] = 0;
      return;
    }
  }
  FreeValue(&c->value);
  c->value = Value{};
  c->value.tag = c->type;
  if (c->type == kTagTime) c->value.u.time.hour = -1;
  if (c->type == kTagDateTime) c->value.u.dateTime.time.hour = -1;
}

void SetText(FieldDef *c, const std::string &utf8) {
  if (c->type == kTagChar) {
    const std::string text = Utf8ToSystem(utf8.c_str());
    if (char *buffer = GetValueString(&c->value)) {
      strcpyn(buffer, text.c_str(), static_cast<std::size_t>(c->width + 1));
      return;
    }
    FreeValue(&c->value);
    ValueFromText(text.c_str(), kTagChar, c->width, 0, 1, &c->value);
    return;
  }
  FreeValue(&c->value);
  c->value = Value{};
  if (!ValueFromText(utf8.c_str(), c->type, c->width, c->decimals, 1, &c->value)) SetEmpty(c);
}

// One time slice of the load: 1 while features remain, 0 at the end, -1 on failure.
int LoadStep(void *context) {
  auto *c = static_cast<LoadContext *>(context);
  TableStorage *s = c->storage;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    std::string error;
    const int got = vec::NextVectorFeature(c->layer->source, &c->feature, &error);
    if (got == 0) return 0;
    if (got < 0) {
      std::int64_t announced = 0, read = 0;
      if (vec::VectorReadShortfall(c->layer->source, &announced, &read))
        error = ExpandResText(53041, {std::to_string(announced), std::to_string(read)});
      else
        error = Utf8ToSystem(error.c_str());
      PostError(4, kMsgTranslatorFailed, error.c_str(), nullptr);
      c->failed = true;
      return -1;
    }
    for (int i = 0; i < s->fieldCount; ++i) {
      FieldDef *f = &s->fields[i];
      const int from = c->schema->columns[static_cast<std::size_t>(i)].sourceField;
      if (from < 0 || static_cast<std::size_t>(from) >= c->feature.values.size() ||
          !c->feature.present[static_cast<std::size_t>(from)])
        SetEmpty(f);
      else
        SetText(f, c->feature.values[static_cast<std::size_t>(from)]);
    }
    std::int32_t row = 0;
    if (!AppendSourceRecord(&s->source, s->fields, &row)) {
      c->failed = true;
      return -1;
    }
    ++c->rows;
    // A geometry that does not read leaves its row without an object.
    std::string why;
    if (c->objects && !c->feature.wkb.empty() &&
        ReadTranslatorGeometry(c->feature.wkb.data(), c->feature.wkb.size(), &c->geometry, &why)) {
      ObjectHandle object = nullptr;
      StyleSet styles = c->styles, own = c->styles;
      FeatureLabel label;
      ApplyFeatureStyleText(c->feature.style.c_str(), &own, &label);
      if (c->useColor) styles = own;
      int made = 0;
      if (label.present && label.groundUnits && c->geometry.kind == kTrGeometryPoint) {
        // A point that stands for a text: the text, in the label's font (its colour only with Use Color).
        FontStyle font = own.font;
        if (!c->useColor) font.foreColor = c->styles.font.foreColor;
        made = ConvertTranslatorText(c->geometry, Utf8ToSystem(label.text.c_str()), label.height, label.angle,
                                     label.anchor, &c->cs, font, &object);
      } else {
        made = ConvertTranslatorGeometry(c->geometry, &c->cs, styles, &object);
      }
      if (!made) {
        FreeObject(&object);
        c->failed = true;
        return -1;
      }
      if (object) {
        ObjectRecord *o = LockObject(object);
        bool ok = true;
        if (o && o->type != kObjNone && !IsObjectEmpty(o)) {
          RaiseTableVersionsForObject(300, o, s);
          ok = WriteObject(&c->write, o, static_cast<std::uint32_t>(row)) != 0;
          if (ok && ObjectHasZ(o)) ++c->rowsWithZ;
        }
        UnlockObject(object);
        FreeObject(&object);
        if (!ok) {
          c->failed = true;
          return -1;
        }
      }
    }
    if (std::chrono::steady_clock::now() >= end) return 1;
  }
}

// The coordinate system of the table's objects: the definition's, else the layer's,
// else longitude/latitude. A layer whose system is not longitude/latitude and has no
// clause form here clears *readable: its coordinates are no degrees, and taken as such
// they would all be clamped into the world's box.
CoordSys TableCoordSys(const FmeOpenRecord &r, const vec::VectorLayerSchema &layer, bool *readable = nullptr) {
  if (readable) *readable = true;
  if (r.coordSysSet) return r.coordSys;
  CoordSys cs{};
  char clause[512];
  if (!layer.srsWkt.empty() &&
      SpatialReferenceToClause(layer.srsWkt.c_str(), static_cast<int>(layer.srsWkt.size()), clause, sizeof clause) &&
      CoordSysFromClauseText(&cs, clause, 1))
    return cs;
  if (readable && !layer.srsWkt.empty() && layer.srsWkt.rfind("GEOGCS[", 0) != 0) *readable = false;
  SetDefaultLongLat(&cs);
  return cs;
}

// Loads every feature of the table's feature type into its (empty) cache. 1 when all
// were read; the table is read-only afterwards in every case.
int LoadTranslatorTable(TableRecord *table) {
  TableStorage *s = table && table->memberCount == 1 ? table->members[0] : nullptr;
  if (!s || s->source.kind != kSourceKindFme) return 0;
  FmeOpenRecord r;
  int ok = ReadFmeMetadata(s->metadata, &r);
  OpenLayer layer;
  if (ok) ok = OpenTranslatorLayer(r, ResolveSource(r, s->tabFile), StoragePassword(s), &layer);
  TranslatorSchema schema;
  if (ok) {
    BuildSchema(layer.schema, &schema);
    if (static_cast<int>(schema.columns.size()) != s->fieldCount) {
      PostError(4, kMsgTranslatorBadArgument, nullptr, nullptr);
      ok = 0;
    }
  }
  auto *c = new LoadContext;
  c->storage = s;
  c->layer = &layer;
  c->schema = &schema;
  c->styles = *GetCurrentStyles();
  c->useColor = r.useColor != 0;
  if (r.styleFlags) {
    if (r.styleFlags & kDefaultLinePen) c->styles.linePen = r.styles.linePen;
    if (r.styleFlags & kDefaultRegionPen) c->styles.borderPen = r.styles.borderPen;
    if (r.styleFlags & kDefaultBrush) c->styles.brush = r.styles.brush;
    if (r.styleFlags & kDefaultSymbol) c->styles.symbol = r.styles.symbol;
    if (r.styleFlags & kDefaultFont) c->styles.font = r.styles.font;
  }
  if (ok && layer.schema.hasGeometry && !HasObjectStore(&s->objects)) {
    c->cs = TableCoordSys(r, layer.schema);
    // Whether the features have heights is known only once they are read: the store keeps
    // room for them, and the flag is cleared after the load when no object had any.
    SetCoordSysSupportsMZ(&c->cs, 1);
    char temp[kMaxPath] = "";
    ok = MakeTempFileNameExt(temp, nullptr, ".MAP") &&
         InitObjectStore(&s->objects, kStoreMapFile, s, &c->cs, 1, 1, temp);
    if (!ok && temp[0]) RemoveFile(temp);
    if (ok) table->objectMember = 1;
  } else if (ok && HasObjectStore(&s->objects)) {
    if (const CoordSys *cs = GetObjectStoreCoordSys(&s->objects)) c->cs = *cs;
  }
  c->objects = ok && HasObjectStore(&s->objects);
  if (ok && vec::StartVectorRead(layer.source, layer.layer)) {
    bool sourceOpen = false, storeOpen = false, writing = false;
    sourceOpen = OpenTableSource(s, &s->source, 2) != 0;
    ok = sourceOpen;
    if (ok && c->objects) {
      storeOpen = BeginObjectStoreUse(&s->objects, 2) != 0;
      writing = storeOpen && BeginObjectWrite(&c->write, &s->objects) != 0;
      ok = writing;
    }
    if (ok) {
      const int done = GetTableEngineHooks().runProgress(kResTranslatorLoading, table->name, LoadStep, c);
      if (!done || c->failed) ok = 0;
    }
    if (writing && CoordSysSupportsMZ(&c->cs)) SetObjectStoreZFlag(&s->objects, c->rowsWithZ > 0);
    if (writing) EndObjectWrite(&c->write);
    if (storeOpen && !EndObjectStoreUse(&s->objects)) ok = 0;
    if (sourceOpen && !ReleaseTableSource(&s->source)) ok = 0;
  } else {
    ok = 0;
  }
  delete c;
  s->access = kAccessReadOnly;
  table->access = kAccessReadOnly;
  return ok ? 1 : 0;
}

int LoadTranslatorObjects(TableRecord *table, void *) { return LoadTranslatorTable(table); }

void WriteTranslatorKeys(MetadataNode *tree, void *state) {
  WriteFmeMetadata(tree, static_cast<const FmeOpenRecord *>(state));
}

// ---- Register Table ---------------------------------------------------------------------------

bool ParseText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return false;
  *out = text ? text : "";
  ffree2(&text);
  return true;
}

// The clauses after Type "FME", in any order, into the record.
bool ParseTranslatorClauses(FmeOpenRecord *r) {
  r->styles = *GetCurrentStyles();
  for (;;) {
    if (IsKeyword(kKwFormat)) {
      NextToken();
      if (!ParseText(&r->format)) return false;
    } else if (IsKeyword(kKwSchema)) {
      NextToken();
      if (!ParseText(&r->featureType)) return false;
    } else if (IsKeyword(kKwCoordsys)) {
      NextToken();
      std::int16_t projection = 0;
      DblRect bounds{};
      if (!ParseCoordSysClause(&projection, &r->coordSys, &bounds)) return false;
      r->coordSysSet = 1;
    } else if (IsKeyword(kKwUse)) {
      NextToken();
      if (!ExpectKeyword(kKwColor)) return false;
      r->useColor = 1;
    } else if (IsKeyword(kKwSymbol)) {
      if (!ParseSymbolClause(&r->styles.symbol)) return false;
      r->styleFlags |= kDefaultSymbol;
    } else if (IsKeyword(kKwFont)) {
      if (!ParseFontClause(&r->styles.font)) return false;
      r->styleFlags |= kDefaultFont;
    } else if (IsKeyword(kKwLinestyle)) {
      NextToken();
      if (!ParsePenClause(&r->styles.linePen)) return false;
      r->styleFlags |= kDefaultLinePen;
    } else if (IsKeyword(kKwRegionstyle)) {
      NextToken();
      if (!ParsePenClause(&r->styles.borderPen) || !ParseBrushClause(&r->styles.brush)) return false;
      r->styleFlags |= kDefaultRegionPen | kDefaultBrush;
    } else if (IsKeyword(kKwSettings)) {
      NextToken();
      r->settings.clear();
      for (;;) {
        std::string text;
        if (!ParseText(&text)) return false;
        r->settings.push_back(text);
        if (!IsKeyword(kKwComma)) break;
        NextToken();
      }
    } else if (IsKeyword(kKwSinglefile)) {
      NextToken();
      r->singleFile = 1;
    } else if (IsKeyword(kKwDatabase)) {
      NextToken();
      r->database = 1;
    } else {
      return true;
    }
  }
}

// An open table whose .TAB is the path.
bool TabIsOpen(const char *tab) { return FindOpenTableOfFile(tab) != nullptr; }

}  // namespace

int RunRegisterTranslatorTable(const char *dataSet) {
  FmeOpenRecord r;
  if (!ParseTranslatorClauses(&r)) return 0;
  std::string tab;
  if (IsKeyword(kKwInto)) {
    NextToken();
    if (!ParseText(&tab)) return 0;
  }
  if (IsCompileMode()) return 1;
  if (r.format.empty() || r.featureType.empty() || !dataSet || !*dataSet) {
    PostError(4, kMsgTranslatorBadArgument, nullptr, nullptr);
    return 0;
  }
  const vec::VectorFormatInfo info = vec::DescribeVectorFormat(r.format);
  if (info.database) r.database = 1;
  char source[kMaxPath];
  strcpyn(source, dataSet, sizeof source);
  if (!r.database) {
    for (char *p = source; *p; ++p)
      if (*p == '\\') *p = '/';
    NormalizePath(source);
  }
  // The .TAB: the one named, else beside a file data set with its name.
  char tabPath[kMaxPath];
  if (tab.empty()) {
    if (r.database) {
      PostError(4, kMsgTranslatorBadArgument, nullptr, nullptr);
      return 0;
    }
    // The data set's name with ".TAB" in place of its extension, whatever its length.
    std::string base = source;
    const std::size_t slash = base.find_last_of('/');
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    strcpyn(tabPath, (base + ".TAB").c_str(), sizeof tabPath);
  } else {
    strcpyn(tabPath, tab.c_str(), sizeof tabPath);
    for (char *p = tabPath; *p; ++p)
      if (*p == '\\') *p = '/';
    const char *slash = std::strrchr(tabPath, '/');
    if (!std::strchr(slash ? slash : tabPath, '.')) SetKindExtension(tabPath, tabPath, kKindTable);
    NormalizePath(tabPath);
  }
  if (TabIsOpen(tabPath)) {
    PostError(4, 420, tabPath, nullptr);
    return 0;
  }
  // Nor one the user marked read-only.
  if (RefuseReadOnlyFile(tabPath)) return 0;
  r.dataSource = source;
  // A file beside its .TAB is kept by its name, so that the two may move together.
  if (!r.database && StringsEqualNoCase(Folder(source).c_str(), Folder(tabPath).c_str())) r.relative = 1;
  OpenLayer layer;
  if (!OpenTranslatorLayer(r, r.dataSource, std::string(), &layer)) return 0;
  TranslatorSchema schema;
  BuildSchema(layer.schema, &schema);
  r.featureType = schema.featureType;  // as the data set spells it
  if (!r.coordSysSet && layer.schema.hasGeometry) {
    bool readable = true;
    r.coordSys = TableCoordSys(r, layer.schema, &readable);
    if (!readable) {
      PostError(4, kMsgTranslatorCoordSysUnread, r.featureType.c_str(), nullptr);
      return 0;
    }
    r.coordSysSet = 1;
  }
  TableStorage *s = NewTableStorage();
  if (!s) return 0;
  s->source.kind = kSourceKindFme;
  InitSourceOpenOptions(kSourceKindFme, &s->source.options);
  MakeUniqueTableName(tabPath, s->name);
  const bool existed = FileExistsAsKind(tabPath, kKindTable) != 0;
  s->tabFile = NewVFileHandle(tabPath, kKindTable);
  s->fields = MakeFields(schema);
  s->fieldCount = s->fields ? static_cast<std::int32_t>(schema.columns.size()) : 0;
  unsigned needs = 0;
  const int version = s->fields ? RequiredTableVersion(s->fields, s->fieldCount, &needs) : 300;
  SetTableVersions(s, version > 300 ? version : 300);
  int ok = 0;
  if (s->tabFile && s->fields) {
    TabWriteOptions write{3, &r};
    ok = WriteTabFile(s, &write);
    if (!ok && !GetLastErrorCode()) PostError(4, kMsgTabNotWritten, tabPath, nullptr);
  }
  if (!ok && s->tabFile && !existed) VFileDeleteFile(s->tabFile);
  FreeTableStorage(s);
  return ok;
}

int RefreshFmeTable(const char *alias) {
  TableRecord *table = nullptr;
  if (!alias || !FindOpenTable(alias, nullptr, &table) || !table) {
    PostError(4, 311, alias ? alias : "", nullptr);
    return 0;
  }
  if (!IsFmeTable(table)) {
    PostError(4, kMsgTranslatorNotFmeTable, table->name, nullptr);
    return 0;
  }
  TableStorage *s = GetTableSourceRecord(table);
  if (!s || table->memberCount != 1) return 0;
  FmeOpenRecord r;
  if (!ReadFmeMetadata(s->metadata, &r)) {
    PostError(4, kMsgTranslatorBadArgument, nullptr, nullptr);
    return 0;
  }
  // The rows and objects of the cache are thrown away only once the data set opens and
  // still has the columns the table has.
  {
    OpenLayer layer;
    if (!OpenTranslatorLayer(r, ResolveSource(r, s->tabFile), StoragePassword(s), &layer)) return 0;
    TranslatorSchema schema;
    BuildSchema(layer.schema, &schema);
    if (static_cast<int>(schema.columns.size()) != s->fieldCount) {
      PostError(4, kMsgTranslatorBadArgument, nullptr, nullptr);
      return 0;
    }
    bool same = true;
    for (int i = 0; i < s->fieldCount && same; ++i) {
      const TranslatorColumn &c = schema.columns[static_cast<std::size_t>(i)];
      const FieldDef &f = s->fields[i];
      same = c.type == f.type;
      if (same && (c.type == kTagChar || c.type == kTagDecimal))
        same = c.width == f.width && (c.type == kTagChar || c.decimals == f.decimals);
    }
    if (!same) {
      PostError(4, kMsgTranslatorBadArgument, nullptr, nullptr);
      return 0;
    }
    const std::string cache = MakeCacheFile(schema, s->source.options);
    if (cache.empty()) return 0;
    const std::uint8_t kind = s->source.kind;
    const SourceOpenOptions options = s->source.options;
    FreeSourceHeader(&s->source, nullptr, 0);  // deletes the old cache file
    s->source.kind = kind;
    s->source.options = options;
    if (!OpenTableSourceFile(cache.c_str(), kCacheFileKind, &s->source, kSourceKindFme, s->fieldCount,
                             s->fields, s)) {
      RemoveFile(cache.c_str());
      return 0;
    }
  }
  // Selected rows of the old cache would name other rows of the new one.
  const TableEngineHooks &hooks = GetTableEngineHooks();
  if (hooks.clearSelectionOfStorage) hooks.clearSelectionOfStorage(s);
  if (HasObjectStore(&s->objects)) {
    // A temporary map file: freeing the store deletes it; the load makes a new one.
    FreeObjectStore(&s->objects);
    std::memset(static_cast<void *>(&s->objects), 0, sizeof s->objects);
    table->objectMember = 0;
  }
  const int ok = LoadTranslatorTable(table);
  TableEvents().storageRowsChanged.Notify(s);
  return ok;
}

std::vector<std::string> ReadableTranslatorFormats() { return vec::ReadableVectorFormats(); }

int ListTranslatorFeatureTypes(const std::string &format, const std::string &dataSet,
                               const std::vector<std::string> &settings, std::vector<std::string> *names,
                               bool *database) {
  if (names) names->clear();
  const vec::VectorFormatInfo info = vec::DescribeVectorFormat(format);
  if (database) *database = info.database;
  FmeOpenRecord r;
  r.format = format;
  r.database = info.database ? 1 : 0;
  r.settings = settings;
  r.featureType = "";
  OpenLayer layer;
  // The data set is opened as for a table; the feature type is not looked for.
  if (!info.known || !info.vector) {
    OpenTranslatorLayer(r, dataSet, std::string(), &layer);
    return 0;
  }
  std::string source = dataSet;
  if (!r.database) {
    char path[kMaxPath];
    strcpyn(path, dataSet.c_str(), sizeof path);
    for (char *p = path; *p; ++p)
      if (*p == '\\') *p = '/';
    NormalizePath(path);
    source = path;
  }
  if (!OpenTranslatorLayer(r, source, std::string(), &layer) && !layer.source) return 0;
  ClearErrors();  // the empty feature type is not among the layers: that was expected
  const int n = vec::VectorLayerCount(layer.source);
  for (int i = 0; i < n && names; ++i) names->push_back(Utf8ToSystem(vec::VectorLayerName(layer.source, i).c_str()));
  if (n == 0) {
    PostError(4, kMsgTranslatorNoFeatureTypes, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int RunFmeStatement(int) {
  NextToken();  // past "fme"
  if (!ExpectKeyword(kKwRefresh)) return 0;
  if (!ExpectKeyword(kKwTable)) return 0;
  char name[kTableNameSize];
  if (!ParseNameClause(name)) return 0;
  if (IsCompileMode()) return 1;
  return RefreshFmeTable(name);
}

void InstallTranslatorTables() {
  SetStoragePreparer(kSourceKindFme, PrepareTranslatorStorage);
  SetForeignObjectsLoader(kForeignTranslator, LoadTranslatorObjects);
  TabMetadataWriters w = GetTabMetadataWriters();
  w.fme = WriteTranslatorKeys;
  SetTabMetadataWriters(w);
  RegisterStatementHandler(kDispatchMain, kKwFme, RunFmeStatement, kHandlerParsesInCompileMode);
}

void SetTranslatorLoginAsker(TranslatorLoginAsker asker) { g_login = asker; }

}  // namespace cv
