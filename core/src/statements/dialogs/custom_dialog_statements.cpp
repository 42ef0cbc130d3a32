// The Dialog statement (a program's own modal dialog, and Dialog Preserve / Dialog Remove
// inside its handlers), Alter Control (a control of the dialog that is open) and Alter
// Corvanedialog (changes queued for the application's own dialogs).
//
// Dialog and Alter Control belong to running programs: typed as text they are refused
// with 592.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "statements/dialogs/custom_dialogs.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "render/style_clause.h"
#include "language/lexer/token.h"

namespace cv {

void InstallCustomDialogRuntime();

namespace {

// The dialogs whose handler is running (Dialog Preserve / Remove act on the newest).
std::vector<CustomDialogDef *> g_running;

bool InProgram() { return GetRunMode() == kRunModeProgram && CurrentProgram(); }

bool AtStatementEnd() { return !HasCurrentToken() || IsKeyword(kKwEndOfStatement); }

std::string CurrentWord() {
  char word[kMaxWordLength + 2] = "";
  TokenText(CurrentToken(), word, sizeof word);
  return word;
}

void PostBadClause(const std::string &word, unsigned statementKeyword) {
  PostError(4, kMsgUnknownWordAfter, word.c_str(), KeywordText(statementKeyword));
}

int ControlTypeOfKeyword(unsigned keyword) {
  switch (keyword) {
    case kKwButton: return kCtlButton;
    case kKwOkbutton: return kCtlOKButton;
    case kKwCancelbutton: return kCtlCancelButton;
    case kKwCheckbox: return kCtlCheckBox;
    case kKwRadiogroup: return kCtlRadioGroup;
    case kKwGroupbox: return kCtlGroupBox;
    case kKwStatictext: return kCtlStaticText;
    case kKwEdittext: return kCtlEditText;
    case kKwListbox: return kCtlListBox;
    case kKwPopupmenu: return kCtlPopupMenu;
    case kKwMultilistbox: return kCtlMultiListBox;
    case kKwPenpicker: return kCtlPenPicker;
    case kKwBrushpicker: return kCtlBrushPicker;
    case kKwSymbolpicker: return kCtlSymbolPicker;
    case kKwFontpicker: return kCtlFontPicker;
    case kKwDocumentwindow: return kCtlDocumentWindow;
    default: return 0;
  }
}

// Reads the control-type word; another word posts 851.
int ParseDialogControlType(std::uint16_t *type) {
  const Token *t = CurrentToken();
  const int found = t && t->tag == kTokenKeyword
                        ? ControlTypeOfKeyword(static_cast<std::uint16_t>(t->u.integer))
                        : 0;
  if (!found) {
    PostBadClause(CurrentWord(), kKwControl);
    return 0;
  }
  *type = static_cast<std::uint16_t>(found);
  NextToken();
  return 1;
}

// Calling name: a procedure of the running program that takes no parameters.
int ParseCallingHandler(std::uint32_t *handler) {
  const Token *t = CurrentToken();
  std::string name = CurrentWord();
  if (t && IsStringTag(t->tag)) {
    if (const char *text = GetValueString(t)) name = text;
  }
  std::uint32_t offset = 0;
  if (AtStatementEnd() || !FindProgramProcedure(CurrentProgram(), name.c_str(), &offset)) {
    PostError(4, kMsgUnknownProcedure, name.c_str(), nullptr);
    return 0;
  }
  // A handler is called with no arguments: one that takes parameters is refused here,
  // before the dialog opens, rather than called without them.
  const int takes = ProcedureTakesParameters(CurrentProgram(), offset);
  if (takes != 0) {
    if (takes > 0) PostError(4, kMsgHandlerTakesParameters, name.c_str(), nullptr);
    return 0;
  }
  *handler = offset;
  NextToken();
  return 1;
}

int ParseText(std::string *out) {
  char *handle = nullptr;
  if (!ParseTextHandle(&handle)) return 0;
  *out = handle ? handle : "";
  ffree2(&handle);
  return 1;
}

int ParseShortNumber(std::int16_t *out) {
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  *out = static_cast<std::int16_t>(n);
  return 1;
}

// Title From Variable v: an array of texts gives the items.
int ParseItemVariable(Value **out) {
  NextToken();   // past From
  if (!IsKeyword(kKwVariable)) {
    PostBadClause(CurrentWord(), kKwDialog);
    return 0;
  }
  Value *array = nullptr, *slot = nullptr;
  std::uint16_t index = 0;
  if (!ParseVariableRef(&array, &slot, &index, 0)) return 0;
  *out = slot;
  return 1;
}

bool ClauseAllowed(unsigned clause, int type) {
  switch (clause) {
    case kKwTitle:
      return type != kCtlEditText && type < kCtlPenPicker;
    case kKwValue:
      return type != kCtlButton && type != kCtlOKButton && type != kCtlCancelButton &&
             type != kCtlGroupBox && type != kCtlStaticText && type != kCtlDocumentWindow;
    case kKwInto: case kKwCalling: return type != kCtlDocumentWindow;
    case kKwPassword: return type == kCtlEditText;
    default: return true;
  }
}

// Value clause of a control, by its type.
int ParseControlValue(DialogControlDef *c) {
  if (c->type == kCtlEditText) {
    Value v{};
    if (!ParseExpressionValue(&v, 0)) return 0;
    std::string text = EditTextOfValue(&v);
    FreeValue(&v);
    // At most a text literal's length, cut at a character's end.
    text.resize(CharBoundaryLength(text.c_str(), text.size(), kMaxStringLiteral + 1));
    c->title = text;
    c->hasTitle = true;
    return 1;
  }
  if (c->type >= kCtlPenPicker && c->type <= kCtlFontPicker) {
    Value v{};
    if (!ParseExpressionValue(&v, 0)) return 0;
    int ok = 0;
    switch (c->type) {
      case kCtlPenPicker: ok = v.tag == kTagPen && ValueToPen(&v, &c->styles.linePen); break;
      case kCtlBrushPicker: ok = v.tag == kTagBrush && ValueToBrush(&v, &c->styles.brush); break;
      case kCtlSymbolPicker: ok = v.tag == kTagSymbol && ValueToSymbol(&v, &c->styles.symbol); break;
      default: ok = v.tag == kTagFont && ValueToFont(&v, &c->styles.font); break;
    }
    FreeValue(&v);
    if (!ok) PostError(4, 854, nullptr, nullptr);
    return ok;
  }
  return ParseLongClause(&c->value);
}

// The clauses of one control, until a word that is none of them.
int ParseControlClauses(DialogControlDef *c) {
  for (;;) {
    const Token *t = CurrentToken();
    if (AtStatementEnd() || !t || t->tag != kTokenKeyword) return 1;
    const unsigned clause = static_cast<std::uint16_t>(t->u.integer);
    switch (clause) {
      case kKwPosition: case kKwWidth: case kKwHeight: case kKwId: case kKwTitle: case kKwValue:
      case kKwInto: case kKwCalling: case kKwShow: case kKwHide: case kKwEnable: case kKwDisable:
      case kKwPassword:
        break;
      default:
        return 1;
    }
    if (!ClauseAllowed(clause, c->type)) {
      PostBadClause(CurrentWord(), kKwDialog);
      return 0;
    }
    if (clause == kKwInto) {
      Value *array = nullptr, *slot = nullptr;
      std::uint16_t index = 0;
      if (!ParseVariableRef(&array, &slot, &index, 0)) return 0;
      c->into = slot;
      continue;
    }
    NextToken();
    int ok = 1;
    switch (clause) {
      case kKwPosition:
        ok = ParseShortNumber(&c->x) && ExpectKeyword(kKwComma) && ParseShortNumber(&c->y);
        break;
      case kKwWidth: ok = ParseShortNumber(&c->width); break;
      case kKwHeight: ok = ParseShortNumber(&c->height); break;
      case kKwId: ok = ParseLongClause(&c->id); break;
      case kKwTitle:
        if (IsKeyword(kKwFrom)) {
          ok = ParseItemVariable(&c->items);
        } else {
          ok = ParseText(&c->title);
          c->hasTitle = ok != 0;
        }
        break;
      case kKwValue: ok = ParseControlValue(c); break;
      case kKwCalling: ok = ParseCallingHandler(&c->handler); break;
      case kKwShow: c->hidden = 0; break;
      case kKwHide: c->hidden = 1; break;
      case kKwEnable: c->disabled = 0; break;
      case kKwDisable: c->disabled = 1; break;
      case kKwPassword: c->password = 1; break;
      default: break;
    }
    if (!ok) return 0;
  }
}

// Dialog Preserve / Dialog Remove: the dialog whose handler is running.
int PreserveOrRemove(bool preserve) {
  const char *word = preserve ? "preserve" : "remove";
  NextToken();
  CustomDialogDef *def = nullptr;
  for (std::size_t i = g_running.size(); i-- > 0;)
    if (g_running[i]->program == CurrentProgram()) {
      def = g_running[i];
      break;
    }
  if (!def) {
    PostError(4, kMsgNoDialogHandlerRunning, word, nullptr);
    return 0;
  }
  def->state = preserve ? 4 : 3;
  return 1;
}

int RunDialogStatement(int) {
  if (!InProgram()) {
    PostError(4, kMsgProgramOnly, "dialog", nullptr);
    return 0;
  }
  NextToken();
  if (IsKeyword(kKwPreserve)) return PreserveOrRemove(true);
  if (IsKeyword(kKwRemove)) return PreserveOrRemove(false);
  auto def = std::make_unique<CustomDialogDef>();
  def->program = CurrentProgram();
  // Dialog clauses, in any order.
  for (;;) {
    int ok = 1;
    if (IsKeyword(kKwTitle)) {
      NextToken();
      ok = ParseText(&def->title);
      def->hasTitle = true;
    } else if (IsKeyword(kKwWidth)) {
      NextToken();
      ok = ParseShortNumber(&def->width);
    } else if (IsKeyword(kKwHeight)) {
      NextToken();
      ok = ParseShortNumber(&def->height);
    } else if (IsKeyword(kKwPosition)) {
      NextToken();
      ok = ParseShortNumber(&def->x) && ExpectKeyword(kKwComma) && ParseShortNumber(&def->y);
      def->positionGiven = 1;
    } else if (IsKeyword(kKwCalling)) {
      NextToken();
      ok = ParseCallingHandler(&def->handler);
    } else {
      break;
    }
    if (!ok) return 0;
  }
  if (!IsKeyword(kKwControl)) {
    PostError(4, kMsgDialogNeedsControl, nullptr, nullptr);
    return 0;
  }
  while (IsKeyword(kKwControl)) {
    NextToken();
    DialogControlDef c;
    if (!ParseDialogControlType(&c.type)) return 0;
    if (c.type >= kCtlPenPicker && c.type <= kCtlFontPicker) c.styles = CurrentStyles();
    if (!ParseControlClauses(&c)) return 0;
    def->controls.push_back(std::move(c));
  }
  if (!AtStatementEnd()) {
    PostBadClause(CurrentWord(), kKwDialog);
    return 0;
  }
  // The dialog runs now; its handlers see it as the program's current dialog.
  def->state = 1;
  g_running.push_back(def.get());
  const int shown = EndProgramDialogStep(def.get());
  g_running.pop_back();
  (void)shown;
  // A handler ended the program (End Program, an error it did not trap): nothing after
  // the Dialog statement runs.
  if (!IsProgramLoaded(def->program) || def->program->endRequested || def->program->ending) {
    SetProgramRunState(kProgramEnded);
    return 1;
  }
  return GetLastErrorCode() ? 0 : 1;
}

// Alter Control id {Title text | Title From Variable v | Value v | Enable | Disable |
// Show | Hide | Active}.
int RunAlterControlStatement(int) {
  if (!InProgram()) {
    PostError(4, kMsgProgramOnly, "alter", nullptr);
    return 0;
  }
  NextToken();   // past Control
  AlterControlRecord change;
  if (!ParseLongClause(&change.id)) return 0;
  unsigned flags = 0;
  int ok = 1;
  while (ok && !AtStatementEnd()) {
    if (IsKeyword(kKwTitle)) {
      NextToken();
      if (IsKeyword(kKwFrom)) {
        ok = ParseItemVariable(&change.items);
      } else {
        FreeValue(&change.title);
        ok = ParseExpressionValue(&change.title, 0);
      }
      flags |= kAlterTitle;
    } else if (IsKeyword(kKwValue)) {
      NextToken();
      FreeValue(&change.value);
      ok = ParseExpressionValue(&change.value, 0);
      flags |= kAlterValue;
    } else if (IsKeyword(kKwEnable) || IsKeyword(kKwDisable)) {
      change.disable = IsKeyword(kKwDisable) ? 1 : 0;
      flags |= kAlterEnable;
      NextToken();
    } else if (IsKeyword(kKwShow) || IsKeyword(kKwHide)) {
      change.hide = IsKeyword(kKwHide) ? 1 : 0;
      flags |= kAlterShow;
      NextToken();
    } else if (IsKeyword(kKwActive)) {
      flags |= kAlterActive;
      NextToken();
    } else {
      break;
    }
  }
  if (ok && (!flags || !AtStatementEnd())) {
    PostBadClause(CurrentWord(), kKwAlter);
    ok = 0;
  }
  if (ok) ok = AlterDialogControl(&change, flags);
  FreeValue(&change.value);
  FreeValue(&change.title);
  return ok;
}

// Alter Corvanedialog id Default | Control id change [, change] [Control id ...].
// Every clause is read before anything is queued: a statement with a wrong clause
// changes nothing.
int RunAlterAppDialogStatement(int) {
  NextToken();   // past Corvanedialog
  std::int32_t dialogId = 0;
  if (!ParseLongClause(&dialogId)) return 0;
  if (IsKeyword(kKwDefault)) {
    NextToken();
    if (!AtStatementEnd()) {
      PostBadClause(CurrentWord(), kKwAlter);
      return 0;
    }
    if (!IsCompileMode()) RemoveQueuedDialogChanges(static_cast<unsigned>(dialogId));
    return 1;
  }
  struct Change {
    std::int32_t control;
    int kind;
    Value value;
  };
  std::vector<Change> changes;
  auto release = [&changes] {
    for (Change &c : changes) FreeValue(&c.value);
  };
  if (!IsKeyword(kKwControl)) {
    PostBadClause(CurrentWord(), kKwAlter);
    return 0;
  }
  while (IsKeyword(kKwControl)) {
    NextToken();
    std::int32_t controlId = 0;
    if (!ParseLongClause(&controlId)) {
      release();
      return 0;
    }
    for (;;) {
      Change c{controlId, 0, Value{}};
      if (IsKeyword(kKwDisable)) {
        c.kind = kQueuedDisable;
        NextToken();
      } else if (IsKeyword(kKwHide)) {
        c.kind = kQueuedHide;
        NextToken();
      } else if (IsKeyword(kKwValue)) {
        c.kind = kQueuedValue;
        NextToken();
        if (!ParseExpressionValue(&c.value, 0)) {
          FreeValue(&c.value);
          release();
          return 0;
        }
      } else {
        PostBadClause(CurrentWord(), kKwAlter);
        release();
        return 0;
      }
      changes.push_back(c);
      if (!IsKeyword(kKwComma)) break;
      NextToken();
    }
  }
  // A text may hold the next statement.
  if (!AtStatementEnd() && !IsStatementStartToken(CurrentToken())) {
    PostBadClause(CurrentWord(), kKwAlter);
    release();
    return 0;
  }
  int ok = 1;
  // In compile mode the changes are only read.
  if (!IsCompileMode())
    for (Change &c : changes)
      if (!QueueControlChange(static_cast<unsigned>(dialogId), c.control, c.kind, &c.value)) ok = 0;
  release();
  return ok;
}

}  // namespace

void InstallCustomDialogs() {
  // Dialog and Alter Control are refused outside a running program, checked as run.
  const int checked = kHandlerParsesInCompileMode;
  RegisterStatementHandler(kDispatchMain, kKwDialog, RunDialogStatement, checked);
  RegisterStatementHandler(kDispatchAlter, kKwControl, RunAlterControlStatement, checked);
  RegisterStatementHandler(kDispatchAlter, kKwCorvanedialog, RunAlterAppDialogStatement, checked);
  InstallCustomDialogRuntime();
}

}  // namespace cv
