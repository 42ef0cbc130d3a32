// The .TAB writer: the header lines, the Definition Table section (or the old keyword
// lines below version 300), the fields and the metadata section. The file is written
// under a temporary name in its folder and then put in place, so that a failed write
// leaves the old definition as it was.
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "tables/sources/foreign_registration.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "tables/definition/table_definition.h"
#include "tables/edits/table_write_lock.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "tables/table_versions.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

TabMetadataWriters g_writers;

// The new file takes the permissions of the one it replaces.
void KeepPermissions(const char *original, const char *replacement) {
  char a[4 * kMaxPath], b[4 * kMaxPath];
  struct stat st {};
  if (!PathToOs(original, a, sizeof a) || !PathToOs(replacement, b, sizeof b)) return;
  if (::stat(a, &st) == 0) ::chmod(b, st.st_mode & 07777);
  else ::chmod(b, 0644);
}

const char *S(unsigned id) { return LoadResString(id); }

void Appendf(std::string *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string *out, const char *format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n > 0) out->append(buffer, static_cast<std::size_t>(n < static_cast<int>(sizeof buffer) ? n : sizeof buffer - 1));
}

// The character set as the type line carries it: its short name in the old form, its
// full name in double quotes from version 300 on.
std::string CharsetText(int charset, bool old) {
  if (old) return CharsetShortName(charset);
  return std::string("\"") + CharsetName(charset) + "\"";
}

bool NeedsCode(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return c == '"' || c == '\'' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ' ' ||
         u < 32 || u == 127;
}

// The field's type as definition files write it: "Char (40)", "Decimal (14,2)".
void FieldTypeText(const FieldDef &f, char *out, int size) {
  if (f.type == kTagChar) {
    std::snprintf(out, static_cast<std::size_t>(size), "%s (%d)", S(kResColumnTypeChar), f.width);
  } else if (f.type == kTagDecimal) {
    std::snprintf(out, static_cast<std::size_t>(size), "%s (%d,%d)", S(kResColumnTypeDecimal),
                  f.width, f.decimals);
  } else if (!FormatColumnTypeText(f.type, f.width, f.decimals, out, size)) {
    out[0] = 0;
  }
}

// Writes the type line; answers whether the kind has one (its fields are then listed).
bool WriteTypeLine(std::string *out, TableStorage *s, int version) {
  const TableSource &src = s->source;
  const SourceOpenOptions &o = src.options;
  bool old = version < 300;
  const char *lead = old ? "FORMAT: " : "  Type ";
  // "Neutral" is character set 0, which otherwise stands for none given: a table whose
  // Charset clause named it keeps it.
  std::string cs = CharsetText(o.charset > 0 ? o.charset : o.neutralCharset ? kCharsetNeutral : SystemCharset(), old);
  switch (src.kind) {
    case kSourceKindDbase:
      Appendf(out, "%s%s %s %s\n", lead, S(o.alternateFormat ? kResTypeShapefile : kResTypeDbase),
                  S(kResTypeCharset), cs.c_str());
      return true;
    case kSourceKindLotus:
    case kSourceKindExcel: {
      std::string line = std::string(lead) + S(src.kind == kSourceKindLotus ? kResTypeLotus : kResTypeExcel);
      if (!old && o.titles) line += std::string(" ") + S(kResTypeHeaderRow);
      if (o.range[0]) {
        char quoted[sizeof o.range * 2 + 4];
        QuoteText(quoted, o.range, sizeof quoted);
        line += std::string(" ") + S(kResTypeRange) + " " + quoted;
      }
      Appendf(out, "%s\n", line.c_str());
      return true;
    }
    case kSourceKindDelimited: {
      std::string line = std::string(lead) + S(kResTypeDelimited) + " " + S(kResTypeDelimiter);
      char d[16];
      if (NeedsCode(o.delimiter))
        std::snprintf(d, sizeof d, " %02d", static_cast<unsigned char>(o.delimiter));
      else
        std::snprintf(d, sizeof d, " \"%c\"", o.delimiter);
      line += d;
      if (o.titles) line += std::string(" ") + S(kResTypeTitles);
      line += std::string(" ") + S(kResTypeCharset) + " " + cs;
      Appendf(out, "%s\n", line.c_str());
      return true;
    }
    case kSourceKindNative:
      if (old) return true;  // the old form lists the fields without a type line
      Appendf(out, "%s%s %s %s\n", lead,
                  S(s->dbmsLinked ? kResTypeLinked : s->wfsLinked ? kResTypeWfs : kResTypeNative),
                  S(kResTypeCharset), cs.c_str());
      return true;
    case kSourceKindRaster: {
      int wms = GetTableEngineHooks().rasterKind(s->rasterInfo) == 2;
      Appendf(out, "  Type \"%s\"\n", wms ? "WMS" : "RASTER");
      if (g_writers.rasterRegistration) g_writers.rasterRegistration(s, out, wms);
      return false;
    }
    case kSourceKindAccess: {
      char quoted[sizeof o.tableName * 2 + 4];
      QuoteText(quoted, o.tableName, sizeof quoted);
      // The password of the database is never written.
      Appendf(out, "%s%s %s %s %s %s\n", lead, S(kResTypeAccess), S(kResTypeTable), quoted,
                  S(kResTypeCharset), cs.c_str());
      return true;
    }
    case kSourceKindQuery:
      Appendf(out, "%s%s", lead, S(kResTypeQuery));
      return false;
    case kSourceKindRemote:
      if (g_writers.remoteDefinition) g_writers.remoteDefinition(s, out);
      return false;
    case kSourceKindFme:
      Appendf(out, "%s%s %s %s\n", lead, S(kResTypeFme), S(kResTypeCharset), cs.c_str());
      return true;
    default:
      return false;
  }
}

