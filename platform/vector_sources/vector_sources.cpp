// The vector data sets over GDAL/OGR's C interface. The library's error handler is
// silenced around every call so that a damaged file reports nothing on the terminal; the
// last error text is handed back instead. GDAL, with its tree of format libraries, is
// opened by the first call.
#include "vector_sources.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv::vec {

namespace {

#define CV_GDAL_VECTOR_FUNCTIONS(X)                                                            \
  X(GDALAllRegister) X(CPLSetConfigOption) X(CPLPushErrorHandler) X(CPLPopErrorHandler)         \
  X(CPLErrorReset) X(CPLGetLastErrorMsg) X(GDALOpenEx) X(GDALClose)    \
  X(GDALDatasetGetLayerCount) X(GDALDatasetGetLayer) X(GDALGetDriverByName)                    \
  X(GDALGetDriverCount) X(GDALGetDriver) X(GDALGetDriverShortName) X(GDALGetDriverLongName)    \
  X(GDALGetMetadataItem) X(OGR_L_GetName) X(OGR_L_GetLayerDefn) X(OGR_L_GetGeomType)          \
  X(OGR_L_GetSpatialRef) X(OGR_L_ResetReading) X(OGR_L_GetNextFeature)                         \
  X(OGR_L_GetFeatureCount) X(OGR_FD_GetFieldCount) X(OGR_FD_GetFieldDefn)                      \
  X(OGR_FD_GetGeomFieldCount) X(OGR_Fld_GetNameRef) X(OGR_Fld_GetType) X(OGR_Fld_GetSubType)   \
  X(OGR_Fld_GetWidth) X(OGR_Fld_GetPrecision) X(OGR_F_Destroy) X(OGR_F_IsFieldSetAndNotNull)   \
  X(OGR_F_GetFieldAsString) X(OGR_F_GetFieldAsInteger64) X(OGR_F_GetFieldAsDouble)             \
  X(OGR_F_GetFieldAsDateTimeEx) X(OGR_F_GetFieldAsBinary) X(OGR_F_GetGeometryRef) X(OGR_F_GetStyleString)              \
  X(OGR_G_WkbSize) X(OGR_G_ExportToIsoWkb) X(OGR_G_HasCurveGeometry) X(OGR_G_GetLinearGeometry) \
  X(OGR_G_DestroyGeometry) X(OGR_GT_Flatten) X(OSRExportToWkt) X(VSIFree)   \
  X(OSRClone) X(OSRDestroySpatialReference) X(OSRGetAuthorityName) X(OSRGetAuthorityCode)       \
  X(OSRAutoIdentifyEPSG)
CV_DEFERRED_FUNCTIONS(GdalVectorFunctions, CV_GDAL_VECTOR_FUNCTIONS);

GdalVectorFunctions ogr;
DeferredLibrary gdalLibrary(CV_GDAL_SONAME);

bool OpenGdal() {
  return gdalLibrary.Open([](DeferredLibrary &library) {
    if (!ogr.Fill(library)) return false;
    ogr.GDALAllRegister();
    // Data sets are read only: no side files written beside them.
    ogr.CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    return true;
  });
}

// Where the failures the library reports during one call of ours are kept: the first
// text of a failure (warnings are not kept). Some drivers report damage only once, early
// (the GML driver finds a file cut short while it looks its schema over at open) and read
// nothing afterwards without a word, so a failure is kept with its data set.
thread_local std::string *g_failureSink = nullptr;

void CPL_STDCALL KeepFailure(CPLErr kind, CPLErrorNum, const char *text) {
  if (kind < CE_Failure || !g_failureSink || !g_failureSink->empty()) return;
  *g_failureSink = text && *text ? text : "the library reported a failure";
}

// The library quiet for one call of ours; its failures go to *sink when one is given.
struct Quiet {
  explicit Quiet(std::string *sink = nullptr) : previous(g_failureSink) {
    g_failureSink = sink;
    ogr.CPLPushErrorHandler(KeepFailure);
    ogr.CPLErrorReset();
  }
  ~Quiet() {
    ogr.CPLPopErrorHandler();
    g_failureSink = previous;
  }
  Quiet(const Quiet &) = delete;
  Quiet &operator=(const Quiet &) = delete;
  std::string *previous;
};

std::string LastError(const char *fallback) {
  const char *m = ogr.CPLGetLastErrorMsg();
  return m && *m ? std::string(m) : std::string(fallback);
}

int KindsOfType(OGRwkbGeometryType type) {
  switch (ogr.OGR_GT_Flatten(type)) {
    case wkbPoint:
    case wkbMultiPoint:
      return kVectorPoints;
    case wkbLineString:
    case wkbMultiLineString:
    case wkbCircularString:
    case wkbCompoundCurve:
    case wkbMultiCurve:
    case wkbCurve:
      return kVectorLines;
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface:
    case wkbSurface:
    case wkbTriangle:
    case wkbTIN:
    case wkbPolyhedralSurface:
      return kVectorAreas;
    case wkbNone:
      return 0;
    default:  // unknown or a collection: anything may come
      return kVectorPoints | kVectorLines | kVectorAreas;
  }
}

FieldKind KindOfField(OGRFieldDefnH f) {
  const OGRFieldSubType sub = ogr.OGR_Fld_GetSubType(f);
  switch (ogr.OGR_Fld_GetType(f)) {
    case OFTInteger:
      if (sub == OFSTBoolean) return FieldKind::kBoolean;
      if (sub == OFSTInt16) return FieldKind::kInteger16;
      return FieldKind::kInteger32;
    case OFTInteger64:
      return sub == OFSTBoolean ? FieldKind::kBoolean : FieldKind::kInteger64;
    case OFTReal:
      return FieldKind::kReal;
    case OFTString:
      return FieldKind::kText;
    case OFTDate:
      return FieldKind::kDate;
    case OFTTime:
      return FieldKind::kTime;
    case OFTDateTime:
      return FieldKind::kDateTime;
    case OFTBinary:
      return FieldKind::kBinary;
    default:
      return FieldKind::kOther;
  }
}

}  // namespace

