// The line, fill and region style dialogs: their shared pattern pictures, the pickers,
// the dialog procedure with its point-width field, brush colour separation and enabling
// rules.
#include "dialogs/styles/style_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/locale_format.h"
#include "foundation/numbers.h"
#include "dialogs/reference_grid.h"
#include "foundation/res_string.h"
#include "dialogs/window_painting.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Lets the user edit a pen, a brush or both, and hands the result back on OK. A picker copies the
// caller's style into a StyleSet. RunStyleDialog then either takes a waiting Alter Control value
// or runs a modal dialog on a StyleDialogState, where StyleDialogProc turns control commands into
// edits of that state. A handled edit updates the mixed and changed masks, and the sample and the
// enabled controls follow from the new state. Pen width is one number: below 10 it counts pixels,
// from 10 up it is tenths of a point plus 10. The pattern pictures are built on first need and
// shared by later dialogs through Pics().
const int kPointWidthCodes[] = {12, 15, 17, 20, 25, 30, 35, 40, 50, 60, 70};

// Item ids of the dialog templates. They come back as event->param in commands, so a change here
// has to match the templates.
enum StyleControl : int {
  kCtlBrushPattern = 4,
  kCtlForeColour = 5,
  kCtlBackColour = 6,
  kCtlPenPattern = 7,
  kCtlPixelWidth = 8,
  kCtlPenColour = 9,
  kCtlSample = 10,
  kCtlForeLabel = 11,
  kCtlBackground = 12,
  kCtlPenColourLabel = 13,
  kCtlPenPatternLabel = 14,
  kCtlBrushPatternLabel = 15,
  kCtlWidthLabel = 16,
  kCtlHelp = 17,
  kCtlInterleave = 18,
  kCtlPointField = 19,
  kCtlPoints = 20,
  kCtlPixels = 21,
};

// Process-wide state shared by the dialogs. A zero bitmap handle means the picture is not built
// yet; the templates are copied for each dialog, not used directly.
struct PatternPictures {
  BitmapHandle brush = 0;
  MatrixControl brushTemplate{};
  // Zero means not counted yet; CountBrushPatterns fills it once.
  int brushCount = 0;
  BitmapHandle pen = 0;
  MatrixControl penTemplate{};
  // Switched off only while PickSimpleLineStyle runs, which keeps the point controls disabled.
  bool pointWidthsAllowed = true;
  AlterControlValueSource alterSource = nullptr;
};

// Created on first use and not deleted, so it stays usable during program exit;
// FreePatternPictures releases the bitmaps.
PatternPictures &Pics() {
  static PatternPictures *p = new PatternPictures;
  return *p;
}

bool IsLineDialog(const StyleDialogState *s) { return s->templateId == kLineStyleDialogId; }
bool HasPen(const StyleDialogState *s) {
  return s->templateId == kLineStyleDialogId || s->templateId == kRegionStyleDialogId;
}
bool HasBrush(const StyleDialogState *s) {
  return s->templateId == kFillStyleDialogId || s->templateId == kRegionStyleDialogId;
}
// The line and region dialogs use different bits for the same pen part, for example width is 1 in
// one and 0x200000 in the other. Masks must be tested through these helpers.
std::uint32_t PenWidthBit(const StyleDialogState *s) {
  return IsLineDialog(s) ? kLinePenWidth : kRegionPenWidth;
}
std::uint32_t PenPatternBit(const StyleDialogState *s) {
  return IsLineDialog(s) ? kLinePenPattern : kRegionPenPattern;
}
std::uint32_t PenColourBit(const StyleDialogState *s) {
  return IsLineDialog(s) ? kLinePenColour : kRegionPenColour;
}

PenStyle PickerPen(std::uint32_t flags) {
  PenStyle pen{};
  GetPickerDrawTools(flags, &pen, nullptr, 0xFFFFFF);
  return pen;
}

// Missing controls are skipped, so one set of rules can serve templates with different items.
// Bitmap buttons go through their own enabling call, other controls through the window's.
void Enable(FwObject dialog, int id, bool on) {
  FwObject c = GetDlgCtl(dialog, id);
  if (!c) return;
  if (FindBitmapButton(dialog, id)) EnableBitmapButton(dialog, id, on ? 1 : 0);
  else EnableWin(c, on ? 1 : 0);
}

void Check(FwObject dialog, int id, bool on) { SetCtlChecked(GetDlgCtl(dialog, id), on ? 1 : 0); }

// Makes the record before anything is painted. The caller draws through *s afterwards and must
// finish with EndDialogDraw, unless *s came back null. Sizes below 1 are raised to 1.
BitmapRecord *Capture(int w, int h, DrawSurface **s) {
  *s = nullptr;
  BitmapHandle b = CreateDialogBitmap(std::max(1, w), std::max(1, h));
  *s = BeginDialogDraw(b);
  BitmapRecord *r = MakeBitmapRecord(&b);
  DestroyDialogBitmap(b);
  return r;
}

// The part of a picker button left of its drop arrow. A tiny control still gives at least one
// pixel each way, so the sizes derived from it stay positive.
DrawRect FaceRect(FwObject dialog, int id) {
  DrawRect r = GetControlClientRect(dialog, id);
  ShrinkForDropArrow(&r);
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  return r;
}

void DrawNoneText(DrawSurface *s, int w, int h, unsigned message) {
  DrawTextInBoxCentred(s, DrawRect{0, 0, w, h}, LoadResString(message));
}

