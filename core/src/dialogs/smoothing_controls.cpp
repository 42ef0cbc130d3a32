// The display quality group of option dialogs: enhanced rendering and three smoothing
// lists, and the Set Window statement that applies a change to the front window.
#include <cstdio>
#include <cstring>

#include "dialogs/dialog_controls.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Each item's position in messages is also its setting value. A field that matches no item leaves
// nothing selected by this loop.
void FillList(FwObject dialog, int id, const unsigned *messages, int count, std::uint32_t field) {
  FwObject c = GetControlWindow(dialog, id);
  // Id 0 means the dialog has no such control.
  if (!id || !c) return;
  ClearList(c);
  for (int i = 0; i < count; ++i) {
    int at = AddListItem(c, -1, LoadResString(messages[i]));
    // The value travels with the item, so ReadChoice need not rely on the item's place in the
    // list.
    SetListItemData(c, at, i);
    if (static_cast<std::uint32_t>(i) == field) SetListSel(c, at, 1);
  }
}

// With nothing selected the negative index is returned and the field keeps its old value;
// otherwise the field takes the item's value, which is also returned.
std::int32_t ReadChoice(FwObject dialog, int id, std::uint32_t *field) {
  FwObject c = GetControlWindow(dialog, id);
  int sel = GetListSelIndex(c);
  if (sel < 0) return sel;
  *field = static_cast<std::uint32_t>(GetListItemData(c, sel));
  return static_cast<std::int32_t>(*field);
}

void EnableIf(FwObject dialog, int id, bool on) {
  if (id) EnableWin(GetControlWindow(dialog, id), on ? 1 : 0);
}

// Adds one piece behind the text already in out; format must hold exactly one %s. A piece that
// does not fit is cut off and the result stays terminated.
void Append(char *out, int size, const char *format, const char *word) {
  std::size_t used = std::strlen(out);
  if (used + 1 >= static_cast<std::size_t>(size)) return;
  std::snprintf(out + used, static_cast<std::size_t>(size) - used, format, word);
}

}  // namespace

void ShowSmoothingOptions(FwObject dialog, int enhancedId, int textId, int textLabel,
                          int imageId, int imageLabel, int vectorId, int vectorLabel,
                          const SmoothingSettings *settings) {
  if (!settings) return;
  if (enhancedId) SetCtlChecked(GetControlWindow(dialog, enhancedId), settings->enhanced ? 1 : 0);
  // The order fixes the stored values and must agree with the words in ComposeSmoothingStatement:
  // for images 0 is None, 1 Low and 2 High.
  static const unsigned kTwo[] = {kMsgStyleNone, kMsgSmoothAntialias};
  static const unsigned kThree[] = {kMsgStyleNone, kMsgSmoothLow, kMsgSmoothHigh};
  FillList(dialog, textId, kTwo, 2, settings->text);
  FillList(dialog, imageId, kThree, 3, settings->image);
  FillList(dialog, vectorId, kTwo, 2, settings->vector);
  // Comes after the lists are filled, and greys them with their labels when enhanced rendering is
  // off.
  EnableSmoothingControls(settings, dialog, textId, textLabel, imageId, imageLabel, vectorId,
                          vectorLabel);
}

void EnableSmoothingControls(const SmoothingSettings *settings, FwObject dialog, int textId,
                             int textLabel, int imageId, int imageLabel, int vectorId,
                             int vectorLabel) {
  if (!settings) return;
  bool on = settings->enhanced != 0;
  for (int id : {textId, textLabel, imageId, imageLabel, vectorId, vectorLabel})
    EnableIf(dialog, id, on);
}

// Returns -1 without settings, so callers can treat any negative result as no choice made.
std::int32_t ReadSmoothTextChoice(FwObject dialog, int id, SmoothingSettings *settings) {
  return settings ? ReadChoice(dialog, id, &settings->text) : -1;
}
std::int32_t ReadSmoothImageChoice(FwObject dialog, int id, SmoothingSettings *settings) {
  return settings ? ReadChoice(dialog, id, &settings->image) : -1;
}
std::int32_t ReadSmoothVectorChoice(FwObject dialog, int id, SmoothingSettings *settings) {
  return settings ? ReadChoice(dialog, id, &settings->vector) : -1;
}

// Only the settings that differ are named, and an empty out means there is nothing to run. Turning
// enhanced on and text smoothing off gives "Set Window FrontWindow() Enhanced On  Smooth Text None
// "; each piece brings its own spaces, hence the double one.
void ComposeSmoothingStatement(const SmoothingSettings *now, const SmoothingSettings *before,
                               char *out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!now || !before || std::memcmp(now, before, sizeof *now) == 0) return;
  strcpyn(out, "Set Window FrontWindow()", static_cast<std::size_t>(size));
  if (now->enhanced != before->enhanced)
    Append(out, size, " Enhanced %s ", now->enhanced ? "On" : "Off");
  if (now->text != before->text)
    Append(out, size, " Smooth Text %s ", now->text == 1 ? "Antialias" : "None");
  if (now->image != before->image)
    Append(out, size, " Smooth Image %s ",
           now->image == 0 ? "None" : now->image == 1 ? "Low" : "High");
  if (now->vector != before->vector)
    Append(out, size, " Smooth Vector %s ", now->vector == 1 ? "Antialias" : "None");
}

void ApplySmoothingOptions(const SmoothingSettings *now, const SmoothingSettings *before) {
  // The longest statement, with all four settings changed, takes 105 characters, so nothing is cut
  // off here.
  char text[256];
  ComposeSmoothingStatement(now, before, text, sizeof text);
  if (text[0]) RunStatementText(text, 1);
}

}  // namespace cv
