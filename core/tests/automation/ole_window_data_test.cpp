// The data a map window is copied as: the "Contents" stream, the object descriptor and the
// window workspace block laid out byte by byte, and the compound file of a real map read
// back by olefile (python3-olefile), a reader this project did not write.
#include <cstdio>
#include <cstring>
#include <sstream>

#include "automation/ole/ole_layer.h"
#include "app/app.h"
#include "language/interpreter/interpreter.h"
#include "settings/preferences.h"
#include "output/window_export.h"
#include "platform/framework/fw_window_services.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace ole_window_data_test {

// Builds the value from the highest byte down: bytes 02 0D 10 02 go through 0x02, 0x0210 and
// 0x02100D to 0x02100D02. The cast to unsigned char keeps a byte of 0x80 or more from spreading
// its sign over the bits above. Nothing checks the range, so at + 3 must lie inside the string;
// the tests assert the size before they read.
std::uint32_t Le32(const std::string &s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}
// The two bytes are joined as int, so the result is cast back to 16 bits. As with Le32, the caller
// makes sure that at + 1 exists.
std::uint16_t Le16(const std::string &s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
// Two lowercase digits for each byte, so an offset or length in bytes doubles in the text. The
// unsigned loop variable keeps c >> 4 within 0 to 15, the range of the digit table.
std::string Hex(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// The expected numbers follow (pixels * 2540 + dpi / 2) / dpi, in hundredths of a millimetre. A
// factor of 0 means no scaling and the quotient is cut off: 1016048 / 96 is 10583.83 and gives
// 10583, not 10584. Any other factor in the table multiplies the divisor, and that result is
// rounded.
TEST(OleWindowData, ExtentFollowsThePixelsTheScreenAndTheSizeFactor) {
  struct Case {
    int pixels, dpi;
    double factor;
    std::int32_t extent;
  };
  const Case cases[] = {
      {400, 96, 0, 10583},   // 1016000 + 48 over 96, truncated
      {1, 96, 0, 26},        // 2540 + 48 = 2588 over 96
      {0, 96, 0, 0},
      {400, 96, 2, 5292},    // 1016048 / 192 = 5291.9 rounded
      {400, 120, 0.5, 16934},  // 1016060 / 60 = 16934.3
      {3, 96, -1, -80},      // 7668 / -96 = -79.875: half away from zero
  };
  for (const Case &c : cases) {
    // Both axes get the same input, so one expected number serves for width and height.
    const cv::WindowExtent e = cv::ComputeWindowExtent(c.pixels, c.pixels, c.dpi, c.dpi, c.factor);
    EXPECT_EQ(e.width, c.extent) << c.pixels << " px at " << c.dpi << " factor " << c.factor;
    EXPECT_EQ(e.height, c.extent) << c.pixels << " px at " << c.dpi << " factor " << c.factor;
  }
}

TEST(OleWindowData, ContentsStreamFramesTheStatementsWithTheirLengthTwice) {
  // 0 is the empty statement text; 70000 does not fit in 16 bits, so both length fields must
  // really be 32 bits wide.
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{70000}}) {
    const std::string statements(length, 'x');
    const std::string s = cv::ComposeContentsStream(statements, {10583, 7056}, 3);
    // 17 bytes stand before the statements (4 + 2 + 4 + 1 + 2 + 4) and 14 after them (2 + 2 + 4 +
    // 4 + 2), 31 in all. This has to be an ASSERT, since the reads below do not check their
    // offsets.
    ASSERT_EQ(s.size(), 31 + length) << length;
    EXPECT_EQ(Le32(s, 0), 0x02100D02u);
    EXPECT_EQ(Le16(s, 4), 450);
    EXPECT_EQ(Le32(s, 6), length);
    EXPECT_EQ(static_cast<unsigned char>(s[10]), 0xff);
    EXPECT_EQ(Le16(s, 11), 0xffff);
    EXPECT_EQ(Le32(s, 13), length);
    EXPECT_EQ(s.substr(17, length), statements);
    // From here on the offsets move with the text: with 1000 statement bytes this field is at 1017
    // and the layer count at 1029.
    EXPECT_EQ(Le16(s, 17 + length), 1);
    EXPECT_EQ(Le16(s, 19 + length), 1);
    EXPECT_EQ(Le32(s, 21 + length), 10583u);
    EXPECT_EQ(Le32(s, 25 + length), 7056u);
    EXPECT_EQ(Le16(s, 29 + length), 3);
  }
}

