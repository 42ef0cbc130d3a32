// The table of built-in functions: the rows in their fixed order (the row index is
// stored in compiled expressions and programs), the name lookup, handler
// registration, and the helpers handlers share for their messages.
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Gives each built-in function a fixed row number, turns a name into that number, and lets a row's
// handler be replaced while the program runs. The rows exist twice: kBuiltRows is constant and
// feeds the name index made at compile time, while g_table is the writable copy that callers see.
// Only the handler field of g_table changes here, so names and positions agree in both. A name
// passes through LookupFunctionName, which may replace an old spelling, then FindBuiltinRow, which
// hashes it and probes kRowsByName. The resulting index selects the row in g_table. The last
// functions post errors and return 0, so that a handler can pass the result straight on.
constexpr std::uint32_t Code(std::uint32_t id, std::uint32_t arguments, std::uint32_t tag) {
  // The id takes the low 16 bits, the argument count the next 8 and the tag the top 8. Code(2595,
  // 4, 13) gives 0x0D040A23: 0x0D, 0x04 and 0x0A23. An id above 65535 or a count above 255 would
  // spill into the field above it, and nothing here checks for that.
  return id | (arguments << 16) | (tag << 24);
}

// A row whose family of handlers is not in this build: names the function.
int EvalNotAvailable(Value **, const BuiltinFunctionRow *row) {
  // The name comes from the row passed in, so this one function can serve any number of rows. The
  // arguments are left unread.
  PostError(4, kMsgFunctionNotAvailable, row->name, nullptr);
  // Zero reports failure, with the error already posted.
  return 0;
}

