// Spatial objects: the object record with its node, Z, M and part blocks, attribute
// access by code, node and section editing, styles by type, iteration and conversion
// to polylines and regions, measures, centroids and normalisation.
//
// Ownership: an object is held through an `ObjectHandle` variable (object_handle.h);
// functions that take an "owner handle" take the address of that variable. Whoever
// holds the handle frees it with FreeObject. An object owns its node, Z and M blocks
// and, for a collection, its three parts, unless the borrowed bit of `storageFlags`
// is set. Every object has storage of its own: the "scratch option" of the creation
// functions is accepted for the callers that pass it, and only means "transient".
//
// Section records hold node offsets from the start of the node block at all times;
// `LockObjectSections` gives the section table and `SectionNodes` the address of a
// section's nodes. The node block is therefore copied, grown and written byte for byte.
//
// Coordinates are 32-bit integers of the owning table's coordinate system grid; angles
// are tenths of degrees, counter-clockwise from the positive x axis.
#pragma once

#include <cstddef>
#include <cstdint>

#include "object_handle.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

struct CoordSys;

// ---- Types ---------------------------------------------------------------------------

enum ObjectType : std::uint8_t {
  kObjNone = 0,
  kObjPoint = 1,
  kObjLine = 2,
  kObjArc = 3,
  kObjPolyline = 4,
  kObjRegion = 5,
  kObjText = 6,
  kObjRect = 7,
  kObjRoundrect = 8,
  kObjEllipse = 9,
  kObjFrame = 10,
  kObjReserved11 = 11,
  kObjReserved12 = 12,
  kObjMultipoint = 13,
  kObjCollection = 14,
};

// storageFlags bits.
enum ObjectStorageFlags : std::uint32_t {
  kObjBorrowed = 0x1,  // node, Z, M blocks and parts belong to somebody else
  kObjFixed = 0x2,     // the node block must not grow
};

// Collection part indexes and mask bits.
enum CollectionPart : int { kPartRegion = 0, kPartPolyline = 1, kPartMultipoint = 2 };
enum CollectionPartMask : std::uint16_t {
  kMaskRegion = 1,
  kMaskPolyline = 2,
  kMaskMultipoint = 4,
};

// One section (ring or polyline part) in the node block: 28 bytes.
struct ObjectSection {
  std::int32_t nodeCount;   // stored nodes; a region ring counts its closing node
  std::int32_t holeCount;   // regions: how many following sections are holes of it
  IntRect sectionMbr;
  std::uint32_t nodeOffset; // byte offset of the first node from the block start
};
static_assert(sizeof(ObjectSection) == 28, "section record is 28 bytes");
constexpr std::int32_t kSectionRecordSize = 28;
constexpr std::int32_t kNodeSize = 8;

// Tails by type.
struct PointTail {
  std::int32_t x, y;
  SymbolStyle symbol;
  double z, m;
};
struct LineTail {
  std::int32_t x1, y1, x2, y2;
};
struct ArcTail {
  IntRect ellipseRect;
  std::int16_t startAngle, endAngle;
};
// The two values a map-file record keeps for an object's Z values and the two for its M
// values (in files of other programs, the range of the values). A record read from a
// file sets `kept`, and the record is written back with the same values; objects made
// here have them computed from their values when written.
struct ZMPairs {
  double z[2];
  double m[2];
  std::uint16_t kept;
};
struct PolyTail {
  IntPoint centroid;
  std::int32_t sectionCount;
  std::int32_t dataSize;  // node-block bytes in use: 28 per section + 8 per node
  std::uint32_t polyFlags;  // bit 0 smoothed (polylines)
  ZMPairs pairs;
};
// The longest text that may be rotated: a longer one always lies at angle 0.
constexpr std::size_t kMaxRotatedTextLength = 255;
struct TextTail {
  std::uint16_t textLength;
  FontStyle font;
  std::int32_t textHeight;
  IntRect textBox;
  IntPoint labelEnd;
  std::int16_t angle;
  std::uint32_t textFlags;
  IntPoint frameCorners[4];
  std::uint16_t value274;
  std::uint16_t value278;
  void *curvedPath;  // owned; freed and copied through the text-path hooks below
  std::uint16_t value280;
};
struct RoundrectTail {
  std::int32_t cornerWidth, cornerHeight;
};
struct FrameTail {
  std::uint32_t frameWindow;
  std::uint32_t frameValue513;
  std::uint32_t frameFlags;
  char title[60];  // the title of the window shown, as the map-file record carries it
};
struct MultipointTail {
  SymbolStyle symbol;
  IntPoint centroid;
  std::int32_t nodeCount;
  ZMPairs pairs;
};
struct CollectionTail {
  ObjectRecord *regionPart;
  ObjectRecord *polylinePart;
  ObjectRecord *multipointPart;
};
struct ReservedTail {
  std::uint8_t nodeUnits;  // types 11/12: node block = this x 12 / x 24 bytes
  std::uint8_t flag;       // bit 0 as the map-file record carries it
  std::uint32_t values[3]; // type 11 carries the first two, type 12 all three
};

