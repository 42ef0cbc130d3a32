# The system's printers through CUPS (Debian libcups2-dev, which ships no pkg-config file),
# opened on first use by its soname (platform/deferred_libraries): only CUPS's header is
# used here. The print file itself is a PDF drawn by the drawing layer (Cairo).
find_library(CV_CUPS_LIBRARY cups REQUIRED)
find_path(CV_CUPS_INCLUDE cups/cups.h REQUIRED)
cv_deferred_soname(CV_CUPS_SONAME "${CV_CUPS_LIBRARY}")
target_include_directories(${CV_TARGET} PRIVATE "${CV_CUPS_INCLUDE}")
target_compile_definitions(${CV_TARGET} PRIVATE CV_CUPS_SONAME="${CV_CUPS_SONAME}")
