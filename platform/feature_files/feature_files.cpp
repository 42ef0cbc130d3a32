// Feature files through OGR's C interface. The library's error handler is silenced while
// we read (a damaged file says why through our own messages, not on the terminal), and
// the GML driver is told not to write its schema guess beside the user's file.
#include "feature_files.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv::features {

namespace {

// The one list of library functions used here: each name becomes a member of ogr, filled in when
// the library is loaded. A new call through ogr needs its name added here first.
#define CV_GDAL_FEATURE_FUNCTIONS(X)                                                              \
  X(CPLPushErrorHandler) X(CPLPopErrorHandler) X(CPLQuietErrorHandler) X(CPLGetLastErrorMsg)      \
  X(CPLErrorReset) X(GDALAllRegister) X(GDALOpenEx) X(GDALClose) X(GDALDatasetGetLayerCount)      \
  X(GDALDatasetGetLayer) X(OGR_L_GetName) X(OGR_L_GetLayerDefn) X(OGR_L_ResetReading)             \
  X(OGR_L_GetNextFeature) X(OGR_L_GetSpatialRef) X(OGR_L_GetGeomType) X(OGR_FD_GetFieldCount)     \
  X(OGR_FD_GetFieldDefn) X(OGR_FD_GetGeomFieldCount) X(OGR_Fld_GetNameRef) X(OGR_Fld_GetType)     \
  X(OGR_Fld_GetWidth) X(OGR_Fld_GetPrecision) X(OGR_F_Destroy) X(OGR_F_IsFieldSetAndNotNull)      \
  X(OGR_F_GetFieldAsString) X(OGR_F_GetGeometryRef) X(OGR_G_GetGeometryType)                      \
  X(OGR_G_GetGeometryCount) X(OGR_G_GetGeometryRef) X(OGR_G_GetPointCount) X(OGR_G_GetX)          \
  X(OGR_G_GetY) X(OGR_G_IsEmpty) X(OGR_G_GetLinearGeometry) X(OGR_G_DestroyGeometry)              \
  X(OSRGetAuthorityName) X(OSRGetAuthorityCode) X(OSRAutoIdentifyEPSG) X(OGR_GT_Flatten)
CV_DEFERRED_FUNCTIONS(GdalFeatureFunctions, CV_GDAL_FEATURE_FUNCTIONS);

// Usable only after OpenGdal() has returned true. A non-null dataset_ implies that, which is why
// the methods below test it before they touch ogr.
GdalFeatureFunctions ogr;
DeferredLibrary gdalLibrary(CV_GDAL_SONAME);

bool OpenGdal() {
  return gdalLibrary.Open([](DeferredLibrary &library) {
    if (!ogr.Fill(library)) return false;
    // Drivers must be registered before GDALOpenEx(), which could not recognise a file without
    // them.
    ogr.GDALAllRegister();
    return true;
  });
}

// The library's messages are not ours to print.
struct Quiet {
  // Handlers form a stack, so each push needs its pop on the same thread; tying them to a scope
  // covers every early return. The library must already be loaded.
  Quiet() { ogr.CPLPushErrorHandler(ogr.CPLQuietErrorHandler); }
  ~Quiet() { ogr.CPLPopErrorHandler(); }
};

int KindOfField(OGRFieldType t) {
  switch (t) {
    case OFTInteger: return kFieldInteger;
    case OFTInteger64: return kFieldInteger64;
    case OFTReal: return kFieldReal;
    case OFTString: return kFieldText;
    case OFTDate: return kFieldDate;
    case OFTDateTime: return kFieldDateTime;
    // Lists, binary data and plain times end up here.
    default: return kFieldOther;
  }
}

// Appends to the part and keeps only X and Y; heights and measures are dropped.
void AddPoints(OGRGeometryH g, std::vector<std::pair<double, double>> *part) {
  const int n = ogr.OGR_G_GetPointCount(g);
  for (int k = 0; k < n; ++k) part->emplace_back(ogr.OGR_G_GetX(g, k), ogr.OGR_G_GetY(g, k));
}

// Adds a geometry's parts; false when it holds kinds that do not go together.
bool AddGeometry(OGRGeometryH g, Geometry *out) {
  // A missing or empty geometry counts as success and adds nothing, so a record without one keeps
  // kGeomNone.
  if (!g || ogr.OGR_G_IsEmpty(g)) return true;
  // Flattening removes the Z and M variants, so a 3D point takes the same case as a flat one.
  const OGRwkbGeometryType type = ogr.OGR_GT_Flatten(ogr.OGR_G_GetGeometryType(g));
  auto join = [out](int kind) {
    // Points and multipoints join as a multipoint; lines and polygons keep their kind.
    if (out->kind == kGeomNone) {
      out->kind = kind;
      return true;
    }
    // The first point gives kGeomPoint and a second turns it into kGeomMultiPoint, so a multipoint
    // with one member is reported as a plain point. A line joining points fails on the comparison
    // below.
    if ((out->kind == kGeomPoint || out->kind == kGeomMultiPoint) && kind == kGeomPoint) {
      out->kind = kGeomMultiPoint;
      return true;
    }
    return out->kind == kind;
  };
  switch (type) {
    case wkbPoint: {
      if (!join(kGeomPoint)) return false;
      // All points share part 0, whereas each line or ring gets a part of its own.
      if (out->parts.empty()) out->parts.emplace_back();
      AddPoints(g, &out->parts[0]);
      return true;
    }
    case wkbLineString:
    case wkbLinearRing:
      if (!join(kGeomLines)) return false;
      out->parts.emplace_back();
      AddPoints(g, &out->parts.back());
      return true;
    case wkbPolygon: {
      if (!join(kGeomPolygons)) return false;
      const int rings = ogr.OGR_G_GetGeometryCount(g);
      // Rings are added directly, because passing them through AddGeometry() would join them as
      // lines and fail against kGeomPolygons. Rings of several polygons follow each other in one
      // list, with no mark of where a polygon begins.
      for (int k = 0; k < rings; ++k) {
        out->parts.emplace_back();
        AddPoints(ogr.OGR_G_GetGeometryRef(g, k), &out->parts.back());
      }
      return true;
    }
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection: {
      const int n = ogr.OGR_G_GetGeometryCount(g);
      // Members are taken recursively, so nested collections flatten into one geometry. A failure
      // leaves the parts added so far in out; Next() discards them.
      for (int k = 0; k < n; ++k)
        if (!AddGeometry(ogr.OGR_G_GetGeometryRef(g, k), out)) return false;
      return true;
    }
    default: {
      // Curves (arcs, curve polygons) as the library's own straight-segment form.
      OGRGeometryH linear = ogr.OGR_G_GetLinearGeometry(g, 0, nullptr);
      if (!linear) return false;
      const OGRwkbGeometryType lt = ogr.OGR_GT_Flatten(ogr.OGR_G_GetGeometryType(linear));
      // A result of the same type would come back to this case without end, so it is refused.
      const bool ok = lt != type && AddGeometry(linear, out);
      // The linear form is a new geometry owned here; its coordinates have been copied by now.
      ogr.OGR_G_DestroyGeometry(linear);
      return ok;
    }
  }
}

}  // namespace

