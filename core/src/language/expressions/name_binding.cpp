// Binding of names in compiled code to open tables: columns, row objects and row
// numbers, and the splice of columns that are themselves expressions.
#include <cstring>

#include "byte_order.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

TableBindingHooks g_tableHooks;


void PutRef(std::uint8_t *p, const void *ref) {
  auto v = reinterpret_cast<std::uintptr_t>(ref);
  for (int i = 0; i < kExprRefSize; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Bytes of code up to and including the end byte.
int CodeSize(const std::uint8_t *code) {
  const std::uint8_t *p = code;
  while (*p != kOpEnd) {
    int length = ExpressionTokenLength(*p);
    p += length > 0 ? length : 1;
  }
  return static_cast<int>(p - code) + 1;
}

bool HasDataOffset(std::uint8_t op) {
  return op == kOpOperand || op == kOpOutsideCall || op == kOpProgramCall;
}

std::uint8_t *OffsetField(std::uint8_t *token) {
  return token + (*token == kOpOperand ? 2 : 1);
}

// Copies code tokens [from, to) to out, moving each data offset by delta.
std::uint8_t *CopyTokensMoved(std::uint8_t *out, const std::uint8_t *from,
                              const std::uint8_t *to, int delta) {
  const std::uint8_t *p = from;
  while (p < to) {
    int length = ExpressionTokenLength(*p);
    if (length <= 0) length = 1;
    std::memcpy(out, p, static_cast<std::size_t>(length));
    if (HasDataOffset(*p)) {
      std::uint8_t *field = OffsetField(out);
      PutU16(field, static_cast<std::uint16_t>(ReadCodeU16(field) + delta));
    }
    out += length;
    p += length;
  }
  return out;
}

// Replaces the 4-byte name token at tokenPos of *handle by the column's code (without
// its end byte), appending the column's data after the expression's own.
int SpliceColumnCode(MemHandle *handle, int tokenPos, const ExpressionCode *columnCode) {
  auto *old = static_cast<std::uint8_t *>(*handle);
  const int oldCode = CodeSize(old);
  const int oldData = static_cast<int>(HandleSize(handle)) - oldCode;
  const int colCode = CodeSize(columnCode);
  const int colData = static_cast<int>(HandleSize(&columnCode)) - colCode;
  const int newCode = oldCode - 4 + (colCode - 1);
  int size = newCode + oldData + colData;
  if (newCode - 1 > kExprCodeLimit || oldData + colData > kExprDataLimit + kExprCodeLimit) {
    PostError(4, kMsgExpressionTooLong, nullptr, nullptr);
    return 0;
  }
  if (size < kMinExpressionBlock) size = kMinExpressionBlock;
  std::uint8_t *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(size), &block, nullptr)) return 0;
  const int oldDelta = newCode - oldCode;
  const int colDelta = newCode + oldData - colCode;
  std::uint8_t *out = block;
  out = CopyTokensMoved(out, old, old + tokenPos, oldDelta);
  out = CopyTokensMoved(out, columnCode, columnCode + colCode - 1, colDelta);
  out = CopyTokensMoved(out, old + tokenPos + 4, old + oldCode - 1, oldDelta);
  *out = kOpEnd;
  std::memcpy(block + newCode, old + oldCode, static_cast<std::size_t>(oldData));
  std::memcpy(block + newCode + oldData, columnCode + colCode, static_cast<std::size_t>(colData));
  ffree2(handle);
  *handle = block;
  return 1;
}

int ReplaceByCopy(MemHandle *handle, const ExpressionCode *columnCode) {
  const std::size_t size = HandleSize(&columnCode);
  std::uint8_t *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(size), &block, nullptr)) return 0;
  std::memcpy(block, columnCode, size);
  ffree2(handle);
  *handle = block;
  return 1;
}

// Rewrites a name's data in place: kind, reference and column, the rest of the name
// cleared.
void RewriteInPlace(std::uint8_t *code, int tokenPos, std::uint8_t kind, void *reference,
                    std::uint8_t column, bool withColumn) {
  std::uint8_t *token = code + tokenPos;
  std::uint8_t *data = code + ReadCodeU16(token + 2);
  const std::size_t nameBytes = std::strlen(reinterpret_cast<char *>(data)) + 1;
  const std::size_t used = static_cast<std::size_t>(kExprRefSize + (withColumn ? 1 : 0));
  token[1] = kind;
  PutRef(data, reference);
  if (withColumn) data[kExprRefSize] = column;
  if (nameBytes > used) std::memset(data + used, 0, nameBytes - used);
}

bool QuerySourcedBy(void *query, const std::uint8_t *code) {
  const SubqueryHooks &hooks = GetSubqueryHooks();
  if (!hooks.isSourceOf) return false;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  for (std::uint8_t op; (op = ReadExpressionCode(&p, &byte, &word)) != kOpEnd;) {
    if (op != kOpOperand) continue;
    if (byte != kOperandColumn && byte != kOperandSourceColumn && byte != kOperandRowObject) {
      continue;
    }
    if (hooks.isSourceOf(query, ReadCodeRef(code + word))) return true;
  }
  return false;
}

