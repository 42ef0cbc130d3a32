// Style entries and tables of legend frames: what makes an entry, equality, lookups, merge
// order, visibility, samples, sizes and the label source.
#include <gtest/gtest.h>

#include <cstring>

#include "drawing_support.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "render/style_entries.h"

using namespace drawtest;

namespace {

cv::ObjectHandle Region(cv::PenStyle border, cv::BrushStyle brush) {
  cv::ObjectHandle h = MakeRegion({{{0, 0}, {10, 0}, {10, 10}}});
  h->pen = border;
  h->brush = brush;
  return h;
}

TEST(StyleEntries, WhatMakesAnEntry) {
  cv::StyleEntry e;
  cv::ObjectHandle r = Region({1, 2, 0, 0}, {2, 0xFF0000, 0xFFFFFF, 0});
  ASSERT_TRUE(cv::StyleEntryFromObject(r, &e));
  EXPECT_EQ(e.kind, cv::kEntryRegion);
  EXPECT_EQ(e.count, -1);
  cv::ObjectHandle pl = MakePolyline({{{0, 0}, {5, 5}}});
  pl->pen = cv::PenStyle{2, 5, 0, 0x00FF00};
  ASSERT_TRUE(cv::StyleEntryFromObject(pl, &e));
  EXPECT_EQ(e.kind, cv::kEntryLine);
  EXPECT_EQ(e.linePen.pattern, 5);
  // A text with a callout line makes no entry.
  cv::ObjectHandle t = nullptr;
  cv::ObjectRecord *tr = nullptr;
  cv::NewObject(&t, &tr, cv::kObjText, 0);
  tr->u.text.textFlags = 0x20;
  EXPECT_FALSE(cv::StyleEntryFromObject(tr, &e));
  // A collection without any part makes none either.
  cv::ObjectHandle c = nullptr;
  cv::ObjectRecord *cr = nullptr;
  cv::NewObject(&c, &cr, cv::kObjCollection, 0);
  EXPECT_FALSE(cv::StyleEntryFromObject(cr, &e));
  cv::AddToCollection(cr, r, 0);
  ASSERT_TRUE(cv::StyleEntryFromObject(cr, &e));
  EXPECT_EQ(e.kind, cv::kEntryCollection);
  EXPECT_EQ(e.partMask, std::uint32_t(cv::kMaskRegion));
  for (cv::ObjectHandle *h : {&r, &pl, &t, &c}) cv::FreeObject(h);
}

TEST(StyleEntries, TablesLookupsAndMergeOrder) {
  cv::StyleTable table;
  ASSERT_EQ(cv::InitStyleTable(&table, nullptr, "frame name that is longer than thirty-two bytes"), 1);
  EXPECT_EQ(std::strlen(table.name), 31u);
  cv::MergeStyleEntryLists(&table);
  EXPECT_EQ(cv::CountStyleEntries(&table), 0);
  // Two regions whose border pens differ only in the interleave bit fall into one entry.
  cv::ObjectHandle a = Region({1, 2, 0, 0}, {2, 0xFF, 0xFFFFFF, 0});
  cv::ObjectHandle b = Region({1, 2 | 128, 0, 0}, {2, 0xFF, 0xFFFFFF, 0});
  cv::ObjectHandle c = MakePolyline({{{0, 0}, {5, 5}}});
  c->pen = cv::PenStyle{1, 2, 0, 0};
  for (cv::ObjectHandle o : {a, b, c, a}) {
    cv::StyleEntry probe;
    ASSERT_TRUE(cv::StyleEntryFromObject(o, &probe));
    cv::StyleEntry *found = nullptr;
    if (cv::FindStyleEntryInKindList(&table, &probe, &found)) {
      cv::AddStyleEntryCount(found, 1);
    } else {
      cv::StyleEntry *e = cv::NewStyleEntry(0);
      cv::CopyStyleEntry(e, &probe);
      cv::AddStyleEntryByKind(&table, e, 1);
    }
  }
  cv::MergeStyleEntryLists(&table);
  ASSERT_EQ(cv::CountStyleEntries(&table), 2);
  cv::LinkedList list;
  ASSERT_TRUE(cv::GetStyleEntryList(&table, &list));
  auto *first = reinterpret_cast<cv::StyleEntry *>(list.first);
  EXPECT_EQ(first->kind, cv::kEntryLine);  // lines before regions
  EXPECT_EQ(first->next->count, 3);
  EXPECT_EQ(cv::CountStyleEntryObjects(&table, cv::kEntryRegion), 3);
  // Handing out once per entry.
  cv::StyleEntry probe;
  cv::StyleEntryFromObject(a, &probe);
  cv::ClearStyleEntryMarks(&table);
  cv::StyleEntry *got = nullptr;
  EXPECT_TRUE(cv::TakeStyleEntry(&table, &probe, &got));
  EXPECT_FALSE(cv::TakeStyleEntry(&table, &probe, &got));
  // Of a kind: an unequal probe leaves the last entry of the kind in found.
  probe.brush.foreColor = 0x123456;
  got = nullptr;
  EXPECT_FALSE(cv::FindStyleEntryOfKind(&table, &probe, &got));
  EXPECT_EQ(got, first->next);
  EXPECT_FALSE(cv::FindStyleEntry(&table, &probe, nullptr));
  cv::FreeStyleTable(&table);
  for (cv::ObjectHandle *h : {&a, &b, &c}) cv::FreeObject(h);
}

TEST(StyleEntries, Visibility) {
  cv::StyleEntry e;
  cv::InitStyleEntry(&e, cv::kEntryRegion);
  e.brush = {2, 0, 0, 0};
  e.borderPen = {1, 1, 0, 0};
  EXPECT_FALSE(cv::IsStyleEntryInvisible(&e));  // a solid fill shows
  e.brush.pattern = 1;
  EXPECT_TRUE(cv::IsStyleEntryInvisible(&e));
  cv::InitStyleEntry(&e, cv::kEntryLine);
  e.linePen = {0, 2, 0, 0};
  EXPECT_TRUE(cv::IsStyleEntryInvisible(&e));  // width below 1
  cv::InitStyleEntry(&e, cv::kEntrySymbol);
  e.symbol.kind = cv::kSymbolFont;
  e.symbol.code = 32;
  EXPECT_TRUE(cv::IsStyleEntryInvisible(&e));
  e.symbol.kind = cv::kSymbolVector;
  EXPECT_FALSE(cv::IsStyleEntryInvisible(&e));
  cv::InitStyleEntry(&e, 4);
  EXPECT_FALSE(cv::IsStyleEntryInvisible(&e));
  cv::StyleEntry f;
  cv::InitStyleEntry(&f, 4);
  EXPECT_FALSE(cv::StyleEntriesEqual(&e, &f));  // kind 4 never matches
}

TEST(StyleEntries, SampleObjects) {
  cv::IntRect place{0, 0, 300, 90};
  struct Case {
    int kind;
    int type;
  } cases[] = {{cv::kEntryRegion, cv::kObjRect}, {cv::kEntryLine, cv::kObjLine}, {cv::kEntrySymbol, cv::kObjPoint}};
  for (const Case &c : cases) {
    cv::StyleEntry e;
    cv::InitStyleEntry(&e, c.kind);
    e.linePen = {3, 2, 0, 0xFF};
    cv::ObjectHandle h = nullptr;
    ASSERT_EQ(cv::ObjectFromStyleEntry(&e, &place, &h), 1);
    EXPECT_EQ(h->type, c.type);
    if (c.kind == cv::kEntryLine) {
      EXPECT_EQ(h->pen.lineWidth, 3);
    }
    cv::FreeObject(&h);
  }
  cv::StyleSet s{};
  s.symbol.code = 31;  // none
  s.linePen = {1, 2, 0, 0};
  s.borderPen = {1, 1, 0, 0};
  s.brush = {1, 0, 0, 0};  // no region part
  cv::ObjectHandle h = nullptr;
  ASSERT_EQ(cv::ObjectFromStyleSet(cv::kEntryCollection, &s, &place, &h), 1);
  EXPECT_EQ(h->type, cv::kObjCollection);
  EXPECT_TRUE(cv::CollectionPolylinePresent(h));
  EXPECT_FALSE(cv::CollectionRegionPresent(h));
  EXPECT_FALSE(cv::CollectionMultipointPresent(h));
  cv::FreeObject(&h);
}

// The style-entry hooks the core installed (the text layer's metrics), put back when the
// test ends for the tests after it in the same process.
struct CoreStyleEntryHooksBack {
  cv::StyleEntryHooks core = *cv::GetStyleEntryHooks();
  ~CoreStyleEntryHooksBack() { cv::SetStyleEntryHooks(&core); }
};

TEST(StyleEntries, SwatchAndLabelSizes) {
  CoreStyleEntryHooksBack back;
  cv::StyleEntryHooks hooks{};
  hooks.fontMetrics = [](cv::FwObject, const cv::FontStyle *, int *l, int *a, int *d) {
    *l = 2;
    *a = 10;
    *d = 3;
    return 1;
  };
  hooks.symbolSize = [](cv::FwObject, const cv::SymbolStyle *, int *w, int *h) {
    *w = 12;
    *h = 14;
    return 1;
  };
  std::int32_t size[6] = {0, 0, 0, 0, 0, 0};
  cv::StyleEntry e;
  cv::InitStyleEntry(&e, cv::kEntryRegion);
  e.borderPen = {3, 2, 0, 0};
  cv::SetStyleEntryHooks(nullptr);  // the text layer's metrics taken away: no fonts
  EXPECT_EQ(cv::StyleEntrySwatchSize(0, &e, size, nullptr), 0);
  cv::SetStyleEntryHooks(&hooks);
  size[4] = 0;
  size[5] = 8;
  ASSERT_EQ(cv::StyleEntrySwatchSize(0, &e, size, nullptr), 1);
  EXPECT_EQ(size[0], 20);
  EXPECT_EQ(size[1], 10);
  EXPECT_EQ(size[2], 3);
  size[4] = 50;
  cv::InitStyleEntry(&e, cv::kEntryCollection);
  e.partMask = cv::kMaskRegion | cv::kMaskPolyline | cv::kMaskMultipoint;
  e.linePen = {2, 2, 0, 0};
  e.borderPen = {1, 2, 0, 0};
  ASSERT_EQ(cv::StyleEntrySwatchSize(0, &e, size, nullptr), 1);
  EXPECT_EQ(size[0], 50);
  EXPECT_EQ(size[1], (14 + 3) + (2 + 3) + (10 + 1 + 3) + 3);
  EXPECT_EQ(size[2], 3);
  std::int32_t label[2], indent = 0;
  ASSERT_EQ(cv::LegendLabelSize(0, "one\ntwo", label, nullptr, 1, &indent), 1);
  EXPECT_EQ(label[1], 30);
  EXPECT_EQ(indent, 4 + 7);
  cv::LegendLabelSize(0, "", label, nullptr, 0, &indent);
  EXPECT_EQ(label[1], 0);
  EXPECT_EQ(indent, 0);
}

TEST(StyleEntries, LabelSources) {
  cv::LegendStyleSource src{};
  cv::SetStyleSourceColumn(&src, "");
  EXPECT_EQ(src.columnKind, cv::kLegendDefaultColumn);
  EXPECT_STREQ(src.columnName, "Object Style");
  // The objects' pseudo-column name ("Using column object") also means the default column.
  cv::SetStyleSourceColumn(&src, "OBJECT");
  EXPECT_EQ(src.columnKind, cv::kLegendDefaultColumn);
  cv::SetStyleSourceColumn(&src, "Name");
  EXPECT_EQ(src.columnKind, cv::kLegendNamedColumn);
  cv::SetStyleSourceCatalog(&src, nullptr);
  EXPECT_EQ(src.catalogState, 2);
  // The label: carriage returns become line feeds.
  cv::MemHandle code = cv::ParseExpressionText("\"north\" + Chr$(13) + \"south\"", 0);
  ASSERT_NE(code, nullptr);
  cv::SetStyleSourceLabel(&src, nullptr, code);
  char text[64];
  ASSERT_EQ(cv::StyleSourceLabelText(&src, text, sizeof text), 1);
  EXPECT_STREQ(text, "north\nsouth");
  char written[128];
  EXPECT_EQ(cv::WriteStyleSourceExpression(&src, nullptr, written, sizeof written, nullptr, 0), 1);
  EXPECT_NE(std::string(written).find("north"), std::string::npos);
  // Copies compare equal, a different expression does not.
  cv::LegendStyleSource *copy = cv::DuplicateStyleSource(&src);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(cv::StyleSourcesEqual(&src, copy));
  cv::SetStyleSourceLabel(copy, nullptr, cv::ParseExpressionText("\"east\"", 0));
  EXPECT_FALSE(cv::StyleSourcesEqual(&src, copy));
  cv::SetStyleSourceLabel(copy, nullptr, nullptr);
  EXPECT_FALSE(cv::StyleSourcesEqual(&src, copy));
  // A table made from a source keeps a copy of its own.
  cv::StyleTable table;
  cv::InitStyleTable(&table, &src, "f");
  ASSERT_NE(table.source, nullptr);
  EXPECT_NE(table.source->labelExpression, src.labelExpression);
  cv::FreeStyleTable(&table);
  cv::FreeStyleSource(&copy);
  EXPECT_EQ(copy, nullptr);
  cv::SetStyleSourceLabel(&src, nullptr, nullptr);
}

}  // namespace
