// Running one search as the Find statement and command do: the table taken for the run,
// the abbreviation file read on the first search that asks for it, the automatic search,
// and the match dialog when the request is interactive or the statement asked for it.
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "find/find_engine.h"
#include "find/find_internal.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

int g_abbreviationsTried = 0;

}  // namespace

void ForgetFindAbbreviationFile() { g_abbreviationsTried = 0; }

void EnsureFindAbbreviations() {
  if (g_abbreviationsTried || FindAbbreviationsLoaded()) return;
  g_abbreviationsTried = 1;
  char path[kMaxPath];
  const char *base = ResStringExists(kMsgProductFileName) ? LoadResString(kMsgProductFileName) : "corvane";
  SetKindExtensionSized(path, sizeof path, base, kKindAbbreviations);
  // A missing file leaves names unabbreviated; nobody is asked for it.
  if (LocateSupportFile(path, kKindAbbreviations, 0)) LoadFindAbbreviations(path);
  ClearErrors();
}

int RunFindSearch(FindRequest *request) {
  if (!BeginFindRun(request)) {
    request->resultCode = -(request->namePart + request->numberPart + request->refinePart);
    return 0;
  }
  if (request->abbrs) EnsureFindAbbreviations();
  strcpyn(request->displayed, request->address, sizeof request->displayed);
  request->shownAddress = request->address;
  int found = 0;
  if (request->matching == 2 && request->statementMode != 1) {
    found = RunFindMatchDialog(request);
  } else {
    found = SearchFindTable(request);
    if (!found && request->interactiveClause) {
      request->statementMode = 2;
      request->matching = 2;
      // The dialog starts over from the address as typed.
      strcpyn(request->address, request->displayed, sizeof request->address);
      request->namePart = request->numberPart = request->refinePart = 0;
      ResetFindSearch(request);
      found = RunFindMatchDialog(request);
    }
  }
  return found;
}

}  // namespace cv