// The rows as the program is built; the table below starts as a copy of them (made by the
// compiler: no code runs for it), and the lookup by name is made from them beforehand.
struct BuiltinRows {
  // The array sits in a struct because C++ can't initialise one array from another, but can copy a
  // struct that holds one; g_table relies on this.
  BuiltinFunctionRow rows[kBuiltinRowCount];
};
// Positions must not move: inserting or removing a row would shift the later ones and make stored
// indexes name other functions. Neither names nor ids are unique. NumberToDate stands at 134 and
// 139, id 2051 serves both MakeSymbol and MakeFontSymbol, and id 1059 both LabelFindNext and
// LabelFindByID. So only the index identifies a row. The number after each row is its index and
// has to be kept in step by hand.
constexpr BuiltinRows kBuiltRows = {{
    {"Abs", "Abs", EvalMathFunction, Code(1, 1, 8)},  // 0
    {"Sin", "Sin", EvalMathFunction, Code(2, 1, 8)},  // 1
    {"Cos", "Cos", EvalMathFunction, Code(3, 1, 8)},  // 2
    {"Asin", "Asin", EvalMathFunction, Code(4, 1, 8)},  // 3
    {"Acos", "Acos", EvalMathFunction, Code(5, 1, 8)},  // 4
    {"Atn", "Atn", EvalMathFunction, Code(6, 1, 8)},  // 5
    {"Exp", "Exp", EvalMathFunction, Code(7, 1, 8)},  // 6
    {"Log", "Log", EvalMathFunction, Code(8, 1, 8)},  // 7
    {"Rnd", "XXX", EvalRnd, Code(9, 1, 8)},  // 8
    {"Sqr", "Sqrt", EvalMathFunction, Code(10, 1, 8)},  // 9
    {"Tan", "Tan", EvalMathFunction, Code(11, 1, 8)},  // 10
    {"Sgn", "Sign", EvalMathFunction, Code(12, 1, 8)},  // 11
    {"Fix", "Trunc", EvalMathFunction, Code(13, 1, 3)},  // 12
    {"Int", "Floor", EvalMathFunction, Code(14, 1, 3)},  // 13
    {"Minimum", "XXX", EvalMinMaxRound, Code(15, 2, 8)},  // 14
    {"Maximum", "XXX", EvalMinMaxRound, Code(16, 2, 8)},  // 15
    {"Round", "Round", EvalMinMaxRound, Code(18, 2, 8)},  // 16
    {"EOT", "XXX", EvalNotAvailable, Code(1027, 1, 6)},  // 17
    {"Err", "XXX", EvalNotAvailable, Code(1033, 0, 4)},  // 18
    {"Error$", "XXX", EvalNotAvailable, Code(1034, 0, 1)},  // 19
    {"CommandInfo", "XXX", EvalNotAvailable, Code(1029, 1, 0)},  // 20
    {"FrontWindow", "XXX", EvalNotAvailable, Code(1026, 0, 3)},  // 21
    {"NumCols", "XXX", EvalNotAvailable, Code(1035, 1, 4)},  // 22
    {"NumTables", "XXX", EvalNotAvailable, Code(1028, 0, 4)},  // 23
    {"ReadControlValue", "XXX", EvalNotAvailable, Code(1030, 1, 0)},  // 24
    {"TriggerControl", "XXX", EvalNotAvailable, Code(1041, 0, 3)},  // 25
    {"RGB", "XXX", EvalNotAvailable, Code(1031, 3, 3)},  // 26
    {"Timer", "XXX", EvalNotAvailable, Code(261, 0, 3)},  // 27
    {"UBound", "XXX", EvalNotAvailable, Code(1032, 1, 4)},  // 28
    {"CurDate", "Current_Date", EvalCurDate, Code(257, 0, 5)},  // 29
    {"Day", "Day", EvalDatePart, Code(258, 1, 4)},  // 30
    {"Month", "Month", EvalDatePart, Code(259, 1, 4)},  // 31
    {"Year", "Year", EvalDatePart, Code(260, 1, 4)},  // 32
    {"Weekday", "Weekday", EvalDatePart, Code(262, 1, 4)},  // 33
    {"UCase$", "Upper", EvalNotAvailable, Code(769, 1, 1)},  // 34
    {"LCase$", "Lower", EvalNotAvailable, Code(770, 1, 1)},  // 35
    {"LTrim$", "LTrim", EvalNotAvailable, Code(776, 1, 1)},  // 36
    {"RTrim$", "Rtrim", EvalNotAvailable, Code(777, 1, 1)},  // 37
    {"Proper$", "XXX", EvalNotAvailable, Code(771, 1, 1)},  // 38
    {"Chr$", "Char", EvalNotAvailable, Code(772, 1, 1)},  // 39
    {"Left$", "Left", EvalNotAvailable, Code(773, 2, 1)},  // 40
    {"Mid$", "Substring", EvalNotAvailable, Code(775, 3, 1)},  // 41
    {"Right$", "Right", EvalNotAvailable, Code(774, 2, 1)},  // 42
    {"Format$", "XXX", EvalNotAvailable, Code(779, 2, 1)},  // 43
    {"InStr", "InStr", EvalNotAvailable, Code(780, 3, 3)},  // 44
    {"Str$", "XXX", EvalNotAvailable, Code(781, 1, 1)},  // 45
    {"Asc", "Ascii", EvalNotAvailable, Code(782, 1, 3)},  // 46
    {"Val", "XXX", EvalNotAvailable, Code(783, 1, 8)},  // 47
    {"Space$", "Space", EvalNotAvailable, Code(778, 1, 1)},  // 48
    {"Area", "CV_Area", EvalNotAvailable, Code(513, 2, 8)},  // 49
    {"Perimeter", "CV_Perimeter", EvalNotAvailable, Code(514, 2, 8)},  // 50
    {"ObjectLen", "CV_Length", EvalNotAvailable, Code(515, 2, 8)},  // 51
    {"CentroidX", "CV_CentroidX", EvalNotAvailable, Code(516, 1, 8)},  // 52
    {"CentroidY", "CV_CentroidY", EvalNotAvailable, Code(517, 1, 8)},  // 53
    {"Centroid", "CV_Centroid", EvalNotAvailable, Code(520, 1, 13)},  // 54
    {"MBR", "CV_Envelope", EvalNotAvailable, Code(519, 1, 13)},  // 55
    {"Distance", "XXX", EvalNotAvailable, Code(518, 5, 8)},  // 56
    {"EOF", "XXX", EvalNotAvailable, Code(1281, 1, 6)},  // 57
    {"FileAttr", "XXX", EvalNotAvailable, Code(1282, 2, 4)},  // 58
    {"Seek", "XXX", EvalNotAvailable, Code(1283, 1, 3)},  // 59
    {"LOF", "XXX", EvalNotAvailable, Code(1284, 1, 3)},  // 60
    {"FileOpenDlg", "XXX", EvalNotAvailable, Code(1537, 4, 1)},  // 61
    {"FileSaveAsDlg", "XXX", EvalNotAvailable, Code(1538, 4, 1)},  // 62
    {"ColumnInfo", "XXX", EvalNotAvailable, Code(1036, 3, 4)},  // 63
    {"TableInfo", "XXX", EvalNotAvailable, Code(1038, 2, 0)},  // 64
    {"NumWindows", "XXX", EvalNotAvailable, Code(1039, 0, 4)},  // 65
    {"WindowInfo", "XXX", EvalNotAvailable, Code(1040, 2, 4)},  // 66
    {"String$", "XXX", EvalNotAvailable, Code(784, 2, 1)},  // 67
    {"DDEInitiate", "XXX", EvalNotAvailable, Code(1793, 2, 3)},  // 68
    {"DDERequest$", "XXX", EvalNotAvailable, Code(1794, 2, 1)},  // 69
    {"SystemInfo", "XXX", EvalNotAvailable, Code(1043, 1, 0)},  // 70
    {"SelectionInfo", "XXX", EvalNotAvailable, Code(1044, 1, 4)},  // 71
    {"MakePen", "XXX", EvalNotAvailable, Code(2049, 3, 11)},  // 72
    {"MakeBrush", "XXX", EvalNotAvailable, Code(2050, 3, 12)},  // 73
    {"MakeSymbol", "XXX", EvalNotAvailable, Code(2051, 3, 14)},  // 74
    {"MakeFont", "XXX", EvalNotAvailable, Code(2052, 5, 15)},  // 75
    {"CurrentPen", "XXX", EvalNotAvailable, Code(2057, 0, 11)},  // 76
    {"CurrentBrush", "XXX", EvalNotAvailable, Code(2058, 0, 12)},  // 77
    {"CurrentSymbol", "XXX", EvalNotAvailable, Code(2059, 0, 14)},  // 78
    {"CurrentFont", "XXX", EvalNotAvailable, Code(2060, 0, 15)},  // 79
    {"ObjectInfo", "XXX", EvalNotAvailable, Code(1045, 2, 0)},  // 80
    {"ObjectGeography", "XXX", EvalNotAvailable, Code(1046, 2, 8)},  // 81
    {"ObjectNodeX", "XXX", EvalNotAvailable, Code(1047, 3, 8)},  // 82
    {"ObjectNodeY", "XXX", EvalNotAvailable, Code(1048, 3, 8)},  // 83
    {"StyleAttr", "XXX", EvalNotAvailable, Code(1049, 2, 3)},  // 84
    {"CreatePoint", "CV_Point", EvalNotAvailable, Code(2305, 2, 13)},  // 85
    {"CreateCircle", "XXX", EvalNotAvailable, Code(2306, 3, 13)},  // 86
    {"CreateLine", "XXX", EvalNotAvailable, Code(2307, 4, 13)},  // 87
    {"ProgramDirectory$", "XXX", EvalNotAvailable, Code(1285, 0, 1)},  // 88
    {"HomeDirectory$", "XXX", EvalNotAvailable, Code(1286, 0, 1)},  // 89
    {"PathToDirectory$", "XXX", EvalNotAvailable, Code(1287, 1, 1)},  // 90
    {"PathToFileName$", "XXX", EvalNotAvailable, Code(1288, 1, 1)},  // 91
    {"PathToTableName$", "XXX", EvalNotAvailable, Code(1289, 1, 1)},  // 92
    {"WindowID", "XXX", EvalNotAvailable, Code(1050, 1, 3)},  // 93
    {"ZarareVave", "XXX", EvalNotAvailable, Code(1051, 2, 0)},  // 94
    {"Ask", "XXX", EvalNotAvailable, Code(1052, 3, 6)},  // 95
    {"StringToDate", "StringToDate", EvalNotAvailable, Code(785, 1, 5)},  // 96
    {"Len", "Char_Length", EvalNotAvailable, Code(786, 1, 4)},  // 97
    {"AreaV1", "XXX", EvalNotAvailable, Code(2561, 1, 8)},  // 98
    {"PerimeterV1", "XXX", EvalNotAvailable, Code(2562, 1, 8)},  // 99
    {"ObjectLenV1", "XXX", EvalNotAvailable, Code(2563, 1, 8)},  // 100
    {"StringCompare", "XXX", EvalNotAvailable, Code(787, 2, 4)},  // 101
    {"ApplicationDirectory$", "XXX", EvalNotAvailable, Code(1291, 0, 1)},  // 102
    {"TrueFileName$", "XXX", EvalNotAvailable, Code(1292, 1, 1)},  // 103
    {"StringCompareIntl", "XXX", EvalNotAvailable, Code(788, 2, 4)},  // 104
    {"Server_ColumnInfo", "XXX", EvalNotAvailable, Code(2817, 3, 0)},  // 105
    {"Server_NumCols", "XXX", EvalNotAvailable, Code(2818, 1, 4)},  // 106
    {"Server_Connect", "XXX", EvalNotAvailable, Code(2819, 2, 3)},  // 107
    {"Server_Execute", "XXX", EvalNotAvailable, Code(2820, 2, 3)},  // 108
    {"Server_NumDrivers", "XXX", EvalNotAvailable, Code(2821, 0, 3)},  // 109
    {"Server_DriverInfo", "XXX", EvalNotAvailable, Code(2822, 2, 0)},  // 110
    {"Server_EOT", "XXX", EvalNotAvailable, Code(2823, 1, 6)},  // 111
    {"FileExists", "XXX", EvalNotAvailable, Code(1290, 1, 6)},  // 112
    {"LayerInfo", "XXX", EvalNotAvailable, Code(1053, 3, 0)},  // 113
    {"MidByte$", "XXX", EvalNotAvailable, Code(789, 3, 1)},  // 114
    {"TempFileName$", "XXX", EvalNotAvailable, Code(1293, 1, 1)},  // 115
    {"SetHooverInfo", "XXX", EvalNotAvailable, Code(2824, 2, 6)},  // 116
    {"GetHooverInfo", "XXX", EvalNotAvailable, Code(2825, 1, 4)},  // 117
    {"HooverCommand", "XXX", EvalNotAvailable, Code(2826, 1, 6)},  // 118
    {"OverlayNodes", "XXX", EvalNotAvailable, Code(2576, 2, 13)},  // 119
    {"IntersectNodes", "XXX", EvalNotAvailable, Code(2577, 3, 13)},  // 120
    {"Overlap", "CV_Intersection", EvalNotAvailable, Code(2578, 2, 13)},  // 121
    {"Erase", "XXX", EvalNotAvailable, Code(2579, 2, 13)},  // 122
    {"ExtractNodes", "XXX", EvalNotAvailable, Code(2580, 5, 13)},  // 123
    {"Combine", "CV_Union", EvalNotAvailable, Code(2581, 2, 13)},  // 124
    {"ConvertToRegion", "XXX", EvalNotAvailable, Code(2582, 1, 13)},  // 125
    {"ConvertToPline", "XXX", EvalNotAvailable, Code(2583, 1, 13)},  // 126
    {"ProportionOverlap", "XXX", EvalNotAvailable, Code(2584, 2, 8)},  // 127
    {"AreaOverlap", "XXX", EvalNotAvailable, Code(2585, 2, 8)},  // 128
    {"Buffer", "CV_Buffer", EvalNotAvailable, Code(2587, 4, 13)},  // 129
    {"Like", "XXX", EvalNotAvailable, Code(790, 3, 6)},  // 130
    {"UnitName$", "XXX", EvalNotAvailable, Code(1054, 1, 1)},  // 131
    {"UnitAbbr$", "XXX", EvalNotAvailable, Code(1055, 1, 1)},  // 132
    {"ButtonPadInfo", "XXX", EvalNotAvailable, Code(1056, 2, 0)},  // 133
    {"NumberToDate", "NumberToDate", EvalDatePart, Code(263, 1, 5)},  // 134
    {"Server_GetQEHConn", "XXX", EvalNotAvailable, Code(2827, 1, 4)},  // 135
    {"Server_GetQEHStmt", "XXX", EvalNotAvailable, Code(2828, 1, 4)},  // 136
    {"GetMetadata$", "XXX", EvalNotAvailable, Code(3073, 2, 1)},  // 137
    {"MakeFontSymbol", "XXX", EvalNotAvailable, Code(2051, 6, 14)},  // 138
    {"NumberToDate", "NumberToDate", EvalDatePart, Code(263, 1, 5)},  // 139
    {"DeformatNumber$", "XXX", EvalNotAvailable, Code(791, 1, 1)},  // 140
    {"MenuItemInfoByHandler", "XXX", EvalNotAvailable, Code(2832, 2, 0)},  // 141
    {"MenuItemInfoByID", "XXX", EvalNotAvailable, Code(2833, 2, 0)},  // 142
    {"NumAllWindows", "XXX", EvalNotAvailable, Code(1057, 0, 4)},  // 143
    {"SearchPoint", "XXX", EvalNotAvailable, Code(2838, 3, 3)},  // 144
    {"SearchRect", "XXX", EvalNotAvailable, Code(2839, 5, 3)},  // 145
    {"SearchInfo", "XXX", EvalNotAvailable, Code(2840, 2, 0)},  // 146
    {"FormatNumber$", "XXX", EvalNotAvailable, Code(792, 1, 1)},  // 147
    {"MakeCustomSymbol", "XXX", EvalNotAvailable, Code(2054, 4, 14)},  // 148
    {"GetSeamlessSheet", "XXX", EvalNotAvailable, Code(3104, 1, 1)},  // 149
    {"SearchRadius", "XXX", EvalNotAvailable, Code(2841, 5, 3)},  // 150
    {"LabelFindFirst", "XXX", EvalNotAvailable, Code(1058, 3, 6)},  // 151
    {"LabelFindNext", "XXX", EvalNotAvailable, Code(1059, 2, 6)},  // 152
    {"LabelFindByID", "XXX", EvalNotAvailable, Code(1059, 5, 6)},  // 153
    {"LabelInfo", "XXX", EvalNotAvailable, Code(1060, 3, 0)},  // 154
    {"CreateText", "XXX", EvalNotAvailable, Code(2308, 7, 13)},  // 155
    {"Time", "XXX", EvalTime, Code(264, 1, 1)},  // 156
    {"Server_GetODBCHConn", "XXX", EvalNotAvailable, Code(3105, 1, 3)},  // 157
    {"Server_GetODBCHStmt", "XXX", EvalNotAvailable, Code(3106, 1, 3)},  // 158
    {"PenPattern", "XXX", EvalNotAvailable, Code(3107, 2, 4)},  // 159
    {"PointsToPenWidth", "XXX", EvalNotAvailable, Code(3108, 1, 4)},  // 160
    {"PenWidthToPoints", "XXX", EvalNotAvailable, Code(3109, 1, 8)},  // 161
    {"IsPenWidthPixels", "XXX", EvalNotAvailable, Code(3110, 1, 6)},  // 162
    {"FormatDate$", "DateToString", EvalNotAvailable, Code(793, 1, 1)},  // 163
    {"ChooseProjection$", "XXX", EvalNotAvailable, Code(3111, 2, 1)},  // 164
    {"LegendInfo", "XXX", EvalNotAvailable, Code(3112, 2, 0)},  // 165
    {"LegendFrameInfo", "XXX", EvalNotAvailable, Code(3113, 3, 0)},  // 166
    {"LegendStyleInfo", "XXX", EvalNotAvailable, Code(3114, 4, 0)},  // 167
    {"DateWindow", "XXX", EvalDateWindow, Code(3115, 1, 4)},  // 168
    {"CartesianArea", "CV_Area", EvalNotAvailable, Code(521, 2, 8)},  // 169
    {"SphericalArea", "CV_Area", EvalNotAvailable, Code(522, 2, 8)},  // 170
    {"CartesianPerimeter", "CV_Perimeter", EvalNotAvailable, Code(523, 2, 8)},  // 171
    {"SphericalPerimeter", "CV_Perimeter", EvalNotAvailable, Code(524, 2, 8)},  // 172
    {"CartesianObjectLen", "CV_Length", EvalNotAvailable, Code(525, 2, 8)},  // 173
    {"SphericalObjectLen", "CV_Length", EvalNotAvailable, Code(526, 2, 8)},  // 174
    {"CartesianDistance", "XXX", EvalNotAvailable, Code(527, 5, 8)},  // 175
    {"SphericalDistance", "XXX", EvalNotAvailable, Code(528, 5, 8)},  // 176
    {"CartesianBuffer", "XXX", EvalNotAvailable, Code(2588, 4, 13)},  // 177
    {"Server_ConnectInfo", "XXX", EvalNotAvailable, Code(3116, 2, 0)},  // 178
    {"Map3DInfo", "XXX", EvalNotAvailable, Code(3117, 2, 0)},  // 179
    {"ConvexHull", "XXX", EvalNotAvailable, Code(2589, 1, 13)},  // 180
    {"PrismCorvane", "XXX", EvalNotAvailable, Code(3117, 2, 0)},  // 181
    {"GetFolderPath$", "XXX", EvalNotAvailable, Code(3118, 1, 1)},  // 182
    {"LocateFile$", "XXX", EvalNotAvailable, Code(3119, 1, 1)},  // 183
    {"Rotate", "XXX", EvalNotAvailable, Code(2590, 2, 13)},  // 184
    {"RotateAtPoint", "XXX", EvalNotAvailable, Code(2591, 3, 13)},  // 185
    {"SessionInfo", "XXX", EvalNotAvailable, Code(3120, 1, 0)},  // 186
    {"CurrentBorderPen", "XXX", EvalNotAvailable, Code(3121, 0, 11)},  // 187
    {"CurrentLinePen", "XXX", EvalNotAvailable, Code(3122, 0, 11)},  // 188
    {"TextSize", "XXX", EvalNotAvailable, Code(3123, 2, 8)},  // 189
    {"Offset", "XXX", EvalNotAvailable, Code(2592, 4, 13)},  // 190
    {"SphericalOffset", "XXX", EvalNotAvailable, Code(2593, 4, 13)},  // 191
    {"CartesianOffset", "XXX", EvalNotAvailable, Code(2594, 4, 13)},  // 192
    {"OffsetXY", "XXX", EvalNotAvailable, Code(2595, 4, 13)},  // 193
    {"SphericalOffsetXY", "XXX", EvalNotAvailable, Code(2596, 4, 13)},  // 194
    {"CartesianOffsetXY", "XXX", EvalNotAvailable, Code(2597, 4, 13)},  // 195
    {"PointToMGRS$", "XXX", EvalNotAvailable, Code(3124, 1, 1)},  // 196
    {"MGRSToPoint", "XXX", EvalNotAvailable, Code(3125, 1, 13)},  // 197
    {"XXX", "Mod", nullptr, Code(2720, 2, 8)},  // 198
    {"LXToCVSQL", "XXX", EvalNotAvailable, Code(2721, 2, 1)},  // 199
    {"ObjectNodeZ", "XXX", EvalNotAvailable, Code(3126, 3, 8)},  // 200
    {"ObjectNodeM", "XXX", EvalNotAvailable, Code(3127, 3, 8)},  // 201
    {"ObjectDistance", "XXX", EvalNotAvailable, Code(2598, 3, 8)},  // 202
    {"SphericalObjectDistance", "XXX", EvalNotAvailable, Code(2599, 3, 8)},  // 203
    {"CartesianObjectDistance", "XXX", EvalNotAvailable, Code(2600, 3, 8)},  // 204
    {"ConnectObjects", "XXX", EvalNotAvailable, Code(2601, 3, 13)},  // 205
    {"SphericalConnectObjects", "XXX", EvalNotAvailable, Code(2602, 3, 13)},  // 206
    {"CartesianConnectObjects", "XXX", EvalNotAvailable, Code(2603, 3, 13)},  // 207
    {"ObjectNodeHasZ", "XXX", EvalNotAvailable, Code(3128, 3, 6)},  // 208
    {"ObjectNodeHasM", "XXX", EvalNotAvailable, Code(3129, 3, 6)},  // 209
    {"GeocodeInfo", "XXX", EvalNotAvailable, Code(3130, 2, 0)},  // 210
    {"IsogramInfo", "XXX", EvalNotAvailable, Code(3131, 2, 0)},  // 211
    {"EPSGToCoordSysString$", "XXX", EvalNotAvailable, Code(3132, 1, 1)},  // 212
    {"RegionInfo", "XXX", EvalNotAvailable, Code(3133, 3, 0)},  // 213
    {"CoordSysName$", "XXX", EvalNotAvailable, Code(3134, 1, 1)},  // 214
    {"CurTime", "XXX", EvalNotAvailable, Code(3135, 0, 37)},  // 215
    {"CurDateTime", "XXX", EvalCurDateTime, Code(3136, 0, 38)},  // 216
    {"NumberToTime", "XXX", EvalNotAvailable, Code(3137, 1, 37)},  // 217
    {"Hour", "XXX", EvalNotAvailable, Code(3138, 1, 4)},  // 218
    {"Minute", "XXX", EvalNotAvailable, Code(3139, 1, 4)},  // 219
    {"Second", "XXX", EvalNotAvailable, Code(3140, 1, 8)},  // 220
    {"FormatTime$", "XXX", EvalNotAvailable, Code(3141, 2, 1)},  // 221
    {"NumberToDateTime", "XXX", EvalDateTimePart, Code(3143, 1, 38)},  // 222
    {"GetDate", "XXX", EvalDateTimePart, Code(3144, 1, 5)},  // 223
    {"GetTime", "XXX", EvalDateTimePart, Code(3145, 1, 37)},  // 224
    {"MakeDateTime", "XXX", EvalMakeDateTime, Code(3146, 2, 38)},  // 225
    {"StringToTime", "XXX", EvalNotAvailable, Code(3147, 1, 37)},  // 226
    {"StringToDateTime", "XXX", EvalNotAvailable, Code(3148, 1, 38)},  // 227
    {"HotlinkInfo", "XXX", EvalNotAvailable, Code(3149, 4, 0)},  // 228
    {"RasterTableInfo", "XXX", EvalNotAvailable, Code(3150, 2, 0)},  // 229
    {"GridTableInfo", "XXX", EvalNotAvailable, Code(3151, 2, 0)},  // 230
    {"ControlPointInfo", "XXX", EvalNotAvailable, Code(3152, 3, 0)},  // 231
    {"IsGridCellNull", "XXX", EvalNotAvailable, Code(3153, 3, 6)},  // 232
    {"GetGridCellValue", "XXX", EvalNotAvailable, Code(3154, 3, 8)},  // 233
    {"WindowDrawInfo", "XXX", EvalNotAvailable, Code(3155, 2, 0)},  // 234
}};

