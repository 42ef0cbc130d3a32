// Every writer killed at every step: the launcher runs a statement that changes files of a
// folder with a library preloaded (step_killer.c) that sends it SIGKILL just before its n-th
// change of the folder (a file made or opened for writing, renamed or removed), for each n
// up to the last change the whole run makes. A new run in the folder then opens what the
// writer wrote, as a user would. Whatever the step, the folder then holds, byte for byte,
// what it held before the write or what the whole write leaves: never a part of the write,
// never a name of the dead process. What a kill at each step leaves is taken from one whole
// run, in which the library copies the folder aside just before each step (the files a
// run killed there leaves, for one launch instead of one a step).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app_support.h"
#include "lxx_assembler_support.h"
#include "test_support.h"

namespace {
namespace writer_step_kills_test {

namespace fs = std::filesystem;

using Snapshot = apptest::FolderFiles;

// What a folder holds, subfolders with their files: each file by its path below the
// folder, each subfolder by its path with a "/" after it.
Snapshot Take(const std::string &folder) {
  Snapshot out;
  for (const auto &e : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(e.path(), folder).string();
    if (e.is_directory()) out[name + "/"] = "";
    else if (e.is_regular_file()) out[name] = cvtest::ReadWhole(e.path().string());
  }
  return out;
}

void PutBack(const std::string &folder, const Snapshot &s) {
  for (const auto &e : fs::directory_iterator(folder)) fs::remove_all(e.path());
  for (const auto &[name, bytes] : s) {
    if (name.back() == '/') {
      fs::create_directories(folder + "/" + name);
      continue;
    }
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << bytes;
  }
}

struct Writer {
  const char *what;
  // Run whole, in the folder, before each write.
  std::string setup;
  // The write.
  std::string write;
  // Run after the write in a new launcher: opens what was written, as a user does next.
  std::string look;
  // Rows of a table "big.tab" of points made before the setup (0: none).
  int rows = 0;
  // A folder made inside the folder before the setup ("": none).
  const char *subfolder = "";
  // The answers to the write's dialogs ("": none), "@DIR@" standing for the folder.
  std::string answers{};
  // Each write into a file of the folder is a step too: a file changed in place is caught
  // between two of its writes.
  bool writes = false;
};

std::string ManyPoints(const std::string &folder, int rows);

// All a new run is given of the folder: every entry below it by name, with its kind, its
// permissions and, for a file, its bytes.
Snapshot Entries(const std::string &folder) {
  Snapshot out;
  for (const auto &e : fs::recursive_directory_iterator(folder)) {
    const auto status = e.symlink_status();
    std::string &what = out[fs::relative(e.path(), folder).string()];
    what = std::to_string(static_cast<int>(status.type())) + " " + std::to_string(static_cast<int>(status.permissions())) + "\n";
    if (status.type() == fs::file_type::regular) what += cvtest::ReadWhole(e.path().string());
  }
  return out;
}

const char kPoints[] =
    "Create Table pts (id Integer, name Char(12)) File \"pts.tab\"\n"
    "Create Map For pts CoordSys Earth Projection 1, 0\n"
    "Insert Into pts (id, name, obj) Values (1, \"one\", CreatePoint(1, 2))\n"
    "Insert Into pts (id, name, obj) Values (2, \"two\", CreatePoint(3, 4))\n"
    "Insert Into pts (id, name, obj) Values (3, \"three\", CreatePoint(5, 6))\n"
    "Commit Table pts\n"
    "Close All\n";

const std::string kUtm = " CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0";

// A program that writes "log.txt" of the current folder through a file number: opened
// with the mode given, written a line at a time, and closed (or left for the program's end
// to close).
std::string LogWritingProgram(const char *name, const char *mode, bool closes) {
  std::string listing = std::string("proc Main\n  code 252 kw:Open kw:File 253 \"log.txt\" 255 kw:For kw:") + mode +
                        " kw:As 253 #1 255 254\n";
  for (const char *line : {"first line of the new text", "second line", "third line, the last"})
    listing += std::string("       252 kw:Print kw:# 253 #1 255 kw:, 253 \"") + line + "\" 255 254\n";
  if (closes) listing += "       252 kw:Close kw:File 253 #1 255 254\n";
  listing += "       248\nendproc\n";
  return "Run Application \"" + cvtest::WriteProgram(name, listing) + "\"\n";
}

std::vector<Writer> Writers() {
  const std::string points = kPoints;
  const std::string open = "Open Table \"pts.tab\" As pts\n";
  const std::string look = "Open Table \"pts.tab\" As pts\nPrint TableInfo(pts, 8) + \" \" + NumCols(pts)\n";
  const std::string mapLook = look + "Print TableInfo(pts, 5) + \" \" + TableInfo(pts, 29)\n";
  const std::string split = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/split/towns";
  const std::string layers = "Import \"in.dxf\" Type \"DXF\" Layer \"NOTES\" Into \"notes.tab\" Layer \"WALLS\" Into \"walls.tab\"";
  const std::string drawing = "Save File \"" + std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/dxf/entities.dxf\" As \"in.dxf\"\n" + layers + "\nClose All\n";
  const std::string spread = "Import \"in.dxf\" Type \"DXF\" Layer \"NOTES\" Into \"notes.tab\" Layer \"WALLS\" Into \"into/walls.tab\"";
  const std::string spreadDrawing = "Save File \"" + std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/dxf/entities.dxf\" As \"in.dxf\"\n" + spread + "\nClose All\n";
  const std::string grid = "Register Table \"terrain.asc\" Type \"GRID\"" + kUtm + " Into \"terrain\"\n";
  const std::string twoTables = points + open + "Map From pts\nClose All\n";
  const std::string layout = open + "Map From pts\nDim m As Integer\nm = FrontWindow()\nLayout\nDim l As Integer\n"
                             "l = FrontWindow()\nSet CoordSys Layout Units \"in\"\n"
                             "Create Frame Into Window l (0.5, 0.5) (4, 3) From Window m\n";
  return {
      // Files copied, appended to and renamed: the copy's many writes never leave a part.
      {"Save File over a file", "Save File \"terrain.prj\" As \"log.txt\"\n", "Save File \"terrain.asc\" As \"log.txt\"\n",
       "", 0, "", "", true},
      {"Save File Append", "Save File \"terrain.prj\" As \"log.txt\"\n",
       "Save File \"terrain.asc\" As \"log.txt\" Append\n", "", 0, "", "", true},
      // A program's file written through its number: the old text or the whole new one.
      {"Open File For Output over a file", "Save File \"terrain.prj\" As \"log.txt\"\n",
       LogWritingProgram("step_output.lxx", "Output", true), "", 0, "", "", true},
      {"Open File For Append", "Save File \"terrain.prj\" As \"log.txt\"\n",
       LogWritingProgram("step_append.lxx", "Append", true), "", 0, "", "", true},
      {"Open File For Output closed as the program ends", "Save File \"terrain.prj\" As \"log.txt\"\n",
       LogWritingProgram("step_output_open.lxx", "Output", false), "", 0, "", "", true},
      {"Rename File into another folder", "Save File \"terrain.asc\" As \"log.txt\"\n",
       "Rename File \"log.txt\" As \"into/log.txt\"\n", "", 0, "into", "", true},
      {"Save Window", twoTables, open + "Map From pts\nSave Window FrontWindow() As \"map.png\" Type \"PNG\"\n", "", 0,
       "", "", true},
      {"Save Window over a picture", twoTables + open + "Map From pts\nSave Window FrontWindow() As \"map.png\" Type \"PNG\" Width 2 Units \"in\"\nClose All\n",
       open + "Map From pts\nSave Window FrontWindow() As \"map.png\" Type \"PNG\"\n", "", 0, "", "", true},
      {"Print of a layout to a file", points, layout + "PrintWin Window l File \"layout.pdf\"\n", "", 0, "", "", true},
      {"Save Workspace over a workspace", points + open + "Save Workspace As \"work.wor\"\nClose All\n",
       open + "Map From pts\nSave Workspace As \"work.wor\"\n", "", 0, "", "", true},
      {"Export over a file", points + open + "Export pts Into \"out.csv\" Type \"CSV\"\nClose All\n",
       open + "Export pts Into \"out.csv\" Type \"CSV\" Delimiter \";\" Overwrite\n", "", 0, "", "", true},
      {"Commit Table As dBASE", points, open + "Commit Table pts As \"copy.dbf\" Type DBF\n", "", 0, "", "", true},
      {"Commit Table As a query", points, open + "Select * From pts Where id > 1 Into q\nCommit Table q As \"q.tab\" Type QUERY\n",
       "Open Table \"q.tab\" As q\nPrint TableInfo(q, 8)\n", 0, "", "", true},
      {"Commit Table As of its writes", points, open + "Commit Table pts As \"copy.tab\"\n",
       "Open Table \"copy.tab\" As c\nPrint TableInfo(c, 8)\n", 0, "", "", true},
      {"Commit Table As", points, open + "Commit Table pts As \"copy.tab\"\n",
       "Open Table \"copy.tab\" As c\nPrint TableInfo(c, 8)\n"},
      {"Commit Table As over a table", points + open + "Select * From pts Where id = 1 Into one\n"
                                                       "Commit Table one As \"copy.tab\"\nClose All\n",
       open + "Commit Table pts As \"copy.tab\"\n", "Open Table \"copy.tab\" As c\nPrint TableInfo(c, 8)\n"},
      {"Commit Table", points, open + "Update pts Set name = \"changed\" Where RowID = 2\nDelete From pts Where RowID = 3\n"
                                      "Commit Table pts\n",
       look},
      {"Create Index", points, open + "Create Index On pts (name)\n", look},
      {"Drop Index", points + open + "Create Index On pts (name)\nClose All\n", open + "Drop Index pts (name)\n", look},
      {"Pack Table", points + open + "Delete From pts Where RowID = 2\nCommit Table pts\nClose All\n",
       open + "Pack Table pts Graphic Data\n", look},
      {"Alter Table", points + open + "Create Index On pts (id)\nClose All\n",
       open + "Alter Table pts (Add extra Integer Drop name)\n", look},
      {"Commit Table As of the redistricter's district table", points,
       open + "Map From pts\nCreate Redistricter pts By name With Count, Brush\n"
              "Commit Table Redistricting As \"districts.tab\"\n",
       "Open Table \"districts.tab\" As d\nPrint TableInfo(d, 8) + \" \" + NumCols(d)\n"},
      {"Commit Table of rows the redistricter assigned", points,
       open + "Map From pts\nCreate Redistricter pts By name With Count\n"
              "Select * From pts Where id = 1\nRun Menu Command 706\n"
              "Select * From pts Where id = 2\nRun Menu Command 705\nCommit Table pts\n",
       open + "Select * From pts Where name = \"one\" Into q\nPrint TableInfo(q, 8)\n"},
      // A new table's files made as one: never a data file without its definition.
      {"Create Table", "", "Create Table made (id Integer, name Char(10)) File \"made.tab\"\n",
       "Open Table \"made.tab\" As made\nPrint NumCols(made)\n"},
      // A table's files, or its object files, removed as one: never some of them.
      {"Drop Table", points, open + "Drop Table pts\n", look},
      {"Drop Map", points, open + "Drop Map pts\n", look},
      // Every file under the new name, or every one under the old.
      {"Rename Table", points, open + "Rename Table pts As \"moved.tab\"\n",
       look + "Open Table \"moved.tab\" As moved\nPrint TableInfo(moved, 8)\n"},
      // The table's object files made as one: the table mappable with its whole new map,
      // or as it was (no map, or its old one).
      {"Create Map", points + open + "Drop Map pts\nClose All\n",
       open + "Create Map For pts CoordSys Earth Projection 1, 0\n", mapLook},
      {"Create Map over a map", points, open + "Create Map For pts" + kUtm + "\n", mapLook},
      // Into a folder of its own: the list of the renames lies beside the old files.
      {"Rename Table into another folder", points, open + "Rename Table pts As \"into/moved.tab\"\n",
       look + "Open Table \"into/moved.tab\" As moved\nPrint TableInfo(moved, 8)\n", 0, "into"},
      // A dBASE file and the .cpg naming its set: both old or both new (the new file
      // beside the old .cpg is read in the old set).
      {"Export dBASE over a dBASE file of another set",
       points + open + "Select * From pts Where id = 1 Into one\n"
                       "Export one Into \"out.dbf\" Type \"DBF\" Charset \"UTF-8\"\nClose All\n",
       open + "Export pts Into \"out.dbf\" Type \"DBF\" Charset \"ISO8859_5\" Overwrite\n", ""},
      {"Export CSV", points, open + "Export pts Into \"out.csv\" Type \"CSV\" Overwrite\n", ""},
      {"Export DXF", points, open + "Export pts Into \"out.dxf\" Type \"DXF\" Overwrite\n", ""},
      {"Export interchange", points, open + "Export pts Into \"out.mif\" Overwrite\n", ""},
      {"Import over a table", points + open + "Export pts Into \"out.mif\"\nSelect * From pts Where id = 1 Into one\n"
                                              "Commit Table one As \"back.tab\"\nClose All\n",
       "Import \"out.mif\" Into \"back.tab\" Overwrite\n", "Open Table \"back.tab\" As b\nPrint TableInfo(b, 8)\n"},
      {"Import of a drawing over a table",
       points + open + "Export pts Into \"out.dxf\" Type \"DXF\"\nSelect * From pts Where id = 1 Into one\n"
                       "Commit Table one As \"back.tab\"\nClose All\n",
       "Import \"out.dxf\" Type \"DXF\" Into \"back.tab\" Overwrite\n",
       "Open Table \"back.tab\" As b\nPrint TableInfo(b, 8)\n"},
      {"Import of features over a table",
       points + open + "Select * From pts Where id = 1 Into one\nCommit Table one As \"back.tab\"\nClose All\n"
                       "Save File \"" + std::string(CV_SOURCE_DIR) + "/core/tests/app/data/two_sites.gml\" As \"in.gml\"\n",
       "Import \"in.gml\" Type \"GML\" Into \"back.tab\" Overwrite\n",
       "Open Table \"back.tab\" As b\nPrint TableInfo(b, 8)\n"},
      // A split pair's main and lookup tables and the view over them: all three old or
      // all three new (the view opened over tables of the other import fails, or shows
      // rows it never had).
      {"Import of a split pair over its tables",
       "Save File \"" + split + ".cvf\" As \"in.cvf\"\nSave File \"" + split + ".cvd\" As \"in.cvd\"\n"
       "Import \"in.cvf\" Into \"back.tab\"\nClose All\nOpen Table \"back1.tab\" As m\n"
       "Update m Set name = \"old\" Where RowID = 3\nCommit Table m\nClose All\n",
       "Import \"in.cvf\" Into \"back.tab\" Overwrite\n",
       "Open Table \"back.tab\" As b\nFetch Last From b\nPrint TableInfo(b, 8) + \" \" + b.county + \" \" + b.name\n"},
      // A drawing of two layers into a table each, over tables an earlier import made and a
      // row of each deleted since: both old or both new (a kill between the two tables'
      // moves left one of each).
      {"Import of a drawing's layers over their tables",
       drawing + "Open Table \"notes.tab\" As n\nOpen Table \"walls.tab\" As w\nDelete From n Where RowID = 1\n"
                 "Delete From w Where RowID = 1\nCommit Table n\nCommit Table w\nClose All\n",
       layers + " Overwrite\n",
       "Open Table \"notes.tab\" As n\nOpen Table \"walls.tab\" As w\nPrint TableInfo(n, 8) + \" \" + TableInfo(w, 8)\n"},
      // The same with the layers' tables in two folders: both old or both new, whichever
      // folder the next run opens first (a kill between the two folders' moves left one
      // new and one old).
      {"Import of a drawing's layers over their tables in two folders",
       spreadDrawing + "Open Table \"notes.tab\" As n\nOpen Table \"into/walls.tab\" As w\nDelete From n Where RowID = 1\n"
                       "Delete From w Where RowID = 1\nCommit Table n\nCommit Table w\nClose All\n",
       spread + " Overwrite\n",
       "Open Table \"into/walls.tab\" As w\nOpen Table \"notes.tab\" As n\nPrint TableInfo(n, 8) + \" \" + TableInfo(w, 8)\n",
       0, "into"},
      // The cosmetic objects saved into a new table through the menu: the table whole with
      // its objects, or none (a kill after the table was made left it empty).
      {"Save of the cosmetic objects into a new table", points,
       open + "Map From pts\nInsert Into Cosmetic1 (obj) Values (CreatePoint(1, 2))\n"
              "Insert Into Cosmetic1 (obj) Values (CreatePoint(3, 4))\nRun Menu Command 809\n",
       open + "Open Table \"drawn.tab\" As d\nPrint TableInfo(d, 8)\n", 0, "",
       "dialog 3590\nitem 4 0\nok\ndialog 2582\ntype 1152 \"@DIR@/drawn.tab\"\nok\n"},
      {"Save Workspace", points, open + "Map From pts\nSave Workspace As \"work.wor\"\n", ""},
      {"Save CWS", points, open + "Map From pts\nSave CWS Window (FrontWindow()) Default FrontWindow() As \"work.cws\"\n", ""},
      {"Relief Shade", grid, "Open Table \"terrain\" As terrain\nRelief Shade Grid terrain Horizontal 135 Vertical 45 "
                             "Scale 50\n",
       "Open Table \"terrain\" As terrain\n"},
      {"Relief Shade again", grid + "Open Table \"terrain\" As terrain\n"
                                    "Relief Shade Grid terrain Horizontal 135 Vertical 45 Scale 50\nClose All\n",
       "Open Table \"terrain\" As terrain\nRelief Shade Grid terrain Horizontal 300 Vertical 30 Scale 20\n",
       "Open Table \"terrain\" As terrain\n"},
      {"Register Table of a grid", "", grid, "Open Table \"terrain\" As terrain\n"},
      {"Register Table of an image",
       points + open + "Create Grid From pts With id Into \"heights.tif\" Inflect 0 Cell Size 0.5 "
                       "Interpolate With \"IDW\" Using 0\nClose All\n",
       "Register Table \"heights.tif\" Type \"RASTER\" Into \"image\"\n",
       "Open Table \"image\" As image\nPrint TableInfo(image, 8)\n"},
      {"Create Grid", points, open + "Create Grid From pts With id Into \"heights.tif\" Inflect 0 Cell Size 0.5 "
                                     "Interpolate With \"IDW\" Using 0\n",
       "Open Table \"heights\" As heights\nPrint TableInfo(heights, 8)\n"},
      {"Create Grid again", points + open + "Create Grid From pts With id Into \"heights.tif\" Inflect 0 Cell Size 1 "
                                            "Interpolate With \"IDW\" Using 0\nClose All\n",
       open + "Create Grid From pts With id Into \"heights.tif\" Inflect 0 Cell Size 0.5 "
              "Interpolate With \"IDW\" Using 0\n",
       "Open Table \"heights\" As heights\n"},
      // Points enough for the copy to keep some in working files for its index.
      {"Commit Table As of many points", "", "Open Table \"big.tab\" As big\nCommit Table big As \"copy.tab\"\n",
       "Open Table \"copy.tab\" As c\nPrint TableInfo(c, 8)\n", 25000},
      // Keys enough for more than one sorted run: the build sorts them in a working file.
      {"Create Index of many rows", "", "Open Table \"big.tab\" As big\nCreate Index On big (id)\n",
       "Open Table \"big.tab\" As big\nPrint TableInfo(big, 8)\n", 25000},
      // Every row changed: the save's journal keeps the whole data file, a copy large
      // enough to be let go of beside the rest of the run once the save took effect.
      {"Commit Table of every row of many points", "",
       "Open Table \"big.tab\" As big\nUpdate big Set x = x + 1\nCommit Table big\n",
       "Open Table \"big.tab\" As big\nFetch Last From big\nPrint big.x\n", 25000},
  };
}

TEST(WriterStepKills, EachWriterKilledAtEachStepLeavesTheOldFilesOrTheNewOnesWhole) {
  const std::vector<Writer> writers = Writers();
  for (std::size_t k = 0; k < writers.size(); ++k) {
    const Writer &w = writers[k];
    SCOPED_TRACE(w.what);
    const std::string folder = cvtest::FreshFolder("step_kills_" + std::to_string(k));
    fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/relief/terrain.asc", folder + "/terrain.asc");
    fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/relief/terrain.prj", folder + "/terrain.prj");
    if (*w.subfolder) fs::create_directory(folder + "/" + w.subfolder);
    if (w.rows) {
      // The table of many points is made once a run and copied for each writer.
      ASSERT_TRUE(apptest::CopyMadeOnce(
          "step_kills_points_" + std::to_string(w.rows),
          [&](const std::string &made) {
            const auto run = apptest::RunLauncher("", ManyPoints(made, w.rows), "", made);
            ASSERT_EQ(run.status, 0) << run.err;
          },
          {folder}));
    }
    if (w.setup == kPoints) {
      // The points table most writers start from names no folder: made once and copied.
      ASSERT_TRUE(apptest::CopyMadeOnce(
          "step_kills_points",
          [&](const std::string &made) {
            const auto run = apptest::RunLauncher("", w.setup, "", made);
            ASSERT_EQ(run.status, 0) << run.err;
          },
          {folder}));
    } else if (!w.setup.empty()) {
      const auto made = apptest::RunLauncher("", w.setup, "", folder);
      ASSERT_EQ(made.status, 0) << made.err;
    }
    const Snapshot before = Take(folder);
    const Snapshot given = Entries(folder);
    // What a new run sees of the folder as it was, and then after the whole write.
    auto lookAt = [&]() {
      const auto seen = apptest::RunLauncher("", w.look, "", folder);
      return std::to_string(seen.status) + " " + seen.out;
    };
    const std::string seenBefore = lookAt();
    const Snapshot old = Take(folder);
    PutBack(folder, before);
    const std::string log = cvtest::TempDir() + "/step_kills.log";
    fs::remove(log);
    // The whole write keeps the folder as it was before each of its steps: what the write
    // killed at that step leaves.
    const std::string kept = cvtest::FreshFolder("step_kills_kept_" + std::to_string(k));
    std::string args;
    if (!w.answers.empty()) {
      std::string text = w.answers;
      for (std::size_t at = text.find("@DIR@"); at != std::string::npos; at = text.find("@DIR@")) text.replace(at, 5, folder);
      const std::string file = cvtest::TempDir() + "/step_kills_answers.txt";
      cvtest::WriteWhole(file, text);
      args = "--answers '" + file + "'";
    }
    const std::string environment =
        apptest::StepSnapshotEnvironment(folder, log, kept) + (w.writes ? " CV_STEP_KILL_WRITES=1" : "");
    const auto whole = apptest::RunLauncher(args, w.write, environment, folder);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const int steps = apptest::StepKillerSteps(log);
    ASSERT_GT(steps, 0) << "the write changed nothing";
    const Snapshot written = Entries(folder);
    const std::string seenAfter = lookAt();
    const Snapshot fresh = Take(folder);
    ASSERT_TRUE(fresh != old) << "the write changed nothing";
    // A new run is given only the folder's files: for files it was already given (the
    // folder before the write, after the whole write, or a step's that another step
    // left alike), what it saw and left then is what it sees and leaves again.
    std::map<Snapshot, std::pair<std::string, Snapshot>> looked = {{given, {seenBefore, old}},
                                                                   {written, {seenAfter, fresh}}};
    for (int at = 1; at <= steps; ++at) {
      SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
      apptest::PutBackStepSnapshot(folder, kept, at);
      const Snapshot left = Entries(folder);
      auto known = looked.find(left);
      if (known == looked.end()) {
        const std::string seenNow = lookAt();
        known = looked.emplace(left, std::pair{seenNow, Take(folder)}).first;
      }
      const std::string &seen = known->second.first;
      const Snapshot &after = known->second.second;
      const bool isOld = after == old, isNew = after == fresh;
      EXPECT_TRUE(isOld || isNew) << "left: " << apptest::FolderFileNames(after) << "\nold:  " << apptest::FolderFileNames(old) << "\nnew:  " << apptest::FolderFileNames(fresh);
      EXPECT_EQ(seen, isNew ? seenAfter : seenBefore);
    }
  }
}

}  // namespace writer_step_kills_test
}  // namespace

