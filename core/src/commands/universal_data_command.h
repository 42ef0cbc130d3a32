// The Universal Data command (menu command 126): a data set of any format the translator
// reads is chosen in the source dialog (9490: format, data set, settings); the layers
// dialog (9500) lists its feature types, each to be opened or not under a table name,
// with the folder of the new .TAB files, how the tables are shown and whether empty ones
// are closed. For every layer kept the command runs a Register Table ... Type "FME"
// statement, an Open Table statement and the statement that shows the table. Statements
// that carry a password run without echo. The translator refresh command (426) refreshes
// the translator tables the user chooses with Fme Refresh Table.
#pragma once

#include <string>
#include <vector>

namespace cv {

struct UniversalLayer {
  std::string featureType;
  std::string tableFile;  // "name.tab"
  std::string alias;
  bool checked = true;
};

struct UniversalDataChoices {
  std::string format;
  std::string dataSet;
  std::vector<std::string> settings;  // name, value, name, value ...
  std::string folder;                 // with its trailing '/'
  int viewChoice = 32;                // 32 automatic, 1 browse, 16 current map, 2 new map, 0 none
  bool useColor = false;
  bool closeEmpty = true;
  bool database = false;
  std::vector<UniversalLayer> layers;
};

struct ComposedStatement {
  std::string text;
  bool echo = true;  // false: it carries a password
  int kind = 0;      // 1 register, 2 open, 3 view
  int layer = 0;     // index into the layers
  std::string alias; // the table's name once opened
};

// The Open Table alias of a feature type: made valid, "_" before a leading digit, cut to
// 30 characters ending in "_" and the counter (which then moves on) when longer.
std::string UniversalDataAlias(const std::string &featureType, int *counter);
// The statements of the checked layers, in order (the view statements assume no map
// window exists before the command).
std::vector<ComposedStatement> ComposeUniversalDataStatements(const UniversalDataChoices &choices,
                                                              int *aliasCounter);

int RunUniversalDataCommand();
int RunFmeRefreshCommand();
void InstallUniversalDataCommands();

}  // namespace cv
