// Theme templates in their folder: the default templates written once and read back, the
// list file with its time stamps, names that would leave the folder refused, a damaged
// template left out without hiding the others, renaming, deleting, and a template saved
// from one theme applied to another.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "platform/framework/framework.h"
#include "test_support.h"
#include "themes/theme_record.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "foundation/value.h"

namespace {

// Frees its theme at the end of the scope, so tests may leave early through ASSERT. The empty form
// receives a theme from LoadThemeTemplate.
struct TplTestHolder {
  cv::ThemeRecord *theme = nullptr;
  explicit TplTestHolder(cv::ThemeRecord *t = nullptr) : theme(t) {}
  ~TplTestHolder() { cv::FreeThemeHandle(&theme); }
};

// A fresh template folder for the test, in force for file kind 66.
std::string TplTestFolder(const char *name) {
  // The closing slash matters: the tests build paths by appending the file name directly.
  const std::string folder = cvtest::FreshFolder(name) + "/";
  cv::SetDefaultDirectory(cv::kTemplateFileKind, folder.c_str());
  // Drops a list held from an earlier folder, so the next GetTemplateList reads this one.
  cv::FreeTemplateList();
  return folder;
}

// True for anything that stat finds at the path, whatever its content; the tests use it to see
// files appear and vanish.
bool TplTestExists(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Writes a small valid template into the folder in force. Different colours give files of
// different content, which lets a test tell its own file from a default of the same name.
void TplTestWriteDensity(const char *name, std::uint32_t color) {
  TplTestHolder t(cv::NewDensityTheme());
  cv::SetDotColor(t.theme, color);
  cv::TemplateSaveOptions o;
  o.saveLegend = 1;
  ASSERT_TRUE(cv::WriteThemeTemplate(name, o, t.theme));
}

std::vector<std::string> TplTestNames(cv::TemplateList *list) {
  std::vector<std::string> names;
  char name[65];
  int type = 0;
  // The flag is true for the first call, which starts the walk, and false afterwards, which
  // continues it. The names come out in the list's present order, so the result also shows how the
  // list is sorted.
  for (bool first = true; cv::NextTemplateEntry(list, first, name, sizeof name, &type); first = false) names.push_back(name);
  return names;
}

// Checks the content of the installed defaults first, then changes the folder and installs again
// to see what the second run touches.
TEST(ThemeTemplates, DefaultTemplatesAreWrittenOnceAndReadBack) {
  const std::string folder = TplTestFolder("tpl-defaults");
  cv::InstallDefaultTemplates();
  struct Case {
    const char *name;
    int type;
  } cases[] = {{"Dot Density Default", 4},        {"Region Ranges Default", 0},
               {"Line Ranges Default", 0},        {"Point Ranges Default", 0},
               {"Graduated Symbols Default", 3},  {"Pie Charts Default", 2},
               {"Bar Charts Default", 1},         {"Region Individual Values Default", 5},
               {"Line Individual Values Default", 5}, {"Point Individual Values Default", 5},
               {"Grid Grey Default", 6},          {"Grid Rainbow Default", 6}};
  for (const Case &c : cases) {
    int type = -1;
    ASSERT_TRUE(cv::OpenTemplateFile(c.name, &type)) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    // Grid templates are checked here by their type alone; one of them is decoded further down
    // with DecodeGridTemplate, which needs no theme.
    if (c.type == 6) continue;
    TplTestHolder t;
    ASSERT_TRUE(cv::LoadThemeTemplate(c.name, &t.theme)) << c.name;
    EXPECT_EQ(t.theme->themeType, c.type);
  }
  TplTestHolder region;
  ASSERT_TRUE(cv::LoadThemeTemplate("Region Ranges Default", &region.theme));
  ASSERT_EQ(region.theme->rangeCount, 4);
  EXPECT_EQ(region.theme->bins[1].styles.brush.foreColor, 0xC0C0C0u);
  EXPECT_EQ(region.theme->bins[3].styles.brush.foreColor, 0xFF0000u);
  EXPECT_EQ(region.theme->bins[0].styles.brush.foreColor, 0xFFFFFFu);
  EXPECT_EQ(region.theme->useBrush.foreColor, 0xFF0000u);
  EXPECT_TRUE(cv::GetLegendCount(region.theme));
  TplTestHolder points;
  ASSERT_TRUE(cv::LoadThemeTemplate("Point Individual Values Default", &points.theme));
  // 1600 bins take several continuation records, so this default also exercises the split lists
  // through a real file.
  EXPECT_EQ(points.theme->rangeCount, 1600);
  EXPECT_TRUE(cv::GetBinSymbolSet(points.theme, 1600));
  std::string bytes;
  cv::GridTemplateSettings grid;
  bytes = cvtest::ReadWhole(folder + "Grid Rainbow Default.thm");
  ASSERT_TRUE(cv::DecodeGridTemplate(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &grid));
  ASSERT_EQ(grid.inflections.size(), 5u);
  EXPECT_EQ(grid.inflections[0].color, 0x0000FFu);
  EXPECT_EQ(grid.interpolatorName, "IDW");

  // A second call writes nothing; a deleted default comes back alone.
  TplTestWriteDensity("Dot Density Default", 0x123456);
  // The default has just been replaced by a template of the same name; these bytes must survive
  // the second installation.
  const std::string mine = cvtest::ReadWhole(folder + "Dot Density Default.thm");
  // With one default missing and another changed, the second call must tell the two apart: it
  // writes the missing one and leaves the changed one.
  ASSERT_EQ(std::remove((folder + "Pie Charts Default.thm").c_str()), 0);
  cv::InstallDefaultTemplates();
  EXPECT_EQ(cvtest::ReadWhole(folder + "Dot Density Default.thm"), mine);
  EXPECT_TRUE(TplTestExists(folder + "Pie Charts Default.thm"));
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
}

// The start sets up the folder alone: the defaults are written when the folder is first
// used, once.
TEST(ThemeTemplates, TheStartLeavesTheDefaultsToTheFirstUse) {
  const std::string folder = TplTestFolder("tpl-first-use");
  // Sets up the folder without writing templates; the GetTemplateList call below is the first use
  // that brings the defaults.
  cv::InstallTemplateFolder();
  EXPECT_FALSE(TplTestExists(folder + "Dot Density Default.thm"));
  EXPECT_FALSE(TplTestExists(folder + "Grid Grey Default.thm"));
  cv::TemplateList *list = cv::GetTemplateList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(TplTestExists(folder + "Dot Density Default.thm"));
  EXPECT_TRUE(TplTestExists(folder + "Grid Grey Default.thm"));
  const std::vector<std::string> names = TplTestNames(list);
  EXPECT_NE(std::find(names.begin(), names.end(), "Pie Charts Default"), names.end());
  // Written once: a default removed afterwards stays away until the defaults are installed.
  ASSERT_EQ(std::remove((folder + "Pie Charts Default.thm").c_str()), 0);
  // Without freeing the list, the next GetTemplateList could answer from memory and would prove
  // nothing about the folder.
  cv::FreeTemplateList();
  ASSERT_NE(cv::GetTemplateList(), nullptr);
  EXPECT_FALSE(TplTestExists(folder + "Pie Charts Default.thm"));
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
  cv::FreeTemplateList();
}

// The list file is input that anyone may edit, so its lines are checked against the folder: a
// repeated name counts once and a name with a path is dropped.
TEST(ThemeTemplates, TheListFileKeepsStampsAndNeverNamesAFileOutsideTheFolder) {
  const std::string folder = TplTestFolder("tpl-list");
  TplTestWriteDensity("older", 1);
  TplTestWriteDensity("newer", 2);
  // A template beside the folder that a crafted list line tries to reach.
  {
    TplTestHolder t(cv::NewDensityTheme());
    cv::TemplateSaveOptions o;
    ASSERT_TRUE(cv::WriteThemeTemplate("outside", o, t.theme));
    // Moves a real template into the parent folder. The file named by the last list line therefore
    // exists, and it is missing from the list because of its name and not for want of a file.
    ASSERT_EQ(std::rename((folder + "outside.thm").c_str(), (folder + "../outside.thm").c_str()), 0);
  }
  cvtest::WriteWhole(folder + cv::kTemplateListFileName,
                     "newer\t2000\nolder\t1000\nolder\t5000\n../outside\t3000\n");
  cv::TemplateList *list = cv::GetTemplateList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(TplTestNames(list), (std::vector<std::string>{"newer", "older"}));
  int i = -1;
  // Upper case is used to show that names are found regardless of case.
  ASSERT_TRUE(cv::FindTemplateEntry(list, "OLDER", &i));
  EXPECT_EQ(list->entries[static_cast<std::size_t>(i)].timeStamp, 1000u);  // the first line's stamp
  // Order 1 puts the latest stamp first, 2000 before 1000. Had the repeated line's 5000 been
  // taken, \"older\" would lead here.
  cv::SortTemplateList(list, 1);
  EXPECT_EQ(TplTestNames(list), (std::vector<std::string>{"newer", "older"}));
  // Gives the entry a new stamp, later than the 2000 of \"newer\", so sorting again turns the
  // order round.
  cv::TouchTemplate(list, "older");
  cv::SortTemplateList(list, 1);
  EXPECT_EQ(TplTestNames(list).front(), "older");
  ASSERT_TRUE(cv::SaveTemplateList(list));
  const std::string saved = cvtest::ReadWhole(folder + cv::kTemplateListFileName);
  // A search that may match at position 0 alone: the saved file has to begin with this entry, in
  // the order of the last sort.
  EXPECT_EQ(saved.rfind("older\t", 0), 0u) << saved;
  // The untouched entry keeps its stamp, and the leading line break shows that it is not the first
  // line.
  EXPECT_NE(saved.find("\nnewer\t2000\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("outside"), std::string::npos);
  cv::FreeTemplateList();
  // The moved file lies beside the test's folder, so it is removed by hand.
  std::remove((folder + "../outside.thm").c_str());
}

TEST(ThemeTemplates, ADamagedTemplateIsLeftOutAndTheRestStillListed) {
  const std::string folder = TplTestFolder("tpl-damaged");
  cvtest::WriteWhole(folder + "a broken.thm", "this is no template");
  TplTestWriteDensity("b good", 1);
  TplTestWriteDensity("c good", 2);
  // Starts from an empty error list, so that the single error counted below is the one for the
  // broken file.
  cv::ClearErrors();
  cv::TemplateList *list = cv::GetTemplateList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(TplTestNames(list), (std::vector<std::string>{"b good", "c good"}));
  const auto posted = cvtest::PostedErrors();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].id, 47805u);
  // The error names the file with its extension, as it lies in the folder, since a file that
  // cannot be read has no entry in the list.
  EXPECT_EQ(posted[0].arg1, "a broken.thm");
  // The damage is posted as a warning, so reading the list still counts as a success.
  EXPECT_TRUE(cv::OnlyWarningsPosted());
  cv::ClearErrors();
  cv::FreeTemplateList();
}

// Covers three barriers in turn: cleaning a typed name, changing files through the list, and the
// writer's own check of the name.
TEST(ThemeTemplates, NamesAreCleanedRenamedAndDeletedInTheFolderOnly) {
  const std::string folder = TplTestFolder("tpl-names");
  struct Case {
    const char *given;
    int answer;          // scripted button, -1 when no question is asked
    bool accepted;
    const char *result;
  } cases[] = {{"  plain  ", -1, true, "plain"},   {"a/b:c", 0, true, "abc"}, {"a/b:c", 1, false, "a/b:c"},
               {"   ", -1, false, ""},           {"../..", 0, true, "...."}, {"..", -1, false, ".."}};
  for (const Case &c : cases) {
    char name[65];
    // The name is cleaned in place, so the constant text is first copied into a buffer that can be
    // written.
    std::snprintf(name, sizeof name, "%s", c.given);
    if (c.answer >= 0) cv::PushScriptedAnswer(c.answer);
    EXPECT_EQ(cv::CleanTemplateName(name, sizeof name), c.accepted) << c.given;
    if (c.accepted) { EXPECT_STREQ(name, c.result) << c.given; }
    // An answer left over would mean that the expected question was never asked.
    EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u) << c.given;
  }
  cvtest::TakeShownMessages();

  TplTestWriteDensity("one", 1);
  TplTestWriteDensity("two", 2);
  cv::TemplateList *list = cv::GetTemplateList();
  // Renaming onto a template that exists is refused and keeps both.
  EXPECT_FALSE(cv::RenameTemplate(list, "one", "two", true));
  EXPECT_NE(cvtest::TakeShownMessages().find("two"), std::string::npos);
  EXPECT_TRUE(TplTestExists(folder + "one.thm"));
  ASSERT_TRUE(cv::RenameTemplate(list, "one", "three", true));
  EXPECT_FALSE(TplTestExists(folder + "one.thm"));
  EXPECT_TRUE(TplTestExists(folder + "three.thm"));
  EXPECT_TRUE(cv::FindTemplateEntry(list, "three", nullptr));
  // Only a template file is deleted.
  cvtest::WriteWhole(folder + "three.thm", "not a template any more");
  // The file still has the right name and extension but no longer the content of a template, so
  // deletion must look inside before removing it.
  EXPECT_FALSE(cv::DeleteTemplate(list, "three", true));
  EXPECT_TRUE(TplTestExists(folder + "three.thm"));
  ASSERT_TRUE(cv::DeleteTemplate(list, "two", true));
  EXPECT_FALSE(TplTestExists(folder + "two.thm"));
  EXPECT_FALSE(cv::FindTemplateEntry(list, "two", nullptr));
  // No template name reaches outside the folder.
  cv::ClearErrors();
  TplTestHolder t(cv::NewDensityTheme());
  // Goes straight to the writer without CleanTemplateName, so the refusal does not depend on a
  // dialog having cleaned the name.
  EXPECT_FALSE(cv::WriteThemeTemplate("../escape", cv::TemplateSaveOptions{}, t.theme));
  EXPECT_FALSE(TplTestExists(folder + "../escape.thm"));
  ASSERT_FALSE(cvtest::PostedErrors().empty());
  EXPECT_EQ(cvtest::PostedErrors().back().id, 47804u);
  cv::ClearErrors();
  cv::FreeTemplateList();
}

TEST(ThemeTemplates, ATemplateSavedFromOneThemeGivesAnotherTheSameStyles) {
  TplTestFolder("tpl-apply");
  TplTestHolder source(cv::NewRangesTheme());
  ASSERT_TRUE(cv::ResizeThemeBins(source.theme, 3));
  // Starts at 0 so that bin 0 gets styles of its own too; the colours run from 0x200000 to
  // 0x800000 and differ for each bin.
  for (int i = 0; i <= 3; ++i) {
    const cv::BrushStyle brush{2, 0x200000u * static_cast<std::uint32_t>(i + 1), 0xFFFFFF, 0};
    const cv::PenStyle border{2, 2, 0, 0x0000FFu};
    cv::SetRangeStyles(source.theme, i, &brush, nullptr, nullptr, &border);
  }
  cv::SetSpread(source.theme, 1, 0, 0, 2);
  cv::SetLegendCount(source.theme, 1);
  cv::SetLegendColumns(source.theme, 3);
  cv::TemplateSaveOptions o;
  o.saveLegend = o.saveStyles = 1;
  ASSERT_TRUE(cv::WriteThemeTemplate("mine", o, source.theme));

  TplTestHolder target(cv::NewRangesTheme());
  // Five bins against the template's three, so applying it must change the number of bins as well
  // as their styles.
  ASSERT_TRUE(cv::ResizeThemeBins(target.theme, 5));
  // A region theme of its own: white fills with black borders.
  for (int i = 0; i <= 5; ++i) {
    const cv::BrushStyle white{2, 0xFFFFFF, 0xFFFFFF, 0};
    const cv::PenStyle black{1, 2, 0, 0};
    cv::SetRangeStyles(target.theme, i, &white, nullptr, nullptr, &black);
  }
  // Makes sure the two themes differ beforehand; otherwise the match after applying would show
  // nothing.
  EXPECT_FALSE(cv::ThemesMatch(source.theme, target.theme, false));
  ASSERT_TRUE(cv::ApplyThemeTemplate("mine", target.theme));
  EXPECT_EQ(target.theme->rangeCount, 3);
  EXPECT_TRUE(cv::ThemesMatch(source.theme, target.theme, false));
  EXPECT_EQ(cv::GetLegendColumns(target.theme), 3);
  EXPECT_TRUE(cv::GetLegendCount(target.theme));

  // A template of another kind leaves the theme as it was.
  TplTestWriteDensity("dots", 5);
  // A separate copy taken before the attempt, since the theme itself is what a failed apply might
  // have altered.
  TplTestHolder before(cv::DuplicateTheme(target.theme));
  cv::ClearErrors();
  // The density template is of type 4 and the target a ranges theme of type 0, so the template is
  // refused although its file is sound.
  EXPECT_FALSE(cv::ApplyThemeTemplate("dots", target.theme));
  EXPECT_TRUE(cv::ThemesMatch(before.theme, target.theme, true));
  cv::ClearErrors();
}

}  // namespace
