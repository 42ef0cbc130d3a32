// The reader of the plain native definition: the header lines, one Definition Table with
// a NATIVE type and its fields, nothing else, as this system's writer leaves a .TAB of a
// native table without metadata. Such a file is read here directly, in one read, without
// the statement runner (its interpreter state, its lexer, its change of folder); it
// describes the table exactly as running it would. Any file it does not take whole, any
// word or form it does not know, and any fault, are left to the statement runner, which
// then reads the file as if this reader had never looked at it.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "language/clauses/clause_parsers.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "language/lexer/token.h"
#include "language/statements/statement_files.h"
#include "tables/definition/table_definition.h"
#include "tables/open_tables.h"

namespace cv {

namespace {

// Larger files (some hundred fields and more, or long descriptions) are left to the runner.
constexpr std::size_t kMostBytes = 32 * 1024;
constexpr int kMostFields = 250;

struct PlainField {
  std::string name;
  std::uint8_t type = 0;
  std::int16_t width = 0;
  std::int16_t decimals = 0;
  std::string slot;  // the index slot as written; empty without an index
  int unique = 0;
};

struct PlainDefinition {
  long version = 0;
  int fileCharset = -1;
  TableTypeRecord type{};
  std::vector<PlainField> fields;
};

class Cursor {
 public:
  Cursor(const char *p, const char *end) : p_(p), end_(end) {}

  bool AtEnd() const { return p_ >= end_; }
  // Blanks, tabs and line ends between words.
  void SkipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n')) ++p_;
  }
  // A word of letters, digits and underscores that starts with a letter.
  bool Word(std::string *out) {
    SkipSpace();
    const char *s = p_;
    if (p_ >= end_ || !IsLetter(*p_)) return false;
    while (p_ < end_ && (IsLetter(*p_) || IsDigit(*p_) || *p_ == '_')) ++p_;
    // A word that runs into another kind of character ("name$", "a.b") is not plain.
    if (p_ < end_ && !IsEnd(*p_)) return false;
    out->assign(s, static_cast<std::size_t>(p_ - s));
    return true;
  }
  // The next word when the lexer reads it as that keyword.
  bool WordIs(unsigned keyword) {
    const char *back = p_;
    std::string w;
    if (Word(&w) && KeywordOfWord(w.c_str()) == static_cast<int>(keyword)) return true;
    p_ = back;
    return false;
  }
  // Decimal digits, at most four, without a leading zero.
  bool Number(std::string *out) {
    SkipSpace();
    const char *s = p_;
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    const std::size_t n = static_cast<std::size_t>(p_ - s);
    if (n == 0 || n > 4 || (n > 1 && *s == '0') || (p_ < end_ && !IsEnd(*p_))) return false;
    out->assign(s, n);
    return true;
  }
  bool Char(char c) {
    SkipSpace();
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }
  // A quoted text without quotes inside it.
  bool Quoted(std::string *out) {
    SkipSpace();
    if (p_ >= end_ || *p_ != '"') return false;
    const char *s = ++p_;
    while (p_ < end_ && *p_ != '"' && *p_ != '\n') ++p_;
    if (p_ >= end_ || *p_ != '"') return false;
    out->assign(s, static_cast<std::size_t>(p_ - s));
    ++p_;
    return p_ >= end_ || IsEnd(*p_);
  }
  // The next line, without its line feed; false when none ends in one.
  bool Line(std::string *out) {
    const char *feed = static_cast<const char *>(std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_)));
    if (!feed) return false;
    out->assign(p_, static_cast<std::size_t>(feed - p_));
    p_ = feed + 1;
    return true;
  }
  char Peek() const { return p_ < end_ ? *p_ : 0; }

 private:
  static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsEnd(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '(' || c == ')' || c == ',' || c == ';';
  }

  const char *p_;
  const char *end_;
};

