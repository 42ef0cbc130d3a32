// Merging two objects along the boundary they share, by exact node equality: the nodes
// both hold are matched, runs of shared boundary are recorded by where they begin and
// end, and new rings are traced round both objects, leaving one object at a recorded
// node and going on in the other, so that the shared runs drop out. Rings that share no
// node are carried over whole. Also the crossing point of two integer segments and the
// first crossing of two objects.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "objects/object_internal.h"
#include "objects/object_operations.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// A null pointer equals nothing, not even another null, so callers can compare the result of a
// step past the end of an open line without testing it first.
bool Same(const IntPoint *a, const IntPoint *b) { return a && b && a->x == b->x && a->y == b->y; }

// The view caches a pointer to the record's sections, so it has to be refreshed after nodes are
// inserted or deleted. Without a record or sections it ends with a null pointer.
void RefreshView(NodeMatchView *v) {
  v->sectionCount = v->record ? v->record->u.poly.sectionCount : 0;
  v->sections = v->record && v->sectionCount > 0 ? LockObjectSections(v->record, 1) : nullptr;
  v->lockedBlock = v->sections;
}

std::int32_t NodeCountOf(const NodeMatchView *v, std::int32_t section) { return v->sections[section].nodeCount; }

// The address points into the record's node block and holds only until nodes are next inserted or
// deleted; code that needs the node longer copies it.
IntPoint *NodeAt(const NodeMatchView *v, std::int32_t section, std::int32_t index) {
  return SectionNodes(v->record->nodeBlock, &v->sections[section]) + index;
}

// The trace of the ring under construction.
struct TraceBuffer {
  std::vector<IntPoint> nodes;
  bool Append(const IntPoint &p) {
    // Running out of memory becomes a posted error and a false answer, which the trace passes up
    // as an ordinary failure.
    try {
      nodes.push_back(p);
    } catch (const std::bad_alloc &) {
      PostError(4, kMsgRegionTooBig, nullptr, nullptr);
      return false;
    }
    return true;
  }
};

struct TraceState {
  NodeMatchView *views[2];  // 0 first (A), 1 second (B)
  NodeMatchRecord *rec;
  // Side 1 means the first object and side 0 the second, the reverse of the index into views. The
  // list and the view must be picked by the same side, since entries hold section and node numbers
  // of that view.
  NodeMatch *List(int side) const { return side ? rec->listA : rec->listB; }
  NodeMatchView *View(int side) const { return side ? views[0] : views[1]; }
};

// Bit 1 says that the stretch of ring after the node was walked, bit 2 the stretch before it. Only
// a repeated bit 1 counts as a revisit, and the fourth one in a record fails, which stops a trace
// that circles without closing.
bool MarkMatchPassed(NodeMatchRecord *rec, NodeMatch *entry, bool forward) {
  if (forward) {
    if (entry->flags & 1) {
      rec->revisitCount += 1;
      if (rec->revisitCount > 3) {
        PostError(4, kMsgMergeRevisited, nullptr, nullptr);
        return false;
      }
    }
    entry->flags |= 1;
  } else {
    entry->flags |= 2;
  }
  return true;
}

// Walks one ring from the current entry to the neighbouring entry of the same section, in the
// chosen direction, and appends each node passed, the end node included but not the start. It
// relies on a section's entries lying together in rising node order.
bool CopyMatchRun(TraceState &t, TraceBuffer *buffer) {
  NodeMatchRecord *rec = t.rec;
  const int side = rec->side;
  NodeMatch *list = t.List(side);
  NodeMatchView *view = t.View(side);
  std::int32_t i = rec->index;
  const bool forward = rec->direction != 0;
  const std::int32_t count = rec->count;
  // Twin entries at one node: take the one on the side the run leaves.
  if (!forward && i > 0 && list[i - 1].section == list[i].section && list[i - 1].node == list[i].node) i -= 1;
  if (forward && i + 1 < count && list[i + 1].section == list[i].section && list[i + 1].node == list[i].node) i += 1;
  if (!MarkMatchPassed(rec, &list[i], forward)) return false;
  const NodeMatch e = list[i];
  const std::int32_t S = e.section;
  const std::int32_t n = NodeCountOf(view, S);
  std::int32_t next;
  if (forward) {
    // With entries at nodes 1 and 3, a run forward from 1 appends nodes 2 and 3.
    if (i + 1 < count && list[i + 1].section == S) {
      for (std::int32_t k = e.node + 1; k <= list[i + 1].node; ++k)
        if (!buffer->Append(*NodeAt(view, S, k))) return false;
      next = i + 1;
    } else {
      // No later entry in this section, so the run wraps to the section's first one. In a ring of
      // 6 stored nodes with entries at 1 and 3, going forward from 3 appends 4, 0, 1; node 5 is
      // left out because it repeats node 0. A lone entry is its own first, and the whole ring is
      // walked back to it.
      std::int32_t first = i;
      for (std::int32_t k = 0; k < count; ++k)
        if (list[k].section == S) {
          first = k;
          break;
        }
      for (std::int32_t k = e.node + 1; k <= n - 2; ++k)
        if (!buffer->Append(*NodeAt(view, S, k))) return false;
      for (std::int32_t k = 0; k <= list[first].node; ++k)
        if (!buffer->Append(*NodeAt(view, S, k))) return false;
      next = first;
    }
  } else {
    if (i > 0 && list[i - 1].section == S) {
      for (std::int32_t k = e.node - 1; k >= list[i - 1].node; --k)
        if (!buffer->Append(*NodeAt(view, S, k))) return false;
      next = i - 1;
    } else {
      // The mirror case wraps to the section's last entry: in the same ring, going backward from 1
      // appends 0, 4, 3.
      std::int32_t last = i;
      for (std::int32_t k = count - 1; k >= 0; --k)
        if (list[k].section == S) {
          last = k;
          break;
        }
      for (std::int32_t k = e.node - 1; k >= 0; --k)
        if (!buffer->Append(*NodeAt(view, S, k))) return false;
      for (std::int32_t k = n - 2; k >= list[last].node; --k)
        if (!buffer->Append(*NodeAt(view, S, k))) return false;
      next = last;
    }
  }
  rec->index = static_cast<std::int16_t>(next);
  // The run reaches its end node from the other side, hence the negated direction: after a forward
  // run the stretch before the end node is the one walked.
  return MarkMatchPassed(rec, &list[next], !forward);
}

