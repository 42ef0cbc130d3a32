// The numbers of the framework's controls that templates, definitions and the display
// backends share: the control classes, the style bits and the key codes of key events.
// Plain numbers and no declarations, so that a backend built apart (the Qt desktop
// module) takes them from here rather than keep copies.
#pragma once

namespace cv {

// Control classes of templates and definitions. The framework kind that GetWinType
// answers for a control is its class (popup-menu buttons answer 25).
enum FwControlClass : int {
  kFwCtlStatic = 101,
  kFwCtlButton = 102,       // push button
  kFwCtlCheckBox = 103,
  kFwCtlRadio = 104,
  kFwCtlEdit = 105,
  kFwCtlComboBox = 106,     // drop-down list with an edit part
  kFwCtlListBox = 107,
  kFwCtlListView = 108,
  kFwCtlTreeView = 109,
  kFwCtlTrackBar = 110,
  kFwCtlUpDown = 111,
  kFwCtlTab = 112,
  kFwCtlGroup = 113,
  kFwCtlBitmap = 114,       // the custom bitmap control class "CVBitmapCtl"
  kFwCtlRichEdit = 115,
  kFwCtlChild = 116,        // a plain child window
  kFwCtlPopupMenuButton = 25,
  kFwCtlPopupMenuControl = 117,  // the own class "CorvanePopupMenu": a combo shown as a menu
};

// Style bits of a control (FwControlDef::style).
enum FwControlStyle : unsigned {
  kFwStyleHidden = 1,
  kFwStyleDisabled = 2,
  kFwStyleMultiSelect = 4,   // list boxes
  kFwStyleSorted = 8,        // combos and lists
  kFwStyleDefault = 16,      // the default push button
  kFwStyleGroup = 32,        // the first control of a group (radio buttons)
  kFwStylePassword = 64,     // edits: the text is shown hidden
  kFwStyleMultiLine = 128,   // edits of several lines
  kFwStyleReadOnly = 256,    // edits the user reads but does not change
  kFwStyleNumber = 512,      // edits that take digits only
  kFwStyleDropList = 1024,   // combos without an edit part
  kFwStyleAlert = 2048,      // statics: a warning, its text in red
};

// Key codes of key events (framework codes).
enum FwKeyCode : int {
  kFwKeyTab = 9,
  kFwKeyEnter = 13,
  kFwKeyEsc = 27,
  kFwKeySpace = 32,
  kFwKeyUp = 301,
  kFwKeyDown = 302,
  kFwKeyRight = 303,
  kFwKeyLeft = 304,
  kFwKeyPageUp = 305,
  kFwKeyPageDown = 306,
  kFwKeyHome = 309,
  kFwKeyEnd = 310,
  kFwKeyShiftTab = 315,
  kFwKeyF1 = 316,
};

}  // namespace cv
