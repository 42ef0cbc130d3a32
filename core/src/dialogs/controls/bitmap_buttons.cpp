// The registry of bitmap buttons: records by (dialog, control id), their looks and faces,
// popup-menu buttons with their item lists, and the style samples drawn for them.
#include "dialogs/controls/bitmap_buttons.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/linked_list.h"
#include "dialogs/controls/matrix_input_forwarding.h"
#include "dialogs/controls/matrix_picker.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_input.h"
#include "platform/framework/fw_window_services.h"
#include "platform/resources/resources.h"
#include "dialogs/reference_grid.h"
#include "foundation/res_string.h"
#include "dialogs/window_painting.h"

namespace cv {

namespace {

// Keeps a record for a bitmap control under its dialog and control id, and drives its look, press
// state and popup list from that record. SetButtonBitmap and SetPickerButton create records and
// take over the bitmap passed in; the Release functions unlink and free them. BitmapControlProc
// turns window messages into press, track, release and key calls, which share one press state for
// the whole program. Pickers and popup-menu buttons also have a matrix control that shows their
// cells, created and destroyed with the button. The sample functions at the end draw a style into
// a new bitmap record that the caller then owns.
LinkedList g_buttons{nullptr, nullptr};
BitmapHandle g_arrow = 0;
bool g_arrowLoaded = false;
// Both include a margin of 6 around the arrow bitmap, so painting subtracts 6 to get the bitmap's
// own size. Without an arrow they are 6.
int g_arrowWidth = 6, g_arrowHeight = 6;
// A hook left null makes the code fall back on its own drawing.
SampleHooks g_sampleHooks;
constexpr int kAttrSampleText = 10059;

int RecordWidth(const BitmapRecord *r) { return r ? r->width : 0; }
int RecordHeight(const BitmapRecord *r) { return r ? r->height : 0; }

// Changes the size and keeps the top left corner. A control that already has the size is not
// moved.
void ResizeControl(BitmapButton *b, int width, int height) {
  FwObject c = GetDlgCtl(b->dialog, b->controlId);
  if (!c) return;
  int r[4];
  GetWinOuterRect(c, r);
  if (r[2] == r[0] + width && r[3] == r[1] + height) return;
  MoveWin(c, r[0], r[1], r[0] + width, r[1] + height);
}

// The record is not in the registry yet. Callers set its kind, image and size first and link it
// last.
BitmapButton *NewButton(FwObject dialog, int id) {
  BitmapButton *b = nullptr;
  if (!falloc2(sizeof(BitmapButton), &b, nullptr)) return nullptr;
  b->dialog = dialog;
  b->controlId = id;
  b->state = kButtonNormal;
  return b;
}

// Looks (normal, pressed, disabled, highlighted stacked) and four frames side by side.
void BuildLooks(BitmapButton *b, BitmapRecord **source) {
  int w = RecordWidth(*source), h = RecordHeight(*source);
  // A face of 16 by 16 gives looks of 16 by 64 and frames of 88 by 22: each frame is 6 larger both
  // ways, which leaves a border of 3 on each side of the face.
  BitmapHandle looks = g_sampleHooks.makeButtonImage
                           ? g_sampleHooks.makeButtonImage((*source)->bitmap, w, h)
                           : CreateDialogBitmap(w, 4 * h);
  BitmapHandle frames = g_sampleHooks.makeButtonFrames ? g_sampleHooks.makeButtonFrames(w, h)
                                                        : CreateDialogBitmap(4 * (w + 6), h + 6);
  // Without looks of their own the four are the face itself, each in a button's frame (a
  // raised edge; the pressed one sunken), so that the face shows rather than a blank.
  if (!g_sampleHooks.makeButtonImage && looks && *source && (*source)->bitmap)
    if (DrawSurface *s = BeginDialogDraw(looks)) {
      for (int i = 0; i < 4; ++i) DrawBitmapPart(s, (*source)->bitmap, DrawRect{0, 0, w, h}, 0, i * h, w, h);
      EndDialogDraw(s);
    }
  if (!g_sampleHooks.makeButtonFrames && frames)
    if (DrawSurface *s = BeginDialogDraw(frames)) {
      for (int f = 0; f < 4; ++f) {
        const DrawRect r{f * (w + 6), 0, (f + 1) * (w + 6), h + 6};
        FillDrawRect(s, r, GetInterfaceColour(15));
        // Frame 1 is the one ButtonImageState picks for a press, hence its different edge colour.
        OutlineDrawRect(s, r, GetInterfaceColour(f == 1 ? 21 : 16), 1);
      }
      EndDialogDraw(s);
    }
  // The source can go only now, since the looks were drawn from its bitmap. The old image and
  // frames are freed next, so in a new button both must be null.
  FreeBitmapRecord(source);
  FreeBitmapRecord(&b->image);
  FreeBitmapRecord(&b->frames);
  b->image = MakeBitmapRecord(&looks);
  b->frames = MakeBitmapRecord(&frames);
  // MakeBitmapRecord zeroes a handle it takes over, so these two calls are left with a bitmap only
  // when no record could be made for it.
  DestroyDialogBitmap(looks);
  DestroyDialogBitmap(frames);
  b->width = w + 6;
  b->height = h + 6;
}

// Frees what the button owns but not the button itself: callers unlink it first and free the
// record after. The matrix control goes before the popup list because it was given the list's
// picture to show.
void FreeButton(BitmapButton *b) {
  if (b->kind == kButtonPicker || b->kind == kButtonPopupMenu)
    DestroyMatrixControl(b->dialog, b->controlId);
  if (b->popup) {
    FreeNameArray(&b->popup->items);
    DestroyDialogBitmap(b->popup->picture);
    // The list comes from calloc in MakePopupMenuButton, so it is freed with std::free and not
    // with ffree2.
    std::free(b->popup);
    b->popup = nullptr;
  }
  FreeBitmapRecord(&b->image);
  FreeBitmapRecord(&b->frames);
}

// The press of the "CVBitmapCtl" class: one control at a time.
FwObject g_pressDialog = 0;
int g_pressId = 0;
// Whether the pointer is over the pressed button. The button looks pressed only while this is
// true, but the press itself lasts until release or loss of focus.
bool g_pressInside = false;

bool IsPressed(const BitmapButton *b) {
  return b && g_pressDialog == b->dialog && g_pressId == b->controlId;
}

// Callers make this their last step, so the button is not touched again after the dialog has
// handled the click, which may have released it.
void SendCommand(BitmapButton *b) {
  FwEvent e{kFwEventCommand, static_cast<std::int16_t>(b->controlId), kFwNotifyClicked, 0};
  SendWinEvent(b->dialog, &e);
}

// Draws a border one pixel wide, left and top in colour a, right and bottom in colour b, then
// shrinks the rectangle by one on every side. Calls in a row therefore nest: 100 by 20 becomes 98
// by 18, then 96 by 16.
void Outline(DrawSurface *s, DrawRect *r, int a, int b) {
  PenStyle pa = SolidPen(GetInterfaceColour(a)), pb = SolidPen(GetInterfaceColour(b));
  DrawLine(s, r->left, r->bottom - 1, r->left, r->top, pa);
  DrawLine(s, r->left, r->top, r->right - 1, r->top, pa);
  DrawLine(s, r->right - 1, r->top, r->right - 1, r->bottom - 1, pb);
  DrawLine(s, r->right - 1, r->bottom - 1, r->left, r->bottom - 1, pb);
  ++r->left;
  ++r->top;
  --r->right;
  --r->bottom;
}

// Measures the items, draws them into a new picture and passes picture and sizes to the matrix
// control. It has to run after a change to the items, or the popup would go on showing the old
// ones.
void RefreshPopupList(BitmapButton *b) {
  PopupList *list = b->popup;
  if (!list) return;
  DrawRect client = GetControlClientRect(b->dialog, b->controlId);
  int w = client.right - static_cast<int>(GetScrollBarSize(1)) - 4;
  if (w < 0) w = 0;
  // Stays -1 when no item is wider than the room the control offers; otherwise it ends as the
  // index of the widest item.
  list->widest = -1;
  for (int i = 0; i < list->items.count; ++i) {
    int extent = MeasureDialogText(list->items.names[i], -1);
    if (extent > w) {
      w = extent;
      list->widest = i;
    }
  }
  list->width = w;
  int ascent = 0, descent = 0, leading = 0;
  GetDialogFontMetrics(&ascent, &descent, &leading);
  int line = leading + ascent + descent;
  list->lineHeight = line;
  int count = list->items.count;
  int pw = std::max(w + 2, 20);
  int ph = std::max(count * (line + 1) + 1, line + 2);
  BitmapHandle picture = CreateDialogBitmap(pw, ph);
  if (DrawSurface *s = BeginDialogDraw(picture)) {
    FillDrawRect(s, DrawRect{0, 0, pw, ph}, 0xFFFFFF);
    for (int k = 0; k < count; ++k)
      DrawDialogText(s, 1, ascent + 1 + k * (line + 1), list->items.names[k], -1, nullptr, 0);
    EndDialogDraw(s);
  }
  DestroyDialogBitmap(list->picture);
  list->picture = picture;
  MatrixUpdate u{};
  u.owner = b->dialog;
  u.controlId = b->controlId;
  u.picture = picture;
  u.rows = count;
  u.cellWidth = w;
  u.cellHeight = line;
  // An empty list gives -1 here, along with 0 rows.
  u.lastIndex = count - 1;
  u.visibleRows = std::min(count, 10);
  // The mask names the fields that count; owner and controlId say which matrix control is meant.
  UpdateMatrixControl(&u, kMatrixSetPicture | kMatrixSetRows | kMatrixSetCellWidth |
                              kMatrixSetCellHeight | kMatrixSetLastIndex |
                              kMatrixSetVisibleRows);
}

// A control that is not a popup-menu button yet becomes one, with a one-blank face.
BitmapButton *PopupButtonOf(FwObject dialog, int id) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b || !b->popup) {
    MakePopupMenuButton(dialog, id, " ");
    b = FindBitmapButton(dialog, id);
  }
  // Null when the button could not be made, so callers have to test the result.
  return b && b->popup ? b : nullptr;
}