// A name that binds to nothing: "Selection" or a column of it while nothing is selected
// is told as there being no selection to use as a table, any other as an unknown name.
void PostNameNotFound(const char *name) {
  static constexpr char kSelection[] = "Selection";
  constexpr std::size_t kLength = sizeof kSelection - 1;
  const bool selection = std::strlen(name) >= kLength && StringsEqualNoCaseN(name, kSelection, static_cast<int>(kLength)) &&
                         (name[kLength] == 0 || name[kLength] == '.');
  if (selection && !(g_tableHooks.findOpenTable && g_tableHooks.findOpenTable(kSelection))) {
    PostError(kSeverityWarning, kMsgSelectionNotResolvable, nullptr, nullptr);
    return;
  }
  PostError(4, kMsgNameNotFound, name, nullptr);
}

}  // namespace

void SetTableBindingHooks(const TableBindingHooks &hooks) { g_tableHooks = hooks; }
const TableBindingHooks &GetTableBindingHooks() { return g_tableHooks; }

int ResolveExpressionNames(int count, void *const *tables, MemHandle *handle) {
  return ResolveExpressionNamesRedirected(count, tables, handle, nullptr, nullptr);
}

int ResolveExpressionNamesRedirected(int count, void *const *tables, MemHandle *handle,
                                     ColumnRedirect redirect, void *context) {
  if (!handle || !*handle) return 0;
  int subqueryKindPos = -1;
  void *subquery = nullptr;
  int pos = 0;
  for (;;) {
    auto *code = static_cast<std::uint8_t *>(*handle);
    const std::uint8_t op = code[pos];
    if (op == kOpEnd) break;
    int length = ExpressionTokenLength(op);
    if (length <= 0) length = 1;
    if (op != kOpOperand) {
      pos += length;
      continue;
    }
    const std::uint8_t kind = code[pos + 1];
    if (kind == kOperandSubquery) {
      subquery = ReadCodeRef(code + ReadCodeU16(code + pos + 2));
      subqueryKindPos = pos + 1;
      pos += length;
      continue;
    }
    if (kind != kOperandName) {
      pos += length;
      continue;
    }
    char name[kMaxBoundNameLength + 1];
    strcpyn(name, reinterpret_cast<char *>(code + ReadCodeU16(code + pos + 2)), sizeof name);
    if (count == 0 && g_tableHooks.findOpenTable && g_tableHooks.findOpenTable(name)) {
      pos += length;  // an alias stays a name
      continue;
    }
    ResolvedColumn column{};
    if (!g_tableHooks.resolveColumn || !g_tableHooks.resolveColumn(count, tables, name, &column)) {
      PostNameNotFound(name);
      return 0;
    }
    if (redirect && !redirect(context, &column)) return 0;
    if (column.ownRow) {
      // Read at the table's own row when the code runs, whatever its column's code is
      // (the object: a row source of the table's own row, read when it is used).
      RewriteInPlace(code, pos, kOperandOwnRowColumn, column.table, column.column, true);
    } else if (column.column == kObjectColumn) {
      RewriteInPlace(code, pos, kOperandRowObject, column.table, 0, false);
    } else if (column.column == kRowIdColumn) {
      RewriteInPlace(code, pos, kOperandRowId, column.table, 0, false);
    } else {
      void *ref = nullptr;
      std::uint8_t col = 0;
      std::uint8_t single = 0;
      if (column.code && GetSingleColumnRef(column.code, &ref, &col)) {
        single = kOperandColumn;
      } else if (column.code && FindDerivedColumnRef(column.code, &ref, &col, 1)) {
        single = kOperandSourceColumn;
      } else if (column.code && FindThirdKindColumnRef(column.code, &ref, &col, 1)) {
        single = kOperandThirdColumn;
      }
      if (single) {
        RewriteInPlace(code, pos, single, ref, col, true);
      } else if (!column.code) {
        PostNameNotFound(name);
        return 0;
      } else {
        // An expression column: the whole expression, or spliced in place of the name.
        const bool whole = pos == 0 && code[4] == kOpEnd;
        if (whole) return ReplaceByCopy(handle, column.code) ? 1 : 0;
        if (!SpliceColumnCode(handle, pos, column.code)) return 0;
        // The column's code is bound already: go on after it.
        pos += CodeSize(column.code) - 1;
        continue;
      }
    }
    pos += length;
  }
  if (subquery && subqueryKindPos >= 0) {
    auto *code = static_cast<std::uint8_t *>(*handle);
    if (QuerySourcedBy(subquery, code)) code[subqueryKindPos] = kOperandCorrelatedSubquery;
  }
  return 1;
}

}  // namespace cv