// Called where a run has ended and the ring is not yet closed. It decides on which ring and in
// which direction the next run leaves the node, so that the trace turns away from the edge both
// objects share.
void ChooseNextBranch(TraceState &t) {
  NodeMatchRecord *rec = t.rec;
  const int side = rec->side;
  NodeMatch *list = t.List(side);
  NodeMatchView *view = t.View(side);
  const std::int32_t i = rec->index;
  // A node reached by the trace no longer serves as the start of another ring.
  list[i].flags = 1;
  const IntPoint *p = ViewNodeAddress(view, &list[i]);
  const IntPoint at = *p;
  const IntPoint *on = nullptr, *op = nullptr;
  const std::int32_t j = FindMatchEntry(t.List(!side), &at, t.View(!side), rec->count, &on, &op);
  if (view->sectionCount > 1) {
    // Another ring of the same object may pass through this point. The trace then stays on this
    // side and takes that ring, going backward if its next node is a neighbour of the point in the
    // other object, and forward otherwise.
    for (std::int32_t k = 0; k < rec->count; ++k) {
      if (k == i || !Same(ViewNodeAddress(view, &list[k]), &at)) continue;
      rec->index = static_cast<std::int16_t>(k);
      const IntPoint *after = StepViewNode(view, list[k].section, ViewNodeAddress(view, &list[k]), 1);
      rec->direction = Same(after, on) || Same(after, op) ? 0 : 1;
      return;
    }
  }
  // This is the node the trace would reach by staying on the present ring. If the other object's
  // ring goes there when walked forward, that edge is shared and the trace leaves backward;
  // otherwise it leaves forward.
  const IntPoint *n = StepViewNode(view, list[i].section, p, rec->direction);
  rec->direction = Same(n, on) ? 0 : 1;
  rec->index = static_cast<std::int16_t>(j < 0 ? 0 : j);
  rec->side = static_cast<std::uint16_t>(!side);
}

