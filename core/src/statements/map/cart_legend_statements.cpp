// The cartographic legend statements: Create Cartographic Legend and Add Cartographic
// Frame read a frame list into a legend request; Set Cartographic Legend, Remove
// Cartographic Frame and Alter Cartographic Frame change an existing legend window. Every
// statement is read and checked whole (layers, frame and row numbers, columns) before the
// legend changes, so that a statement refused anywhere changes nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "themes/cart_legend.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "language/lexer/token.h"
#include "statements/windows/window_placement_clauses.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Keeps an error already posted: a clause parser's more exact message wins, and this general one,
// naming the word that stands there, is posted only when the error code is still 0. It returns 0
// so that a reader can post and fail in one return.
int Unexpected() {
  if (!GetLastErrorCode()) PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
  return 0;
}

// 301 naming what was missing; a text that is also a message leaves its argument out.
int UnexpectedText(unsigned textId) {
  std::string text = LoadResString(textId);
  const std::size_t arg = text.find("^0");
  // Cuts from the placeholder to the end of the text, with the blank before it. In "Region ^0" the
  // placeholder is at 7 and a blank at 6, so the erase starts at 6 and leaves "Region".
  if (arg != std::string::npos) text.erase(arg > 0 && text[arg - 1] == ' ' ? arg - 1 : arg);
  PostError(4, kMsgUnexpectedWord, text.c_str(), nullptr);
  return 0;
}

// Posts a message whose argument is a number the user can recognise. Callers holding a zero-based
// index add one first, so layer index 0 is reported as 1.
int PostNumber(unsigned message, long n) {
  const std::string text = std::to_string(n);
  PostError(4, message, text.c_str(), nullptr);
  return 0;
}

// On failure *out keeps its old value. The handle is freed here once its text is copied, so
// callers own nothing but the string.
int ReadText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  *out = text ? text : "";
  if (text) ffree2(&text);
  return 1;
}

// Row texts: "\n" and a carriage return (with or without its line feed) break the line.
std::string RowTextEscapes(const std::string &text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The length test keeps a backslash that ends the text as an ordinary character. Typed as a,
    // backslash, n, b, four characters become three: a, line feed, b.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  // The limit is applied after the conversion, so a backslash and its n count as one character, as
  // does a carriage return with its line feed.
  if (out.size() > 255) out.resize(255);
  return out;
}

// A missing Font is a success and leaves *given untouched, so the caller must have set it to false
// beforehand.
int ReadFontIf(FontStyle *font, bool *given) {
  if (!IsKeyword(kKwFont)) return 1;
  *given = true;
  return ParseFontClause(font);
}

// Text t [Font f] after Title, Subtitle or Style of Default Frame.
int ReadTitle(std::string *text, FontStyle *font, bool *fontGiven) {
  if (!ReadText(text)) return 0;
  // A title that is too long is shortened without a message; the statement still runs.
  if (text->size() > 255) text->resize(255);
  return ReadFontIf(font, fontGiven);
}

int ReadBorderPen(PenStyle *pen) {
  NextToken();  // past "border"
  // The word Pen is only looked at, not passed: ParsePenClause starts on its own keyword. The
  // Font, Brush and Symbol clauses are called the same way.
  if (!IsKeyword(kKwPen)) return Unexpected();
  return ParsePenClause(pen);
}

