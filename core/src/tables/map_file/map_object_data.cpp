// Coordinate data of map-file objects: section records, nodes, Z and M values, text
// strings and collection parts, kept in the chain of coordinate blocks of a leaf. A
// value never crosses a block boundary; a chain that ends early, leaves its kind or
// loops is refused.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "tables/map_file/map_file_internal.h"
#include "tables/map_file/map_object_internal.h"
#include "objects/section_order.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace mapimpl;

namespace {

// Codes come in threes, the first of each being the compressed one: 46 gives 45 % 3 = 0 and is
// compressed, 47 gives 1 and is not. A new code has to fit this rhythm, as the collection codes
// find their part codes by the same remainder.
bool IsCompressed(int code) { return (code - 1) % 3 == 0; }
// The codes whose data is section records followed by one run of nodes; 7 to 9 have a single
// section and no record for it. 46 to 51 and 61 to 66 also serve as the part codes of collections.
bool IsPolyCode(int c) {
  return (c >= 7 && c <= 9) || (c >= 13 && c <= 15) || (c >= 37 && c <= 39) || (c >= 46 && c <= 51) ||
         (c >= 61 && c <= 66);
}
// These codes keep a section's node count in 16 bits, the others in 32. For 7 to 9 the answer has
// no effect, since no section record is read or written for them.
bool OldSectionForm(int c) { return (c >= 7 && c <= 15) || (c >= 37 && c <= 39); }
bool WideHoleCount(int c) { return c >= 61 && c <= 66; }
// The offsets of these codes count 24 bytes for each section record where the one in memory takes
// 28, so reading adds 4 bytes per section and writing takes them off again.
bool ShortSectionOffsets(int c) { return (c >= 13 && c <= 15) || (c >= 37 && c <= 39); }
// Together the two limits keep a block's size within 32 signed bits: 28 * 24403223 + 8 * 134217724
// = 1757032036, below 2147483647. Raising either one means checking the casts in ReadPolyData
// again.
constexpr std::int32_t kMaxReadSections = 24403223;
constexpr std::int32_t kMaxReadNodes = 134217724;

// A cursor over a chain of blocks that has one buffer for all of them: each next block is read
// over the last. Once failed is set every later read fails too, so a caller may test only the end
// of a sequence.
struct Reader {
  MapFileState *st;
  MapBlockBuffer *b;
  // Counted from the end of the block's 8-byte header, not from the start of the block.
  int pos;
  std::int64_t blocksLeft;
  std::int64_t fileLength;
  bool failed = false;

  // Counts read from a record can never ask for more values than the file holds.
  bool Plausible(std::int64_t values, int bytesEach) const { return values * bytesEach <= fileLength; }

  int InUse() const { return GetI16(b->bytes + 2); }
  // Makes sure the next n bytes lie whole in the buffer. What is left of a block too short for
  // them is passed over: with 500 bytes in use, pos 498 and n 4, the last two bytes are skipped
  // and reading goes on in the next block.
  bool Need(int n) {
    if (failed) return false;
    if (pos + n <= InUse()) return true;
    // The link has to be taken now, since reading the next block overwrites the header it stands
    // in.
    std::uint32_t next = GetU32(b->bytes + 4);
    // A chain that points back at its current block, or visits more blocks than the
    // file holds, loops.
    if (next == 0 || next == b->address || --blocksLeft < 0 || !ReadMapBlock(st, b, next) ||
        GetU16(b->bytes) != kMapBlockCoord || InUse() < n || InUse() > st->blockSize - 8) {
      failed = true;
      return false;
    }
    pos = 0;
    return true;
  }
  // The pointer leads into the shared buffer and holds only until the next Take, which may load
  // another block there.
  const std::uint8_t *Take(int n) {
    if (!Need(n)) return nullptr;
    const std::uint8_t *p = b->bytes + 8 + pos;
    pos += n;
    return p;
  }
  bool U16(std::uint32_t *v) {
    const std::uint8_t *p = Take(2);
    if (p) *v = GetU16(p);
    return p != nullptr;
  }
  bool U32(std::uint32_t *v) {
    const std::uint8_t *p = Take(4);
    if (p) *v = GetU32(p);
    return p != nullptr;
  }
  bool F64(double *v) {
    const std::uint8_t *p = Take(8);
    if (p) *v = GetF64(p);
    return p != nullptr;
  }
  // Each coordinate is a value of its own: a point may end one block and go on in the
  // next, as the files of other writers show.
  bool Point(bool compressed, IntPoint centre, IntPoint *out) {
    if (compressed) {
      const std::uint8_t *px = Take(2);
      const std::uint8_t *py = px ? Take(2) : nullptr;
      if (!py) return false;
      out->x = static_cast<std::int32_t>(static_cast<std::int64_t>(centre.x) + GetI16(px));
      out->y = static_cast<std::int32_t>(static_cast<std::int64_t>(centre.y) + GetI16(py));
      return true;
    }
    const std::uint8_t *px = Take(4);
    if (!px) return false;
    // Copied out before y is taken, because that Take may replace the block px points into.
    const std::int32_t x = GetI32(px);
    const std::uint8_t *py = Take(4);
    if (!py) return false;
    out->x = x;
    out->y = GetI32(py);
    return true;
  }
};

// Appends values to the coordinate block in the buffer, whose address is *current. A block is
// written only when the next value does not fit, so the last one stays in the buffer, unwritten,
// for the caller. Failures gather in failed rather than being returned by each call.
struct Writer {
  MapFileState *st;
  MapBlockBuffer *b;
  std::uint32_t *current;
  bool failed = false;

