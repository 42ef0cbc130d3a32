// Nodes and sections: adding and removing sections of polylines and regions, runs of
// nodes with their Z and M values, the multipoint node list, single nodes of every type
// and the string of a text object.
//
// A region ring stores a closing node equal to its first; every edit here keeps them
// equal. Section records hold block offsets; nodes of a section are contiguous but the
// sections need not be stored in section order, so every move adjusts the offsets of the
// sections stored behind it. A section that is empty gets its nodes at the end of the
// node data, so that it never splits another section's run.
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "objects/object_internal.h"
#include "objects/object_record.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace objimpl;

namespace {

char *Bytes(ObjectRecord *r) { return static_cast<char *>(r->nodeBlock); }

unsigned GrowthMessage(const ObjectRecord *r) {
  return r->type == kObjRegion ? kMsgRegionTooBig : kMsgPolylineTooBig;
}

// The null test comes first, so an object that has no block yet can still get one whatever its
// storage flags say.
bool CannotGrow(const ObjectRecord *r) {
  // A fixed block may not grow; a borrowed one belongs to another structure.
  return r->nodeBlock && (r->storageFlags & (kObjFixed | kObjBorrowed));
}

// Makes a Z or M block hold `values` doubles; new values are the no-data value.
int EnsureValues(double **block, std::int32_t have, std::int32_t values, bool slack) {
  // One value takes as many bytes as one node, so the Z and M arrays run parallel to the node data
  // and share its index.
  std::uint32_t need = static_cast<std::uint32_t>(values) * kNodeSize;
  std::size_t size = HandleSize(block);
  // Nothing is filled when the block is already large enough: slots past the values in use keep
  // their old contents, so whoever opens them must write them, as InsertImpl and
  // AppendMultipointNodes do.
  if (*block && need <= size) return 1;
  void *b = *block;
  int ok = slack ? GrowWithSlack(&b, need) : ResizeObjectBlockUnchecked(need, &b, nullptr);
  if (!ok) return 0;
  *block = static_cast<double *>(b);
  // A block created just now comes with have = 0, so the nodes that existed before it also get the
  // no-data value.
  for (std::int32_t i = have < 0 ? 0 : have; i < values; ++i) SetNoDataValue(&(*block)[i]);
  return 1;
}

// Room for s more sections and n more nodes (growth rule of the node block): 1 when
// large enough, 2 when the block moved, 0 on failure (posted).
int GrowStorage(ObjectRecord *r, std::int32_t s, std::int32_t n) {
  std::int64_t n2 = n;
  // Regions need room for closing nodes: one per new section, or one spare when inserting into an
  // existing ring, which may be empty. Ten nodes with two new sections count as 12, ten nodes with
  // no new section as 11.
  if (r->type == kObjRegion && n > 0) n2 = s ? n + s : n + 1;
  // The sum is kept in 64 bits so that a request that is too large fails the limit test below
  // instead of wrapping to a small number.
  std::int64_t needed = static_cast<std::int64_t>(r->u.poly.dataSize) +
                        static_cast<std::int64_t>(kSectionRecordSize) * s + kNodeSize * n2;
  if (needed > kMaxObjectBlock) {
    PostError(4, GrowthMessage(r), nullptr, nullptr);
    return 0;
  }
  int result = 1;
  if (!r->nodeBlock || static_cast<std::size_t>(needed) > HandleSize(&r->nodeBlock)) {
    if (CannotGrow(r)) return 0;
    void *before = r->nodeBlock;
    if (!GrowWithSlack(&r->nodeBlock, static_cast<std::uint32_t>(needed))) {
      PostError(4, GrowthMessage(r), nullptr, nullptr);
      return 0;
    }
    // A result of 2 means that section and node pointers taken before the call are stale. Callers
    // here fetch them again after growing.
    if (r->nodeBlock != before) result = 2;
  }
  // Z and M are sized for the nodes of all sections together, in storage order. If one of these
  // steps fails, the node block may already be larger, but dataSize and sectionCount are
  // unchanged, so the object still describes its old contents.
  std::int32_t stored = StoredNodes(r);
  std::int32_t total = static_cast<std::int32_t>(stored + n2);
  if (r->hasZ && !EnsureValues(&r->zBlock, r->zBlock ? stored : 0, total, true)) {
    PostError(4, GrowthMessage(r), nullptr, nullptr);
    return 0;
  }
  if (r->hasM && !EnsureValues(&r->mBlock, r->mBlock ? stored : 0, total, true)) {
    PostError(4, GrowthMessage(r), nullptr, nullptr);
    return 0;
  }
  return result;
}

// Turns a byte position in the block into an index that counts nodes across all sections, which is
// what the Z and M blocks use. With two sections, a position two records and three nodes into the
// block gives 3.
std::int32_t NodeIndexAt(const ObjectRecord *r, std::int64_t bytePos) {
  return static_cast<std::int32_t>(
      (bytePos - static_cast<std::int64_t>(kSectionRecordSize) * r->u.poly.sectionCount) /
      kNodeSize);
}

// Removes nodes [p, p + k) of section i, with their Z and M values; no ring rules.
void RemoveRun(ObjectRecord *r, std::int32_t i, std::int32_t p, std::int32_t k) {
  if (k <= 0) return;
  ObjectSection *sec = Sections(r);
  // Position, end, total and q all come from the state before the move; dataSize and the offsets
  // change further down.
  std::int64_t pos = static_cast<std::int64_t>(sec[i].nodeOffset) + kNodeSize * p;
  std::int64_t len = static_cast<std::int64_t>(kNodeSize) * k;
  std::int64_t end = r->u.poly.dataSize;
  std::int32_t total = StoredNodes(r);
  std::int32_t q = NodeIndexAt(r, pos);
  std::memmove(Bytes(r) + pos, Bytes(r) + pos + len, static_cast<std::size_t>(end - pos - len));
  for (std::int32_t j = 0; j < r->u.poly.sectionCount; ++j) {
    if (j == i) continue;
    std::int64_t off = sec[j].nodeOffset;
    // Offsets behind the gap move down, and an offset inside it, which an empty section may have,
    // is pulled to the start of the gap. With pos 100 and len 16, an offset of 120 becomes 104,
    // 108 becomes 100 and 100 stays.
    if (off >= pos + len) sec[j].nodeOffset = static_cast<std::uint32_t>(off - len);
    else if (off > pos) sec[j].nodeOffset = static_cast<std::uint32_t>(pos);
  }
  sec[i].nodeCount -= k;
  r->u.poly.dataSize -= static_cast<std::int32_t>(len);
  for (double *block : {r->hasZ ? r->zBlock : nullptr, r->hasM ? r->mBlock : nullptr}) {
    // The test keeps the count of moved values from going negative, which would turn into a huge
    // size.
    if (block && q + k <= total)
      std::memmove(block + q, block + q + k, sizeof(double) * static_cast<std::size_t>(total - q - k));
  }
}

// Opens k node slots at position p of section i (storage must be large enough).
void OpenRun(ObjectRecord *r, std::int32_t i, std::int32_t p, std::int32_t k) {
  ObjectSection *sec = Sections(r);
  // This must come before pos is computed. The old offset of an empty section may lie inside
  // another section's run, and opening slots there would split that run.
  if (sec[i].nodeCount == 0) sec[i].nodeOffset = static_cast<std::uint32_t>(r->u.poly.dataSize);
  std::int64_t pos = static_cast<std::int64_t>(sec[i].nodeOffset) + kNodeSize * p;
  std::int64_t len = static_cast<std::int64_t>(kNodeSize) * k;
  std::int64_t end = r->u.poly.dataSize;
  std::int32_t total = StoredNodes(r);
  std::int32_t q = NodeIndexAt(r, pos);
  std::memmove(Bytes(r) + pos + len, Bytes(r) + pos, static_cast<std::size_t>(end - pos));
  for (std::int32_t j = 0; j < r->u.poly.sectionCount; ++j) {
    // An offset equal to pos moves as well: when nodes are appended to section i, the section
    // stored right behind it starts exactly at pos. Section i is left out because the new slots
    // belong to it.
    if (j != i && static_cast<std::int64_t>(sec[j].nodeOffset) >= pos)
      sec[j].nodeOffset = static_cast<std::uint32_t>(sec[j].nodeOffset + len);
  }
  sec[i].nodeCount += k;
  r->u.poly.dataSize += static_cast<std::int32_t>(len);
  for (double *block : {r->hasZ ? r->zBlock : nullptr, r->hasM ? r->mBlock : nullptr}) {
    if (block)
      std::memmove(block + q + k, block + q, sizeof(double) * static_cast<std::size_t>(total - q));
  }
}

// Copies the closing node (and its Z and M) from the first node of a region ring, or
// the other way round.
void CloseRing(ObjectRecord *r, std::int32_t i, bool fromFirst) {
  ObjectSection *sec = Sections(r) + i;
  // An empty ring has no node to copy. In a ring with one stored node, first and last are the same
  // slot and the copy changes nothing.
  if (sec->nodeCount < 1) return;
  IntPoint *n = SectionNodes(r->nodeBlock, sec);
  std::int32_t last = sec->nodeCount - 1;
  std::int32_t base = SectionNodeBase(r, sec);
  if (fromFirst) n[last] = n[0];
  else n[0] = n[last];
  for (double *block : {r->hasZ ? r->zBlock : nullptr, r->hasM ? r->mBlock : nullptr}) {
    if (!block) continue;
    if (fromFirst) block[base + last] = block[base];
    else block[base] = block[base + last];
  }
}

bool ValidSection(const ObjectRecord *r, std::int32_t i) {
  return IsPoly(r) && r->nodeBlock && i >= 0 && i < r->u.poly.sectionCount;
}

// Position checks shared by deletion, reading and writing.
bool ValidRun(const ObjectRecord *r, std::int32_t i, std::int32_t p, std::int32_t k) {
  if (!ValidSection(r, i)) return false;
  std::int32_t nc = Sections(r)[i].nodeCount;
  // The run must start at an existing node, so an empty section fails here even for k = 0.
  if (p < 0 || p > nc - 1 || k < 0) return false;
  // A ring run may pass the end and go on from the start, as long as it is no longer than the
  // stored count, closing node included. With five stored nodes, p = 3 and k = 4 passes for a
  // region but fails for a polyline.
  if (r->type == kObjRegion) return k <= nc;
  return static_cast<std::int64_t>(p) + k <= nc;
}

// Adds s empty sections behind the existing ones and makes room for reserve nodes without creating
// them. A polyline takes one section per call. The index of the first new section, returned
// through first, is the old section count.
int AddSectionsImpl(ObjectRecord *r, std::int32_t s, std::int32_t reserve, int grouped,
                    std::int32_t *first) {
  if (!IsPoly(r) || s <= 0) return 0;
  if (r->type == kObjPolyline && s != 1) return 0;
  if (static_cast<std::int64_t>(r->u.poly.sectionCount) + s >= kMaxSections) {
    PostError(4, GrowthMessage(r), nullptr, nullptr);
    return 0;
  }
  // Growth may move the block, so no section pointer is taken before this line.
  if (!GrowStorage(r, s, reserve < 0 ? 0 : reserve)) return 0;
  std::int32_t S = r->u.poly.sectionCount;
  std::int64_t shift = static_cast<std::int64_t>(kSectionRecordSize) * s;
  std::int64_t recordsEnd = static_cast<std::int64_t>(kSectionRecordSize) * S;
  std::int64_t end = r->u.poly.dataSize;
  // The records sit in front of the node data, so new records push all nodes back by shift bytes,
  // and each old offset has to grow by the same amount.
  std::memmove(Bytes(r) + recordsEnd + shift, Bytes(r) + recordsEnd,
               static_cast<std::size_t>(end - recordsEnd));
  ObjectSection *sec = Sections(r);
  for (std::int32_t j = 0; j < S; ++j)
    sec[j].nodeOffset = static_cast<std::uint32_t>(sec[j].nodeOffset + shift);
  for (std::int32_t j = 0; j < s; ++j) {
    ObjectSection &n = sec[S + j];
    n.nodeCount = 0;
    // In a group the first new section is the outer ring and counts the others as its holes: s = 3
    // gives hole counts of 2, 0 and 0.
    n.holeCount = (grouped && j == 0) ? s - 1 : 0;
    SetEmptyIntRect(&n.sectionMbr);
    // All new sections share the offset at the end of the data until they get nodes. OpenRun then
    // gives each its own place.
    n.nodeOffset = static_cast<std::uint32_t>(end + shift);
  }
  r->u.poly.sectionCount += s;
  r->u.poly.dataSize += static_cast<std::int32_t>(shift);
  if (first) *first = S;
  return 1;
}

void RemoveSection(ObjectRecord *r, std::int32_t i) {
  ObjectSection *sec = Sections(r);
  for (std::int32_t j = 0; j < i; ++j) {
    // The holes of section j are the holeCount sections right after it. If section 0 has two
    // holes, removing section 2 lowers its count to 1, while removing section 3 leaves it alone.
    if (j + sec[j].holeCount >= i && sec[j].holeCount > 0) --sec[j].holeCount;
  }
  // The nodes go first, while record i still tells where they are.
  RemoveRun(r, i, 0, sec[i].nodeCount);
  sec = Sections(r);
  std::int64_t from = static_cast<std::int64_t>(kSectionRecordSize) * (i + 1);
  std::int64_t end = r->u.poly.dataSize;
  // Closes the gap of one record. The later records and the whole node data slide down together,
  // which is why every remaining offset drops by one record size afterwards.
  std::memmove(Bytes(r) + from - kSectionRecordSize, Bytes(r) + from,
               static_cast<std::size_t>(end - from));
  r->u.poly.sectionCount -= 1;
  r->u.poly.dataSize -= kSectionRecordSize;
  for (std::int32_t j = 0; j < r->u.poly.sectionCount; ++j)
    sec[j].nodeOffset -= kSectionRecordSize;
}

// Returns -1 for arguments out of range, 0 when storage cannot grow, and otherwise the result of
// GrowStorage, 1 or 2. Position p may equal the node count, which appends.
int InsertImpl(ObjectRecord *r, std::int32_t i, std::int32_t p, const IntPoint *nodes,
               std::int32_t k, const double *z, const double *m) {
  if (!ValidSection(r, i) || k < 0 || k > kMaxInsertNodes || (k > 0 && !nodes)) return -1;
  std::int32_t nc = Sections(r)[i].nodeCount;
  if (p < 0 || p > nc) return -1;
  if (k == 0) return 1;
  bool region = r->type == kObjRegion;
  // Appending to a ring means inserting in front of the closing node, which has to stay last. With
  // five stored nodes, p = 5 becomes 4.
  if (region && p == nc && nc != 0) p = nc - 1;
  // The first nodes of an empty ring bring their closing node along: three nodes open four slots,
  // and CloseRing below copies node 0 into the fourth.
  std::int32_t slots = (region && nc == 0) ? k + 1 : k;
  int grown = GrowStorage(r, 0, k);
  if (!grown) return 0;
  OpenRun(r, i, p, slots);
  // Fetched only now, because GrowStorage may have moved the block and OpenRun may have changed
  // the section's offset.
  ObjectSection *sec = Sections(r) + i;
  IntPoint *dst = SectionNodes(r->nodeBlock, sec) + p;
  std::memcpy(dst, nodes, sizeof(IntPoint) * static_cast<std::size_t>(k));
  std::int32_t q = SectionNodeBase(r, sec) + p;
  double *blocks[2] = {r->hasZ ? r->zBlock : nullptr, r->hasM ? r->mBlock : nullptr};
  const double *given[2] = {z, m};
  for (int b = 0; b < 2; ++b) {
    if (!blocks[b]) continue;
    for (std::int32_t j = 0; j < slots; ++j) {
      if (given[b] && j < k) blocks[b][q + j] = given[b][j];
      else SetNoDataValue(&blocks[b][q + j]);
    }
  }
  // A new first node makes the old closing node wrong, so it is copied again. Inserts further
  // along leave both ends as they were.
  if (region && (nc == 0 || p == 0)) CloseRing(r, i, true);
  return grown;
}

// Deletes k nodes from p on. A ring run that passes the end takes a second round from the start of
// the ring. With dropShort, a section left with too few nodes is removed whole, so the indices of
// later sections drop by one.
int DeleteImpl(ObjectRecord *r, std::int32_t i, std::int32_t p, std::int32_t k, int dropShort) {
  if (!ValidRun(r, i, p, k)) return -1;
  bool region = r->type == kObjRegion;
  for (;;) {
    std::int32_t nc = Sections(r)[i].nodeCount;
    // The closing node is no node of its own. A ring with five stored nodes has four, and deleting
    // two leaves 2, below the minimum of 3, so with dropShort the section goes.
    std::int32_t remaining = nc - (region ? 1 : 0) - k;
    if (dropShort && remaining < (region ? 3 : 2)) {
      RemoveSection(r, i);
      return 1;
    }
    std::int32_t overflow = p + k - nc;
    if (overflow >= 0) k = nc - p;
    bool reclose = false;
    if (region && p + k == nc && nc > 0) {
      // The run reaches the closing node, which stands for the first node: the first
      // node goes instead, and the closing slot becomes the new first node's copy.
      if (p > 0) {
        // Order matters: the tail goes while p is still valid, and only then the first node. For A
        // B C D A with p = 3 and k = 2, this gives A B C A, then B C A, and CloseRing makes it B C
        // B.
        RemoveRun(r, i, p, k - 1);
        RemoveRun(r, i, 0, 1);
      } else {
        // Here the run covers the whole ring. One stored node is left for CloseRing to work on.
        RemoveRun(r, i, 0, k - 1);
      }
      reclose = true;
    } else {
      RemoveRun(r, i, p, k);
      reclose = region && p == 0;
    }
    if (reclose) CloseRing(r, i, true);
    if (overflow <= 0 || Sections(r)[i].nodeCount == 0) break;
    p = 0;
    // The part of the run past the closing node goes on at position 0, because the old first node
    // is already gone. In A B C D A, p = 3 and k = 3 removes D and A in the first round and B in
    // this one.
    k = overflow;
    if (k > Sections(r)[i].nodeCount) k = Sections(r)[i].nodeCount;
  }
  return 1;
}

// Reads or writes a run (ring runs continue at position 1).
int TransferImpl(ObjectRecord *r, std::int32_t i, std::int32_t p, IntPoint *nodes,
                 std::int32_t k, double *z, double *m, bool write) {
  if (!ValidRun(r, i, p, k) || (k > 0 && !nodes)) return -1;
  ObjectSection *sec = Sections(r) + i;
  IntPoint *n = SectionNodes(r->nodeBlock, sec);
  std::int32_t nc = sec->nodeCount;
  // The first part runs up to and including the closing node.
  std::int32_t first = k < nc - p ? k : nc - p;
  std::int32_t rest = k - first;
  if (r->type != kObjRegion) rest = 0;
  std::int32_t base = SectionNodeBase(r, sec);
  auto copy = [&](std::int32_t from, std::int32_t to, std::int32_t count) {
    if (write) {
      std::memcpy(n + from, nodes + to, sizeof(IntPoint) * static_cast<std::size_t>(count));
      return;
    }
    std::memcpy(nodes + to, n + from, sizeof(IntPoint) * static_cast<std::size_t>(count));
    if (z && r->hasZ && r->zBlock)
      std::memcpy(z + to, r->zBlock + base + from, sizeof(double) * static_cast<std::size_t>(count));
    if (m && r->hasM && r->mBlock)
      std::memcpy(m + to, r->mBlock + base + from, sizeof(double) * static_cast<std::size_t>(count));
  };
  copy(p, 0, first);
  // The closing node already stood for node 0, so the run goes on at node 1. In A B C D A, p = 3
  // and k = 3 reads D, A, B.
  if (rest > 0) copy(1, first, rest);
  if (write && r->type == kObjRegion) {
    // Writing may have changed either copy of the shared node. If the run began at the first node,
    // that one wins; otherwise a run that reached the closing node carries its value back to the
    // first.
    if (p == 0) CloseRing(r, i, true);
    if (p + first == nc) CloseRing(r, i, false);
  }
  return 1;
}

// Arc end points at the parametric angles of the ellipse of the arc's rectangle.
void ArcEndPoints(const ObjectRecord *r, IntPoint *start, IntPoint *end) {
  const IntRect &e = r->u.arc.ellipseRect;
  // The sums and differences are taken in double, as two 32-bit coordinates can overflow an
  // integer sum.
  double cx = (static_cast<double>(e.x1) + e.x2) / 2.0;
  double cy = (static_cast<double>(e.y1) + e.y2) / 2.0;
  double a = (static_cast<double>(e.x2) - e.x1) / 2.0;
  double b = (static_cast<double>(e.y2) - e.y1) / 2.0;
  auto at = [&](std::int16_t tenths, IntPoint *out) {
    // Angles are in tenths of a degree, and y2 is the side of positive sine. For a rectangle from
    // 0,0 to 100,50, angle 900 gives the point 50,50.
    double t = tenths * M_PI / 1800.0;
    out->x = static_cast<std::int32_t>(std::lround(cx + a * std::cos(t)));
    out->y = static_cast<std::int32_t>(std::lround(cy + b * std::sin(t)));
  };
  if (start) at(r->u.arc.startAngle, start);
  if (end) at(r->u.arc.endAngle, end);
}

std::int16_t ArcAngleOf(const ObjectRecord *r, const IntPoint *p) {
  const IntRect &e = r->u.arc.ellipseRect;
  double cx = (static_cast<double>(e.x1) + e.x2) / 2.0;
  double cy = (static_cast<double>(e.y1) + e.y2) / 2.0;
  double a = (static_cast<double>(e.x2) - e.x1) / 2.0;
  double b = (static_cast<double>(e.y2) - e.y1) / 2.0;
  // Dividing by the half axes undoes the ellipse's stretch, so the point need not lie on the
  // curve: only its direction from the centre counts. A flat axis contributes 0 instead of a
  // division by zero. In a rectangle from 0,0 to 100,50, the point 0,25 gives 1800.
  double dx = a != 0 ? (p->x - cx) / a : 0.0;
  double dy = b != 0 ? (p->y - cy) / b : 0.0;
  double t = std::atan2(dy, dx) * 1800.0 / M_PI;
  long tenths = std::lround(t);
  while (tenths < 0) tenths += 3600;
  while (tenths >= 3600) tenths -= 3600;
  return static_cast<std::int16_t>(tenths);
}

}  // namespace

