// Reading the clauses of Shade and Set Shade into a ShadeClauses record. Nothing here
// looks up a window or changes a theme: the handler does that once the whole statement
// has been read. In compile mode the same code runs over placeholders.
#include "statements/map/shade_clauses.h"

#include <cmath>
#include <cstring>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "language/programs/programs.h"
#include "language/lexer/token.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

int Fail(unsigned keyword) {
  if (!GetLastErrorCode()) ReportSyntaxError(keyword);
  return 0;
}

// Optional style clauses into a set started empty; 1 also when none stands here.
int ReadStyles(ClauseStyleSet *styles) {
  *styles = ClauseStyleSet{};
  if (!IsKeyword(kKwLine) && !IsKeyword(kKwPen) && !IsKeyword(kKwBrush) && !IsKeyword(kKwSymbol) &&
      !IsKeyword(kKwFont))
    return 1;
  return ParseStyleClauses(styles) ? 1 : Fail(kKwBrush);
}

int ReadValue(Value *v) {
  FreeValue(v);
  *v = Value{};
  return ParseExpressionValue(v, 0);
}

// Apply {All | Color | Size}.
int ReadApply(int *apply) {
  NextToken();
  if (IsKeyword(kKwAll)) *apply = 15;
  else if (IsKeyword(kKwColor)) *apply = 1;
  else if (IsKeyword(kKwSize)) *apply = 2;
  else return Fail(kKwAll);
  NextToken();
  return 1;
}

// Vary Size By "log" | "sqrt" | "const".
int ReadVarySizeBy(ShadeClauses *c) {
  if (!IsKeyword(kKwVary)) return 1;
  NextToken();
  if (!ExpectKeyword(kKwSize) || !ExpectKeyword(kKwBy)) return 0;
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  int code = -1;
  if (IsCompileMode()) code = 0;
  else if (text && StringsEqualNoCase(text, "log")) code = 32;
  else if (text && StringsEqualNoCase(text, "sqrt")) code = 0;
  else if (text && StringsEqualNoCase(text, "const")) code = 16;
  if (text) ffree2(&text);
  if (code < 0) {
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return 0;
  }
  c->sizeFunction = code;
  c->sizeFunctionGiven = true;
  return 1;
}

int ReadBin(ShadeClauses *c, ShadeBinClause *bin, bool ranges) {
  if (!ReadValue(&bin->from)) return 0;
  if (ranges) {
    if (!ExpectKeyword(kKwColon)) return 0;
    if (!ReadValue(&bin->to)) return 0;
  }
  bin->hasValue = true;
  (void)c;
  return ReadStyles(&bin->styles);
}

