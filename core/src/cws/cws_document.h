// The CWS document: the XML workspace of map windows, built object by object and saved
// whole. The map-window writer asks the document for a map, the map for layers, label
// groups, chart themes, legends and its layer control, and each of those for what it
// holds; every operation answers whether it was done. Each object obtained is ended with
// End and not used afterwards.
//
// The document is a tree of elements over the platform's XML layer (libxml2); its text
// replaces the target file only when it is complete (Save), so a failed save leaves an
// existing file as it was. Texts given here are in the system character set; the
// document holds them as UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "cws/cws_style_parms.h"

namespace cv {

struct XmlTree;
struct XmlElement;
class CwsDocument;

// What every object of the document shares: its element and whether it was ended.
class CwsObject {
 public:
  CwsObject(CwsDocument *document, XmlElement *element) : document_(document), element_(element) {}
  virtual ~CwsObject() = default;
  CwsObject(const CwsObject &) = delete;
  CwsObject &operator=(const CwsObject &) = delete;
  void End() { ended_ = true; }
  XmlElement *Element() const { return element_; }

  // Zoom range and visibility, which layers, label groups and themes all take.
  bool SetZoomRange(bool shown, bool zoomMode, double minimum, double maximum, int units, int a, int b);
  bool SetVisible(bool visible);

  // A new child element named name, when operation may run (the object not ended and the
  // operation not made to fail by the document); null otherwise.
  XmlElement *Add(const char *operation, const char *name);
  // The object's own element, when operation may run; null otherwise.
  XmlElement *Own(const char *operation);

 protected:
  CwsDocument *document_;
  XmlElement *element_;
  bool ended_ = false;
};

class CwsStyleSet : public CwsObject {
 public:
  using CwsObject::CwsObject;
  bool SetLinePen(const CwsPen &pen);
  bool SetPen(const CwsPen &pen);
  bool SetBrush(const CwsBrush &brush);
  bool SetFontSymbol(const CwsFontSymbol &symbol);
  bool SetBitmapSymbol(const CwsBitmapSymbol &symbol);
  bool SetVectorSymbol(const CwsVectorSymbol &symbol);
  bool SetFont(const CwsFont &font);
  bool SetRasterDisplay(bool grayscale, bool transparent, std::uint32_t transparentColour, int alpha,
                        int contrast, int brightness);
  bool SetGridDisplay(bool grayscale, int alpha, int contrast, int brightness);
};

// Every kind of theme object: ranges, individual values and dot density (on a layer),
// graduated symbols, bar and pie charts (on the map).
class CwsTheme : public CwsObject {
 public:
  using CwsObject::CwsObject;
  bool SetThemeId(const char *id);
  bool SetTable(const char *table);
  // Ranges and individual values.
  bool SetThemeHeader(const char *kind, const char *expression, int valueKind, bool singleColumn,
                      bool round, double roundBy);
  bool SetStyleMask(int mask);
  bool SetModelPen(const CwsPen &pen);
  bool SetModelBrush(const CwsBrush &brush);
  bool SetModelFontSymbol(const CwsFontSymbol &symbol);
  bool SetModelBitmapSymbol(const CwsBitmapSymbol &symbol);
  bool SetModelVectorSymbol(const CwsVectorSymbol &symbol);
  bool AddRange(const char *from, const char *to, bool allOthers);
  bool AddValue(const char *value, bool allOthers);
  bool SetRangeLinePen(const CwsPen &pen);
  bool SetRangePen(const CwsPen &pen);
  bool SetRangeBrush(const CwsBrush &brush);
  bool SetRangeFontSymbol(const CwsFontSymbol &symbol);
  bool SetRangeBitmapSymbol(const CwsBitmapSymbol &symbol);
  bool SetRangeVectorSymbol(const CwsVectorSymbol &symbol);
  bool SetRangeLabel(int index, const char *label, bool shown);
  bool SetRangeModeOn();
  bool SetSecondExpression(const char *expression, int valueKind, bool singleColumn);
  bool SetSpreadChoice(int choice);
  bool SetColourSpread(int value);
  bool SetInflection(std::int32_t value, std::uint32_t colour);
  bool SetSizeSpread(int value);
  // Dot density.
  bool SetDotHeader(const char *kind, const char *expression, bool singleColumn, bool round, double roundBy);
  bool SetDotValue(double value);
  bool SetDotSymbol(const CwsVectorSymbol &symbol);
  bool SetDotLabel(const char *label, bool shown);
  // Graduated symbols and charts.
  bool SetSizing(double size, double atValue);
  bool SetGraduation(int method);
  bool SetGradSymbol(bool positive, const CwsVectorSymbol *vector, const CwsFontSymbol *font,
                     const CwsBitmapSymbol *bitmap);
  bool SetGradHeader(const char *expression, bool singleColumn, bool round, double roundBy);
  bool SetGradLabel(int item, const char *label, bool shown);
  bool SetChartDimensions(double first, double second, int units);
  bool SetBarLayout(bool stacked, bool graduated, bool normalized, int horizontal, int vertical);
  bool SetBarFramePen(const CwsPen &pen);
  bool SetBarFrameBrush(bool frame, const CwsBrush &brush);
  bool SetPieLayout(bool graduated, bool halfPie, bool clockwise, double startAngle, int horizontal,
                    int vertical);
  bool AddSeries(int index, const char *expression, bool singleColumn, bool round, double roundBy);
  bool SetSeriesBrush(int index, const CwsBrush &brush);
  bool SetSeriesStyle(int index, const CwsBrush &brush, const CwsPen &pen);
  bool SetSeriesLabel(int index, const char *label, bool shown);

