// The text style dialog: face, size, the style bits, the two spacing flags, text colour
// and the background (none, halo or box with its colour), with a sample redrawn at every
// change. Every command marks the attributes it touched in the changed mask and takes
// them out of the unset mask, so a caller editing several texts applies only what the
// user really changed.
#include "dialogs/styles/text_style_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "foundation/value.h"
#include "dialogs/window_painting.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Edits one FontStyle inside a StyleDialogState and copies it back to the caller only on
// acceptance. ChooseTextStyle fills the state and runs the dialog with TextStyleDialogProc as its
// handler. On creation OpenDialog sets the controls from the state; after that each command that
// is not OK, Cancel or Help goes to Command, which updates the font and the masks and tells by its
// result whether the sample must be redrawn. Face names pass through the hooks held by Services,
// so SetTextStyleServices has to run before a dialog opens if installed faces are to be listed.
enum TextStyleControl : int {
  kCtlFace = 4,
  kCtlSize = 5,
  kCtlBold = 6,
  kCtlItalic = 7,
  kCtlUnderline = 8,
  kCtlShadow = 10,
  kCtlSample = 11,
  kCtlTextColour = 13,
  kCtlBackColour = 16,
  kCtlAllCaps = 19,
  kCtlExpanded = 20,
  kCtlNoBackground = 21,
  kCtlHalo = 22,
  kCtlBox = 23,
  kCtlHelp = 24,
};

constexpr int kSampleColour = 5;
constexpr int kButtonImageColour = 18;
constexpr int kMaxTextSize = 999;

// The hooks live in one heap object made at first use and never deleted, so they can be reached
// during static construction and at program exit alike.
TextStyleServices &Services() {
  static TextStyleServices *s = new TextStyleServices;
  return *s;
}

// Replaces the name in place. The hook writes to a separate buffer, so it never reads and writes
// the same array; with no hook the name stays as it is.
void Substitute(char face[kFaceNameSize]) {
  if (!Services().substituteFontName) return;
  char out[kFaceNameSize] = {};
  Services().substituteFontName(face, out);
  CopyFontName(out, face);
}

// Style-word check boxes and their attribute bits.
struct StyleBox {
  int control;
  // Bit in FontStyle::style, a different set of bits from the mask bit in part.
  std::uint32_t styleBit;
  std::uint32_t part;
};
// OpenDialog and Command both walk this table. A further style box needs a row here and also its
// own case label in Command, otherwise its clicks fall into the default branch.
const StyleBox kStyleBoxes[] = {
    {kCtlBold, kFontBold, kTextPartBold},
    {kCtlItalic, kFontItalic, kTextPartItalic},
    {kCtlUnderline, kFontUnderline, kTextPartUnderline},
    {kCtlShadow, kFontShadow, kTextPartShadow},
};

// With changed at 512 and parts at 2048, changed becomes 2560 and bit 2048 leaves mixed. Parts of
// 0 alter nothing, which the "no background" command relies on.
void Mark(StyleDialogState *s, std::uint32_t parts) {
  s->changed |= parts;
  s->mixed &= ~parts;
}

// Bitmap buttons are enabled through their own routine, other controls through the window call. An
// id the dialog does not have is ignored.
void Enable(FwObject dialog, int id, bool on) {
  FwObject c = GetDlgCtl(dialog, id);
  if (!c) return;
  if (FindBitmapButton(dialog, id)) EnableBitmapButton(dialog, id, on ? 1 : 0);
  else EnableWin(c, on ? 1 : 0);
}

bool Checked(FwObject dialog, int id) { return IsCtlChecked(GetDlgCtl(dialog, id)) != 0; }
void Check(FwObject dialog, int id, bool on) { SetCtlChecked(GetDlgCtl(dialog, id), on ? 1 : 0); }

