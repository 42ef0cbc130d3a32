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
  int base = 8 + 2 * count;
  for (const Record &r : all) {
    offsets.push_back(base + int(body.size()));
    body.push_back(std::uint8_t(r.passes.size()));
    body.push_back(r.extent);
    body.push_back(r.flags);
    for (const Program &p : r.passes) {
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
  Take();
}

Target::~Target() { cv::DestroyDrawTarget(obj); }

std::vector<cv::FwDrawCall> Target::Take() { return cv::TakeDrawRecord(obj); }

}  // namespace drawtest
