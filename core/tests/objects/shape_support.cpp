/*
 * Builds map objects for the tests from plain node lists and reads stored sections back as lists.
 * The builders create an empty object, fill it and hand the handle to the caller, who must free
 * it, usually through Owned.
 */
#include "shape_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace objtest {

using namespace cv;

ObjectHandle MakeRegion(const std::vector<Ring> &rings, bool normalize) {
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  if (!NewObject(&h, &r, kObjRegion, 0)) return nullptr;
  for (const Ring &ring : rings) {
    Ring open = ring;
    // Insertion closes the ring itself, so a repeated last node is dropped first or it would be
    // stored twice. The size test keeps a single node, which equals itself, from being removed.
    if (open.size() > 1 && open.front().x == open.back().x && open.front().y == open.back().y)
      open.pop_back();
    // Using the current section count as the index appends each ring as a new section.
    if (!InsertObjectNodes(r, r->u.poly.sectionCount, 0, open.data(),
                           static_cast<int>(open.size()), nullptr, nullptr)) {
      FreeObject(&h);
      return nullptr;
    }
  }
  if (normalize) NormalizeObject(r, 1);
  return h;
}

ObjectHandle MakePolyline(const std::vector<Ring> &sections, bool normalize) {
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  if (!NewObject(&h, &r, kObjPolyline, 0)) return nullptr;
  for (const Ring &s : sections) {
    if (!InsertObjectNodes(r, r->u.poly.sectionCount, 0, s.data(), static_cast<int>(s.size()),
                           nullptr, nullptr)) {
      FreeObject(&h);
      return nullptr;
    }
  }
  if (normalize) NormalizeObject(r, 1);
  return h;
}

ObjectHandle MakeMultipoint(const Ring &nodes) {
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  if (!NewObject(&h, &r, kObjMultipoint, 0)) return nullptr;
  AppendMultipointNodes(r, static_cast<int>(nodes.size()), nodes.data(), nullptr, nullptr);
  NormalizeObject(r, 1);
  return h;
}

ObjectHandle MakeRectLike(int type, int x1, int y1, int x2, int y2) {
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  if (!NewObject(&h, &r, type, 0)) return nullptr;
  SetIntRect(&r->mbr, x1, y1, x2, y2);
  return h;
}

// Section headers lie at the start of the block; i must be below the section count.
Ring SectionOf(const ObjectRecord *r, int i) {
  const ObjectSection *s = static_cast<const ObjectSection *>(r->nodeBlock) + i;
  const IntPoint *n = SectionNodes(r->nodeBlock, s);
  return Ring(n, n + s->nodeCount);
}


std::string DataPath(const std::string &name) {
  return std::string(CV_SOURCE_DIR) + "/core/tests/objects/data/" + name;
}

}  // namespace objtest
