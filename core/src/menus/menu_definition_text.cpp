// The menu definition text: one item of "Title;item;item..." read into a MenuItemRecord
// (prefix characters, the text with its backslash escapes, and the suffixes that give the
// command, sub-menu, accelerator, help text and item ID), and items written back as text.
#include <cstdio>
#include <cstring>
#include <string>

#include "menus/menu_records.h"
#include "menus/menus_internal.h"
#include "foundation/mbstring.h"
#include "language/programs/programs.h"

namespace cv {

namespace {

bool IsOneOf(char c, const char *set) { return c && std::strchr(set, c) != nullptr; }

// The end of a run of text: the first character of the set that no backslash escapes.
const char *ScanToUnescaped(const char *p, const char *set) {
  while (*p && !IsOneOf(*p, set)) {
    if (*p == '\\' && p[1]) ++p;
    ++p;
  }
  return p;
}

// "\t" becomes a tab; every other backslash goes, keeping the character after it.
std::string Unescape(const std::string &text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 't' ? '\t' : text[i];
    } else if (text[i] != '\\') {
      out += text[i];
    }
  }
  return out;
}

std::uint32_t ReadDigits(const char **p) {
  std::uint64_t n = 0;
  while (**p >= '0' && **p <= '9') {
    if (n < 0xFFFFFFFFu) n = n * 10 + static_cast<unsigned>(**p - '0');
    ++*p;
  }
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

void Append(std::string *out, const char *text, const char *escaped) {
  for (const char *p = text; *p; ++p) {
    if (IsOneOf(*p, escaped)) *out += '\\';
    *out += *p;
  }
}

void CopyOut(const std::string &text, char *buffer, int size) {
  if (!buffer || size <= 0) return;
  strcpyn(buffer, text.c_str(), static_cast<std::size_t>(size));
}

}  // namespace

const char *ParseMenuItem(const char *text, MenuItemRecord *item, int nameForm) {
  *item = MenuItemRecord{};
  if (!text || !*text) return nullptr;
  const char *p = text;
  item->flags = kMenuItemEnabled;
  for (; IsOneOf(*p, "(-!+@$>"); ++p) {
    switch (*p) {
      case '(': item->flags &= ~kMenuItemEnabled; break;
      case '-': if (!(item->flags & kMenuItemEnabled)) item->flags |= kMenuItemSeparator; break;
      case '!': item->flags |= kMenuItemCheckable; break;
      case '+': if (item->flags & kMenuItemCheckable) item->flags |= kMenuItemChecked; break;
      case '@': item->flags |= kMenuItemNewColumn; break;
      case '$': item->kind = kMenuItemRecentFiles; break;
      case '>': item->kind = kMenuItemWindowList; break;
    }
  }
  const char *end = ScanToUnescaped(p, "~;)/<?");
  std::string shown(p, static_cast<std::size_t>(end - p));
  if (shown.size() > 84) shown.resize(84);
  if (!nameForm) shown = Unescape(shown);
  const std::size_t caret = shown.find('^');
  if (caret != std::string::npos && (item->flags & kMenuItemCheckable)) {
    item->flags = (item->flags & ~kMenuItemCheckable) | kMenuItemToggleText;
    strcpyn(item->text, shown.substr(0, caret).c_str(), sizeof item->text);
    strcpyn(item->text2, shown.substr(caret + 1).c_str(), sizeof item->text2);
    item->altShown = (item->flags & kMenuItemChecked) ? 0 : 1;
  } else {
    strcpyn(item->text, shown.c_str(), sizeof item->text);
  }
  p = end;
  // Suffixes up to the item's own ';'.
  while (*p && *p != ';') {
    if (*p == ')') {
      ++p;
      if (*p >= '0' && *p <= '9') {
        item->commandId = ReadDigits(&p);
      } else {
        const char *nameEnd = p;
        while (*nameEnd && !IsOneOf(*nameEnd, ";/<")) ++nameEnd;
        std::string name(p, static_cast<std::size_t>(nameEnd - p));
        if (name.size() > 80) name.resize(80);
        item->commandId = FindMenuIdByName(name.c_str(), 1);
        item->flags |= kMenuItemSubMenu;
        p = nameEnd;
      }
    } else if (*p == '/') {
      ++p;
      if (*p == 'W') {
        ++p;
        for (; IsOneOf(*p, "#^@"); ++p)
          item->accelFlags |= *p == '#' ? kAccelShift : *p == '^' ? kAccelCtrl : kAccelAlt;
        if (*p == '%' && p[1] >= '0' && p[1] <= '9') {
          ++p;
          item->accelKey = ReadDigits(&p);
          item->accelFlags |= kAccelVirtualKey;
        } else if (*p && *p != ';') {
          item->accelKey = static_cast<unsigned char>(*p++);
        }
      } else if (*p == 'M') {
        ++p;
        if (*p) ++p;
      } else if (*p == 'X') {
        ++p;
      }
    } else if (*p == '<') {
      ++p;
      if (*p) ++p;
    } else if (*p == '?') {
      ++p;
      const char *helpEnd = ScanToUnescaped(p, "~;)/<?");
      std::string help(p, static_cast<std::size_t>(helpEnd - p));
      if (help.size() > 119) help.resize(119);
      strcpyn(item->help, Unescape(help).c_str(), sizeof item->help);
      p = helpEnd;
    } else if (*p == '~' && p[1] >= '0' && p[1] <= '9') {
      ++p;
      item->itemId = static_cast<std::uint16_t>(ReadDigits(&p));
      item->owner = CurrentMenuOwner();
    } else {
      if (*p == '\\' && p[1]) ++p;
      ++p;
    }
  }
  // A toggle item of a command another item already shows checked starts checked too, so
  // that the items of one command show one state.
  if ((item->flags & kMenuItemToggleText) && item->commandId && !(item->flags & kMenuItemSubMenu) &&
      IsMenuCommandChecked(item->commandId)) {
    item->flags |= kMenuItemChecked;
    item->altShown = 0;
  }
  return *p == ';' ? p + 1 : p;
}

