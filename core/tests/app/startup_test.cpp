// The start's folders and documents: where the preference file is found and saved, the
// defaults that come from other layers, the per-user set-up, the workgroup folder, the
// "Startup" and exit workspaces, command-line and dropped documents, and what the exit
// saves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/charset.h"
#include "app/app_internal.h"
#include "app_support.h"
#include "byte_order.h"
#include "foundation/date_time.h"
#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "language/statements/statement_files.h"
#include "render/fonts.h"
#include "foundation/paths.h"
#include "app/preference_defaults.h"
#include "settings/preferences.h"
#include "app/startup_documents.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/style_records.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"
#include "settings/default_directories.h"
#include "test_support.h"
#include "app/user_setup.h"
#include "platform/registry/registry.h"

namespace {
namespace startup_test {

namespace fs = std::filesystem;

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void Write(const std::string &path, const std::string &text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
std::string Folder(int id) {
  char buf[1024] = {};
  cv::GetFolderPath(id, buf, sizeof buf);
  return buf;
}
std::string Home() { return cvtest::TempDir(); }
std::string VersionKey() {
  char key[128];
  cv::FormatVersionSettingsKey(key, sizeof key);
  return key;
}
void SetStamp(cv::RegRoot root, long value) {
  if (value < 0) {
    cv::RegStoreDeleteValue(root, VersionKey().c_str(), "Registered");
    return;
  }
  unsigned char b[4];
  cv::PutU32(b, static_cast<std::uint32_t>(value));
  bool created = false;
  cv::RegStoreCreateKey(root, VersionKey().c_str(), "", &created);
  cv::RegStoreSetValue(root, VersionKey().c_str(), "Registered", cv::kRegDword, b, 4);
}
long GetStamp(cv::RegRoot root) {
  cv::RegValueData data;
  if (cv::RegStoreQueryValue(root, VersionKey().c_str(), "Registered", &data) != cv::kRegOk) return -1;
  return static_cast<long>(cv::GetU32(data.data.data()));
}
struct Prefs {
  Prefs() {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ClearPreferencesChanged();
  }
  ~Prefs() { cv::FreePreferences(); }
};

// --- The preference file's place ---------------------------------------------------------------

TEST(PreferenceLocation, FoundAmongTheSupportFoldersAndSavedBackOnlyWhenWritable) {
  cv::InitUserFolders();
  std::string product = Folder(cv::kFolderProductData);
  std::string version = Folder(cv::kFolderVersionData);
  ASSERT_FALSE(product.empty());
  ASSERT_FALSE(version.empty());
  char name[300];
  cv::GetPreferenceFileName(name, sizeof name);
  EXPECT_STREQ(name, "corvane.PRF");  // the support files' base name with the kind's extension
  std::string shared = version + name, own = product + name;
  std::remove(own.c_str());

  // A file in the version folder is found first; its path becomes known folder 0.
  std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(record.data(), true);
  cv::PutU16(record.data() + 1174, 42);  // date window
  ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), shared.c_str()), 1);
  {
    Prefs prefs;
    char known[1100];
    cv::GetKnownFolder(cv::kKnownPreferenceFile, known, sizeof known);
    EXPECT_EQ(std::string(known), shared);
    EXPECT_EQ(cv::GetDateWindow(), 42) << "the date window takes effect at once";
    char path[1100];
    cv::GetPreferenceFilePath(path, sizeof path);
    EXPECT_EQ(std::string(path), shared);

    // Marked read-only: left alone, the save goes to the user's product folder.
    ::chmod(shared.c_str(), 0444);
    std::string before = Slurp(shared);
    unsigned char window[2] = {50, 0};
    ASSERT_EQ(cv::SetPreference(window, cv::kPrefGeneral, 1174, 2), 1);
    cv::GetPreferenceFilePath(path, sizeof path);
    EXPECT_EQ(std::string(path), own);
    ASSERT_EQ(cv::SavePreferences(), 1);
    EXPECT_EQ(Slurp(shared), before);
    EXPECT_TRUE(fs::exists(own));
  }
  ::chmod(shared.c_str(), 0644);
  std::remove(shared.c_str());
  {
    // Next start: the product folder's file is the one found.
    Prefs prefs;
    unsigned char window[2] = {};
    ASSERT_EQ(cv::GetPreference(window, cv::kPrefGeneral, 1174, 2), 1);
    EXPECT_EQ(cv::GetU16(window), 50u);
  }
  std::remove(own.c_str());
  cv::SetDateWindow(0xFFFF);
}

// The user's own preference file marked read-only is kept as it is: the save fails and
// says so instead of putting a writable file in its place.
TEST(PreferenceLocation, AReadOnlyFileOfTheUsersFolderIsNotReplaced) {
  cv::InitUserFolders();
  const std::string own = Folder(cv::kFolderProductData) + "corvane.PRF";
  std::remove(own.c_str());
  std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(record.data(), true);
  fs::create_directories(Folder(cv::kFolderProductData));
  ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), own.c_str()), 1);
  ::chmod(own.c_str(), 0444);
  const std::string before = Slurp(own);
  {
    Prefs prefs;
    unsigned char window[2] = {61, 0};
    ASSERT_EQ(cv::SetPreference(window, cv::kPrefGeneral, 1174, 2), 1);
    cv::ClearErrors();
    EXPECT_EQ(cv::SavePreferences(), 0);
    const auto errors = cvtest::PostedErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().id, static_cast<unsigned>(cv::kMsgPrefSaveFailed));
    cv::ClearErrors();
  }
  struct stat st {};
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(Slurp(own), before);
  ::chmod(own.c_str(), 0644);
  std::remove(own.c_str());
  cv::SetDateWindow(0xFFFF);
}

