// The commands of a cartographic legend window: the legend properties (1902: refresh,
// arrangement, alignment, sample size), the properties of the picked frame (1901: titles,
// fonts, border and row texts of a style frame, the theme of a theme frame; the window's
// title, scroll bars, Autoscroll and Smart Pan when no frame is picked) and removing the
// picked frame (1904); Copy (203) and mail of the legend's picture or of the session (114,
// 115). Each dialog ends with the
// statement it composes (Set Cartographic Legend, Alter Cartographic Frame), run as a
// typed statement so that it can be recorded; nothing is run when nothing changed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/styles/text_style_dialog.h"
#include "foundation/message_box.h"
#include "themes/cart_legend.h"
#include "themes/cart_legend_clauses.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "platform/image_files/image_files.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "themes/theme_dialogs.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/style_clause.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

using cart_legend_text::FontClause;
using cart_legend_text::kFontOptions;
using cart_legend_text::PenClause;
using cart_legend_text::Quote;

constexpr long kCmdFrameProperties = 1901;
constexpr long kCmdLegendProperties = 1902;
constexpr long kCmdLegendWizard = 1903;
constexpr long kCmdRemoveFrame = 1904;
constexpr long kCmdCopy = 203;
constexpr unsigned kWindowPropertiesDialog = 6830;
constexpr unsigned kTextDefaultLegendTitle = 4100;
constexpr unsigned kLegendPropertiesDialog = 6840;
constexpr unsigned kFramePropertiesDialog = 6820;

// ---- Legend properties --------------------------------------------------------------------------

enum LegendPropertiesControl : int {
  kLpRefresh = 10, kLpArrange = 20, kLpPortrait = 30, kLpLandscape = 31, kLpAlign = 40,
  kLpStyleSize = 50, kLpSmall = 51, kLpLarge = 52, kLpColumns = 53, kLpLines = 54,
};

struct LegendEdit {
  bool refresh = true, arrange = true, landscape = false, align = false, styleSize = false, large = false;
  std::int32_t columns = 1, lines = 1, frames = 0;
  bool accepted = false;
};

FwObject Ctl(FwObject dialog, int id) { return GetControlWindow(dialog, id); }
bool Checked(FwObject dialog, int id) { return IsCtlChecked(Ctl(dialog, id)) != 0; }

void EnableLegendControls(FwObject dialog, const LegendEdit *e) {
  EnableWin(Ctl(dialog, kLpPortrait), e->arrange);
  EnableWin(Ctl(dialog, kLpLandscape), e->arrange);
  EnableWin(Ctl(dialog, kLpSmall), e->styleSize);
  EnableWin(Ctl(dialog, kLpLarge), e->styleSize);
  EnableWin(Ctl(dialog, kLpColumns), e->arrange && e->frames > 1 && !e->landscape);
  EnableWin(Ctl(dialog, kLpLines), e->arrange && e->frames > 1 && e->landscape);
  EnableWin(Ctl(dialog, 1), e->refresh || e->arrange || e->align || e->styleSize);
}

// A typed count lies between 1 and the number of frames; otherwise the previous returns.
bool ReadCount(FwObject dialog, int id, std::int32_t *count, std::int32_t frames) {
  std::int32_t n = 0;
  if (GetDialogLong(dialog, id, &n) && n >= 1 && n <= frames) {
    *count = n;
    return true;
  }
  char text[128];
  std::snprintf(text, sizeof text, LoadResString(kMsgWholeNumberRange), 1L, static_cast<long>(frames));
  ShowMessage(text);
  SetDialogLong(dialog, id, *count);
  return false;
}