// A style after a row's Text: Region Pen p Brush b, Line Pen p, Symbol s, or Collection
// with any of those. 1 read (*given set), 0 failed; no style at all leaves *given false.
int ReadRowStyle(StyleEntry *s, bool *given) {
  *given = false;
  // Pen and Brush may come in either order, but both are needed and each is taken once. A second
  // Pen ends the loop and stays the current token for whoever called.
  auto region = [&]() {
    NextToken();
    bool pen = false, brush = false;
    for (;;) {
      if (IsKeyword(kKwPen) && !pen) {
        if (!ParsePenClause(&s->borderPen)) return 0;
        pen = true;
      } else if (IsKeyword(kKwBrush) && !brush) {
        if (!ParseBrushClause(&s->brush)) return 0;
        brush = true;
      } else {
        break;
      }
    }
    return pen && brush ? 1 : UnexpectedText(kTextRegionIncomplete);
  };
  auto line = [&]() {
    NextToken();
    if (!IsKeyword(kKwPen)) return UnexpectedText(kTextLineIncomplete);
    return ParsePenClause(&s->linePen);
  };
  // The kind and *given are set before the parts are read, so *given can be true on a failed read.
  // Callers test the return value first.
  if (IsKeyword(kKwRegion)) {
    s->kind = kEntryRegion;
    *given = true;
    return region();
  }
  if (IsKeyword(kKwLine)) {
    s->kind = kEntryLine;
    *given = true;
    return line();
  }
  if (IsKeyword(kKwSymbol)) {
    s->kind = kEntrySymbol;
    *given = true;
    return ParseSymbolClause(&s->symbol);
  }
  if (IsKeyword(kKwCollection)) {
    NextToken();
    s->kind = kEntryCollection;
    *given = true;
    // One bit for each part read: 1 region, 2 line, 4 symbol. Region and Symbol together give 5. A
    // part whose bit is already set ends the loop, and a mask still 0 means Collection stood
    // without any part, which is refused.
    s->partMask = 0;
    for (;;) {
      if (IsKeyword(kKwRegion) && !(s->partMask & 1)) {
        if (!region()) return 0;
        s->partMask |= 1;
      } else if (IsKeyword(kKwLine) && !(s->partMask & 2)) {
        if (!line()) return 0;
        s->partMask |= 2;
      } else if (IsKeyword(kKwSymbol) && !(s->partMask & 4)) {
        if (!ParseSymbolClause(&s->symbol)) return 0;
        s->partMask |= 4;
      } else {
        break;
      }
    }
    return s->partMask ? 1 : UnexpectedText(kTextCollectionIncomplete);
  }
  // No style word here is no error. Whether a style may be left out is for the caller to decide:
  // ReadStyleRow refuses it, ReadRowChanges accepts it when the row has a new text.
  return 1;
}

// Text t followed by a style (both required).
int ReadStyleRow(CartRow *row) {
  NextToken();  // past "text"
  std::string text;
  if (!ReadText(&text)) return 0;
  row->text = RowTextEscapes(text);
  bool given = false;
  if (!ReadRowStyle(&row->style, &given)) return 0;
  return given ? 1 : UnexpectedText(kTextRowIncomplete);
}

// What the frame readers must know about the statement they work for. Create takes the map from
// its window clause, Add from the legend's record; Add has no record in compile mode, so its map
// is then 0.
struct ParseContext {
  FwObject map = 0;                 // the owner map (run mode)
  FwObject legend = 0;              // Add: the legend the frames join
  // True when the arrangement is Custom (-1). Position is then required in each Frame clause;
  // otherwise it is refused.
  bool custom = false;
};

// Looks the layer up again on each call and gives null when the map has no record, so callers test
// the result before using it.
LayerRecord *LayerOf(const ParseContext &c, int index) {
  MapWindowRecord *map = GetMapRecord(c.map);
  return map ? GetMapLayer(map, index) : nullptr;
}

// The frame's layer: one that can have a frame, not yet in this statement or the legend.
int CheckFrameLayer(const ParseContext &c, const CartLegendRequest &request, int index) {
  LayerRecord *layer = LayerOf(c, index);
  if (!layer || !IsCartFrameLayer(layer)) return PostNumber(kMsgCartNoSuchFrame, index + 1);
  // The request holds just the frames read before this one, because ReadFrames appends a frame
  // only when it is complete. A frame is therefore never compared with itself.
  for (const CartFrameRequest &f : request.frames)
    if (f.layer == index) return PostNumber(kMsgCartFrameRepeated, index + 1);
  // Frames already in the legend are compared by layer record, not by index, since each keeps a
  // pointer to its source layer.
  if (CartLegendRecord *r = GetCartLegendRecord(c.legend))
    for (const auto &f : r->frames)
      if (f->source == layer) return PostNumber(kMsgCartFrameRepeated, index + 1);
  return 1;
}

