// The DXF export's options dialog and its transformation dialog: the choices become the
// clauses of an Export statement, which is then run (and echoed), so an export from the
// menu can be replayed as the statement it was.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "interchange/dxf/dxf_import.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/message_ids.h"
#include "interchange/dxf/dxf_dialogs.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "language/interpreter/statement_text.h"
#include "tables/table_record.h"

namespace cv::dxf {

namespace {

enum ExportControl : int {
  kCtlAttributes = 4,
  kCtlMultiPolygons = 5,
  kCtlTransform = 6,
  kCtlText = 7,
  kCtlBinary = 8,
  kCtlDecimals = 9,
  kCtlVersion13 = 10,
  kCtlVersion12 = 11,
};

// The decimals list holds 0 to this number, so a list index is itself the count of decimals.
constexpr int kMaxDecimals = 16;

// State shared by RunDxfExportDialog and the dialog procedure. The procedure changes the options
// at o directly, so o must point to a copy that can be thrown away; only OK sets accepted.
struct ExportDialogRecord {
  DxfExportOptions *o;
  double bounds[4];
  bool accepted = false;
};





// The table's objects' bounds in its own coordinates; false when it has none.
bool TableBounds(const char *table, double *out) {
  TableRecord *t = FindTable(table);
  TableStorage *s = t ? GetTableSourceRecord(t) : nullptr;
  CoordSys cs{};
  IntRect box{};
  // The tests run left to right: s is checked before it is used, and cs must be filled before the
  // corners are converted. On false, out is left untouched.
  if (!s || !GetBaseTableCoordSys(s, &cs) || !GetObjectStoreBounds(&s->objects, &box)) return false;
  const IntPoint corners[2] = {{box.x1, box.y1}, {box.x2, box.y2}};
  DblPoint d[2];
  IntPointsToCoords(corners, d, &cs, 2);
  // An axis of the grid may run against the coordinates, so the first corner can come out as the
  // larger one. Corners at x 10 and 2 give out[0] = 2 and out[2] = 10.
  out[0] = std::min(d[0].x, d[1].x), out[1] = std::min(d[0].y, d[1].y);
  out[2] = std::max(d[0].x, d[1].x), out[3] = std::max(d[0].y, d[1].y);
  // A table of one point still has a rectangle to map.
  if (out[2] == out[0]) out[2] = out[0] + 1;
  // Each axis is widened on its own: a vertical line at x = 3 from y = 0 to 10 gives 3, 0, 4, 10.
  // ExportDxfFile refuses a transform whose source has no width or no height.
  if (out[3] == out[1]) out[3] = out[1] + 1;
  return true;
}

// Sets the controls from the options, so the paired choices stay exclusive and an option switched
// on by another one shows at once. Decimals can be chosen only for text output.
void ShowExportOptions(FwObject dialog, const DxfExportOptions &o) {
  Check(dialog, kCtlAttributes, o.attributeData);
  Check(dialog, kCtlMultiPolygons, o.multiPolygonRegions);
  Check(dialog, kCtlText, o.text);
  Check(dialog, kCtlBinary, !o.text);
  Check(dialog, kCtlVersion13, o.version >= 13);
  Check(dialog, kCtlVersion12, o.version < 13);
  EnableWin(GetDlgCtl(dialog, kCtlDecimals), o.text ? 1 : 0);
}

int ExportOptionsDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<ExportDialogRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  DxfExportOptions &o = *rec->o;
  if (event->code == kFwEventCreate) {
    FwObject list = GetDlgCtl(dialog, kCtlDecimals);
    for (int n = 0; n <= kMaxDecimals; ++n) AddListItem(list, -1, Fill(kTextDxfNumber, {std::to_string(n)}).c_str());
    // The clamp keeps the selection inside the list: a value of 20 selects entry 16.
    SetListSel(list, std::clamp(o.decimals, 0, kMaxDecimals), 1);
  } else if (event->code == kFwEventCommand) {
    switch (event->param) {
      case kFwOk:
        rec->accepted = true;
        CloseDialogWindow(dialog);
        return 0;
      case kFwCancel:
        CloseDialogWindow(dialog);
        return 0;
      case kCtlAttributes:
        o.attributeData = Checked(dialog, kCtlAttributes);
        break;
      case kCtlMultiPolygons:
        // The parts of a region travel as a block with the row's attributes.
        o.multiPolygonRegions = Checked(dialog, kCtlMultiPolygons);
        // Clearing the box leaves attributeData as it is; only ticking it changes both.
        if (o.multiPolygonRegions) o.attributeData = true;
        break;
      case kCtlTransform: {
        // The transform dialog works on these local arrays, so leaving it without accepting keeps
        // the earlier rectangles and transformGiven.
        double source[4], dest[4];
        std::copy(o.source, o.source + 4, source);
        std::copy(o.dest, o.dest + 4, dest);
        TransformRecord t{source, dest, rec->bounds};
        RunDialog(kDialogKindModal, kDlgDxfExportTransform, kDialogStyle, TransformDialogProc, &t);
        if (t.accepted) {
          std::copy(source, source + 4, o.source);
          std::copy(dest, dest + 4, o.dest);
          o.transformGiven = true;
        }
        break;
      }
      case kCtlText: o.text = true; break;
      case kCtlBinary: o.text = false; break;
      case kCtlDecimals: {
        const int n = GetListSelIndex(GetDlgCtl(dialog, kCtlDecimals));
        // A negative index means that no entry is selected; the earlier number then stays.
        if (n >= 0) o.decimals = n;
        break;
      }
      case kCtlVersion13: o.version = 13; break;
      case kCtlVersion12: o.version = 12; break;
      default: break;
    }
  }
  ShowExportOptions(dialog, o);
  return 0;
}

bool Quote(const std::string &text, std::string *out) {
  char buffer[4 * kMaxQuotedLiteral + 8];
  if (!QuoteStatementLiteral(text.c_str(), buffer, sizeof buffer)) return false;
  *out = buffer;
  return true;
}

}  // namespace

// Fills the options for a first export. Source and destination both start as the table's bounds, a
// mapping that leaves each point where it is. On failure the error is posted but not reported
// here, unlike in RunDxfExportDialog.
int InitDxfExportOptions(const char *table, DxfExportOptions *o) {
  *o = DxfExportOptions{};
  // From the menu, a drawing keeps the rows' values unless the user says otherwise.
  o->attributeData = true;
  double bounds[4];
  if (!table || !TableBounds(table, bounds)) {
    PostError(4, kMsgDxfExportNoObjects, table ? table : "", nullptr);
    return 0;
  }
  std::copy(bounds, bounds + 4, o->source);
  std::copy(bounds, bounds + 4, o->dest);
  return 1;
}

int RunDxfExportDialog(const char *table, DxfExportOptions *o) {
  ExportDialogRecord rec{o, {0, 0, 1, 1}};
  if (!table || !TableBounds(table, rec.bounds)) {
    PostError(4, kMsgDxfExportNoObjects, table ? table : "", nullptr);
    ReportErrors(0);
    return 0;
  }
  // The dialog edits this copy, and the caller's options change only after OK.
  DxfExportOptions work = *o;
  rec.o = &work;
  RunDialog(kDialogKindModal, kDlgDxfExportOptions, kDialogStyle, ExportOptionsDialogProc, &rec);
  if (!rec.accepted) return 0;
  *o = work;
  return 1;
}

// Builds the statement clause by clause from the options. An empty string means that a name was
// null or the output path could not be quoted.
std::string DxfExportStatementText(const char *table, const char *output, const DxfExportOptions &o) {
  std::string quoted;
  if (!table || !output || !Quote(output, &quoted)) return std::string();
  std::string text = Fill(kTextDxfExport, {table, quoted, Text(kTextDxfFormat)});
  std::error_code error;
  char found[kFilePathSize];
  // With the error argument, exists returns false instead of throwing when the path can't be
  // examined; the search ignoring case then decides alone. Either match adds the overwrite clause.
  if (std::filesystem::exists(output, error) || FindPathIgnoringCase(output, found, sizeof found))
    text += Text(kTextDxfOverwrite);
  if (o.multiPolygonRegions) text += Text(kTextDxfExportMultiPolygons);
  if (o.attributeData) text += Text(kTextDxfExportAttributes);
  // The decimals go into the statement only for text output; the binary clause carries no number.
  text += o.text ? Fill(kTextDxfAscii, {std::to_string(o.decimals)}) : Text(kTextDxfBinary);
  // Any version from 13 up is written as 13 and any below as 12, the same split the dialog's two
  // version buttons show.
  text += Fill(kTextDxfVersion, {std::to_string(o.version >= 13 ? 13 : 12)});
  if (o.transformGiven) {
    std::vector<std::string> n;
    // Eight numbers in a fixed order: the source's low x, low y, high x, high y, then the
    // destination's. With source x 0 to 10 and destination x 100 to 200, MapExportPoint takes x =
    // 5 to 150.
    for (double v : o.source) n.push_back(Number(v));
    for (double v : o.dest) n.push_back(Number(v));
    text += Fill(kTextDxfTransform, n);
  }
  return text;
}

int ComposeDxfExportStatement(const char *table, const char *output, const DxfExportOptions &o) {
  const std::string text = dxf::DxfExportStatementText(table, output, o);
  if (text.empty()) {
    ReportErrors(0);
    return 0;
  }
  return RunStatementText(text.c_str(), 1);
}

}  // namespace cv::dxf

namespace cv {
// These forward to the functions of the same names in cv::dxf. The dxf:: prefix is needed, since
// without it each would call itself.
int InitDxfExportOptions(const char *table, DxfExportOptions *o) { return dxf::InitDxfExportOptions(table, o); }
int RunDxfExportDialog(const char *table, DxfExportOptions *o) { return dxf::RunDxfExportDialog(table, o); }
std::string DxfExportStatementText(const char *table, const char *output, const DxfExportOptions &o) {
  return dxf::DxfExportStatementText(table, output, o);
}
int ComposeDxfExportStatement(const char *table, const char *output, const DxfExportOptions &o) {
  return dxf::ComposeDxfExportStatement(table, output, o);
}
}  // namespace cv