int CountMenuDefinitionItems(const char *text) {
  int n = 0;
  for (const char *p = text; *p; ++p) {
    if (*p == '\\' && p[1]) ++p;
    else if (*p == ';') ++n;
  }
  return n;
}

std::string StripMenuName(const char *name) {
  std::string out;
  for (const char *p = name; *p && *p != '\t'; ++p)
    if (*p != '&') out += *p;
  return out;
}

std::string UnescapeMenuName(const char *name) {
  std::string out;
  for (const char *p = name; *p; ++p) {
    if (*p == '\\' && p[1]) ++p;
    out += *p;
  }
  return out;
}

void EscapeMenuText(const char *text, char *destination, int size, int helpMode) {
  if (!destination || size <= 0) return;
  std::string out;
  const char *escaped = helpMode ? ");?~/<" : ");?~";
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : ""); *p; ++p) {
    std::size_t before = out.size();
    if (*p == '\\' && p[1]) {
      out += '\\';
      out += static_cast<char>(*++p);
    } else if (*p >= 0xC0) {
      // A multi-byte character goes whole or not at all.
      out += static_cast<char>(*p);
      while ((p[1] & 0xC0) == 0x80) out += static_cast<char>(*++p);
    } else {
      if (IsOneOf(static_cast<char>(*p), escaped)) out += '\\';
      out += static_cast<char>(*p);
    }
    if (out.size() >= static_cast<std::size_t>(size)) {
      out.resize(before);
      break;
    }
  }
  CopyOut(out, destination, size);
}

void FormatAcceleratorText(const MenuItemRecord &item, char *buffer, int size) {
  std::string out;
  if (item.accelKey) {
    out = "/W";
    if (item.accelFlags & kAccelShift) out += '#';
    else if (item.accelFlags & kAccelCtrl) out += '^';
    else if (item.accelFlags & kAccelAlt) out += '@';
    if (item.accelFlags & kAccelVirtualKey) out += "%" + std::to_string(item.accelKey);
    else out += static_cast<char>(item.accelKey);
  }
  CopyOut(out, buffer, size);
}

void FormatMenuItemDefinition(const MenuItemRecord &item, char *buffer, int size) {
  std::string out;
  if (!(item.flags & kMenuItemEnabled)) {
    out += '(';
    if (item.flags & kMenuItemSeparator) out += '-';
  }
  if (item.flags & kMenuItemNewColumn) out += '@';
  if (item.flags & (kMenuItemCheckable | kMenuItemToggleText)) {
    out += '!';
    if (item.flags & kMenuItemChecked) out += '+';
  }
  std::string text;
  Append(&text, item.text, "\\/<(!");
  if (text.size() > 160) text.resize(160);
  out += text;
  if (item.flags & kMenuItemToggleText) {
    std::string second;
    Append(&second, item.text2, "\\/<(!");
    if (second.size() > 160) second.resize(160);
    out += '^' + second;
  }
  char accel[32];
  FormatAcceleratorText(item, accel, sizeof accel);
  out += accel;
  CopyOut(out, buffer, size);
}

void GetMenuItemHelpText(const MenuItemRecord &item, char *buffer, int size) {
  std::string out;
  Append(&out, item.help, "\\/<(!");
  if (out.size() > 240) out.resize(240);
  CopyOut(out, buffer, size);
}

}  // namespace cv
