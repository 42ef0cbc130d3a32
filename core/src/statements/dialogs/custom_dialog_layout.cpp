// Automatic layout of custom dialogs, in dialog units. Controls without a position flow
// down the left margin; texts, edit fields and popup menus follow one another along a
// row; a group box encloses the check boxes and radio groups after it; buttons share a
// row and, without positions of their own, are aligned to the right edge.
//
// Also the item lists of lists, popup menus and radio groups: ";"-separated entries in
// the control's title, or the texts of an array variable (Title From Variable).
#include <algorithm>
#include <cstring>

#include "statements/dialogs/custom_dialogs.h"
#include "language/expressions/expression.h"
#include "foundation/mbstring.h"
#include "language/programs/program_internal.h"

namespace cv {

namespace {

// Fills in every position and size a dialog definition leaves negative, then derives the dialog's
// own size from the space its controls take. One pass in control order passes a LayoutState along,
// so each control depends on those before it. A second pass, from last to first, gives x to
// buttons that still lack one, because the full width is known only after the first. The item list
// functions serve both this measuring and the runtime, which builds radio buttons and list entries
// from the same items.
bool IsButton(int type) { return type >= kCtlButton && type <= kCtlCancelButton; }
bool FlowsAlongRow(int type) {
  return type == kCtlStaticText || type == kCtlEditText || type == kCtlPopupMenu;
}

// What the layout pass carries from one control to the next.
struct LayoutState {
  int x = 6, y = 6;              // left margin, next free row
  int right = 0, bottom = 0;     // extents of the control just laid out
  // Width of the button row in progress, and of the widest row already finished.
  int rowWidth = 0, widestRow = 0;
  // Lies beyond any 16-bit y, so the first button always opens a new row.
  int rowY = 65535;
};

int Widest(const DialogControlDef &c) {
  int widest = 0;
  for (const std::string &item : ControlItems(c, 300))
    widest = std::max(widest, TextWidthInDialogUnits(item.c_str()));
  return widest;
}

// A title that was given wins even when it is empty.
const char *TitleOf(const DialogControlDef &c) {
  if (c.hasTitle) return c.title.c_str();
  return c.caption.c_str();
}

void LayoutButton(DialogControlDef &c, const DialogControlDef *previous, LayoutState &s) {
  // Must come before the width is computed, which measures this caption.
  if (!c.hasTitle && (c.type == kCtlOKButton || c.type == kCtlCancelButton))
    c.caption = c.type == kCtlOKButton ? "OK" : "Cancel";
  // "OK" needs 2 * 4 + 14 = 22 units and so gets the minimum of 38; a 12-character title gets 62.
  if (c.width < 0) c.width = static_cast<std::int16_t>(std::max(38, TextWidthInDialogUnits(TitleOf(c)) + 14));
  if (c.height < 0) c.height = 14;
  if (c.y < 0) c.y = static_cast<std::int16_t>(previous && IsButton(previous->type) ? previous->y : s.y);
  s.y = std::max(s.y, c.y + c.height + 4);
  // A different y closes the current row: its width is kept in widestRow and counting restarts.
  if (c.y != s.rowY) {
    s.widestRow = std::max(s.widestRow, s.rowWidth);
    s.rowY = c.y;
    s.rowWidth = 0;
  }
  // A placed button sets the row's width to its right edge; an unplaced one adds its width and a
  // gap of 6, so two of 38 give 88.
  s.rowWidth = c.x >= 0 ? c.x + c.width : s.rowWidth + c.width + 6;
}

void Extents(const DialogControlDef &c, LayoutState &s) {
  s.right = c.x + c.width + 6;
  s.bottom = c.y + c.height + 6;
}

void LayoutOne(std::vector<DialogControlDef> &controls, std::size_t &i, LayoutState &s,
               CustomDialogDef *def);

// Needed after each control, since right and bottom describe just the latest one.
void Grow(CustomDialogDef *def, const LayoutState &s, int *width, int *height) {
  (void)def;
  *width = std::max(*width, s.right);
  *height = std::max(*height, s.bottom);
}

// Lays out the box's members first, then sizes the box around them. A box at 6,6 holding the check
// box "Bold" puts it at 10,18 with size 30 by 10; the box becomes 38 by 26 and the next free row
// is 36.
void LayoutGroup(std::vector<DialogControlDef> &controls, std::size_t &i, LayoutState &s,
                 CustomDialogDef *def, int *width, int *height) {
  DialogControlDef &box = controls[i];
  const int x = box.x >= 0 ? box.x : s.x;
  const int y = box.y >= 0 ? box.y : s.y;
  const int savedX = s.x;
  s.x = x + 4;
  s.y = y + 12;
  int minX = x, minY = y, maxRight = x, reached = s.y;
  // The loop below moves i on to the members, so the box's own index is kept.
  std::size_t boxIndex = i;
  // Advancing the caller's i consumes the members, so the main loop does not lay them out again.
  // The first control of another type ends the group.
  while (i + 1 < controls.size() &&
         (controls[i + 1].type == kCtlCheckBox || controls[i + 1].type == kCtlRadioGroup)) {
    ++i;
    LayoutOne(controls, i, s, def);
    Grow(def, s, width, height);
    const DialogControlDef &m = controls[i];
    minX = std::min(minX, static_cast<int>(m.x));
    minY = std::min(minY, static_cast<int>(m.y));
    maxRight = std::max(maxRight, m.x + m.width + 4);
    reached = std::max(reached, s.y);
  }
  DialogControlDef &g = controls[boxIndex];
  if (g.x < 0) g.x = static_cast<std::int16_t>(minX);
  if (g.y < 0) g.y = static_cast<std::int16_t>(minY);
  if (g.width < 0) g.width = static_cast<std::int16_t>(maxRight - g.x);
  if (g.height < 0) g.height = static_cast<std::int16_t>(reached - g.y);
  s.y = g.y + g.height + 4;
  s.x = savedX;
  Extents(g, s);
}

void LayoutOne(std::vector<DialogControlDef> &controls, std::size_t &i, LayoutState &s,
               CustomDialogDef *def) {
  (void)def;
  DialogControlDef &c = controls[i];
  const DialogControlDef *previous = i > 0 ? &controls[i - 1] : nullptr;
  if (IsButton(c.type)) {
    LayoutButton(c, previous, s);
    // An unplaced button has no x yet, so it adds only its height here; its width reaches the
    // dialog through rowWidth.
    if (c.x >= 0) Extents(c, s);
    else s.right = 0, s.bottom = c.y + c.height + 6;
    return;
  }
  switch (c.type) {
    case kCtlCheckBox:
      if (c.x < 0) c.x = static_cast<std::int16_t>(s.x);
      if (c.y < 0) c.y = static_cast<std::int16_t>(s.y);
      if (c.width < 0) c.width = static_cast<std::int16_t>(TextWidthInDialogUnits(c.title.c_str()) + 14);
      if (c.height < 0) c.height = 10;
      break;
    case kCtlRadioGroup: {
      if (c.x < 0) c.x = static_cast<std::int16_t>(s.x);
      if (c.y < 0) c.y = static_cast<std::int16_t>(s.y);
      if (c.width < 0) c.width = static_cast<std::int16_t>(Widest(c) + 14);
      if (c.height < 0) c.height = 10;
      const int n = static_cast<int>(ControlItems(c, 300).size());
      // height is that of a single button, and buttons stand height + 4 apart. Three of height 10
      // starting at y 6 move the next row to 6 + 3 * 14 + 4 = 52. The common ending would count
      // just one button, hence the early return.
      s.y = std::max(s.y, c.y + n * (c.height + 4) + 4);
      s.right = c.x + c.width + 6;
      s.bottom = s.y + 2;
      return;
    }
    case kCtlStaticText: case kCtlEditText: case kCtlPopupMenu:
      // The previous control already has its final place and size. After "Name:" at x 6, 20 wide,
      // an edit field starts at 6 + 20 + 4 = 30 on the same y.
      if (previous && FlowsAlongRow(previous->type)) {
        if (c.x < 0) c.x = static_cast<std::int16_t>(previous->x + previous->width + 4);
        if (c.y < 0) c.y = previous->y;
      } else {
        if (c.x < 0) c.x = static_cast<std::int16_t>(s.x);
        if (c.y < 0) c.y = static_cast<std::int16_t>(s.y);
      }
      if (c.type == kCtlStaticText) {
        if (c.width < 0) c.width = static_cast<std::int16_t>(TextWidthInDialogUnits(c.title.c_str()));
        if (c.height < 0) c.height = 10;
      } else if (c.type == kCtlEditText) {
        if (c.width < 0) c.width = 80;
        if (c.height < 0) c.height = 12;
      } else {
        if (c.width < 0) c.width = static_cast<std::int16_t>(Widest(c) + 20);
        if (c.height < 0) c.height = 12;
      }
      break;
    default: {
      if (c.x < 0) c.x = static_cast<std::int16_t>(s.x);
      if (c.y < 0) c.y = static_cast<std::int16_t>(s.y);
      // Stays 20 by 20 for types not named below, such as the style pickers.
      int w = 20, h = 20;
      if (c.type == kCtlListBox || c.type == kCtlMultiListBox) w = 80, h = 70;
      else if (c.type == kCtlDocumentWindow) w = 100, h = 100;
      else if (c.type == kCtlGroupBox) w = 0, h = 0;
      if (c.width < 0) c.width = static_cast<std::int16_t>(w);
      if (c.height < 0) c.height = static_cast<std::int16_t>(h);
      break;
    }
  }
  // The maximum keeps a control placed higher up from pulling later ones back over those already
  // laid out.
  s.y = std::max(s.y, c.y + c.height + 4);
  Extents(c, s);
}

}  // namespace

// A ";" counts only when something follows it: "a;b;" has two entries, while "a;;b" has three, the
// middle one empty.
int CountItemListEntries(const char *text) {
  if (!text || !*text) return 0;
  int n = 1;
  for (const char *p = text; *p; ++p)
    if (*p == ';' && p[1]) ++n;
  return n;
}

int GetItemListEntry(const char *text, int n, char *buffer, int size) {
  // Emptied before the checks, so a failed call leaves an empty text.
  if (size > 0) *buffer = 0;
  if (!text || n < 0 || n >= CountItemListEntries(text)) return 0;
  const char *p = text;
  // strchr cannot return null here: n is below the entry count, so at least n separators exist.
  for (int k = 0; k < n; ++k) p = std::strchr(p, ';') + 1;
  const char *end = std::strchr(p, ';');
  std::size_t length = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
  if (size > 0) {
    // Cut at a character's end: an entry never keeps half of a character.
    length = CharBoundaryLength(p, length, static_cast<std::size_t>(size));
    std::memcpy(buffer, p, length);
    buffer[length] = 0;
  }
  return 1;
}

// An items variable takes precedence over the title. One that is not an array gives no items.
std::vector<std::string> ControlItems(const DialogControlDef &control, int maxLength) {
  std::vector<std::string> out;
  if (control.items) {
    const Value *v = control.items;
    if (v->tag == kStackTagArray) {
      // The variable's elements, when they are texts.
      const AggregatePayload a = GetAggregate(v);
      for (std::uint16_t k = 0; a.items && k < a.count; ++k) {
        // One element that is not a text discards the whole list, including texts already
        // collected.
        if (!IsStringTag(a.items[k].tag)) return {};
        char buffer[301];
        CopyValueString(buffer, &a.items[k], std::min(maxLength, 300));
        out.emplace_back(buffer);
      }
    }
    return out;
  }
  const int n = CountItemListEntries(control.title.c_str());
  std::vector<char> buffer(static_cast<std::size_t>(maxLength) + 1);
  for (int k = 0; k < n; ++k) {
    GetItemListEntry(control.title.c_str(), k, buffer.data(), maxLength);
    out.emplace_back(buffer.data());
  }
  return out;
}

// A single "&" takes no width and "&&" counts as one character: "&Save" is 16 units wide, "A&&B"
// 12.
int TextWidthInDialogUnits(const char *text) {
  if (!text) return 0;
  int visible = 0;
  for (const char *p = text; *p; ++p) {
    if (*p == '&') {
      if (p[1] == '&') {
        ++visible;
        ++p;
      }
      continue;
    }
    ++visible;
  }
  // Four dialog units to the average character.
  return visible * 4;
}

void LayoutCustomDialog(CustomDialogDef *def) {
  LayoutState s;
  int width = 0, height = 0;
  std::vector<DialogControlDef> &controls = def->controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].type == kCtlGroupBox) LayoutGroup(controls, i, s, def, &width, &height);
    else LayoutOne(controls, i, s, def);
    Grow(def, s, &width, &height);
  }
  // The last row was never moved into widestRow, so both are compared.
  const int row = std::max(s.rowWidth, s.widestRow);
  width = std::max(width, row + 6);
  // Buttons without a position, from the last to the first, against the right edge.
  int edge = width - 6;
  int previousY = -1;
  // Two unplaced buttons of 38 make the width 88 + 6 = 94; the last goes to 88 - 38 = 50, the
  // first to 44 - 38 = 6.
  for (std::size_t i = controls.size(); i-- > 0;) {
    DialogControlDef &c = controls[i];
    if (!IsButton(c.type)) continue;
    if (c.y != previousY) edge = width - 6;
    previousY = c.y;
    if (c.x < 0) c.x = static_cast<std::int16_t>(edge - c.width);
    // A placed button moves the edge too, so an unplaced one before it in the same row lands to
    // its left.
    edge = c.x - 6;
  }
  if (def->width < 0) def->width = static_cast<std::int16_t>(width);
  if (def->height < 0) def->height = static_cast<std::int16_t>(height);
}

}  // namespace cv
