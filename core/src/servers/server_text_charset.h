// Text crossing between the program and a server driver. Inside, text is in the system
// character set; the drivers speak the server's UTF-8. Every text handed to a driver or
// taken from one passes these functions, so no path sends or keeps the other side's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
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
// The texts of fetched rows that held characters the system set cannot hold (each of
// those characters is "_" in the converted text): how many, and the first of them.
struct UnheldServerTexts {
  std::int64_t count = 0;
  std::string character;      // the first such character, in UTF-8
  std::uint32_t codePoint = 0;  // and its code point
  std::int32_t column = 0;    // 1-based, of the first
};

// The text columns of the row just fetched, in place, their fetched lengths made those of
// the converted text. Binary columns (and the hexadecimal texts made of them) are left as
// they are. With `unheld`, the texts that lost characters are counted into it.
void ConvertFetchedRowText(ServerStatement *s, UnheldServerTexts *unheld = nullptr);

}  // namespace cv