// Patterns up to 1 mean no brush and show a text instead. Others are drawn black on white whatever
// colours are being edited, since the face stands for the pattern alone.
BitmapRecord *BrushFace(FwObject dialog, int pattern) {
  DrawRect r = FaceRect(dialog, kCtlBrushPattern);
  int w = r.right - r.left, h = r.bottom - r.top;
  DrawSurface *s = nullptr;
  BitmapRecord *rec = Capture(w, h, &s);
  if (!s) return rec;
  if (pattern <= 1) {
    FillDrawRect(s, DrawRect{0, 0, w, h}, 0xFFFFFF);
    DrawNoneText(s, w, h, kMsgStyleNone);
  } else {
    BrushStyle b{pattern, 0x000000, 0xFFFFFF, 0};
    DrawRectangle(s, DrawRect{0, 0, w, h}, nullptr, &b);
  }
  EndDialogDraw(s);
  return rec;
}

BitmapRecord *PenPatternFace(FwObject dialog, int pattern) {
  DrawRect r = FaceRect(dialog, kCtlPenPattern);
  int w = r.right - r.left, h = r.bottom - r.top;
  DrawSurface *s = nullptr;
  BitmapRecord *rec = Capture(w, h, &s);
  if (!s) return rec;
  FillDrawRect(s, DrawRect{0, 0, w, h}, 0xFFFFFF);
  // Bit 128 of a pen pattern is the interleave flag, so it is masked off before comparing: 133 is
  // pattern 5 with interleave.
  if ((pattern & 127) <= 1) {
    DrawNoneText(s, w, h, kMsgStyleNone);
  } else {
    // Pattern 2 is drawn in black and the others with 0xFFFFFFFF, the same choice as in
    // BuildPenPatternPicture, so the button face matches the popup cell.
    PenStyle p{1, pattern, 0, (pattern & 127) == 2 ? 0x000000u : 0xFFFFFFFFu};
    DrawLine(s, 2, h / 2, w - 2, h / 2, p);
  }
  EndDialogDraw(s);
  return rec;
}

BitmapRecord *WidthFace(FwObject dialog, int width) {
  DrawRect r = FaceRect(dialog, kCtlPixelWidth);
  int w = r.right - r.left, h = r.bottom - r.top;
  DrawSurface *s = nullptr;
  BitmapRecord *rec = Capture(w, h, &s);
  if (!s) return rec;
  FillDrawRect(s, DrawRect{0, 0, w, h}, 0xFFFFFF);
  DrawRect clip{0, 0, w, h};
  // Keeps a thick line inside the face; the clip is removed again before drawing ends.
  SetDrawClip(s, &clip);
  PenStyle p{static_cast<std::int16_t>(width), width == 0 ? 1 : 2, 0, 0x000000};
  DrawLine(s, 2, h / 2, w - 2, h / 2, p);
  SetDrawClip(s, nullptr);
  EndDialogDraw(s);
  return rec;
}

// Draws the popup for widths 1 to 7, one row each. Rows start at 2 + i * (ch + 1), which matches
// the margin and frame of 1 set in OpenPenControls; with ch = 16 they start at 2, 19, 36 and so on
// to 104. The caller takes over the bitmap, which stays unpainted if drawing cannot start.
BitmapHandle PixelWidthPicture(int cw, int ch) {
  int w = cw + 4, h = 7 * (ch + 1) + 2;
  BitmapHandle b = CreateDialogBitmap(w, h);
  DrawSurface *s = BeginDialogDraw(b);
  if (!s) return b;
  FillDrawRect(s, DrawRect{0, 0, w, h}, 0xFFFFFF);
  int ascent = 0, descent = 0, leading = 0;
  GetDialogFontMetrics(&ascent, &descent, &leading);
  for (int i = 0; i < 7; ++i) {
    int top = 2 + i * (ch + 1);
    char number[8];
    std::snprintf(number, sizeof number, "%hd", static_cast<short>(i + 1));
    DrawDialogText(s, 2, top + ascent, number, -1, nullptr, 0);
    // The left quarter of the cell is kept for the number; the clip stops thick lines from
    // covering it or the next row.
    DrawRect clip{2 + cw / 4, top, 2 + cw, top + ch};
    SetDrawClip(s, &clip);
    PenStyle p{static_cast<std::int16_t>(i + 1), 2, 0, 0x000000};
    DrawLine(s, 2 + cw / 4 + 2, top + ch / 2, 2 + cw - 2, top + ch / 2, p);
    SetDrawClip(s, nullptr);
  }
  EndDialogDraw(s);
  return b;
}

// Both the line and the region dialog edit borderPen. The set's linePen plays no part in the
// editing, so callers have to put their pen into borderPen.
PenStyle &EditedPen(StyleDialogState *s) { return s->styles.borderPen; }

void RedrawSample(FwObject dialog, StyleDialogState *s) {
  DrawRect r = GetControlClientRect(dialog, kCtlSample);
  BitmapRecord *sample = nullptr;
  if (s->templateId == kRegionStyleDialogId) {
    sample = MakeRegionSampleForControl(dialog, kCtlSample, &s->styles, r);
  } else if (IsLineDialog(s)) {
    sample = MakeLineSample(dialog, kCtlSample, &EditedPen(s), r);
  } else {
    StyleSet copy = s->styles;
    // The fill dialog has no pen, so its sample is drawn with pattern 1 and width 0. This is done
    // on a copy to leave the edited set alone.
    copy.borderPen = PenStyle{0, 1, 0, 0};
    sample = MakeRegionSampleForControl(dialog, kCtlSample, &copy, r);
  }
  // The first call, during creation, has to make the button; later calls swap its picture.
  if (FindBitmapButton(dialog, kCtlSample)) ReplaceButtonBitmap(dialog, kCtlSample, &sample);
  else SetButtonBitmap(dialog, kCtlSample, &sample, 0, 0, kButtonPicture);
  FreeBitmapRecord(&sample);
}

