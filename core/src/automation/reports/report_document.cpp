// A table's first report: a document laid out to be read and printed, written as a PDF
// through the drawing layer. The first page carries the report's title and the table's
// name and row count; every page the column titles over its rows (numbers to the right of
// their columns, every other row shaded) and, at its foot, the title and "Page n of m".
// The columns take the width their titles and values need (measured on the first rows),
// on a portrait page of the locale's paper, a landscape one when they need more, shrunk
// alike when even that is too narrow (a text too long for its column ends in an
// ellipsis). The text face is the report font of the system's character set. The file is
// written whole or not at all.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "automation/automation_layer.h"
#include "foundation/charset.h"
#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/file_replacement.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/text.h"
#include "platform/printing/printers.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_record.h"
#include "foundation/value.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr int kReportFileKind = 70;
constexpr unsigned kLastNameNumber = 999;
constexpr unsigned kTextTableRows = 71502;      // ^0 the table, ^1 its rows
constexpr unsigned kTextPageOfPages = 71503;    // ^0 the page, ^1 the pages

// Page geometry in points.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr int kMargin = 36;
constexpr int kTitleSize = 16;
constexpr int kTextSize = 9;
constexpr int kRowHeight = 13;
constexpr int kCellPad = 4;
constexpr int kMinColumnWidth = 3 * kTextSize;
// Rows measured for the columns' widths.
constexpr int kMeasuredRows = 500;
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr std::uint32_t kShade = 0xEEEEEE, kRule = 0x606060;

bool Exists(const std::string &path) { return CheckFileAccess(path.c_str(), 0) == 0; }