// "!version n" of a version the statement runner reads as statements (300 on) and takes.
bool ReadVersionLine(const std::string &line, long *version) {
  static const char kPrefix[] = "!version ";
  const std::size_t n = sizeof kPrefix - 1;
  if (line.size() <= n || line.size() > n + 3 || !StringsEqualNoCaseN(line.c_str(), kPrefix, static_cast<int>(n)))
    return false;
  long v = 0;
  for (std::size_t i = n; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    v = v * 10 + (line[i] - '0');
  }
  if (line[n] == '0' || v < 300 || v > kMaxStatementFileVersion) return false;
  *version = v;
  return true;
}

bool ReadCharsetHeader(const std::string &line, int *charset) {
  static const char kPrefix[] = "!charset ";
  const std::size_t n = sizeof kPrefix - 1;
  if (line.size() <= n || !StringsEqualNoCaseN(line.c_str(), kPrefix, static_cast<int>(n))) return false;
  const std::string name = line.substr(n);
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  *charset = CharsetFromName(name.c_str());
  return *charset >= 0;
}

// A field name taken as written (an identifier, or a keyword that begins no statement and
// is no directive the file reader acts on wherever it stands) that the column check takes.
bool PlainFieldName(const std::string &name) {
  if (name.size() >= kTableNameSize) return false;
  const int keyword = KeywordOfWord(name.c_str());
  if (keyword == kKwInclude || keyword == kKwDefine) return false;
  if (keyword != kLexemeIdentifier && IsStatementStartKeyword(static_cast<unsigned>(keyword))) return false;
  return IsUsableNewColumnName(name.c_str()) != 0;
}

bool ReadField(Cursor *c, PlainField *f) {
  std::string word;
  if (!c->Word(&f->name) || !PlainFieldName(f->name) || !c->Word(&word)) return false;
  const int keyword = KeywordOfWord(word.c_str());
  std::string w, d;
  if (keyword == kKwChar) {
    if (!c->Char('(') || !c->Number(&w) || !c->Char(')')) return false;
    const int width = std::stoi(w);
    if (width < 1 || width > 254) return false;
    f->type = kTagChar;
    f->width = static_cast<std::int16_t>(width);
  } else if (keyword == kKwDecimal) {
    if (!c->Char('(') || !c->Number(&w) || !c->Char(',') || !c->Number(&d) || !c->Char(')'))
      return false;
    const int width = std::stoi(w), decimals = std::stoi(d);
    // Widths and decimals out of range are brought into it by the runner.
    if (width < 1 || width > 20 || decimals > (width < 2 ? 0 : width - 2)) return false;
    f->type = kTagDecimal;
    f->width = static_cast<std::int16_t>(width);
    f->decimals = static_cast<std::int16_t>(decimals);
  } else {
    f->type = static_cast<std::uint8_t>(PlainColumnTypeOfKeyword(static_cast<unsigned>(keyword)));
    if (!f->type) return false;
  }
  if (c->WordIs(kKwIndex)) {
    if (!c->Number(&f->slot)) return false;
    if (c->WordIs(kKwUnique)) f->unique = 1;
  }
  return c->Char(';');
}

