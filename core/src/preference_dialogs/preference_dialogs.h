// The preference dialogs of the Preferences command. Each edits a copy of its sections
// and stores it with SetPreference on OK; Cancel stores nothing and leaves what the
// dialog set at once (the date window) as it was before the dialog opened.
#pragma once

#include <cstdint>

#include "platform/framework/framework_app.h"

namespace cv {

enum PreferenceDialogId : unsigned {
  kPrefsHubDialog = 4100,
  kGeneralPrefsDialog = 4110,
  kSystemPrefsDialog = 4120,
  kFindPrefsDialog = 4140,
  kMapChoicePrefsDialog = 4171,
  kLayoutPrefsDialog = 5000,
  kMapPrefsDialog = 4130,      // pages 4131, 4132, 4133
  kLegendPrefsDialog = 4160,
  kOutputPrefsDialog = 4170,   // pages 4174, 4176, 4178
  kStylePrefsDialog = 4181,
  kWebServicePrefsDialog = 3606,   // pages 4192, 4193, 4194, 3612, 3613
  kWebServiceProxyDialog = 4191,
};

// What the command tells the window layer. The window notices go to every window
// (`BroadcastWindowNotice`) and the highlight redraws to the windows of the selection's or
// the editing target's table (`NotifySelectionRedraw`, `NotifyTargetRedraw`) while no
// function takes them here.
struct PreferenceNoticeHooks {
  void (*broadcastWindowNotice)(int notice) = nullptr;
  // 0 the selection's table, 1 the editing target's table.
  void (*redrawHighlight)(int which) = nullptr;
};
void SetPreferenceNoticeHooks(const PreferenceNoticeHooks &hooks);
void BroadcastPreferenceNotice(int notice);

// 1 when OK stored the sections.
int RunGeneralPrefsDialog();
int RunSystemPrefsDialog();
int RunFindPrefsDialog();
void RunMapChoicePrefsDialog();
int RunLayoutPrefsDialog();
// Section 4: the styles and display dialog, and the paged map-window dialog (snap
// threshold 0..50 and the count at 1102 1..500 are checked on OK; the clause at 750
// becomes the current coordinate system on OK, and a Cancel puts back the one in force).
int RunStylePrefsDialog();
int RunMapPrefsDialog();
// Section 13, the default print and export settings (notice 40 when the first two change).
int RunOutputPrefsDialog();
// Section 12, the defaults of new cartographic legends.
int RunLegendPrefsDialog();
// Section 15, the web-service clients' settings: the proxy (and its sub-dialog), the
// time-outs (1..3600 s), the largest WMS image (1..999999), the geocoding offsets (above 0
// and at most 50 miles in their unit), batch sizes (geocoding 1..500, isogram 1..50). OK
// stores the section, Cancel puts back the one the dialog found; either way the settings
// are applied to the live clients through the hook. Headless the pages share one dialog:
// page k's control c has the id 100 * k + c (the proxy page, page 0, keeps its ids).
int RunWebServicePrefsDialog();
// Whether a geocoding offset is above 0 and at most 50 miles once converted from its unit.
bool ServiceDistanceWithinLimit(double value, int unit);
// The web-service clients (not part of this build yet) take the stored settings.
struct WebServicePrefsHooks {
  void (*applyWebServicePrefs)() = nullptr;
  // The WFS server list of the WFS page's Servers button; without it the button says the
  // dialog is not available yet.
  int (*runWfsServerList)() = nullptr;
  // The WMS server list of the WMS page's Servers button, likewise.
  int (*runWmsServerList)() = nullptr;
};
void SetWebServicePrefsHooks(const WebServicePrefsHooks &hooks);
// The geocoding server list dialog of the geocoding page's Servers button (the web-service
// dialogs install it); without it the button says the dialog is not available yet.
void SetGeocodeServerListDialog(int (*run)());
// The hub (template 4100) and the changes pushed out when it closes.
void RunPreferencesCommand();
// Runs one preference dialog the same way: what it changed in the general and map
// sections (calibration, units, highlight styles) is put in force when it closes.
void RunPreferenceDialogCommand(void (*dialog)());

// The screen's pixels per inch: the system's, or from the calibrated screen size in
// inches when the flag is set and both sizes are non-zero.
void SetScreenCalibration(int flag, double heightInches, double widthInches);
void GetScreenResolutionInForce(int *xPerInch, int *yPerInch);

// The Directories dialog (template 4150) over a copy of section 11: the fourteen
// directories, the search directories of tables and the workgroup folder. 1 when OK
// stored the copy.
int RunDirectoriesDialog();
// The workgroup folder the dialog shows and stores, the per-user set-up's (the shell gives
// them); without them the dialog shows none and stores none (its flag is the foundation's
// IsWorkgroupInUse).
struct WorkgroupHooks {
  const char *(*path)() = nullptr;
  void (*store)(const char *path, int use) = nullptr;
};
void SetWorkgroupHooks(const WorkgroupHooks &hooks);

}  // namespace cv
