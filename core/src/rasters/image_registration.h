// Image registration: an image becomes a raster table once its control points and
// coordinate system are known. The registration is taken from the image's own georeference
// (geotransform, ground control points, coordinate system) where it has one, otherwise
// from the registration window; one of the completions below then writes or applies it.
// Menu commands 413 (modify an image table's registration) and 414 (adjust its display).
#pragma once

#include <string>

#include "rasters/image_view_window.h"
#include "rasters/raster_tables.h"

namespace cv {

struct TableRecord;
struct TableStorage;

// What a registration in progress works on: the context handed to the completions.
struct RasterRegistrationJob {
  TableStorage *storage = nullptr;       // a new table's storage, owning raster
  RasterTableRecord *raster = nullptr;   // with its set-up
  TableRecord *table = nullptr;          // an open table whose registration is edited
  std::string imagePath, tabPath;
  int completed = 0;                     // the completion ran (1 confirmed, -1 cancelled)
  int written = 0;                       // the .TAB was written
  int openByCaller = 0;                  // the open-after completion leaves the opening to the caller
  int *outcome = nullptr;                // set by a new table's completion: 1 written, 0 not
  int *userCancelled = nullptr;          // set to 1 when the window's user cancelled it
};

// Completions, each called with (job, confirmed); each frees the job.
int WriteAndOpenRasterTable(void *job, int confirmed);
int WriteRasterTableOnly(void *job, int confirmed);
int CommitRegistrationEdit(void *job, int confirmed);
// The adjustment window's completion: (table, confirmed).
int CommitImageAdjustment(void *table, int confirmed);

// Fills the set-up from the image's georeference or the given values; complete (a
// coordinate system and three points) calls the completion at once and answers 1;
// otherwise the registration window takes over.
int RegisterRasterImage(RasterImageState *image, ControlPointSetup *setup, TableRecord *owner,
                        ImageWindowCompletion completion, void *job, int noWindow, const CoordSys *cs,
                        int count, const ControlPoint *points);
// 1 always; *known says whether the coordinate system came with the image.
int RegistrationFromImageGeoInfo(RasterImageState *image, ControlPointSetup *setup, int *known);
int RegistrationFromGrid(RasterImageState *image, ControlPointSetup *setup, int *known);

// The interactive (registration window) and open-after paths of WriteRasterTableFile: the
// image is opened, registered from its georeference or the window, and the .TAB written
// (and opened) when the registration completes; a cancelled one writes nothing. 1 when the
// registration completed or the window opened.
// openByCaller: the caller opens the written table itself (Open Table of an image).
int WriteRasterTableInteractively(const char *imagePath, const char *tabPath, int mode, int openAfter,
                                  int interactive, const CoordSys *cs, const ControlPoint *points, int count,
                                  int openByCaller = 0);
// The table engine's hook for an image file opened as a table (table_hooks.h imageTable).
int OpenImageTableFile(const char *imagePath, char *tabPath, int size);

// Menu commands 413 and 414.
int RunModifyRegistrationCommand();
int RunAdjustImageStylesCommand();

}  // namespace cv
