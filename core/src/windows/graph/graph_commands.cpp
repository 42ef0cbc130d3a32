// The graph commands that run dialogs: the chart type (1001), the label and value axes
// (1002, 1003) and the series or pie wedges (1004) of the graph in front, and the graph
// wizard (603) that picks a template, a table and its columns. Each dialog works on a
// copy and, on OK, composes the Graph or Set Graph statement that makes the change and
// runs it, so that what a dialog does is what a typed statement does.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "windows/graph/graph_commands.h"
#include "windows/graph/graph_kit_types.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "windows/graph/graph_template.h"
#include "windows/graph/graph_window.h"
#include "foundation/message_ids.h"
#include "platform/graphics/graphics.h"
#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "settings/preferences.h"
#include "queries/queries.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "foundation/series_style.h"
#include "render/style_clause.h"
#include "language/statements/statement_files.h"
#include "dialogs/styles/style_dialogs.h"
#include "dialogs/styles/text_style_dialog.h"
#include "foundation/vfile.h"
#include "language/lexer/token.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// The dialogs' resource ids. The handlers below also pass the id of their own dialog to
// ShowHelpById, so a dialog's number and its help topic's number have to stay the same.
enum GraphDialogId : unsigned {
  kChartTypeDialog = 1300,
  kAxisDialog = 1340,
  kSeriesDialog = 1500,
  kWedgeDialog = 1520,
  kWizardColumnsDialog = 3560,
  kWizardTemplateDialog = 3561,
};

// The menu ids RunGraphMenuCommand answers to. It tests 1001 to 1004 and 2002 to 2007 as ranges by
// their first and last names, so a new id put inside either range is claimed without any other
// change, and one put outside needs its own test.
enum GraphCommand : long {
  kCmdCreateGraph = 603,
  kCmdChartType = 1001,
  kCmdLabelAxis = 1002,
  kCmdValueAxis = 1003,
  kCmdSeries = 1004,
  kCmdKitChartOptions = 2002,
  kCmdKitSeriesOptions = 2003,
  kCmdKitGridScale = 2004,
  kCmdKitTitles = 2005,
  kCmdKitView = 2006,
  kCmdKitFormatting = 2007,
  kCmdSaveTemplate = 2008,
};

enum GraphCommandMessage : unsigned {
  kTextNoLabelColumn = 2039,
};

// Ids of texts in the string resources. The tick style text fills both tick combos of the axis
// dialog, and its entries have to keep the order of kTicks in RunAxisCommand, because the combo's
// index is what gets stored.
enum GraphCommandText : unsigned {
  kTextTickStyles = 2036,
  kTextLabelPlacements = 2037,
  kTextLabelAxisTitle = 3018,
  kTextValueAxisTitle = 3019,
  kTextTemplatesFolder = 4201,
  kTextNoTemplateFolder = 4204,
  kTextNoTemplate = 4222,
  kTextGraphStatement = 6264,
  kTextJoinedColumnTitle = 2066,
  kTextAddButton = 3736,
  kTextRemoveButton = 3737,
  kTextUpButton = 3738,
  kTextDownButton = 3739,
  kTextSaveTemplateTitle = 4203,
  kTextTemplateExtension = 4221,
};

// Selects the templates folder both when a default directory is looked up and as the starting kind
// handed to the save dialog.
constexpr int kDefaultDirectoryTemplates = 71;
// The wizard's last template in the graph preferences: its name, then its subfolder.
constexpr int kWizardPrefNameSize = 255;
constexpr int kWizardPrefSubfolderSize = 260;

FwObject GraphCtl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }
bool GraphChecked(FwObject dialog, int id) { return IsCtlChecked(GraphCtl(dialog, id)) != 0; }
void GraphCheck(FwObject dialog, int id, bool on) { SetCtlChecked(GraphCtl(dialog, id), on ? 1 : 0); }
void GraphEnable(FwObject dialog, int id, bool on) { EnableWin(GraphCtl(dialog, id), on ? 1 : 0); }

// Makes a quoted string for a statement and doubles the quotes inside it, so that a title cannot
// end the string early: Net "A" becomes "Net ""A""".
std::string GraphQuoted(const std::string &text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

// The buffer starts as an empty string, so a font for which nothing is written gives an empty
// clause and not stray bytes.
std::string GraphFontClause(const FontStyle &font) {
  char text[512] = "";
  FormatFontClause(font, text, sizeof text);
  return text;
}

// Fifteen significant digits keep the rounding noise of a double out of the statement: the sum of
// 0.1 and 0.2 is written as 0.3, where seventeen digits would give 0.30000000000000004.
std::string GraphNumber(double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", d);
  return text;
}

const char *GraphSwitch(bool on) { return on ? "On" : "Off"; }

// Opens a statement that names its graph by window number, so the change goes to the graph the
// dialog was opened on and does not depend on which window is in front when the statement runs.
std::string SetGraphWindowClause(FwObject window) {
  return "Set Graph Window " + std::to_string(static_cast<long long>(window));
}

// Runs a composed statement as if typed; its errors are shown.
int RunComposedGraphStatement(const std::string &statement) { return RunStatementText(statement.c_str(), 1); }

// Reads a control's text. The buffer is one byte longer than the size passed on and is filled with
// zeros, so the result ends properly even if the whole size is used.
std::string GraphDialogText(FwObject dialog, int id, int size = 256) {
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1, 0);
  GetDialogText(dialog, id, buffer.data(), size);
  return buffer.data();
}

// ---- Chart type (1300) --------------------------------------------------------------------------

struct GraphChartTypeEdit {
  FwObject window = 0;
  // A copy of the graph's settings. The type and the title font change in it as soon as they are
  // picked, the other fields on OK; the graph sees none of this unless accepted is set, so Cancel
  // has nothing to undo.
  GraphSettings s;
  // The size of the graph's series vector, whose entry 0 is not offered in the series dialog: a
  // count of 3 therefore means two entries that can be drawn.
  int seriesCount = 0;
  bool accepted = false;
};

enum ChartTypeControl : int {
  // The five type buttons have consecutive ids in the order of the chart types, so id minus
  // kCtTypeFirst is the type: button 7 gives 3, which the kTypes table in RunChartTypeCommand
  // names Pie.
  kCtTypeFirst = 4, kCtTypeLast = 8, kCtStacked = 10, kCtOverlapped = 11, kCtDroplines = 13,
  kCtRotated = 14, kCtShow3d = 15, kCtOverlap = 17, kCtGutter = 18, kCtAngle = 19, kCtTitle = 20,
  kCtTitleFont = 21, kCtHelp = 22,
};

// Greys the options that mean nothing for the current type. It runs when the dialog opens and
// again after commands that leave it open, since Overlapped depends on the Stacked box as well as
// on the type. Disabling a box does not clear its mark, and OK reads the marks whether or not the
// boxes are enabled.
void GraphChartTypeEnable(FwObject dialog, const GraphChartTypeEdit *e) {
  const int type = e->s.type;
  const bool many = e->seriesCount >= 3;
  // The last type button is XY, which is offered only with at least three series records; the same
  // count gates stacking and overlapping.
  GraphEnable(dialog, kCtTypeLast, many);
  GraphEnable(dialog, kCtStacked, many && (type == kGraphArea || type == kGraphBar || type == kGraphLine));
  GraphEnable(dialog, kCtOverlapped, many && !GraphChecked(dialog, kCtStacked) && type == kGraphBar);
  GraphEnable(dialog, kCtDroplines, type == kGraphArea || type == kGraphLine || type == kGraphXY);
  GraphEnable(dialog, kCtRotated, type != kGraphPie);
  GraphEnable(dialog, kCtShow3d, type == kGraphArea || type == kGraphBar);
}

// The dialog's event handler. The create event fills the controls from the copy, and command
// events change the copy. It composes nothing itself: RunChartTypeCommand does that after the
// dialog has closed, if accepted was set.
int GraphChartTypeProc(FwObject dialog, FwEvent *event) {
  auto *e = static_cast<GraphChartTypeEdit *>(GetWinData(dialog));
  if (!e) return 0;
  if (event->code == kFwEventCreate) {
    CheckRadioInGroup(dialog, kCtTypeFirst + e->s.type, kCtTypeFirst, kCtTypeLast);
    GraphCheck(dialog, kCtStacked, e->s.stacked);
    GraphCheck(dialog, kCtOverlapped, e->s.overlapped);
    GraphCheck(dialog, kCtDroplines, e->s.droplines);
    GraphCheck(dialog, kCtRotated, e->s.rotated);
    GraphCheck(dialog, kCtShow3d, e->s.show3d);
    SetDialogLong(dialog, kCtOverlap, e->s.overlap);
    SetDialogLong(dialog, kCtGutter, e->s.gutter);
    SetDialogLong(dialog, kCtAngle, e->s.angle);
    SetDialogText(dialog, kCtTitle, e->s.title.text.c_str());
    // The end lies far beyond the text the title field is read with, so the whole title is
    // selected and typing replaces it.
    SelectEditText(GraphCtl(dialog, kCtTitle), 0, 32767);
    GraphChartTypeEnable(dialog, e);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  if (id >= kCtTypeFirst && id <= kCtTypeLast) {
    e->s.type = static_cast<std::int16_t>(id - kCtTypeFirst);
  } else if (id == kCtTitleFont) {
    std::uint32_t changed = 0;
    ChooseTextStyle(&e->s.title.font, &changed, 0x1FBE00, 0, 0);
  } else if (id == kCtHelp) {
    ShowHelpById(1, kChartTypeDialog);
  } else if (id == 1) {
    // The three numbers go into locals first and are stored together once they have all passed. A
    // refusal of the third one thus leaves no half-updated set in the copy.
    std::int32_t overlap = e->s.overlap, gutter = e->s.gutter, angle = e->s.angle;
    // The ranges Set Graph takes: a value outside keeps the dialog open.
    if (!ReadDialogLongInRange(dialog, kCtOverlap, &overlap, 0, 100) ||
        !ReadDialogLongInRange(dialog, kCtGutter, &gutter, 0, 99) ||
        !ReadDialogLongInRange(dialog, kCtAngle, &angle, 0, 360))
      return 0;
    e->s.overlap = overlap;
    e->s.gutter = gutter;
    e->s.angle = angle;
    e->s.title.text = GraphDialogText(dialog, kCtTitle);
    e->s.stacked = GraphChecked(dialog, kCtStacked);
    e->s.overlapped = GraphChecked(dialog, kCtOverlapped);
    e->s.droplines = GraphChecked(dialog, kCtDroplines);
    e->s.rotated = GraphChecked(dialog, kCtRotated);
    e->s.show3d = GraphChecked(dialog, kCtShow3d);
    e->accepted = true;
    CloseDialogWindow(dialog);
    return 0;
  } else if (id == 2) {
    CloseDialogWindow(dialog);
    return 0;
  }
  // Reached after a type button, a check box, the font button or help; the enabled state may have
  // changed with it.
  GraphChartTypeEnable(dialog, e);
  return 0;
}

// Runs the chart type dialog on a copy of the settings and turns an accepted copy into one Set
// Graph statement that states each setting, changed or not. A cancelled dialog returns 1, the same
// as success, because nothing went wrong.
int RunChartTypeCommand(FwObject window, GraphWindowRecord *g) {
  GraphChartTypeEdit e;
  e.window = window;
  e.s = g->s;
  e.seriesCount = static_cast<int>(g->series.size());
  RunDialog(kDialogKindModal, kChartTypeDialog, kDialogStyle, GraphChartTypeProc, &e);
  if (!e.accepted) return 1;
  // Indexed by the chart type, so the order has to match both the type constants and the order of
  // the dialog's type buttons.
  static const char *const kTypes[] = {"Area", "Bar", "Line", "Pie", "XY"};
  const GraphSettings &s = e.s;
  std::string text = SetGraphWindowClause(window) + " Type " + kTypes[s.type] + " Stacked " + GraphSwitch(s.stacked) +
                     " Overlapped " + GraphSwitch(s.overlapped) + " Droplines " + GraphSwitch(s.droplines) + " Rotated " +
                     GraphSwitch(s.rotated) + " Show3D " + GraphSwitch(s.show3d) + " Overlap " + std::to_string(s.overlap) +
                     " Gutter " + std::to_string(s.gutter) + " Angle " + std::to_string(s.angle) + " Title " +
                     GraphQuoted(s.title.text) + " " + GraphFontClause(s.title.font);
  return RunComposedGraphStatement(text);
}

// ---- Axes (1340) ---------------------------------------------------------------------------------

struct GraphAxisEdit {
  GraphAxisRecord a;
  bool labelAxis = true;
  // Set by RunAxisCommand for the label axis of charts other than XY; it narrows the range OK
  // accepts.
  bool rowsBound = false;   // the label axis of a chart of rows: values are row numbers
  std::int32_t rowCount = 0;
  bool accepted = false;
};

enum AxisControl : int {
  // The automatic boxes (17 to 21) and the value fields (22 to 26) are two runs of five in the
  // same order: minimum, maximum, major unit, minor unit, cross. Index i addresses a box, its
  // field, its flag bit and its number in GraphAxisValue, so the four orders have to change
  // together.
  kAxMajorTick = 6, kAxMinorTick = 7, kAxLabels = 8, kAxMajorGrid = 9, kAxMinorGrid = 10,
  kAxMajorGridPen = 11, kAxMinorGridPen = 12, kAxLabelFont = 13, kAxPen = 14, kAxTitle = 15,
  kAxTitleFont = 16, kAxAutoFirst = 17, kAxValueFirst = 22, kAxHelp = 29,
};

// Maps the index shared by the fields and the flag bits to the record's member. Anything but 0 to
// 3 gives the cross value, so callers keep to 0 to 4.
double *GraphAxisValue(GraphAxisRecord *a, int i) {
  switch (i) {
    case 0: return &a->minimum;
    case 1: return &a->maximum;
    case 2: return &a->majorUnit;
    case 3: return &a->minorUnit;
    default: return &a->cross;
  }
}

// A value field can be edited only while its automatic box is clear.
void GraphAxisEnable(FwObject dialog) {
  for (int i = 0; i < 5; ++i) GraphEnable(dialog, kAxValueFirst + i, !GraphChecked(dialog, kAxAutoFirst + i));
}

// Handles the dialog for both axes; labelAxis changes only the title. The pens and fonts are
// edited in the copy as soon as their buttons are used, while the numbers, boxes and axis title
// are collected on OK.
int GraphAxisProc(FwObject dialog, FwEvent *event) {
  auto *e = static_cast<GraphAxisEdit *>(GetWinData(dialog));
  if (!e) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogTitle(dialog, LoadResString(e->labelAxis ? kTextLabelAxisTitle : kTextValueAxisTitle));
    for (int i = 0; i < 5; ++i) {
      SetDialogDouble(dialog, kAxValueFirst + i, *GraphAxisValue(&e->a, i));
      GraphCheck(dialog, kAxAutoFirst + i, (e->a.autoFlags & (1u << i)) != 0);
    }
    FillComboFromMessage(dialog, kAxMajorTick, kTextTickStyles, 1);
    FillComboFromMessage(dialog, kAxMinorTick, kTextTickStyles, 1);
    FillComboFromMessage(dialog, kAxLabels, kTextLabelPlacements, 1);
    SetComboSelection(dialog, kAxMajorTick, e->a.majorTick);
    SetComboSelection(dialog, kAxMinorTick, e->a.minorTick);
    // The placement has two states, so any non-zero value selects the second entry, and OK maps
    // the selection back to 0 or 1.
    SetComboSelection(dialog, kAxLabels, e->a.labelPlacement ? 1 : 0);
    GraphCheck(dialog, kAxMajorGrid, e->a.majorGrid);
    GraphCheck(dialog, kAxMinorGrid, e->a.minorGrid);
    SetDialogText(dialog, kAxTitle, e->a.title.text.c_str());
    GraphAxisEnable(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  std::uint32_t changed = 0;
  switch (id) {
    case kAxMajorGridPen: PickLineStyle(&e->a.majorGridPen, &changed, 7, 0); break;
    case kAxMinorGridPen: PickLineStyle(&e->a.minorGridPen, &changed, 7, 0); break;
    case kAxPen: PickLineStyle(&e->a.pen, &changed, 7, 0); break;
    case kAxLabelFont: ChooseTextStyle(&e->a.labels.font, &changed, 0x1FBE00, 0, 0); break;
    case kAxTitleFont: ChooseTextStyle(&e->a.title.font, &changed, 0x1FBE00, 0, 0); break;
    case kAxHelp: ShowHelpById(1, kAxisDialog); break;
    case kFwOk: {
      // Row numbers on the label axis of a chart of rows; any number elsewhere.
      const double top = e->rowsBound ? e->rowCount : 2147483647.0;
      const double bottom = e->rowsBound ? (e->rowCount > 0 ? 1 : 0) : -2147483648.0;
      // The fields are gathered in a second copy, so a value refused halfway leaves the dialog's
      // own copy as it was and the user can correct the entry.
      GraphAxisRecord a = e->a;
      a.autoFlags = 0;
      for (int i = 0; i < 5; ++i) {
        if (GraphChecked(dialog, kAxAutoFirst + i)) {
          // Bit i belongs to field i: ticking minimum (bit 0) and major unit (bit 2) gives 1 + 4 =
          // 5. The field is then not read at all, so stale or unreadable text in a greyed field
          // cannot hold up OK.
          a.autoFlags = static_cast<std::uint16_t>(a.autoFlags | (1u << i));
          continue;
        }
        // On a chart of rows the units may go down to 0 although the positions start at 1: with 12
        // rows they take 0 to 12.
        const bool unit = i == 2 || i == 3;
        double v = 0;
        if (!GetDialogDoubleInRange(dialog, kAxValueFirst + i, &v, unit && e->rowsBound ? 0 : bottom, top)) return 0;
        *GraphAxisValue(&a, i) = v;
      }
      // The result indexes the four names in kTicks, so a combo with no selection, or one outside
      // the list, has to be brought back into 0 to 3.
      a.majorTick = static_cast<std::uint8_t>(std::clamp(GetComboSelection(dialog, kAxMajorTick), 0, 3));
      a.minorTick = static_cast<std::uint8_t>(std::clamp(GetComboSelection(dialog, kAxMinorTick), 0, 3));
      a.labelPlacement = GetComboSelection(dialog, kAxLabels) > 0 ? 1 : 0;
      a.majorGrid = GraphChecked(dialog, kAxMajorGrid);
      a.minorGrid = GraphChecked(dialog, kAxMinorGrid);
      a.title.text = GraphDialogText(dialog, kAxTitle);
      e->a = a;
      e->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel:
      CloseDialogWindow(dialog);
      return 0;
    default:
      break;
  }
  // Reached by commands other than OK and Cancel, so that ticking or clearing an automatic box
  // enables or greys its field at once.
  GraphAxisEnable(dialog);
  return 0;
}

// Runs the axis dialog on a copy of one axis and composes the statement for it. The kit's grid and
// scale command comes here too, with labelAxis false.
int RunAxisCommand(FwObject window, GraphWindowRecord *g, bool labelAxis) {
  GraphAxisEdit e;
  e.a = labelAxis ? g->s.labelAxis : g->s.valueAxis;
  e.labelAxis = labelAxis;
  // An XY chart has real numbers along this axis, so the limit to row numbers is left off for it.
  e.rowsBound = labelAxis && g->s.type != kGraphXY;
  e.rowCount = g->rowCount;
  RunDialog(kDialogKindModal, kAxisDialog, kDialogStyle, GraphAxisProc, &e);
  if (!e.accepted) return 1;
  static const char *const kTicks[] = {"None", "Inside", "Outside", "Cross"};
  const GraphAxisRecord &a = e.a;
  // An automatic setting is written as the word Auto and its stored number is left out. The
  // kAxisAuto constants have to name the same bits that the dialog sets as 1 shifted by the
  // field's index.
  auto value = [&](int bit, double v) { return (a.autoFlags & bit) ? std::string("Auto") : GraphNumber(v); };
  // The words that follow a pen clause, such as Minor Grid and Title, are joined on without a
  // space, so PenClauseText has to end its text with one; font clauses get theirs here.
  std::string text = SetGraphWindowClause(window) + (labelAxis ? " Label" : " Value") + " Axis Min " +
                     value(kAxisAutoMin, a.minimum) + " Max " + value(kAxisAutoMax, a.maximum) + " Major Unit " +
                     value(kAxisAutoMajor, a.majorUnit) + " Minor Unit " + value(kAxisAutoMinor, a.minorUnit) +
                     " Cross " + value(kAxisAutoCross, a.cross) + " Major Tick " + kTicks[a.majorTick] +
                     " Minor Tick " + kTicks[a.minorTick] + " Major Grid " + GraphSwitch(a.majorGrid) + " " +
                     PenClauseText(a.majorGridPen) + "Minor Grid " + GraphSwitch(a.minorGrid) + " " +
                     PenClauseText(a.minorGridPen) + "Labels " + (a.labelPlacement ? "At Axis " : "None ") +
                     GraphFontClause(a.labels.font) + " " + PenClauseText(a.pen) + "Title " + GraphQuoted(a.title.text) + " " +
                     GraphFontClause(a.title.font);
  return RunComposedGraphStatement(text);
}

// ---- Series (1500) and pie wedges (1520) ---------------------------------------------------------------

struct GraphSeriesEdit {
  // Copies of the graph's records, at their original indexes. Only one of the two vectors is
  // filled, depending on wedgeMode.
  std::vector<GraphSeriesRecord> series;
  std::vector<GraphWedgeStyle> wedges;
  std::vector<std::string> names;   // the list's entries
  // Offset from a list index to an index in series: with first 2, list entry 1 is series[3].
  // Wedges have no offset and are reached by the list index alone.
  int first = 1;                    // the series (or wedge) of the list's first entry
  // Is -1 when the list is empty or has no selection; the code that uses it as an index tests for
  // that first.
  int current = 0;                  // list index
  int start = 0;                    // the entry shown first (a series selected in the graph)
  std::int16_t colourMode = 1;
  bool wedgeMode = false;
  bool accepted = false;
};

enum SeriesControl : int {
  // The two dialogs reuse numbers: 6 is the fill button in one and the colour box in the other. An
  // id therefore has a meaning only together with wedgeMode.
  kSeList = 4, kSeTitle = 5, kSeFill = 6, kSeLine = 7, kSeSymbol = 8, kSeColour = 9, kSeHelp = 10,
  kWeStyle = 5, kWeColour = 6, kWeHelp = 7,
};

// Moves the text of the title field into the copy of the current series. It has to run before
// current changes and before the dialog closes, or the last edit is lost. Wedges have no title
// field.
void KeepGraphSeriesTitle(FwObject dialog, GraphSeriesEdit *e) {
  if (e->wedgeMode || e->current < 0) return;
  GraphSeriesRecord &r = e->series[static_cast<std::size_t>(e->first + e->current)];
  r.text.text = GraphDialogText(dialog, kSeTitle);
}

void ShowGraphSeries(FwObject dialog, GraphSeriesEdit *e) {
  if (!e->wedgeMode && e->current >= 0)
    SetDialogText(dialog, kSeTitle, e->series[static_cast<std::size_t>(e->first + e->current)].text.text.c_str());
}

// Gives the copies the default styles for the current colour mode. Styles picked by hand earlier
// in the dialog are overwritten; titles stay. Default styles count from 1, so series[0] takes
// style 1 and series[1] style 2, while the first wedge takes style 1.
void GraphAutomaticStyles(GraphSeriesEdit *e) {
  if (e->wedgeMode) {
    for (std::size_t i = 0; i < e->wedges.size(); ++i) {
      StyleSet s{};
      DefaultStyleForIndex(static_cast<int>(i) + 1, &s, e->colourMode);
      e->wedges[i].brush = s.brush;
      e->wedges[i].pen = s.borderPen;
    }
    return;
  }
  for (std::size_t i = 0; i < e->series.size(); ++i) {
    StyleSet s{};
    DefaultStyleForIndex(static_cast<int>(i) + 1, &s, e->colourMode);
    GraphSeriesRecord &r = e->series[i];
    r.line = s.linePen;
    r.pen = s.borderPen;
    r.brush = s.brush;
    r.symbol = s.symbol;
  }
}

// Serves the series dialog and the wedge dialog. The list and the buttons with ids 1 and 2 work
// alike in both and come first; the other ids are told apart by wedgeMode.
int GraphSeriesProc(FwObject dialog, FwEvent *event) {
  auto *e = static_cast<GraphSeriesEdit *>(GetWinData(dialog));
  if (!e) return 0;
  FwObject list = GraphCtl(dialog, kSeList);
  if (event->code == kFwEventCreate) {
    for (const std::string &n : e->names) AddListItem(list, -1, n.c_str());
    // A starting entry outside the list, as when the selected series is not one of those offered,
    // falls back to the first; an empty list gives -1.
    e->current = e->names.empty() ? -1 : (e->start >= 0 && e->start < static_cast<int>(e->names.size()) ? e->start : 0);
    if (e->current >= 0) SetListSel(list, e->current, 1);
    GraphCheck(dialog, e->wedgeMode ? kWeColour : kSeColour, e->colourMode != 0);
    ShowGraphSeries(dialog, e);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  std::uint32_t changed = 0;
  if (id == kSeList) {
    // The field still shows the series being left, so its text is stored while current points
    // there. Reading the new selection first would put that title on the wrong series.
    KeepGraphSeriesTitle(dialog, e);
    e->current = GetListSelIndex(list);
    ShowGraphSeries(dialog, e);
    return 0;
  }
  if (id == 1) {
    KeepGraphSeriesTitle(dialog, e);
    e->accepted = true;
    CloseDialogWindow(dialog);
    return 0;
  }
  if (id == 2) {
    CloseDialogWindow(dialog);
    return 0;
  }
  // This branch has to come before the series switch, since ids 5 to 7 mean other things there.
  if (e->wedgeMode) {
    if (id == kWeStyle && e->current >= 0) {
      GraphWedgeStyle &w = e->wedges[static_cast<std::size_t>(e->current)];
      // The picker works on a whole style set, while a wedge stores just its pen and brush: the
      // two are copied in, and copied back only if the picker reports a choice.
      StyleSet s{};
      s.borderPen = w.pen;
      s.brush = w.brush;
      if (PickRegionStyle(&s, &changed, 0xE00038, 0)) {
        w.pen = s.borderPen;
        w.brush = s.brush;
      }
    } else if (id == kWeColour) {
      e->colourMode = GraphChecked(dialog, kWeColour) ? 1 : 0;
      GraphAutomaticStyles(e);
    } else if (id == kWeHelp) {
      ShowHelpById(1, kWedgeDialog);
    }
    return 0;
  }
  // With no entry selected r is null. Only the colour box and help may go on from here, because
  // neither of them uses it.
  if (e->current < 0 && id != kSeColour && id != kSeHelp) return 0;
  GraphSeriesRecord *r = e->current >= 0 ? &e->series[static_cast<std::size_t>(e->first + e->current)] : nullptr;
  switch (id) {
    case kSeFill: {
      StyleSet s{};
      s.borderPen = r->pen;
      s.brush = r->brush;
      if (PickRegionStyle(&s, &changed, 0xE00038, 0)) {
        r->pen = s.borderPen;
        r->brush = s.brush;
      }
      break;
    }
    case kSeLine: PickLineStyle(&r->line, &changed, 7, 0); break;
    case kSeSymbol: PickSymbolStyle(&r->symbol, &changed, 0xFF0001C1, 0); break;
    case kSeColour:
      e->colourMode = GraphChecked(dialog, kSeColour) ? 1 : 0;
      GraphAutomaticStyles(e);
      break;
    case kSeHelp: ShowHelpById(1, kSeriesDialog); break;
    default: break;
  }
  return 0;
}

// Edits copies of the wedges of a pie, or of the series of another chart, and on OK composes one
// statement for each record, changed or not. The kit's series options come here as well, once a
// series is known to be selected.
int RunSeriesCommand(FwObject window, GraphWindowRecord *g) {
  GraphSeriesEdit e;
  e.wedgeMode = g->s.type == kGraphPie;
  if (e.wedgeMode) {
    // The first wedge dialog of a graph makes its wedge styles, whatever its outcome.
    if (g->wedges.size() != static_cast<std::size_t>(g->rowCount)) MakeGraphWedges(g);
    e.wedges = g->wedges;
    e.colourMode = g->wedgeColourMode;
    // Rows count from 1 and wedges from 0, so list entry 0 is row 1 and wedges[0].
    for (std::int32_t row = 1; row <= g->rowCount; ++row) e.names.push_back(GraphRowLabel(g, row));
  } else {
    e.series = g->series;
    e.colourMode = g->seriesColourMode;
    // An XY chart lists its series from index 2, other charts from index 1; the entries before
    // that are left out of the list.
    e.first = g->s.type == kGraphXY ? 2 : 1;
    for (std::size_t k = static_cast<std::size_t>(e.first); k < g->series.size(); ++k) e.names.push_back(g->series[k].text.text);
    // Turns the series selected in the graph into a list index: selected series 3 with first 2
    // opens the dialog on entry 1. The dialog checks the range.
    if (g->selectedItem == kKitSeries) e.start = g->selectedSeries - e.first;
  }
  RunDialog(kDialogKindModal, e.wedgeMode ? kWedgeDialog : kSeriesDialog, kDialogStyle, GraphSeriesProc, &e);
  if (!e.accepted) return 1;
  std::string text;
  if (e.wedgeMode) {
    // The statements below have no clause for the colour mode, so it is stored in the record
    // directly. It is kept even if a statement then fails.
    g->wedgeColourMode = e.colourMode;
    for (std::size_t i = 0; i < e.wedges.size(); ++i)
      text += SetGraphWindowClause(window) + " Wedge " + std::to_string(i + 1) + " " + PenClauseText(e.wedges[i].pen) +
              BrushClauseText(e.wedges[i].brush) + "\n";
  } else {
    g->seriesColourMode = e.colourMode;
    // Starts at 1 also for XY, whose list starts at 2, so the record at index 1 is written back as
    // well. Statements count series from 1: series[1] becomes Series 2.
    for (std::size_t k = 1; k < e.series.size(); ++k) {
      const GraphSeriesRecord &r = e.series[k];
      text += SetGraphWindowClause(window) + " Series " + std::to_string(k + 1) + " Title " + GraphQuoted(r.text.text) + " " +
              PenClauseText(r.pen) + BrushClauseText(r.brush) + LineClauseText(r.line) + SymbolClauseText(r.symbol) +
              "\n";
    }
  }
  // No wedges, or no series beyond index 0, leaves nothing to run, and that counts as success.
  return text.empty() ? 1 : RunComposedGraphStatement(text);
}

// ---- The graph wizard (3561, 3560) -------------------------------------------------------------------

struct GraphWizardChoice {
  std::string folder;      // the templates folder, ending in "/"
  std::string subfolder;
  std::string templateName;
  std::string table;       // "" none yet
  // The value columns in the order of the target list. They are taken from the list when the
  // columns step ends with Finish or Back; while the step is open the list itself holds the
  // current choice.
  std::vector<std::string> chosen;
  std::string label;       // the label column, "" none
  bool labelNone = false;  // the user chose no label column
  int templateType = -1;   // the chart type the template sets (GraphType), -1 none
  GraphSettings templateChart;  // its type and flags, when templateType is not -1
  bool seriesInRows = true;
  // How the last step ended, as a button's id. RunCreateGraphCommand sets it to cancel before each
  // dialog, so a dialog that closes without setting it counts as cancelled.
  int result = 2;
  ListPairChooser chooser;  // the value columns, while the columns step is open
  FwObject thumbnail = 0;   // the chosen template's chart, drawn off screen
};

enum WizardControl : int {
  kWzFinish = 1, kWzHelp = 3, kWzBack = 4, kWzNext = 5,
  // The two steps use the same numbers for different controls: 6 is the folder list in the
  // template step and the table combo in the columns step. Each handler uses only its own set.
  kWzFolders = 6, kWzTemplates = 7, kWzThumbnail = 10,
  kWzTable = 6, kWzSource = 7, kWzAdd = 8, kWzRemove = 9, kWzTarget = 10, kWzUp = 11, kWzDown = 12,
  kWzLabel = 13, kWzRows = 14, kWzColumns = 15,
};

// An empty result means that the path could not be converted; GraphFolderEntries then lists
// nothing.
std::string GraphOsPath(const std::string &path) {
  char os[4 * kMaxPath] = "";
  return PathToOs(path.c_str(), os, sizeof os) ? std::string(os) : std::string();
}

// Lists either the subfolders of a folder or its templates without their extension. A folder that
// cannot be opened gives an empty list, because the iterator reports through the error code and
// starts at its end.
std::vector<std::string> GraphFolderEntries(const std::string &folder, bool folders) {
  std::vector<std::string> out;
  std::error_code ec;
  const std::string os = GraphOsPath(folder);
  if (os.empty()) return out;
  for (const auto &entry : std::filesystem::directory_iterator(os, ec)) {
    std::error_code e2;
    const std::string name = entry.path().filename().string();
    if (folders && entry.is_directory(e2)) {
      out.push_back(name);
    } else if (!folders && entry.is_regular_file(e2) && name.size() > 4 &&
               StringsEqualNoCase(name.c_str() + name.size() - 4, ".3tf")) {
      // Cuts off the four characters of the extension: Columns.3tf is listed as Columns. A file
      // called just .3tf has been ruled out by the length test, as its name would be empty.
      out.push_back(name.substr(0, name.size() - 4));
    }
  }
  // Directory iteration has no set order. Sorting gives the lists a stable one, by character code,
  // so capitals come before small letters.
  std::sort(out.begin(), out.end());
  return out;
}

// The chosen template's chart in the template step's picture; an empty picture when there
// is no template or it cannot be read.
void ShowGraphThumbnail(FwObject dialog, GraphWizardChoice *w, bool any) {
  // The picture is created on first use, at the size of the control or at 160 by 120 when the
  // control reports 8 or less in a direction. It is then reused for later templates and later
  // visits to this step, and RunCreateGraphCommand releases it.
  if (!w->thumbnail) {
    int rect[4] = {0, 0, 0, 0};
    GetControlSize(dialog, kWzThumbnail, rect);
    const int width = rect[2] - rect[0] > 8 ? rect[2] - rect[0] : 160;
    const int height = rect[3] - rect[1] > 8 ? rect[3] - rect[1] : 120;
    w->thumbnail = CreateImageDrawTarget(width, height);
    if (!w->thumbnail) return;
  }
  const std::string path = w->folder + w->subfolder + "/" + w->templateName + ".3tf";
  if (!any || !DrawGraphTemplateThumbnail(w->thumbnail, path)) ClearDrawTarget(w->thumbnail, 0xFFFFFF);
  ShowPreviewInControl(dialog, kWzThumbnail, w->thumbnail);
}

// Refills the template list for the current subfolder and keeps the list, the Next button, the
// picture and templateName in step. It runs when the dialog opens and whenever a subfolder is
// picked.
void FillGraphTemplates(FwObject dialog, GraphWizardChoice *w) {
  FwObject list = GraphCtl(dialog, kWzTemplates);
  ClearList(list);
  const std::vector<std::string> names = GraphFolderEntries(w->folder + w->subfolder + "/", false);
  // The message takes the place of an entry, so the list is disabled to keep it from being picked
  // as a template name. templateName is left alone and is found again if the user goes to a folder
  // that has it.
  if (names.empty()) {
    AddListItem(list, -1, LoadResString(kTextNoTemplate));
    EnableWin(list, 0);
    GraphEnable(dialog, kWzNext, false);
    ShowGraphThumbnail(dialog, w, false);
    return;
  }
  EnableWin(list, 1);
  for (const std::string &n : names) AddListItem(list, -1, n.c_str());
  // A name that also exists in this subfolder stays selected; otherwise the first template takes
  // its place.
  const auto at = std::find(names.begin(), names.end(), w->templateName);
  const int index = at == names.end() ? 0 : static_cast<int>(at - names.begin());
  w->templateName = names[static_cast<std::size_t>(index)];
  SetListSel(list, index, 1);
  GraphEnable(dialog, kWzNext, true);
  ShowGraphThumbnail(dialog, w, true);
}

// Handles the first step of the wizard. It changes the shared choice directly, so what was picked
// here is still there when the user comes back from the columns step.
int WizardTemplateProc(FwObject dialog, FwEvent *event) {
  auto *w = static_cast<GraphWizardChoice *>(GetWinData(dialog));
  if (!w) return 0;
  if (event->code == kFwEventCreate) {
    const std::vector<std::string> folders = GraphFolderEntries(w->folder, true);
    FwObject list = GraphCtl(dialog, kWzFolders);
    for (const std::string &f : folders) AddListItem(list, -1, f.c_str());
    const auto at = std::find(folders.begin(), folders.end(), w->subfolder);
    // The remembered subfolder is used if it still exists; otherwise the first one is, and the
    // choice is updated to match what the list shows.
    const int index = at == folders.end() ? 0 : static_cast<int>(at - folders.begin());
    if (!folders.empty()) {
      w->subfolder = folders[static_cast<std::size_t>(index)];
      SetListSel(list, index, 1);
    }
    FillGraphTemplates(dialog, w);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  char text[300] = "";
  switch (static_cast<int>(event->param)) {
    case kWzFolders:
      if (GetListFirstSelText(GraphCtl(dialog, kWzFolders), text, sizeof text) >= 0) {
        w->subfolder = text;
        FillGraphTemplates(dialog, w);
      }
      break;
    case kWzTemplates:
      if (GetListFirstSelText(GraphCtl(dialog, kWzTemplates), text, sizeof text) >= 0) {
        w->templateName = text;
        ShowGraphThumbnail(dialog, w, true);
      }
      break;
    case kWzNext:
      // Cleared first, so that no setting of a template read on an earlier pass remains. If the
      // chart cannot be read the type becomes -1, and the columns step then applies no rule for
      // pies.
      w->templateChart = GraphSettings{};
      w->templateType = GraphTemplateChart(w->folder + w->subfolder + "/" + w->templateName + ".3tf", &w->templateChart)
                            ? w->templateChart.type
                            : -1;
      w->result = kWzNext;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      w->result = kFwCancel;
      CloseDialogWindow(dialog);
      break;
    case kWzHelp:
      ShowHelpById(1, kWizardTemplateDialog);
      break;
    default:
      break;
  }
  return 0;
}

// The one test of whether a column can supply values. Both the list of tables and the chooser's
// column filter go through it, so a table that is offered has at least one column to choose.
bool IsGraphNumericColumnTag(unsigned tag) { return tag == 2 || tag == 3 || tag == 4 || tag == 8 || tag == 39; }

// The tables a graph can show: open, shown, with a numeric column.
std::vector<TableRecord *> GraphableOpenTables() {
  std::vector<TableRecord *> out;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    if (t->hidden) continue;
    for (int i = 0; i < t->columnCount; ++i)
      if (IsGraphNumericColumnTag(t->columns[i].type)) {
        out.push_back(t);
        // One such column is enough; leaving the loop here also keeps a table with several of them
        // from being listed more than once.
        break;
      }
  }
  return out;
}

// The same test in the form the chooser calls, with a whole column record.
bool IsGraphNumericColumn(const ColumnInfo &column) { return IsGraphNumericColumnTag(column.type); }

// Stands for the selected rows in three places: as an entry of the table combo, as the value of
// GraphWizardChoice::table, and as the word written in the Graph statement.
constexpr const char *kWizardSelection = "Selection";

// Tests one table, which may be null. Used for the selection's table, it does not look at the
// hidden flag that GraphableOpenTables skips tables by.
bool IsGraphableTable(const TableRecord *t) {
  if (!t) return false;
  for (int i = 0; i < t->columnCount; ++i)
    if (IsGraphNumericColumnTag(t->columns[i].type)) return true;
  return false;
}

// The wizard's table: an open table by name, or the selection's rows.
TableRecord *WizardTable(const GraphWizardChoice &w) {
  // The table is looked up anew on each call instead of being kept as a pointer, so the callers
  // here have to allow for null.
  if (StringsEqualNoCase(w.table.c_str(), kWizardSelection)) return ResolveSelectionTable();
  return FindTable(w.table.c_str());
}

// The value columns are a two-list chooser over the table's numeric columns, with an
// expression and a column from a joined table offered besides; the label column any of
// the table's columns.
void FillGraphColumns(FwObject dialog, GraphWizardChoice *w) {
  FwObject target = GraphCtl(dialog, kWzTarget), label = GraphCtl(dialog, kWzLabel);
  ClearList(GraphCtl(dialog, kWzSource));
  ClearList(target);
  ClearList(label);
  TableRecord *t = WizardTable(*w);
  ListPairChooser &c = w->chooser;
  c = ListPairChooser{};
  c.flags = kListPairExpressionEntry | kListPairJoinEntry | kListPairCopiesItems | kListPairExclusive |
            kListPairNumericExpression;
  c.dialog = dialog;
  c.sourceId = kWzSource;
  c.targetId = kWzTarget;
  c.addId = kWzAdd;
  c.removeId = kWzRemove;
  c.upId = kWzUp;
  c.downId = kWzDown;
  c.table = t;
  c.columnFilter = &IsGraphNumericColumn;
  c.maximum = 250;
  c.joinDialogTitle = kTextJoinedColumnTitle;
  // Puts earlier choices back, which matters after Back or a refused Finish. The item data is the
  // column's index in the table, or -1 for an entry that is no column of it, such as an
  // expression.
  for (const std::string &chosen : w->chosen) {
    const int at = AddListItem(target, -1, chosen.c_str());
    int index = -1;
    if (at >= 0) SetListItemData(target, at, t && FindColumn(t, chosen.c_str(), &index) ? index : -1);
  }
  InitListPairChooser(&c, kTextAddButton, kTextRemoveButton, kTextUpButton, kTextDownButton);
  // The chooser is set up before this return because WizardColumnsEnable updates its buttons
  // afterwards, whether or not there is a table.
  if (!t) return;
  int labelIndex = -1;
  for (int i = 0; i < t->columnCount; ++i) {
    const char *name = t->columns[i].name;
    AddListItem(label, -1, name);
    if (w->label == name) labelIndex = i;
  }
  // The last entry: no label column.
  AddListItem(label, -1, LoadResString(kTextNoLabelColumn));
  // With 5 columns the entries 0 to 4 are columns and entry 5 means no label, so the column count
  // is the index to select. When neither this nor a known label applies, the first column is
  // taken.
  if (w->labelNone) {
    labelIndex = t->columnCount;
    w->label.clear();
  } else if (labelIndex < 0 && t->columnCount > 0) {
    labelIndex = 0;
    w->label = t->columns[0].name;
  }
  if (labelIndex >= 0) SetListSel(label, labelIndex, 1);
}

// Returns the texts in list order, which for the target list is the order in which the columns
// will appear in the statement.
std::vector<std::string> GraphListTexts(FwObject list, bool selectedOnly) {
  std::vector<std::string> out;
  char text[300];
  for (int i = 0; i < CountListItems(list); ++i) {
    if (selectedOnly && !IsListItemSelected(list, i)) continue;
    GetListItemText(list, i, text, sizeof text);
    out.push_back(text);
  }
  return out;
}

// Finish needs at least one value column. This has to run after whatever may change the target
// list.
void WizardColumnsEnable(FwObject dialog, GraphWizardChoice *w) {
  UpdateListPairButtons(&w->chooser);
  GraphEnable(dialog, kWzFinish, CountListItems(GraphCtl(dialog, kWzTarget)) > 0);
}

// Handles the second step of the wizard. Ids that belong to the two-list chooser are passed on to
// it, and the rest are dealt with here. The step can open several times in one run, so the create
// event rebuilds the controls from the shared choice.
int WizardColumnsProc(FwObject dialog, FwEvent *event) {
  auto *w = static_cast<GraphWizardChoice *>(GetWinData(dialog));
  if (!w) return 0;
  FwObject target = GraphCtl(dialog, kWzTarget);
  if (event->code == kFwEventCreate) {
    // The tables a graph can show, after the selection's rows when there are any.
    std::vector<std::string> names;
    if (IsGraphableTable(ResolveSelectionTable())) names.push_back(kWizardSelection);
    for (TableRecord *t : GraphableOpenTables()) names.push_back(t->name);
    FwObject combo = GraphCtl(dialog, kWzTable);
    // Stays 0 when the table chosen before is not in the list, which also covers the first visit,
    // when no table has been chosen.
    int index = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      AddListItem(combo, -1, names[i].c_str());
      if (StringsEqualNoCase(w->table.c_str(), names[i].c_str())) index = static_cast<int>(i);
    }
    if (!names.empty()) {
      // The list has fallen back to another table, so the columns chosen for the former one no
      // longer apply. On a return to the same table this is skipped and the choices are kept.
      if (!StringsEqualNoCase(w->table.c_str(), names[static_cast<std::size_t>(index)].c_str())) {
        w->chosen.clear();
        w->label.clear();
        w->labelNone = false;
      }
      w->table = names[static_cast<std::size_t>(index)];
      SetListSel(combo, index, 1);
    }
    FillGraphColumns(dialog, w);
    // A pie shows one series: each chosen column is one, whatever the buttons said.
    if (w->templateType == kGraphPie) w->seriesInRows = false;
    CheckRadioInGroup(dialog, w->seriesInRows ? kWzRows : kWzColumns, kWzRows, kWzColumns);
    GraphEnable(dialog, kWzRows, w->templateType != kGraphPie);
    GraphEnable(dialog, kWzColumns, w->templateType != kGraphPie);
    WizardColumnsEnable(dialog, w);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  char text[300] = "";
  const int id = static_cast<int>(event->param);
  // Has to come before the switch: the chooser owns the lists and the add, remove and order
  // buttons, and none of these has a case below.
  if (IsListPairControl(&w->chooser, id)) {
    const bool list = id == kWzSource || id == kWzTarget;
    // A list's selection change or double-click; a button's press.
    if (!list || event->a == kFwNotifySelChange || event->a == kFwNotifyDoubleClick) {
      HandleListPairCommand(&w->chooser, id, list && event->a == kFwNotifyDoubleClick ? 1 : 0);
      // A column from a joined table changed the table: the label list shows it too.
      TableRecord *t = WizardTable(*w);
      FwObject label = GraphCtl(dialog, kWzLabel);
      // The label list normally holds one entry more than the table has columns. With 5 columns it
      // has 6; after a join adds a sixth column the counts are equal, and the new name goes in at
      // index 5, ahead of the entry for no label. At other times the counts differ and nothing is
      // added.
      if (t && CountListItems(label) == t->columnCount)
        AddListItem(label, t->columnCount - 1, t->columns[t->columnCount - 1].name);
    }
    WizardColumnsEnable(dialog, w);
    return 0;
  }
  switch (id) {
    case kWzTable:
      // Picking the table already in use changes nothing, so the chosen columns survive; a
      // different table discards them.
      if (GetListFirstSelText(GraphCtl(dialog, kWzTable), text, sizeof text) >= 0 && w->table != text) {
        w->table = text;
        w->chosen.clear();
        w->label.clear();
        w->labelNone = false;
        FillGraphColumns(dialog, w);
      }
      break;
    case kWzLabel: {
      FwObject label = GraphCtl(dialog, kWzLabel);
      const int at = GetListSelIndex(label);
      if (at < 0) break;
      // The last entry is no label column.
      w->labelNone = at == CountListItems(label) - 1;
      GetListItemText(label, at, text, sizeof text);
      w->label = w->labelNone ? std::string() : std::string(text);
      break;
    }
    case kWzRows:
    case kWzColumns:
      w->seriesInRows = GraphChecked(dialog, kWzRows);
      break;
    case kWzFinish:
    case kWzBack:
      // Back stores the choice just as Finish does, so the step shows it again when it reopens,
      // including after a refused Finish.
      w->chosen = GraphListTexts(target, false);
      w->seriesInRows = GraphChecked(dialog, kWzRows);
      w->result = id;
      CloseDialogWindow(dialog);
      return 0;
    case kFwCancel:
      w->result = kFwCancel;
      CloseDialogWindow(dialog);
      return 0;
    case kWzHelp:
      ShowHelpById(1, kWizardColumnsDialog);
      break;
    default:
      break;
  }
  WizardColumnsEnable(dialog, w);
  return 0;
}

// A column's name as a statement names it: plain names stand, others go in quotes as a
// column reference cannot; COL and the number stand for them.
std::string GraphColumnReference(const TableRecord *t, const std::string &name) {
  for (int i = 0; i < t->columnCount; ++i) {
    if (!StringsEqualNoCase(t->columns[i].name, name.c_str())) continue;
    bool plain = !name.empty() && StartsWithLetter(name.c_str());
    for (char c : name) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    // The answer uses the table's own spelling of the name. Total_2 stands as it is, while Net
    // sales as the fourth column becomes COL4, since the space makes it no plain name.
    return plain ? std::string(t->columns[i].name) : "COL" + std::to_string(i + 1);
  }
  // Text that matches no column is passed through untouched, as for an expression entered in the
  // chooser.
  return name;
}

// Whether the chart the template makes can show the choice (a series and a group at
// least, and what the chart's type asks besides). The messages say what is wrong.
bool ValidateGraphChoice(const GraphWizardChoice &w) {
  TableRecord *t = WizardTable(w);
  // A table that is no longer there counts as having no rows.
  const std::int32_t rows = t ? GetTableRowCount(t) : 0;
  const std::int32_t columns = static_cast<std::int32_t>(w.chosen.size());
  const KitChartType type = KitTypeOfChart(w.templateChart);
  const bool inRows = w.seriesInRows || KitTypeNeedsSeriesInRows(type);
  // Three chosen columns and 10 rows make 10 series of 3 groups when the series are in rows, and 3
  // series of 10 groups when they are in columns.
  const std::int32_t series = inRows ? rows : columns, groups = inRows ? columns : rows;
  // (A template that names no chart type makes the default chart, as templateChart says.)
  return ValidateKitGraphShape(type, series, groups, true) != 0;
}

int ComposeWizardStatement(const GraphWizardChoice &w) {
  TableRecord *t = WizardTable(w);
  if (!t || w.chosen.empty()) return 1;
  // The label comes first in the list, ahead of the values. Without one, an empty quoted string
  // holds its place so that the first value column is not taken for the label: "", Sales, Cost.
  std::string list = w.label.empty() ? std::string("\"\"") : GraphColumnReference(t, w.label);
  for (const std::string &c : w.chosen) list += ", " + GraphColumnReference(t, c);
  const std::string path = w.folder + w.subfolder + "/" + w.templateName + ".3tf";
  char text[4096];
  const bool selection = StringsEqualNoCase(w.table.c_str(), kWizardSelection);
  // The text from the resources has to take four strings in this order: the column list, the
  // table, the quoted template path and the clause for the series direction. Series in rows is
  // written as no clause.
  std::snprintf(text, sizeof text, LoadResString(kTextGraphStatement), list.c_str(), selection ? kWizardSelection : t->name,
                GraphQuoted(path).c_str(),
                w.seriesInRows ? "" : " Series In Columns");
  return RunComposedGraphStatement(text);
}

// Runs the wizard: it finds the templates folder, recalls the last template, goes back and forth
// between the two steps, and finally runs the Graph statement. Cancel in either step returns 1; a
// folder without subfolders posts an error and returns 0.
int RunCreateGraphCommand() {
  GraphWizardChoice w;
  struct ThumbnailRelease {
    GraphWizardChoice *w;
    // Releases the picture on each way out of the function. It is declared after w and so is
    // destroyed before it, while the handle can still be read.
    ~ThumbnailRelease() {
      if (w->thumbnail) DestroyDrawTarget(w->thumbnail);
    }
  } release{&w};
  char folder[kMaxPath] = "";
  // A stored folder that is gone (the program moved, or was installed again elsewhere)
  // gives way to the templates that come with the program.
  if (!GetDefaultDirectory(kDefaultDirectoryTemplates, folder, sizeof folder) || !folder[0] ||
      !IsDirectory(folder))
    strcpyn(folder, GraphTemplatesFolder().c_str(), sizeof folder);
  w.folder = folder;
  if (!w.folder.empty() && w.folder.back() != '/') w.folder += '/';
  if (GraphFolderEntries(w.folder, true).empty()) {
    PostError(4, kTextNoTemplateFolder, w.folder.c_str(), nullptr);
    return 0;
  }
  // The template chosen last time, by name and subfolder.
  char remembered[kWizardPrefSubfolderSize + 1] = "";
  // The graph preferences hold the name in bytes 0 to 254 and the subfolder in the 260 bytes from
  // 255 on. These sizes and offsets have to match the SetPreference calls below. The last byte of
  // each part is set to zero, in case the stored text has no end.
  if (GetPreference(remembered, kPrefGraph, 0, kWizardPrefNameSize)) {
    remembered[kWizardPrefNameSize - 1] = 0;
    w.templateName = remembered;
  }
  // The buffer is used for both parts; clearing it keeps the end of the template's name out of the
  // subfolder.
  std::memset(remembered, 0, sizeof remembered);
  if (GetPreference(remembered, kPrefGraph, kWizardPrefNameSize, kWizardPrefSubfolderSize)) {
    remembered[kWizardPrefSubfolderSize - 1] = 0;
    w.subfolder = remembered;
  }
  ClearErrors();
  for (;;) {
    w.result = kFwCancel;
    RunDialog(kDialogKindModal, kWizardTemplateDialog, kDialogStyle, WizardTemplateProc, &w);
    if (w.result != kWzNext) return 1;
    // The inner loop repeats the columns step after a refused choice. Back leaves it for the outer
    // loop and so for the template step; both steps then find the choices made so far in w.
    for (;;) {
      w.result = kFwCancel;
      RunDialog(kDialogKindModal, kWizardColumnsDialog, kDialogStyle, WizardColumnsProc, &w);
      if (w.result == kWzFinish) {
        // A choice the template's chart cannot show: said, and the columns step again.
        if (!ValidateGraphChoice(w)) {
          ReportErrors(1);
          ClearErrors();
          continue;
        }
        // Both buffers are zero-filled and written at their full fixed size, so no remains of a
        // longer earlier name stay behind. The template is remembered once the choice has passed
        // the check, whether or not the statement then succeeds.
        char name[kWizardPrefNameSize] = "", subfolder[kWizardPrefSubfolderSize] = "";
        strcpyn(name, w.templateName.c_str(), sizeof name);
        strcpyn(subfolder, w.subfolder.c_str(), sizeof subfolder);
        SetPreference(name, kPrefGraph, 0, kWizardPrefNameSize);
        SetPreference(subfolder, kPrefGraph, kWizardPrefNameSize, kWizardPrefSubfolderSize);
        // Drops errors posted while the preferences were stored, so that they are not taken for
        // errors of the statement that follows.
        ClearErrors();
        return ComposeWizardStatement(w);
      }
      if (w.result != kWzBack) return 1;
      break;
    }
  }
}

// Saves the graph's look as a template: the name proposed in the templates folder after
// the chart's type, asked with the save dialog.
int RunSaveTemplateCommand(FwObject window, GraphWindowRecord *g) {
  char folder[kMaxPath] = "";
  // If no folder is found the buffer stays empty and the proposal is a bare file name, without a
  // leading slash.
  GetDefaultDirectory(kDefaultDirectoryTemplates, folder, sizeof folder);
  std::string proposed = folder;
  if (!proposed.empty() && proposed.back() != '/') proposed += '/';
  bool horizontal = false;
  const KitChartType type = KitTypeOfChart(g->s, &horizontal);
  proposed += std::string(LoadResString(KitTemplateNameText(type, horizontal))) + LoadResString(kTextTemplateExtension);
  char path[kMaxPath] = "";
  strcpyn(path, proposed.c_str(), sizeof path);
  int kind = kDefaultDirectoryTemplates;
  // A cancelled dialog leaves the proposed name in the buffer: only an accepted one is a choice.
  if (ChooseFileToSave(path, LoadResString(kTextSaveTemplateTitle), 0, &kind, nullptr, nullptr) !=
      kFileDialogAccepted)
    return 1;
  // Returns 0 if saving fails; a cancelled dialog has already returned 1, since it is no error.
  if (!SaveGraphTemplate(window, path)) return 0;
  return 1;
}

// The charting kit's dialogs: a graph made with a template only. Chart options that
// change the chart's type drop the selected item (the chart it belonged to is gone);
// the series options need a selected series; formatting with nothing selected formats
// the whole graph and leaves nothing selected. A refusal is posted, not shown: whoever ran
// the command (the menu, Run Menu Command) tells it, once.
int RunKitCommand(FwObject window, GraphWindowRecord *g, long id) {
  if (!IsKitGraph(g)) {
    PostError(4, kMsgOtherKindOfGraph, nullptr, nullptr);
    return 0;
  }
  switch (id) {
    case kCmdKitChartOptions: {
      // Taken before the dialog, because the statement it runs changes the graph's own settings.
      const int type = g->s.type;
      const int ok = RunChartTypeCommand(window, g);
      // The window's record is looked up again before g is read, since running a statement may
      // have replaced or removed it. The order of the two tests matters: g is read only if it is
      // still the window's record.
      if (GetGraphRecord(window) == g && g->s.type != type) {
        g->selectedItem = kKitNone;
        RedrawGraph(window);
      }
      return ok;
    }
    case kCmdKitSeriesOptions:
      if (g->selectedItem != kKitSeries) {
        PostError(4, kMsgNoSeriesSelected, nullptr, nullptr);
        return 0;
      }
      return RunSeriesCommand(window, g);
    case kCmdKitGridScale: return RunAxisCommand(window, g, false);
    case kCmdKitTitles: return RunGraphTitlesDialog(window, g);
    case kCmdKitView: return RunGraphViewDialog(window, g);
    // Only the formatting command is left at this point, as the caller passes ids from 2002 to
    // 2007.
    default: return RunGraphFormattingDialog(window, g);
  }
}

// Sorts out the menu ids. It returns kMenuCommandNotMine for an id it does not handle, or when a
// graph command comes with no graph in front; otherwise it returns the command's result, where 1
// covers success and cancelling and 0 a failure.
int RunGraphMenuCommand(long id) {
  // The wizard makes a new graph, so it has to be taken before the test for a graph in front.
  if (id == kCmdCreateGraph) return RunCreateGraphCommand();
  const bool kit = id >= kCmdKitChartOptions && id <= kCmdKitFormatting;
  if ((id < kCmdChartType || id > kCmdSeries) && id != kCmdSaveTemplate && !kit) return kMenuCommandNotMine;
  FwObject window = GetFrontWindow();
  GraphWindowRecord *g = GetGraphRecord(window);
  if (!g) return kMenuCommandNotMine;
  // The kit's commands check for themselves that the graph was made with a template, so they leave
  // before the opposite test below.
  if (kit) return RunKitCommand(window, g, id);
  // The chart type, axis and series dialogs work on a graph's own settings; a graph made
  // with a template has the kit's dialogs (2002-2007) for them instead.
  if (id != kCmdSaveTemplate && IsKitGraph(g)) {
    PostError(4, kMsgOtherKindOfGraph, nullptr, nullptr);
    return 0;
  }
  switch (id) {
    case kCmdSaveTemplate: return RunSaveTemplateCommand(window, g);
    case kCmdChartType: return RunChartTypeCommand(window, g);
    case kCmdLabelAxis: return RunAxisCommand(window, g, true);
    case kCmdValueAxis: return RunAxisCommand(window, g, false);
    // Only the series command is left; the range test above has turned away other ids.
    default: return RunSeriesCommand(window, g);
  }
}

}  // namespace

// Registers the one handler that serves the ids of GraphCommand. Until this has run, those
// commands do not reach the code above.
void InstallGraphCommands() {
  AddMenuCommandHandler(RunGraphMenuCommand);
}

}  // namespace cv
