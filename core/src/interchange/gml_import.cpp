// The GML import: one layer of a GML file (or an XML feature file read through its
// schema) becomes a native table. The file is read by GDAL/OGR's GML driver behind our
// vector-source layer; the columns, the coordinate system (from the layer's EPSG code
// through the projection file), the rows and the objects (from the features' binary
// geometry, as the translator tables make theirs) are ours. A failure leaves no table
// behind and puts back a table the import was replacing.
#include "foundation/charset.h"
#include "interchange/gml_import.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "tables/feature_styles.h"
#include "foundation/file_kinds.h"
#include "foundation/message_ids.h"
#include "interchange/new_table_rows.h"
#include "foundation/mbstring.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/vector_sources/vector_sources.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/style_records.h"
#include "tables/structure/table_structure.h"
#include "tables/formats/translator/translator_tables.h"
#include "foundation/value.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

enum GmlText : unsigned {
  kTextFormatGml = 6614,
  kTextFormatXml = 6617,
  kTextFeaturesShort = 53041,  // ^0 features announced, ^1 read
};

bool SameNoCase(const std::string &a, const char *b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (std::toupper(static_cast<unsigned char>(a[k])) != std::toupper(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

// The GML source, closed with its holder.
struct GmlSource {
  vec::VectorSource *source = nullptr;
  GmlSource() = default;
  GmlSource(const GmlSource &) = delete;
  GmlSource &operator=(const GmlSource &) = delete;
  ~GmlSource() { vec::CloseVectorSource(source); }
};

// Opens the file; false with the failure posted.
bool OpenFile(GmlSource *file, const char *source) {
  std::string why;
  // The driver would otherwise leave a .gfs file of its schema guess beside the file.
  file->source = vec::OpenVectorSource("GML", source, {"WRITE_GFS=NO"}, &why);
  if (file->source) return true;
  if (*vec::VectorLibraryFailure()) PostError(4, kMsgLibraryLoadFailed, vec::VectorLibraryFailure(), nullptr);
  else PostError(4, kMsgGmlCannotRead, source, why.c_str());
  return false;
}

std::string LayerName(const GmlSource &file, int layer) { return vec::VectorLayerName(file.source, layer); }

std::string JoinedNames(const GmlSource &file) {
  std::string names;
  for (int k = 0; k < vec::VectorLayerCount(file.source); ++k) {
    if (!names.empty()) names += ", ";
    names += LayerName(file, k);
  }
  return names;
}

// The column of a field: its kind's type, texts as wide as the file says (or the widest
// a character column holds when it does not).
void AddColumn(std::vector<FieldDef> *fields, const vec::VectorField &f) {
  const std::string name = Utf8ToSystem(f.name.c_str());  // the file's text is UTF-8
  switch (f.kind) {
    case vec::FieldKind::kInteger16:
    case vec::FieldKind::kInteger32:
    case vec::FieldKind::kBoolean: newtable::AddField(fields, name.c_str(), kTagInteger, 4, 0); break;
    case vec::FieldKind::kInteger64: newtable::AddField(fields, name.c_str(), kTagLargeInt, 8, 0); break;
    case vec::FieldKind::kReal: newtable::AddField(fields, name.c_str(), kTagFloat, 8, 0); break;
    case vec::FieldKind::kDate: newtable::AddField(fields, name.c_str(), kTagDate, 4, 0); break;
    case vec::FieldKind::kDateTime: newtable::AddField(fields, name.c_str(), kTagDateTime, 8, 0); break;
    default: {  // texts, and times, binaries and lists read as their text
      const int width = f.width > 0 ? std::min(f.width, 254) : 254;
      newtable::AddField(fields, name.c_str(), kTagChar, width, 0);
      break;
    }
  }
}

// The text a column takes for a value: a time (which goes into a character column) as
// "hh:mm:ss", with its milliseconds when it has any; anything else as read.
std::string ColumnText(const std::string &value, vec::FieldKind kind) {
  if (kind == vec::FieldKind::kTime && value.size() == 9) {
    std::string t = value.substr(0, 2);
    t.append(":").append(value, 2, 2).append(":").append(value, 4, 2);
    if (value.compare(6, 3, "000") != 0) t.append(".").append(value, 6, 3);
    return t;
  }
  return value;
}

// The table's system from the layer's EPSG code; false when there is none to use.
bool LayerCoordSys(const vec::VectorLayerSchema &layer, CoordSys *cs) {
  if (!SameNoCase(layer.srsAuthority, "EPSG") && !SameNoCase(layer.srsAuthority, "POSC")) return false;
  std::int16_t type = 0;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = 0;
  SavedErrors saved;
  SaveErrors(&saved);
  bool ok = layer.srsCode > 0 && FindProjectionFileCode(layer.srsCode, &type, &params, &bounds, &hasBounds);
  if (ok) {
    if (!hasBounds) GetDefaultCoordSysBounds(type, &params, &bounds);
    ok = MakeCoordSysBounded(cs, type, &params, &bounds) != 0;
  }
  RestoreErrors(&saved);
  return ok;
}

// The object of a feature's binary geometry (null for none, and for a geometry that does
// not read, which leaves its row without an object); false when it cannot be made.
bool BuildObject(const std::vector<std::uint8_t> &wkb, const CoordSys &cs, const StyleSet &styles,
                 ObjectHandle *out) {
  *out = nullptr;
  TranslatorGeometry g;
  std::string why;
  if (wkb.empty() || !ReadTranslatorGeometry(wkb.data(), wkb.size(), &g, &why)) return true;
  if (!ConvertTranslatorGeometry(g, &cs, styles, out)) {
    FreeObject(out);
    return false;
  }
  return true;
}

}  // namespace

int ListGmlLayers(const char *source, int, std::vector<std::string> *names) {
  names->clear();
  GmlSource file;
  if (!source || !OpenFile(&file, source)) return 0;
  for (int k = 0; k < vec::VectorLayerCount(file.source); ++k) names->push_back(LayerName(file, k));
  return 1;
}

int ImportGmlFile(const char *source, const char *target, int fileType, const GmlImportOptions &o) {
  if (!source || !target || !*target) return 0;
  const char *format = LoadResString(fileType == 88 ? kTextFormatXml : kTextFormatGml);
  GmlSource file;
  if (!OpenFile(&file, source)) return 0;
  // The layer: the one named (letter case aside), or the file's only one.
  int layer = -1;
  vec::VectorLayerSchema info;
  const int count = vec::VectorLayerCount(file.source);
  if (count < 1) {
    PostError(4, kMsgGmlNoLayer, format, nullptr);
    return 0;
  }
  if (o.layer.empty()) {
    if (count > 1) {
      PostError(4, kMsgGmlLayerNeeded, JoinedNames(file).c_str(), nullptr);
      return 0;
    }
    layer = 0;
  } else {
    for (int k = 0; k < count && layer < 0; ++k)
      if (SameNoCase(LayerName(file, k), o.layer.c_str())) layer = k;
    if (layer < 0) {
      PostError(4, kMsgGmlLayerMissing, o.layer.c_str(), JoinedNames(file).c_str());
      return 0;
    }
  }
  if (!vec::ReadVectorLayerSchema(file.source, layer, &info)) {
    PostError(4, kMsgGmlCannotRead, source, "");
    return 0;
  }
  CoordSys cs{};
  const bool mappable = info.hasGeometry;
  if (mappable && !LayerCoordSys(info, &cs)) {
    PostError(4, kMsgGmlNoCoordSys, LayerName(file, layer).c_str(), nullptr);
    return 0;
  }
  // The table: an open one of that name or file is refused; an old one stays
  // as it was until the new one is whole.
  char name[kMaxPath];
  TableNameFromPath(target, name);
  name[31] = '\0';
  if (newtable::FindTableAny(name) || FindVFileByPath(target, kKindTable)) {
    PostError(4, kMsgImportTargetOpen, target, nullptr);
    return 0;
  }
  if (IsTableNameInUse(name, 1)) return 0;
  std::vector<FieldDef> fields;
  for (const vec::VectorField &f : info.fields) AddColumn(&fields, f);
  if (fields.empty()) newtable::AddField(&fields, "ID", kTagInteger, 4, 0);
  const bool idOnly = info.fields.empty();
  newtable::ReplacingTable replacing;
  if (!replacing.Begin(target)) return 0;
  newtable::TableFill fill;
  fill.table = newtable::MakeTable(name, replacing.Made(), fields, std::string(), 0);
  bool ok = fill.table != nullptr;
  if (ok && mappable) ok = CreateMapForTable(name, &cs) != 0;
  if (ok) {
    if (TableRecord *t = newtable::FindTableAny(name)) fill.table = t;
    ok = newtable::BeginFill(&fill) != 0;
  }
  // The current styles; with Style Auto Off each feature's own over them.
  const StyleSet current = CurrentStyles();
  StyleSet styles = current;
  int styleField = -1;  // a text attribute that holds the style text (OGR_STYLE)
  for (std::size_t k = 0; k < info.fields.size(); ++k)
    if (SameNoCase(info.fields[k].name, "OGR_STYLE") && info.fields[k].kind == vec::FieldKind::kText)
      styleField = static_cast<int>(k);
  std::int32_t rows = 0, objects = 0;
  if (ok) ok = vec::StartVectorRead(file.source, layer);
  vec::VectorFeature feature;
  std::string why;
  while (ok) {
    const int got = vec::NextVectorFeature(file.source, &feature, &why);
    if (got == 0) break;
    if (got < 0) {
      // A file damaged part way is a failure, never a table of the features before it.
      std::int64_t announced = 0, read = 0;
      if (vec::VectorReadShortfall(file.source, &announced, &read)) {
        const std::string counts = ExpandResText(kTextFeaturesShort, {std::to_string(announced), std::to_string(read)});
        PostError(4, kMsgGmlCutShort, source, counts.c_str());
      } else {
        PostError(4, kMsgGmlCannotRead, source, why.c_str());
      }
      ok = false;
      break;
    }
    for (std::size_t k = 0; k < feature.values.size() && k < fields.size() && !idOnly; ++k) {
      if (!feature.present[k]) continue;
      const FieldDef &f = fill.columns[k];
      const std::string text = ColumnText(Utf8ToSystem(feature.values[k].c_str()), info.fields[k].kind);
      Value v{};
      if (ValueFromText(text.c_str(), f.type, f.type == kTagChar ? f.width : 254, f.decimals, 1, &v)) {
        newtable::SetColumn(&fill, static_cast<int>(k), &v);
        FreeValue(&v);
      } else {
        ClearErrors();  // a value the column cannot take stays empty
      }
    }
    if (idOnly) {
      Value v{};
      SetValueFromLong(rows + 1, kTagInteger, &v);
      newtable::SetColumn(&fill, 0, &v);
    }
    if (!o.styleAuto) {
      styles = current;
      const std::string *text = &feature.style;
      if (text->empty() && styleField >= 0 && feature.present[static_cast<std::size_t>(styleField)])
        text = &feature.values[static_cast<std::size_t>(styleField)];
      ApplyFeatureStyleText(text->c_str(), &styles);
    }
    ObjectHandle object = nullptr;
    if (mappable && !BuildObject(feature.wkb, cs, styles, &object)) ok = false;
    std::int32_t row = 0;
    if (ok && !newtable::AppendRow(&fill, object, &row)) ok = false;
    if (object) {
      ++objects;
      FreeObject(&object);
    }
    if (ok) ++rows;
  }
  const bool saved = fill.storage ? newtable::EndFill(&fill) != 0 : false;
  if (!ok || !saved) {
    newtable::CloseIfOpen(fill.table ? newtable::FindTableAny(name) : nullptr);
    replacing.Discard();
    if (!GetLastErrorCode()) PostError(4, kMsgGmlCannotRead, source, "");
    return 0;
  }
  if (TableRecord *t = newtable::FindTableAny(name)) CloseTable(t);
  if (!replacing.MoveIn()) return 0;
  if (!OpenTableByFile(target, name, 0, 0, 0, 0)) return 0;
  // Features without a geometry are rows without an object: said, not a failure.
  if (mappable && objects != rows) {
    const std::string r = std::to_string(rows), b = std::to_string(objects);
    PostError(1, kMsgGmlFeaturesWithoutObjects, r.c_str(), b.c_str());
  }
  return 1;
}

}  // namespace cv
