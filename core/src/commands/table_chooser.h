// The table chooser: the user moves open tables that pass a filter from the list of
// available tables to the list of chosen ones, for a command that builds one statement over
// several tables. With exactly one qualifying table it is taken without asking.
#pragma once

#include <string>
#include <vector>

namespace cv {

struct TableRecord;
using TableFilter = bool (*)(const TableRecord *table);

// Runs the chooser of the dialog template (lists 3 and 8); 1 with the chosen names in
// *names, in the chosen list's order separated by ", ", however many and however long
// they are; 0 when the user cancelled or chose nothing (*names emptied).
int ChooseTables(unsigned dialogId, TableFilter filter, std::string *names);

// The one-list chooser of the table commands (list 4; several tables when the template's
// list allows it): 1 with the chosen names, in the list's order; 0 when cancelled or none
// was chosen.
int ChooseOpenTables(unsigned dialogId, TableFilter filter, std::vector<std::string> *names);
// The same chooser listing the tables by their names only, without "Selection": for the
// commands that work on a table's own edits, which the query of its selected rows has not.
int ChooseNamedTables(unsigned dialogId, TableFilter filter, std::vector<std::string> *names);

// Menu command 602: a new map window of the mappable tables the user chooses (template
// 3340), shown by their default themes when the map preference says so.
int MapChosenTablesCommand();
void InstallTableChooserCommands();

}  // namespace cv
