// The interactive DXF import: the file's layers are listed, the user chooses layers,
// options, a coordinate system, a transformation and the target tables in the dialogs
// below, and everything chosen becomes the clauses of an Import statement that is then
// run. The import itself is the statement's, so a dialog import can always be replayed
// (and is echoed) as the statement it was.
#include "interchange/dxf/dxf_dialogs.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "interchange/dxf/dxf_import.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "foundation/res_string.h"
#include "language/interpreter/statement_text.h"

namespace cv::dxf {

namespace {

// The numbers repeat because each dialog counts its controls from 4 on its own; a procedure may
// only use the ids of its dialog. In the layers dialog 5 is the blocks box, in the targets dialog
// it is the prefix box, so ids of two groups cannot share one switch.
enum ImportControl : int {
  // The layers dialog.
  kCtlLayers = 4,
  kCtlBlocks = 5,
  kCtlAttributes = 6,
  kCtlCoordSys = 7,
  kCtlTransform = 8,
  kCtlPerLayer = 9,
  kCtlOptions = 10,
  kCtlWarningsOff = 11,
  // The transformation dialog: source x1 y1 x2 y2 at 4..7, target at 8..11, reset at 12.
  kCtlFirstValue = 4,
  kCtlReset = 12,
  // The options dialog.
  kCtlIntegersKept = 4,
  kCtlIntegersDecimal = 5,
  kCtlFloatsKept = 6,
  kCtlFloatsDecimal = 7,
  kCtlStoreHandles = 8,
  kCtlStoreElevation = 9,
  kCtlVisibleOnly = 10,
  // The AutoFlip dialog.
  kCtlAutoflip = 4,
  // The targets dialog.
  kCtlOverwrite = 4,
  kCtlPrefix = 5,
  kCtlPrefixLength = 6,
  kCtlTargetList = 7,
  kCtlLayerBlocks = 8,
  kCtlLayerAttributes = 9,
  kCtlTargetFile = 10,
};

// How often the save dialog may be cancelled for one layer before the targets dialog drops that
// layer. ChooseTargets sets the count back to 0 each time it opens the dialog.
constexpr int kMaxRefusals = 3;

// The chosen layers and options, as the dialogs edit them.
struct ImportLayer {
  std::string name;
  std::string target;
  bool chosen = true;
  // Marks the layer selected in the targets list, so that the same line is selected when that
  // dialog opens again.
  bool thisPass = false;
  bool attributeData = false, blocksAsRegions = false;
  // The user picked this target in the save dialog. From then on the path is no longer rebuilt
  // from the layer's name, and ConfirmTargets does not ask about it again.
  bool confirmed = false;
  int refusals = 0;
};

// One object lives through the whole run of dialogs, so going back to the layers dialog finds the
// earlier choices still in place.
struct ImportChoice {
  std::string path;
  DxfFileListing listing;
  std::vector<ImportLayer> layers;
  // The changed flags record that a box of the layers dialog was touched since the targets were
  // last prepared; ChooseTargets then copies the new setting over the layers' own ones.
  bool attributeData = false, attributeChanged = false;
  bool blocksAsRegions = false, blocksChanged = false;
  // How the last dialog ended: accepted to go on, back to show the layers dialog again.
  bool accepted = false, back = false;
  bool integersKept = true, floatsKept = true;
  bool storeHandles = false, storeElevation = false, visibleOnly = false;
  bool warningsOff = false, mirror = false;
  bool prefixOption = false;
  int prefixLength = 0;
  bool transformGiven = false;
  double source[4] = {0, 0, 1, 1}, dest[4] = {0, 0, 1, 1};
  CoordSys cs{};
  bool coordSysGiven = false;
  bool perLayer = false, targetsShown = false, overwrite = false;
  std::string target;
  bool cancelled = false;  // the user cancelled: nothing more is said
};




// On failure *out keeps its old content, so a caller has to stop there, as ComposeImportText does
// by returning an empty text.
bool Quote(const std::string &text, std::string *out) {
  char buffer[4 * kMaxQuotedLiteral + 8];
  if (!QuoteStatementLiteral(text.c_str(), buffer, sizeof buffer)) return false;
  *out = buffer;
  return true;
}

// Looks for the exact path first and then without regard to case, so a file whose name differs
// only in case also counts as existing. The error_code form does not throw on a file system error;
// the second lookup then decides.
bool Exists(const std::string &path) {
  std::error_code error;
  char found[kFilePathSize];
  return std::filesystem::exists(path, error) || FindPathIgnoringCase(path.c_str(), found, sizeof found);
}

void Say(unsigned message) {
  PostError(4, message, nullptr, nullptr);
  ReportErrors(0);
}

// Asks a question with OK and Cancel; true for OK.
bool AskOk(unsigned message) { return ShowFwMessageBox(0, Text(message).c_str(), LoadResString(kMsgProductName), 1) == kFwOk; }

int ChosenCount(const ImportChoice &c) {
  return static_cast<int>(std::count_if(c.layers.begin(), c.layers.end(), [](const ImportLayer &l) { return l.chosen; }));
}

// Both the box and at least two chosen layers are needed. With the box on and a single layer
// chosen, the import takes the one-table way through the save dialog.
bool SeveralTargets(const ImportChoice &c) { return c.perLayer && ChosenCount(c) > 1; }

// -1 means no prefix option at all, which is not the same as a ticked option with the length 0.
int PrefixFor(const ImportChoice &c) { return c.prefixOption ? c.prefixLength : -1; }

void Enable(FwObject dialog, int id, bool on) { EnableWin(GetDlgCtl(dialog, id), on ? 1 : 0); }

// --- The transformation dialog (shared with the export's) ----------------------------------
void ShowRects(FwObject dialog, const double *source, const double *dest) {
  // With k = 2 this fills control 6 with the source's x2 and control 10 with the target's x2.
  for (int k = 0; k < 4; ++k) {
    SetDialogDouble(dialog, kCtlFirstValue + k, source[k]);
    SetDialogDouble(dialog, kCtlFirstValue + 4 + k, dest[k]);
  }
}

}  // namespace

// A rectangle without width or height gives no scale. Only equal edges are refused: 0 0 1 1
// passes, 5 0 5 1 does not, and a reversed one such as 1 0 0 1 passes, which is why
// DrawingCoordSys sorts the edges itself.
bool TransformRectsUsable(const double *source, const double *dest) {
  return source[0] != source[2] && source[1] != source[3] && dest[0] != dest[2] && dest[1] != dest[3];
}

// Edits the rectangles the record points to. They are written only on OK, after all eight numbers
// were read and checked, so a cancelled dialog leaves the caller's arrays and rec->accepted as
// they were.
int TransformDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<TransformRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    ShowRects(dialog, rec->source, rec->dest);
  } else if (event->code == kFwEventCommand) {
    if (event->param == kFwOk) {
      // Read into a local array first: if the sixth field is bad, the five good ones must not have
      // reached the record yet.
      double values[8];
      for (int k = 0; k < 8; ++k)
        if (!GetDialogDouble(dialog, kCtlFirstValue + k, &values[k])) return 0;  // said; stays open
      if (!TransformRectsUsable(values, values + 4)) {
        Say(kMsgDxfTransformEmpty);
        return 0;
      }
      std::copy(values, values + 4, rec->source);
      std::copy(values + 4, values + 8, rec->dest);
      rec->accepted = true;
      CloseDialogWindow(dialog);
    } else if (event->param == kFwCancel) {
      CloseDialogWindow(dialog);
    } else if (event->param == kCtlReset) {
      // Puts the same rectangle on both sides, which makes the transformation an identity. Only
      // the fields change; the record follows on OK.
      ShowRects(dialog, rec->reset, rec->reset);
    }
  }
  return 0;
}

