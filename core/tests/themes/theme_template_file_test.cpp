// Theme template files: the records chosen by the save options byte for byte, lists split
// over continuation records, every kind read back into the same theme, the limits of the
// format refused, and damaged files refused without a half-filled theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "byte_order.h"
#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "themes/grid_theme_part.h"
#include "test_support.h"
#include "themes/theme_record.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "foundation/value.h"

namespace {

using ThmBytes = std::vector<std::uint8_t>;

// Owns one theme handle and frees it on leaving the scope, so an ASSERT that returns early from a
// test still releases the theme. An empty holder starts at null and serves as the out parameter of
// DecodeThemeTemplate. One holder per theme: a copied holder would free the same theme a second
// time.
struct ThmTestHolder {
  cv::ThemeRecord *theme = nullptr;
  explicit ThmTestHolder(cv::ThemeRecord *t = nullptr) : theme(t) {}
  ~ThmTestHolder() { cv::FreeThemeHandle(&theme); }
};

// One entry of the record walk in ThmTestRecords, by which the tests find bytes to check or to
// damage.
struct ThmTestRecord {
  int type, size, count;   // count of a list record's elements, -1 for fixed records
  // Offset of the record's body in the whole file, just past its 2-byte type and 2-byte size. In a
  // list record the body opens with a count and an element size, 2 bytes each, so the elements
  // start at bodyAt + 4.
  std::size_t bodyAt;
};

// The records of a template's bytes, as the header promises them.
std::vector<ThmTestRecord> ThmTestRecords(const ThmBytes &b) {
  std::vector<ThmTestRecord> out;
  // The file header takes 5 bytes: two magic bytes, the theme type and a 2-byte record count.
  // Anything shorter holds no records.
  if (b.size() < 5) return out;
  const int n = cv::GetU16(b.data() + 3);
  std::size_t at = 5;
  // Stops at the promised count or where another 4-byte record header no longer fits, whichever
  // comes first.
  for (int i = 0; i < n && at + 4 <= b.size(); ++i) {
    const int type = cv::GetU16(&b[at]), size = cv::GetU16(&b[at + 2]);
    // Types 7 to 14 and 19 upwards carry lists and start with their element count; the others are
    // fixed records and get -1.
    const bool list = (type >= 7 && type <= 14) || type >= 19;
    out.push_back({type, size, list && size >= 4 ? cv::GetU16(&b[at + 4]) : -1, at + 4});
    // The stored size leaves out the record's own 4 header bytes. A first record at 5 with a size
    // of 236 puts the next one at 5 + 4 + 236 = 245.
    at += 4 + static_cast<std::size_t>(size);
  }
  // The sizes must lead exactly to the end of the file; leftover bytes or a size that runs past
  // the end fail here.
  EXPECT_EQ(at, b.size());
  return out;
}

// Gives bin i float bounds through two temporary values, which are freed right after SetBinBounds.
// The function returns void because ASSERT needs it, and a failed ASSERT leaves this helper but
// not the test that called it.
void ThmTestSetRange(cv::ThemeRecord *t, int i, double lo, double hi) {
  cv::Value a{}, b{};
  ASSERT_TRUE(cv::MakeValue(&a, cv::kTagFloat, lo));
  ASSERT_TRUE(cv::MakeValue(&b, cv::kTagFloat, hi));
  ASSERT_TRUE(cv::SetBinBounds(t, i, &a, &b));
  cv::FreeValue(&a);
  cv::FreeValue(&b);
}

// Switches on the five groups of optional records, for tests that need bounds, values and labels
// in the file as well as styles and legend.
cv::TemplateSaveOptions ThmTestAllOptions() {
  cv::TemplateSaveOptions o;
  o.saveLegend = o.saveLabels = o.saveBounds = o.saveValues = o.saveStyles = 1;
  return o;
}

// Builds the ranges theme shared by most tests here; the caller owns it. Bin i runs from 10i to
// 10i + 10, so three bins cover 10 to 20, 20 to 30 and 30 to 40 without gaps. Bin 0, which stands
// outside the ranges, keeps what NewRangesTheme gave it.
cv::ThemeRecord *ThmTestRanges(int n) {
  cv::ThemeRecord *t = cv::NewRangesTheme();
  EXPECT_TRUE(cv::ResizeThemeBins(t, n));
  for (int i = 1; i <= n; ++i) {
    ThmTestSetRange(t, i, i * 10.0, i * 10.0 + 10);
    const cv::BrushStyle brush{2, static_cast<std::uint32_t>(0x100000 * i), 0xFFFFFF, 0};
    const cv::PenStyle border{1, 2, 0, static_cast<std::uint32_t>(i)};
    // The two null styles leave these bins with a brush and a border pen alone, which the byte
    // test later sees as the presence flags 1 | 2.
    cv::SetRangeStyles(t, i, &brush, nullptr, nullptr, &border);
    cv::SetThemeRangeLabel(t, i, ("range " + std::to_string(i)).c_str(), 1);
    cv::SetBinShown(t, i, 1);
  }
  // Four different settings in a row, 1, 2, 1, 3, that land in bytes 11 to 14 of the first record,
  // where the byte test reads them.
  cv::SetSpread(t, 1, 2, 1, 3);
  cv::SetIgnoreNumber(t, 1, -99.5);
  cv::SetLegendTitle(t, "Population", 1);
  // The last argument differs from the title's on purpose: 1 marks an explicit text and 0 an
  // implicit one, and the labels test checks both flags.
  cv::SetLegendSubtitle(t, "by county", 0);
  cv::SetLegendColumns(t, 2);
  return t;
}

// Pins the layout by offsets, so a change in field order or size fails here even when the encoder
// and decoder still agree with each other.
TEST(ThemeTemplateFile, RangesWithLegendAndStylesHoldThreeRecordsByteForByte) {
  ThmTestHolder h(ThmTestRanges(5));
  cv::TemplateSaveOptions o;
  o.saveLegend = o.saveStyles = 1;
  ThmBytes b;
  ASSERT_TRUE(cv::EncodeThemeTemplate(h.theme, o, &b));
  ASSERT_GE(b.size(), 5u);
  EXPECT_EQ(b[0], 0xD4);
  EXPECT_EQ(b[1], 0xD4);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(cv::GetU16(&b[3]), 3);
  EXPECT_EQ(cv::CountTemplateRecords(h.theme, o), 3);
  const auto recs = ThmTestRecords(b);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].type, 0);
  // 236 bytes are 16 of settings and two style blocks of 110 each, at 16 and at 126. Within a
  // block, byte 108 holds the flags telling which styles are present.
  EXPECT_EQ(recs[0].size, 236);
  const std::uint8_t *r = &b[recs[0].bodyAt];
  EXPECT_EQ(r[0], 5);                       // range count
  EXPECT_EQ(r[2], 1);                       // ignore value given
  EXPECT_DOUBLE_EQ(cv::GetDouble(r + 3), -99.5);
  EXPECT_EQ(r[11], 1);                      // UseWhat
  EXPECT_EQ(r[12], 2);                      // SpreadBy
  EXPECT_EQ(r[13], 1);                      // inflection
  EXPECT_EQ(r[14], 3);                      // SpreadAt
  EXPECT_EQ(r[15], 15);                     // ApplyWhat
  EXPECT_EQ(r[16 + 108], 13);               // base styles: symbol, brush, line pen
  EXPECT_EQ(r[126 + 108], 13);
  EXPECT_EQ(recs[1].type, 10);
  // Five ranges give six style blocks, because bin 0 is stored ahead of them.
  EXPECT_EQ(recs[1].count, 6);
  // 6 blocks of 110 bytes plus 4 for the count and the element size make 664.
  EXPECT_EQ(recs[1].size, 6 * 110 + 4);
  EXPECT_EQ(cv::GetU16(&b[recs[1].bodyAt + 2]), 110);
  // Bin 3's block: brush and border pen present, the brush colour in its stored bytes.
  const std::uint8_t *bin3 = &b[recs[1].bodyAt + 4 + 3 * 110];
  // Bin 0 comes first, so bin 3's block starts 3 * 110 bytes after the 4 leading list bytes. Its
  // flags are brush and border pen, unlike the 13 of the base styles.
  EXPECT_EQ(bin3[108], 1 | 2);
  EXPECT_EQ(bin3[109], 0);
  EXPECT_EQ(recs[2].type, 6);
  EXPECT_EQ(recs[2].size, 136);
  EXPECT_EQ(cv::GetU32(&b[recs[2].bodyAt + 132]), 2u);  // columns
}