// Splits text by the same rules as FillComboListData, since a combo hands the same strings to
// either one. Change both together.
void AddPopupItems(PopupList *list, const char *text) {
  const char *p = text ? text : "";
  while (*p) {
    const char *end = p;
    int n = 0;
    while (*end && *end != ';' && n < 256) {
      const char *next = NextChar(end);
      n += static_cast<int>(next - end);
      end = next;
    }
    std::string item(p, static_cast<std::size_t>(end - p));
    if (item != "(-") AppendNameToArray(&list->items, item.c_str());
    p = *end == ';' ? end + 1 : end;
  }
}

// Makes a bitmap, opens it for drawing and wraps it in a record. The surface can be null while the
// record is good; callers then skip the drawing and return the record. A caller that gets a
// surface must end the drawing itself.
BitmapRecord *CaptureRecord(int width, int height, DrawSurface **surface) {
  *surface = nullptr;
  BitmapHandle bitmap = CreateDialogBitmap(width, height);
  if (!bitmap) return nullptr;
  *surface = BeginDialogDraw(bitmap);
  // Drawing is started before this line because the record takes over the handle and leaves 0 in
  // bitmap.
  BitmapRecord *r = MakeBitmapRecord(&bitmap);
  if (!r) DestroyDialogBitmap(bitmap);
  return r;
}

}  // namespace

void SetSampleHooks(const SampleHooks &hooks) { g_sampleHooks = hooks; }

BitmapRecord *MakeMixedSample(const DrawRect &rect) {
  if (g_sampleHooks.makeMixedSample) return g_sampleHooks.makeMixedSample(rect);
  // Only the size of the rectangle matters, as the sample's own origin is 0, 0.
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  DrawSurface *s = nullptr;
  BitmapRecord *r = CaptureRecord(w, h, &s);
  if (s) {
    FillDrawRect(s, DrawRect{0, 0, w, h}, 0xFFFFFF);
    DrawTextInBox(s, DrawRect{0, 0, w, h}, nullptr, LoadResString(kMsgMixedValues), 1);
    EndDialogDraw(s);
  }
  return r;
}

// ---- Bitmap records ------------------------------------------------------------------------

