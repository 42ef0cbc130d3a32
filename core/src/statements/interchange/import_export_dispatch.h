// The Import and Export commands of the File menu: the user picks a file (and for Export
// an open table) in the file dialogs, the choice becomes the text of an Import or Export
// statement, and that text runs through the interpreter, echoed to the statement window,
// exactly as if the user had typed it. File names go into the text through the shared
// quoting helper, so a name holding quotes or blanks reads back as the same name. A
// cancelled dialog runs nothing.
//
// The file types are the system's file kinds: 4 tab-delimited text, 18 dBASE, 22 the
// interchange pair, 23 RVX, 24 LXI, 25 IMG, 26 DXF, 27 PIC, 81 GML, 85 comma-separated
// text, 88 XML features. The type used last is remembered for the next Import and the
// next Export (both start at the interchange pair).
#pragma once

#include <cstdint>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "interchange/dxf/dxf_import.h"

namespace cv {

struct TableRecord;

enum ImportExportDialogText : unsigned {
  kTextImportDialogTitle = 3000,
  kTextImportTargetTitle = 3001,
  kTextExportDialogTitle = 3002,
  kExportTableChooser = 2555,    // the chooser of the table to export
  kTextOptionsDialog = 2710,     // delimiter, titles and character set of delimited text
  kCharsetOptionsDialog = 2720,  // the character set of a dBASE file
};

// What an export needs besides the output path: the table and the options of the
// delimited-text and dBASE writers (delimiter, titles, charset). optionsKind is the file
// type the options were last asked for (0: never; the writer's defaults then apply).
struct ExportRequest {
  char table[32];
  TableOpenOptions options;
  int optionsKind;
  DxfExportOptions dxf;  // the DXF options, valid when optionsKind is the DXF type
};

int RememberedImportType();
int RememberedExportType();
// Both back to the interchange pair (a new session).
void ResetRememberedFileTypes();

// The statement texts; empty (with the quoting helper's message posted) when a path
// cannot be written as a quoted text.
std::string ImportStatementText(const char *source, const char *target, int fileType);
std::string ExportStatementText(const char *table, const char *output, int fileType,
                                const TableOpenOptions *options);

// Menu command Import: the open dialog (import type list, starting in the interchange
// folder with the type used last), then RunImportByFileType. 1 when an import ran and
// succeeded.
int RunImportFileDialog();
// The target dialog (the source with the table extension) and the statement. DXF and
// GML need their own importers' dialogs: "not available yet" until those are built.
int RunImportByFileType(int fileType, const char *source);
// Runs the Import statement of source into target; dialogRecord is the GML dialog's
// record (unused while the GML importer is not built).
int ComposeImportStatement(const void *dialogRecord, const char *source, const char *target,
                           int fileType);

// Menu command Export: the table chooser, then the save dialog (export type list, with an
// Options button for the delimited-text and dBASE options), then ExportByFileType.
int RunExportDialog();
// The save dialog's callback (operation 2 is the Options button): asks the options of
// delimited text (dialog 2710) or dBASE (dialog 2720) into the ExportRequest. Always 1
// (accepts the path, keeps the button enabled; a cancelled options dialog keeps the
// options as they were).
std::int16_t AskExportOptions(int notification, int fileType, const char *unused, void *request);
int ExportByFileType(ExportRequest *request, const char *output, int fileType);
int ComposeExportStatement(const char *table, const char *output, int fileType,
                           const TableOpenOptions *options);
// The Export statement of the interchange pair.
int RunInterchangeExportStatement(const char *table, const char *output);

}  // namespace cv
