// The registry store's file: the input is the whole store. Every key reachable from the
// root keys is walked (bounded) and every value of it read; then one value is set, which
// writes the whole store again, and every value read before must read the same after, so
// a damaged line the store keeps or drops never costs another value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <strings.h>
#include <string>
#include <tuple>
#include <vector>

#include "harness_support.h"
#include "platform/registry/registry.h"

namespace {

constexpr std::size_t kMaxKeys = 300;

using ValueKey = std::tuple<cv::RegRoot, std::string, std::string>;

void Walk(cv::RegRoot root, const std::string &key, int depth, std::vector<std::string> *keys,
          std::map<ValueKey, cv::RegValueData> *values) {
  if (depth > 16 || keys->size() >= kMaxKeys) return;
  std::vector<std::string> names;
  if (!key.empty() && cv::RegStoreEnumValues(root, key.c_str(), &names) == cv::kRegOk) {
    for (const std::string &name : names) {
      cv::RegValueData data;
      if (cv::RegStoreQueryValue(root, key.c_str(), name.c_str(), &data) == cv::kRegOk)
        values->emplace(ValueKey{root, key, name}, data);
    }
  }
  std::vector<std::string> subkeys;
  if (cv::RegStoreEnumSubkeys(root, key.c_str(), &subkeys) != cv::kRegOk) return;
  for (const std::string &sub : subkeys) {
    if (keys->size() >= kMaxKeys) return;
    const std::string path = key.empty() ? sub : key + "\\" + sub;
    keys->push_back(path);
    Walk(root, path, depth + 1, keys, values);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 65536) return 0;
  const std::string path = cvfuzz::WriteInputFile("registry.txt", data, size);
  cv::RegStoreSetPath(path.c_str());
  const cv::RegRoot roots[] = {cv::kHkeyClassesRoot, cv::kHkeyCurrentUser,
                               cv::kHkeyLocalMachine, cv::kHkeyUsers};
  std::map<ValueKey, cv::RegValueData> before;
  std::vector<std::string> keys;
  cv::RegRoot firstRoot = 0;
  for (cv::RegRoot root : roots) {
    const std::size_t had = keys.size();
    Walk(root, "", 0, &keys, &before);
    if (!firstRoot && keys.size() > had) firstRoot = root;
  }
  // One change: a new value in the first key found (or a key made for it).
  std::string target = keys.empty() ? std::string("Software\\Fuzz") : keys.front();
  cv::RegRoot root = firstRoot ? firstRoot : cv::kHkeyCurrentUser;
  bool created = false;
  if (keys.empty()) cv::RegStoreCreateKey(root, target.c_str(), "Fuzz", &created);
  const std::uint32_t number = 0x01020304;
  const int set = cv::RegStoreSetValue(root, target.c_str(), "FuzzAddedValue", cv::kRegDword,
                                       &number, sizeof number);
  if (set == cv::kRegOk) {
    cv::RegValueData back;
    if (cv::RegStoreQueryValue(root, target.c_str(), "FuzzAddedValue", &back) != cv::kRegOk ||
        back.type != cv::kRegDword || back.data.size() != 4)
      std::abort();
    for (const auto &[where, value] : before) {
      const auto &[r, key, name] = where;
      if (r == root && key == target && ::strcasecmp(name.c_str(), "FuzzAddedValue") == 0)
        continue;  // the value set
      cv::RegValueData again;
      if (cv::RegStoreQueryValue(r, key.c_str(), name.c_str(), &again) != cv::kRegOk ||
          again.type != value.type || again.data != value.data)
        std::abort();  // the rewrite lost or changed a value it did not touch
    }
  }
  cv::RegStoreSetPath(nullptr);
  cvfuzz::EndInput();
  return 0;
}