BitmapRecord *MakeBitmapRecord(BitmapHandle *bitmap) {
  // The record takes over the bitmap and the caller's handle becomes 0. When null is returned the
  // handle is unchanged, and a bitmap in it is still the caller's to destroy.
  if (!bitmap || !*bitmap) return nullptr;
  BitmapRecord *r = nullptr;
  if (!falloc2(sizeof(BitmapRecord), &r, nullptr)) return nullptr;
  r->bitmap = *bitmap;
  int w = 0, h = 0;
  DialogBitmapSize(*bitmap, &w, &h);
  r->width = w;
  r->height = h;
  *bitmap = 0;
  return r;
}

void FreeBitmapRecord(BitmapRecord **record) {
  // An empty pointer is accepted, so callers need not check whether the record was handed over or
  // ever made.
  if (!record || !*record) return;
  DestroyDialogBitmap((*record)->bitmap);
  ffree2(record);
}

// Looks for a line "size w h" in the resource block and makes a bitmap of that size; other lines
// are passed over. Sizes outside 1 to 4096 do not count. Returns 0 if no line fits.
BitmapHandle LoadResBitmap(unsigned id) {
  const auto *lines = FindResourceBlock(CurrentResourceModule(), "bitmap", id);
  if (!lines) return 0;
  for (const std::string &line : *lines) {
    int w = 0, h = 0;
    if (std::sscanf(line.c_str(), "size %d %d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 &&
        h <= 4096)
      return CreateDialogBitmap(w, h);
  }
  return 0;
}

BitmapRecord *LoadBitmapRecord(unsigned id) {
  BitmapHandle b = LoadResBitmap(id);
  BitmapRecord *r = MakeBitmapRecord(&b);
  if (!r) DestroyDialogBitmap(b);
  return r;
}

// Counts ids from 1 up to the first gap, so ids 1, 2 and 4 give 2. The count stops at 10000.
int CountResBitmaps() {
  int n = 0;
  while (n < 10000 && FindResourceBlock(CurrentResourceModule(), "bitmap",
                                         static_cast<unsigned>(n + 1)))
    ++n;
  return n;
}

// ---- Registry -----------------------------------------------------------------------------------

void InitBitmapButtons() {
  FreeDropArrow();
  // Set before the load, so an arrow that is missing from the resources is not looked for again at
  // every size query.
  g_arrowLoaded = true;
  g_arrow = LoadResBitmap(kResDropArrowBitmap);
  int w = 0, h = 0;
  DialogBitmapSize(g_arrow, &w, &h);
  g_arrowWidth = w + 6;
  g_arrowHeight = h + 6;
}

// The loaded flag is left as it is, so after this call the sizes stay at 6 until InitBitmapButtons
// runs again.
void FreeDropArrow() {
  DestroyDialogBitmap(g_arrow);
  g_arrow = 0;
  g_arrowWidth = g_arrowHeight = 6;
}

namespace {
void EnsureArrow() {
  if (!g_arrowLoaded) InitBitmapButtons();
}
}  // namespace

int GetDropArrowWidth() {
  EnsureArrow();
  return g_arrowWidth;
}
int GetDropArrowHeight() {
  EnsureArrow();
  return g_arrowHeight;
}

BitmapButton *FindBitmapButton(FwObject dialog, int id) {
  for (ListNode *n = g_buttons.first; n; n = n->next) {
    // The cast relies on the button record beginning with its list link.
    auto *b = reinterpret_cast<BitmapButton *>(n);
    if (b->dialog == dialog && b->controlId == id) return b;
  }
  return nullptr;
}

// Counts the records under one key. SetButtonBitmap and SetPickerButton add a record without
// looking for an earlier one, so the count can exceed 1.
int CountBitmapButtons(FwObject dialog, int id) {
  int n = 0;
  for (ListNode *p = g_buttons.first; p; p = p->next) {
    auto *b = reinterpret_cast<BitmapButton *>(p);
    if (b->dialog == dialog && b->controlId == id) ++n;
  }
  return n;
}

// Takes over *record whether or not the button can be made. Flag 4 makes a push button, 8 a check
// button, neither a picture; with both set, 4 wins. Flag 2 sizes the control to the button, and
// flag 1 has the background painted white.
void SetButtonBitmap(FwObject dialog, int id, BitmapRecord **record, int x, int y,
                     std::uint32_t flags) {
  if (!record || !*record) return;
  BitmapButton *b = NewButton(dialog, id);
  if (!b) {
    FreeBitmapRecord(record);
    return;
  }
  b->flags = flags;
  b->kind = (flags & 4) ? kButtonPush : (flags & 8) ? kButtonCheck : kButtonPicture;
  if (b->kind == kButtonPicture) {
    b->image = *record;
    *record = nullptr;
    b->x = x;
    b->y = y;
    // The size of a picture includes its offset: a bitmap 20 wide at x 5 gives 25.
    b->width = x + b->image->width;
    b->height = y + b->image->height;
  } else {
    BuildLooks(b, record);
  }
  ListAdd(&g_buttons, &b, 0);
  if (flags & 2) ResizeControl(b, b->width, b->height);
  RepaintBitmapButton(b);
}

// Takes over *face. Flag 16 makes a picker, its absence a popup-menu button. A null descriptor
// gives a button without a matrix control of its own.
void SetPickerButton(FwObject dialog, int id, BitmapRecord **face, std::uint32_t flags,
                     MatrixControl *descriptor) {
  if (!face || !*face) return;
  BitmapButton *b = NewButton(dialog, id);
  if (!b) {
    FreeBitmapRecord(face);
    return;
  }
  b->flags = flags;
  b->kind = (flags & 16) ? kButtonPicker : kButtonPopupMenu;
  b->image = *face;
  *face = nullptr;
  // Room for the arrow box and the borders beside the face. With an arrow bitmap 8 wide the arrow
  // width is 14, so a face of 40 gives a button of 63. ShrinkForDropArrow does the reverse.
  b->width = b->image->width + GetDropArrowWidth() + 9;
  b->height = b->image->height + 10;
  ListAdd(&g_buttons, &b, 0);
  ResizeControl(b, b->width, b->height);
  if (descriptor) {
    // The two kinds differ in this flag: it is cleared for a picker and set for a popup-menu
    // button, whatever the descriptor said before.
    if (b->kind == kButtonPicker) descriptor->flags &= ~kMatrixNotifyAfterClose;
    else descriptor->flags |= kMatrixNotifyAfterClose;
    descriptor->owner = dialog;
    descriptor->controlId = id;
    CreateMatrixControl(descriptor);
  }
  RepaintBitmapButton(b);
}

// Gives an existing button a new face and keeps its kind, state and flags. It takes over *record
// in every case, and frees it when there is no such button.
void ReplaceButtonBitmap(FwObject dialog, int id, BitmapRecord **record) {
  if (!record || !*record) return;
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b) {
    FreeBitmapRecord(record);
    return;
  }
  switch (b->kind) {
    case kButtonPush:
    case kButtonCheck:
      BuildLooks(b, record);
      if (b->flags & 2) ResizeControl(b, b->width, b->height);
      break;
    case kButtonPicker:
    case kButtonPopupMenu:
      FreeBitmapRecord(&b->image);
      b->image = *record;
      *record = nullptr;
      // The arrow width can be read directly, because SetPickerButton loaded the arrow when the
      // button was made.
      b->width = b->image->width + g_arrowWidth + 9;
      b->height = b->image->height + 10;
      ResizeControl(b, b->width, b->height);
      break;
    default:
      FreeBitmapRecord(&b->image);
      b->image = *record;
      *record = nullptr;
      b->width = b->x + b->image->width;
      b->height = b->y + b->image->height;
      if (b->flags & 2) ResizeControl(b, b->width, b->height);
      break;
  }
  RepaintBitmapButton(b);
}