class VectorSource {
 public:
  GDALDatasetH dataset = nullptr;
  OGRLayerH reading = nullptr;
  std::vector<FieldKind> kinds;
  // The first failure the library reported on this data set outside a feature read (at
  // open, listing layers, reading a schema): a read that ends after it has failed.
  std::string damage;
  // The layer being read: the features it announced before the read (-1: it did not say)
  // and those delivered so far.
  std::int64_t announced = -1;
  std::int64_t delivered = 0;
  bool shortfall = false;
};

VectorSource *OpenVectorSource(const std::string &format, const std::string &dataSet,
                               const std::vector<std::string> &options, std::string *error) {
  if (!OpenGdal()) {
    if (error) *error = gdalLibrary.failure();
    return nullptr;
  }
  std::string damage;
  Quiet quiet(&damage);
  std::vector<const char *> drivers, open;
  if (!format.empty()) drivers = {format.c_str(), nullptr};
  for (const std::string &o : options) open.push_back(o.c_str());
  open.push_back(nullptr);
  GDALDatasetH ds = ogr.GDALOpenEx(dataSet.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                   drivers.empty() ? nullptr : drivers.data(), open.data(), nullptr);
  if (!ds) {
    if (error) *error = !damage.empty() ? damage : LastError("the data set cannot be opened");
    return nullptr;
  }
  auto *s = new VectorSource;
  s->dataset = ds;
  s->damage = damage;
  return s;
}

void CloseVectorSource(VectorSource *source) {
  if (!source) return;
  if (source->dataset) {
    Quiet quiet;
    ogr.GDALClose(source->dataset);
  }
  delete source;
}

int VectorLayerCount(VectorSource *source) {
  if (!source || !source->dataset) return 0;
  return ogr.GDALDatasetGetLayerCount(source->dataset);
}

std::string VectorLayerName(VectorSource *source, int layer) {
  if (!source || layer < 0 || layer >= VectorLayerCount(source)) return {};
  OGRLayerH l = ogr.GDALDatasetGetLayer(source->dataset, layer);
  const char *name = l ? ogr.OGR_L_GetName(l) : nullptr;
  return name ? name : "";
}

int FindVectorLayer(VectorSource *source, const std::string &name) {
  const int n = VectorLayerCount(source);
  for (int i = 0; i < n; ++i)
    if (strcasecmp(VectorLayerName(source, i).c_str(), name.c_str()) == 0) return i;
  return -1;
}

