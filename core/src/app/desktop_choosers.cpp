// The folder browser and the colour dialog on the desktop: the display's own folder and colour
// choosers, titled as the dialogs' templates are, unless answers or scripts wait for the
// dialogs (a batch run's, a test's): those still reach the dialogs of the toolkit, which are
// never shown then. Either way the callers get the same results.
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "dialogs/controls/colour_palette.h"
#include "app/desktop_dialogs.h"
#include "app/dialog_answers.h"
#include "dialogs/file_dialogs.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_display.h"

namespace cv {

namespace {

// The display, when the dialog is to be shown on it.
const CvdOps *ChooserDisplay() {
  const CvdOps *display = FwDisplay();
  if (!display || DialogAnswersLeft() > 0 || ScriptedDialogsLeft() > 0) return nullptr;
  return display;
}

std::string TemplateTitle(unsigned id) {
  FwDialogTemplate t;
  return LoadDialogTemplate(id, &t) ? SystemToUtf8(t.title.c_str()) : std::string();
}

int ChooseFolderOnDesktop(const std::string &start, std::string *chosen) {
  const CvdOps *display = ChooserDisplay();
  if (!display || !display->chooseFolder) return -1;
  const std::string title = TemplateTitle(kFolderBrowserDialogId), from = SystemToUtf8(start.c_str());
  std::vector<char> out(4096, 0);
  if (!display->chooseFolder(title.c_str(), from.c_str(), out.data(), static_cast<int>(out.size()))) return 0;
  *chosen = Utf8ToSystem(out.data());
  return 1;
}

int ChooseColourOnDesktop(std::uint32_t *colour) {
  const CvdOps *display = ChooserDisplay();
  if (!display || !display->chooseColour) return -1;
  const std::string title = TemplateTitle(kColourDialogId);
  std::uint32_t shown = *colour & 0xFFFFFF;
  if (!display->chooseColour(title.c_str(), &shown)) return 0;
  *colour = shown & 0xFFFFFF;
  return 1;
}

}  // namespace

void StartDesktopChoosers() { SetFwCommonChoosers(&ChooseFolderOnDesktop, &ChooseColourOnDesktop); }

void StopDesktopChoosers() { SetFwCommonChoosers(nullptr, nullptr); }

}  // namespace cv
