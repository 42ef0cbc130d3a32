/* The desktop module (bin/cvdesktop.so, our library over Qt Widgets) as the program sees it:
   plain C records and two tables of operations, since the module carries the shared C++
   runtime and Qt, which the core never sees. The program hands the module a table of what
   the module may ask and do (CvdHost); the module answers its own table (CvdOps).

   The module follows the program: at each round of the framework's loop it asks the host for
   the scene (CvdHost.describe: the frame, the document and tool windows, the menu bar, the
   ButtonPads, the status bar) and makes its widgets agree with it; a window's pixels are the
   window's own off-screen picture (CvdHost.pixels), shown without a copy. What the user does
   (a click, a key, a menu item, a close box, a typed line) comes back through the host. */
#ifndef CV_DESKTOP_ABI_H
#define CV_DESKTOP_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CVD_ABI_VERSION 9

typedef intptr_t CvdWindow;
/* The frame as a whole, for CvdHost.placed: no window of the program has this id. */
#define CVD_FRAME_ON_SCREEN ((CvdWindow)-1)

/* Pointer and key input, in the client pixels of the window it came over. */
enum CvdInputKind {
  CVD_PRESS = 1,
  CVD_RELEASE = 2,
  CVD_MOVE = 3,
  CVD_DOUBLE_CLICK = 4,
  CVD_WHEEL = 5,
  CVD_KEY = 6,
  /* A digitizing tablet's stylus or puck: x, y its absolute position in tablet units
     (hundredths of a pixel of the whole desktop, onto which the display maps the tablet's
     area), held the buttons it holds as bits (1 the first). Taken (1) only while
     digitizing is on; otherwise the display delivers it as the pointer. */
  CVD_TABLET = 7
};
typedef struct CvdInput {
  int kind;
  int x, y;
  int button; /* 0 left, 1 right, 2 middle */
  int held;   /* a move with a button down */
  int shift, ctrl, alt;
  int key;    /* the framework's key code (characters below 256, 301.. the special keys) */
  int delta;  /* a wheel's turn: 120 a notch away from the user */
} CvdInput;

/* The pixels of a window's picture: 32-bit premultiplied ARGB rows, native byte order
   (Cairo's image surfaces), valid until the program next runs. */
typedef struct CvdPixels {
  const unsigned char *data;
  int width, height, stride;
  uint32_t serial; /* grows whenever the picture was copied to the screen */
} CvdPixels;

/* An icon: 0x00RRGGBB pixels, the top row first; the ground colour shows through. */
typedef struct CvdIcon {
  const uint32_t *pixels;
  int width, height;
  uint32_t ground;
} CvdIcon;

/* One entry of a popup (shortcut) menu. */
typedef struct CvdMenuEntry {
  int id;          /* what the popup answers when it is chosen */
  int depth;       /* 0 the menu's own items, 1 a sub-menu's ... */
  const char *text; /* UTF-8, '&' before the letter to underline, a tab before the keys */
  int enabled, checked, separator, subMenu;
} CvdMenuEntry;

/* A file chooser's question: filters are "Description\0pattern;pattern\0...\0" (UTF-8). */
typedef struct CvdFileQuestion {
  int save;
  int multiple;
  const char *title;
  const char *folder;
  const char *name;
  const char *filters;
  int filterIndex;
  /* The open dialog's preferred view: the label and the entries ("Entry\0Entry\0\0", UTF-8)
     of its list, null when the dialog has none; the entry shown at the start, and where the
     entry chosen is written when the chooser is accepted (-1: none). */
  const char *viewLabel;
  const char *views;
  int viewIndex;
  int *viewChosen;
  /* The open dialog's check box (a copy of the file in the native format): its label (UTF-8,
     null when the dialog has none), the state it shows at the start, one character per type
     of `filters` ('1' the box can be ticked while that type is chosen, '0' it is greyed), and
     where its state is written when the chooser is accepted. */
  const char *checkLabel;
  int checkState;
  const char *checkTypes;
  int *checkChosen;
} CvdFileQuestion;

