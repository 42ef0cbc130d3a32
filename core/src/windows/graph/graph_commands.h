// The graph commands that run dialogs (the shell installs them): the chart type (1001),
// the axes (1002, 1003), the series or pie wedges (1004) of the graph in front, and the
// graph wizard (603); and for a graph made with a template the charting kit's dialogs
// (2002 chart options, 2003 series options, 2004 grid and scale, 2005 titles, 2006 3D view,
// 2007 formatting). Each composes the Graph or Set Graph statement it stands for.
#pragma once

#include "platform/framework/framework_app.h"

namespace cv {

struct GraphWindowRecord;

void InstallGraphCommands();

// The kit's dialogs that have no counterpart among a plain graph's (graph_kit_dialogs.cpp).
int RunGraphTitlesDialog(FwObject window, GraphWindowRecord *g);
int RunGraphViewDialog(FwObject window, GraphWindowRecord *g);
int RunGraphFormattingDialog(FwObject window, GraphWindowRecord *g);

}  // namespace cv
