// The text tool of map and layout windows (tool 9): a click starts a text at the point,
// the keys type it (Enter starts a new line, Backspace takes the last character or line
// break back) and the characters appear at once in the current text style (on a layout,
// sized as the page shows at its zoom); a click elsewhere, another tool or the window
// going to the back stores what was typed as a text object of the map's drawing target
// (the editable layer, else the cosmetic layer) or of the layout, as one Undo New Object.
// One text is typed at a time in the whole application. A scroll or a command stores the
// text first; a Paste of plain text alone goes on at the end of the text instead.
#include <algorithm>
#include <string>

#include "coordsys/display_transform.h"
#include "tables/edits/edit_store.h"
#include "windows/layout/layout_window.h"
#include "language/statements/statement_files.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_window_services.h"
#include "tables/edits/row_edit.h"
#include "render/fonts.h"
#include "render/text_objects.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr std::size_t kMaxTypedText = 2048;

struct Typing {
  bool active = false;
  bool running = false;   // re-entry guard
  FwObject window = 0;
  std::string text;
  IntPoint start{};
} g_typing;

// The text typed so far as an object of the table it goes into: the map's drawing target
// layer's, or the layout's (null: none).
ObjectHandle MakeTypedObject(FwObject window, const std::string &text, TableRecord **tableOut,
                             DisplayContext *ctxOut) {
  if (text.empty()) return nullptr;
  TableRecord *table = nullptr;
  double scale = 0;   // the display scale the text is made at (0: as it is)
  if (MapWindowRecord *map = GetMapRecord(window)) {
    LayerRecord *layer = GetMapDrawingTargetLayer(window, map);
    if (!layer || !layer->table) return nullptr;
    InitCoordTransform(ctxOut, &map->cs, &layer->tableCs);
    table = layer->table;
  } else if (LayoutRecord *l = GetLayoutRecord(window)) {
    if (!l->table) return nullptr;
    // As the window shows the page: its size follows the zoom.
    const IntRect device = LayoutViewArea(window, l);
    CoordSys display = l->tableCs;
    SetDisplayCoordSys(&display, &device, &l->view);
    InitCoordTransform(ctxOut, &display, &l->tableCs);
    table = l->table;
    scale = l->zoom;
  } else {
    return nullptr;
  }
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjText, 0)) return nullptr;
  const FontStyle font = GetCurrentStyles()->font;
  const DblPoint anchor{static_cast<double>(g_typing.start.x), static_cast<double>(g_typing.start.y)};
  FwObject device = GetOffscreenMeasuringSurface(window);
  const double keptScale = GetDisplayScale();
  if (scale > 0) SetDisplayScale(scale);
  const int made = CreateTextObject(device, o, ctxOut, &font, text.c_str(), static_cast<int>(text.size()), &anchor);
  SetDisplayScale(keptScale);
  if (!made) {
    FreeObject(&handle);
    return nullptr;
  }
  UnlockObject(handle);
  if (tableOut) *tableOut = table;
  return handle;
}

// The map drawn again: its paint draws the typed text over it.
void RedrawTyping() {
  FwObject window = g_typing.window;
  if (!window) return;
  if (GetLayoutRecord(window)) RedrawLayout(window);
  else RedrawMapHighlights(window);
  InvalidateWindow(window, nullptr);
}

bool TakesText(FwObject window) { return GetMapRecord(window) || GetLayoutRecord(window); }

int StoreTyped() {
  std::string text = g_typing.text;
  // A trailing line break adds no line to the object.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  FwObject window = g_typing.window;
  if (text.empty() || !TakesText(window)) return 0;
  TableRecord *table = nullptr;
  DisplayContext ctx{};
  ObjectHandle h = MakeTypedObject(window, text, &table, &ctx);
  if (!h) return 0;
  const ObjectRecord *o = LockObject(h);
  int ok = 0;
  {
    TableOperationScope operation(kOperationNewObject);
    ok = operation.End(StoreRowObject(table, 0, o, kOperationNewObject, nullptr, -1));
  }
  UnlockObject(h);
  FreeObject(&h);
  if (ok)
    if (LayoutRecord *l = GetLayoutRecord(window)) MarkLayoutChanged(l);
  return ok;
}

}  // namespace

