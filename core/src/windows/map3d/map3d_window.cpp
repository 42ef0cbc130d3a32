// The 3D window's record and lifetime: creation of a 3D map from a map's grid layers and of
// a prism map from one layer's regions, the texture drawn from the source map, the scene
// handed to the 3D module, the event handler (drawing, navigation, picking, commands), the
// table changes that move prisms, and the drawing for saved images and printing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "rasters/grid_files.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_menus.h"
#include "foundation/res_string.h"
#include "render/fonts.h"
#include "render/drawing.h"
#include "windows/map3d/map3d_window.h"
#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "windows/map3d/scene_module.h"
#include "tables/table_hooks.h"
#include "tables/table_versions.h"
#include "foundation/units.h"
#include "foundation/value.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"
#include "windows/map/tool_feedback.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

constexpr unsigned kTextLightColour = 71700;  // the Light clause of a light never placed

// Menu commands of the 3D window.
constexpr int kCmdPrint = 112;
constexpr int kCmdCopy = 203;
constexpr int kCmdResetCamera = 2101;
constexpr int kCmdRefresh = 2103;
constexpr int kCmdWireframe = 2104;
constexpr int kCmdClone = 2105;
constexpr int kCmdPreviousView = 2106;
constexpr int kCmdProperties = 2102;
constexpr int kCmdViewDialog = 2107;
// Tools (map tool codes) the 3D window takes.
constexpr int kToolRotate = 0;
constexpr int kToolPan = 19;
constexpr int kToolZoomIn = 10;
constexpr int kToolZoomOut = 11;
constexpr int kToolPick = 15;
// The key that switches red-blue stereo.
constexpr int kKeyStereo = 333;
// The largest side of a texture drawn from the map.
constexpr int kTextureSide = 1024;
constexpr int kMaxRenderSide = 2000;

struct GridSurface {
  TableRecord *table = nullptr;
  int columns = 0, rows = 0;
  DblRect bounds{};     // the grid's outer edges in its table's coordinates
  DblRect texture{};    // what its texture shows, in the same coordinates
};

struct Map3DRecord {
  int kind = kMap3DGrid;
  Cv3dScene *scene = nullptr;
  std::string mapStatements;      // what recreates the source map
  std::vector<GridSurface> grids;
  TableRecord *table = nullptr;   // a prism map's table
  int layer = -1;                 // its 0-based position in the source map
  MemHandle height = nullptr;     // its height expression, bound to the table
  CoordSys tableCs{};
  DblRect prismBounds{};          // the prisms' extent
  DblRect textureRect{};          // what the prisms' texture shows
  // Each region row read, with a digest of its object and, when a prism stands for it (the
  // clip region may cut it away), the height it stands at: a table change reads again only
  // the objects whose digest changed, remakes their prisms and moves the tops of those
  // whose height did.
  struct PrismMade {
    std::uint64_t digest;
    double height;
    bool shown;
  };
  std::unordered_map<std::int32_t, PrismMade> prismRows;
  double zScale = 1.0;
  std::int32_t resolution[2] = {kMap3DEveryCell, kMap3DEveryCell};
  std::string drapeImage;
  std::int16_t units = -1;
  double autoZ = -1.0;
  double lightPosition[3] = {0, 0, 0};
  bool hasLightPosition = false;
  std::uint32_t lightColour = 0xFFFFFF, background = 0xFFFFFF;
  int wireframe = 0;
  // The source map's clip region while its clipping is on (a copy), in its system.
  ObjectHandle clip = nullptr;
  CoordSys clipCs{};
  Cv3dCamera previous{};
  // The view-up direction a statement gave and what the scene made of it (normalised
  // again, it can differ in the last digit): while the scene still has it, the given one
  // is what the window reports and writes, so a workspace reopened writes it the same.
  double givenViewUp[3] = {0, 0, 0}, madeViewUp[3] = {0, 0, 0};
  bool viewUpGiven = false;
  // A drag of the rotate or pan tool.
  bool dragging = false;
  int dragX = 0, dragY = 0;
  // A press of a zoom tool: where it began (a click, or a rectangle's first corner).
  bool zooming = false;
  int zoomX = 0, zoomY = 0;
  ToolOutline zoomOutline;  // the rectangle dragged, drawn over the picture meanwhile
};

std::set<const Map3DRecord *> g_live;

Map3DRecord *RecordOf(FwObject window) {
  int type = 0;
  void *data = nullptr;
  if (!window || !GetWindowTypeAndData(window, &type, &data) || type != kWin3DMap) return nullptr;
  auto *m = static_cast<Map3DRecord *>(data);
  return g_live.count(m) ? m : nullptr;
}

void Split(std::uint32_t rgb, double out[3]) {
  out[0] = ((rgb >> 16) & 0xFF) / 255.0;
  out[1] = ((rgb >> 8) & 0xFF) / 255.0;
  out[2] = (rgb & 0xFF) / 255.0;
}

void FreeRecord(Map3DRecord *m) {
  if (!m) return;
  g_live.erase(m);
  if (m->scene) {
    if (const Cv3dOps *ops = SceneOps()) ops->destroy(m->scene);
    m->scene = nullptr;
  }
  ffree2(&m->height);
  if (m->clip) FreeObject(&m->clip);
  delete m;
}

// A copy of the clip region in a layer's system (null without clipping); freed by the caller.
ObjectHandle ClipInSystem(const Map3DRecord *m, const CoordSys &cs) {
  if (!m->clip) return nullptr;
  ObjectHandle copy = DuplicateObject(LockObject(m->clip));
  UnlockObject(m->clip);
  if (!copy) return nullptr;
  CoordTransform ctx;
  InitCoordTransform(&ctx, &m->clipCs, &cs);
  ObjectRecord *r = LockObject(copy);
  TransformObject(r, &ctx);
  UnlockObject(copy);
  return copy;
}

// Keeps the source map's clip region when its clipping is on.
void TakeClipRegion(Map3DRecord *m, FwObject source) {
  MapWindowRecord *map = GetMapRecord(source);
  const ObjectRecord *object = nullptr;
  CoordSys cs{};
  if (!map || !IsMapClippingOn(map) || !GetMapClipObject(map, &object, &cs) || !object) return;
  m->clip = DuplicateObject(object);
  m->clipCs = cs;
}

// ---- Textures ---------------------------------------------------------------------------

// The map of window drawn over rect (the map's coordinates) into an RGB picture of about
// the proportions given; the map's own view is put back afterwards. The picture is drawn
// as for output, without the selection's highlight: the texture stays while the selection
// changes, and a workspace or a copy, which keep no selection, draws the same scene again.
bool DrawMapTexture(FwObject mapWindow, const DblRect &rect, double width, double height,
                    std::vector<unsigned char> *rgb, int *w, int *h, DblRect *drawn) {
  MapWindowRecord *map = GetMapRecord(mapWindow);
  if (!map || !(rect.x2 > rect.x1) || !(rect.y2 > rect.y1)) return false;
  const double scale = kTextureSide / std::max(width, height);
  *w = std::max(2, static_cast<int>(width * scale));
  *h = std::max(2, static_cast<int>(height * scale));
  const DblRect saved = map->view;
  SetMapViewRect(mapWindow, map, &rect, 0, 0);
  // The view takes the window's proportions and is fitted, centred, into the picture: what
  // the picture shows is the view widened to the picture's proportions.
  const DblRect view = map->view;
  const double vw = view.x2 - view.x1, vh = view.y2 - view.y1;
  if (vw > 0 && vh > 0) {
    const double perUnit = std::min(*w / vw, *h / vh);
    const double cx = (view.x1 + view.x2) / 2, cy = (view.y1 + view.y2) / 2;
    *drawn = {cx - *w / perUnit / 2, cy - *h / perUnit / 2, cx + *w / perUnit / 2, cy + *h / perUnit / 2};
  } else {
    *drawn = rect;
  }
  FwObject target = CreateImageDrawTarget(*w, *h);
  bool ok = target != 0;
  if (ok) {
    const IntRect all{0, 0, *w, *h};
    ok = PaintMapToTargetClipped(mapWindow, target, &all, nullptr) != 0;
    ClearErrors();
    rgb->resize(static_cast<std::size_t>(*w) * static_cast<std::size_t>(*h) * 3);
    std::size_t at = 0;
    for (int y = 0; y < *h; ++y)
      for (int x = 0; x < *w; ++x) {
        const std::uint32_t p = GetDrawPixel(target, x, y);
        (*rgb)[at++] = static_cast<unsigned char>((p >> 16) & 0xFF);
        (*rgb)[at++] = static_cast<unsigned char>((p >> 8) & 0xFF);
        (*rgb)[at++] = static_cast<unsigned char>(p & 0xFF);
      }
    DestroyDrawTarget(target);
  }
  SetMapViewRect(mapWindow, map, &saved, 0, 0);
  return ok;
}

// A drape image file (PNG) as the texture; false (posted) when it cannot be read.
bool ReadDrapeTexture(const std::string &path, std::vector<unsigned char> *rgb, int *w, int *h) {
  FwObject image = LoadPngDrawTarget(path.c_str());
  if (!image) {
    PostError(4, kMsgDrapeUnreadable, path.c_str(), nullptr);
    return false;
  }
  GetDrawTargetSize(image, w, h);
  rgb->resize(static_cast<std::size_t>(*w) * static_cast<std::size_t>(*h) * 3);
  std::size_t at = 0;
  for (int y = 0; y < *h; ++y)
    for (int x = 0; x < *w; ++x) {
      const std::uint32_t p = GetDrawPixel(image, x, y);
      (*rgb)[at++] = static_cast<unsigned char>((p >> 16) & 0xFF);
      (*rgb)[at++] = static_cast<unsigned char>((p >> 8) & 0xFF);
      (*rgb)[at++] = static_cast<unsigned char>(p & 0xFF);
    }
  DestroyDrawTarget(image);
  return *w > 0 && *h > 0;
}

