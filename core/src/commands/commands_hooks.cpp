// What the menu commands and their dialogs install: each command handler is chained on
// Run Menu Command (passing the ids it does not know on), and the column definition dialog
// answers the table copies that need column types.
#include "commands/commands_internal.h"
#include "commands/access_password_dialog.h"
#include "commands/file_open_command.h"
#include "commands/interactive_open_dialogs.h"
#include "commands/layer_control.h"
#include "commands/new_table_command.h"
#include "commands/object_processing_commands.h"
#include "commands/pack_table_command.h"
#include "commands/save_copy_commands.h"
#include "commands/select_commands.h"
#include "commands/selection_object_commands.h"
#include "commands/sql_select_command.h"
#include "commands/structure_dialog.h"
#include "commands/style_commands.h"
#include "commands/table_chooser.h"
#include "commands/table_file_commands.h"
#include "commands/table_picker_command.h"
#include "tables/structure/table_structure.h"
#include "tables/formats/translator/translator_tables.h"
#include "commands/universal_data_command.h"
#include "commands/worksheet_range_dialogs.h"

namespace cv {

void InstallCommandHooks() {
  // A table copy with columns no table can store asks for their types in the column
  // definition dialog.
  SetColumnTypesAsker(&RunColumnDefinitionDialog);
  InstallStructureMenuCommands();
  // The Objects menu's commands that compose and run object-processing statements.
  InstallObjectProcessingCommands();
  // Smooth, Unsmooth, Convert to Regions and Convert to Polylines (1602-1604, 1607).
  InstallSelectionObjectCommands();
  // Layer Control, menu command 801, over the front map window.
  InstallLayerControlCommand();
  // Map Chosen Tables, menu command 602, through the table chooser.
  InstallTableChooserCommands();
  // File > Open (102, 116), Open Workspace (108) and Run Program (110).
  InstallFileOpenCommands();
  // Close (103), Save (105), Revert (107), Delete (409) and Rename (410) Table.
  InstallTableFileCommands();
  // Pick Table (1738): the table list dialog.
  InstallTablePickerCommand();
  // Select (301) and Append Rows (411).
  InstallSelectCommands();
  // Pack Table (403).
  InstallPackTableCommand();
  // Save Copy As (106) and Save Query (117).
  InstallSaveCopyCommands();
  // SQL Select (302).
  InstallSqlSelectCommand();
  // New Table (101).
  InstallNewTableCommand();
  // An interactive open asks for a name that is taken and for a file that is missing.
  InstallInteractiveOpenDialogs();
  // Line, Region, Symbol and Text Style (501-504).
  InstallStyleCommands();
  // Universal Data (126) and the translator tables' refresh (426).
  InstallUniversalDataCommands();
  // A worksheet registered with Interactive shows its columns; a registered range gone
  // from its file asks for another.
  InstallWorksheetQuestions();
  // A translator table's database source without a password asks for the login (9600).
  InstallTranslatorLoginDialog();
  // GetSeamlessSheet and the seamless member picker (dialog 2203).
  InstallSeamlessMemberPicker();
  // An interactive open of an Access table whose database refuses its password asks for
  // it (7260).
  InstallAccessPasswordDialog();
}

}  // namespace cv