void RepaintBitmapButton(BitmapButton *) {
  // Without a display there is nothing to invalidate; painting happens on request.
}

void CheckBitmapButton(FwObject dialog, int id, int checked) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b || b->kind != kButtonCheck) return;
  std::uint32_t before = b->state;
  // Checked and disabled share one state value, so the disabled half has to be read out and
  // carried into the new state. EnableBitmapButton does the same with the checked half.
  bool disabled = b->state == kButtonDisabled || b->state == kButtonCheckedDisabled;
  b->state = checked ? (disabled ? kButtonCheckedDisabled : kButtonChecked)
                     : (disabled ? kButtonDisabled : kButtonNormal);
  if (b->state != before) RepaintBitmapButton(b);
}

void EnableBitmapButton(FwObject dialog, int id, int enabled) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b) return;
  bool checked = b->state == kButtonChecked || b->state == kButtonCheckedDisabled;
  std::uint32_t before = b->state;
  b->state = enabled ? (checked ? kButtonChecked : kButtonNormal)
                     : (checked ? kButtonCheckedDisabled : kButtonDisabled);
  if (b->state != before) RepaintBitmapButton(b);
  // The window is enabled or disabled along with the record, because BitmapControlProc asks the
  // window and not the state before it accepts a click.
  if (FwObject c = GetDlgCtl(dialog, id)) EnableWin(c, enabled ? 1 : 0);
}

// Starts again from the head after each removal, since the freed node cannot lead on to the next.
void ReleaseDialogBitmapButtons(FwObject dialog) {
  for (;;) {
    BitmapButton *found = nullptr;
    for (ListNode *n = g_buttons.first; n; n = n->next) {
      auto *b = reinterpret_cast<BitmapButton *>(n);
      if (b->dialog == dialog) {
        found = b;
        break;
      }
    }
    if (!found) break;
    ListRemove(&g_buttons, &found);
    FreeButton(found);
    ffree2(&found);
  }
  // Without this a later dialog with the same handle value could find one of its buttons already
  // pressed.
  if (g_pressDialog == dialog) g_pressDialog = 0;
}

void ReleaseBitmapButton(FwObject dialog, int id) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b) return;
  ListRemove(&g_buttons, &b);
  FreeButton(b);
  ffree2(&b);
}

void ShowControlWindow(FwObject dialog, int id, int show) {
  if (FwObject c = GetDlgCtl(dialog, id)) ShowWin(c, show ? 1 : 0);
}

// Takes off the 6 that BuildLooks adds around a face: a control of 106 by 46 leaves a sample of
// 100 by 40.
void ShrinkRectBy6(DrawRect *rect) {
  rect->right -= 6;
  rect->bottom -= 6;
}

void ShrinkForDropArrow(DrawRect *rect) {
  EnsureArrow();
  rect->right -= g_arrowWidth + 9;
  // The height does not fall below that of the arrow bitmap, which is g_arrowHeight less its
  // margin of 6.
  rect->bottom = std::max(rect->top + g_arrowHeight - 6, rect->bottom - 10);
}

DrawRect GetControlClientRect(FwObject dialog, int id) {
  int r[4] = {0, 0, 0, 0};
  GetWinOuterRect(GetDlgCtl(dialog, id), r);
  return DrawRect{0, 0, r[2] - r[0], r[3] - r[1]};
}

// ---- Popup-menu buttons ---------------------------------------------------------------------

BitmapRecord *MakeTextFace(FwObject dialog, int id, const char *text) {
  // The face is what remains of the control beside the arrow, so that SetPickerButton arrives back
  // at the present size. With an arrow width of 14, a control 100 wide gives a face of 77, and 77
  // + 14 + 9 is 100 again.
  DrawRect r = GetControlClientRect(dialog, id);
  ShrinkForDropArrow(&r);
  // At least one pixel each way, so a very small control still gets a bitmap.
  int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
  DrawSurface *s = nullptr;
  BitmapRecord *rec = CaptureRecord(w, h, &s);
  if (s) {
    FillDrawRect(s, DrawRect{0, 0, w, h}, 0xFFFFFF);
    int ascent = 0, descent = 0, leading = 0;
    GetDialogFontMetrics(&ascent, &descent, &leading);
    // Centres the text vertically: a text height of 14 in a face of 20 starts 3 down. Text taller
    // than the face starts at the top.
    int down = std::max(0, h - (leading + ascent + descent)) / 2;
    DrawTextInBox(s, DrawRect{0, down, w, h}, nullptr, text ? text : "", 0);
    EndDialogDraw(s);
  }
  return rec;
}

