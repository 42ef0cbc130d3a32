// The tool manager: tools are compiled programs registered once under a name, with a
// description and the path of the program file, and then loaded, unloaded or loaded at every
// start (Autoload). The registry is a text file of the user's (one tool a line: name,
// description, path, origin and the autoload flag, separated by tabs); a damaged line is
// skipped, the others stay. The Tool Manager command (1801) shows the tools, adds, edits and
// removes them, and loads or unloads their programs when the dialog ends with OK.
#pragma once

#include <string>
#include <vector>

namespace cv {

enum ToolManagerMessage : unsigned {
  kToolManagerDialog = 1821,
  kToolEditDialog = 1822,
  kToolManagerCommand = 1801,
};

constexpr int kToolNameSize = 129, kToolDescriptionSize = 257, kToolPathSize = 261, kToolOriginSize = 33;

struct ToolRecord {
  std::string name, description, path, origin;
  int autoload = 0;
};

// The registry file ("" for the user's own, in the product's version folder).
void SetToolRegistryPath(const std::string &path);
std::string GetToolRegistryPath();
// The tools in the file (sorted by name), and writing them back.
std::vector<ToolRecord> ReadToolRegistry();
int WriteToolRegistry(const std::vector<ToolRecord> &tools);
// The same over text (the reader the file and the fuzz target share).
std::vector<ToolRecord> ParseToolRegistry(const std::string &text);
std::string FormatToolRegistry(const std::vector<ToolRecord> &tools);

// A tool is running while a loaded program has its path (letter case aside).
int IsToolRunning(const ToolRecord &tool);
int UnloadTool(const ToolRecord &tool);
// The tools marked Autoload that are not running: their programs run; a missing file asks
// whether to go on (Cancel stops the rest). Answers how many were loaded.
int AutoloadTools();
// The Tool Manager command: the dialog, then the loads, unloads and registry changes.
int RunToolManager();

}  // namespace cv