/* What the user did to a control of a dialog shown on the display (CvdHost.dialogInput). */
enum CvdDialogInputKind {
  CVD_DLG_PRESS = 1,      /* a button clicked */
  CVD_DLG_CHECK = 2,      /* a check box clicked (`value`: the state the widget showed after
                             the click; the program turns its own box over) */
  CVD_DLG_RADIO = 3,      /* a radio button chosen */
  CVD_DLG_TEXT = 4,       /* an edit's text changed to `text` (`value` 1: the caret left in
                             it from byte x to byte y, as for CVD_DLG_CARET) */
  CVD_DLG_SELECT = 5,     /* item `value` chosen in a list, combo or tab control */
  CVD_DLG_SELECTION = 6,  /* a list of several selections: the `count` items `selected` */
  CVD_DLG_DOUBLE = 7,     /* an item double-clicked (at x, y of a drawn list) */
  CVD_DLG_POSITION = 8,   /* a slider, scroll bar or up-down moved to `value` */
  CVD_DLG_KEY = 9,        /* a key the dialog gets (the framework's code in `value`) */
  CVD_DLG_CLOSE = 10,     /* the dialog's close box */
  CVD_DLG_FOCUS = 11,     /* a control took the focus */
  CVD_DLG_FOCUS_LOST = 12, /* a control lost the focus */
  CVD_DLG_POPUP_PRESS = 13, /* a click at x, y in the cells popup of a picker control */
  CVD_DLG_POPUP_CLOSE = 14, /* the picker's popup dismissed (Esc, a click elsewhere) */
  CVD_DLG_DOWN = 15,        /* the button pressed on an owner-drawn control, at x, y of its */
  CVD_DLG_UP = 16,          /* template size; and released (value: 1 Shift, 2 Ctrl held) */
  CVD_DLG_MOVE = 17,        /* the pointer moved with the button held, at x, y */
  CVD_DLG_SCROLL = 18,      /* a drawn list scrolled by `value` rows (the wheel) */
  CVD_DLG_CARET = 19        /* an edit's selection moved by the user: from byte x to byte y
                               of its text in UTF-8 (equal for a bare caret) */
};
typedef struct CvdDialogInput {
  int kind;
  int control; /* the control's id in its dialog */
  int value;
  const char *text;
  const int *selected;
  int count;
  int x, y;
} CvdDialogInput;

typedef struct CvdHost {
  int version;
  /* The scene as lines of text (see desktop_scene.h), made anew at each call; valid until
     the next call. */
  const char *(*describe)(void);
  /* The picture of a window; 0 when it has none. */
  int (*pixels)(CvdWindow window, CvdPixels *out);
  /* The window draws what is pending in its picture (an expose of the display). */
  void (*paint)(CvdWindow window);
  /* Input for a window; 1 when something took it. */
  int (*input)(CvdWindow window, const CvdInput *input);
  /* The user moved or sized a window (client pixels of the frame's document area). The
     frame's document area itself is window 0, at its place on the screen; the frame's whole
     rectangle on the screen (its bars and borders included) is CVD_FRAME_ON_SCREEN. Both are
     told whenever they change, the frame moved by the user or the display. */
  void (*placed)(CvdWindow window, int x, int y, int width, int height);
  /* The show state chosen by the user: 0 normal, 1 minimised, 2 maximised. */
  void (*showState)(CvdWindow window, int state);
  /* The window's close box (0: the frame's). */
  void (*close)(CvdWindow window);
  /* The window came to the front by the user's doing (a click, the focus). */
  void (*activate)(CvdWindow window);
  /* A menu item of the bar: its command, with its item id. */
  void (*command)(unsigned command, unsigned itemId);
  /* A ButtonPad's button by the pad's number in the scene and the button's index. */
  void (*button)(int pad, int index);
  /* A ButtonPad shown or hidden by the user (the tool bar's close box or its menu). */
  void (*padShown)(int pad, int shown);
  /* A line typed in the statement window and Enter pressed (UTF-8). */
  void (*typed)(const char *line);
  /* A file given from outside (dropped on the frame, opened from a file manager). */
  void (*openFile)(const char *path);
  /* An icon of the ButtonPads: the small look of icon number n; 0 when none. */
  int (*icon)(int n, CvdIcon *out);
  /* What the program wrote in a tool window of text (the message window: its text). */
  const char *(*windowText)(CvdWindow window);
  /* The program's clipboard, for the desktop's: the formats the program holds ('kind\0name\0'
     pairs, count answered) and one format's bytes. */
  int (*clipboardFormats)(const char **names, int *kinds, int max);
  const void *(*clipboardData)(int kind, const char *name, size_t *size);
  /* Formats of another program arriving on the desktop's clipboard (text and a window copy). */
  void (*clipboardOffer)(int kind, const char *name, const void *data, size_t size, int last);
  /* The dialogs shown with their controls, as lines of text (see desktop_dialog.cpp), made
     anew at each call; valid until the next call. */
  const char *(*describeDialogs)(void);
  /* The user worked a control of a dialog. */
  void (*dialogInput)(CvdWindow dialog, const CvdDialogInput *input);
  /* The face of an owner-drawn control, painted by the program's own drawing code at the
     control's size in its template (a negative control: the cells popup of picker -control);
     0 when it draws nothing. Valid until the next call. */
  int (*paintControl)(CvdWindow dialog, int control, CvdPixels *out);
  /* The tooltip a window has armed, asked when the pointer rested at x, y of its client
     area: its text (UTF-8) and the tool's rectangle there (the tip goes once the pointer
     leaves it); 0 when there is none. Valid until the next call. */
  const char *(*tooltip)(CvdWindow window, int x, int y, int rect[4]);
  /* A modal loop of the module's own (a message box, a popup menu, a chooser) begins (1) or
     ends (0); they nest. While one runs, the module calls serveWatches a few times a
     second: what came meanwhile on the descriptors the program's loop watches (its bus
     connections) is served, so that a caller gets its answer without waiting for the box. */
  void (*modal)(int on);
  void (*serveWatches)(void);
  /* A window's scroll bar worked (vertical 1, horizontal 0): 1 a line up or left, 2 a line
     down or right, 3 a page up or left, 4 a page down or right, 5 the thumb taken to the
     position (also when a drag lets it go there), 6 the thumb being dragged at the position
     (the scene's "bars" line gives the bars' ranges and positions). */
  void (*scrolled)(CvdWindow window, int vertical, int action, int position);
  /* An item of an open menu of the bar highlighted (by the pointer or the keys): its
     command and flags 0, a sub-menu's title with flags 0x10; the menus closed: flags
     0xFFFF. The popup menu alike: an entry's id with flags 0x100 (greyed ones too), a
     sub-menu's title with 0x10, a separator with 0x800, the popup closed with 0xFFFF. The status bar says what the item does
     meanwhile. */
  void (*menuSelect)(unsigned command, unsigned flags);
  /* 1 once the run was asked to end (SIGTERM, SIGHUP), as the scene's "ending" line says:
     asked a few times a second while the module waits, without making the scene. */
  int (*ending)(void);
  /* The tip of a dialog's drawn control, asked when the pointer rested at x, y of the
     control at its template size: the text (UTF-8, lines split by line feeds) and the
     rectangle there within which it holds; 0 when that point has none. Valid until the
     next call. */
  const char *(*controlTip)(CvdWindow dialog, int control, int x, int y, int rect[4]);
  /* The keyboard's focus left the window's picture for any other place (another window, a
     menu of the bar opened, a ButtonPad, the statement line, another program). */
  void (*focusLost)(CvdWindow window);
} CvdHost;