// Turns a control into a popup-menu button with an empty item list. The matrix control starts with
// a single placeholder cell; RefreshPopupList supplies the real rows once items arrive.
void MakePopupMenuButton(FwObject dialog, int id, const char *text) {
  int ascent = 0, descent = 0, leading = 0;
  GetDialogFontMetrics(&ascent, &descent, &leading);
  MatrixControl d;
  ClearMatrixDescriptor(&d);
  d.owner = dialog;
  d.controlId = id;
  d.eraseColour = 0xFFFFFF;
  d.rows = 1;
  d.columns = 1;
  d.cellWidth = 10;
  d.cellHeight = ascent + descent;
  d.frameWidth = 1;
  d.visibleRows = 1;
  d.flags = kMatrixScrollable;
  d.picture = CreateDialogBitmap(10, leading + ascent + descent + 2);
  BitmapRecord *face = MakeTextFace(dialog, id, text);
  if (!face) {
    DestroyDialogBitmap(d.picture);
    return;
  }
  // From here on the combo functions recognise the control as a popup button, as they go by the
  // window type.
  if (FwObject c = GetDlgCtl(dialog, id)) SetFwControlClass(c, kFwCtlPopupMenuButton);
  SetPickerButton(dialog, id, &face, kButtonPopupMenu, &d);
  BitmapButton *b = FindBitmapButton(dialog, id);
  auto *list = static_cast<PopupList *>(std::calloc(1, sizeof(PopupList)));
  if (!b || !list) {
    std::free(list);
    DestroyDialogBitmap(d.picture);
    return;
  }
  // The list owns the picture from now on. RefreshPopupList replaces it and FreeButton destroys
  // the last one.
  list->picture = d.picture;
  list->widest = -1;
  b->popup = list;
}

// A button that is already a popup gets only a new face; its items stay.
void SetPopupButtonText(FwObject dialog, int id, const char *text) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b || b->kind != kButtonPopupMenu) {
    MakePopupMenuButton(dialog, id, text);
    return;
  }
  BitmapRecord *face = MakeTextFace(dialog, id, text);
  ReplaceButtonBitmap(dialog, id, &face);
}

// Adds the items of text, after the present ones unless reset is set. A control that is not a
// popup button yet is turned into one.
void FillPopupList(FwObject dialog, int id, const char *text, int reset) {
  BitmapButton *b = PopupButtonOf(dialog, id);
  if (!b) return;
  int before = reset ? 0 : b->popup->items.count;
  if (reset) FreeNameArray(&b->popup->items);
  AddPopupItems(b->popup, text);
  if (b->popup->items.count != before) RefreshPopupList(b);
}

// Takes over the names in items. If no popup button can be had they are freed, so the caller never
// has to free them.
void SetPopupListItems(FwObject dialog, int id, NameArray *items) {
  BitmapButton *b = PopupButtonOf(dialog, id);
  if (!b) {
    FreeNameArray(items);
    return;
  }
  FreeNameArray(&b->popup->items);
  if (items && items->count > 0) {
    // The structure is copied and the source emptied, so the names have one owner and are not
    // freed twice.
    b->popup->items = *items;
    *items = NameArray{nullptr, 0, 0};
  } else {
    FreeNameArray(items);
  }
  RefreshPopupList(b);
}

void SetPopupListMode(FwObject dialog, int id, int mode) {
  if (mode != 0 && mode != 1) return;
  if (BitmapButton *b = PopupButtonOf(dialog, id)) b->popup->mode = mode;
}

void SetPopupSelection(FwObject dialog, int id, int index) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  // Only an index past the end is refused here; a negative one goes on to the matrix control.
  if (!b || !b->popup || index >= b->popup->items.count) return;
  MatrixUpdate u{};
  u.owner = dialog;
  u.controlId = id;
  u.selected = index;
  UpdateMatrixControl(&u, kMatrixSetSelected);
}

std::int32_t GetPopupCount(FwObject dialog, int id) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  // -1 says that there is no popup list, while 0 is a list without items.
  return b && b->popup ? b->popup->items.count : -1;
}

void GetPopupItemText(FwObject dialog, int id, int index, char *buffer, int size) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  const char *text = "";
  if (b && b->popup && index >= 0 && index < b->popup->items.count)
    text = b->popup->items.names[index];
  if (buffer && size > 0) strcpyn(buffer, text, static_cast<std::size_t>(size));
}

// The list still belongs to the button, so the pointer is good only until the button is released.
PopupList *GetButtonPopupList(FwObject dialog, int id) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  return b ? b->popup : nullptr;
}

// ---- Samples --------------------------------------------------------------------------------

void FillSolidRect(DrawSurface *surface, const DrawRect &rect, std::uint32_t colour) {
  FillDrawRect(surface, rect, colour);
}

BitmapRecord *MakeLineSample(FwObject, int, const PenStyle *pen, const DrawRect &rect) {
  if (!pen) return nullptr;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  DrawSurface *s = nullptr;
  BitmapRecord *r = CaptureRecord(w, h, &s);
  // Without a surface the undrawn record is returned, or null if there is none.
  if (!s) return r;
  FillDrawRect(s, DrawRect{0, 0, w, h}, GetInterfaceColour(15));
  // A margin of an eighth on each side: in a width of 80 the cross runs from 10 to 70.
  int dx = w >> 3, dy = h >> 3;
  // An interleaved pattern is drawn pass by pass, so the crossing shows the interleave.
  int passes = (pen->pattern & 128) ? DialogPenPassCount(pen->pattern) : 1;
  for (int i = 0; i < passes; ++i) {
    if (pen->pattern & 128) DialogSetInterleavePass(i);
    DrawLine(s, dx, dy, w - dx, h - dy, *pen);
    DrawLine(s, dx, h - dy, w - dx, dy, *pen);
  }
  // The pass is set without naming a surface, so it outlasts this drawing and has to be put back
  // to -1 for what is drawn next.
  if (pen->pattern & 128) DialogSetInterleavePass(-1);
  EndDialogDraw(s);
  return r;
}

