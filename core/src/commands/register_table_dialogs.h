// Registering a foreign file as a table from the user interface: the options of its kind
// asked in a dialog (dBASE: the character set; delimited and comma-separated text: the
// delimiter, whether the first line holds titles, the character set; shapefiles: the
// character set, the coordinate system and the persistent cache), then one Register Table
// statement that writes the .TAB beside the file (a shapefile's where the user chooses).
// Worksheets ask their range and titles in the range dialogs (worksheet_range_dialogs.h).
// Access databases, images and translator sources are not registered here yet.
#pragma once

#include <string>

namespace cv {

// The Register Table statement of the choices (for tests and the dialogs): the quoted data
// file, the Type clause with its options and, for a shapefile, its coordinate system text
// ("CoordSys Auto" for the file's own) and cache switch; then Into and the quoted .TAB.
struct RegistrationChoices {
  int fileKind = 0;           // 18 dBASE, 4 delimited text, 85 comma-separated, 76 shapefile,
                              // 20 Lotus, 21 Excel
  std::string charset;        // the character set's name
  int delimiter = '\t';       // delimited text
  bool titles = false;        // delimited text and worksheets: the first row holds the names
  std::string coordSys;       // shapefile: a CoordSys clause; empty for the file's own
  bool persistentCache = false;
  std::string range;          // worksheets: the cells of the table ("" the whole sheet)
};
std::string ComposeRegisterStatement(const char *dataPath, const char *tabPath, const RegistrationChoices &choices);

// Asks the options of the file's kind and runs the statement; 1 with the .TAB written
// (*tabPath), 0 when the user cancelled (nothing posted) or the registration failed.
int RunRegisterTableDialog(const char *dataPath, int fileKind, std::string *tabPath);
// The same; an Access database with a password asks for it first (the password dialog),
// and *password takes it for the open of the table (the caller wipes it).
int RunRegisterTableDialog(const char *dataPath, int fileKind, std::string *tabPath, std::string *password);
// The same for a copy in the native format (text and worksheets): the file is registered
// into a new temporary table (*temporaryTab), and *tabPath is the .TAB the copy is to be
// saved as, beside the file or where the user chose.
int RunRegisterTableDialog(const char *dataPath, int fileKind, std::string *tabPath, std::string *password,
                           std::string *temporaryTab);

}  // namespace cv
