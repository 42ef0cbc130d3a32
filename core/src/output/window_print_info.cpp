// WindowInfo's printer and export attributes (the window's print record, or the defaults
// for windows without one) and its smoothing attributes, answered for the windows layer
// through its WindowInfo hook.
#include <cmath>
#include <cstring>

#include "foundation/value_slot.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/units.h"
#include "foundation/value.h"
#include "platform/graphics/graphics.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {


// Answers WindowInfo codes 21 to 48 by choosing a source for the code and writing one value into
// the caller's slot. Codes 21 to 23 come from the printer that GetWindowPrinter resolves, 24 to 44
// from the print record, with the printer's sheet as fallback for 24, and 45 to 48 from the
// rendering and smoothing getters. A return of 1 means the slot was filled; -1 means the code is
// not handled here and the slot is untouched. WindowInfo reaches this code through the hook that
// InstallWindowPrintInfo sets.
const char *OnOff(int v) { return v ? "on" : "off"; }
const char *DitherWord(int v) { return v == 1 ? "halftone" : v == 2 ? "errordiffusion" : ""; }

// The paper code of a sheet (the DMPAPER numbers), 256 for a sheet of its own size.
int PaperCodeOrCustom(const PrinterDevice &p) {
  // PaperCodeOf answers 0 for a sheet without a known code, and that 0 is what turns into 256
  // here.
  const int code = PaperCodeOf(p);
  return code ? code : 256;
}

// ConvertUnits takes the target unit before the value and the source unit after it. With
// centimetres as the paper unit, a margin of 1 inch comes out as 2.54; with inches the value
// passes through unconverted.
double InPaperUnits(double inches) {
  double out = inches;
  const int unit = GetUnitsInForce(kUnitKindPaper);
  if (unit != kUnitInch) ConvertUnits(&out, unit, inches, kUnitInch);
  return out;
}

int WindowPrintInfo(FwObject window, int, int code, Value *slot) {
  if (code < 21 || code > 48) return -1;
  // The defaults are built before the record is looked up, so s has something to point at both for
  // a zero window and for a window that has no record.
  WindowPrintSettings defaults{};
  ResetWindowPrinterSettings(&defaults);
  ResetWindowExportSettings(&defaults);
  const WindowPrintSettings *s = window ? GetWindowPrintRecord(window) : nullptr;
  if (!s) s = &defaults;
  switch (code) {
    case 21: {
      const PrinterDevice printer = GetWindowPrinter(window);
      SlotText(slot, printer.name.c_str());
      return 1;
    }
    // Orientation 0, where the printer decides, is reported as 1 (portrait), and a copy count of 0
    // is raised to 1 in the next case.
    case 22: SlotInteger(slot, GetWindowPrinter(window).orientation == 2 ? 2 : 1); return 1;
    case 23: SlotInteger(slot, std::max(1, GetWindowPrinter(window).copies)); return 1;
    case 24:
      // The window's own paper code counts when printer items were given and the code is not 0;
      // otherwise the code is worked out from the sheet of the resolved printer.
      SlotInteger(slot, s->printerSet && s->paperSize ? s->paperSize
                                                     : PaperCodeOrCustom(GetWindowPrinter(window)));
      return 1;
    case 25: case 26: case 27: case 28:
      // Codes 25, 26, 27 and 28 index the margins in their stored order: left, right, top, bottom.
      // Code 27 reads margins[2], the top one.
      SlotFloat(slot, InPaperUnits(s->margins[code - 25]));
      return 1;
    case 29: SlotText(slot, OnOff(s->border)); return 1;
    case 30: SlotText(slot, OnOff(s->trueColor)); return 1;
    case 31: SlotText(slot, DitherWord(s->dither)); return 1;
    case 32: SlotText(slot, s->method == 1 ? "device" : s->method == 2 ? "emf" : ""); return 1;
    case 33: SlotText(slot, s->rasterTransparency == 2 ? "rop" : "device"); return 1;
    case 34: SlotText(slot, s->vectorTransparency ? "internal" : "device"); return 1;
    case 35: SlotText(slot, OnOff(s->exportBorder)); return 1;
    case 36: SlotText(slot, OnOff(s->exportTrueColor)); return 1;
    case 37: SlotText(slot, DitherWord(s->exportDither)); return 1;
    case 38: SlotText(slot, s->exportRasterTransparency == 2 ? "rop" : "device"); return 1;
    case 39: SlotText(slot, s->exportVectorTransparency ? "internal" : "device"); return 1;
    case 40: SlotText(slot, OnOff(s->scalePatterns)); return 1;
    case 41: SlotText(slot, OnOff(s->antialiasing)); return 1;
    case 42: SlotInteger(slot, s->threshold); return 1;
    case 43: SlotInteger(slot, s->maskSize); return 1;
    case 44: SlotInteger(slot, s->filter); return 1;
    case 45: SlotLogical(slot, GetEnhancedRendering(window) != 0); return 1;
    case 46: {
      const int v = GetTextSmoothing(window);
      SlotText(slot, v == 0 ? "none" : v == 1 ? "antialias" : "");
      return 1;
    }
    case 47: {
      const int v = GetImageSmoothing(window);
      SlotText(slot, v == 0 ? "none" : v == 1 ? "low" : v == 2 ? "high" : "");
      return 1;
    }
    case 48: {
      const int v = GetVectorSmoothing(window);
      SlotText(slot, v == 0 ? "none" : v == 1 ? "antialias" : "");
      return 1;
    }
    default: return -1;
  }
}

}  // namespace

void InstallWindowPrintInfo() { SetWindowInfoExtraHook(WindowPrintInfo); }

}  // namespace cv
