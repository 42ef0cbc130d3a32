// The symbol style dialog: symbol sets and their counts, switching between them, the size
// and angle fields, sparse fonts and the options of each kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_runner.h"
#include "dialogs_support.h"
#include "dialogs/controls/matrix_picker.h"
#include "dialogs/styles/style_dialogs.h"

using namespace cv;

namespace {

// The style starts zeroed and the copy stops one short of the array, so even a cut face name keeps
// its terminator; strncpy adds none when it cuts.
SymbolStyle FontSymbol(const char *face, int code) {
  SymbolStyle s{};
  s.kind = kSymbolFont;
  std::strncpy(s.font.faceName, face, sizeof s.font.faceName - 1);
  s.code = static_cast<std::int16_t>(code);
  s.pointSize = 12;
  return s;
}

SymbolStyle VectorSymbol(int code) {
  SymbolStyle s{};
  s.kind = kSymbolVector;
  s.code = static_cast<std::int16_t>(code);
  s.pointSize = 12;
  return s;
}

class Symbols : public ::testing::Test {
 protected:
  // The fake services fix the numbers the tests rely on: 67 vector symbols, three fonts, glyphs
  // for A to Z alone and 255 as the last character. The glyph and last character answers are the
  // same for every face.
  void SetUp() override {
    dlgtest::ResetDialogState();
    ResetPaletteToBuiltIns();
    SymbolServices s;
    s.vectorSymbolCount = [] { return 67; };
    // The names are static because the caller receives bare pointers to them. Null ends the list
    // of fonts.
    s.nthSymbolFont = [](int i) -> const char * {
      static const char *fonts[] = {"Corvane Symbols", "Corvane Weather", "ERS Letters", nullptr};
      return i < 3 ? fonts[i] : nullptr;
    };
    s.hasGlyph = [](const char *, int c) { return c >= 'A' && c <= 'Z'; };
    s.lastFontCharacter = [](const char *) { return 255; };
    SetSymbolServices(s);
  }
  void TearDown() override {
    SetSymbolServices(SymbolServices{});
    FreeSymbolGridPicture();
    dlgtest::ResetDialogState();
  }
};

// The known faces have counts of their own and are matched without regard to case. Any other face
// is counted from its last character: 255 - 32 = 223.
TEST_F(Symbols, CountsOfTheSets) {
  EXPECT_EQ(SymbolCountOfFont(&(const SymbolStyle &)VectorSymbol(35)), 67);
  struct Case {
    const char *face;
    int count;
  } cases[] = {{"Corvane Arrows", 10},       {"corvane symbols", 36}, {"Corvane Oil & Gas", 19},
               {"Corvane Transportation", 87}, {"Some Font", 223}};
  for (const auto &c : cases) {
    SymbolStyle s = FontSymbol(c.face, 33);
    EXPECT_EQ(SymbolCountOfFont(&s), c.count) << c.face;
  }
  // The blank symbol sits just before the first visible one: code 32 in a font, 31 in the vector
  // set. Code 31 is therefore not the blank of a font.
  SymbolStyle f = FontSymbol("x", 32), v = VectorSymbol(31);
  EXPECT_EQ(IsInvisibleSymbol(&f), 1);
  EXPECT_EQ(IsInvisibleSymbol(&v), 1);
  f.code = 31;
  EXPECT_EQ(IsInvisibleSymbol(&f), 0);
}

// The two sets hold the same symbols one code apart, so switching adds one towards the font and
// takes one off towards the vector set, which is listed as "Corvane 3.0 Compatible". Between two
// fonts the code is kept.
TEST_F(Symbols, TheVectorSetAndCorvaneSymbolsKeepTheSameSymbol) {
  SymbolStyle vector = VectorSymbol(40);
  EXPECT_EQ(AdjustCodeForFontSwitch(&vector, "Corvane Symbols", 40), 41);
  SymbolStyle font = FontSymbol("Corvane Symbols", 41);
  EXPECT_EQ(AdjustCodeForFontSwitch(&font, "Corvane 3.0 Compatible", 41), 40);
  EXPECT_EQ(AdjustCodeForFontSwitch(&font, "Corvane Weather", 41), 41);
}

TEST_F(Symbols, SizeAndAngleFields) {
  struct Case {
    const char *text;
    // The reader answers 1 for a size taken as typed, 2 for one forced into 1 to 240, and 0 for
    // text that is no number, in which case the size is left alone.
    int read, size;
  } sizes[] = {{"0", 2, 1}, {"500", 2, 240}, {"18", 1, 18}, {"x", 0, 12}};
  for (const auto &c : sizes) {
    // Set afresh for each case, so that "x" can show an untouched 12.
    int size = 12;
    EXPECT_EQ(ReadSymbolSizeField(c.text, &size), c.read) << c.text;
    EXPECT_EQ(size, c.size) << c.text;
  }
  // Angles are tenths of a degree within one turn: 725 - 720 = 5 degrees, or 50. The sign is kept,
  // and digits beyond the first decimal are dropped, so 12.34 gives 123.
  EXPECT_EQ(ReadSymbolAngleField("725"), 50);
  EXPECT_EQ(ReadSymbolAngleField("-90"), -900);
  EXPECT_EQ(ReadSymbolAngleField("12.34"), 123);
  EXPECT_EQ(ReadSymbolAngleField("abc"), 0);
}

TEST_F(Symbols, ASparseFontShowsOnlyTheGlyphsItHas) {
  std::int16_t *codes = nullptr;
  // The result is the index of the last entry, not the length: the blank at index 0 is followed by
  // 26 letters, 27 entries in all. That is why n + 1 is passed as the length below.
  int n = BuildGlyphCodeList("ERS Letters", 223, &codes);
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(n, 26);
  EXPECT_EQ(codes[0], 32);
  EXPECT_EQ(codes[1], 'A');
  EXPECT_EQ(codes[26], 'Z');
  SymbolStyle s = FontSymbol("ERS Letters", 'C');
  EXPECT_EQ(SymbolCodeOfCell(&s, codes, n + 1, 3), 'C');
  // The list is allocated for the caller, who releases it with free.
  std::free(codes);
}

TEST_F(Symbols, TheGridOfASparseFontHasFourColumns) {
  SymbolStyle s = FontSymbol("ERS Letters", 'B');
  MatrixControl *seen = nullptr;
  // Static, so that the lambda can write to them without a capture.
  static int columns = 0, last = 0, selected = -1;
  DialogShellHooks hooks;
  hooks.applyAlterControlChanges = [](FwObject dialog, unsigned, int opening) {
    if (!opening) return;
    if (MatrixControl *m = FindMatrixControl(dialog, 6)) {
      columns = m->columns;
      last = m->lastIndex;
      selected = m->selected;
    }
  };
  SetDialogShellHooks(hooks);
  PickSymbolStyle(&s, nullptr, 0xFFFFFFFF, 0);
  (void)seen;
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(last, 26);
  // Cell 0 is the blank and cell 1 is 'A', so 'B' is cell 2.
  EXPECT_EQ(selected, 2);
}

TEST_F(Symbols, PickingASymbolAndSizeFromTheDialog) {
  SymbolStyle s = VectorSymbol(35);
  std::uint32_t changed = 0;
  PushScriptedDialog({kSymbolDialogId, {FwPick(6, 5), FwType(4, "500", 0), FwPress(1)}});
  ASSERT_EQ(PickSymbolStyle(&s, &changed, 0xFFFFFFFF, 0), 1);
  // Cell 0 of the vector set is the blank, code 31, so cell 5 is 31 + 5 = 36.
  EXPECT_EQ(s.code, 36);
  EXPECT_EQ(s.pointSize, 240);
  EXPECT_TRUE(changed & kSymbolPartSymbol);
  EXPECT_TRUE(changed & kSymbolPartSize);
}

TEST_F(Symbols, ChoosingAnotherSetClampsTheCodeAndSwitchingBackRestoresTheFontOptions) {
  // Code 32 is the blank, so the 36 symbols end at 32 + 36 = 68.
  SymbolStyle s = FontSymbol("Corvane Symbols", 68);   // the last of its 36
  s.font.style = kFontBold;
  s.rotation = 450;
  int weather = -1, vector = -1;
  // The list is sorted: find the entries by their text once the dialog is open.
  static int weatherIndex = -1, vectorIndex = -1, symbolsIndex = -1;
  DialogShellHooks hooks;
  hooks.applyAlterControlChanges = [](FwObject dialog, unsigned, int opening) {
    if (!opening) return;
    auto items = dlgtest::ItemsOf(GetDlgCtl(dialog, 13));
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      if (items[static_cast<std::size_t>(i)] == "Corvane Weather") weatherIndex = i;
      if (items[static_cast<std::size_t>(i)] == "Corvane 3.0 Compatible") vectorIndex = i;
      if (items[static_cast<std::size_t>(i)] == "Corvane Symbols") symbolsIndex = i;
    }
  };
  SetDialogShellHooks(hooks);
  // This run is cancelled at once; it serves to let the hook note the list positions.
  PushScriptedDialog({kSymbolDialogId, {FwPress(2)}});
  PickSymbolStyle(&s, nullptr, 0xFFFFFFFF, 0);
  // Stops here if the name wasn't found, so that -1 is never used as a list position.
  ASSERT_GE(weatherIndex, 0);
  weather = weatherIndex;
  vector = vectorIndex;
  // Weather has 32 symbols: code 68 is clamped to 32 + 32.
  PushScriptedDialog({kSymbolDialogId, {FwSelect(13, weather), FwPress(1)}});
  // The picker writes to the style it is given, so a copy is passed and s stays usable for the
  // last part.
  SymbolStyle w = s;
  ASSERT_EQ(PickSymbolStyle(&w, nullptr, 0xFFFFFFFF, 0), 1);
  EXPECT_STREQ(w.font.faceName, "Corvane Weather");
  EXPECT_EQ(w.code, 64);
  // To the vector set and back within one dialog: the font options come back.
  PushScriptedDialog({kSymbolDialogId,
                      {FwSelect(13, vector), FwSelect(13, symbolsIndex), FwPress(1)}});
  SymbolStyle back = s;
  back.code = 40;
  ASSERT_EQ(PickSymbolStyle(&back, nullptr, 0xFFFFFFFF, 0), 1);
  EXPECT_EQ(back.kind, kSymbolFont);
  EXPECT_EQ(back.font.style, static_cast<std::uint32_t>(kFontBold));
  EXPECT_EQ(back.rotation, 450);
  EXPECT_EQ(back.code, 40);   // minus one to the vector set, plus one back
}

TEST_F(Symbols, AnAlterControlValueOfAnotherKindIsRefused) {
  static PenStyle pen{1, 2, 0, 0};
  // Both objects are static: the source hands out the address of the value, and its lambda
  // captures nothing.
  static Value v{};
  v.tag = kTagPen;
  v.u.pen = &pen;
  SetAlterControlValueSource([]() -> const Value * { return &v; });
  SymbolStyle s = VectorSymbol(35);
  EXPECT_EQ(PickSymbolStyle(&s, nullptr, 0xFFFFFFFF, 0), 0);
  // TearDown of this fixture doesn't itself clear the source, so the test does.
  SetAlterControlValueSource(nullptr);
}

}  // namespace
