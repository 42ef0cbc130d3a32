// A window handed to an automation client as data: the formats a copy of the window offers
// (its pictures, the window workspace block, for a map the embedding formats), in the order
// of the data object's format table, taken when the object is made (the window may close while the client holds it), read by
// name. The bus carries no byte arrays, so a format's bytes travel in hex. A format entry's
// canonical form, the embedded map written into a caller's storage file, and the advise
// members (not taken: nobody is told of changes) answer with the interface's result codes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/automation_layer.h"
#include "automation/ole/ole_layer.h"
#include "foundation/charset.h"
#include "foundation/file_replacement.h"
#include "foundation/mbstring.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr std::int64_t kDataDirGet = 1;

// Result codes, as the data object's interface answers them.
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kSameFormatEtc = 0x00040130;
constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057u);
constexpr std::int32_t kFormatRefused = static_cast<std::int32_t>(0x80040064u);       // DV_E_FORMATETC
constexpr std::int32_t kAdviseNotSupported = static_cast<std::int32_t>(0x80040003u);  // OLE_E_ADVISENOTSUPPORTED

// Aspects and media of a format entry.
constexpr int kAspectContent = 1, kAspectDocPrint = 8;
constexpr int kMediumGlobal = 1, kMediumStorage = 8, kMediumGdi = 16, kMediumMetafilePict = 32,
              kMediumEnhMetafile = 64;

// A format entry as a caller gives it: "name<TAB>aspects<TAB>media[<TAB>target device]".
struct FormatEntry {
  std::string name;
  int aspect = 0;
  int tymed = 0;
  std::string device;
};

FormatEntry ParseEntry(const std::string &line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  FormatEntry e;
  e.name = fields[0];
  if (fields.size() > 1) e.aspect = std::atoi(fields[1].c_str());
  if (fields.size() > 2) e.tymed = std::atoi(fields[2].c_str());
  if (fields.size() > 3) e.device = fields[3];
  return e;
}

std::string EntryLine(const FormatEntry &e) {
  return e.name + "\t" + std::to_string(e.aspect) + "\t" + std::to_string(e.tymed);
}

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
    } else if (name == "GetCanonicalFormatEtc") {
      *result = Canonical(args.empty() ? std::string() : args[0].text);
    } else if (name == "GetDataHere") {
      *result = IntegerValue(WriteHere(args.size() > 0 ? args[0].text : std::string(),
                                       args.size() > 1 ? args[1].text : std::string()));
    } else if (name == "DAdvise" || name == "DUnadvise" || name == "EnumDAdvise") {
      // Nobody is told of changes: the formats were taken when the object was made.
      *result = IntegerValue(kAdviseNotSupported);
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
  // Whether the object gives the format in that form: the pictures drawn for content or
  // printing in their own medium, the embedded map and its copy in a global block or a
  // storage, the descriptor and the window workspace block in a global block.
  std::int32_t Query(const FormatEntry &e) const {
    const WindowFormat *f = Find(e.name);
    if (!f) return kFormatRefused;
    const bool aspect = (e.aspect & (kAspectContent | kAspectDocPrint)) != 0;
    const std::string &n = f->name;
    bool fits = false;
    if (n == kClipFormatMetafilePict) fits = aspect && (e.tymed & kMediumMetafilePict);
    else if (n == kClipFormatEnhMetafile) fits = aspect && (e.tymed & kMediumEnhMetafile);
    else if (n == kClipFormatBitmap) fits = aspect && (e.tymed & kMediumGdi);
    else if (n == kClipFormatEmbedSource || n == kClipFormatEmbeddedObject) fits = (e.tymed & (kMediumGlobal | kMediumStorage)) != 0;
    else fits = (e.tymed & kMediumGlobal) != 0;  // the descriptor, the window workspace block
    return fits ? kOk : kFormatRefused;
  }

  // The canonical form of a format entry: the same entry, without its target device.
  AutomationValue Canonical(const std::string &line) const {
    AutomationValue v;
    v.type = 'f';
    if (line.empty()) {
      v.integer = kInvalidArgument;
      return v;
    }
    FormatEntry e = ParseEntry(line);
    v.integer = Query(e);
    if (v.integer != kOk) return v;
    v.integer = e.device.empty() ? kSameFormatEtc : kOk;
    e.device.clear();
    v.text = EntryLine(e);
    return v;
  }

  // The embedded map (or its copy as "Embedded Object") into the caller's storage, a file
  // it names by its full path, which takes the map's storage whole.
  std::int32_t WriteHere(const std::string &line, const std::string &storage) const {
    if (line.empty() || storage.empty() || storage[0] != '/') return kInvalidArgument;
    const FormatEntry e = ParseEntry(line);
    const WindowFormat *f = Find(e.name);
    if (!f || (f->name != kClipFormatEmbedSource && f->name != kClipFormatEmbeddedObject) || e.tymed != kMediumStorage)
      return kFormatRefused;
    const std::string path = Utf8ToSystem(storage.c_str());
    return ReplaceFile(path.c_str(), f->bytes.data(), f->bytes.size()) ? kOk : kFormatRefused;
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
