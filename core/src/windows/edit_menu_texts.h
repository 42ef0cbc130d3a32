// The texts the Edit menu's commands show while a window is in front: every window that
// renames Select All (303), Copy (203) or Paste (204) takes them from here.
#pragma once

namespace cv {

enum EditMenuText : unsigned {
  kTextEditSelectAll = 2098,
  kTextEditCopy = 2142,
  kTextEditPaste = 2144,
  kTextEditPasteWindow = 2145,  // Paste when the clipboard holds a copied window
};

}  // namespace cv