TEST(OleWindowData, ObjectDescriptorNamesTheMapAndItsSource) {
  const std::string d = cv::ComposeObjectDescriptor({10583, 7056});
  // 52 bytes of fixed fields, then 24 for the map's name and 16 for the source's.
  ASSERT_EQ(d.size(), 92u);
  EXPECT_EQ(Le32(d, 0), 92u);
  EXPECT_EQ(d.substr(4, 16), std::string(reinterpret_cast<const char *>(cv::kMapClassId), 16));
  EXPECT_EQ(Le32(d, 20), 1u);  // content aspect
  EXPECT_EQ(Le32(d, 24), 10583u);
  EXPECT_EQ(Le32(d, 28), 7056u);
  EXPECT_EQ(Le32(d, 32), 0u);
  EXPECT_EQ(Le32(d, 36), 0u);
  EXPECT_EQ(Le32(d, 40), 1u);
  // The offsets of the two strings, counted from the start of the descriptor: the second begins
  // where the first ends, 52 + 24 = 76.
  EXPECT_EQ(Le32(d, 44), 52u);
  EXPECT_EQ(Le32(d, 48), 76u);
  // UTF-16 text with its ending null: 11 characters and the null make 24 bytes. The length must be
  // given, as a string built from the bare literal would stop at the first zero byte, after the C.
  const std::string mapName("C\0o\0r\0v\0a\0n\0e\0 \0M\0a\0p\0\0\0", 24);
  const std::string source("C\0o\0r\0v\0a\0n\0e\0\0\0", 16);
  EXPECT_EQ(d.substr(52, 24), mapName);
  EXPECT_EQ(d.substr(76, 16), source);
}