// Encodes a theme, decodes the bytes and encodes the result again. Comparing the two byte strings
// covers whatever the format stores without naming each field, and a setting dropped on reading
// shows up as a difference.
TEST(ThemeTemplateFile, EveryKindReadsBackIntoTheSameTheme) {
  // A theme of each kind with settings away from the defaults; reading its file gives a
  // theme whose file is the same bytes again.
  std::vector<cv::ThemeRecord *> themes;
  themes.push_back(ThmTestRanges(4));
  cv::ThemeRecord *bar = cv::NewBarTheme();
  cv::SetChartExprCount(bar, 3);
  cv::SetChartPosition(bar, 2, 1);
  cv::SetStackedBars(bar, 1);
  const cv::BrushStyle frame{3, 0x123456, 0x654321, 0};
  cv::SetBarFrame(bar, &frame, 1);
  cv::SetBarWidth(bar, 0.25, 2);
  cv::SetChartMaxSize(bar, 1.5, 2);
  themes.push_back(bar);
  cv::ThemeRecord *pie = cv::NewPieTheme();
  cv::SetChartExprCount(pie, 5);
  const cv::BrushStyle wedge{2, 0xABCDEF, 0xFFFFFF, 0};
  cv::SetExprStyle(pie, 4, &wedge);
  cv::SetHalfPie(pie, 1);
  cv::SetPieAngle(pie, 90);
  themes.push_back(pie);
  cv::ThemeRecord *grad = cv::NewGraduatedTheme();
  // Starts from the theme's own symbol and changes colour and size, so the remaining fields stay
  // valid; the same symbol then serves as the inflection symbol.
  cv::SymbolStyle s = grad->graduatedSymbol;
  s.color = 0x00FF00;
  s.pointSize = 48;
  cv::SetGraduatedSymbol(grad, &s);
  cv::SetInflectSymbol(grad, &s, 1);
  cv::SetGraduation(grad, 1, 32);
  themes.push_back(grad);
  cv::ThemeRecord *dots = cv::NewDensityTheme();
  cv::SetDotColor(dots, 0x336699);
  cv::SetDotSize(dots, 3);
  cv::SetDotShape(dots, 1);
  themes.push_back(dots);
  cv::ThemeRecord *values = cv::NewValuesTheme();
  cv::ResizeThemeBins(values, 3);
  const char *names[] = {"Alpha", "Beta", "Gamma"};
  for (int i = 1; i <= 3; ++i) cv::SetBinText(values, i, names[i - 1]);
  cv::SetIgnoreText(values, 1, "none");
  // The order lists bin 0 too, so three values need four entries; the decoder refuses another
  // length, as the custom order test below shows.
  for (int bin : {0, 3, 1, 2}) cv::AppendCustomOrder(values, bin);
  values->customOrder = 1;
  themes.push_back(values);

  for (cv::ThemeRecord *t : themes) {
    // From here the holder frees the theme, also when one of the ASSERTs below returns.
    ThmTestHolder keep(t);
    // A read label row is always shown (the file's shown byte is not read back).
    for (int i = 0; i <= t->rangeCount; ++i) cv::SetBinShown(t, i, 1);
    ThmBytes first, second;
    ASSERT_TRUE(cv::EncodeThemeTemplate(t, ThmTestAllOptions(), &first)) << int(t->themeType);
    ThmTestHolder back;
    ASSERT_TRUE(cv::DecodeThemeTemplate(first.data(), first.size(), &back.theme)) << int(t->themeType);
    EXPECT_EQ(back.theme->themeType, t->themeType);
    ASSERT_TRUE(cv::EncodeThemeTemplate(back.theme, ThmTestAllOptions(), &second));
    EXPECT_EQ(first, second) << "theme type " << int(t->themeType);
    EXPECT_STREQ(back.theme->legendTitle, t->legendTitle);
  }
}