 private:
  XmlElement *lastRange_ = nullptr;   // the range or value the range styles go to
};

class CwsLabelGroup : public CwsObject {
 public:
  using CwsObject::CwsObject;
  bool AddLabelLayer(const char *table, std::uint32_t maximum);
  bool SetLabelTable(const char *table);
  bool SetLabelZoomRange(bool shown, bool zoomMode, double minimum, double maximum, int units);
  bool SetLabelRules(bool automatic, bool overlap, bool duplicates, bool partialSegments);
  bool SetLabelFont(const CwsFont &font, const char *expression, bool singleColumn);
  bool SetLabelLine(const char *kind, const CwsPen &pen);
  bool SetLabelPosition(int position, int offsetX, int offsetY, int orientation, double angle);
  bool CloseLabelSettings();
  bool NameEditedLabels(const char *name);
  bool BeginEditedLabels();
  bool SetEditedLabelKey(const char *name, const char *key);
  bool SetEditedLabelFont(const CwsFont &font, const char *text);
  bool SetEditedLabelLine(bool shown, const char *kind, const CwsPen &pen);
  bool SetEditedLabelAnchor(const char *coordSys, double x, double y);
  bool BeginEditedLabelPlacement();
  bool SetEditedLabelPosition(int position);
  bool SetEditedLabelOffset(int offsetX, int offsetY);
  bool SetEditedLabelAngle(double degrees);
  bool SetEditedLabelFollowPath(int value);
  bool EndEditedLabel();

 private:
  XmlElement *layer_ = nullptr;      // the label layer being written
  XmlElement *edited_ = nullptr;     // its edited labels
  XmlElement *label_ = nullptr;      // the edited label being written
  XmlElement *placement_ = nullptr;
};

class CwsLegend : public CwsObject {
 public:
  using CwsObject::CwsObject;
  bool SetLegendTheme(const char *themeId, bool displayed, bool a, bool styled, bool b);
  bool SetLegendOption(bool counts, int value);
  bool SetLegendTitle(const char *text, const CwsFont &font);
  bool SetLegendSubtitle(const char *text, const CwsFont &font);
  bool SetLegendBodyFont(const CwsFont &font);
  bool SetLegendPosition(double x, double y);
};

class CwsLayerControl : public CwsObject {
 public:
  using CwsObject::CwsObject;
  bool SetItemSelectable(int item, bool selectable);
  bool SetItemEditable(int item, bool editable);
  bool Commit();

