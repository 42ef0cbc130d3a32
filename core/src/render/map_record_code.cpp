// The choice of the map-file record code of an object, and the code's meaning on
// reading.
#include <cstdlib>

#include "map_record_codes.h"

namespace cv {

namespace {

// Codes come in runs of three starting at 1, 4, 7 and so on. The first of a run is the compressed
// form, the second the uncompressed one, and the third the form given when no compression is asked
// for.
bool IsTriple(std::uint8_t code, int base) { return code >= base && code <= base + 2; }

bool CentredOnOwnBox(int type) {
  return type == kMapObjectPolyline || type == kMapObjectRegion ||
         type == kMapObjectMultipoint || type == kMapObjectCollection;
}

}  // namespace

// Every nonzero result is the first code of its triple, which the callers rely on when they add 1
// or 2. Zero means the type has no record.
std::uint8_t BaseMapRecordCode(const MapRecordObjectInfo &o, std::uint16_t legacy) {
  const bool extended = legacy == 0;
  switch (o.type) {
    case kMapObjectPoint:
      // Tested before the symbol kind, so a point with Z and symbol kind 1 gets 58 when legacy is
      // 0, but 40 otherwise.
      if (extended && (o.hasZ || o.hasM)) return 58;
      if (o.symbolKind == 1) return 40;
      if (o.symbolKind == 2) return 43;
      return 1;
    case kMapObjectLine: return 4;
    case kMapObjectArc: return 10;
    case kMapObjectPolyline:
      if (o.storageKind == 1) return o.sectionCount > 1 ? 37 : 7;
      if (o.storageKind == 2) return 49;
      return 64;
    case kMapObjectRegion:
      if (o.storageKind == 1) return 13;
      if (o.storageKind == 2) return 46;
      return 61;
    case kMapObjectText: return 16;
    case kMapObjectRect: return 19;
    case kMapObjectRoundRect: return 22;
    case kMapObjectEllipse: return 25;
    case kMapObjectFrame: return 28;
    case kMapObjectType11: return 31;
    case kMapObjectType12: return 34;
    case kMapObjectMultipoint: return o.storageKind == 2 ? 52 : 67;
    case kMapObjectCollection: return o.storageKind == 2 ? 55 : 70;
    default: return 0;
  }
}

void ChooseMapRecordVariant(std::uint8_t *code, const MapRecordObjectInfo &o,
                            const IntPoint *centre) {
  // Zero must be stopped here, since the remainder below would be negative for it. The third code
  // of a triple is left as it is.
  if (!code || *code == 0 || (*code - 1) % 3 == 2) return;
  // Either of the first two codes leads back to the first: 38 gives 38 - 37 % 3 = 37.
  const std::uint8_t base = static_cast<std::uint8_t>(*code - (*code - 1) % 3);
  const IntRect &r = o.type == kMapObjectArc ? o.ellipse : o.bounds;
  bool compressed;
  if (CentredOnOwnBox(o.type)) {
    // Widened before subtracting, because the difference of two 32-bit coordinates can overflow 32
    // bits.
    const std::int64_t width = static_cast<std::int64_t>(r.x2) - r.x1;
    const std::int64_t height = static_cast<std::int64_t>(r.y2) - r.y1;
    compressed = width < 65535 && height < 65535;
  } else {
    auto near = [](std::int32_t v, std::int32_t c) {
      return std::llabs(static_cast<long long>(v) - c) < 32768;
    };
    // Without a centre the result is the uncompressed code. Otherwise all four edges must lie
    // within 32767 units of it, on either side.
    compressed = centre && near(r.x1, centre->x) && near(r.x2, centre->x) &&
                 near(r.y1, centre->y) && near(r.y2, centre->y);
  }
  *code = compressed ? base : static_cast<std::uint8_t>(base + 1);
}

std::uint8_t MapRecordCodeFor(const MapRecordObjectInfo &o, std::uint16_t compress,
                              const IntPoint *centre, std::uint16_t legacy) {
  std::uint8_t code = BaseMapRecordCode(o, legacy);
  if (code == 0) return 0;
  if (!compress) return static_cast<std::uint8_t>(code + 2);
  ChooseMapRecordVariant(&code, o, centre);
  return code;
}

// Passing a nonzero legacy value rules out 58, so a plain point with Z gets 1 + 2 = 3.
std::uint8_t InMemoryMapRecordCode(const MapRecordObjectInfo &o) {
  std::uint8_t code = BaseMapRecordCode(o, 1);
  return code ? static_cast<std::uint8_t>(code + 2) : 0;
}

// All three variants give the same type, so storage and symbol kind are lost. Codes outside the
// listed triples, such as 0 or 73, give kMapObjectNone.
int ObjectTypeOfMapRecordCode(std::uint8_t c) {
  if (IsTriple(c, 1) || IsTriple(c, 40) || IsTriple(c, 43) || IsTriple(c, 58))
    return kMapObjectPoint;
  if (IsTriple(c, 4)) return kMapObjectLine;
  if (IsTriple(c, 10)) return kMapObjectArc;
  if (IsTriple(c, 7) || IsTriple(c, 37) || IsTriple(c, 49) || IsTriple(c, 64))
    return kMapObjectPolyline;
  if (IsTriple(c, 13) || IsTriple(c, 46) || IsTriple(c, 61)) return kMapObjectRegion;
  if (IsTriple(c, 16)) return kMapObjectText;
  if (IsTriple(c, 19)) return kMapObjectRect;
  if (IsTriple(c, 22)) return kMapObjectRoundRect;
  if (IsTriple(c, 25)) return kMapObjectEllipse;
  if (IsTriple(c, 28)) return kMapObjectFrame;
  if (IsTriple(c, 31)) return kMapObjectType11;
  if (IsTriple(c, 34)) return kMapObjectType12;
  if (IsTriple(c, 52) || IsTriple(c, 67)) return kMapObjectMultipoint;
  if (IsTriple(c, 55) || IsTriple(c, 70)) return kMapObjectCollection;
  return kMapObjectNone;
}

int MapRecordSectionLayout(int sectionCount, std::uint8_t c, std::uint16_t *firstFlag,
                           std::uint16_t *secondFlag) {
  int extra = 0;
  std::uint16_t first = 0, second = 0;
  if (IsTriple(c, 7) || IsTriple(c, 13) || IsTriple(c, 37)) {
    // Four per section, with a negative count taken as none: code 38 with 3 sections gives 12.
    extra = 4 * (sectionCount > 0 ? sectionCount : 0);
    first = 1;
    second = 1;
  } else if ((c >= 46 && c <= 51) || IsTriple(c, 55)) {
    second = 1;
  }
  // Either pointer may be null. Flags are written even when zero, so callers need not clear them
  // first.
  if (firstFlag) *firstFlag = first;
  if (secondFlag) *secondFlag = second;
  return extra;
}

}  // namespace cv
