// Image registration: the set-up from the image's georeference or the given values, the
// hand-over to the registration window when it is incomplete, the completions that write,
// open or apply the registration, and the interactive and open-after paths of writing a new
// raster table.
#include "rasters/grid_engine.h"
#include "rasters/image_registration.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "commands/file_open_command.h"
#include "rasters/image_registration_window.h"
#include "foundation/mbstring.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_images.h"
#include "foundation/res_string.h"
#include "rasters/raster_engine.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "language/statements/statement_files.h"
#include "tables/definition/table_definition.h"
#include "tables/table_record.h"
#include "tables/sources/table_source.h"
#include "tables/table_versions.h"
#include "foundation/units.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

bool HasCoordSys(const CoordSys *cs) {
  static const CoordSys kNone{};
  return cs && std::memcmp(cs, &kNone, sizeof kNone) != 0;
}

void ReplacePoints(ControlPointSetup *setup, const ControlPoint *points, int count) {
  ControlPoint *copy = count > 0 ? new ControlPoint[static_cast<std::size_t>(count)]() : nullptr;
  for (int i = 0; i < count; ++i) copy[i] = points[i];
  delete[] setup->points;
  setup->points = copy;
  setup->count = static_cast<std::int16_t>(count);
}

RasterRegistrationJob *JobOf(void *job) { return static_cast<RasterRegistrationJob *>(job); }

TableStorage *StorageOf(RasterRegistrationJob *job) { return job ? job->storage : nullptr; }

// The .TAB of a new raster table from the job's storage, whole or not at all.
int WriteJobDefinition(RasterRegistrationJob *job) {
  TableStorage *s = StorageOf(job);
  if (!s || !s->tabFile) return 0;
  UpdateControlPointTransform(job->raster->setup);
  const int ok = WriteTabFile(s, nullptr);
  if (ok) job->written = 1;
  return ok;
}

// Everything the job holds: the image, the file handles, the storage with its records.
void FreeJob(RasterRegistrationJob *job) {
  if (!job) return;
  if (TableStorage *s = job->storage) {
    if (job->raster && job->raster->image) CloseRasterImage(job->raster);
    FreeTableStorage(s);
  }
  delete job;
}

int FinishNewTable(void *context, int confirmed, bool open) {
  RasterRegistrationJob *job = JobOf(context);
  if (!job) return 0;
  job->completed = confirmed ? 1 : -1;
  if (job->raster && job->raster->image) CloseRasterImage(job->raster);
  // A cancelled registration writes nothing: the .TAB was never begun.
  const int ok = confirmed ? WriteJobDefinition(job) : 0;
  if (job->outcome) *job->outcome = ok;
  const std::string tab = job->tabPath;
  FreeJob(job);
  if (ok && open) return OpenTableByPath(tab.c_str());
  return ok;
}

// The windows that show the table draw again.
void NotifyTableWindows(TableRecord *table) {
  if (!table) return;
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor))
    for (int i = 0; i < r->shownTableCount; ++i)
      if (r->shownTables[i] == table) {
        RedrawWindowByEvent(r->window);
        break;
      }
}

}  // namespace

// ---- Georeference ---------------------------------------------------------------------------

int RegistrationFromImageGeoInfo(RasterImageState *image, ControlPointSetup *setup, int *known) {
  if (known) *known = 0;
  // What the engine cannot tell leaves the set-up as it was, and says nothing.
  SavedErrors saved;
  SaveErrors(&saved);
  RasterGeoInfo *info = nullptr;
  if (!setup || !GetRasterGeoInfo(image, &info) || !info) {
    RestoreErrors(&saved);
    return 1;
  }
  RasterImageInfo size;
  const bool sized = GetRasterImageInfo(image, &size) != 0;
  std::vector<ControlPoint> points;
  if (info->pointCount >= 3 && info->points) {
    const int n = info->pointCount > 0x7fff ? 0x7fff : info->pointCount;
    for (int i = 0; i < n; ++i) {
      const RasterGeoPoint &g = info->points[i];
      // A pixel position must be a whole number the record can hold.
      if (!(std::fabs(g.pixel) <= 2e9) || !(std::fabs(g.line) <= 2e9)) continue;
      ControlPoint p;
      p.pixelX = static_cast<std::int32_t>(std::lround(g.pixel));
      p.pixelY = static_cast<std::int32_t>(std::lround(g.line));
      p.mapX = p.displayX = g.x;
      p.mapY = p.displayY = g.y;
      points.push_back(p);
    }
  } else if (info->hasTransform && sized) {
    // The geotransform as the image's four corners.
    const double *t = info->transform;
    const int corners[4][2] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    for (const auto &c : corners) {
      ControlPoint p;
      p.pixelX = c[0];
      p.pixelY = c[1];
      p.mapX = p.displayX = t[0] + c[0] * t[1] + c[1] * t[2];
      p.mapY = p.displayY = t[3] + c[0] * t[4] + c[1] * t[5];
      points.push_back(p);
    }
  }
  if (!points.empty()) ReplacePoints(setup, points.data(), static_cast<int>(points.size()));
  // An answer that places nothing and names no system is no georeference: the set-up stays
  // as it was, so that the user is asked whether to open the image unregistered.
  CoordSys read{};
  char clause[1024];
  if (info->wkt && *info->wkt &&
      SpatialReferenceToClause(info->wkt, static_cast<int>(std::strlen(info->wkt)), clause, sizeof clause) &&
      CoordSysFromClauseText(&read, clause, 1)) {
    setup->cs = read;
    if (known) *known = 1;
  } else if (!points.empty()) {
    PreferredCoordSys(&setup->cs);
  }
  RestoreErrors(&saved);
  FreeRasterGeoInfo(info);
  return 1;
}