// The texture of the scene's next actors: the drape image, else the map over rect (in the
// table's coordinates, converted into the map's).
void GiveTexture(const Cv3dOps *ops, Map3DRecord *m, FwObject mapWindow, const CoordSys &tableCs,
                 const DblRect &rect, DblRect *shown) {
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  bool ok = false;
  *shown = rect;
  if (!m->drapeImage.empty()) {
    ok = ReadDrapeTexture(m->drapeImage, &rgb, &w, &h);
    if (!ok) ClearErrors();
  } else if (MapWindowRecord *map = GetMapRecord(mapWindow)) {
    IntRect internal{};
    DblPoint corners[2] = {{rect.x1, rect.y1}, {rect.x2, rect.y2}};
    IntPoint ints[2];
    CoordsToIntPoints(corners, ints, &tableCs, 2);
    internal = {std::min(ints[0].x, ints[1].x), std::min(ints[0].y, ints[1].y),
                std::max(ints[0].x, ints[1].x), std::max(ints[0].y, ints[1].y)};
    DblRect inMap{};
    DblRect drawn{};
    if (TableRectToMap(map, &tableCs, &internal, &inMap))
      ok = DrawMapTexture(mapWindow, inMap, rect.x2 - rect.x1, rect.y2 - rect.y1, &rgb, &w, &h, &drawn);
    // In the table's own system the picture's extent is the texture's; in another the
    // texture is taken as showing the rectangle asked for.
    const double tolerance = 1e-6 * std::max(rect.x2 - rect.x1, rect.y2 - rect.y1);
    if (ok && std::fabs(inMap.x1 - rect.x1) < tolerance && std::fabs(inMap.y1 - rect.y1) < tolerance &&
        std::fabs(inMap.x2 - rect.x2) < tolerance && std::fabs(inMap.y2 - rect.y2) < tolerance)
      *shown = drawn;
  }
  ops->setTexture(m->scene, ok ? rgb.data() : nullptr, w, h);
}

// ---- Grid surfaces ----------------------------------------------------------------------

// Steps and point counts of a grid sampled at most resolution points a side.
void GridSampling(std::int32_t resX, std::int32_t resY, int columns, int rows, int *stepX, int *stepY,
                  int *pointsX, int *pointsY) {
  *stepX = resX < columns ? columns / std::max(1, resX) : 1;
  *stepY = resY < rows ? rows / std::max(1, resY) : 1;
  *pointsX = columns / *stepX + 1;
  *pointsY = rows / *stepY + 1;
}

bool CellHeight(CCVReadOnlyGrid *grid, int column, int row, double *value) {
  Value v{};
  if (!grid->GetCellValue(column, row, &v)) {
    ClearErrors();
    return false;
  }
  const bool ok = ValueToDouble(&v, value) != 0;
  FreeValue(&v);
  return ok;
}

// The points of one grid surface: rows from the top, the right and bottom edges valued
// from the last column and row; cells without value at the low height, below the plane
// that cuts them away.
bool BuildGridPoints(Map3DRecord *m, GridSurface *g, std::vector<double> *xyz, std::vector<float> *uv,
                     Cv3dSurface *out) {
  CCVReadOnlyGrid *grid = TableOpenGrid(g->table);
  if (!grid) return false;
  g->columns = grid->Columns();
  g->rows = grid->Rows();
  g->bounds = grid->Bounds();
  if (g->columns <= 0 || g->rows <= 0) return false;
  const double minimum = grid->Minimum(), maximum = grid->Maximum();
  const DblRect &b = g->bounds;
  if (m->autoZ < 0) {
    const double range = std::fabs(maximum - minimum);
    m->autoZ = range > 0 ? std::min(b.x2 - b.x1, b.y2 - b.y1) / range * 0.25 : 1.0;
  }
  CoordSys cs{};
  GetTableCoordSys(g->table, &cs);
  const int ground = CoordSysBaseUnits(&cs);
  auto lift = [&](double value) {
    if (m->units >= 0) {
      double out = value;
      ConvertUnits(&out, ground, value, m->units);
      return out;
    }
    return value * m->autoZ;
  };
  const double low = lift(minimum - 2.0);
  const double plane = lift(minimum - 1.0);
  int stepX = 1, stepY = 1, nx = 0, ny = 0;
  GridSampling(m->resolution[0], m->resolution[1], g->columns, g->rows, &stepX, &stepY, &nx, &ny);
  const int columnLimit = g->columns - (g->columns % stepX ? stepX : 0);
  const int rowLimit = g->rows - (g->rows % stepY ? stepY : 0);
  const double dx = std::fabs(b.x2 - b.x1) / g->columns, dy = std::fabs(b.y2 - b.y1) / g->rows;
  xyz->clear();
  uv->clear();
  const DblRect &t = g->texture;
  const double tw = t.x2 - t.x1, th = t.y2 - t.y1;
  ObjectHandle clip = ClipInSystem(m, cs);
  const ObjectRecord *clipRegion = clip ? LockObject(clip) : nullptr;
  auto inside = [&](double x, double y) {
    if (!clipRegion) return true;
    const DblPoint d{x, y};
    IntPoint p{};
    CoordsToIntPoints(&d, &p, &cs, 1);
    return IsPointInObject(&p, clipRegion);
  };
  auto add = [&](double x, double y, double, double, int column, int row) {
    double value = 0;
    const double z = inside(x, y) && CellHeight(grid, column, row, &value) ? lift(value) : low;
    xyz->insert(xyz->end(), {x, y, z});
    // Texture v counts from the picture's top.
    uv->insert(uv->end(), {static_cast<float>(tw > 0 ? (x - t.x1) / tw : 0), static_cast<float>(th > 0 ? (t.y2 - y) / th : 0)});
  };
  int countX = 0;
  auto addRow = [&](double y, double v, int row) {
    countX = 0;
    for (int c = 0; c < columnLimit; c += stepX, ++countX)
      add(b.x1 + c * dx, y, static_cast<double>(c) / g->columns, v, c, row);
    add(b.x2, y, 1.0, v, g->columns - 1, row);
    ++countX;
  };
  int countY = 0;
  for (int r = 0; r < rowLimit; r += stepY, ++countY) addRow(b.y2 - r * dy, static_cast<double>(r) / g->rows, r);
  addRow(b.y1, 1.0, g->rows - 1);
  ++countY;
  if (clip) {
    UnlockObject(clip);
    FreeObject(&clip);
  }
  out->nx = countX;
  out->ny = countY;
  out->xyz = xyz->data();
  out->uv = uv->data();
  out->lowPlane = plane;
  return countX >= 2 && countY >= 2;
}

// ---- Prisms -------------------------------------------------------------------------------

struct PrismShape {
  std::vector<int> sizes;
  std::vector<double> xy;
  std::vector<float> uv;
  IntRect mbr{};
};

// The rings of a region in the table's coordinates (closing nodes left out).
bool RingsOfRegion(const ObjectRecord *o, const CoordSys &cs, PrismShape *shape) {
  if (!o || o->type != kObjRegion || !o->nodeBlock) return false;
  const auto *sections = static_cast<const ObjectSection *>(o->nodeBlock);
  std::vector<DblPoint> coords;
  for (int i = 0; i < o->u.poly.sectionCount; ++i) {
    const IntPoint *nodes = SectionNodes(o->nodeBlock, &sections[i]);
    int n = sections[i].nodeCount;
    if (n > 1 && nodes[0].x == nodes[n - 1].x && nodes[0].y == nodes[n - 1].y) --n;
    if (n < 3) continue;
    coords.resize(static_cast<std::size_t>(n));
    IntPointsToCoords(nodes, coords.data(), &cs, n);
    shape->sizes.push_back(n);
    for (const DblPoint &p : coords) shape->xy.insert(shape->xy.end(), {p.x, p.y});
  }
  shape->mbr = o->mbr;
  return !shape->sizes.empty();
}

// The rings of a region, cut to the clip region when there is one (none left: false).
bool ClippedRings(const ObjectRecord *region, const CoordSys &cs, const ObjectRecord *clip, PrismShape *shape) {
  if (!clip) return RingsOfRegion(region, cs, shape);
  if (!region || region->type != kObjRegion) return false;
  ObjectHandle cut = OverlapObjects(region, clip, &cs);
  bool ok = false;
  if (cut) {
    ok = RingsOfRegion(LockObject(cut), cs, shape);
    UnlockObject(cut);
    FreeObject(&cut);
  }
  ClearErrors();
  return ok;
}

// The rings a row's object extrudes: a region's, those of a rectangle, rounded rectangle or
// ellipse made a region, a collection's region part; other objects have none.
bool RegionRings(const ObjectRecord *o, const CoordSys &cs, PrismShape *shape, const ObjectRecord *clip = nullptr) {
  if (!o) return false;
  switch (o->type) {
    case kObjRegion:
      return ClippedRings(o, cs, clip, shape);
    case kObjCollection:
      return ClippedRings(o->u.collection.regionPart, cs, clip, shape);
    case kObjRect:
    case kObjRoundrect:
    case kObjEllipse: {
      ObjectHandle h = ConvertToPolyObjectDefault(o, 1);
      if (!h) {
        ClearErrors();
        return false;
      }
      const bool ok = ClippedRings(LockObject(h), cs, clip, shape);
      UnlockObject(h);
      FreeObject(&h);
      return ok;
    }
    default:
      return false;
  }
}

void PrismTextureCoords(const Map3DRecord *m, PrismShape *shape) {
  const DblRect &b = m->textureRect;
  const double w = b.x2 - b.x1, h = b.y2 - b.y1;
  shape->uv.clear();
  for (std::size_t i = 0; i + 1 < shape->xy.size(); i += 2) {
    shape->uv.push_back(static_cast<float>(w > 0 ? (shape->xy[i] - b.x1) / w : 0));
    shape->uv.push_back(static_cast<float>(h > 0 ? (b.y2 - shape->xy[i + 1]) / h : 0));
  }
}

// The height of the table's current row; false (posted) when it is not a number.
bool RowHeight(Map3DRecord *m, std::int32_t row, double *height) {
  Value v{};
  if (!EvaluateExpression(static_cast<const ExpressionCode *>(m->height), &v)) return false;
  const bool ok = ValueToDouble(&v, height) != 0 && std::isfinite(*height);
  FreeValue(&v);
  if (!ok) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(row));
    PostError(4, kMsgHeightNotNumber, text, nullptr);
  }
  return ok;
}

