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
    if (open.size() > 1 && open.front().x == open.back().x && open.front().y == open.back().y)
      open.pop_back();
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

Ring SectionOf(const ObjectRecord *r, int i) {
  const ObjectSection *s = static_cast<const ObjectSection *>(r->nodeBlock) + i;
  const IntPoint *n = SectionNodes(r->nodeBlock, s);
  return Ring(n, n + s->nodeCount);
}

std::vector<std::vector<DblPoint>> ParseWktRings(const std::string &wkt, std::string *kind) {
  std::vector<std::vector<DblPoint>> rings;
  std::size_t open = wkt.find('(');
  if (kind) {
    std::string k = wkt.substr(0, open);
    while (!k.empty() && k.back() == ' ') k.pop_back();
    *kind = k;
  }
  std::vector<DblPoint> current;
  bool inLeaf = false;
  const char *p = wkt.c_str() + (open == std::string::npos ? wkt.size() : open);
  while (*p) {
    if (*p == '(') {
      current.clear();
      inLeaf = true;
      ++p;
    } else if (*p == ')') {
      if (inLeaf) rings.push_back(current);
      inLeaf = false;
      current.clear();
      ++p;
    } else if (*p == ',' || *p == ' ') {
      ++p;
    } else {
      char *end = nullptr;
      double x = std::strtod(p, &end);
      double y = std::strtod(end, &end);
      current.push_back({x, y});
      p = end;
    }
  }
  return rings;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty() || !row.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

std::string DataPath(const std::string &name) {
  return std::string(CV_SOURCE_DIR) + "/core/tests/objects/data/" + name;
}

}  // namespace objtest