std::uint64_t PointKey(const IntPoint &p) {
  // Both halves pass through an unsigned 32-bit type so that a negative y is not sign-extended
  // over x: x = 1, y = -1 gives 0x00000001FFFFFFFF.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}

// Where each node position first occurs in a view: over the sections in order, their
// nodes from the first to the last-but-one. Looking a point up here answers what a walk
// of the sections would, without walking the second object once per node of the first.
class NodeIndex {
 public:
  bool Build(const NodeMatchView *v) {
    try {
      std::size_t total = 0;
      for (std::int32_t s = 0; s < v->sectionCount; ++s) total += static_cast<std::size_t>(std::max(0, v->sections[s].nodeCount));
      where_.reserve(total);
      for (std::int32_t s = 0; s < v->sectionCount; ++s) {
        const IntPoint *nodes = NodeAt(v, s, 0);
        // The last node is left out because in a closed ring it repeats the first, which is
        // already in the index.
        for (std::int32_t k = 0; k + 1 < v->sections[s].nodeCount; ++k)
          where_.emplace(PointKey(nodes[k]), std::make_pair(s, k));  // the first occurrence stays
      }
    } catch (const std::bad_alloc &) {
      PostError(4, kMsgRegionTooBig, nullptr, nullptr);
      return false;
    }
    return true;
  }
  bool Find(const IntPoint &p, std::int32_t *section, std::int32_t *node) const {
    // The outputs are written only when the point is found.
    const auto it = where_.find(PointKey(p));
    if (it == where_.end()) return false;
    *section = it->second.first;
    *node = it->second.second;
    return true;
  }

 private:
  std::unordered_map<std::uint64_t, std::pair<std::int32_t, std::int32_t>> where_;
};

// Twice the signed area of a ring in internal coordinates (positive counter-clockwise).
double RingTurn(const IntPoint *n, std::int32_t count) {
  // Coordinates are taken relative to the first node and in double, since products of 32-bit
  // values would overflow an integer. The square (0,0), (2,0), (2,2), (0,2), (0,0) sums to 8,
  // twice its area.
  double sum = 0;
  for (std::int32_t i = 0; i + 1 < count; ++i)
    sum += (static_cast<double>(n[i].x) - n[0].x) * (static_cast<double>(n[i + 1].y) - n[0].y) -
           (static_cast<double>(n[i + 1].x) - n[0].x) * (static_cast<double>(n[i].y) - n[0].y);
  return sum;
}

// Turns the rings of a region copy so that every ring has the region's inside on its
// left: outer rings counter-clockwise, holes (rings inside an odd number of others)
// clockwise. Two regions that share a boundary then run along it in opposite
// directions, which the trace relies on, also when one of them is itself the result of
// an earlier merge (whose rings come out turned the other way).
bool OrientRingsOrThrow(ObjectRecord *r) {
  // Objects other than regions have no inside to orient and pass unchanged.
  if (!r || r->type != kObjRegion || !r->nodeBlock) return true;
  ObjectSection *sec = objimpl::Sections(r);
  const std::int32_t count = r->u.poly.sectionCount;
  // Per ring that holds others: its node positions and its edge bands, made on first need
  // (a merged region may hold one long ring round hundreds of others).
  struct Container {
    std::unordered_set<std::uint64_t> nodes;
    std::unique_ptr<objimpl::RingBands> bands;
  };
  std::vector<std::unique_ptr<Container>> containers(static_cast<std::size_t>(std::max(0, count)));
  // The rings are turned only once every depth is known: the indexes refer to the nodes
  // by position (turning a ring changes no answer of the inside test).
  std::vector<std::int32_t> turnRing;
  for (std::int32_t i = 0; i < count; ++i) {
    IntPoint *nodes = SectionNodes(r->nodeBlock, &sec[i]);
    const std::int32_t n = sec[i].nodeCount;
    // With the closing node counted, fewer than four nodes enclose nothing.
    if (n < 4) continue;
    int depth = 0;
    for (std::int32_t j = 0; j < count; ++j) {
      // A ring can hold ring i only if its rectangle does, which spares most pairs the costlier
      // test.
      if (j == i || !IsIntRectInside(&sec[i].sectionMbr, &sec[j].sectionMbr)) continue;
      const IntPoint *other = SectionNodes(r->nodeBlock, &sec[j]);
      auto &c = containers[static_cast<std::size_t>(j)];
      if (!c) {
        c = std::make_unique<Container>();
        for (std::int32_t m = 0; m + 1 < sec[j].nodeCount; ++m) c->nodes.insert(PointKey(other[m]));
        c->bands = std::make_unique<objimpl::RingBands>(other, sec[j].nodeCount - 1);
      }
      // A node of ring i that is not a node of ring j decides.
      for (std::int32_t k = 0; k + 1 < n; ++k) {
        // A node the two rings have in common lies on the boundary and says nothing about inside
        // or outside, so the next one is tried. If all are common, ring j does not count towards
        // the depth.
        if (c->nodes.count(PointKey(nodes[k]))) continue;
        if (c->bands->Inside(&nodes[k])) ++depth;
        break;
      }
    }
    const double turn = RingTurn(nodes, n);
    // An outer ring has depth 0 and turns counter-clockwise, a hole in it depth 1 and clockwise,
    // an island in that hole depth 2 and counter-clockwise again. A ring of zero area has no turn
    // and is left alone.
    const bool wantCounter = depth % 2 == 0;
    if ((turn > 0) != wantCounter && turn != 0) turnRing.push_back(i);
  }
  for (std::int32_t i : turnRing) {
    IntPoint *nodes = SectionNodes(r->nodeBlock, &sec[i]);
    // The closing node equals the first, so the ring is still closed after the reversal.
    std::reverse(nodes, nodes + sec[i].nodeCount);
  }
  return true;
}

bool OrientRings(ObjectRecord *r) {
  try {
    return OrientRingsOrThrow(r);
  } catch (const std::bad_alloc &) {
    PostError(4, kMsgRegionTooBig, nullptr, nullptr);
    return false;
  }
}

}  // namespace

// ---- Match buffers ----------------------------------------------------------------------------

int AllocNodeMatchBuffers(NodeMatchRecord *rec, std::int32_t n) {
  if (!rec || n < 0) return 0;
  const std::uint32_t bytes = static_cast<std::uint32_t>(16) * static_cast<std::uint32_t>(n);
  void *a = rec->listA, *b = rec->listB;
  if (!ResizeObjectBlockUnchecked(bytes, &a, nullptr)) return 0;
  // The new address is stored at once: if resizing the second list fails, the record still points
  // at the live first block and FreeNodeMatchBuffers can release it. The capacity changes only
  // when both lists have grown.
  rec->listA = static_cast<NodeMatch *>(a);
  if (!ResizeObjectBlockUnchecked(bytes, &b, nullptr)) return 0;
  rec->listB = static_cast<NodeMatch *>(b);
  rec->capacity = n;
  return 1;
}

