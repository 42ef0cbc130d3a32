// Edit boxes: the text areas inside the system's own windows (the Lexaform window, the
// message window, the Info window's value editor and the browser's cell editor), handled
// through one small record, with the shared editing commands and keys.
#pragma once

#include <cstdint>

#include "platform/framework/fw_dialogs.h"
#include "render/style_records.h"

namespace cv {

struct EditBox {
  FwObject control;
  FwObject parent;
  std::uint16_t shown;
  FontStyle *font;   // the font a plain edit box was given (owned); null until then
};

enum EditCommand : int {
  kEditUndo = 201,
  kEditCut = 202,
  kEditCopy = 203,
  kEditPaste = 204,
  kEditClear = 205,
};
constexpr int kFwAttrRightToLeft = 20040;

void LoadRichEditLibrary();
void UnloadRichEditLibrary();
bool IsRichEditLoaded();
void SetEditBoxMargins(int left, int right);
int GetEditBoxLeftMargin();
int GetEditBoxRightMargin();
EditBox *CreateEditBox(const int rect[4], const FontStyle *font, FwObject parent, int id,
                       int multiLine);
EditBox *CreateFocusedEditBox(const int rect[4], const FontStyle *font, FwObject parent, int id);
void DestroyEditBox(EditBox **box);
void PlaceEditBox(EditBox *box, const int rect[4], int repaint);
void HideEditBox(EditBox *box);
void FocusEditBox(EditBox *box, int flag);
void SetEditBoxText(EditBox *box, const char *text);
int GetEditBoxText(EditBox *box, char *buffer, int size);
int GetEditBoxTextLength(EditBox *box);
void LimitEditBoxText(EditBox *box, int limit);
void SetEditBoxSelection(EditBox *box, int first, int last);
void GetEditBoxSelection(EditBox *box, int *first, int *last);
void AppendEditBoxText(EditBox *box, const char *text);
// The character set of a font for an edit box (the drawing layer's rule); 0 without it.
using FontCharsetSource = int (*)(const FontStyle *font);
void SetFontCharsetSource(FontCharsetSource source);
void SetEditBoxFont(FwObject window, EditBox *box, const FontStyle *font);
bool IsRichEditBox(const EditBox *box);
int EditBoxUndo(EditBox *box);
void EditBoxCut(EditBox *box);
void EditBoxCopy(EditBox *box);
void EditBoxPaste(EditBox *box);
void EditBoxClear(EditBox *box);
void ClearEditBoxModified(EditBox *box);
bool IsEditBoxModified(const EditBox *box);
std::uint16_t GetEditUndoToggle();
int HandleEditBoxKeys(FwObject window, EditBox *box, FwEvent *event);
void ShowMemoryError(int ignored);
void DoNothing();
// The text the editing commands copy and paste.
void SetClipboardText(const char *text);
const char *GetClipboardText();

}  // namespace cv