// The whole text as a plain native definition, or false.
bool ParsePlain(const std::string &text, PlainDefinition *out) {
  for (unsigned char b : text)
    if (b >= 0x80 || b == '\r' || b == 0 || b == '\'' || b == '\\') return false;
  Cursor c(text.data(), text.data() + text.size());
  std::string line;
  if (!c.Line(&line) || !StringsEqualNoCase(line.c_str(), LoadResString(kResTableHeader))) return false;
  if (!c.Line(&line) || !ReadVersionLine(line, &out->version)) return false;
  if (!c.Line(&line) || !ReadCharsetHeader(line, &out->fileCharset)) return false;
  // No further header line ("!readentire_version", "!edit_version" ...).
  if (c.Peek() == '!') return false;
  if (!c.WordIs(kKwDefinition) || !c.WordIs(kKwTable)) return false;
  bool typed = false, fielded = false;
  std::string word;
  while (!(c.SkipSpace(), c.AtEnd())) {
    if (!typed && c.WordIs(kKwType)) {
      // NATIVE alone: the other words of the native kind (LINKED, WFS, QUERY) say more.
      int linked = 0, wfs = 0;
      if (!c.Word(&word) || !TableTypeRecordOfWord(word.c_str(), 0, &out->type, &linked, &wfs) ||
          out->type.kind != kSourceKindNative || linked || wfs || out->type.noDefaults ||
          out->type.options.alternateFormat)
        return false;
      std::string name;
      while (c.WordIs(kKwCharset)) {
        if (!c.Quoted(&name)) return false;
        const int id = CharsetFromName(name.c_str());
        if (id < 0) return false;
        out->type.options.charset = static_cast<std::int16_t>(id);
        out->type.options.neutralCharset = id == kCharsetNeutral;
        out->type.options.charsetGiven = 1;
      }
      typed = true;
    } else if (!fielded && c.WordIs(kKwFields)) {
      std::string n;
      if (!c.Number(&n)) return false;
      const int count = std::stoi(n);
      if (count < 1 || count > kMostFields) return false;
      out->fields.resize(static_cast<std::size_t>(count));
      for (PlainField &f : out->fields)
        if (!ReadField(&c, &f)) return false;
      fielded = true;
    } else {
      return false;
    }
  }
  return typed && fielded;
}

// The .TAB's bytes, read whole through its stream (opened in the system set as the runner
// opens it); false when it cannot be read or is too long to be a plain definition.
bool ReadWhole(int file, std::string *text) {
  VFileSetCharset(file, SystemCharset());
  if (!VFileOpenStream(file, kVFileRead, nullptr)) return false;
  char chunk[2048];
  bool ok = true;
  for (;;) {
    const std::size_t got = VFileReadItems(chunk, 1, sizeof chunk, file);
    if (got == 0) break;
    text->append(chunk, got);
    if (text->size() > kMostBytes) {
      ok = false;
      break;
    }
  }
  if (VFileError(file)) ok = false;
  VFileClose(file);
  return ok;
}

}  // namespace

int ReadPlainTableDefinition(OpenContext *ctx, StatementFileTable *table) {
  if (!ctx || !ctx->mode || !ctx->storage || !table || IsCompileMode()) return 0;
  // The declined file is read again by the runner: what this reader posted goes first,
  // which it can only tell apart from what was posted before it on an empty stack.
  const ErrorStack *stack = GetErrorStack();
  if (!stack || stack->entryCount != 0) return 0;
  std::string text;
  PlainDefinition plain;
  if (!ReadWhole(table->file, &text) || !ParsePlain(text, &plain)) {
    if (GetErrorStack()->entryCount != 0) ClearErrors();
    return 0;
  }
  TableStorage *s = ctx->storage;
  const int count = static_cast<int>(plain.fields.size());
  FieldDef *fields = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(count * sizeof(FieldDef)), &fields, nullptr)) {
    ClearErrors();
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    const PlainField &p = plain.fields[static_cast<std::size_t>(i)];
    FieldDef &f = fields[i];
    strcpyn(f.name, p.name.c_str(), sizeof f.name);
    f.type = p.type;
    f.width = p.width;
    f.decimals = p.decimals;
    if (!p.slot.empty() && !AttachFieldIndex(ctx, &f, p.slot.c_str(), p.unique)) {
      // The runner says which index and why.
      FreeFieldDefIndexes(&fields, count);
      ffree2(&fields);
      ClearErrors();
      return 0;
    }
  }
  // Taken: the context and the storage as the Definition Table statement leaves them.
  VFileSetCharset(table->file, plain.fileCharset);
  table->version = static_cast<std::int16_t>(plain.version);
  table->readEntireVersion = table->version;
  table->editVersion = table->version;
  ctx->stage = 1;
  ctx->result = kDefinitionTable;
  s->source.kind = plain.type.kind;
  s->source.options = plain.type.options;
  s->dbmsLinked = 0;
  s->wfsLinked = 0;
  FreeFieldDefIndexes(&s->fields, s->fieldCount);
  s->fieldCount = count;
  s->fields = fields;
  SetPendingSyntaxVersion(0);
  return 1;
}

}  // namespace cv
