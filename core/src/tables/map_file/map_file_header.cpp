// The map file header: the record-size table at offset 0, the header at offset 256 with
// its coordinate-system fields, and creating, opening and closing map files.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "tables/map_file/map_file.h"
#include "tables/formats/dbase/dbase_source.h"
#include "tables/map_file/map_file_internal.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "foundation/units.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace mapimpl;

namespace {

// A scale of the integer grid as bounds of any area give it (the system keeps scales
// within 1e-20..1e20 in magnitude).
bool UsableGridScale(double scale) {
  const double m = std::fabs(scale);
  return m >= 1e-20 && m <= 1e20;
}

const std::uint8_t kBuiltinSizes[72] = {
    0x0A, 0x0E, 0x15, 0x0E, 0x16, 0x1B, 0xA2, 0xA6, 0xAB, 0x1A, 0x2A, 0x2F, 0xA5, 0xA9, 0xB5,
    0xA7, 0xB5, 0xD9, 0x0F, 0x17, 0x23, 0x13, 0x1F, 0x2B, 0x0F, 0x17, 0x23, 0x4F, 0x57, 0x63,
    0x9C, 0xA4, 0xA9, 0xA0, 0xA8, 0xAD, 0xA4, 0xA8, 0xAD, 0x16, 0x1A, 0x39, 0x0D, 0x11, 0x37,
    0xA5, 0xA9, 0xB5, 0xA4, 0xA8, 0xAD, 0xB2, 0xB6, 0xDC, 0xBD, 0xBD, 0xF4, 0x2B, 0x2F, 0x55,
    0xC8, 0xCC, 0xD8, 0xC7, 0xCB, 0xD0, 0xD3, 0xD7, 0xFD, 0xC2, 0xC2, 0xF9};

struct BuiltinTable {
  std::uint8_t bytes[256];
  BuiltinTable() {
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes + 1, kBuiltinSizes, sizeof kBuiltinSizes);
  }
};
const BuiltinTable g_builtin;

// Smallest block that still holds a leaf header and the largest built-in record.
constexpr int kMinBlockSize = kMapLeafHeader + 125;

// The record-size table that a file declares: its own codes above 72 are taken, but
// the built-in codes must mean what this program reads, or the file is refused.
int LoadTypeSizeTable(MapFileState *st) {
  std::memcpy(st->typeSizes, g_builtin.bytes, 256);
  if (st->highestCode <= kMapBuiltinHighestCode) return 1;
  std::uint8_t table[256];
  if (MapFileRead(st, 0, table, 256) != 256) {
    PostMapError(st, kMsgMapBadSizeTable);
    return 0;
  }
  for (int c = 0; c <= kMapBuiltinHighestCode; ++c) {
    if (table[c] != g_builtin.bytes[c]) {
      PostMapError(st, kMsgMapBadSizeTable);
      return 0;
    }
  }
  for (int c = kMapBuiltinHighestCode + 1; c < 256; ++c) {
    // A code the file does not cover, or one too short for its row field, cannot be
    // passed over: it ends a leaf.
    int size = table[c] & 0x7F;
    st->typeSizes[c] = (c <= st->highestCode && size >= 5) ? table[c] : 0;
  }
  return 1;
}

int LegacyUnitsCode(int u) {
  if (u <= 7) return u;
  if (u == 8) return 3;
  return 0;
}

}  // namespace

const std::uint8_t *BuiltinTypeSizeTable() { return g_builtin.bytes; }

int MapRecordSize(const MapFileState *st, int code) {
  if (code < 0 || code > 255) return 0;
  const std::uint8_t *t = st ? st->typeSizes : g_builtin.bytes;
  return t[code] & 0x7F;
}

bool MapCodeHasData(const MapFileState *st, int code) {
  if (code < 0 || code > 255) return false;
  const std::uint8_t *t = st ? st->typeSizes : g_builtin.bytes;
  return (t[code] & 0x80) != 0;
}

void ClearMapFileState(MapFileState *st) {
  std::memset(st, 0, sizeof *st);
  NoteMapFileChange(st);  // buffers filled before this open know nothing of it
  st->file = 0;
  st->magic = kMapMagic;
  st->charset = static_cast<std::uint32_t>(SystemCharset());
  std::memcpy(st->typeSizes, g_builtin.bytes, 256);
}

int GetMapPenCount(const MapFileState *st) { return st->styleCounts[kSlotPen]; }
int GetMapSymbolCount(const MapFileState *st) { return st->styleCounts[kSlotSymbol]; }
int GetMapFontCount(const MapFileState *st) { return st->styleCounts[kSlotFont]; }

