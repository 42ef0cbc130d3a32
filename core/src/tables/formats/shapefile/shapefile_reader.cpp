// The shapefile reader: the main file and its index, header by header and record by
// record. Big-endian fields are reversed by hand, little-endian ones go through
// byte_order.h; nothing is copied from disk as a struct. Each record's variable part is
// read in one read into a buffer that only grows, after its size has been checked against
// the bytes the file still holds, so a damaged count never asks for more memory than the
// file could fill.
#include "tables/formats/shapefile/shapefile.h"

#include <algorithm>
#include <cstring>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "tables/sources/foreign_registration.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

std::int32_t BigEndian32(const std::uint8_t *p) {
  return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                   (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}

// No-data M values become the system's no-data double.
void FixM(double *v) {
  if (*v < kShapeNoDataLimit) SetNoDataValue(v);
}

}  // namespace

struct Shapefile {
  int main = 0;
  int index = 0;
  ShapefileHeader header{};
  ShapefileHeader indexHeader{};
  std::int32_t recordCount = 0;
  std::int32_t mainLength = 0;
  // The entries the index really holds; past them (an index cut short) the records'
  // offsets found by walking the main file's record headers.
  std::int32_t indexHeld = 0;
  std::vector<std::int64_t> walked;
  std::vector<std::uint8_t> buffer;
};

bool ValidateShapeType(std::int32_t type) {
  switch (type) {
    case kShapeNull: case kShapePoint: case kShapePolyLine: case kShapePolygon:
    case kShapeMultiPoint: case kShapePointZ: case kShapePolyLineZ: case kShapePolygonZ:
    case kShapeMultiPointZ: case kShapePointM: case kShapePolyLineM: case kShapePolygonM:
    case kShapeMultiPointM: case kShapeMultiPatch:
      return true;
    default:
      return false;
  }
}

bool ShapeTypeHasZM(std::int32_t type) {
  switch (type) {
    case kShapePointZ: case kShapePolyLineZ: case kShapePolygonZ: case kShapeMultiPointZ:
    case kShapePointM: case kShapePolyLineM: case kShapePolygonM: case kShapeMultiPointM:
      return true;
    default:
      return false;
  }
}

bool DecodeShapefileHeader(const std::uint8_t b[100], ShapefileHeader *h) {
  std::memset(h, 0, sizeof *h);
  h->fileCode = BigEndian32(b);
  h->fileLength = BigEndian32(b + 24);
  h->version = GetI32(b + 28);
  h->shapeType = GetI32(b + 32);
  h->xMin = GetDouble(b + 36);
  h->yMin = GetDouble(b + 44);
  h->xMax = GetDouble(b + 52);
  h->yMax = GetDouble(b + 60);
  h->zMin = GetDouble(b + 68);
  h->zMax = GetDouble(b + 76);
  h->mMin = GetDouble(b + 84);
  h->mMax = GetDouble(b + 92);
  return ValidateShapeType(h->shapeType);
}

