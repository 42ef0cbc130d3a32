// The user's number, date and time formats, read once from the process locale, and the
// text forms of numbers, dates and times built on them.
//
// The C library's numeric category stays "C" throughout, so that "%g", "%f" and the
// number readers always use "."; the user's symbols are applied to finished program-
// form text (LocalizeNumberText) and removed from typed text (DelocalizeNumberText).
#include "foundation/locale_format.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// English names behind the neutral settings. MakeNeutral cuts the abbreviations from their first
// three letters, so the order here is the index order of monthNames and monthAbbrevs: January is
// 0.
const char *const kMonthNames[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};
// Sunday comes first because FormatPicture indexes the day names with WeekdayOfDayNumber(...) - 1,
// and DAY_1 of the C library, read in InitDateLocale, is Sunday too.
const char *const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

// Fills in the names and leaves the other fields at the values LocaleSettings starts with. The
// size 4 for an abbreviation is three letters and the terminator: "September" gives "Sep".
LocaleSettings MakeNeutral() {
  LocaleSettings s;
  for (int i = 0; i < 12; ++i) {
    strcpyn(s.monthNames[i], kMonthNames[i], sizeof s.monthNames[i]);
    strcpyn(s.monthAbbrevs[i], kMonthNames[i], 4);
  }
  for (int i = 0; i < 7; ++i) {
    strcpyn(s.dayNames[i], kDayNames[i], sizeof s.dayNames[i]);
    strcpyn(s.dayAbbrevs[i], kDayNames[i], 4);
  }
  return s;
}

// The live record, built at first use so that code running before main can already ask for it. It
// is assigned in place later, so a reference taken from here shows the newer settings afterwards.
LocaleSettings &Settings() {
  static LocaleSettings settings = MakeNeutral();
  return settings;
}

// Gives DelocalizeNumberText the signature with an int answer that SetNumberTextDelocalizer is
// passed; the answer is 1 whatever the text was.
int DelocalizeHook(char *text) {
  DelocalizeNumberText(text);
  return 1;
}


// A numberFormat of 0 selects the locale's symbols; with another value the getters below answer
// '.', ',' and groups of 3.
bool UseLocaleNumbers() { return GetFormatSettingsInForce()->numberFormat == 0; }
// This one setting governs times as well as dates: FormatTimeValue and FormatTimeText ask it too.
bool UseLocaleDates() { return GetFormatSettingsInForce()->dateFormat == 0; }

void Lower(char *s) { StringToLower(s); }

void TrimInPlace(char *s) {
  TrimTrailingSpace(s);
  TrimLeadingBlanks(s);
}

// A locale text in the system character set; false when it is longer than 256 bytes
// or does not fit the destination.
bool LocaleText(const char *raw, char *out, int size, bool utf8) {
  // Get answers null when the locale could not be opened, so a caller may pass its result straight
  // in. On each failure here the destination is left untouched, which is how earlier names and
  // symbols survive a failed read.
  if (!raw) return false;
  if (std::strlen(raw) > 256) return false;
  // The conversion can change the length, so the fit is tested on the converted text. A text of 7
  // bytes needs a size of at least 8, for the terminator.
  std::string text = utf8 ? Utf8ToSystem(raw) : std::string(raw);
  if (static_cast<int>(text.size()) >= size) return false;
  strcpyn(out, text.c_str(), size);
  return true;
}