void WriteDataFileLine(std::string *out, TableStorage *s, int version) {
  int kind = s->source.kind;
  if (kind == kSourceKindRemote || kind == kSourceKindFme) return;
  if (!s->source.file) return;
  char tab[kMaxPath], data[kMaxPath], expected[kMaxPath];
  if (VFileGetPath(s->tabFile, tab) < 0 || VFileGetPath(s->source.file, data) < 0) return;
  int fk = SourceKindToFileType(kind);
  strcpyn(expected, tab, sizeof expected);
  if (fk && FileKindExtension(fk)) ReplaceExtension(expected, FileKindExtension(fk));
  if (StringsEqualNoCase(expected, data) && kind != kSourceKindRaster) return;
  char relative[kMaxPath];
  VFileGetRelativePath(s->source.file, relative, s->tabFile);
  if (version < 300) {
    Appendf(out, "FILE: %s\n", relative);
  } else {
    char quoted[kMaxPath * 2 + 4];
    QuoteText(quoted, relative, sizeof quoted);
    Appendf(out, "  File %s\n", quoted);
  }
}

void WriteQueryHeader(std::string *out, TableStorage *s) {
  auto *q = static_cast<QueryDefinition *>(s->savedQuery);
  if (!q) return;
  auto pairs = [out](const char *paths, const char *names) {
    if (!paths || !names) return;
    // Paths in double quotes separated by "/"; names separated by ",".
    const char *p = paths;
    const char *n = names;
    while (*p && *n) {
      while (*p == '/' || *p == ' ') ++p;
      if (*p != '"') break;
      const char *endPath = std::strchr(p + 1, '"');
      if (!endPath) break;
      const char *endName = std::strchr(n, ',');
      std::string path(p, static_cast<std::size_t>(endPath - p + 1));
      std::string name = endName ? std::string(n, static_cast<std::size_t>(endName - n)) : std::string(n);
      Appendf(out, "Open Table %s as %s Interactive\n", path.c_str(), name.c_str());
      p = endPath + 1;
      n = endName ? endName + 1 : n + std::strlen(n);
    }
  };
  pairs(q->sourceFiles, q->tables);
  if (q->subFiles && q->subTables) pairs(q->subFiles, q->subTables);
}

int WriteBody(std::string *out, TableStorage *s, const TabWriteOptions &opt) {
  int version = s->tableVersion;
  Appendf(out, "!table\n!version %d\n", version);
  if (s->source.kind == kSourceKindQuery) {
    WriteQueryHeader(out, s);
  } else if (version >= 300) {
    Appendf(out, "!charset %s\n", CharsetName(SystemCharset()));
    if (s->readEntireVersion != version)
      Appendf(out, "!readentire_version %d\n", s->readEntireVersion);
    if (s->editVersion != s->readEntireVersion)
      Appendf(out, "!edit_version %d\n", s->editVersion);
  }
  if (version >= 300) Appendf(out, "\nDefinition Table\n");
  if (s->description) {
    if (version < 300) {
      Appendf(out, "DESCRIPTION: %s\n", s->description);
    } else {
      char quoted[260];
      QuoteText(quoted, s->description, sizeof quoted);
      Appendf(out, "  Description %s\n", quoted);
    }
  }
  WriteDataFileLine(out, s, version);
  bool listFields = WriteTypeLine(out, s, version);
  int kind = s->source.kind;
  if (kind != kSourceKindQuery && kind != kSourceKindRemote && s->fieldCount > 0 && s->fields) {
    Appendf(out, version < 300 ? "FIELDS: %d\n" : "  Fields %d\n", s->fieldCount);
    if (listFields) {
      for (int i = 0; i < s->fieldCount; ++i) {
        const FieldDef &f = s->fields[i];
        char type[64];
        FieldTypeText(f, type, sizeof type);
        std::string line = std::string("    ") + f.name + " " + type;
        if (f.index) {
          char index[48];
          std::snprintf(index, sizeof index, " %s %d", S(kResTypeIndex), f.index->slot);
          line += index;
          if (f.index->unique) line += " Unique";
        }
        if (f.readOnly) line += f.autoKey ? " Autokey" : " ReadOnly";
        line += version < 300 ? "\n" : " ;\n";
        Appendf(out, "%s", line.c_str());
      }
    }
  }
  if (kind != kSourceKindQuery && kind != kSourceKindRemote) {
    MetadataNode *tree = s->metadata;
    bool wanted = !IsMetadataEmpty(tree) || opt.kind == 1 || opt.kind == 2 || opt.kind == 3;
    if (wanted && !tree && opt.kind >= 1) {
      s->metadata = tree = NewMetadataNode();
      if (!tree) return 0;
    }
    if (wanted && tree) {
      if (version <= 300) Appendf(out, "ReadOnly\n");
      if (opt.kind == 1 && g_writers.shapefile) g_writers.shapefile(tree, opt.state);
      if (opt.kind == 2 && g_writers.wfs) g_writers.wfs(tree, opt.state);
      if (opt.kind == 3 && g_writers.fme) g_writers.fme(tree, opt.state);
      *out += MetadataSectionText(tree, "");
    }
  }
  return 1;
}

}  // namespace

