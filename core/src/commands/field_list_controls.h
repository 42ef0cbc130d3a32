// The column-list controls the Modify Table Structure and column definition dialogs share:
// the list of columns (one check-list line per column, "name<TAB>Type(w[,d])" with the
// index box), the name edit, the type combo and the width and decimals edits that change
// the selected column, and the checks made before either dialog closes.
//
// Both dialogs use the same control ids; what they differ in (adding, removing, moving,
// index boxes, the map choice) stays in each dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/framework_app.h"
#include "tables/structure/structure_statements.h"

namespace cv {

enum FieldListControl : int {
  kFieldCtlList = 4, kFieldCtlName = 11, kFieldCtlType = 12, kFieldCtlWidthLabel = 13, kFieldCtlWidth = 14,
  kFieldCtlDecimalsLabel = 15, kFieldCtlDecimals = 16,
};
constexpr int kMaxRowBytes = 4000;

struct FieldListEditor {
  std::vector<FieldEditEntry> list;
  std::vector<int> editable;   // per list position: 0 shows the column read-only
  bool indexBoxes = false;     // each line carries the column's index box
  bool readOnly = false;       // nothing may change (the boxes are shown disabled)
  bool widthInvalid = false, decimalsInvalid = false;
};

// The type combo's order (LargeInt is not offered).
extern const unsigned kFieldTypeOrder[9];

int MaxFieldWidth(unsigned type);
int MaxFieldDecimals(int width);
int FieldStorageSize(int width, unsigned type);
// "Field^0" with ^0 replaced (texts with one argument).
std::string FillText(unsigned id, const std::string &argument);
bool IsFieldEditable(const FieldListEditor &e, int position);

// Makes the list control a check list (boxes only for the structure dialog), fills the
// type combo; ReleaseFieldList undoes the check list (on every way out of the dialog).
void InitFieldList(FwObject dialog, FieldListEditor *e);
void ReleaseFieldList(FwObject dialog);
void FillFieldList(FwObject dialog, const FieldListEditor &e, int select);
void RewriteFieldLine(FwObject dialog, const FieldListEditor &e, int position);
int SelectedField(FwObject dialog);
// Puts the selected column into the edit controls.
void ShowFieldEntry(FwObject dialog, const FieldListEditor &e);
// Name edit, type combo, width and decimals edits; 1 when the control was one of them.
int HandleFieldEdit(FwObject dialog, FieldListEditor *e, int control);
// Names valid and none twice (ignoring case), the row not longer than 4000 bytes, no
// width or decimals left invalid. On a failure the errors are shown, the failing line is
// selected (or the invalid edit holds its maximum) and the answer is false.
bool ValidateFieldEntries(FwObject dialog, FieldListEditor *e);
// Enables the name, type, width and decimals controls for the selection.
void RefreshFieldEditControls(FwObject dialog, const FieldListEditor &e);

}  // namespace cv
