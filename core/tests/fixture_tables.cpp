// Reading the fixtures' expected tables; see fixture_tables.h.
#include "fixture_tables.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace cvtest {

namespace {

// Splits CSV text into rows; a line break outside quotes ends a row.
std::vector<std::vector<std::string>> SplitCsv(const std::string &text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote character and the second is skipped, so
      // "a""b" gives a"b; a single quote ends the quoted part.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n' || c == '\r') {
      // CR LF counts as one row end. Without the skip the LF would end a second row holding one
      // empty field, as a blank line does.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
    } else {
      field += c;
    }
  }
  // Keeps a last row that has no line break after it; text that ends in a line break leaves both
  // empty and adds no extra row.
  if (!field.empty() || !row.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// A file that cannot be opened reads as empty text and gives no rows.
std::vector<std::vector<std::string>> ReadCsvRows(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return SplitCsv(ss.str());
}

// An empty line still gives one empty field, so the result is never empty; only the first row is
// returned.
std::vector<std::string> SplitCsvLine(const std::string &line) {
  std::vector<std::vector<std::string>> rows = SplitCsv(line);
  return rows.empty() ? std::vector<std::string>{""} : rows.front();
}

std::vector<std::vector<cv::DblPoint>> WktRings(const std::string &wkt, std::string *kind) {
  std::vector<std::vector<cv::DblPoint>> rings;
  const std::size_t open = wkt.find('(');
  if (kind) {
    // npos is the largest size_t, so min picks whichever comes first: "POINT (1 2)" and "POINT(1
    // 2)" both give POINT.
    std::string k = wkt.substr(0, std::min(open, wkt.find(' ')));
    *kind = k;
  }
  std::vector<cv::DblPoint> current;
  bool inLeaf = false;
  // Without a bracket the scan starts at the terminator and no list is returned.
  const char *p = wkt.c_str() + (open == std::string::npos ? wkt.size() : open);
  while (*p) {
    if (*p == '(') {
      // Each opening bracket starts afresh, so in "((0 0, 1 0))" only the inner pair collects
      // points.
      current.clear();
      inLeaf = true;
      ++p;
    } else if (*p == ')') {
      // Only the first closing bracket after an opening one stores a list; the outer ones find
      // inLeaf already cleared.
      if (inLeaf) rings.push_back(current);
      inLeaf = false;
      current.clear();
      ++p;
    } else if (*p == ',' || *p == ' ') {
      ++p;
    } else {
      char *end = nullptr;
      const double x = std::strtod(p, &end);
      if (end == p) break;  // not a number: nothing more to read
      const double y = std::strtod(end, &end);
      current.push_back({x, y});
      p = end;
    }
  }
  return rings;
}

// Integer nodes go through cs to become coordinates; other object types give an empty list.
std::vector<std::vector<cv::DblPoint>> ObjectRings(const cv::ObjectRecord *o, const cv::CoordSys *cs) {
  std::vector<std::vector<cv::DblPoint>> rings;
  auto convert = [&](const cv::IntPoint *pts, int n) {
    std::vector<cv::DblPoint> ring(static_cast<std::size_t>(n));
    cv::IntPointsToCoords(pts, ring.data(), cs, n);
    rings.push_back(ring);
  };
  switch (o->type) {
    case cv::kObjPoint: {
      cv::IntPoint p{o->u.point.x, o->u.point.y};
      convert(&p, 1);
      break;
    }
    case cv::kObjLine: {
      cv::IntPoint p[2] = {{o->u.line.x1, o->u.line.y1}, {o->u.line.x2, o->u.line.y2}};
      convert(p, 2);
      break;
    }
    case cv::kObjPolyline:
    case cv::kObjRegion: {
      // The node block of a polyline or region begins with its section records, and SectionNodes
      // finds each one's nodes.
      const auto *sec = static_cast<const cv::ObjectSection *>(o->nodeBlock);
      for (int i = 0; i < o->u.poly.sectionCount; ++i)
        convert(cv::SectionNodes(o->nodeBlock, &sec[i]), sec[i].nodeCount);
      break;
    }
    case cv::kObjMultipoint:
      // A multipoint has no section records: its block is read as nodes from the start, giving one
      // list.
      convert(static_cast<const cv::IntPoint *>(o->nodeBlock), o->u.multipoint.nodeCount);
      break;
    default:
      break;
  }
  return rings;
}

}  // namespace cvtest