// constinit makes the compiler reject any initialiser that would need code at start-up. The table
// is therefore complete before dynamic initialisers run, and handlers can be registered from one
// of those in any order. It is not const, because registration writes to it.
constinit BuiltinRows g_table = kBuiltRows;
// The pointer itself is constant, but the rows behind it can be written.
constexpr BuiltinFunctionRow *g_rows = g_table.rows;

}  // namespace

// Read only by LookupFunctionName, and only under a syntax version below 200. Area and Perimeter
// are also current names with a different argument count, so these pairs can't be applied to newer
// programs: the current Area is row 49 with two arguments, while AreaV1 is row 98 with one.
const ObsoleteFunctionName ObsoleteFunctionNames[kObsoleteFunctionNameCount] = {
    {"ArcCos", "Acos"},   {"ArcSin", "Asin"},   {"Length", "ObjectLenV1"},
    {"Lower", "LCase$"},  {"Proper", "Proper$"}, {"Upper", "UCase$"},
    {"Area", "AreaV1"},   {"Perimeter", "PerimeterV1"},
};

// Ready-made texts for the argument number in messages. They are string literals, so the pointers
// stay valid for the whole run. An index must lie in 0 to 9, which the two posting functions below
// ensure before they read it.
const char *const ArgumentNumberTexts[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Hands out the live table, so a handler registered later shows through a pointer obtained
// earlier. It is const for callers; changes go through RegisterBuiltinHandler.
const BuiltinFunctionRow *BuiltinFunctionTable() { return g_rows; }

// The bounds test matters because an index may come from a stored expression or program and not
// from a lookup made in this run. A bad index gives null, which the caller has to test.
const BuiltinFunctionRow *BuiltinRow(int index) {
  if (index < 0 || index >= kBuiltinRowCount) return nullptr;
  return &g_rows[index];
}

// The inverse of BuiltinRow. Only the address counts: the row must be an element of the live
// table, and a copy of a row kept elsewhere gives -1.
int BuiltinRowIndex(const BuiltinFunctionRow *row) {
  if (row < g_rows || row >= g_rows + kBuiltinRowCount) return -1;
  // Pointer subtraction counts rows, not bytes, so the address of the sixth row gives 5.
  return static_cast<int>(row - g_rows);
}

// Returns the handler that was in place, so that a caller can call on to it or put it back later.
// The change applies at once to anyone holding a pointer to the row. There is no lock, so
// registration must not run alongside other threads using the table.
BuiltinHandler RegisterBuiltinHandler(int rowIndex, BuiltinHandler handler) {
  // The SQL-only row is refused like an index out of range, so its handler stays as the table sets
  // it.
  if (rowIndex < 0 || rowIndex >= kBuiltinRowCount || rowIndex == kSqlOnlyModRow) return nullptr;
  BuiltinHandler previous = g_rows[rowIndex].handler;
  // Passing null uninstalls a handler. The row then falls back to the one that posts an error, so
  // calling through it still reaches a function.
  g_rows[rowIndex].handler = handler ? handler : EvalNotAvailable;
  return previous;
}

namespace {

// Folds A to Z and leaves other bytes alone, so 'Q' becomes 'q' and '$' or '_' stays. It uses no
// locale, which lets it run in the compiler and give the same answer at run time; the hashes built
// beforehand depend on that.
constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// The case-blind hash of an ASCII name, with its length; false for a name with a byte
// outside ASCII (which the table's names never hold).
constexpr bool HashAsciiName(const char *name, std::uint32_t *hash, std::size_t *length) {
  // This is the 32-bit FNV-1a hash, starting from its usual offset basis. The same function hashes
  // the table's names and the name asked for, so any change to it affects both sides together.
  std::uint32_t h = 2166136261u;
  const char *p = name;
  for (; *p; ++p) {
    // The letter is folded before hashing, so ABS and Abs get the same hash. The unsigned cast is
    // needed where char is signed: a byte such as 0xE9 would otherwise be negative and pass the
    // test below.
    const auto c = static_cast<unsigned char>(FoldAscii(*p));
    // On this return neither output has been written, so the caller must test the result before
    // using them.
    if (c >= 0x80) return false;
    // Unsigned arithmetic wraps modulo 2 to the 32nd, which the hash counts on.
    h = (h ^ c) * 16777619u;
  }
  *hash = h;
  *length = static_cast<std::size_t>(p - name);
  // An empty name also succeeds, with length 0 and the starting value as its hash. It matches no
  // row, since the stored lengths are above zero.
  return true;
}

// Two ASCII names of the same length, equal but for case. The handlers install
// themselves by the names as the table writes them: those are compared whole first.
constexpr bool SameAsciiName(const char *a, const char *b, std::size_t length) {
  // memcmp can't be called during constant evaluation, and this function also runs while the
  // compiler builds the index. The guard skips the shortcut there and the loop below decides
  // alone.
  if (!std::is_constant_evaluated() && std::memcmp(a, b, length) == 0) return true;
  // Reached at run time when the bytes differ somewhere, perhaps only in case. Both names must
  // have at least length bytes; the callers make sure by comparing lengths first.
  for (std::size_t i = 0; i < length; ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The rows by name in an open-addressed table, made by the compiler: each name of the
// table once, its first row (the SQL-only row left out), with the name's hash and length
// beside it so that a probe compares the text only of a row that is almost surely the one
// asked for. The start-up installs a few hundred handlers by name, and parsing looks up
// each function called.
struct RowsByName {
  // The power of two lets a bit mask replace a division when choosing a slot. The spare room keeps
  // probe runs short and also guarantees empty slots, without which a search for an unknown name
  // would never end. If rows are added until twice their number reaches 512, raise this to 1024.
  static constexpr std::uint32_t kSlots = 512;  // a power of two, above twice the rows
  struct Slot {
    // The full 32 bits are kept, although only the low 9 choose the slot. Names that share a slot
    // can thus usually be told apart without reading their text.
    std::uint32_t hash = 0;
    // Sixteen bits hold row indexes up to 32767.
    std::int16_t row = -1;  // -1 for an empty slot
    std::uint16_t length = 0;
  };
  // The defaults above make all slots start out empty, as the building loop requires.
  Slot slots[kSlots] = {};

  // Returns the row index or -1. The hash and length must come from HashAsciiName for this same
  // name, or a name that is present may be missed.
  constexpr int Find(const char *name, std::uint32_t hash, std::size_t length) const {
    // Probing is linear and wraps round: a hash of 1023 starts at slot 511, and the next slot
    // tried is 0.
    for (std::uint32_t k = hash & (kSlots - 1);; k = (k + 1) & (kSlots - 1)) {
      const Slot &slot = slots[k];
      // An empty slot proves the name absent. Names are put in the first free slot along this same
      // path and are never removed, so no match can lie beyond a gap.
      if (slot.row < 0) return -1;
      // The cheap comparisons come first and the text last; equal hashes alone don't prove equal
      // names. The text is read from kBuiltRows because the constant evaluation that builds the
      // index can't read the writable g_table.
      if (slot.hash == hash && slot.length == length && SameAsciiName(kBuiltRows.rows[slot.row].name, name, length))
        return slot.row;
    }
  }
};

// Goes through the rows in ascending order, which is what makes the lowest index win when a name
// occurs twice.
constexpr RowsByName MakeRowsByName() {
  RowsByName table;
  for (int i = 0; i < kBuiltinRowCount; ++i) {
    // This row has no handler and must not be reachable by name, so it gets no slot. The slower
    // scan in FindBuiltinRow leaves it out as well.
    if (i == kSqlOnlyModRow) continue;
    std::uint32_t hash = 0;
    std::size_t length = 0;
    // A name with a byte outside ASCII would get no slot here; only the scan in FindBuiltinRow
    // could still find it.
    if (!HashAsciiName(kBuiltRows.rows[i].name, &hash, &length)) continue;
    // NumberToDate is stored for row 134, and the search then finds it again at 139 and skips that
    // row. A handler installed by name therefore goes to 134 alone; row 139 has to be set by its
    // index.
    if (table.Find(kBuiltRows.rows[i].name, hash, length) >= 0) continue;  // the first row of a name wins
    // The start slot and the step must stay the same as in Find, or stored names could no longer
    // be found.
    std::uint32_t k = hash & (RowsByName::kSlots - 1);
    while (table.slots[k].row >= 0) k = (k + 1) & (RowsByName::kSlots - 1);
    // The index is narrowed to 16 bits and so is the length; both are far below the limit for this
    // table.
    table.slots[k] = RowsByName::Slot{hash, static_cast<std::int16_t>(i), static_cast<std::uint16_t>(length)};
  }
  return table;
}

// Being constexpr, the index is finished at compile time and takes no part in initialisation
// order. It holds row numbers only, which are equally valid in g_table, and registering handlers
// never makes it stale.
constexpr RowsByName kRowsByName = MakeRowsByName();

}  // namespace

// Gives the first row with this name, ignoring case, or -1 for null or an unknown name. It
// searches current names only; old spellings are the business of LookupFunctionName.
int FindBuiltinRow(const char *name) {
  if (!name) return -1;
  // Every name of the table is ASCII: an ASCII name (every name the hooks install, and
  // nearly every one a statement gives) is found by its hash, without the character-set
  // test of each pair.
  std::uint32_t hash = 0;
  std::size_t length = 0;
  // The answer is final even when it is -1: an ASCII name missing from the index isn't looked for
  // again in the scan below.
  if (HashAsciiName(name, &hash, &length)) return kRowsByName.Find(name, hash, length);
  // Only names holding a byte of 0x80 or above come this far. Scanning upwards keeps the rule that
  // the first row of a name wins.
  for (int i = 0; i < kBuiltinRowCount; ++i) {
    if (i == kSqlOnlyModRow) continue;
    if (StringsEqualNoCase(g_rows[i].name, name)) return i;
  }
  return -1;
}

// Returns the token for a built-in call, or 0 if the name is null, empty or unknown. The outputs
// are written only on success, and either pointer may be null when the caller doesn't need that
// value.
int LookupFunctionName(const char *name, std::uint16_t *row, std::uint8_t *argumentCount) {
  if (!name || !*name) return 0;
  // The replacement has to come before the lookup, because some old names are also found as
  // current ones. Below version 200, Area becomes AreaV1 and gives row 98 with one argument; from
  // 200 on it stays Area and gives row 49 with two.
  if (SyntaxVersion() < 200) {
    for (const ObsoleteFunctionName &pair : ObsoleteFunctionNames) {
      if (CompareNoCase(pair.oldName, name) == 0) {
        // Only the local pointer moves, to a text that lives as long as the program; the caller's
        // string is untouched.
        name = pair.currentName;
        // One replacement at most: the new name isn't run through the pairs again.
        break;
      }
    }
  }
  int index = FindBuiltinRow(name);
  if (index < 0) return 0;
  // The index is known to be non-negative and below the row count here, so it fits in 16 bits.
  if (row) *row = static_cast<std::uint16_t>(index);
  if (argumentCount) *argumentCount = static_cast<std::uint8_t>(BuiltinArgumentCount(&g_rows[index]));
  // The token is the same for all built-in functions; the row index is what tells them apart.
  return kTokenBuiltinCall;
}

// Reports that argument k of the function has the wrong type. The constant result of 0 lets a
// handler post the error and fail in a single return statement.
int PostBadArgument(const BuiltinFunctionRow *row, int k) {
  // A k outside 0 to 9 is shown as "0" so that the array is never read past its ends: 2 gives "2",
  // while 12 and -1 both give "0".
  PostError(4, kMsgBadArgumentType, row->name, ArgumentNumberTexts[k < 0 || k > 9 ? 0 : k]);
  return 0;
}

// Same form as PostBadArgument, but for an argument whose value lies outside the permitted range.
// Numbers outside 0 to 9 again appear as "0".
int PostArgumentOutOfRange(const BuiltinFunctionRow *row, int k) {
  PostError(4, kMsgArgumentOutOfRange, row->name, ArgumentNumberTexts[k < 0 || k > 9 ? 0 : k]);
  return 0;
}

// Returns 1 when the result is usable and posts nothing, otherwise posts the reason and returns 0.
// It is to be called on a computed result before that is handed on.
int CheckMathResult(double result, const char *operationName) {
  // The code does double duty: zero means no error, and any other value is the number of the
  // resource text that describes the failure.
  int id = MathErrorCode(result);
  if (id == 0) return 1;
  // Both texts come from the ring of resource buffers, which holds ten at once.
  PostError(4, kMsgMathFailure, LoadResString(static_cast<unsigned>(id)), operationName);
  return 0;
}

}  // namespace cv