int FreeNodeMatchBuffers(NodeMatchRecord *rec) {
  if (!rec) return 0;
  ffree2(&rec->listA);
  ffree2(&rec->listB);
  rec->capacity = 0;
  return 1;
}

// ---- Views ------------------------------------------------------------------------------------

std::int32_t ViewNodeIndex(const NodeMatchView *v, const IntPoint *node, std::int32_t section) {
  if (!node) return 0;
  // The result is meaningful only for a pointer into this very section, taken since the last
  // change to the nodes.
  return static_cast<std::int32_t>(node - NodeAt(v, section, 0));
}

IntPoint *ViewNodeAddress(const NodeMatchView *v, const NodeMatch *entry) {
  return NodeAt(v, entry->section, entry->node);
}

// Answers the neighbour of a node, wrapping in a closed view and null past either end of an open
// one. Null or out-of-range input also gives null, which Same then treats as unequal.
IntPoint *StepViewNode(const NodeMatchView *v, std::int32_t section, const IntPoint *node, int forward) {
  if (!v || !node || section < 0 || section >= v->sectionCount) return nullptr;
  const std::int32_t n = NodeCountOf(v, section);
  const std::int32_t k = ViewNodeIndex(v, node, section);
  if (forward) {
    // A ring stores its first node again at the end, so the step from the last-but-one node goes
    // to 0: with 5 stored nodes, 3 is followed by 0, and 0 is preceded by 3.
    if (v->closed) return k >= n - 2 ? NodeAt(v, section, 0) : NodeAt(v, section, k + 1);
    return k + 1 < n ? NodeAt(v, section, k + 1) : nullptr;
  }
  if (k > 0) return NodeAt(v, section, k - 1);
  return v->closed && n >= 2 ? NodeAt(v, section, n - 2) : nullptr;
}

int AppendViewSection(NodeMatchView *v, std::int32_t count, const IntPoint *nodes) {
  if (!v || !v->record) return 0;
  const int ok = InsertObjectNodes(v->record, v->record->u.poly.sectionCount, 0, nodes, count, nullptr, nullptr);
  // The result view is not locked while rings are traced into it, so only its section count is
  // updated then. A locked view must also renew its section pointer after the insertion.
  const bool wasLocked = v->lockedBlock != nullptr;
  v->sectionCount = v->record->u.poly.sectionCount;
  if (wasLocked) RefreshView(v);
  return ok ? 1 : 0;
}

int DeleteViewNodes(NodeMatchView *v, std::int32_t section, std::int32_t position, std::int32_t count) {
  if (!v || !v->record) return 0;
  void *block = v->record->nodeBlock;
  const int r = DeleteNodesLocked(v->record, &block, section, position, count, 0);
  // Refreshed whatever the outcome, because the deletion may have changed the record's sections
  // under the cached pointer.
  RefreshView(v);
  return r > 0 ? 1 : 0;
}

std::int32_t RemoveRepeatedNodes(NodeMatchView *v) {
  if (!v || !v->record) return 0;
  std::int32_t deleted = 0;
  for (std::int32_t s = 0; s < v->sectionCount; ++s) {
    std::int32_t k = 0;
    while (k + 1 < NodeCountOf(v, s)) {
      // Deleting node k moves its twin into the same place, which is why the index stays put: A,
      // A, A, B loses two nodes at position 0 and becomes A, B. If a deletion fails the index
      // moves on, so the loop still ends.
      if (Same(NodeAt(v, s, k), NodeAt(v, s, k + 1))) {
        if (DeleteViewNodes(v, s, k, 1)) {
          ++deleted;
          continue;  // compare the same position again
        }
      }
      ++k;
    }
  }
  return deleted;
}

// Looks an entry up by the position of its node, not by its index, and takes the first that fits.
// The neighbours are those along the found ring; when nothing is found the answer is -1 and both
// outputs keep their values.
std::int32_t FindMatchEntry(const NodeMatch *list, const IntPoint *point, NodeMatchView *v, std::int32_t count,
                            const IntPoint **successor, const IntPoint **predecessor) {
  for (std::int32_t i = 0; i < count; ++i) {
    const IntPoint *node = ViewNodeAddress(v, &list[i]);
    if (!Same(node, point)) continue;
    if (successor) {
      const std::int32_t n = NodeCountOf(v, list[i].section);
      *successor = list[i].node + 1 < n ? NodeAt(v, list[i].section, list[i].node + 1) : nullptr;
    }
    if (predecessor) *predecessor = StepViewNode(v, list[i].section, node, 0);
    return i;
  }
  return -1;
}

