// The graph commands that run dialogs (the shell installs them): the chart type (1001),
// the axes (1002, 1003), the series or pie wedges (1004) of the graph in front, and the
// graph wizard (603). Each composes the Graph or Set Graph statement it stands for.
#pragma once

namespace cv {

void InstallGraphCommands();

}  // namespace cv
