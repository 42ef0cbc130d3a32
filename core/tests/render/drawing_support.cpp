/*
 * Builds the inputs of drawing tests in memory and turns recorded calls into strings a test can
 * compare. Pattern bytes go from MakePatternFile to the pen pattern loader; a Target hands out its
 * recorded calls through Take, and CallsOf, DrawCalls and Join turn those into text. The region
 * and polyline builders return handles that the caller owns, or null when no object could be
 * created.
 */
#include "drawing_support.h"

#include <sstream>

#include "byte_order.h"

namespace drawtest {

std::vector<std::uint8_t> MakePatternFile(const std::vector<Record> &extra) {
  std::vector<Record> all = {Record{{{1, 0}}}, Record{{{3, 1, 0}}}, Record{{{1, 0}}}};
  all.insert(all.end(), extra.begin(), extra.end());
  int count = int(all.size());
  std::vector<std::uint8_t> body;
  std::vector<int> offsets;
  // Offsets count from the start of the file, past the 8-byte header and one 16-bit entry per
  // record. With no extra records, count is 3 and base 14; the records take 6, 7 and 6 bytes, so
  // the offsets are 14, 20 and 27 and the total is 33.
  int base = 8 + 2 * count;
  for (const Record &r : all) {
    offsets.push_back(base + int(body.size()));
    body.push_back(std::uint8_t(r.passes.size()));
    body.push_back(r.extent);
    body.push_back(r.flags);
    for (const Program &p : r.passes) {
      // Lengths are single bytes, so a program may hold at most 255 bytes.
      body.push_back(std::uint8_t(p.size()));
      body.insert(body.end(), p.begin(), p.end());
    }
  }
  std::vector<std::uint8_t> file(base);
  int total = base + int(body.size());
  cv::PutU16(file.data(), std::uint16_t(total));
  cv::PutU16(file.data() + 6, std::uint16_t(count));
  for (int i = 0; i < count; ++i) cv::PutU16(file.data() + 8 + 2 * i, std::uint16_t(offsets[i]));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

void LoadPatterns(const std::vector<Record> &extra) {
  std::vector<std::uint8_t> f = MakePatternFile(extra);
  cv::LoadPenPatternBytes(f.data(), int(f.size()), "test.PEN");
}

std::vector<std::string> CallsOf(const std::vector<cv::FwDrawCall> &calls, const std::string &op) {
  std::vector<std::string> out;
  for (const cv::FwDrawCall &c : calls) {
    if (c.op != op) continue;
    std::ostringstream s;
    bool points = op == "DrawLine" || op == "DrawPolyline" || op == "DrawPolygon";
    // The first argument of these two calls is not a coordinate; keeping it would shift the x,y
    // pairing below.
    std::size_t start = (op == "DrawPolyline" || op == "DrawPolygon") ? 1 : 0;
    for (std::size_t i = start; i < c.args.size(); ++i) {
      std::size_t k = i - start;
      if (k) s << (points ? (k % 2 ? "," : " ") : ",");
      s << c.args[i];
    }
    out.push_back(s.str());
  }
  return out;
}

std::vector<std::string> DrawCalls(const std::vector<cv::FwDrawCall> &calls) {
  std::vector<std::string> out;
  for (const cv::FwDrawCall &c : calls) {
    // Matches only at position 0, so a name with Draw further in is skipped.
    if (c.op.rfind("Draw", 0) != 0) continue;
    std::vector<cv::FwDrawCall> one{c};
    out.push_back(c.op + " " + CallsOf(one, c.op)[0]);
  }
  return out;
}

std::string Join(const std::vector<std::string> &parts, const char *sep) {
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) s += sep;
    s += parts[i];
  }
  return s;
}

Target::Target(int width, int pattern, std::uint32_t color, int w, int h) {
  obj = cv::CreateRecordingDrawTarget(w, h);
  cv::FwPen pen{width, pattern, 0, color};
  cv::SetPen(obj, &pen);
  cv::FwBrush brush{2, 0xFFFFFF};
  cv::SetBrush(obj, &brush);
  // Discards the calls recorded by the pen and brush setup, so a test sees only its own.
  Take();
}

Target::~Target() { cv::DestroyDrawTarget(obj); }

std::vector<cv::FwDrawCall> Target::Take() { return cv::TakeDrawRecord(obj); }

}  // namespace drawtest

namespace drawtest {

cv::ObjectHandle MakeRegion(const std::vector<Ring> &rings, int holesOfFirst) {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  if (!cv::NewObject(&h, &r, cv::kObjRegion, 0)) return nullptr;
  for (const Ring &ring : rings) {
    Ring open = ring;
    // A ring given closed loses its repeated last node: 0,0 4,0 4,4 0,0 goes in as three nodes.
    if (open.size() > 1 && open.front().x == open.back().x && open.front().y == open.back().y)
      open.pop_back();
    cv::InsertObjectNodes(r, r->u.poly.sectionCount, 0, open.data(), int(open.size()), nullptr,
                          nullptr);
  }
  cv::NormalizeObject(r, 1);
  // Runs after normalising so that these counts stand; 0 also overwrites them, only a negative
  // value leaves them alone.
  if (holesOfFirst >= 0) {
    cv::ObjectSection *sec = cv::LockObjectSections(r, 0);
    sec[0].holeCount = holesOfFirst;
    for (int i = 1; i < r->u.poly.sectionCount; ++i) sec[i].holeCount = 0;
  }
  return h;
}

cv::ObjectHandle MakePolyline(const std::vector<Ring> &sections, bool smooth) {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  if (!cv::NewObject(&h, &r, cv::kObjPolyline, 0)) return nullptr;
  for (const Ring &s : sections)
    cv::InsertObjectNodes(r, r->u.poly.sectionCount, 0, s.data(), int(s.size()), nullptr, nullptr);
  cv::NormalizeObject(r, 1);
  if (smooth) r->u.poly.polyFlags |= 1;
  return h;
}

Ring AllNodes(const cv::ObjectRecord *r) {
  Ring out;
  const auto *sec = static_cast<const cv::ObjectSection *>(r->nodeBlock);
  for (int i = 0; i < r->u.poly.sectionCount; ++i) {
    // Nodes are located through the block that also holds the section headers, then copied, so the
    // result stays unchanged if the object is altered later.
    const cv::IntPoint *n = cv::SectionNodes(r->nodeBlock, &sec[i]);
    out.insert(out.end(), n, n + sec[i].nodeCount);
  }
  return out;
}

}  // namespace drawtest
