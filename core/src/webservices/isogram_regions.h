// Create Object As Isogram: drive-time or drive-distance regions around the centroids of a
// table's objects, asked of an isogram connection's service in batches and written as one
// row per point and band into a target table.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/object_processing.h"
#include "render/style_records.h"

namespace cv {

struct IsogramBand {
  double value;
  BrushStyle brush;
  PenStyle pen;
};

struct IsogramRequest {
  std::int32_t connection = 0;
  bool distance = false;        // bands are distances (else times)
  std::int16_t unit = 0;        // a distance unit, or a time unit 1000..1002
  std::vector<IsogramBand> bands;
};

// After the Connection keyword: the connection number, Distance or Time, the bands and
// their Units (checked against the connection outside compile mode).
int ParseIsogramClause(IsogramRequest *request);
// The run: every region of every batch is asked for before any row is written, so a
// failing batch leaves the target as it was. The connection's counts are set either way.
int RunIsogramRegions(const IsogramRequest &request, OperationRows *rows, TableRecord *target,
                      FieldUpdateList *fields);

}  // namespace cv