// A digest of what a row's object extrudes: its type and the nodes of its region (a
// collection's region part), or its rectangle and corners.
class Digest {
 public:
  void Mix(std::uint64_t word) {
    h_ = (h_ ^ word) * 0x100000001B3ull;
    h_ ^= h_ >> 29;
  }
  void MixInts(const std::int32_t *values, std::size_t count) {
    for (std::size_t i = 0; i + 1 < count; i += 2)
      Mix(static_cast<std::uint32_t>(values[i]) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(values[i + 1])) << 32);
    if (count % 2) Mix(static_cast<std::uint32_t>(values[count - 1]));
  }
  std::uint64_t Value() const { return h_; }

 private:
  std::uint64_t h_ = 0xCBF29CE484222325ull;
};

std::uint64_t ObjectDigest(const ObjectRecord *o) {
  Digest d;
  if (o->type == kObjCollection) {
    d.Mix(kObjCollection);
    o = o->u.collection.regionPart;
    if (!o) return d.Value();
  }
  d.Mix(o->type);
  const std::int32_t box[4] = {o->mbr.x1, o->mbr.y1, o->mbr.x2, o->mbr.y2};
  d.MixInts(box, 4);
  if (o->type == kObjRoundrect) {
    const std::int32_t corner[2] = {o->u.roundrect.cornerWidth, o->u.roundrect.cornerHeight};
    d.MixInts(corner, 2);
  }
  if (o->type != kObjRegion || !o->nodeBlock) return d.Value();
  const auto *sections = static_cast<const ObjectSection *>(o->nodeBlock);
  for (int i = 0; i < o->u.poly.sectionCount; ++i) {
    const std::int32_t n = sections[i].nodeCount;
    d.Mix(static_cast<std::uint32_t>(n));
    if (n > 0) d.MixInts(&SectionNodes(o->nodeBlock, &sections[i])->x, static_cast<std::size_t>(n) * 2);
  }
  return d.Value();
}

// The region rows of the table with their objects' digests and heights. A row whose digest
// is the one known (made) keeps what it was made of and its shape is not read; the others'
// rings are read (cut to the clip region: shown when some are left) with their heights.
struct PrismRow {
  std::int32_t row;
  std::uint64_t digest;
  double height = 0;
  bool known = false;
  bool shown = false;
  PrismShape shape;
};
bool ReadPrismRows(Map3DRecord *m, std::vector<PrismRow> *rows, bool *anyRegion) {
  *anyRegion = false;
  RowCursor cursor{};
  if (!RowCursorOpen(&cursor, m->table)) return false;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjRegion, 0)) {
    RowCursorClose(&cursor);
    return false;
  }
  bool ok = true;
  ObjectHandle clip = ClipInSystem(m, m->tableCs);
  while (ok && RowCursorNext(&cursor, 1, o)) {
    const bool region = o->type == kObjRegion || o->type == kObjRect || o->type == kObjRoundrect ||
                        o->type == kObjEllipse || (o->type == kObjCollection && o->u.collection.regionPart);
    if (!region) continue;
    *anyRegion = true;
    PrismRow r;
    r.row = static_cast<std::int32_t>(o->rowId);
    r.digest = ObjectDigest(o);
    auto made = m->prismRows.find(r.row);
    if (made != m->prismRows.end() && made->second.digest == r.digest) {
      r.known = true;
      r.shown = made->second.shown;
    } else {
      r.shown = RegionRings(o, m->tableCs, &r.shape, clip ? LockObject(clip) : nullptr);
      if (clip) UnlockObject(clip);
    }
    if (r.shown) {
      if (!FetchRowById(m->table, r.row)) {
        ClearErrors();
        continue;
      }
      ok = RowHeight(m, r.row, &r.height);
    }
    if (ok) rows->push_back(std::move(r));
  }
  FreeObject(&handle);
  if (clip) FreeObject(&clip);
  RowCursorClose(&cursor);
  return ok;
}

Cv3dPrism MakePrism(const PrismRow &r) {
  Cv3dPrism p{};
  p.ringCount = static_cast<int>(r.shape.sizes.size());
  p.ringSizes = r.shape.sizes.data();
  p.xy = r.shape.xy.data();
  p.uv = r.shape.uv.empty() ? nullptr : r.shape.uv.data();
  p.height = r.height;
  p.key = r.row;
  // Without a texture each prism takes a colour of its own, fixed by its row.
  std::uint32_t s = static_cast<std::uint32_t>(r.row) * 2654435761u;
  for (double &c : p.rgb) {
    s = s * 1103515245u + 12345u;
    c = 0.25 + 0.75 * ((s >> 8) & 0xFFFF) / 65535.0;
  }
  return p;
}

// ---- The scene ----------------------------------------------------------------------------

void KeepGivenViewUp(const Cv3dOps *ops, Map3DRecord *m, const double given[3]) {
  Cv3dCamera made{};
  ops->getCamera(m->scene, &made);
  std::memcpy(m->givenViewUp, given, sizeof m->givenViewUp);
  std::memcpy(m->madeViewUp, made.viewUp, sizeof m->madeViewUp);
  m->viewUpGiven = true;
}

void ApplyCameraRequest(const Cv3dOps *ops, Map3DRecord *m, const Map3DCameraRequest &c) {
  Cv3dScene *scene = m->scene;
  m->viewUpGiven = false;
  ops->resetCamera(scene);
  if (!c.hasPosition && !c.hasFocal) {
    ops->turnCamera(scene, CV3D_PITCH, c.pitch);
    ops->turnCamera(scene, CV3D_ROLL, c.roll);
    ops->turnCamera(scene, CV3D_YAW, c.yaw);
    ops->turnCamera(scene, CV3D_ELEVATION, c.elevation);
  } else {
    Cv3dCamera cam{};
    ops->getCamera(scene, &cam);
    if (c.hasPosition) std::memcpy(cam.position, c.position, sizeof cam.position);
    if (c.hasFocal) std::memcpy(cam.focal, c.focal, sizeof cam.focal);
    if (c.orientation[0] != 0 || c.orientation[1] != 0 || c.orientation[2] != 0)
      std::memcpy(cam.viewUp, c.orientation, sizeof cam.viewUp);
    cam.clipping[0] = cam.clipping[1] = 0;
    if (c.orientation[6] != 0 || c.orientation[7] != 0) {
      cam.clipping[0] = c.orientation[6];
      cam.clipping[1] = c.orientation[7];
    }
    ops->setCamera(scene, &cam);
    if (c.orientation[0] != 0 || c.orientation[1] != 0 || c.orientation[2] != 0) KeepGivenViewUp(ops, m, c.orientation);
  }
  ops->resetClipping(scene);
}

bool MakeScene(const Cv3dOps *ops, Map3DRecord *m, FwObject window) {
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  char reason[256] = "";
  m->scene = ops->create(std::max(1, c[2] - c[0]), std::max(1, c[3] - c[1]), reason, sizeof reason);
  if (!m->scene) {
    PostError(4, kMsgNoDisplay, reason, nullptr);
    return false;
  }
  double bg[3], light[3];
  Split(m->background, bg);
  Split(m->lightColour, light);
  ops->setBackground(m->scene, bg[0], bg[1], bg[2]);
  ops->setLights(m->scene, m->hasLightPosition ? m->lightPosition : nullptr, light[0], light[1], light[2],
                 m->kind == kMap3DPrism);
  return true;
}

bool BuildGridSurfaces(const Cv3dOps *ops, Map3DRecord *m, FwObject mapWindow) {
  for (GridSurface &g : m->grids) {
    CCVReadOnlyGrid *grid = TableOpenGrid(g.table);
    if (!grid) return false;
    g.bounds = grid->Bounds();
    CoordSys cs{};
    GetTableCoordSys(g.table, &cs);
    GiveTexture(ops, m, mapWindow, cs, g.bounds, &g.texture);
    std::vector<double> xyz;
    std::vector<float> uv;
    Cv3dSurface s{};
    if (!BuildGridPoints(m, &g, &xyz, &uv, &s)) return false;
    if (!ops->addSurface(m->scene, &s)) return false;
  }
  ops->setZScale(m->scene, m->zScale);
  return true;
}

bool BuildPrisms(const Cv3dOps *ops, Map3DRecord *m, FwObject mapWindow) {
  std::vector<PrismRow> rows;
  bool anyRegion = false;
  if (!ReadPrismRows(m, &rows, &anyRegion)) return false;
  if (!anyRegion) {
    PostError(4, kMsgNoRegions, nullptr, nullptr);
    return false;
  }
  DblRect &b = m->prismBounds;
  b = {1e300, 1e300, -1e300, -1e300};
  for (const PrismRow &r : rows)
    for (std::size_t i = 0; i + 1 < r.shape.xy.size(); i += 2) {
      b.x1 = std::min(b.x1, r.shape.xy[i]);
      b.x2 = std::max(b.x2, r.shape.xy[i]);
      b.y1 = std::min(b.y1, r.shape.xy[i + 1]);
      b.y2 = std::max(b.y2, r.shape.xy[i + 1]);
    }
  GiveTexture(ops, m, mapWindow, m->tableCs, b, &m->textureRect);
  m->prismRows.reserve(rows.size());
  for (PrismRow &r : rows) {
    bool shown = false;
    if (r.shown) {
      PrismTextureCoords(m, &r.shape);
      const Cv3dPrism p = MakePrism(r);
      shown = ops->addPrism(m->scene, &p) != 0;
    }
    m->prismRows[r.row] = {r.digest, r.height, shown};
  }
  // Prisms far taller than the map is wide are flattened to a tenth of its smaller side.
  ops->setZScale(m->scene, m->zScale);
  double bounds[6];
  if (ops->bounds(m->scene, bounds)) {
    const double dx = bounds[1] - bounds[0], dy = bounds[3] - bounds[2], dz = bounds[5] - bounds[4];
    if (dz > 0 && dz / std::max(dx, dy) > 1.0) {
      m->zScale *= 0.1 * std::min(dx, dy) / dz;
      ops->setZScale(m->scene, m->zScale);
    }
  }
  return true;
}

// ---- Drawing ------------------------------------------------------------------------------