namespace {

// The non-earth system of a drawing: its extents with room around them.
void DrawingCoordSys(const double *rect, CoordSys *cs) {
  // The rectangle may run either way, so the edges are sorted before the room is added around
  // them.
  double x1 = std::min(rect[0], rect[2]), x2 = std::max(rect[0], rect[2]);
  double y1 = std::min(rect[1], rect[3]), y2 = std::max(rect[1], rect[3]);
  // A side of length 0 counts as 1, so the bounds keep an area even for a drawing that is a point
  // or a straight horizontal or vertical line.
  double w = x2 - x1 > 0 ? x2 - x1 : 1, h = y2 - y1 > 0 ? y2 - y1 : 1;
  // Ten times the size on each side: a drawing from 0 0 to 100 50 gets bounds from -1000 -500 to
  // 1100 550.
  const DblRect bounds{x1 - 10 * w, y1 - 10 * h, x2 + 10 * w, y2 + 10 * h};
  CoordSysParams params{};
  ClearCoordSysParams(&params);
  SetNonEarthParams(&params, 7, 1);
  MakeCoordSysBounded(cs, kProjNonEarth, &params, &bounds);
}

// --- Options and AutoFlip --------------------------------------------------------------------
struct OptionsRecord {
  // The controls write straight into the choice, so the values next to this pointer are the ones
  // from before the dialog opened, kept for Cancel.
  ImportChoice *c;
  bool integersKept, floatsKept, handles, elevation, visibleOnly;
};

// Sets both buttons of each pair, the one that applies on and the other off, so the display
// follows the choice alone.
void ShowOptions(FwObject dialog, const ImportChoice &c) {
  Check(dialog, c.integersKept ? kCtlIntegersKept : kCtlIntegersDecimal, true);
  Check(dialog, c.integersKept ? kCtlIntegersDecimal : kCtlIntegersKept, false);
  Check(dialog, c.floatsKept ? kCtlFloatsKept : kCtlFloatsDecimal, true);
  Check(dialog, c.floatsKept ? kCtlFloatsDecimal : kCtlFloatsKept, false);
  Check(dialog, kCtlStoreHandles, c.storeHandles);
  Check(dialog, kCtlStoreElevation, c.storeElevation);
  Check(dialog, kCtlVisibleOnly, c.visibleOnly);
}

int OptionsDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<OptionsRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  ImportChoice &c = *rec->c;
  if (event->code == kFwEventCreate) {
    // The typing of attribute values matters only with attribute data; handles and the
    // visible-only choice exist from release 13 on.
    for (int id : {kCtlIntegersKept, kCtlIntegersDecimal, kCtlFloatsKept, kCtlFloatsDecimal})
      Enable(dialog, id, c.attributeData);
    // A version of 0, when the header does not say, disables these two as well.
    Enable(dialog, kCtlStoreHandles, c.listing.version >= 13);
    Enable(dialog, kCtlVisibleOnly, c.listing.version >= 13);
  } else if (event->code == kFwEventCommand) {
    switch (event->param) {
      case kCtlIntegersKept: c.integersKept = true; break;
      case kCtlIntegersDecimal: c.integersKept = false; break;
      case kCtlFloatsKept: c.floatsKept = true; break;
      case kCtlFloatsDecimal: c.floatsKept = false; break;
      case kCtlStoreHandles: c.storeHandles = Checked(dialog, kCtlStoreHandles); break;
      case kCtlStoreElevation: c.storeElevation = Checked(dialog, kCtlStoreElevation); break;
      case kCtlVisibleOnly: c.visibleOnly = Checked(dialog, kCtlVisibleOnly); break;
      case kFwCancel:
        // Undoes the clicks made since the dialog opened; OK has nothing to copy, since the choice
        // already holds them.
        c.integersKept = rec->integersKept, c.floatsKept = rec->floatsKept;
        c.storeHandles = rec->handles, c.storeElevation = rec->elevation, c.visibleOnly = rec->visibleOnly;
        CloseDialogWindow(dialog);
        return 0;
      case kFwOk:
        CloseDialogWindow(dialog);
        return 0;
      default: break;
    }
  }
  // Reached after each event that did not close the dialog; the closing cases return earlier so
  // that no control is set after the close.
  ShowOptions(dialog, c);
  return 0;
}