 private:
  XmlElement *last_ = nullptr;   // the item the editable flag goes to
};

class CwsLayer : public CwsObject {
 public:
  CwsLayer(CwsDocument *document, XmlElement *element, int item) : CwsObject(document, element), item_(item) {}
  int GetItem() const { return item_; }
  bool SetTable(const char *table);
  bool AddStyleSet(std::unique_ptr<CwsStyleSet> *out, const char *name);
  bool AddRangesTheme(std::unique_ptr<CwsTheme> *out, const char *name);
  bool AddValuesTheme(std::unique_ptr<CwsTheme> *out, const char *name);
  bool AddDotDensityTheme(std::unique_ptr<CwsTheme> *out, const char *name);

 private:
  int item_;
};

class CwsMap : public CwsObject {
 public:
  using CwsObject::CwsObject;
  bool SetWindowSize(int width, int height);
  bool SetView(int units, const char *coordSys, double zoom, double x, double y);
  bool SetCoordSys(const char *coordSys);
  bool SetPreserveMode(int mode);
  bool SetImageReprojection(int mode, int resampling, int a, int b, int c, int d);
  bool AddLayer(std::unique_ptr<CwsLayer> *out, const char *table);
  bool AddExclusiveLabelGroup(std::unique_ptr<CwsLabelGroup> *out, const char *name);
  bool AddOverlapLabelGroup(std::unique_ptr<CwsLabelGroup> *out, const char *name);
  bool BeginLegends();
  bool AddGraduatedTheme(std::unique_ptr<CwsTheme> *out, const char *name);
  bool AddBarTheme(std::unique_ptr<CwsTheme> *out, const char *name, int series);
  bool AddPieTheme(std::unique_ptr<CwsTheme> *out, const char *name, int series);
  bool AddThemeLegend(std::unique_ptr<CwsLegend> *out);
  bool AddChartThemeLegend(std::unique_ptr<CwsLegend> *out);
  bool AddLayerControl(std::unique_ptr<CwsLayerControl> *out);

 private:
  XmlElement *Layers();
  XmlElement *layers_ = nullptr;
  XmlElement *legends_ = nullptr;
  int items_ = 0;
};

class CwsDocument {
 public:
  // A document that will be saved at path; null when the XML layer cannot be had or the
  // document cannot be made.
  static CwsDocument *Create(const char *path);
  static void Destroy(CwsDocument *document);

  bool AddTable(const char *path, const char *name, bool readOnly, int kind);
  bool AddQuery(const char *name, const char *select, bool readOnly);
  bool AddMap(std::unique_ptr<CwsMap> *out, const char *title, const char *name);
  bool SetDefaultMap(const char *name);
  // Writes the document over its file, whole or not at all; false (with the error
  // posted) when it cannot be written.
  bool Save();
  // The document's text as Save would write it.
  bool Text(std::string *out);

  // For tests of the writer's failure paths: the named operation answers false.
  void FailOperation(const char *operation) { failing_.insert(operation); }
  bool MayRun(const char *operation) const { return !failing_.count(operation); }

 private:
  CwsDocument() = default;
  ~CwsDocument();
  std::string path_;
  XmlTree *tree_ = nullptr;
  XmlElement *tables_ = nullptr;
  XmlElement *maps_ = nullptr;
  std::set<std::string> failing_;
  std::set<std::string> tableKeys_;   // name and file of each table already added
};

// Number and text attributes in the forms every element of the document uses: numbers
// as the shortest text that reads back as the same double, texts converted to UTF-8.
int SetCwsNumber(XmlElement *element, const char *name, double value);
int SetCwsInt(XmlElement *element, const char *name, long long value);
int SetCwsText(XmlElement *element, const char *name, const char *systemText);
int SetCwsFlag(XmlElement *element, const char *name, bool value);

}  // namespace cv