// Copy of a real map: the clipboard holds the window copy, the descriptor and a compound
// file that olefile reads as one with the map's class and a Contents stream framing the
// very statements of the window copy.
TEST(OleWindowData, CopiedMapIsACompoundFileOtherReadersOpen) {
  const std::string folder = cvtest::FreshFolder("ole-copy");
  const std::string table = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_TRUE(cv::RunStatementText(("Open Table \"" + table + "\" As olecountries").c_str(), 0));
  ASSERT_TRUE(cv::RunStatementText("Map From olecountries", 0));
  // Emptied first, so that whatever is read below was put there by this copy.
  cv::EmptyFwClipboard();
  ASSERT_TRUE(cv::RunStatementText("Run Menu Command 203", 0));

  std::size_t size = 0;
  const auto *block = static_cast<const char *>(
      cv::GetClipboardFormatData(cv::kFwClipboardNamed, "Corvane Window Workspace", &size));
  ASSERT_TRUE(block != nullptr);
  // Two bytes of version and the ending null make 3; anything above that means there is statement
  // text, and keeps size - 3 below from wrapping round.
  ASSERT_GT(size, 3u);
  const std::string workspace(block, size);
  EXPECT_EQ(Le16(workspace, 0), 450);
  EXPECT_EQ(workspace.back(), '\0');
  // Drops the version in front and the null at the end: a block of 100 bytes holds 97 of
  // statements, from offset 2 to 98.
  const std::string statements = workspace.substr(2, size - 3);
  EXPECT_NE(statements.find("Map From"), std::string::npos) << statements;

  const auto *descriptor = static_cast<const char *>(
      cv::GetClipboardFormatData(cv::kFwClipboardNamed, "Object Descriptor", &size));
  ASSERT_TRUE(descriptor != nullptr);
  EXPECT_EQ(size, 92u);

  // The size variable is shared by the three lookups; from here it is the length of the compound
  // file, which the write below relies on.
  const auto *embed = static_cast<const char *>(cv::GetClipboardFormatData(cv::kFwClipboardNamed, "Embed Source", &size));
  ASSERT_TRUE(embed != nullptr);
  const std::string file = folder + "/embed.bin";
  cvtest::WriteWhole(file, std::string(embed, size));
  const std::string command = "/usr/bin/python3 " + std::string(CV_SOURCE_DIR) +
                              "/core/tests/automation/ole_compound_reader.py " + file + " 2>&1";
  FILE *pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe != nullptr);
  std::string output;
  char buffer[4096];
  // Reads until the script closes its output, so the script cannot block on a full pipe while
  // pclose waits for it.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0) << output;

  std::istringstream lines(output);
  std::string clsid, compObj, contents, line;
  std::vector<std::string> names;
  // A line is either "clsid value" or "stream name hex"; for the first kind the value lands in the
  // variable called name.
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, name, hex;
    words >> kind >> name >> hex;
    if (kind == "clsid") clsid = name;
    if (kind != "stream") continue;
    names.push_back(name);
    if (name == "Contents") contents = hex;
    // The reader prints the control character in front of this name as the four characters \x01,
    // hence the doubled backslash.
    if (name == "\\x01CompObj") compObj = hex;
  }
  EXPECT_EQ(clsid, "5A1C3E7B-2D4F-4E8A-9B61-0C7D3F2A8E15") << output;
  EXPECT_EQ(names, (std::vector<std::string>{"\\x01CompObj", "Contents"})) << output;
  // The first 17 bytes and the statements depend on neither the extent nor the layer count, so
  // zeros do for both and only that part is compared.
  const std::string expectedStart = Hex(cv::ComposeContentsStream(statements, {0, 0}, 0).substr(0, 17 + statements.size()));
  EXPECT_EQ(contents.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(contents.size(), 2 * (31 + statements.size()));
  // The map's one layer, counted at the end.
  EXPECT_EQ(contents.substr(contents.size() - 4), "0100");
  EXPECT_EQ(compObj, Hex(cv::ComposeCompObjStream()));
  cv::RunStatementText("Close All", 0);
}


TEST(OleWindowData, DibRowsGoBottomFirstInBlueGreenRedPaddedToFourBytes) {
  // 3 x 2 pixels: a row of 9 bytes padded to 12.
  const std::vector<std::uint32_t> pixels = {0x010203, 0x040506, 0x070809, 0x0a0b0c, 0x0d0e0f, 0x101112};
  // Different resolutions across and down show that the two header fields are not swapped: 96 /
  // 0.0254 is 3779.5, stored as 3780, and 300 / 0.0254 is 11811.
  const std::string dib = cv::ComposeDib(pixels, 3, 2, 96, 300);
  ASSERT_EQ(dib.size(), 40u + 24u);
  EXPECT_EQ(Le32(dib, 0), 40u);
  EXPECT_EQ(Le32(dib, 4), 3u);
  EXPECT_EQ(Le32(dib, 8), 2u);  // positive: the bottom row first
  EXPECT_EQ(Le16(dib, 12), 1);
  EXPECT_EQ(Le16(dib, 14), 24);
  EXPECT_EQ(Le32(dib, 16), 0u);
  EXPECT_EQ(Le32(dib, 20), 24u);
  EXPECT_EQ(Le32(dib, 24), 3780u);   // 96 per inch
  EXPECT_EQ(Le32(dib, 28), 11811u);  // 300 per inch
  // The second row of pixels comes first: 0x0a0b0c is written as 0c 0b 0a, and three zero bytes
  // fill the row's 9 bytes up to 12.
  EXPECT_EQ(Hex(dib.substr(40)), "0c0b0a0f0e0d121110000000" "030201060504090807000000");
  EXPECT_TRUE(cv::ComposeDib(pixels, 4, 2, 96, 96).empty());  // fewer pixels than the size
  EXPECT_TRUE(cv::ComposeDib(pixels, 0, 2, 96, 96).empty());
}