// ---- Reading --------------------------------------------------------------------------------

int ReadMapHeader(MapFileState *st, MapHeaderImage *image) {
  std::uint8_t h[kMapHeaderMax];
  std::memset(h, 0, sizeof h);
  int n = MapFileRead(st, kMapHeaderOffset, h, kMapHeaderMax);
  if (n < 105 || GetU32(h) != st->magic) {
    PostMapError(st, kMsgMapBadHeader);
    return 0;
  }
  const int version = GetI16(h + 4);
  int need = 105;
  if (version >= 800) need = 360;
  else if (version >= 500) need = 312;
  else if (version >= 400) need = 256;
  else if (version >= 200) need = 216;
  if (n < need) {
    PostMapError(st, kMsgMapBadHeader);
    return 0;
  }
  const int blockSize = GetI16(h + 6);
  if (blockSize < kMinBlockSize) {
    PostMapError(st, kMsgMapBadBlockSize);
    return 0;
  }
  st->version = static_cast<std::int16_t>(version);
  st->blockSize = static_cast<std::int16_t>(blockSize);
  st->unitFactor = GetF64(h + 8);
  st->unitsCode = h[94];
  st->depth = h[95];
  st->scaleExponent = h[96];
  st->highestCode = h[99];
  for (int i = 0; i < 5; ++i) st->styleCounts[i] = h[100 + i];
  st->root = GetU32(h + 48);
  st->freeHead = GetU32(h + 52);
  st->firstStyleBlock = GetU32(h + 56);
  st->rootRect = GetRect(h + 16);
  st->zm = 0;

  image->bounds = GetRect(h + 16);
  image->extent = GetRect(h + 32);
  image->pointCount = GetU32(h + 60);
  image->lineCount = GetU32(h + 64);
  image->closedCount = GetU32(h + 68);
  image->otherCount = GetU32(h + 72);
  image->maxDataSize = GetU32(h + 76);
  image->dataBufferSize = 4;

  CoordSysParams p;
  ClearCoordSysParams(&p);
  int type;
  double sx, sy, dx = 0, dy = 0;
  const int quadrant = h[97] >= 1 && h[97] <= 4 ? h[97] : 1;
  if (version < 200) {
    double scale = std::pow(10.0, st->scaleExponent);
    if (h[98]) {
      type = kProjLongLat;
      GetDatumParams(0, &p.datum);
      p.proj[0] = 0;
      p.longLatQuadrant = static_cast<std::uint8_t>(quadrant);
    } else {
      type = kProjNonEarth;
      SetNonEarthParams(&p, st->unitsCode, 1);
      p.datum.reserved[1] = static_cast<std::uint8_t>(quadrant);
      if (st->unitFactor != 0) scale /= st->unitFactor;
    }
    sx = sy = scale;
  } else {
    type = h[109];
    if (!IsValidProjectionType(type)) type = 0;
    int ellipsoid = h[110];
    if (!IsValidEllipsoidNumber(ellipsoid)) ellipsoid = 28;
    int units = h[111];
    if (!IsValidUnit(units)) units = 7;
    if (type == kProjNonEarth) {
      SetNonEarthParams(&p, static_cast<std::uint16_t>(units), 1);
      p.datum.reserved[1] = static_cast<std::uint8_t>(quadrant);
    } else {
      ClearDatumBlock(&p.datum);
      p.datum.ellipsoid = static_cast<std::uint8_t>(ellipsoid);
      p.datum.dX = GetF64(h + 192);
      p.datum.dY = GetF64(h + 200);
      p.datum.dZ = GetF64(h + 208);
      if (version >= 400) {
        p.datum.rX = GetF64(h + 216);
        p.datum.rY = GetF64(h + 224);
        p.datum.rZ = GetF64(h + 232);
        p.datum.scale = GetF64(h + 240);
        p.datum.primeMeridian = GetF64(h + 248);
      }
      int number = GetU16(h + 106);
      if (DatumNumberMatches(number, &p.datum)) p.datum.datumNumber = static_cast<std::uint16_t>(number);
      if (type == kProjLongLat) {
        p.proj[0] = 0;
        p.longLatQuadrant = static_cast<std::uint8_t>(quadrant);
      } else {
        p.units = static_cast<std::uint16_t>(units);
        int count = ProjectionParamCount(type);
        if (count > 6 || count < 0) {
          PostMapError(st, kMsgMapBadHeader);
          return 0;
        }
        for (int i = 0; i < count; ++i) p.proj[i] = GetF64(h + 144 + 8 * i);
      }
    }
    sx = GetF64(h + 112);
    sy = GetF64(h + 120);
    dx = GetF64(h + 128);
    dy = GetF64(h + 136);
    // The grid's scales come from bounds that enclose an area: a scale of 0, beyond the
    // range any bounds give, or not a number would put every object on one line or
    // nowhere. Such a header is damaged.
    if (!UsableGridScale(sx) || !UsableGridScale(sy) || !std::isfinite(dx) || !std::isfinite(dy)) {
      PostMapError(st, kMsgMapBadHeader);
      return 0;
    }
  }
  if (version >= 500 && h[256] != 0) {
    p.affineFlags = h[256] & 1u;
    int au = h[257];
    p.affineUnits = static_cast<std::uint16_t>(IsValidUnit(au) ? au : 7);
    for (int i = 0; i < 6; ++i) p.affine[i] = GetF64(h + 264 + 8 * i);
    if (!InvertAffineCoefficients(p.affine, p.inverseAffine)) {
      PostMapError(st, kMsgMapBadHeader);
      return 0;
    }
  }
  if (version >= 800 && h[312] != 0) {
    p.supportMZ = 1;
    p.reserved[0] = h[313];
    p.reserved[1] = h[314];
    std::memcpy(image->zmBlock, h + 320, 32);
    st->zm = 1;
  }
  MakeCoordSysScaled(&image->coordSys, type, &p, sx, sy, dx, dy);
  if (!LoadTypeSizeTable(st)) return 0;
  FreeStyleTables(st);
  return LoadStyleTables(st);
}

