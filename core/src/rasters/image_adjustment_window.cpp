// The image adjustment window: sliders for contrast, brightness and translucency, the
// colour or grey-scale choice, the transparent colour picked from the image with its sample
// box, previewed on a working copy of the image and applied to the raster record on OK.
#include "rasters/image_adjustment_window.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/help.h"
#include "rasters/image_window_answers.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "rasters/raster_images.h"
#include "foundation/res_string.h"
#include "windows/tool_windows/tool_windows.h"

namespace cv {

namespace {

// Each event reaches HandleRasterAdjustEvent, which finds the window's record and passes it on.
// Control events change the record's copy of the display settings and mark what changed, and
// Refresh then brings controls and picture into line. The preview draws on a clone made in
// CreateControls, and OK and Cancel both end that clone before CloseImageAdjustWindow. That call
// writes confirmed settings back, runs the completion and deletes the record, so nothing may use
// the record afterwards.
enum : int {
  kCtlOk = 4, kCtlCancel = 5, kCtlZoomIn = 6, kCtlZoomOut = 7, kCtlColour = 8, kCtlGrey = 9,
  kCtlContrast = 12, kCtlBrightness = 13, kCtlContrastText = 14, kCtlBrightnessText = 15,
  kCtlTransparent = 18, kCtlPick = 19, kCtlPickHint = 20, kCtlAlpha = 22, kCtlAlphaText = 23, kCtlHelp = 24,
};

// What an event changed, for the refresh that follows it.
struct Changes {
  // slider stands for contrast and brightness together; view makes Refresh read the transparent
  // colour again. With no flag set, Refresh still updates the check box, the pick button and the
  // hint.
  bool slider = false, alphaSlider = false, colourChoice = false, view = false;
};

// The type is checked before the cast. The result is null once closing has cleared typeRecord,
// which is how late events learn that the record is gone.
ImageViewWindowRecord *RecordOf(FwObject window) {
  AppWindowRecord *r = window ? GetWindowRecord(window) : nullptr;
  return r && r->type == kWinRasterAdjust ? static_cast<ImageViewWindowRecord *>(r->typeRecord) : nullptr;
}

void ShowPercent(FwObject window, int id, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d%%", value);
  SetDialogText(window, id, text);
}

void SetSlider(FwObject window, int id, int value) {
  if (FwObject c = GetDlgCtl(window, id)) SetCtlPos(c, value);
}

void Check(FwObject window, int id, int on) {
  if (FwObject c = GetDlgCtl(window, id)) SetCtlChecked(c, on);
}

void Enable(FwObject window, int id, bool on) {
  if (FwObject c = GetDlgCtl(window, id)) EnableWin(c, on ? 1 : 0);
}

// The rectangle of the sample box (inside is false: the area invalidated around it).
IntRect SampleRect(FwObject window, bool inside) {
  int box[4] = {0, 0, 0, 0}, pick[4] = {0, 0, 0, 0};
  if (FwObject c = GetDlgCtl(window, kCtlTransparent)) GetWinOuterRect(c, box);
  if (FwObject c = GetDlgCtl(window, kCtlPick)) GetWinOuterRect(c, pick);
  // With the check box ending at x = 100 and the pick button starting at 150, the box spans 104 to
  // 147 and the invalidated area 103 to 148, so the outline is repainted too.
  if (inside) return IntRect{box[2] + 4, box[1] + 1, pick[0] - 3, box[3] - 1};
  return IntRect{box[2] + 3, box[1], pick[0] - 2, box[3]};
}

// The sample stays plain grey until transparency is on and a colour is set. Otherwise the colour
// goes through the current grey, contrast and brightness settings, so that it matches the adjusted
// image and not the stored value.
void DrawSample(FwObject window, ImageViewWindowRecord *r) {
  FwObject target = GetOffscreenTarget(window);
  if (!target) return;
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  std::uint32_t fill = 0xC0C0C0, outline = 0xC0C0C0;
  if (r->display.transparency && r->display.colourSet) {
    const std::uint32_t c = r->display.transparentColour;
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                 static_cast<std::uint8_t>(c)};
    std::uint32_t shown = c;
    AdjustRasterColor(r->image, rgb, r->display.grey, r->display.contrast, r->display.brightness, &shown);
    fill = shown;
    outline = 0;
  }
  FwPen pen{2, 2, 0, outline};
  SetPen(target, &pen);
  FwBrush brush{2, fill};
  SetBrush(target, &brush);
  const IntRect box = SampleRect(window, true);
  DrawIntRect(target, &box);
  SetDrawTools(target, &saved);
}

// The order matters: transparency is settled first because the check box, the pick button and the
// colour sampling below all read it.
void Refresh(FwObject window, ImageViewWindowRecord *r, const Changes &c) {
  RasterDisplaySettings &d = r->display;
  // 1. Transparency needs a colour.
  if (!d.colourSet) d.transparency = 0;
  if (d.transparency) r->sampleRedraw = 1;
  // 2. The sliders and the working image.
  if (c.slider) {
    SetSlider(window, kCtlContrast, d.contrast);
    SetSlider(window, kCtlBrightness, d.brightness);
    SetRasterBrightnessContrast(r->image, d.contrast, d.brightness);
  }
  if (c.alphaSlider) SetSlider(window, kCtlAlpha, AlphaToPercent(d.alpha));
  // 3. The check box, the pick button and the colour choice.
  Check(window, kCtlTransparent, d.transparency ? 1 : 0);
  Enable(window, kCtlPick, d.transparency != 0);
  if (c.colourChoice) {
    Check(window, kCtlGrey, d.grey ? 1 : 0);
    Check(window, kCtlColour, d.grey ? 0 : 1);
    // Both choices are greyed out when the image's depth or colour kind leaves nothing to choose.
    const bool choice = r->bitsPerPixel >= 2 && r->colourKind != 1;
    Enable(window, kCtlGrey, choice);
    Enable(window, kCtlColour, choice);
  }
  // 4. The hint while picking.
  SetDialogText(window, kCtlPickHint, r->picking ? LoadResString(kTextPickColour) : "");
  // 5. What the image shows changed.
  if (c.colourChoice || c.slider || c.alphaSlider) {
    GetRasterTransparency(r->image, &d.transparentColour);
    const IntRect sample = SampleRect(window, false);
    const int rect[4] = {sample.x1, sample.y1, sample.x2, sample.y2};
    InvalidateWindow(window, rect);
    const int view[4] = {r->view.x1, r->view.y1, r->view.x2, r->view.y2};
    InvalidateWindow(window, view);
  }
  // 6. The colour under the picked pixel.
  if (c.view && d.transparency) {
    // The pick is kept in image pixels and turned into a view position here, because zooming and
    // scrolling move it on screen.
    const IntPoint at = ImagePixelToView(r, r->pickedX, r->pickedY);
    // The source rectangle includes its last pixel: an origin of 20 and a width of 100 give 20 to
    // 119.
    const IntRect source{r->originX, r->originY, r->originX + r->partWidth - 1, r->originY + r->partHeight - 1};
    const IntRect device{r->view.x1, r->view.y1, r->view.x1 + r->drawnWidth, r->view.y1 + r->drawnHeight};
    SetRasterTransparencyMode(r->image, d.transparency);
    // The colour counts as set only when the user has really picked a point.
    if (SetTransparencyFromPoint(window, r->image, &at, r->pointPicked, &d.transparentColour, &source, &device) &&
        r->pointPicked)
      d.colourSet = 1;
    InvalidateWindow(window, nullptr);
  }
}

void CreateControls(FwObject window, ImageViewWindowRecord *r) {
  FwDialogTemplate t;
  if (LoadDialogTemplate(kAdjustmentTemplate, &t))
    for (const FwControlDef &def : t.controls)
      if (def.id != 3) CreateCtlFromDef(window, &def);
  LayoutImageView(window, r);
  // Up to here r->image is the raster record's own image. From here on it is the working copy, so
  // slider and colour changes do not reach the table before OK.
  CloneRasterImage(&r->image);
  AddRasterImageToWindow(r->image ? r->image->image : nullptr, window);
  // Cancel and outside closing go back to this saved state through RestoreRasterTransparency.
  SaveRasterTransparency(r->image);
  for (int id : {kCtlContrast, kCtlBrightness, kCtlAlpha})
    if (FwObject c = GetDlgCtl(window, id)) SetCtlRange(c, 0, 100);
  ShowPercent(window, kCtlContrastText, r->display.contrast);
  ShowPercent(window, kCtlBrightnessText, r->display.brightness);
  ShowPercent(window, kCtlAlphaText, AlphaToPercent(r->display.alpha));
  r->picking = 0;
  // Marking a colour as set keeps Refresh from switching transparency off as soon as the user
  // ticks it. CloseImageAdjustWindow takes the mark back if nothing was picked.
  if (!r->display.colourSet) {
    r->display.transparentColour = 0;
    r->display.colourSet = 1;
  }
  EnableOffscreenDrawing(window);
  SetViewScrollPositions(window, r);
  EnableZoomButtons(window, r);
  Changes all;
  all.slider = all.alphaSlider = all.colourChoice = all.view = true;
  Refresh(window, r, all);
}

// A slider's event: the scroll code comes as the notification; a thumb position is the
// slider's own position.
int SliderPosition(FwObject window, int id, int code, int position) {
  // Only a thumb event needs the control's own position; the step codes work from the current
  // value.
  if (code != 5) return position;
  FwObject c = GetDlgCtl(window, id);
  return c ? GetCtlPos(c) : position;
}

// Each case changes the settings and marks the flags for the one Refresh at the end. OK, Cancel
// and Help return directly, the first two because r is deleted by then.
void HandleControl(FwObject window, ImageViewWindowRecord *r, int id, int code, int position) {
  Changes c;
  RasterDisplaySettings &d = r->display;
  switch (id) {
    case kCtlOk:
      // Transparency switched on without a colour ever picked for it goes off again.
      if (d.transparency && !r->pointPicked && !(r->raster && r->raster->display.colourSet)) d.transparency = 0;
      // The clone is ended first because closing reads r->image for the raster record and then
      // deletes r.
      EndRasterImageClone(&r->image);
      CloseImageAdjustWindow(window, 1);
      return;
    case kCtlCancel:
      // Restoring comes before the clone ends, while r->image is still the image being previewed.
      RestoreRasterTransparency(r->image);
      EndRasterImageClone(&r->image);
      CloseImageAdjustWindow(window, 0);
      return;
    case kCtlZoomIn: ZoomImageIn(window, r); break;
    case kCtlZoomOut: ZoomImageOut(window, r); break;
    case kCtlColour:
      // The engine's mode changes only on a real switch, but colourChoice is marked even so, which
      // puts both buttons back in step with the setting.
      if (d.grey) {
        SetRasterColorMode(r->image, 1);
        d.grey = 0;
      }
      c.colourChoice = true;
      break;
    case kCtlGrey:
      if (!d.grey) {
        SetRasterColorMode(r->image, 0);
        d.grey = 1;
      }
      c.colourChoice = true;
      break;
    case kCtlContrast:
      c.slider = SliderEvent(window, kCtlContrastText, code, SliderPosition(window, id, code, position), &d.contrast) != 0;
      break;
    case kCtlBrightness:
      c.slider =
          SliderEvent(window, kCtlBrightnessText, code, SliderPosition(window, id, code, position), &d.brightness) != 0;
      break;
    case kCtlAlpha: {
      // The slider works on a temporary percentage, and alpha is rewritten only if that changed.
      // Alpha 127 shows as 50, and 50 converts back to 128, so an unconditional write would shift
      // alpha without any move by the user.
      std::int32_t percent = AlphaToPercent(d.alpha);
      if (SliderEvent(window, kCtlAlphaText, code, SliderPosition(window, id, code, position), &percent)) {
        d.alpha = PercentToAlpha(percent);
        c.alphaSlider = true;
      }
      break;
    }
    case kCtlTransparent:
      d.transparency = d.transparency ? 0 : 1;
      // Toggling transparency also ends a pick in progress.
      r->picking = 0;
      c.view = true;
      break;
    case kCtlHelp: ShowHelpById(1, kAdjustmentTemplate); return;
    case kCtlPick:
      r->picking = 1;
      // Dropping the old point hides its cross and keeps the following Refresh from taking its
      // colour as a new choice.
      r->pointPicked = 0;
      c.view = true;
      break;
    default: return;
  }
  // The window is asked again, so nothing is refreshed once its record has gone.
  if (RecordOf(window)) Refresh(window, r, c);
}

void MouseDown(FwObject window, ImageViewWindowRecord *r, IntPoint at) {
  if (!r->picking) return;
  TrackRegistrationPointer(window, r, at);
  IntPoint pixel{};
  // A click beside the image leaves picking on, so the user can try again.
  if (!ViewPointToImagePixel(r, at, &pixel)) return;
  r->pickedX = pixel.x;
  r->pickedY = pixel.y;
  r->pointPicked = 1;
  r->picking = 0;
  Changes c;
  // Marking slider as well has the sample box and the image area invalidated, though no slider
  // moved.
  c.slider = true;
  c.view = true;
  Refresh(window, r, c);
}

void Paint(FwObject window, ImageViewWindowRecord *r) {
  // The mode is set before drawing because the image is drawn with it; the sample and the cross
  // follow so that they lie on top.
  SetRasterTransparencyMode(r->image, r->display.transparency);
  DrawImageView(window, r);
  if (r->sampleRedraw) DrawSample(window, r);
  if (r->display.transparency && r->pointPicked) {
    const IntPoint at = ImagePixelToView(r, r->pickedX, r->pickedY);
    DrawRegistrationCross(GetOffscreenTarget(window), at.x, at.y);
  }
  SetWinCursor(window, 0);
  r->pointerOverImage = 0;
}

}  // namespace

