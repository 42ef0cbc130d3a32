// Mailing from the menus: the open tables and windows as a workspace (kind 1), or a
// picture of a window (kind 0), attached to a new message of the desktop's mail composer.
#pragma once

#include <string>

#include "platform/framework/framework.h"

namespace cv {

constexpr unsigned kCommandSendMail = 115;
constexpr unsigned kCommandMailWindow = 114;

enum WindowMailKind : int { kMailWindowPicture = 0, kMailWorkspace = 1 };

// 1 when the composer started with the attachment; 0 with the reason posted. The message's
// subject is the window's title when a window is given.
int SendWindowByMail(FwObject window, int kind);
// The name the composer shows for a temporary file "~MAPnnnn.TMP": "MAPnnnn" with the
// extension of the kind (".PNG" for a picture, ".WOR" for a workspace).
std::string MailAttachmentName(const std::string &temporaryName, int kind);
// The attachment the last send made (empty when none).
const std::string &LastMailAttachment();

}  // namespace cv
