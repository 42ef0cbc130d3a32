// Writing grids: the writers are GDAL's drivers that make files of floating-point cells and
// have a file extension of their own (GeoTIFF first, the default; then ASCII grid, Imagine
// and the others, by name). A grid being written keeps every cell in memory; its close makes
// the file under a temporary name in the same folder and renames it (and each file that goes
// with it) into place, so a grid is whole under its name or absent, even when the process is
// killed while writing.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <cpl_string.h>
#include <ogr_srs_api.h>

#include "grid_internal.h"

namespace cv::grid {

namespace {

constexpr const char *kDefaultWriter = "GTiff";

// GDAL gives the cell types a driver can create as one string of names with spaces between them,
// so a substring search is enough; a driver that declares no types is refused.
bool TakesFloats(GDALDriverH d) {
  const char *types = GDALGetMetadataItem(d, GDAL_DMD_CREATIONDATATYPES, nullptr);
  return types && (std::strstr(types, "Float32") || std::strstr(types, "Float64"));
}

// Accepts null, because FindWriteDriver passes on whatever the lookup by name returned. Create or
// CreateCopy is enough: WriteDatasetWhole calls GDALCreateCopy, which falls back on Create for a
// driver that has no copy routine of its own.
bool IsWriter(GDALDriverH d) {
  if (!d || !GDALGetMetadataItem(d, GDAL_DCAP_RASTER, nullptr)) return false;
  if (!GDALGetMetadataItem(d, GDAL_DCAP_CREATE, nullptr) &&
      !GDALGetMetadataItem(d, GDAL_DCAP_CREATECOPY, nullptr))
    return false;
  const char *ext = GDALGetMetadataItem(d, GDAL_DMD_EXTENSION, nullptr);
  return ext && ext[0] && TakesFloats(d);
}

// The writers in the order offered: the default first, then by name.
std::vector<GDALDriverH> Writers() {
  EnsureGdal();
  std::vector<GDALDriverH> out;
  for (int i = 0; i < GDALGetDriverCount(); ++i)
    if (GDALDriverH d = GDALGetDriver(i); IsWriter(d)) out.push_back(d);
  // The default is compared before the names, which keeps the order strict as std::sort requires:
  // AAIGrid, GTiff and HFA come out as GTiff, AAIGrid, HFA.
  std::sort(out.begin(), out.end(), [](GDALDriverH a, GDALDriverH b) {
    const char *na = GDALGetDriverShortName(a), *nb = GDALGetDriverShortName(b);
    const bool da = std::strcmp(na, kDefaultWriter) == 0, db = std::strcmp(nb, kDefaultWriter) == 0;
    if (da != db) return da;
    return std::strcmp(na, nb) < 0;
  });
  return out;
}

void FillEntry(GDALDriverH d, CvGridHandlerEntry *e) {
  // Zeroed first, so that no bytes of the caller's old record stay behind the texts; a text too
  // long for its field is cut by snprintf and still ends in a zero.
  std::memset(e, 0, sizeof *e);
  std::snprintf(e->name, sizeof e->name, "%s", GDALGetDriverShortName(d));
  std::snprintf(e->description, sizeof e->description, "%s", GDALGetDriverLongName(d));
  const char *ext = GDALGetMetadataItem(d, GDAL_DMD_EXTENSION, nullptr);
  std::snprintf(e->extension, sizeof e->extension, "%s", ext ? ext : "");
  e->kind = CV_GRID_KIND_CONTINUOUS;
  const char *types = GDALGetMetadataItem(d, GDAL_DMD_CREATIONDATATYPES, nullptr);
  // UInt16 is the type FinishClassified writes when the class numbers fit in it, hence the test
  // for it here.
  e->classified = types && std::strstr(types, "UInt16") ? 1 : 0;
}

std::string FileName(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the closing slash, so that Folder(path) + FileName(path) is path again; a bare file name
// gives an empty folder.
std::string Folder(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "name" of "name.ext" (the part the driver's own files share).
std::string Stem(const std::string &fileName) {
  // Only the last extension goes: "dem.shade.tif" gives "dem.shade". A name whose only dot is its
  // first character is kept whole, or the stem would be empty.
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

bool ValidDefinition(const CvGridDefinition *d) {
  // The cell count is multiplied in 64 bits: 70000 by 70000 is 4.9 billion, which would overflow
  // 32 bits and could slip under the limit.
  if (!d || d->tag != CV_GRID_DEFINITION_TAG || d->columns <= 0 || d->rows <= 0) return false;
  // At most 2^27 cells held in memory while writing (a gigabyte of doubles).
  if (static_cast<std::int64_t>(d->columns) * d->rows > CV_GRID_MAX_WRITE_CELLS) return false;
  // Written as "greater than" so that a NaN bound fails too. MemoryDataset relies on this for
  // cells of positive width and height.
  return d->maxX > d->minX && d->maxY > d->minY;
}

// Builds an empty one-band data set in memory with the grid's size, place and coordinate system;
// the caller owns it and must close it or hand it to WriteDatasetWhole.
GDALDatasetH MemoryDataset(const CvGrid *grid, GDALDataType type) {
  GDALDriverH mem = GDALGetDriverByName("MEM");
  if (!mem) return nullptr;
  const CvGridDefinition &d = grid->definition;
  GDALDatasetH ds = GDALCreate(mem, "", d.columns, d.rows, 1, type, nullptr);
  if (!ds) return nullptr;
  // Counted from the top left corner, with the row step negative because row 0 is the
  // northernmost: minX 0, maxX 100 and 50 columns give cells 2 wide, and maxY is the upper edge of
  // row 0.
  double transform[6] = {d.minX, (d.maxX - d.minX) / d.columns, 0, d.maxY, 0,
                         -(d.maxY - d.minY) / d.rows};
  GDALSetGeoTransform(ds, transform);
  if (!grid->wkt.empty()) {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    // Text that GDAL cannot interpret leaves the data set without a coordinate system and does not
    // fail the write. GDALSetSpatialRef takes a copy, so the reference is destroyed here in either
    // case.
    if (OSRSetFromUserInput(srs, grid->wkt.c_str()) == OGRERR_NONE) GDALSetSpatialRef(ds, srs);
    OSRDestroySpatialReference(srs);
  }
  return ds;
}

// Shared start of both kinds of grid. No file is touched yet: the driver, size and path are
// checked and the cells allocated. On success the caller holds the grid until the matching close
// deletes it; on failure *out is null, if it was given at all.
bool StartWriting(CvGrid::Role role, const char *handler, const char *file,
                  const CvGridDefinition *definition, std::uint32_t nullColour, CvGridHandle *out) {
  if (!out) return false;
  *out = nullptr;
  if (!file || !file[0] || std::strlen(file) >= CV_GRID_PATH_SIZE || !ValidDefinition(definition))
    return false;
  GDALDriverH driver = FindWriteDriver(handler && handler[0] ? handler : kDefaultWriter);
  if (!driver) return false;
  auto *grid = new CvGrid{};
  grid->role = role;
  grid->finalPath = file;
  // The driver is kept by its short name and looked up again when the grid is finished.
  grid->driver = GDALGetDriverShortName(driver);
  grid->definition = *definition;
  // The copied definition would still point at the caller's text, which may be gone by the close;
  // the text itself is kept in grid->wkt.
  grid->definition.wkt = nullptr;
  grid->wkt = definition->wkt ? definition->wkt : "";
  const std::size_t cells = static_cast<std::size_t>(definition->columns) * definition->rows;
  grid->values.assign(cells, 0.0);
  // Every cell starts without a value, so a cell the caller does not set comes out as null and not
  // as 0.
  grid->noValue.assign(cells, 1);
  grid->writeNullColour = nullColour;
  grid->raster.tag = CV_GRID_RASTER_TAG;
  grid->raster.columns = definition->columns;
  grid->raster.rows = definition->rows;
  grid->raster.type = role == CvGrid::kWriteClassified ? CV_GRID_CLASSIFIED : CV_GRID_CONTINUOUS;
  // Points into the same record, so a CvGrid must stay where it was allocated; a copy of it would
  // refer to the first one's block.
  grid->raster.inflections = grid->inflections;
  *out = grid;
  return true;
}

bool StoreCell(CvGrid *grid, CvGrid::Role role, std::int32_t column, std::int32_t row, double value,
               bool none) {
  // The role must match, so a class number cannot enter a continuous grid or the reverse. The
  // bounds are checked before the index is formed, since the vectors do not check it.
  if (!grid || grid->role != role || column < 0 || row < 0 || column >= grid->definition.columns ||
      row >= grid->definition.rows)
    return false;
  // Rows lie one after another: in a grid of 10 columns, column 3 of row 2 is cell 23. Setting a
  // cell again replaces its value and its flag.
  const std::size_t i = static_cast<std::size_t>(row) * grid->definition.columns + column;
  grid->values[i] = value;
  grid->noValue[i] = none ? 1 : 0;
  return true;
}

// A no-value number that no written cell holds.
double PickNoValue(const CvGrid *grid, double preferred) {
  double candidate = preferred;
  for (;;) {
    bool used = false;
    // Cells flagged as null are skipped, as the 0.0 they hold is no data. If a written cell holds
    // -9999, the next candidate is -10000; each candidate costs up to a full pass over the cells.
    for (std::size_t i = 0; i < grid->values.size() && !used; ++i)
      used = !grid->noValue[i] && grid->values[i] == candidate;
    if (!used) return candidate;
    candidate -= 1.0;
  }
}

bool FinishContinuous(CvGrid *grid) {
  QuietErrors quiet;
  GDALDatasetH mem = MemoryDataset(grid, GDT_Float64);
  if (!mem) return false;
  const double none = PickNoValue(grid, -9999.0);
  // The number standing for null goes into a copy of the cells, so memory for a second full set of
  // doubles is needed during the close.
  std::vector<double> cells(grid->values);
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (grid->noValue[i]) cells[i] = none;
  GDALRasterBandH band = GDALGetRasterBand(mem, 1);
  // The number must be declared on the band as well as stored in the cells, or readers would take
  // it for a real height.
  GDALSetRasterNoDataValue(band, none);
  const CvGridDefinition &d = grid->definition;
  if (GDALRasterIO(band, GF_Write, 0, 0, d.columns, d.rows, cells.data(), d.columns, d.rows,
                   GDT_Float64, 0, 0) != CE_None) {
    GDALClose(mem);
    return false;
  }
  std::uint16_t count = 0;
  // The block begins with a 16-bit count; memcpy reads it without assuming that a byte array is
  // aligned for it. A block left at zero, or with a count beyond the limit, is not stored in the
  // file.
  std::memcpy(&count, grid->inflections, 2);
  if (count > 0 && count <= CV_GRID_MAX_INFLECTIONS)
    GDALSetMetadataItem(mem, kInflectionsMetadataKey, InflectionsToText(grid->inflections).c_str(), nullptr);
  // WriteDatasetWhole closes mem whether it succeeds or not, so it must not be closed here, unlike
  // on the failed write above.
  return WriteDatasetWhole(mem, FindWriteDriver(grid->driver.c_str()), grid->finalPath);
}

bool FinishClassified(CvGrid *grid) {
  QuietErrors quiet;
  // UInt16 is used when every class number lies in 0..65534, with 65535 kept free for null. A
  // single -1 or 70000, in a cell or in the class list, turns the whole grid to Int32.
  bool small = true;
  for (std::size_t i = 0; i < grid->values.size(); ++i)
    if (!grid->noValue[i] && (grid->values[i] < 0 || grid->values[i] > 65534)) small = false;
  for (const CvGridClass &c : grid->classes)
    if (c.value < 0 || c.value > 65534) small = false;
  GDALDatasetH mem = MemoryDataset(grid, small ? GDT_UInt16 : GDT_Int32);
  if (!mem) return false;
  const double none = small ? 65535.0 : PickNoValue(grid, -2147483648.0);
  std::vector<double> cells(grid->values);
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (grid->noValue[i]) cells[i] = none;
  GDALRasterBandH band = GDALGetRasterBand(mem, 1);
  GDALSetRasterNoDataValue(band, none);
  const CvGridDefinition &d = grid->definition;
  bool ok = GDALRasterIO(band, GF_Write, 0, 0, d.columns, d.rows, cells.data(), d.columns, d.rows,
                         GDT_Float64, 0, 0) == CE_None;
  if (ok && small && !grid->classes.empty()) {
    std::int32_t top = 0;
    for (const CvGridClass &c : grid->classes) top = std::max(top, c.value);
    GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
    // GDAL finds a category's name by its position, so the list runs from 0 to the highest class
    // number: classes 3 and 7 need 8 names, with those at 0-2 and 4-6 empty. As small holds, there
    // are at most 65535 names and no negative index.
    std::vector<std::string> names(static_cast<std::size_t>(top) + 1);
    for (const CvGridClass &c : grid->classes) {
      // The colour is packed as 0xRRGGBB: 0xFF8000 gives 255, 128, 0. The last number makes the
      // class opaque.
      GDALColorEntry e{static_cast<short>((c.colour >> 16) & 0xFF), static_cast<short>((c.colour >> 8) & 0xFF),
                       static_cast<short>(c.colour & 0xFF), 255};
      GDALSetColorEntry(table, c.value, &e);
      // strnlen stops at the field's end, so a name that fills it without a closing zero is not
      // read beyond it.
      names[static_cast<std::size_t>(c.value)] = std::string(c.name, strnlen(c.name, sizeof c.name));
    }
    // The band takes its own copy of the table, so this one is destroyed at once.
    GDALSetRasterColorTable(band, table);
    GDALDestroyColorTable(table);
    CPLStringList list;
    for (const std::string &n : names) list.AddString(n.c_str());
    GDALSetRasterCategoryNames(band, list.List());
  }
  if (!ok) {
    GDALClose(mem);
    return false;
  }
  return WriteDatasetWhole(mem, FindWriteDriver(grid->driver.c_str()), grid->finalPath);
}

}  // namespace

// A driver that exists but cannot write grids gives null just as an unknown name does, so callers
// need a single check.
GDALDriverH FindWriteDriver(const char *name) {
  if (!name) return nullptr;
  EnsureGdal();
  GDALDriverH d = GDALGetDriverByName(name);
  return IsWriter(d) ? d : nullptr;
}

namespace {

// A hidden name that carries the process (".~cv<process>-g<stem>"), as every working name of
// ours beside a user's files does: what a process killed while it wrote left under it goes
// at the next start, table open or write in the folder.
std::string WorkingStemFor(const std::string &path) {
  // The process number keeps two processes writing the same grid apart: in process 4321 "dem.tif"
  // gives ".~cv4321-gdem".
  return ".~cv" + std::to_string(getpid()) + "-g" + Stem(FileName(path));
}

}  // namespace

// Stays in the folder of path because a rename cannot cross file systems, and keeps the extension
// because drivers may go by it: "/maps/dem.tif" becomes "/maps/.~cv4321-gdem.tif".
std::string WorkingPathFor(const std::string &path) {
  const std::string name = FileName(path);
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  return Folder(path) + WorkingStemFor(path) + extension;
}

// Takes over memory on every way out, including a missing driver.
bool WriteDatasetWhole(GDALDatasetH memory, GDALDriverH driver, const std::string &path) {
  if (!memory || !driver) {
    if (memory) GDALClose(memory);
    return false;
  }
  const std::string temp = WorkingPathFor(path);
  QuietErrors quiet;
  // FALSE lets the driver make a copy that is not exact, such as one in a narrower cell type,
  // where a strict copy would fail. A null result goes on to MoveWrittenDataset, which removes
  // what was begun.
  GDALDatasetH written = GDALCreateCopy(driver, temp.c_str(), memory, FALSE, nullptr, nullptr, nullptr);
  GDALClose(memory);
  return MoveWrittenDataset(written, path, path);
}

// The working name is worked out again from madeFor, so this must be the very path that was given
// to WorkingPathFor when the file was made. It differs from path when shading is closed into
// another file.
bool MoveWrittenDataset(GDALDatasetH written, const std::string &madeFor, const std::string &path,
                        const std::function<bool(const std::string &)> &finish) {
  const std::string folder = Folder(path), name = FileName(path);
  const std::string stem = Stem(name);
  const std::string temp = WorkingPathFor(madeFor), tempStem = WorkingStemFor(madeFor);
  QuietErrors quiet;
  if (!written) {
    VSIUnlink(temp.c_str());
    return false;
  }
  // The list must be taken while the data set is open; the names are copied because GDAL's list is
  // freed here.
  std::vector<std::string> files;
  if (char **list = GDALGetFileList(written)) {
    for (char **f = list; *f; ++f) files.push_back(*f);
    CSLDestroy(list);
  }
  // Closing writes out the blocks still held, so a full disk may show only then. Clearing the
  // error state first ensures that a failure seen afterwards comes from the close. finish runs
  // after it, and only if it went well, since it opens the same file by name.
  CPLErrorReset();
  GDALClose(written);
  const bool flushed = CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal &&
                       (!finish || finish(temp));
  // The driver's files, the auxiliary file the close may have added among them.
  if (VSIStatBufL st; VSIStatL((temp + ".aux.xml").c_str(), &st) == 0 &&
                      std::find(files.begin(), files.end(), temp + ".aux.xml") == files.end())
    files.push_back(temp + ".aux.xml");
  bool ok = flushed;
  std::vector<std::pair<std::string, std::string>> moves;
  for (const std::string &f : files) {
    const std::string base = FileName(f);
    // A file in another folder or without the working stem has no known new name. It fails the
    // whole move and is itself left alone, because only files in moves and temp are deleted.
    if (Folder(f) != folder || base.compare(0, tempStem.size(), tempStem) != 0) {
      ok = false;
      continue;
    }
    // What follows the working stem is kept, so side files stay matched to the grid:
    // ".~cv4321-gdem.prj" becomes "dem.prj" and ".~cv4321-gdem.tif.aux.xml" becomes
    // "dem.tif.aux.xml".
    moves.emplace_back(f, folder + stem + base.substr(tempStem.size()));
  }
  if (!ok || moves.empty()) {
    for (const auto &m : moves) VSIUnlink(m.first.c_str());
    VSIUnlink(temp.c_str());
    return false;
  }
  // The grid's own file last: until it is there, nothing of the new grid is under its name.
  std::stable_partition(moves.begin(), moves.end(),
                        [&](const auto &m) { return m.first != temp; });
  // An auxiliary file of an earlier grid of that name would describe the wrong cells.
  const std::string oldAux = path + ".aux.xml";
  // Skipped when the new grid brings its own auxiliary file, since the rename then replaces the
  // old one.
  if (std::none_of(moves.begin(), moves.end(), [&](const auto &m) { return m.second == oldAux; }))
    VSIUnlink(oldAux.c_str());
  for (const auto &m : moves)
    if (std::rename(m.first.c_str(), m.second.c_str()) != 0) ok = false;
  if (!ok)
    for (const auto &m : moves) VSIUnlink(m.first.c_str());
  return ok;
}

}  // namespace cv::grid

using cv::CvGrid;
using cv::CvGridHandle;
using namespace cv;

// The caller's buffer must hold CV_GRID_HANDLER_NAME_SIZE bytes, as its real size is not passed.
CV_GRID_EXPORT int32_t GE_GetDefaultWriteHandler(int32_t kind, char *name) {
  if (kind != CV_GRID_KIND_CONTINUOUS || !name || !grid::FindWriteDriver(grid::kDefaultWriter)) return 0;
  std::snprintf(name, CV_GRID_HANDLER_NAME_SIZE, "%s", grid::kDefaultWriter);
  return 1;
}

CV_GRID_EXPORT int32_t GE_CountWriteHandlers(int32_t kind, int32_t *count) {
  if (kind != CV_GRID_KIND_CONTINUOUS || !count) return 0;
  *count = static_cast<int32_t>(grid::Writers().size());
  return 1;
}

// Fills at most count entries in the order of Writers() and leaves any beyond the last writer
// untouched. The number filled is not returned; GE_CountWriteHandlers gives the total.
CV_GRID_EXPORT int32_t GE_FindWriteHandlers(int32_t kind, CvGridHandlerEntry *entries, int32_t count) {
  if (kind != CV_GRID_KIND_CONTINUOUS || !entries || count <= 0) return 0;
  const std::vector<GDALDriverH> writers = grid::Writers();
  const std::size_t n = std::min(writers.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) grid::FillEntry(writers[i], &entries[i]);
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetHandlerInfo(int32_t kind, const char *name, CvGridHandlerEntry *out) {
  if (kind != CV_GRID_KIND_CONTINUOUS) return 0;
  GDALDriverH d = grid::FindWriteDriver(name);
  if (!d) return 0;
  // A null out is allowed and makes the call a plain test of whether the handler can write.
  if (out) grid::FillEntry(d, out);
  return 1;
}

CV_GRID_EXPORT int32_t GE_GetDefaultFileExtension(int32_t kind, const char *handler, char *extension) {
  if (kind != CV_GRID_KIND_CONTINUOUS || !extension) return 0;
  GDALDriverH d = grid::FindWriteDriver(handler && handler[0] ? handler : grid::kDefaultWriter);
  if (!d) return 0;
  const char *ext = GDALGetMetadataItem(d, GDAL_DMD_EXTENSION, nullptr);
  // The buffer must have room for 32 bytes; a longer extension is cut.
  std::snprintf(extension, 32, "%s", ext ? ext : "");
  return 1;
}

CV_GRID_EXPORT int32_t GE_CreateContinuousGrid(const char *handler, const char *file,
                                               const unsigned char *inflections, int32_t one,
                                               uint32_t nullColour, const CvGridDefinition *definition,
                                               double minimum, double maximum, CvGridHandle *out) {
  if (!grid::StartWriting(CvGrid::kWriteContinuous, handler, file, definition, nullColour, out)) return 0;
  // Without a block the one in the record stays zero, its count included, and FinishContinuous
  // then stores no inflections.
  if (inflections) std::memcpy((*out)->inflections, inflections, CV_GRID_INFLECTION_BLOCK_SIZE);
  (*out)->raster.minimum = minimum;
  (*out)->raster.maximum = maximum;
  return 1;
}

CV_GRID_EXPORT int32_t GE_WriteContinuousValue(CvGridHandle h, int32_t column, int32_t row, double value) {
  // NaN is the one value unequal to itself. It is stored as a cell without value, because as a
  // number it would never match the null value declared in the file.
  if (value != value) return grid::StoreCell(h, CvGrid::kWriteContinuous, column, row, 0.0, true) ? 1 : 0;
  return grid::StoreCell(h, CvGrid::kWriteContinuous, column, row, value, false) ? 1 : 0;
}

CV_GRID_EXPORT int32_t GE_WriteNull(CvGridHandle h, int32_t column, int32_t row) {
  if (!h || (h->role != CvGrid::kWriteContinuous && h->role != CvGrid::kWriteClassified)) return 0;
  // Passing the grid's own role makes StoreCell's role check hold, so one call serves both kinds
  // of written grid.
  return grid::StoreCell(h, h->role, column, row, 0.0, true) ? 1 : 0;
}

// The caller's handle is cleared before the file is made and the grid is deleted even if that
// fails, so a close cannot be tried again: a second call finds null and returns 0.
CV_GRID_EXPORT int32_t GE_CloseContinuousGrid(CvGridHandle *handle) {
  if (!handle || !*handle || (*handle)->role != CvGrid::kWriteContinuous) return 0;
  CvGrid *g = *handle;
  *handle = nullptr;
  const bool ok = grid::FinishContinuous(g);
  delete g;
  return ok ? 1 : 0;
}

CV_GRID_EXPORT int32_t GE_CreateClassifiedGrid(const char *handler, const char *file,
                                               const CvGridClass *classes, int32_t classCount,
                                               uint32_t nullColour, const CvGridDefinition *definition,
                                               CvGridHandle *out) {
  // Checked before StartWriting, so a bad class list is refused before a grid has been allocated.
  if (classCount < 0 || (classCount > 0 && !classes) || classCount > 65535) return 0;
  if (!grid::StartWriting(CvGrid::kWriteClassified, handler, file, definition, nullColour, out)) return 0;
  // The classes are copied, so the caller's array is not needed after this call.
  if (classCount > 0) (*out)->classes.assign(classes, classes + classCount);
  return 1;
}

CV_GRID_EXPORT int32_t GE_WriteClassifiedValue(CvGridHandle h, int32_t column, int32_t row, int32_t value) {
  // A 32-bit class number fits a double exactly. It is not compared with the class list; a number
  // without a class is written with no name or colour of its own.
  return grid::StoreCell(h, CvGrid::kWriteClassified, column, row, value, false) ? 1 : 0;
}

CV_GRID_EXPORT int32_t GE_CloseClassifiedGrid(CvGridHandle *handle) {
  if (!handle || !*handle || (*handle)->role != CvGrid::kWriteClassified) return 0;
  CvGrid *g = *handle;
  *handle = nullptr;
  const bool ok = grid::FinishClassified(g);
  delete g;
  return ok ? 1 : 0;
}