// ---- Arcs -----------------------------------------------------------------------------------

void ComputeArcBounds(ObjectRecord *r) {
  // Works in degrees. The loops below make the start non-negative and put the end behind it, so
  // equal angles count as a full turn.
  double s = r->u.arc.startAngle / 10.0, e = r->u.arc.endAngle / 10.0;
  while (s < 0) s += 360;
  while (e <= s) e += 360;
  int qs = static_cast<int>(s / 90) % 4, qe = static_cast<int>(e / 90) % 4;
  const IntRect &er = r->u.arc.ellipseRect;
  // Starting and ending in the same quadrant with more than 90 degrees between means the arc goes
  // round through all four axis points, as from 10 to 365 degrees. The quadrant walk below would
  // see no step at all in that case.
  if (qs == qe && e - s > 90) {
    r->mbr = er;
    return;
  }
  IntPoint a, b;
  ArcEndPoints(r, &a, &b);
  IntRectFromPoints(&r->mbr, &a, &b);
  IntPoint c;
  IntRectCenterSafe(&er, &c);
  // Each quadrant the arc leaves adds the axis point at that quadrant's end. An arc from 45 to 200
  // degrees leaves quadrants 0 and 1, so the middle of the y2 side and the middle of the x1 side
  // are added to the box of its end points.
  for (int q = qs; q != qe; q = (q + 1) % 4) {
    IntPoint x;
    switch (q) {
      case 0: x = {c.x, er.y2}; break;
      case 1: x = {er.x1, c.y}; break;
      case 2: x = {c.x, er.y1}; break;
      default: x = {er.x2, c.y}; break;
    }
    ExtendIntRect(&r->mbr, &x);
  }
}