FeatureFile::~FeatureFile() {
  // Tested before Quiet is made, since without a dataset the library may never have been loaded.
  if (dataset_) {
    Quiet quiet;
    ogr.GDALClose(static_cast<GDALDatasetH>(dataset_));
  }
}

bool FeatureFile::Open(const char *path, const char *driver, std::string *why) {
  if (!OpenGdal()) {
    if (why) *why = gdalLibrary.failure();
    return false;
  }
  Quiet quiet;
  // Clears any older message, so that the one read after a failure belongs to this open.
  ogr.CPLErrorReset();
  const char *drivers[] = {driver, nullptr};
  // The GML driver would otherwise leave a .gfs file of its schema guess beside the file.
  const char *options[] = {"WRITE_GFS=NO", nullptr};
  dataset_ = ogr.GDALOpenEx(path, GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr);
  if (!dataset_ && why) {
    // The quiet handler prints nothing, but the library still records the message. It is copied at
    // once because the library owns the text.
    const char *message = ogr.CPLGetLastErrorMsg();
    *why = message && *message ? message : "";
  }
  return dataset_ != nullptr;
}

int FeatureFile::LayerCount() const {
  return dataset_ ? ogr.GDALDatasetGetLayerCount(static_cast<GDALDatasetH>(dataset_)) : 0;
}