// ---- Writing --------------------------------------------------------------------------------

int WriteMapHeader(MapFileState *st, MapHeaderImage *image) {
  if (st->highestCode < kMapBuiltinHighestCode) {
    st->highestCode = kMapBuiltinHighestCode;
    std::memcpy(st->typeSizes, g_builtin.bytes, 256);
    if (MapFileWrite(st, 0, g_builtin.bytes, 256) != 256) {
      PostMapError(st, kMsgMapFileIo);
      return 0;
    }
  }
  std::uint8_t h[kMapHeaderMax];
  std::memset(h, 0, sizeof h);
  const CoordSys *cs = &image->coordSys;
  PutU32(h, st->magic);
  PutU16(h + 4, static_cast<std::uint16_t>(st->version));
  PutU16(h + 6, static_cast<std::uint16_t>(st->blockSize));
  PutF64(h + 8, st->unitFactor);
  PutRect(h + 16, image->bounds);
  PutRect(h + 32, image->extent);
  PutU32(h + 48, st->root);
  PutU32(h + 52, st->freeHead);
  PutU32(h + 56, st->firstStyleBlock);
  PutU32(h + 60, image->pointCount);
  PutU32(h + 64, image->lineCount);
  PutU32(h + 68, image->closedCount);
  PutU32(h + 72, image->otherCount);
  PutU32(h + 76, image->maxDataSize);
  h[94] = st->unitsCode;
  h[95] = st->depth;
  h[96] = st->scaleExponent;
  h[97] = static_cast<std::uint8_t>(GetCoordSysDisplayQuadrant(cs));
  h[98] = cs->projectionType == kProjLongLat ? 1 : 0;
  h[99] = st->highestCode;
  for (int i = 0; i < 5; ++i) h[100 + i] = st->styleCounts[i];

  std::int16_t type = 0;
  CoordSysParams p;
  double sx, sy, dx, dy;
  GetCoordSysStorageFields(cs, &type, &p, &sx, &sy, &dx, &dy);
  if (st->version >= 200) {
    h[109] = static_cast<std::uint8_t>(type);
    h[111] = static_cast<std::uint8_t>(CoordSysBaseUnits(cs));
    PutF64(h + 112, sx);
    PutF64(h + 120, sy);
    PutF64(h + 128, dx);
    PutF64(h + 136, dy);
    if (type != 0) {
      h[110] = p.datum.ellipsoid;
      PutU16(h + 106, p.datum.datumNumber);
      PutF64(h + 192, p.datum.dX);
      PutF64(h + 200, p.datum.dY);
      PutF64(h + 208, p.datum.dZ);
      int count = type == kProjLongLat ? 0 : ProjectionParamCount(type);
      if (count > 6 || count < 0) {
        PostMapError(st, kMsgMapBadHeader);
        return 0;
      }
      for (int i = 0; i < count; ++i) PutF64(h + 144 + 8 * i, p.proj[i]);
      if (st->version >= 400) {
        PutF64(h + 216, p.datum.rX);
        PutF64(h + 224, p.datum.rY);
        PutF64(h + 232, p.datum.rZ);
        PutF64(h + 240, p.datum.scale);
        PutF64(h + 248, p.datum.primeMeridian);
      }
    }
  }
  if (st->version >= 500) {
    h[256] = static_cast<std::uint8_t>(p.affineFlags & 1u);
    h[257] = static_cast<std::uint8_t>(p.affineUnits);
    for (int i = 0; i < 6; ++i) PutF64(h + 264 + 8 * i, p.affine[i]);
  }
  if (st->version >= 800 && p.supportMZ) {
    h[312] = static_cast<std::uint8_t>(p.supportMZ);
    h[313] = p.reserved[0];
    h[314] = p.reserved[1];
    std::memcpy(h + 320, image->zmBlock, 32);
  }
  int length = 105;
  if (st->version >= 800) length = 360;
  else if (st->version >= 500) length = 312;
  else if (st->version >= 400) length = 256;
  else if (st->version >= 200) length = 216;
  if (MapFileWrite(st, kMapHeaderOffset, h, length) != length) {
    PostMapError(st, kMsgMapFileIo);
    return 0;
  }
  image->headerChanged = 0;
  return 1;
}

