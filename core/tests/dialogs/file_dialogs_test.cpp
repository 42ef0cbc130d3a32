// The open and save dialogs: type lists by caller flags, the filter and its bounds, the
// proposed folder and name, multiple selections, the save acceptance rules, and folder
// browsing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs_support.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_display.h"
#include "test_support.h"

using namespace cv;

namespace {

// Runs the open, save and folder dialogs with no user present. A test queues control steps with
// PushScriptedDialog and message-box answers with PushScriptedAnswer, calls a chooser, then checks
// the returned code, the path buffer and the messages shown. Scripts have to be queued before the
// call, because the chooser does not return until its dialog has ended. The functions that pick
// type lists, build filters, split paths and check save targets are also called directly, with no
// dialog. Scripts, messages and installed callbacks are process-wide, so the fixture resets them
// around each test.
class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    folder = cvtest::TempDir() + "/files";
    std::filesystem::create_directories(folder);
    // Taking the messages also clears them. Some tests compare the whole text, so a message left
    // from earlier would make them fail.
    cvtest::TakeShownMessages();
  }
  void TearDown() override {
    dlgtest::ResetDialogState();
    // These callbacks are set inside single tests. Clearing them here also covers a test that a
    // failed ASSERT ended early, since TearDown still runs then.
    SetRasterPatternSource(nullptr);
    SetTableNameInUseCheck(nullptr);
  }
  // Makes a one-byte file and returns its full path. The name may include a subfolder, but that
  // must already exist, because opening a stream creates no folders.
  std::string Touch(const std::string &name) {
    std::string p = folder + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before its path is handed out.
    std::ofstream(p) << "x";
    return p;
  }
  std::string folder;
};

// Splits a filter into (description, pattern) pairs. The texts lie one after the other, each ended
// by a zero, and an empty description ends the list: "All Files", zero, "*.*", zero, zero gives
// one pair. Without that last zero the loop would run past the buffer.
std::vector<std::pair<std::string, std::string>> Entries(const char *filter) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char *p = filter; *p;) {
    std::string d = p;
    // The extra one steps over the text's own zero, which lands on the pattern, and the same step
    // below lands on the next description or the closing zero.
    p += d.size() + 1;
    std::string pattern = p;
    p += pattern.size() + 1;
    out.emplace_back(d, pattern);
  }
  return out;
}

TEST_F(FileDialogs, TheCallersFlagsChooseTheTypeList) {
  // The kind passed is 1 in each row, so only the flags and the view argument decide. The last two
  // rows both have flags 0 and show that view alone moves the text from 3311 to 2021.
  struct Case {
    std::uint32_t flags;
    bool view;
    unsigned text;
    int listClass;
    unsigned help;
  } open[] = {{0x2, false, 2051, 10, 16},     {0x8000, false, 2050, 6, 14},
              {0x4, true, 2032, 2, 53},       {0x20000000, false, 16001, 0, 52},
              {0, true, 2021, 1, 52},         {0, false, 3311, 0, 51}};
  for (const auto &c : open) {
    FileTypeList l = ChooseOpenTypeList(c.flags, c.view, 1);
    EXPECT_EQ(l.textId, c.text) << std::hex << c.flags;
    EXPECT_EQ(l.listClass, c.listClass) << std::hex << c.flags;
    EXPECT_EQ(l.helpId, c.help) << std::hex << c.flags;
  }
  // With flags 0 the kind decides: kind 3 gets help 59 where kind 1 got 51, and kind 36 has no
  // list text at all.
  EXPECT_EQ(ChooseOpenTypeList(0, false, 3).helpId, 59u);
  EXPECT_EQ(ChooseOpenTypeList(0, false, 36).textId, 0u);
  SaveOptionsRecord o{};
  // Under flag 0x8 the record matters: flag4 set gives 2019, no record gives 2020, and adding
  // 0x200000 to the flags gives 2065.
  o.flag4 = 1;
  EXPECT_EQ(ChooseSaveTypeList(0x8, 1, &o).textId, 2019u);
  EXPECT_EQ(ChooseSaveTypeList(0x8 | 0x200000, 1, &o).textId, 2065u);
  EXPECT_EQ(ChooseSaveTypeList(0x8, 1, nullptr).textId, 2020u);
  EXPECT_EQ(ChooseSaveTypeList(0, 3, nullptr).textId, 3298u);
  EXPECT_EQ(ChooseSaveTypeList(0, 63, nullptr).helpId, 19u);
  EXPECT_EQ(ChooseSaveTypeList(0x1000, 5, nullptr).helpId, 62u);
}

