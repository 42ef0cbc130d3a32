// The default styles of a mappable server table (menu command 418): one table the map
// catalog describes is chosen, dialog 7100 shows its catalog styles for the kinds of
// objects it holds, and the Server Set Map statement the choice makes is run as typed.
#include <string>
#include <vector>

#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_box.h"
#include "objects/object_record.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "servers/server_layer.h"
#include "servers/oracle/server_query.h"
#include "servers/server_mappable_tables.h"
#include "servers/server_query_builder.h"
#include "servers/spatial/live_objects.h"
#include "servers/spatial/map_catalog.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"

namespace cv {

namespace {

constexpr unsigned kStylesDialog = 7100;
constexpr unsigned kMappedTablesDialog = 7222;
constexpr int kCtlSymbolLabel = 5, kCtlSymbol = 6, kCtlLineLabel = 7, kCtlLine = 8, kCtlRegionLabel = 9,
              kCtlRegion = 10;
// The statement's keywords are loaded from string resources by these ids, so
// ComposeServerStyleStatement contains no literal keyword, only the order of the parts.
constexpr unsigned kResServerWord = 6940, kResSetMap = 6946, kResObjectTypeWord = 6954,
                   kResAllWord = 6950, kResPointWord = 6951, kResLineWord = 6952, kResRegionWord = 6953,
                   kResLineStyleWord = 6955, kResRegionStyleWord = 6956;
constexpr std::uint32_t kSymbolPickerOptions = static_cast<std::uint32_t>(-16776767);
constexpr std::uint32_t kLinePickerOptions = 7;
constexpr std::uint32_t kRegionPickerOptions = 14680120;

std::string Res(unsigned id) { return LoadResString(id); }

// Makes a quoted literal for the statement, doubling each quote inside it so that the name cannot
// end the literal early: a"b becomes "a""b".
std::string QuoteText(const std::string &text) {
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

// The clause writers leave a trailing blank; it is cut here because ComposeServerStyleStatement
// puts its own blank before each part.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// These three compare the whole value and do not test bits. A value equal to none of the four
// constants answers false to all of them, which disables every style button and makes
// ComposeServerStyleStatement return an empty text.
bool HasSymbol(std::uint32_t flags) { return flags == kMappablePoints || flags == kMappableAll; }
bool HasLine(std::uint32_t flags) { return flags == kMappableLines || flags == kMappableAll; }
bool HasRegion(std::uint32_t flags) { return flags == kMappableRegions || flags == kMappableAll; }

// Shared by ChangeServerTableStylesCommand, which fills it and keeps it on its stack while the
// dialog runs, and StylesDialogProc, which reaches it through the window data. ran separates a
// cancelled dialog from a statement that failed, since result is 0 in both cases.
struct StylesRequest {
  DbmsConnection *connection = nullptr;
  std::string tableName;
  std::uint32_t objectTypes = 0;
  StyleSet styles{};
  bool ran = false;
  int result = 0;
};

int StylesDialogProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<StylesRequest *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    const bool symbol = HasSymbol(r->objectTypes), line = HasLine(r->objectTypes), region = HasRegion(r->objectTypes);
    EnableWin(GetDlgCtl(dialog, kCtlSymbolLabel), symbol);
    EnableWin(GetDlgCtl(dialog, kCtlSymbol), symbol);
    EnableWin(GetDlgCtl(dialog, kCtlLineLabel), line);
    EnableWin(GetDlgCtl(dialog, kCtlLine), line);
    EnableWin(GetDlgCtl(dialog, kCtlRegionLabel), region);
    EnableWin(GetDlgCtl(dialog, kCtlRegion), region);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  // The pickers need somewhere to report a change, but nothing reads it: they edit r->styles
  // directly, and OK sends the styles as they then stand, changed or not.
  std::uint32_t changed = 0;
  switch (event->param) {
    case kCtlSymbol: PickSymbolStyle(&r->styles.symbol, &changed, kSymbolPickerOptions, 0); break;
    case kCtlLine: PickLineStyle(&r->styles.linePen, &changed, kLinePickerOptions, 0); break;
    // A region's style is a border pen and a brush together, so this picker gets the whole
    // StyleSet rather than one member.
    case kCtlRegion: PickRegionStyle(&r->styles, &changed, kRegionPickerOptions, 0); break;
    case kFwOk:
      // The dialog closes whether the statement succeeds or not; its errors are reported.
      r->ran = true;
      r->result = RunServerStyleStatement(r->connection, r->tableName, r->objectTypes, r->styles);
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    default: break;
  }
  return 0;
}

// label is both the text shown in the list and the qualified name written into the statement.
struct CatalogTable {
  std::string owner, table, label;
};

// False means the query failed. A connection without a map catalog gives true and leaves the list
// empty, so the caller shows its "no mapped tables" message instead of reporting an error.
bool ListMappedTables(DbmsConnection *c, std::vector<CatalogTable> *out) {
  if (!MapCatalogExists(c)) return true;
  std::vector<ServerQueryRow> rows;
  if (!RunServerQuery(c, "SELECT OWNERNAME, TABLENAME FROM " + MapCatalogName(c) + " ORDER BY OWNERNAME, TABLENAME",
                      &rows, false, 1 << 20))
    return false;
  // A row made without an owner keeps a placeholder word in its place.
  for (const ServerQueryRow &row : rows) {
    if (row.size() < 2 || row[1].isNull) continue;
    // A null owner is treated like the placeholder. The row OWNER, ROADS is labelled ROADS, while
    // GIS, ROADS is labelled GIS.ROADS.
    const std::string owner = !row[0].isNull && row[0].text != "OWNER" ? row[0].text : "";
    out->push_back({owner, row[1].text, owner.empty() ? row[1].text : owner + "." + row[1].text});
  }
  return true;
}

}  // namespace

// Builds the text only and runs nothing. An empty result means there is no connection or no kind
// of object that takes a style; callers must test for it before running the text.
std::string ComposeServerStyleStatement(const DbmsConnection *c, const std::string &qualifiedName,
                                        std::uint32_t objectTypes, const StyleSet &styles) {
  if (!c || !(HasSymbol(objectTypes) || HasLine(objectTypes) || HasRegion(objectTypes))) return std::string();
  const std::string blank = std::string(" ");
  std::string s = Res(kResServerWord) + blank + std::to_string(c->number) + blank + Res(kResSetMap) + blank +
                  QuoteText(qualifiedName) + blank + Res(kResObjectTypeWord) + blank;
  // The guard at the top has already turned away other values, so the last branch can only be
  // regions.
  if (objectTypes == kMappableAll) s += Res(kResAllWord);
  else if (objectTypes == kMappablePoints) s += Res(kResPointWord);
  else if (objectTypes == kMappableLines) s += Res(kResLineWord);
  else s += Res(kResRegionWord);
  if (HasSymbol(objectTypes)) s += blank + Trimmed(SymbolClauseText(styles.symbol));
  if (HasLine(objectTypes)) s += blank + Res(kResLineStyleWord) + blank + Trimmed(PenClauseText(styles.linePen));
  if (HasRegion(objectTypes))
    s += blank + Res(kResRegionStyleWord) + blank + Trimmed(PenClauseText(styles.borderPen)) + blank +
         Trimmed(BrushClauseText(styles.brush));
  return s;
}

// Answers 1 when the statement ran and 0 when it failed or there was nothing to set.
int RunServerStyleStatement(DbmsConnection *c, const std::string &qualifiedName, std::uint32_t objectTypes,
                            const StyleSet &styles) {
  const std::string text = ComposeServerStyleStatement(c, qualifiedName, objectTypes, styles);
  if (text.empty()) {
    // Text objects take no default style: there is nothing to set.
    PostError(4, kMsgTextHasNoStyles, qualifiedName.c_str(), nullptr);
    ReportErrors(1);
    return 0;
  }
  return RunStatementText(text.c_str(), 1) ? 1 : 0;
}

// Answers 0 only for a failure; cancelling at any step, or finding no mapped tables, counts as
// done and gives 1.
int ChangeServerTableStylesCommand() {
  DbmsConnection *c = ChooseOrOpenServerConnection();
  if (!c) return 1;  // cancelled
  std::vector<CatalogTable> tables;
  if (!ListMappedTables(c, &tables)) {
    ReportErrors(1);
    return 0;
  }
  if (tables.empty()) {
    ShowMessage("%s", LoadResString(kMsgNoMappedTables));
    return 1;
  }
  // Built in the same order as tables, so the chosen position indexes both. Sorting or filtering
  // one without the other would style the wrong table.
  std::vector<std::string> labels;
  for (const CatalogTable &item : tables) labels.push_back(item.label);
  const int chosen = ChooseListedServerTable(kMappedTablesDialog, labels);
  if (chosen < 0) return 1;
  const CatalogTable &t = tables[static_cast<std::size_t>(chosen)];
  // From here on, each way out calls ReleaseServerQuery; a new early return must do the same.
  SetCurrentServerTable(c, t.owner, t.table);
  MapCatalogEntry entry;
  if (!ReadMapCatalogEntry(c, t.owner, t.table, &entry)) {
    PostError(4, kMsgCatalogNoRow, t.table.c_str(), nullptr);
    ReportErrors(1);
    ReleaseServerQuery();
    return 0;
  }
  StylesRequest r;
  r.connection = c;
  r.tableName = t.label;
  r.objectTypes = static_cast<std::uint32_t>(entry.objectMask);
  // The dialog starts from the styles new objects take, with the catalog's own styles for
  // the kinds of objects the table holds.
  r.styles = *GetCurrentStyles();
  // Parsing goes into a copy that starts as the current styles, so whatever the catalog text does
  // not set keeps its current value. Only the kinds the table holds are then copied back: for a
  // table of points the symbol may change, but the line and region styles stay current.
  StyleSet stored = r.styles;
  ParseCatalogStyles(entry.symbol, &stored);
  if (HasSymbol(r.objectTypes)) r.styles.symbol = stored.symbol;
  if (HasLine(r.objectTypes)) r.styles.linePen = stored.linePen;
  if (HasRegion(r.objectTypes)) {
    r.styles.borderPen = stored.borderPen;
    r.styles.brush = stored.brush;
  }
  RunDialog(kDialogKindModal, kStylesDialog, kDialogStyle, StylesDialogProc, &r);
  ReleaseServerQuery();
  // Reads as (not run, or succeeded): cancelled gives 1, run with result 1 gives 1, run with
  // result 0 gives 0.
  return !r.ran || r.result ? 1 : 0;
}

}  // namespace cv
