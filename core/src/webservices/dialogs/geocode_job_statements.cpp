// The two statements of a geocode job. Each is built whole as a string and handed back
// only when all of it was written: a text that would pass the statement limit, or a name
// that would not read back as written, gives no statement at all rather than a cut one.
#include <cstdio>
#include <cstring>
#include <string>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "settings/preferences.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "dialogs/table_lists.h"
#include "tables/table_record.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"
#include "webservices/dialogs/geocode_job.h"

namespace cv {

namespace {

// Turns a geocode job into the text of its two statements. The Set Connection text combines the
// job's matching options with web service preferences read at build time, so the same job can give
// different text after a preference changes. The Geocode text is made from the job alone: input
// columns, output columns and the interactive clause. Both builders append to a StatementText,
// which remembers the first failure and ignores later pieces, so they test for failure once,
// through Finish at the end.
constexpr int kWebServiceSection = 15;
// Positions in the section, each tied to the width its reader fetches: the two offsets take eight
// bytes, the batch size four, and the unit, dictionary and multiple mark two.
constexpr int kPrefCenterOffset = 632;
constexpr int kPrefEndOffset = 640;
constexpr int kPrefOffsetUnit = 648;
constexpr int kPrefDictionary = 650;
constexpr int kPrefBatchSize = 652;
constexpr int kPrefMarkMultiple = 720;

// A preference that can't be fetched reads as 0, so the statement is still built, with a batch
// size of 0.
std::int32_t Pref32(int pos) {
  unsigned char b[4] = {};
  if (GetPreference(b, kWebServiceSection, pos, 4) != 1) return 0;
  return static_cast<std::int32_t>(GetU32(b));
}
std::int16_t Pref16(int pos) {
  unsigned char b[2] = {};
  if (GetPreference(b, kWebServiceSection, pos, 2) != 1) return 0;
  return static_cast<std::int16_t>(GetU16(b));
}
double PrefDouble(int pos) {
  double d = 0;
  if (GetPreference(&d, kWebServiceSection, pos, 8) != 1) return 0;
  return d;
}

const char *OnOff(int flag) { return flag ? "on" : "off"; }

// A text builder that refuses, rather than cuts, what would pass the limit.
class StatementText {
 public:
  // The size is checked before appending, so a piece goes in whole or not at all; a text of
  // exactly the limit is accepted.
  void Add(const std::string &s) {
    if (failed_) return;
    if (text_.size() + s.size() > kStatementBufferLimit) {
      Fail(kMsgStatementTooLong);
      return;
    }
    text_ += s;
  }
  // A quoted literal (inner quotes doubled); a text the lexer would not read back fails.
  void AddQuoted(const char *s) {
    // A double-byte text of the longest literal, every byte a quote, doubled.
    char quoted[4 * kMaxQuotedLiteral + 8];
    if (failed_) return;
    if (!QuoteStatementLiteral(s, quoted, static_cast<int>(sizeof quoted))) {
      // Message 0 keeps Finish from posting a second error on top of the one already posted.
      Fail(0);  // the reason is posted
      return;
    }
    Add(quoted);
  }
  // Clears the output first, so a failure leaves it empty. Success moves the text out, so a
  // builder is finished once.
  bool Finish(std::string *out) {
    out->clear();
    if (failed_) {
      if (message_) PostError(4, message_, nullptr, nullptr);
      return false;
    }
    *out = std::move(text_);
    return true;
  }

 private:
  void Fail(unsigned message) {
    if (failed_) return;
    failed_ = true;
    message_ = message;
  }
  std::string text_;
  bool failed_ = false;
  unsigned message_ = 0;
};

std::string Number(long n) { return std::to_string(n); }
// Up to six significant digits without trailing zeros: 12.50 is written 12.5.
std::string General(double d) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", d);
  return b;
}

// The selection flag wins over the table pointer; a null table without the flag gives an empty
// name.
std::string TableName(const TableRecord *t, bool selection) {
  if (selection) return kSelectionName;
  return t ? std::string(t->name) : std::string();
}

// A text field of the record, read no further than its size.
template <std::size_t N>
std::string Field(const char (&text)[N]) {
  // A field filled to its last byte has no terminator, so the length is bounded by the array size.
  return std::string(text, strnlen(text, N));
}

}  // namespace

