/*
 * Evaluates expressions and passes a .TAB through the library's own reader and writer. RasterEval
 * gathers what a Print statement echoes, while RewriteRasterTab reads a definition into an open
 * context, copies out the facts and hands the record to a table storage for writing. Failures come
 * back as values ("error n", 0 or an empty string), so callers have to check them.
 */
#include "raster_table_support.h"

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "windows/registry/window_registry.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/sources/table_source.h"
#include "test_support.h"
#include "foundation/vfile.h"

#include <vector>

namespace cvtest {

namespace {
// Shared by the file because the echo sink is a plain function that receives only the text.
// RasterEval empties it before each run.
std::vector<std::string> g_printed;
void Printed(const char *text) { g_printed.push_back(text); }
}  // namespace

std::string RasterEval(const std::string &expression) {
  g_printed.clear();
  cv::MessageEchoSink previous = cv::SetMessageEchoSink(Printed);
  cv::ClearErrors();
  const int ok = cv::RunStatementQuiet(("Print " + expression).c_str(), 0);
  // Put back before the result is looked at, so a failing statement does not leave Printed
  // installed.
  cv::SetMessageEchoSink(previous);
  if (!ok) return "error " + std::to_string(RasterErrorId());
  std::string text;
  for (const std::string &chunk : g_printed) text += chunk;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

unsigned RasterErrorId() {
  const std::vector<PostedError> errors = PostedErrors();
  // The first error posted is taken as the cause. With none posted the id is 0, and RasterEval
  // then gives "error 0".
  return errors.empty() ? 0 : errors.front().id;
}

std::string RewriteRasterTab(const std::string &tab, const std::string &out, ReadRasterFacts *facts) {
  cv::OpenContext ctx{};
  ctx.mode = 1;
  ctx.storage = cv::NewTableStorage();
  ctx.tabFile = cv::NewVFileHandle(tab.c_str(), cv::kKindTable);
  // The definition runs only when both handles were made, and a definition without a raster record
  // counts as not read.
  int ok = ctx.storage && ctx.tabFile && cv::RunTableDefinitionFile(&ctx) && ctx.rasterInfo;
  std::string text;
  if (ok) {
    auto *record = static_cast<cv::RasterTableRecord *>(ctx.rasterInfo);
    if (facts) {
      facts->read = 1;
      facts->flags = record->setup->flags;
      facts->count = record->setup->count;
      facts->kind = record->kind;
      const cv::RasterDisplaySettings &d = record->display;
      facts->brightness = d.brightness;
      facts->contrast = d.contrast;
      facts->grey = d.grey;
      facts->transparency = d.transparency;
      facts->pixelRequest = d.pixelRequest;
      facts->pixelPosition = d.pixelPosition;
      facts->colourSet = d.colourSet;
      facts->colour = d.transparentColour;
      facts->alpha = d.alpha;
      // Without control points there is no first point to look at, and the label and positions
      // keep their defaults.
      if (record->setup->count > 0) {
        facts->firstLabel = record->setup->points[0].label;
        facts->firstMapX = record->setup->points[0].mapX;
        facts->firstDisplayX = record->setup->points[0].displayX;
      }
    }
    cv::TableStorage *s = ctx.storage;
    s->source.kind = cv::kSourceKindRaster;
    s->rasterInfo = ctx.rasterInfo;
    // The storage owns the record from here on. Clearing the context's pointer keeps the record
    // from being released with both.
    ctx.rasterInfo = nullptr;
    std::string data = ctx.dataFile ? ctx.dataFile : "";
    s->source.file = cv::NewVFileHandleUnchecked(data.c_str(), cv::kKindRaster);
    s->tabFile = cv::NewVFileHandle(out.c_str(), cv::kKindTable);
    if (s->source.file && s->tabFile && cv::WriteTabFile(s, nullptr)) text = ReadWhole(out);
  }
  // Reached on success and failure alike. The .TAB handle is released separately from the
  // context's other parts.
  cv::FreeOpenContextParts(&ctx);
  if (ctx.tabFile) cv::VFileFree(ctx.tabFile);
  cv::FreeTableStorage(ctx.storage);
  return text;
}

}  // namespace cvtest
