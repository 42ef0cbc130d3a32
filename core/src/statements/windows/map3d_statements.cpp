// Create Map3D [From Window w | MapString text] clauses, Create PrismMap [From Window w |
// MapString text] layer With expression clauses, and Set Map3D [Window w] items. Every
// clause is read before a window is made or changed.
#include <cstdio>
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map3d/map3d_window.h"
#include "windows/map/map_window.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"
#include "platform/vtk3d/scene3d_abi.h"
#include "language/lexer/token.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// Each caller moves past its word (Position, Focalpoint) first, so the first number is the current
// token here. The three values go straight into the caller's array.
int ParseTriple(double out[3]) { return ParseDoubleTripleClause(&out[0], &out[1], &out[2]); }

// Exactly eight numbers in parentheses. The comma is asked for before every number but the first,
// so a shorter list fails at a comma and a ninth number fails at the closing parenthesis.
int ParseEight(double out[8]) {
  if (!ExpectKeyword(kKwOpenParen)) return 0;
  for (int i = 0; i < 8; ++i) {
    if (i > 0 && !ExpectKeyword(kKwComma)) return 0;
    if (!ParseDoubleClause(&out[i])) return 0;
  }
  return ExpectKeyword(kKwCloseParen);
}

// A colour is kept to its low 24 bits, so 16777216 (0x1000000) is stored as 0 and -1 as 0xFFFFFF.
// No value is refused for its range.
int ParseColour(std::uint32_t *out) {
  std::int32_t v = 0;
  if (!ParseLongClause(&v)) return 0;
  *out = static_cast<std::uint32_t>(v) & 0xFFFFFF;
  return 1;
}

int ParseResolution(std::int32_t out[2]) {
  if (!ParseIntPairClause(&out[0], &out[1])) return 0;
  // Each count is raised to at least 2 rather than refused: 1 and 40 become 2 and 40.
  for (int i = 0; i < 2; ++i)
    if (out[i] < 2) out[i] = 2;
  return 1;
}

// The Camera items of a creation.
int ParseCreateCamera(Map3DCameraRequest *c) {
  for (;;) {
    if (IsKeyword(kKwPitch) || IsKeyword(kKwRoll) || IsKeyword(kKwYaw) || IsKeyword(kKwElevation)) {
      // The slot must be picked while the word is still the current token, before NextToken moves
      // on. A repeated word overwrites the earlier value; Set Map3D instead keeps every turn in a
      // list.
      double *slot = IsKeyword(kKwPitch) ? &c->pitch : IsKeyword(kKwRoll) ? &c->roll : IsKeyword(kKwYaw) ? &c->yaw : &c->elevation;
      NextToken();
      if (!ParseDoubleClause(slot)) return 0;
    } else if (IsKeyword(kKwPosition)) {
      NextToken();
      if (!ParseTriple(c->position)) return 0;
      c->hasPosition = true;
    } else if (IsKeyword(kKwFocalpoint)) {
      NextToken();
      if (!ParseTriple(c->focal)) return 0;
      c->hasFocal = true;
    } else if (IsKeyword(kKwOrientation)) {
      NextToken();
      if (!ParseEight(c->orientation)) return 0;
    } else {
      // The first word that is no camera item ends the list and stays current for
      // ParseCreateClauses. Camera with no items at all is therefore accepted.
      return 1;
    }
  }
}

// Position and Color may come in either order and the last of each wins. hasColour may be null:
// the creations pass null and take just the colour, while Set Map3D needs the flag to tell a given
// colour from none.
int ParseLight(double position[3], bool *hasPosition, std::uint32_t *colour, bool *hasColour) {
  for (;;) {
    if (IsKeyword(kKwPosition)) {
      NextToken();
      if (!ParseTriple(position)) return 0;
      *hasPosition = true;
    } else if (IsKeyword(kKwColor)) {
      NextToken();
      if (!ParseColour(colour)) return 0;
      if (hasColour) *hasColour = true;
    } else {
      return 1;
    }
  }
}

// The source: From Window w or MapString text (the current token after the statement's
// word); neither leaves both empty.
int ParseSource(Map3DRequest *r, long *window) {
  if (IsKeyword(kKwFrom)) {
    NextToken();
    if (!IsKeyword(kKwWindow)) {
      PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
      return 0;
    }
    NextToken();
    std::int32_t id = 0;
    if (!ParseLongClause(&id)) return 0;
    *window = id;
  } else if (IsKeyword(kKwMapstring)) {
    NextToken();
    char *text = nullptr;
    if (!ParseTextHandle(&text)) return 0;
    // The text is taken over before the handle is released on the next line; swapping the two
    // would read freed memory.
    r->mapStatements = text ? text : "";
    ffree2(&text);
  }
  return 1;
}