// Mirroring in x turns an angle into 1800 minus it, mirroring in y into 3600 minus it. With
// mirrorX, an arc from 300 to 1200 becomes 1500 and 600, which are swapped to 600 and 1500. Both
// mirrors together are a half turn, so no swap is needed.
void MirrorArcAngles(std::int16_t *start, std::int16_t *end, int mirrorX, int mirrorY) {
  int a = *start, b = *end;
  if (mirrorX) {
    a = 1800 - a;
    b = 1800 - b;
  }
  if (mirrorY) {
    a = 3600 - a;
    b = 3600 - b;
  }
  // One mirror alone reverses the direction the arc runs in.
  if ((mirrorX != 0) != (mirrorY != 0)) std::swap(a, b);
  // The start ends up in 0 to 3599 and the end above it by at most a full turn, so the end may
  // exceed 3600, as in 3000 to 4200. Equal angles become a full turn.
  a %= 3600;
  if (a < 0) a += 3600;
  while (b >= 3600) b -= 3600;
  while (b <= a) b += 3600;
  *start = static_cast<std::int16_t>(a);
  *end = static_cast<std::int16_t>(b);
}

void ArcAxisProbe(const IntRect &rect, std::int32_t step, IntPoint out[2]) {
  // Steps down where stepping up would overflow. This needs a step that is not negative.
  auto beside = [step](std::int32_t v) { return v <= INT32_MAX - step ? v + step : v - step; };
  out[0] = {rect.x1, rect.y1};
  // The second point differs from the first on both axes even if the rectangle is flat: with x1 =
  // x2 = 10 and a step of 5, its x is 15.
  out[1] = {rect.x2 != rect.x1 ? rect.x2 : beside(rect.x1), rect.y2 != rect.y1 ? rect.y2 : beside(rect.y1)};
}

