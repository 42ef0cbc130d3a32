// Identifier rules: valid names, turning any text into one, the bucket hash of Define
// macros and the by-name search of named lists.
#include <cstring>

#include "language/lexer/lexer_internal.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"

namespace cv {

namespace {

bool IsTypeChar(char c) { return c && std::strchr("$@%!&", c) != nullptr; }

// An identifier character other than a type character; a double-byte character always is.
bool IsNameChar(const char *p) {
  if (IsLeadByte(p) && p[1]) return true;
  unsigned char c = static_cast<unsigned char>(*p);
  return IsLetterOrDigitChar(c) || (c >= '0' && c <= '9') || c == '#' || c == '_' || c == '~';
}

}  // namespace

int IsValidName(const char *text) {
  if (!text || !*text) return 0;
  if ((*text >= '0' && *text <= '9') || *text == '#') return 0;
  for (const char *p = text; *p; p = NextChar(p)) {
    if (IsNameChar(p)) continue;
    // A type character only in the last position.
    if (IsTypeChar(*p) && p[1] == 0 && p != text) continue;
    return 0;
  }
  return 1;
}

void MakeValidName(char *text) {
  if (!text || !*text) return;
  for (char *p = text; *p; p = NextChar(p)) {
    if (IsNameChar(p)) continue;
    if (IsTypeChar(*p) && p[1] == 0) continue;
    *p = '_';
  }
  char first = text[0];
  if ((first >= '0' && first <= '9') || first == '#' || IsTypeChar(first)) {
    int chars = CountChars(text);
    // Room for the "_" in front: the name must stay within a 33-byte name buffer.
    int keepBytes;
    if (chars == 32) {
      keepBytes = 30;
    } else {
      keepBytes = static_cast<int>(std::strlen(text));
      if (keepBytes > 31) keepBytes = 31;
    }
    char tmp[40];
    strcpyn(tmp, text, static_cast<std::size_t>(keepBytes) + 1);
    text[0] = '_';
    std::strcpy(text + 1, tmp);
  }
}

unsigned HashIdentifier(const char *text) {
  std::uint32_t h = 0;
  for (const char *p = text; p && *p; ++p) {
    std::int32_t c = static_cast<signed char>(*p);
    h = (h << 4) + static_cast<std::uint32_t>(c);
    std::uint32_t g = h & 0xF0000000u;
    if (g) h = h ^ (g >> 24) ^ g;
  }
  return h % kMacroBuckets;
}

void *FindNamedNode(const char *name, const LinkedList *list) {
  if (!name || !list) return nullptr;
  for (ListNode *n = list->first; n; n = n->next) {
    const char *nodeName = reinterpret_cast<const char *>(n) + sizeof(ListNode *);
    if (StringsEqualNoCase(nodeName, name)) return n;
  }
  return nullptr;
}

}  // namespace cv

namespace cv {
namespace {


}  // namespace
// Table names made from file names follow the language's identifier rule.
void InstallIdentifierRule() { SetMakeValidNameHook(MakeValidName); }

}  // namespace cv
