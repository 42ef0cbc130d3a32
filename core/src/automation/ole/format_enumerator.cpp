// The enumerator of a data object's format entries (IEnumFORMATETC): its own copy of the
// entries and a current index. Next hands out up to the count asked for from the index and
// moves past them; Skip moves on only when that stays within the entries; Reset goes back
// to the first; Clone makes another over the same entries at the same index.
#include "automation/automation_layer.h"
#include "automation/ole/ole_layer.h"

namespace cv {

namespace {

class FormatEnumerator final : public AutomationObject {
 public:
  FormatEnumerator(std::vector<std::string> entries, std::size_t index)
      : AutomationObject(EnumFormatEtcInterface()), entries_(std::move(entries)), index_(index) {}
  bool EndsAutomation() const override { return true; }

  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    const std::int64_t count = args.empty() ? 0 : args[0].integer;
    if (name == "Next") {
      std::string lines;
      for (std::int64_t n = 0; n < count && index_ < entries_.size(); ++n) lines += entries_[index_++] + "\n";
      *result = TextValue(lines);
    } else if (name == "Skip") {
      const bool within = count >= 0 && static_cast<std::uint64_t>(count) <= entries_.size() - index_;
      if (within) index_ += static_cast<std::size_t>(count);
      *result = BooleanValue(within);
    } else if (name == "Reset") {
      index_ = 0;
    } else if (name == "Clone") {
      *result = ObjectValue(new FormatEnumerator(entries_, index_));
    }
    return {};
  }

 private:
  std::vector<std::string> entries_;
  std::size_t index_;
};

}  // namespace

AutomationObject *CreateFormatEnumerator(const std::vector<WindowFormat> &formats) {
  std::vector<std::string> entries;
  for (const WindowFormat &f : formats) entries.push_back(FormatEntryLine(f));
  return new FormatEnumerator(std::move(entries), 0);
}

}  // namespace cv