// ---- Sections -------------------------------------------------------------------------------

bool CanAddObjectNodes(const ObjectRecord *r, std::int32_t n, std::int32_t s) {
  // Only adds up sizes and allocates nothing, so a later insertion can still fail for lack of
  // memory.
  if (!IsPoly(r) || n < 0 || s < 0 || n > kMaxInsertNodes) return false;
  std::int64_t n2 = (r->type == kObjRegion && n && s) ? static_cast<std::int64_t>(n) + 1 : n;
  std::int64_t total = static_cast<std::int64_t>(r->u.poly.dataSize) +
                       static_cast<std::int64_t>(kSectionRecordSize) * s + kNodeSize * n2;
  return total < 0x40000000;
}

int AddObjectSections(ObjectRecord *r, std::int32_t count, std::int32_t reserve,
                      std::int32_t *first) {
  // Grouped: the first new section becomes an outer ring with the other count - 1 sections as its
  // holes.
  return AddSectionsImpl(r, count, reserve, 1, first);
}

int AddObjectSection(ObjectRecord *r, std::int32_t reserve, std::int32_t *index) {
  return AddSectionsImpl(r, 1, reserve, 0, index);
}

int DeleteObjectSection(ObjectRecord *r, std::int32_t i) {
  if (!r) return 0;
  // An object without a node block has no sections, and deleting from it counts as done.
  if (!r->nodeBlock) return 1;
  if (!ValidSection(r, i)) return 0;
  RemoveSection(r, i);
  return 1;
}