// Using [Column c] [FromMapCatalog [On | Off]] [Label {Default | column}].
int ReadUsing(const ParseContext &c, CartFrameRequest *f) {
  NextToken();  // past "using"
  bool any = false;
  // Set before anything is read, to tell a Using clause from none at all. columnGiven and
  // labelGiven do the same for its parts, because an empty column or label is a valid choice of
  // its own.
  f->usingGiven = true;
  for (;;) {
    if (IsKeyword(kKwColumn)) {
      NextToken();
      char name[32] = "";
      if (!ParseNameClause(name)) {
        // Drops the name parser's own error, so that the message naming the layer's number is the
        // one the user gets.
        ClearErrors();
        return PostNumber(kMsgCartUsingIncomplete, f->layer + 1);
      }
      // The objects' own styles, or those of the column's values.
      const bool objects = !name[0] || StringsEqualNoCase(name, LoadResString(6043)) ||
                           StringsEqualNoCase(name, LoadResString(6042));
      f->column = objects ? "" : name;
      f->columnGiven = true;
    } else if (IsKeyword(kKwFrommapcatalog)) {
      NextToken();
      // On: a live server table's rows are the styles its map catalog gives (any other
      // table's objects carry their own, which the frame lists as with Off).
      f->fromCatalog = ParseOnOff(0);
    } else if (IsKeyword(kKwLabel)) {
      NextToken();
      if (IsKeyword(kKwDefault)) {
        NextToken();
        // An empty label stands for the default row texts; labelGiven, set below, records that
        // Default was asked for.
        f->label.clear();
      } else {
        // Row texts from an expression of the layer's rows: kept as the expression's text,
        // bound to the layer's table below.
        MemHandle code = nullptr;
        char text[257] = "";
        const bool read = ParseExpressionCode(&code, nullptr) &&
                          WriteExpressionText(static_cast<const ExpressionCode *>(code), nullptr, nullptr, text,
                                              sizeof text);
        // Only the text is kept, so the compiled code is freed on both paths, also when it was
        // parsed but could not be written as text.
        if (code) ffree2(&code);
        if (!read || !text[0]) {
          ClearErrors();
          return PostNumber(kMsgCartUsingIncomplete, f->layer + 1);
        }
        f->label = text;
      }
      f->labelGiven = true;
    } else {
      break;
    }
    any = true;
  }
  if (!any) return PostNumber(kMsgCartUsingIncomplete, f->layer + 1);
  // Column and label can be checked only against an open table, so compile mode stops here. With
  // both empty there is nothing to look up, and a frame using the objects' own styles needs no
  // table.
  if (IsCompileMode() || (f->column.empty() && f->label.empty())) return 1;
  LayerRecord *layer = LayerOf(c, f->layer);
  if (!layer || !layer->table) return PostNumber(kMsgCartNoSuchFrame, f->layer + 1);
  if (!f->label.empty() && !CartLabelBinds(layer, f->label)) return PostNumber(kMsgCartLabelUnbound, f->layer + 1);
  if (f->column.empty()) return 1;
  int column = -1;
  // Both a failed lookup and a negative column number count as missing. The lookup's error is
  // cleared for the message with the layer number.
  if (!FindColumn(layer->table, f->column.c_str(), &column) || column < 0) {
    ClearErrors();
    return PostNumber(kMsgCartColumnMissing, f->layer + 1);
  }
  return 1;
}

// Style [Font f] [NoRefresh] [Text t style]...
int ReadFrameStyle(CartFrameRequest *f) {
  NextToken();  // past "style"
  bool noRefresh = false;
  // Font and NoRefresh may come in any order, but only before the first Text; after a row the
  // second loop accepts nothing but further rows.
  for (;;) {
    if (IsKeyword(kKwFont)) {
      f->styleFontGiven = true;
      if (!ParseFontClause(&f->styleFont)) return 0;
    } else if (IsKeyword(kKwNorefresh)) {
      NextToken();
      noRefresh = true;
      f->noRefresh = true;
    } else {
      break;
    }
  }
  while (IsKeyword(kKwText)) {
    CartRow row;
    if (!ReadStyleRow(&row)) return 0;
    f->rows.push_back(row);
    f->rowsGiven = true;
  }
  // NoRefresh makes sense only with rows given in the statement, so alone, or with just a Font, it
  // is refused.
  if (noRefresh && !f->rowsGiven) return UnexpectedText(kTextNoRowAfterNoRefresh);
  return 1;
}

