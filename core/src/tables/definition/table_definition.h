// The .TAB definition file of a table: the writer, the reader of the old keyword form
// (versions below 300), and the open context that the Definition Table and begin_metadata
// statements fill while a .TAB file is run as statements.
//
// Layout written (version 300 and later):
//   !table
//   !version 300
//   !charset WindowsLatin1
//   (blank line)
//   Definition Table
//     Description "..."        when the storage has one
//     File "..."               when the data file is not the .TAB's own base name
//     Type NATIVE Charset "WindowsLatin1"
//     Fields 2
//       code Integer Index 1 ;
//       name Char (40) ;
//   begin_metadata ... end_metadata
// Older versions write "FORMAT:", "FIELDS:" and "DESCRIPTION:" lines instead.
#pragma once

#include <cstdint>
#include <string>

#include "language/statements/statement_files.h"
#include "tables/table_record.h"

namespace cv {

enum TableDefinitionMessage : unsigned {
  kResTypeDelimiter = 6249,
  kResTypeTitles = 6250,
  kResTypeCharset = 6251,
  kResTypeRange = 6252,
  kResTypeTable = 6108,
  kResTypeHeaderRow = 6180,
  kResTypeIndex = 6525,
  kResTypeDelimited = 6600,
  kResTypeLotus = 6601,
  kResTypeExcel = 6602,
  kResTypeDbase = 6603,
  kResTypeNative = 6604,
  kResTypeLinked = 6606,
  kResTypeAccess = 6607,
  kResTypeQuery = 6608,
  kResTypeShapefile = 6613,
  kResTypeWfs = 6615,
  kResTypeFme = 6618,
};

// What a definition file declared (the open context's result).
enum DefinitionResult : std::uint8_t {
  kDefinitionNone = 0,
  kDefinitionTable = 1,
  kDefinitionAlias = 2,
  kDefinitionRaster = 3,
  kDefinitionQuery = 4,
};

// The open context: created zero-filled for one open, filled by the Definition Table and
// begin_metadata statements (or by the old-format reader) while the .TAB file runs. It owns
// what it holds until the open hands it on.
struct OpenContext {
  std::int16_t mode;             // 1 while a definition is being read
  std::uint8_t result;           // DefinitionResult
  std::uint8_t stage;            // 1 definition, 2 view, 3 raster, 4 query loaded
  TableStorage *storage;
  char *dataFile;                // the File clause, replaced by the path found (handle)
  int tabFile;                   // the .TAB file
  void *rasterInfo;
  MetadataNode *metadata;
  std::int16_t metadataWritable;
  std::int16_t seamless;
  std::int16_t hide;
  std::int16_t drilldown;
  void *shapefileState;
  void *wfsState;
  void *fmeState;
  std::int32_t gridKind;
  std::int16_t quiet;            // a missing index file is not reported
  std::int16_t definitionOnly;   // only the field definitions are wanted
  std::int32_t mapServiceValue;
  // The defaults blocks of objects of dBASE sources, WFS and translator tables.
  void *objectDefaults;
  void *wfsDefaults;
  void *translatorDefaults;
  std::uint8_t readOnlyType;     // SHAPEFILE, WFS or FME: read-only throughout
  std::uint8_t remoteLinked;     // the Type clause named a linked table
  std::uint8_t wfsTable;         // the Type clause named a WFS table
};

// The defaults a definition gives the objects of a dBASE source, a WFS or a translator
// table (the layers that load those objects read them).
struct DefinitionDefaults {
  CoordSys coordSys;
  std::int16_t coordSysSet;
  StyleSet styles;
  std::uint8_t styleFlags;
  std::uint8_t persistentCache;
  std::int32_t translatorValue;
};

// The context of the definition file being run, or null (the Definition Table statement
// is refused then). Opens nest: each one sets its context and puts the previous back.
OpenContext *ActiveOpenContext();
OpenContext *SetActiveOpenContext(OpenContext *context);  // returns the previous one
// Frees what a context still owns (not the storage).
void FreeOpenContextParts(OpenContext *context);

// Runs the .TAB file of the context (its tabFile) through the statement-file runner, or
// the old-format reader for files before version 300; the versions read from the header
// go into the storage. 1 on success.
int RunTableDefinitionFile(OpenContext *context);
// Reads the .TAB of the context when it is a plain native definition (header lines, one
// Definition Table of Type NATIVE and its fields, nothing else), as running it would; 0,
// with nothing changed and nothing posted, for any other file or on any fault: the
// statement runner reads it then.
int ReadPlainTableDefinition(OpenContext *context, StatementFileTable *table);
// The old-format reader, installed as the statement-file runner's hook.
int ParseTableDefinition(StatementFileTable *table);
// Attaches field indexes named in a definition from the storage's index file; shows
// 3707 when the storage has none (unless quiet). 1 on success.
int AttachFieldIndex(OpenContext *context, FieldDef *field, const char *slotText, int unique);

// Options of the writer: a kind (0 none, 1 shapefile, 2 WFS, 3 translator) and its state.
struct TabWriteOptions {
  std::int32_t kind;
  void *state;
};
// Writes the storage's definition to its .TAB file (the storage's tabFile), replacing it.
int WriteTabFile(TableStorage *storage, const TabWriteOptions *options);
// The same written as a new file at newPath (null: WriteTabFile), the storage's own file left
// as it is, for a caller that moves the new one into its place with other files.
int WriteTabFileAs(TableStorage *storage, const TabWriteOptions *options, const char *newPath);
// The usual entry: after metadata changes, commits, structure changes and creation.
int WriteTableDefinition(TableStorage *storage);
// The field definitions of a .TAB file, read with a definition-only context; the array
// (free with FreeFieldDefIndexes) or null.
FieldDef *ReadFieldDefsFromTab(int tabFile, IndexFile *indexFile, int *count);

// Writers of the per-kind metadata (foreign formats install them); null writes nothing.
struct TabMetadataWriters {
  void (*shapefile)(MetadataNode *tree, void *state) = nullptr;
  void (*wfs)(MetadataNode *tree, void *state) = nullptr;
  void (*fme)(MetadataNode *tree, void *state) = nullptr;
  // The remote part of a live remote table's definition (replaces the type line),
  // appended to the file's text.
  void (*remoteDefinition)(TableStorage *storage, std::string *text) = nullptr;
  // The control points, units and RasterStyle lines of a raster (with the WMS flag).
  void (*rasterRegistration)(TableStorage *storage, std::string *text, int wms) = nullptr;
};
void SetTabMetadataWriters(const TabMetadataWriters &writers);
const TabMetadataWriters &GetTabMetadataWriters();

}  // namespace cv
