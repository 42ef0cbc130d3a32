// The names of value types in messages: the words with which the language declares them,
// so that a message says which two types met where they cannot.
#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

const char *ValueTypeName(unsigned tag) {
  switch (tag) {
    case kTagChar:
    case kTagMemo:
    case kTagBorrowedString:
    case kTagFixedChar:
    case kTagStringBlock: return "String";
    case kTagDecimal: return "Decimal";
    case kTagInteger: return "Integer";
    case kTagSmallInt: return "SmallInt";
    case kTagLargeInt: return "LargeInt";
    case kTagFloat: return "Float";
    case kTagDate: return "Date";
    case kTagTime: return "Time";
    case kTagDateTime: return "DateTime";
    case kTagLogical: return "Logical";
    case kTagRowObject:
    case kTagObject: return "Object";
    case kTagPen: return "Pen";
    case kTagBrush: return "Brush";
    case kTagSymbol: return "Symbol";
    case kTagFont: return "Font";
    case kTagAlias:
    case kTagBorrowedAlias: return "Alias";
    case 28: return "Array";
    case 29: return "Record";
    default: return "no value";
  }
}

void PostNotComparable(unsigned tagA, unsigned tagB) {
  PostError(4, kMsgNotComparable, ValueTypeName(tagA), ValueTypeName(tagB));
}

}  // namespace cv
