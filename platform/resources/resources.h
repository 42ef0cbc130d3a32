// The resource file: every user-visible text and dialog template of the system, by id.
//
// Format (UTF-8 on disk, one entry a line):
//   # comment
//   <id> <text>            the text runs to the end of the line; \n \t \\ are escapes,
//                          and \xHH a byte of the system character set
//   [<kind> <id>]          starts a block (dialog templates and other structured data);
//   ...                    its raw lines are kept in order
//   [end]                  ends the block
// A file is joined from one text file per area of the system at build time and
// installed beside the core library as cvres950.txt.
#pragma once

#include <string>
#include <vector>

namespace cv {

struct ResourceModule;

// Loads a resource file; null when it cannot be read. Malformed lines are skipped.
ResourceModule *LoadResourceModule(const char *path);
void FreeResourceModule(ResourceModule *module);
// The same, the file's mapping left for the process's end to take back (the process is
// about to end: unmapping it alone cost more than the rest of the module's release).
void FreeResourceModuleLeavingMapping(ResourceModule *module);
// The text of an id, or null when the module has none.
const char *FindResourceText(const ResourceModule *module, unsigned id);
// The raw lines of a block, or null.
const std::vector<std::string> *FindResourceBlock(const ResourceModule *module,
                                                  const char *kind, unsigned id);
// Whether the module finds its texts by the file's own index (the file the build installs
// ends with one); false for a file without one, or once its index was found not to fit it.
bool ResourceModuleIndexed(const ResourceModule *module);
// The path of the default resource file: $CORVANE_RESOURCES when set, else
// cvres950.txt beside the loaded core library.
std::string DefaultResourcePath();

}  // namespace cv