// The pictures of a real map read by a reader of the published layouts (our script, no
// metafile library) and the enhanced metafile by an outside reader; the bitmap's pixels are those
// of Save Window's PNG of the same window, compared by ImageMagick.
TEST(OleWindowData, PicturesOfAMapArePeerReadableAndTheBitmapIsTheSavedImage) {
  const std::string folder = cvtest::FreshFolder("ole-pictures");
  const std::string table = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_TRUE(cv::RunStatementText(("Open Table \"" + table + "\" As picworld").c_str(), 0));
  ASSERT_TRUE(cv::RunStatementText("Map From picworld Width 3 Height 2", 0));
  const cv::FwObject window = cv::GetFrontDocWindow();
  const std::vector<cv::WindowFormat> formats = cv::ComposeWindowFormats(
      window, cv::kWindowFormatMetafiles | cv::kWindowFormatBitmap | cv::kWindowFormatEmbeddedObject);
  std::vector<std::string> entries;
  for (const cv::WindowFormat &f : formats) entries.push_back(cv::FormatEntryLine(f));
  EXPECT_EQ(entries, (std::vector<std::string>{"CF_METAFILEPICT\t9\t32", "CF_BITMAP\t9\t16",
                                               "Corvane Window Workspace\t1\t1", "Embed Source\t1\t9",
                                               "Object Descriptor\t1\t1", "Embedded Object\t1\t9",
                                               "CF_ENHMETAFILE\t9\t64"}));
  // The list above is only an EXPECT; this stops the test before an index up to 6 could run past
  // the end. The indices used below count on the order of that list.
  ASSERT_EQ(formats.size(), 7u);
  EXPECT_EQ(formats[3].bytes, formats[5].bytes);  // the embedded map twice

  const std::string png = folder + "/saved.png";
  // Saves the front window, which must still be the map whose formats were composed above, or the
  // pixel comparison would be between two different pictures.
  ASSERT_TRUE(cv::RunStatementText(("Save Window FrontWindow() As \"" + png + "\" Type \"PNG\"").c_str(), 0));
  cvtest::WriteWhole(folder + "/pict.bin", formats[0].bytes);
  cvtest::WriteWhole(folder + "/dib.bin", formats[1].bytes);
  cvtest::WriteWhole(folder + "/picture.emf", formats[6].bytes);
  const std::string command = "/usr/bin/python3 " + std::string(CV_SOURCE_DIR) + "/scripts/check_window_pictures.py " +
                              folder + "/pict.bin " + folder + "/picture.emf " + folder + "/dib.bin " + png + " 2>&1";
  FILE *pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe != nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0) << output;

  // Keyed by the first word of a line, then by the name before the equals sign: "dib width=300"
  // gives read["dib"]["width"] as "300". A value the script did not print reads as an empty
  // string, so its check fails with the output shown.
  std::map<std::string, std::map<std::string, std::string>> read;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind, pair;
    words >> kind;
    while (words >> pair) read[kind][pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
  }
  int client[4];
  cv::GetWindowClientRect(window, client);
  const int width = client[2] - client[0], height = client[3] - client[1];
  EXPECT_EQ(read["dib"]["width"], std::to_string(width)) << output;
  EXPECT_EQ(read["dib"]["height"], std::to_string(height)) << output;
  EXPECT_EQ(read["dib"]["differing"], "0") << output;
  // Mapping mode 8 (anisotropic), extents of the picture (its last pixel) in 0.01 mm.
  EXPECT_EQ(read["metafilepict"]["mm"], "8") << output;
  // Multiplied before dividing, in whole numbers: a width of 288 pixels gives 287 * 2540 / 96 =
  // 7593.
  EXPECT_EQ(read["metafilepict"]["xext"], std::to_string((width - 1) * 2540 / 96)) << output;
  EXPECT_EQ(read["metafilepict"]["yext"], std::to_string((height - 1) * 2540 / 96)) << output;
  EXPECT_GT(std::atoi(read["metafilepict"]["records"].c_str()), 100) << output;  // 177 countries drawn
  EXPECT_GT(std::atoi(read["emf"]["records"].c_str()), 100) << output;

  // An outside reader takes the enhanced metafile: emf2svg draws it.
  const std::string svg = folder + "/picture.svg";
  EXPECT_EQ(std::system(("emf2svg-conv -i " + folder + "/picture.emf -o " + svg + " > /dev/null 2>&1").c_str()), 0);
  // At least one path shows that the converter drew something and did not just write an empty
  // picture.
  EXPECT_NE(cvtest::ReadWhole(svg).find("<path"), std::string::npos);
  cv::RunStatementText("Close All", 0);
}

