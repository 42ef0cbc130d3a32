// Graph templates: the look of a graph (its type, flags, titles, axes, series and wedge
// styles, legend texts) kept in a file of its own, to be given to new graphs with the
// Using clause of the Graph statement. A template is a text file that starts with the
// line "!graph template 1" and holds Set Graph statements, nothing else.
#pragma once

#include <string>

#include "platform/framework/framework_app.h"

namespace cv {

// The path of the template named: the file as named, else one of that name in the
// templates folder. False when neither exists.
bool FindGraphTemplate(const std::string &name, std::string *path);
// Gives the graph window the template's settings. Without restore the graph keeps its
// own titles (the chart's and the axes'); linked makes the graph follow the selection
// (Link Selection); seriesInColumns is kept for the workspace. 0 on failure (posted:
// 48300 for a file that is not a template or holds other statements).
int ApplyGraphTemplate(FwObject window, const std::string &path, bool restore, bool seriesInColumns, bool linked);
// While a template is applied: its series and wedges beyond the graph's own are passed over.
bool IsApplyingGraphTemplate();
// Writes the graph's settings as a template file (replaced whole). 0 on failure (48301).
int SaveGraphTemplate(FwObject window, const std::string &path);
// Writes the graph's chart as a template file (the graph keeps its own template path).
int WriteGraphTemplateFile(FwObject window, const std::string &path);
// The chart type (GraphType) a template file sets, the last Type clause of its Set Graph
// statements; -1 when it sets none or cannot be read.
int GraphTemplateType(const std::string &path);

}  // namespace cv
