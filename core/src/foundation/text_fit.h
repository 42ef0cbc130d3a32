// User text cut to a fixed buffer (a menu item, a status bar pane, a window title, a
// message box) at a character boundary.
//
// A cut never leaves half a character: half a double-byte character of the system set, nor
// half of a UTF-8 sequence in text that is well-formed UTF-8 beyond ASCII (a name taken
// from the file system or a UTF-8 file that the system set could not hold, which stays as
// its bytes). Such half characters turn into a replacement mark or into bytes the desktop
// refuses when the text is shown.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace cv {

// The bytes of text[0..length) that fit in a buffer of size bytes with its terminator
// and end at a character boundary (0 when size is 0).
std::size_t FittingTextLength(const char *text, std::size_t length, std::size_t size);

// Copies src (null: empty) into dst of size bytes, cut at a character boundary, always
// terminated (nothing is written when size is 0). Returns dst.
char *CopyFittingText(char *dst, const char *src, std::size_t size);

// printf into dst of size bytes, the result cut at a character boundary and always
// terminated. Answers the bytes written (without the terminator), or -1 when the format
// fails (dst is then empty).
int FormatFittingText(char *dst, std::size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int FormatFittingTextV(char *dst, std::size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));

}  // namespace cv