// The scale runs backwards: alpha 255 is 0 percent translucent and alpha 0 is 100 percent.
int AlphaToPercent(int alpha) { return static_cast<int>(std::lround((255 - alpha) / 2.55)); }
int PercentToAlpha(int percent) { return static_cast<int>(std::lround(255 - percent * 2.55)); }

// From 95, code 4 reaches 105, is held at 100 and returns 1; the same event again returns 0. An
// unknown code only shows the position and leaves the value alone. A null window skips the text
// but still changes the value.
int SliderEvent(FwObject window, int textControl, int code, int position, std::int32_t *value) {
  if (!value) return 0;
  int to = *value;
  switch (code) {
    case 1: to = *value - 1; break;
    case 2: to = *value + 1; break;
    case 3: to = *value - 10; break;
    case 4: to = *value + 10; break;
    case 5: to = position; break;
    default:
      if (window) ShowPercent(window, textControl, position);
      return 0;
  }
  // Steps are held to 0..100 here, while a thumb position is taken as given and relies on the
  // range set on the slider.
  if (code != 5) to = to < 0 ? 0 : (to > 100 ? 100 : to);
  if (to == *value) {
    if (window) ShowPercent(window, textControl, *value);
    return 0;
  }
  *value = to;
  if (window) ShowPercent(window, textControl, to);
  return 1;
}