TEST_F(FileDialogs, ASingleKindListOffersTheKindAndAllFiles) {
  char filter[kFilterBufferSize];
  FileTypeList l = ChooseOpenTypeList(0, false, 1);
  // The count returned is of entries, each a description with its pattern, not of single texts.
  ASSERT_EQ(BuildFileFilter(filter, sizeof filter, l, 1), 2);
  auto e = Entries(filter);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].second, "*.tab");
  EXPECT_EQ(e[1].first, "All Files");
  EXPECT_EQ(e[1].second, "*.*");
  // An all-zero type list gives no entries, not even the one for all files.
  EXPECT_EQ(BuildFileFilter(filter, sizeof filter, FileTypeList{0, nullptr, nullptr, 0, 0}, 7), 0);
}

// The kinds the choosers of the menus ask for (a print to the PDF printer, Save Query, the
// server query dialog's SQL files, graph templates, workspaces, tables, text and compiled
// programs) are named by texts of their own, not by their bare pattern.
TEST_F(FileDialogs, TheChoosersKindsHaveNamesOfTheirOwn) {
  const struct {
    int kind;
    const char *name, *pattern;
  } cases[] = {{70, "PDF Files", "*.pdf"},      {67, "Queries", "*.qry"},
               {60, "SQL Files", "*.sql"},      {71, "Graph Templates", "*.3tf"},
               {1, "Corvane Tables", "*.tab"},  {4, "Text Files", "*.txt"},
               {16, "Compiled Programs", "*.lxx"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    char filter[kFilterBufferSize];
    // The kind is passed twice, once to choose the list and once to fill its entry. ASSERT stops
    // the whole test on a wrong count, so the trace above is what tells which kind failed.
    ASSERT_EQ(BuildFileFilter(filter, sizeof filter, ChooseSaveTypeList(0, c.kind, nullptr), c.kind), 2);
    auto e = Entries(filter);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].first, c.name);
    EXPECT_EQ(e[0].second, c.pattern);
  }
}

TEST_F(FileDialogs, ARasterListEndsWithTheRegistrysExtraPatterns) {
  // The source ignores the kind it is asked for, so the base patterns are the same in both halves
  // of the test and only the registry value differs.
  SetRasterPatternSource([](int, char *out, int size) {
    strcpyn(out, "*.TIF;*.PNG", static_cast<std::size_t>(size));
    return true;
  });
  // The write takes two calls: this one sets up key, value and name, and WriteRegistryValue, which
  // has no arguments, carries it out.
  PrepareRegistryWrite(kHkeyLocalMachine, "Software\\Corvane\\Corvane\\Common", "*.xyz", 0,
                       "RasterExtensions", 0);
  ASSERT_EQ(WriteRegistryValue(), 1u);
  char pattern[1024];
  GetKindPattern(44, pattern, sizeof pattern);
  // The extra pattern is joined with a semicolon after those of the source.
  EXPECT_STREQ(pattern, "*.TIF;*.PNG;*.xyz");
  // Replaces the stored value with an empty one. The second GetKindPattern passes only if the
  // registry is read again on that call and not remembered from the first.
  PrepareRegistryWrite(kHkeyLocalMachine, "Software\\Corvane\\Corvane\\Common", "", 0,
                       "RasterExtensions", 0);
  WriteRegistryValue();
  GetKindPattern(44, pattern, sizeof pattern);
  EXPECT_STREQ(pattern, "*.TIF;*.PNG");   // an empty value adds nothing
}