int InitMapHeader(MapFileState *st, MapHeaderImage *image, const CoordSys *cs) {
  image->coordSys = *cs;
  if (CoordSysSupportsMZ(cs)) {
    st->version = 800;
    st->zm = 1;
  } else {
    st->version = 500;
  }
  st->blockSize = kMapDefaultBlockSize;
  st->highestCode = 0;  // WriteMapHeader writes the built-in table and makes it 72
  double sx = 1, sy = 1;
  GetCoordSysStorageFields(cs, nullptr, nullptr, &sx, &sy, nullptr, nullptr);
  double larger = std::fabs(sx) > std::fabs(sy) ? std::fabs(sx) : std::fabs(sy);
  double lg = larger > 0 ? std::log10(larger) : 0;
  st->scaleExponent = lg > 0 ? static_cast<std::uint8_t>(std::trunc(lg)) : 0;
  int u = CoordSysBaseUnits(cs);
  st->unitsCode = static_cast<std::uint8_t>(LegacyUnitsCode(u));
  double factor = 1.0;
  ConvertUnits(&factor, st->unitsCode, 1.0, u);
  st->unitFactor = factor;
  if (!WriteMapHeader(st, image)) return 0;
  std::int64_t len = 616;
  len = (len + st->blockSize - 1) / st->blockSize * st->blockSize;
  if (!MapFileSetLength(st, len)) {
    PostMapError(st, kMsgMapFileIo);
    return 0;
  }
  return 1;
}

// ---- Files --------------------------------------------------------------------------------

namespace {

// The charset of the file's texts: the one the table engine gives, else the base
// file's, else the system's.
std::uint32_t MapCharset(int baseFile, int charset) {
  if (charset >= 0) return static_cast<std::uint32_t>(charset);
  if (baseFile) {
    const int c = VFileGetCharset(baseFile);
    if (c >= 0) return static_cast<std::uint32_t>(c);
  }
  return static_cast<std::uint32_t>(SystemCharset());
}

void ShowFullRangeBounds(const MapFileState *st) {
  char name[kMaxFileName] = "";
  VFileGetName(st->file, name);
  char text[600];
  std::snprintf(text, sizeof text, LoadResString(kMsgMapFullRangeBounds), name);
  ShowMessage("%s", text);
}

}  // namespace

int CreateMapFile(MapFileState *st, MapHeaderImage *image, int baseFile, const char *name, int kind,
                  const CoordSys *cs, int temporary, int charset) {
  ClearMapFileState(st);
  std::memset(image, 0, sizeof *image);
  if (kind == -1) kind = temporary ? kKindNone : kKindMap;
  st->file = NewVFileFor(baseFile, name, kind);
  if (!st->file) return 0;
  st->charset = MapCharset(baseFile, charset);
  if (VFileOpenBinary(st->file, kVFileCreate, nullptr) < 0) {
    FreeMapFile(st);
    return 0;
  }
  ++st->uses;
  int ok = InitMapHeader(st, image, cs) && LoadStyleTables(st);
  --st->uses;
  if (VFileClose(st->file) != 0) ok = 0;
  if (!ok) {
    DeleteMapFile(st);
    return 0;
  }
  return 1;
}

