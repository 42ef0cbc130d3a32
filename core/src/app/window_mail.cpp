// Mail of a window: the picture of its client area as a PNG image, or the session as a
// workspace, written into the application's temporary folder and attached to a new
// message by the desktop's mail composer (run with an argument vector: no shell).
#include "window_mail.h"

#include <string>

#include "app.h"
#include "paths.h"
#include "shell_integration.h"
#include "vfile.h"
#include "window_export.h"
#include "workspace_writer.h"

namespace cv {

int SendWindowByMail(FwObject window, int kind) {
  if (kind == kMailWindowPicture && !window) return 0;
  const char *folder = GetAppTempFolder();
  if (!folder || !*folder) folder = GetTempFolder();
  char path[kMaxPath] = "";
  if (!MakeTempFileNameExt(path, folder, kind == kMailWindowPicture ? "png" : "wor")) return 0;
  // What was written has been reported when it failed.
  if (kind == kMailWindowPicture) {
    if (!ExportWindowImage(window, 0, 0, 0, 0, 0, path, ExportTypeFromName("PNG"))) return 0;
  } else if (!WriteWorkspace(path)) {
    return 0;
  }
  char title[256] = "";
  if (window) GetWinText(window, title, sizeof title);
  return SendDocumentsByMail({path}, title);
}

}  // namespace cv
