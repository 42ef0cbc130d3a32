// The preference dialogs of the Preferences command. Each edits a copy of its sections
// and stores it with SetPreference on OK; Cancel stores nothing and leaves what the
// dialog set at once (the date window) as it was before the dialog opened.
#pragma once

#include <cstdint>

namespace cv {

enum PreferenceDialogId : unsigned {
  kPrefsHubDialog = 4100,
  kGeneralPrefsDialog = 4110,
  kSystemPrefsDialog = 4120,
  kFindPrefsDialog = 4140,
  kMapChoicePrefsDialog = 4171,
  kLayoutPrefsDialog = 5000,
};

// Window notices broadcast after the Preferences command.
enum PreferenceNotice : int {
  kNoticeScreenResolution = 14,
  kNoticePaperUnits = 15,
  kNoticeOutputSettings = 40,
  kNoticeThemeOption = 41,
};

// What the command tells the window layer; null hooks do nothing.
struct PreferenceNoticeHooks {
  void (*broadcastWindowNotice)(int notice) = nullptr;
  // 0 the selection's table, 1 the editing target's table.
  void (*redrawHighlight)(int which) = nullptr;
};
void SetPreferenceNoticeHooks(const PreferenceNoticeHooks &hooks);

// 1 when OK stored the sections.
int RunGeneralPrefsDialog();
int RunSystemPrefsDialog();
int RunFindPrefsDialog();
void RunMapChoicePrefsDialog();
int RunLayoutPrefsDialog();
// The hub (template 4100) and the changes pushed out when it closes.
void RunPreferencesCommand();

// The screen's pixels per inch: the system's, or from the calibrated screen size in
// inches when the flag is set and both sizes are non-zero.
void SetScreenCalibration(int flag, double heightInches, double widthInches);
void GetScreenResolutionInForce(int *xPerInch, int *yPerInch);

}  // namespace cv
