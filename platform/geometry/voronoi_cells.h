// Voronoi cells of a set of sites in the plane, cut to a box or to an area.
//
// The diagram comes from GEOS (a Delaunay triangulation on a quad-edge structure, its
// dual taken as the cells); GEOS does not keep the order of its input, so each cell is
// matched back to the site it holds by position.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry/s2_geometry.h"

namespace cv::geom {

// cells[i] becomes the cell of sites[i] (the sites must be distinct), cut to the box,
// and, when clip is given (an areal geometry), to clip as well. With a clip, a cell is
// left empty when its site is not inside the cut cell (boundary included) or when the
// centroid of the cut cell lies outside the clip. False (with the reason) when GEOS
// fails.
bool GeomVoronoiCells(const std::vector<s2_coord> &sites, const s2_envelope &box, const s2_geometry *clip,
                      std::vector<s2_geometry> *cells, std::string *reason);

}  // namespace cv::geom