void RedrawSample(FwObject dialog, const StyleDialogState *s) {
  DrawRect r = GetControlClientRect(dialog, kCtlSample);
  BitmapRecord *sample = MakeFontSampleBitmap(&s->styles.font, LoadResString(kMsgTextStyleSample),
                                              GetInterfaceColour(kSampleColour), r);
  // Without a new bitmap the button keeps the picture it had.
  if (!sample) return;
  // The first call, from OpenDialog, turns the control into a picture button; later calls find
  // that button and only swap its picture.
  if (FindBitmapButton(dialog, kCtlSample)) ReplaceButtonBitmap(dialog, kCtlSample, &sample);
  else SetButtonBitmap(dialog, kCtlSample, &sample, 0, 0, kButtonPicture);
  FreeBitmapRecord(&sample);
}

// A colour button: the colour, or the unset image while its attribute has no value.
void ShowColourButton(FwObject dialog, int id, std::uint32_t colour, bool unset) {
  // The plain colour button comes first even for an unset attribute, because ReplaceButtonBitmap
  // below swaps the picture of a button that already exists.
  MakeColourControlEx(dialog, id, colour, 0);
  if (!unset) return;
  DrawRect r = GetControlClientRect(dialog, id);
  // Shrinks the area so that the sample image leaves room for the drop arrow.
  ShrinkForDropArrow(&r);
  BitmapRecord *image = MakeTextStyleButtonImage(r);
  if (image) ReplaceButtonBitmap(dialog, id, &image);
  FreeBitmapRecord(&image);
}

void FillFaceList(FwObject dialog, const FontStyle &font) {
  FwObject list = GetDlgCtl(dialog, kCtlFace);
  if (!list) return;
  ClearList(list);
  int count = 0;
  if (Services().nthFontName) {
    char name[kFaceNameSize];
    // The hook is asked for 0, 1, 2 and so on until it returns false, so a hook that never does so
    // would keep this loop running.
    for (int i = 0; Services().nthFontName(i, name, sizeof name); ++i) {
      // Ends the name even if the hook filled the whole buffer without a terminator.
      name[kFaceNameSize - 1] = '\0';
      AddListItem(list, -1, name);
      ++count;
    }
  }
  // With no installed face reported, the style's own face is the single item, so the list can
  // still show what is in use.
  if (count == 0 && font.faceName[0]) AddListItem(list, -1, font.faceName);
  SelectFontNameItem(dialog, kCtlFace, &font);
}

void ShowSize(FwObject dialog, const StyleDialogState *s) {
  char text[16] = "";
  // A size without a common value is shown as an empty field. Command reads an empty field in that
  // state as "still unset", so the two must agree.
  if (!(s->mixed & kTextPartSize)) std::snprintf(text, sizeof text, "%d", s->styles.font.pointSize);
  SetWinText(GetDlgCtl(dialog, kCtlSize), text);
}

void OpenDialog(FwObject dialog, StyleDialogState *s) {
  FontStyle &f = s->styles.font;
  FillFaceList(dialog, f);
  if (s->enable & kTextPartSize) {
    FillComboFromMessage(dialog, kCtlSize, kMsgTextSizes, 1);
    ShowSize(dialog, s);
  } else {
    ShowWin(GetDlgCtl(dialog, kCtlSize), 0);
  }
  RedrawSample(dialog, s);
  ShowColourButton(dialog, kCtlBackColour, f.backColor, (s->mixed & kTextPartBackground) != 0);
  ShowColourButton(dialog, kCtlTextColour, f.foreColor, (s->mixed & kTextPartColour) != 0);
  for (const auto &b : kStyleBoxes) Check(dialog, b.control, (f.style & b.styleBit) != 0);
  Check(dialog, kCtlAllCaps, f.allCaps != 0);
  Check(dialog, kCtlExpanded, f.expanded != 0);
  // Halo wins when a style carries both flags; otherwise opaque selects the box.
  int option = f.halo ? kCtlHalo : f.opaque ? kCtlBox : kCtlNoBackground;
  // Relies on the three background ids being consecutive, 21 to 23. Exactly one of them ends up
  // checked.
  for (int id = kCtlNoBackground; id <= kCtlBox; ++id) {
    Check(dialog, id, id == option);
    Enable(dialog, id, (s->enable & kTextPartBackground) != 0);
  }
  Enable(dialog, kCtlUnderline, !(s->disabled & kTextPartUnderline));
  Enable(dialog, kCtlAllCaps, !(s->disabled & kTextPartAllCaps));
  Enable(dialog, kCtlExpanded, !(s->disabled & kTextPartExpanded));
}