std::string FileNameOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Formatted(unsigned id, const std::string &first, const std::string &second) {
  std::string text = LoadResString(id);
  std::size_t at = text.find("^0");
  if (at != std::string::npos) text.replace(at, 2, first);
  at = text.find("^1");
  if (at != std::string::npos) text.replace(at, 2, second);
  return text;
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

bool IsNumericTag(unsigned tag) {
  return tag == kTagSmallInt || tag == kTagInteger || tag == kTagFloat || tag == kTagDecimal || tag == kTagLargeInt;
}

// A cell of the current row as the browser shows it, in UTF-8; line breaks as blanks. A
// cell that cannot be evaluated is empty (its errors dropped).
std::string CellText(const ColumnInfo &column) {
  SavedErrors before;
  SaveErrors(&before);
  Value v{};
  char text[256] = "";
  if (EvaluateColumnExpression(&column, &v)) ValueToTextCore(&v, text, 255, column.decimals, 1);
  FreeValue(&v);
  RestoreErrors(&before);
  for (char *c = text; *c; ++c)
    if (*c == '\r' || *c == '\n' || *c == '\t') *c = ' ';
  std::string utf8 = SystemToUtf8(text);
  if (IsNumericTag(column.type)) {
    const std::size_t first = utf8.find_first_not_of(' ');
    utf8 = first == std::string::npos ? std::string() : utf8.substr(first);
  }
  while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
  return utf8;
}

struct ReportColumn {
  std::string title;
  bool numeric = false;
  int x = 0, width = 0;
};

// The document being drawn: one target, its fonts and page layout.
class ReportDocument {
 public:
  ReportDocument(FwObject target, const std::string &face) : target_(target) {
    body_ = Font(face, kTextSize, 400);
    bold_ = Font(face, kTextSize, 700);
    title_ = Font(face, kTitleSize, 700);
  }

  int Width(const std::string &utf8, const FwLogFont &font) {
    SelectWinFont(target_, &font, kBlack, kWhite, 0);
    int width = 0, height = 0;
    GetWinTextExtent(target_, utf8.c_str(), static_cast<int>(utf8.size()), &width, &height);
    return width;
  }
  const FwLogFont &Body() const { return body_; }
  const FwLogFont &Bold() const { return bold_; }
  const FwLogFont &Title() const { return title_; }

  // The text cut to the width, ending in an ellipsis when it had to be cut: the longest
  // start of whole characters that fits with it (searched by halves).
  std::string Fitted(const std::string &utf8, int width, const FwLogFont &font) {
    if (Width(utf8, font) <= width) return utf8;
    static const std::string kEllipsis = "\xE2\x80\xA6";
    std::vector<std::size_t> starts;  // where each character begins
    for (std::size_t i = 0; i < utf8.size(); ++i)
      if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
    std::size_t low = 0, high = starts.size();  // characters kept: low fits, high does not
    while (high - low > 1) {
      const std::size_t middle = (low + high) / 2;
      if (Width(utf8.substr(0, starts[middle]) + kEllipsis, font) <= width) low = middle;
      else high = middle;
    }
    if (low == 0 && Width(kEllipsis, font) > width) return std::string();
    return utf8.substr(0, low < starts.size() ? starts[low] : utf8.size()) + kEllipsis;
  }

  // The text with its cell's top at y: from x, or ending at x with right.
  void Text(const std::string &utf8, int x, int y, const FwLogFont &font, bool right = false) {
    if (utf8.empty()) return;
    SelectWinFont(target_, &font, kBlack, kWhite, 0);
    if (right) x -= Width(utf8, font);
    DrawWinText(target_, x, y, utf8.c_str(), static_cast<int>(utf8.size()));
  }
  void Fill(int x1, int y1, int x2, int y2, std::uint32_t colour) {
    const FwPen none{1, 1, 0, colour};
    const FwBrush solid{2, colour};
    SetPen(target_, &none);
    SetBrush(target_, &solid);
    const IntRect r{x1, y1, x2, y2};
    DrawIntRect(target_, &r);
  }
  void Rule(int x1, int x2, int y) {
    const FwPen pen{1, 2, 0, kRule};
    SetPen(target_, &pen);
    DrawLine(target_, x1, y, x2, y);
  }

 private:
  static FwLogFont Font(const std::string &face, int size, int weight) {
    FwLogFont f{};
    f.height = -size;
    f.weight = weight;
    strcpyn(f.faceName, face.c_str(), sizeof f.faceName);
    return f;
  }
  FwObject target_;
  FwLogFont body_{}, bold_{}, title_{};
};

// Walks the live rows of the table (deleted ones left out); the table's current row comes
// back after. The visitor answers false to stop. False when a row could not be read.
template <typename Visit>
bool ForEachRow(TableRecord *t, Visit visit) {
  SavedRow saved{};
  SaveCurrentRow(&saved, t);
  const std::int32_t rows = GetTableRowCount(t);
  bool ok = true;
  for (std::int32_t r = 1; r <= rows; ++r) {
    ErrorStack *stack = GetErrorStack();
    const int before = stack ? stack->entryCount : 0;
    if (!FetchRow(t, kFetchRow, r)) {
      if (stack && stack->entryCount > before) {
        ok = false;
        break;
      }
      continue;
    }
    if (!visit()) break;
  }
  RestoreCurrentRow(&saved);
  return ok;
}

// Draws the report of the table into the PDF at osPath. 1 done.
int DrawReport(TableRecord *t, const std::string &osPath, const std::string &title, const std::string &face) {
  double paperW = 210, paperH = 297;
  LocalePaper(&paperW, &paperH);
  double pageW = paperW * kPointsPerMm, pageH = paperH * kPointsPerMm;
  // Measured on a page of the largest size either way; drawn on the one chosen.
  FwObject measure = CreateImageDrawTarget(8, 8);
  if (!measure) return 0;
  std::vector<ReportColumn> columns(static_cast<std::size_t>(std::max(0, t->columnCount)));
  std::vector<int> natural(columns.size(), 0);
  std::int32_t live = 0;
  {
    ReportDocument m(measure, face);
    for (std::size_t k = 0; k < columns.size(); ++k) {
      columns[k].title = SystemToUtf8(t->columns[k].name);
      columns[k].numeric = IsNumericTag(t->columns[k].type);
      natural[k] = m.Width(columns[k].title, m.Bold());
    }
    const bool read = ForEachRow(t, [&] {
      if (live++ < kMeasuredRows)
        for (std::size_t k = 0; k < columns.size(); ++k)
          natural[k] = std::max(natural[k], m.Width(CellText(t->columns[k]), m.Body()));
      return true;
    });
    DestroyDrawTarget(measure);
    if (!read) return 0;
  }
  int total = 0;
  for (int &n : natural) {
    n = std::max(n + 2 * kCellPad, kMinColumnWidth);
    total += n;
  }
  // Landscape when the columns need more than a portrait page's width.
  if (total > static_cast<int>(pageW) - 2 * kMargin && pageH > pageW) std::swap(pageW, pageH);
  const int left = kMargin, right = static_cast<int>(pageW) - kMargin;
  const int available = right - left;
  int x = left;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    columns[k].width = total > available ? std::max(1, natural[k] * available / total) : natural[k];
    columns[k].x = x;
    x += columns[k].width;
  }
  const int tableRight = columns.empty() ? right : x;

  // The pages: the first begins below the title block.
  const int firstHeader = kMargin + kTitleSize + 8 + kRowHeight + 10;
  const int otherHeader = kMargin;
  const int footer = static_cast<int>(pageH) - kMargin;  // the foot line's top
  const int bodyEnd = footer - kRowHeight;
  const int firstRows = std::max(1, (bodyEnd - (firstHeader + kRowHeight + 2)) / kRowHeight);
  const int otherRows = std::max(1, (bodyEnd - (otherHeader + kRowHeight + 2)) / kRowHeight);
  const std::int32_t pages = live <= firstRows ? 1 : 1 + (live - firstRows + otherRows - 1) / otherRows;

  FwObject target = CreateFileDrawTarget(kSurfacePdf, osPath.c_str(), pageW, pageH);
  if (!target) return 0;
  SetFileDrawTargetTitle(target, title.c_str());
  ReportDocument d(target, face);
  const int textOffset = (kRowHeight - kTextSize) / 2 - 1;
  std::int32_t page = 0;
  int y = 0, rowOnPage = 0, rowsOnPage = 0;
  const std::string tableName = SystemToUtf8(t->name);
  auto beginPage = [&] {
    if (page > 0) ShowDrawPage(target);
    ++page;
    int header = otherHeader;
    rowsOnPage = otherRows;
    if (page == 1) {
      d.Text(title, left, kMargin, d.Title());
      d.Text(Formatted(kTextTableRows, tableName, std::to_string(live)), left, kMargin + kTitleSize + 8, d.Body());
      header = firstHeader;
      rowsOnPage = firstRows;
    }
    for (const ReportColumn &c : columns) {
      const std::string shown = d.Fitted(c.title, c.width - 2 * kCellPad, d.Bold());
      if (c.numeric) d.Text(shown, c.x + c.width - kCellPad, header + textOffset, d.Bold(), true);
      else d.Text(shown, c.x + kCellPad, header + textOffset, d.Bold());
    }
    d.Rule(left, tableRight, header + kRowHeight);
    // The foot: the title to the left, the page to the right.
    d.Rule(left, right, footer);
    d.Text(d.Fitted(title, available / 2, d.Body()), left, footer + 4, d.Body());
    d.Text(Formatted(kTextPageOfPages, std::to_string(page), std::to_string(pages)), right, footer + 4, d.Body(), true);
    y = header + kRowHeight + 2;
    rowOnPage = 0;
  };
  beginPage();
  std::int32_t drawn = 0;
  const bool read = ForEachRow(t, [&] {
    if (drawn >= live) return false;  // rows added meanwhile wait for the next report
    if (rowOnPage == rowsOnPage) beginPage();
    if (drawn % 2 == 1) d.Fill(left, y, tableRight, y + kRowHeight, kShade);
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const ReportColumn &c = columns[k];
      const std::string shown = d.Fitted(CellText(t->columns[k]), c.width - 2 * kCellPad, d.Body());
      if (c.numeric) d.Text(shown, c.x + c.width - kCellPad, y + textOffset, d.Body(), true);
      else d.Text(shown, c.x + kCellPad, y + textOffset, d.Body());
    }
    y += kRowHeight;
    ++rowOnPage;
    ++drawn;
    return true;
  });
  const int finished = FinishFileDrawTarget(target);
  return read && finished;
}

}  // namespace