TEST_F(FileDialogs, AFilterTooLongForItsBufferStillEndsWithItsEmptyText) {
  std::string huge;
  // Ten patterns of 5 characters, 90 of 6 and 100 of 7 make 50 + 540 + 700 = 1290 characters for a
  // single entry.
  for (int i = 0; i < 200; ++i) huge += "*.e" + std::to_string(i) + ";";
  // Static because the lambda below captures nothing, and such a lambda can use a local variable
  // only if it has static storage.
  static std::string patterns;
  patterns = huge;
  SetRasterPatternSource([](int, char *out, int size) {
    strcpyn(out, patterns.c_str(), static_cast<std::size_t>(size));
    return true;
  });
  char filter[kFilterBufferSize];
  // Fills the buffer with a non-zero byte, so a zero found later must have been written by
  // BuildFileFilter and was not there by chance.
  std::memset(filter, 'z', sizeof filter);
  FileTypeList l = ChooseOpenTypeList(0x20000000, false, 44);
  int n = BuildFileFilter(filter, sizeof filter, l, 44);
  // Every entry that is there is whole, and the list ends with an empty text.
  auto e = Entries(filter);
  EXPECT_EQ(static_cast<int>(e.size()), n);
  std::size_t used = 0;
  // Adds up each text with its zero, for example 10 + 4 = 14 bytes for "All Files" and "*.*". The
  // sum is the offset where the closing empty text must stand, so it has to be below the buffer
  // size before it is used as an index.
  for (const auto &x : e) used += x.first.size() + 1 + x.second.size() + 1;
  ASSERT_LT(used, sizeof filter);
  EXPECT_EQ(filter[used], 0);
  EXPECT_TRUE(HasError(kMsgFilterTooLong));
}

TEST_F(FileDialogs, DefaultExtensionsComeFromThePattern) {
  char ext[16];
  // Only the first pattern counts, so "*.wor;*.cws" gives "wor", and the result is in lower case.
  // A pattern with no extension to offer, such as "*.*", an empty one or a bare name, gives "*".
  struct Case {
    const char *pattern, *ext;
  } cases[] = {{"*.TAB", "tab"}, {"*.*", "*"}, {"*.wor;*.cws", "wor"}, {"", "*"}, {"name", "*"}};
  for (const auto &c : cases) {
    DefaultExtensionFromPattern(c.pattern, ext, sizeof ext);
    EXPECT_STREQ(ext, c.ext) << c.pattern;
  }
}

TEST_F(FileDialogs, TheProposedFolderKeepsItsSeparatorOnlyWhenShort) {
  char f[kFilePathSize], n[kFilePathSize];
  // The third argument asks for the trimming. "/abc/" has five characters and loses its separator.
  SplitInitialPath("/abc/x.tab", true, f, n);
  EXPECT_STREQ(f, "/abc");
  EXPECT_STREQ(n, "x.tab");
  SplitInitialPath("/ab/x.tab", true, f, n);
  EXPECT_STREQ(f, "/ab/");   // four characters: kept
  SplitInitialPath("/abc/x.tab", false, f, n);
  EXPECT_STREQ(f, "/abc/");  // the save dialog keeps it always
}

TEST_F(FileDialogs, OpeningAFileTypedIntoTheDialog) {
  std::string tab = cvtest::FixturePath("world/countries.tab");
  char path[kFilePathSize] = "";
  int kind = 1;
  std::uint16_t view = 0;
  // Control 1152 takes the file name and 514 is the view list. FwSelect counts from zero, so 2
  // picks the third entry, whose code is the 16 expected below. Button 1 accepts.
  PushScriptedDialog({kOpenWithViewTemplate, {FwType(1152, tab), FwSelect(514, 2), FwPress(1)}});
  EXPECT_EQ(ChooseFileToOpen(path, "Open Table", 0, &kind, &view), kFileDialogAccepted);
  // The dialog answers the full path, its "." and ".." parts resolved.
  EXPECT_EQ(std::string(path), std::filesystem::path(tab).lexically_normal().string());
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(view, 16);
  // Clears the answer of the first call. No script is queued for the next one, which is then
  // cancelled and must leave the path empty.
  path[0] = 0;
  EXPECT_EQ(ChooseFileToOpen(path, "Open Table", 0, &kind, nullptr), kFileDialogCancelled);
  EXPECT_STREQ(path, "");
}

