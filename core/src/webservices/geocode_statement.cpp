// The Geocode statement's form for a geocoding connection:
//   Geocode connection
//     Input [Table table [Metadata]] field = expression [, field = expression ...]
//     Output [Into (Table table [Key column = expression] | Variable variable)]
//            [Point [On | Off] [Symbol ...] [,]]
//            [[Columns] column = result [, [Columns] column = result ...]]
//     [Interactive [On [Max Candidates (n | All)] [CloseMatchesOnly [On | Off]]
//                  | Off [First | None]]]
// Before Columns a result is a result word (Latitude, Street, ResultCode ...); from Columns
// on it is a text naming a field of the service's answer. Everything is read and checked
// before the first address is sent.
#include <cstdio>
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "find/find_engine.h"
#include "webservices/geocode_connection.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/bound_expression.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "render/style_clause.h"
#include "language/lexer/token.h"
#include "platform/webservice/web_service_abi.h"
#include "webservices/geocode_request.h"

namespace cv {

// Parses the Geocode statement into one GeocodeRequest and, outside compile mode, hands it to
// GeocodeTableRows. The parts are read in the fixed order Input, Output, Interactive, because the
// Output part compiles its Key expression against the input table and falls back to that table as
// its target. The parsing functions work on the interpreter's current token and return 1 to go on
// or 0 to stop. In compile mode the same functions check the syntax, but connections, tables and
// columns are not looked up. The request owns the compiled expressions and frees them when the
// statement ends, whichever way it ends.
void InstallWebGeocodeStatement();

namespace {

// Pairs a language keyword with the code the request stores: an address field, or for results also
// a GeocodeResultKind. Codes must not be 0, which WordField returns for no match.
struct FieldWord {
  unsigned keyword;
  int field;
};

// Codes here run from 1 to 11. A field with a higher code would also need the check for a second
// field in ParseInputPart and the run's 12-slot address arrays widened.
const FieldWord kInputWords[] = {
    {kKwCountry, CV_WS_FIELD_COUNTRY},
    {kKwStreet, CV_WS_FIELD_STREET},
    {kKwStreet2, CV_WS_FIELD_STREET2},
    {kKwMunicipality, CV_WS_FIELD_MUNICIPALITY},
    {kKwMunicipalitysubdivision, CV_WS_FIELD_MUNICIPALITY_SUBDIVISION},
    {kKwCountrysubdivision, CV_WS_FIELD_COUNTRY_SUBDIVISION},
    {kKwCountrysecondarysubdivision, CV_WS_FIELD_COUNTRY_SECONDARY_SUBDIVISION},
    {kKwPostalcode, CV_WS_FIELD_POSTAL_CODE},
    {kKwSecondarypostalcode, CV_WS_FIELD_SECONDARY_POSTAL_CODE},
    {kKwPlacename, CV_WS_FIELD_PLACE_NAME},
    {kKwIntersectingstreet, CV_WS_FIELD_INTERSECTING_STREET},
};

// Adds to the input words the three results an address cannot supply: latitude, longitude and the
// result code. Attributes have no word here; they can be named only as text after Columns.
const FieldWord kResultWords[] = {
    {kKwLatitude, kResultLatitude},
    {kKwLongitude, kResultLongitude},
    {kKwCountry, CV_WS_FIELD_COUNTRY},
    {kKwStreet, CV_WS_FIELD_STREET},
    {kKwStreet2, CV_WS_FIELD_STREET2},
    {kKwMunicipality, CV_WS_FIELD_MUNICIPALITY},
    {kKwMunicipalitysubdivision, CV_WS_FIELD_MUNICIPALITY_SUBDIVISION},
    {kKwCountrysubdivision, CV_WS_FIELD_COUNTRY_SUBDIVISION},
    {kKwCountrysecondarysubdivision, CV_WS_FIELD_COUNTRY_SECONDARY_SUBDIVISION},
    {kKwPostalcode, CV_WS_FIELD_POSTAL_CODE},
    {kKwSecondarypostalcode, CV_WS_FIELD_SECONDARY_POSTAL_CODE},
    {kKwPlacename, CV_WS_FIELD_PLACE_NAME},
    {kKwIntersectingstreet, CV_WS_FIELD_INTERSECTING_STREET},
    {kKwResultcode, CV_WS_FIELD_RESULT_CODE},
};

// The texts that name a result from Columns on (the words above, without regard to case).
const char *const kResultNames[] = {nullptr,       "Country",     "Street",           "Street2",
                                    "Municipality", "MunicipalitySubdivision", "CountrySubdivision",
                                    "CountrySecondarySubdivision", "PostalCode", "SecondaryPostalCode",
                                    "PlaceName",   "IntersectingStreet", "ResultCode"};

// Looks at the current token without moving past it, so a caller that accepts the word calls
// NextToken itself. That lets ParseInputPart use it as a look-ahead too.
int WordField(const FieldWord *words, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (IsKeyword(words[i].keyword)) return words[i].field;
  return 0;
}

// Gives an empty text when the statement has run out of tokens, so error messages can use it at
// the end of input.
std::string CurrentTokenText() {
  char text[kTokenBufferSize] = "";
  if (HasCurrentToken()) TokenText(CurrentToken(), text, sizeof text);
  return text;
}

// Name of a result for messages. Attributes (13) and keys (103) give an empty text, but
// ResultFitsColumn accepts both before it would need their name.
const char *FieldKeyword(int field) {
  if (field == kResultLatitude) return "Latitude";
  if (field == kResultLongitude) return "Longitude";
  return field > 0 && field <= CV_WS_FIELD_RESULT_CODE ? kResultNames[field] : "";
}

// The running program's context, stored with the variable reference so the run can assign the
// point to it later. It is null outside program mode or when no hook is installed.
void *ProgramContext() {
  const ProgramControlHooks &h = GetProgramControlHooks();
  return (GetRunMode() == kRunModeProgram && h.currentProgram) ? h.currentProgram() : nullptr;
}

bool IsPostal(int field) { return field == CV_WS_FIELD_POSTAL_CODE || field == CV_WS_FIELD_SECONDARY_POSTAL_CODE; }

bool IsCharacterTag(unsigned tag) { return tag == kTagChar; }
bool IsIntegerColumnTag(unsigned tag) { return tag == kTagInteger || tag == kTagSmallInt || tag == kTagLargeInt; }

// Whether a column of this type takes the result; posts the result's message when not.
bool ResultFitsColumn(int kind, const ColumnInfo &c) {
  if (kind == kResultLatitude || kind == kResultLongitude) {
    if (c.type == kTagFloat || c.type == kTagDecimal) return true;
    PostError(4, kMsgNumberResult, FieldKeyword(kind), c.name);
    return false;
  }
  // Postal codes may go to integer columns as well as character ones, although the run supplies
  // them as text like the other address fields.
  if (IsPostal(kind)) {
    if (IsCharacterTag(c.type) || IsIntegerColumnTag(c.type)) return true;
    PostError(4, kMsgPostalResult, FieldKeyword(kind), c.name);
    return false;
  }
  // An attribute's type is not known before the answer arrives, and a key has the type of its
  // expression, so neither is held to a column type here.
  if (kind == kResultAttribute || kind == kResultKey || IsCharacterTag(c.type)) return true;
  PostError(4, kMsgCharacterResult, FieldKeyword(kind), c.name);
  return false;
}

// A table named by the statement: open (311 with its name otherwise).
TableRecord *OpenTableNamed(const char *name) {
  TableRecord *t = nullptr;
  if (!FindOpenTable(name, nullptr, &t) || !t) {
    // Drops whatever the lookup posted, so the user sees the one message that carries the table's
    // name.
    ClearErrors();
    PostTableNotOpen(kMsgTableNotOpen, name);
    return nullptr;
  }
  return t;
}

int ParseInputPart(GeocodeRequest &r) {
  // Without a Table clause r.input stays null, and the run then geocodes a single address from the
  // expressions.
  if (IsKeyword(kKwTable)) {
    NextToken();
    char name[kTableNameSize] = "";
    if (!ParseTableName(name)) return 0;
    // Metadata is accepted and skipped; it sets nothing in the request.
    if (IsKeyword(kKwMetadata)) NextToken();
    if (!IsCompileMode() && !(r.input = OpenTableNamed(name))) return 0;
  }
  // Indexed by field code, to check after the loop which fields were given.
  bool seen[16] = {};
  for (;;) {
    const int field = WordField(kInputWords, std::size(kInputWords));
    if (!field) {
      PostError(4, kMsgUnrecognizedWord, CurrentTokenText().c_str(), nullptr);
      return 0;
    }
    NextToken();
    if (!ExpectKeyword(kKwEqualSign)) return 0;
    MemHandle code = nullptr;
    if (!ParseBoundExpression(r.input, &code)) return 0;
    // A field given twice keeps the later expression.
    for (GeocodeInput &in : r.inputs) {
      // The replaced entry stays in the list with a null handle. ReadAddress and the destructor
      // both skip null handles, so it is neither evaluated nor freed again.
      if (in.field == field && in.code) {
        ffree2(&in.code);
        in.code = nullptr;
      }
    }
    r.inputs.push_back({field, code});
    seen[field] = true;
    if (IsKeyword(kKwComma)) {
      NextToken();
      continue;
    }
    // A field word straight after an expression means a comma was left out, which is reported as
    // such here; any other token ends the list and is left for the caller.
    if (WordField(kInputWords, std::size(kInputWords))) {
      PostError(4, kMsgSyntaxError, CurrentTokenText().c_str(), ",");
      return 0;
    }
    break;
  }
  if (!seen[CV_WS_FIELD_COUNTRY]) {
    PostError(4, kMsgGeocodeNeedsCountry, nullptr, nullptr);
    return 0;
  }
  bool other = false;
  // Country is code 1, so the loop looks at 2 to 11. Country with PostalCode (8) passes, while
  // Country alone is refused because it gives no place to look for.
  for (int f = 2; f < 12; ++f) other = other || seen[f];
  if (!other) {
    PostError(4, kMsgOnlyCountry, nullptr, nullptr);
    return 0;
  }
  return 1;
}

// One "column = result": the column must exist in the target, be a plain writable column
// and take the result's type.
int ParseColumnAssignment(GeocodeRequest &r, TableRecord *target, bool named) {
  char column[kTableNameSize] = "";
  if (!ParseTableName(column)) return 0;
  if (!ExpectKeyword(kKwEqualSign)) return 0;
  GeocodeOutput out{-1, 0, {}};
  if (!named) {
    // Before Columns the result must be one of the known words; WordField's 0 marks anything else.
    out.kind = WordField(kResultWords, std::size(kResultWords));
    if (!out.kind) {
      PostError(4, kMsgUnrecognizedWord, CurrentTokenText().c_str(), nullptr);
      return 0;
    }
    NextToken();
  } else {
    char *text = nullptr;
    if (!ParseTextHandleClause(&text, 0)) return 0;
    // The text is copied before its handle is freed, as the name is still needed below.
    const std::string name = text ? text : "";
    ffree2(&text);
    out.kind = kResultAttribute;
    out.key = name;
    // The name starts as an attribute and is changed to a known result when it matches one.
    // "postalcode" becomes kind 8 with an empty key, while a name not in the list stays kind 13
    // and keeps its text as the key.
    for (int f = 1; f <= CV_WS_FIELD_RESULT_CODE; ++f)
      if (StringsEqualNoCase(name.c_str(), kResultNames[f])) out.kind = f, out.key.clear();
    if (StringsEqualNoCase(name.c_str(), "Latitude")) out.kind = kResultLatitude, out.key.clear();
    if (StringsEqualNoCase(name.c_str(), "Longitude")) out.kind = kResultLongitude, out.key.clear();
  }
  // No tables are opened in compile mode, so the checks against the target have to wait until the
  // statement runs.
  if (IsCompileMode()) return 1;
  if (!target) {
    PostError(4, kMsgNoTargetTable, nullptr, nullptr);
    return 0;
  }
  int index = -1;
  if (!FindColumn(target, column, &index) || index < 0) {
    ClearErrors();
    PostError(4, kMsgColumnNotFound, column, target->name);
    return 0;
  }
  // FindColumn can succeed with an index past the table's own columns; this must be tested before
  // the index is used on target->columns.
  if (index >= target->columnCount) {
    PostError(4, kMsgColumnNotWritable, column, nullptr);
    return 0;
  }
  const ColumnInfo &c = target->columns[index];
  if (!c.editable) {
    PostError(4, kMsgReadOnlyColumn, column, nullptr);
    return 0;
  }
  if (!ResultFitsColumn(out.kind, c)) return 0;
  out.column = index;
  r.outputs.push_back(out);
  return 1;
}

int ParseOutputPart(GeocodeRequest &r) {
  if (IsKeyword(kKwInto)) {
    NextToken();
    if (IsKeyword(kKwTable)) {
      NextToken();
      char name[kTableNameSize] = "";
      if (!ParseTableName(name)) return 0;
      if (!IsCompileMode() && !(r.output = OpenTableNamed(name))) return 0;
      if (IsKeyword(kKwKey)) {
        NextToken();
        char column[kTableNameSize] = "";
        if (!ParseTableName(column) || !ExpectKeyword(kKwEqualSign)) return 0;
        if (!ParseBoundExpression(r.input, &r.keyCode)) return 0;
        if (!IsCompileMode()) {
          int index = -1;
          // Key also needs an input table, since its expression is evaluated for each input row;
          // without one it is refused with the same message.
          if (!r.input || !FindColumn(r.output, column, &index) || index < 0 || index >= r.output->columnCount) {
            ClearErrors();
            PostError(4, kMsgColumnNotFound, column, r.output->name);
            return 0;
          }
          r.outputs.push_back({index, kResultKey, {}});
        }
      }
    } else if (IsKeyword(kKwVariable)) {
      r.toVariable = true;
      if (!ParseVariableRef(&r.variableArray, nullptr, &r.variableIndex, 0)) return 0;
      r.variableContext = ProgramContext();
      // A variable receives the point and nothing else, so the word Point is required after it
      // and, further down, Point Off is refused.
      if (!IsKeyword(kKwPoint)) {
        ReportSyntaxError(kKwPoint);
        return 0;
      }
    } else {
      ReportSyntaxError(kKwTable);
      return 0;
    }
  }
  if (IsKeyword(kKwPoint)) {
    NextToken();
    r.points = ParseOnOff(1) != 0;
    if (r.toVariable && !r.points) {
      PostError(4, kMsgPointOffToVariable, nullptr, nullptr);
      return 0;
    }
    if (IsKeyword(kKwSymbol) && !ParseSymbolClause(&r.symbol)) return 0;
    if (IsKeyword(kKwComma)) NextToken();
    // The target is checked now, so a table that cannot hold points stops the statement before any
    // address is sent.
    if (!IsCompileMode() && !r.toVariable && r.points) {
      TableRecord *target = r.output ? r.output : r.input;
      if (!target) {
        PostError(4, kMsgNoObjectsForCoordSys, "", nullptr);
        return 0;
      }
      // A table without objects cannot take the points.
      if (!GetTableSourceRecord(target)) {
        PostError(4, kMsgReadOnlyColumn, LoadResString(kMsgObjectColumnName), nullptr);
        return 0;
      }
    }
  } else {
    // Leaving Point out means no objects are made; the run then writes only columns.
    r.points = false;
  }
  // Column results do not apply to a variable, so the next token is left for the Interactive part.
  if (r.toVariable) return 1;
  TableRecord *target = r.output ? r.output : r.input;
  bool named = false;
  for (;;) {
    if (IsKeyword(kKwColumns)) {
      // Stays on for the rest of the list: once Columns has appeared, each later result is read as
      // text, whether or not the word is repeated.
      named = true;
      NextToken();
    }
    // A column may bear a word of the language (Code, Name ...), but not one that begins
    // the Interactive part or the next statement.
    const Token *t = CurrentToken();
    const bool column = t && (t->tag == kTokenIdentifier || t->tag == kTagAlias ||
                              (t->tag == kTokenKeyword && !IsKeyword(kKwInteractive) && !IsStatementStartToken(t)));
    // With no column ahead the list simply ends, which allows output of points alone, but after
    // Columns at least one assignment must follow.
    if (!column) {
      if (named) {
        ReportSyntaxError(kKwEqualSign);
        return 0;
      }
      break;
    }
    if (!ParseColumnAssignment(r, target, named)) return 0;
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  return 1;
}

int ParseInteractivePart(GeocodeRequest &r) {
  if (!IsKeyword(kKwInteractive)) return 1;
  NextToken();
  r.interactive = ParseOnOff(0) != 0;
  if (r.interactive) {
    if (IsKeyword(kKwMax)) {
      NextToken();
      if (!ExpectKeyword(kKwCandidates)) return 0;
      if (IsKeyword(kKwAll)) {
        NextToken();
        // The run passes -1 on to the service as a request for all candidates. A positive number
        // is raised to the connection's least count if it is below it.
        r.maxCandidates = -1;
      } else {
        std::int32_t n = 0;
        if (!ParseLongClause(&n)) return 0;
        if (!IsCompileMode() && n < 1) {
          PostError(4, kMsgMaxCandidates, nullptr, nullptr);
          return 0;
        }
        r.maxCandidates = n;
      }
    }
    if (IsKeyword(kKwClosematchesonly)) {
      NextToken();
      r.closeMatchesOnly = ParseOnOff(1) != 0;
    }
  } else {
    if (IsKeyword(kKwFirst)) {
      NextToken();
      // Lets the run take the first candidate of an answer that is not a clean match, provided it
      // has a location. None, the other choice, is the default and is only skipped.
      r.first = true;
    } else if (IsKeyword(kKwNone)) {
      NextToken();
    }
    // With nobody to choose among candidates, the service is asked for close matches only, with
    // First as well as None.
    r.closeMatchesOnly = true;
  }
  return 1;
}

// Current token: the first after Geocode.
int RunWebGeocodeStatement() {
  GeocodeRequest r;
  // The current symbol style is the default; a Symbol clause after Point replaces it.
  r.symbol = CurrentStyles().symbol;
  if (!ParseLongClause(&r.connection)) return 0;
  if (!IsCompileMode() && !GetGeocodeConnection(r.connection)) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", r.connection);
    PostError(4, kMsgNoSuchConnection, "Geocode", text);
    return 0;
  }
  if (!ExpectKeyword(kKwInput) || !ParseInputPart(r)) return 0;
  if (!ExpectKeyword(kKwOutput) || !ParseOutputPart(r) || !ParseInteractivePart(r)) return 0;
  // Compiling ends here, with the syntax checked and nothing sent.
  if (IsCompileMode()) return 1;
  return GeocodeTableRows(&r) ? 1 : 0;
}

}  // namespace

// Frees the compiled expressions, which the request owns; the tables and the variable are only
// referred to. Copying a request would free the same handles twice, so it is passed by reference
// or pointer.
GeocodeRequest::~GeocodeRequest() {
  for (GeocodeInput &in : inputs)
    if (in.code) ffree2(&in.code);
  if (keyCode) ffree2(&keyCode);
}

// Until this has been called, the interpreter does not have this form of the statement.
void InstallWebGeocodeStatement() { SetWebGeocodeForm(RunWebGeocodeStatement); }

}  // namespace cv
