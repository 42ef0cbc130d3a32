// What the savers of server tables share: column value buffers shaped like a table's
// columns, and a local value as SQL text for the server.
#pragma once

#include <string>
#include <vector>

#include "servers/server_layer.h"
#include "tables/table_record.h"

namespace cv {

struct RowBuffers {
  std::vector<FieldDef> columns;
  explicit RowBuffers(const TableStorage *s);
  ~RowBuffers();
  // Back to the empty values of the columns' types, for the next row.
  void Clear();
  RowBuffers(const RowBuffers &) = delete;
  RowBuffers &operator=(const RowBuffers &) = delete;
};

// False for a type the server is not sent (objects, styles).
bool SqlValueText(const DbmsConnection *c, const Value &v, std::string *out);

}  // namespace cv