// A return of 0 means that no window opened and the completion was not called, so the caller still
// owns its context.
int OpenImageAdjustWindow(RasterTableRecord *raster, const char *imagePath, ImageWindowCompletion completion,
                          void *context, FwObject parent) {
  if (!raster) return 0;
  auto *r = new ImageViewWindowRecord;
  r->windowType = kWinRasterAdjust;
  r->image = raster->image;
  r->completion = completion;
  r->context = context;
  // The settings are copied, so edits stay in the window until it is confirmed.
  r->display = raster->display;
  r->raster = raster;
  std::snprintf(r->imagePath, sizeof r->imagePath, "%s", imagePath ? imagePath : "");
  r->bitsPerPixel = raster->bits;
  r->parent = parent;
  SetRasterTransparency(r->image, r->display.transparency, r->display.transparentColour);
  RasterImageInfo info;
  if (!GetRasterImageInfo(r->image, &info)) {
    delete r;
    return 0;
  }
  r->imageWidth = info.width;
  r->imageHeight = info.height;
  r->colourKind = info.colourKind;
  r->bitsPerPixel = info.bitsPerPixel;
  FwDialogTemplate t;
  int rect[4] = {40, 40, 700, 510};
  if (LoadDialogTemplate(kAdjustmentTemplate, &t)) {
    // The template gives only the size; the corner stays at 40, 40. If it cannot be loaded, the
    // default rectangle stands.
    rect[2] = rect[0] + t.rect[2] - t.rect[0];
    rect[3] = rect[1] + t.rect[3] - t.rect[1];
  }
  const char *slash = std::strrchr(r->imagePath, '/');
  const std::string title = ExpandResText(kTextAdjustmentTitle, {slash ? slash + 1 : r->imagePath});
  FwObject window = CreateToolWindow(kWinRasterAdjust, r, title.c_str(), rect);
  if (!window) {
    delete r;
    return 0;
  }
  r->window = window;
  CreateControls(window, r);
  ShowAppWindow(window, 1);
  ActivateAppWindow(window);
  // A modal effect: either the parent is disabled or this window alone stays enabled.
  // CloseImageAdjustWindow undoes the same branch.
  if (parent) EnableWin(parent, 0);
  else EnableOnlyWindow(window);
  // r must not be used after this call, since an answer that presses OK or Cancel deletes it.
  WorkImageWindowAnswers(window, kAdjustmentTemplate, kCtlCancel);
  return 1;
}