typedef struct CvdOps {
  int version;
  /* Opens the display (the program's arguments for the toolkit) and the frame; 0 with the
     reason when there is no display. */
  int (*start)(const CvdHost *host, char *error, int errorSize);
  void (*stop)(void);
  /* Waits at most timeoutMs (-1 without limit) for the display's input or one of the
     descriptors (their poll events in, the events that came out), handling the display's
     events meanwhile; returns once anything happened. */
  int (*wait)(const int *fds, const short *events, short *revents, int count, int timeoutMs);
  /* Makes the widgets agree with the scene now. */
  void (*sync)(void);
  /* A modal message box: the text, caption, the labels of up to three buttons and the
     default; answers the index of the button pressed (the default when the box was closed). */
  int (*messageBox)(const char *text, const char *caption, const char *const *labels, int count,
                    int defaultIndex, int icon);
  /* A popup menu at the pointer: the id of the entry chosen, 0 when dismissed. */
  int (*popupMenu)(const CvdMenuEntry *entries, int count);
  /* A file chooser: 1 with the chosen paths ('\n' between them) in out and the filter
     index chosen, 0 when cancelled. */
  int (*chooseFile)(const CvdFileQuestion *question, char *out, int outSize, int *filterIndex);
  /* The status bar's message field. */
  void (*statusMessage)(const char *text);
  /* The pointer shape of a window: 0 arrow, 1 cross, 2 hand, 3 wait, 4 text, 5 moving hand,
     6 size all, 7 magnifier plus, 8 magnifier minus. */
  void (*cursor)(CvdWindow window, int shape);
  /* The program put something on its clipboard: the desktop's is claimed. */
  void (*clipboardClaimed)(void);
  /* Opens a help file or address with the desktop's viewer; 1 when handed over. */
  int (*openUrl)(const char *url);
  /* For the tests: the widgets as lines of text, a window's shown pixels (0x00RRGGBB into
     out, at most max), and input sent to a window's widget as the display would send it. */
  const char *(*dump)(void);
  int (*grab)(CvdWindow window, uint32_t *out, int max, int *width, int *height);
  int (*sendInput)(CvdWindow window, const CvdInput *input);
  int (*trigger)(const char *what);
  /* What the display adds around a document window's client area (its borders and title
     bar), in pixels: left, top, right, bottom. */
  void (*windowBorders)(int borders[4]);
  /* The desktop's folder chooser opened at start (UTF-8): 1 with the folder chosen in out,
     0 when cancelled. */
  int (*chooseFolder)(const char *title, const char *start, char *out, int outSize);
  /* The desktop's colour chooser showing *colour (0x00RRGGBB): 1 with the colour chosen in
     *colour, 0 when cancelled. */
  int (*chooseColour)(const char *title, uint32_t *colour);
  /* While the program works: the display's pending events let through, the user's input held
     back from the windows; 1 when Esc was pressed meanwhile. */
  int (*pollBreak)(void);
  /* The frame brought before the user: shown again when minimised, raised above the other
     windows of the screen and given the keyboard's focus (a document handed to this copy). */
  void (*raiseFrame)(void);
  /* Which window is on top at a point of the display's screen, as the user sees them
     stacked: 2 the frame, 1 another window of this program (a dialog, a floating bar), 0
     none of this program's (another program's window, or the bare screen). */
  int (*windowOnTopAt)(int x, int y);
} CvdOps;

typedef const CvdOps *(*CvdGetOpsFn)(void);
const CvdOps *CvdGetOps(void);

#ifdef __cplusplus
}
#endif

#endif
