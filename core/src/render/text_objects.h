// Text objects and label text boxes: the layout of a text object (its box in object
// coordinates is authoritative: every display fits the point size that makes the text fill
// it), the drawing of a text object line by line with justification and line spacing (or
// along its guide path), and label boxes placed at an anchor by position code, offset and
// angle.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "render/style_records.h"

namespace cv {

constexpr double kTextWidthFactor = 1.2;
constexpr const char *kFontSampleText = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// ---- Layout of text objects --------------------------------------------------------------------
// Spacing codes: 0 single, 1 one and a half, 2 double.
double SpacingLines(int spacing, int lines);
int MeasureTextLines(FwObject device, const char *text, int length, const FontStyle *font,
                     int *widest, int *widestStart, int *widestLength, int singleLine);
void MeasureTextExtent(FwObject device, const FontStyle *font, const char *text, int length,
                       double x, double y, int widthFactor, int spacing, int keepSize,
                       int printerScale, DblRect *out, int includeLeading, int singleLine);
int LineBoxFromTextBox(FwObject device, const char *text, int length, int spacing, DblRect *box,
                       const FontStyle *font, int *widestStart, int *widestLength);
int FitFontToBox(FwObject device, const DblRect *box, const char *text, int length, int spacing,
                 int flag, FontStyle *font);
void RotateTextBox(const DblRect *rect, int angle, DblPoint corners[4]);
void RotateRect(DblRect *rect, int angle);
void GetTextBoxInDisplay(const ObjectRecord *r, const DisplayContext *ctx, DblRect *out);
int LayoutTextObject(FwObject device, ObjectRecord *r, const DisplayContext *ctx, const DblPoint *anchor);
int CreateTextObject(FwObject window, ObjectRecord *r, const DisplayContext *ctx, const FontStyle *font,
                     const char *text, int length, const DblPoint *anchor);
int MeasureTextObject(FwObject device, const ObjectRecord *r, const DisplayContext *ctx, DblRect *out,
                      int rotate);
int GetTextObjectFrame(FwObject device, const ObjectRecord *r, const DisplayContext *ctx, FontStyle *font);
int UpdateTextObjectLayout(FwObject device, ObjectRecord *r, const DisplayContext *ctx,
                           const FontStyle *font, const DblPoint *anchor, const std::int16_t *angle);
int RefreshTextHeight(FwObject device, ObjectRecord *r, const DisplayContext *ctx);
// Measures the sample alphabet with the font and fits the font to that box.
int MeasureTextHeight(FwObject device, FontStyle *font, int printer);
// Whether a point (object coordinates) lies in the text's frame: the laid-out outline of a
// curved text, else its four frame corners.
bool IsPointInTextFrame(const ObjectRecord *r, const IntPoint *point);
int LfToCrLf(char **out, const char *text, int length);
int CrLfToLf(char *text);
void ReplaceChar(char *text, char from, char to);
const char *FindCharN(const char *text, char c, int length);

// ---- Text objects and label boxes ---------------------------------------------------------------
int DrawTextObject(const FontStyle *font, const ObjectRecord *r, FwObject window, const DisplayContext *ctx);
void OffsetPointForPosition(DblPoint *p, int code, double width, double height, double dx, double dy,
                            int apply);
void PlaceRectAtPosition(DblRect *rect, int code, double dx, double dy);
int PositionToJustification(int code);
void RotatePointByTenths(const DblRect *box, const DblPoint *origin, int angle, DblPoint out[4]);
void RotatePointCosSin(const DblPoint *p, const DblPoint *origin, DblPoint *out, double c, double s);
void UnrotatedBounds(const DblPoint points[4], const DblPoint *origin, int angle, DblRect *out);
bool GetCurvedTextBaseline(std::uint16_t wantLength, double *x, double *y, const ObjectRecord *r,
                           double *length);
void LabelOffsetPixels(const ObjectRecord *r, std::int32_t *dx, std::int32_t *dy);
int LayoutLabelText(FwObject window, const IntPoint *anchor, FwObject measure, const ObjectRecord *r,
                    const DisplayContext *ctx, IntPoint corners[4], IntRect *objectRect,
                    std::int32_t *height);
int LabelTextCorners(FwObject window, const ObjectRecord *r, const DisplayContext *ctx,
                     const IntPoint *anchor, IntPoint corners[4]);
int LabelTextBounds(FwObject window, const ObjectRecord *r, const DisplayContext *ctx,
                    const IntPoint *anchor, IntRect *objectRect, std::int32_t *height);
ObjectHandle MakeLabelTextObject(FwObject window, const DisplayContext *ctx, const PenStyle *pen,
                                 const FontStyle *font, const IntPoint *anchor, const char *text,
                                 int angle, int position, int offset);
// Where a text's label line leaves its box, in object coordinates: the box's edge on the
// way from its centre to the line's end. 1 for a text object.
int TextLabelLineStart(const ObjectRecord *r, const DisplayContext *ctx, IntPoint *out);
void MeasureTextObjectAtAnchor(FwObject window, const ObjectRecord *r, const DisplayContext *ctx,
                               DblRect *box, int flag);
void TextBoxToWorldRect(std::int32_t *height, const DblRect *box, const DblPoint *anchor,
                        const DisplayContext *ctx, int angle, IntRect *out);
// Window kinds of the display scale: a map window's stored scale, a layout's own.
void SetDisplayScaleForWindow(int windowType, double storedScale);

}  // namespace cv
