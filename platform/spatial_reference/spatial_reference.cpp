// The .prj reader over GDAL's OGRSpatialReference C interface: the text is imported as
// ESRI well-known text (which also reads the standard form) and the parts the core needs
// are asked for one by one. The library's error handler is silenced for the call so that
// damaged text reports nothing on the terminal; the result says whether it read. GDAL,
// with its tree of libraries, is opened by the first reading.
#include "spatial_reference.h"

#include <cpl_error.h>
#include <cpl_vsi.h>
#include <ogr_srs_api.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv::srs {

namespace {

#define CV_GDAL_SRS_FUNCTIONS(X)                                                              \
  X(CPLPushErrorHandler) X(CPLPopErrorHandler) X(CPLQuietErrorHandler)                        \
  X(OSRNewSpatialReference) X(OSRDestroySpatialReference) X(OSRImportFromESRI)                \
  X(OSRIsGeographic) X(OSRIsProjected) X(OSRGetAttrValue) X(OSRGetSemiMajor)                  \
  X(OSRGetInvFlattening) X(OSRGetPrimeMeridian) X(OSRGetLinearUnits) X(OSRGetProjParm)  \
  X(OSRGetAuthorityName) X(OSRGetAuthorityCode) X(OSRFindMatches) X(OSRFreeSRSArray) X(VSIFree)
CV_DEFERRED_FUNCTIONS(GdalSrsFunctions, CV_GDAL_SRS_FUNCTIONS);

GdalSrsFunctions osr;
DeferredLibrary gdalLibrary(CV_GDAL_SONAME);

bool OpenGdal() {
  return gdalLibrary.Open([](DeferredLibrary &library) { return osr.Fill(library); });
}

void CopyName(char *out, const char *in) {
  out[0] = 0;
  if (!in) return;
  std::strncpy(out, in, kSrsNameSize - 1);
  out[kSrsNameSize - 1] = 0;
}

double Param(OGRSpatialReferenceH h, const char *name, int *has) {
  OGRErr err = OGRERR_NONE;
  double v = osr.OSRGetProjParm(h, name, 0.0, &err);
  if (has) *has = err == OGRERR_NONE ? 1 : 0;
  return err == OGRERR_NONE ? v : 0.0;
}

// The EPSG code a system carries as its own authority, 0 when it has none.
int EpsgCodeOf(OGRSpatialReferenceH h) {
  const char *authority = osr.OSRGetAuthorityName(h, nullptr);
  const char *code = osr.OSRGetAuthorityCode(h, nullptr);
  if (!authority || !code || std::strcmp(authority, "EPSG") != 0) return 0;
  char *end = nullptr;
  const long n = std::strtol(code, &end, 10);
  return end != code && *end == 0 && n > 0 && n < 1000000 ? static_cast<int>(n) : 0;
}

// The catalogue's one sure match for a system that names no code: its best match at
// full confidence (90 and above for the names ESRI gives its datums), taken only when
// the next match is less sure.
int IdentifiedEpsgCode(OGRSpatialReferenceH h) {
  int count = 0;
  int *confidences = nullptr;
  OGRSpatialReferenceH *matches = osr.OSRFindMatches(h, nullptr, &count, &confidences);
  int code = 0;
  if (matches && confidences && count > 0 && confidences[0] >= 90 &&
      (count == 1 || confidences[1] < confidences[0]))
    code = EpsgCodeOf(matches[0]);
  if (matches) osr.OSRFreeSRSArray(matches);
  if (confidences) osr.VSIFree(confidences);
  return code;
}

}  // namespace

int DescribeEsriSpatialReference(const char *text, int length, SrsDescription *out) {
  if (!text || length <= 0 || !out) return 0;
  std::memset(out, 0, sizeof *out);
  std::string wkt(text, static_cast<std::size_t>(length));
  // The text ends at its first terminator; line ends are spaces to the parser.
  wkt = wkt.substr(0, std::strlen(wkt.c_str()));
  for (char &c : wkt)
    if (c == '\r' || c == '\n') c = ' ';
  if (wkt.find_first_not_of(' ') == std::string::npos) return 0;
  if (!OpenGdal()) return 0;
  osr.CPLPushErrorHandler(osr.CPLQuietErrorHandler);
  OGRSpatialReferenceH h = osr.OSRNewSpatialReference(nullptr);
  int ok = 0;
  if (h) {
    char *lines[2] = {wkt.data(), nullptr};
    if (osr.OSRImportFromESRI(h, lines) == OGRERR_NONE &&
        (osr.OSRIsGeographic(h) || osr.OSRIsProjected(h))) {
      ok = 1;
      out->geographic = osr.OSRIsGeographic(h) ? 1 : 0;
      out->projected = osr.OSRIsProjected(h) ? 1 : 0;
      CopyName(out->projection, osr.OSRGetAttrValue(h, "PROJECTION", 0));
      CopyName(out->datum, osr.OSRGetAttrValue(h, "DATUM", 0));
      out->epsgCode = EpsgCodeOf(h);
      if (!out->epsgCode) out->identifiedEpsgCode = IdentifiedEpsgCode(h);
      OGRErr err = OGRERR_NONE;
      out->semiMajor = osr.OSRGetSemiMajor(h, &err);
      out->inverseFlattening = osr.OSRGetInvFlattening(h, &err);
      out->primeMeridian = osr.OSRGetPrimeMeridian(h, nullptr);
      char *unit = nullptr;
      out->linearUnit = out->projected ? osr.OSRGetLinearUnits(h, &unit) : 1.0;
      CopyName(out->linearUnitName, out->projected ? unit : "");
      if (out->projected) {
        out->centralMeridian = Param(h, SRS_PP_CENTRAL_MERIDIAN, nullptr);
        int hasOrigin = 0;
        out->latitudeOfOrigin = Param(h, SRS_PP_LATITUDE_OF_ORIGIN, &hasOrigin);
        if (!hasOrigin) out->latitudeOfOrigin = Param(h, SRS_PP_LATITUDE_OF_CENTER, nullptr);
        int hasCentre = 0;
        double lonCentre = Param(h, SRS_PP_LONGITUDE_OF_CENTER, &hasCentre);
        if (hasCentre) out->centralMeridian = lonCentre;
        out->standardParallel1 =
            Param(h, SRS_PP_STANDARD_PARALLEL_1, &out->hasStandardParallel1);
        out->standardParallel2 =
            Param(h, SRS_PP_STANDARD_PARALLEL_2, &out->hasStandardParallel2);
        out->scaleFactor = Param(h, SRS_PP_SCALE_FACTOR, &out->hasScaleFactor);
        out->falseEasting = Param(h, SRS_PP_FALSE_EASTING, nullptr);
        out->falseNorthing = Param(h, SRS_PP_FALSE_NORTHING, nullptr);
        const char *extension = osr.OSRGetAttrValue(h, "EXTENSION", 1);
        const std::string proj4 = extension ? std::string(" ") + extension + " " : std::string();
        out->webMercatorSphere = proj4.find(" +proj=merc ") != std::string::npos &&
                                         proj4.find(" +a=6378137 ") != std::string::npos &&
                                         proj4.find(" +b=6378137 ") != std::string::npos
                                     ? 1
                                     : 0;
      }
    }
    osr.OSRDestroySpatialReference(h);
  }
  osr.CPLPopErrorHandler();
  return ok;
}

const char *SpatialReferenceLibraryFailure() { return gdalLibrary.failure().c_str(); }

}  // namespace cv::srs
