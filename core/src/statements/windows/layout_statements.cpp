// Layout [Position (x, y) [Units u]] [Width w [Units u]] [Height h [Units u]] [Min | Max]
// opens a layout window; Set Layout [Window w] changes its view (Center (x, y), Zoom n
// per cent or Zoom To Fit), its page extents (Extents (across, down) or Extents To Fit),
// its page breaks and ruler, how frames show their windows (Frame Contents On | Active |
// Off) and the opacity of its objects (Objects Alpha n | Translucency n). Every clause is
// read and checked before the layout changes. The Create statements draw into a layout
// window as new objects of its Layout table; a frame's Title names the window it shows.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/layout/layout_window.h"
#include "statements/objects/object_statements.h"
#include "language/lexer/token.h"
#include "statements/windows/window_placement_clauses.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"
#include "rect.h"

namespace cv {

namespace {


int RunLayoutStatement(int) {
  NextToken();
  WindowPlacementClauses place;
  for (;;) {
    int read = 0;
    if (!ParseWindowPlacementClause(&place, &read)) return 0;
    if (!read) break;
  }
  if (IsCompileMode()) return 1;
  int rect[4];
  WindowPlacementRect(place, rect);
  FwObject window = CreateLayoutWindow(place.position || place.width > 0 || place.height > 0 ? rect : nullptr);
  if (!window) return 0;
  if (place.show) SetAppWindowShowState(window, place.show);
  return 1;
}

struct SetLayoutClauses {
  bool centre = false;
  double cx = 0, cy = 0;
  bool zoom = false, zoomToFit = false;
  double zoomPercent = 100;
  bool extents = false, extentsToFit = false;
  std::int32_t across = 1, down = 1;
  int pageBreaks = -1, ruler = -1, frameContents = -1, alpha = -1;
};

// "on" / "off" after a word, on when neither follows.
int OptionalOnOff() {
  if (IsKeyword(kKwOn)) {
    NextToken();
    return 1;
  }
  if (IsKeyword(kKwOff)) {
    NextToken();
    return 0;
  }
  return 1;
}

int ParseSetLayoutItems(SetLayoutClauses *c) {
  bool any = false;
  for (;;) {
    if (IsKeyword(kKwCenter)) {
      NextToken();
      if (!ParsePointClause(&c->cx, &c->cy)) return 0;
      c->centre = true;
    } else if (IsKeyword(kKwZoom)) {
      NextToken();
      if (IsKeyword(kKwTo)) {
        NextToken();
        if (!ExpectKeyword(kKwFit)) return 0;
        c->zoomToFit = true;
      } else {
        if (!ParseDoubleClause(&c->zoomPercent)) return 0;
        c->zoom = true;
      }
    } else if (IsKeyword(kKwExtents)) {
      NextToken();
      if (IsKeyword(kKwTo)) {
        NextToken();
        if (!ExpectKeyword(kKwFit)) return 0;
        c->extentsToFit = true;
      } else {
        double across = 1, down = 1;
        if (!ParsePointClause(&across, &down)) return 0;
        auto count = [](double v) -> std::int32_t {
          if (!(v >= 1)) return 1;
          return v > 2e9 ? 2000000000 : static_cast<std::int32_t>(v);
        };
        c->across = count(across);
        c->down = count(down);
        c->extents = true;
      }
    } else if (IsKeyword(kKwPagebreaks)) {
      NextToken();
      c->pageBreaks = OptionalOnOff();
    } else if (IsKeyword(kKwRuler)) {
      NextToken();
      c->ruler = OptionalOnOff();
    } else if (IsKeyword(kKwFrame)) {
      NextToken();
      if (!ExpectKeyword(kKwContents)) return 0;
      if (IsKeyword(kKwOn)) c->frameContents = kFrameContentsOn;
      else if (IsKeyword(kKwActive)) c->frameContents = kFrameContentsActive;
      else if (IsKeyword(kKwOff)) c->frameContents = kFrameContentsOff;
      else {
        PostError(4, kMsgBadFrameContents, TokenBuffer(), nullptr);
        return 0;
      }
      NextToken();
    } else if (IsKeyword(kKwObjects)) {
      NextToken();
      if (IsKeyword(kKwAlpha) || IsKeyword(kKwTranslucency)) {
        const bool translucency = IsKeyword(kKwTranslucency);
        NextToken();
        double v = 0;
        if (!ParseDoubleClause(&v)) return 0;
        if (!IsCompileMode()) {
          if (translucency ? !(v >= 0 && v <= 100) : !(v >= 0 && v <= 255)) {
            char value[32];
            std::snprintf(value, sizeof value, "%g", v);
            PostError(4, kMsgClauseValueRange, translucency ? "Objects Translucency" : "Objects Alpha", value);
            return 0;
          }
          c->alpha = translucency ? static_cast<int>(255.0 - v * 2.55) : static_cast<int>(v);
        }
      }
    } else {
      break;
    }
    any = true;
  }
  if (!any) {
    ReportSyntaxError(kKwZoom);
    return 0;
  }
  return 1;
}

int RunSetLayoutStatement(int) {
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinLayout)) return 0;
  SetLayoutClauses c;
  if (!ParseSetLayoutItems(&c)) return 0;
  if (IsCompileMode()) return 1;
  const auto w = static_cast<FwObject>(window);
  LayoutRecord *l = GetLayoutRecord(w);
  if (!l) {
    PostError(4, kMsgLayoutWindowRequired, nullptr, nullptr);
    return 0;
  }
  // The centre in the layout's own inches, checked before anything changes.
  DblPoint centre{(l->view.x1 + l->view.x2) / 2, (l->view.y1 + l->view.y2) / 2};
  if (c.centre) {
    CoordSys current{};
    GetCurrentCoordSys(&current);
    DblPoint in{c.cx, c.cy};
    IntPoint internal{};
    CoordsToIntPoints(&in, &internal, &current, 1);
    CoordTransform t;
    InitCoordTransform(&t, &current, &l->tableCs);
    IntPoint twips{};
    TransformPointsForward(&internal, &twips, &t, 1);
    // Longitude and latitude (the Lexaform window's own system) read as lengths land far
    // off the page, pinned to the grid's edge: refused as the Create statements refuse
    // such a point, rather than showing some other part of the page.
    if (twips.x <= -kObjectGridLimit || twips.x >= kObjectGridLimit || twips.y <= -kObjectGridLimit ||
        twips.y >= kObjectGridLimit) {
      char x[40], y[40];
      std::snprintf(x, sizeof x, "%g", c.cx);
      std::snprintf(y, sizeof y, "%g", c.cy);
      PostError(4, kMsgObjectOffLayoutPage, x, y);
      return 0;
    }
    centre = DblPoint{static_cast<double>(twips.x) / kTwipsPerInch, static_cast<double>(twips.y) / kTwipsPerInch};
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) {
      ReportSyntaxError(kKwCenter);
      return 0;
    }
  }
  if (c.ruler >= 0) l->ruler = static_cast<std::uint16_t>(c.ruler);
  if (c.pageBreaks >= 0) l->pageBreaks = static_cast<std::uint16_t>(c.pageBreaks);
  if (c.frameContents >= 0) l->frameContents = static_cast<std::uint16_t>(c.frameContents);
  if (c.alpha >= 0) l->objectsAlpha = static_cast<std::uint16_t>(c.alpha);
  if (c.extentsToFit) {
    std::int32_t across = 1, down = 1;
    FitLayoutPagesToObjects(l, &across, &down);
    l->pagesAcross = across;
    l->pagesDown = down;
    ComputeLayoutExtents(l);
  } else if (c.extents) {
    l->pagesAcross = c.across;
    l->pagesDown = c.down;
    ComputeLayoutExtents(l);
  }
  if (c.zoomToFit) {
    SetLayoutViewRect(w, l, l->extents, false, true);
  } else if (c.centre || c.zoom) {
    const double zoom = c.zoom ? ClampLayoutZoomValue(c.zoomPercent / 100.0) : l->zoom;
    SetLayoutViewCentre(w, l, centre, zoom, false, true);
  } else if (c.ruler >= 0 || c.extents || c.extentsToFit) {
    // The view area changed with the ruler or the page: the same centre and zoom.
    SetLayoutViewCentre(w, l, centre, l->zoom, false, false);
  }
  MarkLayoutChanged(l);
  RedrawLayout(w);
  return 1;
}

