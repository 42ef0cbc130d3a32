// Printer set-up (the Printer button of the Preferences and the menu command): the
// application prints either on the system's default printer or on a printer named in the
// preferences (section 14: the choice at 0, the paper code at 2, the orientation at 4, the
// name at 6). The printers listed are the printing layer's (CUPS destinations and the
// virtual PDF printer). The printing layer reads the section whenever it needs the
// application's printer, so what OK stores is in force at once.
#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "settings/preferences.h"
#include "language/statements/statement_files.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/framework_app.h"
#include "platform/printing/printers.h"
#include "output/printer_setup.h"
#include "output/window_print.h"

namespace cv {

namespace {

constexpr int kDefaultPrinterOption = 10;
constexpr int kNamedPrinterOption = 11;
constexpr int kDefaultPrinterName = 13;
constexpr int kPrinterList = 0x470;
constexpr int kPaperList = 0x471;
constexpr int kPortrait = 0x420;
constexpr int kLandscape = 0x421;
// The controls of the named printer's choice, disabled while the default one is chosen.
constexpr int kChoiceControls[] = {0x470, 0x471, 0x420, 0x421, 0x441, 0x445,
                                   0x446, 0x447, 0x449, 0x44a, 0x44b, 0x44d};
constexpr int kNameSize = 256;
constexpr int kStoredSize = 6 + kNameSize;

struct PrinterSetup {
  unsigned char s14[kStoredSize];
  std::vector<PrinterDevice> printers;
  int choice = 0;       // 1 the named printer
  int printer = 0;      // index into printers
  int paperCode = 0;
  int orientation = 1;
  int accepted = 0;
  std::vector<PaperChoice> papers;  // the sheets the printer shown offers
};

void EnableChoice(FwObject dialog, bool on) {
  for (int id : kChoiceControls) {
    FwObject control = GetDlgCtl(dialog, id);
    if (control) EnableWin(control, on ? 1 : 0);
  }
}

void ShowOrientation(FwObject dialog, int orientation) {
  SetCtlChecked(GetDlgCtl(dialog, kPortrait), orientation != 2 ? 1 : 0);
  SetCtlChecked(GetDlgCtl(dialog, kLandscape), orientation == 2 ? 1 : 0);
}

// The paper list holds the sheets the printer shown takes, its stored sheet chosen, or its
// own when it does not take the stored one.
void ShowPapers(FwObject dialog, PrinterSetup *st) {
  FwObject list = GetDlgCtl(dialog, kPaperList);
  const PrinterDevice &printer = st->printers[static_cast<std::size_t>(st->printer)];
  st->papers = PaperChoices(printer);
  bool offered = false;
  for (const PaperChoice &paper : st->papers) offered = offered || paper.code == st->paperCode;
  if (!offered) st->paperCode = PaperCodeOf(printer);
  if (!list) return;
  ClearList(list);
  for (const PaperChoice &paper : st->papers) AddListItem(list, -1, paper.name.c_str());
  for (std::size_t i = 0; i < st->papers.size(); ++i)
    if (st->papers[i].code == st->paperCode) SetListSel(list, static_cast<int>(i), 1);
}

int PrinterSetupProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<PrinterSetup *>(GetWinData(dialog));
  if (!st) return 0;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    const bool named = st->choice != 0;
    SetCtlChecked(GetDlgCtl(dialog, kDefaultPrinterOption), named ? 0 : 1);
    SetCtlChecked(GetDlgCtl(dialog, kNamedPrinterOption), named ? 1 : 0);
    SetDialogText(dialog, kDefaultPrinterName, DefaultPrinter().name.c_str());
    FwObject list = GetDlgCtl(dialog, kPrinterList);
    for (const PrinterDevice &p : st->printers)
      if (list) AddListItem(list, -1, p.name.c_str());
    if (list) SetListSel(list, st->printer, 1);
    ShowPapers(dialog, st);
    ShowOrientation(dialog, st->orientation);
    EnableChoice(dialog, named);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kDefaultPrinterOption:
    case kNamedPrinterOption:
      st->choice = event->param == kNamedPrinterOption ? 1 : 0;
      SetCtlChecked(GetDlgCtl(dialog, kDefaultPrinterOption), st->choice ? 0 : 1);
      SetCtlChecked(GetDlgCtl(dialog, kNamedPrinterOption), st->choice ? 1 : 0);
      EnableChoice(dialog, st->choice != 0);
      break;
    case kPrinterList: {
      FwObject list = GetDlgCtl(dialog, kPrinterList);
      const int chosen = list ? GetListSelIndex(list) : -1;
      if (chosen >= 0 && chosen < static_cast<int>(st->printers.size())) {
        st->printer = chosen;
        const PrinterDevice &p = st->printers[static_cast<std::size_t>(chosen)];
        st->paperCode = PaperCodeOf(p);
        st->orientation = p.orientation;
        ShowPapers(dialog, st);
        ShowOrientation(dialog, st->orientation);
      }
      break;
    }
    case kPaperList: {
      FwObject list = GetDlgCtl(dialog, kPaperList);
      const int chosen = list ? GetListSelIndex(list) : -1;
      if (chosen >= 0 && chosen < static_cast<int>(st->papers.size()))
        st->paperCode = st->papers[static_cast<std::size_t>(chosen)].code;
      break;
    }
    case kPortrait:
    case kLandscape:
      st->orientation = event->param == kLandscape ? 2 : 1;
      ShowOrientation(dialog, st->orientation);
      break;
    case 99: ShowHelpById(1, kPrinterSetupDialog); break;
    case kFwOk:
      st->accepted = 1;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    default: break;
  }
  return 0;
}

}  // namespace

