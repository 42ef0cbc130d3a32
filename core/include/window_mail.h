// Mail of a window: a picture of it, or the whole session as a workspace, attached to a
// new message of the desktop's mail composer (commands 114 and 115 of document windows).
#pragma once

#include "platform/framework/framework_app.h"

namespace cv {

enum WindowMailKind : int { kMailWindowPicture = 0, kMailWorkspace = 1 };

// Writes the attachment into the application's temporary folder and hands it to the mail
// composer. The file stays there for the composer to read (it may open long after this
// returns) and goes with the folder when the application ends. 1 when the composer
// started; 0 with the error posted (the picture or workspace could not be written, or
// there is no composer).
int SendWindowByMail(FwObject window, int kind);

}  // namespace cv
