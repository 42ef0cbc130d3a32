// The input the statements being run come from (see statement_source.h).
#include "language/interpreter/statement_source.h"

#include <string>

namespace cv {

namespace {
std::string g_name;
bool g_named = false;
long g_line = 0;
}  // namespace

void SetStatementSource(const char *name, long line) {
  g_named = name != nullptr;
  g_name = name ? name : "";
  g_line = line;
}

const char *StatementSourceName() { return g_named ? g_name.c_str() : nullptr; }
long StatementSourceLine() { return g_line; }

}  // namespace cv