// The scene drawn at width x height into ARGB pixels.
bool RenderPixels(const Cv3dOps *ops, Map3DRecord *m, int width, int height, std::vector<std::uint32_t> *argb) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (!ops->render(m->scene, width, height, rgba.data())) return false;
  argb->resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < argb->size(); ++i)
    (*argb)[i] = 0xFF000000u | (static_cast<std::uint32_t>(rgba[4 * i]) << 16) |
                 (static_cast<std::uint32_t>(rgba[4 * i + 1]) << 8) | rgba[4 * i + 2];
  return true;
}

// Draws the scene over dest of target (right and bottom exclusive): rendered at the
// destination's size, its longer side at most 2000 pixels, and stretched.
bool DrawSceneInto(Map3DRecord *m, FwObject target, const IntRect &dest) {
  const Cv3dOps *ops = SceneOps();
  if (!ops || !m->scene) return false;
  const int w = dest.x2 - dest.x1, h = dest.y2 - dest.y1;
  if (w <= 0 || h <= 0) return false;
  int rw = w, rh = h;
  if (w > kMaxRenderSide || h > kMaxRenderSide) {
    const double r = static_cast<double>(w) / h;
    if (r > 1) {
      rw = kMaxRenderSide;
      rh = std::max(1, static_cast<int>(kMaxRenderSide / r));
    } else {
      rw = std::max(1, static_cast<int>(kMaxRenderSide * r));
      rh = kMaxRenderSide;
    }
  }
  std::vector<std::uint32_t> argb;
  if (!RenderPixels(ops, m, rw, rh, &argb)) return false;
  DrawImagePixels(target, argb.data(), rw, rh, &dest, rw != w || rh != h);
  return true;
}

void RedrawMap3D(FwObject window) {
  Map3DRecord *m = RecordOf(window);
  if (!m || !m->scene) return;
  if (!HasOffscreenBitmap(window)) CreateOffscreenBitmap(window, nullptr);
  FwObject target = GetOffscreenTarget(window);
  if (!target || !BeginOffscreenDraw(window, 0)) return;
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  SetClipRect(target, nullptr);
  const Cv3dOps *ops = SceneOps();
  if (ops) ops->setSize(m->scene, std::max(1, c[2] - c[0]), std::max(1, c[3] - c[1]));
  if (!DrawSceneInto(m, target, IntRect{c[0], c[1], c[2], c[3]})) PostError(4, kMsgNotDrawn, nullptr, nullptr);
  EndOffscreenDraw(window, 1);
  RedrawWindowByEvent(window);
}

int DrawMap3DForOutput(FwObject window, FwObject target, const IntRect *exportRect, const IntRect *, void *) {
  Map3DRecord *m = RecordOf(window);
  if (!m || !exportRect) return 0;
  const IntRect whole{exportRect->x1, exportRect->y1, exportRect->x2 + 1, exportRect->y2 + 1};
  // The window's border, the printer's setting on a printed page and the export's in an
  // image, frames its own picture (not its picture in a layout's frame); the scene fills
  // what lies inside it, and the outline is drawn last, over whatever edge of the scene's
  // picture a device stretches onto it (a page's picture is scaled to its place).
  const bool border = WantsOutputBorder(window);
  IntRect outer{};
  GetClipRect(target, &outer);
  const IntRect dest = border ? IntRect{whole.x1 + 1, whole.y1 + 1, whole.x2 - 1, whole.y2 - 1} : whole;
  int ok = 1;
  if (dest.x2 > dest.x1 && dest.y2 > dest.y1 && !DrawSceneInto(m, target, dest)) {
    PostError(4, kMsgNotDrawn, nullptr, nullptr);
    ok = 0;
  }
  if (border && ok) DrawBorderOutline(target, whole, outer);
  return ok;
}

// ---- Prism updates ------------------------------------------------------------------------

// Brings the prisms in step with the table: new rows get prisms, deleted rows lose theirs,
// changed heights and shapes are redrawn; the texture of the others stays in place.
void UpdatePrisms(FwObject window, Map3DRecord *m) {
  const Cv3dOps *ops = SceneOps();
  if (!ops || !m->scene || !m->table) return;
  if (!AcquireTable(m->table)) {
    ClearErrors();
    return;
  }
  std::vector<PrismRow> rows;
  bool anyRegion = false;
  const bool read = ReadPrismRows(m, &rows, &anyRegion);
  ClearErrors();
  ReleaseTable(m->table);
  if (!read) return;
  std::unordered_set<std::int32_t> seen;
  seen.reserve(rows.size());
  for (PrismRow &r : rows) {
    seen.insert(r.row);
    auto made = m->prismRows.find(r.row);
    if (r.known) {
      // The same object: only a new height moves the prism's top.
      if (r.shown && made->second.height != r.height && ops->setPrismHeight(m->scene, r.row, r.height))
        made->second.height = r.height;
      continue;
    }
    const bool had = made != m->prismRows.end() && made->second.shown;
    bool shown = false;
    if (r.shown) {
      PrismTextureCoords(m, &r.shape);
      const Cv3dPrism p = MakePrism(r);
      shown = (had ? ops->replacePrism(m->scene, &p) : ops->addPrism(m->scene, &p)) != 0;
    }
    if (had && !shown) ops->removePrism(m->scene, r.row);
    m->prismRows[r.row] = {r.digest, r.height, shown};
  }
  for (auto it = m->prismRows.begin(); it != m->prismRows.end();) {
    if (!seen.count(it->first)) {
      if (it->second.shown) ops->removePrism(m->scene, it->first);
      it = m->prismRows.erase(it);
    } else {
      ++it;
    }
  }
  ops->setZScale(m->scene, m->zScale);
  RedrawMap3D(window);
}

template <typename Fn>
void ForEachMap3D(Fn fn) {
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->type != kWin3DMap || !r->typeRecord || r->closing) continue;
    auto *m = static_cast<Map3DRecord *>(r->typeRecord);
    if (g_live.count(m)) fn(r->window, m);
  }
}

void Map3DStorageRowsChanged(TableStorage *storage) {
  if (!storage || TableCloseNesting() > 0) return;
  ForEachMap3D([&](FwObject window, Map3DRecord *m) {
    if (m->kind == kMap3DPrism && m->table && TableContainsSourceRecord(m->table, storage)) UpdatePrisms(window, m);
  });
}

void ForgetTableInMap3D(TableRecord *table) {
  if (!table) return;
  std::vector<FwObject> closing;
  ForEachMap3D([&](FwObject window, Map3DRecord *m) {
    bool shows = m->table == table;
    for (const GridSurface &g : m->grids) shows = shows || g.table == table;
    if (shows) closing.push_back(window);
  });
  for (FwObject w : closing) CloseAppWindow(w);
}

void Map3DWindowClosing(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || r->type != kWin3DMap || !r->typeRecord) return;
  auto *m = static_cast<Map3DRecord *>(r->typeRecord);
  if (!g_live.count(m)) return;
  r->typeRecord = nullptr;
  FreeRecord(m);
}

int Map3DTitleWord(FwObject window, char *expression, int size) {
  Map3DRecord *m = RecordOf(window);
  if (!m) return 1;
  if (m->kind == kMap3DGrid) return 1;
  if (expression && size > 0) {
    expression[0] = 0;
    if (m->height) WriteExpressionText(static_cast<const ExpressionCode *>(m->height), nullptr, nullptr, expression, size);
  }
  return 0;
}

// ---- Events ---------------------------------------------------------------------------------

void SaveView(Map3DRecord *m) {
  if (const Cv3dOps *ops = SceneOps(); ops && m->scene) ops->getCamera(m->scene, &m->previous);
}

// Moves camera and focal point by a drag of (dx, dy) window pixels measured at the focal
// plane: right and down move the scene with the pointer.
void PanCamera(FwObject window, Cv3dCamera *c, double dx, double dy) {
  int cr[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, cr);
  const double height = std::max(1, cr[3] - cr[1]);
  double view[3] = {c->focal[0] - c->position[0], c->focal[1] - c->position[1], c->focal[2] - c->position[2]};
  const double distance = std::sqrt(view[0] * view[0] + view[1] * view[1] + view[2] * view[2]);
  const double perPixel = c->parallel ? 2 * c->parallelScale / height
                                      : 2 * distance * std::tan(c->viewAngle * M_PI / 360.0) / height;
  double right[3] = {view[1] * c->viewUp[2] - view[2] * c->viewUp[1], view[2] * c->viewUp[0] - view[0] * c->viewUp[2],
                     view[0] * c->viewUp[1] - view[1] * c->viewUp[0]};
  const double rl = std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
  if (rl > 0)
    for (double &r : right) r /= rl;
  for (int k = 0; k < 3; ++k) {
    const double shift = -dx * perPixel * right[k] + dy * perPixel * c->viewUp[k];
    c->position[k] += shift;
    c->focal[k] += shift;
  }
}

void DragStep(FwObject window, Map3DRecord *m, int tool, int x, int y) {
  const Cv3dOps *ops = SceneOps();
  if (!ops || !m->scene) return;
  const int dx = x - m->dragX, dy = y - m->dragY;
  if (tool == kToolRotate) {
    // A quarter of a degree a pixel: right turns the scene to the left, down raises the eye.
    ops->turnCamera(m->scene, CV3D_AZIMUTH, -dx * 0.25);
    ops->turnCamera(m->scene, CV3D_ELEVATION, dy * 0.25);
  } else {
    Cv3dCamera c{};
    ops->getCamera(m->scene, &c);
    PanCamera(window, &c, dx, dy);
    ops->setCamera(m->scene, &c);
  }
  ops->resetClipping(m->scene);
  m->dragX = x;
  m->dragY = y;
  RedrawMap3D(window);
}

void PickAt(FwObject window, int x, int y) {
  double world[3];
  std::int32_t row = 0;
  Map3DRecord *m = RecordOf(window);
  if (!m || !PickMap3D(window, x, y, world, &row) || row <= 0 || !m->table) return;
  // The row under the point becomes the selection.
  if (!AcquireTable(m->table)) {
    ClearErrors();
    return;
  }
  ClearSelection();
  SelectRow(m->table, row, 1);
  ReleaseTable(m->table);
  ClearErrors();
}