// Adds one pair of equal nodes, one entry to each list. Each list is ordered by its own sections
// and nodes, so entry i of one list need not be the partner of entry i of the other;
// FindMatchEntry finds partners by position. Answers the new count, or 0 on failure.
std::int32_t AddNodeMatch(NodeMatchView *a, std::int32_t sectionA, const IntPoint *nodeA, NodeMatchView *b,
                          std::int32_t sectionB, const IntPoint *nodeB, NodeMatchRecord *rec, std::uint8_t flags) {
  if (!AllocNodeMatchBuffers(rec, rec->count + 1)) return 0;
  auto insert = [&](NodeMatch *list, std::int32_t section, std::int32_t node) {
    // Before the first entry of the section with a larger node; else after the
    // section's last entry, so that a section's entries stay together; else at the end.
    std::int32_t at = -1, lastOfSection = -1;
    for (std::int32_t i = 0; i < rec->count; ++i) {
      if (list[i].section != section) continue;
      lastOfSection = i;
      // Only a strictly larger node stops the search, so inserting 5 among 2 and 7 gives 2, 5, 7,
      // and a second entry for the same node goes right after the first.
      if (at < 0 && list[i].node > node) at = i;
    }
    if (at < 0) at = lastOfSection >= 0 ? lastOfSection + 1 : rec->count;
    std::memmove(&list[at + 1], &list[at], sizeof(NodeMatch) * static_cast<std::size_t>(rec->count - at));
    list[at] = NodeMatch{node, section, flags};
  };
  insert(rec->listA, sectionA, ViewNodeIndex(a, nodeA, sectionA));
  insert(rec->listB, sectionB, ViewNodeIndex(b, nodeB, sectionB));
  // The count is raised after both insertions, since each uses the old count to place its entry
  // and shift the rest.
  rec->count += 1;
  return rec->count;
}

// Records the nodes where shared boundary begins or ends. Take A as (0,0), (2,0), (2,2), (0,2) and
// B as (2,0), (4,0), (4,2), (2,2): the shared edge runs from (2,0) to (2,2), giving entries for
// nodes 1 and 2 of A and nodes 0 and 3 of B.
int FindSharedNodes(NodeMatchView *a, NodeMatchView *b, NodeMatchRecord *rec) {
  // Clearing the record first lets the caller free the buffers after any outcome. It also drops
  // old pointers, so the record must not hold buffers on entry.
  std::memset(rec, 0, sizeof *rec);
  // Objects apart from each other are a success with no matches, and the trace then carries each
  // ring over whole.
  if (!IntRectsOverlap(&a->record->mbr, &b->record->mbr)) return 1;
  // Repeated nodes must go before the index is built, which stores node numbers. They would also
  // make a node its own neighbour and spoil the comparisons below.
  RemoveRepeatedNodes(a);
  RemoveRepeatedNodes(b);
  NodeIndex inB;
  if (!inB.Build(b)) return 0;
  for (std::int32_t S = 0; S < a->sectionCount; ++S) {
    if (!IntRectsOverlap(&a->sections[S].sectionMbr, &b->record->mbr)) continue;
    bool follow = false, added = false;
    std::int32_t T = -1, qIndex = -1;
    const std::int32_t n = NodeCountOf(a, S);
    for (std::int32_t k = 0; k + 1 < n; ++k) {
      const IntPoint *p = NodeAt(a, S, k);
      const IntPoint *pn = NodeAt(a, S, k + 1);
      // While follow is false, each node of A is looked up in B. While it is true, the walk is
      // inside a shared run, and T and qIndex name the node of B that equals the current node of
      // A.
      if (!follow) {
        std::int32_t t = -1, qi = -1;
        if (!IsPointInIntRect(p, &b->record->mbr) || !inB.Find(*p, &t, &qi)) continue;
        const IntPoint *q = NodeAt(b, t, qi);
        const IntPoint *pp = StepViewNode(a, S, p, 0);
        const IntPoint *qn = StepViewNode(b, t, q, 1);
        const IntPoint *qp = StepViewNode(b, t, q, 0);
        // The edge ahead on A is an edge of B walked backward, so a shared run is followed from
        // here. An entry is made only if the edge behind is not shared as well; otherwise the run
        // began earlier, before the ring's first stored node.
        if (Same(pn, qp)) {
          follow = true;
          if (!Same(pp, qp) && !Same(pp, qn)) {
            if (!AddNodeMatch(a, S, p, b, t, q, rec, 0)) return 0;
            added = true;
          }
          T = t;
          qIndex = ViewNodeIndex(b, qp, t);
        } else if (Same(pn, qn) || Same(pp, qp) || Same(pp, qn)) {
          if (!AddNodeMatch(a, S, p, b, t, q, rec, 0)) return 0;
          added = true;
        }
      } else {
        const IntPoint *q = NodeAt(b, T, qIndex);
        const IntPoint *qNext = StepViewNode(b, T, q, 0);
        // The two rings part after this node, so it is recorded as the end of the run and the
        // search by position resumes.
        if (!Same(pn, qNext)) {
          if (!AddNodeMatch(a, S, p, b, T, q, rec, 0)) return 0;
          added = true;
          follow = false;
        }
        qIndex = qNext ? ViewNodeIndex(b, qNext, T) : qIndex;
      }
    }
    // The run was followed to the end of the ring and no end of it was recorded. The entry gets
    // flag 1 so that no trace starts from it, while its section numbers keep both rings from being
    // carried over as untouched.
    if (follow && !added) {
      // The whole ring is shared: it and its partner drop out of the result.
      if (!AddNodeMatch(a, S, NodeAt(a, S, 0), b, T, NodeAt(b, T, qIndex), rec, 1)) return 0;
    }
  }
  return 1;
}