int GetSectionBounds(const ObjectRecord *r, const void * /*block*/, std::int32_t i, IntRect *out) {
  if (!r || !out) return 0;
  // The section's box is returned as stored; the node edits in this code do not recompute it. An
  // index that is not valid, or an object without sections, gives the box of the whole object.
  if (ValidSection(r, i)) *out = Sections(r)[i].sectionMbr;
  else *out = r->mbr;
  return 1;
}

// Here n counts from 1. With offsets 300, 100 and 200, n = 1 gives section 1 and n = 3 gives
// section 0. Breaking ties by index gives each section its own rank even when empty sections share
// an offset.
std::int32_t FindSectionByStorageOrder(std::int32_t n, const ObjectRecord *r) {
  if (!IsPoly(r) || !r->nodeBlock || n < 1 || n > r->u.poly.sectionCount) return -1;
  const ObjectSection *sec = Sections(r);
  std::int32_t S = r->u.poly.sectionCount;
  // The section with exactly n - 1 sections stored before it (ties by index).
  for (std::int32_t i = 0; i < S; ++i) {
    std::int32_t before = 0;
    for (std::int32_t j = 0; j < S; ++j) {
      if (sec[j].nodeOffset < sec[i].nodeOffset ||
          (sec[j].nodeOffset == sec[i].nodeOffset && j < i))
        ++before;
    }
    if (before == n - 1) return i;
  }
  return -1;
}

// ---- Runs of nodes -----------------------------------------------------------------------------

int InsertObjectNodes(ObjectRecord *r, std::int32_t i, std::int32_t p, const IntPoint *nodes,
                      std::int32_t k, const double *z, const double *m) {
  if (!r) return 0;
  // A multipoint has a single list, so section and position are ignored and the nodes go to its
  // end.
  if (r->type == kObjMultipoint) return AppendMultipointNodes(r, k, nodes, z, m);
  if (!IsPoly(r)) return 0;
  // Tested before the next step, so that inserting nothing never creates a section.
  if (k == 0) return 1;
  // An index one past the last section asks for a new one, which is reserved at once with room for
  // the k nodes.
  if (i == r->u.poly.sectionCount) {
    std::int32_t index = 0;
    if (!AddSectionsImpl(r, 1, k, 0, &index)) return 0;
    i = index;
  }
  return InsertImpl(r, i, p, nodes, k, z, m) > 0 ? 1 : 0;
}

int DeleteObjectNodes(ObjectRecord *r, std::int32_t i, std::int32_t p, std::int32_t k,
                      int dropShort) {
  if (!r) return 0;
  if (r->type == kObjMultipoint) return DeleteMultipointNodes(r, p, k);
  // No type test is needed here, because ValidRun rejects objects that are not polylines or
  // regions.
  return DeleteImpl(r, i, p, k, dropShort) > 0 ? 1 : 0;
}