// Leaves the field empty when the width is mixed or counted in pixels, because neither has a point
// value to show.
void ShowPointWidth(FwObject dialog, StyleDialogState *s) {
  char text[64] = "";
  int code = EditedPen(s).lineWidth;
  if (!(s->mixed & PenWidthBit(s)) && code >= 10) FormatPenWidth(code, text, sizeof text);
  SetDialogText(dialog, kCtlPointField, text);
}

void ReplaceFace(FwObject dialog, int id, BitmapRecord *face) {
  ReplaceButtonBitmap(dialog, id, &face);
  FreeBitmapRecord(&face);
}

void OpenBrushControls(FwObject dialog, StyleDialogState *s) {
  BrushStyle &b = s->styles.brush;
  auto &pics = Pics();
  if (!pics.brush) BuildBrushPatternPicture();
  MatrixControl d;
  // Owner, id and selection differ per dialog, so they are set on a copy and the shared template
  // stays neutral.
  CopyMatrixDescriptor(&d, &pics.brushTemplate);
  d.owner = dialog;
  d.controlId = kCtlBrushPattern;
  d.selected = BrushCellOfPattern(b.pattern);
  BitmapRecord *face = (s->mixed & kBrushPattern) ? MakeMixedSample(FaceRect(dialog, kCtlBrushPattern))
                                                  : BrushFace(dialog, b.pattern);
  SetPickerButton(dialog, kCtlBrushPattern, &face, kButtonPicker, &d);
  // Releases the code list held by this local copy once the picker has been set up.
  FreeMatrixCodeList(&d);
  MakeColourControlEx(dialog, kCtlForeColour, b.foreColor, (s->mixed & kBrushForeColour) != 0);
  MakeColourControlEx(dialog, kCtlBackColour, b.backColor, (s->mixed & kBrushBackColour) != 0);
  // Patterns below 3 and transparent brushes do not use the back colour, so its face is changed to
  // show that. StyleDialogProc repeats the same test when the pattern or the background box
  // changes.
  if (b.pattern < 3 || b.transparent) SetColourControlFace(dialog, kCtlBackColour, b.backColor, 1);
}

void OpenPenControls(FwObject dialog, StyleDialogState *s) {
  PenStyle &pen = EditedPen(s);
  // The popup has no row for width 0, so such a pen becomes pattern 1, which means none, with
  // width 1. This edits the state itself and so reaches the caller on OK.
  if (pen.lineWidth == 0) {
    pen.pattern = 1;
    pen.lineWidth = 1;
  }
  DrawRect wr = FaceRect(dialog, kCtlPixelWidth);
  int cw = wr.right - wr.left, ch = wr.bottom - wr.top;
  MatrixControl wd;
  ClearMatrixDescriptor(&wd);
  wd.picture = PixelWidthPicture(cw, ch);
  wd.rows = 7;
  wd.columns = 1;
  wd.cellWidth = cw;
  wd.cellHeight = ch;
  wd.margin = 1;
  wd.frameWidth = 1;
  wd.eraseColour = 0xFFFFFF;
  wd.lastIndex = 6;
  wd.flags = kMatrixOwnsPicture;
  // Widths without a row, such as 8, 9 or a point code, select the first row.
  wd.selected = pen.lineWidth >= 1 && pen.lineWidth <= 7 ? pen.lineWidth - 1 : 0;
  bool points = pen.lineWidth >= 10;
  // A point width cannot be shown as a pixel count, so the face falls back to one pixel.
  BitmapRecord *face = (s->mixed & PenWidthBit(s)) ? MakeMixedSample(wr)
                                                    : WidthFace(dialog, points ? 1 : pen.lineWidth);
  SetPickerButton(dialog, kCtlPixelWidth, &face, kButtonPicker, &wd);
  // The descriptor is flagged as owning its picture. If no matrix control was registered there is
  // no owner, and the bitmap has to be destroyed here.
  if (!FindMatrixControl(dialog, kCtlPixelWidth)) DestroyDialogBitmap(wd.picture);
  FwObject field = GetDlgCtl(dialog, kCtlPointField);
  if (field) {
    ClearList(field);
    char text[32];
    // The presets are width codes: 12 is listed as 0.2 and 70 as 6 points.
    for (int code : kPointWidthCodes) {
      FormatPenWidth(code, text, sizeof text);
      AddListItem(field, -1, text);
    }
    if (points) ShowPointWidth(dialog, s);
  }
  auto &pics = Pics();
  if (!pics.pen) BuildPenPatternPicture(-1);
  MatrixControl pd;
  CopyMatrixDescriptor(&pd, &pics.penTemplate);
  pd.owner = dialog;
  pd.controlId = kCtlPenPattern;
  int cell = (pen.pattern & 127) - 1;
  int cells = pd.rows * pd.columns;
  // A lastIndex below 1 gives no usable limit, so the whole grid counts. The clamp below then
  // keeps a pattern outside the picture from selecting a cell that does not exist.
  int last = pd.lastIndex >= 1 ? pd.lastIndex : cells - 1;
  pd.selected = std::clamp(cell, 0, std::max(0, last));
  face = (s->mixed & PenPatternBit(s)) ? MakeMixedSample(FaceRect(dialog, kCtlPenPattern))
                                       : PenPatternFace(dialog, pen.pattern);
  SetPickerButton(dialog, kCtlPenPattern, &face, kButtonPicker, &pd);
  FreeMatrixCodeList(&pd);
  MakeColourControlEx(dialog, kCtlPenColour, pen.color, (s->mixed & PenColourBit(s)) != 0);
}

