// Import of GML feature files (file types 81 GML and 88 XML features) into a native
// table: the features of one layer, read through the vector-source layer over GDAL/OGR's
// GML driver (platform/vector_sources), become rows and objects written by our own table
// engine (core/src/interchange/gml_import.cpp).
#pragma once

#include <string>
#include <vector>

namespace cv {

struct GmlImportOptions {
  std::string layer;  // the layer to import; empty: the file's only layer
  // Style Auto On: every object takes the current styles. Off: the styles the feature
  // carries (its style string, or a text attribute OGR_STYLE), the current ones where it
  // carries none.
  bool styleAuto = true;
};

// The file's layer names (0 with the failure posted when it cannot be read).
int ListGmlLayers(const char *source, int fileType, std::vector<std::string> *names);
// Imports the layer into the table at target; 1 on success. A failure posts why and
// leaves no table (a replaced one is put back); the reader library missing is a failure.
int ImportGmlFile(const char *source, const char *target, int fileType, const GmlImportOptions &options);

}  // namespace cv