// Works like OptionsRecord: the box changes mirror at once, and before holds the value Cancel
// restores.
struct AutoflipRecord {
  ImportChoice *c;
  bool before;
};

int AutoflipDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<AutoflipRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCommand) {
    if (event->param == kCtlAutoflip) rec->c->mirror = Checked(dialog, kCtlAutoflip);
    if (event->param == kFwCancel) rec->c->mirror = rec->before;
    if (event->param == kFwOk || event->param == kFwCancel) {
      CloseDialogWindow(dialog);
      return 0;
    }
  }
  Check(dialog, kCtlAutoflip, rec->c->mirror);
  return 0;
}

// --- The layers dialog ---------------------------------------------------------------------------
void ShowLayersDialog(FwObject dialog, const ImportChoice &c) {
  const int chosen = ChosenCount(c);
  // The caption tells whether the targets dialog comes next; the condition matches SeveralTargets
  // and has to change with it.
  SetDialogText(dialog, kFwOk, Text(chosen < 2 || !c.perLayer ? kTextDxfOk : kTextDxfNext).c_str());
  Check(dialog, kCtlBlocks, c.blocksAsRegions);
  Check(dialog, kCtlAttributes, c.attributeData);
  // With fewer than two layers the box is shown off, but c.perLayer keeps its value, so it comes
  // back on when a second layer is chosen.
  Check(dialog, kCtlPerLayer, c.perLayer && chosen > 1);
  Check(dialog, kCtlWarningsOff, c.warningsOff);
  Enable(dialog, kCtlPerLayer, chosen > 1);
}

