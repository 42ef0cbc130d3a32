# The system's printers through CUPS (Debian libcups2-dev, which ships no pkg-config file);
# the print file itself is a PDF drawn by the drawing layer (Cairo).
find_library(CV_CUPS_LIBRARY cups REQUIRED)
find_path(CV_CUPS_INCLUDE cups/cups.h REQUIRED)
target_include_directories(${CV_TARGET} PRIVATE "${CV_CUPS_INCLUDE}")
target_link_libraries(${CV_TARGET} PUBLIC "${CV_CUPS_LIBRARY}")
