// Helpers of the command tests: statements run as a user types them, expressions printed
// and read back, the fixture tables opened under their own names, scripted dialogs.
#pragma once

#include <string>
#include <vector>

#include "windows/map/map_window.h"
#include "statement_support.h"
#include "platform/framework/fw_dialogs.h"

namespace cmdtest {

using cvtest::PrintValue;
using cvtest::RunStatement;
// Fonts and symbols as start-up loads them.
void PrepareDrawing();
// Opens copies of world/countries, world/places and us/states.
void OpenFixtureTables();
// Creates and opens a table of one integer column, with objects when mappable; its path,
// "" when it could not be made.
std::string CreateTable(const std::string &name, bool mappable);
cv::FwObject FrontMap();
cv::MapWindowRecord *FrontMapRecord();
// Where Find Selection (menu command 306) takes the front map for the states of fips 6,
// from a view far away (checked to have moved): the view a Select's "find" must match.
cv::DblRect FindSelectionViewOfFips6();
// The names of the front map's layers, top first, joined by ",".
std::string LayerNames();
// The number of open windows of a type (window_registry.h's kWin...).
int CountWindowsOfType(int type);
// Queues a strict script for the dialog.
void Script(unsigned dialogId, const std::vector<cv::FwScriptStep> &steps);
// Closes every window and table and forgets queued scripts.
void CloseAll();

}  // namespace cmdtest
