// Styles by object type: which style records an object carries (collections carry
// theirs in their parts), copying styles between objects of different types, applying
// the current styles to a new object, point objects with their Z and M, and the pen
// width code (below 10 pixels, from 10 up tenths of a point plus 10).
#include <cmath>

#include "objects/object_internal.h"
#include "objects/object_record.h"
#include "render/style_clause.h"

namespace cv {

using namespace objimpl;

namespace {

// The same test also decides who has a brush, since GetObjectBrush uses it too. A type added here
// gains both a border pen and a brush, and CopyObjectStyle then stops giving it line pens.
bool HasBorderPenType(int t) {
  return t == kObjRegion || t == kObjRect || t == kObjRoundrect || t == kObjEllipse ||
         t == kObjFrame;
}
// Text counts as a line type here, so its record's pen is found by GetObjectLinePen and not by
// GetObjectBorderPen.
bool HasLinePenType(int t) {
  return t == kObjLine || t == kObjArc || t == kObjPolyline || t == kObjText;
}

}  // namespace

namespace {

// The record that carries a style: the object itself when its type has that style, the
// given part of a collection, or none.
const ObjectRecord *StyleSource(const ObjectRecord *r, int collectionPart, bool (*hasStyle)(int)) {
  if (!r) return nullptr;
  // The part may be null when the collection lacks it. The getters then return 0, just as for a
  // type without that style.
  if (r->type == kObjCollection) return r->partHandles[collectionPart];
  return hasStyle(r->type) ? r : nullptr;
}

}  // namespace

// A null out makes this a plain test of whether the object has such a pen, as ApplyToOne and
// TextHasLabelLinePen use it. The border pen, brush, symbol and font getters work the same way.
int GetObjectLinePen(const ObjectRecord *r, PenStyle *out) {
  const ObjectRecord *src = StyleSource(r, kPartPolyline, HasLinePenType);
  if (!src) return 0;
  if (out) *out = src->pen;
  return 1;
}

int GetObjectBorderPen(const ObjectRecord *r, PenStyle *out) {
  const ObjectRecord *src = StyleSource(r, kPartRegion, HasBorderPenType);
  if (!src) return 0;
  if (out) *out = src->pen;
  return 1;
}

int GetObjectBrush(const ObjectRecord *r, BrushStyle *out) {
  const ObjectRecord *src = StyleSource(r, kPartRegion, HasBorderPenType);
  if (!src) return 0;
  if (out) *out = src->brush;
  return 1;
}

int GetObjectSymbol(const ObjectRecord *r, SymbolStyle *out) {
  if (!r) return 0;
  switch (r->type) {
    case kObjPoint:
      if (out) *out = r->u.point.symbol;
      return 1;
    case kObjMultipoint:
      if (out) *out = r->u.multipoint.symbol;
      return 1;
    case kObjCollection: {
      const ObjectRecord *mp = r->partHandles[kPartMultipoint];
      if (!mp) return 0;
      if (out) *out = mp->u.multipoint.symbol;
      return 1;
    }
    default:
      return 0;
  }
}

int GetObjectFont(const ObjectRecord *r, FontStyle *out) {
  if (!r || r->type != kObjText) return 0;
  if (out) *out = r->u.text.font;
  return 1;
}

// Returns 0 when no style of s finds a place in d. A collection as source can supply several
// styles at once, its brush and border from the region part and its line pen from the polyline
// part, so the steps below are not exclusive.
int CopyObjectStyle(ObjectRecord *d, const ObjectRecord *s) {
  if (!d || !s) return 0;
  int result = 0;
  BrushStyle brush;
  if (GetObjectBrush(s, &brush)) {
    ObjectRecord *target = d;
    // Brush and border belong to the region part of a collection. Without that part both are
    // skipped and the other styles are still tried.
    if (d->type == kObjCollection) target = d->partHandles[kPartRegion];
    if (target) {
      result = SetObjectAttr(target, kAttrBrush, &brush);
      PenStyle border;
      if (result && GetObjectBorderPen(s, &border)) result = SetObjectAttr(target, kAttrPen, &border);
    }
  }
  PenStyle line;
  bool hasLine = GetObjectLinePen(s, &line) != 0;
  if (s->type == kObjText) {
    result = SetObjectAttr(d, kAttrTextFont, &s->u.text.font);
    if (result && hasLine) result = SetObjectAttr(d, kAttrPen, &line);
  }
  if (hasLine) {
    // Without this branch a collection's line pen would overwrite the border pen just copied,
    // because both are written as kAttrPen.
    if (HasBorderPenType(d->type)) {
      // area objects keep their border pen
    } else if (d->type == kObjCollection) {
      if (ObjectRecord *pl = d->partHandles[kPartPolyline]) result = SetObjectAttr(pl, kAttrPen, &line);
    } else {
      result = SetObjectAttr(d, kAttrPen, &line);
    }
  }
  SymbolStyle symbol;
  if (GetObjectSymbol(s, &symbol)) {
    if (d->type == kObjCollection) {
      if (ObjectRecord *mp = d->partHandles[kPartMultipoint])
        result = SetObjectAttr(mp, kAttrSymbol, &symbol);
    } else {
      result = SetObjectAttr(d, kAttrSymbol, &symbol);
    }
  }
  return result;
}

// Types with no style of their own count as success, and so does a collection whose parts are all
// missing or empty. A pen is set only after the brush or font before it was accepted.
int SetObjectStyle(ObjectRecord *r, const ObjectStyleBlock *b) {
  if (!r || !b) return 0;
  switch (r->type) {
    case kObjRegion:
    case kObjRect:
    case kObjRoundrect:
    case kObjEllipse:
    case kObjFrame: {
      int ok = SetObjectAttr(r, kAttrBrush, &b->brush);
      if (ok) ok = SetObjectAttr(r, kAttrPen, &b->borderPen);
      return ok;
    }
    case kObjText: {
      int ok = SetObjectAttr(r, kAttrTextFont, &b->font);
      if (ok) ok = SetObjectAttr(r, kAttrPen, &b->borderPen);
      return ok;
    }
    case kObjLine:
    case kObjArc:
    case kObjPolyline:
      return SetObjectAttr(r, kAttrPen, &b->linePen);
    case kObjPoint:
    case kObjMultipoint:
      return SetObjectAttr(r, kAttrSymbol, &b->symbol);
    case kObjCollection: {
      int ok = 1;
      ObjectRecord *rg = r->partHandles[kPartRegion];
      ObjectRecord *pl = r->partHandles[kPartPolyline];
      ObjectRecord *mp = r->partHandles[kPartMultipoint];
      if (rg && !IsObjectEmpty(rg)) {
        ok = SetObjectAttr(rg, kAttrBrush, &b->brush);
        if (ok) ok = SetObjectAttr(rg, kAttrPen, &b->borderPen);
      }
      if (pl && !IsObjectEmpty(pl)) ok = SetObjectAttr(pl, kAttrPen, &b->linePen);
      if (mp && !IsObjectEmpty(mp)) ok = SetObjectAttr(mp, kAttrSymbol, &b->symbol);
      return ok;
    }
    default:
      return 1;
  }
}

// A null location or symbol leaves that part of the point as it was. Any type other than a point
// is refused before anything changes.
int SetPointObject(ObjectRecord *r, const IntPoint *location, const SymbolStyle *symbol) {
  if (!r || r->type != kObjPoint) return 0;
  if (location) {
    r->u.point.x = location->x;
    r->u.point.y = location->y;
    // The bounds must follow the coordinates: a point at (5, 7) gets the rectangle 5, 7, 5, 7.
    SetIntRect(&r->mbr, location->x, location->y, location->x, location->y);
  }
  if (symbol) r->u.point.symbol = *symbol;
  return 1;
}

// The flag is set together with the value, and only once the point was accepted. hasZ is left as
// it was.
int SetPointObjectM(ObjectRecord *r, const IntPoint *location, const SymbolStyle *symbol,
                    double m) {
  if (!SetPointObject(r, location, symbol)) return 0;
  r->u.point.m = m;
  r->hasM = 1;
  return 1;
}

int SetPointObjectZM(ObjectRecord *r, const IntPoint *location, const SymbolStyle *symbol,
                     double z, double m) {
  if (!SetPointObject(r, location, symbol)) return 0;
  r->u.point.z = z;
  r->u.point.m = m;
  r->hasZ = 1;
  r->hasM = 1;
  return 1;
}

bool IsPixelPenWidth(int code) { return code < 10; }
int PixelPenWidth(int code) { return code; }
// Only for codes from 10 up: 10 gives 0 points and 25 gives 1.5.
double PenWidthToPoints(int code) { return (code - 10) / 10.0; }
// Inverse of PenWidthToPoints, to the nearest tenth with halves rounded up: 1.5 points gives 25,
// and 0.25 gives 12.5, hence 13. Points must not be negative, since -0.5 would give 5, which reads
// as a pixel width.
int PointsToPenWidth(double points) {
  return static_cast<int>(std::round(points * 10.0 + 10.0));
}

// For a collection both the polyline part's pen and the region part's pen are looked at, and one
// of them at 10 or more is enough.
bool UsesPointPenWidth(const ObjectRecord *r) {
  PenStyle pen;
  if (GetObjectLinePen(r, &pen) && pen.lineWidth >= 10) return true;
  if (GetObjectBorderPen(r, &pen) && pen.lineWidth >= 10) return true;
  return false;
}

bool TextHasLabelLinePen(const ObjectRecord *r) {
  return r && r->type == kObjText && GetObjectLinePen(r, nullptr) && TextHasLabelLine(r);
}

namespace {

// Either hook may be null, so each is tested before its call.
ObjectDisplayHooks g_displayHooks = {nullptr, nullptr};

// Takes a single object, never a collection: the getters would find a part's style while the
// changes go to r's own pen and brush. ApplyStyleChanges splits collections first.
int ApplyToOne(void *window, ObjectRecord *r, void *d1, void *d2, const ObjectStyleBlock *set,
               std::uint32_t mask) {
  int changed = 0;
  if ((mask & 0x4007u) && GetObjectLinePen(r, nullptr))
    changed |= ApplyPenStyleChanges(&r->pen, set->linePen, mask);
  if ((mask & 0xE00000u) && GetObjectBorderPen(r, nullptr))
    changed |= ApplyBorderPenStyleChanges(&r->pen, set->borderPen, mask);
  if ((mask & 0x38u) && GetObjectBrush(r, nullptr))
    changed |= ApplyBrushStyleChanges(&r->brush, set->brush, mask);
  if ((mask & 0x1FBE00u) && r->type == kObjText) {
    // Called before the font changes, so the hook still sees the text in its old style.
    if (g_displayHooks.invalidateObject) g_displayHooks.invalidateObject(window, r);
    if (g_displayHooks.applyTextFont)
      changed |= g_displayHooks.applyTextFont(window, r, d1, d2, &set->font, mask);
    else
      changed |= ApplyFontStyleChanges(&r->u.text.font, set->font, mask);
  }
  // Tests for a bit outside 0xFFFE3E, that is bits 0, 6 to 8 or 24 to 31. Bit 0 is also in the
  // line pen mask 0x4007, so it can reach either kind of object.
  if ((mask & ~0xFFFE3Eu) && IsPointLike(r->type)) {
    if (g_displayHooks.invalidateObject) g_displayHooks.invalidateObject(window, r);
    // Whatever is not a point is read as a multipoint, so IsPointLike must accept no third type.
    SymbolStyle *symbol = r->type == kObjPoint ? &r->u.point.symbol : &r->u.multipoint.symbol;
    changed |= ApplySymbolStyleChanges(symbol, set->symbol, mask);
  }
  return changed ? 1 : 0;
}

}  // namespace

// The struct is copied, and null removes both hooks.
void SetObjectDisplayHooks(const ObjectDisplayHooks *hooks) {
  g_displayHooks = hooks ? *hooks : ObjectDisplayHooks{nullptr, nullptr};
}

// Returns 1 when something changed, else 0. Missing parts of a collection are skipped, and each
// part present gets the full mask and takes only the groups its type carries.
int ApplyStyleChanges(void *window, ObjectRecord *r, void *d1, void *d2,
                      const ObjectStyleBlock *set, std::uint32_t mask) {
  if (!r || !set) return 0;
  if (r->type != kObjCollection) return ApplyToOne(window, r, d1, d2, set, mask);
  int changed = 0;
  for (int i : {kPartRegion, kPartPolyline, kPartMultipoint}) {
    if (ObjectRecord *part = r->partHandles[i]) changed |= ApplyToOne(window, part, d1, d2, set, mask);
  }
  return changed;
}

}  // namespace cv
