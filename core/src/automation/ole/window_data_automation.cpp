// A window handed to an automation client as data: the formats a copy of the window offers
// (its pictures, the window workspace block, for a map the embedding formats), in the order
// of the data object's format table, taken when the object is made (the window may close while the client holds it), read by
// name. The bus carries no byte arrays, so a format's bytes travel in hex.
#include <cstdint>
#include <string>
#include <vector>

#include "automation/automation_layer.h"
#include "automation/ole/ole_layer.h"
#include "mbstring.h"
#include "window_registry.h"

namespace cv {

namespace {

constexpr std::int64_t kDataDirGet = 1;

class WindowDataObject final : public AutomationObject {
 public:
  explicit WindowDataObject(std::vector<WindowFormat> formats)
      : AutomationObject(DataObjectInterface()), formats_(std::move(formats)) {}
  bool EndsAutomation() const override { return true; }

  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    const WindowFormat *format = args.empty() ? nullptr : Find(args[0].text);
    if (name == "QueryGetData") {
      *result = BooleanValue(format != nullptr);
    } else if (name == "Formats") {
      std::string list;
      for (const WindowFormat &f : formats_) list += f.name + "\n";
      *result = TextValue(list);
    } else if (name == "GetData") {
      *result = TextValue(format ? Hex(format->bytes) : std::string());
    } else if (name == "EnumFormatEtc") {
      // Formats are only got from this object: nothing to enumerate for setting them.
      if (!args.empty() && args[0].integer == kDataDirGet) *result = ObjectValue(CreateFormatEnumerator(formats_));
    }
    return {};
  }

 private:
  // Format names are registered names: found without regard to case.
  const WindowFormat *Find(const std::string &name) const {
    for (const WindowFormat &f : formats_)
      if (StringsEqualNoCase(f.name.c_str(), name.c_str())) return &f;
    return nullptr;
  }
  static std::string Hex(const std::string &bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
      hex.push_back(kDigits[c >> 4]);
      hex.push_back(kDigits[c & 15]);
    }
    return hex;
  }
  std::vector<WindowFormat> formats_;
};

}  // namespace

AutomationObject *CreateWindowDataObject(std::int64_t windowId) {
  const FwObject window = static_cast<FwObject>(windowId);
  if (windowId == 0 || !IsWindowInList(window)) return nullptr;
  std::vector<WindowFormat> formats =
      ComposeWindowFormats(window, kWindowFormatMetafiles | kWindowFormatBitmap | kWindowFormatEmbeddedObject);
  if (formats.empty()) return nullptr;
  return new WindowDataObject(std::move(formats));
}

}  // namespace cv
