// The interchange file pair, read and written whole. The header is read token by token
// (line breaks carry no meaning, keywords ignore case); its object section is read by the
// shape builders (object_text_reader.cpp). The data file is split by the field rules of
// interchange_file.h.
#include "interchange/interchange_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_replacement.h"
#include "foundation/mbstring.h"
#include "objects/object_record.h"
#include "interchange/object_text.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "dialogs/progress_meter.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

bool ReadFileText(const char *path, std::string *out) {
  char found[kMaxPath];
  std::string p = path;
  if (CheckFileAccess(path, 0) != 0 && FindPathIgnoringCase(path, found, sizeof found)) p = found;
  const int file = NewVFileHandleUnchecked(p.c_str(), 0);
  if (!file) return false;
  bool ok = false;
  if (VFileOpenBinary(file, kVFileRead, nullptr) >= 0) {
    const int length = VFileLength(file);
    out->assign(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    ok = length >= 0 && (length == 0 || VFileRead(file, out->data(), length) == length);
    VFileClose(file);
  }
  VFileFree(file);
  return ok;
}

std::string DataPath(const char *path) {
  char p[kMaxPath];
  strcpyn(p, path, sizeof p);
  ReplaceExtension(p, ".cvd");
  return p;
}

bool DataFileExists(const std::string &path) {
  char found[kMaxPath];
  return CheckFileAccess(path.c_str(), 0) == 0 || FindPathIgnoringCase(path.c_str(), found, sizeof found);
}

bool HeaderError(const char *path, const char *expected) {
  PostError(4, kMsgInterchangeHeader, path, expected);
  return false;
}

// A list of numbers n, n, ...
void ReadNumberList(ObjectTextCursor *c, std::vector<int> *out, std::size_t keep) {
  double v = 0;
  while (ReadObjectTextNumber(c, &v)) {
    if (out->size() < keep) out->push_back(static_cast<int>(v));
    if (!ReadObjectTextPunct(c, ',')) break;
  }
}

bool ReadColumn(ObjectTextCursor *c, InterchangeColumn *col, const char *path) {
  std::string name, type;
  SkipObjectTextBlanks(c);
  if (!ReadObjectTextWord(c, &name)) return HeaderError(path, "column");
  // The name as written (the word reader lowers it).
  std::size_t end = c->pos, start = end - name.size();
  std::string original(c->text + start, name.size());
  strcpyn(col->name, original.c_str(), sizeof col->name);
  if (!ReadObjectTextWord(c, &type)) {
    PostError(4, kMsgColumnTypeUnreadable, col->name, nullptr);
    return false;
  }
  col->width = col->decimals = 0;
  struct Row { const char *word; std::uint8_t tag; } rows[] = {
      {"char", kTagChar}, {"decimal", kTagDecimal}, {"integer", kTagInteger},
      {"smallint", kTagSmallInt}, {"date", kTagDate}, {"logical", kTagLogical},
      {"float", kTagFloat}, {"time", kTagTime}, {"datetime", kTagDateTime},
      {"largeint", kTagLargeInt}};
  col->type = 0;
  for (const Row &r : rows)
    if (type == r.word) col->type = r.tag;
  if (!col->type) {
    PostError(4, kMsgColumnTypeUnreadable, col->name, nullptr);
    return false;
  }
  if (col->type == kTagChar || col->type == kTagDecimal) {
    double w = 0, d = 0;
    if (!ReadObjectTextPunct(c, '(') || !ReadObjectTextNumber(c, &w) ||
        (col->type == kTagDecimal && (!ReadObjectTextPunct(c, ',') || !ReadObjectTextNumber(c, &d))) ||
        !ReadObjectTextPunct(c, ')')) {
      PostError(4, kMsgColumnTypeUnreadable, col->name, nullptr);
      return false;
    }
    const double limit = col->type == kTagChar ? 254 : 20;
    col->width = static_cast<std::int16_t>(w < 1 ? 1 : w > limit ? limit : w);
    col->decimals = static_cast<std::int16_t>(d < 0 ? 0 : d > col->width ? col->width : d);
    // A Decimal column holds the point and a digit before it besides its decimals: one
    // whose decimals take more of its width (Decimal (5,4)) would make a table that reads
    // its own definition back with fewer decimals and then cannot open. Its values are
    // kept whole as floating point.
    if (col->type == kTagDecimal && col->decimals > (col->width < 2 ? 0 : col->width - 2)) {
      col->type = kTagFloat;
      col->width = col->decimals = 0;
    }
  }
  return true;
}

// Skips tokens up to one of the words (not consumed); the text skipped.
std::string SkipToWord(ObjectTextCursor *c, std::initializer_list<const char *> words) {
  const std::size_t start = c->pos;
  std::string w, s;
  double v;
  while (SkipObjectTextBlanks(c)) {
    if (PeekObjectTextWord(c, &w)) {
      for (const char *stop : words)
        if (w == stop) return std::string(c->text + start, c->pos - start);
      ReadObjectTextWord(c, nullptr);
    } else if (!ReadObjectTextNumber(c, &v) && !ReadObjectTextString(c, &s)) {
      ++c->pos;
    }
  }
  return std::string(c->text + start, c->pos - start);
}

// The set a file's texts are converted from or to: the named set when it differs from
// the system's and a conversion exists, else 0 (the texts stand as they are).
int SetToConvert(const std::string &name) {
  const int id = CharsetFromName(name.c_str());
  if (id <= 0 || id == SystemCharset() || CharsetCodePage(id) == SystemCodePage()) return 0;
  return IsConvertibleCharset(id) ? id : 0;
}

// The name in the header's Charset line, looked for before the header is parsed so that
// every text of the file (names, text objects, the data file) is converted at once.
std::string HeaderCharsetName(const std::string &text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::size_t at = text.find_first_not_of(" \t", pos);
    if (at < end && end - at > 7 && StringsEqualNoCaseN(text.c_str() + at, "charset", 7)) {
      const std::size_t open = text.find('"', at + 7);
      const std::size_t close = open < end ? text.find('"', open + 1) : std::string::npos;
      if (close != std::string::npos && close < end) return text.substr(open + 1, close - open - 1);
    }
    if (at < end && end - at >= 7 && StringsEqualNoCaseN(text.c_str() + at, "columns", 7)) break;
    pos = end + 1;
  }
  return "";
}

