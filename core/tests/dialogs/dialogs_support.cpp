/*
 * Replaces the dialogs' drawing and table list with fakes that tests can inspect, and resets
 * dialog state between tests. While a RecordingDrawing lives, each bitmap is an entry in one
 * shared recorder, and each drawing call is appended to the entry it draws on, where Calls finds
 * it. The fake tables stay the caller's property and are reached through a global pointer until
 * RemoveFakeTables. Both fakes rest on single globals, so only one of each can be in use at a
 * time.
 */
#include "dialogs_support.h"

#include <strings.h>

#include <map>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "dialogs/progress_meter.h"
#include "dialogs/reference_grid.h"
#include "dialogs/window_painting.h"

namespace dlgtest {

namespace {

struct Bitmap {
  int w = 0, h = 0;
  std::vector<DrawCall> calls;
};

// Handles count up from 1000 and are not reused, so a destroyed one stays unknown; 0 is left to
// mean failure.
struct Recorder {
  std::map<cv::BitmapHandle, Bitmap> bitmaps;
  cv::BitmapHandle next = 1000;
  bool failCreate = false;
};

Recorder *g_recorder = nullptr;
// Calls returns a reference, so the empty answer needs an object that lasts.
const std::vector<DrawCall> kNone;

// Undoes the cast made in Begin. An unknown surface gives null, and the callers then drop the
// call.
Bitmap *Of(cv::DrawSurface *s) {
  auto it = g_recorder->bitmaps.find(reinterpret_cast<cv::BitmapHandle>(s));
  return it == g_recorder->bitmaps.end() ? nullptr : &it->second;
}

cv::BitmapHandle Create(int w, int h) {
  if (g_recorder->failCreate) {
    // Cleared at once, so that one request fails exactly one creation.
    g_recorder->failCreate = false;
    return 0;
  }
  cv::BitmapHandle b = g_recorder->next++;
  g_recorder->bitmaps[b] = Bitmap{w, h, {}};
  return b;
}
void Destroy(cv::BitmapHandle b) { g_recorder->bitmaps.erase(b); }
int Size(cv::BitmapHandle b, int *w, int *h) {
  auto it = g_recorder->bitmaps.find(b);
  if (it == g_recorder->bitmaps.end()) return 0;
  if (w) *w = it->second.w;
  if (h) *h = it->second.h;
  return 1;
}
cv::BitmapHandle Copy(cv::BitmapHandle b) {
  auto it = g_recorder->bitmaps.find(b);
  if (it == g_recorder->bitmaps.end()) return 0;
  cv::BitmapHandle c = g_recorder->next++;
  // The copy takes over the calls recorded so far as well as the size; later calls go to each
  // separately.
  g_recorder->bitmaps[c] = it->second;
  return c;
}
cv::DrawSurface *Begin(cv::BitmapHandle b) {
  // The surface is the handle's number in pointer form. It must never be dereferenced, only passed
  // back to Of.
  return g_recorder->bitmaps.count(b) ? reinterpret_cast<cv::DrawSurface *>(b) : nullptr;
}
void Clip(cv::DrawSurface *s, const cv::DrawRect *r) {
  DrawCall c;
  c.op = "clip";
  if (r) c.rect = *r;
  // A clip has no brush, so the flag is borrowed to tell a given rectangle from a null one, which
  // leaves rect at its default.
  c.hasBrush = r != nullptr;
  if (Bitmap *b = Of(s)) b->calls.push_back(c);
}
void Rect(cv::DrawSurface *s, const cv::DrawRect &r, const cv::PenStyle *pen,
          const cv::BrushStyle *brush) {
  DrawCall c;
  c.op = "rect";
  c.rect = r;
  if (pen) {
    c.hasPen = true;
    c.pen = *pen;
  }
  if (brush) {
    c.hasBrush = true;
    c.brush = *brush;
  }
  if (Bitmap *b = Of(s)) b->calls.push_back(c);
}
void Line(cv::DrawSurface *s, int x1, int y1, int x2, int y2, const cv::PenStyle &pen) {
  DrawCall c;
  c.op = "line";
  // Holds the two end points as given, so left may be greater than right for a line drawn
  // leftwards.
  c.rect = cv::DrawRect{x1, y1, x2, y2};
  c.hasPen = true;
  c.pen = pen;
  if (Bitmap *b = Of(s)) b->calls.push_back(c);
}
void Polygon(cv::DrawSurface *s, const cv::DrawPoint *p, int n, const cv::PenStyle *pen,
             const cv::BrushStyle *brush) {
  DrawCall c;
  c.op = "polygon";
  c.points.assign(p, p + n);
  if (pen) {
    c.hasPen = true;
    c.pen = *pen;
  }
  if (brush) {
    c.hasBrush = true;
    c.brush = *brush;
  }
  if (Bitmap *b = Of(s)) b->calls.push_back(c);
}
void Text(cv::DrawSurface *s, int x, int y, const char *t, int n, const cv::FontStyle *,
          std::uint32_t colour) {
  DrawCall c;
  c.op = "text";
  c.rect = cv::DrawRect{x, y, x, y};
  // Takes exactly n bytes, so the text needs no terminator. The font is not recorded.
  c.text.assign(t, static_cast<std::size_t>(n));
  c.colour = colour;
  if (Bitmap *b = Of(s)) b->calls.push_back(c);
}
void Symbol(cv::DrawSurface *s, const cv::DrawRect &r, const cv::SymbolStyle &sym) {
  DrawCall c;
  c.op = "symbol";
  c.rect = r;
  // The symbol's code is kept in the colour field, where a test has to look for it.
  c.colour = static_cast<std::uint32_t>(sym.code);
  if (Bitmap *b = Of(s)) b->calls.push_back(c);
}
void Blit(cv::DrawSurface *s, cv::BitmapHandle, const cv::DrawRect &from, int x, int y, int w,
          int h) {
  DrawCall c;
  c.op = "bitmap";
  // The target as edges: x 5, y 6, w 10, h 20 gives 5, 6, 15, 26. Of the source only the top left
  // corner is kept, as the single point.
  c.rect = cv::DrawRect{x, y, x + w, y + h};
  c.points.push_back(cv::DrawPoint{from.left, from.top});
  if (Bitmap *b = Of(s)) b->calls.push_back(c);
}

std::vector<FakeTable> *g_tables = nullptr;
int g_selection = -1;

}  // namespace

RecordingDrawing::RecordingDrawing() {
  g_recorder = new Recorder;
  // Starts from the hooks in force, so any that are not replaced here keep working.
  cv::DialogDrawing d = cv::GetDialogDrawing();
  d.createBitmap = Create;
  d.destroyBitmap = Destroy;
  d.bitmapSize = Size;
  d.copyBitmap = Copy;
  d.beginDraw = Begin;
  d.endDraw = nullptr;
  d.setClip = Clip;
  d.rectangle = Rect;
  d.line = Line;
  d.polygon = Polygon;
  d.text = Text;
  d.symbol = Symbol;
  d.drawBitmap = Blit;
  cv::SetDialogDrawing(d);
}

RecordingDrawing::~RecordingDrawing() {
  // Pictures made while recording must not outlive it.
  cv::FreePaletteBitmaps();
  // The palette is freed first, while Destroy is still installed and has a recorder to erase from.
  // The hooks go back before the recorder is deleted, because they use it without a null check.
  cv::ResetDialogDrawing();
  delete g_recorder;
  g_recorder = nullptr;
}

// The reference is good only until that bitmap is destroyed or the recording ends.
const std::vector<DrawCall> &RecordingDrawing::Calls(cv::BitmapHandle bitmap) const {
  auto it = g_recorder->bitmaps.find(bitmap);
  return it == g_recorder->bitmaps.end() ? kNone : it->second.calls;
}

int RecordingDrawing::LiveBitmaps() const { return static_cast<int>(g_recorder->bitmaps.size()); }
void RecordingDrawing::FailNextCreate() { g_recorder->failCreate = true; }

// The info records point into the tables' own strings, and table handles are addresses of vector
// elements. The vector must therefore outlive the installation and not be resized or renamed
// meanwhile. A negative selectionIndex means no selection table.
void InstallFakeTables(std::vector<FakeTable> *tables, int selectionIndex) {
  g_tables = tables;
  g_selection = selectionIndex;
  for (auto &t : *tables) {
    t.info.name = t.name.c_str();
    t.info.dataFile = t.dataFile.c_str();
  }
  cv::TableListProvider p;
  p.tableCount = [] { return static_cast<int>(g_tables->size()); };
  p.nthTable = [](int i) -> cv::DialogTable { return &(*g_tables)[static_cast<std::size_t>(i)]; };
  p.describe = [](cv::DialogTable t, cv::DialogTableInfo *info) {
    *info = static_cast<const FakeTable *>(t)->info;
  };
  p.findTable = [](const char *name) -> cv::DialogTable {
    // Case is ignored and the first match wins, so of "Roads" and "ROADS" the earlier one is
    // found.
    for (auto &t : *g_tables)
      if (strcasecmp(t.name.c_str(), name) == 0) return &t;
    return nullptr;
  };
  p.selectionTable = []() -> cv::DialogTable {
    return g_selection >= 0 ? &(*g_tables)[static_cast<std::size_t>(g_selection)] : nullptr;
  };
  p.columnCount = [](cv::DialogTable t) {
    return static_cast<int>(static_cast<const FakeTable *>(t)->columns.size());
  };
  p.describeColumn = [](cv::DialogTable t, int i, cv::DialogColumnInfo *info) {
    const FakeColumn &c = static_cast<const FakeTable *>(t)->columns[static_cast<std::size_t>(i)];
    info->name = c.name.c_str();
    info->type = c.type;
    info->updatable = c.updatable;
    info->indexed = c.indexed;
  };
  cv::SetTableListProvider(p);
}

void RemoveFakeTables() {
  // The provider goes first, as its functions dereference g_tables.
  cv::SetTableListProvider(cv::TableListProvider{});
  g_tables = nullptr;
  g_selection = -1;
}

void ResetDialogState() {
  cv::ClearScriptedDialogs();
  cv::ClearScriptedAnswers();
  cv::SetUserInterfaceSuppressed(false);
  cv::SetDialogShellHooks(cv::DialogShellHooks{});
  cv::SetDialogTickSource(nullptr);
  cv::SetTerminalProgressMode(0);
  cv::SetColorBits(32);
  cv::SetReferenceGridActive(0);
  cv::SetHelpUnavailable(false);
  cv::SetHelpDiagnostics(false);
  cv::ResetUserBreakPolls();
  cv::DropFwPendingKeys();
  // The answers of both queries are dropped; they are made only for their effect on the key state.
  cv::GetFwAsyncKeyPressed(27);
  cv::GetFwAsyncKeyPressed(3);
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrInactive, 0);
}

std::vector<std::string> ItemsOf(cv::FwObject control) {
  std::vector<std::string> out;
  char text[512];
  for (int i = 0; i < cv::CountListItems(control); ++i) {
    // The buffer is reused for each item, so its text is copied into a string before the next
    // round.
    cv::GetListItemText(control, i, text, sizeof text);
    out.emplace_back(text);
  }
  return out;
}

}  // namespace dlgtest