// --- Defaults that come from other layers -------------------------------------------------------

TEST(PreferenceDefaults, StylesFontsSymbolsAndFolders) {
  std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
  cv::InitUserFolders();
  cv::SetDefaultPreferences(record.data(), false);
  auto section = [&](int id) { return record.data() + cv::FindPreferenceSection(id)->position; };

  // The default object styles of new objects, packed at 340 of section 4.
  cv::StoredStyleSet stored{};
  std::memcpy(stored.bytes, section(4) + 340, sizeof stored.bytes);
  cv::StyleSet styles{};
  cv::UnpackStyleSet(stored, &styles);
  EXPECT_EQ(styles.linePen.color, cv::CurrentStyles().linePen.color);
  EXPECT_EQ(styles.symbol.code, cv::CurrentStyles().symbol.code);

  struct SymbolCase { int section, position; int kind, code; std::uint32_t colour; int size; const char *face; };
  const SymbolCase symbols[] = {{4, 1054, cv::kSymbolVector, 35, 0xC0C0C0, 12, ""},
                                {15, 668, cv::kSymbolFont, 68, 0xFF0000, 18, "Corvane Symbols"}};
  for (const SymbolCase &c : symbols) {
    cv::StoredSymbol s{};
    std::memcpy(s.bytes, section(c.section) + c.position, sizeof s.bytes);
    cv::SymbolStyle symbol{};
    cv::UnpackSymbol(s, &symbol);
    EXPECT_EQ(symbol.kind, c.kind) << c.section;
    EXPECT_EQ(symbol.code, c.code) << c.section;
    EXPECT_EQ(symbol.color, c.colour) << c.section;
    EXPECT_EQ(symbol.pointSize, c.size) << c.section;
    if (*c.face) {
      EXPECT_NE(std::string(symbol.font.faceName), "") << c.section;
    }
  }

  // Legend fonts: the stored form reads back field by field.
  cv::FontStyle font{};
  std::strcpy(font.faceName, "Liberation Serif");
  font.pointSize = 14;
  font.foreColor = 0x102030;
  font.halo = 1;
  font.sizeFraction = 0.25;
  unsigned char packed[cv::kPreferenceFontSize];
  cv::PackPreferenceFont(font, packed);
  cv::FontStyle back{};
  cv::UnpackPreferenceFont(packed, &back);
  EXPECT_STREQ(back.faceName, "Liberation Serif");
  EXPECT_EQ(back.pointSize, 14);
  EXPECT_EQ(back.foreColor, 0x102030u);
  EXPECT_EQ(back.halo, 1);
  EXPECT_EQ(back.sizeFraction, 0.25);
  EXPECT_EQ(cv::GetU16(packed + 42), 14u);  // little-endian at its place, not a struct copy
  const cv::FontStyle *first = cv::GetDefaultFont(1);
  ASSERT_NE(first, nullptr);
  cv::UnpackPreferenceFont(section(12), &back);
  EXPECT_STREQ(back.faceName, first->faceName);

  // Folders of section 11: the program folder followed by the folder texts.
  std::string program = Folder(cv::kFolderProgram);
  struct FolderCase { int position; const char *tail; };
  const FolderCase folders[] = {{512, "Tools/"}, {5634, "ThemeTemplates/"}};
  for (const FolderCase &c : folders)
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(section(11) + c.position)), program + c.tail) << c.position;
  // The graph templates that come with the program: in the build tree's share folder.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(section(11) + 6658)),
            std::string(CV_BINARY_DIR) + "/share/corvane/GraphTemplates/");
}

// --- Per-user set-up -----------------------------------------------------------------------------

TEST(UserSetup, RunsOnlyWhenTheInstallationsStampIsNewer) {
  struct Case { long machine, user; bool runs; };
  const Case cases[] = {{3, 3, false}, {3, 2, true}, {3, -1, true}, {-1, 2, false},
                        {0, -1, false}, {3, 0, true},  {2, 5, false}};
  for (const Case &c : cases) {
    SetStamp(cv::kHkeyLocalMachine, c.machine);
    SetStamp(cv::kHkeyCurrentUser, c.user);
    cv::SetUpUserFolders();
    EXPECT_EQ(cv::PerUserSetupRan() != 0, c.runs) << c.machine << " " << c.user;
    if (c.runs) {
      EXPECT_EQ(GetStamp(cv::kHkeyCurrentUser), c.machine) << "the user's stamp is brought up to date";
    }
    // The next start does not repeat it.
    cv::SetUpUserFolders();
    EXPECT_EQ(cv::PerUserSetupRan(), 0) << c.machine << " " << c.user;
  }
  SetStamp(cv::kHkeyLocalMachine, -1);
  SetStamp(cv::kHkeyCurrentUser, -1);
}