int SetObjectNodes(ObjectRecord *r, std::int32_t i, std::int32_t p, const IntPoint *nodes,
                   std::int32_t k) {
  if (!r) return 0;
  if (r->type == kObjMultipoint) return SetMultipointNodes(r, p, nodes, k);
  // The cast is sound because the writing path only reads from nodes.
  return TransferImpl(r, i, p, const_cast<IntPoint *>(nodes), k, nullptr, nullptr, true) > 0;
}

int GetObjectNodes(const ObjectRecord *r, std::int32_t i, std::int32_t p, IntPoint *nodes,
                   std::int32_t k, double *z, double *m) {
  if (!r) return 0;
  if (r->type == kObjMultipoint) return GetMultipointNodes(r, p, nodes, z, m, k);
  return TransferImpl(const_cast<ObjectRecord *>(r), i, p, nodes, k, z, m, false) > 0;
}

namespace {
int LockedCheck(const ObjectRecord *r, void **block) {
  if (!r || !IsPoly(r)) return -2;
  if (!block) return -3;
  return 0;
}
int LockedResult(const ObjectRecord *r, void **block, void *before, int result) {
  // Turns an internal failure of 0 into -1 and passes other negative codes on. The caller's block
  // pointer is refreshed only on success, and 2 tells the caller that it changed.
  if (result <= 0) return result == 0 ? -1 : result;
  *block = r->nodeBlock;
  return (r->nodeBlock != before) ? 2 : 1;
}
}  // namespace

int InsertNodesLocked(ObjectRecord *r, void **block, std::int32_t i, std::int32_t p,
                      const IntPoint *nodes, std::int32_t k, const double *z, const double *m) {
  int c = LockedCheck(r, block);
  if (c) return c;
  // Taken before any growth, so a move is reported whether adding the section or inserting the
  // nodes caused it.
  void *before = *block;
  // Without sections there is nothing i could refer to, so it is replaced by the index of a new
  // section.
  if (!r->nodeBlock || r->u.poly.sectionCount == 0) {
    std::int32_t index = 0;
    if (!AddSectionsImpl(r, 1, k, 0, &index)) return -1;
    i = index;
  }
  return LockedResult(r, block, before, InsertImpl(r, i, p, nodes, k, z, m));
}

int DeleteNodesLocked(ObjectRecord *r, void **block, std::int32_t i, std::int32_t p,
                      std::int32_t k, int dropShort) {
  int c = LockedCheck(r, block);
  if (c) return c;
  if (!*block) return -3;
  // Deleting does not resize the block, so 2 comes back only if the caller's pointer already
  // differed from the object's.
  return LockedResult(r, block, *block, DeleteImpl(r, i, p, k, dropShort));
}

int SetNodesLocked(ObjectRecord *r, void **block, std::int32_t i, std::int32_t p,
                   const IntPoint *nodes, std::int32_t k) {
  int c = LockedCheck(r, block);
  if (c) return c;
  if (!*block) return -3;
  return LockedResult(r, block, *block,
                      TransferImpl(r, i, p, const_cast<IntPoint *>(nodes), k, nullptr, nullptr, true));
}

int GetNodesLocked(const ObjectRecord *r, void **block, std::int32_t i, std::int32_t p,
                   IntPoint *nodes, std::int32_t k, double *z, double *m) {
  int c = LockedCheck(r, block);
  if (c) return c;
  if (!*block) return -3;
  int result = TransferImpl(const_cast<ObjectRecord *>(r), i, p, nodes, k, z, m, false);
  return result > 0 ? 1 : -1;
}

// ---- Multipoints ------------------------------------------------------------------------------

int AppendMultipointNodes(ObjectRecord *r, std::int32_t n, const IntPoint *nodes,
                          const double *z, const double *m) {
  if (!r || r->type != kObjMultipoint || n < 0 || (n > 0 && !nodes)) return 0;
  if (n == 0) return 1;
  // Multipoint nodes start at the beginning of the block with no section records in front, so the
  // size is simply the count times the node size.
  std::int64_t count = static_cast<std::int64_t>(r->u.multipoint.nodeCount) + n;
  std::int64_t need = count * kNodeSize;
  if (need > kMaxObjectBlock) {
    PostError(4, kMsgRegionTooBig, nullptr, nullptr);
    return 0;
  }
  if (!r->nodeBlock || static_cast<std::size_t>(need) > HandleSize(&r->nodeBlock)) {
    if (CannotGrow(r)) return 0;
    if (!ResizeObjectBlockUnchecked(static_cast<std::uint32_t>(need), &r->nodeBlock, nullptr)) {
      PostError(4, kMsgRegionTooBig, nullptr, nullptr);
      return 0;
    }
  }
  std::int32_t have = r->u.multipoint.nodeCount;
  // Addresses of the block pointers are kept, not the pointers, since EnsureValues may replace a
  // block.
  double **blocks[2] = {r->hasZ ? &r->zBlock : nullptr, r->hasM ? &r->mBlock : nullptr};
  const double *given[2] = {z, m};
  for (int b = 0; b < 2; ++b) {
    if (!blocks[b]) continue;
    if (!EnsureValues(blocks[b], *blocks[b] ? have : 0, static_cast<std::int32_t>(count), false)) {
      PostError(4, kMsgRegionTooBig, nullptr, nullptr);
      return 0;
    }
    for (std::int32_t j = 0; j < n; ++j) {
      if (given[b]) (*blocks[b])[have + j] = given[b][j];
      else SetNoDataValue(&(*blocks[b])[have + j]);
    }
  }
  std::memcpy(static_cast<IntPoint *>(r->nodeBlock) + have, nodes,
              sizeof(IntPoint) * static_cast<std::size_t>(n));
  // The count is raised last, so each failure above leaves the object with its old nodes.
  r->u.multipoint.nodeCount = static_cast<std::int32_t>(count);
  return 1;
}

