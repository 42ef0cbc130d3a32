// The Import and Export commands: file dialogs whose choice becomes statement text run
// through the interpreter (see import_export_dispatch.h). The statement is the one a
// user would type, so the command and the statement can never disagree: every check of
// the source, the target and the options is the statement's.
#include "statements/interchange/import_export_dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "settings/default_directories.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "statements/interchange/file_formats.h"
#include "foundation/file_kinds.h"
#include "interchange/gml_import.h"
#include "statements/interchange/gml_import_dialogs.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "app/recent_files_menu.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "language/interpreter/statement_text.h"
#include "dialogs/table_lists.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

enum DispatchText : unsigned {
  kTextExportStatement = 6171,   // ^0 table, ^1 quoted output path, ^2 format word
  kTextOverwriteClause = 6172,
  kTextDelimiterClause = 6178,   // ^0 the quoted delimiter
  kTextCharsetClause = 6179,     // ^0 the quoted charset name
  kTextTitlesWord = 6180,
  kTextImportStatement = 6181,   // ^0 quoted source path, ^1 format word
  kTextIntoClause = 6182,        // ^0 quoted target path
  kTextAsciiWord = 6600,
};

// The save dialog's mode bits: the table-save type list, a data file's name turned into
// its table's, and a table name in use refused.
constexpr std::uint32_t kImportTargetFlags = 0x40060;
constexpr std::uint32_t kImportListFlags = 0x4;
constexpr std::uint32_t kExportListFlags = 0x10 | 0x100;  // export types, Options button

int g_importType = kFormatInterchange;
int g_exportType = kFormatInterchange;

