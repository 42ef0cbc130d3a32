// Mailing a workspace of the session or a picture of a window. The attachment is written
// into the application's temporary folder under the name the recipient sees, and handed to
// the desktop's composer ("xdg-email") as one argument of an argument vector. The composer
// returns before the message is sent, and reads the attachment later: the file stays until
// the temporary folder goes at the exit, instead of being deleted under the composer.
#include "app/mail_window.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "settings/shell_integration.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

std::string g_last;

bool Exists(const std::string &path) {
  char os[4 * kMaxPath];
  struct stat st {};
  return PathToOs(path.c_str(), os, sizeof os) && ::stat(os, &st) == 0;
}

}  // namespace

std::string MailAttachmentName(const std::string &temporaryName, int kind) {
  std::string name = temporaryName;
  if (!name.empty() && name[0] == '~') name.erase(0, 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name + (kind == 0 ? ".PNG" : ".WOR");
}

const std::string &LastMailAttachment() { return g_last; }

int SendWindowByMail(FwObject window, int kind) {
  g_last.clear();
  const char *what = kind == kMailWindowPicture ? "window" : "workspace";
  // Outside a running application (a program's own use of the core) the system's
  // temporary folder takes the attachment.
  std::string folder = GetAppTempFolder() ? GetAppTempFolder() : "";
  if (folder.empty() && GetTempFolder()) folder = GetTempFolder();
  if (folder.empty()) {
    PostError(4, kMsgMailNothingToSend, what, nullptr);
    return 0;
  }
  if (folder.back() != '/') folder += '/';
  // The first temporary name whose attachment name is free.
  std::string path;
  for (int n = 0; n < 10000 && path.empty(); ++n) {
    char temporary[32];
    std::snprintf(temporary, sizeof temporary, "~MAP%04d.TMP", n);
    const std::string candidate = folder + MailAttachmentName(temporary, kind);
    if (!Exists(folder + temporary) && !Exists(candidate)) path = candidate;
  }
  if (path.empty()) {
    PostError(4, kMsgMailNothingToSend, what, nullptr);
    return 0;
  }
  int written = 0;
  if (kind == kMailWindowPicture) {
    if (!window || !GetWindowRecord(window)) window = GetFrontWindow();
    written = window ? SaveWindowImage(window, path.c_str()) : 0;
    if (!written) {
      PostError(4, kMsgMailNothingToSend, what, nullptr);
      return 0;
    }
  } else {
    const AppHooks &hooks = GetAppHooks();
    if (!hooks.writeWorkspace) {
      PostError(4, kMsgMailNothingToSend, what, nullptr);
      return 0;
    }
    // The writer says why when it cannot write the file.
    if (!hooks.writeWorkspace(path.c_str())) return 0;
  }
  g_last = path;
  char title[256] = "";
  if (window) GetWinText(window, title, sizeof title);
  return SendDocumentsByMail({path}, *title ? title : nullptr);
}

}  // namespace cv
