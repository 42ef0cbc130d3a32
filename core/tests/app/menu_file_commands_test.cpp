// Every item of the shipped menu file, run as its click would run it: the menus of the bar
// with a map in front, each window's own menu and shortcut menu with that window in front.
// An item reaches its work (a dialog that is cancelled for want of an answer, a message of
// its own, or its result), or says that its work is not available yet; such an item must
// be greyed, and a greyed command must be one whose work is not there. The ButtonPads'
// buttons are held to the same rule.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app_support.h"
#include "menus/button_pads.h"
#include "menus/menu_records.h"
#include "foundation/paths.h"
#include "platform/framework/fw_menus.h"
#include "settings/shell_integration.h"
#include "test_support.h"

namespace {
namespace menu_file_commands_test {

// The windows the items are run in front of.
enum Context { kMap, kBrowser, kLayout, kGraph, kKitGraph, kLegend, kLexaform, kContextCount };
const char *const kContextNames[] = {"map", "browser", "layout", "graph", "kitgraph", "legend", "lexaform"};

// The window a menu's items belong to: the front window's menus and the shortcut menus of
// a kind of window; the bar's menus and the rest run with a map in front.
Context ContextOfMenu(std::uint32_t menuId) {
  switch (menuId) {
    case 8: case 18: return kBrowser;
    case 10: case 19: return kLayout;
    case 11: case 20: return kGraph;
    case 29: case 24: return kKitGraph;
    case 31: case 23: return kLegend;
    case 12: case 21: return kLexaform;
    default: return kMap;
  }
}

// Commands not sent: Exit ends the run, Close All takes the windows the others run in, and
// the context-help mode turns the commands after it into help.
bool NotSent(std::uint32_t command) { return command == 113 || command == 104 || command == 1207; }

// Listed and enabled as they will be: the statistics window's show and hide, whose window is
// still being built.
bool NotChecked(std::uint32_t command) { return command == 607; }

struct MenuCommands {
  std::map<Context, std::set<std::uint32_t>> byContext;
  std::set<std::uint32_t> all;
  std::set<std::uint32_t> onlyOnPads;  // the tools' buttons
  // Each shortcut key (its modifiers and key) with the commands that carry it.
  std::map<std::pair<int, std::uint32_t>, std::set<std::uint32_t>> keys;
  int items = 0;
};

// The items of the menu file as the start-up reads them: every menu, its sub-menus and the
// shortcut menus (the items that stand for a command, not separators or sub-menus).
MenuCommands ReadMenuFile() {
  MenuCommands out;
  char saved[600] = "";
  cv::GetFolderPath(cv::kFolderProgram, saved, sizeof saved);
  cv::SetFolder(cv::kFolderProgram, CV_BINARY_DIR "/lib");
  const int fromFile = cv::InitMenus();
  cv::SetFolder(cv::kFolderProgram, saved[0] ? saved : nullptr);
  EXPECT_EQ(fromFile, 1);
  for (int slot = 1; slot < cv::kMenuSlotCount; ++slot) {
    const cv::MenuRecord *r = cv::GetMenuSlot(slot);
    if (!r) continue;
    for (const cv::MenuItemRecord &item : r->items) {
      if (item.flags & (cv::kMenuItemSeparator | cv::kMenuItemSubMenu)) continue;
      if (item.kind != cv::kMenuItemOrdinary || !item.commandId) continue;
      // Recent files are made from the preferences, not the file.
      if (item.commandId >= 150 && item.commandId <= 159) continue;
      ++out.items;
      if (item.accelKey) out.keys[{item.accelFlags, item.accelKey}].insert(item.commandId);
      out.all.insert(item.commandId);
      out.byContext[ContextOfMenu(r->menuId)].insert(item.commandId);
    }
  }
  for (int pad = 1; pad <= 7; ++pad)
    if (const cv::ButtonPadRecord *p = cv::FindButtonPadById(pad))
      for (const cv::PadButtonRecord &b : p->buttons)
        if (b.kind != cv::kPadSeparator && b.command != 0xFFFF) {
          if (!out.all.count(b.command)) out.onlyOnPads.insert(b.command);
          out.all.insert(b.command);
          out.byContext[kMap].insert(b.command);
        }
  cv::FreeMenus();
  cv::FreeButtonPads();
  cv::ResetFwMenuState();
  return out;
}

// The statements that put a window of the context in front, kept in w.
std::string OpenContext(Context c, const std::string &folder) {
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string s = "Open Table \"" + states + "\" As states\nDim w As Integer\n";
  switch (c) {
    case kMap: s += "Map From states\n"; break;
    case kBrowser: s += "Browse * From states\n"; break;
    case kLayout: s += "Map From states\nLayout\n"; break;
    case kGraph: s += "Graph fips, area_sqdeg From states\n"; break;
    case kKitGraph: {
      const std::string path = folder + "/bars.3tf";
      cvtest::WriteWhole(path, "!graph template 1\nSet Graph Type Bar\n");
      s += "Graph name, area_sqdeg From states Using \"" + path + "\"\n";
      break;
    }
    case kLegend: s += "Map From states\nCreate Cartographic Legend Frame From Layer 1\n"; break;
    case kLexaform: s += "Open Window Lexaform\n"; break;
    default: break;
  }
  s += "w = FrontWindow()\nNote \"@@window \" + Str$(WindowInfo(w, 3)) + \"@@\"\n";
  return s;
}

int NoProgram(const std::vector<std::string> &) { return 0; }

struct Outcome {
  bool enabled = false;
  bool notAvailable = false;
  std::string said;
};

// A shortcut key runs one command; F1 and Shift+F1 are the help keys wherever they stand.
TEST(MenuFileCommands, EachShortcutKeyRunsOneCommand) {
  const MenuCommands commands = ReadMenuFile();
  EXPECT_GE(commands.keys.size(), 20u);
  for (const auto &[key, ids] : commands.keys)
    EXPECT_EQ(ids.size(), 1u) << "flags " << key.first << " key " << key.second << ": " << *ids.begin() << ", "
                              << *ids.rbegin();
  const auto f1 = commands.keys.find({cv::kAccelVirtualKey, 112});
  ASSERT_NE(f1, commands.keys.end());
  EXPECT_EQ(f1->second, std::set<std::uint32_t>{1206});
  const auto shiftF1 = commands.keys.find({cv::kAccelVirtualKey | cv::kAccelShift, 112});
  ASSERT_NE(shiftF1, commands.keys.end());
  EXPECT_EQ(shiftF1->second, std::set<std::uint32_t>{1207});
}

// What an item says is what its command does, all of its name shown; the map's menu offers
// the legend wizard.
TEST(MenuFileCommands, ItemsSayWhatTheirCommandsDo) {
  char saved[600] = "";
  cv::GetFolderPath(cv::kFolderProgram, saved, sizeof saved);
  cv::SetFolder(cv::kFolderProgram, CV_BINARY_DIR "/lib");
  ASSERT_EQ(cv::InitMenus(), 1);
  cv::SetFolder(cv::kFolderProgram, saved[0] ? saved : nullptr);
  std::map<std::uint32_t, std::string> texts;
  for (int slot = 1; slot < cv::kMenuSlotCount; ++slot)
    if (const cv::MenuRecord *r = cv::GetMenuSlot(slot))
      for (const cv::MenuItemRecord &item : r->items)
        if (item.commandId && !texts.count(item.commandId)) texts[item.commandId] = item.text;
  const struct {
    std::uint32_t command;
    const char *text;
  } cases[] = {
      {1804, "Create Work&space..."},
      {1805, "Remove Works&pace..."},
      {1810, "Current Wor&kspace..."},
      // A slash inside a name is no shortcut key's start.
      {1620, "Snap/T&hin..."},
  };
  for (const auto &c : cases) EXPECT_EQ(texts[c.command], c.text) << c.command;
  const cv::MenuRecord *map = cv::FindMenuRecord(9);
  ASSERT_NE(map, nullptr);
  bool wizard = false;
  for (const cv::MenuItemRecord &item : map->items) wizard = wizard || item.commandId == 1903;
  EXPECT_TRUE(wizard);
  cv::FreeMenus();
  cv::FreeButtonPads();
  cv::ResetFwMenuState();
}

TEST(MenuFileCommands, EveryItemReachesItsWorkOrIsGreyed) {
  const MenuCommands commands = ReadMenuFile();
  // The menu bar's menus, the front windows' menus and the twelve shortcut menus.
  EXPECT_GT(commands.items, 250);
  // Help, mail and web links start no program of the desktop here.
  cv::SetShellRunner(&NoProgram);
  std::map<std::pair<Context, std::uint32_t>, Outcome> outcomes;
  for (const auto &[context, ids] : commands.byContext) {
    const std::string name = kContextNames[context];
    const std::string folder = cvtest::FreshFolder("menu_file_" + name);
    std::string input = OpenContext(context, folder);
    for (std::uint32_t id : ids) {
      if (NotSent(id)) continue;
      const std::string n = std::to_string(id);
      // A button shows its command's state as the items do; only items can be asked.
      const std::string state =
          commands.onlyOnPads.count(id) ? "\"-\"" : "Str$(MenuItemInfoByHandler(" + n + ", 1))";
      input += "Set Window w Front\nNote \"@@" + name + " " + n + "@@\" + " + state + " + \"|\"\nRun Menu Command " +
               n + "\n";
    }
    input += "Note \"@@end@@\"\n";
    cvtest::TakeShownMessages();
    apptest::RunApp("", input);
    const std::string shown = cvtest::TakeShownMessages();
    ASSERT_NE(shown.find("@@end@@"), std::string::npos) << name << ": " << shown;
    ASSERT_EQ(shown.find("@@window 0@@"), std::string::npos) << name << ": no window to run in\n" << shown;
    for (std::uint32_t id : ids) {
      if (NotSent(id)) continue;
      const std::string mark = "@@" + name + " " + std::to_string(id) + "@@";
      const std::size_t at = shown.find(mark);
      ASSERT_NE(at, std::string::npos) << mark;
      const std::size_t from = at + mark.size();
      const std::size_t end = shown.find("@@", from);
      Outcome o;
      o.said = shown.substr(from, end == std::string::npos ? std::string::npos : end - from);
      o.enabled = o.said.rfind("T|", 0) == 0;
      o.notAvailable = o.said.find("is not available yet") != std::string::npos;
      outcomes[{context, id}] = o;
    }
  }
  cv::SetShellRunner(nullptr);
  for (const auto &[key, o] : outcomes) {
    if (NotChecked(key.second)) continue;
    const std::string where = std::string(kContextNames[key.first]) + " " + std::to_string(key.second);
    if (o.notAvailable) {
      EXPECT_FALSE(o.enabled) << where << ": not available yet, but not greyed: " << o.said;
      // A button cannot be asked: its command must be one that is always greyed.
      if (commands.onlyOnPads.count(key.second)) { EXPECT_EQ(cv::IsMenuCommandBuilt(key.second), 0) << where; }
    }
    if (!cv::IsMenuCommandBuilt(key.second)) {
      EXPECT_TRUE(o.notAvailable) << where << ": greyed as not built, but its work is there: " << o.said;
      EXPECT_FALSE(o.enabled) << where;
    }
  }
}

}  // namespace menu_file_commands_test
}  // namespace