// A resource text with ^0.. replaced by the arguments; a missing argument is empty.
std::string Fill(unsigned id, const std::string &a0 = std::string(), const std::string &a1 = std::string(),
                 const std::string &a2 = std::string()) {
  const char *text = LoadResString(id);
  const std::string *args[] = {&a0, &a1, &a2};
  std::string out;
  for (const char *p = text ? text : ""; *p; ++p) {
    if (p[0] == '^' && p[1] >= '0' && p[1] <= '2') {
      out += *args[p[1] - '0'];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// The quoted literal of a text, or false (9152 posted) when it cannot be one.
bool Quote(const char *text, std::string *out) {
  char buffer[4 * kMaxQuotedLiteral + 8];
  if (!QuoteStatementLiteral(text, buffer, sizeof buffer)) return false;
  *out = buffer;
  return true;
}

bool FileExists(const char *path) {
  char found[kFilePathSize];
  std::error_code error;
  return std::filesystem::exists(path, error) || FindPathIgnoringCase(path, found, sizeof found);
}

// The format word of the Import statement's Type clause.
const char *ImportFormatWord(int fileType) {
  switch (fileType) {
    case kFormatInterchange: return LoadResString(6147);
    case kFormatRvx: return LoadResString(6143);
    case kFormatLxi: return LoadResString(6142);
    case kFormatImg: return LoadResString(6144);
    case kFormatPic: return LoadResString(6148);
    case kFormatGml: return LoadResString(6614);
    case kFormatXml: return LoadResString(6617);
    default: return nullptr;
  }
}

// The writer's defaults of a file type: tab-delimited (a comma for CSV), no titles, the
// system's character set.
void DefaultExportOptions(int fileType, TableOpenOptions *o) {
  std::memset(o, 0, sizeof *o);
  o->charset = static_cast<std::int16_t>(SystemCharset());
  o->delimiter = fileType == kFormatCsv ? ',' : '\t';
}

// --- The options dialogs ------------------------------------------------------------------------
enum OptionsControl : int {
  kCtlDelimiter = 3,  // the delimiter character; empty is the tab
  kCtlTitles = 4,
  kCtlCharset = 5,    // the character set's name
};

struct OptionsRecord {
  TableOpenOptions *options;
  bool delimited;
  bool accepted;
};

int OptionsDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<OptionsRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  switch (event->code) {
    case kFwEventCreate: {
      TableOpenOptions &o = *rec->options;
      if (rec->delimited) {
        const char delimiter[2] = {o.delimiter == '\t' ? '\0' : o.delimiter, '\0'};
        SetDialogText(dialog, kCtlDelimiter, delimiter);
        SetCtlChecked(GetDlgCtl(dialog, kCtlTitles), o.titles ? 1 : 0);
      }
      SetDialogText(dialog, kCtlCharset, CharsetName(o.charset > 0 ? o.charset : SystemCharset()));
      break;
    }
    case kFwEventCommand:
      if (event->param == 1) {
        char name[64] = "";
        GetDialogText(dialog, kCtlCharset, name, sizeof name);
        const int charset = name[0] ? CharsetFromName(name) : SystemCharset();
        if (charset <= 0) {
          // The dialog stays open for another name.
          PostError(4, kMsgUnknownCharset, name, nullptr);
          ReportErrors(0);
          break;
        }
        TableOpenOptions &o = *rec->options;
        o.charset = static_cast<std::int16_t>(charset);
        if (rec->delimited) {
          char delimiter[8] = "";
          GetDialogText(dialog, kCtlDelimiter, delimiter, sizeof delimiter);
          o.delimiter = delimiter[0] ? delimiter[0] : '\t';
          o.titles = IsCtlChecked(GetDlgCtl(dialog, kCtlTitles)) ? 1 : 0;
        }
        rec->accepted = true;
        CloseDialogWindow(dialog);
      } else if (event->param == 2) {
        CloseDialogWindow(dialog);
      }
      break;
    default:
      break;
  }
  return 0;
}

// Asks the options of a delimited-text or dBASE file into *options; false when cancelled
// (the options stay as they were).
bool AskWriterOptions(int fileType, TableOpenOptions *options) {
  TableOpenOptions work = *options;
  OptionsRecord rec{&work, fileType != kFormatDbase, false};
  RunDialog(kDialogKindModal, rec.delimited ? kTextOptionsDialog : kCharsetOptionsDialog, kDialogStyle,
            OptionsDialogProc, &rec);
  if (!rec.accepted) return false;
  *options = work;
  return true;
}

std::uint16_t AnyTable(const DialogTableInfo *) { return 1; }

// The File menu's Import and Export commands (Run Menu Command 401 and 402); the other
// commands go on to whatever handled them before.
constexpr long kImportCommand = 401;
constexpr long kExportCommand = 402;

int RunMenuCommandHook(long id) {
  // The command ran whether the user went through with it or cancelled; a statement that
  // failed has shown its own message when it ran.
  if (id == kImportCommand) {
    RunImportFileDialog();
    return 1;
  }
  if (id == kExportCommand) {
    RunExportDialog();
    return 1;
  }
  return kMenuCommandNotMine;
}

}  // namespace

void InstallImportExportCommands() {
  AddMenuCommandHandler(RunMenuCommandHook);
}

int RememberedImportType() { return g_importType; }
int RememberedExportType() { return g_exportType; }
void ResetRememberedFileTypes() {
  g_importType = kFormatInterchange;
  g_exportType = kFormatInterchange;
}

std::string ImportStatementText(const char *source, const char *target, int fileType) {
  const char *word = ImportFormatWord(fileType);
  std::string quotedSource, quotedTarget;
  if (!word || !source || !target || !Quote(source, &quotedSource) || !Quote(target, &quotedTarget))
    return std::string();
  std::string text = Fill(kTextImportStatement, quotedSource, word) + Fill(kTextIntoClause, quotedTarget);
  if (FileExists(target)) text += LoadResString(kTextOverwriteClause);
  return text;
}

std::string ExportStatementText(const char *table, const char *output, int fileType,
                                const TableOpenOptions *options) {
  const bool delimited = fileType == kFormatText || fileType == kFormatCsv;
  if (!table || !output || !options || (!delimited && fileType != kFormatDbase)) return std::string();
  std::string quotedOutput;
  if (!Quote(output, &quotedOutput)) return std::string();
  std::string text = Fill(kTextExportStatement, table, quotedOutput,
                          LoadResString(delimited ? static_cast<unsigned>(kTextAsciiWord) : 6146u));
  if (FileExists(output)) text += LoadResString(kTextOverwriteClause);
  const char *charsetName = CharsetName(options->charset > 0 ? options->charset : SystemCharset());
  std::string quotedCharset;
  if (!Quote(charsetName, &quotedCharset)) return std::string();
  if (delimited) {
    if (options->delimiter != '\t') {
      const char delimiter[2] = {options->delimiter, '\0'};
      std::string quotedDelimiter;
      if (!delimiter[0] || !Quote(delimiter, &quotedDelimiter)) return std::string();
      text += Fill(kTextDelimiterClause, quotedDelimiter);
    }
    text += Fill(kTextCharsetClause, quotedCharset);
    if (options->titles) {
      text += ' ';
      text += LoadResString(kTextTitlesWord);
    }
  } else {
    text += Fill(kTextCharsetClause, quotedCharset);
  }
  return text;
}

int RunImportFileDialog() {
  char path[kFilePathSize] = "";
  GetDefaultDirectory(kFormatInterchange, path, sizeof path);
  int kind = g_importType;
  if (ChooseFileToOpen(path, LoadResString(kTextImportDialogTitle), kImportListFlags, &kind, nullptr) !=
          kFileDialogAccepted ||
      !path[0])
    return 0;
  g_importType = kind;
  const int ok = RunImportByFileType(kind, path);
  SetDefaultDirectory(kFormatInterchange, path);
  return ok;
}

int RunImportByFileType(int fileType, const char *source) {
  if (!source || !*source) return 0;
  switch (fileType) {
    case kFormatDxf:
      // The DXF import asks its own questions (layers, options, targets).
      return RunDxfImportDialogs(source);
    case kFormatGml:
    case kFormatXml:
      return RunGmlImportDialog(source, fileType);
    default:
      break;
  }
  char target[kFilePathSize];
  ToggleTableExtension(target, source);
  int kind = kKindTable;
  if (ChooseFileToSave(target, LoadResString(kTextImportTargetTitle), kImportTargetFlags, &kind, nullptr,
                       nullptr) != kFileDialogAccepted ||
      !target[0])
    return 0;
  const int ok = ComposeImportStatement(nullptr, source, target, fileType);
  NoteRecentFile(target, kKindTable);
  return ok;
}

int ComposeImportStatement(const void *, const char *source, const char *target, int fileType) {
  const std::string text = ImportStatementText(source, target, fileType);
  if (text.empty()) {
    if (!GetLastErrorCode()) PostError(4, kMsgUnknownTableType, FormatWord(fileType), nullptr);
    ReportErrors(0);
    return 0;
  }
  return RunStatementText(text.c_str(), 1);
}

int RunExportDialog() {
  char *names = nullptr;
  if (!ChooseTable(kExportTableChooser, AnyTable, &names, 0) || !names) {
    std::free(names);
    return 0;
  }
  ExportRequest request{};
  strcpyn(request.table, names, sizeof request.table);
  std::free(names);
  DefaultExportOptions(g_exportType, &request.options);
  // The proposed output: the table's name in the interchange folder (the current folder
  // when none is set), with the extension of the type used last.
  char folder[kFilePathSize] = "";
  if (!GetDefaultDirectory(kFormatInterchange, folder, sizeof folder)) GetCurrentDirectorySlash(folder);
  std::string proposed = std::string(folder) + request.table;
  char output[kFilePathSize];
  SetKindExtensionSized(output, sizeof output, proposed.c_str(), g_exportType);
  int kind = g_exportType;
  if (ChooseFileToSave(output, LoadResString(kTextExportDialogTitle), kExportListFlags, &kind, AskExportOptions,
                       &request) != kFileDialogAccepted ||
      !output[0])
    return 0;
  g_exportType = kind;
  SetDefaultDirectory(kFormatInterchange, output);
  return ExportByFileType(&request, output, kind);
}

std::int16_t AskExportOptions(int notification, int fileType, const char *, void *record) {
  auto *request = static_cast<ExportRequest *>(record);
  if (notification != 2 || !request) return 1;
  if (fileType == kFormatText || fileType == kFormatCsv || fileType == kFormatDbase) {
    // Options asked for one type are not the next type's: a switch starts from its defaults.
    if (request->optionsKind != fileType) DefaultExportOptions(fileType, &request->options);
    if (AskWriterOptions(fileType, &request->options)) request->optionsKind = fileType;
    return 1;
  }
  if (fileType == kFormatDxf) {
    DxfExportOptions o{};
    if (request->optionsKind == fileType) o = request->dxf;
    else if (!InitDxfExportOptions(request->table, &o)) {
      ReportErrors(0);
      return 1;
    }
    if (RunDxfExportDialog(request->table, &o)) {
      request->dxf = o;
      request->optionsKind = fileType;
    }
  }
  return 1;
}

int ExportByFileType(ExportRequest *request, const char *output, int fileType) {
  if (!request || !output) return 0;
  switch (fileType) {
    case kFormatText:
    case kFormatCsv:
    case kFormatDbase:
      if (request->optionsKind != fileType) DefaultExportOptions(fileType, &request->options);
      return ComposeExportStatement(request->table, output, fileType, &request->options);
    case kFormatInterchange:
      return RunInterchangeExportStatement(request->table, output);
    case kFormatDxf:
      // The options are asked before the export unless the Options button asked them.
      if (request->optionsKind != fileType) {
        if (!InitDxfExportOptions(request->table, &request->dxf)) {
          ReportErrors(0);
          return 0;
        }
        if (!RunDxfExportDialog(request->table, &request->dxf)) return 0;
        request->optionsKind = fileType;
      }
      return ComposeDxfExportStatement(request->table, output, request->dxf);
    default:
      return 0;
  }
}

int ComposeExportStatement(const char *table, const char *output, int fileType, const TableOpenOptions *options) {
  const std::string text = ExportStatementText(table, output, fileType, options);
  if (text.empty()) {
    ReportErrors(0);
    return 0;
  }
  return RunStatementText(text.c_str(), 1);
}

int RunInterchangeExportStatement(const char *table, const char *output) {
  std::string quotedOutput;
  if (!table || !output || !Quote(output, &quotedOutput)) {
    ReportErrors(0);
    return 0;
  }
  std::string text = Fill(kTextExportStatement, table, quotedOutput, LoadResString(6147));
  if (FileExists(output)) text += LoadResString(kTextOverwriteClause);
  return RunStatementText(text.c_str(), 1);
}

}  // namespace cv