BitmapRecord *MakeRegionSample(const StyleSet *styles, const DrawRect &rect, int background,
                               std::uint32_t backgroundColour) {
  if (!styles) return nullptr;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  DrawSurface *s = nullptr;
  BitmapRecord *r = CaptureRecord(w, h, &s);
  if (!s) return r;
  DrawRect all{0, 0, w, h};
  SetDrawClip(s, &all);
  // Without a background the area around the shape keeps what the new bitmap holds.
  if (background) FillDrawRect(s, all, backgroundColour);
  int dx = w / 8 + 1, dy = h / 8 + 1;
  // Four corners, a notch cut in from the top edge, and the first point again to close the
  // outline. At 80 by 80 both steps are 11, so the corners lie at 11 and 69 and the notch at 33,
  // 22.
  DrawPoint pts[6] = {{dx, dy},          {dx, h - dy},          {w - dx, h - dy},
                      {w - dx, dy},      {3 * dx, 2 * dy},      {dx, dy}};
  DrawPolygon(s, pts, 6, &styles->borderPen, &styles->brush);
  SetDrawClip(s, nullptr);
  EndDialogDraw(s);
  return r;
}

BitmapRecord *MakeRegionSampleForControl(FwObject, int, const StyleSet *styles,
                                         const DrawRect &rect) {
  return MakeRegionSample(styles, rect, 1, GetInterfaceColour(15));
}

BitmapRecord *MakeSymbolSample(FwObject, int, const SymbolStyle *symbol, const DrawRect &rect) {
  if (!symbol) return nullptr;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  DrawSurface *s = nullptr;
  BitmapRecord *r = CaptureRecord(w, h, &s);
  if (!s) return r;
  FillDrawRect(s, DrawRect{0, 0, w, h}, GetInterfaceColour(15));
  DrawSymbolInRect(s, DrawRect{0, 0, w, h}, *symbol);
  EndDialogDraw(s);
  return r;
}

BitmapRecord *MakeFontSample(FontStyle *font, const DrawRect &rect, int uiColour) {
  if (!font) return nullptr;
  // This changes the caller's font: 72 points become 18 and 6 become 8. DrawFontSample passes a
  // copy for that reason.
  font->pointSize = static_cast<std::int16_t>(std::clamp<int>(font->pointSize, 8, 18));
  std::intptr_t before = GetWinAttr(kFwApplication, kAttrSampleText);
  // The attribute is set on the application while the sample is drawn and restored at the end. Do
  // not return between the two, or it stays set.
  SetWinAttr(kFwApplication, kAttrSampleText, 1);
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  DrawSurface *s = nullptr;
  BitmapRecord *r = CaptureRecord(w, h, &s);
  if (s) {
    FillDrawRect(s, DrawRect{0, 0, w, h}, GetInterfaceColour(uiColour));
    DrawTextInBox(s, DrawRect{0, 0, w, h}, font, LoadResString(kMsgTextSample), 1);
    EndDialogDraw(s);
  }
  SetWinAttr(kFwApplication, kAttrSampleText, before);
  return r;
}

BitmapRecord *DrawPenSample(FwObject dialog, int id, const PenStyle *pen) {
  DrawRect r = GetControlClientRect(dialog, id);
  ShrinkRectBy6(&r);
  return MakeLineSample(dialog, id, pen, r);
}

BitmapRecord *DrawBrushSample(FwObject dialog, int id, const StyleSet *styles) {
  DrawRect r = GetControlClientRect(dialog, id);
  ShrinkRectBy6(&r);
  return MakeRegionSampleForControl(dialog, id, styles, r);
}

BitmapRecord *DrawSymbolSample(FwObject dialog, int id, const SymbolStyle *symbol) {
  DrawRect r = GetControlClientRect(dialog, id);
  ShrinkRectBy6(&r);
  return MakeSymbolSample(dialog, id, symbol, r);
}

BitmapRecord *DrawFontSample(FwObject dialog, int id, const FontStyle *font) {
  if (!font) return nullptr;
  DrawRect r = GetControlClientRect(dialog, id);
  ShrinkRectBy6(&r);
  FontStyle copy = *font;
  return MakeFontSample(&copy, r, 15);
}

BitmapRecord *DrawFillColourSample(FwObject dialog, int id, std::uint32_t colour) {
  DrawRect r = GetControlClientRect(dialog, id);
  ShrinkRectBy6(&r);
  int w = r.right - r.left, h = r.bottom - r.top;
  DrawSurface *s = nullptr;
  BitmapRecord *rec = CaptureRecord(w, h, &s);
  if (s) {
    FillDrawRect(s, DrawRect{0, 0, w, h}, GetInterfaceColour(15));
    // The colour is inset by an eighth plus one, so in a width of 80 it covers 11 to 69 and a
    // border of the interface colour remains.
    int ix = w / 8 + 1, iy = h / 8 + 1;
    FillDrawRect(s, DrawRect{ix, iy, w - ix, h - iy}, colour);
    EndDialogDraw(s);
  }
  return rec;
}

// ---- The control class ---------------------------------------------------------------------

void ButtonImageState(std::uint32_t state, int pressed, int *frame, int *look, int *offset) {
  // Picks the frame, the face from the stack of looks, and how far the face shifts right and down.
  // An unknown state gives 0 for all three, as an unpressed normal button does.
  int f = 0, l = 0, o = 0;
  switch (state) {
    case kButtonNormal:
      if (pressed) {
        f = 1;
        // With fewer than 3 colour bits the pressed look is used; otherwise the normal face stays,
        // and the frame and the shift show the press.
        l = GetColorBits(0) < 3 ? 1 : 0;
        o = 1;
      }
      break;
    case kButtonDisabled:
      if (pressed) f = 1;
      else l = 2;
      break;
    case kButtonChecked:
      // A checked button that is held down falls through to 0, 0, 0 and so looks raised, which is
      // how it will be once released.
      if (!pressed) {
        f = 3;
        l = 1;
        o = 1;
      }
      break;
    case kButtonCheckedDisabled:
      if (!pressed) {
        f = 3;
        l = 3;
        o = 1;
      }
      break;
    default:
      break;
  }
  if (frame) *frame = f;
  if (look) *look = l;
  if (offset) *offset = o;
}

void PressBitmapButton(FwObject dialog, int id, int doubleClick) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b) return;
  b->doubleClicked = doubleClick ? 1 : 0;
  // There is one press at a time, so this replaces a press noted for another button.
  g_pressDialog = dialog;
  g_pressId = id;
  g_pressInside = true;
  RepaintBitmapButton(b);
  if (b->kind == kButtonPicker || b->kind == kButtonPopupMenu) {
    // Pickers and popup menus act on the press and not on the release. The popup is toggled, so
    // pressing the button again closes it.
    if (IsReferenceGridFor(dialog, id)) OpenReferenceGrid(dialog, id);
    else ToggleMatrixPopup(dialog, id);
  }
}