// Zooming in stops at a camera a tenth of the scene's larger side from its focal point.
bool ZoomInStopped(const Cv3dOps *ops, Map3DRecord *m) {
  double b[6];
  if (!ops->bounds(m->scene, b)) return false;
  const double limit = 0.1 * std::max(b[1] - b[0], b[3] - b[2]);
  Cv3dCamera c{};
  ops->getCamera(m->scene, &c);
  const double d[3] = {c.position[0] - c.focal[0], c.position[1] - c.focal[1], c.position[2] - c.focal[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= limit;
}

// A zoom by the factor: closer above 1. A parallel view shrinks its scale, a perspective
// one moves the camera towards the focal point.
void ZoomByFactor(const Cv3dOps *ops, Map3DRecord *m, double factor) {
  Cv3dCamera c{};
  ops->getCamera(m->scene, &c);
  if (c.parallel) {
    c.parallelScale /= factor;
    ops->setCamera(m->scene, &c);
  } else {
    ops->turnCamera(m->scene, CV3D_DOLLY, factor);
    ops->resetClipping(m->scene);
  }
}

// The zoom tools: a click brings the point to the middle of the view and zooms by 4/3 (or
// out by 3/4); a rectangle dragged is brought to the middle and zoomed so that it fills the
// view, by 1.02 to the power of 100 times the part of the view it leaves.
void ZoomTool(FwObject window, Map3DRecord *m, bool in, int x1, int y1, int x2, int y2) {
  const Cv3dOps *ops = SceneOps();
  if (!ops || !m->scene) return;
  if (in && ZoomInStopped(ops, m)) return;
  int cr[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, cr);
  const int width = std::max(1, cr[2] - cr[0]), height = std::max(1, cr[3] - cr[1]);
  const int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
  // As a map's zoom tools tell them: a press and release a tenth of an inch apart (either
  // way) span a rectangle.
  const double ppiX = ScreenResolutionX() > 0 ? ScreenResolutionX() : 96;
  const double ppiY = ScreenResolutionY() > 0 ? ScreenResolutionY() : 96;
  const bool rectangle = w / ppiX >= 0.1 || h / ppiY >= 0.1;
  const int tx = rectangle ? x1 + (x2 - x1) / 2 : x2, ty = rectangle ? y1 + (y2 - y1) / 2 : y2;
  Cv3dCamera c{};
  ops->getCamera(m->scene, &c);
  PanCamera(window, &c, width / 2 - tx, height / 2 - ty);
  ops->setCamera(m->scene, &c);
  double factor = in ? 1.333 : 0.75;
  if (rectangle) {
    const double ratio = std::max(static_cast<double>(w) / width, static_cast<double>(h) / height);
    const double exponent = 100 * (1 - ratio);
    factor = std::pow(1.02, in ? exponent : -exponent);
  }
  ZoomByFactor(ops, m, factor);
  ops->resetClipping(m->scene);
  RedrawMap3D(window);
}

void ToggleWireframe(FwObject window, Map3DRecord *m) {
  m->wireframe = !m->wireframe;
  if (const Cv3dOps *ops = SceneOps(); ops && m->scene) ops->setWireframe(m->scene, m->wireframe);
  CheckFwMenuCommand(kCmdWireframe, m->wireframe);
  RedrawMap3D(window);
}

void SwapPreviousView(FwObject window, Map3DRecord *m) {
  const Cv3dOps *ops = SceneOps();
  if (!ops || !m->scene) return;
  Cv3dCamera now{};
  ops->getCamera(m->scene, &now);
  ops->setCamera(m->scene, &m->previous);
  m->previous = now;
  RedrawMap3D(window);
}

int HandleMap3DCommand(FwObject window, Map3DRecord *m, int command) {
  const Cv3dOps *ops = SceneOps();
  switch (command) {
    case kCmdCopy:
      return CopyWindowToWorkspaceClipboard(window) ? 1 : 0;
    case kCmdResetCamera:
      if (ops && m->scene) {
        ops->resetCamera(m->scene);
        RedrawMap3D(window);
      }
      return 1;
    case kCmdRefresh: {
      Map3DChange change;
      change.refresh = true;
      return ChangeMap3DWindow(window, &change);
    }
    case kCmdWireframe:
      ToggleWireframe(window, m);
      return 1;
    case kCmdClone:
      return RunStatementText("Run Command WindowInfo(FrontWindow(), 15)", 0);
    case kCmdPreviousView:
      SwapPreviousView(window, m);
      return 1;
    case kCmdProperties:
      return RunMap3DPropertiesDialog(window);
    case kCmdViewDialog:
      return RunMap3DViewDialog(window);
    default:
      return -1;
  }
}

// The commands a 3D window in front offers: its tools (rotate 1701, pan 1702, zoom 1705 and
// 1706, pick 1707) and no other tool, its own commands 2101-2107 (2104 checked while
// wireframe), printing and Copy; the map, layout, graph, table and object commands are off.
void UpdateMap3DMenus(FwObject window, Map3DRecord *m) {
  if (window != GetFrontWindow()) return;
  const int tool = GetCurrentMapTool();
  bool toolKept = false;
  for (unsigned c = 1701; c <= 1737; ++c) {
    const bool on = c == 1701 || c == 1702 || c == 1705 || c == 1706 || c == 1707;
    EnableFwMenuCommand(c, on ? 1 : 0);
  }
  for (int t : {kToolRotate, kToolPan, kToolZoomIn, kToolZoomOut, kToolPick}) toolKept = toolKept || tool == t;
  if (!toolKept) SetCurrentMapTool(kToolRotate);
  for (unsigned c : {111u, 112u, 609u, 203u, 2101u, 2102u, 2103u, 2104u, 2105u, 2106u, 2107u}) EnableFwMenuCommand(c, 1);
  for (unsigned c : {201u, 202u, 204u, 205u, 206u, 207u, 209u, 303u, 307u, 308u}) EnableFwMenuCommand(c, 0);
  for (unsigned g : {1900u, 700u, 800u, 1000u, 900u, 1100u, 1600u}) EnableFwMenuGroup(g, 0);
  EnableFwMenuGroup(2100, 1);
  CheckFwMenuCommand(kCmdWireframe, m->wireframe);
}

int HandleMap3DEvent(FwObject window, WindowEvent *event, void **typeRecord) {
  auto *m = typeRecord ? static_cast<Map3DRecord *>(*typeRecord) : nullptr;
  if (m && !g_live.count(m)) m = nullptr;
  if (!m || !event || !m->scene) return DocWindowDefaultEvent(window, event, nullptr);
  std::uint32_t code = event->code;
  if (code == kEvProgram) code = static_cast<std::uint32_t>(event->param1);
  const int x = static_cast<std::int16_t>(event->position & 0xFFFFu);
  const int y = static_cast<std::int16_t>((event->position >> 16) & 0xFFFFu);
  const int tool = GetCurrentMapTool();
  switch (code) {
    case kEvPaint:
      RedrawMap3D(window);
      return 1;
    case kEvResize:
      ResizeOffscreenBitmap(window);
      RedrawMap3D(window);
      return 1;
    case kEvActivate: {
      const int done = DocWindowDefaultEvent(window, event, nullptr);
      if (event->param1 != 0 && IsWindowInList(window)) UpdateMap3DMenus(window, m);
      return done;
    }
    case kEvMouseDown:
    case kEvDoubleClick:
      if ((event->button & 0xFFFF) == 1) {
        if (GetWindowRegistryHooks().showShortcutMenu) GetWindowRegistryHooks().showShortcutMenu(window);
        return 1;
      }
      if ((event->button & 0xFFFF) != 0) return 1;
      if (code == kEvMouseDown && (tool == kToolRotate || tool == kToolPan || tool == kToolZoomIn || tool == kToolZoomOut))
        SaveView(m);
      if (tool == kToolRotate || tool == kToolPan) {
        m->dragging = true;
        m->dragX = x;
        m->dragY = y;
      } else if (code == kEvMouseDown && (tool == kToolZoomIn || tool == kToolZoomOut)) {
        // The zoom happens at the release: a click there, or the rectangle dragged to it.
        m->zooming = true;
        m->zoomX = x;
        m->zoomY = y;
      } else if (code == kEvMouseDown && tool == kToolPick) {
        PickAt(window, x, y);
      }
      return 1;
    case kEvMouseMove:
      if (m->dragging && (tool == kToolRotate || tool == kToolPan)) DragStep(window, m, tool, x, y);
      if (m->zooming && (tool == kToolZoomIn || tool == kToolZoomOut)) {
        m->zoomOutline.Erase(window);
        ToolOutline::Ring ring;
        const IntPoint a{m->zoomX, m->zoomY};
        const IntPoint p{x, y};
        ring.points = {a, IntPoint{p.x, a.y}, p, IntPoint{a.x, p.y}};
        ring.closed = true;
        m->zoomOutline.Clear();
        m->zoomOutline.rings.push_back(std::move(ring));
        m->zoomOutline.Show(window, IntPoint{0, 0});
      }
      return 1;
    case kEvMouseUp:
      if (m->zooming) {
        m->zooming = false;
        m->zoomOutline.Erase(window);
        m->zoomOutline.Clear();
        if (tool == kToolZoomIn || tool == kToolZoomOut) ZoomTool(window, m, tool == kToolZoomIn, m->zoomX, m->zoomY, x, y);
        return 1;
      }
      if (m->dragging) {
        if (x != m->dragX || y != m->dragY) DragStep(window, m, tool, x, y);
        m->dragging = false;
        RedrawMap3D(window);
      }
      return 1;
    case kEvKey: {
      const int key = static_cast<std::int16_t>(event->param1 & 0xFFFF);
      if (key == 'W' || key == 'w') {
        ToggleWireframe(window, m);
      } else {
        // The stereo key with its word after the key set: red-blue stereo on or off.
        if (key == kKeyStereo && event->param2 != 0) {
          if (const Cv3dOps *ops = SceneOps()) ops->toggleStereo(m->scene);
        }
        RedrawMap3D(window);
      }
      return 1;
    }
    case kEvNotification: {
      const auto *n = reinterpret_cast<const WindowNotification *>(event->param2);
      if (n && (n->notice == kNoticeFoundPoint || n->notice == kNoticeScreenResolution)) RedrawMap3D(window);
      if (n && (n->notice == kNoticeTableRemoved || n->notice == kNoticeStorageClosed)) {
        CloseAppWindow(window);
        return 1;
      }
      if (n && (n->notice == kNoticeRowsChanged || n->notice == kNoticeObjectChanged) && m->kind == kMap3DPrism)
        UpdatePrisms(window, m);
      if (n && n->notice == kNoticeRefreshMenus) UpdateMap3DMenus(window, m);
      if (!IsWindowInList(window)) return 1;
      return DocWindowDefaultEvent(window, event, nullptr);
    }
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

int WriteMap3DWorkspace(FwObject window, void *, std::string *out, int, char *, int flags) {
  std::string text;
  if (!Map3DWindowStatementsText(window, (flags & kWindowWriteNoPosition) != 0, &text)) return 0;
  *out += text;
  return 1;
}

// ---- Creation -------------------------------------------------------------------------------

// The source map: the window given, else one made by the map statements (closed again by
// the caller, ownsSource set).
FwObject SourceMap(Map3DRequest *r, bool *ownsSource) {
  *ownsSource = false;
  if (r->source) {
    MapWindowRecord *map = GetMapRecord(r->source);
    if (!map) {
      PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
      return 0;
    }
    if (r->mapStatements.empty() && !MapWindowStatementsText(r->source, map, kWindowCloneFlags, &r->mapStatements))
      return 0;
    return r->source;
  }
  if (r->mapStatements.empty()) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  const FwObject before = GetLastCreatedWindow();
  if (!RunStatementQuiet(r->mapStatements.c_str(), 0)) return 0;
  const FwObject made = GetLastCreatedWindow();
  if (!made || made == before || !GetMapRecord(made)) {
    PostError(4, kMsgStatementsMadeNoMap, nullptr, nullptr);
    return 0;
  }
  *ownsSource = true;
  return made;
}

void TakeRequest(Map3DRecord *m, const Map3DRequest &r) {
  m->mapStatements = r.mapStatements;
  m->zScale = r.zScale;
  m->resolution[0] = r.resolution[0];
  m->resolution[1] = r.resolution[1];
  m->drapeImage = r.drapeImage;
  m->units = r.units;
  m->lightColour = r.lightColour;
  m->background = r.background;
  m->hasLightPosition = r.hasLightPosition;
  std::memcpy(m->lightPosition, r.lightPosition, sizeof m->lightPosition);
}

FwObject NewMap3DWindow(Map3DRecord *m) {
  int rect[4] = {0, 0, 0, 0};
  NextCascadePosition(&rect[0], &rect[1]);
  rect[2] = rect[0] + 640;
  rect[3] = rect[1] + 480;
  AppWindowCreate args;
  std::memcpy(args.rect, rect, sizeof rect);
  args.title = "";
  args.type = kWin3DMap;
  args.typeRecord = m;
  return CreateAppWindow(&args);
}

std::string LayerTitle(const Map3DRecord *m, MapWindowRecord *map, int layer) {
  char name[64] = "";
  if (map && layer >= 0) GetLayerName(GetMapLayer(map, layer), name, sizeof name);
  if (!name[0] && m->table) strcpyn(name, m->table->name, sizeof name);
  return name;
}

// The shared end of both creations: the window, its scene, the first picture.
int FinishCreation(const Cv3dOps *ops, Map3DRecord *m, FwObject source, bool ownsSource, const Map3DRequest &r,
                   const std::string &title, FwObject *made) {
  FwObject window = NewMap3DWindow(m);
  if (!window) {
    FreeRecord(m);
    if (ownsSource) CloseAppWindow(source);
    PostError(4, kMsgNotMade, nullptr, nullptr);
    return 0;
  }
  bool ok = MakeScene(ops, m, window);
  if (ok) ok = m->kind == kMap3DGrid ? BuildGridSurfaces(ops, m, source) : BuildPrisms(ops, m, source);
  if (ownsSource) CloseAppWindow(source);
  if (!ok) {
    CloseAppWindow(window);
    PostError(4, kMsgNotMade, nullptr, nullptr);
    return 0;
  }
  ApplyCameraRequest(ops, m, r.camera);
  SaveView(m);
  if (m->kind == kMap3DPrism) AddWindowTable(true, window, m->table);
  else
    for (std::size_t i = 0; i < m->grids.size(); ++i) AddWindowTable(i == 0, window, m->grids[i].table);
  MakeWindowTitle(window, kWin3DMap, title.c_str());
  EnableOffscreenDrawing(window);
  CreateOffscreenBitmap(window, nullptr);
  ShowAppWindow(window, 1);
  ActivateAppWindow(window);
  UpdateMap3DMenus(window, m);
  RedrawMap3D(window);
  if (made) *made = window;
  return 1;
}

}  // namespace

int CreateMap3DWindow(Map3DRequest *r, FwObject *made) {
  ffree2(&r->height);
  const Cv3dOps *ops = SceneOps();
  if (!ops) {
    PostError(4, kMsgModuleMissing, SceneModuleName(), nullptr);
    return 0;
  }
  bool ownsSource = false;
  FwObject source = SourceMap(r, &ownsSource);
  if (!source) return 0;
  auto *m = new (std::nothrow) Map3DRecord;
  if (!m) {
    if (ownsSource) CloseAppWindow(source);
    return 0;
  }
  g_live.insert(m);
  m->kind = kMap3DGrid;
  TakeRequest(m, *r);
  TakeClipRegion(m, source);
  MapWindowRecord *map = GetMapRecord(source);
  std::string title;
  for (int i = 0; map && i < GetMapLayerCount(map); ++i) {
    LayerRecord *layer = GetMapLayer(map, i);
    if (!layer || !layer->table || !IsGridTable(layer->table) || !TableOpenGrid(layer->table)) continue;
    GridSurface g;
    g.table = layer->table;
    m->grids.push_back(g);
    if (!title.empty()) title += ",";
    title += LayerTitle(m, map, i);
  }
  if (m->grids.empty()) {
    FreeRecord(m);
    if (ownsSource) CloseAppWindow(source);
    PostError(4, kMsgNoGridLayer, nullptr, nullptr);
    PostError(4, kMsgNotMade, nullptr, nullptr);
    return 0;
  }
  return FinishCreation(ops, m, source, ownsSource, *r, title, made);
}

int CreatePrismMapWindow(Map3DRequest *r, FwObject *made) {
  MemHandle code = r->height;
  r->height = nullptr;
  const Cv3dOps *ops = SceneOps();
  if (!ops) {
    ffree2(&code);
    PostError(4, kMsgModuleMissing, SceneModuleName(), nullptr);
    return 0;
  }
  bool ownsSource = false;
  FwObject source = SourceMap(r, &ownsSource);
  if (!source) {
    ffree2(&code);
    return 0;
  }
  MapWindowRecord *map = GetMapRecord(source);
  LayerRecord *layer = r->layer >= 0 ? GetMapLayer(map, r->layer) : nullptr;
  auto fail = [&](unsigned message) {
    ffree2(&code);
    if (ownsSource) CloseAppWindow(source);
    if (message) PostError(4, message, nullptr, nullptr);
    PostError(4, kMsgNotMade, nullptr, nullptr);
    return 0;
  };
  if (!layer || !layer->table) return fail(kMsgNoSuchLayer);
  TableRecord *table = layer->table;
  void *tables[1] = {table};
  if (!ResolveExpressionNames(1, tables, &code)) return fail(0);
  auto *m = new (std::nothrow) Map3DRecord;
  if (!m) return fail(0);
  g_live.insert(m);
  m->kind = kMap3DPrism;
  TakeRequest(m, *r);
  TakeClipRegion(m, source);
  m->resolution[0] = m->resolution[1] = kMap3DEveryCell;
  m->table = table;
  m->layer = r->layer;
  m->height = code;
  code = nullptr;
  GetTableCoordSys(table, &m->tableCs);
  if (!AcquireTable(table)) {
    FreeRecord(m);
    return fail(0);
  }
  const std::string title = LayerTitle(m, map, r->layer);
  const int done = FinishCreation(ops, m, source, ownsSource, *r, title, made);
  ReleaseTable(table);
  return done;
}

int RunMap3DCommand(FwObject window, int command) {
  Map3DRecord *m = RecordOf(window);
  if (!m || !m->scene) return -1;
  return HandleMap3DCommand(window, m, command);
}

int IsMap3DWindow(FwObject window) {
  Map3DRecord *m = RecordOf(window);
  return m && m->scene ? 1 : 0;
}

TableRecord *Map3DPrismTable(FwObject window) {
  Map3DRecord *m = RecordOf(window);
  return m && m->kind == kMap3DPrism ? m->table : nullptr;
}

int ChangeMap3DWindow(FwObject window, Map3DChange *c) {
  Map3DRecord *m = RecordOf(window);
  const Cv3dOps *ops = SceneOps();
  if (!m || !m->scene || !ops) {
    ffree2(&c->label);
    char number[32];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(window));
    PostError(4, kMsgNotMap3D, number, nullptr);
    return 0;
  }
  // The label expression is bound before anything changes.
  if (c->label) {
    TableRecord *t = m->kind == kMap3DPrism ? m->table : (m->grids.empty() ? nullptr : m->grids[0].table);
    void *tables[1] = {t};
    if (!t || !ResolveExpressionNames(1, tables, &c->label)) {
      ffree2(&c->label);
      return 0;
    }
  }
  // A camera on its focal point looks nowhere (and no turn could bring it back): refused
  // before anything changes, the turns before it given back.
  Cv3dCamera before{};
  ops->getCamera(m->scene, &before);
  for (const auto &turn : c->turns) ops->turnCamera(m->scene, turn.first, turn.second);
  if (c->hasPosition || c->hasFocal || c->hasOrientation) {
    Cv3dCamera cam{};
    ops->getCamera(m->scene, &cam);
    if (c->hasPosition) std::memcpy(cam.position, c->position, sizeof cam.position);
    if (c->hasFocal) std::memcpy(cam.focal, c->focal, sizeof cam.focal);
    const double dx = cam.position[0] - cam.focal[0], dy = cam.position[1] - cam.focal[1],
                 dz = cam.position[2] - cam.focal[2];
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(distance > 0) || !std::isfinite(distance)) {
      ops->setCamera(m->scene, &before);
      ffree2(&c->label);
      PostError(4, kMsgValueOutOfRange, c->hasFocal ? "FocalPoint" : "Position", nullptr);
      return 0;
    }
    // So is a view-up of no length or along the line of sight: no up could be told from it.
    if (c->hasOrientation) {
      const double *up = c->orientation;
      const double cross[3] = {dy * up[2] - dz * up[1], dz * up[0] - dx * up[2], dx * up[1] - dy * up[0]};
      const double upLength = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
      const double sine = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]) /
                          (upLength * distance);
      if (!(upLength > 0) || !std::isfinite(upLength) || !(sine > 1e-9)) {
        ops->setCamera(m->scene, &before);
        ffree2(&c->label);
        PostError(4, kMsgValueOutOfRange, "Orientation", nullptr);
        return 0;
      }
    }
    if (c->hasOrientation) {
      std::memcpy(cam.viewUp, c->orientation, sizeof cam.viewUp);
      cam.clipping[0] = c->orientation[6];
      cam.clipping[1] = c->orientation[7];
    }
    ops->setCamera(m->scene, &cam);
    if (c->hasOrientation) KeepGivenViewUp(ops, m, c->orientation);
  }
  if (c->hasLightPosition || c->hasLightColour) {
    if (c->hasLightPosition) {
      m->hasLightPosition = true;
      std::memcpy(m->lightPosition, c->lightPosition, sizeof m->lightPosition);
    }
    if (c->hasLightColour) m->lightColour = c->lightColour;
    double light[3];
    Split(m->lightColour, light);
    ops->setLights(m->scene, c->hasLightPosition ? m->lightPosition : nullptr, light[0], light[1], light[2],
                   m->kind == kMap3DPrism);
  }
  if (c->hasBackground) {
    m->background = c->background;
    double bg[3];
    Split(m->background, bg);
    ops->setBackground(m->scene, bg[0], bg[1], bg[2]);
  }
  if (c->hasScale) {
    m->zScale = c->zScale;
    ops->setZScale(m->scene, m->zScale);
  }
  bool ok = true;
  if (c->hasResolution && m->kind == kMap3DGrid &&
      (c->resolution[0] != m->resolution[0] || c->resolution[1] != m->resolution[1])) {
    m->resolution[0] = c->resolution[0];
    m->resolution[1] = c->resolution[1];
    for (std::size_t i = 0; ok && i < m->grids.size(); ++i) {
      std::vector<double> xyz;
      std::vector<float> uv;
      Cv3dSurface s{};
      ok = BuildGridPoints(m, &m->grids[i], &xyz, &uv, &s) && ops->replaceSurface(m->scene, static_cast<int>(i), &s);
    }
  }
  if (c->label && m->kind == kMap3DPrism) {
    ffree2(&m->height);
    m->height = c->label;
    c->label = nullptr;
    UpdatePrisms(window, m);
  }
  ffree2(&c->label);
  if (c->refresh) {
    // The textures drawn again from the map the window keeps the statements of (a drape
    // image gives way to the map, as the map may have changed).
    Map3DRequest r;
    r.mapStatements = m->mapStatements;
    bool owns = false;
    // The map made for the textures comes in front while it lives; the window that was in
    // front before is put back there once it has gone.
    const FwObject front = GetFrontWindow();
    FwObject source = SourceMap(&r, &owns);
    if (source) {
      const std::string drape = m->drapeImage;
      m->drapeImage.clear();
      if (m->kind == kMap3DPrism) {
        GiveTexture(ops, m, source, m->tableCs, m->prismBounds, &m->textureRect);
        ops->retexture(m->scene, -1);
        // The texture shows another rectangle, and prisms made without one kept their
        // colours: every prism is made again, as for a new window.
        for (const auto &made : m->prismRows)
          if (made.second.shown) ops->removePrism(m->scene, made.first);
        m->prismRows.clear();
        UpdatePrisms(window, m);
      } else {
        for (std::size_t i = 0; ok && i < m->grids.size(); ++i) {
          GridSurface &g = m->grids[i];
          CoordSys cs{};
          GetTableCoordSys(g.table, &cs);
          GiveTexture(ops, m, source, cs, g.bounds, &g.texture);
          std::vector<double> xyz;
          std::vector<float> uv;
          Cv3dSurface s{};
          ok = BuildGridPoints(m, &g, &xyz, &uv, &s) && ops->replaceSurface(m->scene, static_cast<int>(i), &s) &&
               ops->retexture(m->scene, static_cast<int>(i));
        }
      }
      m->drapeImage = drape;
      if (owns) CloseAppWindow(source);
    }
    if (front && front != GetFrontWindow() && IsWindowInList(front)) ActivateAppWindow(front);
    if (!source) {
      ok = false;
    }
  }
  ops->resetClipping(m->scene);
  RedrawMap3D(window);
  return ok ? 1 : 0;
}