// 1600 values with bin 0 make 1601 style blocks but 1600 texts, so the two lists split at
// different places and need different numbers of continuation records.
TEST(ThemeTemplateFile, LongValueListsSplitOverContinuationRecords) {
  ThmTestHolder h(cv::NewValuesTheme());
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 1600));
  for (int i = 0; i <= 1600; ++i) {
    // Multiplying by 97 gives each bin a colour of its own, up to 155200 for bin 1600, so a block
    // that lands in the wrong bin is noticed.
    const cv::BrushStyle brush{2, static_cast<std::uint32_t>(i * 97), 0xFFFFFF, 0};
    cv::SetRangeStyles(h.theme, i, &brush, nullptr, nullptr, nullptr);
    if (i) cv::SetBinText(h.theme, i, ("v" + std::to_string(i)).c_str());
  }
  cv::TemplateSaveOptions o;
  o.saveStyles = o.saveValues = 1;
  ThmBytes b;
  ASSERT_TRUE(cv::EncodeThemeTemplate(h.theme, o, &b));
  std::vector<std::pair<int, int>> got;
  for (const auto &r : ThmTestRecords(b)) got.emplace_back(r.type, r.count);
  // Texts go 768 to a record: 768 + 768 + 64 = 1600, the first of type 13 and the rest of type 23.
  // Styles go 512 to a record: 3 * 512 + 65 = 1601, type 12 followed by type 21. With the fixed
  // record that makes 8.
  const std::vector<std::pair<int, int>> want = {{1, -1},   {13, 768}, {23, 768}, {23, 64},
                                                 {12, 512}, {21, 512}, {21, 512}, {21, 65}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(cv::CountTemplateRecords(h.theme, o), 8);
  ThmTestHolder back;
  ASSERT_TRUE(cv::DecodeThemeTemplate(b.data(), b.size(), &back.theme));
  ASSERT_EQ(back.theme->rangeCount, 1600);
  EXPECT_TRUE(back.theme->hasTemplateValues);
  // Bins on both sides of the splits: the first style record ends at bin 511 and the second at
  // 1023, while 1536 opens the last one. An offset wrong by one in a continuation would show here.
  for (int i : {0, 511, 512, 1023, 1024, 1536, 1600}) {
    EXPECT_EQ(back.theme->bins[i].styles.brush.foreColor, static_cast<std::uint32_t>(i * 97)) << i;
  }
  char text[81];
  // Texts start at bin 1 and not at 0, so their records end at bins 768 and 1536, one later than a
  // count from 0 would put them.
  for (int i : {1, 768, 769, 1536, 1537, 1600}) {
    cv::GetBinText(back.theme, i, text, sizeof text);
    EXPECT_EQ(std::string(text), "v" + std::to_string(i));
  }
}