// A check box's command: a click toggles; a script that set the box first gives its state.
bool NewFlagState(FwObject dialog, int id, bool current) {
  // The result is the opposite of current whether or not the box has already flipped: with current
  // false, a box shown checked gives true, and one shown unchecked gives true as well. Callers
  // write the result back to the box, so box and style agree afterwards.
  bool shown = Checked(dialog, id);
  return shown != current ? shown : !current;
}

// Returns whether the command changed the style (the sample is redrawn then).
bool Command(FwObject dialog, StyleDialogState *s, int id) {
  FontStyle &f = s->styles.font;
  switch (id) {
    case kCtlFace: {
      char face[kFaceNameSize * 4] = "";
      // A negative result means no selected text was read; the style and both masks stay
      // untouched.
      if (GetListFirstSelText(GetDlgCtl(dialog, kCtlFace), face, sizeof face) < 0) return false;
      char chosen[kFaceNameSize] = {};
      CopyFontName(face, chosen);
      Substitute(chosen);
      // Marked before the comparison, so picking the face the style already holds still counts as
      // a choice to apply. The return value only decides about the sample.
      Mark(s, kTextPartFace);
      if (std::strncmp(chosen, f.faceName, kFaceNameSize) == 0) return false;
      CopyFontName(chosen, f.faceName);
      return true;
    }
    case kCtlSize: {
      char text[256] = "";
      GetDialogText(dialog, kCtlSize, text, sizeof text);
      // An unset size left empty stays unset.
      if ((s->mixed & kTextPartSize) && !text[0]) return false;
      TextSizeResult r = ReadTextSizeField(text, f.pointSize);
      Mark(s, kTextPartSize);
      bool changed = r.size != f.pointSize;
      if (changed) {
        f.pointSize = static_cast<std::int16_t>(r.size);
        // A new whole size makes the old fraction meaningless. If the whole size is unchanged, the
        // fraction is kept.
        f.sizeFraction = 0;
      }
      if (r.rewrite) {
        // Must follow Mark: while the size is still in the mixed mask, ShowSize would write an
        // empty field instead of the corrected number.
        ShowSize(dialog, s);
        SelectEditText(GetDlgCtl(dialog, kCtlSize), 0, 32767);
      }
      return changed;
    }
    case kCtlBold: case kCtlItalic: case kCtlUnderline: case kCtlShadow:
      for (const auto &b : kStyleBoxes) {
        if (b.control != id) continue;
        bool on = NewFlagState(dialog, id, (f.style & b.styleBit) != 0);
        f.style = on ? (f.style | b.styleBit) : (f.style & ~b.styleBit);
        Check(dialog, id, on);
        Mark(s, b.part);
      }
      return true;
    case kCtlAllCaps:
    case kCtlExpanded: {
      // One reference serves both flags, which are fields of their own in FontStyle and not bits
      // of its style word.
      std::uint16_t &flag = id == kCtlAllCaps ? f.allCaps : f.expanded;
      bool on = NewFlagState(dialog, id, flag != 0);
      flag = on ? 1 : 0;
      Check(dialog, id, on);
      Mark(s, id == kCtlAllCaps ? kTextPartAllCaps : kTextPartExpanded);
      return true;
    }
    case kCtlTextColour: {
      std::uint32_t before = f.foreColor;
      ReadColourControl(dialog, id, &f.foreColor, (s->mixed & kTextPartColour) != 0);
      Mark(s, kTextPartColour);
      return before != f.foreColor;
    }
    case kCtlBackColour: {
      std::uint32_t before = f.backColor;
      // Read before Mark, which clears this bit. A background that was unset also marks the halo,
      // so the caller applies the halo flag together with the colour.
      bool wasUnset = (s->mixed & kTextPartBackground) != 0;
      ReadColourControl(dialog, id, &f.backColor, wasUnset);
      Mark(s, kTextPartBackground | (wasUnset ? kTextPartHalo : 0u));
      return before != f.backColor;
    }
    case kCtlNoBackground: {
      // Collected before the flags are cleared. A style with only a halo gives 65536 and a redraw;
      // a style with neither flag gives 0, so nothing is marked and the sample stays.
      std::uint32_t parts = (f.halo ? kTextPartHalo : 0u) | (f.opaque ? kTextPartBackground : 0u);
      f.halo = 0;
      f.opaque = 0;
      Check(dialog, kCtlNoBackground, true);
      Check(dialog, kCtlHalo, false);
      Check(dialog, kCtlBox, false);
      Mark(s, parts);
      return parts != 0;
    }
    case kCtlHalo:
    case kCtlBox: {
      bool halo = id == kCtlHalo;
      bool other = halo ? f.opaque != 0 : f.halo != 0;
      bool wasOn = halo ? f.halo != 0 : f.opaque != 0;
      // Moving from one kind to the other changes two flags, so both attributes are marked.
      // Clicking halo while the box is on gives 65536 + 1048576 = 1114112; clicking it with no
      // background set marks 65536 alone.
      bool both = other || (s->mixed & kTextPartBackground);
      f.halo = halo ? 1 : 0;
      f.opaque = halo ? 0 : 1;
      Check(dialog, kCtlNoBackground, false);
      Check(dialog, kCtlHalo, halo);
      Check(dialog, kCtlBox, !halo);
      Mark(s, both ? (kTextPartHalo | kTextPartBackground)
                   : halo ? kTextPartHalo : kTextPartBackground);
      // Clicking the choice that is already on marks it but needs no new sample.
      return !wasOn || other;
    }
    default:
      return false;
  }
}

}  // namespace