// The clauses both creations share; prism maps take no Resolution.
int ParseCreateClauses(Map3DRequest *r, long *window, bool prism) {
  // Clauses come in any order until a word that starts none of them, which is left as the current
  // token for the caller.
  for (;;) {
    int ok = 1;
    // A prism map has its source read before its layer, so From and MapString no longer count as
    // clauses here and end the loop.
    if (!prism && (IsKeyword(kKwFrom) || IsKeyword(kKwMapstring))) {
      ok = ParseSource(r, window);
    } else if (IsKeyword(kKwCamera)) {
      NextToken();
      ok = ParseCreateCamera(&r->camera);
    } else if (IsKeyword(kKwLight)) {
      NextToken();
      ok = ParseLight(r->lightPosition, &r->hasLightPosition, &r->lightColour, nullptr);
    } else if (!prism && IsKeyword(kKwResolution)) {
      NextToken();
      ok = ParseResolution(r->resolution);
      r->hasResolution = true;
    } else if (IsKeyword(kKwScale)) {
      NextToken();
      ok = ParseDoubleClause(&r->zScale);
    } else if (IsKeyword(kKwUnits)) {
      NextToken();
      ok = ParseUnitName(kUnitKindDistance, &r->units, 0);
    } else if (IsKeyword(kKwBackground)) {
      NextToken();
      ok = ParseColour(&r->background);
    } else if (IsKeyword(kKwDrapeimage)) {
      NextToken();
      char *text = nullptr;
      ok = ParseTextHandle(&text);
      // The handle is released whether or not the parse succeeded; a failure leaves the loop only
      // at the common test of ok below.
      if (ok) r->drapeImage = text ? text : "";
      ffree2(&text);
    } else if (IsKeyword(kKwShow) || IsKeyword(kKwHide)) {
      // Show and Hide are accepted and passed over; nothing is stored in the request.
      NextToken();
    } else {
      return 1;
    }
    if (!ok) return 0;
  }
}

