// Redistricting: the rows of one table (the base table) shared out among districts, a
// district being the value of one column of the base table. One redistricter exists at a
// time; it ties together the district table (one row per district, columns COL1.. after
// the With list, made by a grouped Select), the district browser over it (its rows in the
// redistricter's district order), and the district theme (an individual-values theme of
// the base table on a map layer).
//
// The rows selected in the base table count in the target district while they are
// selected: their tallies move to the target at once as uncommitted edits of the district
// table, back when they leave the selection. Assigning writes the target's value into the
// selected base rows. Every change is a statement run quietly through the interpreter, so
// that tables, themes and windows do the work and send their usual notifications.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memory_handle.h"
#include "platform/framework/framework.h"
#include "render/style_records.h"
#include "tables/table_record.h"



namespace cv {

struct LayerRecord;

enum RedistrictMessage : unsigned {
  kResDistrictTable = 3424,
  // Our own.
  kResRedistrictOrderRecent = 6740,
  kResRedistrictOrderName = 6741,
  kResRedistrictOrderCreated = 6742,
};

constexpr int kMaxDistricts = 1600;

enum DistrictItemKind : std::uint8_t {
  kDistrictCount = 1,
  kDistrictSum = 2,
  kDistrictPercent = 3,
  kDistrictColumn = 4,
  kDistrictBrush = 5,
  kDistrictPen = 6,
  kDistrictSymbol = 7,
};

enum DistrictOrder : int { kOrderRecent = 0, kOrderName = 1, kOrderCreated = 2 };

struct DistrictNode {
  std::string name;          // the district value as text: the district's identity
  std::int32_t rowId = 0;    // its row in the district table
  bool unassigned = false;
};

// One item of the With list (the district column first); item i is district column i.
struct DistrictItem {
  std::uint8_t kind = 0;
  std::string text;          // the expression as written (Sum and Percent)
};

// What Create Redistricter asks for (parsed and checked by its statement).
struct RedistrictRequest {
  std::string table;
  std::string column;                 // the district column's name
  std::vector<DistrictItem> items;    // the With items, in order
  bool percentFromRow = false;
  std::string percentBase;            // Percentage From expression
  FwObject map = 0;
  int layer = 0;                      // 1-based layer of the base table in the map
  int rect[4] = {0, 0, 0, 0};
  int order = -1;                     // -1: the default order
  int showUnassigned = 1;
};

// Starts the redistricter: 1 done; 0 with the error posted and nothing left behind.
int CreateRedistricter(const RedistrictRequest &request);
// Ends it: the district browser closes, the district table is closed and the theme layer
// taken out of the map. Nothing when there is none.
void EndRedistricter();

FwObject GetRedistrictSession();           // the district browser, 0 when none
TableRecord *GetRedistrictBaseTable();
TableRecord *GetDistrictTable();
bool IsRedistrictBaseTable(const char *name);
FwObject GetRedistrictMap();
// Whether the layer is the district theme's.
bool IsRedistrictThemeLayer(const LayerRecord *layer);

// The districts in browser order; the target (1-based).
const std::vector<DistrictNode> &GetDistricts();
int GetTargetDistrict();
int FindDistrictByName(const std::string &name);   // 1-based, 0 none
int GetRedistrictOrder();
bool GetShowUnassigned();
bool GetPercentFromColumn();
bool HasRowPercentageBase();
const std::vector<DistrictItem> &GetDistrictItems();
std::string GetRedistrictDistrictColumn();

// Operations, each through statements; 1 done, 0 with the error posted.
int SetTargetDistrict(int district);
int AssignSelectionToDistrict();
int SetTargetDistrictFromRow(std::int32_t baseRowId);
int AddNewDistrict(const std::string &name);
int RemoveDistrict(const std::string &name);
int ChangeDistrictName(const std::string &oldName, const std::string &newName);
int SetDistrictStyleClause(const std::string &name, const std::string &clause);
int SetRedistrictOrder(int order);
int SetPercentFromColumn(bool fromColumn);
void SetShowUnassigned(bool show);
// Whether a name can be a value of the district column: 1, or 0 with the error posted.
int CheckDistrictNameFits(const std::string &name);
// The district of a base row (1-based), 0 when its value names none.
int GetDistrictOfRow(std::int32_t baseRowId);

// The Create Redistricter statement that makes the redistricter again over the map that
// mapWord names (an expression; empty: the front map), on its layer layerNumber (0: the
// base table's first layer), with the district browser where it stands; "" when none.
std::string RedistricterStatementText(const std::string &mapWord, int layerNumber);

void InstallRedistricter();

}  // namespace cv