int LayersDialogProc(FwObject dialog, FwEvent *event) {
  auto *c = static_cast<ImportChoice *>(GetWinData(dialog));
  if (!c) return 0;
  FwObject list = GetDlgCtl(dialog, kCtlLayers);
  // Copies the list's selection into the layers. Line k stands for layer k, so the items must stay
  // in the order of the vector.
  auto recount = [&]() {
    for (std::size_t k = 0; k < c->layers.size(); ++k)
      c->layers[k].chosen = IsListItemSelected(list, static_cast<int>(k)) != 0;
  };
  if (event->code == kFwEventCreate) {
    for (std::size_t k = 0; k < c->layers.size(); ++k) {
      AddListItem(list, -1, c->layers[k].name.c_str());
      // Selects what was chosen before, which matters when the dialog is shown again after the
      // targets dialog.
      if (c->layers[k].chosen) SetListSel(list, static_cast<int>(k), 1);
    }
  } else if (event->code == kFwEventCommand) {
    switch (event->param) {
      case kFwOk:
        // The rectangles start as the drawing's extents, so a drawing without width or height is
        // held here until the transformation dialog has supplied usable ones.
        if (!TransformRectsUsable(c->source, c->dest)) {
          Say(kMsgDxfTransformEmpty);
          break;
        }
        recount();
        if (ChosenCount(*c) == 0) break;  // nothing to import: the dialog stays
        c->accepted = true;
        CloseDialogWindow(dialog);
        return 0;
      case kFwCancel:
        c->cancelled = true;
        CloseDialogWindow(dialog);
        return 0;
      case kCtlLayers:
        recount();
        break;
      case kCtlBlocks:
        c->blocksAsRegions = Checked(dialog, kCtlBlocks);
        // Set even if the question below turns the box back on; the layers then just receive the
        // restored value.
        c->blocksChanged = true;
        // Attribute data travel in the blocks: turning these off loses them.
        if (!c->blocksAsRegions && c->attributeData && !AskOk(kMsgDxfBlocksOffLosesAttributes))
          c->blocksAsRegions = true;
        break;
      case kCtlAttributes:
        c->attributeData = Checked(dialog, kCtlAttributes);
        c->attributeChanged = true;
        // Attribute data need the blocks option, so it is switched on too and marked as changed,
        // so that the layers' own settings follow in ChooseTargets.
        if (c->attributeData) c->blocksAsRegions = true, c->blocksChanged = true;
        break;
      case kCtlCoordSys: {
        // The picker works on a copy, which is taken over only when it reports success.
        CoordSys cs = c->cs;
        int changed = 0;
        if (PickCoordSys(&cs, 1, &changed)) {
          c->cs = cs;
          c->coordSysGiven = true;
          // The AutoFlip question is put only for a non-earth system.
          if (cs.projectionType == kProjNonEarth) {
            AutoflipRecord rec{c, c->mirror};
            RunDialog(kDialogKindModal, kDlgDxfAutoflip, kDialogStyle, AutoflipDialogProc, &rec);
          }
        }
        break;
      }
      case kCtlTransform: {
        double source[4], dest[4];
        std::copy(c->source, c->source + 4, source);
        std::copy(c->dest, c->dest + 4, dest);
        // The arrays are copies of the current rectangles, and the third member is what the reset
        // button shows: the extents read from the file.
        TransformRecord rec{source, dest, c->listing.extents};
        RunDialog(kDialogKindModal, kDlgDxfImportTransform, kDialogStyle, TransformDialogProc, &rec);
        if (rec.accepted) {
          std::copy(source, source + 4, c->source);
          std::copy(dest, dest + 4, c->dest);
          c->transformGiven = true;
          // Until the user picks a system, the default one follows the new target rectangle. It
          // only serves as the picker's starting value, as ComposeImportText writes a clause for a
          // picked system alone; one already picked is not replaced.
          if (!c->coordSysGiven) DrawingCoordSys(c->dest, &c->cs);
        }
        break;
      }
      case kCtlOptions: {
        // The values after the pointer must be in the order of OptionsRecord's members, as they
        // are what Cancel restores.
        OptionsRecord rec{c, c->integersKept, c->floatsKept, c->storeHandles, c->storeElevation, c->visibleOnly};
        RunDialog(kDialogKindModal, kDlgDxfImportOptions, kDialogStyle, OptionsDialogProc, &rec);
        break;
      }
      case kCtlPerLayer:
        c->perLayer = Checked(dialog, kCtlPerLayer);
        break;
      case kCtlWarningsOff:
        c->warningsOff = Checked(dialog, kCtlWarningsOff);
        break;
      default:
        break;
    }
  }
  ShowLayersDialog(dialog, *c);
  return 0;
}

