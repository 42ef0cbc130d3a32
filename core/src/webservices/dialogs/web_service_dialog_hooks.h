// The web-service dialogs' part of the web-service layer's hooks.
#pragma once

namespace cv {

void InstallWebServiceDialogHooks();

}  // namespace cv