// The preferred-view list shows the view the caller had and answers the one chosen, each
// of the five; without a view variable the dialog has no list to choose from.
TEST_F(FileDialogs, ThePreferredViewListShowsTheCallersViewAndAnswersTheChosenOne) {
  const std::string tab = cvtest::FixturePath("world/countries.tab");
  const struct Case {
    std::uint16_t given;
    const char *chosen;  // null: left as shown
    std::uint16_t answered;
  } cases[] = {
      {32, nullptr, 32}, {1, nullptr, 1},          {16, nullptr, 16},          {2, nullptr, 2},
      {0, nullptr, 0},   {32, "No View", 0},       {0, "New Browser", 1},      {1, "Current Mapper", 16},
      {16, "New Mapper", 2}, {2, "Automatic", 32},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.given) + " " + (c.chosen ? c.chosen : "-"));
    std::vector<FwScriptStep> steps = {FwType(1152, tab)};
    // With no chosen text the list is left as the dialog filled it. The view answered then equals
    // the one given only if the right entry was selected at the start.
    if (c.chosen) steps.push_back(FwValue(514, c.chosen));
    steps.push_back(FwPress(1));
    // As a user works it: a step the dialog could not take cancels it.
    PushScriptedDialog({kOpenWithViewTemplate, steps, true});
    char path[kFilePathSize] = "";
    int kind = 1;
    std::uint16_t view = c.given;
    EXPECT_EQ(ChooseFileToOpen(path, "Open Table", 0, &kind, &view), kFileDialogAccepted);
    EXPECT_EQ(view, c.answered);
    // Shows that this call used its script up, so the next case cannot run on a leftover one.
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  }
  // The plain open dialog offers no view to choose.
  PushScriptedDialog({kOpenDialogTemplate, {FwType(1152, tab), FwValue(514, "New Browser"), FwPress(1)}, true});
  char path[kFilePathSize] = "";
  int kind = 1;
  // The null view pointer brings up the plain template, where the step for control 514 cannot be
  // taken. The strict script then cancels, though the file typed exists and would have been
  // accepted.
  EXPECT_EQ(ChooseFileToOpen(path, "Open", 0, &kind, nullptr), kFileDialogCancelled);
}

TEST_F(FileDialogs, AMissingFileKeepsTheOpenDialogOpen) {
  char path[kFilePathSize] = "";
  int kind = 1;
  // The first press must be refused for the script to reach its second, button 2, which cancels.
  // The message checked below tells this refusal from a plain cancel.
  PushScriptedDialog({kOpenDialogTemplate,
                      {FwType(1152, folder + "/missing.tab"), FwPress(1), FwPress(2)}});
  EXPECT_EQ(ChooseFileToOpen(path, "Open", 0, &kind, nullptr), kFileDialogCancelled);
  EXPECT_NE(cvtest::TakeShownMessages().find("File not found"), std::string::npos);
}

TEST_F(FileDialogs, AMultipleSelectionGivesFullPaths) {
  Touch("a.tab");
  Touch("b.tab");
  MemHandle list = nullptr;
  char path[kFilePathSize];
  strcpyn(path, (folder + "/").c_str(), sizeof path);
  int kind = 1;
  std::uint16_t view = 0, check = 0;
  // Control 1137 sets the folder, and the two quoted names in 1152 are relative to it.
  PushScriptedDialog({kOpenWithViewTemplate, {FwType(1137, folder), FwType(1152, "\"a.tab\" \"b.tab\""),
                                              FwPress(1)}});
  ASSERT_EQ(ChooseFilesToOpen(&list, path, "Open", 0, &kind, &view, &check, nullptr, 0),
            kFileDialogAccepted);
  char name[kFilePathSize];
  // ASSERT and not EXPECT, because name is not initialised and the comparison below would read it
  // after a failed lookup.
  ASSERT_TRUE(NameListGetNth(&list, 0, name, sizeof name, nullptr, 0));
  EXPECT_EQ(std::string(name), folder + "/a.tab");
  ASSERT_TRUE(NameListGetNth(&list, 1, name, sizeof name, nullptr, 0));
  EXPECT_EQ(std::string(name), folder + "/b.tab");
  // The chooser made the list, starting from a null handle, and the caller has to release it.
  ffree2(&list);
}