// Replaces the whole set, so a hook left null in the argument switches back to its fallback.
void SetTextStyleServices(const TextStyleServices &services) { Services() = services; }

TextSizeResult ReadTextSizeField(const char *text, int current) {
  char copy[256];
  std::snprintf(copy, sizeof copy, "%s", text ? text : "");
  double number = 0;
  // The self-comparison rejects NaN, which the clamp below would let through. The fallback is the
  // current size, itself limited to 1..999.
  if (!ParseDoubleEx(copy, &number, 1) || !(number == number))
    return TextSizeResult{std::clamp(current, 1, kMaxTextSize), true};
  // Limiting comes before the conversion to int, so a huge number cannot overflow it. "1200" gives
  // 999 with rewrite set, "0.5" gives 1 with rewrite set, and "12.5" gives 12 without rewrite,
  // since 12.5 lies within the limits.
  double limited = std::clamp(number, 1.0, static_cast<double>(kMaxTextSize));
  int size = static_cast<int>(limited);
  return TextSizeResult{size, limited != number};
}

void SelectFontNameItem(FwObject dialog, int id, const FontStyle *style) {
  FwObject list = GetDlgCtl(dialog, id);
  if (!list || !style) return;
  char want[kFaceNameSize] = {};
  CopyFontName(style->faceName, want);
  Substitute(want);
  int count = CountListItems(list);
  for (int i = 0; i < count; ++i) {
    char text[256] = "";
    GetListItemText(list, i, text, sizeof text);
    char item[kFaceNameSize] = {};
    CopyFontName(text, item);
    // Both sides are substituted, so an item matches when it stands for the same face under
    // another name. The first match wins.
    Substitute(item);
    if (CompareNoCaseN(item, want, kFaceNameSize) == 0) {
      SetListSel(list, i, 1);
      return;
    }
  }
}

