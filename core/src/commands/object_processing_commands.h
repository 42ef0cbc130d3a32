// The commands of the Objects menu that write rows (Combine, Buffer, Split, Erase, Erase
// Outside, Overlay Nodes, Disaggregate, Voronoi, Split with a cutter, Offset and Move,
// Polyline Split) and Combine by a column: each checks that the selection and the
// editing target suit it, leads through its dialogs (options, then the data
// aggregation dialog), composes the statement, echoes it to the statement window and
// runs it. Cancel runs nothing; the errors of the statement stay for the caller.
#pragma once

#include <string>

#include "objects/object_statement_builder.h"
#include "tables/table_record.h"

namespace cv {

// Menu command ids of the map window's Objects menu.
enum ObjectMenuCommand : long {
  kCmdObjectsCombine = 1605,
  kCmdObjectsBuffer = 1606,
  kCmdObjectsSplit = 1612,
  kCmdObjectsErase = 1613,
  kCmdObjectsEraseOutside = 1614,  // Intersect
  kCmdObjectsOverlayNodes = 1615,
  kCmdObjectsDisaggregate = 1621,
  kCmdObjectsVoronoi = 1622,
  kCmdObjectsSplitCutter = 1623,
  kCmdObjectsOffset = 1624,
  kCmdObjectsPlineSplit = 1626,
};

// The main menu's commands that reach the same work through the pickers.
enum ObjectTableMenuCommand : long {
  kCmdCombineByColumn = 406,  // Combine Objects Using Column
  kCmdTableBuffer = 419,      // Buffer: picker, options, data
  kCmdTableVoronoi = 420,     // Voronoi: picker, data
};

// Templates of the option and picker dialogs.
constexpr unsigned kBufferOptionsDialog = 1910;
constexpr unsigned kBufferPickerDialog = 6260;
constexpr unsigned kVoronoiPickerDialog = 6265;
constexpr unsigned kDisaggregateDialog = 6270;
constexpr unsigned kOffsetDialog = 6275;
constexpr unsigned kCutterConfirmDialog = 6250;
constexpr unsigned kCombineByColumnDialog = 6300;

// Each answers 1 when its statement ran and succeeded, 0 when it was stopped (a failed
// check, Cancel) or the statement failed.
int RunCombineIntoTargetCommand();
// fromWindow: the source is the selection and the target the editing target's table;
// otherwise a picker dialog chooses them.
int RunBufferCommand(int fromWindow);
int RunTargetOperationCommand(long commandId);
int RunDisaggregateCommand();
int RunVoronoiCommand(int fromWindow);
int RunOffsetCommand();
// The node (0-based) of the selected polyline the split happens at.
int RunPolylineSplitCommand(std::int32_t node);
int RunCombineByColumnCommand();
// Zooms the front map to its one layer when that layer shows the table.
void ZoomFrontMapToTable(TableRecord *table);

// The statement the last command composed ("" when it composed none).
const std::string &LastObjectCommandStatement();
// Forgets the options remembered per source table (tests, a new session).
void ForgetObjectCommandOptions();

// Routes the menu command ids above to their commands (chained on Run Menu Command).
void InstallObjectProcessingCommands();

}  // namespace cv