// Text flag bits.
enum TextFlagBits : std::uint32_t {
  kTextCurved = 0x1,
  kTextJustifyMask = 0x6,      // bits 1-2
  kTextSpacingMask = 0x18,     // bits 3-4
  kTextLabelLineMask = 0xE0,   // bits 5-7
  kTextStoredBox = 0x100,      // bit 8
  kTextBits9to12 = 0x1E00,
  kTextBit13 = 0x2000,
};

struct ObjectRecord {
  std::uint8_t type;  // ObjectType
  PenStyle pen;
  BrushStyle brush;
  IntRect mbr;
  std::uint32_t rowId;
  void *nodeBlock;
  std::uint32_t storageFlags;
  ObjectHandle partHandles[3];
  double *zBlock;
  double *mBlock;
  std::uint16_t hasZ;
  std::uint16_t hasM;
  union {
    PointTail point;
    LineTail line;
    ArcTail arc;
    PolyTail poly;
    TextTail text;
    RoundrectTail roundrect;
    FrameTail frame;
    MultipointTail multipoint;
    CollectionTail collection;
    ReservedTail reserved;
  } u;
};

// The five styles new objects take (written by Set Style).
using ObjectStyleBlock = StyleSet;
ObjectStyleBlock *GetCurrentStyles();
void ResetCurrentStyles();

// A snapshot of an object's storage (SaveObjectStorage / RestoreObjectStorage).
struct ObjectStorageSnapshot {
  void *nodeBlock;
  std::uint32_t storageBits;  // bits 0-1 of storageFlags
  ObjectHandle partHandles[3];
  double *zBlock;
  double *mBlock;
};

// ---- Type classes ----------------------------------------------------------------------
bool IsAreaObject(int type);
bool IsAreaOrFrameObject(int type);
bool IsLinearObject(int type);
bool IsPointLike(int type);
bool IsMultiObject(int type);
bool IsRegionType(int type);
bool IsCollectionPartType(int type);
bool IsGeometricObject(int type);
bool CanConvertToPoly(int type);
bool IsRegionObject(const ObjectRecord *r);

// ---- Creation, copying, release (1 success, 0 failure) ----------------------------------
int NewObject(ObjectHandle *handle, ObjectRecord **record, int type, int scratch);
int InitObject(ObjectRecord *r, int type);
int SetObjectType(ObjectRecord *r, int type);
int InitObjectStorage(ObjectRecord *r, int type, int scratch);
int FreeObject(ObjectHandle *handle);
int ReleaseObjectParts(ObjectRecord *r);
int CopyObject(const ObjectRecord *src, ObjectRecord *dst);
ObjectHandle DuplicateObject(const ObjectRecord *src);
ObjectHandle DuplicateObject2(const ObjectRecord *src);
ObjectHandle CopyObjectRecordShallow(const ObjectRecord *src);
int FreeObjectKeepBlock(ObjectHandle *handle, ObjectRecord *r);
void SaveObjectStorage(const ObjectRecord *r, ObjectStorageSnapshot *snapshot);
void RestoreObjectStorage(ObjectRecord *r, const ObjectStorageSnapshot *snapshot);
ObjectRecord *LockObject(ObjectHandle handle);
int UnlockObject(ObjectHandle handle);

// Start-up and shutdown of the process-wide object state (kept for the application
// shell; objects no longer share a scratch block, so these only reset the defaults).
int InitObjectScratchBlock();
void FreeObjectScratchBlock();

bool OwnsNodeBlock(const ObjectRecord *r);
bool OwnsObjectParts(const ObjectRecord *r);
bool CanResizeNodeBlock(const ObjectRecord *r);
void *GetObjectNodeBlock(const ObjectRecord *r);
int GetObjectSectionCount(const ObjectRecord *r);