// Takes the point field into the pen. With limits set, the user is typing and ReadPointWidthField
// decides on corrections and redrawing; without, the user has just switched to points and the
// field's present text is converted directly.
void ReadPointField(FwObject dialog, StyleDialogState *s, int flagWord, bool limits) {
  char text[256] = "";
  GetDialogText(dialog, kCtlPointField, text, sizeof text);
  PointWidthResult r = ReadPointWidthField(text, flagWord);
  PenStyle &pen = EditedPen(s);
  if (!limits) {
    double points;
    char copy[256];
    std::memcpy(copy, text, sizeof copy);
    // A text of 0.5 gives 0.5 * 10 + 10 = 15. Text that is no number gives 12, which is 0.2
    // points.
    r.code = ParseDoubleEx(copy, &points, 1) ? static_cast<int>(std::lround(points * 10 + 10)) : 12;
    r.rewrite = false;
    r.redrawSample = true;
  }
  // The width is stored in 16 bits; clamping first keeps a huge entry from wrapping round.
  pen.lineWidth = static_cast<std::int16_t>(std::clamp(r.code, -32768, 32767));
  s->mixed &= ~PenWidthBit(s);
  s->changed |= PenWidthBit(s);
  // After a switch to points the field is written even without a correction, so an empty field
  // shows the width now in force. Selecting it all lets the next key replace it.
  if (r.rewrite || (!limits && pen.lineWidth >= 10)) {
    ShowPointWidth(dialog, s);
    SelectEditText(GetDlgCtl(dialog, kCtlPointField), 0, 32767);
  }
  if (r.redrawSample) RedrawSample(dialog, s);
}

}  // namespace

// ---- Shared rules -------------------------------------------------------------------------------

void DefaultStyleSet(StyleSet *styles) {
  if (!styles) return;
  std::memset(styles, 0, sizeof *styles);
  styles->linePen = PenStyle{1, 2, 0, 0x000000};
  styles->borderPen = PenStyle{1, 2, 0, 0x000000};
  // Both colours are white here. If a pattern above 2 is picked later, SeparateBrushColours makes
  // the fore colour black so that it can be seen.
  styles->brush = BrushStyle{2, 0xFFFFFF, 0xFFFFFF, 0};
  styles->symbol.code = 35;
  styles->symbol.color = 0x000000;
  styles->symbol.pointSize = 12;
  styles->symbol.kind = 0;
}

// An id listed here promises that the dialog's data record is a StyleDialogState; add one only if
// that holds.
bool IsStyleStateTemplate(unsigned dialogId) {
  return dialogId == kLineStyleDialogId || dialogId == kFillStyleDialogId ||
         dialogId == kRegionStyleDialogId || dialogId == kSymbolDialogId ||
         dialogId == kTextStyleDialogId;
}

void SetAlterControlValueSource(AlterControlValueSource source) { Pics().alterSource = source; }

const Value *GetAlterControlValue() {
  auto src = Pics().alterSource;
  return src ? src() : nullptr;
}

// Pattern numbers have a gap: cell 0 is pattern 1, cells 1 to 7 are patterns 2 to 8, and cell 8
// continues at 12. BrushCellOfPattern must stay its inverse.
int BrushPatternOfCell(int cell) {
  if (cell <= 0) return 1;
  if (cell <= 7) return cell + 1;
  return cell + 4;
}

int BrushCellOfPattern(int pattern) {
  if (pattern <= 1) return 0;
  if (pattern <= 8) return pattern - 1;
  // Patterns 9 to 11 have no cell and fall back to cell 1, as do numbers past the end. With 20
  // cells the last is 19, pattern 23, so the bound is below 20 + 4.
  if (pattern <= 11) return 1;
  return pattern < CountBrushPatterns() + 4 ? pattern - 4 : 1;
}

// An index outside the seven rows, such as -1 for no selection, gives one pixel.
int PixelWidthOfCell(int cell) { return cell >= 0 && cell <= 6 ? cell + 1 : 1; }

int CountBrushPatterns() {
  auto &p = Pics();
  if (!p.brushCount) p.brushCount = CountResBitmaps() + 7;
  return p.brushCount;
}

// Code 3 is written as 3 pixels and code 25 as (25 - 10) / 10 = 1.5 points. The text does not name
// the unit. A null buffer or a size of zero or less is left untouched.
void FormatPenWidth(int code, char *buffer, int size) {
  if (!buffer || size <= 0) return;
  if (code < 10) std::snprintf(buffer, static_cast<std::size_t>(size), "%hd", static_cast<short>(code));
  else FormatDoubleG((code - 10) / 10.0, buffer, size, 1);
}