// Copy puts the pictures the copy preferences ask for beside the window copy, in the data
// object's order; with both preferences off only the window copy and the embedding formats.
TEST(OleWindowData, CopyPutsThePicturesThePreferencesAskForInTheTablesOrder) {
  const std::string folder = cvtest::FreshFolder("ole-copy-pictures");
  const std::string table = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_TRUE(cv::RunStatementText(("Open Table \"" + table + "\" As cpworld").c_str(), 0));
  ASSERT_TRUE(cv::RunStatementText("Map From cpworld", 0));
  // The record may already exist in this process. Only one allocated here is freed at the end.
  const bool ownRecord = cv::GetPreferenceRecord() == nullptr;
  if (ownRecord) { ASSERT_EQ(cv::AllocPreferences(), 1); }
  unsigned char saved[2][2];
  cv::GetPreference(saved[0], 0, 28, 2);
  cv::GetPreference(saved[1], 0, 100, 2);
  struct Case {
    int bitmap, metafiles;
    std::vector<std::pair<int, std::string>> formats;
  };
  // Each pair is the format's number and its name. The standard formats have a number and no name
  // (3 CF_METAFILEPICT, 2 CF_BITMAP, 14 CF_ENHMETAFILE); named ones have 0. The whole list is
  // compared, so order counts as well as presence.
  const Case cases[] = {
      {1, 1, {{3, ""}, {2, ""}, {0, "Corvane Window Workspace"}, {0, "Embed Source"}, {0, "Object Descriptor"}, {14, ""}}},
      {1, 0, {{2, ""}, {0, "Corvane Window Workspace"}, {0, "Embed Source"}, {0, "Object Descriptor"}}},
      {0, 1, {{3, ""}, {0, "Corvane Window Workspace"}, {0, "Embed Source"}, {0, "Object Descriptor"}, {14, ""}}},
      {0, 0, {{0, "Corvane Window Workspace"}, {0, "Embed Source"}, {0, "Object Descriptor"}}},
  };
  for (const Case &c : cases) {
    // A preference is passed as two bytes, the low one first; the bitmap's lies at offset 28 and
    // the metafiles' at 100.
    const unsigned char bitmap[2] = {static_cast<unsigned char>(c.bitmap), 0};
    const unsigned char metafiles[2] = {static_cast<unsigned char>(c.metafiles), 0};
    cv::SetPreference(bitmap, 0, 28, 2);
    cv::SetPreference(metafiles, 0, 100, 2);
    // Without this, formats from the case before could remain and be counted as this one's.
    cv::EmptyFwClipboard();
    ASSERT_TRUE(cv::RunStatementText("Run Menu Command 203", 0));
    std::vector<std::pair<int, std::string>> held;
    for (const cv::FwClipboardFormat &f : cv::FwClipboardFormats()) {
      held.emplace_back(f.kind, f.name);
      EXPECT_FALSE(f.bytes.empty()) << f.kind << f.name;
    }
    EXPECT_EQ(held, c.formats) << "bitmap " << c.bitmap << " metafiles " << c.metafiles;
  }
  // The saved values go back before the record itself may be freed, so a record that was there
  // before the test keeps its settings.
  cv::SetPreference(saved[0], 0, 28, 2);
  cv::SetPreference(saved[1], 0, 100, 2);
  if (ownRecord) cv::FreePreferences();
  cv::RunStatementText("Close All", 0);
}

}  // namespace ole_window_data_test
}  // namespace
