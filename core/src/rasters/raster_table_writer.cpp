// The raster section of a raster table's .TAB, and writing the .TAB of a newly registered
// image (Register Table ... Type "RASTER" / "GRID").
//
//   Type "RASTER"
//   (-10.5,60) (0,0) Label "Pt 1",
//   (12,60) (640,0) Label "Pt 2",
//   (12,35) (640,480) Label "Pt 3"
//   CoordSys Earth Projection 1, 104
//   Units "degree"
//   RasterStyle 1 60                 only the settings that differ from their defaults
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/held_files.h"
#include "foundation/file_kinds.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/image_registration.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "foundation/res_string.h"
#include "tables/definition/table_definition.h"
#include "tables/metadata/table_metadata.h"
#include "tables/sources/table_source.h"
#include "tables/table_versions.h"
#include "foundation/units.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

std::string Number12(double v) {
  char text[30];
  FormatDouble12(v, text, sizeof text);
  return text;
}

void AppendLine(std::string *out, const char *format, long value) {
  char line[64];
  std::snprintf(line, sizeof line, format, value);
  *out += line;
}

}  // namespace

void WriteRasterSection(TableStorage *storage, std::string *out, int wms) {
  auto *record = storage ? static_cast<const RasterTableRecord *>(storage->rasterInfo) : nullptr;
  if (!record || !out) return;
  const ControlPointSetup *setup = record->setup;
  const int count = setup ? setup->count : 0;
  const bool degrees = setup && (setup->flags & kControlPointsDegrees);
  if (!wms) {
    for (int i = 0; i < count; ++i) {
      const ControlPoint &p = setup->points[i];
      char label[2 * sizeof p.label + 4];
      QuoteText(label, p.label, sizeof label);
      char pixels[48];
      std::snprintf(pixels, sizeof pixels, ") (%ld,%ld) Label ", static_cast<long>(p.pixelX),
                    static_cast<long>(p.pixelY));
      *out += "  (" + Number12(degrees ? p.displayX : p.mapX) + "," + Number12(degrees ? p.displayY : p.mapY) +
              pixels + label + (i + 1 < count ? ",\n" : "\n");
    }
  }
  if (setup && (count > 0 || wms)) {
    CoordSys plain = setup->cs;
    plain.flags &= ~(kCsHasRecordAffine | kCsDisplay);
    // A NonEarth plane is written with the bounds it was registered with; an Earth system
    // and a plane without bounds are written bare.
    DblRect plane{};
    const int withBounds = !wms && GetControlPointPlaneBounds(setup, &plane);
    if (withBounds) MakeCoordSysBounded(&plain, plain.projectionType, &plain.params, &plane);
    char clause[1024];
    CoordSysToText(&plain, clause, sizeof clause, withBounds);
    *out += std::string("  ") + clause + "\n";
    if (!wms) {
      char unit[64];
      UnitKeyword(degrees ? kUnitDegree : CoordSysUnits(&plain), unit, sizeof unit);
      *out += std::string("  Units \"") + unit + "\"\n";
    }
  }
  const RasterDisplaySettings &d = record->display;
  if (record->kind == kRasterGrid) {
    *out += "  RasterStyle 6 1\n";
    return;
  }
  if (d.brightness != 50) AppendLine(out, "  RasterStyle 1 %ld\n", d.brightness);
  if (d.contrast != 50) AppendLine(out, "  RasterStyle 2 %ld\n", d.contrast);
  if (d.grey) *out += "  RasterStyle 3 1\n";
  if (d.transparency && !wms) *out += "  RasterStyle 4 1\n";
  if (d.colourSet && !wms) AppendLine(out, "  RasterStyle 7 %ld\n", static_cast<long>(d.transparentColour));
  if (d.alpha != 255) AppendLine(out, "  RasterStyle 8 %ld\n", d.alpha);
}

// A WMS table's .TAB: its description file, Type "WMS" and the coordinate system of the
// request's SRS; no control points (the image is fetched for every view).
int WriteWmsTableFile(const char *descriptionPath, const char *tabPath, const CoordSys *cs) {
  if (CheckFileAccess(descriptionPath, 0) != 0) {
    PostError(4, kMsgRasterImageMissing, descriptionPath, nullptr);
    return 0;
  }
  RasterTableRecord *record = NewRasterTableRecord();
  ControlPointSetup *setup = record ? NewControlPointSetup() : nullptr;
  if (!setup) {
    delete record;
    return 0;
  }
  record->kind = kRasterWms;
  record->setup = setup;
  if (cs) setup->cs = *cs;
  else SetDefaultLongLat(&setup->cs);
  TableStorage *s = NewTableStorage();
  if (!s) {
    CloseRasterTableData(record);
    return 0;
  }
  s->rasterInfo = record;  // freed with the storage
  s->source.kind = kSourceKindRaster;
  MakeUniqueTableName(tabPath, s->name);
  SetTableVersions(s, 300);
  s->source.file = NewVFileHandleUnchecked(descriptionPath, kKindRaster);
  s->tabFile = s->source.file ? NewVFileHandle(tabPath, kKindTable) : 0;
  const int ok = s->source.file && s->tabFile && WriteTabFile(s, nullptr);
  FreeTableStorage(s);
  return ok;
}