namespace {

// Opens the file of the kind beside the path, reads its header and closes it again;
// the handle, or 0 after message 923 with the file's name.
int OpenPart(const char *path, int kind, ShapefileHeader *header, std::int32_t *length) {
  char name[kMaxPath];
  strcpyn(name, path, sizeof name);
  SetKindExtension(name, name, kind);
  int handle = NewVFileHandle(name, kind);
  bool ok = false;
  if (handle) {
    if (VFileOpenBinary(handle, kVFileRead, nullptr) >= 0) {
      std::uint8_t bytes[100];
      ok = VFileSeek(handle, 0, SEEK_SET) == 0 && VFileRead(handle, bytes, 100) == 100 &&
           DecodeShapefileHeader(bytes, header);
      *length = VFileLength(handle);
      if (VFileClose(handle) != 0) ok = false;
    }
    if (!ok) {
      VFileFree(handle);
      handle = 0;
    }
  }
  if (!handle) {
    ClearErrors();
    PostError(4, kMsgFileNotExamined, name, nullptr);
  }
  return handle;
}

bool ReadAt(int handle, std::int64_t offset, void *out, int n) {
  if (offset < 0 || offset > 0x7fffffff) return false;
  if (VFileSeek(handle, static_cast<std::int32_t>(offset), SEEK_SET) != offset) return false;
  return VFileRead(handle, out, n) == n;
}

// Grows the record's arrays to hold p parts and n points.
void GrowRecord(ShapeRecord *r, std::int32_t p, std::int32_t n) {
  auto grow = [](auto &v, std::size_t size) {
    if (v.size() < size) v.resize(size);
  };
  grow(r->partStarts, static_cast<std::size_t>(p));
  grow(r->partCounts, static_cast<std::size_t>(p));
  grow(r->points, static_cast<std::size_t>(n));
  grow(r->zValues, static_cast<std::size_t>(n));
  grow(r->mValues, static_cast<std::size_t>(n));
}

bool ReadRecordAt(Shapefile *f, std::int64_t offset, ShapeRecord *r) {
  r->hasM = false;
  std::uint8_t head[12];
  if (!ReadAt(f->main, offset, head, 12)) return false;
  r->recordNumber = BigEndian32(head);
  r->contentLength = BigEndian32(head + 4);
  const std::int32_t type = GetI32(head + 8);
  if (!ValidateShapeType(type) || type == kShapeMultiPatch) return false;
  r->shapeType = type;
  const std::int64_t content = 2 * static_cast<std::int64_t>(r->contentLength);
  const std::int64_t start = offset + 12;
  const std::int64_t left = f->mainLength - start;  // bytes the file holds after the header
  std::uint8_t fixed[40];
  switch (type) {
    case kShapeNull:
      r->partCount = r->pointCount = 0;
      return true;
    case kShapePoint:
    case kShapePointM:
    case kShapePointZ: {
      int size = type == kShapePoint ? 16 : type == kShapePointM ? 24 : 32;
      // The M of a PointZ is optional: a record whose content stops after Z (4 + 24
      // bytes) is a point with Z and no M, and the bytes after it belong to the next
      // record.
      const bool zOnly = type == kShapePointZ && content < 4 + 32;
      if (zOnly) size = 24;
      if (!ReadAt(f->main, start, fixed, size)) return false;
      r->x = GetDouble(fixed);
      r->y = GetDouble(fixed + 8);
      r->z = 0;
      r->m = 0;
      if (type == kShapePointM) {
        r->m = GetDouble(fixed + 16);
        FixM(&r->m);
        r->hasM = true;
      } else if (type == kShapePointZ) {
        r->z = GetDouble(fixed + 16);
        if (!zOnly) {
          r->m = GetDouble(fixed + 24);
          FixM(&r->m);
          r->hasM = true;
        }
      }
      r->partCount = 0;
      r->pointCount = 1;
      return true;
    }
    default:
      break;
  }
  const bool multi = type == kShapeMultiPoint || type == kShapeMultiPointZ ||
                     type == kShapeMultiPointM;
  const int fixedSize = multi ? 36 : 40;
  if (!ReadAt(f->main, start, fixed, fixedSize)) return false;
  r->box = {GetDouble(fixed), GetDouble(fixed + 8), GetDouble(fixed + 16), GetDouble(fixed + 24)};
  std::int32_t p = multi ? 0 : GetI32(fixed + 32);
  const std::int32_t n = GetI32(fixed + (multi ? 32 : 36));
  if (p < 0 || n < 0) return false;
  const bool hasZ = type == kShapeMultiPointZ || type == kShapePolyLineZ || type == kShapePolygonZ;
  const bool mType = type == kShapeMultiPointM || type == kShapePolyLineM ||
                     type == kShapePolygonM || hasZ;
  const std::int64_t base = 4 * static_cast<std::int64_t>(p) + 16 * static_cast<std::int64_t>(n);
  std::int64_t variable = base + (hasZ ? 16 + 8 * static_cast<std::int64_t>(n) : 0);
  bool withM = false;
  if (mType && content == fixedSize + 4 + variable + 16 + 8 * static_cast<std::int64_t>(n)) {
    withM = true;
    variable += 16 + 8 * static_cast<std::int64_t>(n);
  }
  if (variable > left - fixedSize) return false;
  if (f->buffer.size() < static_cast<std::size_t>(variable))
    f->buffer.resize(static_cast<std::size_t>(variable));
  if (variable > 0 && !ReadAt(f->main, start + fixedSize, f->buffer.data(),
                              static_cast<int>(variable)))
    return false;
  const std::uint8_t *b = f->buffer.data();
  if (multi) p = n;  // the part count of a multipoint is its point count
  r->partCount = p;
  r->pointCount = n;
  GrowRecord(r, multi ? 0 : p, n);
  if (!multi) {
    // Part starts: 0 first, never decreasing, inside the point count.
    for (std::int32_t i = 0; i < p; ++i) {
      const std::int32_t s = GetI32(b + 4 * i);
      if ((i == 0 && s != 0) || s < 0 || s > n || (i > 0 && s < r->partStarts[i - 1]))
        return false;
      r->partStarts[i] = s;
    }
    for (std::int32_t i = 0; i < p; ++i)
      r->partCounts[i] = (i + 1 < p ? r->partStarts[i + 1] : n) - r->partStarts[i];
    b += 4 * static_cast<std::int64_t>(p);
  }
  for (std::int32_t i = 0; i < n; ++i) {
    r->points[i].x = GetDouble(b);
    r->points[i].y = GetDouble(b + 8);
    b += 16;
  }
  if (hasZ) {
    r->zRange[0] = GetDouble(b);
    r->zRange[1] = GetDouble(b + 8);
    b += 16;
    for (std::int32_t i = 0; i < n; ++i, b += 8) r->zValues[i] = GetDouble(b);
  }
  if (withM) {
    r->mRange[0] = GetDouble(b);
    r->mRange[1] = GetDouble(b + 8);
    FixM(&r->mRange[0]);
    FixM(&r->mRange[1]);
    b += 16;
    for (std::int32_t i = 0; i < n; ++i, b += 8) {
      r->mValues[i] = GetDouble(b);
      FixM(&r->mValues[i]);
    }
    r->hasM = true;
  }
  return true;
}

// An index cut short still has the main file behind it, whose records follow one another,
// each behind its number and content length: from the end of the last record the index
// holds, the records it lost are found in order, as long as their numbers follow and their
// bytes lie inside the main file.
void WalkPastIndex(Shapefile *f) {
  std::int64_t offset = 100;
  if (f->indexHeld > 0) {
    std::uint8_t entry[8];
    if (!ReadAt(f->index, 92 + 8 * static_cast<std::int64_t>(f->indexHeld), entry, 8)) return;
    offset = 2 * static_cast<std::int64_t>(BigEndian32(entry)) + 8 + 2 * static_cast<std::int64_t>(BigEndian32(entry + 4));
    if (offset < 100) return;
  }
  for (std::int32_t n = f->indexHeld + 1; n <= f->recordCount; ++n) {
    std::uint8_t head[8];
    if (offset + 8 > f->mainLength || !ReadAt(f->main, offset, head, 8)) return;
    const std::int64_t length = 2 * static_cast<std::int64_t>(BigEndian32(head + 4));
    if (BigEndian32(head) != n || length < 4 || offset + 8 + length > f->mainLength) return;
    f->walked.push_back(offset);
    offset += 8 + length;
  }
}

}  // namespace