TEST(UserSetup, SettingsFileMovesOrSkipsGroupsByExactName) {
  cv::InitUserFolders();
  std::string settings = Home() + "/setup/usersetup.ini";
  struct Case { const char *line; int group; std::string destination; int copy; };
  std::string version = Folder(cv::kFolderVersionData), local = Folder(cv::kFolderLocalVersionData);
  const Case cases[] = {
      {"ThemeTemplates = 3", 2, version + "ThemeTemplates", 0},
      {"ThemeTemplates =1", 2, version + "ThemeTemplates", 1},
      {"ThemeTemplates = 2", 2, local + "ThemeTemplates", 1},
      {"ThemeTemplates = 9", 2, version + "ThemeTemplates", 1},
      {"themetemplates = 3", 2, version + "ThemeTemplates", 1},  // letter case counts
      {"SharedData=2", 0, local + "SharedData", 1},              // a known code turns the copy on
      {"Graphs = 2", 9, local + "GraphTemplates.LST", 1},
      {"Graphs = 4", 9, version + "GraphTemplates.LST", 0},
  };
  for (const Case &c : cases) {
    Write(settings, std::string(c.line) + "\n");
    cv::SetupGroup groups[cv::kSetupGroupCount];
    ASSERT_EQ(cv::ReadUserSetupSettings(groups, settings.c_str()), 1);
    EXPECT_EQ(std::string(groups[c.group].destination), c.destination) << c.line;
    EXPECT_EQ(groups[c.group].copy, c.copy) << c.line;
  }
  // "Graphs = 2" moves the second graph file too; it is always copied.
  Write(settings, "Graphs = 2\n");
  cv::SetupGroup groups[cv::kSetupGroupCount];
  cv::ReadUserSetupSettings(groups, settings.c_str());
  EXPECT_EQ(std::string(groups[10].destination), local + "GraphDefaults.LST");
}

TEST(UserSetup, TemplateCopiesNeverReplaceTheUsersFiles) {
  cv::InitUserFolders();
  std::string tmpl = Home() + "/template";
  Write(tmpl + "/CustSymb/a.bmp", "template a");
  Write(tmpl + "/CustSymb/deep/b.bmp", "template b");
  Write(tmpl + "/corvane.ABB", "template abbreviations");
  std::string version = Folder(cv::kFolderVersionData);
  Write(version + "CustSymb/a.bmp", "the user's a");
  Write(version + "corvane.ABB", "the user's abbreviations");
  std::remove((Folder(cv::kFolderProgram) + "usersetup.ini").c_str());
  ASSERT_EQ(cv::SetUpUserProfile(tmpl.c_str(), VersionKey().c_str()), 1);
  EXPECT_EQ(Slurp(version + "CustSymb/a.bmp"), "the user's a");
  EXPECT_EQ(Slurp(version + "CustSymb/deep/b.bmp"), "template b");
  EXPECT_EQ(Slurp(version + "corvane.ABB"), "the user's abbreviations");
  // A missing template group copies nothing and is no failure.
  EXPECT_EQ(cv::CopyFolderTree((tmpl + "/none").c_str(), (Home() + "/none-copy").c_str()), 1);
  EXPECT_FALSE(fs::exists(Home() + "/none-copy"));
  EXPECT_TRUE(cv::IsDotEntry(".") && cv::IsDotEntry("..") && !cv::IsDotEntry("...") && !cv::IsDotEntry(".a"));
  fs::remove_all(version + "CustSymb");
  std::remove((version + "corvane.ABB").c_str());
}

TEST(UserSetup, WorkgroupFolderFromTheUsersSettings) {
  std::string group = Home() + "/Workgroup Share";
  fs::create_directories(group);
  struct Case { const char *path; int use; bool known, exists, inUse; };
  const Case cases[] = {{"_Unknown", 1, false, false, false},
                        {"", 1, false, false, false},
                        {"/no/such/share", 1, true, false, true},
                        {group.c_str(), 0, true, true, false},
                        {group.c_str(), 1, true, true, true}};
  for (const Case &c : cases) {
    cv::StoreWorkgroupPath(c.path, c.use);
    cv::ReadWorkgroupPath();
    EXPECT_EQ(cv::GetWorkgroupPath()[0] != 0, c.known) << c.path;
    EXPECT_EQ(cv::WorkgroupFolderExists(), c.exists) << c.path;
    if (c.known) {
      EXPECT_STREQ(cv::GetWorkgroupPath(), c.path) << "kept in its own letter case";
      EXPECT_EQ(cv::IsWorkgroupInUse(), c.inUse) << c.path;
    }
    EXPECT_EQ(cv::GetFolder(cv::kFolderWorkgroup) != 0, c.exists) << c.path;
  }
  cv::StoreWorkgroupPath("_Unknown", 0);
  cv::ReadWorkgroupPath();
}

