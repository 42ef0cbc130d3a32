// What the CWS layer installs: the Save CWS Window statement, the compact code text of
// coordinate systems (for the prefixed form the language and coordinate layers write)
// and the Save CWS Window dialog that workspace names ending in "cws" open.
#include "cws/coordsys_code.h"
#include "cws/cws_save.h"
#include "language/expressions/expression_text.h"
#include "windows/workspace_writer.h"

namespace cv {

void InstallSaveCwsStatement();

void InstallCwsHooks() {
  InstallSaveCwsStatement();
  SetCoordSysCodeFormatter(FormatCoordSysCodeText);
  SetCwsWorkspaceHandler(RunSaveCwsWindowDialog);
}

}  // namespace cv