int LegendPropertiesProc(FwObject dialog, FwEvent *event) {
  auto *e = static_cast<LegendEdit *>(GetWinData(dialog));
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      SetCtlChecked(Ctl(dialog, kLpRefresh), e->refresh);
      SetCtlChecked(Ctl(dialog, kLpArrange), e->arrange);
      CheckRadioInGroup(dialog, e->landscape ? kLpLandscape : kLpPortrait, kLpPortrait, kLpLandscape);
      SetCtlChecked(Ctl(dialog, kLpAlign), e->align);
      SetCtlChecked(Ctl(dialog, kLpStyleSize), e->styleSize);
      CheckRadioInGroup(dialog, e->large ? kLpLarge : kLpSmall, kLpSmall, kLpLarge);
      SetDialogLong(dialog, kLpColumns, e->columns);
      SetDialogLong(dialog, kLpLines, e->lines);
      EnableLegendControls(dialog, e);
      break;
    case kFwEventCommand: {
      const int id = static_cast<int>(event->param);
      switch (id) {
        case kLpRefresh: e->refresh = Checked(dialog, id); break;
        case kLpArrange: e->arrange = Checked(dialog, id); break;
        case kLpPortrait: e->landscape = false; break;
        case kLpLandscape: e->landscape = true; break;
        case kLpAlign: e->align = Checked(dialog, id); break;
        case kLpStyleSize: e->styleSize = Checked(dialog, id); break;
        case kLpSmall: e->large = false; break;
        case kLpLarge: e->large = true; break;
        case kFwOk: {
          if (e->arrange && e->frames > 1 &&
              !ReadCount(dialog, e->landscape ? kLpLines : kLpColumns, e->landscape ? &e->lines : &e->columns, e->frames))
            return 0;
          e->accepted = true;
          CloseDialogWindow(dialog);
          return 0;
        }
        case kFwCancel: CloseDialogWindow(dialog); return 0;
        default: break;
      }
      EnableLegendControls(dialog, e);
      break;
    }
    default: break;
  }
  return 0;
}

std::string SetLegendText(FwObject legend, const LegendEdit &e) {
  std::string s = "Set Cartographic Legend Window " + std::to_string(static_cast<long long>(legend));
  if (e.refresh) s += " Refresh";
  if (e.arrange) s += e.landscape ? " Landscape Lines " + std::to_string(e.lines) : " Portrait Columns " + std::to_string(e.columns);
  if (e.align) s += " Align";
  if (e.styleSize) s += e.large ? " Style Size Large" : " Style Size Small";
  return s;
}

int RunLegendProperties(FwObject legend, CartLegendRecord *r) {
  LegendEdit e;
  e.arrange = r->arrangement >= 0;
  e.landscape = r->arrangement == 1;
  e.large = r->styleSize != kCartSmall;
  e.columns = r->columns;
  e.lines = r->lines;
  e.frames = static_cast<std::int32_t>(r->frames.size());
  RunDialog(kDialogKindModal, kLegendPropertiesDialog, kDialogStyle, LegendPropertiesProc, &e);
  if (!e.accepted) return 1;
  return RunStatementText(SetLegendText(legend, e).c_str(), 1);
}

// ---- Frame properties ------------------------------------------------------------------------------

enum FramePropertiesControl : int {
  kFpTitle = 10, kFpTitleFont = 20, kFpSubtitle = 30, kFpSubtitleFont = 40, kFpBorder = 50,
  kFpBorderPen = 60, kFpStyleFont = 70, kFpRows = 80, kFpRowText = 90,
};

struct FrameEdit {
  std::string title, subtitle;
  FontStyle titleFont{}, subtitleFont{}, styleFont{};
  bool border = false;
  PenStyle pen{};
  std::vector<std::string> rows;
  int selected = -1;
  bool accepted = false;
};

