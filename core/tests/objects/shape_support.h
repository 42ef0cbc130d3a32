// Helpers of the object tests: building objects from node lists, and where the committed
// reference tables are.
#pragma once

#include <string>
#include <vector>

#include "objects/object_record.h"

namespace objtest {

using Ring = std::vector<cv::IntPoint>;

// Owns an object handle for the length of a test.
struct Owned {
  cv::ObjectHandle h = nullptr;
  Owned() = default;
  explicit Owned(cv::ObjectHandle handle) : h(handle) {}
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;
  Owned(Owned &&other) noexcept : h(other.h) { other.h = nullptr; }
  ~Owned() { cv::FreeObject(&h); }
  cv::ObjectRecord *operator->() const { return h; }
  cv::ObjectRecord *get() const { return h; }
};

// A region whose rings are given open or closed (the closing node is added by insertion),
// one section per ring, normalised with a forced centroid unless asked not to.
cv::ObjectHandle MakeRegion(const std::vector<Ring> &rings, bool normalize = true);
// A polyline with one section per node list.
cv::ObjectHandle MakePolyline(const std::vector<Ring> &sections, bool normalize = true);
cv::ObjectHandle MakeMultipoint(const Ring &nodes);
cv::ObjectHandle MakeRectLike(int type, int x1, int y1, int x2, int y2);

// The stored nodes of section i.
Ring SectionOf(const cv::ObjectRecord *r, int i);

// core/tests/objects/data/NAME in the source tree.
std::string DataPath(const std::string &name);

}  // namespace objtest
