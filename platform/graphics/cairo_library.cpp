// The Cairo library of the process, opened by its soname on first use.
#include "platform/graphics/cairo_library.h"

namespace cv {

constinit DeferredTable<CairoFunctions> cairoLibrary(CV_CAIRO_SONAME);

}  // namespace cv