void ChooseReportFileNames(const std::string &folder, const std::string &stem, std::string *report) {
  const std::string base = folder + stem + " Report";
  const char *extension = FileKindExtension(kReportFileKind);
  *report = base + extension;
  for (unsigned n = 1; n <= kLastNameNumber && Exists(*report); ++n)
    *report = base + " " + std::to_string(n) + extension;
}

int CreateReportDefinition(std::string *reportPath, const char *tableName) {
  TableRecord *t = nullptr;
  if (!FindOpenTable(tableName, nullptr, &t) || !t) {
    PostTableNotOpen(kMsgTableNotOpenToUse, tableName);
    return 0;
  }
  std::string report = *reportPath;
  if (report.empty()) ChooseReportFileNames(ReportDirectory(), TableStem(t), &report);
  // The title: the report's file name up to its first ".".
  std::string title = FileNameOf(report);
  const std::size_t dot = title.find('.');
  if (dot != std::string::npos) title.erase(dot);

  const ReportFont font = ChooseReportFont();
  const std::string face = ReportFontFace(font);
  // The report writer's settings for new objects: a failing write leaves the others
  // unwritten and the report as it is.
  WriteReportFontSettings(font.fontCharset, face.c_str());
  std::string temp;
  if (!MakeFileBeside(report.c_str(), &temp)) return 0;
  char os[4 * kMaxPath] = "";
  if (!PathToOs(temp.c_str(), os, sizeof os) || !DrawReport(t, os, SystemToUtf8(title.c_str()), face)) {
    DiscardFileBeside(temp);
    if (!GetLastErrorCode()) PostError(4, kMsgReportNotWritten, report.c_str(), nullptr);
    return 0;
  }
  if (!CommitFileBeside(temp, report.c_str())) return 0;
  *reportPath = report;
  return 1;
}

}  // namespace cv