bool FeatureFile::Describe(int layer, LayerInfo *out) const {
  *out = LayerInfo{};
  // The result has already been reset, so a refused layer leaves no details of an earlier one.
  if (!dataset_ || layer < 0 || layer >= LayerCount()) return false;
  Quiet quiet;
  // The layer belongs to the dataset and is not released here.
  OGRLayerH l = ogr.GDALDatasetGetLayer(static_cast<GDALDatasetH>(dataset_), layer);
  if (!l) return false;
  const char *name = ogr.OGR_L_GetName(l);
  out->name = name ? name : "";
  OGRFeatureDefnH d = ogr.OGR_L_GetLayerDefn(l);
  const int n = d ? ogr.OGR_FD_GetFieldCount(d) : 0;
  for (int k = 0; k < n; ++k) {
    OGRFieldDefnH f = ogr.OGR_FD_GetFieldDefn(d, k);
    Field field;
    const char *fieldName = ogr.OGR_Fld_GetNameRef(f);
    field.name = fieldName ? fieldName : "";
    field.kind = KindOfField(ogr.OGR_Fld_GetType(f));
    field.width = ogr.OGR_Fld_GetWidth(f);
    field.precision = ogr.OGR_Fld_GetPrecision(f);
    out->fields.push_back(field);
  }
  out->hasGeometry = d && ogr.OGR_FD_GetGeomFieldCount(d) > 0;
  if (OGRSpatialReferenceH srs = ogr.OGR_L_GetSpatialRef(l)) {
    const char *authority = ogr.OSRGetAuthorityName(srs, nullptr);
    if (!authority) {
      // Some files describe a coordinate system without naming its authority. The library tries to
      // match it to an EPSG entry, and reading the name again shows whether that worked.
      ogr.OSRAutoIdentifyEPSG(srs);
      authority = ogr.OSRGetAuthorityName(srs, nullptr);
    }
    const char *code = ogr.OSRGetAuthorityCode(srs, nullptr);
    out->authority = authority ? authority : "";
    // A code that is not a number also gives 0, so 0 does not prove that the code was absent.
    out->code = code ? std::atoi(code) : 0;
  }
  return true;
}

bool FeatureFile::Rewind(int layer) {
  // Cleared first, so that after a refused layer Next() returns false instead of reading on in the
  // previous one.
  layer_ = nullptr;
  if (!dataset_ || layer < 0 || layer >= LayerCount()) return false;
  layer_ = ogr.GDALDatasetGetLayer(static_cast<GDALDatasetH>(dataset_), layer);
  if (layer_) ogr.OGR_L_ResetReading(static_cast<OGRLayerH>(layer_));
  return layer_ != nullptr;
}

// Needs a successful Rewind() first, and returns false at the end of the layer. values and nulls
// stay parallel, one entry per field in the order Describe() lists them.
bool FeatureFile::Next(std::vector<std::string> *values, std::vector<bool> *nulls, Geometry *geometry) {
  values->clear();
  nulls->clear();
  *geometry = Geometry{};
  if (!layer_) return false;
  Quiet quiet;
  OGRFeatureH f = ogr.OGR_L_GetNextFeature(static_cast<OGRLayerH>(layer_));
  if (!f) return false;
  OGRFeatureDefnH d = ogr.OGR_L_GetLayerDefn(static_cast<OGRLayerH>(layer_));
  const int n = d ? ogr.OGR_FD_GetFieldCount(d) : 0;
  for (int k = 0; k < n; ++k) {
    // A field never set and one set to null are both reported as null.
    const bool set = ogr.OGR_F_IsFieldSetAndNotNull(f, k) != 0;
    const char *text = set ? ogr.OGR_F_GetFieldAsString(f, k) : nullptr;
    values->push_back(text ? text : "");
    nulls->push_back(!set);
  }
  // A geometry of mixed kinds is dropped whole, but the record still counts and keeps its field
  // values. The geometry belongs to the feature, so it must be copied out before the feature is
  // destroyed.
  if (!AddGeometry(ogr.OGR_F_GetGeometryRef(f), geometry)) *geometry = Geometry{};
  ogr.OGR_F_Destroy(f);
  return true;
}

const char *FeatureLibraryFailure() { return gdalLibrary.failure().c_str(); }

}  // namespace cv::features