static bool ValidMultiRun(const ObjectRecord *r, std::int32_t p, std::int32_t k) {
  if (!r || r->type != kObjMultipoint || !r->nodeBlock) return false;
  std::int32_t nc = r->u.multipoint.nodeCount;
  // Unlike a ring, a multipoint run does not wrap round, and an empty list has no valid run, not
  // even one of length 0.
  return p >= 0 && p <= nc - 1 && k >= 0 && static_cast<std::int64_t>(p) + k <= nc;
}

int GetMultipointNodes(const ObjectRecord *r, std::int32_t p, IntPoint *nodes, double *z,
                       double *m, std::int32_t k) {
  if (!ValidMultiRun(r, p, k) || (k > 0 && !nodes)) return 0;
  const IntPoint *src = static_cast<const IntPoint *>(r->nodeBlock) + p;
  std::memcpy(nodes, src, sizeof(IntPoint) * static_cast<std::size_t>(k));
  if (z && r->hasZ && r->zBlock)
    std::memcpy(z, r->zBlock + p, sizeof(double) * static_cast<std::size_t>(k));
  if (m && r->hasM && r->mBlock)
    std::memcpy(m, r->mBlock + p, sizeof(double) * static_cast<std::size_t>(k));
  return 1;
}

int SetMultipointNodes(ObjectRecord *r, std::int32_t p, const IntPoint *nodes, std::int32_t k) {
  if (!ValidMultiRun(r, p, k) || (k > 0 && !nodes)) return 0;
  std::memcpy(static_cast<IntPoint *>(r->nodeBlock) + p, nodes,
              sizeof(IntPoint) * static_cast<std::size_t>(k));
  return 1;
}

int DeleteMultipointNodes(ObjectRecord *r, std::int32_t p, std::int32_t k) {
  if (!ValidMultiRun(r, p, k)) return 0;
  std::int32_t nc = r->u.multipoint.nodeCount;
  // Nodes, Z and M close the gap by the same number of entries, which keeps them parallel. The
  // blocks keep their size.
  std::size_t tail = static_cast<std::size_t>(nc - p - k);
  IntPoint *n = static_cast<IntPoint *>(r->nodeBlock);
  std::memmove(n + p, n + p + k, sizeof(IntPoint) * tail);
  for (double *block : {r->hasZ ? r->zBlock : nullptr, r->hasM ? r->mBlock : nullptr}) {
    if (block) std::memmove(block + p, block + p + k, sizeof(double) * tail);
  }
  r->u.multipoint.nodeCount -= k;
  return 1;
}

// ---- Single nodes --------------------------------------------------------------------------

std::int32_t GetSectionNodeCount(const ObjectRecord *r, const void * /*block*/, std::int32_t i) {
  if (!r) return 0;
  switch (r->type) {
    case kObjPolyline:
    case kObjRegion: {
      if (!ValidSection(r, i)) return 0;
      std::int32_t n = Sections(r)[i].nodeCount;
      // The closing node is not reported, so callers see four nodes for a ring that stores five.
      return (r->type == kObjRegion && n > 0) ? n - 1 : n;
    }
    default:
      break;
  }
  // Objects that are not polylines or regions have just section 0.
  if (i != 0) return 0;
  switch (r->type) {
    case kObjPoint: return 1;
    case kObjLine:
    case kObjArc: return 2;
    case kObjRect: return 4;
    case kObjMultipoint: return r->u.multipoint.nodeCount;
    default: return 0;
  }
}

std::int32_t WrapNodeIndex(const ObjectRecord *r, const void *block, std::int32_t i,
                           std::int32_t index) {
  std::int32_t count = GetSectionNodeCount(r, block, i);
  // An empty section also gives 0, so a result of 0 does not prove that a node exists; the callers
  // test for that themselves.
  if (count <= 0) return 0;
  switch (r->type) {
    case kObjRegion:
    case kObjText:
    case kObjRect:
    case kObjRoundrect:
    case kObjEllipse:
    case kObjFrame: {
      // Closed shapes go round: with four nodes, -1 gives 3 and 5 gives 1. The remainder keeps the
      // sign of the index, hence the correction. Open shapes stop at their ends instead, where -1
      // gives 0 and 5 gives 3.
      std::int32_t w = index % count;
      return w < 0 ? w + count : w;
    }
    default:
      return index < 0 ? 0 : (index >= count ? count - 1 : index);
  }
}

int GetObjectNode(const ObjectRecord *r, const void *block, std::int32_t i, std::int32_t index,
                  IntPoint *out) {
  if (!r || !out) return 0;
  std::int32_t k = WrapNodeIndex(r, block, i, index);
  switch (r->type) {
    case kObjPoint:
      *out = {r->u.point.x, r->u.point.y};
      return 1;
    case kObjLine:
      *out = k == 0 ? IntPoint{r->u.line.x1, r->u.line.y1} : IntPoint{r->u.line.x2, r->u.line.y2};
      return 1;
    case kObjArc: {
      IntPoint s, e;
      ArcEndPoints(r, &s, &e);
      *out = k == 0 ? s : e;
      return 1;
    }
    case kObjPolyline:
    case kObjRegion:
      // The empty test is needed because k is 0 for an empty section and would read a node that
      // belongs to something else.
      if (!ValidSection(r, i) || Sections(r)[i].nodeCount == 0) return 0;
      *out = SectionNodes(r->nodeBlock, Sections(r) + i)[k];
      return 1;
    case kObjRect: {
      IntPoint c[4];
      IntRectToPolygon(&r->mbr, c);
      *out = c[k & 3];
      return 1;
    }
    case kObjMultipoint:
      if (r->u.multipoint.nodeCount <= 0 || !r->nodeBlock) return 0;
      *out = static_cast<const IntPoint *>(r->nodeBlock)[k];
      return 1;
    default:
      return 0;
  }
}

