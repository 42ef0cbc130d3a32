// The style dialog of one label. It edits a record filled from the label's text object and
// compares it with an unchanged copy on OK: only what the user changed is written, as the
// items of a "Label Object" clause run as a typed statement (echoed, recorded, checked as
// a whole), so a label edited here is kept exactly as one edited by a statement would be.
#include "windows/map/label_style_dialog.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/label_placement.h"
#include "windows/map/label_settings.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "dialogs/styles/text_style_dialog.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

enum LabelStyleControl : int {
  kStyleCtlFont = 4,
  kStyleCtlAnchor = 5,        // 5..13: the nine positions, Center .. Below Right
  kStyleCtlJustify = 14,      // 14..16: left, centre, right
  kStyleCtlPen = 17,
  kStyleCtlAngle = 18,
  kStyleCtlOffset = 19,
  kStyleCtlText = 20,
  kStyleCtlHelp = 21,
};

constexpr std::uint32_t kStyleFontOptions = 0x1fbe00;
constexpr std::uint32_t kStyleFontArrowOption = 8192;
constexpr std::uint32_t kStyleFontLinesOption = 0x60000;

struct LabelStyleEdit {
  FontStyle font{};
  PenStyle pen{};
  int anchor = 0;
  int justification = 0;
  double angle = 0;   // degrees
  int calloutType = 0;
  bool shown = true;
  bool textChanged = false;
  std::string text;
  int offset = 0;
};

struct LabelStyleState {
  LabelStyleEdit edit;
  bool accepted = false;
};

void ShowLabelStyleSample(FwObject dialog, int id, BitmapRecord *sample) {
  if (!sample) return;
  if (FindBitmapButton(dialog, id)) ReplaceButtonBitmap(dialog, id, &sample);
  else SetButtonBitmap(dialog, id, &sample, 0, 0, kButtonPush);
  FreeBitmapRecord(&sample);
}

void LoadLabelStyle(FwObject dialog, const LabelStyleEdit &e) {
  ShowLabelStyleSample(dialog, kStyleCtlFont, DrawFontSample(dialog, kStyleCtlFont, &e.font));
  ShowLabelStyleSample(dialog, kStyleCtlPen, DrawPenSample(dialog, kStyleCtlPen, &e.pen));
  CheckRadioInGroup(dialog, kStyleCtlAnchor + e.anchor, kStyleCtlAnchor, kStyleCtlAnchor + 8);
  CheckRadioInGroup(dialog, kStyleCtlJustify + e.justification, kStyleCtlJustify,
                    kStyleCtlJustify + 2);
  // A label's justification follows its anchor position here: shown, not edited.
  for (int id = kStyleCtlJustify; id <= kStyleCtlJustify + 2; ++id)
    if (FwObject c = GetDlgCtl(dialog, id)) EnableWin(c, 0);
  SetDialogLong(dialog, kStyleCtlOffset, e.offset);
  char angle[32];
  std::snprintf(angle, sizeof angle, "%.1f", e.angle);
  SetDialogText(dialog, kStyleCtlAngle, angle);
  SetDialogText(dialog, kStyleCtlText, e.text.c_str());
  // An arrow call-out points from the box: the angle is the arrow's to keep.
  if (e.calloutType == 2)
    if (FwObject c = GetDlgCtl(dialog, kStyleCtlAngle)) EnableWin(c, 0);
}

// The dialog's fields into e; false (the dialog stays open) when a value is out of range.
bool StoreLabelStyle(FwObject dialog, LabelStyleEdit *e) {
  double angle = e->angle;
  if (e->calloutType != 2 && !GetDialogDoubleInRange(dialog, kStyleCtlAngle, &angle, 0, 360))
    return false;
  std::int32_t offset = 0;
  if (!GetDialogLongInRange(dialog, kStyleCtlOffset, &offset, 0, kLabelOffsetLimit)) return false;
  char buffer[257] = "";
  GetDialogText(dialog, kStyleCtlText, buffer, sizeof buffer);
  std::string text;
  for (const char *p = buffer; *p; ++p)
    if (*p != '\r') text += *p;   // the edit's line breaks back to line feeds
  e->angle = angle;
  e->offset = offset;
  for (int i = 0; i < 9; ++i) {
    FwObject c = GetDlgCtl(dialog, kStyleCtlAnchor + i);
    if (c && IsCtlChecked(c)) e->anchor = i;
  }
  if (text != e->text) {
    if (text.empty()) {
      e->shown = !e->shown;   // emptied: the label is hidden and keeps its text
    } else {
      e->text = text;
      e->textChanged = true;
    }
  }
  return true;
}

