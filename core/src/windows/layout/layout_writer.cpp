// The statements that make a layout again: Layout with the window's place, the layout's
// coordinate system (the session's own put back at the end), each object as a Create
// statement in row order (frames with the title of the window they show, which the
// workspace has made before its layouts; a window whose title another window shares too,
// as two legends of one map do, by the variable the workspace kept its id in), then the
// page extents, ruler, page breaks, frame contents, zoom and centre. Every statement after
// the Layout one names the layout by a variable kept for it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_window_writer.h"
#include "object_handle.h"
#include "interchange/object_text.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

constexpr unsigned kTextLayoutPosition = 6563;
constexpr unsigned kTextLayoutSize = 6589;

std::string LayoutNumber(double d) { return RoundTripDoubleText(d); }

std::string Inches(std::int32_t twips) { return LayoutNumber(static_cast<double>(twips) / kTwipsPerInch); }

// The variable the layout's statements name their layout by: making a frame may bring the
// framed window forward, and a statement without a window would then go to that window.
constexpr char kLayoutVariable[] = "workspaceLayoutWindow";

std::string FrameStatement(const ObjectRecord *o) {
  const IntRect &r = o->mbr;
  std::string s = std::string("Create Frame Into Window ") + kLayoutVariable + " (" + Inches(r.x1) + "," + Inches(r.y1) + ") (" + Inches(r.x2) + "," + Inches(r.y2) + ")";
  PenStyle pen{};
  BrushStyle brush{};
  GetObjectBorderPen(o, &pen);
  GetObjectBrush(o, &brush);
  char clause[kStyleClauseSize] = "";
  if (FormatPenClause(pen, clause, sizeof clause)) s += std::string(" ") + clause;
  if (FormatBrushClause(brush, clause, sizeof clause)) s += std::string(" ") + clause;
  const std::string title = FramedWindowTitle(o->u.frame.frameWindow);
  const std::string variable = WorkspaceWindowVariable(FindFramedWindow(o->u.frame.frameWindow, nullptr));
  if (!variable.empty()) {
    s += " From Window " + variable;
  } else if (!title.empty()) {
    s += " Title " + StatementTextExpression(title.c_str());
  }
  s += (o->u.frame.frameFlags & 1u) ? " FillFrame On" : " FillFrame Off";
  // Clauses end with a blank; one is enough between words.
  std::string out;
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + "\n";
}

const char *LayoutOnOff(int v) { return v ? "On" : "Off"; }

// Each frame's window of one layout that its title does not name alone.
void CollectSharedTitleWindows(LayoutRecord *l, std::vector<FwObject> *out) {
  RowCursor cursor;
  if (!l->table || !RowCursorOpen(&cursor, l->table)) return;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (NewObject(&handle, &o, kObjPoint, 0)) {
    while (RowCursorNext(&cursor, 1, o)) {
      if (o->type != kObjFrame) continue;
      const FwObject w = FindFramedWindow(o->u.frame.frameWindow, nullptr);
      if (!w || std::find(out->begin(), out->end(), w) != out->end()) continue;
      // A title numbered beside others of the same text is not read back with its number.
      const AppWindowRecord *r = GetWindowRecord(w);
      const std::string title = FramedWindowTitle(o->u.frame.frameWindow);
      char shown[kWindowTitleSize + 8] = "";
      GetWinText(w, shown, sizeof shown);
      const bool numbered = r && std::strcmp(shown, r->title) != 0;
      if (numbered || !TitleNamesWindowAlone(title.c_str(), w)) out->push_back(w);
    }
    FreeObject(&handle);
  }
  RowCursorClose(&cursor);
}

}  // namespace

std::vector<FwObject> FramedWindowsSharingTitles() {
  std::vector<FwObject> windows;
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->closing || r->type != kWinLayout) continue;
    if (LayoutRecord *l = GetLayoutRecord(r->window)) CollectSharedTitleWindows(l, &windows);
  }
  return windows;
}

int WriteLayoutWindowStatements(FwObject window, std::string *out, int showState, int flags) {
  LayoutRecord *l = GetLayoutRecord(window);
  if (!l || !out) return 0;
  std::string s = "Layout\n";
  if (!(flags & 1)) {
    double x = 0, y = 0, width = 0, height = 0;
    GetWindowNormalPlacementInches(window, &x, &y, &width, &height);
    char text[1024];
    std::snprintf(text, sizeof text, LoadResString(kTextLayoutPosition), LayoutNumber(x).c_str(), LayoutNumber(y).c_str());
    s += text;
    std::snprintf(text, sizeof text, LoadResString(kTextLayoutSize), LayoutNumber(width).c_str(), LayoutNumber(height).c_str(),
                  showState == 1 ? "Min" : showState == 2 ? "Max" : "");
    s += text;
  }
  RequireWorkspaceVersion(700);
  s += std::string("  Dim ") + kLayoutVariable + " As Integer\n  " + kLayoutVariable + " = FrontWindow()\n";
  s += "  Dim uniqueStringName As String\n  uniqueStringName = \"Set \" + SessionInfo(1)\n";
  s += "  Set CoordSys Layout Units \"in\"\n";
  RowCursor cursor;
  if (l->table && RowCursorOpen(&cursor, l->table)) {
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    if (NewObject(&handle, &o, kObjPoint, 0)) {
      while (RowCursorNext(&cursor, 1, o)) {
        if (o->type == kObjFrame) {
          s += "  " + FrameStatement(o);
          continue;
        }
        std::string text;
        if (!WriteObjectText(&text, o, &l->tableCs, kObjectTextStatement)) continue;
        // Into the layout, named right after the object's keyword.
        const std::size_t word = text.find_first_of(" \n");
        if (word != std::string::npos) text.insert(word, std::string(" Into Window ") + kLayoutVariable);
        s += "  Create " + text;
      }
      FreeObject(&handle);
    }
    RowCursorClose(&cursor);
  }
  const char *contents = l->frameContents == kFrameContentsOff ? "Off" : l->frameContents == kFrameContentsOn ? "On" : "Active";
  char line[512];
  // The page counts as they are (Extents To Fit would lose pages the user asked for).
  std::snprintf(line, sizeof line, "  Set Layout Window %s Extents (%ld, %ld) Ruler %s Pagebreaks %s Frame Contents %s\n", kLayoutVariable,
                static_cast<long>(l->pagesAcross), static_cast<long>(l->pagesDown), LayoutOnOff(l->ruler),
                LayoutOnOff(l->pageBreaks), contents);
  s += line;
  const DblPoint centre = LayoutViewCentre(l);
  s += std::string("  Set Layout Window ") + kLayoutVariable + " Zoom " + LayoutNumber(l->zoom * 100) + " Center (" + LayoutNumber(centre.x) + "," +
       LayoutNumber(centre.y) + ")";
  if (l->objectsAlpha != 255) {
    std::snprintf(line, sizeof line, " Objects Alpha %hu", l->objectsAlpha);
    s += line;
    RequireWorkspaceVersion(950);
  }
  s += "\n";
  const std::string smoothing = WindowSmoothingText(window, false, true);
  if (!smoothing.empty()) s += std::string("  Set Window ") + kLayoutVariable + smoothing + "\n";
  s += "  Run Command uniqueStringName\n  Undim uniqueStringName\n";
  s += std::string("  Undim ") + kLayoutVariable + "\n";
  *out += s;
  // Its changes are kept once the workspace is on disk (not by a copy of the window).
  MarkWhenWorkspaceSaved([l] { l->modified = 0; });
  return 1;
}

}  // namespace cv
