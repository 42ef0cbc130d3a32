// The text libraries of the process, each opened by its soname on first use.
#include "platform/graphics/text_libraries.h"

namespace cv {

constinit DeferredTable<PangoFunctions> pangoLibrary(CV_PANGO_SONAME);
constinit DeferredTable<PangoCairoFunctions> pangoCairoLibrary(CV_PANGOCAIRO_SONAME);
constinit DeferredTable<PangoFt2Functions> pangoFt2Library(CV_PANGOFT2_SONAME);
constinit DeferredTable<GObjectFunctions> gObjectLibrary(CV_GOBJECT_SONAME);
constinit DeferredTable<GLibFunctions> gLibLibrary(CV_GLIB_SONAME);
constinit DeferredTable<FontconfigFunctions> fontconfigLibrary(CV_FONTCONFIG_SONAME);
constinit DeferredTable<FreeTypeFunctions> freeTypeLibrary(CV_FREETYPE_SONAME);

bool TextLibrariesReady() {
  // Each answer is kept: after the first call this is a few loads.
  return CairoReady() && gLibLibrary.Ready() && gObjectLibrary.Ready() && freeTypeLibrary.Ready() &&
         fontconfigLibrary.Ready() && pangoLibrary.Ready() && pangoFt2Library.Ready() &&
         pangoCairoLibrary.Ready();
}

}  // namespace cv