Shapefile *OpenShapefile(const char *path) {
  if (!path || !*path) return nullptr;
  auto *f = new Shapefile;
  f->main = OpenPart(path, kKindShape, &f->header, &f->mainLength);
  std::int32_t indexLength = 0;
  if (f->main) f->index = OpenPart(path, kKindShapeIndex, &f->indexHeader, &indexLength);
  if (!f->main || !f->index) {
    if (f->main) VFileFree(f->main);
    delete f;
    return nullptr;
  }
  const std::int64_t words = f->indexHeader.fileLength;
  f->recordCount = words > 50 ? static_cast<std::int32_t>((2 * words - 100) / 8) : 0;
  const std::int64_t held = indexLength > 100 ? (static_cast<std::int64_t>(indexLength) - 100) / 8 : 0;
  f->indexHeld = static_cast<std::int32_t>(std::min<std::int64_t>(held, f->recordCount));
  // The files stay open (for reading) while the reader lives.
  if (VFileOpenBinary(f->main, kVFileRead, nullptr) < 0 ||
      VFileOpenBinary(f->index, kVFileRead, nullptr) < 0) {
    CloseShapefile(f);
    return nullptr;
  }
  if (f->indexHeld < f->recordCount) WalkPastIndex(f);
  return f;
}

void CloseShapefile(Shapefile *f) {
  if (!f) return;
  if (f->main) {
    if (VFileOpenCount(f->main) > 0) VFileClose(f->main);
    VFileFree(f->main);
  }
  if (f->index) {
    if (VFileOpenCount(f->index) > 0) VFileClose(f->index);
    VFileFree(f->index);
  }
  delete f;
}