// A file whose folder or name holds a double quote opens as typed; quotes that name no
// such file still group several names.
TEST_F(FileDialogs, ANameHoldingADoubleQuoteOpensThatFile) {
  std::filesystem::create_directories(folder + "/it's \"q\"");
  const std::string quoted = Touch("it's \"q\"/States \"x\".tab");
  // The same file is typed once as a full path and once relative to the folder in control 1137.
  // Both must answer the full path with its quotes intact.
  for (const std::string &typed : {quoted, std::string("it's \"q\"/States \"x\".tab")}) {
    SCOPED_TRACE(typed);
    char path[kFilePathSize] = "";
    int kind = 1;
    PushScriptedDialog({kOpenDialogTemplate, {FwType(1137, folder), FwType(1152, typed), FwPress(1)}, true});
    EXPECT_EQ(ChooseFileToOpen(path, "Open", 0, &kind, nullptr), kFileDialogAccepted);
    EXPECT_EQ(std::string(path), quoted);
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  }
  Touch("a.tab");
  char path[kFilePathSize] = "";
  int kind = 1;
  // No file here has a name with these quotes in it, so they are taken as grouping and dropped.
  PushScriptedDialog({kOpenDialogTemplate, {FwType(1137, folder), FwType(1152, "\"a.tab\""), FwPress(1)}, true});
  EXPECT_EQ(ChooseFileToOpen(path, "Open", 0, &kind, nullptr), kFileDialogAccepted);
  EXPECT_EQ(std::string(path), folder + "/a.tab");
}

// A path past the old 260-byte buffers is kept whole; only one the system could not take
// is refused, by its name, rather than cut to a different file.
TEST_F(FileDialogs, AJoinedPathTooLongForTheWorkingBufferIsRefusedByName) {
  const std::string longName(240, 'n');
  const std::string tooLong(kMultiSelectWorkSize, 't');
  // Builds the block a multiple selection returns: the folder, then the names, each ended by a
  // zero, with one more zero at the end. The zeros are added as characters because a string
  // literal would be cut at the first one.
  std::string result = std::string("/data/some/folder") + '\0' + "short.tab" + '\0' +
                       longName + ".tab" + '\0' + tooLong + ".tab" + '\0' + '\0';
  MemHandle list = nullptr;
  // The folder has 17 characters, so the long name joins to 17 + 1 + 244 = 262 and is kept. The
  // last name alone is longer than the working buffer, so it is left out of the count of 2.
  EXPECT_EQ(CollectMultipleSelection(result.data(), &list), 2);
  EXPECT_TRUE(HasError(kMsgPathTooLong));
  char name[kFilePathSize];
  ASSERT_TRUE(NameListGetNth(&list, 0, name, sizeof name, nullptr, 0));
  EXPECT_STREQ(name, "/data/some/folder/short.tab");
  ASSERT_TRUE(NameListGetNth(&list, 1, name, sizeof name, nullptr, 0));
  EXPECT_EQ(std::string(name), "/data/some/folder/" + longName + ".tab");
  // The refused name must not appear in the list in a shortened form either.
  EXPECT_FALSE(NameListGetNth(&list, 2, name, sizeof name, nullptr, 0));
  ffree2(&list);
}

// A name in a folder that is not there (or is a file) keeps the save dialog open; one in a
// folder that is there is taken.
TEST_F(FileDialogs, SavingIntoAFolderThatIsNotThereKeepsTheDialogOpen) {
  const std::string notFolder = Touch("plain.txt");
  // The first parent folder does not exist and the second is an ordinary file. Each path is
  // refused at button 1, and button 2 then ends the dialog.
  for (const std::string &typed : {folder + "/nowhere/new.tab", notFolder + "/new.tab"}) {
    char path[kFilePathSize] = "";
    int kind = 1;
    PushScriptedDialog({kSaveDialogTemplate, {FwType(1152, typed), FwPress(1), FwPress(2)}});
    EXPECT_EQ(ChooseFileToSave(path, "Save", 0, &kind, nullptr, nullptr), kFileDialogCancelled) << typed;
    EXPECT_NE(cvtest::TakeShownMessages().find("Path does not exist"), std::string::npos) << typed;
  }
  char path[kFilePathSize] = "";
  int kind = 1;
  PushScriptedDialog({kSaveDialogTemplate, {FwType(1152, folder + "/new.tab"), FwPress(1)}});
  EXPECT_EQ(ChooseFileToSave(path, "Save", 0, &kind, nullptr, nullptr), kFileDialogAccepted);
  EXPECT_EQ(std::string(path), folder + "/new.tab");
}