  int InUse() const { return GetI16(b->bytes + 2); }
  bool Need(int n) {
    if (failed) return false;
    // The 8 bytes are the block's header: in a block of 512 bytes with 500 in use, 4 more fit
    // exactly (500 + 8 + 4), 5 do not.
    if (InUse() + 8 + n <= st->blockSize) return true;
    std::uint32_t fresh;
    if (!AllocMapBlock(st, &fresh)) {
      failed = true;
      return false;
    }
    // The next block is allocated before this one is written, as its address must stand in the
    // header that goes to the file.
    PutU32(b->bytes + 4, fresh);
    if (!WriteMapBlock(st, b, *current)) {
      failed = true;
      return false;
    }
    InitBlockBuffer(st, b, kMapBlockCoord);
    b->address = fresh;
    *current = fresh;
    return true;
  }
  // Counts the n bytes as in use at once, so the caller has to fill them. Null means that the
  // writer has failed and nothing was reserved.
  std::uint8_t *Put(int n) {
    if (!Need(n)) return nullptr;
    std::uint8_t *p = b->bytes + 8 + InUse();
    PutU16(b->bytes + 2, static_cast<std::uint32_t>(InUse() + n));
    return p;
  }
  void U16(std::uint32_t v) {
    if (std::uint8_t *p = Put(2)) PutU16(p, v);
  }
  void U32(std::uint32_t v) {
    if (std::uint8_t *p = Put(4)) PutU32(p, v);
  }
  void F64(double v) {
    if (std::uint8_t *p = Put(8)) PutF64(p, v);
  }
  void Point(bool compressed, IntPoint centre, IntPoint pt) {
    if (compressed) {
      // The offsets from the centre, in 16 bits (taken in 64: the nodes of a damaged
      // object read back may lie anywhere).
      const auto dx = static_cast<std::int64_t>(pt.x) - centre.x, dy = static_cast<std::int64_t>(pt.y) - centre.y;
      // A negative offset keeps its low 16 bits: -3 is stored as 0xFFFD.
      if (std::uint8_t *p = Put(2)) PutU16(p, static_cast<std::uint32_t>(dx & 0xFFFF));
      if (std::uint8_t *p = Put(2)) PutU16(p, static_cast<std::uint32_t>(dy & 0xFFFF));
    } else {
      if (std::uint8_t *p = Put(4)) PutU32(p, static_cast<std::uint32_t>(pt.x));
      if (std::uint8_t *p = Put(4)) PutU32(p, static_cast<std::uint32_t>(pt.y));
    }
  }
};

// Asks for room for one value more than count, so that a count of zero still asks for 8 bytes. The
// caller's pointer is updated even when the resize fails.
int ResizeDoubles(double **block, std::int32_t count) {
  void *h = *block;
  int ok = ResizeObjectBlock(static_cast<std::uint32_t>(count) * 8u + 8u, &h, nullptr, 1);
  *block = static_cast<double *>(h);
  return ok;
}

// Sections and nodes of a polyline or region by its code (a part code for collections).
// The node count comes from the section records, not from the record's size word,
// which writers fill differently for the compressed codes.
int ReadPolyData(Reader &rd, ObjectRecord *o, int code, IntPoint centre) {
  const bool cmp = IsCompressed(code);
  const bool single = code >= 7 && code <= 9;
  std::int32_t sections = single ? 1 : o->u.poly.sectionCount;
  // 16 bytes is the smallest section record in a file: two counts of 2 bytes, two compressed
  // corners of 4 and an offset of 4. The test comes before the allocation, so a damaged count
  // cannot ask for a huge block.
  if (sections < 0 || sections > kMaxReadSections || (!single && !rd.Plausible(sections, 16))) return 0;
  // Where the nodes begin in memory: each section record takes 28 bytes there, whatever its size
  // in the file.
  const std::int64_t head = 28ll * sections;
  void *block = o->nodeBlock;
  int ok = ResizeObjectBlock(static_cast<std::uint32_t>(head > 0 ? head : 1), &block, nullptr, 0);
  o->nodeBlock = block;
  if (!ok) return 0;
  std::int64_t nodes = 0;
  auto *sec = static_cast<ObjectSection *>(block);
  if (single) {
    // With no section record to count from, the size word has to serve: 828 gives (828 - 28) / 8 =
    // 100 nodes. The count is taken in 16 bits, so 32768 turns negative and is refused below.
    nodes = static_cast<std::int16_t>((o->u.poly.dataSize - 28) / 8);
    if (nodes < 0) return 0;
    sec[0].nodeCount = static_cast<std::int32_t>(nodes);
    sec[0].holeCount = 0;
    sec[0].sectionMbr = o->mbr;
    sec[0].nodeOffset = 28;
  } else {
    for (std::int32_t i = 0; i < sections; ++i) {
      std::uint32_t nc, hc, off;
      IntPoint a, b;
      bool okSec = OldSectionForm(code) ? rd.U16(&nc) : rd.U32(&nc);
      okSec = okSec && (WideHoleCount(code) ? rd.U32(&hc) : rd.U16(&hc));
      okSec = okSec && rd.Point(cmp, centre, &a) && rd.Point(cmp, centre, &b) && rd.U32(&off);
      if (!okSec) return 0;
      std::int64_t offset = off;
      // Two sections with a stored offset of 48 give 48 + 8 = 56, which is head, the first node.
      if (ShortSectionOffsets(code)) offset += 4ll * sections;
      // Every section's nodes must lie inside the node area that follows the sections.
      if (nc > static_cast<std::uint32_t>(kMaxReadNodes) || offset < head || (offset - head) % 8 != 0 ||
          (offset - head) / 8 > kMaxReadNodes)
        return 0;
      sec[i].nodeCount = static_cast<std::int32_t>(nc);
      sec[i].holeCount = static_cast<std::int32_t>(hc);
      sec[i].sectionMbr = IntRect{a.x, a.y, b.x, b.y};
      sec[i].nodeOffset = static_cast<std::uint32_t>(offset);
      // The node area reaches to the farthest end of any section, whatever order the records come
      // in. With head 56, an offset of 136 and 5 nodes, the section starts at node 10 and ends at
      // 15.
      std::int64_t end = (offset - head) / 8 + nc;
      if (end > nodes) nodes = end;
    }
  }
  // Tested again because a start and a count, each within the limit, can add up to twice it.
  if (nodes > kMaxReadNodes || !rd.Plausible(nodes, cmp ? 4 : 8)) return 0;
  // The block grows from the section records alone to records and nodes. It may move, so the nodes
  // are reached through the new address and sec is not used after this.
  ok = ResizeObjectBlock(static_cast<std::uint32_t>(head + 8 * nodes), &block, nullptr, 0);
  o->nodeBlock = block;
  if (!ok) return 0;
  auto *pts = reinterpret_cast<IntPoint *>(static_cast<std::uint8_t *>(block) + head);
  for (std::int64_t i = 0; i < nodes; ++i)
    if (!rd.Point(cmp, centre, &pts[i])) return 0;
  // From here on the size is that of the block in memory, no longer the word the record held.
  o->u.poly.dataSize = static_cast<std::int32_t>(head + 8 * nodes);
  return 1;
}

// Expects hasZ and hasM to be set already. All the Z values come first, then all the M values, in
// the order WriteZM puts them.
int ReadZM(Reader &rd, ObjectRecord *o, std::int32_t count) {
  if (o->hasZ) {
    if (!ResizeDoubles(&o->zBlock, count)) return 0;
    for (std::int32_t i = 0; i < count; ++i)
      if (!rd.F64(&o->zBlock[i])) return 0;
  }
  if (o->hasM) {
    if (!ResizeDoubles(&o->mBlock, count)) return 0;
    for (std::int32_t i = 0; i < count; ++i)
      if (!rd.F64(&o->mBlock[i])) return 0;
  }
  return 1;
}

int ReadMultipointData(Reader &rd, ObjectRecord *o, bool cmp, IntPoint centre) {
  std::int32_t n = o->u.multipoint.nodeCount;
  if (n < 0 || n > kMaxReadNodes || !rd.Plausible(n, cmp ? 4 : 8)) return 0;
  void *block = o->nodeBlock;
  int ok = ResizeObjectBlock(static_cast<std::uint32_t>(n) * 8u, &block, nullptr, 0);
  o->nodeBlock = block;
  if (!ok) return 0;
  auto *pts = static_cast<IntPoint *>(block);
  for (std::int32_t i = 0; i < n; ++i)
    if (!rd.Point(cmp, centre, &pts[i])) return 0;
  return 1;
}

void WritePolyData(Writer &wr, const ObjectRecord *o, int code, IntPoint centre) {
  const bool cmp = IsCompressed(code);
  const std::int32_t sections = o->u.poly.sectionCount;
  const auto *sec = static_cast<const ObjectSection *>(o->nodeBlock);
  if (!(code >= 7 && code <= 9)) {
    // In memory a polyline's longest section has its record at the front while its nodes
    // stay in place, and the language numbers sections by their nodes. The file keeps one
    // order for both, the order the user made, so that every reader sees the same
    // sections. A region's records go as they are: outer rings, each with its holes.
    std::vector<std::int32_t> order;
    // The function returns nothing, so running out of memory is reported through the writer's
    // failed flag, which WriteObjectData turns into its result.
    try {
      order = SectionWriteOrder(o);
    } catch (const std::bad_alloc &) {
      PostError(4, kMsgOutOfMemory, nullptr, nullptr);
      wr.failed = true;
      return;
    }
    for (const std::int32_t i : order) {
      if (OldSectionForm(code)) wr.U16(static_cast<std::uint32_t>(sec[i].nodeCount));
      else wr.U32(static_cast<std::uint32_t>(sec[i].nodeCount));
      if (WideHoleCount(code)) wr.U32(static_cast<std::uint32_t>(sec[i].holeCount));
      else wr.U16(static_cast<std::uint32_t>(sec[i].holeCount));
      wr.Point(cmp, centre, IntPoint{sec[i].sectionMbr.x1, sec[i].sectionMbr.y1});
      wr.Point(cmp, centre, IntPoint{sec[i].sectionMbr.x2, sec[i].sectionMbr.y2});
      // Only the records are put in another order. The nodes are written below as they lie in
      // memory, so each record's offset still leads to its own nodes.
      std::uint32_t off = sec[i].nodeOffset;
      if (ShortSectionOffsets(code)) off -= 4u * static_cast<std::uint32_t>(sections);
      wr.U32(off);
    }
  }
  const std::int32_t nodes = MapObjectZMCount(o);
  const auto *pts = reinterpret_cast<const IntPoint *>(static_cast<const std::uint8_t *>(o->nodeBlock) +
                                                       28ll * sections);
  for (std::int32_t i = 0; i < nodes; ++i) wr.Point(cmp, centre, pts[i]);
}

void WriteZM(Writer &wr, const MapFileState *st, const ObjectRecord *o, std::int32_t count) {
  if (!st->zm) return;
  if (o->hasZ && o->zBlock)
    for (std::int32_t i = 0; i < count; ++i) wr.F64(o->zBlock[i]);
  if (o->hasM && o->mBlock)
    for (std::int32_t i = 0; i < count; ++i) wr.F64(o->mBlock[i]);
}

// Relies on the record part having been read before: the code, the bounds, the counts and the Z
// and M flags decide what is taken from the chain. Compressed points are offsets from the centre
// of the bounds, so wrong bounds would shift every one of them.
int ReadData(Reader &rd, MapFileState *st, ObjectRecord *o, int code) {
  const bool cmp = IsCompressed(code);
  const IntPoint centre = CenterSafe(o->mbr);
  if (IsPolyCode(code)) {
    if (!ReadPolyData(rd, o, code, centre)) return 0;
    return ReadZM(rd, o, MapObjectZMCount(o));
  }
  if (code >= 16 && code <= 18) {
    const int n = o->u.text.textLength;
    void *block = o->nodeBlock;
    int ok = ResizeObjectBlock(static_cast<std::uint32_t>(n) + 1u, &block, nullptr, 0);
    o->nodeBlock = block;
    if (!ok) return 0;
    auto *text = static_cast<char *>(block);
    // Taken byte by byte, so a text may go on in the next block after any byte.
    for (int i = 0; i < n; ++i) {
      const std::uint8_t *p = rd.Take(1);
      if (!p) return 0;
      text[i] = static_cast<char>(*p);
    }
    text[n] = 0;
    // The system form may be longer or shorter than the file's: it is made apart and the
    // text's block sized to it, and the text's length becomes the system form's.
    std::string converted;
    // Only the bytes before the first zero are converted, though textLength of them were read.
    const std::size_t stored = std::strlen(text);
    const int fileSet = MapFileTextSet(st, text, stored);
    if (stored > 0 && fileSet != SystemCharset() &&
        ConvertCharsetCopy(fileSet, SystemCharset(), text, stored, &converted)) {
      std::size_t keep = converted.size();
      if (keep > kMaxStoredTextBytes)
        keep = WholeCharsPrefix(SystemCharset(), converted.data(), converted.size(), kMaxStoredTextBytes);
      block = o->nodeBlock;
      if (!ResizeObjectBlock(static_cast<std::uint32_t>(keep) + 1u, &block, nullptr, 0)) return 0;
      o->nodeBlock = block;
      text = static_cast<char *>(block);
      std::memcpy(text, converted.data(), keep);
      text[keep] = 0;
      o->u.text.textLength = static_cast<std::uint16_t>(keep);
    }
    return 1;
  }
  if (code >= 31 && code <= 36) {
    const bool t11 = code <= 33;
    const int units = o->u.reserved.nodeUnits;
    void *block = o->nodeBlock;
    int ok = ResizeObjectBlock(static_cast<std::uint32_t>(units) * (t11 ? 12u : 24u), &block, nullptr, 0);
    o->nodeBlock = block;
    if (!ok) return 0;
    auto *p = static_cast<std::uint8_t *>(block);
    for (int i = 0; i < units; ++i) {
      const std::uint8_t *src = rd.Take(t11 ? 12 : 14);
      if (!src) return 0;
      if (t11) {
        std::memcpy(p + 12 * i, src, 12);
      } else {
        // A unit of 14 bytes in the file is spread over 24 in memory: bytes 0 to 3 stay at 0, 4 to
        // 11 go to 8, and 12 and 13 go to 16. WriteObjectData gathers them from the same places.
        std::memcpy(p + 24 * i, src, 4);
        std::memcpy(p + 24 * i + 8, src + 4, 8);
        std::memcpy(p + 24 * i + 16, src + 12, 2);
      }
    }
    return 1;
  }
  if ((code >= 52 && code <= 54) || (code >= 67 && code <= 69)) {
    if (!ReadMultipointData(rd, o, cmp, centre)) return 0;
    return ReadZM(rd, o, o->u.multipoint.nodeCount);
  }
  if ((code >= 55 && code <= 57) || (code >= 70 && code <= 72)) {
    // The parts follow the collection's own variant: 56 gives 55 % 3 = 1, so its region is read as
    // 47 and its polyline as 50; 72 gives 2, so 63 and 66.
    const int variant = (code - 1) % 3;
    const int regCode = (code <= 57 ? 46 : 61) + variant;
    const int plCode = (code <= 57 ? 49 : 64) + variant;
    // The chain has no mark of which part comes next. The order is fixed as region, polyline,
    // multipoint, and the part records already present in partHandles tell which ones to expect.
    for (int idx : {kPartRegion, kPartPolyline}) {
      ObjectRecord *p = o->partHandles[idx];
      if (!p) continue;
      if (code >= 70) {
        // WriteObjectData puts the part's section count here; reading passes over it and uses the
        // count already in the part's record.
        std::uint32_t skip;
        if (!rd.U32(&skip)) return 0;
      }
      IntPoint a, b;
      // The parts' points are offsets from the centre of the whole collection, not from that of
      // the part.
      if (!rd.Point(cmp, centre, &p->u.poly.centroid) || !rd.Point(cmp, centre, &a) ||
          !rd.Point(cmp, centre, &b))
        return 0;
      p->mbr = IntRect{a.x, a.y, b.x, b.y};
      p->hasZ = p->hasM = 0;
      if (!ReadPolyData(rd, p, idx == kPartRegion ? regCode : plCode, centre)) return 0;
    }
    if (ObjectRecord *p = o->partHandles[kPartMultipoint]) {
      IntPoint a, b;
      if (!rd.Point(cmp, centre, &p->u.multipoint.centroid) || !rd.Point(cmp, centre, &a) ||
          !rd.Point(cmp, centre, &b))
        return 0;
      p->mbr = IntRect{a.x, a.y, b.x, b.y};
      p->hasZ = p->hasM = 0;
      if (!ReadMultipointData(rd, p, cmp, centre)) return 0;
    }
    return 1;
  }
  return 1;
}

}  // namespace