// Turns typed points into a width code from 10 to 2047 and says whether the field must be
// corrected. The result starts as 12, so text that is no number counts as 0.2 points.
PointWidthResult ReadPointWidthField(const char *text, int editingComplete) {
  PointWidthResult r{12, false, true};
  char copy[256];
  std::snprintf(copy, sizeof copy, "%s", text ? text : "");
  double points = 0;
  if (ParseDoubleEx(copy, &points, 1)) {
    double code = points * 10 + 10;
    // The range is checked on the double because rounding a huge value to an integer could
    // overflow. 2048 serves as the mark for too large.
    r.code = code >= 2048 ? 2048 : code < -32768 ? -32768 : static_cast<int>(std::lround(code));
  }
  if (r.code >= 2048) {
    // The largest width is 203.7 points: typing 300 gives 3010, which is cut to 2048 and then to
    // 2047, and the field is rewritten.
    r.code = 2047;
    r.rewrite = true;
  } else if (r.code < 10) {
    // Negative entries become zero points; -1 gives code 0, raised to 10. The sample is left as it
    // is.
    r.code = 10;
    r.rewrite = true;
    // Zero is not accepted as a finished width and becomes 11, which is 0.1 points.
    r.redrawSample = false;
  } else if (r.code == 10 && editingComplete) {
    r.code = 11;
    r.rewrite = true;
  } else if (r.code == 10) {
    // While typing goes on, a zero may be the start of 0.5, so the field is left alone and the
    // sample waits.
    r.redrawSample = false;
  }
  return r;
}

std::uint32_t SeparateBrushColours(BrushStyle *b, std::uint32_t mixed) {
  // Patterns 1 and 2 and transparent brushes do not need two distinct colours.
  if (!b || b->pattern == 1 || b->pattern == 2 || b->transparent) return 0;
  // A mixed colour stands for several objects, so the value held here says nothing about whether
  // theirs are equal.
  if (mixed & (kBrushForeColour | kBrushBackColour)) return 0;
  if ((b->foreColor & 0xFFFFFF) != (b->backColor & 0xFFFFFF)) return 0;
  // White on white gets a black fore colour; any other pair keeps its fore colour and gets a white
  // back, so red on red becomes red on white.
  if ((b->foreColor & 0xFFFFFF) == 0xFFFFFF) {
    b->foreColor = 0x000000;
    return kBrushForeColour;
  }
  b->backColor = 0xFFFFFF;
  return kBrushBackColour;
}

bool ArePointWidthsAllowed() { return Pics().pointWidthsAllowed; }

// Derives the enabled and checked state of the controls from the style and the enable mask alone,
// so it can be run after any change and in any order of edits.
void ApplyStyleEnablingRules(FwObject dialog, const StyleDialogState *s) {
  if (!s) return;
  if (HasPen(s)) {
    const PenStyle &pen = s->styles.borderPen;
    bool patternOn = (s->enable & PenPatternBit(s)) != 0;
    Enable(dialog, kCtlPenPattern, patternOn);
    Enable(dialog, kCtlPenPatternLabel, patternOn);
    // A pen with no pattern has no visible colour or width, so those controls go off whatever the
    // mask allows.
    bool drawn = (pen.pattern & 127) > 1;
    bool colourOn = drawn && (s->enable & PenColourBit(s));
    Enable(dialog, kCtlPenColour, colourOn);
    Enable(dialog, kCtlPenColourLabel, colourOn);
    bool w = drawn && (s->enable & PenWidthBit(s));
    bool allowed = ArePointWidthsAllowed();
    Enable(dialog, kCtlWidthLabel, w);
    Enable(dialog, kCtlPixels, w);
    Enable(dialog, kCtlPoints, w && allowed);
    // The width code itself decides between pixels and points; there is no separate mode to keep
    // in step with it.
    if (w && pen.lineWidth < 10) {
      Enable(dialog, kCtlPixelWidth, true);
      Enable(dialog, kCtlPointField, false);
      Check(dialog, kCtlPixels, true);
      Check(dialog, kCtlPoints, false);
    } else if (w) {
      Enable(dialog, kCtlPixelWidth, false);
      Enable(dialog, kCtlPointField, allowed);
      Check(dialog, kCtlPoints, true);
      Check(dialog, kCtlPixels, false);
    } else {
      // With the width unavailable the two unit buttons keep their checks and only the inputs go
      // off.
      Enable(dialog, kCtlPixelWidth, false);
      Enable(dialog, kCtlPointField, false);
    }
    if (IsLineDialog(s) && (s->enable & kLineInterleave)) {
      Check(dialog, kCtlInterleave, (pen.pattern & 128) != 0);
      Enable(dialog, kCtlInterleave, DialogIsInterleavablePattern(pen.pattern & 127));
    }
  }
  if (HasBrush(s)) {
    const BrushStyle &b = s->styles.brush;
    bool patternOn = (s->enable & kBrushPattern) != 0;
    Enable(dialog, kCtlBrushPatternLabel, patternOn);
    Enable(dialog, kCtlBrushPattern, patternOn);
    bool foreOn = b.pattern != 1 && (s->enable & kBrushForeColour);
    Enable(dialog, kCtlForeLabel, foreOn);
    Enable(dialog, kCtlForeColour, foreOn);
    bool backOn = b.pattern > 2 && (s->enable & kBrushBackColour);
    Enable(dialog, kCtlBackground, backOn);
    bool opaque = backOn && !b.transparent;
    Enable(dialog, kCtlBackColour, opaque);
    // The box is also cleared for patterns 1 and 2, where a background has no meaning;
    // b.transparent keeps its value, so the check returns with a later pattern.
    Check(dialog, kCtlBackground, opaque);
  }
}

// ---- Shared pictures -----------------------------------------------------------------------