// The four corners of an image through its geotransform, when the raster engine reads one
// whose corners are finite: the way its rows and columns run, a grid stored south up or
// turned included.
bool CornersFromGeoTransform(RasterImageState *image, const RasterImageInfo &size, ControlPoint *points) {
  SavedErrors saved;
  SaveErrors(&saved);
  RasterGeoInfo *info = nullptr;
  bool taken = false;
  if (GetRasterGeoInfo(image, &info) && info && info->hasTransform) {
    const double *t = info->transform;
    const int corners[4][2] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    taken = true;
    for (int i = 0; i < 4; ++i) {
      points[i].pixelX = corners[i][0];
      points[i].pixelY = corners[i][1];
      points[i].mapX = points[i].displayX = t[0] + corners[i][0] * t[1] + corners[i][1] * t[2];
      points[i].mapY = points[i].displayY = t[3] + corners[i][0] * t[4] + corners[i][1] * t[5];
      taken = taken && std::isfinite(points[i].mapX) && std::isfinite(points[i].mapY);
    }
  }
  FreeRasterGeoInfo(info);
  RestoreErrors(&saved);
  return taken;
}

// A grid's place: its four corners through the file's geotransform, else at the bounds the
// grid engine gives (rows from the north down); its coordinate system when the engine's
// clause reads (known then tells so); otherwise the preferred system.
int RegistrationFromGrid(RasterImageState *image, ControlPointSetup *setup, int *known) {
  if (known) *known = 0;
  RasterImageInfo size;
  char clause[256] = "";
  double b[4] = {0, 0, 0, 0};  // minimum x, minimum y, maximum x, maximum y
  if (!setup || !GetRasterImageInfo(image, &size) || !GetGridCoordSysClause(image, clause, sizeof clause, b))
    return 0;
  bool finite = true;
  for (double v : b) finite = finite && std::isfinite(v);
  ControlPoint placed[4];
  if (CornersFromGeoTransform(image, size, placed)) {
    ReplacePoints(setup, placed, 4);
  } else if (finite) {
    const double w = size.width, h = size.height;
    const double corners[4][4] = {{0, 0, b[0], b[3]}, {w, 0, b[2], b[3]}, {w, h, b[2], b[1]}, {0, h, b[0], b[1]}};
    ControlPoint points[4];
    for (int i = 0; i < 4; ++i) {
      points[i].pixelX = static_cast<std::int32_t>(corners[i][0]);
      points[i].pixelY = static_cast<std::int32_t>(corners[i][1]);
      points[i].mapX = points[i].displayX = corners[i][2];
      points[i].mapY = points[i].displayY = corners[i][3];
    }
    ReplacePoints(setup, points, 4);
  }
  CoordSys read{};
  if (clause[0] && CoordSysFromClauseText(&read, clause, 1)) {
    setup->cs = read;
    if (known) *known = 1;
  } else {
    PreferredCoordSys(&setup->cs);
  }
  return 1;
}

// ---- Registration ---------------------------------------------------------------------------