std::string GeocodeInputTableName(const GeocodeJob &job) {
  return TableName(job.inputTable, job.inputIsSelection != 0);
}
std::string GeocodeOutputTableName(const GeocodeJob &job) {
  return TableName(job.outputTable, job.outputIsSelection != 0);
}

bool BuildGeocodeSetConnectionStatement(const GeocodeJob &job, long connection, std::string *out) {
  const GeocodeMatchOptions &o = job.options.options;
  StatementText s;
  s.Add("set connection " + Number(connection) + " geocode batch size " +
        Number(Pref32(kPrefBatchSize)) + " ");
  s.Add(std::string("resultcode markmultiple ") + OnOff(Pref16(kPrefMarkMultiple)) + " mixedcase " +
        OnOff(job.options.mixedCase) + " ");
  s.Add(std::string("match streetnumber ") + OnOff(o.matchStreetNumber) + ", streetname " +
        OnOff(o.matchStreetName) + ", municipality " + OnOff(o.matchMunicipality) +
        ", postalcode " + OnOff(o.matchPostalCode) + "  ");
  s.Add(std::string("fallback geographic ") + OnOff(o.fallbackGeographic) + ", postalcode " +
        OnOff(o.fallbackPostalCode) + "  ");
  // The order is the preference's numbering: 3 writes "prefer user ". An unreadable preference
  // gives 0 and so "all ".
  static const char *const kDictionaries[] = {"all ", "address ", "prefer address ", "prefer user ",
                                              "user "};
  const int dictionary = Pref16(kPrefDictionary);
  s.Add("dictionary ");
  if (dictionary >= 0 && dictionary <= 4) s.Add(kDictionaries[dictionary]);
  s.Add(" ");
  char unit[64] = {};
  // The unit counts only if the lookup succeeds and its text starts with neither a terminator nor
  // a space. The one unit serves both the center and the end distance.
  const bool hasUnit = UnitKeyword(Pref16(kPrefOffsetUnit), unit, sizeof unit) && unit[0] && unit[0] != ' ';
  s.Add("offset center " + General(PrefDouble(kPrefCenterOffset)) + " units ");
  if (hasUnit) {
    s.AddQuoted(unit);
    s.Add(" ,");
  }
  s.Add("end " + General(PrefDouble(kPrefEndOffset)) + " units ");
  if (hasUnit) s.AddQuoted(unit);
  return s.Finish(out);
}

