// Voronoi cells on GEOS: one diagram call over a multipoint of the sites with the box as
// the diagram's extent, then each cell is matched to its site (an index of the sites by
// x, then a point-in-ring test) and cut.
#include "platform/geometry/voronoi_cells.h"

#include <algorithm>
#include <numeric>

#include "platform/geometry/geos_bridge.h"

namespace cv::geom {

namespace {

// Even-odd test of the point against the exterior ring of a GEOS polygon.
bool InsideExterior(GEOSContextHandle_t h, const GEOSGeometry *polygon, double x, double y) {
  const GEOSGeometry *ring = geos.GEOSGetExteriorRing_r(h, polygon);
  if (!ring) return false;
  const GEOSCoordSequence *seq = geos.GEOSGeom_getCoordSeq_r(h, ring);
  unsigned n = 0;
  if (!seq || !geos.GEOSCoordSeq_getSize_r(h, seq, &n) || n < 4) return false;
  bool inside = false;
  double px = 0, py = 0;
  geos.GEOSCoordSeq_getXY_r(h, seq, n - 1, &px, &py);
  for (unsigned i = 0; i < n; ++i) {
    double qx = 0, qy = 0;
    geos.GEOSCoordSeq_getXY_r(h, seq, i, &qx, &qy);
    if ((qy > y) != (py > y) && x < (px - qx) * (y - qy) / (py - qy) + qx) inside = !inside;
    px = qx;
    py = qy;
  }
  return inside;
}

}  // namespace

bool GeomVoronoiCells(const std::vector<s2_coord> &sites, const s2_envelope &box, const s2_geometry *clip,
                      std::vector<s2_geometry> *cells, std::string *reason) {
  cells->assign(sites.size(), s2_geometry());
  if (sites.empty()) return true;
  if (!GeosReady()) {
    if (reason) *reason = GeosFailure();
    return false;
  }
  GEOSContextHandle_t h = GeosHandle();
  s2_coordList list;
  list.reserve(sites.size());
  for (const s2_coord &c : sites) list.push_back(s2_coord(c.x, c.y));
  GeosPtr points = ToGeos(s2_multipoint(list));
  GeosPtr extent(geos.GEOSGeom_createRectangle_r(h, box.minX, box.minY, box.maxX, box.maxY));
  if (!points || !extent) {
    *reason = TakeGeosError();
    return false;
  }
  GeosPtr diagram(geos.GEOSVoronoiDiagram_r(h, points.get(), extent.get(), 0.0, 0));
  if (!diagram) {
    *reason = TakeGeosError();
    if (reason->empty()) *reason = "the Voronoi diagram could not be made";
    return false;
  }
  GeosPtr clipGeos;
  const GEOSPreparedGeometry *prepared = nullptr;
  if (clip) {
    clipGeos = ToGeos(*clip);
    if (!clipGeos) {
      *reason = TakeGeosError();
      return false;
    }
    prepared = geos.GEOSPrepare_r(h, clipGeos.get());
  }

  // Sites in order of x, for the search of the site inside each cell.
  std::vector<std::size_t> byX(sites.size());
  std::iota(byX.begin(), byX.end(), 0);
  std::sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) { return sites[a].x < sites[b].x; });

  bool ok = true;
  const int count = geos.GEOSGetNumGeometries_r(h, diagram.get());
  for (int i = 0; i < count && ok; ++i) {
    const GEOSGeometry *cell = geos.GEOSGetGeometryN_r(h, diagram.get(), i);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!cell || !geos.GEOSGeom_getXMin_r(h, cell, &x1) || !geos.GEOSGeom_getYMin_r(h, cell, &y1) ||
        !geos.GEOSGeom_getXMax_r(h, cell, &x2) || !geos.GEOSGeom_getYMax_r(h, cell, &y2))
      continue;
    auto first = std::lower_bound(byX.begin(), byX.end(), x1,
                                  [&](std::size_t s, double v) { return sites[s].x < v; });
    std::size_t site = sites.size();
    for (auto it = first; it != byX.end() && sites[*it].x <= x2; ++it) {
      const s2_coord &c = sites[*it];
      if (c.y < y1 || c.y > y2 || !InsideExterior(h, cell, c.x, c.y)) continue;
      site = *it;
      break;
    }
    if (site == sites.size() || !(*cells)[site].isEmpty()) continue;
    GeosPtr cut(geos.GEOSClipByRect_r(h, cell, box.minX, box.minY, box.maxX, box.maxY));
    if (!cut) {
      ok = false;
      break;
    }
    if (prepared && !geos.GEOSPreparedContains_r(h, prepared, cut.get())) {
      if (!geos.GEOSPreparedIntersects_r(h, prepared, cut.get())) continue;
      GeosPtr within(geos.GEOSIntersection_r(h, cut.get(), clipGeos.get()));
      if (!within) {
        ok = false;
        break;
      }
      GeosPtr seed(geos.GEOSGeom_createPointFromXY_r(h, sites[site].x, sites[site].y));
      GeosPtr centroid(geos.GEOSGetCentroid_r(h, within.get()));
      if (!seed || !centroid || geos.GEOSisEmpty_r(h, within.get()) == 1 ||
          geos.GEOSCovers_r(h, within.get(), seed.get()) != 1 || geos.GEOSPreparedCovers_r(h, prepared, centroid.get()) != 1)
        continue;
      cut = std::move(within);
    }
    if (geos.GEOSisEmpty_r(h, cut.get()) == 1) continue;
    s2_geometry g = FromGeos(cut.get());
    // Only the areal part counts (a cut may leave a touching line or point).
    (*cells)[site] = g.getAllPolygons();
  }
  if (!ok) *reason = TakeGeosError();
  if (prepared) geos.GEOSPreparedGeom_destroy_r(h, prepared);
  return ok;
}

}  // namespace cv::geom
