// The layout window's events and what it hears from the rest of the program: paint,
// resize, the zoom keys and the wheel, notices; its tear-down when it closes; frames
// emptied when the window they show closes; the picture drawn again when its objects
// change or a window it frames draws anew.
#include <cmath>

#include "app/close_prompts.h"
#include "foundation/error_stack.h"
#include "windows/layout/layout_window.h"
#include "object_handle.h"
#include "objects/object_values.h"
#include "windows/map/map_tools.h"
#include "queries/queries.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "tables/table_hooks.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace cv {

bool IsLiveLayoutRecord(const LayoutRecord *layout);
void DestroyLayoutRecord(LayoutRecord *layout);
int DrawLayoutForOutput(FwObject window, FwObject target, const IntRect *exportRect, const IntRect *clip,
                        void *data);
void InstallLayoutPrinting();
void InstallLayoutCommands();

namespace {

// A layout drawing its frames makes the framed windows draw: their change notices are not
// news while it does.
int g_layoutDrawing = 0;
// While a window closes, the windows a layout frames may be half taken down: layouts are
// only marked for a later paint then.
int g_windowClosing = 0;

template <typename Fn>
void ForEachLayout(Fn fn) {
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->type != kWinLayout || r->closing || !r->typeRecord) continue;
    auto *l = static_cast<LayoutRecord *>(r->typeRecord);
    if (IsLiveLayoutRecord(l)) fn(r->window, l);
  }
}

void RedrawLayoutHere(FwObject window) {
  if (g_windowClosing > 0) {
    InvalidateWindow(window, nullptr);
    return;
  }
  ++g_layoutDrawing;
  RedrawLayout(window);
  --g_layoutDrawing;
}

bool FramesWindow(LayoutRecord *l, FwObject framed) {
  if (!l->table) return false;
  const std::uint32_t key = FrameWindowKey(framed);
  bool found = false;
  RowCursor cursor;
  if (RowCursorOpen(&cursor, l->table)) {
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    if (NewObject(&handle, &o, kObjPoint, 0)) {
      while (!found && RowCursorNext(&cursor, 1, o)) found = o->type == kObjFrame && o->u.frame.frameWindow == key;
      FreeObject(&handle);
    }
    RowCursorClose(&cursor);
  }
  return found;
}

void LayoutWindowClosing(FwObject window) {
  ++g_windowClosing;
  AppWindowRecord *r = GetWindowRecord(window);
  if (r && r->type == kWinLayout && r->typeRecord && IsLiveLayoutRecord(static_cast<LayoutRecord *>(r->typeRecord))) {
    auto *l = static_cast<LayoutRecord *>(r->typeRecord);
    r->typeRecord = nullptr;
    ForgetLayoutTool(window);
    DestroyLayoutRecord(l);
    --g_windowClosing;
    return;
  }
  // Frames of the closing window become empty frames.
  ForEachLayout([&](FwObject layoutWindow, LayoutRecord *l) {
    if (layoutWindow != window && ClearFramesOfWindow(layoutWindow, l, window) > 0) RedrawLayoutHere(layoutWindow);
  });
  --g_windowClosing;
}

void LayoutStorageRowsChanged(TableStorage *storage) {
  if (!storage || TableCloseNesting() > 0) return;
  ForEachLayout([&](FwObject window, LayoutRecord *l) {
    if (l->table && TableContainsSourceRecord(l->table, storage)) {
      MarkLayoutChanged(l);
      RedrawLayoutHere(window);
    }
  });
}

// The selection moved: a layout whose objects were selected before or are now draws the
// marks of its selection again (Select All, Unselect All, a selection of another table
// taking this one's away) and its menus follow.
void LayoutSelectionChanged(TableStorage *before, TableStorage *now, std::int32_t) {
  if (TableCloseNesting() > 0) return;
  ForEachLayout([&](FwObject window, LayoutRecord *l) {
    if (!l->table) return;
    if (!(before && TableContainsSourceRecord(l->table, before)) && !(now && TableContainsSourceRecord(l->table, now)))
      return;
    RedrawLayoutHere(window);
    if (IsWindowInList(window)) UpdateLayoutWindowMenus(window, l);
  });
}