// dataAddress is a place in the file, inside a block. With blocks of 512 bytes, 1300 lies in the
// block at 1024, and reading starts at 1300 - 1024 - 8 = 268 past its header. A code without
// coordinate data succeeds with nothing read.
int ReadObjectDataAt(MapFileState *st, MapBlockBuffer *buffer, std::uint32_t dataAddress,
                     ObjectRecord *r, int code) {
  if (!MapCodeHasData(st, code) || code > 72) return 1;
  const std::uint32_t bs = static_cast<std::uint32_t>(st->blockSize);
  const std::uint32_t block = dataAddress - dataAddress % bs;
  // An address less than 8 bytes into its block would point into the header and make the starting
  // position negative.
  if (!ReadMapBlock(st, buffer, block) || GetU16(buffer->bytes) != kMapBlockCoord ||
      GetI16(buffer->bytes + 2) > st->blockSize - 8 || dataAddress - block < 8) {
    PostMapError(st, kMsgMapBadCoordChain);
    return 0;
  }
  std::int64_t len = MapFileLength(st);
  // The number of further blocks allowed comes from the file's length. When the length is not
  // known to be positive it is zero, and the chain cannot go past its first block.
  Reader rd{st, buffer, static_cast<int>(dataAddress - block - 8), len > 0 ? len / bs + 1 : 0, len};
  if (!ReadData(rd, st, r, code)) {
    PostMapError(st, kMsgMapBadCoordChain);
    return 0;
  }
  return 1;
}

