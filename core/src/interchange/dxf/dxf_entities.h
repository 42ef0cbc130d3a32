// DXF entities as parsed: one record per entity, with the groups this system converts
// in fixed fields and the variable parts (polyline vertices with their bulge arcs made
// points, text, spline arrays) in vectors of the record. The parsers read from the
// entity's name group to the next code-0 group, which they leave pushed back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "interchange/dxf/dxf_groups.h"

namespace cv::dxf {

enum EntityKind : int {
  kEntNone = 0,
  kEntLine = 1,
  kEntPoint = 2,
  kEntCircle = 3,
  kEntArc = 4,
  kEntTrace = 5,
  kEntSolid = 6,
  kEntText = 7,
  kEntPolyline = 8,
  kEntInsert = 9,
  kEntRectangle = 12,  // a closed four-vertex polyline whose sides follow the axes
  kEntAttdef = 13,
  kEntAttrib = 14,
  kEnt3dFace = 15,
  kEntEllipse = 16,
  kEntMtext = 18,
  kEntRay = 19,
  kEntSpline = 20,
  kEntXline = 21,
  kEntHatch = 22,  // the boundary paths of a hatch, as the rings of a region
};

struct Vertex {
  double x = 0, y = 0, z = 0;
  double startWidth = 0, endWidth = 0;
  int flags = 0;
  double bulge = 0;
};

using Point3 = std::array<double, 3>;

struct Entity {
  int kind = kEntNone;
  int layer = 0;        // index in the layer table
  int linetype = 0;     // 1..4; 0 none given; -1 the layer's
  int colour = 255;     // 0..7; 255 the layer's
  int trueColour = -1;  // 0xRRGGBB of group 420, which wins over the colour number; -1 none
  std::string handle;
  double elevation = 0;
  int visibility = 0;
  std::int32_t line = 0;  // the line of the entity's name group
  // Points: LINE start and end; POINT; centres; the four corners of TRACE, SOLID and
  // 3DFACE; TEXT insertion and alignment; INSERT insertion; ELLIPSE centre and major-axis
  // end; RAY and XLINE base and direction; MTEXT insertion.
  Point3 p[4] = {};
  double radius = 0;
  double angle1 = 0, angle2 = 0;  // ARC angles (degrees), ELLIPSE parameters (radians)
  Point3 extrusion = {0, 0, 1};
  double ratio = 0;  // ELLIPSE minor / major
  // TEXT, MTEXT, ATTRIB
  double height = 0, widthFactor = 1, rotation = 0, oblique = 0;
  int hjust = 0, vjust = 0;
  bool alignGiven = false;  // TEXT: an alignment point (group 11) was read
  int attachment = 0;       // MTEXT: 1..9, top left to bottom right; 0 none given
  bool underline = false;
  std::string text;
  // POLYLINE and LWPOLYLINE: the vertices with their bulge arcs as points.
  int flags = 0, curveType = 0;
  std::vector<Vertex> vertices;
  // INSERT
  std::string blockName;
  double xscale = 1, yscale = 1;
  std::vector<std::vector<Vertex>> rings;  // HATCH boundary paths, arcs made points
  std::vector<Entity> attribs;  // the ATTRIBs that follow an INSERT
  // ATTDEF and ATTRIB
  std::string tag;
  int fieldLength = 0;
  // SPLINE
  int degree = 0;
  bool rational = false;
  int knotCount = 0, controlCount = 0, fitCount = 0;
  std::vector<double> knots;
  std::vector<Point3> control, fit;
};

// What the parsers need from the import: the layer index of a name, the segments of a
// full circle for bulge arcs, whether ATTDEF and ATTRIB are parsed.
struct ParseContext {
  std::function<int(const char *)> layerIndex;
  int segmentsPerCircle = 72;
  int warning = 0;       // warnings 1 (POLYLINE 66 not 1), 12 (SPLINE overflow)
  int warningLine = 0;
};

// The entity kind a keyword id selects (kEntNone for entities that are not converted).
int EntityKindOfKeyword(unsigned keyword);
// Parses the entity whose name group (keyword id) has been read; false on a read
// failure (the reader's error) or a warning (the context's warning; the rest of the
// entity is skipped and the next code-0 group pushed back).
bool ParseEntity(unsigned keyword, GroupReader *r, Entity *e, ParseContext *cx);

// The DXF control sequences of a text value: %%% a percent sign, %%u underline (set),
// %%d the degree sign, %%p plus-or-minus (lower case only).
std::string DecodeText(const char *text, bool *underline);
// The centre of the arc from (x1, y1) to (x2, y2) with the bulge.
void BulgeArcCentre(double x1, double y1, double x2, double y2, double bulge, double *cx, double *cy);
// The points strictly between two vertices of a bulge arc.
void AppendBulgeArcPoints(const Vertex &from, double x2, double y2, int segmentsPerCircle,
                          std::vector<Vertex> *out);

}  // namespace cv::dxf
