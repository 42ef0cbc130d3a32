// Formatted user text cut to a fixed buffer (a menu item, a status bar pane, a window
// title, a message box) at a character boundary.
//
// The cut is the one of every bounded copy (CharBoundaryLength, which strcpyn and strcpyt
// use): never half a double-byte character, nor half of a UTF-8 sequence in text that is
// UTF-8. Such half characters turn into a replacement mark or into bytes the desktop
// refuses when the text is shown. A plain copy of user text is strcpyt.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace cv {

// printf into dst of size bytes, the result cut at a character boundary and always
// terminated. Answers the bytes written (without the terminator), or -1 when the format
// fails (dst is then empty).
int FormatFittingText(char *dst, std::size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int FormatFittingTextV(char *dst, std::size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));

}  // namespace cv