bool ReadVectorLayerSchema(VectorSource *source, int layer, VectorLayerSchema *out) {
  if (!source || !out || layer < 0 || layer >= VectorLayerCount(source)) return false;
  Quiet quiet(source->damage.empty() ? &source->damage : nullptr);
  OGRLayerH l = ogr.GDALDatasetGetLayer(source->dataset, layer);
  if (!l) return false;
  *out = VectorLayerSchema{};
  const char *name = ogr.OGR_L_GetName(l);
  out->name = name ? name : "";
  OGRFeatureDefnH defn = ogr.OGR_L_GetLayerDefn(l);
  const int n = defn ? ogr.OGR_FD_GetFieldCount(defn) : 0;
  for (int i = 0; i < n; ++i) {
    OGRFieldDefnH f = ogr.OGR_FD_GetFieldDefn(defn, i);
    VectorField field;
    const char *fieldName = ogr.OGR_Fld_GetNameRef(f);
    field.name = fieldName ? fieldName : "";
    field.kind = KindOfField(f);
    field.width = ogr.OGR_Fld_GetWidth(f);
    field.precision = ogr.OGR_Fld_GetPrecision(f);
    out->fields.push_back(field);
  }
  out->hasGeometry = defn && ogr.OGR_FD_GetGeomFieldCount(defn) > 0;
  out->geometryKinds = out->hasGeometry ? KindsOfType(ogr.OGR_L_GetGeomType(l)) : 0;
  if (out->hasGeometry && !out->geometryKinds)
    out->geometryKinds = kVectorPoints | kVectorLines | kVectorAreas;
  if (OGRSpatialReferenceH srs = ogr.OGR_L_GetSpatialRef(l)) {
    char *wkt = nullptr;
    if (ogr.OSRExportToWkt(srs, &wkt) == OGRERR_NONE && wkt) out->srsWkt = wkt;
    ogr.VSIFree(wkt);
    // Identified on a copy: the layer's own system stays as the data set has it.
    if (OGRSpatialReferenceH copy = ogr.OSRClone(srs)) {
      if (!ogr.OSRGetAuthorityName(copy, nullptr)) ogr.OSRAutoIdentifyEPSG(copy);
      const char *authority = ogr.OSRGetAuthorityName(copy, nullptr);
      const char *code = ogr.OSRGetAuthorityCode(copy, nullptr);
      out->srsAuthority = authority ? authority : "";
      out->srsCode = code ? std::atoi(code) : 0;
      ogr.OSRDestroySpatialReference(copy);
    }
  }
  return true;
}

bool StartVectorRead(VectorSource *source, int layer) {
  if (!source || layer < 0 || layer >= VectorLayerCount(source)) return false;
  Quiet quiet(source->damage.empty() ? &source->damage : nullptr);
  source->reading = ogr.GDALDatasetGetLayer(source->dataset, layer);
  if (!source->reading) return false;
  // What the layer says it holds, when it can say so without reading it all: a read that
  // ends short of it was cut off.
  source->announced = ogr.OGR_L_GetFeatureCount(source->reading, FALSE);
  source->delivered = 0;
  source->shortfall = false;
  source->kinds.clear();
  OGRFeatureDefnH defn = ogr.OGR_L_GetLayerDefn(source->reading);
  const int n = defn ? ogr.OGR_FD_GetFieldCount(defn) : 0;
  for (int i = 0; i < n; ++i) source->kinds.push_back(KindOfField(ogr.OGR_FD_GetFieldDefn(defn, i)));
  ogr.OGR_L_ResetReading(source->reading);
  return true;
}

namespace {

std::string FieldText(OGRFeatureH f, int i, FieldKind kind) {
  char text[64];
  switch (kind) {
    case FieldKind::kInteger16:
    case FieldKind::kInteger32:
    case FieldKind::kInteger64:
    case FieldKind::kBoolean:
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(ogr.OGR_F_GetFieldAsInteger64(f, i)));
      return text;
    case FieldKind::kReal: {
      const double d = ogr.OGR_F_GetFieldAsDouble(f, i);
      if (!std::isfinite(d)) return "0";
      std::snprintf(text, sizeof text, "%.17g", d);
      return text;
    }
    case FieldKind::kDate:
    case FieldKind::kTime:
    case FieldKind::kDateTime: {
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, tz = 0;
      float s = 0;
      if (!ogr.OGR_F_GetFieldAsDateTimeEx(f, i, &y, &mo, &d, &h, &mi, &s, &tz)) return "";
      if (s < 0) s = 0;
      const long ms = std::lround(static_cast<double>(s) * 1000.0);
      const int sec = static_cast<int>(ms / 1000), milli = static_cast<int>(ms % 1000);
      if (kind == FieldKind::kDate) std::snprintf(text, sizeof text, "%04d%02d%02d", y, mo, d);
      else if (kind == FieldKind::kTime) std::snprintf(text, sizeof text, "%02d%02d%02d%03d", h, mi, sec, milli);
      else std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", y, mo, d, h, mi, sec, milli);
      return text;
    }
    case FieldKind::kBinary: {
      int n = 0;
      const GByte *bytes = ogr.OGR_F_GetFieldAsBinary(f, i, &n);
      std::string hex;
      static const char kHex[] = "0123456789ABCDEF";
      for (int k = 0; bytes && k < n; ++k) {
        hex += kHex[bytes[k] >> 4];
        hex += kHex[bytes[k] & 15];
      }
      return hex;
    }
    default: {
      const char *t = ogr.OGR_F_GetFieldAsString(f, i);
      return t ? t : "";
    }
  }
}

}  // namespace