// A list of ranges or values, then an optional Default with its styles.
int ReadBinList(ShadeClauses *c, bool ranges) {
  for (;;) {
    c->bins.emplace_back();
    if (!ReadBin(c, &c->bins.back(), ranges)) return 0;
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  if (IsKeyword(kKwDefault)) {
    NextToken();
    c->defaultGiven = true;
    if (!ReadStyles(&c->defaultStyles)) return 0;
  }
  return 1;
}

// From Variable a Style Variable b.
int ReadFromVariable(ShadeClauses *c) {
  NextToken();  // past "from"
  // The variable reader takes the Variable keyword with the name after it.
  if (!IsKeyword(kKwVariable)) return Fail(kKwVariable);
  Value *array = nullptr, *slot = nullptr;
  std::uint16_t index = 0;
  if (!ParseVariableRef(&array, &slot, &index, 0)) return 0;
  const Value *bounds = slot;
  if (!ExpectKeyword(kKwStyle)) return 0;
  if (!IsKeyword(kKwVariable)) return Fail(kKwVariable);
  Value *array2 = nullptr, *slot2 = nullptr;
  std::uint16_t index2 = 0;
  if (!ParseVariableRef(&array2, &slot2, &index2, 0)) return 0;
  c->fromVariable = true;
  if (IsCompileMode()) return 1;
  // The arrays as they stand now: a Float array of bounds, an array of styles.
  const Value *first = FollowVariableReference(array, index, nullptr, nullptr);
  const Value *second = FollowVariableReference(array2, index2, nullptr, nullptr);
  (void)bounds;
  (void)slot2;
  std::uint8_t type = 0, styleType = 0;
  std::uint16_t count = 0, styleCount = 0;
  if (!GetArrayVariableInfo(first, &type, &count) || type != kTagFloat ||
      !GetArrayVariableInfo(second, &styleType, &styleCount) ||
      (styleType != kTagPen && styleType != kTagBrush && styleType != kTagSymbol)) {
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return 0;
  }
  const Value *elements = ArrayVariableItems(first);
  for (std::uint16_t i = 0; elements && i < count; ++i) {
    double d = 0;
    ValueToDouble(&elements[i], &d);
    c->variableBounds.push_back(d);
  }
  const Value *styles = ArrayVariableItems(second);
  for (std::uint16_t i = 0; styles && i < styleCount; ++i) {
    Value copy{};
    if (!DuplicateValue(&copy, &styles[i])) return 0;
    c->variableStyles.push_back(copy);
  }
  return 1;
}

int ReadRangesClause(ShadeClauses *c) {
  NextToken();  // past "ranges"
  if (IsKeyword(kKwApply) && !ReadApply(&c->apply)) return 0;
  if (IsKeyword(kKwUse)) {
    NextToken();
    if (IsKeyword(kKwAll)) c->use = 0;
    else if (IsKeyword(kKwColor)) c->use = 1;
    else if (IsKeyword(kKwSize)) c->use = 2;
    else return Fail(kKwAll);
    NextToken();
    if (IsKeyword(kKwBrush)) {
      if (!ParseBrushClause(&c->useBrush)) return 0;
      c->useBrushGiven = true;
    }
    if (IsKeyword(kKwLine)) {
      if (!ParsePenClause(&c->useLine)) return 0;
      c->useLineGiven = true;
    }
    if (IsKeyword(kKwSymbol)) {
      if (!ParseSymbolClause(&c->useSymbol)) return 0;
      c->useSymbolGiven = true;
    }
  }
  if (IsKeyword(kKwFrom)) return ReadFromVariable(c);
  return ReadBinList(c, true);
}

int ReadValuesClause(ShadeClauses *c) {
  NextToken();  // past "values"
  if (IsKeyword(kKwApply) && !ReadApply(&c->apply)) return 0;
  if (IsKeyword(kKwRedistricter)) {
    NextToken();
    c->redistricter = true;
  }
  if (IsKeyword(kKwAdd)) {
    NextToken();
    c->valuesForm = kValuesAdd;
    return ReadBin(c, &c->changed, false);
  }
  if (IsKeyword(kKwModify)) {
    NextToken();
    if (IsKeyword(kKwDefault)) {
      NextToken();
      c->valuesForm = kValuesModifyDefault;
      return ReadStyles(&c->changed.styles);
    }
    c->valuesForm = kValuesModify;
    if (!ReadValue(&c->target) || !ExpectKeyword(kKwTo)) return 0;
    return ReadBin(c, &c->changed, false);
  }
  if (IsKeyword(kKwDelete)) {
    NextToken();
    c->valuesForm = kValuesDelete;
    return ReadValue(&c->target);
  }
  return ReadBinList(c, false);
}

int ReadGraduatedClause(ShadeClauses *c) {
  NextToken();  // past "graduated"
  double first = 0, size = 0;
  // The first pair is read and not used; the second sets the reference value and size.
  if (!ParseDoubleClause(&first) || !ExpectKeyword(kKwColon) || !ParseDoubleClause(&size)) return 0;
  if (!ParseDoubleClause(&c->gradValue) || !ExpectKeyword(kKwColon) || !ParseDoubleClause(&size)) return 0;
  if (!std::isfinite(size)) size = 1;
  c->gradSize = static_cast<int>(std::lround(std::fmin(240.0, std::fmax(1.0, size))));
  if (IsKeyword(kKwSymbol)) {
    if (!ParseSymbolClause(&c->gradSymbol)) return 0;
    c->gradSymbolGiven = true;
  }
  if (IsKeyword(kKwInflect)) {
    NextToken();
    if (!IsKeyword(kKwSymbol)) return Fail(kKwSymbol);
    if (!ParseSymbolClause(&c->inflectSymbol)) return 0;
    c->inflect = true;
  }
  c->sizeFunction = 0;
  c->sizeFunctionGiven = true;
  return ReadVarySizeBy(c);
}

int ReadDensityClause(ShadeClauses *c) {
  NextToken();  // past "density"
  if (!ParseDoubleClause(&c->dotValue)) return 0;
  std::int32_t n = 0;
  if (IsKeyword(kKwColon)) {
    NextToken();
    if (!ParseLongClause(&n)) return 0;
    c->dotShape = 1;
    c->dotSize = n == 1 ? 2 : 3;
  } else if (IsKeyword(kKwCircle) || IsKeyword(kKwSquare)) {
    c->dotShape = IsKeyword(kKwCircle) ? 0 : 1;
    NextToken();
    if (!ExpectKeyword(kKwWidth) || !ParseLongClause(&n)) return 0;
    if (n < 1 || n > 255) {
      PostError(4, kMsgClauseValueRange, "Width", std::to_string(n).c_str());
      return 0;
    }
    c->dotSize = n;
  } else {
    return Fail(kKwCircle);
  }
  // Pen and Brush are read and have no effect on dots.
  for (;;) {
    if (IsKeyword(kKwPen)) {
      PenStyle pen{};
      if (!ParsePenClause(&pen)) return 0;
    } else if (IsKeyword(kKwBrush)) {
      BrushStyle brush{};
      if (!ParseBrushClause(&brush)) return 0;
    } else {
      break;
    }
  }
  if (IsKeyword(kKwColor)) {
    NextToken();
    std::int32_t rgb = 0;
    if (!ParseLongClause(&rgb)) return 0;
    c->dotColor = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    c->dotColorGiven = true;
  }
  return 1;
}

int ReadPaperUnits(std::int16_t *unit) {
  *unit = static_cast<std::int16_t>(GetUnitsInForce(kUnitKindPaper));
  if (IsKeyword(kKwUnits)) return ParseUnitsClause(kUnitKindPaper, unit);
  return 1;
}

int ReadChartClause(ShadeClauses *c) {
  if (IsKeyword(kKwHalf) || IsKeyword(kKwPie)) {
    c->pie = true;
    if (IsKeyword(kKwHalf)) {
      c->half = true;
      NextToken();
      if (!ExpectKeyword(kKwPie)) return 0;
    } else {
      NextToken();
    }
    if (IsKeyword(kKwAngle)) {
      NextToken();
      double a = 0;
      if (!ParseDoubleClause(&a)) return 0;
      if (!std::isfinite(a) || std::fabs(a) > 1e9) {
        PostError(4, kMsgClauseValueRange, "Angle", TokenBuffer());
        return 0;
      }
      c->angle = static_cast<int>(std::llround(a) % 360);
      c->angleGiven = true;
    }
    c->clockwise = true;
    if (IsKeyword(kKwCounter)) {
      NextToken();
      c->clockwise = false;
    }
    c->sizeMode = 1;
    if (IsKeyword(kKwFixed)) {
      NextToken();
      c->sizeMode = 0;
    }
  } else if (IsKeyword(kKwStacked)) {
    NextToken();
    if (!ExpectKeyword(kKwBar)) return 0;
    c->stacked = true;
    c->sizeMode = 1;
    if (IsKeyword(kKwFixed)) {
      NextToken();
      c->sizeMode = 0;
    }
  } else {
    NextToken();  // past "bar"
    c->sizeMode = 1;
    if (IsKeyword(kKwNormalized)) {
      NextToken();
      c->sizeMode = 2;
    }
  }
  for (;;) {
    if (IsKeyword(kKwPosition)) {
      NextToken();
      int h = 0, v = 0;
      bool any = false;
      for (;;) {
        if (IsKeyword(kKwLeft)) h = 1;
        else if (IsKeyword(kKwRight)) h = 2;
        else if (IsKeyword(kKwAbove)) v = 1;
        else if (IsKeyword(kKwBelow)) v = 2;
        else if (IsKeyword(kKwCenter)) {
          if (h == 0) {
            h = 3;
            if (v == 0 && !any) v = 3;
          } else {
            v = 3;
          }
        } else {
          break;
        }
        any = true;
        NextToken();
      }
      c->horizontal = h;
      c->vertical = v;
    } else if (IsKeyword(kKwMax)) {
      NextToken();
      if (!ExpectKeyword(kKwSize) || !ParseDoubleClause(&c->maxSize) || !ReadPaperUnits(&c->maxSizeUnit))
        return 0;
      if (!std::isfinite(c->maxSize) || c->maxSize < 0) {
        PostError(4, kMsgClauseValueRange, "Max Size", TokenBuffer());
        return 0;
      }
      c->maxSizeGiven = true;
      if (IsKeyword(kKwAt)) {
        NextToken();
        if (!ExpectKeyword(kKwValue) || !ParseDoubleClause(&c->atValue)) return 0;
        c->atValueGiven = true;
        if (!ReadVarySizeBy(c)) return 0;
        if (IsKeyword(kKwAt)) {
          NextToken();
          double scale = 0;
          std::int16_t unit = 0;
          if (!ExpectKeyword(kKwScale) || !ParseDoubleClause(&scale)) return 0;
          if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindDistance, &unit)) return 0;
        }
      }
    } else if (IsKeyword(kKwWidth)) {
      NextToken();
      if (!ParseDoubleClause(&c->barWidth) || !ReadPaperUnits(&c->widthUnit)) return 0;
      if (!std::isfinite(c->barWidth) || c->barWidth < 0) {
        PostError(4, kMsgClauseValueRange, "Width", TokenBuffer());
        return 0;
      }
      c->widthGiven = true;
    } else if (IsKeyword(kKwFrame)) {
      NextToken();
      if (!IsKeyword(kKwBrush)) return Fail(kKwBrush);
      if (!ParseBrushClause(&c->frameBrush)) return 0;
      c->frameGiven = true;
    } else if (IsKeyword(kKwBorder)) {
      NextToken();
      if (!IsKeyword(kKwPen)) return Fail(kKwPen);
      if (!ParsePenClause(&c->borderPen)) return 0;
      c->borderGiven = true;
    } else {
      break;
    }
  }
  if (IsKeyword(kKwStyle)) {
    NextToken();
    const std::size_t wanted = c->exprs.empty() ? 0 : c->exprs.size();
    for (;;) {
      if (!IsKeyword(kKwBrush)) return Fail(kKwBrush);
      BrushStyle b{};
      if (!ParseBrushClause(&b)) return 0;
      c->chartBrushes.push_back(b);
      if (IsKeyword(kKwComma)) NextToken();
      if (wanted ? c->chartBrushes.size() >= wanted : !IsKeyword(kKwBrush)) break;
    }
  }
  return 1;
}

