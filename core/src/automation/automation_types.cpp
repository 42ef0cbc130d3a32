// The type tables of the automation interfaces: every member with its dispatch id, its kinds
// (getter, setter, method), its argument types and its answer's type. Dispatch ids: 0 for the
// default member, -4 for the enumerator, 0x60020000 upwards for the second application
// interface, else 0x60010000 plus the member's position (getter and setter counted apart).
#include <cstring>

#include "automation/automation_object.h"
#include "foundation/mbstring.h"

namespace cv {

namespace {

constexpr std::int32_t kBase = 0x60010000;
constexpr std::int32_t kEnumerator = -4;

#define CV_COMMON_MEMBERS                                  \
  {"Application", kBase + 0, kMemberGet, "", 'o'},         \
  {"Parent", kBase + 1, kMemberGet, "", 'o'}

const AutomationMember kCorvane[] = {
    CV_COMMON_MEMBERS,
    {"Name", 0, kMemberGet, "", 's'},
    {"FullName", kBase + 3, kMemberGet, "", 's'},
    {"Version", kBase + 4, kMemberGet, "", 's'},
    {"Visible", kBase + 5, kMemberGet | kMemberPut, "b", 'b'},
    {"LastErrorCode", kBase + 7, kMemberGet | kMemberPut, "i", 'i'},
    {"LastErrorMessage", kBase + 9, kMemberGet, "", 's'},
    {"LXApplications", kBase + 10, kMemberGet, "", 'o'},
    {"Do", kBase + 11, kMemberMethod, "s", 0},
    {"Eval", kBase + 12, kMemberMethod, "s", 's'},
    {"RunCommand", kBase + 13, kMemberMethod, "s", 0},
    {"RunMenuCommand", kBase + 14, kMemberMethod, "i", 0},
    {"DataObject", kBase + 15, kMemberMethod, "i", 'o'},
    {"SetCallback", kBase + 16, kMemberMethod, "o", 0},
    {"ProductLevel", kBase + 17, kMemberGet, "", 'i'},
    {"CVMapGen", kBase + 18, kMemberGet, "", 'o'},
    {"RegisterCallback", 0x60020000, kMemberMethod, "o", 0},
    {"SetCallbackEvents", 0x60020001, kMemberMethod, "oi", 0},
    {"UnregisterCallback", 0x60020002, kMemberMethod, "o", 0},
};

const AutomationMember kMapGen[] = {
    CV_COMMON_MEMBERS,
    {"SuppressDlgs", kBase + 2, kMemberGet | kMemberPut, "b", 'b'},
    {"LongLat", kBase + 4, kMemberGet | kMemberPut, "b", 'b'},
    {"Workspace", kBase + 6, kMemberPut, "s", 's'},
    {"LXApp", kBase + 7, kMemberPut, "s", 's'},
    {"CenterX", kBase + 8, kMemberGet | kMemberPut, "d", 'd'},
    {"CenterY", kBase + 10, kMemberGet | kMemberPut, "d", 'd'},
    {"Zoom", kBase + 12, kMemberGet | kMemberPut, "d", 'd'},
    {"ImageWidth", kBase + 14, kMemberGet | kMemberPut, "i", 'i'},
    {"ImageHeight", kBase + 16, kMemberGet | kMemberPut, "i", 'i'},
    {"Process", kBase + 18, kMemberGet, "", 'i'},
    {"ZoomCenterMap", kBase + 19, kMemberMethod, "", 0},
    {"RenderMap", kBase + 20, kMemberMethod, "", 0},
    {"ZoomMap", kBase + 21, kMemberMethod, "d", 0},
    {"ClickCenterMap", kBase + 22, kMemberMethod, "ii", 0},
    {"ClickCenterZoomMap", kBase + 23, kMemberMethod, "iid", 0},
    {"MapGenHandler", kBase + 24, kMemberMethod, "s", 0},
    {"ExportMap", kBase + 25, kMemberMethod, "ss", 0},
    {"ClearCosmeticLayer", kBase + 26, kMemberMethod, "", 0},
    {"SQLUnselectAll", kBase + 27, kMemberMethod, "", 0},
    {"SearchPoint", kBase + 28, kMemberMethod, "dd", 'o'},
    {"SearchRect", kBase + 29, kMemberMethod, "dddd", 'o'},
    {"SearchRadius", kBase + 30, kMemberMethod, "ddd", 'o'},
    {"SearchRadiusExt", kBase + 31, kMemberMethod, "dddd", 'o'},
    {"GetTable", kBase + 32, kMemberMethod, "s", 'o'},
    // The two coordinates written back through references come back as the answer.
    {"ScreenToMap", kBase + 33, kMemberMethod, "ii", 'p'},
    {"RefreshProperties", kBase + 34, kMemberMethod, "", 0},
    {"ExportMapEX", kBase + 35, kMemberMethod, "sss", 0},
};

const AutomationMember kLXApplications[] = {
    CV_COMMON_MEMBERS,
    {"Count", kBase + 2, kMemberGet, "", 'i'},
    {"Item", 0, kMemberMethod, "v", 'o'},
    {"_NewEnum", kEnumerator, kMemberGet, "", 'o'},
};

const AutomationMember kLexaformApplication[] = {
    CV_COMMON_MEMBERS,
    {"Name", 0, kMemberGet, "", 's'},
    {"FullName", kBase + 3, kMemberGet, "", 's'},
    {"LXGlobals", kBase + 4, kMemberGet, "", 'o'},
    {"Do", kBase + 5, kMemberMethod, "s", 0},
    {"Eval", kBase + 6, kMemberMethod, "s", 's'},
};

const AutomationMember kLXGlobals[] = {
    CV_COMMON_MEMBERS,
    {"Count", kBase + 2, kMemberGet, "", 'i'},
    {"Item", 0, kMemberMethod, "v", 'o'},
    {"_NewEnum", kEnumerator, kMemberGet, "", 'o'},
};

const AutomationMember kLXGlobal[] = {
    CV_COMMON_MEMBERS,
    {"Name", kBase + 2, kMemberGet, "", 's'},
    {"Type", kBase + 3, kMemberGet, "", 's'},
    {"Value", 0, kMemberGet | kMemberPut, "s", 's'},
};

const AutomationMember kSearchInfo[] = {
    CV_COMMON_MEMBERS,
    {"TableName", kBase + 2, kMemberGet, "", 's'},
    {"Rows", kBase + 3, kMemberGet, "", 'o'},
    {"Fields", kBase + 4, kMemberGet, "", 'o'},
};

const AutomationMember kTable[] = {
    CV_COMMON_MEMBERS,
    {"TableName", kBase + 2, kMemberGet, "", 's'},
    {"Rows", kBase + 3, kMemberGet, "", 'o'},
    {"Fields", kBase + 4, kMemberGet, "", 'o'},
};

const AutomationMember kRows[] = {
    CV_COMMON_MEMBERS,
    {"Count", kBase + 2, kMemberGet, "", 'i'},
    {"Item", 0, kMemberMethod, "v", 'o'},
    {"_NewEnum", kEnumerator, kMemberGet, "", 'o'},
};

// The enumerator a collection's _NewEnum hands out: one element per Next, "/" at the end.
const AutomationMember kEnumVariant[] = {
    {"Next", kBase + 0, kMemberMethod, "", 'o'},
    {"Skip", kBase + 1, kMemberMethod, "i", 0},
    {"Reset", kBase + 2, kMemberMethod, "", 0},
    {"Clone", kBase + 3, kMemberMethod, "", 'o'},
};

// A window's data object: the formats it offers (a name a line), whether it offers one, a
// format's bytes in hex ("" for a format it does not offer), and the enumerator of its
// format entries for a direction (1 get; none for any other).
//
// The members that answer as the data object's interface does, by its result codes: the
// canonical entry of a format entry ("name<TAB>aspects<TAB>media", a fourth field naming a
// target device) with its code ('f': the code and the entry); the embedded map written into
// a storage file the caller names (a format entry of the storage medium alone); and the
// advise members, which this object does not take.
const AutomationMember kDataObject[] = {
    {"QueryGetData", kBase + 0, kMemberMethod, "s", 'b'},
    {"Formats", kBase + 1, kMemberMethod, "", 's'},
    {"GetData", kBase + 2, kMemberMethod, "s", 's'},
    {"EnumFormatEtc", kBase + 3, kMemberMethod, "i", 'o'},
    {"GetCanonicalFormatEtc", kBase + 4, kMemberMethod, "s", 'f'},
    {"GetDataHere", kBase + 5, kMemberMethod, "ss", 'i'},
    {"DAdvise", kBase + 6, kMemberMethod, "sio", 'i'},
    {"DUnadvise", kBase + 7, kMemberMethod, "i", 'i'},
    {"EnumDAdvise", kBase + 8, kMemberMethod, "", 'i'},
};

// The enumerator of a data object's format entries: Next gives up to the count asked for
// from where it stands, a line each ("name<TAB>aspects<TAB>media"); Skip answers false when
// it would pass the end (and stays); Clone makes another at the same place.
const AutomationMember kEnumFormatEtc[] = {
    {"Next", kBase + 0, kMemberMethod, "i", 's'},
    {"Skip", kBase + 1, kMemberMethod, "i", 'b'},
    {"Reset", kBase + 2, kMemberMethod, "", 0},
    {"Clone", kBase + 3, kMemberMethod, "", 'o'},
};

const AutomationMember kRow[] = {
    CV_COMMON_MEMBERS,
    {"Value", kBase + 2, kMemberGet, "v", 's'},
};

const AutomationMember kFields[] = {
    CV_COMMON_MEMBERS,
    {"Count", kBase + 2, kMemberGet, "", 'i'},
    {"Item", 0, kMemberMethod, "v", 'o'},
    {"_NewEnum", kEnumerator, kMemberGet, "", 'o'},
};

const AutomationMember kField[] = {
    CV_COMMON_MEMBERS,
    {"Type", kBase + 2, kMemberMethod, "", 'n'},
    {"Name", kBase + 3, kMemberMethod, "", 's'},
    {"Width", kBase + 4, kMemberMethod, "", 'n'},
    {"DecimalPlaces", kBase + 5, kMemberMethod, "", 'n'},
};

#undef CV_COMMON_MEMBERS

template <std::size_t N>
AutomationInterface Make(const char *name, const AutomationMember (&members)[N]) {
  return AutomationInterface{name, members, static_cast<int>(N)};
}

}  // namespace

const AutomationInterface &CorvaneInterface() {
  static const AutomationInterface i = Make("ICorvane2", kCorvane);
  return i;
}
const AutomationInterface &MapGenInterface() {
  static const AutomationInterface i = Make("ICVMapGen", kMapGen);
  return i;
}
const AutomationInterface &LXApplicationsInterface() {
  static const AutomationInterface i = Make("ILXApplications", kLXApplications);
  return i;
}
const AutomationInterface &LexaformApplicationInterface() {
  static const AutomationInterface i = Make("ILexaformApplication", kLexaformApplication);
  return i;
}
const AutomationInterface &LXGlobalsInterface() {
  static const AutomationInterface i = Make("ILXGlobals", kLXGlobals);
  return i;
}
const AutomationInterface &LXGlobalInterface() {
  static const AutomationInterface i = Make("ILXGlobal", kLXGlobal);
  return i;
}
const AutomationInterface &SearchInfoInterface() {
  static const AutomationInterface i = Make("ICVSearchInfo", kSearchInfo);
  return i;
}
const AutomationInterface &TableInterface() {
  static const AutomationInterface i = Make("ICVTable", kTable);
  return i;
}
const AutomationInterface &RowsInterface() {
  static const AutomationInterface i = Make("ICVRows", kRows);
  return i;
}
const AutomationInterface &RowInterface() {
  static const AutomationInterface i = Make("ICVRow", kRow);
  return i;
}
const AutomationInterface &FieldsInterface() {
  static const AutomationInterface i = Make("ICVFields", kFields);
  return i;
}
const AutomationInterface &EnumVariantInterface() {
  static const AutomationInterface i = Make("IEnumVARIANT", kEnumVariant);
  return i;
}
const AutomationInterface &EnumFormatEtcInterface() {
  static const AutomationInterface i = Make("IEnumFORMATETC", kEnumFormatEtc);
  return i;
}
const AutomationInterface &DataObjectInterface() {
  static const AutomationInterface i = Make("IDataObject", kDataObject);
  return i;
}
const AutomationInterface &FieldInterface() {
  static const AutomationInterface i = Make("ICVField", kField);
  return i;
}

// Names are found without regard to case, as late binding finds them.
const AutomationMember *FindAutomationMember(const AutomationInterface &interface, const char *name) {
  if (!name) return nullptr;
  for (int i = 0; i < interface.memberCount; ++i)
    if (StringsEqualNoCase(interface.members[i].name, name)) return &interface.members[i];
  return nullptr;
}

const AutomationMember *FindAutomationMemberById(const AutomationInterface &interface, std::int32_t id) {
  for (int i = 0; i < interface.memberCount; ++i)
    if (interface.members[i].dispatchId == id) return &interface.members[i];
  return nullptr;
}

}  // namespace cv