// "mode.xml": the first attribute of the root element, in the order the tag writes them,
// whatever the names; the file must be well-formed XML.
TEST(UserSetup, TheWorkgroupOfModeXmlIsTheRootsFirstAttribute) {
  const std::string dir = Home() + "/modexml";
  fs::create_directories(dir);
  const std::string latin = cv::Utf8ToSystem("/srv/\xC3\xA9quipe");
  struct Case {
    std::string text;
    int found;
    std::string value;
  } cases[] = {
      {"<mode path=\"/srv/wg\"/>", 1, "/srv/wg"},
      {"<?xml version=\"1.0\"?>\n<!-- set by the installer -->\n<!DOCTYPE Workgroup>\n"
       "<Workgroup Folder=\"/srv/share\">text</Workgroup>", 1, "/srv/share"},
      {"<m a=\"\" b=\"/second\"/>", 0, ""},
      {"<m>/only/text</m>", 0, ""},
      {"<m xmlns=\"urn:wg\" a=\"/b\"/>", 1, "urn:wg"},
      {"<m a=\"/b\" xmlns=\"urn:wg\"/>", 1, "/b"},
      {"<m a=\"  /with blanks  \"/>", 1, "  /with blanks  "},
      {"<m a=\"R&amp;D&#47;x&lt;\"/>", 1, "R&D/x<"},
      {"<m a=\"/srv/\xC3\xA9quipe\"/>", 1, latin},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><m a=\"/srv/\xE9quipe\"/>", 1, latin},
      {std::string("\xFF\xFE<\0m\0 \0a\0=\0\"\0/\0u\0\"\0/\0>\0", 24), 1, "/u"},
      {"<m a=\"/x\">", 0, ""},                          // not closed
      {"<m a=\"/x\"/><second/>", 0, ""},               // two roots
      {"", 0, ""},
      {"<!DOCTYPE m [<!ENTITY e \"/declared\">]><m a=\"&e;\"/>", 0, ""},   // not expanded
      {"<!DOCTYPE m SYSTEM \"http://example.invalid/m.dtd\"><m a=\"/net\"/>", 1, "/net"},
      {"<m a=\"" + std::string(300, 'p') + "\"/>", 1, std::string(259, 'p')},
  };
  for (const auto &c : cases) {
    Write(dir + "/mode.xml", c.text);
    char buffer[260];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(cv::GetWorkgroupPathFromXML(dir.c_str(), buffer, sizeof buffer), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(std::string(buffer), c.value) << c.text;
    } else {
      EXPECT_EQ(buffer[0], '#') << "the buffer stays untouched: " << c.text;
    }
  }
  // The folder with or without its separator; no file, or a folder of that name: 0.
  Write(dir + "/mode.xml", "<m a=\"/x\"/>");
  char buffer[260] = {};
  EXPECT_EQ(cv::GetWorkgroupPathFromXML((dir + "/").c_str(), buffer, sizeof buffer), 1);
  fs::remove(dir + "/mode.xml");
  EXPECT_EQ(cv::GetWorkgroupPathFromXML(dir.c_str(), buffer, sizeof buffer), 0);
  fs::create_directories(dir + "/mode.xml");
  EXPECT_EQ(cv::GetWorkgroupPathFromXML(dir.c_str(), buffer, sizeof buffer), 0);
  fs::remove_all(dir);
}

// The per-user set-up stores the workgroup its installation names in the "mode.xml" beside
// the program's executable (mode_file_launcher_test runs a copy of the launcher for it); one
// in the folder of the support files (the known program folder, the core's) is not read.
TEST(UserSetup, TheSetUpReadsNoModeFileOfTheSupportFolder) {
  cv::InitUserFolders();
  const std::string program = Folder(cv::kFolderProgram);
  const std::string install = Home() + "/install/";
  const std::string group = Home() + "/Team Share";
  fs::create_directories(group);
  Write(install + "mode.xml", "<Mode Workgroup=\"" + group + "\"/>");
  cv::StoreWorkgroupPath("_Unknown", 0);
  cv::SetFolder(cv::kFolderProgram, install.c_str());
  const int ok = cv::SetUpUserProfile((Home() + "/no-template").c_str(), VersionKey().c_str());
  cv::SetFolder(cv::kFolderProgram, program.c_str());
  ASSERT_EQ(ok, 1);
  cv::ReadWorkgroupPath();
  EXPECT_EQ(std::string(cv::GetWorkgroupPath()), "");
  EXPECT_FALSE(cv::IsWorkgroupInUse());
  cv::StoreWorkgroupPath("_Unknown", 0);
  cv::ReadWorkgroupPath();
  fs::remove_all(Home() + "/install");
}

// --- Documents ----------------------------------------------------------------------------------

TEST(StartupDocuments, StatementsQuoteThePathWholeAndAddTheGridHandler) {
  Prefs prefs;
  std::string odd = "/data/say \"hi\"; Close All/x.TAB";
  EXPECT_EQ(cv::ComposeOpenTableStatement(odd.c_str(), 1),
            "Open Table \"/data/say \"\"hi\"\"; Close All/x.TAB\" View Automatic");
  std::string longPath = "/" + std::string(400, 'a') + "/t.TAB";
  std::string statement = cv::ComposeOpenTableStatement(longPath.c_str(), 0);
  EXPECT_EQ(statement, "Open Table \"" + longPath + "\"");
  const struct { std::uint32_t handler; const char *suffix; } handlers[] = {{1, " RAZora"}, {2, " RAZedidu"}, {3, ""}};
  for (const auto &h : handlers) {
    unsigned char v[4];
    cv::PutU32(v, h.handler);
    cv::SetPreference(v, cv::kPrefGeneral, 3804, 4);
    EXPECT_EQ(cv::ComposeOpenTableStatement("/t.TAB", 0), std::string("Open Table \"/t.TAB\"") + h.suffix);
  }
  EXPECT_EQ(cv::ComposeRunWorkspaceStatement("/w \"1\".WOR"), "Run Application \"/w \"\"1\"\".WOR\"");
}