// The seven elements are title, subtitle and the rows of bins 0 to 4. Each takes 83 bytes, 81 of
// text and two flags, so the subtitle's explicit flag lies at 83 + 82.
TEST(ThemeTemplateFile, LegendOfFiveRowsIsOneLabelsRecordOfSevenElements) {
  ThmTestHolder h(ThmTestRanges(4));
  cv::TemplateSaveOptions o;
  o.saveLabels = 1;
  ThmBytes b;
  ASSERT_TRUE(cv::EncodeThemeTemplate(h.theme, o, &b));
  const auto recs = ThmTestRecords(b);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].type, 7);
  EXPECT_EQ(recs[1].count, 7);
  const std::uint8_t *title = &b[recs[1].bodyAt + 4];
  EXPECT_STREQ(reinterpret_cast<const char *>(title), "Population");
  EXPECT_EQ(title[82], 1);                          // explicit title
  EXPECT_EQ(title[83 + 82], 0);                     // implicit subtitle
  ThmTestHolder back;
  ASSERT_TRUE(cv::DecodeThemeTemplate(b.data(), b.size(), &back.theme));
  EXPECT_STREQ(back.theme->legendTitle, "Population");
  EXPECT_STREQ(back.theme->legendSubtitle, "by county");
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(std::string(back.theme->bins[i].label), "range " + std::to_string(i));
    EXPECT_TRUE(cv::GetBinShown(back.theme, i));
  }
}