// Section table access. The convert flag is accepted for callers that walk sections by
// address; offsets stay offsets, and SectionNodes gives a section's node address.
ObjectSection *LockObjectSections(ObjectRecord *r, int convert);
void UnlockObjectSections(ObjectRecord *r, int convert);
IntPoint *SectionNodes(void *block, const ObjectSection *section);
const IntPoint *SectionNodes(const void *block, const ObjectSection *section);
// Position of a section's first node in the node area (the Z/M index base).
std::int32_t SectionNodeBase(const ObjectRecord *r, const ObjectSection *section);

// ---- Block sizing ------------------------------------------------------------------------
constexpr std::uint32_t kMaxObjectBlock = 0x3FFFFFFF;
int ResizeObjectBlock(std::uint32_t size, void **block, void **out, int growOnly);
int ResizeObjectBlockUnchecked(std::uint32_t size, void **block, void **out);
int GetObjectDataSizes(const ObjectRecord *r, std::int32_t *nodeBytes, std::int32_t *zBytes,
                       std::int32_t *mBytes);
std::int32_t GetObjectStorageKind(const ObjectRecord *r, int *kind, int ignoreZM);
bool IsObjectStorageKind1(const ObjectRecord *r, int ignoreZM);
bool IsObjectStorageKind2(const ObjectRecord *r, int ignoreZM);
int GetObjectBlobSize(const ObjectRecord *r, std::int32_t *size);
bool ObjectHasZ(const ObjectRecord *r);
bool ObjectHasM(const ObjectRecord *r);
bool IsObjectEmpty(const ObjectRecord *r);
void SetNoDataValue(double *v);
bool IsNanValue(double v);
int SetCurveResolution(std::int32_t count);
std::int32_t GetCurveResolution();
constexpr std::int32_t kDefaultCurveResolution = 100;
constexpr std::int32_t kMaxCurveResolution = 134217722;

// ---- Collections ---------------------------------------------------------------------------
bool CollectionRegionPresent(const ObjectRecord *r);
bool CollectionPolylinePresent(const ObjectRecord *r);
bool CollectionMultipointPresent(const ObjectRecord *r);
int GetCollectionPartMask(const ObjectRecord *r, std::uint16_t *mask);
int AddToCollection(ObjectRecord *collection, const ObjectRecord *object, int replace);
int GetCollectionPart(const ObjectRecord *collection, ObjectRecord *dst, int partType);
ObjectHandle CopyCollectionPart(const ObjectRecord *collection, int partType);

// ---- Curved-text path hooks ---------------------------------------------------------------
// The text layout code owns the curved-path data; it installs how a path is freed and
// copied. Without hooks a path is a memory-handle block.
struct TextPathHooks {
  void (*freePath)(ObjectRecord *r);
  int (*copyPath)(const ObjectRecord *src, ObjectRecord *dst);
  int (*pathBounds)(IntRect *out, const ObjectRecord *r);
};
void SetTextPathHooks(const TextPathHooks *hooks);

// ---- Attributes ------------------------------------------------------------------------------
enum ObjectAttr : int {
  kAttrType = 1,
  kAttrPen = 2,
  kAttrBrush = 3,
  kAttrSymbol = 4,
  kAttrRowId = 5,
  kAttrMbr = 6,
  kAttrNotEmpty = 7,
  kAttrHasZ = 8,
  kAttrHasM = 9,
  kAttrPointLocation = 80,
  kAttrLineEnds = 96,
  kAttrTextSpacing = 256,
  kAttrTextJustify = 257,
  kAttrTextLabelLine = 258,
  kAttrTextFont = 259,
  kAttrTextHeight = 260,
  kAttrTextAngle = 261,
  kAttrTextString = 262,
  kAttrTextBox = 263,
  kAttrTextLabelEnd = 264,
  kAttrTextCurved = 265,
  kAttrTextStoredBox = 272,
  kAttrTextBits9to12 = 273,
  kAttrText274 = 274,
  kAttrTextFrameCorners = 275,
  kAttrTextAnchor = 276,
  kAttrTextFrameBounds = 277,
  kAttrText278 = 278,
  kAttrTextBit13 = 279,
  kAttrText280 = 280,
  kAttrTextTail = 288,
  kAttrFrameWindow = 512,
  kAttrFrame513 = 513,
  kAttrFrameFlag = 514,
  kAttrSmoothed = 768,
  kAttrSectionCount = 769,
  kAttrDistinctNodes = 770,
  kAttrCentroid = 771,
  kAttrStoredNodes = 772,
  kAttrSectionNodes = 1024,  // + section index
};
std::uint16_t GetObjectAttr(const ObjectRecord *r, int code, void *buffer);
std::uint16_t SetObjectAttr(ObjectRecord *r, int code, const void *buffer);
bool IsCurvedText(const ObjectRecord *r);
bool TextHasLabelLine(const ObjectRecord *r);