// The set a file's text is read from: the named set (SetToConvert), or UTF-8 for
// "Neutral" text that holds it.
int SetToRead(const std::string &name, const std::string &text) {
  if (CharsetFromName(name.c_str()) == kCharsetNeutral && Utf8TextKind(text.data(), text.size()) == 1)
    return kCharsetUtf8;
  return SetToConvert(name);
}

void ConvertWhole(int from, int to, std::string *text) {
  std::string out;
  if (!text->empty() && ConvertCharsetCopy(from, to, text->data(), text->size(), &out)) text->swap(out);
}

}  // namespace

std::vector<std::string> SplitInterchangeLine(const std::string &line, char delimiter) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    std::string field;
    bool kept = true;
    auto take = [&](char ch) {
      if (field.size() < static_cast<std::size_t>(kInterchangeMaxField) && kept) {
        const auto u = static_cast<unsigned char>(ch);
        field += (u < 32 && ch != '\t') ? ' ' : ch;
      } else {
        kept = false;  // the rest of a long field is dropped
      }
    };
    if (i < n && line[i] == '"') {
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            take('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        take(line[i++]);
      }
      while (i < n && line[i] != delimiter) ++i;  // text after the closing quote
    } else {
      while (i < n && line[i] != delimiter) take(line[i++]);
    }
    fields.push_back(field);
    if (i >= n) break;
    ++i;  // the delimiter
  }
  return fields;
}

std::string InterchangeColumnType(const InterchangeColumn &c) {
  char b[48];
  switch (c.type) {
    case kTagChar: std::snprintf(b, sizeof b, "Char(%d)", c.width); return b;
    case kTagDecimal: std::snprintf(b, sizeof b, "Decimal(%d, %d)", c.width, c.decimals); return b;
    case kTagInteger: return "Integer";
    case kTagSmallInt: return "SmallInt";
    case kTagDate: return "Date";
    case kTagLogical: return "Logical";
    case kTagFloat: return "Float";
    case kTagTime: return "Time";
    case kTagDateTime: return "DateTime";
    case kTagLargeInt: return "LargeInt";
    default: return "";
  }
}