// Checks the limit from both sides, 255 ranges accepted and 256 refused. The limit belongs to
// ranges themes; the individual values theme above holds 1600 bins.
TEST(ThemeTemplateFile, WhatTheFormatCannotHoldIsRefusedAndNothingIsWritten) {
  const std::string folder = cvtest::FreshFolder("thm-limits") + "/";
  cv::SetDefaultDirectory(cv::kTemplateFileKind, folder.c_str());
  ThmTestHolder fits(ThmTestRanges(255));
  ThmTestHolder tooMany(ThmTestRanges(256));
  ThmBytes b;
  EXPECT_TRUE(cv::EncodeThemeTemplate(fits.theme, ThmTestAllOptions(), &b));
  // 5 bytes of file header and 4 of record header lead to the range count at the start of the
  // first body.
  EXPECT_EQ(b[5 + 4], 255);
  // Empties the error list so that the error checked below can come from the refused encoding
  // alone.
  cv::ClearErrors();
  EXPECT_FALSE(cv::EncodeThemeTemplate(tooMany.theme, ThmTestAllOptions(), &b));
  ASSERT_FALSE(cvtest::PostedErrors().empty());
  EXPECT_EQ(cvtest::PostedErrors().back().id, 47800u);
  EXPECT_EQ(cvtest::PostedErrors().back().arg1, "256");
  // The file of an earlier save stays as it was.
  ASSERT_TRUE(cv::WriteThemeTemplate("limits", ThmTestAllOptions(), fits.theme));
  const std::string path = folder + "limits.thm";
  const std::string before = cvtest::ReadWhole(path);
  ASSERT_FALSE(before.empty());
  // The refusal has to come before the existing file is opened for writing, or the earlier
  // template would be lost; the bytes read before and after show that.
  EXPECT_FALSE(cv::WriteThemeTemplate("limits", ThmTestAllOptions(), tooMany.theme));
  EXPECT_EQ(cvtest::ReadWhole(path), before);
  cv::ClearErrors();
}

// Each case is a copy of one good file with a single thing wrong, so a refusal can be traced to
// that one damage.
TEST(ThemeTemplateFile, DamagedBytesAreRefusedWhole) {
  ThmTestHolder h(ThmTestRanges(3));
  ThmBytes good;
  ASSERT_TRUE(cv::EncodeThemeTemplate(h.theme, ThmTestAllOptions(), &good));
  struct Case {
    const char *what;
    ThmBytes bytes;
  };
  std::vector<Case> cases;
  // The first body runs from byte 9 to byte 244, so a cut after 100 bytes falls inside it.
  cases.push_back({"truncated in a record", ThmBytes(good.begin(), good.begin() + 100)});
  // Four bytes keep the first half of the 2-byte record count and lose the second.
  cases.push_back({"no record count", ThmBytes(good.begin(), good.begin() + 4)});
  ThmBytes wrongMagic = good;
  wrongMagic[0] = 0;
  cases.push_back({"wrong magic", wrongMagic});
  ThmBytes moreRecords = good;
  cv::PutU16(&moreRecords[3], static_cast<std::uint16_t>(cv::GetU16(&good[3]) + 1));
  cases.push_back({"a record promised that is not there", moreRecords});
  ThmBytes longSize = good;
  // Bytes 5 and 6 are the first record's type and bytes 7 and 8 its size, so the type stays valid
  // while the size reaches beyond the data.
  cv::PutU16(&longSize[5 + 2], 60000);
  cases.push_back({"a size past the end", longSize});
  ThmBytes badType = good;
  badType[2] = 9;
  cases.push_back({"a theme type that does not exist", badType});
  // Bounds that are no numbers: an infinite lower bound, a NaN upper bound.
  const auto recs = ThmTestRecords(good);
  // Type 11 is the list of bounds, present because the file was encoded with saveBounds. The
  // search keeps the test independent of where the record stands.
  const auto bounds = std::find_if(recs.begin(), recs.end(), [](const ThmTestRecord &r) { return r.type == 11; });
  ASSERT_NE(bounds, recs.end());
  // The bad values are written as raw IEEE 754 bits. An element is two doubles, 16 bytes: offset 4
  // is the lower bound of the first element, and 4 + 16 + 8 = 28 the upper bound of the second.
  for (const auto &[what, offset, bits] :
       {std::tuple<const char *, std::size_t, std::uint64_t>{"an infinite bound", 4, 0x7FF0000000000000ull},
        {"a bound that is not a number", 4 + 16 + 8, 0x7FF8000000000000ull}}) {
    ThmBytes notANumber = good;
    cv::PutU64(&notANumber[bounds->bodyAt + offset], bits);
    cases.push_back({what, notANumber});
  }
  for (const Case &c : cases) {
    // A marker that is not null and is never followed: the pointer can be null afterwards only if
    // the decoder cleared it itself, so a caller is not left with an old or half-filled theme.
    cv::ThemeRecord *t = reinterpret_cast<cv::ThemeRecord *>(1);
    EXPECT_FALSE(cv::DecodeThemeTemplate(c.bytes.data(), c.bytes.size(), &t)) << c.what;
    EXPECT_EQ(t, nullptr) << c.what;
  }
  cv::ClearErrors();
}