TEST(StartupDocuments, DroppedFilesOpenByKind) {
  Prefs prefs;
  std::string dir = Home() + "/dropped";
  Write(dir + "/roads.TAB", "!table\n");
  Write(dir + "/roads.MAP", "");
  Write(dir + "/lone/lonely.ID", "");
  cv::ClearDeferredStatements();
  // The file dialogs of the document's kind start in its folder next.
  struct Case { std::string file; std::string statement; int kind; std::string folder; };
  const Case cases[] = {
      // the table of a companion file
      {dir + "/roads.MAP", "Open Table \"" + dir + "/roads.TAB\"", 1, dir + "/"},
      // no table: the extension goes
      {dir + "/lone/lonely.ID", "Open Table \"" + dir + "/lone/lonely\"", 1, dir + "/lone/"},
      {dir + "/works/tour.wor", "Run Application \"" + dir + "/works/tour.wor\"", 3, dir + "/works/"},
      {dir + "/tools/tool.LXX", "Run Application \"" + dir + "/tools/tool.LXX\"", 16, dir + "/tools/"},
  };
  for (const Case &c : cases) {
    cv::ClearDeferredStatements();
    cv::OpenDroppedFile(c.file.c_str());
    ASSERT_EQ(cv::DeferredStatementCount(), 1) << c.file;
    EXPECT_EQ(std::string(cv::DeferredStatementText(0)), c.statement);
    char folder[260] = "";
    cv::GetDefaultDirectoryOfKind(c.kind, folder, sizeof folder);
    EXPECT_EQ(std::string(folder), c.folder) << c.file;
  }
  cv::ClearDeferredStatements();
  cvtest::TakeShownMessages();
  cv::OpenDroppedFile((dir + "/notes.xyz").c_str());
  EXPECT_EQ(cv::DeferredStatementCount(), 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("notes.xyz"), std::string::npos);
}

// The launcher with its own user folders: what runs at start, in which order.
struct Session {
  std::string home, env;
  explicit Session(const std::string &name) {
    home = Home() + "/" + name;
    for (const char *sub : {"config", "data", "cache"}) fs::create_directories(home + "/" + sub);
    env = "XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" + home + "/data' XDG_CACHE_HOME='" +
          home + "/cache' XDG_DATA_DIRS='" + home + "/common'";
  }
  std::string Product() const { return home + "/data/Corvane/Corvane/"; }
  std::string Version() const { return home + "/data/Corvane/Corvane/Velstar/950/"; }
  std::string Local() const { return home + "/cache/Corvane/Corvane/Velstar/950/"; }
  std::string Common() const { return home + "/common/Corvane/Corvane/Velstar/950/"; }
};
std::string PrintWorkspace(const std::string &text) {
  return "!Workspace\n!Version 950\n!Charset WindowsLatin1\nPrint \"" + text + "\"\n";
}

TEST(StartupDocuments, StartupWorkspacesRunFromEveryFolderInOrder) {
  Session s("startup-order");
  Write(s.Product() + "Startup.WOR", PrintWorkspace("product"));
  Write(s.Common() + "Startup.WOR", PrintWorkspace("common"));
  Write(s.Local() + "Startup.WOR", PrintWorkspace("local"));
  Write(s.Version() + "Startup.WOR", PrintWorkspace("version"));
  auto r = apptest::RunLauncher("", "Print \"typed\"\n", s.env);
  EXPECT_EQ(r.out, "version\nlocal\ncommon\nproduct\ntyped\n") << r.err;
  EXPECT_EQ(r.status, 0);
  // A server runs none of them.
  r = apptest::RunLauncher("-server", "Print \"typed\"\n", s.env);
  EXPECT_EQ(r.out, "typed\n") << r.err;
}

TEST(StartupDocuments, TheExitWorkspaceOpensOnlyWhenNoDocumentWasNamed) {
  Session s("exit-workspace");
  // Preferences: Quick Start off, open the exit workspace at start.
  std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(record.data(), true);
  cv::PutU16(record.data() + cv::FindPreferenceSection(cv::kPrefStartup)->position + 2, 0);
  cv::PutU16(record.data() + 6, 16);
  fs::create_directories(s.Product());
  ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), (s.Product() + "corvane.PRF").c_str()), 1);
  Write(s.Product() + "corvane.WOR", PrintWorkspace("restored"));
  Write(s.home + "/doc.WOR", PrintWorkspace("document"));
  auto r = apptest::RunLauncher("", "Print \"typed\"\n", s.env);
  EXPECT_EQ(r.out, "restored\ntyped\n") << r.err;
  r = apptest::RunLauncher("'" + s.home + "/doc.WOR'", "Print \"typed\"\n", s.env);
  EXPECT_EQ(r.out, "document\ntyped\n") << r.err;
}