// Frame From Layer l clauses... [Style ...], while the current token is "frame".
int ReadFrames(const ParseContext &c, CartLegendRequest *request) {
  // Reading no frame at all is a success here. Create asks for the first Frame word itself before
  // the call; Add does not.
  while (IsKeyword(kKwFrame)) {
    NextToken();
    if (!IsKeyword(kKwFrom)) return Unexpected();
    NextToken();
    if (!IsKeyword(kKwLayer)) return Unexpected();
    NextToken();
    // A fresh request for each frame, so no title, font or row carries over from the frame before.
    // It joins the list at the end of the loop, after its checks have passed.
    CartFrameRequest f;
    if (!ParseLayerClause(static_cast<long>(c.map), kWinMap, &f.layer)) return 0;
    // In compile mode the map need not exist, so the layer's number is not checked until the
    // statement runs.
    if (!IsCompileMode() && !CheckFrameLayer(c, *request, f.layer)) return 0;
    // These clauses may come in any order. One that is repeated is read again into the same
    // fields, so the later text, pen or position replaces the earlier one.
    for (;;) {
      if (IsKeyword(kKwTitle)) {
        NextToken();
        f.titleGiven = true;
        if (!ReadTitle(&f.title, &f.titleFont, &f.titleFontGiven)) return 0;
      } else if (IsKeyword(kKwSubtitle)) {
        NextToken();
        f.subtitleGiven = true;
        if (!ReadTitle(&f.subtitle, &f.subtitleFont, &f.subtitleFontGiven)) return 0;
      } else if (IsKeyword(kKwBorder)) {
        f.borderGiven = true;
        if (!ReadBorderPen(&f.border)) return 0;
      } else if (IsKeyword(kKwUsing)) {
        if (!ReadUsing(c, &f)) return 0;
      } else if (IsKeyword(kKwPosition)) {
        if (!c.custom) return Unexpected();
        NextToken();
        if (!ParsePaperDistance(&f.x, 1, &f.y)) return 0;
        f.positioned = true;
      } else {
        break;
      }
    }
    // Style comes last: once it is read, the next word must be another Frame or the list ends. A
    // Title after Style is not read as part of this frame.
    if (IsKeyword(kKwStyle) && !ReadFrameStyle(&f)) return 0;
    // A custom arrangement has no rule that would place the frame, so each one must bring its own
    // position.
    if (c.custom && !f.positioned) return UnexpectedText(kTextFrameNeedsPosition);
    if (!IsCompileMode() && f.rowsGiven && LayerOf(c, f.layer) && LayerOf(c, f.layer)->theme) {
      // A theme frame shows the theme's legend: rows of its own would be lost.
      return Unexpected();
    }
    request->frames.push_back(std::move(f));
  }
  return 1;
}

// Default Frame {Title t [Font f] | Subtitle t [Font f] | Style t [Font f] | Border Pen p}.
int ReadDefaultFrame(CartFrameDefaults *d) {
  // Reads one property for each Default Frame clause. The callers loop over it with the same
  // record, so Default Frame Title followed by Default Frame Border sets both and leaves the
  // others as they were.
  NextToken();  // past "default"
  if (!IsKeyword(kKwFrame)) return Unexpected();
  NextToken();
  // ReadTitle needs a place to report a font; for defaults the font is written straight into the
  // record and the flag is dropped.
  bool font = false;
  d->given = true;
  if (IsKeyword(kKwTitle)) {
    NextToken();
    return ReadTitle(&d->title, &d->titleFont, &font);
  }
  if (IsKeyword(kKwSubtitle)) {
    NextToken();
    return ReadTitle(&d->subtitle, &d->subtitleFont, &font);
  }
  if (IsKeyword(kKwStyle)) {
    NextToken();
    return ReadTitle(&d->style, &d->styleFont, &font);
  }
  if (IsKeyword(kKwBorder)) return ReadBorderPen(&d->border);
  return Unexpected();
}

