// Multibyte text of the system character set: character stepping and lead bytes.
#pragma once

namespace cv {

// True only in double-byte mode, for a lead byte of the system code page.
bool IsLeadByte(const char *p);
// Installs the lead-byte table of the system code page (256 flags), or clears double-
// byte mode with null. The character-set layer calls it when the system set changes.
void SetSystemLeadBytes(const unsigned char *table);

}  // namespace cv