// The stored units, the application's coordinate system and the default styles are in force
// from the start; fields this version cannot use leave what a start without a preference
// file has.
TEST(StartupDocuments, StoredUnitsSystemAndStylesTakeEffectAtTheStart) {
  const std::string query =
      "Print SessionInfo(2)\nPrint SessionInfo(3)\nPrint SessionInfo(4)\nPrint SessionInfo(1)\n"
      "Print StyleAttr(CurrentPen(), 1) + \",\" + StyleAttr(CurrentPen(), 2)\n";
  Session bare("prefs-none");
  const auto plain = apptest::RunLauncher("", query, bare.env);
  ASSERT_EQ(plain.status, 0) << plain.err;
  struct Case {
    const char *name;
    int distance, area, paper;
    const char *clause;
    int penWidth, penPattern;
    const char *expected;  // null: as without a preference file
  } cases[] = {
      {"prefs-metric", 1, 15, 6, "CoordSys Earth Projection 1, 104", 3, 5,
       "km\nsq km\ncm\nCoordSys Earth Projection 1, 104\n3,5\n"},
      // A unit of the wrong kind and a clause that does not parse change nothing.
      {"prefs-wrong", 15, 1, 15, "CoordSys Nowhere", 0, 0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.name);
    std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
    cv::SetDefaultPreferences(record.data(), false);
    unsigned char *general = record.data() + cv::FindPreferenceSection(cv::kPrefGeneral)->position;
    unsigned char *map = record.data() + cv::FindPreferenceSection(cv::kPrefMap)->position;
    cv::PutU16(general + 3808, static_cast<std::uint16_t>(c.distance));
    cv::PutU16(general + 3810, static_cast<std::uint16_t>(c.area));
    cv::PutU16(general + 30, static_cast<std::uint16_t>(c.paper));
    std::memset(map + 750, 0, 300);
    std::memcpy(map + 750, c.clause, std::strlen(c.clause));
    if (c.penWidth) {
      cv::StyleSet styles{};
      cv::DefaultStyleSet(&styles);
      styles.linePen.lineWidth = static_cast<std::int16_t>(c.penWidth);
      styles.linePen.pattern = c.penPattern;
      cv::StoredStyleSet packed{};
      cv::PackStyleSet(styles, &packed);
      std::memcpy(map + 340, packed.bytes, sizeof packed.bytes);
    }
    fs::create_directories(s.Product());
    ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), (s.Product() + "corvane.PRF").c_str()), 1);
    const auto r = apptest::RunLauncher("", query, s.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected ? std::string(c.expected) : plain.out) << r.err;
  }
}

// The faces named by the stored default styles are looked up when first wanted, not at
// the start: a plain statement has the loader open no fontconfig, the first question about
// the current font gets the face the substitution gives (a face not installed replaced by an
// installed member of its group, as before), and the preference file stays byte for byte.
TEST(StartupDocuments, StoredStyleFacesAreLookedUpWhenFirstWanted) {
  Session s("prefs-faces");
  std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(record.data(), false);
  unsigned char *map = record.data() + cv::FindPreferenceSection(cv::kPrefMap)->position;
  cv::StyleSet styles{};
  cv::DefaultStyleSet(&styles);
  cv::CopyFontName("Helv", styles.font.faceName);
  styles.font.pointSize = 10;
  cv::StoredStyleSet packed{};
  cv::PackStyleSet(styles, &packed);
  std::memcpy(map + 340, packed.bytes, sizeof packed.bytes);
  fs::create_directories(s.Product());
  const std::string prf = s.Product() + "corvane.PRF";
  ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), prf.c_str()), 1);
  const std::string before = Slurp(prf);

  const std::string log = s.home + "/ld";
  fs::create_directories(log);
  auto plain = apptest::RunLauncher("", "Print 1\n", s.env + " LD_DEBUG=files LD_DEBUG_OUTPUT='" + log + "/ld'");
  EXPECT_EQ(plain.out, "1\n") << plain.err;
  std::string files;
  for (const auto &entry : fs::directory_iterator(log)) files += Slurp(entry.path().string());
  ASSERT_NE(files.find("file=libc.so.6"), std::string::npos);
  EXPECT_EQ(files.find("file=libfontconfig"), std::string::npos);
  EXPECT_EQ(files.find("file=libfreetype"), std::string::npos);

  char substituted[cv::kFaceNameSize];
  cv::SubstituteFontName("Helv", substituted);
  auto asked = apptest::RunLauncher("", "Print StyleAttr(CurrentFont(), 1)\n", s.env);
  EXPECT_EQ(asked.out, std::string(substituted) + "\n") << asked.err;
  EXPECT_EQ(asked.status, 0);
  EXPECT_EQ(Slurp(prf), before);
}

// --- What the exit saves ------------------------------------------------------------------------

std::vector<std::string> g_written;
int RecordWorkspace(const char *path) {
  g_written.push_back(path);
  return 1;
}

