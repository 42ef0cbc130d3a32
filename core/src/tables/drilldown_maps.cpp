// Drill-down tables: the component tables listed below "\DDMap\ComponentMaps" in the
// table's metadata are opened hidden, and the hierarchy-manager keys are kept with them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

// Turns metadata keys into a record's drill-down description by running one open statement per
// component and then finding the opened table by name. Building starts by dropping any earlier
// description, so it can be repeated on the same record. Freeing releases the component entries
// and the description but closes none of the tables.
constexpr unsigned kResOpenTableStatement = 6227;
constexpr const char kComponents[] = "\\DDMap\\ComponentMaps";
constexpr const char kManager[] = "\\DDMap\\HierarchyManager";

void FreeList(DrilldownMaps *maps) {
  DrilldownComponent *c = nullptr;
  while (ListRemoveEnd(&maps->components, &c, 1) && c) ffree2(&c);
}

// Column numbers start at 1, so a missing value, text without a number and anything below 1 all
// give 1: "3" gives 3, while "0", "-4" and "abc" give 1.
long ReadNumber(MetadataNode *tree, const std::string &key) {
  char text[32];
  if (GetMetadataValue(tree, key.c_str(), text, sizeof text) <= 0) return 1;
  long v = std::strtol(text, nullptr, 10);
  return v < 1 ? 1 : v;
}

}  // namespace

// Returns 0 only for a null record or when the description can't be allocated; a component that
// fails to open still gives 1.
int BuildDrilldownMaps(TableRecord *record) {
  if (!record) return 0;
  FreeDrilldownMaps(record);
  DrilldownMaps *maps = nullptr;
  if (!falloc2(sizeof(DrilldownMaps), &maps, nullptr)) return 0;
  ListInit(&maps->components);
  // Attached before it is filled, so FreeDrilldownMaps can release it however far the filling
  // gets.
  record->drilldownMaps = maps;
  MetadataNode *tree = GetTableMetadataTree(record, 0);
  MetadataNode *child = nullptr;
  if (tree && GetChildNodes(tree, kComponents, &child)) {
    for (; child; child = child->nextSibling) {
      std::string base = std::string(kComponents) + "\\" + child->name;
      DrilldownComponent *c = nullptr;
      if (!falloc2(sizeof(DrilldownComponent), &c, nullptr)) break;
      GetMetadataValue(tree, (base + "\\File").c_str(), c->file, sizeof c->file);
      // The file goes into the statement as a quoted text: quotes inside are doubled.
      char quoted[sizeof c->file * 2 + 4];
      QuoteText(quoted, c->file, sizeof quoted);
      std::string statement = std::string(LoadResString(kResOpenTableStatement)) + quoted + " Hide";
      if (!c->file[0] || !RunStatementQuiet(statement.c_str(), 0)) {
        std::fprintf(stderr, "Couldn't open table %s\n", c->file);
        // This entry is not in the list yet, so FreeList would miss it. One failed component
        // empties the whole list and ends the loop, but the manager keys below are still read.
        ffree2(&c);
        FreeList(maps);
        break;
      }
      char name[kTableNameSize];
      // The statement reports only success, so the table is looked up by the name its path yields.
      TableNameFromPath(c->file, name);
      c->table = FindTable(name);
      GetMetadataValue(tree, (base + "\\LevelID").c_str(), c->levelId, sizeof c->levelId);
      c->featureIdColumn = static_cast<std::int32_t>(ReadNumber(tree, base + "\\FeatureIDCol"));
      c->featureCaptionColumn =
          static_cast<std::int32_t>(ReadNumber(tree, base + "\\FeatureCaptionCol"));
      ListAdd(&maps->components, &c, 1);
    }
  }
  if (tree) {
    char text[16];
    if (GetMetadataValue(tree, (std::string(kManager) + "\\IsDLL").c_str(), text, sizeof text) > 0)
      maps->isLibrary = StringsEqualNoCase(text, "TRUE") ? 1 : 0;
    GetMetadataValue(tree, (std::string(kManager) + "\\ID").c_str(), maps->hierarchyId,
                     sizeof maps->hierarchyId);
    GetMetadataValue(tree, (std::string(kManager) + "\\InitialLevel").c_str(), maps->initialLevel,
                     sizeof maps->initialLevel);
  }
  return 1;
}

void FreeDrilldownMaps(TableRecord *record) {
  if (!record || !record->drilldownMaps) return;
  FreeList(record->drilldownMaps);
  ffree2(&record->drilldownMaps);
}

}  // namespace cv