void LayoutFramedWindowChanged(FwObject window, int type) {
  if (g_layoutDrawing > 0 || type == kWinLayout) return;
  ForEachLayout([&](FwObject layoutWindow, LayoutRecord *l) {
    if (FramesWindow(l, window)) RedrawLayoutHere(layoutWindow);
  });
}

// What the preferences tell every window: the layout counts its rulers in the paper units
// now in force (the page read again from the printer, as its margins may be kept in
// them), and measures its view again in the screen's new pixels per inch, keeping the part
// of the page it showed. Frames draw their windows again over either.
void FollowPreferenceNotice(FwObject window, LayoutRecord *l, std::uint32_t notice) {
  if (notice != kNoticePaperUnits && notice != kNoticeScreenResolution && notice != kNoticeOutputSettings) return;
  l->drawnFrames.clear();
  if (notice == kNoticePaperUnits) {
    if (RefreshLayoutPageMetrics(window, l)) {
      UpdateLayoutPageCount(window, l, true);
      SetLayoutViewCentre(window, l, LayoutViewCentre(l), l->zoom, false, false);
    }
    InitLayoutRulerUnits(l);
  } else if (notice == kNoticeScreenResolution) {
    const DblRect shown = l->view;
    const DblPoint centre = LayoutViewCentre(l);
    const double zoom = l->zoom;
    SetLayoutViewRect(window, l, shown, false, false);
    // The same pixels per inch give the same view again, not one a rounding away.
    if (std::fabs(l->zoom - zoom) <= 1e-9 * zoom) SetLayoutViewCentre(window, l, centre, zoom, false, false);
  }
  MarkLayoutChanged(l);
  RedrawLayoutHere(window);
}

