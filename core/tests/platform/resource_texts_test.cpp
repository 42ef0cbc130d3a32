// Every text id and every block (dialog template, picture) of the resource files is
// defined once: the files are joined into one
// resource file where a later definition silently replaces an earlier one, so two areas
// giving one id two meanings would show one of them the other's message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

TEST(ResourceTexts, EveryTextIdIsDefinedOnce) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(CV_SOURCE_DIR) / "platform" / "resources" / "texts";
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::map<unsigned long, std::string> seen;
  std::map<std::string, std::string> blocks;  // "[dialog 3626" and the like: each once too
  for (const auto &entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    std::string line;
    bool inBlock = false;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (inBlock) {
        if (line.rfind("[end]", 0) == 0) inBlock = false;
        continue;
      }
      if (!line.empty() && line[0] == '[') {
        inBlock = true;
        const std::string head = line.substr(0, line.find_first_of("]", 1));
        const std::string where = entry.path().filename().string() + ":" + std::to_string(number);
        auto [it, fresh] = blocks.emplace(head, where);
        EXPECT_TRUE(fresh) << head << "] at " << where << " was defined at " << it->second;
        continue;
      }
      if (line.empty() || line[0] < '0' || line[0] > '9') continue;
      unsigned long id = std::stoul(line);
      std::string where = entry.path().filename().string() + ":" + std::to_string(number);
      auto [it, fresh] = seen.emplace(id, where);
      EXPECT_TRUE(fresh) << "text " << id << " at " << where << " was defined at " << it->second;
    }
  }
  EXPECT_GT(seen.size(), 100u);
}

}  // namespace
