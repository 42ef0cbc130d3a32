// What the command files share: the installers the commands layer's hooks file calls.
#pragma once

#include <string>
#include <vector>

namespace cv {

struct TableRecord;

// The tables a command's own list offers, by name: "Selection" first while rows are
// selected in a table that qualifies, then every open table that qualifies. The unnamed
// result a Select without Into made stands for the selection and is not listed under a
// name of its own; hidden tables are not listed.
std::vector<std::string> CommandTableChoices(int (*qualifies)(const TableRecord *table));

// Run Menu Command 309, 404 and 405: the table-structure commands.
void InstallStructureMenuCommands();
// GetSeamlessSheet: the member picker of seamless tables (dialog 2203).
void InstallSeamlessMemberPicker();

}  // namespace cv