int CloseImageAdjustWindow(FwObject window, int confirmed) {
  ImageViewWindowRecord *r = RecordOf(window);
  if (!r) return 0;
  if (r->parent) EnableWin(r->parent, 1);
  else EnableAllDocWindows();
  // The record is detached before the window closes, so a destroyed event raised by that finds
  // none and cannot run the completion or delete it a second time.
  if (AppWindowRecord *a = GetWindowRecord(window)) a->typeRecord = nullptr;
  CloseAppWindow(window);
  if (confirmed && r->raster) {
    RasterTableRecord *raster = r->raster;
    raster->image = r->image;
    // was is a copy, not a reference, because raster->display is overwritten before the last
    // comparison reads it.
    const RasterDisplaySettings was = raster->display, &now = r->display;
    if (now.grey != was.grey) SetRasterColorMode(r->image, now.grey ? 0 : 1);
    if (now.grey != was.grey || now.brightness != was.brightness || now.contrast != was.contrast)
      SetRasterBrightnessContrast(r->image, now.contrast, now.brightness);
    raster->display = now;
    // The colour the window starts from when the table has none is no choice of the user's.
    if (!was.colourSet && !r->pointPicked) {
      raster->display.colourSet = 0;
      raster->display.transparentColour = was.transparentColour;
    }
  }
  // The completion runs after the raster record has its new settings, which CommitImageAdjustment
  // compares with the saved ones, and before r is deleted.
  if (r->completion) r->completion(r->context, confirmed);
  delete r;
  return 1;
}

