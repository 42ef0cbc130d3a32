/*
 * Turns the printed form of a geometry value into an SdoValue and back, and converts between that
 * value and the flat record of pointers that drivers pass. Parsing walks the text from left to
 * right through a small reader whose methods move one shared position. Its tests for NULL and for
 * a single character keep their place, spaces aside, when they do not match, so optional parts can
 * be tried; other mismatches end the parse. The value owns its arrays while a record only points
 * at them.
 */
#include "servers/oracle/sdo_geometry_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cv {

namespace {

class SdoTextReader {
 public:
  // Only the pointer is kept, so the string must outlive the reader unchanged.
  explicit SdoTextReader(const std::string &text) : p_(text.c_str()) {}

  void Skip() {
    while (*p_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
  }
  bool AtEnd() {
    Skip();
    return *p_ == 0;
  }
  bool Take(char c) {
    Skip();
    if (*p_ != c) return false;
    ++p_;
    return true;
  }
  // A word (letters, digits, '_', '$'), an optional "MDSYS." before it left out.
  std::string Word() {
    std::string w;
    for (;;) {
      Skip();
      w.clear();
      while (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '_' || *p_ == '$')
        w.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p_++))));
      // For "mdsys.sdo_geometry" the first pass collects MDSYS and stops at the dot, and the
      // second returns SDO_GEOMETRY. Where no word stands the result is empty and matches no
      // keyword.
      if (w != "MDSYS" || *p_ != '.') return w;
      ++p_;
    }
  }
  bool Null() {
    Skip();
    const char *save = p_;
    if (Word() == "NULL") return true;
    // Word has moved past whatever it read, so the place is restored for the caller to read the
    // same text as a number or a constructor.
    p_ = save;
    return false;
  }
  bool Number(double *v) {
    Skip();
    char *end = nullptr;
    *v = std::strtod(p_, &end);
    if (end == p_ || !std::isfinite(*v)) return false;
    p_ = end;
    return true;
  }
  bool Integer(std::int32_t *v) {
    double d = 0;
    // The range is tested before the cast, because converting a double outside the 32-bit range is
    // undefined. 8307.0 passes, 1.5 does not.
    if (!Number(&d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return false;
    *v = static_cast<std::int32_t>(d);
    return true;
  }
  // WORD(n, n, ...) or NULL; an empty list allowed.
  template <typename T, typename Read>
  bool Array(const char *word, std::vector<T> *out, Read read) {
    if (Null()) return true;
    if (Word() != word || !Take('(')) return false;
    // An empty list leaves the vector as empty as NULL does, and FormatSdoGeometryText writes NULL
    // for either.
    if (Take(')')) return true;
    do {
      T v{};
      if (!read(&v)) return false;
      out->push_back(v);
    } while (Take(','));
    return Take(')');
  }

 private:
  const char *p_;
};

void AppendNumber(std::string *out, double v) {
  char buffer[40];
  // The shortest form that reads back as the same double needs at most 24 characters, so the
  // buffer is large enough and the error code is not looked at.
  auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
  out->append(buffer, res.ptr);
}

}  // namespace

SdoGeometry SdoValue::Record(std::int32_t dimensions) const {
  SdoGeometry r{};
  r.dimensions = dimensions;
  r.gtype = gtype;
  r.srid = srid;
  r.hasPoint = hasPoint ? 1 : 0;
  r.pointX = pointX;
  r.pointY = pointY;
  r.elementCount = static_cast<std::int32_t>(elements.size());
  r.elements = elements.empty() ? nullptr : elements.data();
  r.ordinateCount = static_cast<std::int32_t>(ordinates.size());
  r.ordinates = ordinates.empty() ? nullptr : ordinates.data();
  return r;
}

bool ParseSdoGeometryText(const std::string &text, SdoValue *out, bool *isNull) {
  *out = SdoValue();
  if (isNull) *isNull = false;
  SdoTextReader in(text);
  if (in.Null()) {
    // Text after the word, as in "NULL 5", makes this a malformed value and not a null one.
    if (isNull) *isNull = in.AtEnd();
    return false;
  }
  if (in.Word() != "SDO_GEOMETRY" || !in.Take('(')) return false;
  // A failure from here on returns false with the parts already read left in *out.
  if (!in.Integer(&out->gtype) || !in.Take(',')) return false;
  if (!in.Null()) {
    std::int32_t srid = 0;
    // -1 stands for NULL in the value, so a negative number in the text is refused rather than
    // mistaken for it.
    if (!in.Integer(&srid) || srid < 0) return false;
    out->srid = srid;
  }
  if (!in.Take(',')) return false;
  if (!in.Null()) {
    if (in.Word() != "SDO_POINT_TYPE" || !in.Take('(')) return false;
    double z = 0;
    if (!in.Number(&out->pointX) || !in.Take(',') || !in.Number(&out->pointY) || !in.Take(',')) return false;
    // The third coordinate must be well formed but is dropped, since the value holds x and y only.
    if (!in.Null() && !in.Number(&z)) return false;
    if (!in.Take(')')) return false;
    out->hasPoint = true;
  }
  if (!in.Take(',')) return false;
  if (!in.Array("SDO_ELEM_INFO_ARRAY", &out->elements, [&](std::int32_t *v) { return in.Integer(v); }))
    return false;
  if (!in.Take(',')) return false;
  if (!in.Array("SDO_ORDINATE_ARRAY", &out->ordinates, [&](double *v) { return in.Number(v); })) return false;
  return in.Take(')') && in.AtEnd();
}

std::string FormatSdoGeometryText(const SdoValue &v) {
  std::string out = "MDSYS.SDO_GEOMETRY(" + std::to_string(v.gtype) + ", ";
  out += v.srid < 0 ? std::string("NULL") : std::to_string(v.srid);
  out += ", ";
  if (v.hasPoint) {
    out += "MDSYS.SDO_POINT_TYPE(";
    AppendNumber(&out, v.pointX);
    out += ", ";
    AppendNumber(&out, v.pointY);
    out += ", NULL)";
  } else {
    out += "NULL";
  }
  out += ", ";
  if (v.elements.empty()) {
    out += "NULL";
  } else {
    out += "MDSYS.SDO_ELEM_INFO_ARRAY(";
    for (std::size_t i = 0; i < v.elements.size(); ++i) {
      if (i) out += ", ";
      out += std::to_string(v.elements[i]);
    }
    out += ")";
  }
  out += ", ";
  if (v.ordinates.empty()) {
    out += "NULL";
  } else {
    out += "MDSYS.SDO_ORDINATE_ARRAY(";
    for (std::size_t i = 0; i < v.ordinates.size(); ++i) {
      if (i) out += ", ";
      AppendNumber(&out, v.ordinates[i]);
    }
    out += ")";
  }
  return out + ")";
}

bool SdoValueFromRecord(const SdoGeometry &r, SdoValue *out) {
  *out = SdoValue();
  // Both checks come before the pointer arithmetic below. A null array with a count of 0 is
  // accepted and copies as empty.
  if (r.elementCount < 0 || r.ordinateCount < 0) return false;
  if ((r.elementCount > 0 && !r.elements) || (r.ordinateCount > 0 && !r.ordinates)) return false;
  out->gtype = r.gtype;
  out->srid = r.srid < 0 ? -1 : r.srid;
  out->hasPoint = r.hasPoint != 0;
  out->pointX = r.pointX;
  out->pointY = r.pointY;
  out->elements.assign(r.elements, r.elements + r.elementCount);
  out->ordinates.assign(r.ordinates, r.ordinates + r.ordinateCount);
  return true;
}

}  // namespace cv