bool BuildGeocodeStatement(const GeocodeJob &job, long connection, std::string *out) {
  StatementText s;
  s.Add("geocode " + Number(connection) + " ");

  // Input clause.
  s.Add("input table " + GeocodeInputTableName(job) + " ");
  // The field number indexes both the column names and the states. Number 10 differs by side: the
  // country code among the inputs, the result code among the outputs, so an entry can't be moved
  // from one table to the other unchecked.
  struct Assignment {
    const char *keyword;
    int field;
  };
  static const Assignment kInputs[] = {
      {"street", kGeoStreet},
      {"street2", kGeoStreet2},
      {"municipality", kGeoMunicipality},
      {"municipalitysubdivision", kGeoMunicipalitySubdivision},
      {"countrysubdivision", kGeoCountrySubdivision},
      {"countrysecondarysubdivision", kGeoCountrySecondarySubdivision},
      {"postalcode", kGeoPostalCode},
      {"secondarypostalcode", kGeoSecondaryPostalCode},
  };
  bool first = true;
  // Writes a comma before each item but the first, giving " street=Addr, postalcode=Zip". The flag
  // is shared by the lists below, so it is reset before each new list.
  auto separate = [&] {
    if (!first) s.Add(",");
    first = false;
  };
  for (const Assignment &a : kInputs) {
    const std::string column = Field(job.inputColumns[a.field]);
    // A column chosen earlier stays in the job when the geocode kind turns its field off; the
    // state keeps it out of the statement.
    if (!job.inputStates[a.field] || column.empty()) continue;
    separate();
    s.Add(std::string(" ") + a.keyword + "=" + column);
  }
  // A column is written as a bare name and a fixed code as a quoted literal: country=Land against
  // country="USA". They come from different slots of inputColumns.
  if (job.countrySource == kCountryFromColumn) {
    separate();
    s.Add(std::string(" country=") + Field(job.inputColumns[kGeoCountry]));
  } else if (job.countrySource == kCountryOneCode) {
    separate();
    s.Add(" country=");
    s.AddQuoted(Field(job.inputColumns[kGeoInCountryCode]).c_str());
  }
  s.Add(" ");

  // Output clause.
  s.Add("output ");
  if (job.outputChoice == kOutputIntoOther) s.Add("into table " + GeocodeOutputTableName(job) + " ");
  const std::string outputKey = Field(job.outputKey), inputKey = Field(job.inputKey);
  // The key clause needs both names, with the output table's column on the left.
  if (!outputKey.empty() && !inputKey.empty()) s.Add("key " + outputKey + " = " + inputKey + " ");
  if (job.options.createPoints)
    s.Add("point on " + SymbolClauseText(job.options.pointSymbol));
  else
    s.Add("point off");
  static const Assignment kOutputs[] = {
      {"street", kGeoStreet},
      {"street2", kGeoStreet2},
      {"municipality", kGeoMunicipality},
      {"municipalitysubdivision", kGeoMunicipalitySubdivision},
      {"countrysubdivision", kGeoCountrySubdivision},
      {"countrysecondarysubdivision", kGeoCountrySecondarySubdivision},
      {"postalcode", kGeoPostalCode},
      {"secondarypostalcode", kGeoSecondaryPostalCode},
      {"country", kGeoCountry},
      {"resultcode", kGeoOutResultCode},
      {"latitude", kGeoOutLatitude},
      {"longitude", kGeoOutLongitude},
  };
  first = true;
  for (const Assignment &a : kOutputs) {
    const std::string column = Field(job.outputColumns[a.field]);
    if (!job.outputStates[a.field] || column.empty()) continue;
    separate();
    // The reverse of the input clause: here the column is on the left and the keyword on the
    // right, as in " Lat=latitude".
    s.Add(std::string(" ") + column + "=" + a.keyword);
  }
  // Looks for a usable pair first, so that "columns" isn't written with nothing after it. The test
  // must match the skip condition in the loop below: state on, result name and column both
  // present. The pairs' states follow the 13 output columns, so pair 0 uses state 13.
  bool anyPair = false;
  for (int i = 0; i < kGeoExtraPairCount; ++i)
    if (job.outputStates[kGeoOutputTextCount + i] && !Field(job.extraResults[i][0]).empty() &&
        !Field(job.extraResults[i][1]).empty())
      anyPair = true;
  if (anyPair) {
    s.Add(" columns ");
    first = true;
    for (int i = 0; i < kGeoExtraPairCount; ++i) {
      const std::string name = Field(job.extraResults[i][0]), column = Field(job.extraResults[i][1]);
      if (!job.outputStates[kGeoOutputTextCount + i] || name.empty() || column.empty()) continue;
      separate();
      s.Add(" " + column + "=");
      s.AddQuoted(name.c_str());
    }
  }
  s.Add(" ");

  // Interactive clause.
  s.Add("interactive ");
  // Without interaction the unmatched choice decides, and a value other than kUnmatchedTakeFirst
  // gives "off none". With interaction that choice is ignored and the candidate limit is written:
  // -1 gives "all", 5 gives "5".
  if (!job.options.interactive) {
    s.Add(job.options.unmatchedChoice == kUnmatchedTakeFirst ? "off first " : "off none ");
  } else {
    const int most = job.options.options.maxCandidates;
    s.Add(std::string("on max candidates ") + (most < 0 ? std::string("all") : Number(most)) +
          " closematchesonly " + OnOff(job.options.options.closeMatchesOnly) + " ");
  }
  // A failure in an earlier piece, such as a country code that can't be quoted, comes out here as
  // false with an empty text.
  return s.Finish(out);
}

}  // namespace cv
