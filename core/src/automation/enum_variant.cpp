// The enumerator of a collection: it walks the collection's items by position from where it
// stands, one element per Next, and ends at the first position the collection answers none
// for. Skip moves on without a bound, Reset goes back to the start, Clone makes another
// enumerator at the same place. It holds its collection while it lives.
#include "automation/automation_layer.h"

namespace cv {

namespace {

class EnumVariant final : public AutomationObject {
 public:
  EnumVariant(AutomationObject *collection, int firstPosition, std::int64_t position)
      : AutomationObject(EnumVariantInterface()), collection_(collection), first_(firstPosition), position_(position) {
    collection_->AddRef();
  }
  ~EnumVariant() override { collection_->Release(); }
  bool EndsAutomation() const override { return true; }

  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Next") {
      const AutomationMember *item = FindAutomationMember(collection_->Interface(), "Item");
      if (!item || position_ < 0) return {};
      AutomationValue element;
      collection_->Invoke(*item, kMemberMethod, {IntegerValue(first_ + position_)}, &element);
      if (element.object) {
        ++position_;
        *result = element;   // the item call's reference goes to the caller
      }
    } else if (name == "Skip") {
      if (!args.empty()) position_ += args[0].integer;
    } else if (name == "Reset") {
      position_ = 0;
    } else if (name == "Clone") {
      *result = ObjectValue(new EnumVariant(collection_, first_, position_));
    }
    return {};
  }

 private:
  AutomationObject *collection_;
  int first_;
  std::int64_t position_;
};

}  // namespace

AutomationObject *CreateEnumVariant(AutomationObject *collection, int firstPosition) {
  return collection ? new EnumVariant(collection, firstPosition, 0) : nullptr;
}

}  // namespace cv