// ---- Nodes and sections ---------------------------------------------------------------------
constexpr std::int32_t kMaxSections = 24403224;
constexpr std::int32_t kMaxInsertNodes = 134217724;
bool CanAddObjectNodes(const ObjectRecord *r, std::int32_t nodes, std::int32_t sections);
int AddObjectSections(ObjectRecord *r, std::int32_t count, std::int32_t reserveNodes,
                      std::int32_t *firstIndex);
int AddObjectSection(ObjectRecord *r, std::int32_t reserveNodes, std::int32_t *index);
int DeleteObjectSection(ObjectRecord *r, std::int32_t section);
int GetSectionBounds(const ObjectRecord *r, const void *block, std::int32_t section, IntRect *out);
std::int32_t FindSectionByStorageOrder(std::int32_t n, const ObjectRecord *r);

int InsertObjectNodes(ObjectRecord *r, std::int32_t section, std::int32_t position,
                      const IntPoint *nodes, std::int32_t count, const double *z,
                      const double *m);
int DeleteObjectNodes(ObjectRecord *r, std::int32_t section, std::int32_t position,
                      std::int32_t count, int dropShort);
int SetObjectNodes(ObjectRecord *r, std::int32_t section, std::int32_t position,
                   const IntPoint *nodes, std::int32_t count);
int GetObjectNodes(const ObjectRecord *r, std::int32_t section, std::int32_t position,
                   IntPoint *nodes, std::int32_t count, double *z, double *m);
// Locked forms: 1 success, 2 success and the block moved, -1 refused, -2 not a
// polyline or region, -3 no block pointer. `block` is the caller's copy of the node
// block pointer; it follows the block when it moves.
int InsertNodesLocked(ObjectRecord *r, void **block, std::int32_t section,
                      std::int32_t position, const IntPoint *nodes, std::int32_t count,
                      const double *z, const double *m);
int DeleteNodesLocked(ObjectRecord *r, void **block, std::int32_t section,
                      std::int32_t position, std::int32_t count, int dropShort);
int SetNodesLocked(ObjectRecord *r, void **block, std::int32_t section, std::int32_t position,
                   const IntPoint *nodes, std::int32_t count);
int GetNodesLocked(const ObjectRecord *r, void **block, std::int32_t section,
                   std::int32_t position, IntPoint *nodes, std::int32_t count, double *z,
                   double *m);
int AppendMultipointNodes(ObjectRecord *r, std::int32_t count, const IntPoint *nodes,
                          const double *z, const double *m);
int GetMultipointNodes(const ObjectRecord *r, std::int32_t position, IntPoint *nodes,
                       double *z, double *m, std::int32_t count);
int SetMultipointNodes(ObjectRecord *r, std::int32_t position, const IntPoint *nodes,
                       std::int32_t count);
int DeleteMultipointNodes(ObjectRecord *r, std::int32_t position, std::int32_t count);

std::int32_t GetSectionNodeCount(const ObjectRecord *r, const void *block, std::int32_t section);
std::int32_t WrapNodeIndex(const ObjectRecord *r, const void *block, std::int32_t section,
                           std::int32_t index);
int GetObjectNode(const ObjectRecord *r, const void *block, std::int32_t section,
                  std::int32_t index, IntPoint *out);
int SetObjectNode(ObjectRecord *r, void *block, std::int32_t section, std::int32_t index,
                  const IntPoint *point);
int FindObjectNode(const ObjectRecord *r, const void *block, const IntPoint *point,
                   std::int32_t *section, std::int32_t *node);