// Reads the legend's own clauses first and the frames after them, because the frame reader must
// know whether the arrangement is Custom. The window is created only after the whole text has been
// read.
int RunCreateCartographicStatement(int) {
  NextToken();  // past "cartographic"
  if (!IsKeyword(kKwLegend)) return Unexpected();
  NextToken();
  CartLegendRequest request;
  bool large = false;
  // The preferences go in first, so that Default Frame and Style Size clauses read later override
  // them.
  if (!IsCompileMode()) CartPreferenceDefaults(&request.defaults, &large);
  request.large = large;
  long window = 0;
  int type = 0;
  if (IsKeyword(kKwFrom)) {
    NextToken();
    if (!IsKeyword(kKwWindow)) return Unexpected();
  }
  if (!ParseWindowClause(&window, &type, kWinMap)) return 0;
  for (;;) {
    if (IsKeyword(kKwPosition)) {
      NextToken();
      if (!ParsePaperDistance(&request.x, 1, &request.y)) return 0;
    } else if (IsKeyword(kKwWidth)) {
      NextToken();
      if (!ParsePaperDistance(&request.width, 0, nullptr)) return 0;
    } else if (IsKeyword(kKwHeight)) {
      NextToken();
      if (!ParsePaperDistance(&request.height, 0, nullptr)) return 0;
    } else if (IsKeyword(kKwWindow)) {
      NextToken();
      if (!IsKeyword(kKwTitle)) return Unexpected();
      NextToken();
      if (!ReadText(&request.title)) return 0;
      request.titleGiven = true;
    } else if (IsKeyword(kKwScrollbars)) {
      NextToken();
      request.scrollbars = ParseOnOff(1) != 0;
    } else if (IsKeyword(kKwPortrait) || IsKeyword(kKwLandscape) || IsKeyword(kKwCustom)) {
      // 0 is portrait, 1 landscape, -1 custom. The word must be tested before NextToken moves past
      // it.
      request.arrangement = IsKeyword(kKwPortrait) ? 0 : IsKeyword(kKwLandscape) ? 1 : -1;
      NextToken();
    } else if (IsKeyword(kKwBehind)) {
      NextToken();
      request.behind = true;
    } else if (IsKeyword(kKwStyle)) {
      NextToken();
      if (!IsKeyword(kKwSize)) return Unexpected();
      NextToken();
      if (!IsKeyword(kKwSmall) && !IsKeyword(kKwLarge)) return Unexpected();
      request.styleSizeGiven = true;
      request.large = IsKeyword(kKwLarge);
      NextToken();
    } else if (IsKeyword(kKwDefault)) {
      if (!ReadDefaultFrame(&request.defaults)) return 0;
    } else {
      break;
    }
  }
  // A new legend needs at least one frame; an unknown word after the legend's clauses is reported
  // here too.
  if (!IsKeyword(kKwFrame)) return Unexpected();
  ParseContext c;
  c.map = static_cast<FwObject>(window);
  c.custom = request.arrangement == -1;
  if (!ReadFrames(c, &request)) return 0;
  if (IsCompileMode()) return 1;
  request.window = c.map;
  // The defaults count as given even without a Default Frame clause, since the record already
  // holds the preferences.
  request.defaults.given = true;
  return CreateCartLegendWindow(&request) ? 1 : 0;
}