BitmapRecord *MakeFontSampleBitmap(const FontStyle *style, const char *text,
                                   std::uint32_t colour, const DrawRect &rect) {
  if (!style) return nullptr;
  // An empty or inverted rectangle still yields a bitmap of at least 1 by 1.
  int w = std::max(1, rect.right - rect.left), h = std::max(1, rect.bottom - rect.top);
  BitmapHandle bitmap = CreateDialogBitmap(w, h);
  if (!bitmap) return nullptr;
  DrawSurface *s = BeginDialogDraw(bitmap);
  if (!s) {
    // No record owns the bitmap yet, so it has to be destroyed here.
    DestroyDialogBitmap(bitmap);
    return nullptr;
  }
  FillDrawRect(s, DrawRect{0, 0, w, h}, 0xFFFFFF);
  OutlineDrawRect(s, DrawRect{0, 0, w, h}, colour, 1);
  // The size is limited on a copy, leaving the caller's style as it was.
  FontStyle copy = *style;
  copy.pointSize = static_cast<std::int16_t>(std::clamp<int>(copy.pointSize, 1, kMaxTextSize));
  // Inset by one pixel on each side, so the text box lies inside the frame.
  DrawTextInBox(s, DrawRect{1, 1, w - 1, h - 1}, &copy, text ? text : "", 1);
  EndDialogDraw(s);
  return MakeBitmapRecord(&bitmap);
}

BitmapRecord *MakeTextStyleButtonImage(const DrawRect &rect) {
  FontStyle font{};
  // A missing hook and a hook that returns false are handled alike: a fixed face at 8 points.
  if (!Services().defaultTextStyle || !Services().defaultTextStyle(&font)) {
    CopyFontName("Arial", font.faceName);
    font.pointSize = 8;
  }
  return MakeFontSampleBitmap(&font, LoadResString(kMsgTextButtonSample),
                              GetInterfaceColour(kButtonImageColour), rect);
}

std::int16_t ChooseTextStyle(FontStyle *style, std::uint32_t *changed, std::uint32_t applies,
                             std::uint32_t unset, std::uint32_t disabled) {
  if (!style) return 0;
  if (const Value *v = GetAlterControlValue()) {
    // Converted into a copy, so a failed conversion leaves the caller's style unchanged.
    FontStyle taken = *style;
    if (v->tag != kTagFont || !ValueToFont(v, &taken)) return 0;
    *style = taken;
    if (changed) *changed = 0xFFFFFFFFu;
    return 1;
  }
  StyleDialogState state{};
  // Gives the rest of the style set valid defaults; only the font comes from the caller.
  DefaultStyleSet(&state.styles);
  state.styles.font = *style;
  state.disabled = disabled;
  if (!RunStyleStateDialog(&state, kTextStyleDialogId, TextStyleDialogProc, applies, unset, changed))
    return 0;
  *style = state.styles.font;
  return 1;
}

int TextStyleDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<StyleDialogState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    OpenDialog(dialog, s);
  } else if (event->code == kFwEventCommand) {
    switch (event->param) {
      case kFwOk:
        s->ok = 1;
        CloseDialogWindow(dialog);
        // Returns at once, because the code after the branches works on a dialog that is still
        // open.
        return 0;
      case kFwCancel:
        s->ok = 0;
        CloseDialogWindow(dialog);
        return 0;
      case kCtlHelp:
        ShowHelpById(1, kTextStyleDialogId);
        break;
      default:
        if (Command(dialog, s, event->param)) RedrawSample(dialog, s);
        break;
    }
  } else {
    return 0;
  }
  // Runs after creation and after each command that did not return above, because a command may
  // switch the background on or off. The colour button is usable only while a halo or box is set.
  if (IsFwDialog(dialog)) {
    const FontStyle &f = s->styles.font;
    Enable(dialog, kCtlBackColour, f.halo != 0 || f.opaque != 0);
  }
  return 0;
}

}  // namespace cv