int SetTextObjectString(ObjectRecord *r, const char *text);
const char *GetTextObjectString(const ObjectRecord *r);
bool HasTextObjectString(const ObjectRecord *r);
std::int32_t CopyTextObjectString(const ObjectRecord *r, char **handle, std::int32_t *lines);
bool CountTextLines(const char *text, std::int32_t length, std::int32_t *count);

// ---- Arcs ----------------------------------------------------------------------------------------
// Angles are tenths of degrees, counter-clockwise from the positive x axis; an arc runs
// from its start to its end angle on the ellipse of its ellipse rectangle.
// Sets the arc's mbr: its two end points and every end of an ellipse axis it passes (the
// whole ellipse rectangle when it sweeps more than a quarter within one quadrant).
void ComputeArcBounds(ObjectRecord *r);
// After a mirror of the x axis (a becomes 1800 - a) and/or the y axis (3600 - a); one
// mirror alone also exchanges start and end. The start ends in 0..3599, the end above it
// by at most 3600.
void MirrorArcAngles(std::int16_t *start, std::int16_t *end, int mirrorX, int mirrorY);
// Two points that show which way a conversion turns each axis about an arc's rectangle: its
// two corners; along an axis on which the rectangle has no extent (where the corners show
// nothing), the second point is `step` units from the first instead.
void ArcAxisProbe(const IntRect &rect, std::int32_t step, IntPoint out[2]);

// ---- Styles by type ---------------------------------------------------------------------------
int GetObjectLinePen(const ObjectRecord *r, PenStyle *out);
int GetObjectBorderPen(const ObjectRecord *r, PenStyle *out);
int GetObjectBrush(const ObjectRecord *r, BrushStyle *out);
int GetObjectSymbol(const ObjectRecord *r, SymbolStyle *out);
int GetObjectFont(const ObjectRecord *r, FontStyle *out);
int CopyObjectStyle(ObjectRecord *dst, const ObjectRecord *src);
int SetObjectStyle(ObjectRecord *r, const ObjectStyleBlock *block);
int SetPointObject(ObjectRecord *r, const IntPoint *location, const SymbolStyle *symbol);
int SetPointObjectM(ObjectRecord *r, const IntPoint *location, const SymbolStyle *symbol,
                    double m);
int SetPointObjectZM(ObjectRecord *r, const IntPoint *location, const SymbolStyle *symbol,
                     double z, double m);
bool IsPixelPenWidth(int code);
int PixelPenWidth(int code);
double PenWidthToPoints(int code);
int PointsToPenWidth(double points);
bool UsesPointPenWidth(const ObjectRecord *r);
bool TextHasLabelLinePen(const ObjectRecord *r);

// Merges the fields of `set` selected by `mask` (the style layer's change-mask bits) into
// the styles the object carries; collections change their parts. 1 when anything changed.
// The window is invalidated and a text laid out again through the display hooks, which
// the map window installs; without them the text's font takes the fields as they are.
struct ObjectDisplayHooks {
  void (*invalidateObject)(void *window, const ObjectRecord *r);
  // Applies the masked font fields to the text as fitted to the window's display and lays
  // it out again; 1 when the font changed.
  int (*applyTextFont)(void *window, ObjectRecord *r, void *display1, void *display2,
                       const FontStyle *font, std::uint32_t mask);
};
void SetObjectDisplayHooks(const ObjectDisplayHooks *hooks);
int ApplyStyleChanges(void *window, ObjectRecord *r, void *display1, void *display2,
                      const ObjectStyleBlock *set, std::uint32_t mask);

// ---- Iteration and conversion ---------------------------------------------------------------
using NodeCallback = std::uint16_t (*)(const IntPoint *point, void *context);
using SegmentCallback = std::uint16_t (*)(const IntPoint *a, const IntPoint *b, void *context);
// A section record and the address of its nodes.
using SectionCallback = std::uint16_t (*)(const ObjectSection *section, const IntPoint *nodes,
                                          void *context);
using CurveCallback = std::uint16_t (*)(const IntPoint *start, const IntPoint *control,
                                        const IntPoint *end, void *context);
using ObjectCallback = std::uint16_t (*)(ObjectHandle handle, void *context);

std::uint16_t ForEachObjectNode(const ObjectRecord *r, NodeCallback cb, void *context);
std::uint16_t ForEachObjectSegment(const ObjectRecord *r, SegmentCallback cb, void *context);
std::uint16_t ForEachObjectSection(const ObjectRecord *r, SectionCallback cb, void *context);
std::uint16_t ForEachSectionNode(const ObjectSection *section, const IntPoint *nodes,
                                 NodeCallback cb, void *context);
