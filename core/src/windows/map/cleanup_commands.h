// The clean-up commands of the Objects menu: Create Object As ConvexHull (1616), Objects
// Enclose (1617), Objects Check (1618), Objects Clean (1619) and Objects Snap (1620).
//
// Each works on the selection of a map window: it checks that the selected objects suit
// it (the message stays on the error stack otherwise), asks its options in one dialog,
// composes the statement a user could type and runs it as typed (echoed into the
// statement window). Cancel runs nothing. The options are remembered with the table whose
// rows were selected, for the next run on that table, until the program ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/framework_app.h"
#include "tables/table_record.h"

namespace cv {

enum CleanupMenuCommand : unsigned {
  kCmdConvexHull = 1616,
  kCmdObjectsEnclose = 1617,
  kCmdObjectsCheck = 1618,
  kCmdObjectsClean = 1619,
  kCmdObjectsSnap = 1620,
};

// The snap, thin and cull options of Objects Snap (and the dialog that asks them).
struct SnapBlock {
  std::int16_t snap = 0;
  double nodeTolerance = 0;
  double vectorTolerance = 0;
  std::int16_t snapUnits = 0;
  std::int16_t thin = 0;
  double bend = 0;
  double distance = 0;
  std::int16_t thinUnits = 0;
  std::int16_t cull = 0;
  double cullArea = 0;
  std::int16_t cullUnits = 0;
  std::int16_t nodeFollowsVector = 0;
};

// Each answers 1 when the command ran its statement (or the user cancelled), 0 when the
// selection did not suit or the statement failed. Without a window nothing happens (0).
int RunConvexHullCommand(FwObject window);
int RunObjectsEncloseCommand(FwObject window);
int RunObjectsCheckCommand(FwObject window);
int RunObjectsCleanCommand(FwObject window);
int RunObjectsSnapCommand(FwObject window);

// Appends the Tolerance, Thin and Cull clauses of the block (each only when switched on
// and with a value that is not 0).
void BuildSnapClauses(const SnapBlock &block, std::string *text);
// Lays the per-table snap settings of the table's metadata over the block (values longer
// than 31 characters are left out; the on flags must read "TRUE" exactly).
void ReadSnapDefaultsFromMetadata(SnapBlock *block, TableRecord *table);
// Forgets the remembered options of every command (tests; a new session).
void ForgetCleanupCommandOptions();

// Takes menu commands 1616-1620 and 1625 (Rotate) while a map window is in front,
// passing the others on to the handler installed before.
void InstallObjectsMenuCommands();

}  // namespace cv
