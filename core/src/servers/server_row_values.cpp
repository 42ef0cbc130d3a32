// Column value buffers and local values as SQL text, for the savers of server tables.
#include "servers/server_row_values.h"

namespace cv {

RowBuffers::RowBuffers(const TableStorage *s) : columns(s->fields, s->fields + s->fieldCount) {
  for (FieldDef &c : columns) {
    c.value = Value{};
    c.value.tag = static_cast<std::uint8_t>(c.type);
    c.index = nullptr;
  }
}

RowBuffers::~RowBuffers() {
  for (FieldDef &c : columns) FreeValue(&c.value);
}

void RowBuffers::Clear() {
  for (FieldDef &c : columns) {
    FreeValue(&c.value);
    c.value = Value{};
    c.value.tag = static_cast<std::uint8_t>(c.type);
  }
}

bool SqlValueText(const DbmsConnection *c, const Value &v, std::string *out) {
  switch (v.tag) {
    case kTagChar:
    case kTagFixedChar:
    case kTagMemo: {
      // A null arrives as an empty text, and an empty text goes back as a null: the
      // server may hold a column of another type in a text (a PostgreSQL boolean).
      const char *text = GetValueString(&v);
      *out = text && *text ? QuoteSqlText(c, text) : "NULL";
      return true;
    }
    case kTagInteger:
    case kTagSmallInt:
    case kTagLargeInt:
    case kTagFloat:
    case kTagDecimal: {
      double d = 0;
      if (!ValueToDouble(&v, &d)) return false;
      *out = SqlNumber(d);
      return true;
    }
    case kTagLogical: {
      std::int32_t b = 0;
      if (!ValueToLong(&v, &b)) return false;
      *out = IsSqliteConnection(c) ? (b ? "1" : "0") : (b ? "TRUE" : "FALSE");
      return true;
    }
    case kTagDate: {
      DateRec d{};
      if (!ValueToDate(&v, &d)) return false;
      *out = SqlDate(c, d);
      return true;
    }
    case kTagDateTime: {
      DateTimeRec d{};
      if (!ValueToDateTime(&v, &d)) return false;
      *out = SqlDateTime(c, d);
      return true;
    }
    case kTagTime: {
      TimeRec t{};
      if (!ValueToTime(&v, &t)) return false;
      *out = SqlTime(c, t);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace cv