// The text in the file's character set, up to its length or its first zero byte, whichever comes
// first. When no conversion is needed, or it fails, the bytes go out as they are.
std::size_t MapFileTextBytes(const MapFileState *st, const ObjectRecord *o, std::string *out) {
  out->clear();
  const char *text = static_cast<const char *>(o->nodeBlock);
  if (!text) return 0;
  std::size_t n = 0;
  while (n < o->u.text.textLength && text[n]) ++n;
  const int fileSet = MapFileTextSet(const_cast<MapFileState *>(st), text, n);
  if (n == 0 || fileSet == SystemCharset() || !ConvertCharsetCopy(SystemCharset(), fileSet, text, n, out))
    out->assign(text, n);
  // The record keeps the length in 16 bits: a longer form is cut at a whole character.
  if (out->size() > kMaxStoredTextBytes)
    out->resize(WholeCharsPrefix(fileSet, out->data(), out->size(), kMaxStoredTextBytes));
  return out->size();
}

// Expects a coordinate block already open in the buffer, with its address in *current. Several
// objects can share a block, so the data starts where the last one ended; on return *current may
// name a later block, which the caller still has to write.
int WriteObjectData(MapFileState *st, const ObjectRecord *o, int code, MapBlockBuffer *buffer,
                    std::uint32_t *current, std::uint32_t *dataAddress) {
  if (!MapCodeHasData(st, code)) return 1;
  if (GetU16(buffer->bytes) != kMapBlockCoord) return 0;
  Writer wr{st, buffer, current};
  // With fewer than 4 bytes left the object starts in a new block. A whole block's worth never
  // fits beside the header, so this call of Need always moves on, and the address is worked out
  // only after it.
  if (st->blockSize - 8 - wr.InUse() < 4 && !wr.Need(st->blockSize)) return 0;
  *dataAddress = *current + 8 + static_cast<std::uint32_t>(wr.InUse());
  const bool cmp = IsCompressed(code);
  const IntPoint centre = CenterSafe(o->mbr);
  if (IsPolyCode(code)) {
    WritePolyData(wr, o, code, centre);
    WriteZM(wr, st, o, MapObjectZMCount(o));
  } else if (code >= 16 && code <= 18) {
    std::string bytes;
    MapFileTextBytes(st, o, &bytes);
    for (char ch : bytes)
      if (std::uint8_t *p = wr.Put(1)) *p = static_cast<std::uint8_t>(ch);
  } else if (code >= 31 && code <= 36) {
    const bool t11 = code <= 33;
    const auto *p = static_cast<const std::uint8_t *>(o->nodeBlock);
    for (int i = 0; p && i < o->u.reserved.nodeUnits; ++i) {
      std::uint8_t *dst = wr.Put(t11 ? 12 : 14);
      if (!dst) break;
      if (t11) {
        std::memcpy(dst, p + 12 * i, 12);
      } else {
        std::memcpy(dst, p + 24 * i, 4);
        std::memcpy(dst + 4, p + 24 * i + 8, 8);
        std::memcpy(dst + 12, p + 24 * i + 16, 2);
      }
    }
  } else if ((code >= 52 && code <= 54) || (code >= 67 && code <= 69)) {
    const auto *pts = static_cast<const IntPoint *>(o->nodeBlock);
    for (std::int32_t i = 0; i < o->u.multipoint.nodeCount; ++i) wr.Point(cmp, centre, pts[i]);
    WriteZM(wr, st, o, o->u.multipoint.nodeCount);
  } else if ((code >= 55 && code <= 57) || (code >= 70 && code <= 72)) {
    const int variant = (code - 1) % 3;
    const int regCode = (code <= 57 ? 46 : 61) + variant;
    const int plCode = (code <= 57 ? 49 : 64) + variant;
    // Indexed by the part constants below, so kPartRegion and kPartPolyline have to be 0 and 1, in
    // that order.
    const bool present[2] = {CollectionRegionPresent(o), CollectionPolylinePresent(o)};
    for (int idx : {kPartRegion, kPartPolyline}) {
      const ObjectRecord *p = o->partHandles[idx];
      if (!present[idx]) continue;
      if (code >= 70) wr.U32(static_cast<std::uint32_t>(p->u.poly.sectionCount));
      wr.Point(cmp, centre, p->u.poly.centroid);
      wr.Point(cmp, centre, IntPoint{p->mbr.x1, p->mbr.y1});
      wr.Point(cmp, centre, IntPoint{p->mbr.x2, p->mbr.y2});
      WritePolyData(wr, p, idx == kPartRegion ? regCode : plCode, centre);
    }
    if (CollectionMultipointPresent(o)) {
      const ObjectRecord *p = o->partHandles[kPartMultipoint];
      wr.Point(cmp, centre, p->u.multipoint.centroid);
      wr.Point(cmp, centre, IntPoint{p->mbr.x1, p->mbr.y1});
      wr.Point(cmp, centre, IntPoint{p->mbr.x2, p->mbr.y2});
      const auto *pts = static_cast<const IntPoint *>(p->nodeBlock);
      for (std::int32_t i = 0; i < p->u.multipoint.nodeCount; ++i) wr.Point(cmp, centre, pts[i]);
    }
  }
  // The writes above do not stop at a failure: after it each Put returns null and writes nothing,
  // and the flag is looked at once, here.
  return wr.failed ? 0 : 1;
}

}  // namespace cv
