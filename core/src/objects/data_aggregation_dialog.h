// The data aggregation dialog of the object-processing commands: one line per editable
// column of the table written to, each with a method (left blank, a value, a sum or
// proportion, an average) and, where the tables differ or a weight is wanted, a column
// of the source; on OK the command's statement is composed with its Data clause. The
// choices are remembered per target table (two slots: the combining kinds 0 to 4, and
// the cutting kinds 5 and above) for the next operation of the same family, until the
// program ends.
#pragma once

#include <cstdint>

#include "objects/object_statement_builder.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

// The two templates: 6280 for kinds 0 to 4, 6240 for kinds 5 and above.
constexpr unsigned kDataDialogCombining = 6280;
constexpr unsigned kDataDialogCutting = 6240;
// The slots of the remembered choices.
constexpr int kDataSlotCombining = 8;
constexpr int kDataSlotCutting = 9;

enum DataDialogControl : int {
  kDataCtlColumns = 4,      // the column lines (several may be selected)
  kDataCtlNoData = 5,       // ticked: no Data clause
  kDataCtlValue = 6,        // the sample value, or a value typed for the line
  kDataCtlBack = 7,
  kDataCtlMethodNone = 8,   // 8 + method
  kDataCtlMethodValue = 9,
  kDataCtlMethodSum = 10,
  kDataCtlMethodAverage = 11,
  kDataCtlSourceColumn = 12,  // the source column a value comes from (tables differ)
  kDataCtlWeightColumn = 13,  // the weight of an average (tables alike)
  kDataCtlWeightLabel = 14,
  kDataCtlComboLabel = 15,
  kDataCtlHelp = 16,
};

// Runs the dialog of the template when the target has columns and the kind is not
// Overlay; otherwise composes the statement at once without a Data clause. The record's
// state tells the outcome: 0 cancelled, 1 composed, 2 back to the previous step.
void RunDataAggregationStep(unsigned dialogTemplate, ObjectOperationRecord *record);
// The source (the selection's base table), the data table and the target for the kind,
// then the structures compared and the target's columns counted. 0 without a selection.
std::int16_t PrepareOperationTables(ObjectOperationRecord *record);
// Whether the two tables' columns differ (only the combining kinds and Disaggregate can
// write into another structure) and whether the remembered choices of the slot apply.
void CompareOperationStructures(ObjectOperationRecord *record, const TableRecord *source,
                                const TableRecord *target, int slot);
// The per-column settings array (remembered choices restored when they apply); 0 when
// the target has no editable column.
std::int16_t AllocateColumnSettings(ObjectOperationRecord *record);
// Remembers the choices (unless the dialog was cancelled) and frees the settings, the
// typed values and the statement.
void SaveColumnSettings(ObjectOperationRecord *record);
int DataAggregationDialogProc(FwObject dialog, FwEvent *event);
// The slot of a kind.
int DataSlotOfKind(int kind);
// Forgets every remembered choice (a new session; tests).
void ForgetDataAggregationChoices();
// Turns the remembered structures-differ flag over, so that the next comparison finds the
// remembered column choices not to apply (an option that makes other rows was changed).
void InvertRememberedStructuresFlag();

}  // namespace cv