// The settings comment: # [Round d] [Use n [Quantile e]] [Inflect On|Off styles At n] [Max d]
// [Color n] [By n] #.
int ReadSettingsComment(ShadeClauses *c) {
  if (!IsKeyword(kKwHash)) return 1;
  NextToken();
  for (;;) {
    if (IsKeyword(kKwRound)) {
      NextToken();
      if (!ParseDoubleClause(&c->roundTo)) return 0;
      c->roundGiven = true;
    } else if (IsKeyword(kKwUse)) {
      NextToken();
      std::int32_t n = 0;
      if (!ParseLongClause(&n)) return 0;
      c->method = n & 0xFF;
      if (c->method == 5) {
        if (!ExpectKeyword(kKwQuantile)) return 0;
        if (c->quantile) ffree2(&c->quantile);
        std::uint16_t cls = 0;
        if (!ParseExpressionCode(&c->quantile, &cls)) return 0;
      }
    } else if (IsKeyword(kKwInflect)) {
      NextToken();
      c->spreadInflect = ParseOnOff(0) != 0;
      c->spreadInflectGiven = true;
      if (!ParseStyleClauses(&c->spreadStyles)) return Fail(kKwBrush);
      if (!ExpectKeyword(kKwAt) || !ParseLongClause(&c->spreadAt)) return 0;
    } else if (IsKeyword(kKwBy)) {
      NextToken();
      std::int32_t n = 0;
      if (!ParseLongClause(&n)) return 0;
      c->spreadBy = n & 0xFF;
    } else if (IsKeyword(kKwMax)) {
      NextToken();
      if (!ParseDoubleClause(&c->maxValue)) return 0;
      c->maxGiven = true;
    } else if (IsKeyword(kKwColor)) {
      NextToken();
      std::int32_t n = 0;
      if (!ParseLongClause(&n)) return 0;
      c->colorOutput = n == 1 ? 1 : 0;
    } else if (IsKeyword(kKwHash)) {
      NextToken();
      return 1;
    } else {
      return 1;
    }
  }
}

}  // namespace

