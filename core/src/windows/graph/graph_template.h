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
// The folder of the templates that come with the program (ending in '/'): GraphTemplates/
// in the program's folder, else share/corvane/GraphTemplates/ beside it; the first when
// neither is there.
std::string GraphTemplatesFolder();
// Gives the graph window the template's settings. Without restore the graph keeps its
// own titles (the chart's and the axes'); linked makes the graph follow the selection
// (Link Selection); seriesInColumns is kept for the workspace. 0 on failure (posted:
// 48300 for a file that is not a template or holds other statements).
int ApplyGraphTemplate(FwObject window, const std::string &path, bool restore, bool seriesInColumns, bool linked);
// The texts a graph made with a template starts with when it does not keep the
// template's own (no Restore): the title given, then the subtitle, footnote, group
// (label axis), series (legend) and value-axis titles from their resource texts.
struct GraphWindowRecord;
void SetKitGraphDefaultTitles(GraphWindowRecord *g, const std::string &title);
// While a template is applied: its series and wedges beyond the graph's own are passed over.
bool IsApplyingGraphTemplate();
// Writes the graph's settings as a template file (replaced whole). 0 on failure (48301).
int SaveGraphTemplate(FwObject window, const std::string &path);
// Writes the graph's chart as a template file (the graph keeps its own template path).
int WriteGraphTemplateFile(FwObject window, const std::string &path);
// The chart a template file sets (its type and the Stacked, Overlapped, Rotated and
// Show3D flags, over what *chart holds); false when it sets no type or cannot be read.
struct GraphSettings;
bool GraphTemplateChart(const std::string &path, GraphSettings *chart);
// Thumbnails: the chart drawn over a small fixed sample (three series, four groups)
// without texts, filling the target; the template's chart likewise. 0 when nothing was
// drawn (a target too small, a file that is not a template).
int DrawGraphThumbnail(FwObject target, const GraphSettings &chart);
int DrawGraphTemplateThumbnail(FwObject target, const std::string &path);
// The chart type (GraphType) a template file sets, the last Type clause of its Set Graph
// statements; -1 when it sets none or cannot be read.
int GraphTemplateType(const std::string &path);

}  // namespace cv
