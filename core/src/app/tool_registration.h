// Registering the compiled programs of the tool folders with the tool table at the
// per-user set-up. A folder's tool list ("tools.ini": one section per program, named after
// the program file without its extension, with Title, Description and Flags) describes
// the .LXX files beside it; every program that has all three is registered under the
// system's owner name, after the owner's earlier tools were unregistered. The tool table
// itself (the Tool Manager's store) is another subsystem, reached through hooks; without
// it nothing is registered and nothing is claimed.
#pragma once

#include <map>
#include <string>

namespace cv {

struct ToolTableHooks {
  // Non-zero when the tool was registered.
  int (*registerTool)(const char *title, const char *description, const char *path,
                      const char *owner, long number) = nullptr;
  void (*unregisterAllByOwner)(const char *owner) = nullptr;
};
void SetToolTableHooks(const ToolTableHooks &hooks);
const ToolTableHooks &GetToolTableHooks();

// A profile file's text: sections of "key=value" lines; section and key names compare
// without regard to letter case (kept lower-cased here); blanks around names and values
// are dropped; lines outside a section, comments (";") and lines without "=" are skipped.
// Lines longer than a profile line may be (4096 bytes) are cut there.
using ProfileSections = std::map<std::string, std::map<std::string, std::string>>;
ProfileSections ParseProfileText(const std::string &text);

// Registers the .LXX programs of a folder from its tool list; 1 (also when the folder has
// no tool list). A registration the table refuses shows message 4800 with the file name.
int RegisterFolderTools(const char *folder);
// The set-up's step: the owner's tools go, then the program folder's tool folders
// (texts 7713, 7714, 7728) are registered again.
void RegisterSetupTools();

}  // namespace cv