// The source map window: the one given, else (without map statements) the map in front.
int ResolveSource(Map3DRequest *r, long window) {
  // A window number wins over map statements when both were given. Window 0 counts as not given
  // and falls through to the choices below.
  if (window) {
    if (!IsWindowInList(static_cast<FwObject>(window)) || !GetMapRecord(static_cast<FwObject>(window))) {
      PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
      return 0;
    }
    r->source = static_cast<FwObject>(window);
    return 1;
  }
  // With map statements r->source is left as it was, and the prism statement takes a zero source
  // to mean that there is no map window to look up layers in.
  if (!r->mapStatements.empty()) return 1;
  r->source = GetTopWindowOfType(kWinMap);
  if (!r->source) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int RunCreateMap3DStatement(int) {
  NextToken();  // past Map3D
  Map3DRequest r;
  long window = 0;
  if (!ParseCreateClauses(&r, &window, false)) return 0;
  // Compile mode stops here with the syntax checked, since looking for the source window belongs
  // to the run.
  if (IsCompileMode()) return 1;
  if (!ResolveSource(&r, window)) return 0;
  return CreateMap3DWindow(&r);
}

int RunCreatePrismMapStatement(int) {
  NextToken();  // past PrismMap
  Map3DRequest r;
  long window = 0;
  if (!ParseSource(&r, &window)) return 0;
  // The layer: a layer clause of the source map, or a 1-based number without one.
  if (IsCompileMode()) {
    // No source window is resolved in compile mode, so the layer is only checked for form, as a
    // number or a name, and its value is dropped.
    if (IsKeyword(kKwAnyNumber)) {
      std::int32_t n = 0;
      if (!ParseLongClause(&n)) return 0;
    } else {
      char name[64];
      if (!ParseNameClause(name)) return 0;
    }
  } else {
    // The source must be settled before the layer is read, because ParseLayerClause looks the
    // layer up in that window.
    if (!ResolveSource(&r, window)) return 0;
    if (r.source) {
      int layer = 0;
      if (!ParseLayerClause(static_cast<long>(r.source), kWinMap, &layer)) return 0;
      r.layer = layer;
    } else {
      std::int32_t n = 0;
      if (!ParseLongClause(&n)) return 0;
      // The statement counts layers from 1 and the request from 0, so 3 is stored as 2.
      r.layer = n - 1;
    }
  }
  if (!ExpectKeyword(kKwWith)) return 0;
  // The height expression is required: a parse that succeeds but yields no code fails too. From
  // here r.height may hold a handle, which every exit releases except the last, where it goes on
  // with the request.
  if (!ParseExpressionCode(&r.height, nullptr) || !r.height) {
    ffree2(&r.height);
    return 0;
  }
  if (!ParseCreateClauses(&r, &window, true)) {
    ffree2(&r.height);
    return 0;
  }
  if (IsCompileMode()) {
    ffree2(&r.height);
    return 1;
  }
  return CreatePrismMapWindow(&r);
}

int ParseSetItems(Map3DChange *c) {
  bool any = false;
  for (;;) {
    int ok = 1;
    if (IsKeyword(kKwRefresh)) {
      NextToken();
      c->refresh = true;
    } else if (IsKeyword(kKwCamera)) {
      NextToken();
      for (;;) {
        int turn = 0;
        if (IsKeyword(kKwPitch)) turn = CV3D_PITCH;
        else if (IsKeyword(kKwRoll)) turn = CV3D_ROLL;
        else if (IsKeyword(kKwYaw)) turn = CV3D_YAW;
        else if (IsKeyword(kKwElevation)) turn = CV3D_ELEVATION;
        else if (IsKeyword(kKwZoom)) turn = CV3D_DOLLY;
        // 0 stands for no turn word, so this test relies on the CV3D_ codes used above being
        // nonzero.
        if (turn) {
          NextToken();
          double v = 0;
          if (!ParseDoubleClause(&v)) return 0;
          // Turns are kept in the order written, repeats included: Pitch 10 Roll 5 Pitch 10 gives
          // three entries.
          c->turns.emplace_back(turn, v);
        } else if (IsKeyword(kKwPosition)) {
          NextToken();
          if (!ParseTriple(c->position)) return 0;
          c->hasPosition = true;
        } else if (IsKeyword(kKwFocalpoint)) {
          NextToken();
          if (!ParseTriple(c->focal)) return 0;
          c->hasFocal = true;
        } else if (IsKeyword(kKwOrientation)) {
          NextToken();
          if (!ParseEight(c->orientation)) return 0;
          c->hasOrientation = true;
        } else {
          break;
        }
      }
    } else if (IsKeyword(kKwLight)) {
      NextToken();
      ok = ParseLight(c->lightPosition, &c->hasLightPosition, &c->lightColour, &c->hasLightColour);
    } else if (IsKeyword(kKwBackground)) {
      NextToken();
      ok = ParseColour(&c->background);
      // The flag is set even when the parse failed. That does no harm, because the test of ok
      // below returns 0 and the caller then drops the whole change.
      c->hasBackground = true;
    } else if (IsKeyword(kKwScale)) {
      NextToken();
      ok = ParseDoubleClause(&c->zScale);
      c->hasScale = true;
    } else if (IsKeyword(kKwResolution)) {
      NextToken();
      ok = ParseResolution(c->resolution);
      c->hasResolution = true;
    } else if (IsKeyword(kKwLabel)) {
      NextToken();
      ok = ExpectKeyword(kKwWith);
      if (ok) {
        // A second Label clause replaces the first, so the earlier code is released before its
        // handle is overwritten.
        ffree2(&c->label);
        ok = ParseExpressionCode(&c->label, nullptr) && c->label;
      }
    } else {
      break;
    }
    if (!ok) return 0;
    any = true;
  }
  // At least one item is required. Refresh alone is enough, and so is a bare Camera or Light.
  if (!any) {
    PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
    return 0;
  }
  return 1;
}

int RunSetMap3DStatement(int) {
  NextToken();  // past Map3D
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWin3DMap)) return 0;
  Map3DChange change;
  // Label code may already have been read when a later item fails, so each early return from here
  // on releases change.label. Only the final call receives it unreleased.
  if (!ParseSetItems(&change)) {
    ffree2(&change.label);
    return 0;
  }
  if (IsCompileMode()) {
    ffree2(&change.label);
    return 1;
  }
  if (!IsMap3DWindow(static_cast<FwObject>(window))) {
    ffree2(&change.label);
    char number[24];
    std::snprintf(number, sizeof number, "%ld", window);
    PostError(4, kMsgNotMap3D, number, nullptr);
    return 0;
  }
  return ChangeMap3DWindow(static_cast<FwObject>(window), &change);
}

}  // namespace

void InstallMap3DStatements() {
  // With this flag the handlers also run in compile mode, which is why each tests IsCompileMode
  // before it touches a window.
  const int checked = kHandlerParsesInCompileMode;
  RegisterStatementHandler(kDispatchCreate, kKwMap3d, RunCreateMap3DStatement, checked);
  RegisterStatementHandler(kDispatchCreate, kKwPrismmap, RunCreatePrismMapStatement, checked);
  RegisterStatementHandler(kDispatchSet, kKwMap3d, RunSetMap3DStatement, checked);
}

}  // namespace cv