// The matrix descriptor of a pattern picture: cells of one size on a white ground with a
// one-pixel frame between them.
static void DescribePatternPicture(MatrixControl *t, BitmapHandle picture, int rows, int columns,
                            int cellWidth, int cellHeight, int lastIndex, int visibleRows,
                            unsigned flags) {
  ClearMatrixDescriptor(t);
  t->picture = picture;
  t->rows = rows;
  t->columns = columns;
  t->cellWidth = cellWidth;
  t->cellHeight = cellHeight;
  t->margin = 0;
  t->frameWidth = 1;
  t->eraseColour = 0xFFFFFF;
  t->lastIndex = lastIndex;
  t->visibleRows = visibleRows;
  t->flags = flags;
}

void BuildBrushPatternPicture() {
  auto &p = Pics();
  int count = CountBrushPatterns();
  int w = GetPickerCellMetric(4), h = GetPickerCellMetric(5);
  // Aims at a roughly square grid of at most 8 columns: 30 patterns give floor(5.47) = 5 columns
  // and 6 rows.
  int cols = std::min(static_cast<int>(std::floor(std::sqrt(static_cast<double>(count)))), 8);
  if (cols < 1) cols = 1;
  int rows = (count + cols - 1) / cols;
  // A cell takes one extra pixel for the frame on its left and top, and the final pixel closes the
  // right and bottom edges.
  int bw = cols * (w + 1) + 1, bh = rows * (h + 1) + 1;
  BitmapHandle b = CreateDialogBitmap(bw, bh);
  DrawSurface *s = BeginDialogDraw(b);
  // On failure the previous picture and its template stay in use.
  if (!s) {
    DestroyDialogBitmap(b);
    return;
  }
  PenStyle pen = PickerPen(kMatrixReferenceGrid);
  // Pattern 1 means no pen, which the drawing calls expect as a null outline.
  const PenStyle *outline = pen.pattern == 1 ? nullptr : &pen;
  BrushStyle white = SolidBrush(0xFFFFFF);
  DrawRectangle(s, DrawRect{0, 0, bw, bh}, outline, &white);
  for (int c = 0; c < count; ++c) {
    int x = 1 + (c % cols) * (w + 1), y = 1 + (c / cols) * (h + 1);
    DrawRect r{x, y, x + w, y + h};
    if (c == 0) {
      DrawRectangle(s, r, outline, &white);
      DrawTextInBoxCentred(s, r, LoadResString(kMsgPatternNone));
    } else {
      BrushStyle fill{BrushPatternOfCell(c), 0x000000, 0xFFFFFF, 0};
      DrawRectangle(s, r, outline, &fill);
    }
  }
  EndDialogDraw(s);
  // The old bitmap goes only once the new one is finished, and the template is rewritten straight
  // after so that it does not keep the old handle.
  DestroyDialogBitmap(p.brush);
  p.brush = b;
  DescribePatternPicture(&p.brushTemplate, b, rows, cols, w, h, count - 1, std::min(rows, 8),
                         kMatrixScrollable | kMatrixReferenceGrid);
  p.brushTemplate.controlId = kCtlBrushPattern;
}

void BuildPenPatternPicture(int count) {
  auto &p = Pics();
  // A negative count asks for all the patterns the dialogs know.
  int n = count < 0 ? DialogPenPatternCount() : count;
  if (n < 1) n = 1;
  int cols = n >= 4 ? 4 : 1;
  // From 4 up, n - 1 cells are laid out in fours, rounded up: n = 10 gives 9 cells in (10 + 2) / 4
  // = 3 rows.
  int rows = n >= 4 ? (n + 2) / 4 : n;
  int w = GetPickerCellMetric(2), h = GetPickerCellMetric(3);
  int bw = cols * (w + 1) + 1, bh = rows * (h + 1) + 1;
  BitmapHandle b = CreateDialogBitmap(bw, bh);
  DrawSurface *s = BeginDialogDraw(b);
  if (!s) {
    DestroyDialogBitmap(b);
    return;
  }
  PenStyle pen = PickerPen(kMatrixReferenceGrid);
  const PenStyle *outline = pen.pattern == 1 ? nullptr : &pen;
  BrushStyle white = SolidBrush(0xFFFFFF);
  DrawRectangle(s, DrawRect{0, 0, bw, bh}, outline, &white);
  // Cell i shows pattern i + 1 and the loop ends at cell n - 2, the same last index the template
  // is given below.
  for (int i = 0; i + 1 < n && i < rows * cols; ++i) {
    int x = 1 + (i % cols) * (w + 1), y = 1 + (i / cols) * (h + 1);
    DrawRect r{x, y, x + w, y + h};
    if (i == 0) {
      DrawTextInBoxCentred(s, r, LoadResString(kMsgPatternNone));
    } else {
      int pattern = i + 1;
      PenStyle line{1, pattern, 0, pattern == 2 ? 0x000000u : 0xFFFFFFFFu};
      DrawLine(s, x + 4, y + h / 2, x + w - 8, y + h / 2, line);
    }
  }
  EndDialogDraw(s);
  DestroyDialogBitmap(p.pen);
  p.pen = b;
  DescribePatternPicture(&p.penTemplate, b, rows, cols, w, h, n - 2, std::min(rows, 10),
                         kMatrixReferenceGrid | (rows > 10 ? kMatrixScrollable : 0u));
}

void FreePatternPictures() {
  auto &p = Pics();
  DestroyDialogBitmap(p.brush);
  DestroyDialogBitmap(p.pen);
  // Zero handles make the next dialog build the pictures again; clearing the templates too keeps a
  // freed handle from being copied.
  p.brush = p.pen = 0;
  p.brushTemplate.picture = p.penTemplate.picture = 0;
}

// ---- Pickers ------------------------------------------------------------------------------------