int RegisterRasterImage(RasterImageState *image, ControlPointSetup *setup, TableRecord *owner,
                        ImageWindowCompletion completion, void *context, int noWindow, const CoordSys *cs,
                        int count, const ControlPoint *points) {
  if (IsRegistrationWindowOpen()) {
    PostError(4, kMsgRegistrationOpen, nullptr, nullptr);
    return 0;
  }
  RasterImageInfo info;
  if (!image || !setup || !GetRasterImageInfo(image, &info)) return 0;
  RasterRegistrationJob *job = JobOf(context);
  if (job && job->raster) job->raster->setup = setup;
  int known = 0;
  const int taken = image->grid ? RegistrationFromGrid(image, setup, &known)
                                : RegistrationFromImageGeoInfo(image, setup, &known);
  if (!taken) return 0;
  if (cs && HasCoordSys(cs)) {
    setup->cs = *cs;
    known = 1;
  }
  if (count > 0 && points) ReplacePoints(setup, points, count);
  if (setup->count > 0 && !known && !noWindow) {
    int changed = 0;
    // Bounds asked of a NonEarth choice go into the .TAB as the plane's, as a Register
    // Table statement's do: nothing else places the plane on a map.
    if (!PickCoordSys(&setup->cs, 1, &changed)) return 0;
    setup->planeBounds = DblRect{1, 1, 0, 0};
    KeepControlPointPlaneBounds(setup);
    known = 1;
  }
  setup->cs.flags &= ~(kCsHasRecordAffine | kCsDisplay);
  const int units = CoordSysUnits(&setup->cs);
  if (units == kUnitDegree) setup->flags |= kControlPointsDegrees;
  else setup->flags &= ~kControlPointsDegrees;
  bool complete = false;
  if (setup->count > 0) {
    for (int i = 0; i < setup->count; ++i) {
      ControlPoint &p = setup->points[i];
      if (known) {
        const DblPoint map{p.mapX, p.mapY};
        DblPoint degrees = map;
        ConvertPointBetweenUnits(&degrees, kUnitDegree, &map, units, &setup->cs);
        p.displayX = degrees.x;
        p.displayY = degrees.y;
      }
    }
    RenumberControlPoints(setup->points, setup->count);
    complete = known && setup->count >= 3;
  }
  if (complete) {
    if (completion) completion(context, 1);
    return 1;
  }
  return OpenRegistrationWindow(image, setup, owner, completion, context, noWindow);
}

// ---- Completions ----------------------------------------------------------------------------

int WriteAndOpenRasterTable(void *job, int confirmed) {
  return FinishNewTable(job, confirmed, !(JobOf(job) && JobOf(job)->openByCaller));
}
int WriteRasterTableOnly(void *job, int confirmed) { return FinishNewTable(job, confirmed, false); }

int CommitRegistrationEdit(void *context, int confirmed) {
  RasterRegistrationJob *job = JobOf(context);
  if (!job) return 0;
  job->completed = confirmed ? 1 : -1;
  int ok = 1;
  if (confirmed && job->table && job->raster && job->raster->setup) {
    UpdateControlPointTransform(job->raster->setup);
    TableStorage *s = job->table->memberCount > 0 ? job->table->members[0] : nullptr;
    ok = s ? WriteTabFile(s, nullptr) : 0;
    // The table's objects are pixels: the system with the new pixel transform places them.
    if (s) SetObjectStoreCoordSys(&s->objects, &job->raster->setup->cs);
    NotifyTableWindows(job->table);
  }
  delete job;
  return ok;
}

int CommitImageAdjustment(void *context, int confirmed) {
  auto *table = static_cast<TableRecord *>(context);
  RasterTableRecord *raster = table ? GetTableRasterRecord(table) : nullptr;
  if (!raster) return 0;
  const RasterDisplaySettings &now = raster->display, &was = raster->savedDisplay;
  const bool changed = now.brightness != was.brightness || now.contrast != was.contrast || now.grey != was.grey ||
                       now.transparency != was.transparency || now.alpha != was.alpha ||
                       now.transparentColour != was.transparentColour;
  if (!confirmed || !changed) return 1;
  NotifyTableWindows(table);
  return table->memberCount > 0 && table->members[0] ? WriteTabFile(table->members[0], nullptr) : 0;
}

// ---- Writing a new raster table interactively -------------------------------------------------

