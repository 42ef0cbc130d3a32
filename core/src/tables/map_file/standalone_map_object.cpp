// Single object records with no map file behind them (the window clipboard's object
// form): inline styles, full coordinates and no leaf base point, so the record stands on
// its own. The coordinate data stays with the caller; the record only states its size.
#include <cstdint>

#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "tables/map_file/map_file_internal.h"
#include "foundation/message_ids.h"
#include "map_record_codes.h"
#include "objects/object_record.h"

namespace cv {

using namespace mapimpl;

namespace {

// Shown for every refused record; there is no file to name.
constexpr const char *kNoFileName = "(in memory)";

int Refuse() {
  PostError(4, kMsgMapBadRecord, kNoFileName, nullptr);
  return 0;
}

bool IsInlineCode(int code) { return code >= 1 && code <= 72 && (code - 1) % 3 == 2; }

// Section and node-block sizes a reader of the coordinate data can trust: at least one
// section, not more than an object may hold, and a block of whole section records and
// whole nodes that an object's data block can hold (the oldest codes store 4 bytes a
// section less than the object keeps, so their size word alone does not bound it).
bool SaneSections(std::int64_t sections, std::int64_t dataSize) {
  if (sections < 1 || sections >= kMaxSections) return false;
  if (dataSize > static_cast<std::int64_t>(kMaxObjectBlock)) return false;
  const std::int64_t nodeBytes = dataSize - 28 * sections;
  return nodeBytes >= 0 && nodeBytes % 8 == 0 && nodeBytes / 8 <= kMaxInsertNodes;
}

// A part of a collection: absent (no sections, no bytes) or sane.
bool SanePart(std::int64_t sections, std::uint32_t sizeWord) {
  const std::int64_t bytes = sizeWord & 0x3FFFFFFF;
  if (sections == 0) return bytes == 0;
  return SaneSections(sections, bytes);
}

// The parts of a collection together: an object's data never exceeds what one block of
// it may hold, so parts whose sizes add up beyond that describe no object.
bool SaneCollection(std::uint32_t points, std::uint32_t regionWord, std::uint32_t polylineWord) {
  const std::int64_t total = 8ll * points + (regionWord & 0x3FFFFFFF) + (polylineWord & 0x3FFFFFFF);
  return total <= static_cast<std::int64_t>(kMaxObjectBlock);
}

// The counts of an inline record that later steps size blocks from.
bool SaneInlineRecord(const std::uint8_t *p, int code) {
  const std::int64_t size = GetU32(p + 9) & 0x3FFFFFFF;
  switch (code) {
    case 9:  // one section: the size word is its node bytes
      return size % 8 == 0 && size / 8 <= kMaxInsertNodes;
    case 15: case 39: {  // the section records are 4 bytes shorter than in memory
      const std::int64_t s = GetI16(p + 13);
      return SaneSections(s, size + 4 * s);
    }
    case 48: case 51:
      return SaneSections(GetI16(p + 13), size);
    case 63: case 66:
      return SaneSections(GetU32(p + 13), size);
    case 54: case 69:
      return GetU32(p + 9) <= static_cast<std::uint32_t>(kMaxInsertNodes);
    case 57:
      return GetU32(p + 9) <= static_cast<std::uint32_t>(kMaxInsertNodes) &&
             SanePart(GetU16(p + 21), GetU32(p + 13)) && SanePart(GetU16(p + 23), GetU32(p + 17)) &&
             SaneCollection(GetU32(p + 9), GetU32(p + 13), GetU32(p + 17));
    case 72:
      return GetU32(p + 9) <= static_cast<std::uint32_t>(kMaxInsertNodes) &&
             SanePart(GetU32(p + 21), GetU32(p + 13)) && SanePart(GetU32(p + 25), GetU32(p + 17)) &&
             SaneCollection(GetU32(p + 9), GetU32(p + 13), GetU32(p + 17));
    default:
      return true;
  }
}

int WriteInline(const ObjectRecord *r, int code, std::uint8_t *record, int capacity, int *size) {
  if (size) *size = 0;
  if (!r || !record || !IsInlineCode(code)) return Refuse();
  const int need = MapRecordSize(nullptr, code);
  if (need <= 0 || capacity < need) return Refuse();
  // No style tables: every style goes into the record, so the write cannot fail on them.
  if (!WriteMapObject(nullptr, r, code, record, 0, nullptr, 0)) return Refuse();
  if (size) *size = need;
  return 1;
}

// What the code choice needs of an object, with Z and M ignored as no file supports them.
MapRecordObjectInfo InfoIgnoringZM(const ObjectRecord *r) {
  MapRecordObjectInfo info;
  info.type = r->type;
  int kind = 1;
  if (r->type == kObjPolyline || r->type == kObjRegion || r->type == kObjMultipoint ||
      r->type == kObjCollection)
    GetObjectStorageKind(r, &kind, 1);
  info.storageKind = kind;
  info.sectionCount =
      (r->type == kObjPolyline || r->type == kObjRegion) ? r->u.poly.sectionCount : 0;
  if (r->type == kObjPoint) info.symbolKind = r->u.point.symbol.kind;
  info.bounds = r->type == kObjText ? r->u.text.textBox : r->mbr;
  if (r->type == kObjArc) info.ellipse = r->u.arc.ellipseRect;
  return info;
}

}  // namespace

int StandaloneMapRecordSize(const ObjectRecord *r) {
  if (!r) return 0;
  const int code = SelectMapRecordCode(nullptr, r, nullptr);
  return IsInlineCode(code) ? MapRecordSize(nullptr, code) : 0;
}

int WriteStandaloneMapObject(const ObjectRecord *r, std::uint8_t *record, int capacity,
                             int *size) {
  if (!r) return WriteInline(r, 0, record, capacity, size);
  return WriteInline(r, SelectMapRecordCode(nullptr, r, nullptr), record, capacity, size);
}

int ReadStandaloneMapObject(const std::uint8_t *record, int length, ObjectRecord *r) {
  if (!record || !r || length < 5) return Refuse();
  const int code = record[0];
  // Compressed and indexed codes need a leaf base point and style tables.
  if (!IsInlineCode(code) || MapCodeToObjectType(code) == 0) return Refuse();
  if (length < MapRecordSize(nullptr, code) || !SaneInlineRecord(record, code)) return Refuse();
  if (!ReadMapObject(nullptr, record, r, nullptr, nullptr, 0)) return Refuse();
  // Records without a file never say they carry Z or M values; a flag that does so
  // anyway must not promise values the object has no block for.
  if (r->hasZ && !r->zBlock) r->hasZ = 0;
  if (r->hasM && !r->mBlock) r->hasM = 0;
  return 1;
}

int WriteObjectToMapRecord(const ObjectRecord *object, std::uint8_t *record, int capacity,
                           int *size) {
  if (!object) return WriteInline(object, 0, record, capacity, size);
  return WriteInline(object, InMemoryMapRecordCode(InfoIgnoringZM(object)), record, capacity,
                     size);
}

int ReadObjectFromMapRecord(const std::uint8_t *record, int length, ObjectRecord *object) {
  return ReadStandaloneMapObject(record, length, object);
}

}  // namespace cv