void SetTabMetadataWriters(const TabMetadataWriters &writers) { g_writers = writers; }
const TabMetadataWriters &GetTabMetadataWriters() { return g_writers; }

int WriteTabFile(TableStorage *s, const TabWriteOptions *options) { return WriteTabFileAs(s, options, nullptr); }

int WriteTabFileAs(TableStorage *s, const TabWriteOptions *options, const char *newPath) {
  if (!s || !s->tabFile) return 0;
  TabWriteOptions opt{};
  if (options) opt = *options;
  TableVersions v = GetStorageVersions(s);
  VersionsForStorageLinks(v, &v, s);
  SetStorageVersions(s, v);

  char path[kMaxPath], dir[kMaxPath];
  if (VFileGetPath(s->tabFile, path) < 0 || VFileGetDirectory(s->tabFile, dir) < 0) return 0;
  // A new file beside the old one, put in its place once it is complete.
  // Never written over in place: a write cut short would leave no definition at all.
  char temp[kMaxPath];
  if (newPath) {
    // A file of the caller's own name, which it moves into place itself.
    if (std::strlen(newPath) >= sizeof temp) return 0;
    std::strcpy(temp, newPath);
  } else if (!MakeWorkFileName(temp, dir, ".TAB")) {
    PostWriteError(path, errno);
    return 0;
  }
  int target = NewVFileHandleUnchecked(temp, kKindTmp);
  if (!target) {
    RemoveFile(temp);
    return 0;
  }
  std::string text;
  int ok = WriteBody(&text, s, opt);
  if (ok && VFileOpenBinary(target, kVFileCreate, nullptr) >= 0) {
    int n = static_cast<int>(text.size());
    ok = VFileWrite(target, text.data(), n) == n;
    // The new file is the definition being written: a write of it that fails (a full
    // disk) is told by the definition's name, not by the working name beside it.
    if (VFileFlushBlocks(target) < 0) ok = 0;
    const int err = VFileTakeWriteError(target);
    if (VFileClose(target) < 0) ok = 0;
    if (err) {
      ok = 0;
      PostWriteError(path, err);
    }
  } else {
    ok = 0;
  }
  VFileCloseOs(target);
  if (ok && newPath) {
    // The old file keeps its place until the caller moves the new one in; its handle lets go
    // of it so that the move leaves nothing open on the file put aside.
    VFileCloseOs(s->tabFile);
    KeepPermissions(path, temp);
  } else if (ok) {
    VFileCloseOs(s->tabFile);
    KeepPermissions(path, temp);
    ok = RenameFile(temp, path) == 0;
    if (!ok) PostWriteError(path, errno);
    // The definition now is the one this storage wrote.
    if (ok) NoteDefinitionWritten(s);
  }
  if (!ok) {
    VFileDeleteFile(target);
    PostError(4, kMsgTabNotWritten, path, nullptr);
  }
  VFileFree(target);
  return ok;
}

int WriteTableDefinition(TableStorage *s) {
  if (!s) return 0;
  // A table opened read-only, or on a medium that cannot be written, keeps its file.
  if (s->access == kAccessReadOnly) {
    if (s->owner) PostTableNotChangeable(s->owner);
    else PostError(4, kMsgTableCannotChangeThisWay, s->name, nullptr);
    return 0;
  }
  TabWriteOptions opt{};
  return WriteTabFile(s, &opt);
}

}  // namespace cv