// First shows that the complete order loads, then shortens it by one entry, so the second result
// depends on the length alone.
TEST(ThemeTemplateFile, ACustomOrderOfOtherLengthFailsTheLoad) {
  ThmTestHolder h(cv::NewValuesTheme());
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 2));
  cv::SetBinText(h.theme, 1, "a");
  cv::SetBinText(h.theme, 2, "b");
  for (int bin : {0, 2, 1}) cv::AppendCustomOrder(h.theme, bin);
  h.theme->customOrder = 1;
  ThmBytes b;
  ASSERT_TRUE(cv::EncodeThemeTemplate(h.theme, ThmTestAllOptions(), &b));
  const auto recs = ThmTestRecords(b);
  // The order must be the last record, since the test shortens it by cutting the end of the file.
  ASSERT_EQ(recs.back().type, 22);
  ThmTestHolder ok;
  ASSERT_TRUE(cv::DecodeThemeTemplate(b.data(), b.size(), &ok.theme));
  EXPECT_TRUE(cv::HasCustomOrder(ok.theme));
  EXPECT_EQ(cv::ListCount(&ok.theme->orderList), 3);
  // Drop the last element: the count no longer matches the bins.
  ThmBytes shorter(b.begin(), b.end() - 4);
  const std::size_t at = recs.back().bodyAt;
  // Size and count are lowered along with the cut, from 3 entries to 2. The record is then well
  // formed, and what remains to refuse is 2 entries for 2 values and bin 0, which need 3.
  cv::PutU16(&shorter[at - 2], static_cast<std::uint16_t>(recs.back().size - 4));
  cv::PutU16(&shorter[at], 2);
  cv::ThemeRecord *t = nullptr;
  EXPECT_FALSE(cv::DecodeThemeTemplate(shorter.data(), shorter.size(), &t));
  EXPECT_EQ(t, nullptr);
}

TEST(ThemeTemplateFile, UnterminatedTextsAndOlderRecordsRead) {
  // A labels element whose 81 text bytes are all letters reads as 80 of them.
  ThmTestHolder h(ThmTestRanges(1));
  cv::TemplateSaveOptions o;
  o.saveLabels = 1;
  ThmBytes b;
  ASSERT_TRUE(cv::EncodeThemeTemplate(h.theme, o, &b));
  const auto recs = ThmTestRecords(b);
  // Overwrites the title's 81 text bytes including the terminating zero, so a reader that trusted
  // the terminator would run on into the flags and the next element.
  std::memset(&b[recs[1].bodyAt + 4], 'x', 81);
  ThmTestHolder back;
  ASSERT_TRUE(cv::DecodeThemeTemplate(b.data(), b.size(), &back.theme));
  EXPECT_EQ(std::strlen(back.theme->legendTitle), 80u);

  // A dot density record of 9 bytes from an older file: square dots of 2, black.
  ThmBytes old = {0xD4, 0xD4, 4, 1, 0, 5, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 1};
  ThmTestHolder dots;
  // The 18 bytes are 5 of file header, 4 of record header and a body of 9: the double 1.0, low
  // byte first, and one more byte of 1. Nothing in the body gives a size or colour, so the values
  // checked below are filled in by the decoder.
  ASSERT_TRUE(cv::DecodeThemeTemplate(old.data(), old.size(), &dots.theme));
  EXPECT_EQ(cv::GetDotShape(dots.theme), 1);
  EXPECT_EQ(cv::GetDotSize(dots.theme), 2u);
  EXPECT_EQ(cv::GetDotColor(dots.theme), 0u);
}

