// Saving map windows as a CWS document: the statement
//   Save CWS Window (w1[, w2 ...]) Default w As "file"
// its work, and the Save CWS Window dialog that composes it.
#pragma once

#include <string>

namespace cv {

// The longest statement the dialog composes (a selection that would need more is refused).
constexpr int kCwsStatementLimit = 2048;

// Writes the map windows (ids, in order) into a new document at file, Map<default> its
// default map, and saves it. 1 when saved; 0 with the error posted when the XML library
// is missing, the document cannot be made or it cannot be written (nothing is written).
int SaveCwsDocument(const long *windows, int count, long defaultWindow, const char *file);

// The Save CWS Window dialog for file: the map windows to save and the default one, run
// as the statement they mean. One map window is saved without asking; none is said.
// Answers the dialog's result (1 when a statement ran and succeeded).
int RunSaveCwsWindowDialog(const char *file);
// The statement for the chosen windows (titles' indexes into windows) and the default
// title; false (message posted) when it would exceed the limit.
bool ComposeSaveCwsStatement(const long *windows, int count, const int *chosen, int chosenCount,
                             const char *defaultTitle, const char *const *titles, const char *file,
                             std::string *statement);

void InstallCwsHooks();

}  // namespace cv