int WriteRasterTableFile(const char *imagePath, const char *tabPath, int mode, int interactive,
                         const CoordSys *cs, const ControlPoint *points, int count, int openAfter,
                         const char *imageNow, const MetadataNode *metadata) {
  if (!imagePath || !tabPath || count < 0 || (count > 0 && !points)) return 0;
  if (mode == kRasterWms) return WriteWmsTableFile(imagePath, tabPath, cs);
  for (int i = 0; i < count; ++i) {
    if (!IsUsableControlPoint(points[i].mapX, points[i].mapY)) {
      char given[64];
      std::snprintf(given, sizeof given, "%.15g, %.15g", points[i].mapX, points[i].mapY);
      PostError(4, kMsgRasterBadControlPoint, given, nullptr);
      return 0;
    }
  }
  if (count > 0x7fff) {
    PostError(4, kMsgRasterTooManyPoints, std::to_string(count).c_str(), nullptr);
    return 0;
  }
  const char *readFrom = imageNow ? imageNow : imagePath;
  if (CheckFileAccess(readFrom, 0) != 0) {
    PostError(4, kMsgRasterImageMissing, readFrom, nullptr);
    return 0;
  }
  if ((interactive || openAfter) && imageNow) return 0;  // only a finished image is registered so
  if (interactive || openAfter)
    return WriteRasterTableInteractively(imagePath, tabPath, mode, openAfter, interactive, cs, points, count);
  RasterTableRecord *record = NewRasterTableRecord();
  ControlPointSetup *setup = record ? NewControlPointSetup() : nullptr;
  if (!setup) {
    delete record;
    return 0;
  }
  record->kind = mode == kRasterGrid ? kRasterGrid : kRasterImage;
  record->setup = setup;
  TableStorage *s = NewTableStorage();
  if (!s) {
    CloseRasterTableData(record);
    return 0;
  }
  s->rasterInfo = record;  // freed with the storage
  int ok = RegisterRasterImageFile(readFrom, record, cs, points, count);
  if (ok) {
    s->source.kind = kSourceKindRaster;
    MakeUniqueTableName(tabPath, s->name);
    SetTableVersions(s, record->kind == kRasterGrid ? 500 : 300);
    s->source.file = NewVFileHandleUnchecked(imagePath, kKindRaster);
    s->tabFile = s->source.file ? NewVFileHandle(tabPath, kKindTable) : 0;
    if (metadata && metadata->firstChild) {
      int copied = 1;
      s->metadata = NewMetadataNode();
      if (s->metadata) s->metadata->firstChild = CopyMetadataNodes(metadata->firstChild, &copied);
      if (!s->metadata || !copied) ok = 0;
    }
    ok = ok && s->source.file && s->tabFile && WriteTabFile(s, nullptr);
  }
  FreeTableStorage(s);
  return ok;
}

int SaveRasterTableCopy(TableRecord *table, const char *tabPath) {
  TableStorage *s = table && table->memberCount > 0 ? table->members[0] : nullptr;
  if (!s || s->source.kind != kSourceKindRaster || !s->rasterInfo || !s->tabFile || !s->source.file || !tabPath)
    return 0;
  // Neither a file the system holds nor one the user marked read-only is written over.
  if (RefuseHeldOrReadOnlyFile(tabPath)) return 0;
  char folder[kMaxPath];
  strcpyn(folder, tabPath, sizeof folder);
  char *slash = std::strrchr(folder, '/');
  if (!slash) std::strcpy(folder, ".");
  else if (slash == folder) folder[1] = 0;
  else *slash = 0;
  if (!IsWritableByMode(folder)) {
    PostError(4, kMsgTableFolderNotWritable, folder, nullptr);
    return 0;
  }
  const int copy = NewVFileHandle(tabPath, kKindTable);
  if (!copy) return 0;
  // The table's own definition written to the copy's file: the image is named from the
  // copy's folder. The table keeps its own file throughout.
  const int own = s->tabFile;
  s->tabFile = copy;
  const int ok = WriteTabFile(s, nullptr);
  s->tabFile = own;
  VFileFree(copy);
  return ok;
}

}  // namespace cv