TEST(ExitSaving, QuickStartSavesTheExitWorkspaceWithoutForcingItsBit) {
  cv::InitUserFolders();
  std::string own = Folder(cv::kFolderProductData) + "corvane.PRF";
  std::remove(own.c_str());
  cv::AppHooks hooks = cv::GetAppHooks();
  cv::AppHooks mine = hooks;
  mine.writeWorkspace = &RecordWorkspace;
  cv::SetAppHooks(mine);
  struct Case { unsigned flags, quickStart; bool saved; };
  const Case cases[] = {{0, 1, true}, {1, 0, true}, {0, 0, false}, {16, 0, false}};
  for (const Case &c : cases) {
    Prefs prefs;
    unsigned char v[2];
    cv::PutU16(v, static_cast<std::uint16_t>(c.flags));
    cv::SetPreference(v, cv::kPrefGeneral, 6, 2);
    cv::PutU16(v, static_cast<std::uint16_t>(c.quickStart));
    cv::SetPreference(v, cv::kPrefStartup, 2, 2);
    g_written.clear();
    cv::ResetExitState();
    cv::SaveSessionState();
    ASSERT_EQ(g_written.size(), c.saved ? 1u : 0u) << c.flags << " " << c.quickStart;
    if (c.saved) {
      EXPECT_EQ(g_written[0], Folder(cv::kFolderProductData) + "corvane.WOR");
    }
    unsigned char back[2];
    cv::GetPreference(back, cv::kPrefGeneral, 6, 2);
    EXPECT_EQ(cv::GetU16(back), c.flags) << "the saved preferences keep the user's own bit";
    std::remove(own.c_str());
  }
  // A quit the framework itself receives (automation clients gone) saves the session too.
  {
    Prefs prefs;
    unsigned char v[2] = {77, 0};
    cv::SetPreference(v, cv::kPrefGeneral, 1174, 2);
    unsigned char on[2] = {1, 0};
    cv::SetPreference(on, cv::kPrefStartup, 2, 2);
    g_written.clear();
    cv::ResetExitState();
    cv::FwEvent quit{cv::kFwEventQuit, 1, 0, 0};
    cv::RequestExit(0, &quit);
    EXPECT_EQ(g_written.size(), 1u);
    EXPECT_TRUE(fs::exists(own)) << "the changed preferences were saved";
  }
  cv::SetAppHooks(hooks);
  cv::ResetExitState();
  std::remove(own.c_str());
}

// The exit workspace the writer saved at the exit is the one the next start restores
// (the writer here is the test's own: it writes a workspace that prints a line).
std::vector<std::string> g_restoredLines;
void CaptureRestored(const char *text) { g_restoredLines.push_back(text); }
int WritePrintingWorkspace(const char *path) {
  Write(path, PrintWorkspace("restored from the exit"));
  g_written.push_back(path);
  return 1;
}

TEST(ExitSaving, TheExitWorkspaceSavedAtTheExitIsRestoredAtTheNextStart) {
  cv::InitUserFolders();
  const std::string own = Folder(cv::kFolderProductData) + "corvane.PRF";
  std::remove(own.c_str());
  cv::AppHooks hooks = cv::GetAppHooks();
  cv::AppHooks mine = hooks;
  mine.writeWorkspace = &WritePrintingWorkspace;
  cv::SetAppHooks(mine);
  struct Case {
    unsigned flags;    // 1 save at the exit, 16 open at the start
    bool saved, restored;
  } cases[] = {{1 | 16, true, true}, {1, true, false}, {16, false, false}};
  for (const Case &c : cases) {
    const std::string saved = Folder(cv::kFolderProductData) + "corvane.WOR";
    std::remove(saved.c_str());
    {
      Prefs prefs;
      unsigned char v[2];
      cv::PutU16(v, static_cast<std::uint16_t>(c.flags));
      cv::SetPreference(v, cv::kPrefGeneral, 6, 2);
      cv::PutU16(v, 0);
      cv::SetPreference(v, cv::kPrefStartup, 2, 2);  // Quick Start off
      g_written.clear();
      cv::ResetExitState();
      cv::SaveSessionState();
      ASSERT_EQ(g_written.size(), c.saved ? 1u : 0u) << c.flags;
    }
    // The next start reads the preferences the exit saved.
    Prefs next;
    ASSERT_EQ(cv::ReadPreferences(own.c_str()), 1);
    g_restoredLines.clear();
    cv::MessageWindowSink previous = cv::SetMessageWindowSink(CaptureRestored);
    cv::OpenExitWorkspaceOrQuickStart(1);
    cv::SetMessageWindowSink(previous);
    ASSERT_EQ(g_restoredLines.size(), c.restored ? 1u : 0u) << c.flags;
    if (c.restored) {
      EXPECT_EQ(g_restoredLines[0], "restored from the exit");
      EXPECT_EQ(std::string(cv::GetExitWorkspacePath()), saved);
    }
    std::remove(saved.c_str());
    std::remove(own.c_str());
  }
  cv::SetAppHooks(hooks);
  cv::ResetExitState();
}

// A batch run ends without asking anyone: when its exit workspace was meant to keep the
// objects drawn into a map and no workspace writer can save it, a warning says they are
// lost (the run still succeeds); without that preference, or with nothing drawn, nothing
// is said.
TEST(ExitSaving, AnUnaskedExitKeepsDrawnObjectsInTheExitWorkspace) {
  struct Case {
    unsigned flags;   // 1 save the exit workspace
    bool drawn, written;
  } cases[] = {{1, true, true}, {0, true, false}, {1, false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << c.drawn);
    Session s(std::string("exit-drawn-") + std::to_string(c.flags) + (c.drawn ? "d" : "n"));
    std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
    cv::SetDefaultPreferences(record.data(), true);
    cv::PutU16(record.data() + cv::FindPreferenceSection(cv::kPrefStartup)->position + 2, 0);
    cv::PutU16(record.data() + 6, static_cast<std::uint16_t>(c.flags));
    fs::create_directories(s.Product());
    ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), (s.Product() + "corvane.PRF").c_str()), 1);
    std::string input = "Open Table \"" + cvtest::FixturePath("world/places.tab") +
                        "\" As places ReadOnly\nMap From places\n";
    if (c.drawn) input += "Create Point Into Window FrontWindow() (3, 3)\n";
    input += "Print \"drawn\"\n";
    auto r = apptest::RunLauncher("", input, s.env);
    EXPECT_EQ(r.out, "drawn\n") << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("was lost"), std::string::npos) << r.err;
    const std::string exitWorkspace = s.Product() + "corvane.WOR";
    ASSERT_EQ(fs::exists(exitWorkspace), c.written) << r.err;
    if (c.written) {
      const std::string text = Slurp(exitWorkspace);
      EXPECT_NE(text.find("Map From places"), std::string::npos) << text;
      EXPECT_EQ(text.find("Create Point (3,3)") != std::string::npos, c.drawn) << text;
    }
  }
}

