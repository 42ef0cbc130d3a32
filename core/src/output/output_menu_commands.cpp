// The output commands of the File menu reached by their command ids (Run Menu Command n,
// and the menus once they exist): 111 page setup of the front document window, 112 Print
// of the window in front (PrintWin Interactive: the Print dialog chooses the printer, the
// copies and the pages, as typed), 609 Save Window As of the front document window. Each
// runs its dialogs on the headless framework (scripted answers, or cancelled); the other
// ids go on to whoever handled them before.
#include <string>

#include "foundation/error_stack.h"
#include "language/statements/statement_files.h"
#include "language/interpreter/interpreter.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr long kCommandPageSetup = 111;
constexpr long kCommandPrint = 112;
constexpr long kCommandSaveWindowAs = 609;

int RunOutputMenuCommand(long id) {
  switch (id) {
    case kCommandPageSetup:
      return RunPageSetupCommand();
    case kCommandPrint: {
      const FwObject window = GetFrontWindow();
      int type = 0;
      if (window) GetWindowTypeAndData(window, &type, nullptr);
      if (!window || !IsPrintableWindowKind(type)) {
        PostError(4, kMsgNothingToPrint, nullptr, nullptr);
        return 0;
      }
      const std::string statement =
          "PrintWin Window " + std::to_string(static_cast<long long>(window)) + " Interactive";
      return RunStatementText(statement.c_str(), 1);
    }
    case kCommandSaveWindowAs: {
      const FwObject window = GetFrontDocWindow();
      if (!window) {
        PostError(4, kMsgExportNoMetafile, nullptr, nullptr);
        return 0;
      }
      // A cancelled dialog is no failure; a statement that failed showed its own message.
      const int posted = GetErrorStack()->postCount;
      return SaveWindowToFile(window) || GetErrorStack()->postCount == posted ? 1 : 0;
    }
    default:
      return kMenuCommandNotMine;
  }
}

}  // namespace

void InstallOutputMenuCommands() {
  AddMenuCommandHandler(RunOutputMenuCommand);
}

}  // namespace cv
