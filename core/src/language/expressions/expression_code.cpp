// Expression code: the emit operations that build it in a compile buffer, and the
// walkers and finders that other subsystems use to examine compiled blocks.
#include <cstring>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The class in code[0] only rises, so it ends as the largest one met in any order: with an
// operator (2) first and a name (5) next it becomes 5, and a later operator leaves it at 5.
void RaiseClass(ExpressionBuffer *b, std::uint8_t cls) {
  if (b->code[0] < cls) b->code[0] = cls;
}

// Checks the room without claiming it; the caller advances codeLength after writing. A token may
// fill the buffer exactly: at length 1496 four bytes still fit, at 1497 the message is posted and
// 0 returned.
int ReserveCode(ExpressionBuffer *b, int bytes) {
  if (b->codeLength + bytes > kExprCodeLimit) {
    PostError(4, kMsgExpressionTooLong, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int ReserveData(ExpressionBuffer *b, int bytes) {
  if (b->dataLength + bytes > kExprDataLimit) {
    PostError(4, kMsgExpressionTooLong, nullptr, nullptr);
    return 0;
  }
  return 1;
}



// Stores the pointer low byte first, one byte at a time, because the target address need not be
// aligned. ReadCodeRef is the exact inverse, so both must change together.
void PutRef(std::uint8_t *p, const void *ref) {
  auto v = reinterpret_cast<std::uintptr_t>(ref);
  for (int i = 0; i < kExprRefSize; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Data bytes of an operand kind whose data is fixed in size (0 for texts and names).
int FixedOperandSize(std::uint8_t kind) {
  switch (kind) {
    case kOperandDecimal:
    case kOperandLargeInt:
      return 8;
    case kOperandSubquery:
    case kOperandCorrelatedSubquery:
    case kOperandRowObject:
    case kOperandRowId:
      return kExprRefSize;
    case kOperandColumn:
    case kOperandSourceColumn:
    case kOperandThirdColumn:
    case kOperandOwnRowColumn:
      return kExprRefSize + 1;
    // Zero also covers kinds not listed here, which EmitExpressionOperand then measures as
    // zero-terminated text. A new binary kind therefore needs its own case, or its bytes would be
    // taken for a string.
    default:
      return 0;
  }
}

// Walks to the single operand token of a code of exactly one 241 token and the end.
const std::uint8_t *SingleOperand(const ExpressionCode *code, std::uint8_t *kind) {
  if (!code) return nullptr;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  if (ReadExpressionCode(&p, &byte, &word) != kOpOperand) return nullptr;
  std::uint8_t b2 = 0;
  std::uint16_t w2 = 0;
  // The second read must meet the end, so a column inside a larger expression does not qualify.
  // No-operation bytes are skipped by the reader and do not spoil the match.
  if (ReadExpressionCode(&p, &b2, &w2) != kOpEnd) return nullptr;
  *kind = byte;
  // The word read with an operand is its data offset, counted from the start of the block, not
  // from the token.
  return code + word;
}

// Two searches in one. A nonzero mode accepts only a code that is that single operand; mode 0
// looks through the whole code. Either output may be null, and both stay untouched when nothing is
// found.
int FindKindRef(const ExpressionCode *code, std::uint8_t wanted, void **reference,
                std::uint8_t *column, int mode) {
  if (!code) return 0;
  if (mode != 0) {
    std::uint8_t kind = 0;
    const std::uint8_t *data = SingleOperand(code, &kind);
    if (!data || kind != wanted) return 0;
    if (reference) *reference = ReadCodeRef(data);
    if (column) *column = data[kExprRefSize];
    return 1;
  }
  int found = 0;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  for (std::uint8_t op; (op = ReadExpressionCode(&p, &byte, &word)) != kOpEnd;) {
    if (op == kOpOperand && byte == wanted) {
      // The walk goes on after a match, so with several operands of the wanted kind the outputs
      // describe the last one.
      found = 1;
      if (reference) *reference = ReadCodeRef(code + word);
      if (column) *column = code[word + kExprRefSize];
    }
  }
  return found;
}

}  // namespace

std::uint16_t ReadCodeU16(const std::uint8_t *p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void *ReadCodeRef(const std::uint8_t *p) {
  std::uintptr_t v = 0;
  // Runs from the highest byte down, so that the low byte, stored first, ends in the lowest bits.
  for (int i = kExprRefSize - 1; i >= 0; --i) v = (v << 8) | p[i];
  return reinterpret_cast<void *>(v);
}

// The 0 for an unknown byte is not a step a walker can take; ReadExpressionCode replaces it by 1
// so that it keeps moving.
int ExpressionTokenLength(std::uint8_t op) {
  const ExpressionOpInfo *info = FindExpressionOp(op);
  return info ? info->bytes : 0;
}

// ---- Emit ----------------------------------------------------------------------------------

// The bytes of the tokens written below, from the table of the operations; each layout
// written here must fill its token exactly.
constexpr int kOperandTokenBytes = ExpressionOpBytes(kOpOperand);
constexpr int kCallTokenBytes = ExpressionOpBytes(kOpBuiltinCall);
static_assert(kOperandTokenBytes == 4, "an operand token: its byte, its kind, its data offset");
// EmitExpressionCall reserves and advances by this one size for all three kinds of call, and
// ReadExpressionCode takes the argument count from the same byte of each, so the three rows of the
// table have to agree.
static_assert(kCallTokenBytes == 4 && ExpressionOpBytes(kOpOutsideCall) == kCallTokenBytes &&
                  ExpressionOpBytes(kOpProgramCall) == kCallTokenBytes,
              "a call token: its byte, its row or data offset, its argument count");

// Leaves the class alone; an operator that should count towards it goes through
// EmitExpressionOperand with null data.
int EmitExpressionByte(ExpressionBuffer *b, std::uint8_t byte) {
  if (!ReserveCode(b, 1)) return 0;
  b->code[b->codeLength++] = byte;
  return 1;
}

int EmitExpressionOperand(ExpressionBuffer *b, std::uint8_t kindOrOp, const void *data) {
  // Null data means that kindOrOp is an operation byte rather than an operand kind. The end byte 0
  // is written this way too, but does not raise the class.
  if (!data) {
    if (!EmitExpressionByte(b, kindOrOp)) return 0;
    if (kindOrOp != 0) RaiseClass(b, kClassOperator);
    return 1;
  }
  int size = FixedOperandSize(kindOrOp);
  int reserve = size;
  // Texts and names are stored with their terminator. A name also gets room to be overwritten by a
  // reference and a column: "ab" takes 3 bytes but reserves 9 with 8-byte pointers, the other 6
  // being zeroed below.
  if (size == 0) {
    size = static_cast<int>(std::strlen(static_cast<const char *>(data))) + 1;
    reserve = size;
    if (kindOrOp == kOperandName && reserve < kExprNameReserve) reserve = kExprNameReserve;
  }
  // Both areas are checked before either is written, so a failure leaves the buffer's lengths and
  // contents as they were.
  if (!ReserveCode(b, kOperandTokenBytes) || !ReserveData(b, reserve)) return 0;
  std::uint8_t *c = b->code + b->codeLength;
  c[0] = kOpOperand;
  c[1] = kindOrOp;
  // At this stage the offset counts from the start of the buffer's data array, while the readers
  // of a finished block count from the block's start.
  PutU16(c + 2, static_cast<std::uint16_t>(b->dataLength));
  b->codeLength += kOperandTokenBytes;
  std::memcpy(b->data + b->dataLength, data, static_cast<std::size_t>(size));
  if (reserve > size) std::memset(b->data + b->dataLength + size, 0, static_cast<std::size_t>(reserve - size));
  b->dataLength += reserve;
  if (kindOrOp == kOperandName) RaiseClass(b, kClassName);
  if (kindOrOp == kOperandSubquery || kindOrOp == kOperandCorrelatedSubquery) {
    RaiseClass(b, kClassSubquery);
  }
  return 1;
}

int EmitExpressionName(ExpressionBuffer *b, const char *name) {
  return EmitExpressionOperand(b, kOperandName, name ? name : "");
}

int EmitExpressionCall(ExpressionBuffer *b, std::uint8_t kind, std::uint16_t row,
                       void *programContext, std::uint32_t procedureNumber,
                       std::uint16_t libraryNumber, std::uint16_t functionNumber,
                       std::uint8_t argumentCount, std::uint8_t resultTag,
                       const std::uint8_t *parameterTags) {
  if (kind == kOpBuiltinCall) {
    if (!ReserveCode(b, kCallTokenBytes)) return 0;
    std::uint8_t *c = b->code + b->codeLength;
    c[0] = kOpBuiltinCall;
    PutU16(c + 1, row);
    c[3] = argumentCount;
    b->codeLength += kCallTokenBytes;
    // Has the effect of RaiseClass, since the constant class is the only one below the built-in
    // class.
    if (b->code[0] == kClassConstant) b->code[0] = kClassBuiltin;
    return 1;
  }
  if (kind != kOpOutsideCall && kind != kOpProgramCall) return 0;
  // The fixed part is the context reference, four bytes of numbers and the result tag, 13 bytes
  // with 8-byte pointers. Both kinds use four bytes for their numbers (two words or one double
  // word), which keeps the result tag at the same offset. The parameter tags follow, so a call
  // with 3 arguments takes 16 data bytes.
  const int fixed = kExprRefSize + (kind == kOpOutsideCall ? 4 : 4) + 1;
  const int size = fixed + argumentCount;
  if (!ReserveCode(b, kCallTokenBytes) || !ReserveData(b, size)) return 0;
  std::uint8_t *c = b->code + b->codeLength;
  c[0] = kind;
  PutU16(c + 1, static_cast<std::uint16_t>(b->dataLength));
  c[3] = argumentCount;
  b->codeLength += kCallTokenBytes;
  std::uint8_t *d = b->data + b->dataLength;
  PutRef(d, programContext);
  if (kind == kOpOutsideCall) {
    PutU16(d + kExprRefSize, libraryNumber);
    PutU16(d + kExprRefSize + 2, functionNumber);
  } else {
    PutU32(d + kExprRefSize, procedureNumber);
  }
  d[kExprRefSize + 4] = resultTag;
  // Without parameter tags, zeros are stored, so the data still holds one byte for each argument.
  for (int i = 0; i < argumentCount; ++i) d[fixed + i] = parameterTags ? parameterTags[i] : 0;
  b->dataLength += size;
  RaiseClass(b, kClassProgramCall);
  return 1;
}

// ---- Reading the code ------------------------------------------------------------------------------

std::uint8_t ReadExpressionCode(const ExpressionCode **position, std::uint8_t *byteOut,
                                std::uint16_t *wordOut) {
  // Works on a copy of the position, which is stored back only at the end, past the token just
  // read.
  const ExpressionCode *p = *position;
  while (*p == kOpNop) ++p;
  const std::uint8_t op = *p;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  const ExpressionOpInfo *info = FindExpressionOp(op);
  // An unknown byte is handled like a no-operation: byte and word stay 0, and the walk moves on by
  // one byte while the unknown byte itself is returned.
  switch (info ? info->family : kOpFamilyNop) {
    case kOpFamilyList:
      word = p[1];
      byte = p[2];
      break;
    case kOpFamilyVariable: {
      // After the operation and access bytes come the program reference, the array reference and
      // the index: offsets 2, 10 and 18 with 8-byte pointers.
      auto *array = static_cast<Value *>(ReadCodeRef(p + 2 + kExprRefSize));
      std::uint16_t index = ReadCodeU16(p + 2 + 2 * kExprRefSize);
      // For a statement-level variable the current array is asked for at each read instead of
      // using the stored reference. An index past its count gives tag 0, though the word still
      // carries the index.
      if (op == kOpStatementVariable) {
        array = StatementVariableValues();
        if (index >= StatementVariableCount()) array = nullptr;
      }
      // The tag is the one the variable holds now, so the same code can report another type after
      // the variable is assigned.
      if (array) byte = static_cast<std::uint8_t>(array[index].tag);
      word = index;
      break;
    }
    case kOpFamilyCall:
      word = ReadCodeU16(p + 1);
      byte = p[3];
      break;
    case kOpFamilyOperand:
      byte = p[1];
      word = ReadCodeU16(p + 2);
      break;
    default:
      break;
  }
  if (byteOut) *byteOut = byte;
  if (wordOut) *wordOut = word;
  // The position stays on the end byte, so reading again gives the end again and never runs into
  // the data area.
  if (op != kOpEnd) {
    int length = ExpressionTokenLength(op);
    p += length > 0 ? length : 1;
  }
  *position = p;
  return op;
}

// A null code counts as empty, and so does one holding nothing but no-operation bytes before its
// end.
int IsEmptyExpression(const ExpressionCode *code) {
  if (!code) return 1;
  const ExpressionCode *p = code;
  return ReadExpressionCode(&p, nullptr, nullptr) == kOpEnd;
}

int IsConstantExpression(const ExpressionCode *code) {
  if (!code) return 0;
  const ExpressionCode *p = code;
  // The flag turns true once a token has been accepted, which tells an empty code from a constant
  // one. For 2 + 3 the walk accepts two operands and the operator, then answers 1 at the end; a
  // lone end byte answers 0.
  for (bool any = false;; any = true) {
    std::uint8_t byte = 0;
    const std::uint8_t op = ReadExpressionCode(&p, &byte, nullptr);
    if (op == kOpEnd) return any ? 1 : 0;
    const ExpressionOpInfo *info = FindExpressionOp(op);
    if (!info) return 0;
    switch (info->family) {
      case kOpFamilyOperand:
        // Numbers and texts written in the expression; a column, a name, a row object or a
        // subquery is read where the expression is evaluated.
        if (byte != kOperandDecimal && byte != kOperandLargeInt && byte != kOperandText) return 0;
        break;
      case kOpFamilyArithmetic:
      case kOpFamilyNegate:
      case kOpFamilyLogical:
      case kOpFamilyNot:
      case kOpFamilyComparison:
      case kOpFamilyBetween:
      case kOpFamilyLike:
        break;
      default:
        // Variables, calls (a function may read the clock, a table or a variable), lists
        // and the geographic operators.
        return 0;
    }
  }
}

int GetSingleColumnRef(const ExpressionCode *code, void **reference, std::uint8_t *column) {
  std::uint8_t kind = 0;
  const std::uint8_t *data = SingleOperand(code, &kind);
  // A name is accepted beside a column because its data can hold a reference and column too; the
  // room reserved when it was emitted keeps both reads inside its data.
  if (!data || (kind != kOperandName && kind != kOperandColumn)) return 0;
  if (reference) *reference = ReadCodeRef(data);
  if (column) *column = data[kExprRefSize];
  return 1;
}

int FindDerivedColumnRef(const ExpressionCode *code, void **reference, std::uint8_t *column,
                         int mode) {
  return FindKindRef(code, kOperandSourceColumn, reference, column, mode);
}

int FindThirdKindColumnRef(const ExpressionCode *code, void **reference,
                           std::uint8_t *column, int mode) {
  return FindKindRef(code, kOperandThirdColumn, reference, column, mode);
}

// Only operands of the plain column kind count, matched by the identity of the storage pointer.
// Names, source columns and the other column kinds are passed over even if they concern the same
// table.
int RefersToStorageColumn(const ExpressionCode *code, const void *storage,
                          std::uint8_t column) {
  if (!code) return 0;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  for (std::uint8_t op; (op = ReadExpressionCode(&p, &byte, &word)) != kOpEnd;) {
    if (op == kOpOperand && byte == kOperandColumn && ReadCodeRef(code + word) == storage &&
        code[word + kExprRefSize] == column) {
      return 1;
    }
  }
  return 0;
}

int RefersToStorage(const ExpressionCode *code, const void *storage) {
  if (!code) return 0;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  for (std::uint8_t op; (op = ReadExpressionCode(&p, &byte, &word)) != kOpEnd;) {
    if (op == kOpOperand && byte == kOperandColumn && ReadCodeRef(code + word) == storage) {
      return 1;
    }
  }
  return 0;
}

int RefersToMarkedSourceColumn(const ExpressionCode *code) {
  if (!code) return 0;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  for (std::uint8_t op; (op = ReadExpressionCode(&p, &byte, &word)) != kOpEnd;) {
    if (op != kOpOperand || byte != kOperandSourceColumn) continue;
    // A computed source record starts with its kind byte.
    auto *source = static_cast<const std::uint8_t *>(ReadCodeRef(code + word));
    // A null source or another kind byte does not end the search; later operands are still
    // examined.
    if (source && source[0] == 2) return 1;
  }
  return 0;
}

int MakeColumnExpression(MemHandle *code, void *source, std::uint8_t column) {
  // The operand token, its reference, the column byte and the end byte: 14 bytes with 8-byte
  // pointers. The class byte of a compile buffer has no place in a finished block.
  const int size = 4 + kExprRefSize + 1 + 1;
  std::uint8_t *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(size < kMinExpressionBlock ? kMinExpressionBlock : size),
               &block, nullptr)) {
    return 0;
  }
  block[0] = kOpOperand;
  block[1] = kOperandSourceColumn;
  // The data begins right after the end byte at position 4, hence offset 5; the column then lies
  // at 5 + kExprRefSize, the last byte of the size asked for.
  PutU16(block + 2, 5);
  block[4] = kOpEnd;
  PutRef(block + 5, source);
  block[5 + kExprRefSize] = column;
  *code = block;
  return 1;
}

// Compares raw bytes, stored references included, so two codes of the same shape over different
// tables do not match. Two nulls match; a null and a block do not.
int MatchBlocks(const void *a, const void *b) {
  if (!a || !b) return a == b;
  // A block's size is what the heap gave, which may exceed what was asked (the rest is
  // zero): the blocks match when they agree over the shorter and the longer holds only
  // zeros past it.
  std::size_t sa = HandleSize(&a), sb = HandleSize(&b);
  std::size_t n = sa < sb ? sa : sb;
  if (std::memcmp(a, b, n) != 0) return 0;
  const auto *longer = static_cast<const unsigned char *>(sa > sb ? a : b);
  // For sizes 16 and 24 with the first 16 bytes equal, bytes 16 to 23 of the longer block must all
  // be zero; with equal sizes the loop does not run.
  for (std::size_t i = n; i < (sa > sb ? sa : sb); ++i)
    if (longer[i] != 0) return 0;
  return 1;
}

}  // namespace cv
