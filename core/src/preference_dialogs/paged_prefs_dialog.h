// The paged preference dialogs (map window, output, web services): one dialog whose
// pages share it, each page with its own procedure for its controls, an optional collect
// step that reads the page's typed values into the page data on OK, and a validation
// that may refuse the OK and show the page at fault. Headless, all pages' controls live
// in the one dialog (their ids never collide); control 3 lists the page captions and
// choosing one makes that page the current one.
#pragma once

#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"

namespace cv {

using PrefPageProc = int (*)(FwObject dialog, FwEvent *event, void *data);
using PrefPageCollect = void (*)(FwObject dialog, void *data);
// 1 to accept; 0 refuses the OK, *page then names the page to show.
using PrefPagesValidate = int (*)(FwObject dialog, void *data, int *page);

struct PrefPage {
  unsigned caption;
  unsigned templateId;
  PrefPageProc proc;
  PrefPageCollect collect;
  void *data;
};

struct PagedPrefsDialog {
  unsigned caption = 0;
  int pageCount = 0;
  PrefPage *pages = nullptr;
  PrefPagesValidate validate = nullptr;
  void *validateData = nullptr;
  int current = 0;   // the page shown
  int result = 0;    // 0 Cancel, 1 OK
};

constexpr int kPageListControl = 3;

// Runs the dialog; the result (0 Cancel, 1 OK) is also left in the record.
int RunPagedPrefsDialog(unsigned dialogId, PagedPrefsDialog *paged);

}  // namespace cv