int HandleLayoutEvent(FwObject window, WindowEvent *event, void **typeRecord) {
  auto *l = typeRecord ? static_cast<LayoutRecord *>(*typeRecord) : nullptr;
  if (l && !IsLiveLayoutRecord(l)) l = nullptr;
  if (!l || !event) return DocWindowDefaultEvent(window, event, nullptr);
  std::uint32_t code = event->code;
  if (code == kEvProgram) code = static_cast<std::uint32_t>(event->param1);
  // A text being typed on the page is stored before a scroll or a command reaches the
  // page (a menu pick comes as a command), so that the command sees it as an object of the
  // layout; a Paste of plain text alone goes on into the text.
  if (event->code == kEvCommand || event->code == kEvHScroll || event->code == kEvVScroll)
    EndTextTypingBefore(window, static_cast<int>(event->code),
                        event->code == kEvCommand && event->param2 ? *reinterpret_cast<const std::int32_t *>(event->param2) : 0);
  switch (code) {
    case kEvPaint:
      RedrawLayoutHere(window);
      return 1;
    case kEvResize: {
      ResizeOffscreenBitmap(window);
      SetLayoutViewCentre(window, l, LayoutViewCentre(l), l->zoom, false, false);
      RedrawLayoutHere(window);
      return 1;
    }
    case kEvMouseDown: case kEvMouseUp: case kEvMouseMove: case kEvDoubleClick: case kEvRepeatTool:
      return HandleLayoutMouse(window, l, event);
    case kEvKey: {
      // The keys of a text being typed here are its characters (Esc stores it).
      if (IsTextTypingIn(window)) {
        if (event->param1 == 27) FinishTextTyping(window);
        else TypeTextKey(window, static_cast<int>(event->param1));
        return 1;
      }
      // Esc drops what a tool is dragging.
      if (event->param1 == 27) {
        ForgetLayoutTool(window);
        return 1;
      }
      // '0'..'8' zoom to 2 to the power (digit - 5): '5' is actual size.
      const std::uintptr_t key = event->param1;
      if (key >= '0' && key <= '8') {
        double zoom = 1.0;
        for (int d = static_cast<int>(key - '0'); d < 5; ++d) zoom /= 2;
        for (int d = 5; d < static_cast<int>(key - '0'); ++d) zoom *= 2;
        SetLayoutZoom(window, l, zoom);
        return 1;
      }
      // '+' and '-' (and the wheel, which sends them) zoom in and out a step, twice or half
      // the zoom as a click of the zoom tools, about the view's centre.
      if (key == '+' || key == '-') {
        SetLayoutZoom(window, l, ClampLayoutZoomValue(l->zoom * (key == '+' ? 2.0 : 0.5)));
        return 1;
      }
      return DocWindowDefaultEvent(window, event, nullptr);
    }
    case kEvClose: {
      // A changed layout may ask before it goes (the prompt decides when); a Cancel keeps
      // the window with everything in it.
      if (!l->closeWithoutAsking) {
        const ClosePromptHooks &prompts = GetClosePromptHooks();
        if (prompts.confirmWindowClose && !prompts.confirmWindowClose(window)) return 1;
      }
      CloseAppWindow(window);
      return 1;
    }
    case kEvActivate: {
      const int done = DocWindowDefaultEvent(window, event, nullptr);
      if (event->param1 && IsWindowInList(window)) {
        UpdateLayoutWindowMenus(window, l);
        ShowLayoutZoomText(window, l);
      }
      // Frames that show contents only while the layout is in front follow it.
      if (l->frameContents == kFrameContentsActive && IsWindowInList(window)) RedrawLayoutHere(window);
      return done;
    }
    case kEvDefaultStyle:
      // A font given to the window (Set Window ... Font) is the text style of the text
      // drawn in it from now on, as the Text Style command sets it here.
      if (event->param2) {
        StyleSet set = CurrentStyles();
        set.font = *reinterpret_cast<const FontStyle *>(event->param2);
        ApplyDefaultStyleChanges(&set, static_cast<StyleChangeMask>(event->param1) & kChangeTextStyle);
      }
      return 1;
    case kEvNotification: {
      const auto *n = reinterpret_cast<const WindowNotification *>(event->param2);
      if (n && n->notice == kNoticeRefreshMenus) UpdateLayoutWindowMenus(window, l);
      // The page follows the window's printer: a sheet or orientation chosen in Page
      // Setup re-pages the layout at once, the view kept on the new page.
      if (n && n->notice == kNoticeLooksChanged && (!n->source || n->source == window) &&
          RefreshLayoutPageMetrics(window, l)) {
        UpdateLayoutPageCount(window, l, true);
        SetLayoutViewCentre(window, l, LayoutViewCentre(l), l->zoom, true, false);
        MarkLayoutChanged(l);
      }
      if (n) FollowPreferenceNotice(window, l, n->notice);
      return DocWindowDefaultEvent(window, event, nullptr);
    }
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

}  // namespace

void SetLayoutCloseWithoutAsking(FwObject window) {
  if (LayoutRecord *l = GetLayoutRecord(window)) l->closeWithoutAsking = 1;
}

namespace {

int WriteLayoutWindow(FwObject window, void *, std::string *out, int showState, char *, int flags) {
  return WriteLayoutWindowStatements(window, out, showState, flags);
}

}  // namespace

void InstallLayoutWindow() {
  SetWindowTypeHandler(kWinLayout, HandleLayoutEvent);
  SetWindowOutputDrawer(kWinLayout, DrawLayoutForOutput);
  SetWindowWorkspaceWriter(kWinLayout, WriteLayoutWindow);
  InstallLayoutPrinting();
  InstallLayoutCommands();
  WindowEvents().windowClosing.Add(LayoutWindowClosing);
  TableEvents().storageRowsChanged.Add(LayoutStorageRowsChanged);
  WindowEvents().windowChanged.Add(LayoutFramedWindowChanged);
  SelectionChangeListeners().Add(LayoutSelectionChanged);
  SetFrameWindowTitleFunction(FramedWindowTitle);
}

}  // namespace cv