void FreeInterchangeFile(InterchangeFile *f) {
  if (!f) return;
  for (ObjectHandle &h : f->objects) FreeObject(&h);
  f->objects.clear();
  f->rows.clear();
  f->quoted.clear();
}

void LoadDefaultCoordSys(CoordSys *cs) {
  // The preferences' table system; a clause that does not read gives the plain default
  // and leaves no message behind, nor takes away the messages already posted.
  SavedErrors saved;
  SaveErrors(&saved);
  PreferredCoordSys(cs);
  RestoreErrors(&saved);
}

int BeginInterchangeRead(const char *path, InterchangeFile *out, InterchangeReader *reader) {
  if (!path || !out || !reader) return 0;
  out->brokenAt = 0;
  reader->path = path;
  std::string &text = reader->text;
  text.clear();
  reader->data.clear();
  reader->dataPos = 0;
  reader->rowsRead = 0;
  reader->objectsEnded = false;
  if (!ReadFileText(path, &text)) {
    PostError(4, 923, path, nullptr);
    return 0;
  }
  // Ctrl-Z ends the file.
  const std::size_t eof = text.find('\x1a');
  if (eof != std::string::npos) text.resize(eof);
  const std::string setName = HeaderCharsetName(text);
  if (!setName.empty() && CharsetFromName(setName.c_str()) < 0) {
    // Read in another set, every text of the file would come out wrong.
    PostError(4, kMsgUnknownCharset, setName.c_str(), nullptr);
    return 0;
  }
  const int fileSet = SetToRead(setName, text);
  if (fileSet) ConvertWhole(fileSet, SystemCharset(), &text);
  reader->cursor = ObjectTextCursor{};
  ObjectTextCursor &c = reader->cursor;
  c.text = text.c_str();
  c.length = text.size();
  std::string w;
  if (!ReadObjectTextWord(&c, &w) || w != "version") return HeaderError(path, "Version");
  if (!ReadObjectTextNumber(&c, &out->version)) return HeaderError(path, "Version");
  if (out->version > 950) {
    char v[32];
    std::snprintf(v, sizeof v, "%g", out->version);
    PostError(4, kMsgInterchangeVersion, v, nullptr);
    return 0;
  }
  c.negateX = out->version < 2.0;
  out->hasCoordSys = 0;
  out->dataMissing = 0;
  for (;;) {
    if (!PeekObjectTextWord(&c, &w)) return HeaderError(path, "Columns");
    if (w == "columns") break;
    ReadObjectTextWord(&c, nullptr);
    std::string s;
    if (w == "charset") {
      if (!ReadObjectTextString(&c, &s)) return HeaderError(path, "Charset");
      if (CharsetFromName(s.c_str()) < 0) {
        PostError(4, kMsgUnknownCharset, s.c_str(), nullptr);
        return 0;
      }
      out->charset = s;
    } else if (w == "description") {
      if (!ReadObjectTextString(&c, &s)) return HeaderError(path, "Description");
      out->description = s;
    } else if (w == "delimiter") {
      if (!ReadObjectTextString(&c, &s)) return HeaderError(path, "Delimiter");
      out->delimiter = s.empty() ? '\t' : s[0];
    } else if (w == "unique") {
      ReadNumberList(&c, &out->unique, 29);
    } else if (w == "index") {
      ReadNumberList(&c, &out->index, out->unique.empty() ? 29 : 28);
    } else if (w == "rename") {
      out->rename = 1;
    } else if (w == "coordsys") {
      const std::string clause = SkipToWord(&c, {"transform", "columns"});
      if (!CoordSysFromClauseText(&out->cs, clause.c_str(), 1)) return HeaderError(path, "CoordSys");
      out->hasCoordSys = 1;
    } else if (w == "transform") {
      for (int i = 0; i < 4; ++i) {
        if (!ReadObjectTextNumber(&c, &out->transform[i])) return HeaderError(path, "Transform");
        if (i < 3) ReadObjectTextPunct(&c, ',');
      }
    } else {
      return HeaderError(path, "Columns");
    }
  }
  ReadObjectTextWord(&c, nullptr);
  if (!out->hasCoordSys) LoadDefaultCoordSys(&out->cs);
  double count = 0;
  if (!ReadObjectTextNumber(&c, &count) || count < 1 || count > 4000)
    return HeaderError(path, "Columns");
  out->columns.resize(static_cast<std::size_t>(count));
  for (InterchangeColumn &col : out->columns)
    if (!ReadColumn(&c, &col, path)) return 0;
  if (!ReadObjectTextWord(&c, &w) || w != "data") return HeaderError(path, "Data");
  c.scaleX = out->transform[0] == 0 ? 1 : out->transform[0];
  c.scaleY = out->transform[1] == 0 ? 1 : out->transform[1];
  c.shiftX = out->transform[2];
  c.shiftY = out->transform[3];
  // The data file, whole: its lines are split as the rows are read.
  const std::string dataPath = DataPath(path);
  if (out->allowMissingData && !DataFileExists(dataPath)) {
    out->dataMissing = 1;
    return 1;
  }
  std::string &data = reader->data;
  if (!ReadFileText(dataPath.c_str(), &data)) {
    PostError(4, 923, dataPath.c_str(), nullptr);
    return 0;
  }
  const std::size_t dataEnd = data.find('\x1a');
  if (dataEnd != std::string::npos) data.resize(dataEnd);
  if (const int dataSet = SetToRead(setName, data)) ConvertWhole(dataSet, SystemCharset(), &data);
  return 1;
}