// The desktop's own chooser is held to the same rule: a path refused asks again, starting
// from it; the next one is taken.
std::vector<std::string> g_chooserAnswers, g_chooserNames;
// Takes the place of the desktop's chooser. It notes each question as "folder|name", with null
// shown as empty, and answers 1 with the next queued path, or 0 once the queue is empty.
int AnswerChooser(const CvdFileQuestion *q, std::string *chosen, int *) {
  g_chooserNames.emplace_back(std::string(q->folder ? q->folder : "") + "|" + (q->name ? q->name : ""));
  if (g_chooserAnswers.empty()) return 0;
  *chosen = g_chooserAnswers.front();
  // Drops the answer just given, so a repeated question gets the next path.
  g_chooserAnswers.erase(g_chooserAnswers.begin());
  return 1;
}

TEST_F(FileDialogs, TheDesktopsChooserAsksAgainForAFolderThatIsNotThere) {
  const std::string refused = folder + "/nowhere/new.tab";
  g_chooserAnswers = {refused, folder + "/new.tab"};
  // The recorded names are global and outlive a test, so the count of questions below needs an
  // empty start.
  g_chooserNames.clear();
  SetFwFileChooser(AnswerChooser);
  char path[kFilePathSize];
  strcpyn(path, (folder + "/first.tab").c_str(), sizeof path);
  int kind = 1;
  // The result is kept and checked later, so that the chooser is removed before a failing ASSERT
  // could leave the test with it still installed.
  const std::uint32_t result = ChooseFileToSave(path, "Save", 0, &kind, nullptr, nullptr);
  SetFwFileChooser(nullptr);
  EXPECT_EQ(result, kFileDialogAccepted);
  EXPECT_EQ(std::string(path), folder + "/new.tab");
  // One question for the refused path and one for the accepted path. This also guards the index 1
  // used next.
  ASSERT_EQ(g_chooserNames.size(), 2u);
  // The name refused, in the folder the chooser started in (the one named is not there).
  EXPECT_EQ(g_chooserNames[1], folder + "/|new.tab");
  EXPECT_NE(cvtest::TakeShownMessages().find("Path does not exist"), std::string::npos);
}

TEST_F(FileDialogs, SavingOverAFileAsksFirstExceptAnAccessDatabase) {
  std::string existing = Touch("old.txt");
  char path[kFilePathSize];
  strcpyn(path, existing.c_str(), sizeof path);
  int kind = 4;
  PushScriptedAnswer(1);   // "Cancel" to the replace question
  // The cancelled replace question returns to the dialog, which is why a second press, button 2,
  // is needed to end it.
  PushScriptedDialog({kSaveDialogTemplate, {FwPress(1), FwPress(2)}});
  EXPECT_EQ(ChooseFileToSave(path, "Save", 0, &kind, nullptr, nullptr), kFileDialogCancelled);
  EXPECT_NE(cvtest::TakeShownMessages().find("old.txt already exists"), std::string::npos);
  PushScriptedAnswer(0);   // "OK"
  // The path is not filled in again, so this call starts from what the cancelled one left in the
  // buffer.
  PushScriptedDialog({kSaveDialogTemplate, {FwPress(1)}});
  EXPECT_EQ(ChooseFileToSave(path, "Save", 0, &kind, nullptr, nullptr), kFileDialogAccepted);
  // Throws away the replace question of the call above, which would otherwise be found by the last
  // check of this test.
  cvtest::TakeShownMessages();
  std::string mdb = Touch("data.mdb");
  strcpyn(path, mdb.c_str(), sizeof path);
  // For kind 63 no message-box answer is queued, as no question is expected.
  kind = 63;
  PushScriptedDialog({kSaveDialogTemplate, {FwPress(1)}});
  EXPECT_EQ(ChooseFileToSave(path, "Save", 0, &kind, nullptr, nullptr), kFileDialogAccepted);
  EXPECT_EQ(cvtest::TakeShownMessages().find("already exists"), std::string::npos);
}

