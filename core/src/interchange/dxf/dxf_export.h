// The DXF export's writer record (dxf_export.cpp writes the file's structure,
// dxf_export_entities.cpp each object's entities).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "interchange/dxf/dxf_import.h"
#include "interchange/dxf/dxf_groups.h"
#include "objects/object_record.h"
#include "tables/table_record.h"

namespace cv::dxf {

struct Exporter {
  const DxfExportOptions *options = nullptr;
  TableRecord *table = nullptr;
  CoordSys cs{};
  GroupWriter *entities = nullptr;  // the ENTITIES section
  GroupWriter *blocks = nullptr;    // the BLOCKS section
  bool flipX = false, flipY = false;  // the grid runs against the coordinates
  int attributeBlocks = 0, multiPartBlocks = 0, arcBlocks = 0;
  bool unitCircleWritten = false;
  std::vector<std::string> columnNames, values;  // the exported columns and the row's values
  int multipointsLeftOut = 0, collectionsLeftOut = 0;
  int handleColumn = -1;  // the column whose values are the rows' handles (version 13)
  std::vector<std::string> blockNames;  // every block written (the block records of version 13)
};

// The internal point in the drawing's coordinates (the table's, through the transform).
void MapExportPoint(const Exporter *x, const IntPoint &p, double *outX, double *outY);
// The entities of one object; false when a write failed.
bool ExportObject(Exporter *x, const ObjectRecord *o);
// The colour number nearest an RGB colour.
int NearestAciColour(std::uint32_t rgb);
// The line-type name of a pen pattern.
const char *PenPatternLinetype(int pattern);

}  // namespace cv::dxf