// --- The targets dialog --------------------------------------------------------------------------
// A path shown in at most 40 characters: its head, "...", and its file name.
std::string ShortPath(const std::string &path) {
  if (path.size() <= 40) return path;
  const std::size_t slash = path.find_last_of('/');
  // The name keeps its leading slash, so it can follow the dots directly.
  const std::string name = slash == std::string::npos ? path : path.substr(slash);
  // The search starts at 1 to pass over a leading slash. From
  // /home/maps/drawings/projects/bridge/deck.TAB, 44 characters, the head is /home and the result
  // /home.../deck.TAB.
  std::string head = path.substr(0, path.find('/', 1));
  // If head, dots and name exceed 40, only the path's first two characters are kept as the head.
  if (head.size() + 3 + name.size() > 40) head = path.substr(0, 2);
  std::string shown = head + "..." + name;
  // The last resort for a very long file name: three dots and the final 37 characters make exactly
  // 40, even if that cuts into the name.
  if (shown.size() > 40) shown = "..." + path.substr(path.size() - 37);
  return shown;
}

// A layer's line of the targets list. The name and the path are cut by their length first;
// a name or path of wide letters can still reach past its column, which would push every
// column after it along to a later stop, so each is cut again to the room of its column.
std::string LayerLine(const ImportLayer &l) {
  // A name of more than 16 characters becomes its first 13 and three dots, 16 again.
  const std::string name = l.name.size() > 16 ? l.name.substr(0, 13) + "..." : l.name;
  const std::string line = Fill(kTextDxfLayerLine, {name, ShortPath(l.target), l.blocksAsRegions ? "X" : " ",
                                                    l.attributeData ? "X" : " ", Exists(l.target) ? "X" : " "});
  // The fitting works in place on a C string, so it gets a writable copy with its own terminator.
  std::vector<char> fitted(line.begin(), line.end());
  fitted.push_back('\0');
  FitTextToTabStops(fitted.data(), kTextDxfTabStops);
  return fitted.data();
}

struct TargetsRecord {
  ImportChoice *c;
  std::vector<int> lines;  // layer index of each line of the list
};

// Gives -1 when no line is selected; callers must test for it before they index the layers.
int SelectedLayer(FwObject dialog, const TargetsRecord &rec) {
  const int line = GetListSelIndex(GetDlgCtl(dialog, kCtlTargetList));
  return line >= 0 && line < static_cast<int>(rec.lines.size()) ? rec.lines[static_cast<std::size_t>(line)] : -1;
}

// Rebuilds the list and the line numbers together; it has to run after any change to a layer's
// target, options or chosen flag, or the list would show old values or map lines to the wrong
// layers.
void RefillTargets(FwObject dialog, TargetsRecord *rec) {
  FwObject list = GetDlgCtl(dialog, kCtlTargetList);
  const int selected = std::max(GetListSelIndex(list), 0);
  ClearList(list);
  rec->lines.clear();
  for (std::size_t k = 0; k < rec->c->layers.size(); ++k) {
    if (!rec->c->layers[k].chosen) continue;
    AddListItem(list, -1, LayerLine(rec->c->layers[k]).c_str());
    rec->lines.push_back(static_cast<int>(k));
  }
  if (!rec->lines.empty()) SetListSel(list, std::min(selected, static_cast<int>(rec->lines.size()) - 1), 1);
}

// The save dialog for a layer's table: true when a file was chosen.
bool AskTarget(ImportLayer *l) {
  char path[kFilePathSize];
  // The current target is what the save dialog proposes.
  strcpyn(path, l->target.c_str(), sizeof path);
  int kind = kKindTable;
  if (ChooseFileToSave(path, Text(kTextDxfSaveTitle).c_str(), kDxfTargetDialogFlags, &kind, nullptr, nullptr) !=
          kFileDialogAccepted ||
      !path[0])
    return false;
  l->target = path;
  // Choosing a file here counts as consent to replace it, so an existing file is not asked about
  // again.
  l->confirmed = true;
  return true;
}