int ZoomMap3DByWheel(FwObject window, int delta) {
  Map3DRecord *m = RecordOf(window);
  const Cv3dOps *ops = SceneOps();
  if (!m || !m->scene || !ops) return 0;
  if (delta >= 0 && ZoomInStopped(ops, m)) return 1;
  ZoomByFactor(ops, m, delta > 0 ? 1.1 : 0.91);
  RedrawMap3D(window);
  return 1;
}

int Move3DViewBy(FwObject window, int dx, int dy) {
  Map3DRecord *m = RecordOf(window);
  const Cv3dOps *ops = SceneOps();
  if (!m || !m->scene || !ops) return 0;
  // A quarter of the offset (whole pixels, toward zero), and half the move a drag of that
  // many pixels would make.
  const int px = static_cast<int>(dx * 0.25), py = static_cast<int>(dy * 0.25);
  if (!px && !py) return 1;
  Cv3dCamera c{};
  ops->getCamera(m->scene, &c);
  PanCamera(window, &c, px / 2.0, py / 2.0);
  ops->setCamera(m->scene, &c);
  ops->resetClipping(m->scene);
  RedrawMap3D(window);
  return 1;
}

int PickMap3D(FwObject window, int x, int y, double world[3], std::int32_t *row) {
  Map3DRecord *m = RecordOf(window);
  const Cv3dOps *ops = SceneOps();
  if (row) *row = 0;
  if (!m || !m->scene || !ops) return 0;
  int key = 0;
  double point[3] = {0, 0, 0};
  if (!ops->pick(m->scene, x, y, point, &key)) return 0;
  if (world) std::memcpy(world, point, sizeof point);
  if (row) *row = key;
  return 1;
}