int NextVectorFeature(VectorSource *source, VectorFeature *out, std::string *error) {
  if (!source || !source->reading || !out) {
    if (error) *error = "no layer is being read";
    return -1;
  }
  std::string failure;
  Quiet quiet(&failure);
  OGRFeatureH f = ogr.OGR_L_GetNextFeature(source->reading);
  if (!failure.empty()) {
    // A feature handed over with a failure beside it is not to be trusted either.
    if (f) ogr.OGR_F_Destroy(f);
    if (error) *error = failure;
    return -1;
  }
  if (!f) {
    if (!source->damage.empty()) {
      if (error) *error = source->damage;
      return -1;
    }
    if (source->announced >= 0 && source->delivered != source->announced) {
      source->shortfall = true;
      if (error) error->clear();
      return -1;
    }
    return 0;
  }
  ++source->delivered;
  const std::size_t n = source->kinds.size();
  out->values.resize(n);
  out->present.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const int index = static_cast<int>(i);
    if (!ogr.OGR_F_IsFieldSetAndNotNull(f, index)) {
      out->values[i].clear();
      continue;
    }
    out->present[i] = 1;
    out->values[i] = FieldText(f, index, source->kinds[i]);
  }
  const char *style = ogr.OGR_F_GetStyleString(f);
  out->style = style ? style : "";
  out->wkb.clear();
  OGRGeometryH g = ogr.OGR_F_GetGeometryRef(f);
  OGRGeometryH linear = nullptr;
  if (g && ogr.OGR_G_HasCurveGeometry(g, TRUE)) {
    linear = ogr.OGR_G_GetLinearGeometry(g, 0, nullptr);
    if (linear) g = linear;
  }
  if (g) {
    const int size = ogr.OGR_G_WkbSize(g);
    if (size > 0) {
      out->wkb.resize(static_cast<std::size_t>(size));
      if (ogr.OGR_G_ExportToIsoWkb(g, wkbNDR, out->wkb.data()) != OGRERR_NONE) out->wkb.clear();
    }
  }
  if (linear) ogr.OGR_G_DestroyGeometry(linear);
  ogr.OGR_F_Destroy(f);
  return 1;
}

bool VectorReadShortfall(VectorSource *source, std::int64_t *announced, std::int64_t *read) {
  if (!source || !source->shortfall) return false;
  if (announced) *announced = source->announced;
  if (read) *read = source->delivered;
  return true;
}

std::int64_t VectorFeatureCount(VectorSource *source, int layer) {
  if (!source || layer < 0 || layer >= VectorLayerCount(source)) return -1;
  Quiet quiet;
  OGRLayerH l = ogr.GDALDatasetGetLayer(source->dataset, layer);
  return l ? ogr.OGR_L_GetFeatureCount(l, FALSE) : -1;
}

VectorFormatInfo DescribeVectorFormat(const std::string &format) {
  VectorFormatInfo info;
  if (format.empty() || !OpenGdal()) return info;
  Quiet quiet;
  GDALDriverH d = ogr.GDALGetDriverByName(format.c_str());
  if (!d) return info;
  info.known = true;
  auto yes = [d](const char *item) {
    const char *v = ogr.GDALGetMetadataItem(d, item, nullptr);
    return v && strcasecmp(v, "YES") == 0;
  };
  info.vector = yes(GDAL_DCAP_VECTOR);
  info.raster = yes(GDAL_DCAP_RASTER);
  const char *prefix = ogr.GDALGetMetadataItem(d, GDAL_DMD_CONNECTION_PREFIX, nullptr);
  info.database = prefix && *prefix;
  const char *name = ogr.GDALGetDriverLongName(d);
  info.longName = name ? name : "";
  return info;
}

std::vector<std::string> ReadableVectorFormats() {
  std::vector<std::string> out;
  if (!OpenGdal()) return out;
  Quiet quiet;
  const int n = ogr.GDALGetDriverCount();
  for (int i = 0; i < n; ++i) {
    GDALDriverH d = ogr.GDALGetDriver(i);
    const char *v = d ? ogr.GDALGetMetadataItem(d, GDAL_DCAP_VECTOR, nullptr) : nullptr;
    const char *name = d ? ogr.GDALGetDriverShortName(d) : nullptr;
    if (v && strcasecmp(v, "YES") == 0 && name) out.emplace_back(name);
  }
  return out;
}

const char *VectorLibraryFailure() { return gdalLibrary.failure().c_str(); }

}  // namespace cv::vec