void TrackBitmapButton(FwObject dialog, int id, int x, int y) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!IsPressed(b)) return;
  bool inside = x >= 0 && x < b->width && y >= 0 && y < b->height;
  // Repaint is asked for only when the pointer crosses the edge, not at every move.
  if (inside != g_pressInside) {
    g_pressInside = inside;
    RepaintBitmapButton(b);
  }
  // Once the pointer has left the button, its moves go to the popup, so a cell can be reached by
  // dragging from the button.
  if ((b->kind == kButtonPicker || b->kind == kButtonPopupMenu) && !inside)
    ForwardMouseMoveToMatrix(GetDlgCtl(dialog, id), x, y, dialog, id);
}

void ReleaseBitmapButtonPress(FwObject dialog, int id, int x, int y) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!IsPressed(b)) return;
  bool inside = x >= 0 && x < b->width && y >= 0 && y < b->height;
  // The press is cleared before the command is sent, so the dialog finds the button up while it
  // handles the click.
  g_pressDialog = 0;
  g_pressId = 0;
  g_pressInside = false;
  // Only normal and checked change places; the disabled states stay as they are. Letting go
  // outside the button changes nothing.
  if (b->kind == kButtonCheck && inside)
    b->state = b->state == kButtonChecked ? kButtonNormal
                                          : b->state == kButtonNormal ? kButtonChecked : b->state;
  RepaintBitmapButton(b);
  if (b->kind == kButtonPicker || b->kind == kButtonPopupMenu)
    ForwardMouseUpToMatrix(GetDlgCtl(dialog, id), x, y, dialog, id);
  if (inside && (b->kind == kButtonPush || b->kind == kButtonCheck)) SendCommand(b);
}

void BitmapControlKey(FwObject dialog, int id, int key, int down, int repeat) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b) return;
  if (key == ' ' && (b->kind == kButtonPush || b->kind == kButtonCheck)) {
    if (down) {
      // Repeats from a held key are dropped. The command is sent when the key comes up.
      if (repeat) return;
      b->doubleClicked = 0;
      g_pressDialog = dialog;
      g_pressId = id;
      g_pressInside = true;
      RepaintBitmapButton(b);
      return;
    }
    g_pressDialog = 0;
    g_pressId = 0;
    if (b->kind == kButtonCheck)
      b->state = b->state == kButtonChecked ? kButtonNormal
                                            : b->state == kButtonNormal ? kButtonChecked : b->state;
    RepaintBitmapButton(b);
    SendCommand(b);
    return;
  }
  if (down && key >= 33 && key <= 40 && (b->kind == kButtonPicker || b->kind == kButtonPopupMenu))
    ForwardKeyToMatrix(GetDlgCtl(dialog, id), key, dialog, id);
}

void BitmapControlSysKey(FwObject dialog, int id, int key) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b || (b->kind != kButtonPicker && b->kind != kButtonPopupMenu)) return;
  if (key == 38 || key == 40) ToggleMatrixPopup(dialog, id);
}

// Losing the focus cancels a press without sending a command and closes an open popup. Picture
// buttons do not take part in focus.
void BitmapControlFocus(FwObject dialog, int id, int focused) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b || b->kind == kButtonPicture) return;
  if (!focused) {
    bool wasPressed = IsPressed(b);
    if (wasPressed) {
      g_pressDialog = 0;
      g_pressId = 0;
    }
    if (b->kind == kButtonPicker || b->kind == kButtonPopupMenu) CloseMatrixPopup(dialog, id);
  }
  b->focused = focused ? 1 : 0;
  RepaintBitmapButton(b);
}

int BitmapControlHitTest(FwObject dialog, int id) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  // -1 is the answer for a picture only; a control without a record gives 1 like the other kinds.
  return b && b->kind == kButtonPicture ? -1 : 1;
}

bool IsBitmapButtonPressed(FwObject dialog, int id) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  return IsPressed(b) && g_pressInside;
}

void PaintBitmapButton(BitmapButton *b, DrawSurface *s) {
  if (!b || !s) return;
  DrawRect client = GetControlClientRect(b->dialog, b->controlId);
  if (b->flags & 1) FillDrawRect(s, client, 0xFFFFFF);
  // Both parts are needed: a button still held with the pointer outside it is painted as up.
  bool pressed = IsPressed(b) && g_pressInside;
  if (b->kind == kButtonPush || b->kind == kButtonCheck) {
    int f, l, o;
    ButtonImageState(b->state, pressed ? 1 : 0, &f, &l, &o);
    if (b->frames)
      DrawBitmapPart(s, b->frames->bitmap, DrawRect{b->width * f, 0, b->width * (f + 1), b->height},
                     0, 0, b->width, b->height);
    if (b->image) {
      // The image holds four looks on top of each other, so one look is a quarter of its height;
      // look 2 of an image 64 high begins at 32.
      int lh = b->image->height / 4, lw = b->image->width;
      DrawRect from{0, lh * l, lw, lh * (l + 1)};
      int x = 3 + o, y = 3 + o, w = lw, h = lh;
      // With focus, one pixel is cut from every side of both the source part and the target, so
      // the face is not scaled and makes room for the focus outline.
      if (b->focused) {
        ++from.left;
        ++from.top;
        --from.right;
        --from.bottom;
        ++x;
        ++y;
        w -= 2;
        h -= 2;
      }
      DrawBitmapPart(s, b->image->bitmap, from, x, y, w, h);
      if (b->focused)
        OutlineDrawRect(s, DrawRect{1, 1, client.right - 1, client.bottom - 1},
                        GetInterfaceColour(20), 1);
    }
    return;
  }
  if (b->kind == kButtonPicker || b->kind == kButtonPopupMenu) {
    DrawRect r = client;
    bool deep = GetColorBits(0) >= 3;
    if (deep) Outline(s, &r, 2, 1);
    else {
      ++r.left;
      ++r.top;
      --r.right;
      --r.bottom;
    }
    Outline(s, &r, 20, deep ? 0 : 20);
    // The arrow box takes the right end at the full g_arrowWidth. Its three outlines use up 3 on
    // each side, which leaves the width of the arrow bitmap.
    DrawRect w{r.right - g_arrowWidth, r.top, r.right, r.bottom};
    Outline(s, &w, 20, 20);
    if (pressed) Outline(s, &w, 2, 0);
    else Outline(s, &w, 1, 2);
    if (pressed) Outline(s, &w, 0, 0);
    else Outline(s, &w, 0, 2);
    if (g_arrow) {
      ++w.left;
      ++w.top;
      --w.right;
      --w.bottom;
      FillDrawRect(s, w, GetInterfaceColour(0));
      int aw = g_arrowWidth - 6, ah = g_arrowHeight - 6;
      // The box is one pixel smaller on each side than the arrow by now. For an arrow 8 wide it
      // measures 6, so the offset is -1 and the arrow fills its place exactly. A press shifts it
      // by one.
      int ax = w.left + (w.right - w.left - aw) / 2 + (pressed ? 1 : 0);
      int ay = w.top + (w.bottom - w.top - ah) / 2 + (pressed ? 1 : 0);
      DrawBitmapPart(s, g_arrow, DrawRect{0, 0, aw, ah}, ax, ay, aw, ah);
    }
    if (b->image)
      DrawBitmapPart(s, b->image->bitmap, DrawRect{0, 0, b->image->width, b->image->height},
                     r.left + 4, r.top + 4, b->image->width, b->image->height);
    // Three nested outlines lie between the border and the face, which starts 4 in. The inner two
    // change colour with focus and are drawn in both cases, so that a repaint wipes an old focus
    // mark.
    DrawRect f{r.left + 1, r.top + 1, r.right - g_arrowWidth, r.bottom - 1};
    Outline(s, &f, 18, 18);
    Outline(s, &f, b->focused ? 8 : 18, b->focused ? 8 : 18);
    Outline(s, &f, b->focused ? 20 : 18, b->focused ? 20 : 18);
    return;
  }
  if (b->image)
    DrawBitmapPart(s, b->image->bitmap, DrawRect{0, 0, b->image->width, b->image->height}, b->x,
                   b->y, b->image->width, b->image->height);
}