// Refuses the first call with op 1 and allows the later ones; other ops are allowed and not
// counted. The record is the caller's int: it goes 0 to 1 with the answer 0 > 0, false, then 1 to
// 2 with 1 > 0, true.
std::int16_t RefuseFirst(int op, int, const char *, void *record) {
  if (op != 1) return 1;
  return (*static_cast<int *>(record))++ > 0;
}

TEST_F(FileDialogs, TheCallbackMayKeepTheSaveDialogOpen) {
  char path[kFilePathSize];
  strcpyn(path, (folder + "/new.tab").c_str(), sizeof path);
  int kind = 1, calls = 0;
  // The first press is refused by the callback, so the dialog must still be open to take the
  // second.
  PushScriptedDialog({kSaveDialogTemplate, {FwPress(1), FwPress(1)}});
  EXPECT_EQ(ChooseFileToSave(path, "Save", 0, &kind, RefuseFirst, &calls), kFileDialogAccepted);
  EXPECT_EQ(calls, 2);
}

TEST_F(FileDialogs, SavingUnderADataFileNameNamesTheTableInstead) {
  char path[kFilePathSize];
  strcpyn(path, (folder + "/roads.DAT").c_str(), sizeof path);
  // Flag 0x40 turns this check on. The path is changed in the caller's own buffer, and the result
  // is still true because saving goes on under the new name.
  EXPECT_TRUE(CheckSaveTarget(path, 0x40, 1));
  EXPECT_EQ(std::string(path), folder + "/roads.TAB");
  EXPECT_EQ(cvtest::TakeShownMessages(), "The table will be saved as roads.TAB, not roads.DAT.");
  strcpyn(path, (folder + "/roads.tab").c_str(), sizeof path);
  // A name that already ends in .tab passes without a message, which shows that the notice depends
  // on the data file extension.
  EXPECT_TRUE(CheckSaveTarget(path, 0x40, 1));
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
}

TEST_F(FileDialogs, ATableNameInUseRefusesTheTarget) {
  // The check is given the bare table name, without folder or extension, so "roads.tab" is
  // compared as "roads".
  SetTableNameInUseCheck([](const char *name) { return std::string(name) == "roads"; });
  char path[kFilePathSize];
  strcpyn(path, (folder + "/roads.tab").c_str(), sizeof path);
  EXPECT_FALSE(CheckSaveTarget(path, 0x20, 1));
  strcpyn(path, (folder + "/rivers.tab").c_str(), sizeof path);
  EXPECT_TRUE(CheckSaveTarget(path, 0x20, 1));
}

TEST_F(FileDialogs, SuppressedDialogsAnswerCancelled) {
  SetUserInterfaceSuppressed(true);
  char path[kFilePathSize] = "";
  int kind = 1;
  EXPECT_EQ(ChooseFileToOpen(path, "Open", 0, &kind, nullptr), kFileDialogCancelled);
  // A cancel by the user gives the same return code, so the error number is what shows that the
  // dialog was suppressed.
  EXPECT_TRUE(HasError(1540));
}

TEST_F(FileDialogs, BrowsingForAFolder) {
  char path[kFilePathSize] = "";
  PushScriptedDialog({kFolderBrowserDialogId, {FwType(1152, folder), FwPress(1)}});
  ASSERT_EQ(BrowseForFolder(path, sizeof path), 1);
  // The folder was typed without a closing separator and is answered with one.
  EXPECT_EQ(std::string(path), folder + "/");
  // A known text in the buffer, so that the cancelled browse can be seen to leave it unchanged.
  strcpyn(path, "/keep/", sizeof path);
  PushScriptedDialog({kFolderBrowserDialogId, {FwType(1152, folder + "/nowhere"), FwPress(1),
                                               FwPress(2)}});
  EXPECT_EQ(BrowseForFolder(path, sizeof path), 0);
  EXPECT_STREQ(path, "/keep/");
  EXPECT_NE(cvtest::TakeShownMessages().find("nowhere\" is not a folder"), std::string::npos);
}

}  // namespace
