// Frame-table file names. The search tries each of the 10,000 numbers once at most: a
// folder where every name is taken gets a message instead of a search that never ends.
#include "themes/legend_frame_table_name.h"

#include <cstdio>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kFrameTableNames = 10000;
int g_counter = kFrameTableNames - 1;   // the first name tried is LGND0000

}  // namespace

int GetFrameTableCounter() { return g_counter; }
void SetFrameTableCounter(int number) {
  g_counter = number >= 0 && number < kFrameTableNames ? number : kFrameTableNames - 1;
}

int NextFrameTableName(const char *folder, char *out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  std::string base = folder ? folder : GetTempFolder();
  if (!base.empty() && base.back() != '/') base += '/';
  int number = g_counter;
  for (int tries = 0; tries < kFrameTableNames; ++tries) {
    number = (number + 1) % kFrameTableNames;
    char name[16];
    std::snprintf(name, sizeof name, "LGND%04d.TAB", number);
    const std::string path = base + name;
    if (FileExistsAsKind(path.c_str(), 0)) continue;
    if (static_cast<int>(path.size()) >= size) break;
    g_counter = number;
    std::snprintf(out, static_cast<std::size_t>(size), "%s", path.c_str());
    return 1;
  }
  PostError(4, kMsgNoFreeFrameTableName, base.c_str(), nullptr);
  return 0;
}

}  // namespace cv