// Every chosen layer's target may be written: new, confirmed, or confirmed now.
bool ConfirmTargets(ImportChoice *c) {
  // The overwrite box answers for all targets at once.
  if (c->overwrite) return true;
  for (ImportLayer &l : c->layers) {
    if (!l.chosen || l.confirmed || !Exists(l.target)) continue;
    if (!AskTarget(&l)) {
      // One refusal ends the check and leads back to the layers dialog. Targets confirmed before
      // it stay confirmed, so the next round does not ask for them again.
      c->back = true;
      ++l.refusals;
      return false;
    }
  }
  return true;
}

int TargetsDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<TargetsRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  ImportChoice &c = *rec->c;
  // Builds the default paths anew after a change of the prefix; targets the user picked are left
  // alone.
  auto rebuild = [&]() {
    for (ImportLayer &l : c.layers)
      if (l.chosen && !l.confirmed) l.target = DefaultDxfLayerTarget(c.path.c_str(), l.name, PrefixFor(c));
    RefillTargets(dialog, rec);
  };
  if (event->code == kFwEventCreate) {
    c.back = false;
    FwObject combo = GetDlgCtl(dialog, kCtlPrefixLength);
    // The items run from 0 to 7 in order, so an item's index is the prefix length itself; the
    // prefix command below relies on that.
    for (int n = 0; n <= 7; ++n) AddListItem(combo, -1, Fill(kTextDxfNumber, {std::to_string(n)}).c_str());
    SetListSel(combo, std::clamp(c.prefixLength, 0, 7), 1);
    SetListTabStops(dialog, kCtlTargetList, kTextDxfTabStops);
    // Must come before the loop below, which needs the line numbers and replaces the selection
    // made here.
    RefillTargets(dialog, rec);
    for (std::size_t line = 0; line < rec->lines.size(); ++line)
      if (c.layers[static_cast<std::size_t>(rec->lines[line])].thisPass) {
        SetListSel(GetDlgCtl(dialog, kCtlTargetList), static_cast<int>(line), 1);
        break;
      }
  } else if (event->code == kFwEventCommand) {
    // Taken before the command is handled, since a refill may move the selection; it is read again
    // after the switch.
    const int layer = SelectedLayer(dialog, *rec);
    ImportLayer *l = layer >= 0 ? &c.layers[static_cast<std::size_t>(layer)] : nullptr;
    switch (event->param) {
      case kFwOk:
        c.accepted = ConfirmTargets(&c);
        if (c.accepted || c.back) {
          CloseDialogWindow(dialog);
          return 0;
        }
        break;
      case kFwCancel:
        // Cancel is a step back, not the end: ChooseTargets returns true and the layers dialog
        // opens again.
        c.back = true;
        CloseDialogWindow(dialog);
        return 0;
      case kCtlOverwrite:
        c.overwrite = Checked(dialog, kCtlOverwrite);
        break;
      case kCtlPrefix:
        c.prefixOption = Checked(dialog, kCtlPrefix);
        rebuild();
        break;
      case kCtlPrefixLength: {
        const int n = GetListSelIndex(GetDlgCtl(dialog, kCtlPrefixLength));
        if (n >= 0) c.prefixLength = n;
        rebuild();
        break;
      }
      case kCtlTargetList:
        // A single click only selects: it leaves the switch, and the code below shows that layer's
        // options in the boxes.
        if (event->a != kFwNotifyDoubleClick) break;
        [[fallthrough]];
      case kCtlTargetFile:
        if (!l) break;
        if (AskTarget(l)) {
          RefillTargets(dialog, rec);
        } else if (++l->refusals >= kMaxRefusals) {
          // Three refusals: the layer is not imported after all.
          l->chosen = false;
          RefillTargets(dialog, rec);
        }
        break;
      case kCtlLayerBlocks:
        if (!l) break;
        l->blocksAsRegions = Checked(dialog, kCtlLayerBlocks);
        // The same rule as in the layers dialog, for one layer: without the user's OK, blocks stay
        // on while attribute data are on.
        if (!l->blocksAsRegions && l->attributeData && !AskOk(kMsgDxfBlocksOffLosesAttributes)) l->blocksAsRegions = true;
        // The X marks are part of the line's text, so a changed option needs the list filled
        // again.
        RefillTargets(dialog, rec);
        break;
      case kCtlLayerAttributes:
        if (!l) break;
        l->attributeData = Checked(dialog, kCtlLayerAttributes);
        if (l->attributeData) l->blocksAsRegions = true;
        RefillTargets(dialog, rec);
        break;
      default:
        break;
    }
  }
  // The selected line's layer is this pass's; its own boxes show its options.
  const int layer = SelectedLayer(dialog, *rec);
  // Exactly the selected layer is marked, or none when no line is selected.
  for (std::size_t k = 0; k < c.layers.size(); ++k) c.layers[k].thisPass = static_cast<int>(k) == layer;
  if (layer >= 0) {
    Check(dialog, kCtlLayerBlocks, c.layers[static_cast<std::size_t>(layer)].blocksAsRegions);
    Check(dialog, kCtlLayerAttributes, c.layers[static_cast<std::size_t>(layer)].attributeData);
  }
  Check(dialog, kCtlOverwrite, c.overwrite);
  Check(dialog, kCtlPrefix, c.prefixOption);
  Enable(dialog, kCtlPrefixLength, c.prefixOption);
  return 0;
}