int RunAddCartographicStatement(int) {
  NextToken();  // past "cartographic"
  if (!IsKeyword(kKwFrame)) return Unexpected();
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinCartLegend)) return 0;
  CartLegendRequest request;
  // -2 means that no arrangement was named. Only Custom changes it here, to -1; Portrait and
  // Landscape are not accepted by this statement.
  request.arrangement = -2;
  CartLegendRecord *r = IsCompileMode() ? nullptr : GetCartLegendRecord(static_cast<FwObject>(window));
  if (!IsCompileMode() && !r) {
    PostError(4, 4112, nullptr, nullptr);
    return 0;
  }
  // Starts from the legend's own defaults, so a Default Frame clause changes one property and the
  // new frames keep the rest.
  if (r) request.defaults = r->defaults;
  bool defaultsGiven = false;
  for (;;) {
    if (IsKeyword(kKwCustom)) {
      NextToken();
      request.arrangement = -1;
    } else if (IsKeyword(kKwDefault)) {
      defaultsGiven = true;
      if (!ReadDefaultFrame(&request.defaults)) return 0;
    } else {
      break;
    }
  }
  ParseContext c;
  c.map = r ? r->map : 0;
  c.legend = static_cast<FwObject>(window);
  c.custom = request.arrangement == -1;
  if (!ReadFrames(c, &request)) return 0;
  if (IsCompileMode()) return 1;
  // The flag copied with the legend's defaults says nothing about this statement, so it is
  // replaced by whether a Default Frame clause was read here.
  request.defaults.given = defaultsGiven;
  request.window = static_cast<FwObject>(window);
  if (!AddCartFrames(&request)) {
    PostError(4, kMsgCartAddFailed, nullptr, nullptr);
    return 0;
  }
  return 1;
}

// n [, n]...: 1-based frame numbers, each once.
int ReadFrameNumbers(CartLegendRecord *r, std::vector<int> *out) {
  // The user's numbers start at 1 and the list at 0: "3, 1" gives 2 and 0, in the order typed. The
  // record r may be null in compile mode, where the range and repeat checks that use it are
  // skipped.
  for (;;) {
    std::int32_t n = 0;
    if (!ParseLongClause(&n)) return 0;
    if (!IsCompileMode()) {
      if (n < 1 || n > static_cast<std::int32_t>(r->frames.size())) return PostNumber(kMsgCartNoSuchFrame, n);
      if (std::find(out->begin(), out->end(), n - 1) != out->end()) return PostNumber(kMsgCartFrameRepeated, n);
    }
    out->push_back(n - 1);
    if (!IsKeyword(kKwComma)) return 1;
    NextToken();
  }
}

// Null has two meanings: in compile mode it is normal and posts nothing, when running it means no
// such legend and the error is already posted. That is why callers test IsCompileMode together
// with the result.
CartLegendRecord *LegendOf(long window) {
  if (IsCompileMode()) return nullptr;
  CartLegendRecord *r = GetCartLegendRecord(static_cast<FwObject>(window));
  if (!r) PostError(4, 4112, nullptr, nullptr);
  return r;
}

int RunSetCartographicStatement(int) {
  NextToken();  // past "cartographic"
  if (!IsKeyword(kKwLegend)) return Unexpected();
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinCartLegend)) return 0;
  CartLegendRecord *r = LegendOf(window);
  if (!IsCompileMode() && !r) return 0;
  // Redraw stands alone: it takes effect at once and the statement ends, so it cannot be combined
  // with the clauses below.
  if (IsKeyword(kKwRedraw)) {
    NextToken();
    const int on = ParseOnOff(1);
    if (!IsCompileMode()) SetCartLegendRedraw(static_cast<FwObject>(window), on != 0);
    return 1;
  }
  CartLegendSettings s;
  bool any = false;
  for (;;) {
    if (IsKeyword(kKwPortrait) || IsKeyword(kKwLandscape)) {
      // -2 means not set yet, so a second Portrait or Landscape is refused instead of replacing
      // the first.
      if (s.arrangement != -2) return Unexpected();
      const bool landscape = IsKeyword(kKwLandscape);
      s.arrangement = landscape ? 1 : 0;
      NextToken();
      // The count word belongs to the arrangement: Columns after Portrait, Lines after Landscape.
      // "Portrait Columns 3" gives arrangement 0 and count 3. The count may be left out.
      if (IsKeyword(landscape ? kKwLines : kKwColumns)) {
        NextToken();
        if (!ParseLongClause(&s.count)) return 0;
        if (!IsCompileMode() && s.count < 1) {
          PostError(4, kMsgClauseValueRange, landscape ? "Lines" : "Columns", std::to_string(s.count).c_str());
          return 0;
        }
      }
    } else if (IsKeyword(kKwAlign)) {
      NextToken();
      s.align = true;
    } else if (IsKeyword(kKwFrame)) {
      NextToken();
      if (!IsKeyword(kKwOrder)) return Unexpected();
      NextToken();
      // A second Frame Order replaces the first; without the clear its numbers would be refused as
      // repeated.
      s.order.clear();
      if (!ReadFrameNumbers(r, &s.order)) return 0;
    } else if (IsKeyword(kKwStyle)) {
      NextToken();
      if (!IsKeyword(kKwSize)) return Unexpected();
      NextToken();
      if (!IsKeyword(kKwSmall) && !IsKeyword(kKwLarge)) return Unexpected();
      s.styleSizeGiven = true;
      s.large = IsKeyword(kKwLarge);
      NextToken();
    } else if (IsKeyword(kKwRefresh)) {
      NextToken();
      s.refresh = true;
    } else {
      break;
    }
    any = true;
  }
  if (!any) return Unexpected();
  if (IsCompileMode()) return 1;
  // Until here the clauses have only filled s, so an error in a later clause leaves the legend as
  // it was.
  return SetCartLegend(static_cast<FwObject>(window), s);
}