int GetMap3DCamera(FwObject window, double position[3], double focal[3], double viewUp[3]) {
  Map3DRecord *m = RecordOf(window);
  const Cv3dOps *ops = SceneOps();
  if (!m || !m->scene || !ops) return 0;
  Cv3dCamera c{};
  ops->getCamera(m->scene, &c);
  if (position) std::memcpy(position, c.position, sizeof c.position);
  if (focal) std::memcpy(focal, c.focal, sizeof c.focal);
  if (viewUp) std::memcpy(viewUp, c.viewUp, sizeof c.viewUp);
  return 1;
}

int GetMap3DSettings(FwObject window, Map3DSettings *out) {
  Map3DRecord *m = RecordOf(window);
  if (!m || !m->scene || !out) return 0;
  out->kind = m->kind;
  std::memcpy(out->lightPosition, m->lightPosition, sizeof out->lightPosition);
  out->lightColour = m->lightColour;
  out->background = m->background;
  out->zScale = m->zScale;
  out->resolution[0] = m->resolution[0];
  out->resolution[1] = m->resolution[1];
  out->table = m->kind == kMap3DPrism ? m->table : (m->grids.empty() ? nullptr : m->grids[0].table);
  out->expression.clear();
  if (m->height) {
    char text[kExprTextArea] = "";
    WriteExpressionText(static_cast<const ExpressionCode *>(m->height), nullptr, nullptr, text, sizeof text);
    out->expression = text;
  }
  return 1;
}

namespace {

std::uint32_t PackRgb(const double rgb[3]) {
  std::uint32_t out = 0;
  for (int k = 0; k < 3; ++k) out = out << 8 | (static_cast<std::uint32_t>(static_cast<std::int64_t>(rgb[k] * 255.0)) & 0xFFu);
  return out;
}

}  // namespace

int GetMap3DState(FwObject window, Map3DState *out) {
  Map3DRecord *m = RecordOf(window);
  const Cv3dOps *ops = SceneOps();
  if (!m || !m->scene || !ops || !out) return 0;
  *out = Map3DState{};
  out->kind = m->kind;
  out->zScale = m->zScale;
  out->resolution[0] = m->resolution[0];
  out->resolution[1] = m->resolution[1];
  out->units = m->units;
  double rgb[3] = {0, 0, 0};
  ops->getBackground(m->scene, rgb);
  out->background = PackRgb(rgb);
  if (ops->getLight(m->scene, out->lightPosition, rgb)) out->lightColour = PackRgb(rgb);
  Cv3dCamera c{};
  ops->getCamera(m->scene, &c);
  std::memcpy(out->position, c.position, sizeof out->position);
  std::memcpy(out->focal, c.focal, sizeof out->focal);
  const bool given = m->viewUpGiven && std::memcmp(c.viewUp, m->madeViewUp, sizeof c.viewUp) == 0;
  std::memcpy(out->viewUp, given ? m->givenViewUp : c.viewUp, sizeof out->viewUp);
  std::memcpy(out->viewPlaneNormal, c.viewPlaneNormal, sizeof out->viewPlaneNormal);
  std::memcpy(out->clipping, c.clipping, sizeof out->clipping);
  if (m->height) {
    char text[kExprTextArea] = "";
    WriteExpressionText(static_cast<const ExpressionCode *>(m->height), nullptr, nullptr, text, sizeof text);
    out->expression = text;
  }
  out->stereo = ops->stereo(m->scene) != 0;
  return 1;
}

