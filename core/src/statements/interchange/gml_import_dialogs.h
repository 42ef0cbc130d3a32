// The Import command's GML and XML feature files: the layer dialog (1700 for GML, with
// the style choice; 1710 for XML), which offers "(all layers)" when the file holds more
// than one, and the import of every layer into a folder the user chooses. Each layer's
// import is an Import statement run as typed, so every choice can be replayed.
#pragma once

#include <string>
#include <vector>

namespace cv {

enum GmlDialogTemplate : unsigned {
  kGmlLayerDialog = 1700,
  kGmlSchemaLayerDialog = 1710,
};

// The file's layer, the style choice and the table (or, for all layers, the folder);
// then the Import statements. 1 when every import ran and succeeded.
int RunGmlImportDialog(const char *source, int fileType);

// Imports each layer of the file into folder/<file>_<layer>.TAB: existing tables are
// named in one question (OK replaces them, Cancel imports nothing); tables that cannot be
// written (open here, or locked) stop everything before any import. Stops at the first
// import that fails. 1 when all were imported.
int ImportGmlLayersToFolder(const std::vector<std::string> &layers, const char *source, const char *folder,
                            int fileType, bool styleOff);

// The Import statement of one layer: Layer clause, and for GML the style choice.
std::string GmlImportStatementText(const char *source, const char *target, int fileType, const std::string &layer,
                                   bool styleOff);

// The style choice of the last GML dialog (the objects' own styles when true); the next
// dialog starts with it. Reset to the current styles for a new session.
bool RememberedGmlStyleOff();
void ResetRememberedGmlStyle();

}  // namespace cv
