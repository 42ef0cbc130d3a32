// -RegServer writes what a Linux desktop needs to start the program and to know its
// documents under the user's data folder: the desktop entry, its icon in the hicolor sizes
// and the types of .TAB, .WOR and .LXX files; -UnregServer removes exactly those. The
// desktop's own tools read them back: desktop-file-validate, xdg-mime after
// update-mime-database and update-desktop-database.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace {
namespace desktop_registration_test {

std::string Launcher() { return std::string(CV_BINARY_DIR) + "/bin/zodavozi"; }

struct Outcome {
  int status = -1;
  std::string out;
};

// The launcher (or a tool) with the data folder as the user's, its output and errors read.
// xdg-mime asks GNOME's reader of the type database, which reads the user's data folder.
Outcome Shell(const std::string &data, const std::string &command) {
  const std::string log = data + ".log";
  const std::string line = "XDG_DATA_HOME='" + data + "' XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME " + command + " > '" + log +
                           "' 2>&1 < /dev/null";
  Outcome r;
  const int rc = std::system(line.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = cvtest::ReadWhole(log);
  while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r;
}

Outcome Launch(const std::string &data, const char *word) { return Shell(data, "'" + Launcher() + "' " + word); }

const char *const kIconSizes[] = {"16", "24", "32", "48", "64"};

std::string EntryPath(const std::string &data) { return data + "/applications/org.corvane.Corvane.desktop"; }
std::string TypesPath(const std::string &data) { return data + "/mime/packages/org.corvane.Corvane.xml"; }
std::string IconPath(const std::string &data, const std::string &size) {
  return data + "/icons/hicolor/" + size + "x" + size + "/apps/org.corvane.Corvane.png";
}

TEST(DesktopRegistration, RegServerWritesTheEntryIconsAndTypesAndUnregServerRemovesThem) {
  ASSERT_EQ(std::system("command -v desktop-file-validate > /dev/null && command -v xdg-mime > /dev/null && "
                        "command -v update-mime-database > /dev/null && command -v identify > /dev/null"),
            0)
      << "desktop-file-utils, xdg-utils, shared-mime-info and ImageMagick are needed";
  const std::string folder = cvtest::FreshFolder("desktop_registration");
  const std::string data = folder + "/data";
  // Files of other programs in the same folders stay as they are.
  std::filesystem::create_directories(data + "/applications");
  std::filesystem::create_directories(data + "/mime/packages");
  cvtest::WriteWhole(data + "/applications/other.desktop", "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);

  const Outcome reg = Launch(data, "-RegServer");
  ASSERT_EQ(reg.status, 0) << reg.out;
  EXPECT_NE(reg.out.find("Registered with the desktop: " + EntryPath(data)), std::string::npos) << reg.out;
  EXPECT_EQ(cvtest::ReadWhole(EntryPath(data)),
            "[Desktop Entry]\nType=Application\nName=Corvane\nComment=Desktop mapping and spatial analysis\n"
            "Exec=\"" + Launcher() + "\" --desktop %F\nIcon=org.corvane.Corvane\nTerminal=false\n"
            "StartupNotify=false\nCategories=Science;Geography;\n"
            "MimeType=application/x-corvane-table;application/x-corvane-workspace;application/x-corvane-program;\n");
  EXPECT_EQ(cvtest::ReadWhole(TypesPath(data)),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-corvane-table\">\n    <comment>Corvane Table</comment>\n"
            "    <sub-class-of type=\"text/plain\"/>\n    <icon name=\"org.corvane.Corvane\"/>\n"
            "    <glob pattern=\"*.tab\"/>\n  </mime-type>\n"
            "  <mime-type type=\"application/x-corvane-workspace\">\n    <comment>Corvane Workspace</comment>\n"
            "    <sub-class-of type=\"text/plain\"/>\n    <icon name=\"org.corvane.Corvane\"/>\n"
            "    <glob pattern=\"*.wor\"/>\n  </mime-type>\n"
            "  <mime-type type=\"application/x-corvane-program\">\n    <comment>Lexaform Application</comment>\n"
            "    <icon name=\"org.corvane.Corvane\"/>\n    <glob pattern=\"*.lxx\"/>\n  </mime-type>\n"
            "</mime-info>\n");
  for (const char *size : kIconSizes) {
    SCOPED_TRACE(size);
    const Outcome icon = Shell(data, "identify -format '%m %wx%h' '" + IconPath(data, size) + "'");
    EXPECT_EQ(icon.out, std::string("PNG ") + size + "x" + size);
    // On any panel's colour: the logo's ground is clear at the four corners (colour type 6,
    // RGBA), the logo itself opaque in the middle.
    const int last = std::atoi(size) - 1, middle = std::atoi(size) / 2;
    std::string corners = "%[channels]";
    for (const int x : {0, last})
      for (const int y : {0, last}) corners += " %[fx:p{" + std::to_string(x) + "," + std::to_string(y) + "}.a]";
    const Outcome alpha = Shell(data, "identify -format '" + corners + " %[fx:p{" + std::to_string(middle) + "," +
                                          std::to_string(middle) + "}.a]' '" + IconPath(data, size) + "'");
    EXPECT_EQ(alpha.out, "srgba 0 0 0 0 1");
  }
  // The desktop's tools read what was written.
  const Outcome valid = Shell(data, "desktop-file-validate '" + EntryPath(data) + "'");
  EXPECT_EQ(valid.status, 0) << valid.out;
  EXPECT_EQ(valid.out, "");
  struct Query {
    const char *file, *type;
  } queries[] = {
      {"states.TAB", "application/x-corvane-table"},
      {"world.wor", "application/x-corvane-workspace"},
      {"tool.LXX", "application/x-corvane-program"},
  };
  for (const Query &q : queries) {
    SCOPED_TRACE(q.file);
    const std::string file = folder + "/" + q.file;
    if (!std::filesystem::exists(file)) cvtest::WriteWhole(file, "!Workspace\n");
    EXPECT_EQ(Shell(data, "xdg-mime query filetype '" + file + "'").out, q.type);
    EXPECT_EQ(Shell(data, std::string("xdg-mime query default ") + q.type).out, "org.corvane.Corvane.desktop");
  }

  const Outcome unreg = Launch(data, "-UnregServer");
  ASSERT_EQ(unreg.status, 0) << unreg.out;
  EXPECT_NE(unreg.out.find("Removed the desktop entry, its icons and the file types."), std::string::npos) << unreg.out;
  EXPECT_FALSE(std::filesystem::exists(EntryPath(data)));
  EXPECT_FALSE(std::filesystem::exists(TypesPath(data)));
  for (const char *size : kIconSizes) EXPECT_FALSE(std::filesystem::exists(IconPath(data, size))) << size;
  EXPECT_TRUE(std::filesystem::exists(data + "/applications/other.desktop"));
  // The desktop's databases forget the types.
  EXPECT_NE(Shell(data, "xdg-mime query filetype '" + folder + "/states.TAB'").out, "application/x-corvane-table");
  EXPECT_EQ(Shell(data, "xdg-mime query default application/x-corvane-table").out, "");
}

// The desktop entry starts the very program that registered, with the files opened, as the
// desktop's launcher reads its Exec line (GLib's, through gio launch), even from a folder whose
// name holds a blank, quotes, a dollar, a backquote and a backslash.
TEST(DesktopRegistration, TheEntryStartsTheRegisteredProgramWithTheFiles) {
  ASSERT_EQ(std::system("command -v gio > /dev/null"), 0) << "gio (libglib2.0-bin) is needed";
  const std::string folder = cvtest::FreshFolder("desktop_registration_exec");
  const std::string data = folder + "/data";
  // The build's folders under the odd name, the launcher itself a file of its own there
  // (the registration takes the program's path from the system, which resolves links).
  const std::string prefix = folder + "/a b\"$`\\c";
  std::filesystem::create_directories(prefix + "/bin");
  for (const auto &e : std::filesystem::directory_iterator(CV_BINARY_DIR))
    if (e.path().filename() != "bin") std::filesystem::create_directory_symlink(e.path(), std::filesystem::path(prefix) / e.path().filename());
  for (const auto &e : std::filesystem::directory_iterator(std::string(CV_BINARY_DIR) + "/bin"))
    if (e.path().filename() != "zodavozi") std::filesystem::create_symlink(e.path(), prefix + "/bin/" + e.path().filename().string());
  const std::string program = prefix + "/bin/zodavozi";
  std::error_code linked;
  std::filesystem::create_hard_link(Launcher(), program, linked);
  if (linked) std::filesystem::copy_file(Launcher(), program);
  const Outcome reg = Shell(data, "'" + folder + "/a b\"$`\\c/bin/zodavozi' -RegServer");
  ASSERT_EQ(reg.status, 0) << reg.out;
  EXPECT_EQ(Shell(data, "desktop-file-validate '" + EntryPath(data) + "'").out, "");
  // In the program's place, a script that notes how it was started.
  std::filesystem::remove(program);
  const std::string started = folder + "/started.txt";
  cvtest::WriteWhole(program, "#!/bin/sh\nprintf '[%s]' \"$0\" \"$@\" > '" + started + "'\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const Outcome launched =
      Shell(data, "gio launch '" + EntryPath(data) + "' '" + folder + "/states.TAB' '" + folder + "/my world.WOR'");
  ASSERT_EQ(launched.status, 0) << launched.out;
  std::string seen;
  for (int i = 0; i < 100 && seen.empty(); ++i) {
    seen = cvtest::ReadWhole(started);
    if (seen.empty()) std::system("sleep 0.1");
  }
  EXPECT_EQ(seen, "[" + program + "][--desktop][" + folder + "/states.TAB][" + folder + "/my world.WOR]");
}

// A registration that cannot write one of its files says which and why, fails the run, and
// leaves nothing of itself behind: neither the files made before it nor a working copy.
TEST(DesktopRegistration, AFileThatCannotBeWrittenLeavesNothingBehind) {
  const std::string folder = cvtest::FreshFolder("desktop_registration_blocked");
  const std::string data = folder + "/data";
  // The largest icon's folder is taken by a file: the entry, the types and the smaller
  // icons come before it.
  std::filesystem::create_directories(data + "/icons/hicolor/64x64");
  cvtest::WriteWhole(data + "/icons/hicolor/64x64/apps", "not a folder");
  const Outcome reg = Launch(data, "-RegServer");
  EXPECT_EQ(reg.status, 1) << reg.out;
  EXPECT_NE(reg.out.find("Cannot write " + IconPath(data, "64")), std::string::npos) << reg.out;
  std::string left;
  for (const auto &e : std::filesystem::recursive_directory_iterator(data)) {
    const std::string name = e.path().string();
    if (e.is_regular_file() && name.find("/dbus-1/") == std::string::npos) left += name + "\n";
  }
  EXPECT_EQ(left, data + "/icons/hicolor/64x64/apps\n");
}

}  // namespace desktop_registration_test
}  // namespace