// Frames and objects drawn into a layout window.
int AddLayoutObject(long window, const ObjectRecord *object, const CoordSys *cs) {
  FwObject w = static_cast<FwObject>(window);
  if (!GetLayoutRecord(w)) {
    PostError(4, kMsgLayoutWindowRequired, nullptr, nullptr);
    return 0;
  }
  if (cs && !ObjectLiesOnLayoutPage(w, object, cs)) return 0;
  return AddObjectToLayoutWindow(w, object, cs);
}

// The window a frame's Title names, among the kinds a frame can show.
void FindFrameWindowByTitle(const char *title, long *window, int *windowType) {
  *window = 0;
  *windowType = 0;
  int type = 0;
  FwObject w = 0;
  if (!FindWindowByTitle(title, &type, &w)) return;
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 12: case 13: case 15: case 27: case 28:
      *window = static_cast<long>(w);
      *windowType = type;
      break;
    default:
      break;
  }
}

}  // namespace

void InstallLayoutStatements() {
  const int checked = kHandlerParsesInCompileMode;
  RegisterStatementHandler(kDispatchMain, kKwLayout, RunLayoutStatement, checked);
  RegisterStatementHandler(kDispatchSet, kKwLayout, RunSetLayoutStatement, checked);
  SetCreateTargetAdder(kWinLayout, AddLayoutObject);
  CreateTargetHooks hooks = GetCreateTargetHooks();
  if (!hooks.findWindowByTitle) hooks.findWindowByTitle = FindFrameWindowByTitle;
  SetCreateTargetHooks(hooks);
}

}  // namespace cv