int RunRemoveCartographicStatement(int) {
  NextToken();  // past "cartographic"
  if (!IsKeyword(kKwFrame)) return Unexpected();
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinCartLegend)) return 0;
  if (!IsKeyword(kKwId)) return Unexpected();
  NextToken();
  CartLegendRecord *r = LegendOf(window);
  if (!IsCompileMode() && !r) return 0;
  std::vector<int> frames;
  // The whole list is read and checked before a frame is removed. The numbers thus all refer to
  // the legend as it stands, not to one renumbered by an earlier removal.
  if (!ReadFrameNumbers(r, &frames)) return 0;
  if (IsCompileMode()) return 1;
  return RemoveCartFrames(static_cast<FwObject>(window), frames);
}

// Style [Font f] [Id row [Text t] [style]]...
int ReadRowChanges(CartLegendRecord *r, CartFrameChange *c) {
  NextToken();  // past "style"
  bool any = false;
  if (IsKeyword(kKwFont)) {
    if (!ParseFontClause(&c->styleFont)) return 0;
    // Each change sets its bit in what: 1 position, 2 title, 4 title font, 8 subtitle, 16 subtitle
    // font, 32 style font, 64 border, 128 rows. Fields whose bit is clear were not given.
    c->what |= 32;
    any = true;
  }
  // The caller has already checked the frame number against r, so the index is in range. In
  // compile mode r is null, the frame is null and rowCount stays 0, which is why the range check
  // below is skipped then.
  const CartFrame *frame = r ? r->frames[static_cast<std::size_t>(c->frame)].get() : nullptr;
  const int rowCount = frame ? static_cast<int>(frame->rows.size()) : 0;
  while (IsKeyword(kKwId)) {
    NextToken();
    CartFrameChange::RowChange rc;
    std::int32_t n = 0;
    if (!ParseLongClause(&n)) return 0;
    if (!IsCompileMode()) {
      if (n < 1 || n > rowCount) {
        PostError(4, kMsgCartRowOutOfRange, nullptr, nullptr);
        return 0;
      }
      for (const auto &other : c->rows)
        if (other.row == n) return PostNumber(kMsgCartRowRepeated, n);
    }
    // Row numbers stay as typed, counted from 1, unlike the frame numbers, which are stored from
    // 0.
    rc.row = n;
    if (IsKeyword(kKwText)) {
      NextToken();
      if (!ReadText(&rc.text)) return 0;
      rc.text = RowTextEscapes(rc.text);
      rc.textGiven = true;
    }
    if (!ReadRowStyle(&rc.style, &rc.styleGiven)) return 0;
    if (!rc.textGiven && !rc.styleGiven) return UnexpectedText(kTextRowIncomplete);
    // An automatic frame takes its rows from the layer, so a row's style cannot be changed there.
    // A new text alone is still accepted.
    if (!IsCompileMode() && rc.styleGiven && frame && frame->automatic) {
      char text[256];
      std::snprintf(text, sizeof text, LoadResString(kTextRowFromLayer), c->frame, n);
      PostError(4, kMsgCartRowsFromLayer, text, nullptr);
      return 0;
    }
    c->rows.push_back(rc);
    c->what |= 128;
    any = true;
  }
  return any ? 1 : Unexpected();
}