// Builds the merged rings in result. For A = (0,0), (2,0), (2,2), (0,2) and B = (2,0), (4,0),
// (4,2), (2,2) the trace starts at (2,0), goes backward round A through (0,0) and (0,2) to (2,2),
// changes to B and goes backward through (4,2) and (4,0) to (2,0). The shared edge is never
// walked.
int TraceMergedRings(NodeMatchView *a, NodeMatchView *b, NodeMatchView *result) {
  NodeMatchRecord rec;
  if (!FindSharedNodes(a, b, &rec)) {
    FreeNodeMatchBuffers(&rec);
    return 0;
  }
  TraceState t{{a, b}, &rec};
  bool ok = true;
  for (;;) {
    // Each pass starts at an entry of A that no trace has reached, and ends the loop when there is
    // none.
    std::int32_t start = -1;
    for (std::int32_t i = 0; i < rec.count; ++i)
      if (rec.listA[i].flags == 0) {
        start = i;
        break;
      }
    if (start < 0) break;
    const IntPoint p = *ViewNodeAddress(a, &rec.listA[start]);
    const IntPoint *qn = nullptr, *qp = nullptr;
    FindMatchEntry(rec.listB, &p, b, rec.count, &qn, &qp);
    const std::int32_t ns = NodeCountOf(a, rec.listA[start].section);
    const IntPoint *after = rec.listA[start].node + 1 < ns ? NodeAt(a, rec.listA[start].section, rec.listA[start].node + 1) : nullptr;
    // If the next node on A is also a neighbour of this point in B, the edge ahead is shared and
    // the trace sets out backward.
    rec.direction = !Same(after, qn) && !Same(after, qp) ? 1 : 0;
    TraceBuffer buffer;
    if (!buffer.Append(p)) {
      ok = false;
      break;
    }
    rec.side = 1;
    rec.index = static_cast<std::int16_t>(start);
    for (;;) {
      if (!CopyMatchRun(t, &buffer)) {
        ok = false;
        break;
      }
      // The ring is complete when a run ends at the starting position. This is tested before a
      // branch is chosen, which would lead the trace on past the start.
      if (buffer.nodes.size() > 1 && Same(&buffer.nodes.back(), &buffer.nodes.front())) break;
      ChooseNextBranch(t);
    }
    if (!ok) break;
    // A ring that closes on A skips ChooseNextBranch for its last entry, so the entry is marked
    // here and not used as a start again.
    if (rec.side == 1) rec.listA[rec.index].flags = 1;
    // The last node in the buffer repeats the first and is not passed on.
    if (!AppendViewSection(result, static_cast<std::int32_t>(buffer.nodes.size()) - 1, buffer.nodes.data())) {
      ok = false;
      break;
    }
  }
  if (ok) {
    for (int side = 0; side < 2 && ok; ++side) {
      NodeMatchView *v = side == 0 ? a : b;
      const NodeMatch *list = side == 0 ? rec.listA : rec.listB;
      for (std::int32_t s = 0; s < v->sectionCount && ok; ++s) {
        bool referred = false;
        // A section named by an entry was dealt with by the trace or dropped as wholly shared; the
        // remaining ones are copied unchanged.
        for (std::int32_t i = 0; i < rec.count && !referred; ++i) referred = list[i].section == s;
        if (referred) continue;
        const std::int32_t n = NodeCountOf(v, s) - (v->closed ? 1 : 0);
        std::vector<IntPoint> nodes(NodeAt(v, s, 0), NodeAt(v, s, 0) + std::max(0, n));
        if (!nodes.empty() && !AppendViewSection(result, n, nodes.data())) ok = false;
      }
    }
  }
  FreeNodeMatchBuffers(&rec);
  return ok ? 1 : 0;
}

int PrepareMergeViews(const ObjectRecord *first, const ObjectRecord *second, NodeMatchView *a, NodeMatchView *b,
                      NodeMatchView *result) {
  // All three views are cleared before anything can fail, so the caller can free them however far
  // the preparation got.
  std::memset(a, 0, sizeof *a);
  std::memset(b, 0, sizeof *b);
  std::memset(result, 0, sizeof *result);
  NodeMatchView *views[2] = {a, b};
  const ObjectRecord *objects[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    const ObjectRecord *o = objects[i];
    if (!o) break;
    ObjectHandle copy = nullptr;
    if (o->type == kObjPolyline || o->type == kObjRegion) copy = DuplicateObject(o);
    else copy = ConvertToPolyObjectDefault(o, !(o->type == kObjLine || o->type == kObjArc));
    if (!copy) break;
    // Works on the copies only; the caller's objects keep the order of their nodes.
    if (!OrientRings(copy)) {
      FreeObject(&copy);
      break;
    }
    NodeMatchView *v = views[i];
    v->handle = copy;
    v->record = LockObject(copy);
    v->closed = copy->type == kObjRegion ? 1 : 0;
    v->ownsHandle = 1;
    RefreshView(v);
  }
  if (a->handle && b->handle) {
    ObjectRecord *r = nullptr;
    // The result takes its type and style from the first object: a polyline if that is one,
    // otherwise a region.
    if (NewObject(&result->handle, &r, a->record->type == kObjPolyline ? kObjPolyline : kObjRegion, 0)) {
      CopyObjectStyle(r, a->record);
      result->record = r;
      result->closed = r->type == kObjRegion ? 1 : 0;
      // The result's handle is not the view's to free: MergeObjectPair either returns it or frees
      // it itself.
      result->ownsHandle = 0;
      result->sectionCount = 0;
    }
  }
  return a->handle && b->handle && result->handle ? 1 : 0;
}