namespace {

// 1: taken from the Alter Control value; 0: a value of another kind; -1: no value.
int TakeAlterValue(unsigned tmpl, StyleSet *styles, std::uint32_t *changed) {
  auto src = Pics().alterSource;
  const Value *v = src ? src() : nullptr;
  if (!v) return -1;
  bool ok = false;
  // The value must suit the dialog: a pen is refused by the fill dialog and a brush by the line
  // dialog. A refused or unconvertible value yields 0.
  if (v->tag == kTagPen && tmpl != kFillStyleDialogId) ok = ValueToPen(v, &styles->borderPen);
  else if (v->tag == kTagBrush && tmpl != kLineStyleDialogId) ok = ValueToBrush(v, &styles->brush);
  if (!ok) return 0;
  // The value replaces a whole pen or brush, so every part is reported as changed.
  if (changed) *changed = 0xFFFFFFFFu;
  return 1;
}

std::int16_t RunStyleDialog(unsigned tmpl, StyleSet *styles, std::uint32_t *changed,
                            std::uint32_t enable, std::uint32_t mixed) {
  int alter = TakeAlterValue(tmpl, styles, changed);
  // With a value waiting, no dialog is shown. A value of the wrong kind returns 0, which callers
  // read like Cancel.
  if (alter >= 0) return static_cast<std::int16_t>(alter);
  StyleDialogState state{};
  DefaultStyleSet(&state.styles);
  // Only the parts this dialog edits are copied in, and the same ones back out after OK. The rest
  // of the caller's set is not touched, and Cancel changes nothing.
  if (tmpl != kFillStyleDialogId) state.styles.borderPen = styles->borderPen;
  if (tmpl != kLineStyleDialogId) state.styles.brush = styles->brush;
  if (!RunStyleStateDialog(&state, tmpl, StyleDialogProc, enable, mixed, changed)) return 0;
  if (tmpl != kFillStyleDialogId) styles->borderPen = state.styles.borderPen;
  if (tmpl != kLineStyleDialogId) styles->brush = state.styles.brush;
  return 1;
}

}  // namespace

bool RunStyleStateDialog(StyleDialogState *state, unsigned templateId, FwEventProc proc,
                         std::uint32_t enable, std::uint32_t mixed, std::uint32_t *changed) {
  state->templateId = templateId;
  state->enable = enable;
  state->mixed = mixed;
  // The call is modal, so a state on the caller's stack lives long enough. The dialog procedure
  // finds it as the window's data.
  RunDialog(kDialogKindModal, templateId, kDialogStyle, proc, state);
  // Neither ok nor changed is reset here, so the caller must pass a state in which both start at
  // zero.
  if (!state->ok) return false;
  if (changed) *changed = state->changed;
  return true;
}

std::int16_t PickLineStyle(PenStyle *pen, std::uint32_t *changed, std::uint32_t enable,
                           std::uint32_t mixed) {
  if (!pen) return 0;
  StyleSet set;
  DefaultStyleSet(&set);
  // The line dialog edits borderPen, so the pen travels in that member both ways.
  set.borderPen = *pen;
  std::int16_t ok = RunStyleDialog(kLineStyleDialogId, &set, changed, enable, mixed);
  if (ok) *pen = set.borderPen;
  return ok;
}

std::int16_t PickBrushStyle(BrushStyle *brush, std::uint32_t *changed, std::uint32_t enable,
                            std::uint32_t mixed) {
  if (!brush) return 0;
  StyleSet set;
  DefaultStyleSet(&set);
  set.brush = *brush;
  std::int16_t ok = RunStyleDialog(kFillStyleDialogId, &set, changed, enable, mixed);
  if (ok) *brush = set.brush;
  return ok;
}

std::int16_t PickRegionStyle(StyleSet *styles, std::uint32_t *changed, std::uint32_t enable,
                             std::uint32_t mixed) {
  if (!styles) return 0;
  return RunStyleDialog(kRegionStyleDialogId, styles, changed, enable, mixed);
}

// Offers a pen with a reduced pattern popup and no point widths. The shared picture must be
// rebuilt before the dialog opens, because OpenPenControls reuses an existing one, and rebuilt in
// full afterwards for the other dialogs. Mask 7 is width, pattern and colour (1 + 2 + 4), without
// interleave.
std::int16_t PickSimpleLineStyle(PenStyle *pen) {
  BuildPenPatternPicture(2);
  Pics().pointWidthsAllowed = false;
  std::int16_t ok = PickLineStyle(pen, nullptr, 7, 0);
  Pics().pointWidthsAllowed = true;
  BuildPenPatternPicture(-1);
  return ok;
}

