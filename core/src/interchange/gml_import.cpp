// The GML import: one layer of a GML file (or an XML feature file read through its
// schema) becomes a native table. The file is read by GDAL/OGR's GML driver behind our
// feature-file layer; the columns, the coordinate system (from the layer's EPSG code
// through the projection file), the rows and the objects are ours. A failure leaves no
// table behind and puts back a table the import was replacing.
#include "gml_import.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys.h"
#include "error_stack.h"
#include "file_kinds.h"
#include "interchange/new_table_rows.h"
#include "mbstring.h"
#include "object_record.h"
#include "open_tables.h"
#include "paths.h"
#include "platform/feature_files/feature_files.h"
#include "res_string.h"
#include "style_dialogs.h"
#include "style_records.h"
#include "table_structure.h"
#include "value.h"
#include "vfile.h"

namespace cv {

namespace {

enum GmlText : unsigned {
  kTextFormatGml = 6614,
  kTextFormatXml = 6617,
  kMsgLibraryNotLoaded = 1334,  // ^0 the library
  kMsgImportTargetOpenHere = 53001,
};

bool SameNoCase(const std::string &a, const char *b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (std::toupper(static_cast<unsigned char>(a[k])) != std::toupper(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

// Opens the file; false with the failure posted.
bool OpenFile(features::FeatureFile *file, const char *source) {
  std::string why;
  if (file->Open(source, "GML", &why)) return true;
  if (*features::FeatureLibraryFailure()) PostError(4, kMsgLibraryNotLoaded, features::FeatureLibraryFailure(), nullptr);
  else PostError(4, kMsgGmlCannotRead, source, why.c_str());
  return false;
}

std::string JoinedNames(const features::FeatureFile &file) {
  std::string names;
  for (int k = 0; k < file.LayerCount(); ++k) {
    features::LayerInfo info;
    if (!file.Describe(k, &info)) continue;
    if (!names.empty()) names += ", ";
    names += info.name;
  }
  return names;
}

// The column of a field: its kind's type, texts as wide as the file says (or the widest
// a character column holds when it does not).
void AddColumn(std::vector<FieldDef> *fields, const features::Field &f) {
  switch (f.kind) {
    case features::kFieldInteger: newtable::AddField(fields, f.name.c_str(), kTagInteger, 4, 0); break;
    case features::kFieldInteger64: newtable::AddField(fields, f.name.c_str(), kTagLargeInt, 8, 0); break;
    case features::kFieldReal: newtable::AddField(fields, f.name.c_str(), kTagFloat, 8, 0); break;
    case features::kFieldDate: newtable::AddField(fields, f.name.c_str(), kTagDate, 4, 0); break;
    case features::kFieldDateTime: newtable::AddField(fields, f.name.c_str(), kTagDateTime, 8, 0); break;
    default: {
      const int width = f.width > 0 ? std::min(f.width, 254) : 254;
      newtable::AddField(fields, f.name.c_str(), kTagChar, width, 0);
      break;
    }
  }
}

// The table's system from the layer's EPSG code; false when there is none to use.
bool LayerCoordSys(const features::LayerInfo &info, CoordSys *cs) {
  if (!SameNoCase(info.authority, "EPSG") && !SameNoCase(info.authority, "POSC")) return false;
  std::int16_t type = 0;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = 0;
  SavedErrors saved;
  SaveErrors(&saved);
  bool ok = info.code > 0 && FindProjectionFileCode(info.code, &type, &params, &bounds, &hasBounds);
  if (ok) {
    if (!hasBounds) GetDefaultCoordSysBounds(type, &params, &bounds);
    ok = MakeCoordSysBounded(cs, type, &params, &bounds) != 0;
  }
  RestoreErrors(&saved);
  return ok;
}

// The object of a feature's geometry (null for none).
bool BuildObject(const features::Geometry &g, const CoordSys &cs, const StyleSet &styles, ObjectHandle *out) {
  *out = nullptr;
  int kind = kObjNone;
  switch (g.kind) {
    case features::kGeomPoint: kind = kObjPoint; break;
    case features::kGeomMultiPoint: kind = kObjMultipoint; break;
    case features::kGeomLines: kind = kObjPolyline; break;
    case features::kGeomPolygons: kind = kObjRegion; break;
    default: return true;
  }
  std::vector<IntPoint> grid;
  auto convert = [&](const std::vector<std::pair<double, double>> &part) {
    std::vector<DblPoint> d(part.size());
    for (std::size_t k = 0; k < part.size(); ++k) d[k] = DblPoint{part[k].first, part[k].second};
    grid.resize(d.size());
    if (!d.empty()) CoordsToIntPoints(d.data(), grid.data(), &cs, static_cast<int>(d.size()));
  };
  ObjectRecord *o = nullptr;
  if (!NewObject(out, &o, kind, 0)) return false;
  bool ok = true;
  if (kind == kObjPoint) {
    convert(g.parts[0]);
    o->u.point.x = grid[0].x;
    o->u.point.y = grid[0].y;
    o->u.point.symbol = styles.symbol;
    SetIntRect(&o->mbr, grid[0].x, grid[0].y, grid[0].x, grid[0].y);
    return true;
  }
  if (kind == kObjMultipoint) {
    o->u.multipoint.symbol = styles.symbol;
    convert(g.parts[0]);
    ok = AppendMultipointNodes(o, static_cast<std::int32_t>(grid.size()), grid.data(), nullptr, nullptr) != 0;
  } else {
    if (kind == kObjPolyline) {
      o->pen = styles.linePen;
    } else {
      o->pen = styles.borderPen;
      o->brush = styles.brush;
    }
    std::int32_t section = 0;
    for (const auto &part : g.parts) {
      convert(part);
      std::int32_t n = static_cast<std::int32_t>(grid.size());
      // A ring closed in the file is stored open.
      if (kind == kObjRegion && n > 1 && grid[0].x == grid[static_cast<std::size_t>(n - 1)].x &&
          grid[0].y == grid[static_cast<std::size_t>(n - 1)].y)
        --n;
      if (n < (kind == kObjRegion ? 3 : 2)) continue;
      if (!CanAddObjectNodes(o, n, 1) || !InsertObjectNodes(o, section, 0, grid.data(), n, nullptr, nullptr)) {
        ok = false;
        break;
      }
      ++section;
    }
    if (ok && section == 0) {
      FreeObject(out);
      return true;
    }
  }
  if (!ok) {
    FreeObject(out);
    return false;
  }
  NormalizeObject(o, 1);
  return true;
}

}  // namespace

int ListGmlLayers(const char *source, int, std::vector<std::string> *names) {
  names->clear();
  features::FeatureFile file;
  if (!source || !OpenFile(&file, source)) return 0;
  for (int k = 0; k < file.LayerCount(); ++k) {
    features::LayerInfo info;
    if (file.Describe(k, &info)) names->push_back(info.name);
  }
  return 1;
}

int ImportGmlFile(const char *source, const char *target, int fileType, const GmlImportOptions &o) {
  if (!source || !target || !*target) return 0;
  const char *format = LoadResString(fileType == 88 ? kTextFormatXml : kTextFormatGml);
  features::FeatureFile file;
  if (!OpenFile(&file, source)) return 0;
  // The layer: the one named (letter case aside), or the file's only one.
  int layer = -1;
  features::LayerInfo info;
  const int count = file.LayerCount();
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
      if (file.Describe(k, &info) && SameNoCase(info.name, o.layer.c_str())) layer = k;
    if (layer < 0) {
      PostError(4, kMsgGmlLayerMissing, o.layer.c_str(), JoinedNames(file).c_str());
      return 0;
    }
  }
  if (!file.Describe(layer, &info)) {
    PostError(4, kMsgGmlCannotRead, source, "");
    return 0;
  }
  CoordSys cs{};
  const bool mappable = info.hasGeometry;
  if (mappable && !LayerCoordSys(info, &cs)) {
    PostError(4, kMsgGmlNoCoordSys, info.name.c_str(), nullptr);
    return 0;
  }
  // The table: an open one of that name or file is refused; an old one is parked.
  char name[kMaxPath];
  TableNameFromPath(target, name);
  name[31] = '\0';
  if (newtable::FindTableAny(name) || FindVFileByPath(target, kKindTable)) {
    PostError(4, kMsgImportTargetOpenHere, target, nullptr);
    return 0;
  }
  if (IsTableNameInUse(name, 1)) return 0;
  std::vector<FieldDef> fields;
  for (const features::Field &f : info.fields) AddColumn(&fields, f);
  if (fields.empty()) newtable::AddField(&fields, "ID", kTagInteger, 4, 0);
  const bool idOnly = info.fields.empty();
  newtable::ParkedFiles parked;
  if (!newtable::ParkTableFiles(target, &parked)) {
    newtable::RestoreParkedFiles(&parked);
    return 0;
  }
  newtable::TableFill fill;
  fill.table = newtable::MakeTable(name, target, fields, std::string(), 0);
  bool ok = fill.table != nullptr;
  if (ok && mappable) ok = CreateMapForTable(name, &cs) != 0;
  if (ok) {
    if (TableRecord *t = newtable::FindTableAny(name)) fill.table = t;
    ok = newtable::BeginFill(&fill) != 0;
  }
  StyleSet styles{};
  DefaultStyleSet(&styles);
  std::int32_t rows = 0, objects = 0;
  if (ok) ok = file.Rewind(layer);
  std::vector<std::string> values;
  std::vector<bool> nulls;
  features::Geometry geometry;
  while (ok && file.Next(&values, &nulls, &geometry)) {
    for (std::size_t k = 0; k < values.size() && k < fields.size() && !idOnly; ++k) {
      if (nulls[k]) continue;
      const FieldDef &f = fill.columns[k];
      Value v{};
      if (ValueFromText(values[k].c_str(), f.type, f.type == kTagChar ? f.width : 254, f.decimals, 1, &v)) {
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
    ObjectHandle object = nullptr;
    if (mappable && !BuildObject(geometry, cs, styles, &object)) ok = false;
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
    newtable::RemoveTableFiles(target);
    newtable::RestoreParkedFiles(&parked);
    if (!GetLastErrorCode()) PostError(4, kMsgGmlCannotRead, source, "");
    return 0;
  }
  newtable::DropParkedFiles(&parked);
  if (TableRecord *t = newtable::FindTableAny(name)) CloseTable(t);
  if (!OpenTableByFile(target, name, 0, 0, 0, 0)) return 0;
  // Features without a geometry are rows without an object: said, not a failure.
  if (mappable && objects != rows) {
    const std::string r = std::to_string(rows), b = std::to_string(objects);
    PostError(1, kMsgGmlFeaturesWithoutObjects, r.c_str(), b.c_str());
  }
  return 1;
}

}  // namespace cv