int StorePrinterPreference(int choice, const char *name, int paperCode, int orientation) {
  unsigned char s[kStoredSize] = {};
  if (!GetPreference(s, kPrefPrinter, 0, kStoredSize)) return 0;
  PutU16(s, static_cast<std::uint16_t>(choice ? 1 : 0));
  // The default printer clears the choice and leaves the stored name as it was.
  if (choice) {
    PutU16(s + 2, static_cast<std::uint16_t>(paperCode));
    PutU16(s + 4, static_cast<std::uint16_t>(orientation == 2 ? 2 : 1));
    std::memset(s + 6, 0, kNameSize);
    std::strncpy(reinterpret_cast<char *>(s + 6), name ? name : "", kNameSize - 1);
  }
  return SetPreference(s, kPrefPrinter, 0, choice ? kStoredSize : 2);
}

int RunPrinterSetupCommand() {
  PrinterSetup st;
  if (!GetPreference(st.s14, kPrefPrinter, 0, kStoredSize)) return 0;
  st.printers = ListPrinters();
  st.choice = GetU16(st.s14) != 0 ? 1 : 0;
  // The list starts on the stored printer when it is still there, else on the default.
  char stored[kNameSize + 1] = {};
  std::memcpy(stored, st.s14 + 6, kNameSize);
  const std::string start = st.choice && stored[0] ? stored : DefaultPrinter().name;
  for (std::size_t i = 0; i < st.printers.size(); ++i)
    if (strcasecmp(st.printers[i].name.c_str(), start.c_str()) == 0) st.printer = static_cast<int>(i);
  if (st.printers.empty()) return 0;
  const PrinterDevice &shown = st.printers[static_cast<std::size_t>(st.printer)];
  st.paperCode = st.choice && GetU16(st.s14 + 2) ? GetU16(st.s14 + 2) : PaperCodeOf(shown);
  st.orientation = st.choice ? (GetU16(st.s14 + 4) == 2 ? 2 : 1) : shown.orientation;
  RunDialog(kDialogKindModal, kPrinterSetupDialog, kDialogStyle, PrinterSetupProc, &st);
  if (!st.accepted) return 0;
  const PrinterDevice &chosen = st.printers[static_cast<std::size_t>(st.printer)];
  return StorePrinterPreference(st.choice, chosen.name.c_str(), st.paperCode, st.orientation);
}

namespace {

// Menu command 217 (the File menu's printer setup); other ids go on to whoever handled
// them before.
constexpr long kCommandPrinterSetup = 217;

int RunPrinterMenuCommand(long id) {
  if (id == kCommandPrinterSetup) {
    RunPrinterSetupCommand();
    return 1;  // run whether the user went through with it or cancelled
  }
  return kMenuCommandNotMine;
}

}  // namespace

void InstallPrinterSetupCommand() {
  AddMenuCommandHandler(RunPrinterMenuCommand);
}

}  // namespace cv