// The name the environment gives a category of the locale, as newlocale reads it.
std::string EnvironmentLocaleName(const char *category) {
  // The first variable that is set and not empty wins, in the order POSIX gives: LC_ALL overrides
  // the category's own variable, and LANG is the last resort. An empty variable counts as unset.
  for (const char *variable : {"LC_ALL", category, "LANG"}) {
    const char *value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

// 0 for a locale other than the classic one; 1 for "C" or "POSIX"; 2 for the classic one
// in UTF-8 ("C.UTF-8"), whose numbers, dates, times and address are the classic ones:
// both are had without reading the locale's files.
int ClassicLocale(const std::string &name) {
  if (name == "C" || name == "POSIX") return 1;
  if (name == "C.UTF-8" || name == "C.utf8") return 2;
  return 0;
}

// Owns one locale_t for the length of a scope, opened for a single category. The mask is expected
// to be the numeric, time or address one, since a mask other than the first two is looked up as
// LC_ADDRESS. Use it as a local and do not copy it: both copies would free the same locale.
struct LocaleHandle {
  locale_t loc = nullptr;
  bool utf8 = false;
  explicit LocaleHandle(int mask) {
    const char *category = mask == LC_NUMERIC_MASK ? "LC_NUMERIC" : mask == LC_TIME_MASK ? "LC_TIME" : "LC_ADDRESS";
    const int classic = ClassicLocale(EnvironmentLocaleName(category));
    if (classic) {
      loc = newlocale(mask, "C", nullptr);
      utf8 = classic == 2;
      return;
    }
    // The empty name makes newlocale read the environment itself. It gives null when the named
    // locale is not installed; loc then stays null and the init functions give up with 0.
    loc = newlocale(mask, "", nullptr);
    if (loc) {
      const char *codeset = nl_langinfo_l(CODESET, loc);
      utf8 = codeset && (StringsEqualNoCase(codeset, "UTF-8") || StringsEqualNoCase(codeset, "utf8"));
    }
  }
  ~LocaleHandle() {
    if (loc) freelocale(loc);
  }
  // The text belongs to the locale, so it must be copied or used up while the handle lives.
  const char *Get(nl_item item) const { return loc ? nl_langinfo_l(item, loc) : nullptr; }
};

// Appends picture text within a bounded buffer.
void Append(std::string *out, const char *text) { out->append(text); }

// Turns a strftime pattern of the locale into a Windows-style picture.
std::string PictureFromStrftime(const char *pattern, const char *ampmPattern) {
  // Walks the pattern once: a % field becomes picture letters, other text is copied as a literal.
  // "%d.%m.%Y" gives "dd.MM.yyyy". A null pattern gives an empty picture.
  std::string out;
  for (const char *p = pattern; p && *p; ++p) {
    if (*p != '%') {
      // A literal letter that FormatPicture would read as a field is put in quotes, and an
      // apostrophe is doubled: "%H h %M" gives "HH 'h' mm". Unquoted, that h would print the hour
      // a second time.
      if (*p == '\'') out += "''";
      else if (std::strchr("dMyhHmstg", *p)) { out += '\''; out += *p; out += '\''; }
      else out += *p;
      continue;
    }
    ++p;
    while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#') ++p;
    switch (*p) {
      case 'd': Append(&out, "dd"); break;
      case 'e': Append(&out, "d"); break;
      case 'm': Append(&out, "MM"); break;
      case 'b': case 'h': Append(&out, "MMM"); break;
      case 'B': Append(&out, "MMMM"); break;
      case 'a': Append(&out, "ddd"); break;
      case 'A': Append(&out, "dddd"); break;
      case 'y': Append(&out, "yy"); break;
      case 'Y': case 'G': Append(&out, "yyyy"); break;
      case 'D': Append(&out, "MM/dd/yy"); break;
      case 'F': Append(&out, "yyyy-MM-dd"); break;
      case 'H': Append(&out, "HH"); break;
      case 'k': Append(&out, "H"); break;
      case 'I': Append(&out, "hh"); break;
      case 'l': Append(&out, "h"); break;
      case 'M': Append(&out, "mm"); break;
      case 'S': Append(&out, "ss"); break;
      case 'p': case 'P': Append(&out, "tt"); break;
      case 'T': Append(&out, "HH:mm:ss"); break;
      case 'R': Append(&out, "HH:mm"); break;
      case 'r':
        // %r stands for the locale's own 12-hour pattern. A pattern that itself contains %r is
        // refused, and the inner call gets no pattern, so the recursion goes one level deep at
        // most.
        if (ampmPattern && *ampmPattern && !std::strstr(ampmPattern, "%r"))
          out += PictureFromStrftime(ampmPattern, nullptr);
        else
          Append(&out, "hh:mm:ss tt");
        break;
      case 'n': out += ' '; break;
      case 't': out += ' '; break;
      case '%': out += '%'; break;
      // The pattern ended right after a %. Leaving here keeps the loop's ++p from stepping past
      // the terminator.
      case '\0': return out;
      default: break;   // time zone and other fields have no picture
    }
  }
  return out;
}

// The literal text between two fields of a picture: fields are runs of one of the
// letters in `fields`; quoted text is literal.
void FieldSeparators(const char *picture, const char *fields, char *sep1, char *sep2) {
  // seps[0] gathers the text between the first and second field, seps[1] that between the second
  // and third. In "dd.MM.yyyy" with the fields "dMy" both are ".".
  std::string seps[2];
  int fieldCount = 0;
  const char *p = picture;
  // Stops once the third field has been passed, so text after it is not collected; text before the
  // first field is skipped by the test on fieldCount below.
  while (*p && fieldCount < 3) {
    if (std::strchr(fields, *p)) {
      // A run of the same letter is one field, whatever its length; a different letter directly
      // after it starts the next field, with an empty separator between.
      char c = *p;
      while (*p == c) ++p;
      ++fieldCount;
      continue;
    }
    if (fieldCount >= 1 && fieldCount <= 2) {
      if (*p == '\'') {
        ++p;
        while (*p && *p != '\'') seps[fieldCount - 1] += *p++;
        if (*p) ++p;
        continue;
      }
      seps[fieldCount - 1] += *p;
    }
    ++p;
  }
  // sep1 is left alone when nothing stood between the fields, so the caller's default stays. At
  // most three bytes are kept; both destinations must hold four.
  if (sep1 && !seps[0].empty()) strcpyn(sep1, seps[0].substr(0, 3).c_str(), 4);
  if (sep2) strcpyn(sep2, (seps[1].empty() ? seps[0] : seps[1]).substr(0, 3).c_str(), 4);
}

// Order of day, month and year in a date picture.
int DateOrderFromPicture(const char *picture) {
  // Compares the first place of each letter. In "yyyy-MM-dd" y is at 0, M at 5 and d at 8, which
  // gives 2. The codes are those FormatDateByOrder switches on; a picture that lacks a letter, or
  // has an order not listed here, gives 0 (month, day, year).
  const char *d = std::strchr(picture, 'd');
  const char *m = std::strchr(picture, 'M');
  const char *y = std::strchr(picture, 'y');
  if (!d || !m || !y) return 0;
  if (m < d && d < y) return 0;
  if (d < m && m < y) return 1;
  if (y < m && m < d) return 2;
  if (y < d && d < m) return 5;
  return 0;
}

// Appends text at *len and moves *len on by what was really written, keeping dst terminated after
// each append. Text that does not fit is cut without any sign to the caller.
void Put(char *dst, int size, int *len, const char *text) {
  int n = static_cast<int>(std::strlen(text));
  // Leaves one byte for the terminator: with a size of 8 and 5 bytes used, a text of 4 bytes is
  // cut to 2. A full buffer gives 0 and the next line returns.
  if (*len + n >= size) n = size - 1 - *len;
  if (n <= 0) return;
  // Never leave half a double-byte character at the cut.
  char tmp[512];
  if (n < static_cast<int>(sizeof tmp)) {
    strcpyn(tmp, text, n + 1);
    // Measured again, because strcpyn may have stopped a byte early at the cut.
    n = static_cast<int>(std::strlen(tmp));
    std::memcpy(dst + *len, tmp, n);
  } else {
    std::memcpy(dst + *len, text, n);
  }
  *len += n;
  dst[*len] = '\0';
}

// Windows-style pictures over a date and/or a time. Letters of a part that is not given
// are copied as they stand.
int FormatPicture(char *dst, int size, const DateRec *date, const TimeRec *time,
                  const char *picture) {
  // The answer is 0 for a missing buffer or picture and 1 otherwise, also when Put had to cut the
  // text.
  if (!dst || size <= 0) return 0;
  dst[0] = '\0';
  if (!picture) return 0;
  const LocaleSettings &s = Settings();
  int len = 0;
  char buf[64];
  const char *p = picture;
  while (*p) {
    // A double-byte character is copied whole before any other test, so that its second byte is
    // not taken for a quote or a picture letter.
    if (IsLeadByte(p) && p[1]) {
      char two[3] = {p[0], p[1], 0};
      Put(dst, size, &len, two);
      p += 2;
      continue;
    }
    char c = *p;
    if (c == '\'') {
      ++p;
      // Two quotes together, outside quoted text, stand for one apostrophe; PictureFromStrftime
      // writes an apostrophe this way.
      if (*p == '\'') {
        Put(dst, size, &len, "'");
        ++p;
        continue;
      }
      while (*p && *p != '\'') {
        const char *next = NextChar(p);
        std::string chunk(p, next);
        Put(dst, size, &len, chunk.c_str());
        p = next;
      }
      // Steps over the closing quote. Quoted text without one runs to the end of the picture, and
      // p must then stay on the terminator.
      if (*p) ++p;
      continue;
    }
    // The length of the run picks the form of the field: for 5 March, "d" gives 5, "dd" 05, "ddd"
    // the short day name and "dddd" the full one.
    int run = 1;
    while (p[run] == c) ++run;
    bool handled = true;
    buf[0] = '\0';
    // A letter counts as a field when its part was passed in. Otherwise it falls through to the
    // copy at the end of the loop, so a date-only call keeps the time letters of the picture.
    if (date && (c == 'd' || c == 'M' || c == 'y' || c == 'g')) {
      if (c == 'd') {
        if (run == 1) std::snprintf(buf, sizeof buf, "%d", date->day);
        else if (run == 2) std::snprintf(buf, sizeof buf, "%02d", date->day);
        else {
          // The day name is computed from the day number, not stored in the date. A date that is
          // not set or has a negative year takes index 0, Sunday, so that the index stays inside
          // the tables.
          int wd = IsDateSet(*date) && date->year >= 0
                       ? WeekdayOfDayNumber(DayNumberFromDate(date)) - 1
                       : 0;
          strcpyn(buf, run == 3 ? s.dayAbbrevs[wd] : s.dayNames[wd], sizeof buf);
        }
      } else if (c == 'M') {
        // A month outside 1 to 12 takes the first name to keep the index in range; the numeric
        // forms below still print the month as it is.
        int m = date->month >= 1 && date->month <= 12 ? date->month - 1 : 0;
        if (run == 1) std::snprintf(buf, sizeof buf, "%d", date->month);
        else if (run == 2) std::snprintf(buf, sizeof buf, "%02d", date->month);
        else strcpyn(buf, run == 3 ? s.monthAbbrevs[m] : s.monthNames[m], sizeof buf);
      } else if (c == 'y') {
        // The remainder of a negative number is negative in C++, hence the added 100: -5 % 100 is
        // -5, plus 100 is 95. For 2024 it is 24 + 100 = 124, then 24.
        if (run == 1) std::snprintf(buf, sizeof buf, "%d", ((date->year % 100) + 100) % 100);
        else if (run == 2) std::snprintf(buf, sizeof buf, "%02d", ((date->year % 100) + 100) % 100);
        else std::snprintf(buf, sizeof buf, "%04d", date->year);
      } else {
        // The letter g is taken as a field and printed as nothing, so it does not show up in the
        // text.
        buf[0] = '\0';   // no eras
      }
    } else if (time && (c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't')) {
      int hour = time->hour < 0 ? 0 : time->hour;
      if (c == 'h') {
        // Hours 0 and 12 both show as 12 on the 12-hour clock; 13 shows as 1.
        int h12 = hour % 12 == 0 ? 12 : hour % 12;
        std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", h12);
      } else if (c == 'H') {
        std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", hour);
      } else if (c == 'm') {
        std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", time->minute);
      } else if (c == 's') {
        std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", time->second);
      } else {
        const char *designator = hour < 12 ? s.am : s.pm;
        // A single t asks for the first character of the designator. When that is a double-byte
        // character nothing is written, since one byte of it would be half a character.
        if (run == 1) {
          buf[0] = designator[0];
          buf[1] = '\0';
          if (IsLeadByte(designator)) buf[0] = '\0';
        } else {
          strcpyn(buf, designator, sizeof buf);
        }
      }
    } else {
      handled = false;
    }
    if (handled) {
      Put(dst, size, &len, buf);
    } else {
      // Punctuation, blanks and letters without a meaning here are copied as a whole run.
      // FormatTimeMillis depends on this for its f letters.
      std::string chunk(p, p + run);
      Put(dst, size, &len, chunk.c_str());
    }
    p += run;
  }
  return 1;
}

}  // namespace

// ---- Settings ----

LocaleSettings NeutralLocaleSettings() { return MakeNeutral(); }

// A reference to the live record, not a snapshot: copy it to keep values across a later
// SetLocaleSettings.
const LocaleSettings &GetLocaleSettings() { return Settings(); }

// Stores a copy after deriving the parse separators and the lower-case designators from the
// display ones. Those derived fields are overwritten here, so a caller need not fill them. The
// init functions below store through this function to keep the two sets in step.
void SetLocaleSettings(const LocaleSettings &settings) {
  LocaleSettings s = settings;
  // With one symbol for both uses, DelocalizeNumberText would remove the decimal symbol along with
  // the grouping, so the pair goes back to '.' and ','. Two zero symbols are equal too and are
  // reset likewise.
  if (s.decimalSymbol == s.thousandsSymbol) {
    s.decimalSymbol = '.';
    s.thousandsSymbol = ',';
  }
  // The parse forms are the display separators without surrounding blanks and in lower case: a
  // display separator ". " is parsed as ".".
  strcpyn(s.dateParseSep1, s.dateSep1, sizeof s.dateParseSep1);
  strcpyn(s.dateParseSep2, s.dateSep2, sizeof s.dateParseSep2);
  TrimInPlace(s.dateParseSep1);
  TrimInPlace(s.dateParseSep2);
  Lower(s.dateParseSep1);
  Lower(s.dateParseSep2);
  strcpyn(s.timeParseSep1, s.timeSep1, sizeof s.timeParseSep1);
  strcpyn(s.timeParseSep2, s.timeSep2, sizeof s.timeParseSep2);
  TrimInPlace(s.timeParseSep1);
  TrimInPlace(s.timeParseSep2);
  Lower(s.timeParseSep1);
  Lower(s.timeParseSep2);
  // The designators get the same treatment; GetTimeParseParts hands these forms out.
  strcpyn(s.amLower, s.am, sizeof s.amLower);
  strcpyn(s.pmLower, s.pm, sizeof s.pmLower);
  TrimInPlace(s.amLower);
  TrimInPlace(s.pmLower);
  Lower(s.amLower);
  Lower(s.pmLower);
  // Stored last, when the record is complete, so that the live settings do not hold new separators
  // beside old parse forms.
  Settings() = s;
}

// Reads the decimal symbol, the grouping and the country. The answer is 1 when the numeric items
// were all usable; on 0 after the locale was opened, those that could be read are stored all the
// same and the others keep their earlier values.
int InitNumberLocale() {
  LocaleHandle h(LC_NUMERIC_MASK);
  if (!h.loc) return 0;
  // Starts from the settings in force and changes just the numeric and country fields. The date
  // and time functions do the same with their own fields, so the three may run in any order.
  LocaleSettings s = Settings();
  int ok = 1;
  char text[260];
  // The decimal symbol must be exactly one byte, because the settings keep it as a single char.
  if (LocaleText(h.Get(RADIXCHAR), text, sizeof text, h.utf8) && text[0] && !text[1])
    s.decimalSymbol = text[0];
  else
    ok = 0;
  if (LocaleText(h.Get(THOUSEP), text, sizeof text, h.utf8)) {
    // A separator of more than one byte (such as a UTF-8 no-break space) has no
    // one-character form; grouping is then shown without it.
    s.thousandsSymbol = text[1] ? 0 : text[0];
  } else {
    ok = 0;
  }
  const char *grouping = h.Get(GROUPING);
  if (grouping) {
    // The first byte is the size of the group nearest the decimal symbol, and it is used for the
    // whole number: a locale that groups by 3 and then by 2 is kept as 3.
    int group = static_cast<unsigned char>(grouping[0]);
    // An empty grouping or CHAR_MAX means the locale does not group. Both fields are cleared, and
    // either one at zero is enough to make LocalizeNumberText skip the grouping.
    if (group == 0 || group == CHAR_MAX) {
      s.digitGrouping = 0;
      s.thousandsSymbol = 0;
    } else {
      s.digitGrouping = static_cast<std::uint16_t>(group);
    }
  } else {
    ok = 0;
  }
  // The country's three-letter abbreviation comes with the address category.
  LocaleHandle address(LC_ADDRESS_MASK);
  // The country is optional: failing to read it leaves the earlier abbreviation and does not
  // change the answer.
  if (address.loc) {
    char country[sizeof s.countryAbbrev];
    if (LocaleText(address.Get(_NL_ADDRESS_COUNTRY_AB3), country, sizeof country, address.utf8))
      strcpyn(s.countryAbbrev, country, sizeof s.countryAbbrev);
  }
  SetLocaleSettings(s);
  return ok;
}

// Reads the short date picture, its order and separator, and the month and day names. The long
// date picture is not read from the locale and stays as it was. The answer tells about the short
// picture alone.
int InitDateLocale() {
  LocaleHandle h(LC_TIME_MASK);
  if (!h.loc) return 0;
  LocaleSettings s = Settings();
  int ok = 1;
  char text[260];
  if (LocaleText(h.Get(D_FMT), text, sizeof text, h.utf8)) {
    std::string picture = PictureFromStrftime(text, nullptr);
    // A picture that is too long is refused, not cut, since a cut one could lose a field. The
    // order and separators then stay with the old picture they belong to.
    if (picture.size() < sizeof s.shortDatePicture) {
      strcpyn(s.shortDatePicture, picture.c_str(), sizeof s.shortDatePicture);
      s.dateOrder = static_cast<std::uint16_t>(DateOrderFromPicture(s.shortDatePicture));
      // The default for a picture without text between its fields, such as "ddMMyyyy".
      char sep1[4] = "/", sep2[4] = "/";
      FieldSeparators(s.shortDatePicture, "dMy", sep1, sep2);
      // Both slots hold the same separator.
      strcpyn(s.dateSep1, sep1, sizeof s.dateSep1);
      strcpyn(s.dateSep2, sep1, sizeof s.dateSep2);
      (void)sep2;
    } else {
      ok = 0;
    }
  } else {
    ok = 0;
  }
  // The item numbers are listed one by one, as POSIX does not promise that they follow each other.
  static const nl_item kMon[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                   MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  static const nl_item kAbMon[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                     ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  static const nl_item kDay[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
  static const nl_item kAbDay[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                    ABDAY_5, ABDAY_6, ABDAY_7};
  // The answers are ignored on purpose of the loop's fallback: a name that is missing or too long
  // leaves the earlier name in its slot and does not make the function fail.
  for (int i = 0; i < 12; ++i) {
    LocaleText(h.Get(kMon[i]), s.monthNames[i], sizeof s.monthNames[i], h.utf8);
    LocaleText(h.Get(kAbMon[i]), s.monthAbbrevs[i], sizeof s.monthAbbrevs[i], h.utf8);
  }
  for (int i = 0; i < 7; ++i) {
    LocaleText(h.Get(kDay[i]), s.dayNames[i], sizeof s.dayNames[i], h.utf8);
    LocaleText(h.Get(kAbDay[i]), s.dayAbbrevs[i], sizeof s.dayAbbrevs[i], h.utf8);
  }
  SetLocaleSettings(s);
  return ok;
}

// Reads the time picture, what follows from it (clock, place of the mark, separator) and the
// designators. The answer tells about the picture alone.
int InitTimeLocale() {
  LocaleHandle h(LC_TIME_MASK);
  if (!h.loc) return 0;
  LocaleSettings s = Settings();
  int ok = 1;
  char text[260], ampm[260] = "";
  // Read before T_FMT, because that pattern may be just %r and then needs this one. If it cannot
  // be read, ampm stays empty and the fixed "hh:mm:ss tt" is used.
  LocaleText(h.Get(T_FMT_AMPM), ampm, sizeof ampm, h.utf8);
  if (LocaleText(h.Get(T_FMT), text, sizeof text, h.utf8)) {
    std::string picture = PictureFromStrftime(text, ampm);
    if (!picture.empty() && picture.size() < sizeof s.timePicture) {
      strcpyn(s.timePicture, picture.c_str(), sizeof s.timePicture);
      // The first hour letter decides the clock, and a t before it puts the mark in front.
      // "hh:mm:ss tt" gives twelveHour 1 and markBefore 0; "tt hh:mm:ss" gives 1 and 1.
      const char *firstHour = std::strpbrk(s.timePicture, "hH");
      const char *marker = std::strchr(s.timePicture, 't');
      s.twelveHour = (firstHour && *firstHour == 'h') ? 1 : 0;
      s.markBefore = (marker && firstHour && marker < firstHour) ? 1 : 0;
      char sep1[4] = ":", sep2[4] = ":";
      FieldSeparators(s.timePicture, "hHms", sep1, sep2);
      strcpyn(s.timeSep1, sep1, sizeof s.timeSep1);
      // Filled from sep1 as well, so both slots hold the first separator, as with dates.
      strcpyn(s.timeSep2, sep1, sizeof s.timeSep2);
    } else {
      ok = 0;
    }
  } else {
    ok = 0;
  }
  // Locales of the 24-hour clock often have no designators: the neutral ones stay.
  if (LocaleText(h.Get(AM_STR), text, sizeof s.am, h.utf8) && text[0])
    strcpyn(s.am, text, sizeof s.am);
  // The limit passed is the size of the field, not of the buffer, so a designator that is too long
  // is refused and the earlier one stays.
  if (LocaleText(h.Get(PM_STR), text, sizeof s.pm, h.utf8) && text[0])
    strcpyn(s.pm, text, sizeof s.pm);
  SetLocaleSettings(s);
  return ok;
}

void FreeTimeLocale() {
  // The time picture lives inside the settings record: nothing is allocated.
}

// Puts the numeric category back to "C", on which the "%g" and "%f" calls here depend, for
// instance after a library has called setlocale. The category is changed for the whole process.
void ResetNumericLocale() {
  const char *current = setlocale(LC_NUMERIC, nullptr);
  if (current && std::strcmp(current, "C") != 0) setlocale(LC_NUMERIC, "C");
  // A locale set by uselocale overrides the global one for its thread, so the setlocale above
  // would have no effect there. Passing 0 just asks; the change applies to the calling thread
  // alone.
  if (uselocale(static_cast<locale_t>(0)) != LC_GLOBAL_LOCALE) uselocale(LC_GLOBAL_LOCALE);
}

// Gives one setting as text. An unknown field answers 0 without an error message, while a
// destination that is missing or too small also posts one; in both cases a destination with room
// is emptied.
int GetLocaleInfoText(int field, char *destination, int size) {
  const LocaleSettings &s = Settings();
  char text[80] = "";
  switch (field) {
    // A symbol of 0, such as the thousands symbol of a locale without grouping, gives an empty
    // text and still succeeds.
    case kLocaleDecimal: text[0] = s.decimalSymbol; text[1] = 0; break;
    case kLocaleThousands: text[0] = s.thousandsSymbol; text[1] = 0; break;
    // Written in the Windows form, the group size followed by ";0": groups of 3 give "3;0".
    case kLocaleGrouping: std::snprintf(text, sizeof text, "%d;0", s.digitGrouping); break;
    case kLocaleDateSeparator: strcpyn(text, s.dateSep1, sizeof text); break;
    case kLocaleShortDate: strcpyn(text, s.shortDatePicture, sizeof text); break;
    case kLocaleLongDate: strcpyn(text, s.longDatePicture, sizeof text); break;
    case kLocaleTimeFormat: strcpyn(text, s.timePicture, sizeof text); break;
    case kLocaleTimeSeparator: strcpyn(text, s.timeSep1, sizeof text); break;
    case kLocaleAm: strcpyn(text, s.am, sizeof text); break;
    case kLocalePm: strcpyn(text, s.pm, sizeof text); break;
    case kLocaleCountryAbbrev: strcpyn(text, s.countryAbbrev, sizeof text); break;
    default:
      if (destination && size > 0) destination[0] = '\0';
      return 0;
  }
  // The text must fit with its terminator: "3;0" needs a size of 4. A text that does not fit is
  // not cut.
  if (!destination || size <= static_cast<int>(std::strlen(text))) {
    if (destination && size > 0) destination[0] = '\0';
    PostError(4, kMsgLocaleFieldTooLong, nullptr, nullptr);
    return 0;
  }
  strcpyn(destination, text, size);
  return 1;
}

int GetCountryAbbreviation(char *destination, int size) {
  return GetLocaleInfoText(kLocaleCountryAbbrev, destination, size);
}

// ---- Numbers ----

char GetDecimalSymbol() { return UseLocaleNumbers() ? Settings().decimalSymbol : '.'; }
char GetThousandsSymbol() { return UseLocaleNumbers() ? Settings().thousandsSymbol : ','; }
int GetDigitGrouping() { return UseLocaleNumbers() ? Settings().digitGrouping : 3; }

// Six significant digits, or more for larger numbers so that about two decimals remain. With
// localise set, the user's symbols are applied to the finished text.
void FormatDoubleG(double d, char *destination, int size, int localise) {
  if (!destination || size <= 0) return;
  char text[512];
  // Also true for negative zero, which is thereby printed as "0" without a sign.
  if (d == 0) {
    std::snprintf(text, sizeof text, "%.*g", 6, 0.0);
  } else {
    int digits = 6;
    // Infinity and NaN keep 6 digits: their logarithm is not finite and could not be converted to
    // int.
    if (std::isfinite(d)) {
      // For 1234567.891 the logarithm is 6.09, so 6 + 3 = 9 digits, giving "1234567.89". For
      // 123.456 it is 2 + 3 = 5, which is raised to 6. From 1e12 on the sum reaches 15 and the
      // digits drop back to 6, so such numbers print with an exponent.
      digits = static_cast<int>(std::trunc(std::log10(std::fabs(d)))) + 3;
      if (digits < 6 || digits >= 15) digits = 6;
    }
    std::snprintf(text, sizeof text, "%.*g", digits, d);
  }
  strcpyn(destination, text, size);
  if (localise) LocalizeNumberText(destination, size);
}

void FormatDoubleDefault(double d, char *destination, int size) {
  FormatDoubleG(d, destination, size, 0);
}

void FormatDecimalText(double d, char *destination, int size, int localise) {
  if (!destination || size <= 0) return;
  char text[512];
  // Fourteen digits hide the rounding noise of binary fractions: 0.1 + 0.2 prints as 0.3. The test
  // on zero drops the sign of negative zero.
  std::snprintf(text, sizeof text, "%.*g", 14, d == 0 ? 0.0 : d);
  strcpyn(destination, text, size);
  if (localise) LocalizeNumberText(destination, size);
}

// Fixed notation with up to twelve decimals and no exponent, in program form; there is no
// localised variant.
void FormatDouble12(double d, char *destination, int size) {
  if (!destination || size <= 0) return;
  // Large enough for the greatest double, which has 309 digits before the point and here twelve
  // after it.
  char text[512];
  std::snprintf(text, sizeof text, "%.12f", d);
  // Zeros are trimmed when there is a point, so "inf" and "nan" pass unchanged. 2.5 is first
  // "2.500000000000" and becomes "2.5"; 3 becomes "3." and then "3".
  if (std::strchr(text, '.')) {
    int n = static_cast<int>(std::strlen(text));
    while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
    if (n > 0 && text[n - 1] == '.') text[--n] = '\0';
  }
  strcpyn(destination, text, size);
}

// Turns program-form text into the user's form in place; size is that of the whole buffer, as
// grouping makes the text longer.
void LocalizeNumberText(char *text, int size) {
  if (!text) return;
  // Noted before grouping, because the separator may itself be a point: "1234" grouped with '.' is
  // "1.234", and that point must not be turned into a decimal symbol.
  bool hadPoint = FindChar(text, '.') != nullptr;
  char sep = GetThousandsSymbol();
  int group = GetDigitGrouping();
  if (group > 0 && sep) InsertDigitGrouping(text, size, sep, group);
  if (hadPoint) {
    char *last = FindLastChar(text, '.');
    if (last) *last = GetDecimalSymbol();
  }
}

// Inserts separators from right to left, one in each pass, and returns the room left in the
// buffer, counting the terminator's byte. When the room runs out it stops, leaving the groups
// already made.
int InsertDigitGrouping(char *text, int size, char separator, int group) {
  if (!text) return 0;
  int len = static_cast<int>(std::strlen(text));
  if (!separator || group <= 0) return size - len;
  // Each pass needs one byte for the separator besides the terminator.
  while (size - len >= 2) {
    // The leftmost separator marks where the previous pass stopped; the first pass starts from the
    // point or the end of the text. "1234567" becomes "1234,567" (7 - 3 = 4), then "1,234,567" (4
    // - 3 = 1), and position 1 ends the loop.
    const char *found = FindChar(text, separator);
    if (!found) found = FindChar(text, '.');
    int pos;
    if (found) {
      pos = static_cast<int>(found - text);
    } else {
      if (len <= group) break;
      pos = len;
    }
    if (pos <= group) break;
    int at = pos - group;
    bool digits = true;
    // The group and the character before it must be digits. This keeps "-123" from becoming
    // "-,123" and leaves text such as "1e+12" alone.
    for (int i = at - 1; i < at + group; ++i)
      if (text[i] < '0' || text[i] > '9') digits = false;
    if (!digits) break;
    // Moves the tail by one, with the + 1 in the count taking the terminator along.
    std::memmove(text + at + 1, text + at, len - at + 1);
    text[at] = separator;
    len = static_cast<int>(std::strlen(text));
  }
  return size - len;
}

void DelocalizeNumberText(char *text) {
  if (!text) return;
  // The thousands symbol goes first: in "1.234.567,5" the points are removed, giving "1234567,5",
  // and then the comma becomes the point. The other way round, the new point would be removed as
  // well.
  RemoveCharAll(text, GetThousandsSymbol());
  char decimal = GetDecimalSymbol();
  if (decimal && decimal != '.') {
    char *last = FindLastChar(text, decimal);
    if (last) *last = '.';
  }
}

void RemoveCharAll(char *text, char c) {
  // A zero symbol means that the locale has no separator, and there is then nothing to remove.
  if (!text || !c) return;
  char *out = text;
  const char *p = text;
  while (*p) {
    const char *next = NextChar(p);
    // Compares single-byte characters only, so the second byte of a double-byte one that happens
    // to equal c is kept. Writing in place works because out does not get ahead of p.
    if (next - p == 1 && *p == c) {
      p = next;
      continue;
    }
    while (p < next) *out++ = *p++;
  }
  *out = '\0';
}

// ---- Dates ----

int FormatDateByOrder(char *destination, int size, const DateRec *date, int order,
                      const char *sep1, const char *sep2, char *pattern) {
  // Prints the numbers as they stand: whether the date is set or possible is for the caller to
  // check. Missing separators count as empty.
  if (!destination || size <= 0) return 0;
  destination[0] = '\0';
  if (!sep1) sep1 = "";
  if (!sep2) sep2 = "";
  char text[128];
  const char *picture;
  // Same codes as DateOrderFromPicture. Order 1 with "." gives "05.03.2024" for 5 March 2024 and
  // the pattern "dd.mm.yyyy".
  switch (order) {
    case 0:
      std::snprintf(text, sizeof text, "%02d%s%02d%s%04d", date->month, sep1, date->day, sep2, date->year);
      picture = "mm%sdd%syyyy";
      break;
    case 1:
      std::snprintf(text, sizeof text, "%02d%s%02d%s%04d", date->day, sep1, date->month, sep2, date->year);
      picture = "dd%smm%syyyy";
      break;
    case 2:
      std::snprintf(text, sizeof text, "%04d%s%02d%s%02d", date->year, sep1, date->month, sep2, date->day);
      picture = "yyyy%smm%sdd";
      break;
    case 5:
      std::snprintf(text, sizeof text, "%04d%s%02d%s%02d", date->year, sep1, date->day, sep2, date->month);
      picture = "yyyy%sdd%smm";
      break;
    default:
      if (pattern) pattern[0] = '\0';
      return 0;
  }
  strcpyn(destination, text, size);
  // The picture is itself a format whose two %s take the separators. The caller's pattern buffer
  // must hold 32 bytes. Here mm means the month, unlike in the pictures of FormatPicture.
  if (pattern) std::snprintf(pattern, 32, picture, sep1, sep2);
  return 1;
}

int FormatDateWithPattern(char *destination, int size, const DateRec *date, int order,
                          const char *sep1, const char *sep2) {
  return FormatDateByOrder(destination, size, date, order, sep1, sep2, nullptr);
}

// Without the locale the form is month/day/year. Each separator buffer must hold four bytes, and
// any of the pointers may be null.
void GetDateOrderAndSeparators(int useLocale, int *order, char *sep1, char *sep2) {
  const LocaleSettings &s = Settings();
  if (order) *order = useLocale ? s.dateOrder : 0;
  if (sep1) strcpyn(sep1, useLocale ? s.dateSep1 : "/", 4);
  if (sep2) strcpyn(sep2, useLocale ? s.dateSep2 : "/", 4);
}

// localise chooses between text for the user and the compact program form: 5 March 2024 is
// "20240305" without it. With it, the user's setting still decides between the locale's order and
// month/day/year. A date that is not set gives an empty text.
void FormatDateValue(char *destination, int size, int localise, const DateRec *date) {
  if (!destination || size <= 0) return;
  destination[0] = '\0';
  if (!date || !IsDateSet(*date)) return;
  if (localise) {
    int order;
    char sep1[4], sep2[4];
    GetDateOrderAndSeparators(UseLocaleDates(), &order, sep1, sep2);
    FormatDateByOrder(destination, size, date, order, sep1, sep2, nullptr);
  } else {
    FormatDateByOrder(destination, size, date, 2, "", "", nullptr);
  }
}

int FormatDateLocale(char *destination, int size, const DateRec *date, const char *picture) {
  if (!destination || size <= 0) return 0;
  destination[0] = '\0';
  // Impossible dates such as 30 February are refused with an empty text. The month is tested
  // before DaysInMonth is asked about it.
  if (!date || !IsDateSet(*date) || date->month > 12 ||
      date->day > DaysInMonth(date->month, IsLeapYear(date->year)))
    return 0;
  return FormatPicture(destination, size, date, nullptr, picture);
}

// Gives the short picture for 0 and the long one for 1. A picture that does not fit is refused,
// not cut, and the destination is then left as it was.
int GetLocaleDateFormat(char *destination, int size, int which) {
  if (!destination || size <= 0) return 0;
  const char *picture;
  if (which == 0) picture = Settings().shortDatePicture;
  else if (which == 1) picture = Settings().longDatePicture;
  else return 0;
  if (static_cast<int>(std::strlen(picture)) >= size) return 0;
  strcpyn(destination, picture, size);
  return 1;
}

// ---- Times ----

int FormatTimeLocale(char *destination, int size, const TimeRec *time, const char *picture) {
  TimeRec midnight{0, 0, 0, 0};
  // No time, or one with a negative hour, is shown as midnight instead of failing.
  if (!time || time->hour < 0) time = &midnight;
  if (!IsValidTime(time)) {
    if (destination && size > 0) destination[0] = '\0';
    return 0;
  }
  return FormatPicture(destination, size, nullptr, time, picture);
}

// FormatPicture has no milliseconds field and copies f as it stands; the letters are replaced here
// afterwards. 9:05:07.045 with "HHmmssfff" is first "090507fff", then "090507045".
int FormatTimeMillis(char *destination, int size, const TimeRec *time, const char *picture) {
  if (!FormatTimeLocale(destination, size, time, picture)) return 0;
  char digits[8];
  // Follows the same rule as FormatTimeLocale: a time that is shown as midnight has no
  // milliseconds either.
  std::snprintf(digits, sizeof digits, "%03d", time && time->hour >= 0 ? time->milliseconds % 1000 : 0);
  int next = 0;
  for (char *p = destination; *p && next < 3; p = NextChar(p)) {
    if (*p == 'f' && !IsLeadByte(p)) *p = digits[next++];
  }
  return 1;
}

// The 12-hour picture serves when the locale is not wanted or its picture is empty.
void GetTimeFormatPattern(int useLocale, char *destination, int size) {
  const char *picture = "h:mm:ss tt";
  if (useLocale && Settings().timePicture[0]) picture = Settings().timePicture;
  strcpyn(destination, picture, size);
}

// The display forms, for building a time without a picture. The am and pm buffers must hold 20
// bytes and the separators 4; a null pointer skips its item.
void GetTimeFormatParts(int useLocale, int *twelveHour, int *markBefore, char *am, char *pm,
                        char *sep1, char *sep2) {
  const LocaleSettings &s = Settings();
  if (twelveHour) *twelveHour = useLocale ? s.twelveHour : 1;
  if (markBefore) *markBefore = useLocale ? s.markBefore : 0;
  if (am) strcpyn(am, useLocale ? s.am : "AM", 20);
  if (pm) strcpyn(pm, useLocale ? s.pm : "PM", 20);
  if (sep1) strcpyn(sep1, useLocale ? s.timeSep1 : ":", 4);
  if (sep2) strcpyn(sep2, useLocale ? s.timeSep2 : ":", 4);
}

// As GetTimeFormatParts, with the same buffer sizes, but giving the trimmed lower-case forms that
// SetLocaleSettings derived. Text compared with them has to be in lower case too.
void GetTimeParseParts(int useLocale, int *twelveHour, int *markBefore, char *am, char *pm,
                       char *sep1, char *sep2) {
  const LocaleSettings &s = Settings();
  if (twelveHour) *twelveHour = useLocale ? s.twelveHour : 1;
  if (markBefore) *markBefore = useLocale ? s.markBefore : 0;
  if (am) strcpyn(am, useLocale ? s.amLower : "am", 20);
  if (pm) strcpyn(pm, useLocale ? s.pmLower : "pm", 20);
  if (sep1) strcpyn(sep1, useLocale ? s.timeParseSep1 : ":", 4);
  if (sep2) strcpyn(sep2, useLocale ? s.timeParseSep2 : ":", 4);
}

// Uses the locale's picture or, without localise, the compact "HHmmssfff". Unlike
// FormatTimeLocale, a missing time gives an empty text here, not midnight.
void FormatTimeValue(char *destination, int size, int localise, const TimeRec *time) {
  if (!destination || size <= 0) return;
  destination[0] = '\0';
  if (!time || time->hour < 0) return;
  char picture[64];
  if (localise) GetTimeFormatPattern(UseLocaleDates(), picture, sizeof picture);
  else strcpyn(picture, "HHmmssfff", sizeof picture);
  FormatTimeMillis(destination, size, time, picture);
}

// Builds the user's form from its parts instead of the picture, so that milliseconds are included:
// 13:05:07.250 on the 12-hour clock is "01:05:07.250 PM". Without localise it is the same as
// FormatTimeValue.
void FormatTimeText(const TimeRec *time, char *destination, int size, int localise) {
  if (!destination || size <= 0) return;
  destination[0] = '\0';
  if (!time || time->hour < 0) return;
  if (!localise) {
    FormatTimeValue(destination, size, 0, time);
    return;
  }
  int twelveHour = 1, markBefore = 0;
  char am[20], pm[20], sep1[4], sep2[4];
  GetTimeFormatParts(UseLocaleDates(), &twelveHour, &markBefore, am, pm, sep1, sep2);
  int hour = time->hour;
  // Chosen from the 24-hour value, before the next line folds 13 to 1 and loses the half of the
  // day.
  const char *designator = hour < 12 ? am : pm;
  if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
  // The decimal symbol follows the number setting, while the rest of the text follows the date
  // setting.
  char decimal[2] = {GetDecimalSymbol(), 0};
  char text[160];
  std::snprintf(text, sizeof text, "%s%s%02d%s%02d%s%02d%.1s%03d%s%s",
                twelveHour && markBefore ? designator : "", twelveHour && markBefore ? " " : "",
                hour, sep1, time->minute, sep2, time->second, decimal, time->milliseconds % 1000,
                twelveHour && !markBefore ? " " : "", twelveHour && !markBefore ? designator : "");
  strcpyn(destination, text, size);
}

// ---- Dates with times ----

namespace {

// Writes the date, then the time into what is left of the buffer. If either part is missing the
// whole text is empty, so a date is not shown alone for lack of a time.
void FormatDateTimeWith(char *destination, int size, const DateTimeRec *dt, int localise,
                        bool clockForm) {
  if (!destination || size <= 0) return;
  destination[0] = '\0';
  if (!dt || !IsDateSet(dt->date) || dt->time.hour < 0) return;
  FormatDateValue(destination, size, localise, &dt->date);
  int len = static_cast<int>(std::strlen(destination));
  // Only the user's form has a space; the program form runs on, as in "20240305130507250".
  if (localise && len + 1 < size) {
    destination[len++] = ' ';
    destination[len] = '\0';
  }
  // With no room for even one character of the time, the text ends after the date.
  if (len + 1 >= size) return;
  if (clockForm) FormatTimeText(&dt->time, destination + len, size - len, localise);
  else FormatTimeValue(destination + len, size - len, localise, &dt->time);
}

}  // namespace

// The time follows the picture, so the user's form shows milliseconds only if the picture asks for
// them.
void FormatDateTimeValue(char *destination, int size, const DateTimeRec *dt, int localise) {
  FormatDateTimeWith(destination, size, dt, localise, false);
}

// The user's form has the time with milliseconds, as FormatTimeText writes it. Without localise
// the result equals that of FormatDateTimeValue.
void FormatDateTimeLocale(char *destination, int size, const DateTimeRec *dt, int localise) {
  FormatDateTimeWith(destination, size, dt, localise, true);
}

// The caller gives the order, separators and time picture, and the user's settings are not asked
// for them. The date is not tested for being set, and a negative hour shows as midnight, where
// FormatDateTimeValue would give an empty text.
void FormatDateTimeWithPattern(char *destination, int size, const DateTimeRec *dt, int order,
                               const char *sep1, const char *sep2, const char *timePicture) {
  if (!destination || size <= 0) return;
  destination[0] = '\0';
  if (!dt) return;
  // An unknown order leaves the destination empty, and no time is added.
  if (!FormatDateByOrder(destination, size, &dt->date, order, sep1, sep2, nullptr)) return;
  int len = static_cast<int>(std::strlen(destination));
  if (len + 1 < size) {
    destination[len++] = ' ';
    destination[len] = '\0';
  }
  if (len + 1 >= size) return;
  FormatTimeMillis(destination + len, size - len, &dt->time, timePicture);
}

// The number readers rewrite locale text through us.
void InstallLocaleNumberHooks() { SetNumberTextDelocalizer(DelocalizeHook); }

}  // namespace cv