bool ReadShape(Shapefile *f, std::int32_t n, ShapeRecord *r) {
  if (!f || !r || n < 1 || n > f->recordCount) return false;
  if (n > f->indexHeld) {
    const std::size_t k = static_cast<std::size_t>(n - f->indexHeld - 1);
    return k < f->walked.size() && ReadRecordAt(f, f->walked[k], r);
  }
  std::uint8_t entry[8];
  if (!ReadAt(f->index, 92 + 8 * static_cast<std::int64_t>(n), entry, 8)) return false;
  const std::int64_t offset = 2 * static_cast<std::int64_t>(BigEndian32(entry));
  if (offset < 100) return false;
  return ReadRecordAt(f, offset, r);
}

std::int32_t CountShapeRecordsMissing(Shapefile *f) {
  if (!f || f->recordCount <= 0) return 0;
  // The index's entries in one read: 8 bytes a record, as many as the index holds.
  const std::int32_t indexLength = VFileLength(f->index);
  const std::int64_t held = indexLength > 100 ? (static_cast<std::int64_t>(indexLength) - 100) / 8 : 0;
  const std::int32_t readable = static_cast<std::int32_t>(std::min<std::int64_t>(held, f->recordCount));
  std::int32_t missing = f->recordCount - readable - static_cast<std::int32_t>(f->walked.size());
  if (readable <= 0) return missing;
  std::vector<std::uint8_t> entries(static_cast<std::size_t>(readable) * 8);
  if (!ReadAt(f->index, 100, entries.data(), static_cast<int>(entries.size()))) return f->recordCount;
  const std::int64_t mainLength = f->mainLength;
  for (std::int32_t i = 0; i < readable; ++i) {
    const std::uint8_t *e = entries.data() + static_cast<std::size_t>(i) * 8;
    const std::int64_t offset = 2 * static_cast<std::int64_t>(BigEndian32(e));
    const std::int64_t length = 2 * static_cast<std::int64_t>(BigEndian32(e + 4));
    if (offset < 100 || length < 0 || offset + 8 + length > mainLength) ++missing;
  }
  return missing;
}

std::int32_t GetShapeType(const Shapefile *f) { return f ? f->header.shapeType : 0; }
const ShapefileHeader &GetShapefileHeader(const Shapefile *f) { return f->header; }
std::int32_t GetShapeRecordCount(const Shapefile *f) { return f ? f->recordCount : 0; }
std::int32_t CountShapeRecordsWalked(const Shapefile *f) {
  return f ? static_cast<std::int32_t>(f->walked.size()) : 0;
}

}  // namespace cv