namespace {
namespace writer_step_kills_test {

// A table of many rows ("big.tab") in the folder, made by the launcher from a text file.
std::string ManyPoints(const std::string &folder, int rows) {
  {
    std::ofstream text(folder + "/big.txt", std::ios::binary);
    text << "id,x,y\n";
    for (int i = 1; i <= rows; ++i) text << i << "," << (i % 997) * 0.01 - 5 << "," << 45 + (i % 991) * 0.004 << "\n";
  }
  return "Register Table \"big.txt\" Type ASCII Delimiter 44 Titles Into \"bigtext.tab\"\n"
         "Open Table \"bigtext.tab\" As t\nCommit Table t As \"big.tab\"\nClose Table t\n"
         "Open Table \"big.tab\" As big\nCreate Map For big CoordSys Earth Projection 1, 0\n"
         "Update big Set obj = CreatePoint(x, y)\nCommit Table big\nClose All\n";
}

// The first step of the log whose line names the text; 0 when none does.
int FirstStepNaming(const std::string &log, const std::string &text) {
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.find(text) != std::string::npos) return std::atoi(line.c_str());
  return 0;
}

// A request to end the run (SIGTERM) that comes while long work writes a table's new
// files stops the work at once: the run ends without the change, the table whole as it
// was, and nothing of the work stays in the folder.
TEST(WriterStepKills, ARequestToEndTheRunStopsLongWorkWithTheTableWhole) {
  struct Work {
    const char *what, *statement;
  } works[] = {
      {"Alter Table", "Alter Table big (Add extra Integer)"},
      {"Pack Table", "Pack Table big Graphic Data"},
  };
  const std::string folder = cvtest::FreshFolder("step_signals");
  const auto made = apptest::RunLauncher("", ManyPoints(folder, 20000), "", folder);
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char *file : {"big.txt", "bigtext.tab"}) fs::remove(folder + "/" + file);
  const Snapshot before = Take(folder);
  const std::string look = "Open Table \"big.tab\" As big\nPrint TableInfo(big, 8) + \" \" + NumCols(big)\n";
  const auto seenBefore = apptest::RunLauncher("", look, "", folder);
  ASSERT_EQ(seenBefore.out, "20000 3\n");
  const Snapshot old = Take(folder);
  for (const Work &w : works) {
    SCOPED_TRACE(w.what);
    const std::string run = "Open Table \"big.tab\" As big\n" + std::string(w.statement) + "\nPrint \"after\"\n";
    const std::string log = cvtest::TempDir() + "/step_signals.log";
    PutBack(folder, before);
    fs::remove(log);
    ASSERT_EQ(apptest::RunLauncher("", run, apptest::StepKillerEnvironment(folder, 0, log), folder).status, 0);
    // The request comes as the new data file is made, before any row is in it.
    const int at = FirstStepNaming(log, ".new.dat");
    ASSERT_GT(at, 0) << cvtest::ReadWhole(log);
    PutBack(folder, before);
    fs::remove(log);
    const auto stopped =
        apptest::RunLauncher("", run, apptest::StepKillerEnvironment(folder, at, log, SIGTERM), folder);
    EXPECT_NE(stopped.status, 0);
    EXPECT_EQ(stopped.out, "") << "the run went on";
    const auto seen = apptest::RunLauncher("", look, "", folder);
    EXPECT_EQ(seen.out, "20000 3\n");
    const Snapshot after = Take(folder);
    EXPECT_TRUE(after == old) << apptest::FolderFileNames(after) << "\n" << cvtest::ReadWhole(log);
  }
}

}  // namespace writer_step_kills_test
}  // namespace