int FinishTextTyping(FwObject window) {
  if (!g_typing.active || g_typing.running || (window && g_typing.window != window)) return 0;
  g_typing.running = true;
  g_typing.active = false;
  const int ok = StoreTyped();
  FwObject w = g_typing.window;
  g_typing.text.clear();
  g_typing.window = 0;
  g_typing.running = false;
  if (GetMapRecord(w)) RedrawMapWindow(w);
  else if (GetLayoutRecord(w)) RedrawLayout(w);
  return ok;
}

int IsTextTypingIn(FwObject window) { return g_typing.active && window && g_typing.window == window ? 1 : 0; }

void DrawTypedTextOver(FwObject window, FwObject target) {
  if (!g_typing.active || !window || window != g_typing.window || !target || g_typing.text.empty()) return;
  DisplayContext ctx{};
  ObjectHandle h = MakeTypedObject(window, g_typing.text, nullptr, &ctx);
  if (!h) return;
  const double keptScale = GetDisplayScale();
  if (const LayoutRecord *l = GetLayoutRecord(window)) SetDisplayScale(l->zoom);
  if (const ObjectRecord *o = LockObject(h)) DrawTextObject(&o->u.text.font, o, target, &ctx);
  SetDisplayScale(keptScale);
  UnlockObject(h);
  FreeObject(&h);
}

int IsTextTyping() { return g_typing.active ? 1 : 0; }
const char *TypedText() { return g_typing.text.c_str(); }

int PasteIntoTypedText(FwObject window, const std::string &text) {
  if (!g_typing.active || g_typing.running || !window || g_typing.window != window) return -1;
  std::string &t = g_typing.text;
  const std::size_t room = t.size() < kMaxTypedText ? kMaxTypedText - t.size() : 0;
  if (text.size() > room) SoundBeep();
  t.append(text, 0, std::min(room, text.size()));
  RedrawTyping();
  return 1;
}

int ClipboardHoldsPlainTextOnly() {
  return HasClipboardFormat(kFwClipboardText, nullptr) && !HasClipboardFormat(kFwClipboardNamed, kClipFormatMapObjects) &&
                 !HasClipboardFormat(kFwClipboardNamed, kClipFormatTextObjects)
             ? 1
             : 0;
}

void EndTextTypingBefore(FwObject window, int eventCode, long command) {
  if (!g_typing.active || g_typing.window != window) return;
  constexpr long kPaste = 204;
  const bool ends = eventCode == kEvHScroll || eventCode == kEvVScroll ||
                    (eventCode == kEvCommand && (command != kPaste || !ClipboardHoldsPlainTextOnly()));
  if (ends) FinishTextTyping(window);
}

int TextTypingBeforeMenuCommand(long command) {
  // Redraw Window shows the same view again, the text being typed over it.
  constexpr long kRedrawWindow = 610;
  if (command == kRedrawWindow) return kMenuCommandGoesOn;
  if (g_typing.active && !g_typing.running) EndTextTypingBefore(g_typing.window, kEvCommand, command);
  return kMenuCommandGoesOn;
}

int StartTextTyping(FwObject window, IntPoint at) {
  if (!TakesText(window) || g_typing.running) return 0;
  // A click while a text is typed stores that one and starts the next.
  if (g_typing.active) FinishTextTyping(0);
  g_typing.active = true;
  g_typing.window = window;
  g_typing.start = at;
  g_typing.text.clear();
  return 1;
}

int TypeTextKey(FwObject window, int code) {
  if (!g_typing.active || g_typing.window != window || g_typing.running) {
    SoundBeep();
    return 0;
  }
  std::string &t = g_typing.text;
  if (code == 8) {
    if (t.empty()) return 1;
    t.pop_back();
  } else if (code == 10 || code == 13) {
    if (t.size() >= kMaxTypedText) {
      SoundBeep();
      return 0;
    }
    t.push_back('\n');
  } else if (code >= 32 && code < 256 && code != 127 && t.size() < kMaxTypedText) {
    t.push_back(static_cast<char>(code));
  } else {
    SoundBeep();
    return 0;
  }
  RedrawTyping();
  return 1;
}

int HandleTextTool(FwObject window, WindowEvent *event) {
  if (!event) return 0;
  switch (event->code) {
    case kEvMouseDown:
      StartTextTyping(window, ToolEventPoint(event));
      return 1;
    case kEvRepeatTool:
      FinishTextTyping(window);
      return 1;
    case kEvKey:
      TypeTextKey(window, static_cast<int>(event->param1));
      return 1;
    default:
      return 0;
  }
}

}  // namespace cv