std::uint16_t ForEachSectionSegment(const ObjectSection *section, const IntPoint *nodes,
                                    SegmentCallback cb, void *context);
std::uint16_t ForEachSmoothedPiece(const ObjectRecord *r, CurveCallback cb, void *context);
std::uint16_t ForEachSimpleObject(const ObjectRecord *r, int splitAll, ObjectCallback cb,
                                  void *context);
ObjectHandle ConvertToPolyObject(const ObjectRecord *r, int toRegion, std::int32_t resolution);
ObjectHandle ConvertToPolyObjectDefault(const ObjectRecord *r, int toRegion);
ObjectHandle MakePolyObjectFromNodes(const IntPoint *nodes, std::int32_t count, int toRegion);
ObjectHandle ExtractObjectNodes(const ObjectRecord *r, std::int32_t section, std::int32_t first,
                                std::int32_t last, int toRegion);

// Mode bits of ResolveNodeNumbers.
enum NodeNumberMode : int {
  kNodeModeOutside = 2,
  kNodeModeAppend = 4,
  kNodeModeRange = 8,
};
// The statement version in force (the language installs a provider); below 300 a
// polyline's section number is taken as 1.
using StatementVersionProvider = int (*)();
void SetStatementVersionProvider(StatementVersionProvider provider);
int ResolveNodeNumbers(const ObjectRecord *r, std::int32_t *section, std::int32_t *node,
                       std::int32_t *endNode, int closed, int mode, std::int32_t *count,
                       std::int32_t *outcome);
int ResolveObjectNodeNumbers(const ObjectRecord *r, std::int32_t *section, std::int32_t *node,
                             int mode, std::int32_t *outcome);
int ResolveNodeRange(const ObjectRecord *r, std::int32_t *section, std::int32_t *first,
                     std::int32_t *last, int closed);
int GetMiddleSegment(const ObjectRecord *r, IntPoint out[2]);
int GetLineLabelPoint(const ObjectRecord *r, IntPoint *out, IntPoint segment[2]);

// ---- Measures, centroids, normalisation ------------------------------------------------------
constexpr double kEarthRadius = 6370997.0;
constexpr double kEarthRadiusSquared = 40589602774009.0;
enum MeasureMethod : int { kMeasureSpherical = 0, kMeasureCartesian = 1 };

int GetObjectCentroid(const ObjectRecord *r, IntPoint *out);
int GetObjectAnchorPoint(const ObjectRecord *r, IntPoint *out);
int SetObjectCentroid(ObjectRecord *r, const IntPoint *point, int check);
bool IsCentroidWithin(const ObjectRecord *first, const ObjectRecord *second);
bool IsPointInObject(const IntPoint *p, const ObjectRecord *r);
bool IsPointInEllipse(const IntPoint *p, const ObjectRecord *r);
// Point in a region (rings by the even-odd rule; holes and islands included).
bool IsPointInRegion(const IntPoint *p, const ObjectRecord *r);
bool IsPointInRing(const IntPoint *p, const IntPoint *nodes, std::int32_t count);

double ComputeObjectArea(const ObjectRecord *r, const CoordSys *cs, int areaUnit, int method,
                         int *cartesianUsed);
double ComputeRegionArea(const ObjectRecord *r, const CoordSys *cs, int areaUnit, int method,
                         int *cartesianUsed);
double ComputeObjectPerimeter(const ObjectRecord *r, const CoordSys *cs, int unit, int method,
                              int extra);
double ComputeSectionsLength(const ObjectRecord *r, const CoordSys *cs, int unit, int method,
                             int extra);
double ComputeObjectLength(const ObjectRecord *r, const CoordSys *cs, int unit, int method,
                           int extra);
int RecomputeObjectMBR(ObjectRecord *r);
int NormalizeObject(ObjectRecord *r, int forceCentroid);
int NormalizeGroupedObject(ObjectRecord *r, int forceCentroid);
bool IsSectionStorageOrdered(const ObjectRecord *r);
int CompactNodeStorage(ObjectRecord *r, ObjectSection *sections);

// A non-Earth system with scale 1 and displacement 0: ring sizes in internal units.
void MakeUnitNonEarthCoordSys(CoordSys *out);

}  // namespace cv