// After the layers dialog: the one table's file, or the dialog of every layer's table.
// false to stop (the user cancelled), true to go on or back.
bool ChooseTargets(ImportChoice *c) {
  if (!SeveralTargets(*c)) {
    char path[kFilePathSize];
    // Proposes the drawing's own path with the table extension.
    ToggleTableExtension(path, c->path.c_str());
    int kind = kKindTable;
    if (ChooseFileToSave(path, Text(kTextDxfSaveTitle).c_str(), kDxfTargetDialogFlags, &kind, nullptr, nullptr) !=
            kFileDialogAccepted ||
        !path[0])
      return false;
    c->target = path;
    // The layers share this one file, so their targets agree with c->target.
    for (ImportLayer &l : c->layers)
      if (l.chosen) l.target = path;
    c->back = false;
    return true;
  }
  // The layers dialog left this true. It has to be cleared, as the targets dialog reports its own
  // OK through the same flag.
  c->accepted = false;
  for (ImportLayer &l : c->layers) {
    if (!l.chosen) continue;
    // The first time, the general setting goes to each chosen layer. Later it does so only if its
    // box was touched, so options set for single layers survive a trip back to the layers dialog.
    if (!c->targetsShown || c->attributeChanged) l.attributeData = c->attributeData;
    if (!c->targetsShown || c->blocksChanged) l.blocksAsRegions = c->blocksAsRegions;
    l.refusals = 0;
    if (!l.confirmed) l.target = DefaultDxfLayerTarget(c->path.c_str(), l.name, PrefixFor(*c));
  }
  // Cleared only after the loop has used them; otherwise the next round would overwrite the
  // layers' own options again.
  c->attributeChanged = c->blocksChanged = false;
  TargetsRecord rec{c, {}};
  RunDialog(kDialogKindModal, kDlgDxfLayerTargets, kDialogStyle, TargetsDialogProc, &rec);
  c->targetsShown = true;
  return c->accepted || c->back;
}

// Takes the option as a pointer to member, so one loop serves both flags. Layers that are not
// chosen do not count, and with none chosen the answer is true.
bool AllChosen(const ImportChoice &c, bool ImportLayer::*flag) {
  for (const ImportLayer &l : c.layers)
    if (l.chosen && !(l.*flag)) return false;
  return true;
}

}  // namespace

