// The Expression dialog: an edit field for an expression, pick lists that insert a
// column of the tables, an operator or a function with its arguments at the caret, and a check on OK that the text
// compiles, binds to the tables it will run on and gives the type asked for. Nothing the
// user typed is accepted before it passed that check.
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "queries/queries.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

constexpr unsigned kExpressionDialog = 3570;
constexpr int kCtlColumns = 4, kCtlOperators = 5, kCtlFunctions = 6, kCtlText = 7, kCtlPrompt = 8,
              kCtlVerify = 9, kCtlHelp = 10;
constexpr unsigned kTextPromptNumeric = 3108, kTextPromptLogical = 3109, kTextPrompt = 3110;
constexpr unsigned kTextColumns = 5401, kTextOperators = 5402, kTextFunctions = 5403;
constexpr unsigned kTextOperatorList = 6244;
constexpr unsigned kTextEmptyArguments = 6036;
constexpr unsigned kTextFunctionLists[] = {6276, 6277, 6278, 6279};
constexpr int kRequiredLogical = 6, kRequiredNumeric = 8;

// Lives on EditExpression's stack for the length of the modal dialog. The text pointer is the
// caller's own buffer, read when the dialog is filled and written only after OK has passed the
// check, so Cancel leaves the caller's text as it was.
struct ExpressionDialogState {
  char *text = nullptr;
  int size = 0;
  std::vector<TableRecord *> tables;
  int requiredType = 0;
  bool accepted = false;
};

// A request for a number takes any of these five tags, not just the 8 that stands for the request
// itself; a logical request, by contrast, takes 6 alone.
bool IsNumericResult(unsigned tag) { return tag == 2 || tag == 3 || tag == 4 || tag == 8 || tag == 39; }

// Empty items are dropped, so "+;;-;" gives "+" and "-", and a null text gives an empty list. The
// last item needs no semicolon after it.
std::vector<std::string> SplitList(const char *text) {
  std::vector<std::string> out;
  std::string item;
  for (const char *p = text ? text : ""; *p; ++p) {
    if (*p == ';') {
      if (!item.empty()) out.push_back(item);
      item.clear();
    } else {
      item.push_back(*p);
    }
  }
  if (!item.empty()) out.push_back(item);
  return out;
}

// The text put in place of the edit field's selection; the caret ends caretBack
// characters before the end of the insertion, and the edit field gets the focus.
void InsertIntoText(FwObject dialog, const std::string &insert, int caretBack) {
  char buffer[512] = "";
  GetDialogText(dialog, kCtlText, buffer, sizeof buffer);
  std::string text = buffer;
  int start = 0, end = 0;
  GetEditSelection(GetDlgCtl(dialog, kCtlText), &start, &end);
  const int length = static_cast<int>(text.size());
  // A start outside the text turns the insertion into an append, and a bad end shrinks the
  // selection to a caret. With 5 characters and a reported selection of 9 to 12, both become 5,
  // which keeps the replace below within the string.
  if (start < 0 || start > length) start = length;
  if (end < start || end > length) end = start;
  text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), insert);
  SetDialogText(dialog, kCtlText, text.c_str());
  // Counted from the start of the insertion: "Abs()" put in at 3 with caretBack 1 gives 3 + 5 - 1
  // = 7, between the parentheses.
  const int caret = start + static_cast<int>(insert.size()) - caretBack;
  SelectEditText(GetDlgCtl(dialog, kCtlText), caret, caret);
  FocusDialogControl(dialog, kCtlText);
}

