// The data aggregation dialog: how each column of the rows an object operation writes is
// filled. One line per editable column of the target, a method per line (radios 8 to
// 11), a source column when the tables' structures differ (combo 12) or a weight for an
// average when they are alike (combo 13), and the value of the column in the first
// source row as a sample that the user may overwrite with a value of their own. OK
// composes the statement through the statement builder.
//
// The lines are the builder's own column walk (every editable column in order), so the
// settings word of line i is the one the builder reads for the i-th assignment.
#include "objects/data_aggregation_dialog.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "objects/object_processing.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "tables/table_versions.h"

namespace cv {

namespace {

enum DataDialogText : unsigned {
  kTextLineValue = 3261,          // ^0 column, ^1 method
  kTextLineWeighted = 3262,       // ^0 column, ^1 method, ^2 text 3269
  kTextLineFrom = 3263,           // ^0 column, ^1 method, ^2 source column
  kTextTabsCutting = 3264,
  kTextTabsCombining = 3265,
  kTextKeepTarget = 3267,         // radio 8 with an editing target
  kTextWeighted = 3269,
  kTextSourceColumn = 3271,       // label of combo 12
  kTextBlank = 3277,              // radio 8 otherwise
  kTextWeightColumn = 3278,       // label of combo 13
  kTextDriveValue = 8103,
  kTextDriveUnit = 8104,
  kTextBadNumber = 643,           // ^0 the text
  kTextBadValue = 64000,          // ^0 the text, ^1 the column
};

// The area entry of the weight list writes the area function; see the builder.
constexpr const char *kAreaEntry = "Area";
constexpr int kMaxRemembered = 256;

// Choices kept from one run to the next, per slot.
struct RememberedSlot {
  std::string target;  // the owner table of the last target ("" none)
  std::string source;  // the last source, when the structures differed
  std::array<std::uint8_t, kMaxRemembered> methods{};
  std::array<std::uint8_t, kMaxRemembered> valuesAlike{};
  std::array<std::uint8_t, kMaxRemembered> valuesDiffer{};
};
struct Remembered {
  RememberedSlot slots[2];
  int kind = -1;
  int structuresDiffer = 0;
  int dataClause = 1;
};
Remembered &Memory() {
  static Remembered m;
  return m;
}
RememberedSlot &SlotOf(int slot) { return Memory().slots[slot == kDataSlotCutting ? 1 : 0]; }

bool IsNumeric(int type) {
  return type == kTagDecimal || type == kTagFloat || type == kTagSmallInt || type == kTagInteger ||
         type == kTagLargeInt;
}
bool IsText(int type) { return type == kTagChar || type == kTagFixedChar; }

// The editable columns of a table, in the builder's walk order: their column numbers.
std::vector<int> EditableColumns(const TableRecord *t) {
  std::vector<int> out;
  if (!t) return out;
  for (int c = 0; c < t->columnCount; ++c)
    if (t->columns[c].editable) out.push_back(c);
  return out;
}

std::string ColumnText(const TableRecord *t, int column) {
  char name[kTableNameSize + 8];
  MakeColumnName(t, column, name, sizeof name);
  return name;
}

// What the dialog keeps while it runs besides the record.
struct Ui {
  FwObject dialog = 0;
  ObjectOperationRecord *r = nullptr;
  std::vector<int> columns;     // target column numbers of the lines
  std::vector<int> sourceCols;  // source column numbers of the value-list entries (-1: area, empty)
  int valueCombo = 0;           // 12 or 13, 0 when neither is used
  int numeric = 0, anyType = 0, text = 0;  // enable flags of the selected lines
  int building = 0;
};

FwObject Ctl(const Ui &ui, int id) { return GetDlgCtl(ui.dialog, id); }

int Method(const ObjectOperationRecord *r, std::size_t line) { return SettingMethod(r->settings[line]); }

void SetMethod(ObjectOperationRecord *r, std::size_t line, int method) {
  r->settings[line] = (r->settings[line] & ~0xF0000u) | ((static_cast<std::uint32_t>(method) & 0xF) << 16);
}
void SetValueIndex(ObjectOperationRecord *r, std::size_t line, int index) {
  r->settings[line] = (r->settings[line] & ~0xFF00u) | ((static_cast<std::uint32_t>(index) & 0xFF) << 8);
}

// The text of a line: the column alone, or with its method (and the column it is taken
// from, or the weighting).
std::string LineText(ObjectOperationRecord *r, const TableRecord *target, std::size_t line, int column) {
  const std::string name = ColumnText(target, column);
  const std::int32_t saved = r->currentColumn;
  const std::int16_t begun = r->dataBegun;
  r->currentColumn = static_cast<std::int32_t>(line);
  r->dataBegun = 0;
  int weighted = 0;
  const char *word = GetMethodWord(r, &weighted);
  const std::string w = word ? word : "";
  r->currentColumn = saved;
  r->dataBegun = begun;
  if (!word) return name;
  if (!weighted) return ExpandResText(kTextLineValue, {name, w});
  if (r->structuresDiffer) {
    const int v = SettingValueIndex(r->settings[line]);
    const std::string from =
        v >= 0 && static_cast<std::size_t>(v) < r->valueColumns.size() ? r->valueColumns[static_cast<std::size_t>(v)] : "";
    return ExpandResText(kTextLineFrom, {name, w, from});
  }
  return ExpandResText(kTextLineWeighted, {name, w, LoadResString(kTextWeighted)});
}

void RebuildLine(Ui &ui, std::size_t line) {
  FwObject list = Ctl(ui, kDataCtlColumns);
  const int selected = IsListItemSelected(list, static_cast<int>(line));
  RemoveListItem(list, static_cast<int>(line));
  AddListItem(list, static_cast<int>(line), LineText(ui.r, ui.r->target, line, ui.columns[line]).c_str());
  if (selected) SetListSel(list, static_cast<int>(line), 1);
}

std::vector<std::size_t> SelectedLines(const Ui &ui) {
  std::vector<std::size_t> out;
  FwObject list = Ctl(ui, kDataCtlColumns);
  const int n = CountListItems(list);
  for (int i = 0; i < n; ++i)
    if (IsListItemSelected(list, i)) out.push_back(static_cast<std::size_t>(i));
  return out;
}

// The row the samples come from: the first selected row, or the editing target's first
// row when the results go into the target, else the first row of the source.
std::int32_t SampleRow(const ObjectOperationRecord *r, const TableRecord *table) {
  if (r->intoTarget && GetEditTargetRows() && table == GetEditTargetTableId()) {
    RowIdCursor c{};
    return RowIdListNext(GetEditTargetRows(), 1, &c);
  }
  const EditSelectionHooks &hooks = GetEditSelectionHooks();
  if (hooks.selectedRows) {
    TableRecord *selected = nullptr;
    RowIdList rows = nullptr;
    std::int32_t first = 0;
    if (hooks.selectedRows(&selected, &rows) && rows) {
      RowIdCursor c{};
      if (selected == table) first = RowIdListNext(&rows, 1, &c);
    }
    if (rows) ffree2(&rows);
    if (first > 0) return first;
  }
  return 0;
}

// The sample of a line: the value the column would get from the first source row.
std::string FetchSample(const Ui &ui, std::size_t line) {
  const ObjectOperationRecord *r = ui.r;
  if (r->oneToOne || !r->source) return std::string();
  int sourceColumn = -1;
  const TableRecord *table = r->source;
  if (r->intoTarget && GetEditTargetTableId()) table = GetEditTargetTableId();
  if (r->structuresDiffer) {
    const int v = SettingValueIndex(r->settings[line]);
    if (v >= 0 && static_cast<std::size_t>(v) < ui.sourceCols.size()) sourceColumn = ui.sourceCols[static_cast<std::size_t>(v)];
    table = r->source;
  } else {
    // The cutting kinds count as alike whatever their cutters hold: the column is
    // looked up by its name in the table the sample comes from.
    const char *name = r->target->columns[ui.columns[line]].name;
    for (int c = 0; c < table->columnCount && sourceColumn < 0; ++c)
      if (std::strcmp(table->columns[c].name, name) == 0) sourceColumn = c;
  }
  if (sourceColumn < 0 || sourceColumn >= table->columnCount) return std::string();
  TableRecord *t = const_cast<TableRecord *>(table);
  const std::int32_t row = SampleRow(r, table);
  const int fetched = row > 0 ? FetchRowById(t, row) : FetchRow(t, kFetchRow, 1);
  if (!fetched) return std::string();
  char text[256] = "";
  if (!FormatColumnValue(&t->columns[sourceColumn], text, 255)) return std::string();
  return text;
}

const OperationLiteral *FindLiteral(const ObjectOperationRecord *r, int line) {
  for (const OperationLiteral &l : r->literals)
    if (l.column == line) return &l;
  return nullptr;
}

void DropLiteral(ObjectOperationRecord *r, int line) {
  for (std::size_t i = 0; i < r->literals.size(); ++i) {
    if (r->literals[i].column != line) continue;
    FreeValue(&r->literals[i].value);
    r->literals.erase(r->literals.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

// The text control 6 shows for a line.
std::string ShownValue(Ui &ui, std::size_t line) {
  ObjectOperationRecord *r = ui.r;
  std::uint32_t &w = r->settings[line];
  if (SettingMethod(w) != kMethodValue && (w & kSettingLiteral)) {
    // Only the value method takes a typed value: the line's own is dropped.
    DropLiteral(r, static_cast<int>(line));
    w &= ~(kSettingLiteral | kSettingLiteralListed | kSettingSampleFetched);
  }
  if (w & kSettingLiteral) {
    const OperationLiteral *l = FindLiteral(r, static_cast<int>(line));
    char text[256] = "";
    if (l) ValueToText(&l->value, text, 255, -1);
    return text;
  }
  if (r->oneToOne) return std::string();
  if (!(w & kSettingSampleFetched)) {
    r->samples[line] = FetchSample(ui, line);
    w |= kSettingSampleFetched;
  }
  return r->samples[line];
}

void ShowSample(Ui &ui) {
  const std::vector<std::size_t> lines = SelectedLines(ui);
  std::string text;
  if (lines.size() == 1) text = ShownValue(ui, lines[0]);
  SetWinText(Ctl(ui, kDataCtlValue), text.c_str());
}

// A value typed into control 6 for the line: parsed as a value of its column's type.
// 1 taken (or nothing to take), 0 refused (the error shown).
int TakeTypedValue(Ui &ui, std::size_t line) {
  ObjectOperationRecord *r = ui.r;
  if (line >= r->settings.size() || SettingMethod(r->settings[line]) != kMethodValue) return 1;
  char typed[256] = "";
  GetWinText(Ctl(ui, kDataCtlValue), typed, sizeof typed);
  const std::string shown = (r->settings[line] & kSettingLiteral) ? ShownValue(ui, line)
                            : (r->settings[line] & kSettingSampleFetched) ? r->samples[line]
                                                                          : std::string();
  if (shown == typed) return 1;
  const TableRecord *target = r->target;
  const ColumnInfo &col = target->columns[ui.columns[line]];
  const int type = col.type;
  Value value{};
  int ok = 1;
  if (IsNumeric(type)) {
    errno = 0;
    char *end = nullptr;
    const char *start = typed;
    while (*start == ' ') ++start;
    (void)std::strtod(start, &end);
    while (end && *end == ' ') ++end;
    ok = *start && end && *end == '\0' && errno != ERANGE;
    if (!ok) PostError(4, kTextBadNumber, typed, nullptr);
  }
  if (ok) {
    const int length = IsText(type) ? static_cast<int>(std::strlen(typed)) : col.width;
    ok = ValueFromText(typed, type == kTagFixedChar ? static_cast<unsigned>(kTagChar) : static_cast<unsigned>(type), length,
                       type == kTagDecimal ? col.decimals : 0, 1, &value);
    if (!ok) PostError(4, kTextBadValue, typed, col.name);
  }
  if (!ok) {
    FreeValue(&value);
    r->literalError = 1;
    ReportErrors(0);
    return 0;
  }
  DropLiteral(r, static_cast<int>(line));
  OperationLiteral literal;
  literal.column = static_cast<std::int32_t>(line);
  literal.value = value;
  r->literals.push_back(literal);
  r->settings[line] |= kSettingLiteral | kSettingLiteralListed;
  return 1;
}

// Enabling of the controls from the selected lines and the data-clause flag.
void Refresh(Ui &ui) {
  ObjectOperationRecord *r = ui.r;
  const std::vector<std::size_t> lines = SelectedLines(ui);
  const bool active = r->dataClause && !lines.empty();
  int method = -1;
  if (!lines.empty()) {
    method = Method(r, lines[0]);
    for (std::size_t l : lines)
      if (Method(r, l) != method) method = -1;
  }
  const int v = lines.empty() ? r->defaultValueIndex : SettingValueIndex(r->settings[lines[0]]);
  EnableWin(Ctl(ui, kDataCtlColumns), r->dataClause != 0);
  EnableWin(Ctl(ui, kDataCtlMethodNone), active);
  EnableWin(Ctl(ui, kDataCtlMethodValue), active && ui.anyType);
  bool sum = false, average = false;
  bool combo = false, weight = false;
  if (r->kind == kOpIsogram) {
    sum = active && ui.numeric;
    average = active && ui.text;
    combo = active && method != kMethodSum && method != kMethodAverage;
  } else if (r->kind < kOpSplit) {
    const bool chosen = !r->structuresDiffer || v != r->defaultValueIndex;
    sum = average = active && ui.numeric && chosen;
    if (r->kind == kOpVoronoi) sum = average = false;
    weight = active && ui.numeric && method == kMethodAverage;
    combo = r->structuresDiffer ? active : weight;
  } else {
    sum = active && ui.numeric && !r->allParts;
    if (r->kind == kOpPlineSplit) sum = false;
    combo = active && r->structuresDiffer;
  }
  EnableWin(Ctl(ui, kDataCtlMethodSum), sum);
  EnableWin(Ctl(ui, kDataCtlMethodAverage), average);
  if (ui.valueCombo) EnableWin(Ctl(ui, ui.valueCombo), combo);
  EnableWin(Ctl(ui, kDataCtlWeightLabel), weight);
  const bool edit = r->dataClause && lines.size() == 1 && method == kMethodValue &&
                    (!r->structuresDiffer || v == r->defaultValueIndex);
  EnableWin(Ctl(ui, kDataCtlValue), edit);
  SetCtlChecked(Ctl(ui, kDataCtlNoData), r->dataClause ? 0 : 1);
}

// The line selection changed (or the dialog opened): flags, radios, combo, sample.
void SelectionChanged(Ui &ui) {
  ObjectOperationRecord *r = ui.r;
  const std::vector<std::size_t> lines = SelectedLines(ui);
  r->selectedLines = static_cast<std::int32_t>(lines.size());
  ui.numeric = ui.anyType = ui.text = !lines.empty();
  for (std::size_t l : lines) {
    const int type = SettingType(r->settings[l]);
    if (!IsNumeric(type)) ui.numeric = 0;
    if (!type) ui.anyType = 0;
    if (!IsText(type)) ui.text = 0;
  }
  int method = -1;
  if (!lines.empty()) {
    method = Method(r, lines[0]);
    for (std::size_t l : lines)
      if (Method(r, l) != method) method = -1;
  }
  const int last = r->kind >= kOpSplit ? kDataCtlMethodSum : kDataCtlMethodAverage;
  for (int id = kDataCtlMethodNone; id <= last; ++id)
    SetCtlChecked(Ctl(ui, id), method >= 0 && id - kDataCtlMethodNone == method);
  if (ui.valueCombo && !lines.empty())
    SetListSel(Ctl(ui, ui.valueCombo), SettingValueIndex(r->settings[lines[0]]), 1);
  if (lines.size() == 1) r->settings[lines[0]] &= ~kSettingSampleFetched;
  ShowSample(ui);
  r->previousLine = lines.size() == 1 ? static_cast<std::int32_t>(lines[0]) : -1;
  Refresh(ui);
}

// The source's columns into the value combo, with the area and empty entries where the
// kind needs them; the record's value list follows the combo.
void FillValueCombo(Ui &ui, int id, bool numericOnly, bool areaEntry) {
  ObjectOperationRecord *r = ui.r;
  FwObject combo = Ctl(ui, id);
  ClearList(combo);
  r->valueColumns.clear();
  ui.sourceCols.clear();
  const TableRecord *s = r->source;
  for (int c = 0; s && c < s->columnCount; ++c) {
    if (numericOnly && !IsNumeric(s->columns[c].type)) continue;
    const std::string name = ColumnText(s, c);
    r->valueColumns.push_back(name);
    ui.sourceCols.push_back(c);
    AddListItem(combo, -1, name.c_str());
  }
  if (areaEntry) {
    r->valueColumns.push_back(kAreaEntry);
    ui.sourceCols.push_back(-1);
    AddListItem(combo, -1, kAreaEntry);
  }
  r->valueColumns.push_back("");
  ui.sourceCols.push_back(-1);
  AddListItem(combo, -1, "");
  r->defaultValueIndex = static_cast<std::int32_t>(r->valueColumns.size()) - 1;
  ui.valueCombo = id;
}

void Show(const Ui &ui, int id, bool show) { ShowWin(Ctl(ui, id), show ? 1 : 0); }

int Initialise(Ui &ui) {
  ObjectOperationRecord *r = ui.r;
  const int k = r->kind;
  const bool combineByColumn = k == kOpCombine && r->combineByColumn;
  Show(ui, kDataCtlBack, combineByColumn || k == kOpBuffer || k == kOpOffsetMove || k == kOpIsogram ||
                             (k == kOpVoronoi && r->pickerUsed));
  ui.valueCombo = 0;
  r->valueColumns.clear();
  r->defaultValueIndex = 0;
  if (k < kOpSplit) {
    const bool oneToOne = r->oneToOne || (k == kOpVoronoi && r->voronoiOneToOne);
    if (k == kOpCombine) SetWinText(Ctl(ui, kDataCtlMethodNone), LoadResString(r->intoTarget ? kTextKeepTarget : kTextBlank));
    else SetWinText(Ctl(ui, kDataCtlMethodNone), LoadResString(kTextBlank));
    if (k == kOpIsogram) {
      SetWinText(Ctl(ui, kDataCtlMethodSum), LoadResString(kTextDriveValue));
      SetWinText(Ctl(ui, kDataCtlMethodAverage), LoadResString(kTextDriveUnit));
    }
    if (r->structuresDiffer) {
      FillValueCombo(ui, kDataCtlSourceColumn, false, false);
      Show(ui, kDataCtlSourceColumn, true);
      Show(ui, kDataCtlWeightColumn, false);
      Show(ui, kDataCtlWeightLabel, false);
      SetWinText(Ctl(ui, kDataCtlComboLabel), LoadResString(kTextSourceColumn));
      const bool radios = k == kOpCombine || !oneToOne || k == kOpIsogram;
      Show(ui, kDataCtlMethodSum, radios);
      Show(ui, kDataCtlMethodAverage, radios);
    } else {
      Show(ui, kDataCtlSourceColumn, false);
      const bool weights = k == kOpCombine || !oneToOne;
      if (weights) FillValueCombo(ui, kDataCtlWeightColumn, true, true);
      Show(ui, kDataCtlWeightColumn, weights);
      Show(ui, kDataCtlWeightLabel, weights);
      SetWinText(Ctl(ui, kDataCtlComboLabel), weights ? LoadResString(kTextWeightColumn) : "");
      const bool radios = k == kOpCombine || k == kOpIsogram || !oneToOne;
      Show(ui, kDataCtlMethodSum, radios);
      Show(ui, kDataCtlMethodAverage, radios);
    }
    if (k == kOpVoronoi) Show(ui, kDataCtlMethodSum, false), Show(ui, kDataCtlMethodAverage, false);
  } else {
    if (r->structuresDiffer) {
      FillValueCombo(ui, kDataCtlSourceColumn, false, false);
      SetWinText(Ctl(ui, kDataCtlComboLabel), LoadResString(kTextSourceColumn));
    }
    Show(ui, kDataCtlSourceColumn, r->structuresDiffer != 0);
    Show(ui, kDataCtlComboLabel, r->structuresDiffer != 0);
  }
  // The lines, with the defaults of columns no remembered choice covers.
  ui.columns = EditableColumns(r->target);
  if (ui.columns.empty() || ui.columns.size() != r->settings.size()) return 0;
  r->samples.assign(ui.columns.size(), std::string());
  FwObject list = Ctl(ui, kDataCtlColumns);
  ClearList(list);
  ui.building = 1;
  for (std::size_t i = 0; i < ui.columns.size(); ++i) {
    const ColumnInfo &col = r->target->columns[ui.columns[i]];
    std::uint32_t &w = r->settings[i];
    w = (w & ~0xFFu) | col.type;
    if (!r->sameTarget) {
      int method = kMethodValue;
      if (r->structuresDiffer) method = kMethodNone;
      else if (k == kOpCombine || (k == kOpBuffer && !r->oneToOne))
        method = IsNumeric(col.type) ? kMethodSum : kMethodValue;
      w = MakeColumnSetting(col.type, r->defaultValueIndex, static_cast<DataMethod>(method));
    } else if (SettingValueIndex(w) > r->defaultValueIndex) {
      SetValueIndex(r, i, r->defaultValueIndex);
    }
    AddListItem(list, -1, LineText(r, r->target, i, ui.columns[i]).c_str());
  }
  ui.building = 0;
  SetListSel(list, 0, 1);
  SelectionChanged(ui);
  return 1;
}

// OK: a value typed for the line, then the statement.
void Accept(Ui &ui) {
  ObjectOperationRecord *r = ui.r;
  const std::vector<std::size_t> lines = SelectedLines(ui);
  if (lines.size() == 1 && IsWinEnabled(Ctl(ui, kDataCtlValue)) && !TakeTypedValue(ui, lines[0])) return;
  r->dialogState = 1;
  BuildObjectOperationStatement(r);
  CloseDialogWindow(ui.dialog);
}

}  // namespace

int DataSlotOfKind(int kind) { return kind < kOpSplit ? kDataSlotCombining : kDataSlotCutting; }

void ForgetDataAggregationChoices() { Memory() = Remembered{}; }

void InvertRememberedStructuresFlag() { Memory().structuresDiffer = Memory().structuresDiffer ? 0 : 1; }

void CompareOperationStructures(ObjectOperationRecord *r, const TableRecord *source, const TableRecord *target,
                                int slot) {
  int differ = (r->kind < kOpSplit || r->kind == kOpDisaggregate) && source && target && source != target;
  if (differ && source->columnCount == target->columnCount) {
    bool same = true;
    for (int c = 0; same && c < source->columnCount; ++c) {
      const ColumnInfo &a = source->columns[c], &b = target->columns[c];
      same = std::strcmp(a.name, b.name) == 0 && a.type == b.type && a.width == b.width &&
             (a.type != kTagDecimal || a.decimals == b.decimals);
    }
    if (same) differ = 0;
  }
  r->structuresDiffer = static_cast<std::int16_t>(differ);
  Remembered &m = Memory();
  const RememberedSlot &s = SlotOf(slot);
  r->sameTarget = m.structuresDiffer == differ && target && s.target == target->name &&
                  (!differ || (source && s.source == source->name));
  m.structuresDiffer = differ;
}

std::int16_t PrepareOperationTables(ObjectOperationRecord *r) {
  const EditSelectionHooks &hooks = GetEditSelectionHooks();
  TableRecord *source = hooks.selectionBaseTable ? hooks.selectionBaseTable() : nullptr;
  if (!source) return 0;
  r->source = source;
  const int k = r->kind;
  if (r->intoTarget && GetEditTargetTableId()) {
    r->target = GetEditTargetTableId();
  } else if (k == kOpCombine || k == kOpSplit || k == kOpErase || k == kOpIntersect || k == kOpOverlay ||
             k == kOpSplitCutter || k == kOpPlineSplit) {
    r->target = source;
  }
  if (!r->target) r->target = source;
  CompareOperationStructures(r, r->source, r->target, DataSlotOfKind(k));
  return 1;
}

std::int16_t AllocateColumnSettings(ObjectOperationRecord *r) {
  const std::vector<int> columns = EditableColumns(r->target);
  r->settings.assign(columns.size(), 0);
  r->literals.clear();
  if (columns.empty()) return 0;
  if (r->sameTarget) {
    const RememberedSlot &s = SlotOf(DataSlotOfKind(r->kind));
    const bool slot8 = DataSlotOfKind(r->kind) == kDataSlotCombining;
    for (std::size_t i = 0; i < columns.size() && i < kMaxRemembered; ++i) {
      const int v = slot8 ? (r->structuresDiffer ? s.valuesDiffer[i] : s.valuesAlike[i]) : 0;
      r->settings[i] = MakeColumnSetting(0, v, static_cast<DataMethod>(s.methods[i]));
    }
    r->dataClause = static_cast<std::int16_t>(Memory().dataClause);
  } else {
    r->dataClause = 1;
  }
  return 1;
}

void SaveColumnSettings(ObjectOperationRecord *r) {
  const int slot = DataSlotOfKind(r->kind);
  RememberedSlot &s = SlotOf(slot);
  Remembered &m = Memory();
  if (r->literalError) {
    s.target.clear();
    s.source.clear();
  } else if (r->dialogState != 0 && r->target && !r->settings.empty()) {
    s.target = r->target->name;
    s.source = r->structuresDiffer && r->source ? r->source->name : "";
    for (std::size_t i = 0; i < r->settings.size() && i < kMaxRemembered; ++i) {
      s.methods[i] = static_cast<std::uint8_t>(SettingMethod(r->settings[i]));
      if (slot == kDataSlotCombining) {
        const std::uint8_t v = static_cast<std::uint8_t>(SettingValueIndex(r->settings[i]));
        (r->structuresDiffer ? s.valuesDiffer[i] : s.valuesAlike[i]) = v;
      }
    }
    m.kind = r->kind;
    m.dataClause = r->dataClause;
  }
  r->settings.clear();
  for (OperationLiteral &l : r->literals) FreeValue(&l.value);
  r->literals.clear();
  r->samples.clear();
  r->statement.clear();
  r->literalError = 0;
}

int DataAggregationDialogProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ObjectOperationRecord *>(GetWinData(dialog));
  if (!r) return 0;
  // The dialog's own state is rebuilt from the record and the controls at every event:
  // the lines are the target's editable columns, the value list is in the record.
  Ui ui;
  ui.dialog = dialog;
  ui.r = r;
  ui.columns = EditableColumns(r->target);
  if (event->code == kFwEventCreate) {
    if (!Initialise(ui)) {
      r->dialogState = 0;
      CloseDialogWindow(dialog);
    }
    return 0;
  }
  // The value combo and the source columns of its entries.
  if (IsWinVisible(Ctl(ui, kDataCtlSourceColumn)) && r->structuresDiffer) ui.valueCombo = kDataCtlSourceColumn;
  else if (IsWinVisible(Ctl(ui, kDataCtlWeightColumn)) && !r->structuresDiffer && r->kind < kOpSplit)
    ui.valueCombo = kDataCtlWeightColumn;
  const TableRecord *s = r->source;
  for (const std::string &entry : r->valueColumns) {
    int found = -1;
    for (int c = 0; s && c < s->columnCount && !entry.empty(); ++c)
      if (ColumnText(s, c) == entry) found = c;
    ui.sourceCols.push_back(found);
  }
  {
    const std::vector<std::size_t> lines = SelectedLines(ui);
    ui.numeric = ui.anyType = ui.text = !lines.empty();
    for (std::size_t l : lines) {
      const int type = SettingType(r->settings[l]);
      if (!IsNumeric(type)) ui.numeric = 0;
      if (!type) ui.anyType = 0;
      if (!IsText(type)) ui.text = 0;
    }
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  switch (id) {
    case kFwOk:
      Accept(ui);
      break;
    case kFwCancel:
      r->dialogState = 0;
      CloseDialogWindow(dialog);
      break;
    case kDataCtlBack:
      r->dialogState = 2;
      CloseDialogWindow(dialog);
      break;
    case kDataCtlColumns: {
      if (event->a != kFwNotifySelChange) break;
      const int previous = r->previousLine;
      if (previous >= 0 && static_cast<std::size_t>(previous) < r->settings.size() &&
          !TakeTypedValue(ui, static_cast<std::size_t>(previous))) {
        // Keep the line whose value was refused.
        FwObject list = Ctl(ui, kDataCtlColumns);
        SetListSel(list, -1, 0);
        SetListSel(list, previous, 1);
        r->literalError = 0;
        SetFwFocus(Ctl(ui, kDataCtlValue));
        break;
      }
      SelectionChanged(ui);
      break;
    }
    case kDataCtlNoData:
      // The box shows the clause left out.
      r->dataClause = IsCtlChecked(Ctl(ui, id)) ? 0 : 1;
      Refresh(ui);
      break;
    case kDataCtlMethodNone:
    case kDataCtlMethodValue:
    case kDataCtlMethodSum:
    case kDataCtlMethodAverage: {
      if (!IsWinEnabled(Ctl(ui, id))) break;
      const int method = id - kDataCtlMethodNone;
      for (std::size_t l : SelectedLines(ui)) {
        SetMethod(r, l, method);
        RebuildLine(ui, l);
      }
      for (int other = kDataCtlMethodNone; other <= kDataCtlMethodAverage; ++other)
        SetCtlChecked(Ctl(ui, other), other == id);
      ShowSample(ui);
      Refresh(ui);
      break;
    }
    case kDataCtlSourceColumn:
    case kDataCtlWeightColumn: {
      if (event->a != kFwNotifySelChange || id != ui.valueCombo) break;
      const int index = GetListSelIndex(Ctl(ui, id));
      if (index < 0) break;
      for (std::size_t l : SelectedLines(ui)) {
        SetValueIndex(r, l, index);
        r->settings[l] &= ~kSettingSampleFetched;
        RebuildLine(ui, l);
      }
      ShowSample(ui);
      Refresh(ui);
      break;
    }
    case kDataCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

void RunDataAggregationStep(unsigned dialogTemplate, ObjectOperationRecord *r) {
  const bool columns = r->target && !EditableColumns(r->target).empty();
  if (columns && r->kind != kOpOverlay) {
    r->dialogState = 0;
    RunDialog(kDialogKindModal, dialogTemplate, kDialogStyle, DataAggregationDialogProc, r);
    return;
  }
  r->dialogState = 1;
  r->dataClause = 0;
  BuildObjectOperationStatement(r);
}

}  // namespace cv