// Preferences changed in a run whose preference file is marked read-only: the file is
// kept as it was, and the exit says the preferences could not be saved (the run fails).
TEST(ExitSaving, ChangedPreferencesThatCannotBeSavedAreToldAtTheExit) {
  Session s("exit-read-only-prefs");
  std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(record.data(), true);
  fs::create_directories(s.Product());
  const std::string prf = s.Product() + "corvane.PRF";
  ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), prf.c_str()), 1);
  ::chmod(prf.c_str(), 0444);
  const std::string before = Slurp(prf);
  const std::string answers = s.home + "/units.txt";
  Write(answers, "dialog 4110\nset 32 \"miles\"\nok\n");
  auto r = apptest::RunLauncher("--answers '" + answers + "'", "Run Menu Command 210\nPrint SessionInfo(2)\n",
                                s.env);
  EXPECT_EQ(r.out, "mi\n") << r.err;
  EXPECT_NE(r.err.find("The preferences could not be saved to " + prf), std::string::npos) << r.err;
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(Slurp(prf), before);
  ::chmod(prf.c_str(), 0644);
}

// Without a workspace writer the exit saves no workspace: the one an earlier exit left is
// not this session's and is not restored at the next start.
// An exit workspace the start found in another support folder than the user's product
// folder is saved again where it was, when it can be written there (it was always written
// to the product folder, and the one the next start finds first never changed).
TEST(ExitSaving, AnExitWorkspaceFoundInAnotherSupportFolderIsSavedThere) {
  cv::InitUserFolders();
  const std::string own = Folder(cv::kFolderProductData) + "corvane.PRF";
  std::remove(own.c_str());
  const std::string fallback = Folder(cv::kFolderProductData) + "corvane.WOR";
  std::remove(fallback.c_str());
  const std::string folder = Folder(cv::kFolderVersionData);
  ASSERT_FALSE(folder.empty());
  fs::create_directories(folder);
  const std::string found = folder + "corvane.WOR";
  Write(found, PrintWorkspace("found at the start"));
  cv::AppHooks hooks = cv::GetAppHooks();
  cv::AppHooks mine = hooks;
  mine.writeWorkspace = &RecordWorkspace;
  cv::SetAppHooks(mine);
  {
    Prefs prefs;
    unsigned char v[2];
    cv::PutU16(v, 1);  // saved at the exit, not opened at the start
    cv::SetPreference(v, cv::kPrefGeneral, 6, 2);
    cv::PutU16(v, 0);
    cv::SetPreference(v, cv::kPrefStartup, 2, 2);  // Quick Start off
    cv::OpenExitWorkspaceOrQuickStart(1);
    ASSERT_EQ(std::string(cv::GetExitWorkspacePath()), found);
    g_written.clear();
    cv::ResetExitState();
    cv::SaveSessionState();
    EXPECT_EQ(g_written, std::vector<std::string>{found});
  }
  cv::SetAppHooks(hooks);
  cv::ResetExitState();
  std::remove(found.c_str());
  std::remove(own.c_str());
}

TEST(ExitSaving, WithoutAWriterAStaleExitWorkspaceIsNotRestored) {
  cv::InitUserFolders();
  const std::string own = Folder(cv::kFolderProductData) + "corvane.PRF";
  const std::string saved = Folder(cv::kFolderProductData) + "corvane.WOR";
  cv::AppHooks hooks = cv::GetAppHooks();
  cv::AppHooks mine = hooks;
  mine.writeWorkspace = nullptr;
  cv::SetAppHooks(mine);
  Write(saved, PrintWorkspace("stale"));
  {
    Prefs prefs;
    unsigned char v[2];
    cv::PutU16(v, 1 | 16);
    cv::SetPreference(v, cv::kPrefGeneral, 6, 2);
    cv::PutU16(v, 0);
    cv::SetPreference(v, cv::kPrefStartup, 2, 2);  // Quick Start off
    cv::ResetExitState();
    cv::SaveSessionState();
  }
  Prefs next;
  ASSERT_EQ(cv::ReadPreferences(own.c_str()), 1);
  g_restoredLines.clear();
  cv::MessageWindowSink previous = cv::SetMessageWindowSink(CaptureRestored);
  cv::OpenExitWorkspaceOrQuickStart(1);
  cv::SetMessageWindowSink(previous);
  EXPECT_TRUE(g_restoredLines.empty());
  EXPECT_FALSE(fs::exists(saved));
  std::remove(saved.c_str());
  std::remove(own.c_str());
  cv::SetAppHooks(hooks);
  cv::ResetExitState();
}

}  // namespace startup_test
}  // namespace