// An operator is set off by a blank on each side where its neighbour is not one already;
// the parentheses go in as they stand, with the caret between them.
std::string SpacedOperator(FwObject dialog, const std::string &op, int *caretBack) {
  *caretBack = 0;
  // The operator list can hold the parentheses as an entry of their own, recognised by comparing
  // with the same resource text that ends a function without known arguments.
  if (op == LoadResString(kTextEmptyArguments)) {
    *caretBack = 1;
    return op;
  }
  char buffer[512] = "";
  GetDialogText(dialog, kCtlText, buffer, sizeof buffer);
  const std::string text = buffer;
  int start = 0, end = 0;
  // The same reading and clamping as in InsertIntoText, which runs next on the unchanged field, so
  // the neighbours tested here are those of the place where the piece will go.
  GetEditSelection(GetDlgCtl(dialog, kCtlText), &start, &end);
  const int length = static_cast<int>(text.size());
  if (start < 0 || start > length) start = length;
  if (end < start || end > length) end = start;
  std::string piece = op;
  // The neighbours are the characters just outside the selection, since the selection itself is
  // replaced. Between "a" and "b" a "+" becomes " + "; after "a " at the end of the text it
  // becomes "+ ". Nothing is put before an operator that opens the text, but one that ends it gets
  // its blank, ready for the next operand.
  if (start > 0 && text[static_cast<std::size_t>(start - 1)] != ' ') piece.insert(piece.begin(), ' ');
  if (end >= length || text[static_cast<std::size_t>(end)] != ' ') piece.push_back(' ');
  return piece;
}

void FillExpressionDialog(FwObject dialog, ExpressionDialogState *s) {
  const unsigned prompt = s->requiredType == kRequiredLogical   ? kTextPromptLogical
                          : s->requiredType == kRequiredNumeric ? kTextPromptNumeric
                                                                : kTextPrompt;
  SetDialogText(dialog, kCtlPrompt, LoadResString(prompt));
  FwObject columns = GetDlgCtl(dialog, kCtlColumns);
  SetDialogText(dialog, kCtlColumns, LoadResString(kTextColumns));
  for (TableRecord *t : s->tables) {
    // A null entry stands for the selection's table, resolved here and again at each check; when
    // there is none, the entry adds no columns. CheckExpressionControl has to resolve it the same
    // way, or the names offered would not be the names bound.
    TableRecord *table = t ? t : ResolveSelectionTable();
    if (!table) continue;
    for (int i = 0; i < table->columnCount; ++i) AddListItem(columns, -1, table->columns[i].name);
  }
  FwObject operators = GetDlgCtl(dialog, kCtlOperators);
  SetDialogText(dialog, kCtlOperators, LoadResString(kTextOperators));
  for (const std::string &o : SplitList(LoadResString(kTextOperatorList))) AddListItem(operators, -1, o.c_str());
  FwObject functions = GetDlgCtl(dialog, kCtlFunctions);
  SetDialogText(dialog, kCtlFunctions, LoadResString(kTextFunctions));
  for (unsigned list : kTextFunctionLists)
    for (const std::string &f : SplitList(LoadResString(list))) AddListItem(functions, -1, f.c_str());
  SetDialogText(dialog, kCtlText, s->text);
  LimitDialogText(dialog, kCtlText, 255);
  // The old expression starts out selected, so typing replaces it unless the user first moves the
  // caret.
  SelectEditText(GetDlgCtl(dialog, kCtlText), 0, 32767);
}

// An empty result means no item is selected; the caption set on the control while filling is not
// taken for a pick.
std::string PickedText(FwObject dialog, int id) {
  FwObject combo = GetDlgCtl(dialog, id);
  const int index = GetListSelIndex(combo);
  if (index < 0) return std::string();
  char text[101] = "";
  GetListItemText(combo, index, text, sizeof text);
  return text;
}

int ExpressionDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ExpressionDialogState *>(GetWinData(dialog));
  // Events that come while no state is attached to the window are passed over.
  if (!s) return 0;
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      FillExpressionDialog(dialog, s);
      break;
    case kFwEventCommand: {
      const int id = event->param;
      // Only a change of selection inserts something. Other notifications from the three lists go
      // on to the switch below and end in its default.
      if ((id == kCtlColumns || id == kCtlOperators || id == kCtlFunctions) && event->a == kFwNotifySelChange) {
        const std::string picked = PickedText(dialog, id);
        if (picked.empty()) break;
        int caretBack = 0;
        std::string insert = picked;
        if (id == kCtlOperators)
          insert = SpacedOperator(dialog, picked, &caretBack);
        else if (id == kCtlFunctions)
          insert = CompleteFunctionTemplate(picked, &caretBack);
        InsertIntoText(dialog, insert, caretBack);
        break;
      }
      switch (id) {
        case kFwOk:
          if (CheckExpressionControl(dialog, kCtlText, s->tables.data(), static_cast<int>(s->tables.size()),
                                     s->requiredType)) {
            // The check has written the text back without its trailing blanks, so this reads
            // exactly what was checked. It must come before the window closes, while the control
            // can still be read.
            GetDialogText(dialog, kCtlText, s->text, s->size);
            s->accepted = true;
            CloseDialogWindow(dialog);
          } else {
            ReportErrors(1);
          }
          break;
        case kFwCancel: CloseDialogWindow(dialog); break;
        case kCtlVerify:
          // Runs the same check as OK but leaves the dialog open and the caller's text alone.
          // Success posts a message too, so the one ReportErrors call shows either outcome.
          if (CheckExpressionControl(dialog, kCtlText, s->tables.data(), static_cast<int>(s->tables.size()),
                                     s->requiredType))
            PostError(0, kMsgExpressionValid, nullptr, nullptr);
          ReportErrors(1);
          break;
        case kCtlHelp: ShowHelpById(0, kExpressionDialog); break;
        default: break;
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

bool CheckExpressionControl(FwObject dialog, int controlId, TableRecord *const *tables, int tableCount,
                            int requiredType) {
  void *bound[10] = {};
  // At most ten tables take part in the binding, the size of the array above, and a negative count
  // is taken as zero.
  int count = tableCount < 0 ? 0 : (tableCount > 10 ? 10 : tableCount);
  for (int i = 0; i < count; ++i) bound[i] = tables[i] ? tables[i] : ResolveSelectionTable();
  char text[513] = "";
  GetDialogText(dialog, controlId, text, sizeof text);
  std::size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = 0;
  SetDialogText(dialog, controlId, text);
  unsigned message = 0;
  // A text that was empty or only blanks is never parsed; the null code then leads to the "not
  // read" message.
  MemHandle code = text[0] ? ParseExpressionText(text, 1) : nullptr;
  unsigned type = 0;
  // The binder gets the address of the handle, so from here on only the current value of code may
  // be used or freed.
  if (!code || !ResolveExpressionNames(count, bound, &code)) {
    message = kMsgExpressionNotRead;
  } else {
    int width = 0;
    // Called with no buffer because only the result type is wanted. With requiredType 8, a result
    // of type 6 is refused as not a number; with requiredType 0, any type passes.
    if (!ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, nullptr, 0, 0))
      message = kMsgExpressionNotRead;
    else if (requiredType == kRequiredLogical && type != 6)
      message = kMsgLogicalRequired;
    else if (requiredType == kRequiredNumeric && !IsNumericResult(type))
      message = kMsgNumberRequired;
  }
  // Reached on success and failure alike, so the handle is released once whichever test decided
  // the outcome.
  if (code) ffree2(&code);
  if (message == 0) return true;
  // Drops whatever parsing or binding may have posted, so that the user sees the one reason chosen
  // above.
  ClearErrors();
  PostError(4, message, nullptr, nullptr);
  SelectEditText(GetDlgCtl(dialog, controlId), 0, 32767);
  return false;
}

int EditExpression(char *text, int size, TableRecord *const *tables, int tableCount, int requiredType) {
  // Without a buffer that can hold at least the terminator no dialog is opened, and the answer is
  // the same as for Cancel.
  if (!text || size < 1) return 0;
  ExpressionDialogState s;
  s.text = text;
  s.size = size;
  for (int i = 0; i < tableCount; ++i) s.tables.push_back(tables[i]);
  s.requiredType = requiredType;
  // Being modal, the dialog has closed by the time this returns, which is why a local state can be
  // passed and its accepted flag read right after.
  RunDialog(kDialogKindModal, kExpressionDialog, kDialogStyle, ExpressionDialogProc, &s);
  return s.accepted ? 1 : 0;
}

}  // namespace cv