int HandleRasterAdjustEvent(FwObject window, WindowEvent *event, void **) {
  ImageViewWindowRecord *r = RecordOf(window);
  if (!event) return 0;
  auto point = [&]() {
    // The position packs x in the low 16 bits and y in the high ones. The signed casts keep points
    // left of or above the window negative: a low half of 0xFFFE is x = -2.
    return IntPoint{static_cast<std::int16_t>(event->position & 0xFFFF), static_cast<std::int16_t>(event->position >> 16)};
  };
  switch (event->code) {
    case kEvPaint:
      if (r) Paint(window, r);
      return 1;
    case kEvMouseDown:
      if (r) MouseDown(window, r, point());
      return 1;
    case kEvMouseMove:
      if (r && r->picking) TrackRegistrationPointer(window, r, point());
      return 1;
    case kEvVScroll:
      if (r) ScrollViewVertical(window, r, static_cast<int>(event->param1), static_cast<int>(event->param2));
      return 1;
    case kEvHScroll:
      if (r) ScrollViewHorizontal(window, r, static_cast<int>(event->param1), static_cast<int>(event->param2));
      return 1;
    case kEvControl:
      if (r)
        HandleControl(window, r, static_cast<int>(event->param1 & 0xFFFF), static_cast<int>(event->param2),
                      static_cast<int>(event->position));
      return 1;
    case kEvDestroyed:
      // Closed from outside (all windows at once): as a Cancel.
      if (r) {
        if (AppWindowRecord *a = GetWindowRecord(window)) a->typeRecord = nullptr;
        RestoreRasterTransparency(r->image);
        EndRasterImageClone(&r->image);
        if (r->parent) EnableWin(r->parent, 1);
        if (r->completion) r->completion(r->context, 0);
        delete r;
      }
      return DocWindowDefaultEvent(window, event, nullptr);
    case kEvClose:
      // The close box takes the same steps as the Cancel button.
      if (r) {
        RestoreRasterTransparency(r->image);
        EndRasterImageClone(&r->image);
        CloseImageAdjustWindow(window, 0);
      }
      return 1;
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

void InstallImageAdjustmentWindow() { SetWindowTypeHandler(kWinRasterAdjust, HandleRasterAdjustEvent); }

}  // namespace cv
