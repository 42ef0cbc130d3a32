// Query > Select (301): a table, a condition, a sort column and a result name become a
// Select statement; its result is browsed when asked. Table > Append Rows (411): the rows of
// one table copied into another, column by column.
#pragma once

#include <string>

namespace cv {

struct SelectSettings {
  bool accepted = false;
  bool browseResult = true;
  bool findInMap = false;
  std::string table, where, orderBy, into;
};
// "select * from T", then " where C", " order by S" and " into R" for those given.
std::string ComposeSelectStatement(const SelectSettings &s);
int RunSelectDialogCommand();
// The path of a query file chosen by the user (to write it when `save`, else to read it),
// the chooser starting in the folder of query files; the folder the user went to is kept
// for the next time. False when cancelled.
bool ChooseQueryFile(bool save, std::string *path);
// What a query dialog's own steps posted (its file steps, its checks), shown to the user at
// the dialog also while the statement that opened it keeps its errors for a caller.
void ShowDialogErrors();
// After a query dialog's Select ran: its result browsed when asked (an empty result says
// so and fails), and the rows shown in the map window last in front when asked.
int ShowQueryDialogResult(bool browse, bool findInMap);

// "Insert Into T (COL1,..,COLn) Select COL1,..,COLn From S" for the first n columns, n the
// smaller column count of the two tables; empty when either table is not open.
std::string ComposeAppendRowsStatement(const char *source, const char *target);
int RunAppendRowsCommand();
void InstallSelectCommands();

}  // namespace cv
