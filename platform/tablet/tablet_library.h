// The digitizer tablet's library: a shared library of the tablet's maker, "libcvdigit.so",
// looked for in the program's folder and then in one more support folder, and bound by
// the names of its seven entry points (all seven or none). The wrappers below answer the
// library's results, or, with no library bound, what a missing tablet gives: 1000 x 1000
// counts, 500 counts per inch, no buttons, no state, enabling refused.
//
// A tablet of our own can take the library's place (the stand-in of tablet_stand_in.h,
// which tests and batch runs drive); it is bound through the same entry-point record.
#pragma once

#include <cstdint>

namespace cv {

struct TabletEntryPoints {
  int (*initialize)(int arg) = nullptr;
  void (*deinitialize)() = nullptr;
  int (*enable)(int on) = nullptr;
  void (*getDimensions)(std::int32_t *width, std::int32_t *height) = nullptr;
  void (*getResolution)(double *x, double *y) = nullptr;
  int (*getNumButtons)() = nullptr;
  int (*getState)(std::int32_t *x, std::int32_t *y, std::int32_t *buttons) = nullptr;
};

// Binds the library from the first folder holding it (either may be null or empty).
// True when all seven entry points were found; otherwise nothing stays bound.
bool LoadTabletLibrary(const char *programFolder, const char *supportFolder);
// Binds entry points that are not a library's (the stand-in); null unbinds.
void BindTabletEntryPoints(const TabletEntryPoints *points);
void UnloadTabletLibrary();
bool IsTabletLibraryBound();

// The wrappers (the library's calling conventions, its defaults without it).
int TabletInitialize(int arg);
void TabletDeinitialize();
int TabletEnable(int on);
void TabletGetDimensions(std::int32_t *width, std::int32_t *height);
void TabletGetResolution(double *x, double *y);
int TabletGetNumButtons();
int TabletGetState(std::int32_t *x, std::int32_t *y, std::int32_t *buttons);

}  // namespace cv
