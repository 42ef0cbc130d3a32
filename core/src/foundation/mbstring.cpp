// Lead-byte state of the system character set.
#include "mbstring.h"

#include <cstring>

namespace cv {

namespace {
unsigned char g_leadBytes[256];
bool g_doubleByte = false;
}  // namespace

bool IsLeadByte(const char *p) {
  return g_doubleByte && p && g_leadBytes[static_cast<unsigned char>(*p)] != 0;
}

void SetSystemLeadBytes(const unsigned char *table) {
  if (table) {
    std::memcpy(g_leadBytes, table, sizeof g_leadBytes);
    g_doubleByte = true;
  } else {
    std::memset(g_leadBytes, 0, sizeof g_leadBytes);
    g_doubleByte = false;
  }
}

}  // namespace cv
