// The columns of a translator table: each attribute of the feature type has a type text in
// the translator's words ("fme_varchar(40)", "fme_decimal(12,3)", "fme_int32" ...), which
// is split into at most three tokens and mapped to a column type, width and decimals.
// Shapes the mapping does not know give no column.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/mbstring.h"
#include "platform/vector_sources/vector_sources.h"
#include "tables/formats/translator/translator_tables.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Tokens of a type text: the first ends at "(" or ","; the others at "," or ")". At most
// three tokens of at most 19 characters are kept; *count says how many there were.
int SplitTypeText(const char *text, char tokens[3][20]) {
  int count = 0;
  const char *p = text;
  bool first = true;
  while (*p) {
    const char *end = p;
    while (*end && (first ? (*end != '(' && *end != ',') : (*end != ',' && *end != ')'))) ++end;
    if (count < 3) {
      std::size_t n = static_cast<std::size_t>(end - p);
      if (n > 19) n = 19;
      std::memcpy(tokens[count], p, n);
      tokens[count][n] = 0;
    }
    ++count;
    first = false;
    if (!*end) break;
    p = end + 1;
    if (*end == ')') break;  // what follows the arguments is not a token
  }
  return count;
}

bool Is(const char *token, const char *word) { return StringsEqualNoCase(token, word) != 0; }

std::int16_t Argument(const char *token) {
  const long v = std::strtol(token, nullptr, 10);
  return static_cast<std::int16_t>(v < 0 ? 0 : v > 32767 ? 32767 : v);
}

}  // namespace

std::string TranslatorTypeText(int fieldKind, int width, int precision) {
  using vec::FieldKind;
  char text[48];
  switch (static_cast<FieldKind>(fieldKind)) {
    case FieldKind::kText:
      if (width <= 0) return "fme_buffer";
      std::snprintf(text, sizeof text, "fme_varchar(%d)", width);
      return text;
    case FieldKind::kInteger16: return "fme_int16";
    case FieldKind::kInteger32: return "fme_int32";
    case FieldKind::kInteger64: return "fme_int64";
    case FieldKind::kReal:
      if (width > 0 && precision > 0 && width <= 20) {
        std::snprintf(text, sizeof text, "fme_decimal(%d,%d)", width, precision);
        return text;
      }
      return "fme_real64";
    case FieldKind::kBoolean: return "fme_boolean";
    case FieldKind::kDate: return "fme_date";
    case FieldKind::kTime: return "fme_time";
    case FieldKind::kDateTime: return "fme_datetime";
    default: return "fme_buffer";
  }
}

bool MapTranslatorType(const char *typeText, std::uint8_t *type, std::int16_t *width,
                       std::int16_t *decimals) {
  if (!typeText || !type || !width || !decimals) return false;
  char t[3][20] = {};
  const int n = SplitTypeText(typeText, t);
  *type = 0;
  *width = 0;
  *decimals = 0;
  if (n == 2 && (Is(t[0], "fme_char") || Is(t[0], "fme_varchar"))) {
    const std::int16_t w = Argument(t[1]);
    *type = kTagChar;
    *width = w > 254 ? 254 : w < 1 ? 1 : w;
    return true;
  }
  if (n == 3 && Is(t[0], "fme_decimal")) {
    *type = kTagDecimal;
    *width = Argument(t[1]);
    *decimals = Argument(t[2]);
    if (*width < 1) *width = 1;
    if (*decimals >= *width) *decimals = static_cast<std::int16_t>(*width - 1);
    return true;
  }
  if (n != 1) return false;
  struct Word {
    const char *word;
    std::uint8_t type;
    std::int16_t width, decimals;
  };
  static const Word kWords[] = {
      {"fme_buffer", kTagChar, 254, 0},  {"fme_datetime", kTagDateTime, 0, 0},
      {"fme_time", kTagTime, 0, 0},      {"fme_int16", kTagSmallInt, 6, 0},
      {"fme_int32", kTagInteger, 11, 0}, {"fme_real32", kTagFloat, 19, 9},
      {"fme_real64", kTagFloat, 19, 9},  {"fme_boolean", kTagLogical, 0, 0},
      {"fme_date", kTagDate, 0, 0},      {"fme_int64", kTagLargeInt, 20, 0},
      // One word the table gives no type without arguments: the widest text.
      {"fme_char", kTagChar, 254, 0},    {"fme_varchar", kTagChar, 254, 0},
  };
  for (const Word &w : kWords) {
    if (Is(t[0], w.word)) {
      *type = w.type;
      *width = w.width;
      *decimals = w.decimals;
      return true;
    }
  }
  // Any other single word: read as text.
  *type = kTagChar;
  *width = 254;
  return true;
}

void AddTranslatorGeometryFlags(const char *value, TranslatorSchema *schema) {
  if (!value || !schema) return;
  if (Is(value, "fme_point")) {
    schema->hasPoints = true;
  } else if (Is(value, "fme_text")) {
    schema->hasText = true;
  } else if (Is(value, "fme_area") || Is(value, "fme_polygon") || Is(value, "fme_rectangle") ||
             Is(value, "fme_rounded_rectangle") || Is(value, "fme_ellipse")) {
    schema->hasAreas = true;
  } else if (Is(value, "fme_line") || Is(value, "fme_arc")) {
    schema->hasLines = true;
  } else if (Is(value, "fme_aggregate")) {
    schema->hasPoints = schema->hasLines = schema->hasAreas = schema->hasText = true;
  }
}

}  // namespace cv