int WriteRasterTableInteractively(const char *imagePath, const char *tabPath, int mode, int openAfter,
                                  int interactive, const CoordSys *cs, const ControlPoint *points, int count,
                                  int openByCaller) {
  if (!imagePath || !tabPath) return 0;
  TableStorage *s = NewTableStorage();
  RasterTableRecord *record = s ? NewRasterTableRecord() : nullptr;
  ControlPointSetup *setup = record ? NewControlPointSetup() : nullptr;
  if (!setup) {
    delete record;
    if (s) FreeTableStorage(s);
    return 0;
  }
  record->kind = mode == kRasterGrid ? kRasterGrid : kRasterImage;
  record->setup = setup;
  s->rasterInfo = record;  // freed with the storage
  auto *job = new RasterRegistrationJob;
  job->storage = s;
  job->raster = record;
  job->imagePath = imagePath;
  job->tabPath = tabPath;
  job->openByCaller = openByCaller;
  if (!OpenRasterImage(imagePath, record)) {
    FreeJob(job);
    return 0;
  }
  s->source.kind = kSourceKindRaster;
  MakeUniqueTableName(tabPath, s->name);
  SetTableVersions(s, record->kind == kRasterGrid ? 500 : 300);
  s->source.file = NewVFileHandleUnchecked(imagePath, kKindRaster);
  s->tabFile = s->source.file ? NewVFileHandle(tabPath, kKindTable) : 0;
  if (!s->tabFile) {
    FreeJob(job);
    return 0;
  }
  ImageWindowCompletion completion = openAfter ? WriteAndOpenRasterTable : WriteRasterTableOnly;
  const int noWindow = openAfter && !interactive ? 1 : 0;
  // From here the completion owns the job, whether it runs now or when the window closes.
  int outcome = -1, userCancelled = 0;
  job->outcome = &outcome;
  job->userCancelled = &userCancelled;
  const auto posted = GetErrorStack()->postCount;
  const int result = RegisterRasterImage(record->image, setup, nullptr, completion, job, noWindow, cs, count, points);
  if (!result) {
    // Points from the image, but the projection picker was cancelled.
    if (setup->count > 0 && GetErrorStack()->postCount == posted)
      PostError(4, kMsgNoSystemChosen, imagePath, nullptr);
    FreeJob(job);
    outcome = 0;
  } else if (outcome == -1) {
    // The window is open: its completion will say.
    job->outcome = nullptr;
    job->userCancelled = nullptr;
    return 1;
  }
  // A registration its user cancelled ends the work quietly: no table, nothing to tell.
  if (!outcome && GetErrorStack()->postCount == posted) {
    if (userCancelled) PostError(4, kMsgSilentFailure, nullptr, nullptr);
    else PostError(4, kMsgRasterNoGeoreference, imagePath, nullptr);
  }
  return outcome;
}

// ---- Opening an image as a table ------------------------------------------------------------

namespace {

// Whether the file's first line is a table definition's header (after a UTF-8 mark).
bool BeginsAsTableDefinition(const char *path) {
  std::FILE *f = std::fopen(path, "rb");
  if (!f) return false;
  char head[16] = "";
  const std::size_t n = std::fread(head, 1, sizeof head - 1, f);
  std::fclose(f);
  head[n] = '\0';
  const char *p = std::strncmp(head, "\xEF\xBB\xBF", 3) == 0 ? head + 3 : head;
  const char *header = LoadResString(kResTableHeader);
  return StringsEqualNoCaseN(p, header, static_cast<int>(std::strlen(header))) != 0;
}

}  // namespace

int OpenImageTableFile(const char *imagePath, char *tabPath, int size) {
  if (!imagePath || !tabPath || size <= 0) return -1;
  const char *dot = std::strrchr(imagePath, '.');
  const char *slash = std::strrchr(imagePath, '/');
  if (!dot || (slash && dot < slash)) return -1;
  std::string ext = dot + 1;
  for (char &c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == "tab" || CheckFileAccess(imagePath, 0) != 0) return -1;   // the table open says
  // Without the raster engine no file can be told an image: one that is no table definition
  // is refused here, in one message, rather than read as a definition it is not.
  if (!GetRasterEngine()) {
    if (BeginsAsTableDefinition(imagePath)) return -1;
    PostError(4, kMsgRasterEngineMissingForFile, imagePath, RasterEngineLibraryPath().c_str());
    return 0;
  }
  // An image is a file of a kind the raster engine offers (its open dialog's patterns).
  char patterns[1024] = "";
  bool image = false;
  if (GetRasterFileFilter(0, patterns, sizeof patterns)) {
    const std::string wanted = "*." + ext;
    for (const char *p = patterns; *p;) {
      const char *end = std::strchr(p, ';');
      const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
      image = image || (n == wanted.size() && std::strncmp(p, wanted.c_str(), n) == 0);
      p += n + (end ? 1 : 0);
    }
  }
  if (!image) return -1;
  // The .TAB beside the image, under its base name whatever the image's extension.
  char tab[kMaxPath];
  MakePathWithoutExtension(imagePath, tab);
  ReplaceExtension(tab, ".TAB");
  char found[kMaxPath];
  if (CheckFileAccess(tab, 0) != 0 && FindPathIgnoringCase(tab, found, sizeof found)) strcpyn(tab, found, sizeof tab);
  if (CheckFileAccess(tab, 0) != 0) {
    // No table yet: the image's own georeference, or its registration by the user, makes one.
    if (!WriteRasterTableInteractively(imagePath, tab, kRasterImage, 1, 1, nullptr, nullptr, 0, 1) ||
        CheckFileAccess(tab, 0) != 0)
      return 0;
  }
  strcpyn(tabPath, tab, size);
  return 1;
}

}  // namespace cv
