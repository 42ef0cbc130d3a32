// Object attributes by numeric code: the one interface through which the rest of the
// system reads and writes object fields. A refused code leaves record and buffer alone
// and posts nothing; callers decide whether that is an error.
#include <cstring>

#include "objects/object_internal.h"
#include "objects/object_record.h"

namespace cv {

using namespace objimpl;

namespace {

template <typename T>
void Put(void *buffer, const T &value) {
  std::memcpy(buffer, &value, sizeof(T));
}
template <typename T>
T Take(const void *buffer) {
  T v;
  std::memcpy(&v, buffer, sizeof(T));
  return v;
}

std::uint32_t GetBits(std::uint32_t flags, int shift, std::uint32_t mask) {
  return (flags & mask) >> shift;
}
void SetBits(std::uint32_t *flags, int shift, std::uint32_t mask, std::uint32_t value) {
  *flags = (*flags & ~mask) | ((value << shift) & mask);
}

// The collection part that answers for the centroid: region, else polyline, else
// multipoint.
ObjectRecord *CentroidPart(const ObjectRecord *r) {
  for (int i : {kPartRegion, kPartPolyline, kPartMultipoint}) {
    if (r->partHandles[i]) return r->partHandles[i];
  }
  return nullptr;
}

IntPoint *CentroidField(ObjectRecord *r) {
  if (r->type == kObjMultipoint) return &r->u.multipoint.centroid;
  return &r->u.poly.centroid;
}

std::uint16_t TextGet(const ObjectRecord *r, int code, void *b) {
  if (code < 256 || code > 288) return 0;
  const TextTail &t = r->u.text;
  switch (code) {
    case kAttrTextSpacing:
      Put<std::uint16_t>(b, static_cast<std::uint16_t>(GetBits(t.textFlags, 3, kTextSpacingMask)));
      return 1;
    case kAttrTextJustify:
      Put<std::uint16_t>(b, static_cast<std::uint16_t>(GetBits(t.textFlags, 1, kTextJustifyMask)));
      return 1;
    case kAttrTextLabelLine:
      Put<std::uint16_t>(b,
                         static_cast<std::uint16_t>(GetBits(t.textFlags, 5, kTextLabelLineMask)));
      return 1;
    case kAttrTextFont:
      Put(b, t.font);
      return 1;
    case kAttrTextHeight:
      Put(b, t.textHeight);
      return 1;
    case kAttrTextAngle:
      Put(b, t.angle);
      return 1;
    case kAttrTextString: {
      if (!r->nodeBlock) return 0;
      std::memcpy(b, r->nodeBlock, static_cast<std::size_t>(t.textLength) + 1);
      return 1;
    }
    case kAttrTextBox:
      Put(b, t.textBox);
      return 1;
    case kAttrTextLabelEnd:
      Put(b, t.labelEnd);
      return 1;
    case kAttrTextCurved:
      Put<std::uint16_t>(b, (t.textFlags & kTextCurved) ? 1 : 0);
      return 1;
    case kAttrTextStoredBox:
      Put<std::uint16_t>(b, (t.textFlags & kTextStoredBox) ? 1 : 0);
      return 1;
    case kAttrTextBits9to12:
      Put<std::uint16_t>(b, static_cast<std::uint16_t>(GetBits(t.textFlags, 9, kTextBits9to12)));
      return 1;
    case kAttrText274:
      Put(b, t.value274);
      return 1;
    case kAttrTextFrameCorners:
      std::memcpy(b, t.frameCorners, sizeof t.frameCorners);
      return 1;
    case kAttrTextAnchor: {
      IntPoint p = {t.textBox.x1, t.textBox.y1};
      Put(b, p);
      return 1;
    }
    case kAttrTextFrameBounds: {
      IntRect box;
      if ((t.textFlags & kTextCurved) && t.value278 == 2) {
        TextPathBoundsOf(&box, r);
      } else {
        SetEmptyIntRect(&box);
        for (const IntPoint &p : t.frameCorners) ExtendIntRect(&box, &p);
      }
      Put(b, box);
      return 1;
    }
    case kAttrText278:
      Put(b, t.value278);
      return 1;
    case kAttrTextBit13:
      Put<std::uint16_t>(b, (t.textFlags & kTextBit13) ? 1 : 0);
      return 1;
    case kAttrText280:
      Put(b, t.value280);
      return 1;
    case kAttrTextTail:
      Put(b, t);
      return 1;
    default:
      return 0;
  }
}

std::uint16_t TextSet(ObjectRecord *r, int code, const void *b) {
  if (code < 256 || code > 288) return 0;
  TextTail &t = r->u.text;
  switch (code) {
    case kAttrTextSpacing:
      SetBits(&t.textFlags, 3, kTextSpacingMask, Take<std::uint16_t>(b) & 3u);
      return 1;
    case kAttrTextJustify: {
      std::uint16_t v = Take<std::uint16_t>(b);
      if (v <= 3) SetBits(&t.textFlags, 1, kTextJustifyMask, v);
      return 1;
    }
    case kAttrTextLabelLine:
      SetBits(&t.textFlags, 5, kTextLabelLineMask, Take<std::uint16_t>(b) & 7u);
      return 1;
    case kAttrTextFont:
      t.font = Take<FontStyle>(b);
      return 1;
    case kAttrTextHeight:
      t.textHeight = Take<std::int32_t>(b);
      return 1;
    case kAttrTextAngle:
      t.angle = Take<std::int16_t>(b);
      return 1;
    case kAttrTextString:
      return static_cast<std::uint16_t>(SetTextObjectString(r, static_cast<const char *>(b)));
    case kAttrTextBox:
      t.textBox = Take<IntRect>(b);
      return 1;
    case kAttrTextLabelEnd:
      t.labelEnd = Take<IntPoint>(b);
      return 1;
    case kAttrTextCurved:
      SetBits(&t.textFlags, 0, kTextCurved, Take<std::uint16_t>(b) ? 1u : 0u);
      return 1;
    case kAttrTextStoredBox:
      SetBits(&t.textFlags, 8, kTextStoredBox, Take<std::uint16_t>(b) ? 1u : 0u);
      return 1;
    case kAttrTextBits9to12:
      SetBits(&t.textFlags, 9, kTextBits9to12, Take<std::uint16_t>(b) & 0xFu);
      return 1;
    case kAttrText274:
      t.value274 = Take<std::uint16_t>(b);
      return 1;
    case kAttrTextFrameCorners:
      std::memcpy(t.frameCorners, b, sizeof t.frameCorners);
      return 1;
    case kAttrTextAnchor: {
      IntPoint p = Take<IntPoint>(b);
      SetIntRect(&t.textBox, p.x, p.y, p.x, p.y);
      return 1;
    }
    case kAttrText278:
      t.value278 = Take<std::uint16_t>(b);
      return 1;
    case kAttrTextBit13:
      SetBits(&t.textFlags, 13, kTextBit13, Take<std::uint16_t>(b) ? 1u : 0u);
      return 1;
    case kAttrText280:
      t.value280 = Take<std::uint16_t>(b);
      return 1;
    case kAttrTextTail: {
      // The record keeps its own curved path and string length: a path pointer or a
      // length taken from a caller's buffer would be owned twice or outrun the string.
      TextTail in = Take<TextTail>(b);
      in.curvedPath = t.curvedPath;
      in.textLength = t.textLength;
      t = in;
      return 1;
    }
    default:
      return 0;
  }
}

std::uint16_t PolyGet(const ObjectRecord *r, int code, void *b) {
  const PolyTail &p = r->u.poly;
  if (code >= kAttrSectionNodes) {
    std::int64_t i = static_cast<std::int64_t>(code) - kAttrSectionNodes;
    if (i >= p.sectionCount || !r->nodeBlock) return 0;
    std::int32_t n = Sections(r)[i].nodeCount;
    if (r->type == kObjRegion && n > 0) --n;
    Put(b, n);
    return 1;
  }
  switch (code) {
    case kAttrSmoothed:
      if (r->type == kObjRegion) return 0;
      Put<std::uint16_t>(b, (p.polyFlags & 1u) ? 1 : 0);
      return 1;
    case kAttrSectionCount:
      Put(b, p.sectionCount);
      return 1;
    case kAttrDistinctNodes:
      Put<std::int32_t>(b, StoredNodes(r) - p.sectionCount);
      return 1;
    case kAttrCentroid:
      Put(b, p.centroid);
      return 1;
    case kAttrStoredNodes:
      Put<std::int32_t>(b, StoredNodes(r));
      return 1;
    default:
      return 0;
  }
}

std::uint16_t PolySet(ObjectRecord *r, int code, const void *b) {
  switch (code) {
    case kAttrSmoothed:
      if (r->type == kObjRegion) return 0;
      SetBits(&r->u.poly.polyFlags, 0, 1u, Take<std::uint16_t>(b) ? 1u : 0u);
      return 1;
    case kAttrCentroid:
      r->u.poly.centroid = Take<IntPoint>(b);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

bool IsCurvedText(const ObjectRecord *r) {
  return r && r->type == kObjText && (r->u.text.textFlags & kTextCurved);
}

bool TextHasLabelLine(const ObjectRecord *r) {
  return r && r->type == kObjText && (r->u.text.textFlags & kTextLabelLineMask);
}

std::uint16_t GetObjectAttr(const ObjectRecord *r, int code, void *b) {
  if (!r || !b) return 0;
  switch (code) {
    case kAttrType:
      Put<std::uint8_t>(b, r->type);
      return 1;
    case kAttrPen:
      if (r->type == kObjPoint) return 0;
      Put(b, r->pen);
      return 1;
    case kAttrBrush:
      if (!IsAreaOrFrameObject(r->type) || r->type == kObjText) return 0;
      Put(b, r->brush);
      return 1;
    case kAttrSymbol:
      if (r->type == kObjPoint) Put(b, r->u.point.symbol);
      else if (r->type == kObjMultipoint) Put(b, r->u.multipoint.symbol);
      else return 0;
      return 1;
    case kAttrRowId:
      Put(b, r->rowId);
      return 1;
    case kAttrMbr:
      Put(b, r->mbr);
      return 1;
    case kAttrNotEmpty:
      Put<std::uint16_t>(b, IsObjectEmpty(r) ? 0 : 1);
      return 1;
    case kAttrHasZ:
      Put<std::uint16_t>(b, ObjectHasZ(r) ? 1 : 0);
      return 1;
    case kAttrHasM:
      Put<std::uint16_t>(b, ObjectHasM(r) ? 1 : 0);
      return 1;
    default:
      break;
  }
  switch (r->type) {
    case kObjPoint:
      if (code != kAttrPointLocation) return 0;
      Put(b, IntPoint{r->u.point.x, r->u.point.y});
      return 1;
    case kObjLine:
      if (code != kAttrLineEnds) return 0;
      Put(b, r->u.line);
      return 1;
    case kObjPolyline:
    case kObjRegion:
      return PolyGet(r, code, b);
    case kObjText:
      return TextGet(r, code, b);
    case kObjFrame:
      switch (code) {
        case kAttrFrameWindow:
          Put(b, r->u.frame.frameWindow);
          return 1;
        case kAttrFrame513:
          Put(b, r->u.frame.frameValue513);
          return 1;
        case kAttrFrameFlag:
          Put<std::uint16_t>(b, (r->u.frame.frameFlags & 1u) ? 1 : 0);
          return 1;
        default:
          return 0;
      }
    case kObjMultipoint:
      if (code == kAttrCentroid) {
        Put(b, r->u.multipoint.centroid);
        return 1;
      }
      if (code == kAttrStoredNodes) {
        Put(b, r->u.multipoint.nodeCount);
        return 1;
      }
      return 0;
    case kObjCollection:
      if (code != kAttrCentroid) return 0;
      if (ObjectRecord *part = CentroidPart(r)) Put(b, *CentroidField(part));
      return 1;
    default:
      return 0;
  }
}

std::uint16_t SetObjectAttr(ObjectRecord *r, int code, const void *b) {
  if (!r || !b) return 0;
  switch (code) {
    case kAttrType: {
      // Re-typing drops what the record owned; the new type starts with storage of its own.
      ReleaseObjectParts(r);
      return static_cast<std::uint16_t>(InitObjectStorage(r, Take<std::uint8_t>(b), 1));
    }
    case kAttrPen:
      if (r->type == kObjPoint) return 0;
      r->pen = Take<PenStyle>(b);
      return 1;
    case kAttrBrush:
      if (!IsAreaOrFrameObject(r->type) || r->type == kObjText) return 0;
      r->brush = Take<BrushStyle>(b);
      return 1;
    case kAttrSymbol:
      if (r->type == kObjPoint) r->u.point.symbol = Take<SymbolStyle>(b);
      else if (r->type == kObjMultipoint) r->u.multipoint.symbol = Take<SymbolStyle>(b);
      else return 0;
      return 1;
    case kAttrRowId:
      r->rowId = Take<std::uint32_t>(b);
      return 1;
    case kAttrMbr:
      r->mbr = Take<IntRect>(b);
      return 1;
    case kAttrNotEmpty:
    case kAttrHasZ:
    case kAttrHasM:
      return 0;
    default:
      break;
  }
  switch (r->type) {
    case kObjPoint: {
      if (code != kAttrPointLocation) return 0;
      IntPoint p = Take<IntPoint>(b);
      r->u.point.x = p.x;
      r->u.point.y = p.y;
      return 1;
    }
    case kObjLine:
      if (code != kAttrLineEnds) return 0;
      r->u.line = Take<LineTail>(b);
      return 1;
    case kObjPolyline:
    case kObjRegion:
      return PolySet(r, code, b);
    case kObjText:
      return TextSet(r, code, b);
    case kObjFrame:
      switch (code) {
        case kAttrFrameWindow:
          r->u.frame.frameWindow = Take<std::uint32_t>(b);
          return 1;
        case kAttrFrame513:
          r->u.frame.frameValue513 = Take<std::uint32_t>(b);
          return 1;
        case kAttrFrameFlag:
          SetBits(&r->u.frame.frameFlags, 0, 1u, Take<std::uint16_t>(b) ? 1u : 0u);
          return 1;
        default:
          return 0;
      }
    case kObjMultipoint:
      if (code != kAttrCentroid) return 0;
      r->u.multipoint.centroid = Take<IntPoint>(b);
      return 1;
    case kObjCollection:
      if (code != kAttrCentroid) return 0;
      if (ObjectRecord *part = CentroidPart(r)) *CentroidField(part) = Take<IntPoint>(b);
      return 1;
    default:
      return 0;
  }
}

}  // namespace cv