// Follows one set of grid settings through three readings: as plain settings, as a grid theme
// merged into another, and from a record cut short.
TEST(ThemeTemplateFile, GridSettingsReadBackAndShortGridRecordsKeepTheirDefaults) {
  cv::GridTemplateSettings g;
  g.interpolatorName = "IDW";
  g.interpolatorVersion = "100";
  g.properties = {{"EXPONENT", 2, true}, {"Cell Size", 9, true}, {"SEARCH RADIUS", 50, true}};
  g.inflectionMode = 0;
  g.reliefHorizontal = 120;
  // Stops at 0, 50 and 100 percent with colours 0x102030 times 1, 2 and 3; the last is 0x306090,
  // the value looked for after each reading.
  for (int i = 0; i < 3; ++i) g.inflections.push_back({50.0 * i, true, 0x102030u * (i + 1)});
  cv::TemplateSaveOptions o;
  ThmBytes b;
  ASSERT_TRUE(cv::EncodeGridTemplate(g, o, nullptr, &b));
  const auto recs = ThmTestRecords(b);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].size, 208);
  EXPECT_EQ(recs[1].count, 2);                    // the cell size is not kept
  EXPECT_EQ(recs[2].count, 3);
  cv::GridTemplateSettings back;
  ASSERT_TRUE(cv::DecodeGridTemplate(b.data(), b.size(), &back));
  EXPECT_EQ(back.interpolatorName, "IDW");
  ASSERT_EQ(back.properties.size(), 2u);
  EXPECT_EQ(back.properties[1].name, "SEARCH RADIUS");
  EXPECT_DOUBLE_EQ(back.reliefHorizontal, 120);
  ASSERT_EQ(back.inflections.size(), 3u);
  EXPECT_EQ(back.inflections[2].color, 0x306090u);
  // Read as a theme, a grid template is a grid theme with its settings.
  cv::InstallGridThemePart();
  ThmTestHolder grid;
  cv::ClearErrors();
  ASSERT_TRUE(cv::DecodeThemeTemplate(b.data(), b.size(), &grid.theme));
  const cv::GridThemePart *part = cv::GetGridPart(grid.theme);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->interpolatorName, "IDW");
  EXPECT_DOUBLE_EQ(part->reliefHorizontal, 120);
  ASSERT_EQ(part->inflections.size(), 3u);
  EXPECT_DOUBLE_EQ(part->inflections[1].percent, 50);
  EXPECT_EQ(part->inflections[2].color, 0x306090u);
  // Merged into a grid theme over a grid of 10 .. 30: the percentages become its values;
  // stops set by value keep their values.
  for (const auto &c : {std::pair<int, double>{0, 20}, std::pair<int, double>{3, 7}}) {
    // For method 0 the stop at 50 percent of 10 to 30 becomes 10 + 0.5 * 20 = 20. For method 3 the
    // 7 put into the template is kept.
    ThmTestHolder shown(cv::NewGridTheme());
    cv::GridThemePart *into = cv::GetGridPart(shown.theme);
    ASSERT_NE(into, nullptr);
    into->minValue = 10;
    into->maxValue = 30;
    into->valuesKnown = true;
    cv::GetGridPart(grid.theme)->inflectionMethod = static_cast<std::uint8_t>(c.first);
    // The 7 is set for both methods, so method 0 must replace it and method 3 must leave it.
    cv::GetGridPart(grid.theme)->inflections[1].value = 7;
    ASSERT_TRUE(cv::MergeThemeTemplate(shown.theme, grid.theme)) << c.first;
    // Asks for the part again after the merge instead of relying on the pointer taken before it.
    into = cv::GetGridPart(shown.theme);
    ASSERT_EQ(into->inflections.size(), 3u);
    EXPECT_DOUBLE_EQ(into->inflections[1].value, c.second) << c.first;
    EXPECT_EQ(into->inflections[2].color, 0x306090u);
    EXPECT_EQ(into->inflectionMethod, c.first);
  }

  // A grid record of 180 bytes: no inflection mode (99, then the first inflection's flag
  // decides) and the relief settings as a new grid has them.
  ThmBytes shortGrid(b.begin(), b.begin() + 5);
  // Writes the record header by hand, low byte first: type 18, size 180. The 5 header bytes copied
  // above still promise three records.
  shortGrid.push_back(18);
  shortGrid.push_back(0);
  shortGrid.push_back(180);
  shortGrid.push_back(0);
  shortGrid.insert(shortGrid.end(), b.begin() + static_cast<long>(recs[0].bodyAt),
                   b.begin() + static_cast<long>(recs[0].bodyAt) + 180);
  // Stepping back 4 bytes from the second body takes in its record header, so the two lists follow
  // unchanged.
  shortGrid.insert(shortGrid.end(), b.begin() + static_cast<long>(recs[1].bodyAt) - 4, b.end());
  cv::GridTemplateSettings old;
  ASSERT_TRUE(cv::DecodeGridTemplate(shortGrid.data(), shortGrid.size(), &old));
  // The settings were saved with mode 0 and a horizontal relief of 120. Reading 2 and 135 shows
  // that both lay in the 28 bytes cut off and were filled in: the first stop's flag is true, which
  // gives mode 2.
  EXPECT_EQ(old.inflectionMode, 2);
  EXPECT_DOUBLE_EQ(old.reliefHorizontal, 135);
}

}  // namespace
