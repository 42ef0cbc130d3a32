// Fuzz target of the SQL text work of live server tables: the bytes are a stored query
// as a .TAB's link metadata holds it (outside text). Conditions are added to it, its one
// table is looked for and the key scan, count and row statements are written; whatever
// the text, the condition added stands in the result and nothing reads past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness_support.h"
#include "servers/live_table_sql.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 65536) return 0;
  const std::string query(reinterpret_cast<const char *>(data), size);
  const std::string condition = "\"k\" = -1";
  if (cv::AddWhereCondition(query, condition).find(condition) == std::string::npos) std::abort();
  std::string owner, table;
  if (cv::QueryServerTable(query, &owner, &table) && table.empty()) std::abort();
  cv::KeyScanSql(query, "\"k\"", "-5", 50, true);
  cv::RowCountSql(query);
  cv::RowByKeySql(query, "\"k\"", "7");
  cv::FindGroupOrOrderTail(query);
  return 0;
}