namespace {

// Builds the statement clause by clause: those for the whole import first, then the layers. An
// empty text means that a path or name could not be quoted, and the caller then runs nothing.
std::string ComposeImportText(const ImportChoice &c) {
  std::string quoted;
  if (!Quote(c.path, &quoted)) return std::string();
  std::string text = Fill(kTextDxfImport, {quoted, Text(kTextDxfFormat)});
  const bool several = SeveralTargets(c);
  if (!several) {
    if (!Quote(c.target, &quoted)) return std::string();
    text += Fill(kTextDxfInto, {quoted});
  }
  // The clause is also needed without the box: a target that exists by now was confirmed in a save
  // dialog, and the statement has to carry that consent. One existing target is enough to add it.
  bool needOverwrite = c.overwrite;
  for (const ImportLayer &l : c.layers) needOverwrite = needOverwrite || (l.chosen && Exists(several ? l.target : c.target));
  if (needOverwrite) text += Text(kTextDxfOverwrite);
  text += Text(c.warningsOff ? kTextDxfWarningsOff : kTextDxfWarningsOn);
  // An option shared by all chosen layers is written once for the statement, otherwise on the
  // layers that have it. With three layers that all use blocks and one that has attribute data,
  // blocks appear once up here and attributes only in that layer's clause.
  const bool allAttributes = several ? AllChosen(c, &ImportLayer::attributeData) : c.attributeData;
  const bool allBlocks = several ? AllChosen(c, &ImportLayer::blocksAsRegions) : c.blocksAsRegions;
  if (allAttributes) text += Text(kTextDxfAttributes);
  if (allBlocks) text += Text(kTextDxfBlocks);
  if (c.coordSysGiven) {
    char clause[1024];
    if (CoordSysToText(&c.cs, clause, sizeof clause, 1)) text += Text(kTextDxfCoordSys) + clause;
  }
  if (c.mirror) text += Text(kTextDxfAutoflip);
  if (c.transformGiven) {
    std::vector<std::string> n;
    // Eight numbers, the source's x1 y1 x2 y2 before the target's, in the order the clause's text
    // takes them.
    for (double v : c.source) n.push_back(Number(v));
    for (double v : c.dest) n.push_back(Number(v));
    text += Fill(kTextDxfTransform, n);
  }
  if (!c.integersKept) text += Text(kTextDxfIntegerAsDecimal);
  if (!c.floatsKept) text += Text(kTextDxfFloatAsDecimal);
  // The three options share one leading word, which is written only if at least one of them
  // follows.
  if (c.storeHandles || c.storeElevation || c.visibleOnly) {
    text += Text(kTextDxfStore);
    if (c.storeHandles) text += Text(kTextDxfHandles);
    if (c.storeElevation) text += Text(kTextDxfElevation);
    if (c.visibleOnly) text += Text(kTextDxfVisibleOnly);
  }
  // No layer clauses are needed when the whole drawing goes into one table. As soon as a layer is
  // left out or has its own table, each chosen one is named.
  if (several || ChosenCount(c) < static_cast<int>(c.layers.size())) {
    for (const ImportLayer &l : c.layers) {
      if (!l.chosen) continue;
      if (!Quote(l.name, &quoted)) return std::string();
      text += Fill(kTextDxfLayer, {quoted});
      if (several) {
        if (!Quote(l.target, &quoted)) return std::string();
        // The prefix option needs no clause of its own, since the full path written here already
        // contains its effect.
        text += Fill(kTextDxfInto, {quoted});
        // Written only if the statement does not already carry the option for all layers.
        if (!allAttributes && l.attributeData) text += Text(kTextDxfAttributes);
        if (!allBlocks && l.blocksAsRegions) text += Text(kTextDxfBlocks);
      }
    }
  }
  return text;
}

}  // namespace

int RunDxfImportDialogs(const char *dxfPath) {
  if (!dxfPath || !*dxfPath) return 0;
  ImportChoice c;
  c.path = dxfPath;
  if (!ListDxfFile(dxfPath, &c.listing)) {
    ReportErrors(0);
    return 0;
  }
  for (const std::string &name : c.listing.layers) {
    ImportLayer l;
    l.name = name;
    c.layers.push_back(l);
  }
  // Source and target start out equal, so nothing is moved or scaled until the user changes them.
  std::copy(c.listing.extents, c.listing.extents + 4, c.source);
  std::copy(c.listing.extents, c.listing.extents + 4, c.dest);
  DrawingCoordSys(c.dest, &c.cs);
  // The layers dialog again after Cancel in the targets dialog or a refused target.
  do {
    // Both flags are left over from the previous round and must be cleared, or a cancelled layers
    // dialog would still look accepted.
    c.accepted = false;
    c.back = false;
    RunDialog(kDialogKindModal, kDlgDxfImport, kDialogStyle, LayersDialogProc, &c);
    // Cancel here ends the whole import, and so does cancelling the save dialog for a single
    // table, where ChooseTargets returns false.
    if (!c.accepted) return 0;
    if (!ChooseTargets(&c)) return 0;
  } while (c.back);
  const std::string text = ComposeImportText(c);
  if (text.empty()) {
    ReportErrors(0);
    return 0;
  }
  return RunStatementText(text.c_str(), 1);
}

}  // namespace cv::dxf

namespace cv {
// The entry point the header declares in cv; it only forwards to the function of the same name in
// cv::dxf.
int RunDxfImportDialogs(const char *dxfPath) { return dxf::RunDxfImportDialogs(dxfPath); }
}  // namespace cv