int SetObjectNode(ObjectRecord *r, void *block, std::int32_t i, std::int32_t index,
                  const IntPoint *p) {
  if (!r || !p) return 0;
  std::int32_t k = WrapNodeIndex(r, block, i, index);
  switch (r->type) {
    case kObjPoint:
      r->u.point.x = p->x;
      r->u.point.y = p->y;
      // Points, lines, arcs and rectangles keep their box in step with the node here. For
      // polylines and regions the boxes are left as they are.
      SetIntRect(&r->mbr, p->x, p->y, p->x, p->y);
      return 1;
    case kObjLine: {
      if (k == 0) {
        r->u.line.x1 = p->x;
        r->u.line.y1 = p->y;
      } else {
        r->u.line.x2 = p->x;
        r->u.line.y2 = p->y;
      }
      IntPoint a = {r->u.line.x1, r->u.line.y1}, b = {r->u.line.x2, r->u.line.y2};
      IntRectFromPoints(&r->mbr, &a, &b);
      return 1;
    }
    case kObjArc: {
      IntPoint s, e;
      // The ellipse stays fixed and only the angles change, so a point off the curve sets a
      // direction and reading the node back gives the point on the ellipse. The other end also
      // passes through its rounded point, so its angle can shift slightly on a small ellipse.
      ArcEndPoints(r, &s, &e);
      if (k == 0) s = *p;
      else e = *p;
      r->u.arc.startAngle = ArcAngleOf(r, &s);
      r->u.arc.endAngle = ArcAngleOf(r, &e);
      ComputeArcBounds(r);
      return 1;
    }
    case kObjPolyline:
    case kObjRegion: {
      if (!ValidSection(r, i) || Sections(r)[i].nodeCount == 0) return 0;
      ObjectSection *sec = Sections(r) + i;
      IntPoint *n = SectionNodes(r->nodeBlock, sec);
      n[k] = *p;
      // The wrapped index never names the closing node, so this is the one case in which the ring
      // would come open.
      if (r->type == kObjRegion && k == 0) n[sec->nodeCount - 1] = *p;
      return 1;
    }
    case kObjRect: {
      IntRect &b = r->mbr;
      // Each corner moves the two sides that meet in it, and the opposite corner stays.
      switch (k & 3) {
        case 0: b.x1 = p->x; b.y1 = p->y; break;
        case 1: b.x1 = p->x; b.y2 = p->y; break;
        case 2: b.x2 = p->x; b.y2 = p->y; break;
        default: b.x2 = p->x; b.y1 = p->y; break;
      }
      // A corner dragged past the opposite one leaves the sides in reverse order until this call,
      // and afterwards the same point may have another corner number.
      NormalizeIntRect(&b);
      return 1;
    }
    default:
      return 0;
  }
}

int FindObjectNode(const ObjectRecord *r, const void *block, const IntPoint *p,
                   std::int32_t *section, std::int32_t *node) {
  // Needs an exact match and reports the first one, by section and then by node. A hit on a ring's
  // shared node gives index 0, as the closing node is not visited.
  if (!r || !p) return 0;
  std::int32_t S = GetObjectSectionCount(r);
  for (std::int32_t i = 0; i < S; ++i) {
    std::int32_t count = GetSectionNodeCount(r, block, i);
    for (std::int32_t k = 0; k < count; ++k) {
      IntPoint q;
      if (!GetObjectNode(r, block, i, k, &q)) break;
      if (q.x == p->x && q.y == p->y) {
        if (section) *section = i;
        if (node) *node = k;
        return 1;
      }
    }
  }
  return 0;
}

// ---- Text strings --------------------------------------------------------------------------

int SetTextObjectString(ObjectRecord *r, const char *text) {
  if (!r || r->type != kObjText || !text) return 0;
  std::size_t len = std::strlen(text);
  if (len >= 32767) return 0;
  // The string lives in the node block, so the rules for fixed and borrowed blocks hold for text
  // too. The resize that follows can move the block, so text must not point into this object's own
  // string.
  if (CannotGrow(r)) return 0;
  std::uint32_t size = static_cast<std::uint32_t>(len + 1);
  if (!ResizeObjectBlockUnchecked(size, &r->nodeBlock, nullptr)) return 0;
  strcpyn(static_cast<char *>(r->nodeBlock), text, size);
  // Measured on the stored copy, so the recorded length matches what is in the block.
  r->u.text.textLength = static_cast<std::uint16_t>(std::strlen(static_cast<char *>(r->nodeBlock)));
  return 1;
}

const char *GetTextObjectString(const ObjectRecord *r) {
  if (!r || r->type != kObjText) return nullptr;
  // The pointer leads into the object's own block and goes stale when the string is set again.
  return static_cast<const char *>(r->nodeBlock);
}

bool HasTextObjectString(const ObjectRecord *r) {
  return r && r->type == kObjText && r->nodeBlock;
}

std::int32_t CopyTextObjectString(const ObjectRecord *r, char **handle, std::int32_t *lines) {
  // Both outputs are cleared first, so a missing or empty string leaves a null handle and a line
  // count of 0, not 1.
  if (lines) *lines = 0;
  if (!handle) return 0;
  *handle = nullptr;
  const char *s = GetTextObjectString(r);
  if (!s || r->u.text.textLength == 0 || !*s) return 0;
  // The search stops at the recorded length, so a string without a terminator is not read past it.
  std::int32_t len = static_cast<std::int32_t>(strnlen(s, r->u.text.textLength));
  if (!falloc2(static_cast<std::uint32_t>(len) + 1, handle, nullptr)) return 0;
  std::memcpy(*handle, s, static_cast<std::size_t>(len));
  (*handle)[len] = '\0';
  if (lines) CountTextLines(*handle, len, lines);
  return len;
}

bool CountTextLines(const char *text, std::int32_t length, std::int32_t *count) {
  std::int32_t n = 1;
  if (text) {
    const char *end = text + (length < 0 ? 0 : length);
    // Steps by whole characters, so a later byte of a multibyte character is not taken for a line
    // break. A negative length counts as 0.
    for (const char *p = text; p < end && *p; p = NextChar(p)) {
      if (*p == '\n') ++n;
    }
  }
  if (count) *count = n;
  // The count starts at 1, so a trailing break counts as one more line: a, break, b, break gives
  // 3. The result tells whether there is more than one line.
  return n > 1;
}

}  // namespace cv