int ReadInterchangeRows(InterchangeReader *reader, InterchangeFile *out, std::size_t maxRows) {
  if (!reader || !out || out->brokenAt) return 0;
  ObjectTextCursor &c = reader->cursor;
  const std::string &data = reader->data;
  std::string w;
  for (std::size_t n = 0; n < maxRows; ++n) {
    // The row's object clause; a second header is skipped.
    ObjectHandle h = nullptr;
    bool hasObject = false;
    while (!reader->objectsEnded) {
      if (!PeekObjectTextWord(&c, &w)) {
        reader->objectsEnded = true;
        if (SkipObjectTextBlanks(&c)) {
          ReadObjectText(&c, &out->cs, &h);  // posts the syntax error at the stray text
          FreeObject(&h);
          out->brokenAt = reader->rowsRead + 1;
          return 0;
        }
        break;
      }
      if (w == "version") {
        SkipToWord(&c, {"data"});
        ReadObjectTextWord(&c, nullptr);
        continue;
      }
      if (!ReadObjectText(&c, &out->cs, &h)) {
        // The rows before the damaged clause stay for an import to take in; the error
        // stays posted.
        FreeObject(&h);
        reader->objectsEnded = true;
        out->brokenAt = reader->rowsRead + 1;
        return 0;
      }
      if (c.beyondBounds) {
        // Held on the edge of the grid it would stand elsewhere: the row comes without it.
        c.beyondBounds = false;
        FreeObject(&h);
        ++reader->objectsBeyondBounds;
      }
      hasObject = true;
      break;
    }
    // The row's data line; rows and objects pair up: a row past the objects has none, an
    // object past the rows gets a row of empty values (nothing the file holds is dropped).
    const bool hasLine = reader->dataPos < data.size();
    if (!hasObject && !hasLine) return 0;
    std::vector<std::string> fields;
    if (hasLine) {
      std::size_t pos = reader->dataPos;
      std::size_t end = data.find_first_of("\r\n", pos);
      if (end == std::string::npos) end = data.size();
      fields = SplitInterchangeLine(data.substr(pos, end - pos), out->delimiter);
      pos = end;
      if (pos < data.size() && data[pos] == '\r') ++pos;
      if (pos < data.size() && data[pos] == '\n') ++pos;
      reader->dataPos = pos;
    }
    // A pair without its data file was asked for before the import; a data file that
    // is there but ends before the objects do (also one left empty) was cut short.
    if (hasObject && !hasLine && !out->dataMissing) ++reader->objectsWithoutLine;
    if (!hasObject && hasLine) ++reader->linesWithoutObject;
    fields.resize(out->columns.size());
    out->objects.push_back(h);
    out->rows.push_back(std::move(fields));
    ++reader->rowsRead;
  }
  return reader->dataPos < data.size() || !reader->objectsEnded ? 1 : 0;
}