std::string Escape(const std::string &text) {
  // Texts written back keep a placeholder they hold as it stands.
  std::string out;
  const std::string p = LoadResString(kTextLayerPlaceholder);
  for (std::size_t i = 0; i < text.size();) {
    if (!p.empty() && text.compare(i, p.size(), p) == 0) {
      out += "\\" + p;
      i += p.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

void ShowRow(FwObject dialog, FrameEdit *e) {
  std::string text = e->selected >= 0 ? e->rows[static_cast<std::size_t>(e->selected)] : "";
  SetDialogText(dialog, kFpRowText, text.c_str());
}

void TakeRowText(FwObject dialog, FrameEdit *e) {
  if (e->selected < 0) return;
  char text[257] = "";
  GetDialogText(dialog, kFpRowText, text, sizeof text);
  e->rows[static_cast<std::size_t>(e->selected)] = text;
}

int FramePropertiesProc(FwObject dialog, FwEvent *event) {
  auto *e = static_cast<FrameEdit *>(GetWinData(dialog));
  switch (event->code) {
    case kFwEventCreate: {
      CenterDialog(dialog);
      LimitDialogText(dialog, kFpTitle, 255);
      LimitDialogText(dialog, kFpSubtitle, 255);
      LimitDialogText(dialog, kFpRowText, 255);
      SetDialogText(dialog, kFpTitle, e->title.c_str());
      SetDialogText(dialog, kFpSubtitle, e->subtitle.c_str());
      SetCtlChecked(Ctl(dialog, kFpBorder), e->border);
      if (FwObject list = Ctl(dialog, kFpRows)) {
        ClearList(list);
        for (const std::string &row : e->rows) AddListItem(list, -1, row.c_str());
        if (!e->rows.empty()) {
          e->selected = 0;
          SetListSel(list, 0, 1);
        }
      }
      ShowRow(dialog, e);
      break;
    }
    case kFwEventCommand: {
      const int id = static_cast<int>(event->param);
      switch (id) {
        case kFpTitleFont: ChooseTextStyle(&e->titleFont, nullptr, kFontOptions, 0, 0); break;
        case kFpSubtitleFont: ChooseTextStyle(&e->subtitleFont, nullptr, kFontOptions, 0, 0); break;
        case kFpStyleFont: ChooseTextStyle(&e->styleFont, nullptr, kFontOptions, 0, 0); break;
        case kFpBorder:
          e->border = Checked(dialog, id);
          // A border turned on without a visible pen takes a solid one.
          if (e->border && e->pen.pattern <= 1) e->pen = PenStyle{1, 2, 0, 0};
          break;
        case kFpBorderPen: {
          PenStyle pen = e->pen;
          std::uint32_t changed = 0;
          if (PickLineStyle(&pen, &changed, 7, 0)) {
            e->pen = pen;
            e->border = pen.pattern != 1;
            SetCtlChecked(Ctl(dialog, kFpBorder), e->border);
          }
          break;
        }
        case kFpRows:
          if (event->a != kFwNotifySelChange) break;
          TakeRowText(dialog, e);
          e->selected = GetListSelIndex(Ctl(dialog, kFpRows));
          ShowRow(dialog, e);
          break;
        case kFpRowText:
          if (event->a == kFwNotifyChange) TakeRowText(dialog, e);
          break;
        case kFwOk: {
          char text[257] = "";
          GetDialogText(dialog, kFpTitle, text, sizeof text);
          e->title = text;
          GetDialogText(dialog, kFpSubtitle, text, sizeof text);
          e->subtitle = text;
          TakeRowText(dialog, e);
          e->accepted = true;
          CloseDialogWindow(dialog);
          break;
        }
        case kFwCancel: CloseDialogWindow(dialog); break;
        default: break;
      }
      break;
    }
    default: break;
  }
  return 0;
}

bool FontsEqual(const FontStyle &a, const FontStyle &b) {
  return std::strcmp(a.faceName, b.faceName) == 0 && a.pointSize == b.pointSize && a.style == b.style &&
         a.foreColor == b.foreColor && a.backColor == b.backColor;
}

bool PensEqual(const PenStyle &a, const PenStyle &b) {
  return a.lineWidth == b.lineWidth && a.pattern == b.pattern && a.color == b.color;
}

// Alter Cartographic Frame with the clauses of what changed; empty when nothing did.
std::string AlterFrameText(FwObject legend, int frame, const FrameEdit &was, const FrameEdit &now) {
  std::string s;
  auto title = [&](const char *word, const std::string &a, const std::string &b, const FontStyle &fa,
                   const FontStyle &fb) {
    const bool text = a != b;
    const bool font = !FontsEqual(fa, fb) && !(text ? b : a).empty();
    if (!text && !font) return;
    s += word;
    if (text) s += " " + Quote(Escape(b));
    if (font) s += " " + FontClause(fb);
  };
  title(" Title", was.title, now.title, was.titleFont, now.titleFont);
  title(" Subtitle", was.subtitle, now.subtitle, was.subtitleFont, now.subtitleFont);
  const PenStyle pen = now.border ? now.pen : PenStyle{0, 1, 0, 0};
  const PenStyle oldPen = was.border ? was.pen : PenStyle{0, 1, 0, 0};
  if (!PensEqual(pen, oldPen)) s += " Border " + PenClause(pen);
  bool style = false;
  if (!FontsEqual(was.styleFont, now.styleFont)) {
    s += " Style " + FontClause(now.styleFont);
    style = true;
  }
  for (std::size_t i = 0; i < now.rows.size() && i < was.rows.size(); ++i) {
    if (now.rows[i] == was.rows[i]) continue;
    if (!style) s += " Style";
    style = true;
    s += " Id " + std::to_string(i + 1) + " Text " + Quote(now.rows[i]);
  }
  if (s.empty()) return s;
  return "Alter Cartographic Frame Window " + std::to_string(static_cast<long long>(legend)) + " Id " +
         std::to_string(frame + 1) + s;
}

// ---- Window properties ------------------------------------------------------------------------------

enum WindowPropertiesControl : int { kWpTitle = 10, kWpScrollbars = 20, kWpAutoscroll = 30, kWpSmartPan = 40 };

struct WindowEdit {
  std::string title;
  bool scrollbars = true, autoscroll = false, smartPan = false;
  bool accepted = false;
};

int WindowPropertiesProc(FwObject dialog, FwEvent *event) {
  auto *e = static_cast<WindowEdit *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    LimitDialogText(dialog, kWpTitle, 100);
    SetDialogText(dialog, kWpTitle, e->title.c_str());
    SetCtlChecked(Ctl(dialog, kWpScrollbars), e->scrollbars);
    SetCtlChecked(Ctl(dialog, kWpAutoscroll), e->autoscroll);
    SetCtlChecked(Ctl(dialog, kWpSmartPan), e->smartPan);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  if (id == 1) {
    char text[101] = "";
    GetDialogText(dialog, kWpTitle, text, sizeof text);
    e->title = text;
    e->scrollbars = Checked(dialog, kWpScrollbars);
    e->autoscroll = Checked(dialog, kWpAutoscroll);
    e->smartPan = Checked(dialog, kWpSmartPan);
    e->accepted = true;
    CloseDialogWindow(dialog);
  } else if (id == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

const char *OnOff(bool on) { return on ? "On" : "Off"; }

// Set Window with the clauses of what changed; empty when nothing did.
std::string SetWindowText(FwObject legend, const WindowEdit &was, const WindowEdit &now) {
  std::string s;
  if (!StringsEqualNoCase(was.title.c_str(), now.title.c_str())) {
    s += " Title ";
    s += StringsEqualNoCase(now.title.c_str(), LoadResString(kTextDefaultLegendTitle)) ? " Default " : Quote(now.title);
  }
  if (was.scrollbars != now.scrollbars) s += std::string(" ScrollBars ") + OnOff(now.scrollbars);
  if (was.autoscroll != now.autoscroll) s += std::string(" Autoscroll ") + OnOff(now.autoscroll);
  if (was.smartPan != now.smartPan) s += std::string(" Smart Pan ") + OnOff(now.smartPan);
  if (s.empty()) return s;
  return "Set Window " + std::to_string(static_cast<long long>(legend)) + s;
}

int RunWindowProperties(FwObject legend, CartLegendRecord *r) {
  WindowEdit was;
  char title[kWindowTitleSize] = "";
  GetWinText(legend, title, sizeof title);
  was.title = title;
  was.scrollbars = r->scrollbars;
  was.autoscroll = r->autoscroll;
  was.smartPan = r->smartPan;
  WindowEdit now = was;
  RunDialog(kDialogKindModal, kWindowPropertiesDialog, kDialogStyle, WindowPropertiesProc, &now);
  if (!now.accepted) return 1;
  const std::string text = SetWindowText(legend, was, now);
  if (text.empty()) return 1;
  if (!StringsEqualNoCase(was.title.c_str(), now.title.c_str())) r->changed = true;
  return RunStatementText(text.c_str(), 1);
}

// The picked frame's properties: a style frame's own dialog, a theme frame's theme
// customised; with no frame picked, the window's properties.
int RunFrameProperties(FwObject legend, CartLegendRecord *r) {
  if (r->selected < 0 || r->selected >= static_cast<int>(r->frames.size())) return RunWindowProperties(legend, r);
  const int frame = r->selected;
  const CartFrame *f = r->frames[static_cast<std::size_t>(frame)].get();
  if (IsCartThemeFrame(f)) {
    MapWindowRecord *map = r->map && IsWindowInList(r->map) ? GetMapRecord(r->map) : nullptr;
    const int layer = map ? GetMapLayerIndex(map, f->source) : -1;
    if (layer < 0) return 1;
    return CustomiseLayerTheme(r->map, map, layer);
  }
  FrameEdit was;
  was.title = f->title;
  was.subtitle = f->subtitle;
  was.titleFont = f->titleFont;
  was.subtitleFont = f->subtitleFont;
  was.styleFont = f->styleFont;
  was.border = f->border.pattern > 1 && f->border.lineWidth > 0;
  was.pen = f->border;
  for (const CartRow &row : f->rows) was.rows.push_back(row.text);
  FrameEdit now = was;
  RunDialog(kDialogKindModal, kFramePropertiesDialog, kDialogStyle, FramePropertiesProc, &now);
  if (!now.accepted) return 1;
  const std::string text = AlterFrameText(legend, frame, was, now);
  return text.empty() ? 1 : RunStatementText(text.c_str(), 1);
}

// Command 1904: the picked frame goes (the window closes with its last frame).
int RemovePickedFrame(FwObject legend, CartLegendRecord *r) {
  if (r->selected < 0 || r->selected >= static_cast<int>(r->frames.size())) {
    PostError(4, kMsgNoFramePicked, nullptr, nullptr);
    return 0;
  }
  return RemoveCartFrames(legend, {r->selected});
}

// Copy (203): the statements that make the legend again (Paste makes a second legend of
// the same map) and a picture of the frames as the window shows them (width and height
// as two 32-bit words, then the pixels, 0x00RRGGBB, row by row).
int CopyCartLegend(FwObject legend, const CartLegendRecord *r) {
  EmptyFwClipboard();
  if (!CopyWindowToWorkspaceClipboard(legend)) return 0;
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(legend, c);
  const int width = c[2] - c[0], height = c[3] - c[1];
  if (width <= 0 || height <= 0) return 1;
  FwObject target = CreateImageDrawTarget(width, height);
  if (!target) return 0;
  ClearDrawTarget(target, 0xFFFFFF);
  PaintCartLegend(target, r, 0, 0);
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  const bool read = ReadDrawTargetPixels(static_cast<std::intptr_t>(target), &pixels, &w, &h) != 0;
  ForgetWindowFont(target);
  DestroyDrawTarget(target);
  if (!read || w <= 0 || h <= 0) return 0;
  std::vector<std::uint32_t> block;
  block.reserve(pixels.size() + 2);
  block.push_back(static_cast<std::uint32_t>(w));
  block.push_back(static_cast<std::uint32_t>(h));
  block.insert(block.end(), pixels.begin(), pixels.end());
  SetClipboardFormatData(kFwClipboardNamed, kClipFormatLegendPicture, block.data(), block.size() * sizeof block[0]);
  return 1;
}

int RunCartLegendMenuCommand(long id) {
  // Send Mail (114, 115) is the shell's: its handler is offered the command first.
  if (id == kCmdCopy) {
    FwObject window = GetFrontWindow();
    if (CartLegendRecord *r = GetCartLegendRecord(window)) return CopyCartLegend(window, r);
  }
  // The wizard frames the layers of the map in front, or of the legend's map (it says so
  // when neither is in front).
  if (id == kCmdLegendWizard) return RunCartLegendWizard(GetFrontWindow());
  if (id == kCmdLegendProperties || id == kCmdFrameProperties || id == kCmdRemoveFrame) {
    FwObject window = GetFrontWindow();
    if (CartLegendRecord *r = GetCartLegendRecord(window)) {
      if (id == kCmdLegendProperties) return RunLegendProperties(window, r);
      return id == kCmdFrameProperties ? RunFrameProperties(window, r) : RemovePickedFrame(window, r);
    }
    PostError(4, kMsgNoLegendInFront, nullptr, nullptr);
    return 0;
  }
  return kMenuCommandNotMine;
}

}  // namespace

void InstallCartLegendCommands() {
  AddMenuCommandHandler(RunCartLegendMenuCommand);
}

}  // namespace cv