// Finds the record through the parent window and the control id; a control without one gets
// default handling. The answer is 1 for a message used here and 0 for a key that is left to the
// dialog.
std::intptr_t BitmapControlProc(FwObject control, unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam) {
  const FwObject dialog = GetWinParent(control);
  const int id = GetDlgCtlId(control);
  BitmapButton *b = FindBitmapButton(dialog, id);
  if (!b) return FwDefControlProc(control, message, wParam, lParam);
  // The position is packed as two signed 16-bit halves. The cast keeps the sign, which is needed
  // because a captured mouse can be left of or above the control: 0xFFFB is -5.
  const int x = static_cast<std::int16_t>(lParam & 0xFFFF);
  const int y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
  const bool active = b->kind != kButtonPicture;
  (void)active;
  const int key = static_cast<int>(wParam & 0xFFFF);
  switch (message) {
    case kFwMsgLButtonDown:
    case kFwMsgLButtonDblClk:
      // A click on a disabled control is swallowed, with no press and no default handling.
      if (!IsWinEnabled(control)) return 1;
      // The press takes the focus and the mouse until the release.
      if (active) SetFwFocus(control);
      // Without the capture, moves and the release outside the control would not arrive and the
      // press would not end.
      CaptureFwMouse(control);
      PressBitmapButton(dialog, id, message == kFwMsgLButtonDblClk ? 1 : 0);
      return 1;
    case kFwMsgMouseMove:
      TrackBitmapButton(dialog, id, x, y);
      return 1;
    case kFwMsgLButtonUp:
      // The mouse is let go before the release is handled, because that may send the dialog a
      // command, and the dialog should not run with the mouse still captured.
      if (GetFwMouseCapture() == control) ReleaseFwMouse();
      ReleaseBitmapButtonPress(dialog, id, x, y);
      return 1;
    // The keys the control takes (what it asks of the dialog manager): Space for push and
    // check buttons, the navigation keys and Alt+Up or Alt+Down for pickers. Others go on
    // to the dialog (Enter, Esc, Tab).
    case kFwMsgKeyDown:
    case kFwMsgKeyUp: {
      const bool pushes = b->kind == kButtonPush || b->kind == kButtonCheck;
      const bool picks = b->kind == kButtonPicker || b->kind == kButtonPopupMenu;
      if (!((pushes && key == ' ') || (picks && key >= 33 && key <= 40 && message == kFwMsgKeyDown))) return 0;
      // The repeat argument is 0, so a held Space sets the same press again, which has no further
      // effect until the key comes up.
      BitmapControlKey(dialog, id, key, message == kFwMsgKeyDown ? 1 : 0, 0);
      return 1;
    }
    case kFwMsgSysKeyDown:
      if ((b->kind != kButtonPicker && b->kind != kButtonPopupMenu) || (key != 38 && key != 40)) return 0;
      BitmapControlSysKey(dialog, id, key);
      return 1;
    default:
      return FwDefControlProc(control, message, wParam, lParam);
  }
}

void RegisterBitmapControlClass() {
  // Registrations last for the process: a second one changes nothing.
  RegisterFwControlClass(kFwCtlBitmap, BitmapControlProc);
}

int ShowPreviewInControl(FwObject dialog, int id, FwObject target) {
  if (!dialog || !target) return 0;
  // The control shows a copy of its own: the target is drawn again at the next change.
  BitmapHandle copy = CopyDialogBitmap(static_cast<BitmapHandle>(target));
  BitmapRecord *record = MakeBitmapRecord(&copy);
  if (!record) return 0;
  // An existing button keeps its kind and gets a new face. Otherwise a picture button is made: 32
  // holds none of the bits 2, 4 and 8, so the control keeps its size.
  if (FindBitmapButton(dialog, id)) ReplaceButtonBitmap(dialog, id, &record);
  else SetButtonBitmap(dialog, id, &record, 0, 0, 32);
  FreeBitmapRecord(&record);
  return 1;
}

// The bitmap still belongs to the button and must not be destroyed by the caller; it goes with the
// next replacement or release. For push and check buttons it is the stack of four looks.
BitmapHandle GetPreviewInControl(FwObject dialog, int id) {
  BitmapButton *b = FindBitmapButton(dialog, id);
  return b && b->image ? b->image->bitmap : 0;
}

}  // namespace cv