int OpenMapFile(MapFileState *st, MapHeaderImage *image, int baseFile, const char *name, int kind,
                int charset) {
  ClearMapFileState(st);
  std::memset(image, 0, sizeof *image);
  if (kind <= 0) kind = kKindMap;
  st->file = NewVFileFor(baseFile, name, kind);
  if (!st->file) return 0;
  st->charset = MapCharset(baseFile, charset);
  if (VFileOpenBinary(st->file, kVFileRead, nullptr) < 0) {
    FreeMapFile(st);
    return 0;
  }
  ++st->uses;
  const int ok = ReadMapHeader(st, image);
  --st->uses;
  VFileClose(st->file);
  if (!ok) {
    FreeMapFile(st);
    return 0;
  }
  const IntRect &b = image->bounds;
  if (b.x1 == -2147483647 && b.y1 == -2147483647 && b.x2 == 2147483647 && b.y2 == 2147483647)
    ShowFullRangeBounds(st);
  return 1;
}

int BeginMapFileUse(MapFileState *st, MapHeaderImage *image, int mode, int *changed) {
  if (changed) *changed = 0;
  if (!st->file) {
    PostMapError(st, kMsgMapFileIo);
    return 0;
  }
  int moved = 0;
  if (VFileOpenBinary(st->file, mode, &moved) < 0) return 0;
  ++st->uses;
  if (moved & 1) {
    // Somebody else wrote the file: what we hold of it is stale, the blocks in our
    // buffers included.
    if (changed) *changed = 1;
    NoteMapFileChange(st);
    ClearMapBlockCache(st);
    if (!MapFileImageDirty(st)) DropMapFileImage(st);
    if (!ReadMapHeader(st, image)) {
      --st->uses;
      VFileClose(st->file);
      return 0;
    }
  }
  return 1;
}

int EndMapFileUse(MapFileState *st, MapHeaderImage *image) {
  if (st->uses <= 0 || !st->file) return 0;
  int ok = 1;
  if (image && image->headerChanged && VFileAccessMode(st->file) != kVFileRead)
    ok = WriteMapHeader(st, image);
  // The last use: what the image changed goes to the file while it is open.
  if (st->uses == 1 && !WriteBackMapFileImage(st)) ok = 0;
  --st->uses;
  if (VFileClose(st->file) != 0) ok = 0;
  return ok;
}

int RenameMapFile(MapFileState *st, const char *newName, int kind, char *oldPath, int oldPathSize) {
  if (oldPath && oldPathSize > 0) {
    char path[kMaxPath] = "";
    VFileGetPath(st->file, path);
    strcpyn(oldPath, path, static_cast<std::size_t>(oldPathSize));
  }
  if (kind == -1) kind = kKindMap;
  if (!VFileRenameFile(st->file, newName, kind)) {
    PostMapError(st, kMsgMapFileIo);
    return 0;
  }
  NoteMapFileChange(st);
  return 1;
}

int CloseMapFile(MapFileState *st, MapHeaderImage *image) {
  int ok = 1;
  if (st->file && image && image->headerChanged) {
    ok = BeginMapFileUse(st, image, kVFileReadWrite, nullptr);
    if (ok) ok = EndMapFileUse(st, image);
  }
  FreeMapFile(st);
  return ok;
}

void FreeMapFile(MapFileState *st) {
  FreeStyleTables(st);
  FreeMapBlockCache(st);
  if (st->image) {
    if (st->file) WriteBackMapFileImage(st);
    DropMapFileImage(st);
  }
  if (st->file) {
    // Uses still open end here: the blocks go back to the file before the handle goes.
    while (st->uses > 0) {
      --st->uses;
      VFileClose(st->file);
    }
    VFileFree(st->file);
  }
  st->file = 0;
  st->uses = 0;
}

int DeleteMapFile(MapFileState *st) {
  int ok = 0;
  FreeStyleTables(st);
  FreeMapBlockCache(st);
  DropMapFileImage(st);
  if (st->file) {
    while (st->uses > 0) {
      --st->uses;
      VFileClose(st->file);
    }
    ok = VFileDeleteFile(st->file);
  }
  FreeMapFile(st);
  return ok;
}

int MapFileTextSet(MapFileState *st, const char *text, std::size_t n) {
  if (!st) return SystemCharset();
  if (st->textSource) {
    if (text) TellNeutralTextsFor(st->textSource, text, n);
    else TellNeutralTexts(st->textSource);
    if (st->textSource->neutralTexts != kNeutralTextsUntold) {
      st->charset = static_cast<std::uint32_t>(st->textSource->charset);
      st->textSource = nullptr;
    }
  }
  return static_cast<int>(st->charset);
}

}  // namespace cv
