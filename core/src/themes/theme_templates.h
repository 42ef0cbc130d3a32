// Theme templates: the list of the templates in the template folder with the time each was
// last used (kept in the folder's list file "ThemeTemplate.LST"), the folder and the
// twelve default templates set up at start-up, renaming and deleting, comparing a theme
// with a template, and applying a template to a theme.
//
// Names in the list file become file names only when they are plain template names (no
// separator, no "..": a crafted list file cannot reach outside the folder). A damaged
// .thm in the folder is left out with a warning; the scan goes on to the others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cv {

struct ThemeRecord;

struct TemplateEntry {
  char name[65];
  std::uint32_t timeStamp;   // seconds since 1970 (UTC) of the last use; 0 never stamped
  std::uint8_t themeType;
};

struct TemplateList {
  std::vector<TemplateEntry> entries;
  int cursor = 0;
};

constexpr const char *kTemplateListFileName = "ThemeTemplate.LST";

// The application's list for the current template folder (made and loaded on first use,
// and again when the folder changed); empty when there is no template folder.
TemplateList *GetTemplateList();
void FreeTemplateList();

// Fills the list from the list file and then from the folder's .thm files.
void LoadTemplateList(TemplateList *list);
// Writes the list file anew; 0 (posted) when it cannot be written.
int SaveTemplateList(const TemplateList *list);

bool FindTemplateEntry(const TemplateList *list, const char *name, int *index);
// 0 when the name is taken (without regard to case).
bool AddTemplateEntry(TemplateList *list, const char *name, int themeType);
void TouchTemplate(TemplateList *list, const char *name);
bool NextTemplateEntry(TemplateList *list, bool restart, char *name, int size, int *type);
// 0 by name (without regard to case), 1 by time stamp, newest first.
void SortTemplateList(TemplateList *list, int order);
bool DeleteTemplate(TemplateList *list, const char *name, bool deleteFile);
bool RenameTemplate(TemplateList *list, const char *oldName, const char *newName, bool renameFile);

// Trims the name and drops the characters a template name cannot hold; a changed name
// is offered to the user first (message 3845). 0 for a name that ends up empty or that
// the user declines.
bool CleanTemplateName(char *name, int size);

// Makes the template folder when it is missing (the user's folder of the product, else
// the program folder) and writes the default templates whose files are missing. Errors
// of this set-up never reach the user unless one was pending before.
void InstallDefaultTemplates();
// The start's part of it: the folder alone. The default templates are written when the
// folder is first asked for (a run that uses no template never looks for them).
void InstallTemplateFolder();
void WritePendingDefaultTemplates();
// Who keeps the folder InstallDefaultTemplates chose (the shell's default folder of file
// kind 66); without one a missing folder is not set up.
using TemplateFolderSetter = void (*)(int kind, const char *path);
void SetTemplateFolderSetter(TemplateFolderSetter setter);

// Ranges themes: spread settings, counts and styles match (with compareBins the apply
// setting, the bounds and the labels too). Individual values: counts, apply setting and
// styles.
bool ThemesMatch(const ThemeRecord *theme, const ThemeRecord *templ, bool compareBins);
bool ValuesThemesMatch(const ThemeRecord *theme, const ThemeRecord *templ);

// Applies the template of that name to the theme (same kind): its settings and styles,
// and the legend's fonts, order and counts. The theme is left as it was on failure.
int ApplyThemeTemplate(const char *name, ThemeRecord *theme);
// The same with a template already loaded: its UseTemplateValues says whether individual
// values are matched by value (set) or by position.
int MergeThemeTemplate(ThemeRecord *theme, const ThemeRecord *templ);

}  // namespace cv
