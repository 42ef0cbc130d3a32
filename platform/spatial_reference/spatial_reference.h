// Our small layer over GDAL's spatial-reference library: the text of a .prj file (ESRI
// well-known text) read into a plain description of the coordinate system it names. The
// core turns the description into its own CoordSys; GDAL is never included elsewhere,
// and is opened by the first reading.
#pragma once

namespace cv::srs {

constexpr int kSrsNameSize = 80;

struct SrsDescription {
  int geographic;               // 1: longitude/latitude
  int projected;                // 1: a projection (name below)
  char projection[kSrsNameSize];  // the library's projection name, e.g. "Albers_Conic_Equal_Area"
  char datum[kSrsNameSize];     // the datum name as the library normalised it
  double semiMajor;             // metres
  double inverseFlattening;     // 0 for a sphere
  double primeMeridian;         // degrees east of Greenwich
  double linearUnit;            // metres per unit of a projected system
  char linearUnitName[kSrsNameSize];
  // Projection parameters (degrees or linear units); "has" flags say which were given.
  double centralMeridian, latitudeOfOrigin, standardParallel1, standardParallel2;
  double scaleFactor, falseEasting, falseNorthing;
  int hasStandardParallel1, hasStandardParallel2, hasScaleFactor;
  // 1: the projection is worked on the sphere of radius 6378137 while longitudes and
  // latitudes stay the datum's own (the web maps' Mercator, which the library reads with
  // WGS 84's ellipsoid and says so only in its PROJ.4 extension).
  int webMercatorSphere;
  int epsgCode;  // the EPSG code the text names for the whole system, 0 when none
  // The EPSG system the library's catalogue recognises the text as, when it names none
  // itself (an ESRI .prj names its datum "D_Israel", not the code that carries the shift),
  // and only a match the catalogue is sure of and that no other match ties; 0 otherwise.
  int identifiedEpsgCode;
};

// Reads the well-known text (the bytes of a .prj file, not necessarily terminated).
// 1 with the description filled, 0 when the library does not understand the text.
int DescribeEsriSpatialReference(const char *text, int length, SrsDescription *out);
// Why GDAL could not be opened for a reading ("" while it could, or before any reading).
const char *SpatialReferenceLibraryFailure();

}  // namespace cv::srs
