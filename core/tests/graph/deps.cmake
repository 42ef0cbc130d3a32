# A printed graph page is read back with the output tests' reader of printed pages.
include("${CMAKE_SOURCE_DIR}/core/tests/output/pdf_support.cmake")