// Handles creation and commands for all three dialogs. Most commands fall through to the common
// sample redraw and enabling rules at the end; those that return early must not reach them.
int StyleDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<StyleDialogState *>(GetWinData(dialog));
  if (!s) return 0;
  bool rules = true;
  switch (event->code) {
    case kFwEventCreate: {
      if (HasBrush(s)) OpenBrushControls(dialog, s);
      if (HasPen(s)) OpenPenControls(dialog, s);
      bool interleave = IsLineDialog(s) && (s->enable & kLineInterleave);
      if (!interleave) {
        // Where interleave is not offered its flag is dropped from the pen, so that it cannot come
        // back unseen in the result.
        s->styles.borderPen.pattern &= ~128;
        ShowWin(GetDlgCtl(dialog, kCtlInterleave), 0);
      }
      RedrawSample(dialog, s);
      break;
    }
    case kFwEventDestroyed:
      // The controls are going away, so the enabling rules are skipped.
      rules = false;
      break;
    case kFwEventCommand: {
      PenStyle &pen = EditedPen(s);
      BrushStyle &b = s->styles.brush;
      switch (event->param) {
        case kFwOk:
          // Set before closing, because RunStyleStateDialog reads it as soon as the modal run
          // ends.
          s->ok = 1;
          CloseDialogWindow(dialog);
          return 0;
        case kFwCancel:
          s->ok = 0;
          CloseDialogWindow(dialog);
          return 0;
        case kCtlBrushPattern: {
          int pattern = BrushPatternOfCell(GetMatrixSelection(dialog, kCtlBrushPattern));
          // Picking the same pattern again needs no new face, unless the face still shows mixed.
          // The part counts as touched either way.
          if (pattern != b.pattern || (s->mixed & kBrushPattern)) {
            b.pattern = pattern;
            s->mixed &= ~kBrushPattern;
            ReplaceFace(dialog, kCtlBrushPattern, BrushFace(dialog, pattern));
            SetColourControlFace(dialog, kCtlBackColour, b.backColor,
                                 b.transparent || pattern < 3);
          }
          // Runs after the pattern is stored, since the new pattern decides whether equal colours
          // matter. Colours it alters are shown in their controls and added to the changed mask.
          std::uint32_t parts = SeparateBrushColours(&b, s->mixed);
          if (parts & kBrushForeColour) SetColourControl(dialog, kCtlForeColour, b.foreColor);
          if (parts & kBrushBackColour) SetColourControl(dialog, kCtlBackColour, b.backColor);
          s->changed |= kBrushPattern | parts;
          break;
        }
        case kCtlForeColour:
        case kCtlBackColour:
        case kCtlPenColour: {
          std::uint32_t bit = event->param == kCtlForeColour ? kBrushForeColour
                              : event->param == kCtlBackColour ? kBrushBackColour
                                                               : PenColourBit(s);
          std::uint32_t *colour = event->param == kCtlForeColour ? &b.foreColor
                                  : event->param == kCtlBackColour ? &b.backColor
                                                                   : &pen.color;
          // Needs to know whether the colour was mixed, so the bit is cleared only afterwards.
          ReadColourControl(dialog, event->param, colour, (s->mixed & bit) != 0);
          s->mixed &= ~bit;
          s->changed |= bit;
          break;
        }
        case kCtlPenPattern: {
          int pattern = GetMatrixSelection(dialog, kCtlPenPattern) + 1;
          if (pattern != (pen.pattern & 127) || (s->mixed & PenPatternBit(s))) {
            // This also drops the interleave flag; the enabling rules then update the box where it
            // is offered.
            pen.pattern = pattern;
            s->mixed &= ~PenPatternBit(s);
            ReplaceFace(dialog, kCtlPenPattern, PenPatternFace(dialog, pen.pattern));
          }
          s->changed |= PenPatternBit(s);
          break;
        }
        case kCtlPixelWidth: {
          int width = PixelWidthOfCell(GetMatrixSelection(dialog, kCtlPixelWidth));
          if (width != pen.lineWidth || (s->mixed & PenWidthBit(s))) {
            pen.lineWidth = static_cast<std::int16_t>(width);
            s->mixed &= ~PenWidthBit(s);
            ReplaceFace(dialog, kCtlPixelWidth, WidthFace(dialog, width));
          }
          s->changed |= PenWidthBit(s);
          break;
        }
        case kCtlBackground:
          // The box shows an opaque background.
          b.transparent = IsCtlChecked(GetDlgCtl(dialog, kCtlBackground)) ? 0 : 1;
          SetColourControlFace(dialog, kCtlBackColour, b.backColor, b.transparent || b.pattern < 3);
          // Transparency has no bit of its own, so a change is reported through the pattern and
          // back colour bits.
          s->changed |= kBrushPattern | kBrushBackColour;
          break;
        case kCtlHelp:
          ShowHelpById(1, GetCurrentDialogId());
          break;
        case kCtlInterleave:
          if (IsLineDialog(s)) {
            if (IsCtlChecked(GetDlgCtl(dialog, kCtlInterleave))) pen.pattern |= 128;
            else pen.pattern &= 127;
            s->changed |= kLineInterleave;
          }
          break;
        case kCtlPointField:
          // The event's b value tells whether editing is complete. Returning early leaves
          // redrawing to ReadPointField, so a half-typed zero does not disturb the sample.
          ReadPointField(dialog, s, static_cast<int>(event->b), true);
          ApplyStyleEnablingRules(dialog, s);
          return 0;
        case kCtlPoints:
          ReadPointField(dialog, s, 0, false);
          break;
        case kCtlPixels: {
          // Going back to pixels takes the row last selected in the popup, which drops the point
          // width from the pen.
          int width = PixelWidthOfCell(GetMatrixSelection(dialog, kCtlPixelWidth));
          pen.lineWidth = static_cast<std::int16_t>(width);
          ReplaceFace(dialog, kCtlPixelWidth, WidthFace(dialog, width));
          s->mixed &= ~PenWidthBit(s);
          s->changed |= PenWidthBit(s);
          break;
        }
        default:
          break;
      }
      RedrawSample(dialog, s);
      break;
    }
    default:
      break;
  }
  // Handling the event may have closed the window, so it is checked before its controls are
  // touched.
  if (rules && IsFwDialog(dialog)) ApplyStyleEnablingRules(dialog, s);
  return 0;
}

}  // namespace cv
