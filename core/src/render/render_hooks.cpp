// Everything the styles, text and symbols layer installs for the layers below it: symbol and
// text drawing for object drawing, the curved-text record's free/copy/bounds for the object
// code, font and symbol sizes for style entries, the face-name substitution of stored
// fonts, the dialogs' drawing of samples and pictures into their bitmaps, and the installed
// faces and default text style the text style dialog offers.
#include "install_hooks.h"
#include "render/fonts.h"
#include "render/style_clause.h"
#include "render/style_constant.h"
#include "dialogs/styles/text_style_services.h"
#include "language/expressions/expression_text.h"
#include "render/guide_path.h"
#include "render/object_drawing.h"
#include "render/style_entries.h"
#include "render/symbols.h"
#include "render/text_objects.h"
#include "render/text_output.h"
#include "foundation/value.h"

namespace cv {

void InstallDialogSurfaceDrawing();

namespace {

int HookDrawSymbol(FwObject target, const IntPoint *point, const DisplayContext *ctx,
                   const SymbolStyle *symbol, int adjustSize) {
  return DrawSymbolInDisplay(target, point, ctx, symbol, adjustSize);
}

int HookDrawTextObject(FwObject target, const ObjectRecord *r, const DisplayContext *ctx,
                       const FontStyle *font) {
  return DrawTextObject(font, r, target, ctx);
}

void HookCentroidMark(FwObject target, const ObjectRecord *r, const DisplayContext *ctx) {
  DrawCentroidMark(target, r, ctx);
}

void HookNodeMarks(FwObject target, const ObjectRecord *r, const DisplayContext *ctx) {
  DrawNodeMarks(target, r, ctx);
}

int HookTextOut(FwObject target, std::int32_t x, std::int32_t y, const char *text, int length) {
  TextOutEx(target, x, y, text, length);
  return 1;
}

int HookTextExtent(FwObject target, const char *text, int length, int *width, int *height) {
  if (width) *width = TextExtentEx(target, text, length);
  int l = 0, a = 0, d = 0;
  GetFontMetricsEx(target, &l, &a, &d);
  if (height) *height = a + d;
  return 1;
}

int HookFontMetrics(FwObject target, int *leading, int *ascent, int *descent) {
  GetFontMetricsEx(target, leading, ascent, descent);
  return 1;
}

int HookEntryFontMetrics(FwObject window, const FontStyle *font, int *leading, int *ascent,
                         int *descent) {
  SelectFontStyle(window, font);
  GetFontMetricsEx(window, leading, ascent, descent);
  return 1;
}

int HookSymbolSize(FwObject window, const SymbolStyle *symbol, int *width, int *height) {
  SymbolPixelSize(window, symbol, height, width);
  return 1;
}

void FreePath(ObjectRecord *r) { FreeGuidePathLayout(r, 1); }
int CopyPath(const ObjectRecord *src, ObjectRecord *dst) {
  dst->u.text.curvedPath = nullptr;
  return CopyGuidePath(src, dst) ? 1 : 0;
}
int PathBounds(IntRect *out, const ObjectRecord *r) { return GetGuidePathBounds(out, r) ? 1 : 0; }

// The text forms of font and symbol values are their style clauses.
void ValueSymbolClause(const SymbolStyle *symbol, char *out, int size) {
  if (symbol && out && size > 0) FormatSymbolClause(*symbol, out, static_cast<std::size_t>(size));
}
void ValueFontClause(const FontStyle *font, char *out, int size) {
  if (font && out && size > 0) FormatFontClause(*font, out, static_cast<std::size_t>(size));
}

bool CurrentTextStyle(FontStyle *font) {
  *font = CurrentStyles().font;
  return true;
}

}  // namespace

void InstallRenderHooks() {
  ObjectDrawHooks draw{};
  draw.drawSymbol = HookDrawSymbol;
  draw.drawSymbolsAtNodes = DrawSymbolsAtNodes;
  draw.drawTextObject = HookDrawTextObject;
  draw.getTextLabelLineStart = TextLabelLineStart;
  draw.drawCentroidMark = HookCentroidMark;
  draw.drawNodeMarks = HookNodeMarks;
  draw.textOut = HookTextOut;
  draw.textExtent = HookTextExtent;
  draw.fontMetrics = HookFontMetrics;
  SetObjectDrawHooks(&draw);

  TextPathHooks paths{FreePath, CopyPath, PathBounds};
  SetTextPathHooks(&paths);

  StyleEntryHooks entries = *GetStyleEntryHooks();
  entries.fontMetrics = HookEntryFontMetrics;
  entries.symbolSize = HookSymbolSize;
  SetStyleEntryHooks(&entries);

  ValueHooks values = GetValueHooks();
  values.formatSymbolClause = ValueSymbolClause;
  values.formatFontClause = ValueFontClause;
  SetValueHooks(values);

  // Workspaces write a style variable a window's expression reads as the call making it.
  ExpressionTextHooks expressionText = GetExpressionTextHooks();
  expressionText.styleValueText = StyleValueAsConstantText;
  SetExpressionTextHooks(expressionText);

  SetFontNameSubstitute(SubstituteFontName);
  SetTextBoxFiller(FillTextBox);
  InstallDialogSurfaceDrawing();

  TextStyleServices text;
  text.nthFontName = GetNthFontName;
  text.substituteFontName = SubstituteFontName;
  text.defaultTextStyle = CurrentTextStyle;
  SetTextStyleServices(text);
}

}  // namespace cv
