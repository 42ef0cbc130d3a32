// The search result of the map generator: the hits (table name and row id each), their
// rows and the first hit's table's fields. Its rows and fields raise 311 once the table it
// found was closed or replaced.
#include <cstring>

#include "automation/automation_layer.h"
#include "automation/table_objects.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// One hit, with the record its table name led to when the search result was built. The record is
// null if no table was found, so it has to pass IsTableStillOpen before it is read.
struct Hit {
  std::int32_t row;
  char table[kTableNameSize];
  TableRecord *record;
};

// The hits as a collection, working on its own copy of the list. Each row it makes takes it as
// parent, and it holds a reference to its own parent until it is destroyed.
class SearchRowsObject final : public AutomationObject {
 public:
  SearchRowsObject(AutomationObject *parent, const std::vector<Hit> &hits)
      : AutomationObject(RowsInterface()), parent_(parent), hits_(hits) {
    parent_->AddRef();
  }
  ~SearchRowsObject() override { parent_->Release(); }
  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Application") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "Parent") {
      *result = ObjectValue(parent_);
    } else if (name == "Count") {
      *result = IntegerValue(static_cast<std::int64_t>(hits_.size()));
    } else if (name == "Item") {
      std::int64_t position = -1;
      // Positions count from 0: with 3 hits, 0 to 2 give a row and 3 leaves *result untouched.
      if (!hits_.empty() && CollectionPosition(args, &position) && position < static_cast<std::int64_t>(hits_.size())) {
        // Each hit brings its own table, so neighbouring rows can belong to different tables; the
        // row object checks its record again whenever a value is read.
        const Hit &h = hits_[static_cast<std::size_t>(position)];
        *result = ObjectValue(CreateRowObject(this, h.record, h.table, h.row));
      }
    } else if (name == "_NewEnum") {
      *result = ObjectValue(CreateEnumVariant(this, 0));
    }
    return {};
  }

 private:
  AutomationObject *parent_;
  std::vector<Hit> hits_;
};

class SearchInfoObject final : public AutomationObject {
 public:
  SearchInfoObject(AutomationObject *parent, const MapSearchHit *hits, int count)
      : AutomationObject(SearchInfoInterface()), parent_(parent) {
    parent_->AddRef();
    for (int i = 0; i < count && hits; ++i) {
      Hit h{};
      h.row = hits[i].row;
      std::snprintf(h.table, sizeof h.table, "%s", hits[i].table);
      // The record is fixed now, so that a table opened later under the same name can be told from
      // the one found.
      h.record = FindTable(h.table);
      hits_.push_back(h);
    }
    // Drops whatever the lookups posted, or the first Invoke would hand it out through
    // TakePostedErrors.
    ClearErrors();
  }
  ~SearchInfoObject() override { parent_->Release(); }
  bool RaisesErrors() const override { return true; }
  bool EndsAutomation() const override { return true; }

  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Application") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "Parent") {
      *result = ObjectValue(parent_);
    } else if (name == "TableName") {
      *result = TextValue(hits_.empty() ? std::string() : SystemToUtf8(hits_[0].table));
    } else if (name == "Rows" || name == "Fields") {
      // Stays null when there are no hits: Fields is then an empty collection and Rows has a Count
      // of 0, without an error.
      const TableRecord *table = nullptr;
      if (!hits_.empty()) {
        table = hits_[0].record;
        // A null or closed record fails the first test before anything reads it; the second
        // requires the name to lead to this very record still.
        if (!IsTableStillOpen(hits_[0].record, hits_[0].table) || FindTable(hits_[0].table) != hits_[0].record) {
          ClearErrors();
          PostTableNotOpen(kMsgTableNotOpen, hits_[0].table);
          return TakePostedErrors();
        }
      }
      if (name == "Rows") *result = ObjectValue(new SearchRowsObject(this, hits_));
      else *result = ObjectValue(CreateFieldsObject(this, table));
    }
    return TakePostedErrors();
  }

 private:
  AutomationObject *parent_;
  std::vector<Hit> hits_;
};

}  // namespace

AutomationObject *CreateSearchInfo(AutomationObject *parent, const MapSearchHit *hits, int count) {
  if (!parent) return nullptr;
  return new SearchInfoObject(parent, hits, count);
}

}  // namespace cv