std::size_t InterchangeReadPosition(const InterchangeReader &reader) { return reader.cursor.pos; }

void EndInterchangeRead(InterchangeReader *reader) {
  if (!reader) return;
  reader->text.clear();
  reader->text.shrink_to_fit();
  reader->data.clear();
  reader->data.shrink_to_fit();
  reader->cursor = ObjectTextCursor{};
}

int ReadInterchangeFile(const char *path, InterchangeFile *out, int keepPartial) {
  if (!path || !out) return 0;
  InterchangeReader reader;
  if (!BeginInterchangeRead(path, out, &reader)) {
    FreeInterchangeFile(out);
    return 0;
  }
  while (ReadInterchangeRows(&reader, out, 4096)) {
  }
  EndInterchangeRead(&reader);
  if (out->brokenAt) {
    if (!keepPartial) FreeInterchangeFile(out);
    return 0;
  }
  return 1;
}

int WriteInterchangeFile(const char *path, const InterchangeFile &in) {
  if (!path) return 0;
  std::string h;
  char b[128];
  std::snprintf(b, sizeof b, "Version %d\n", static_cast<int>(in.version));
  h += b;
  h += "Charset \"" + in.charset + "\"\n";
  if (!in.description.empty()) h += "Description \"" + EscapeObjectText(in.description.c_str(), static_cast<int>(in.description.size())) + "\"\n";
  std::snprintf(b, sizeof b, "Delimiter \"%c\"\n", in.delimiter);
  h += b;
  auto list = [&](const char *word, const std::vector<int> &numbers) {
    if (numbers.empty()) return;
    h += word;
    h += ' ';
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (i) h += ',';
      h += std::to_string(numbers[i]);
    }
    h += '\n';
  };
  list("Unique", in.unique);
  list("Index", in.index);
  if (in.hasCoordSys) {
    char clause[512];
    // With its bounds: a non-earth clause cannot be read without them, and an earth
    // table made with bounds of its own keeps its grid on the way back.
    CoordSysToText(&in.cs, clause, sizeof clause, 1);
    h += clause;
    h += '\n';
  }
  std::snprintf(b, sizeof b, "Columns %d\n", static_cast<int>(in.columns.size()));
  h += b;
  for (const InterchangeColumn &col : in.columns) h += std::string("  ") + col.name + " " + InterchangeColumnType(col) + "\n";
  h += "Data\n\n";
  std::string d;
  for (std::size_t r = 0; r < in.rows.size(); ++r) {
    // The user's break, or a request from outside to end the run, stops the writing:
    // nothing is written.
    if (r % 256 == 255 && PollUserBreak()) {
      PostError(4, kMsgOperationCancelled, nullptr, nullptr);
      return 0;
    }
    const ObjectHandle object = r < in.objects.size() ? in.objects[r] : nullptr;
    ObjectRecord *o = object ? LockObject(object) : nullptr;
    if (!o || IsObjectEmpty(o) || !WriteObjectText(&h, o, &in.cs, kObjectTextPlain)) h += "none\n";
    if (o) UnlockObject(object);
    const auto &row = in.rows[r];
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (k) d += in.delimiter;
      const bool quote = r < in.quoted.size() && k < in.quoted[r].size() && in.quoted[r][k];
      if (!quote) {
        d += row[k];
        continue;
      }
      d += '"';
      for (char ch : row[k]) {
        if (ch == '"') d += '"';
        d += (ch == '\n' || ch == '\r') ? ' ' : ch;
      }
      d += '"';
    }
    d += '\n';
  }
  // Both files are composed in the system set and written in the set the header names.
  if (const int fileSet = SetToConvert(in.charset)) {
    ConvertWhole(SystemCharset(), fileSet, &h);
    ConvertWhole(SystemCharset(), fileSet, &d);
  }
  // The pair is written whole before either takes its place: a full disk leaves
  // neither a partial file nor one of the pair without the other.
  const FileContent files[2] = {{path, h.data(), h.size()}, {DataPath(path), d.data(), d.size()}};
  if (!ReplaceFiles(files, 2)) {
    // A full disk was told as such, naming the file.
    if (!HasDiskFullError()) PostError(4, 923, path, nullptr);
    return 0;
  }
  return 1;
}

}  // namespace cv