int LabelStyleProc(FwObject dialog, FwEvent *event) {
  auto *state = static_cast<LabelStyleState *>(GetWinData(dialog));
  LabelStyleEdit &e = state->edit;
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      LoadLabelStyle(dialog, e);
      break;
    case kFwEventCommand: {
      const int id = static_cast<int>(event->param);
      if (id >= kStyleCtlAnchor && id <= kStyleCtlAnchor + 8) {
        CheckRadioInGroup(dialog, id, kStyleCtlAnchor, kStyleCtlAnchor + 8);
        e.anchor = id - kStyleCtlAnchor;
      } else if (id == kStyleCtlFont) {
        std::uint32_t options = kStyleFontOptions;
        if (e.calloutType == 2) options |= kStyleFontArrowOption;
        if (e.text.find('\n') != std::string::npos) options |= kStyleFontLinesOption;
        if (ChooseTextStyle(&e.font, nullptr, options, 0, 0))
          ShowLabelStyleSample(dialog, kStyleCtlFont, DrawFontSample(dialog, kStyleCtlFont, &e.font));
      } else if (id == kStyleCtlPen) {
        if (PickLineStyle(&e.pen, nullptr, 7, 0))
          ShowLabelStyleSample(dialog, kStyleCtlPen, DrawPenSample(dialog, kStyleCtlPen, &e.pen));
      } else if (id == kStyleCtlHelp) {
        ShowHelpById(0, kLabelStyleDialog);
      } else if (id == 1) {
        if (StoreLabelStyle(dialog, &e)) {
          state->accepted = true;
          CloseDialogWindow(dialog);
        }
      } else if (id == 2) {
        CloseDialogWindow(dialog);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

int TenthsOfDegrees(double degrees) {
  int tenths = static_cast<int>(std::lround(std::fmod(degrees, 360.0) * 10));
  if (tenths < 0) tenths += 3600;
  return tenths % 3600;
}

// The items of the Label Object clause that carry what changed from old to now; empty
// when nothing did.
std::string ChangedLabelItems(const LabelStyleEdit &old, const LabelStyleEdit &now) {
  std::string items;
  char clause[512];
  if (now.shown != old.shown) items += now.shown ? " Visibility On" : " Visibility Off";
  if (now.textChanged) items += " Text " + QuotedLabelText(now.text);
  if (TenthsOfDegrees(now.angle) != TenthsOfDegrees(old.angle)) {
    std::snprintf(clause, sizeof clause, " Angle %.1f", TenthsOfDegrees(now.angle) / 10.0);
    items += clause;
  }
  if (now.anchor != old.anchor) {
    FormatLabelPosition(now.anchor, clause, sizeof clause);
    items += clause;
  }
  if (!FontStylesEqual(now.font, old.font)) {
    FormatFontClause(now.font, clause, sizeof clause);
    items += std::string(" ") + clause;
  }
  if (!PenStylesEqual(now.pen, old.pen)) {
    FormatPenClause(now.pen, clause, sizeof clause);
    std::string pen = clause;
    while (!pen.empty() && pen.back() == ' ') pen.pop_back();
    items += " " + pen;
  }
  if (now.offset != old.offset) items += " Offset " + std::to_string(now.offset);
  return items;
}

int LayerNumberOf(const MapWindowRecord *map, const LayerRecord *layer) {
  for (int i = 0; i < GetMapLayerCount(map); ++i)
    if (GetMapLayer(map, i) == layer) return i + 1;
  return 0;
}

}  // namespace

int RunLabelStyleDialog(FwObject window, LayerRecord *layer, std::int32_t row,
                        const ObjectRecord *label, const char *member) {
  if (!layer || !layer->labels || !label || label->type != kObjText || row <= 0) return 0;
  MapWindowRecord *map = layer->owner;
  const int number = map ? LayerNumberOf(map, layer) : 0;
  if (!number) return 0;
  const char *text = GetTextObjectString(label);
  if (!text) return 0;
  const TextTail &t = label->u.text;
  LabelStyleState state;
  LabelStyleEdit &e = state.edit;
  e.font = t.font;
  e.pen = label->pen;
  e.anchor = static_cast<int>((t.textFlags >> 9) & 15) % 9;
  e.justification = static_cast<int>((t.textFlags & kTextJustifyMask) >> 1) % 3;
  e.angle = t.angle / 10.0;
  e.calloutType = static_cast<int>((t.textFlags & kTextLabelLineMask) >> 5);
  e.offset = t.value274;
  e.text = text;
  const LabelStyleEdit old = e;
  RunDialog(kDialogKindModal, kLabelStyleDialog, kDialogStyle, LabelStyleProc, &state);
  if (!state.accepted) return 1;
  const std::string items = ChangedLabelItems(old, e);
  if (items.empty()) return 1;
  char head[200];
  std::snprintf(head, sizeof head, "Set Map Window %ld Layer %d Label Object %ld%s%s",
                static_cast<long>(window), number, static_cast<long>(row), member && *member ? " Table " : "",
                member && *member ? member : "");
  if (!RunStatementText((head + items).c_str(), 1)) {
    ShowMessage("%s", LoadResString(kMsgLabelEditNotApplied));
    return 0;
  }
  return 1;
}

int RunLabelStyleDialogAt(FwObject window, MapWindowRecord *map, DblPoint pixel) {
  const PlacedLabel *hit = FindShownLabelAt(map, pixel);
  if (!hit) return -1;
  LayerRecord *layer = hit->layer;
  const std::int32_t row = hit->row;
  const std::string member = PlacedLabelMember(*hit) ? PlacedLabelMember(*hit) : "";
  ObjectHandle h = PlacedLabelTextObject(*hit);
  if (!h) return 0;
  // The dialog runs statements that redraw the window: the pick is copied first.
  ObjectRecord *r = LockObject(h);
  const int result = r ? RunLabelStyleDialog(window, layer, row, r, member.c_str()) : 0;
  UnlockObject(h);
  FreeObject(&h);
  return result;
}

}  // namespace cv