namespace {

void ToView(const Cv3dCamera &c, Map3DViewCamera *v) {
  std::memcpy(v->position, c.position, sizeof v->position);
  std::memcpy(v->focal, c.focal, sizeof v->focal);
  std::memcpy(v->viewUp, c.viewUp, sizeof v->viewUp);
}

void FromView(const Map3DViewCamera &v, Cv3dCamera *c) {
  std::memcpy(c->position, v.position, sizeof c->position);
  std::memcpy(c->focal, v.focal, sizeof c->focal);
  std::memcpy(c->viewUp, v.viewUp, sizeof c->viewUp);
  c->clipping[0] = c->clipping[1] = 0;
}

}  // namespace

int GetMap3DViewCamera(FwObject window, Map3DViewCamera *out) {
  Map3DRecord *m = RecordOf(window);
  const Cv3dOps *ops = SceneOps();
  if (!m || !m->scene || !ops || !out) return 0;
  Cv3dCamera c{};
  ops->getCamera(m->scene, &c);
  ToView(c, out);
  return 1;
}

int TurnMap3DViewCamera(FwObject window, Map3DViewCamera *camera, int turn, double value) {
  Map3DRecord *m = RecordOf(window);
  const Cv3dOps *ops = SceneOps();
  if (!m || !m->scene || !ops || !camera) return 0;
  // Turned by the scene's own camera, which is put back afterwards.
  Cv3dCamera saved{}, work{};
  ops->getCamera(m->scene, &saved);
  work = saved;
  FromView(*camera, &work);
  ops->setCamera(m->scene, &work);
  ops->turnCamera(m->scene, turn, value);
  ops->getCamera(m->scene, &work);
  ToView(work, camera);
  ops->setCamera(m->scene, &saved);
  return 1;
}

int PanMap3DViewCamera(FwObject window, Map3DViewCamera *camera, int dx, int dy) {
  Map3DRecord *m = RecordOf(window);
  const Cv3dOps *ops = SceneOps();
  if (!m || !m->scene || !ops || !camera) return 0;
  Cv3dCamera c{};
  ops->getCamera(m->scene, &c);
  FromView(*camera, &c);
  PanCamera(window, &c, dx, dy);
  ToView(c, camera);
  return 1;
}

int DrawMap3DViewPreview(FwObject window, const Map3DViewCamera &camera, FwObject target) {
  Map3DRecord *m = RecordOf(window);
  const Cv3dOps *ops = SceneOps();
  int width = 0, height = 0;
  if (target) GetDrawTargetSize(target, &width, &height);
  if (!m || !m->scene || !ops || width < 1 || height < 1) return 0;
  // Drawn through the scene's own camera, which is put back afterwards.
  Cv3dCamera saved{}, work{};
  ops->getCamera(m->scene, &saved);
  work = saved;
  FromView(camera, &work);
  ops->setCamera(m->scene, &work);
  ops->resetClipping(m->scene);
  const bool drawn = DrawSceneInto(m, target, IntRect{0, 0, width, height});
  ops->setCamera(m->scene, &saved);
  return drawn ? 1 : 0;
}

double GetMap3DZScale(FwObject window) {
  Map3DRecord *m = RecordOf(window);
  return m ? m->zScale : 0;
}

namespace {

// A number in its shortest form that reads back as the same double.
std::string Number(double v) {
  char text[64];
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

// The map statements on one line (line breaks as blanks).
std::string FlatStatements(const std::string &text) {
  std::string flat;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\n' || ch == '\r') {
      const char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (next != '\t' && next != '\n' && next != '\r' && next != '\f' && next != ' ' && next != '\0') flat += ' ';
      continue;
    }
    flat += ch;
  }
  return flat;
}

// The map statements as one text expression: pieces of about 80 bytes in double quotes
// (quotes doubled, line breaks as blanks) joined by +.
std::string QuotedPieces(const std::string &text) {
  const std::string flat = FlatStatements(text);
  std::string out;
  std::size_t start = 0;
  do {
    std::size_t end = std::min(flat.size(), start + 80);
    std::string piece = flat.substr(start, end - start);
    std::string quoted;
    for (char ch : piece) {
      if (ch == '"') quoted += '"';
      quoted += ch;
    }
    if (!out.empty()) out += " + ";
    out += "\"" + quoted + "\"";
    start = end;
  } while (start < flat.size());
  return out;
}

// A text's %s and %d filled in order with the values given, whatever their length.
std::string FillFormat(const char *format, std::initializer_list<std::string> values) {
  std::string out;
  auto value = values.begin();
  for (const char *p = format ? format : ""; *p; ++p) {
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && value != values.end()) {
      out += *value++;
      ++p;
      continue;
    }
    out += *p;
  }
  return out;
}

// The bytes of text one expression of the statement reading the window back holds with room
// to spare.
constexpr std::size_t kMapStringExpressionBytes = 1600;

// The source map's statements as the Create statement gives them: the quoted text itself,
// or, when it is longer than one expression holds (a map with a theme of many values), the
// name of a string variable that the lines put before the statement fill a part at a time.
std::string MapStringSource(FwObject window, const std::string &statements, std::string *before) {
  const std::string flat = FlatStatements(statements);
  if (flat.size() <= kMapStringExpressionBytes) return QuotedPieces(flat);
  const std::string name = "WorkspaceMapString" + std::to_string(static_cast<long long>(window));
  *before += "Dim " + name + " As String\n";
  for (std::size_t start = 0; start < flat.size(); start += kMapStringExpressionBytes) {
    const std::string part = QuotedPieces(flat.substr(start, kMapStringExpressionBytes));
    *before += name + " = " + (start == 0 ? part : name + " + " + part) + "\n";
  }
  return name;
}

}  // namespace

int Map3DWindowStatementsText(FwObject window, bool copy, std::string *out) {
  Map3DRecord *m = RecordOf(window);
  Map3DState st;
  if (!m || !out || !GetMap3DState(window, &st)) return 0;
  RequireWorkspaceVersion(m->kind == kMap3DGrid ? 600 : 650);
  std::string text;
  const std::string pieces = MapStringSource(window, m->mapStatements, &text);
  char line[2600];
  if (m->kind == kMap3DGrid)
    text += FillFormat(LoadResString(7400), {pieces});
  else
    text += FillFormat(LoadResString(7420), {pieces, std::to_string(m->layer + 1), st.expression});
  text += "\n";
  std::snprintf(line, sizeof line, LoadResString(7401), Number(st.position[0]).c_str(), Number(st.position[1]).c_str(),
                Number(st.position[2]).c_str(), Number(st.focal[0]).c_str(), Number(st.focal[1]).c_str(),
                Number(st.focal[2]).c_str(), Number(st.viewUp[0]).c_str(), Number(st.viewUp[1]).c_str(),
                Number(st.viewUp[2]).c_str(), Number(st.viewPlaneNormal[0]).c_str(),
                Number(st.viewPlaneNormal[1]).c_str(), Number(st.viewPlaneNormal[2]).c_str(),
                Number(st.clipping[0]).c_str(), Number(st.clipping[1]).c_str());
  text += line;
  text += "\n";
  // The light and the background as the scene has them: a 3D map's light never placed by a
  // statement is written where it shines from. A prism map's light rides with the camera
  // until one is placed, which then lights the prisms as well: its colour alone is written
  // for it, so that the window made again is lit as this one is.
  if (m->kind == kMap3DPrism && !m->hasLightPosition)
    std::snprintf(line, sizeof line, LoadResString(kTextLightColour), static_cast<long>(st.lightColour));
  else
    std::snprintf(line, sizeof line, LoadResString(7402), Number(st.lightPosition[0]).c_str(),
                  Number(st.lightPosition[1]).c_str(), Number(st.lightPosition[2]).c_str(),
                  static_cast<long>(st.lightColour));
  text += line;
  text += "\n";
  // A 3D map that samples every cell (made without a resolution, or given one of that mark)
  // leaves the clause out: the window made again samples every cell of its grids as well,
  // and the text carries no number that stands for none.
  if (m->kind == kMap3DGrid && (m->resolution[0] != kMap3DEveryCell || m->resolution[1] != kMap3DEveryCell)) {
    std::snprintf(line, sizeof line, LoadResString(7403), static_cast<long>(m->resolution[0]),
                  static_cast<long>(m->resolution[1]));
    text += line;
    text += "\n";
  }
  std::snprintf(line, sizeof line, LoadResString(7404), Number(m->zScale).c_str());
  text += line;
  text += "\n";
  std::snprintf(line, sizeof line, LoadResString(7405), static_cast<long>(st.background));
  text += line;
  char unit[32] = "";
  if (m->units >= 0 && UnitKeyword(m->units, unit, sizeof unit)) {
    text += "\n";
    std::snprintf(line, sizeof line, LoadResString(7406), unit);
    text += line;
  }
  if (!m->drapeImage.empty()) {
    text += "\n  DrapeImage " + QuotedPieces(m->drapeImage);
  }
  text += "\n";
  // Where the window stands and how large it is, unless the text makes a copy (which lands
  // where new windows land).
  if (!copy) {
    double x = 0, y = 0, width = 0, height = 0;
    GetWindowNormalPlacementInches(window, &x, &y, &width, &height);
    std::snprintf(line, sizeof line, LoadResString(7410), Number(x).c_str(), Number(y).c_str(), Number(width).c_str(),
                  Number(height).c_str());
    text += line;
    text += "\n";
  }
  *out = text;
  return 1;
}

void InstallMap3DWindow() {
  SetWindowTypeHandler(kWin3DMap, HandleMap3DEvent);
  SetWindowOutputDrawer(kWin3DMap, DrawMap3DForOutput);
  SetWindowWorkspaceWriter(kWin3DMap, WriteMap3DWorkspace);
  InstallMap3DInfoFunction();
  WindowEvents().windowClosing.Add(Map3DWindowClosing);
  WindowRegistryHooks hooks = GetWindowRegistryHooks();
  hooks.threeDTitle = Map3DTitleWord;
  SetWindowRegistryHooks(hooks);
  TableEvents().forgetTableInWindows.Add(ForgetTableInMap3D);
  TableEvents().storageRowsChanged.Add(Map3DStorageRowsChanged);
}

}  // namespace cv