ShadeClauses::~ShadeClauses() {
  for (MemHandle &h : exprs)
    if (h) ffree2(&h);
  FreeValue(&ignore);
  for (ShadeBinClause &b : bins) {
    FreeValue(&b.from);
    FreeValue(&b.to);
  }
  for (Value &v : variableStyles) FreeValue(&v);
  FreeValue(&target);
  FreeValue(&changed.from);
  FreeValue(&changed.to);
  if (quantile) ffree2(&quantile);
}

int ParseShadeTarget(ShadeClauses *c) {
  if (!ParseWindowClause(&c->window, &c->windowType, kWinMap)) return 0;
  if (IsKeyword(kKwSelection)) {
    NextToken();
    c->selection = true;
    return 1;
  }
  return ParseLayerClause(c->window, c->windowType, &c->layerIndex);
}

int ParseShadeClauses(ShadeClauses *c, TableRecord *table, int currentKind) {
  if (IsKeyword(kKwWith)) {
    NextToken();
    if (IsKeyword(kKwMetadata)) {
      NextToken();
      if (c->set) return Fail(kKwWith);
      c->withMetadata = true;
      return 1;
    }
    for (;;) {
      MemHandle code = nullptr;
      std::uint16_t cls = 0;
      if (!ParseExpressionCode(&code, &cls) || !code) {
        if (code) ffree2(&code);
        return Fail(kKwWith);
      }
      c->exprs.push_back(code);
      {
        char typed[kExprTextArea] = "";
        unsigned type = 0;
        int width = 0;
        SavedErrors saved;
        SaveErrors(&saved);
        if (!ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, typed, sizeof typed, 0))
          typed[0] = '\0';
        RestoreErrors(&saved);
        c->sources.emplace_back(typed);
      }
      if (table) {
        void *tables[1] = {table};
        if (!ResolveExpressionNames(1, tables, &c->exprs.back())) return 0;
      }
      if (!IsKeyword(kKwComma)) break;
      NextToken();
      // After the 31st the list ends; the comma is consumed.
      if (static_cast<int>(c->exprs.size()) >= kShadeMaxExpressions) break;
    }
  } else if (!c->set) {
    return Fail(kKwWith);
  }
  if (IsKeyword(kKwIgnore)) {
    NextToken();
    if (!ReadValue(&c->ignore)) return 0;
    c->ignoreGiven = true;
  }
  if (IsKeyword(kKwRanges)) c->kind = kShadeRanges;
  else if (IsKeyword(kKwValues)) c->kind = kShadeValues;
  else if (IsKeyword(kKwDensity)) c->kind = kShadeDensity;
  else if (IsKeyword(kKwGraduated)) c->kind = kShadeGraduated;
  else if (IsKeyword(kKwBar) || IsKeyword(kKwStacked)) c->kind = kShadeBar;
  else if (IsKeyword(kKwPie) || IsKeyword(kKwHalf)) c->kind = kShadePie;
  else return Fail(kKwRanges);
  if (c->set && currentKind >= 0 && c->kind != currentKind) {
    PostError(4, 1341, nullptr, nullptr);
    return 0;
  }
  int ok = 0;
  switch (c->kind) {
    case kShadeRanges: ok = ReadRangesClause(c); break;
    case kShadeValues: ok = ReadValuesClause(c); break;
    case kShadeDensity: ok = ReadDensityClause(c); break;
    case kShadeGraduated: ok = ReadGraduatedClause(c); break;
    default: ok = ReadChartClause(c); break;
  }
  if (!ok) return 0;
  if (IsKeyword(kKwStyle) && (c->kind == kShadeRanges || c->kind == kShadeValues)) {
    NextToken();
    if (!ExpectKeyword(kKwReplace)) return 0;
    c->styleReplace = ParseOnOff(1);
  }
  if (SyntaxVersion() >= 300 && !ReadSettingsComment(c)) return 0;
  return 1;
}

}  // namespace cv
