// Coordinate systems: the CoordSys record and its stored parameter block, the mapping
// of a system's bounds onto the integer object grid (plus or minus 10^9), the pipeline
// of conversions between internal integers, coordinates and geographic positions, the
// projection library, datums and datum shifts, prepared transforms between two systems
// (CoordTransform), display transforms (device pixels <-> world integers) and
// distances.
//
// Conventions kept on purpose:
// - A Longitude/Latitude record stores the negated longitude in internal x (display
//   quadrant 2): the default record has x = -1000000 * longitude, y = 1000000 * latitude.
// - Two systems compare byte for byte over chosen parts of their parameter blocks, never
//   with a tolerance.
// - Spherical distances are measured on the one fixed sphere (one degree of arc of unit
//   13), whatever the datum.
// - Datum shifts are evaluated at no more than 89.9 degrees of latitude; the seven-
//   parameter (Bursa-Wolf) rotations use the coordinate-frame sign.
// Geographic points are {longitude, latitude} in degrees at every interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rect.h"
#include "foundation/units.h"

namespace cv {

// ---------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------

constexpr int kCoordSysParamsSize = 248;
constexpr int kDatumBlockSize = 80;
constexpr int kProjParamCount = 6;
constexpr int kProjConstantCount = 32;
constexpr int kMaxProjectionType = 32;

constexpr std::uint8_t kNoDatumEllipsoid = 29;
constexpr std::uint8_t kWgs84Ellipsoid = 28;
constexpr std::uint8_t kSphereEllipsoid = 12;
// The sphere of WGS 84's semi-major axis on which the Web Mercator systems (EPSG:3857) are
// projected. A datum on it is WGS 84's: datum conversions take its positions as WGS 84
// positions, unchanged; only the projection sees the sphere.
constexpr std::uint8_t kWebMercatorSphere = 54;
constexpr int kEllipsoidCount = 55;

// Projection type numbers.
enum ProjectionType : std::int16_t {
  kProjNonEarth = 0,
  kProjLongLat = 1,
  kProjCylEqualArea = 2,
  kProjLambertConic = 3,
  kProjLambertAzimuthal = 4,
  kProjAzimuthalEquidistant = 5,
  kProjEquidistantConic = 6,
  kProjHotineOblique = 7,
  kProjTransverseMercator = 8,
  kProjAlbersConic = 9,
  kProjMercator = 10,
  kProjMiller = 11,
  kProjRobinson = 12,
  kProjMollweide = 13,
  kProjEckertIV = 14,
  kProjEckertVI = 15,
  kProjSinusoidal = 16,
  kProjGall = 17,
  kProjNewZealandGrid = 18,
  kProjLambertConicBelgium = 19,
  kProjStereographic = 20,
  kProjTransverseMercatorPoly21 = 21,
  kProjTransverseMercatorPoly22 = 22,
  kProjTransverseMercatorPoly23 = 23,
  kProjTransverseMercatorKruger = 24,
  kProjSwissOblique = 25,
  kProjMercatorTrueScale = 26,
  kProjPolyconic = 27,
  kProjAzimuthalEquidistant28 = 28,
  kProjLambertAzimuthal29 = 29,
  kProjCassini = 30,
  kProjDoubleStereographic = 31,
  kProjKrovak = 32,
};

// Resource texts of the clause writer (printf formats; the keywords are the words real
// files carry).
enum CoordSysClauseText : unsigned {
  kResClauseOpening = 6270,      // %d type, %d datum
  kResClauseBounds = 6271,       // %s x1, %s y1, %s x2, %s y2 (numbers already written)
  kResClauseNonEarth = 6272,     // %s unit keyword
  kResClauseUnits = 6273,        // %s unit keyword
  kResClauseSevenParams = 6274,  // %d ellipsoid, eight %.12g numbers
  kResClauseLayout = 6275,       // %s unit keyword
  kResClauseAffine = 6610,       // %s unit keyword
};

// The datum description: the first 80 bytes of CoordSysParams. The seven numbers carry a
// point from this datum to WGS 84 (metres, arc seconds, parts per million); the prime
// meridian is in degrees east of Greenwich. reserved[] is zero in every Earth record;
// a NonEarth record keeps its own header in these bytes (see SetNonEarthParams).
struct DatumBlock {
  std::uint8_t ellipsoid;
  std::uint8_t reserved[7];
  double dX, dY, dZ;
  double rX, rY, rZ;
  double scale;
  double primeMeridian;
  std::uint16_t datumNumber;
  std::uint8_t reserved2[6];
};

// The stored identity of a system (248 bytes in files; EncodeCoordSysParams and
// DecodeCoordSysParams give the byte-exact little-endian form).
struct CoordSysParams {
  DatumBlock datum;                    // 0; NonEarth: its header (see below)
  std::uint16_t units;                 // 80: units of a projection (types 2..32)
  std::uint8_t longLatQuadrant;        // 82: 2
  std::uint8_t pad83[5];
  double proj[kProjParamCount];        // 88: projection parameters in clause order
  double inverseAffine[6];             // 136
  double affine[6];                    // 184: xx, xy, x0, yx, yy, y0
  std::uint32_t affineFlags;           // 232: bit 0 the system has an affine transformation
  std::uint16_t affineUnits;           // 236
  std::uint16_t supportMZ;             // 238
  std::uint8_t reserved[8];            // 240
};

struct EllipsoidConstants {
  double a;   // semi-major axis, metres
  double e2;  // eccentricity squared
  double f;   // flattening
};

struct CoordSys;
using ProjectPointsFn = void (*)(const DblPoint *in, DblPoint *out, const CoordSys *cs, int count);
using ProjectRectFn = void (*)(const DblRect *in, DblRect *out, const CoordSys *cs);
using ScaleFactorFn = double (*)(const CoordSys *cs, const DblPoint *geographic);

enum CoordSysFlags : std::uint32_t {
  kCsDisplay = 1u << 0,          // a display record: internal space is device pixels
  kCsHasRecordAffine = 1u << 1,  // recordAffine maps internal <-> coordinates
  kCsNoDatum = 1u << 2,          // NonEarth or ellipsoid 29: datum stages are skipped
};

// The coordinate system record. A plain value: copy it whole; it owns no memory.
struct CoordSys {
  std::int16_t projectionType;
  CoordSysParams params;
  double projConstants[kProjConstantCount];
  EllipsoidConstants ellipsoid;
  double scaleX, scaleY, dispX, dispY;  // internal = coordinate * scale + displacement
  double originLongitude, longitudeSpan;
  double originX, spanY;
  double worldX, worldY, worldWidth, worldHeight;  // display records
  double recordAffine[12];  // forward xx, xy, x0, yx, yy, y0, then the inverse
  std::int32_t deviceX, deviceY, deviceWidth, deviceHeight;
  std::int32_t deviceLimitX, deviceLimitY;
  ScaleFactorFn scaleFactor;
  ProjectPointsFn inverse;
  ProjectPointsFn forward;
  ProjectRectFn inverseRect;
  ProjectRectFn forwardRect;
  std::uint32_t flags;
};

// --- Stored form -------------------------------------------------------------------------
void EncodeCoordSysParams(const CoordSysParams *params, std::uint8_t out[kCoordSysParamsSize]);
void DecodeCoordSysParams(const std::uint8_t in[kCoordSysParamsSize], CoordSysParams *params);
void EncodeDatumBlock(const DatumBlock *block, std::uint8_t out[kDatumBlockSize]);
void DecodeDatumBlock(const std::uint8_t in[kDatumBlockSize], DatumBlock *block);

// NonEarth header inside the datum area: u16 1 at 0, display quadrant at 2, units at 4,
// axis quadrant at 6 (4 for a layout system whose y axis runs down).
void SetNonEarthParams(CoordSysParams *params, std::uint16_t units, std::uint8_t axisQuadrant);
std::uint16_t NonEarthUnits(const CoordSysParams *params);
std::uint8_t NonEarthDisplayQuadrant(const CoordSysParams *params);
std::uint8_t NonEarthAxisQuadrant(const CoordSysParams *params);
std::uint16_t NonEarthHeaderWord(const CoordSysParams *params);

// --- Parameter validation ----------------------------------------------------------------
int ProjectionParamCount(int type);
bool IsValidProjectionType(int type);
bool IsValidDatumNumber(int number);
bool IsValidEllipsoidNumber(int number);
// Whether this build converts the projection type (types 18 and 21..23 are refused).
bool IsProjectionTypeSupported(int type);
void ClearDatumBlock(DatumBlock *block);

// --- Making and setting ------------------------------------------------------------------
// Each maker answers 1, or 0 after posting kMsgProjectionNotSupported when the type is
// refused (the record then converts as Longitude/Latitude so that it stays usable).
int MakeCoordSys(CoordSys *cs, int type, const CoordSysParams *params);
int MakeCoordSysScaled(CoordSys *cs, int type, const CoordSysParams *params, double sx,
                       double sy, double dx, double dy);
int MakeCoordSysBounded(CoordSys *cs, int type, const CoordSysParams *params,
                        const DblRect *bounds);
int MakeCoordSysDefaultBounds(CoordSys *cs, const CoordSys *source, const DblRect *bounds);
void SetCoordSysScale(CoordSys *cs, double sx, double sy, double dx, double dy);
void SetCoordSysBounds(CoordSys *cs, const DblRect *bounds);
void SetCoordSysAffine(CoordSys *cs, const double coefficients[12], int display);
void SetDefaultCoordSysParams(CoordSysParams *params);
void ClearCoordSysParams(CoordSysParams *params);
void SetDefaultLongLat(CoordSys *cs);
void SetUnitNonEarthCoordSys(CoordSys *cs);
void CopyCoordSysCentred(CoordSys *cs, const CoordSys *source, const DblRect *rect);
void SetCoordSysDeviceRect(CoordSys *cs, const IntRect *device);
// Computes the six inverse coefficients of an affine x' = c0 x + c1 y + c2,
// y' = c3 x + c4 y + c5; 0 when it cannot be inverted.
int InvertAffineCoefficients(const double forward[6], double inverse[6]);

// --- Accessors --------------------------------------------------------------------------
int GetCoordSysProjection(const CoordSys *cs);
void GetCoordSysParams(const CoordSys *cs, CoordSysParams *out);
int GetCoordSysAffine(const CoordSys *cs, double out[12]);
int CoordSysBaseUnits(const CoordSys *cs);
int CoordSysUnits(const CoordSys *cs);
int GetCoordSysUnitsAlt(const CoordSys *cs);
int GetCoordSysAxisQuadrant(const CoordSys *cs);
int GetCoordSysDisplayQuadrant(const CoordSys *cs);
bool IsLayoutCoordSys(const CoordSys *cs);
int CoordSysSupportsMZ(const CoordSys *cs);
void SetCoordSysSupportsMZ(CoordSys *cs, int value);
void GetCoordSysStorageFields(const CoordSys *cs, std::int16_t *type, CoordSysParams *params,
                              double *sx, double *sy, double *dx, double *dy);

// --- Bounds ------------------------------------------------------------------------------
void GetDefaultCoordSysBounds(int type, const CoordSysParams *params, DblRect *out);
void GetCoordSysBoundsInUnits(const CoordSys *cs, DblRect *out, int units);

// --- Comparison --------------------------------------------------------------------------
int CoordSysIdentical(const CoordSys *a, const CoordSys *b);
int CoordSysParamsEqual(int typeA, const CoordSysParams *a, int typeB, const CoordSysParams *b,
                        int ignoreDatum, int ignoreDatumNumber, int ignoreMZ);
int CoordSysEqual(const CoordSys *a, const CoordSys *b, int ignoreDatum);
int CoordSysEqualIgnoringAffineUnits(const CoordSys *a, const CoordSys *b, int ignoreDatum);
int CoordSysEqualWithAffine(const CoordSys *a, const CoordSys *b, int ignoreDatum);
int IsAxisAlignedAffine(const double coefficients[6]);
int CoordSysAffineIsAxisAligned(const CoordSys *cs);
int CoordSysNeedsNoTransform(const CoordSys *a, const CoordSys *b, int ignoreDatum, int force);

// --- Normalisation -----------------------------------------------------------------------
double ClampScaleMagnitude(double v);
void ClampCoordPoint(DblPoint *p);
void ClampCoordRect(DblRect *r);
void LonLatDegreesToRadians(const DblPoint *in, DblPoint *out);
void LonLatRadiansToDegrees(const DblPoint *in, DblPoint *out);
void ClampConformalLatitude(DblPoint *p, int type);
void ClampConformalLatitudeRect(DblRect *r, int type);

// --- CoordSys clause values ---------------------------------------------------------------
// The value list of a CoordSys clause or a projection-file line, in field order: type
// (plus 1000 when an affine part follows in the list, plus 2000 when bounds do), datum
// number or units (NonEarth), the custom datum of 999 (ellipsoid, dX, dY, dZ) or 9999
// (the same, rX, rY, rZ, scale, prime meridian), units and the projection parameters,
// then the listed affine part (units, six coefficients) and bounds (x1, y1, x2, y2).
// texts[i] is the text of a text value and null for a number (texts itself may be null).
// A unit is a keyword text or a unit number and must be linear. Fields past count read
// as 0 (the caller compares counts). fieldsUsed: the 1-based number of the first field
// not used. 1, or 0 after posting 888, 889, 890, 646, 1357 or 9160. The clause parser of
// the language uses it (installed when the library loads).
int BuildCoordSysFromClause(const double *numbers, const char *const *texts, int count,
                            std::int16_t *type, CoordSysParams *params, DblRect *bounds,
                            int *hasBounds, int *fieldsUsed);
// Bounds given in a clause (statement, table file, projection file, value list) must
// enclose an area: corners that share an x or a y (or are not numbers, or so far apart
// that their distance is not one) would put the whole grid on a line. 1, or 0 after
// posting kMsgBoundsWithoutArea. Corners given the other way round are fine: the readers
// order them.
int CheckClauseBounds(double x1, double y1, double x2, double y2);
// The custom datum read from fields first.. (ellipsoid first); 0 after posting 890 or 9160.
int ReadClauseDatum(const double *numbers, const char *const *texts, int count, int first,
                    int datum, DatumBlock *block);
// One unit value: a keyword text (text not null) or a unit number; 646 unless linear.
int ReadClauseUnits(const char *text, double number, int *unit);

// --- CoordSys clause text ---------------------------------------------------------------------
// Writes the clause of a record ("CoordSys Earth Projection 9, 74, "m", -96, ..."), with
// its Bounds clause when withBounds is set (left out for a Longitude/Latitude record whose
// bounds are exactly (-360, -90) (360, 90)). 1 when the whole text fitted with room to
// spare; 0 when it filled the buffer and may be cut.
int CoordSysToText(const CoordSys *cs, char *buffer, int size, int withBounds);
// The bounds that text writes: the shortest numbers that give the record's grid back.
void GetCoordSysClauseBounds(const CoordSys *cs, DblRect *out);
// Reads clause text (the word CoordSys may lead it) into a record, with the bounds it
// gives (or the default bounds) when withBounds is set; without it the record's scale is
// left for the caller. 1, or 0 for text that does not read; the error stack is cleared
// either way. Text left after the clause does not read.
int CoordSysFromClauseText(CoordSys *cs, const char *text, int withBounds);
// "corvane:coordsys " and the compact numeric code of the workspace layer
// (FormatCoordSysCode, 0 while that layer is missing), cut to size; answers what the
// code formatter answers.
int CoordSysToPrefixedText(const CoordSys *cs, char *buffer, int size, int flag);
// The two preferred systems kept as clause text in the preferences (up to 300 bytes):
// the one new tables take and the one the session starts in. The preferences layer
// installs the reader; without it, or when the text does not read, both are the default
// Longitude/Latitude record.
constexpr int kPreferredClauseSize = 300;
enum PreferredSystem : int { kPreferredTableSystem = 0, kPreferredSessionSystem = 1 };
using PreferredClauseReader = int (*)(int which, char *out, int size);
void SetPreferredClauseReader(PreferredClauseReader reader);
void PreferredCoordSys(CoordSys *cs);
void PreferredSessionCoordSys(CoordSys *cs);
// Makes the preferred session system the application's current one (start-up and after
// the preferences change); 0 when the registry refused it.
int ApplyPreferredSessionCoordSys();

// --- Projection file ---------------------------------------------------------------------------
// The catalogue of named systems, "corvane.PRJ" among the support files (the name is
// text 6000 with the extension of file kind 34). It is read on first use and kept for
// the run (CloseProjectionFileCache at exit); a missing file makes every lookup fail
// quietly. Lines are numbered from 0 here: a category header ("--- name ---"), an entry
// (a name, possibly with "\p" and a code, then the CoordSys value list) or blank.
enum ProjectionFileText : unsigned {
  kResProjectionFileName = 6000,    // the support files' base name
  kResUnnamedCategory = 2039,       // the category of entries before any header
  kResProjectionCodeSuffix = 4816,  // %d: appended to a name shown with its code
};
enum ProjectionFileLine : int { kPrjLineBlank = 0, kPrjLineCategory = 1, kPrjLineEntry = 2 };
struct ProjectionFile;
int OpenProjectionFile(ProjectionFile **prj);
void CloseProjectionFile(ProjectionFile **prj);
void CloseProjectionFileCache();
// Replaces the kept copy of the file by these bytes (tests and the fuzz target).
int LoadProjectionFileBytes(const char *data, std::size_t size);
int GetProjectionFileEntryCount(const ProjectionFile *prj);
int ProjectionFileLineKind(ProjectionFile *prj, int index);
// A header's name without its leading and trailing dashes and blanks; 0 for another line.
int ReadProjectionFileCategory(ProjectionFile *prj, int index, char *name, int size);
// Field 0 of a line without its code (code -1 when it has none); withCode appends the
// code through text 4816. 0 and an empty name for a line that does not exist.
int ReadProjectionFileEntryName(ProjectionFile *prj, int index, char *name, int size, int *code,
                                int withCode);
int GetProjectionFileEntryCode(ProjectionFile *prj, int index, int *code);
// The value list of an entry through BuildCoordSysFromClause (its errors are posted).
int ReadProjectionFileEntry(ProjectionFile *prj, int index, std::int16_t *type,
                            CoordSysParams *params, DblRect *bounds, int *hasBounds);
// The projection-file name of a system: the first entry with equal parameters, else the
// first that differs only in the datum number; bounds never count. 1 when found.
int FindCoordSysName(const CoordSys *cs, char *name, int size, int *code);
// The first entry carrying this code; 1 when found and read.
int FindProjectionFileCode(int code, std::int16_t *type, CoordSysParams *params, DblRect *bounds,
                           int *hasBounds);

// --- Projection picker ---------------------------------------------------------------------------
// The Choose Projection dialog as a record: categories (header lines, and the unnamed
// category of entries before any header) with their members; the member equal to the
// system being edited (else the first that differs only in the datum number) is
// remembered and selected at the start. A dialog layer shows it and installs a runner
// that answers 1 when the user confirmed with OK (ConfirmProjectionPicker accepted); with
// no runner the dialog is cancelled.
constexpr int kMaxPickerName = 300;
struct ProjectionPicker;
int OpenProjectionPicker(ProjectionPicker **picker, const CoordSys *cs, const DblRect *bounds,
                         int withBounds);
void CloseProjectionPicker(ProjectionPicker **picker);
int ProjectionPickerCategoryCount(const ProjectionPicker *picker);
int ProjectionPickerCategoryName(const ProjectionPicker *picker, int index, char *name, int size);
int ProjectionPickerCategory(const ProjectionPicker *picker);
// A category chosen by the user forgets the remembered member.
void SelectProjectionPickerCategory(ProjectionPicker *picker, int index);
int ProjectionPickerMemberCount(const ProjectionPicker *picker);
int ProjectionPickerMemberName(const ProjectionPicker *picker, int index, char *name, int size);
int ProjectionPickerMember(const ProjectionPicker *picker);  // -1: none selected
void SelectProjectionPickerMember(ProjectionPicker *picker, int index);
int ProjectionPickerOkEnabled(const ProjectionPicker *picker);
// OK (or a double click on a member): 1 when the dialog may close; 0 when no member is
// selected or the entry does not read (its errors are reported and the dialog stays).
int ConfirmProjectionPicker(ProjectionPicker *picker);
void GetProjectionPickerChoice(const ProjectionPicker *picker, std::int16_t *type,
                               CoordSysParams *params, DblRect *bounds, int *boundsSet,
                               int *changed);
using ProjectionPickerRunner = int (*)(ProjectionPicker *picker);
void SetProjectionPickerRunner(ProjectionPickerRunner runner);
// The NonEarth bounds step: the four numbers as the fields hold them (six decimals) and
// the unit's abbreviation; OK orders them (ConfirmNonEarthBoundsDialog) and notes
// whether they changed. The runner answers 1 for OK; none installed means Cancel.
struct NonEarthBoundsDialog {
  double x1, y1, x2, y2;
  DblRect shown;
  DblRect result;
  int units;
  char abbreviation[48];
  int confirmed, changed;
};
void InitNonEarthBoundsDialog(NonEarthBoundsDialog *dialog, const DblRect *start, int units);
void ConfirmNonEarthBoundsDialog(NonEarthBoundsDialog *dialog);
using NonEarthBoundsRunner = int (*)(NonEarthBoundsDialog *dialog);
void SetNonEarthBoundsRunner(NonEarthBoundsRunner runner);
// The whole choice: 1 when the user confirmed; a changed choice replaces *cs (with the
// entry's bounds, the default bounds or those of the bounds step when withBounds).
int RunChooseProjectionDialog(CoordSys *cs, int withBounds, int *changed, int noBoundsDialog);
// The two dialogs on the dialog runner (templates 1870 and 1880) as the picker's and the
// bounds step's runners; the layer's hooks install them.
void InstallProjectionPickerDialogs();
int PickCoordSys(CoordSys *cs, int withBounds, int *changed);

// --- Systems in use --------------------------------------------------------------------------
// The registry that current coordinate systems point into: records are only appended,
// so an index stays valid for the whole run; two records are one entry when they are
// identical byte for byte (bounds included). At most 255 records (one-byte indexes).
int FindCoordSys(const CoordSys *cs, int *index);
int AddCoordSys(const CoordSys *cs, int *index);   // 0 after posting 9161 or 632/633
int FindOrAddCoordSys(const CoordSys *cs, int *index);
int GetCoordSysRecord(int index, CoordSys *out);   // 0 for an index not registered
// The registered record itself (null for an index not registered): valid until the next
// record is registered, for a caller that reads it at once instead of copying it.
const CoordSys *CoordSysRecordAt(int index);
// Changes when the registry is emptied (FreeSessionCoordSysTable), after which an index
// may name another record: what is kept about an index is kept with the generation.
std::uint32_t CoordSysRegistryGeneration();
int CoordSysRegistryCount();
// The session's current system: the default Longitude/Latitude record until Set
// CoordSys changes it (registered on first use when InitSessionCoordSys did not run).
void InitSessionCoordSys();
// The current index and units belong to the running compiled program while one runs,
// else to the application. The program runtime installs the slot of the program that
// runs now (null when none does); the units go through the language's units in force.
using ProgramCoordSysSlot = std::uint8_t *(*)();
void SetProgramCoordSysSlot(ProgramCoordSysSlot slot);
int GetCurrentCoordSysIndex();
int SetCurrentCoordSysIndex(int index);            // 0 for an index not registered
int GetCurrentCoordSys(CoordSys *out);
// The application's own index, whatever runs.
int GetSessionCoordSysIndex();
int SetSessionCoordSysIndex(int index);
void FreeSessionCoordSysTable();
// What Set CoordSys does with its record: find or add it and make it current.
int ApplyCurrentCoordSys(const CoordSys *cs);
// Current units: kind 0 paper, 1 distance, 2 area (-1 for another kind).
enum CurrentUnitKind : int { kCurrentPaperUnits = 0, kCurrentDistanceUnits = 1,
                             kCurrentAreaUnits = 2 };
int GetCurrentUnits(int kind);
void SetCurrentUnits(int kind, int unit);
// The state of the deferred-statement queue: the number of statements waiting when
// there are any; else 0 while something holds the queue back (a modal dialog, a cursor
// of the application's own, a dialog waiting for the application to come to the front)
// and -1 when nothing does. The layers that own those pieces install the hooks (null:
// nothing queued, nothing holding back).
struct DeferredStatementHooks {
  int (*queuedCount)() = nullptr;
  int (*modalDialogOpen)() = nullptr;
  int (*appCursorShown)() = nullptr;
  int (*waitingForActivation)() = nullptr;
};
void SetDeferredStatementHooks(const DeferredStatementHooks &hooks);
int GetDeferredStatementState();

// ---------------------------------------------------------------------------------------
// MGRS grid references
// ---------------------------------------------------------------------------------------
// ConvertToMGRS: the reference of a point given in units (13: geographic on the datum of
// cs; otherwise coordinates of cs) at a precision of 0..5 digits per coordinate (5:
// metres; values outside are taken as 0 or 5). ConvertFromMGRS: a reference text to a
// point of cs (13: geographic on its datum). Both answer kMgrsOk or the reason of the
// failure; nothing is posted.
enum MgrsResult : int {
  kMgrsOk = 0,
  kMgrsBadText = 1,      // no text, or no room for it
  kMgrsBadZone = 2,      // more than two zone digits, a zone outside 1..60, 32/34/36 in band X
  kMgrsBadLetters = 3,   // not three letters of the band, zone set or polar letter
  kMgrsBadDigits = 4,    // an odd number of digits or more than ten
  kMgrsOutsideBand = 5,  // the point lies outside the band its letter names
  kMgrsBadPoint = 6,     // not a number, or off the polar lettering
  kMgrsNoSystem = 7,
};
constexpr int kMgrsTextSize = 32;
int ConvertToMGRS(double x, double y, const CoordSys *cs, int units, int precision, char *text,
                  int size);
int ConvertFromMGRS(const char *text, const CoordSys *cs, int units, DblPoint *point);

// ---------------------------------------------------------------------------------------
// Conversions of one record (points: in, out, record, count; out may equal in)
// ---------------------------------------------------------------------------------------
void ScaleFromInternal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void ScaleRectFromInternal(const DblRect *in, DblRect *out, const CoordSys *cs);
void ScaleToInternal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void ScaleRectToInternal(const DblRect *in, DblRect *out, const CoordSys *cs);
void IntPointsToCoordsBase(const IntPoint *in, DblPoint *out, const CoordSys *cs, int n);
void IntRectToCoordsBase(const IntRect *in, DblRect *out, const CoordSys *cs);
void IntPointsToCoords(const IntPoint *in, DblPoint *out, const CoordSys *cs, int n);
// One internal point as a coordinate of cs, then (grid not null) given the resolution of
// grid's integer grid: IntPointsToCoords, CoordsToIntPoints of grid and IntPointsToCoords
// of grid in one step, the same arithmetic (a query asks once per row).
void IntPointToCoordsOnGrid(const IntPoint *in, DblPoint *out, const CoordSys *cs, const CoordSys *grid);
void IntRectToCoords(const IntRect *in, DblRect *out, const CoordSys *cs);
void InternalToCoords(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void CoordsToIntPointsBase(const DblPoint *in, IntPoint *out, const CoordSys *cs, int n);
void CoordsToIntRectBase(const DblRect *in, IntRect *out, const CoordSys *cs);
void CoordsToIntPoints(const DblPoint *in, IntPoint *out, const CoordSys *cs, int n);
void CoordsToIntRect(const DblRect *in, IntRect *out, const CoordSys *cs);
void CoordsToInternal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
// Whether coordinates of cs stand for places it holds: inside its bounds (its grid takes
// them without holding them on its edge) and, in an Earth projection, at a place on the
// Earth the projection gives coordinates for (not beyond a transverse Mercator's reach).
bool CoordsHavePosition(const DblPoint *in, const CoordSys *cs, int n);
void ApplyAffine(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void ApplyAffineToRect(const DblRect *in, DblRect *out, const CoordSys *cs);
void ApplyInverseAffine(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void ApplyInverseAffineToRect(const DblRect *in, DblRect *out, const CoordSys *cs);
void ProjUnitsToAffineUnits(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void ProjUnitsToAffineUnitsRect(const DblRect *in, DblRect *out, const CoordSys *cs);
void AffineUnitsToProjUnits(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void AffineUnitsToProjUnitsRect(const DblRect *in, DblRect *out, const CoordSys *cs);
void ProjectPoints(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void ProjectRect(const DblRect *in, DblRect *out, const CoordSys *cs);
void UnprojectPoints(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void UnprojectRect(const DblRect *in, DblRect *out, const CoordSys *cs);
void GeographicToCoords(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void GeographicRectToCoordsNoDatum(const DblRect *in, DblRect *out, const CoordSys *cs);
void CoordsToGeographic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void CoordRectToGeographicAffine(const DblRect *in, DblRect *out, const CoordSys *cs);
void CoordsToGeographicDatum(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n,
                             DatumBlock *datum);
void CoordRectToGeographicBase(const DblRect *in, DblRect *out, const CoordSys *cs,
                               DatumBlock *datum);
void PreAffineToGeographic(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void PreAffineToGeographicDatum(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n,
                                DatumBlock *datum);
void CoordRectToGeographic(const DblRect *in, DblRect *out, const CoordSys *cs, DatumBlock *datum);
void IntPointsToGeographic(const IntPoint *in, DblPoint *out, const CoordSys *cs, int n,
                           DatumBlock *datum);
void IntPointsToGeographicNoDatum(const IntPoint *in, DblPoint *out, const CoordSys *cs, int n);
void IntRectToGeographic(const IntRect *in, DblRect *out, const CoordSys *cs, DatumBlock *datum);
void InternalToGeographicDatum(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n,
                               DatumBlock *datum);
void GeographicToCoordsDatum(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n,
                             const DatumBlock *datum);
void GeographicRectToCoords(const DblRect *in, DblRect *out, const CoordSys *cs,
                            const DatumBlock *datum);
void GeographicToPreAffine(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n,
                           const DatumBlock *datum);
void GeographicRectToPreAffine(const DblRect *in, DblRect *out, const CoordSys *cs,
                               const DatumBlock *datum);
void GeographicToPreAffineNoDatum(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n);
void GeographicToInternal(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n,
                          const DatumBlock *datum);
void GeographicToIntPoints(const DblPoint *in, IntPoint *out, const CoordSys *cs, int n,
                           const DatumBlock *datum);
void GeographicRectToIntRect(const DblRect *in, IntRect *out, const CoordSys *cs,
                             const DatumBlock *datum);
void GeographicToSnappedCoords(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n,
                               const DatumBlock *datum);
void GeographicRectToSnappedCoords(const DblRect *in, DblRect *out, const CoordSys *cs,
                                   const DatumBlock *datum);
void ShiftDatumToCoordSys(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n,
                          const DatumBlock *datum);
void CopyGeographicPoints(const DblPoint *in, DblPoint *out, const CoordSys *cs, int n,
                          DatumBlock *datum);
void CopyGeographicRect(const DblRect *in, DblRect *out, const CoordSys *cs, DatumBlock *datum);
// The datum block a conversion to geographic reports for the record (cleared with
// ellipsoid 29 for a record without datum).
void GetCoordSysDatumBlock(const CoordSys *cs, DatumBlock *out);

// ConvertPointBetweenUnits and ConvertRectBetweenUnits (units.h) reach the projection of
// a record through hooks this layer installs when the library loads; this installs them
// again (harmless) for a caller that runs before that.
void InstallCoordSysUnitHooks();

// ---------------------------------------------------------------------------------------
// Projection library
// ---------------------------------------------------------------------------------------
// Fills the five slots of the record by its projection type, runs the set-up and computes
// originX and spanY. 0 when the type is refused (the slots then convert as Longitude/
// Latitude and an error is posted).
int BuildProjectionTable(CoordSys *cs);
double UnitScaleFactor(const CoordSys *cs, const DblPoint *geographic);
double CoordScaleFactorAt(const CoordSys *cs, const DblPoint *coordinate);
double PreAffineScaleFactorAt(const CoordSys *cs, const DblPoint *preAffine);

// ---------------------------------------------------------------------------------------
// Datums
// ---------------------------------------------------------------------------------------
void GetEllipsoid(int number, EllipsoidConstants *out);
void GetDatumParams(int number, DatumBlock *out);
bool DatumBlocksEqual(const DatumBlock *a, const DatumBlock *b);
// Whether positions go from one datum to the other unchanged: equal blocks, or a datum on
// the Web Mercator sphere and WGS 84 (or another on that sphere).
bool DatumsConvertAlike(const DatumBlock *a, const DatumBlock *b);
bool DatumNumberMatches(int number, const DatumBlock *block);
bool FindDatumNumber(const DatumBlock *block, int *number);
bool IsNadconHawaiiDatum(const DatumBlock *d);
bool IsNadconSourceDatum(const DatumBlock *d);
bool IsWgs84ZeroDatum(const DatumBlock *d);
bool IsGrs80ZeroDatum(const DatumBlock *d);
bool IsGeocentricDatum(const DatumBlock *d);
bool IsIrishGridDatum(const DatumBlock *d);
bool IsJgdSourceDatumExact(const DatumBlock *d);
bool IsJgdSourceDatumNear(const DatumBlock *d);
bool IsJgdSourceDatum(const DatumBlock *d);
bool IsGr3dfSourceDatum(const DatumBlock *d);

void ShiftDatumPoints(const DblPoint *in, const DatumBlock *src, const EllipsoidConstants *srcEll,
                      DblPoint *out, const DatumBlock *dst, const EllipsoidConstants *dstEll,
                      int count);
void ShiftDatumRect(const DblRect *in, const DatumBlock *src, const EllipsoidConstants *srcEll,
                    DblRect *out, const DatumBlock *dst, const EllipsoidConstants *dstEll);
void ShiftDatumByParameters(const DblPoint *in, const DatumBlock *src,
                            const EllipsoidConstants *srcEll, DblPoint *out,
                            const DatumBlock *dst, const EllipsoidConstants *dstEll, int count);
void BursaWolfShift(const DblPoint *in, const DatumBlock *src, const EllipsoidConstants *srcEll,
                    DblPoint *out, const DatumBlock *dst, const EllipsoidConstants *dstEll,
                    int count);
void MolodenskyShift(const DblPoint *in, const DatumBlock *src, const EllipsoidConstants *srcEll,
                     DblPoint *out, const DatumBlock *dst, const EllipsoidConstants *dstEll,
                     int count);
void SetDatumTransformMethod(std::uint16_t value);
std::uint16_t GetDatumTransformMethod();

// Grid and regional datum shifts (NADCON, NTv2, JGD2000, gr3df97a, Irish polynomial)
// plug in here. The hook is offered every point first; it answers 1 when a grid shifted
// the point (out written), 0 to fall back to the parameter transformation.
using DatumGridShiftHook = int (*)(const DblPoint *in, const DatumBlock *src,
                                   const EllipsoidConstants *srcEll, DblPoint *out,
                                   const DatumBlock *dst, const EllipsoidConstants *dstEll);
void SetDatumGridShiftHook(DatumGridShiftHook hook);

// ---------------------------------------------------------------------------------------
// NADCON grids: seven areas, each a ".los" (longitude, seconds, positive west) and a
// ".las" (latitude) file on one grid; one area's files open at a time, one cell cached.
// ---------------------------------------------------------------------------------------
constexpr int kNadconAreaCount = 7;
struct NadconArea {
  std::int32_t los, las;  // file handles
  std::int32_t nc, nr;
  double west, south, east, north;
  double dx, dy;  // absolute spacings, degrees
};
struct NadconState {
  NadconArea *areas;
  std::int32_t areaCount;
  std::int32_t openArea;
  std::int32_t cachedArea, cachedRow, cachedColumn;
  double k[8];  // bilinear coefficients of the cached cell: ".los" then ".las"
};
NadconState **NadconGridsHolder();  // the global state, null when not loaded
// The seven areas found as support files ("conus.los" ...); one missing or damaged file
// loads nothing. LoadNadconGridFiles takes the paths itself (".los", ".las" per area, in
// the search order), for fewer areas than seven too.
int LoadNadconGrids(NadconState **holder);
int LoadNadconGridFiles(NadconState **holder, const char *const *paths, int areaCount);
int LoadNadconGridsAtStartup();  // unless the registry value "NADCON" is 0
void FreeNadconGrids(NadconState **holder);
int ReadNadconAreaHeaders(NadconArea *area);
int FindNadconCell(const DblPoint *point, NadconState *s, int *area, double *fx, double *fy);
std::uint16_t NadconForward(NadconState *s, const DblPoint *in, DblPoint *out);
std::uint16_t NadconReverse(NadconState *s, const DblPoint *in, DblPoint *out);

// ---------------------------------------------------------------------------------------
// NTv2 grids: a list of grid files, each tied to a source and a target datum (with
// tolerances on the seven parameters); nested sub-grids, one grid file open at a time.
// ---------------------------------------------------------------------------------------
struct NTv2SubGrid {
  std::uint32_t dataOffset;
  char name[9];
  char parent[9];
  double south, north, east, west;  // seconds, longitudes positive west
  double latInc, lonInc;
  std::int32_t nodeCount;
  std::int32_t columns;
};
struct NTv2Entry {
  std::uint8_t loaded;
  std::int32_t handle;
  DatumBlock source, target;
  double sourceTolerance[7], targetTolerance[7];
  std::int32_t subGridCount;
  NTv2SubGrid *subGrids;
};
struct NTv2GridList {
  std::int32_t count;
  std::int32_t openHandle;
  NTv2Entry *entries;
};
// The list file "NTv2.xml" is read by the reader installed here (ReadNTv2GridList, on the
// platform's XML layer, installed with the layer's hooks); without one the list stays empty.
int ReadNTv2GridList(const char *path, NTv2GridList *list);
using NTv2ListReaderHook = int (*)(const char *path, NTv2GridList *list);
void SetNTv2ListReaderHook(NTv2ListReaderHook hook);
NTv2GridList **NTv2GridListHolder();  // the global list, null when not loaded
int LoadNTv2GridList(NTv2GridList **holder);
void FreeNTv2GridList(NTv2GridList **holder);
void DestroyNTv2GridList(NTv2GridList *list);
// Appends an entry for the grid file at path (a support file name or a full path) and
// loads its sub-grid headers; tolerances may be null (exact match). 1 when the grid
// loaded; an entry whose grid is missing or damaged stays in the list, never used.
int AddNTv2GridEntry(NTv2GridList *list, const char *path, const DatumBlock *source,
                     const double *sourceTolerance, const DatumBlock *target,
                     const double *targetTolerance);
int LoadNTv2GridFile(NTv2Entry *entry);
bool NTv2SourceMatches(const NTv2Entry *entry, const DatumBlock *block);
bool NTv2TargetMatches(const NTv2Entry *entry, const DatumBlock *block);
bool NTv2ListHasEntry(const NTv2GridList *list, const DatumBlock *source, const DatumBlock *target);
bool HasNTv2Forward(const DatumBlock *src, const DatumBlock *dst);
bool HasNTv2Reverse(const DatumBlock *src, const DatumBlock *dst);
int SelectNTv2SubGrid(const NTv2Entry *entry, const DblPoint *seconds);
int NTv2ListShift(NTv2GridList *list, const DatumBlock *source, const DatumBlock *target,
                  const DblPoint *in, DblPoint *out);
int NTv2ListShiftReverse(NTv2GridList *list, const DatumBlock *source, const DatumBlock *target,
                         const DblPoint *in, DblPoint *out);
int NTv2Forward(const DatumBlock *src, const DatumBlock *dst, const DblPoint *in, DblPoint *out);
int NTv2Reverse(const DatumBlock *src, const DatumBlock *dst, const DblPoint *in, DblPoint *out);

// ---------------------------------------------------------------------------------------
// The JGD2000 mesh table: shifts per third-order mesh of the Japanese regional mesh
// numbering, in "jgd2000.tab" among the support files, opened hidden on first use.
// ---------------------------------------------------------------------------------------
struct JgdState;
JgdState **Jgd2000TableHolder();  // the global state, null when there is no table
// At start-up, unless the registry value "JGD2000" is 0: 1 when the table file is there.
int OpenJgd2000Table(JgdState **holder);
void CloseJgd2000Table(JgdState **holder);
int IsInJgdArea(const DblPoint *p);
// The codes of the four corner meshes (south-west, east, north-east, north) of the
// point's mesh and the point's place inside it (0 <= f < 1).
void ComputeJgdMeshCodes(const DblPoint *point, std::uint32_t codes[4], double *fx, double *fy);
std::uint16_t JgdForward(JgdState *s, const DblPoint *in, DblPoint *out);
std::uint16_t JgdReverse(JgdState *s, const DblPoint *in, DblPoint *out);

// ---------------------------------------------------------------------------------------
// Regional shifts: the gr3df97a grid of geocentric translations (France, kept open from
// start-up to exit) and the Irish polynomial (no state).
// ---------------------------------------------------------------------------------------
struct Gr3dfState {
  std::int32_t handle;
  double west, south, east, north;  // degrees
  double lonStep, latStep;
  std::int32_t nlon, nlat;  // the last node index of each side
};
Gr3dfState **Gr3dfGridHolder();  // the global grid, null when not loaded
int LoadDatumShiftGridFile(Gr3dfState **holder);  // "gr3df97a.bin" among the support files
int LoadDatumShiftGridFileAt(Gr3dfState **holder, const char *path);
void FreeDatumShiftGridFile(Gr3dfState **holder);
int FindGr3dfCell(const Gr3dfState *s, const DblPoint *p, int *i, int *j, int *i2, int *j2);
int ReadGr3dfNode(const Gr3dfState *s, int i, int j, double t[3]);
std::uint16_t Gr3dfShiftFromGeocentric(const Gr3dfState *s, const DatumBlock *target, const DblPoint *in,
                                       DblPoint *out);
std::uint16_t Gr3dfShiftToGeocentric(const Gr3dfState *s, const DatumBlock *source, const DblPoint *in,
                                     DblPoint *out);
std::uint16_t IrishPolynomialShift(const DblPoint *in, DblPoint *out);
std::uint16_t IrishPolynomialShiftReverse(const DblPoint *in, const DatumBlock *src,
                                          const EllipsoidConstants *srcEll, DblPoint *out,
                                          const DatumBlock *dst, const EllipsoidConstants *dstEll);

// The grid shifts ShiftDatumPoints offers each point first (NTv2, then NADCON, then the
// regional shifts), loaded at start-up and released at exit.
int DatumGridShift(const DblPoint *in, const DatumBlock *src, const EllipsoidConstants *srcEll,
                   DblPoint *out, const DatumBlock *dst, const EllipsoidConstants *dstEll);
void LoadDatumShiftGrids();
void FreeDatumShiftGrids();

// ---------------------------------------------------------------------------------------
// Transform contexts
// ---------------------------------------------------------------------------------------
struct CoordTransform;
using TransformPointsFn = void (*)(const IntPoint *inInt, const DblPoint *inDbl, IntPoint *outInt,
                                   DblPoint *outDbl, const CoordTransform *ctx, int count);
using TransformRectFn = void (*)(const IntRect *inInt, const DblRect *inDbl, IntRect *outInt,
                                 DblRect *outDbl, const CoordTransform *ctx);

enum CoordTransformFlags : std::uint32_t {
  kCtIdentical = 1u << 0,
  kCtSameDatum = 1u << 1,
  kCtEqualIgnoringAffineUnits = 1u << 2,
  kCtEqual = 1u << 3,
  kCtEqualWithAffine = 1u << 4,
  kCtLinear = 1u << 5,
};

struct CoordTransform {
  CoordSys first, second;
  double mapSx, mapSy, mapOx, mapOy;  // InitRectMappingTransform
  std::int32_t worldX0, worldY0, worldDX, worldDY, worldLimitX, worldLimitY;
  TransformPointsFn pointsForward, pointsBack, pointsFirstToSecond, pointsSecondToFirst;
  TransformRectFn rectForward, rectBack, rectFirstToSecond, rectSecondToFirst;
  std::uint32_t flags;
  std::uint32_t swapped;  // the display record was given second
};
using DisplayContext = CoordTransform;

void InitCoordTransform(CoordTransform *ctx, const CoordSys *a, const CoordSys *b);
void InitIdentityTransform(CoordTransform *ctx);
void InitRectMappingTransform(CoordTransform *ctx, const IntRect *rectA, const IntRect *rectB);
void TransformPointsForward(const IntPoint *in, IntPoint *out, const CoordTransform *ctx, int n);
void TransformPointsBack(const IntPoint *in, IntPoint *out, const CoordTransform *ctx, int n);
void TransformPointsForwardF(const DblPoint *in, DblPoint *out, const CoordTransform *ctx, int n);
void TransformPointsBackF(const DblPoint *in, DblPoint *out, const CoordTransform *ctx, int n);
void TransformRectForward(const IntRect *in, IntRect *out, const CoordTransform *ctx);
void TransformRectBack(const IntRect *in, IntRect *out, const CoordTransform *ctx);
void TransformRectForwardF(const DblRect *in, DblRect *out, const CoordTransform *ctx);
void TransformRectBackF(const DblRect *in, DblRect *out, const CoordTransform *ctx);
bool TransformIsLinear(const CoordTransform *ctx);
bool TransformIsIdentity(const CoordTransform *ctx);
// Whether the context's forward slots are its full pipeline from the first record to the
// second (not a display's, not a rectangle mapping's).
bool TransformIsGeneralForward(const CoordTransform *ctx);
void TransformIntRectCorners(const IntRect *in, IntRect *out, const CoordTransform *ctx,
                             TransformPointsFn pointSlot, TransformRectFn rectSlot);
void TransformDblRectCorners(const DblRect *in, DblRect *out, const CoordTransform *ctx,
                             TransformPointsFn pointSlot, TransformRectFn rectSlot);

// ---------------------------------------------------------------------------------------
// Object transformation: every coordinate of a spatial object converted in place, by the
// forward slots of a context, its back slots, or the world-to-device slots of a display
// context. Styles, strings and point sizes are not touched.
// ---------------------------------------------------------------------------------------
struct ObjectRecord;
void TransformObject(ObjectRecord *object, const CoordTransform *ctx);
void TransformObjectBack(ObjectRecord *object, const CoordTransform *ctx);
void TransformObjectToDisplay(ObjectRecord *object, const CoordTransform *ctx);
// Converts the object forward when it has a place in the context's second system (as
// ObjectHasPositionIn tells); false, the object untouched, when it has none. The coordinates
// are those TransformObject gives; a point whose place alone bounds it is converted once,
// and so is each node of a polyline or region placed in a Transverse Mercator system.
bool TransformObjectIfPlaced(ObjectRecord *object, const CoordTransform *ctx);
void TransformObjectWorker(ObjectRecord *object, const CoordTransform *ctx, TransformPointsFn pointSlot,
                           TransformRectFn rectSlot);

// The same over bare point arrays and rectangles, in one of three directions.
enum TransformDirection { kTransformForward = 0, kTransformBack = 1, kTransformToDisplay = 2 };
void TransformObjectPoints(IntPoint *points, int n, const CoordTransform *ctx, int direction);
void TransformObjectRect(IntRect *rect, const CoordTransform *ctx, int direction);
// A polyline or region's nodes: converts the points and, when the context is linear,
// converts the bounding rectangle; otherwise the rectangle is recomputed from the nodes.
void TransformObjectNodes(IntPoint *points, int n, IntRect *bounds, const CoordTransform *ctx,
                          int direction);

// ---------------------------------------------------------------------------------------
// Distances
// ---------------------------------------------------------------------------------------
double PlaneDistance(const DblPoint *p1, const DblPoint *p2);
double GreatCircleAngle(const DblPoint *g1, const DblPoint *g2);
double SphericalDistanceDegrees(int cartesian, int use, const DblPoint *g1, const DblPoint *g2,
                                int *methodUsed);
double ComputeDistance(const DblPoint *p1, const DblPoint *p2, const CoordSys *cs, int unitsOut,
                       int unitsIn, int method, int *methodUsed, int cartesianOnDegrees);
double ComputeIntDistance(const IntPoint *p1, const IntPoint *p2, const CoordSys *cs,
                          int unitsOut, int method, int *methodUsed, int cartesianOnDegrees);
void SetSegmentLength(DblPoint *p0, DblPoint *p1, const CoordSys *cs, double length,
                      int unitsOut, int unitsIn, int method, int *methodUsed, int symmetric,
                      int alongX);
// The latitude (degrees) reached from `latitude` by `metres` along a meridian of the
// system's ellipsoid (north for a positive distance, south for a negative one); beyond a
// pole it runs on past 90 degrees, a latitude no place on the earth has.
double LatitudeAlongMeridian(const CoordSys *cs, double latitude, double metres);
int SetIntSegmentLength(const IntPoint *p, double length, double *dx, double *dy,
                        const CoordSys *cs, int unitsOut, int method);
void IntOffsetForDistance(IntPoint *offset, const IntPoint *p, double angle, double length,
                          int unitsOut, int method, const CoordSys *cs);
int CheckDistanceMethod(int *method, const CoordSys *cs, int *sphericalAllowed,
                        int *cartesianAllowed, int fix);

struct UnitFormat {
  std::uint16_t unit;
  std::uint16_t decimals;  // 50 automatic, 65535 means -1
  std::uint16_t format;    // value-formatter code
};
void InitUnitFormat(UnitFormat *format, int unit);
int GetCoordPrecision(const CoordSys *cs, const IntPoint *p, UnitFormat *coord, UnitFormat *dist,
                      UnitFormat *area);
int GetCoordPrecisionEx(const CoordSys *cs, const IntPoint *p, UnitFormat *coord,
                        UnitFormat *dist, UnitFormat *area, int method);

}  // namespace cv
