// Text crossing between the program and a server driver. Inside, text is in the system
// character set; the drivers speak the server's UTF-8. Every text handed to a driver or
// taken from one passes these functions, so no path sends or keeps the other side's bytes.
#pragma once

#include <cstddef>
#include <string>

#include "drivers/server_driver_abi.h"

namespace cv {

// SQL text, names and values going to the server.
std::string ServerTextOut(const char *text);
// Whether ServerTextOut gives the text back as it is (the system set is UTF-8, or the
// text is ASCII), so that it can be handed over without a converted copy.
bool ReadsSameOnServer(const std::string &text);
// A text from the server (names, messages) in the system set.
std::string ServerTextIn(const char *text);
// The same in place, for a NUL-terminated text in a buffer of `size` bytes: UTF-8 to the
// system set never takes more bytes. A text cut inside a character loses that character.
void ServerTextInPlace(char *text, std::size_t size);
// The text columns of the row just fetched, in place, their fetched lengths made those of
// the converted text. Binary columns (and the hexadecimal texts made of them) are left as
// they are.
void ConvertFetchedRowText(ServerStatement *s);

}  // namespace cv