void FreeMergeView(NodeMatchView *v) {
  if (!v) return;
  // The sections are unlocked while the record still exists. The view is cleared at the end, so
  // freeing it twice does no harm.
  if (v->lockedBlock) UnlockObjectSections(v->record, 1);
  if (v->handle) {
    if (v->ownsHandle) FreeObject(&v->handle);
    else FreeObjectKeepBlock(&v->handle, v->record);
  } else if (v->ownsHandle && v->record) {
    ReleaseObjectParts(v->record);
  }
  std::memset(v, 0, sizeof *v);
}

namespace {

std::uint64_t NodeKey(const IntPoint &p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}

// The view's nodes as sorted keys, each once.
std::vector<std::uint64_t> SortedNodes(const NodeMatchView *v) {
  std::vector<std::uint64_t> keys;
  for (std::int32_t s = 0; s < v->sectionCount; ++s) {
    const std::int32_t n = NodeCountOf(v, s);
    const IntPoint *p = NodeAt(v, s, 0);
    for (std::int32_t k = 0; k < n; ++k) keys.push_back(NodeKey(p[k]));
  }
  // UnsharedAreKept walks the lists side by side and depends on this order.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// Whether every key of `side` that `other` lacks is in `kept` (all sorted).
bool UnsharedAreKept(const std::vector<std::uint64_t> &side, const std::vector<std::uint64_t> &other,
                     const std::vector<std::uint64_t> &kept) {
  // The cursors only move forward, so the test takes one pass. With side 1, 3, 5 and other 3, a
  // kept list of 1, 5 passes, because 3 is shared and may be missing; a kept list of 1 alone fails
  // at 5.
  auto o = other.begin(), k = kept.begin();
  for (std::uint64_t key : side) {
    while (o != other.end() && *o < key) ++o;
    if (o != other.end() && *o == key) continue;
    while (k != kept.end() && *k < key) ++k;
    if (k == kept.end() || *k != key) return false;
  }
  return true;
}

// Whether the traced rings hold every node that only one of the objects has: only the
// runs both share may drop out. A ring that touches itself at a node the other object
// also has can send the trace round the wrong loop and close it early, losing the rest
// of that object.
bool KeepsEveryUnsharedNode(const std::vector<std::uint64_t> &a, const std::vector<std::uint64_t> &b,
                            NodeMatchView *result) {
  // The result view has no section pointer after the trace, so it is locked for reading here, then
  // unlocked and cleared again before the object is normalized or freed.
  RefreshView(result);
  const std::vector<std::uint64_t> kept = SortedNodes(result);
  if (result->lockedBlock) UnlockObjectSections(result->record, 1);
  result->lockedBlock = nullptr;
  result->sections = nullptr;
  // Both directions are needed, as nodes can be lost from either object.
  return UnsharedAreKept(a, b, kept) && UnsharedAreKept(b, a, kept);
}

}  // namespace

// Answers a new object that the caller owns; the inputs are not changed. The views of the two
// copies are freed on each path, the result only when the merge failed or lost nodes.
ObjectHandle MergeObjectPair(const ObjectRecord *first, const ObjectRecord *second) {
  NodeMatchView a, b, r;
  if (!PrepareMergeViews(first, second, &a, &b, &r)) {
    FreeMergeView(&a);
    FreeMergeView(&b);
    FreeObject(&r.handle);
    return nullptr;
  }
  // The trace may remove repeated nodes from the copies, but these lists hold each position once
  // and stay valid for the comparison.
  const std::vector<std::uint64_t> nodesA = SortedNodes(&a), nodesB = SortedNodes(&b);
  ObjectHandle out = r.handle;
  if (!TraceMergedRings(&a, &b, &r)) {
    FreeObject(&out);
  } else if (!KeepsEveryUnsharedNode(nodesA, nodesB, &r)) {
    PostError(4, kMsgMergeRevisited, nullptr, nullptr);
    FreeObject(&out);
  } else {
    NormalizeObject(out, 1);
  }
  FreeMergeView(&a);
  FreeMergeView(&b);
  return out;
}

// ---- Crossings --------------------------------------------------------------------------------

int IntSegmentIntersectionPoint(const IntPoint *p1, const IntPoint *p2, const IntPoint *q1, const IntPoint *q2,
                                IntPoint *out) {
  auto round = [](double v) {
    // Halves go away from zero, 2.5 to 3 and -2.5 to -3, and the limits keep the value within what
    // the integer type can hold before the cast.
    const double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    return static_cast<std::int32_t>(std::max(-2147483648.0, std::min(2147483647.0, r)));
  };
  // Disjoint rectangles rule out a crossing. The comparisons are strict, so segments that just
  // touch go on to the tests below.
  if (std::max(p1->x, p2->x) < std::min(q1->x, q2->x) || std::min(p1->x, p2->x) > std::max(q1->x, q2->x)) return 0;
  if (std::max(p1->y, p2->y) < std::min(q1->y, q2->y) || std::min(p1->y, p2->y) > std::max(q1->y, q2->y)) return 0;
  // A common end point is answered exactly, before slopes and rounding come into it. This also
  // covers segments that overlap from a common end.
  if (Same(p1, q1) || Same(p1, q2)) {
    *out = *p1;
    return 1;
  }
  if (Same(p2, q1) || Same(p2, q2)) {
    *out = *p2;
    return 1;
  }
  const double dxp = static_cast<double>(p2->x) - p1->x, dxq = static_cast<double>(q2->x) - q1->x;
  // The slope of a vertical segment is set to 0 as a placeholder; the branches for vertical
  // segments come first and never use it.
  const double sp = dxp != 0 ? (static_cast<double>(p2->y) - p1->y) / dxp : 0;
  const double sq = dxq != 0 ? (static_cast<double>(q2->y) - q1->y) / dxq : 0;
  auto within = [](double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); };
  IntPoint pt;
  // Two vertical segments that passed the rectangle test share their x and overlap in y, so one of
  // the end points lies on both and is the answer.
  if (dxp == 0 && dxq == 0) {
    if (within(p1->y, q1->y, q2->y)) *out = *p1;
    else if (within(p2->y, q1->y, q2->y)) *out = *p2;
    else if (within(q1->y, p1->y, p2->y)) *out = *q1;
    else *out = *q2;
    return 1;
  }
  if (dxp == 0) {
    // A vertical segment at x = 4 and one from (0,0) to (10,5) meet at 0.5 * 4 + 0 = 2, giving
    // (4,2).
    pt = IntPoint{p1->x, round(sq * (static_cast<double>(p1->x) - q1->x) + q1->y)};
  } else if (dxq == 0) {
    pt = IntPoint{q1->x, round(sp * (static_cast<double>(q1->x) - p1->x) + p1->y)};
  } else if (sp != sq) {
    // Equates the two line equations. From (0,0) to (4,4) and from (0,4) to (4,0) the slopes are 1
    // and -1, so X = 4 / 2 = 2 and the point is (2,2).
    const double X = (p1->x * sp - q1->x * sq + q1->y - p1->y) / (sp - sq);
    pt = IntPoint{round(X), round((X - p1->x) * sp + p1->y)};
  } else {
    // Parallel lines with different intercepts never meet. With equal ones the segments lie on one
    // line, and an end point lying within the other segment is answered.
    if (p1->y - sp * p1->x != q1->y - sq * q1->x) return 0;
    if (within(p1->x, q1->x, q2->x)) *out = *p1;
    else if (within(p2->x, q1->x, q2->x)) *out = *p2;
    else if (within(q1->x, p1->x, p2->x)) *out = *q1;
    else *out = *q2;
    return 1;
  }
  // The formulas above treat the segments as endless lines, so the rounded point must still lie
  // within both. Until that holds, out is left untouched.
  if (!within(pt.x, p1->x, p2->x) || !within(pt.y, p1->y, p2->y) || !within(pt.x, q1->x, q2->x) ||
      !within(pt.y, q1->y, q2->y))
    return 0;
  *out = pt;
  return 1;
}

namespace {

struct SegmentList {
  std::vector<std::pair<IntPoint, IntPoint>> segments;
};
std::uint16_t CollectSegment(const IntPoint *a, const IntPoint *b, void *context) {
  // The context is the list of the object being walked; the end points are copied and stay valid
  // after the walk.
  static_cast<SegmentList *>(context)->segments.push_back({*a, *b});
  return 1;
}

}  // namespace

int FindObjectsCrossingPoint(const ObjectRecord *first, const ObjectRecord *second, IntPoint *out) {
  if (!first || !second || !out) return 0;
  SegmentList a, b;
  ForEachObjectSegment(first, CollectSegment, &a);
  ForEachObjectSegment(second, CollectSegment, &b);
  // Pairs are tried in the order of the first object's segments, then the second's, and the first
  // hit is answered. That need not be the crossing nearest to anything, and the work grows with
  // the product of the two segment counts.
  for (const auto &s : a.segments)
    for (const auto &t : b.segments)
      if (IntSegmentIntersectionPoint(&s.first, &s.second, &t.first, &t.second, out)) return 1;
  return 0;
}

}  // namespace cv