int RunAlterCartographicStatement(int) {
  NextToken();  // past "cartographic"
  if (!IsKeyword(kKwFrame)) return Unexpected();
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinCartLegend)) return 0;
  CartLegendRecord *r = LegendOf(window);
  if (!IsCompileMode() && !r) return 0;
  std::vector<CartFrameChange> changes;
  // Each Id opens a new change record, and the clauses after it belong to that frame until the
  // next Id. The changes are collected and applied together after the loop.
  while (IsKeyword(kKwId)) {
    NextToken();
    CartFrameChange c;
    std::int32_t n = 0;
    if (!ParseLongClause(&n)) return 0;
    if (!IsCompileMode()) {
      if (n < 1 || n > static_cast<std::int32_t>(r->frames.size())) return PostNumber(kMsgCartNoSuchFrame, n);
      for (const CartFrameChange &other : changes)
        if (other.frame == n - 1) return PostNumber(kMsgCartFrameRepeated, n);
    }
    c.frame = n - 1;
    const LayerRecord *layer = r ? r->frames[static_cast<std::size_t>(c.frame)]->source : nullptr;
    const std::string name = CartLayerName(layer);
    const char *placeholder = LoadResString(kTextLayerPlaceholder);
    bool any = false;
    for (;;) {
      bool font = false;
      if (IsKeyword(kKwTitle) || IsKeyword(kKwSubtitle)) {
        const bool sub = IsKeyword(kKwSubtitle);
        NextToken();
        // The text may be left out to change just the font: Title Font f sets bit 4 alone, while
        // Subtitle with text and font sets 8 and 16, together 24.
        if (!IsKeyword(kKwFont)) {
          std::string text;
          if (!ReadText(&text)) return 0;
          (sub ? c.subtitle : c.title) = ReplaceCartPlaceholder(text, placeholder, name);
          c.what |= sub ? 8 : 2;
        }
        if (!ReadFontIf(sub ? &c.subtitleFont : &c.titleFont, &font)) return 0;
        if (font) c.what |= sub ? 16 : 4;
      } else if (IsKeyword(kKwPosition)) {
        NextToken();
        if (!ParsePaperDistance(&c.x, 1, &c.y)) return 0;
        c.what |= 1;
      } else if (IsKeyword(kKwBorder)) {
        if (!ReadBorderPen(&c.border)) return 0;
        c.what |= 64;
      } else if (IsKeyword(kKwStyle)) {
        if (!ReadRowChanges(r, &c)) return 0;
      } else {
        break;
      }
      any = true;
    }
    // An Id without any clause would change nothing, so it is refused.
    if (!any) return Unexpected();
    if (!IsCompileMode() && (c.what & 1)) {
      // The frame must stay inside the legend area.
      const CartFrame *f = r->frames[static_cast<std::size_t>(c.frame)].get();
      // y is the frame's upper edge and grows upwards: the frame reaches down to y - height. With
      // a height of 1, y = 1 just fits at the bottom, while y = 0.5 would put the lower edge at
      // -0.5 and is refused.
      if (c.x < 0 || c.y > kCartAreaSize || c.x + f->width > kCartAreaSize || c.y - f->height < 0)
        return PostNumber(kMsgCartOutsideArea, n);
    }
    changes.push_back(std::move(c));
  }
  // A statement without any Id succeeds and changes nothing.
  if (IsCompileMode() || changes.empty()) return 1;
  return AlterCartFrames(static_cast<FwObject>(window), &changes);
}

}  // namespace

// Ties the five handlers to the word Cartographic after Create, Add, Set, Remove and Alter. They
// are called with that word as the current token, hence the NextToken each begins with. As they
// also run in compile mode, they must not touch windows or records before testing IsCompileMode.
void InstallCartLegendStatements() {
  RegisterStatementHandler(kDispatchCreate, kKwCartographic, RunCreateCartographicStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchAdd, kKwCartographic, RunAddCartographicStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchSet, kKwCartographic, RunSetCartographicStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchRemove, kKwCartographic, RunRemoveCartographicStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchAlter, kKwCartographic, RunAlterCartographicStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv
