// The object blob, written and read field by field. Writers build the blob in a growing
// vector; readers go through a cursor that refuses every field reaching past the blob, so
// that counts and lengths taken from a server are checked before anything is allocated
// or copied for them.
#include "servers/spatial/object_blob.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/section_order.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Offsets of the fixed layout fields.
constexpr std::size_t kBoundsAt = 1;
// The type-byte layout packs its fields without holes: the type at 0, four bounds doubles in
// 1..32, two 16-bit angles in 33..36, then 32 bytes of data in 37..68, enough for both ends of a
// line. The section count follows at 69 and the first section at 71.
constexpr std::size_t kAnglesAt = 33;
constexpr std::size_t kDataAt = 37;
constexpr std::size_t kSectionCountAt = 69;
constexpr std::size_t kSectionsAt = 71;
// The extended layout begins with a zero byte where the other has its type and puts its marker at
// 33. Two 32-bit lengths follow at 34 and 38, the 16-bit type at 42, a byte of one at 44, and the
// body from 45.
constexpr std::size_t kMarkerAt = 33;
constexpr std::size_t kLengthFromMarkerAt = 34;
constexpr std::size_t kLengthFromSecondAt = 38;
constexpr std::size_t kExtendedTypeAt = 42;
constexpr std::size_t kExtendedOneAt = 44;
constexpr std::size_t kExtendedBodyAt = 45;

// ---- Writing ----------------------------------------------------------------------------

class BlobWriter {
 public:
  // The target vector is emptied here, so a caller must have finished its checks before making a
  // writer if the old content is to survive a refusal.
  explicit BlobWriter(std::vector<std::uint8_t> *out) : out_(out) { out_->clear(); }
  std::size_t pos() const { return pos_; }
  // Moving the position grows nothing. The next write resizes the vector and fills the skipped
  // bytes with zeros, which is how unused fields of the layouts get their value.
  void Seek(std::size_t p) { pos_ = p; }
  void U8(std::uint8_t v) { Room(1)[0] = v; pos_ += 1; }
  void U16(std::uint16_t v) { PutU16(Room(2), v); pos_ += 2; }
  void U32(std::uint32_t v) { PutU32(Room(4), v); pos_ += 4; }
  void F64(double v) { PutDouble(Room(8), v); pos_ += 8; }
  void Bytes(const void *p, std::size_t n) {
    if (n) std::memcpy(Room(n), p, n);
    pos_ += n;
  }
  // Leaves the position just behind the patched value, not where it was before, so a caller that
  // still needs the end of the data must save it first.
  void PutU32At(std::size_t at, std::uint32_t v) {
    pos_ = at;
    U32(v);
  }
  // The end of the written data; the reported length counts one zero byte more.
  void Finish(std::size_t end) { out_->resize(end + 1, 0); }

 private:
  // Makes room for n bytes at the position and gives their address. The address holds until the
  // next call that grows the vector, so each put uses it at once.
  std::uint8_t *Room(std::size_t n) {
    if (out_->size() < pos_ + n) out_->resize(pos_ + n, 0);
    return out_->data() + pos_;
  }
  std::vector<std::uint8_t> *out_;
  std::size_t pos_ = 0;
};

// Writes 32 bytes: x1, y1, x2, y2 as doubles in the units of the coordinate system. ReadRect takes
// them back in the same order.
void WriteRect(BlobWriter *w, const IntRect &r, const CoordSys *cs) {
  DblRect d;
  IntRectToCoords(&r, &d, cs);
  w->F64(d.x1);
  w->F64(d.y1);
  w->F64(d.x2);
  w->F64(d.y2);
}

// A point takes 16 bytes, x before y. The readers rely on that size when they test a node count
// against the bytes left.
void WritePoint(BlobWriter *w, IntPoint p, const CoordSys *cs) {
  DblPoint d;
  IntPointsToCoords(&p, &d, cs, 1);
  w->F64(d.x);
  w->F64(d.y);
}

// Sections of a polyline or region: node count (16 or 32 bits), hole count, nodes.
void WriteSections(BlobWriter *w, const ObjectRecord *r, const CoordSys *cs, bool wide) {
  const std::int32_t n = r->u.poly.sectionCount;
  // A polyline's sections go in the order of their nodes, the order the user made them
  // in; a region's rings as their records come, each outer ring followed by its holes.
  const std::vector<std::int32_t> order = SectionWriteOrder(r);
  // The lock call takes a mutable record, hence the cast; the sections are only read here. With no
  // sections nothing is locked, and the unlock below depends on the same test.
  const ObjectSection *sec = n > 0 ? LockObjectSections(const_cast<ObjectRecord *>(r), 0) : nullptr;
  for (const std::int32_t i : order) {
    // A negative count is written as zero. In the narrow form the count must fit 16 bits, which
    // ObjectToBlob ensures by choosing the extended layout when a section has more than 65535
    // nodes.
    const std::int32_t count = std::max(0, sec[i].nodeCount);
    if (wide) w->U32(static_cast<std::uint32_t>(count));
    else w->U16(static_cast<std::uint16_t>(count));
    w->U16(static_cast<std::uint16_t>(std::max(0, sec[i].holeCount)));
    const IntPoint *nodes = SectionNodes(r->nodeBlock, &sec[i]);
    for (std::int32_t k = 0; k < count; ++k) WritePoint(w, nodes[k], cs);
  }
  if (sec) UnlockObjectSections(const_cast<ObjectRecord *>(r), 0);
}

// Writes the fixed fields and ends at 45, where the body starts. Bytes 1..32 become zero through
// the seek, and the two lengths stay zero until FinishExtended fills them.
void WriteExtendedHeader(BlobWriter *w, int type) {
  w->Seek(0);
  w->U8(0);
  w->Seek(kMarkerAt);
  w->U8(kBlobMarker);
  w->Seek(kExtendedTypeAt);
  w->U16(static_cast<std::uint16_t>(type));
  w->U8(1);
}

// Must come after the last body field, since both lengths are measured back from the end. A
// multipoint of two nodes ends at 45 + 32 + 16 + 4 + 32 = 129, so the lengths are 96 and 91 and
// the blob has 130 bytes. The end is saved first because patching moves the position.
void FinishExtended(BlobWriter *w) {
  const std::size_t end = w->pos();
  w->PutU32At(kLengthFromMarkerAt, static_cast<std::uint32_t>(end - kMarkerAt));
  w->PutU32At(kLengthFromSecondAt, static_cast<std::uint32_t>(end - kLengthFromSecondAt));
  w->Finish(end);
}

// Copies the nodes out of the record, so the writer can take the count it stores and the nodes it
// loops over from one vector. A zero or negative count gives an empty one.
std::vector<IntPoint> MultipointNodes(const ObjectRecord *r) {
  std::vector<IntPoint> nodes(static_cast<std::size_t>(std::max(0, r->u.multipoint.nodeCount)));
  if (!nodes.empty())
    GetMultipointNodes(r, 0, nodes.data(), nullptr, nullptr, static_cast<std::int32_t>(nodes.size()));
  return nodes;
}

// Writes the bounds first, then what the type adds to them. It serves both a single object and a
// part of a collection; a part has no header, so nothing here may depend on an absolute offset.
void WriteExtendedBody(BlobWriter *w, const ObjectRecord *r, const CoordSys *cs) {
  WriteRect(w, r->mbr, cs);
  if (r->type == kObjPolyline || r->type == kObjRegion) {
    WritePoint(w, r->u.poly.centroid, cs);
    // The section count stays 16 bits wide in this layout too; just the node counts grow to 32.
    // CheckWritable has already refused more than 65535 sections.
    w->U16(static_cast<std::uint16_t>(r->u.poly.sectionCount));
    WriteSections(w, r, cs, true);
  } else if (r->type == kObjMultipoint) {
    WritePoint(w, r->u.multipoint.centroid, cs);
    const std::vector<IntPoint> nodes = MultipointNodes(r);
    w->U32(static_cast<std::uint32_t>(nodes.size()));
    for (const IntPoint &p : nodes) WritePoint(w, p, cs);
  }
}

// A collection's null part and its empty part count as the same thing: absent, written as a single
// zero byte.
bool PartPresent(const ObjectRecord *part) { return part && !IsObjectEmpty(part); }

// Text is written in the extended layout alone, whatever its size. The order of fields here is the
// order ReadExtendedText consumes them in, so a change to one needs the same change in the other.
void WriteText(BlobWriter *w, const ObjectRecord *r, const CoordSys *cs) {
  const TextTail &t = r->u.text;
  WriteExtendedHeader(w, kObjText);
  w->U16(static_cast<std::uint16_t>(t.angle));
  // A height has no conversion of its own, so it is sent through the point conversion as (0,
  // height) and the y that comes out is stored. ReadTextHeight reverses this.
  IntPoint height{0, t.textHeight};
  DblPoint h;
  IntPointsToCoords(&height, &h, cs, 1);
  w->F64(h.y);
  WritePoint(w, t.labelEnd, cs);
  StoredFontFlags ff;
  PackFontFlags(t.font, &ff);
  w->Bytes(ff.bytes, sizeof ff.bytes);
  StoredPen pen;
  PackPen(r->pen, &pen);
  w->Bytes(pen.bytes, sizeof pen.bytes);
  WriteRect(w, t.textBox, cs);
  w->U8(static_cast<std::uint8_t>(t.textFlags & 0xFF));
  // A text without a string is written with length 0. The terminating zero byte follows even then,
  // because the reader skips one byte after the string in each case.
  const char *s = GetTextObjectString(r);
  const std::size_t len = s ? std::strlen(s) : 0;
  w->U16(static_cast<std::uint16_t>(len));
  w->Bytes(s ? s : "", len);
  w->U8(0);
  // The face name fills a field of fixed size. At most kFaceNameSize - 1 bytes are copied into a
  // zeroed array, so the last byte is a terminator even for a name that fills the field.
  char face[kFaceNameSize] = {};
  std::memcpy(face, t.font.faceName, kFaceNameSize - 1);
  w->Bytes(face, kFaceNameSize);
  w->U8(static_cast<std::uint8_t>(t.font.pointSize & 0xFF));
  FinishExtended(w);
}

// What cannot be written, checked before anything is: Z or M values anywhere, types
// without a form, and sizes beyond the layout's fields.
bool CheckWritable(const ObjectRecord *r) {
  if (r->hasZ || r->hasM) {
    PostError(2, kMsgBlobZM, nullptr, nullptr);
    return false;
  }
  switch (r->type) {
    case kObjRoundrect:
    case kObjFrame:
    case kObjReserved11:
    case kObjReserved12: {
      const std::string type = std::to_string(r->type);
      PostError(2, kMsgBlobNoForm, type.c_str(), nullptr);
      return false;
    }
    case kObjPolyline:
    case kObjRegion:
      if (r->u.poly.sectionCount > 0xFFFF || r->u.poly.dataSize > 0x7FFFFFFF / 2) {
        PostError(2, kMsgBlobTooLarge, nullptr, nullptr);
        return false;
      }
      return true;
    case kObjMultipoint:
      // A node takes 16 bytes, so the limit of 134217727 nodes keeps the node data within a signed
      // 32-bit size.
      if (r->u.multipoint.nodeCount > 0x7FFFFFFF / 16) {
        PostError(2, kMsgBlobTooLarge, nullptr, nullptr);
        return false;
      }
      return true;
    case kObjCollection: {
      // The sum is kept in 64 bits because several parts, each within its own limit, could
      // together pass the 32-bit range and wrap to a small number. Each part also goes through
      // this same check before its size is asked for.
      std::uint64_t total = 0;
      for (ObjectRecord *part : r->partHandles) {
        if (!PartPresent(part)) continue;
        if (!CheckWritable(part)) return false;
        std::int32_t size = 0;
        GetObjectBlobSize(part, &size);
        total += static_cast<std::uint64_t>(std::max(0, size));
      }
      if (total > 0x7FFFFFFF) {
        PostError(2, kMsgBlobTooLarge, nullptr, nullptr);
        return false;
      }
      return true;
    }
    default:
      return r->type <= kObjCollection;
  }
}

}  // namespace

// Gives 1 when the blob was written and 0 when it was not. A null or typeless object is a success
// and yields one zero byte, which BlobToObject reads back as an empty object; a refused object
// leaves that same single byte behind.
int ObjectToBlob(const ObjectRecord *r, const CoordSys *cs, std::vector<std::uint8_t> *blob) {
  if (!blob) return 0;
  blob->assign(1, 0);
  if (!r || r->type == kObjNone) return 1;
  if (!CheckWritable(r)) return 0;
  BlobWriter w(blob);
  if (r->type == kObjText) {
    WriteText(&w, r, cs);
    return 1;
  }
  // Kind 1 stands for the type-byte layout and any other value leads to the extended one. A
  // polyline with one section of 70000 nodes is raised to 2 below, as 70000 does not fit its
  // 16-bit count.
  int kind = 1;
  GetObjectStorageKind(r, &kind, 1);
  // The type-byte layout holds 16-bit node counts; anything larger goes extended.
  if (kind == 1 && (r->type == kObjPolyline || r->type == kObjRegion)) {
    ObjectRecord *mr = const_cast<ObjectRecord *>(r);
    const ObjectSection *sec = r->u.poly.sectionCount > 0 ? LockObjectSections(mr, 0) : nullptr;
    for (std::int32_t i = 0; sec && i < r->u.poly.sectionCount; ++i)
      if (sec[i].nodeCount > 0xFFFF) kind = 2;
    if (sec) UnlockObjectSections(mr, 0);
  }
  // Multipoints and collections have no type-byte form, so they go extended whatever the storage
  // kind says. BlobToObject refuses those two types when it finds them in the first byte.
  if (kind == 1 && r->type != kObjMultipoint && r->type != kObjCollection) {
    w.U8(r->type);
    WriteRect(&w, r->mbr, cs);
    switch (r->type) {
      case kObjPoint:
        w.Seek(kDataAt);
        WritePoint(&w, IntPoint{r->u.point.x, r->u.point.y}, cs);
        break;
      case kObjLine:
        w.Seek(kDataAt);
        WritePoint(&w, IntPoint{r->u.line.x1, r->u.line.y1}, cs);
        WritePoint(&w, IntPoint{r->u.line.x2, r->u.line.y2}, cs);
        break;
      case kObjArc:
        w.Seek(kAnglesAt);
        w.U16(static_cast<std::uint16_t>(r->u.arc.startAngle));
        w.U16(static_cast<std::uint16_t>(r->u.arc.endAngle));
        break;
      case kObjPolyline:
      case kObjRegion:
        w.Seek(kDataAt);
        WritePoint(&w, r->u.poly.centroid, cs);
        w.Seek(kSectionCountAt);
        w.U16(static_cast<std::uint16_t>(r->u.poly.sectionCount));
        WriteSections(&w, r, cs, false);
        break;
      default:  // rectangle, ellipse: the bounds say all
        break;
    }
    // The position stands behind the last field written, so the length depends on the type: a
    // rectangle ends at 33 and gives 34 bytes, a point ends at 37 + 16 = 53 and gives 54, a line
    // ends at 69 and gives 70.
    w.Finish(w.pos());
    return 1;
  }
  WriteExtendedHeader(&w, r->type);
  if (r->type == kObjCollection) {
    WriteRect(&w, r->mbr, cs);
    // The parts carry no type number, their place tells it. This order must stay the same as
    // kPartTypes in ReadCollection, or a part would be read as another type.
    for (int part : {kPartMultipoint, kPartPolyline, kPartRegion}) {
      const ObjectRecord *p = r->partHandles[part];
      const bool present = PartPresent(p);
      w.U8(present ? 1 : 0);
      if (present) WriteExtendedBody(&w, p, cs);
    }
  } else {
    WriteExtendedBody(&w, r, cs);
  }
  FinishExtended(&w);
  return 1;
}

// ---- Reading ------------------------------------------------------------------------------

namespace {

// A read position over the blob: every read is checked against its end, and the first
// read that does not fit marks the blob damaged and gives zeros from then on.
class BlobReader {
 public:
  BlobReader(const std::uint8_t *data, std::size_t length) : data_(data), length_(length) {}
  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }
  // Gives 0 once the blob is marked damaged, so size tests against it fail too. The position may
  // equal the length, which leaves nothing but is no damage.
  std::size_t Left() const { return ok_ && pos_ <= length_ ? length_ - pos_ : 0; }
  // A target past the end marks damage and leaves the position where it was. This keeps the
  // position at or below the length, which the subtraction in Has needs so as not to wrap. Seeking
  // back does not clear the mark.
  void Seek(std::size_t p) {
    if (p > length_) ok_ = false;
    else pos_ = p;
  }
  // Compares n with what is left rather than adding it to the position, since the sum could
  // overflow for a huge n.
  bool Has(std::size_t n) {
    if (!ok_ || n > length_ - pos_) ok_ = false;
    return ok_;
  }
  std::uint8_t U8() { return Has(1) ? data_[pos_++] : 0; }
  std::uint16_t U16() {
    if (!Has(2)) return 0;
    std::uint16_t v = GetU16(data_ + pos_);
    pos_ += 2;
    return v;
  }
  std::uint32_t U32() {
    if (!Has(4)) return 0;
    std::uint32_t v = GetU32(data_ + pos_);
    pos_ += 4;
    return v;
  }
  double F64() {
    if (!Has(8)) return 0;
    double v = GetDouble(data_ + pos_);
    pos_ += 8;
    return v;
  }
  // Gives a pointer into the blob itself, not a copy, so it is good as long as the caller's
  // buffer. It is null when the bytes do not fit.
  const std::uint8_t *Bytes(std::size_t n) {
    if (!Has(n)) return nullptr;
    const std::uint8_t *p = data_ + pos_;
    pos_ += n;
    return p;
  }

 private:
  const std::uint8_t *data_;
  std::size_t length_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// On a damaged blob this still converts zeros and returns a point, so callers must look at ok()
// before they use the result.
IntPoint ReadPoint(BlobReader *r, const CoordSys *cs) {
  DblPoint d;
  d.x = r->F64();
  d.y = r->F64();
  IntPoint p{0, 0};
  CoordsToIntPoints(&d, &p, cs, 1);
  return p;
}

IntRect ReadRect(BlobReader *r, const CoordSys *cs) {
  DblRect d;
  d.x1 = r->F64();
  d.y1 = r->F64();
  d.x2 = r->F64();
  d.y2 = r->F64();
  IntRect i{0, 0, 0, 0};
  CoordsToIntRect(&d, &i, cs);
  NormalizeIntRect(&i);
  return i;
}

// One ring or section held in memory until the whole list has been read; holes stays 0 for hole
// rings and for polyline sections.
struct PendingRing {
  std::vector<IntPoint> nodes;
  std::int32_t holes = 0;
};

// Sections of a polyline or region. Hole counts say how many following sections are the
// holes of a ring; one that claims more sections than follow is damage.
bool ReadSections(BlobReader *in, ObjectRecord *r, std::uint32_t count, bool wide, const CoordSys *cs) {
  const bool region = r->type == kObjRegion;
  std::vector<PendingRing> rings;
  std::uint32_t holesLeft = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t nodes = wide ? in->U32() : in->U16();
    const std::uint32_t holes = in->U16();
    // The product is taken in 64 bits: 0x10000001 nodes times 16 would wrap to 16 in 32 bits and
    // pass. Testing before the reserve below means a false count cannot ask for more nodes than
    // the blob has bytes for.
    if (!in->ok() || nodes == 0 || static_cast<std::uint64_t>(nodes) * 16 > in->Left()) return false;
    PendingRing ring;
    // A ring still owed to an earlier outer ring is a hole, and its own hole count is ignored. In
    // a region of 4 rings whose first says 2, rings 1 and 2 are holes and ring 3 is the next outer
    // ring; the first could claim 3 at most, the last none.
    if (holesLeft > 0) {
      --holesLeft;
    } else if (region) {
      if (holes > count - 1 - i) return false;
      holesLeft = holes;
      ring.holes = static_cast<std::int32_t>(holes);
    }
    ring.nodes.reserve(nodes);
    for (std::uint32_t k = 0; k < nodes; ++k) ring.nodes.push_back(ReadPoint(in, cs));
    // A region ring that repeats its first node at the end loses the repeat, so a square stored as
    // 5 nodes is kept as 4. The size test keeps a ring of one node from being emptied.
    if (region && ring.nodes.size() > 1 && ring.nodes.back().x == ring.nodes.front().x &&
        ring.nodes.back().y == ring.nodes.front().y)
      ring.nodes.pop_back();
    rings.push_back(std::move(ring));
  }
  if (!in->ok()) return false;
  // The object is first touched here, after the list has been read in full. All sections are added
  // before any nodes so that the index of a ring is also the index of its section in the loops
  // below.
  for (std::size_t i = 0; i < rings.size(); ++i) {
    std::int32_t index = 0;
    if (!AddObjectSection(r, 0, &index)) return false;
  }
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (!InsertObjectNodes(r, static_cast<std::int32_t>(i), 0, rings[i].nodes.data(),
                           static_cast<std::int32_t>(rings[i].nodes.size()), nullptr, nullptr))
      return false;
  }
  if (region && !rings.empty()) {
    ObjectSection *sec = LockObjectSections(r, 0);
    for (std::size_t i = 0; i < rings.size(); ++i) sec[i].holeCount = rings[i].holes;
    UnlockObjectSections(r, 0);
  }
  return true;
}

// The sections stay in the order the blob gives them, and the object keeps the centroid
// the blob carries.
void FinishPoly(ObjectRecord *r, IntPoint centroid) {
  // An object without sections keeps the bounds its caller took from the blob, as there are no
  // nodes to compute them from.
  if (r->u.poly.sectionCount == 0) return;
  RecomputeObjectMBR(r);
  // Set after the recompute, so that nothing done there can replace the stored centroid.
  r->u.poly.centroid = centroid;
}

// The blob holds no pen or brush for these types, so they come from the caller's styles: the line
// pen for a polyline, the border pen and brush for a region.
void StylePoly(ObjectRecord *r, const StyleSet *s) {
  r->u.poly.polyFlags &= ~1u;
  if (r->type == kObjPolyline) {
    r->pen = s->linePen;
  } else {
    r->pen = s->borderPen;
    r->brush = s->brush;
  }
}

bool ReadPolyBody(BlobReader *in, ObjectRecord *r, const StyleSet *s, const CoordSys *cs) {
  StylePoly(r, s);
  IntRect bounds = ReadRect(in, cs);
  IntPoint centroid = ReadPoint(in, cs);
  const std::uint16_t count = in->U16();
  if (!in->ok() || !ReadSections(in, r, count, true, cs)) return false;
  // These bounds last just for an object with no sections; otherwise FinishPoly computes them anew
  // from the nodes.
  r->mbr = bounds;
  FinishPoly(r, centroid);
  return true;
}

bool ReadMultipointBody(BlobReader *in, ObjectRecord *r, const StyleSet *s, const CoordSys *cs) {
  r->mbr = ReadRect(in, cs);
  IntPoint centroid = ReadPoint(in, cs);
  const std::uint32_t count = in->U32();
  // The same 64-bit test as for sections: the nodes must fit in what is left before memory is
  // reserved for them.
  if (!in->ok() || static_cast<std::uint64_t>(count) * 16 > in->Left()) return false;
  std::vector<IntPoint> nodes;
  nodes.reserve(count);
  for (std::uint32_t k = 0; k < count; ++k) nodes.push_back(ReadPoint(in, cs));
  if (!in->ok()) return false;
  r->u.multipoint.symbol = s->symbol;
  if (count && !AppendMultipointNodes(r, static_cast<std::int32_t>(count), nodes.data(), nullptr, nullptr))
    return false;
  NormalizeObject(r, 0);
  // Stored after the normalising call for the reason given in FinishPoly: the blob's centroid is
  // the one to keep.
  r->u.multipoint.centroid = centroid;
  return true;
}

// The body of one extended object (not a collection, not a text) at the reader.
bool ReadExtendedBody(BlobReader *in, ObjectRecord *r, const StyleSet *s, const CoordSys *cs) {
  switch (r->type) {
    case kObjPoint: {
      IntPoint p = ReadPoint(in, cs);
      if (!in->ok()) return false;
      SetPointObject(r, &p, &s->symbol);
      // The extended form of a point carries no bounds here, so the rectangle is the point itself
      // with no width or height.
      r->mbr = IntRect{p.x, p.y, p.x, p.y};
      return true;
    }
    case kObjLine: {
      IntPoint a = ReadPoint(in, cs), b = ReadPoint(in, cs);
      if (!in->ok()) return false;
      r->pen = s->linePen;
      r->u.line = LineTail{a.x, a.y, b.x, b.y};
      IntRectFromPoints(&r->mbr, &a, &b);
      return true;
    }
    case kObjArc: {
      r->mbr = ReadRect(in, cs);
      r->u.arc.startAngle = static_cast<std::int16_t>(in->U16());
      r->u.arc.endAngle = static_cast<std::int16_t>(in->U16());
      // An arc has one rectangle in the blob, and it serves both as the object's bounds and as the
      // ellipse the arc is cut from.
      r->u.arc.ellipseRect = r->mbr;
      r->pen = s->linePen;
      return in->ok();
    }
    case kObjPolyline:
    case kObjRegion:
      return ReadPolyBody(in, r, s, cs);
    case kObjRect:
    case kObjEllipse:
      r->mbr = ReadRect(in, cs);
      r->pen = s->borderPen;
      r->brush = s->brush;
      return in->ok();
    case kObjMultipoint:
      return ReadMultipointBody(in, r, s, cs);
    default:
      return false;
  }
}

// The text fields shared by both layouts, from the angle on: angle, (unused gap), height,
// label-line end, font flags, pen, text rectangle, flags.
struct TextFields {
  std::int16_t angle = 0;
  std::int32_t height = 0;
  IntPoint labelEnd{0, 0};
  StoredFontFlags font{};
  StoredPen pen{};
  IntRect box{0, 0, 0, 0};
  std::uint8_t flags = 0;
};

void ReadTextHeight(BlobReader *in, TextFields *t, const CoordSys *cs) {
  DblPoint h{0.0, in->F64()};
  IntPoint p{0, 0};
  CoordsToIntPoints(&h, &p, cs, 1);
  t->height = p.y;
}

// Builds the text object from fields of either layout. A null text leaves the string unset, which
// is how callers skip strings; a null face keeps the font name that came from the styles.
bool MakeText(ObjectRecord *r, const TextFields &t, const StyleSet *s, const char *text, std::size_t length,
              const char *face) {
  r->u.text.angle = t.angle;
  r->u.text.textHeight = t.height;
  r->u.text.labelEnd = t.labelEnd;
  FontStyle font = s->font;
  UnpackFontFlags(t.font, &font);
  // The size fields are put back from the styles after unpacking, so the size in the result is
  // that of the styles whatever the unpacked flags set.
  font.pointSize = s->font.pointSize;
  font.sizeFraction = s->font.sizeFraction;
  if (face) {
    std::memset(font.faceName, 0, sizeof font.faceName);
    std::memcpy(font.faceName, face, strnlen(face, kFaceNameSize - 1));
  }
  r->u.text.font = font;
  UnpackPen(t.pen, &r->pen);
  r->u.text.textBox = t.box;
  r->u.text.textFlags = t.flags;
  r->mbr = t.box;
  // The bounds must cover the end of the label line as well as the text box, since that point can
  // lie outside the box.
  ExtendIntRect(&r->mbr, &t.labelEnd);
  if (text) {
    // The string stops at its first zero byte, as a stored string does.
    std::string value(text, strnlen(text, length));
    if (!SetTextObjectString(r, value.c_str())) return false;
  }
  return true;
}

bool ReadExtendedText(BlobReader *in, ObjectRecord *r, const StyleSet *s, const CoordSys *cs, int readStrings) {
  TextFields t;
  t.angle = static_cast<std::int16_t>(in->U16());
  ReadTextHeight(in, &t, cs);
  t.labelEnd = ReadPoint(in, cs);
  if (const std::uint8_t *p = in->Bytes(sizeof t.font.bytes)) std::memcpy(t.font.bytes, p, sizeof t.font.bytes);
  if (const std::uint8_t *p = in->Bytes(sizeof t.pen.bytes)) std::memcpy(t.pen.bytes, p, sizeof t.pen.bytes);
  t.box = ReadRect(in, cs);
  t.flags = in->U8();
  const std::uint16_t length = in->U16();
  // The string's bytes are consumed even when the caller wants no strings, because the face name
  // lies behind them.
  const std::uint8_t *text = in->Bytes(length);
  in->U8();  // the string's terminating byte
  const std::uint8_t *face = in->Bytes(kFaceNameSize);
  in->U8();  // the low byte of the font size
  // One test covers all the reads above. It must come before text and face are used, as either may
  // be null after a failed read.
  if (!in->ok()) return false;
  // The face name is copied as the zero-terminated text it is.
  char name[kFaceNameSize] = {};
  std::memcpy(name, face, kFaceNameSize - 1);
  return MakeText(r, t, s, readStrings ? reinterpret_cast<const char *>(text) : nullptr, length, name);
}

bool ReadTypeByteText(BlobReader *in, ObjectRecord *r, const StyleSet *s, const CoordSys *cs, int readStrings) {
  TextFields t;
  // The angle stands at 33 and the height at 45, with the bytes between left unread. The height
  // and the label end then run up to 69, where the string length is.
  in->Seek(33);
  t.angle = static_cast<std::int16_t>(in->U16());
  in->Seek(45);
  ReadTextHeight(in, &t, cs);
  t.labelEnd = ReadPoint(in, cs);
  // The length is signed in this layout: a stored 0xFFFF reads as -1 and is refused below, before
  // it could turn into a huge size.
  const std::int16_t length = static_cast<std::int16_t>(in->U16());
  if (const std::uint8_t *p = in->Bytes(sizeof t.font.bytes)) std::memcpy(t.font.bytes, p, sizeof t.font.bytes);
  if (const std::uint8_t *p = in->Bytes(sizeof t.pen.bytes)) std::memcpy(t.pen.bytes, p, sizeof t.pen.bytes);
  t.box = ReadRect(in, cs);
  t.flags = in->U8();
  if (!in->ok() || length < 0) return false;
  const std::uint8_t *text = in->Bytes(static_cast<std::size_t>(length));
  if (!in->ok()) return false;
  // A string of 256 bytes or more is given angle 0, whatever the blob says; one of 255 keeps its
  // stored angle.
  if (length >= 256) t.angle = 0;
  return MakeText(r, t, s, readStrings ? reinterpret_cast<const char *>(text) : nullptr,
                  static_cast<std::size_t>(length), nullptr);
}

// Reads the bounds, which all types share, then seeks to the fixed place of each type's own data.
// Rectangles and ellipses need nothing more than the bounds.
bool ReadTypeByte(BlobReader *in, ObjectRecord *r, int type, const StyleSet *s, const CoordSys *cs,
                  int readStrings) {
  in->Seek(kBoundsAt);
  const IntRect bounds = ReadRect(in, cs);
  if (!in->ok()) return false;
  r->mbr = bounds;
  switch (type) {
    case kObjPoint: {
      in->Seek(kDataAt);
      IntPoint p = ReadPoint(in, cs);
      if (!in->ok()) return false;
      SetPointObject(r, &p, &s->symbol);
      return true;
    }
    case kObjLine: {
      in->Seek(kDataAt);
      IntPoint a = ReadPoint(in, cs), b = ReadPoint(in, cs);
      if (!in->ok()) return false;
      r->pen = s->linePen;
      r->u.line = LineTail{a.x, a.y, b.x, b.y};
      // Bounds written as zero on the x axis are taken from the end points.
      in->Seek(kBoundsAt);
      // The bounds are read a second time as raw doubles, because the test is on the stored
      // numbers and the rectangle above has already been through the coordinate conversion. The y
      // value between the two is read just to step over it.
      const double x1 = in->F64();
      in->F64();
      const double x2 = in->F64();
      if (x1 == 0.0 && x2 == 0.0) IntRectFromPoints(&r->mbr, &a, &b);
      return true;
    }
    case kObjArc:
      in->Seek(kAnglesAt);
      r->u.arc.startAngle = static_cast<std::int16_t>(in->U16());
      r->u.arc.endAngle = static_cast<std::int16_t>(in->U16());
      r->u.arc.ellipseRect = bounds;
      r->pen = s->linePen;
      return in->ok();
    case kObjPolyline:
    case kObjRegion: {
      StylePoly(r, s);
      in->Seek(kDataAt);
      IntPoint centroid = ReadPoint(in, cs);
      in->Seek(kSectionCountAt);
      const std::uint16_t count = in->U16();
      in->Seek(kSectionsAt);
      if (!in->ok() || !ReadSections(in, r, count, false, cs)) return false;
      FinishPoly(r, centroid);
      return true;
    }
    case kObjText:
      return ReadTypeByteText(in, r, s, cs, readStrings);
    case kObjRect:
    case kObjEllipse:
      r->pen = s->borderPen;
      r->brush = s->brush;
      return true;
    default:
      return false;
  }
}

// Reads up to three parts, each into an object of its own that is then added to the collection.
// The bounds have to be read to reach the first presence byte at 45 + 32 = 77, though the
// recompute at the end replaces them.
bool ReadCollection(BlobReader *in, ObjectRecord *r, const StyleSet *s, const CoordSys *cs) {
  r->mbr = ReadRect(in, cs);
  static const int kPartTypes[3] = {kObjMultipoint, kObjPolyline, kObjRegion};
  for (int type : kPartTypes) {
    const std::uint8_t present = in->U8();
    // The byte is 0 or 1 as written; another value means the reader is no longer at a part's
    // start, and going on would take coordinates for counts.
    if (!in->ok() || present > 1) return false;
    if (!present) continue;
    ObjectHandle part = nullptr;
    ObjectRecord *pr = nullptr;
    if (!NewObject(&part, &pr, type, 0)) return false;
    // An empty part is read and dropped without failing the collection. The temporary part is
    // freed below on success and on failure alike, before the result is looked at.
    bool ok = ReadExtendedBody(in, pr, s, cs) && (IsObjectEmpty(pr) || AddToCollection(r, pr, 1));
    FreeObject(&part);
    if (!ok) return false;
  }
  RecomputeObjectMBR(r);
  return true;
}

void PostDamaged() { PostError(2, kMsgBlobDamaged, nullptr, nullptr); }

}  // namespace

// Gives 1 and a new object that the caller must free, or 0 with the handle null or released and a
// message posted for a bad blob. The first byte picks the layout; without styles the current ones
// are used.
int BlobToObject(const std::uint8_t *blob, std::size_t length, const StyleSet *styles, const CoordSys *cs,
                 ObjectHandle *out, int readStrings) {
  if (!out) return 0;
  *out = nullptr;
  StyleSet fallback{};
  if (!styles) {
    fallback = *GetCurrentStyles();
    styles = &fallback;
  }
  // A null blob is treated as one of length 0, so the first read fails and it is reported as
  // damaged.
  BlobReader in(blob, blob ? length : 0);
  const std::uint8_t first = in.U8();
  if (!in.ok()) {
    PostDamaged();
    return 0;
  }
  int type = first;
  bool extended = false;
  if (first == 0) {
    in.Seek(kMarkerAt);
    // A zero first byte without the marker is an empty object, not an error. The one-byte blob
    // ObjectToBlob writes for no object comes this way: the seek to 33 fails, nothing is left, and
    // an empty object is returned.
    if (in.Left() == 0 || in.U8() != kBlobMarker) return NewObject(out, nullptr, kObjNone, 0);
    in.Seek(kExtendedTypeAt);
    // The two stored lengths before the type are not consulted; each check works from the length
    // the caller passed.
    type = in.U16();
    in.Seek(kExtendedBodyAt);
    if (!in.ok()) {
      PostDamaged();
      return 0;
    }
    extended = true;
  }
  // Types are checked before an object is made, so NewObject is not asked for a number outside the
  // known range. A type of 0 is refused here too when it stands in an extended header.
  if (type == kObjNone || type == kObjRoundrect || type == kObjFrame || type > kObjCollection ||
      type == kObjReserved11 || type == kObjReserved12 ||
      (!extended && (type == kObjMultipoint || type == kObjCollection))) {
    const std::string t = std::to_string(type);
    PostError(2, kMsgBlobBadType, t.c_str(), nullptr);
    return 0;
  }
  ObjectRecord *r = nullptr;
  if (!NewObject(out, &r, type, 0)) return 0;
  bool ok;
  if (!extended) ok = ReadTypeByte(&in, r, type, styles, cs, readStrings);
  else if (type == kObjCollection) ok = ReadCollection(&in, r, styles, cs);
  else if (type == kObjText) ok = ReadExtendedText(&in, r, styles, cs, readStrings);
  else ok = ReadExtendedBody(&in, r, styles, cs);
  // The readers just return false, and this is the one place that frees the half-built object and
  // posts the message, so a new reader should do neither itself.
  if (!ok) {
    FreeObject(out);
    PostDamaged();
    return 0;
  }
  return 1;
}

}  // namespace cv
