// A table's first report. The report writer is another firm's program; what we make for it
// is the report's data and its description. The table's rows go into a dBASE file, the
// report's data source (a database format every report writer reads, and one this system
// writes: there is no writer of Access databases here), and the description, an XML file
// of our own with the report's extension, names that source, the fonts of new objects,
// and lists every column: its title in the page header and its field in the details, side
// by side across the section's width. Both files are written whole or not at all.
#include <cstdio>
#include <cstring>
#include <string>

#include "automation/automation_layer.h"
#include "charset.h"
#include "default_directories.h"
#include "error_stack.h"
#include "file_kinds.h"
#include "file_replacement.h"
#include "import_export_dispatch.h"
#include "mbstring.h"
#include "open_tables.h"
#include "paths.h"
#include "row_fetch.h"
#include "table_record.h"
#include "vfile.h"
#include "window_registry.h"

namespace cv {

namespace {

constexpr int kReportFileKind = 70;
constexpr const char *kDataExtension = ".dbf";
constexpr unsigned kLastNameNumber = 999;
// The width of a section in twips (7.5 inches): the columns share it equally.
constexpr int kSectionWidth = 10800;

bool Exists(const std::string &path) { return CheckFileAccess(path.c_str(), 0) == 0; }

std::string WithExtension(const std::string &path, const char *extension) {
  char out[kMaxPath];
  strcpyn(out, path.c_str(), sizeof out);
  ReplaceExtension(out, extension);
  return out;
}

std::string FileNameOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The table's file name without folder and extension; a table without a file of its own
// (a query) gives its name.
std::string TableStem(const TableRecord *t) {
  char path[kMaxPath] = "";
  const TableStorage *storage = t->memberCount > 0 ? t->members[0] : nullptr;
  if (!storage || !storage->tabFile || VFileGetPath(storage->tabFile, path) < 0 || !path[0]) return t->name;
  std::string stem = FileNameOf(path);
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0) stem.erase(dot);
  return stem;
}

// The report directory; when it does not exist, the user's documents folder, which
// becomes the report directory. With its "/".
std::string ReportDirectory() {
  char folder[kMaxPath] = "";
  GetDefaultDirectoryOfKind(kReportFileKind, folder, sizeof folder);
  if (!folder[0] || !IsDirectory(folder)) {
    GetFolderPath(kFolderDocuments, folder, sizeof folder);
    std::string withSlash = folder;
    if (!withSlash.empty() && withSlash.back() != '/') withSlash += '/';
    SetDefaultDirectory(kReportFileKind, withSlash.c_str());
    strcpyn(folder, withSlash.c_str(), sizeof folder);
  }
  std::string out = folder;
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

std::string Xml(const std::string &systemText) {
  const std::string text = SystemToUtf8(systemText.c_str());
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (c < 0x20) {
          char ref[8];
          std::snprintf(ref, sizeof ref, "&#%u;", c);
          out += ref;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string Description(const TableRecord *t, const std::string &title, const std::string &dataFile,
                        const ReportFont &font, const std::string &face) {
  const int columns = t->columnCount > 0 ? t->columnCount : 1;
  const int width = kSectionWidth / columns;
  std::string header, details;
  for (int k = 0; k < t->columnCount; ++k) {
    const std::string name = t->columns[k].name;
    const std::string place = " x=\"" + std::to_string(k * width) + "\" y=\"0\" width=\"" + std::to_string(width) + "\"";
    header += "    <text" + place + ">" + Xml(name) + "</text>\n";
    details += "    <field" + place + " column=\"" + std::to_string(k + 1) + "\">" +
               Xml("{" + std::string(t->name) + "." + name + "}") + "</field>\n";
  }
  const std::string fontAttributes = " charset=\"" + std::to_string(font.fontCharset) + "\" face=\"" + Xml(face) + "\"";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<report title=\"" + Xml(title) + "\" table=\"" + Xml(t->name) + "\">\n"
         "  <data file=\"" + Xml(FileNameOf(dataFile)) + "\" type=\"dBASE\" table=\"" + Xml(title) + "\"/>\n"
         "  <font object=\"text\"" + fontAttributes + "/>\n"
         "  <font object=\"field\"" + fontAttributes + "/>\n"
         "  <section name=\"PageHeader\" width=\"" + std::to_string(kSectionWidth) + "\">\n" + header +
         "  </section>\n"
         "  <section name=\"Details\" width=\"" + std::to_string(kSectionWidth) + "\">\n" + details +
         "  </section>\n"
         "</report>\n";
}

// The table's rows into the report's data file, without progress bars; the setting as it
// was comes back after, whatever the export's outcome.
bool ExportReportData(TableRecord *t, const std::string &data) {
  struct QuietProgress {
    const bool before = WereProgressBarsSwitchedOff();
    QuietProgress() { SetProgressBarsSwitchedOff(true); }
    ~QuietProgress() { SetProgressBarsSwitchedOff(before); }
  } quiet;
  return ExportTableAsDbase(t, data.c_str(), -1) != 0;
}

}  // namespace

void ChooseReportFileNames(const std::string &folder, const std::string &stem, std::string *report,
                           std::string *data) {
  const std::string base = folder + stem + " Report";
  const char *reportExtension = FileKindExtension(kReportFileKind);
  *report = base + reportExtension;
  *data = base + kDataExtension;
  for (unsigned n = 1; n <= kLastNameNumber && (Exists(*report) || Exists(*data)); ++n) {
    const std::string numbered = base + " " + std::to_string(n);
    *report = numbered + reportExtension;
    *data = numbered + kDataExtension;
  }
}

int CreateReportDefinition(std::string *reportPath, const char *tableName) {
  TableRecord *t = nullptr;
  if (!FindOpenTable(tableName, nullptr, &t) || !t) {
    PostError(4, kMsgFetchTableNotOpen, tableName, nullptr);
    return 0;
  }
  std::string report = *reportPath, data;
  if (report.empty()) ChooseReportFileNames(ReportDirectory(), TableStem(t), &report, &data);
  else data = WithExtension(report, kDataExtension);
  // The title: the report's file name up to its first ".".
  std::string title = FileNameOf(report);
  const std::size_t dot = title.find('.');
  if (dot != std::string::npos) title.erase(dot);

  const ReportFont font = ChooseReportFont();
  const std::string face = ReportFontFace(font);
  const bool dataExisted = Exists(data);
  if (!ExportReportData(t, data)) return 0;
  // The report writer's settings for new objects: a failing write leaves the others
  // unwritten and the report as it is.
  WriteReportFontSettings(font.fontCharset, face.c_str());
  const std::string description = Description(t, title, data, font, face);
  if (!ReplaceFile(report.c_str(), description.data(), description.size())) {
    if (!dataExisted) RemoveFile(data.c_str());
    return 0;
  }
  *reportPath = report;
  return 1;
}

}  // namespace cv
