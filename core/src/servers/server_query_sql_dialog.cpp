// Dialog 7080: the SELECT of a server table as text. It starts from the text the choices
// make (or the one typed before); Load and Save read and write .sql files, Last shows the
// query the last table was opened with, and Verify has the server check the text without
// reading a row. OK keeps the text as the table's query.
#include <cstdio>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/file_replacement.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "foundation/res_string.h"
#include "servers/server_query_builder.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr unsigned kSqlDialog = 7080;
constexpr int kCtlSqlEdit = 5;
constexpr int kCtlLoad = 6;
constexpr int kCtlSave = 7;
constexpr int kCtlLast = 8;
constexpr int kCtlVerify = 9;
constexpr int kSqlFileKind = 60;
constexpr int kMaxQueryText = 4096;
constexpr unsigned kResLoadTitle = 3913;
constexpr unsigned kResSaveTitle = 3914;

struct SqlDialogRun {
  int result = -1;
};

std::string SqlDialogText(FwObject dialog) {
  std::string text(kMaxQueryText + 1, '\0');
  const int n = GetDialogText(dialog, kCtlSqlEdit, text.data(), kMaxQueryText + 1);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

bool ReadSqlFile(const char *path, std::string *text) {
  char os[4 * kMaxPath];
  if (!PathToOs(path, os, sizeof os)) return false;
  std::FILE *f = std::fopen(os, "rb");
  if (!f) return false;
  // At most the text a query may have; a longer file is cut.
  std::string buffer(kMaxQueryText - 1, '\0');
  const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  buffer.resize(n);
  if (buffer.find('\0') != std::string::npos) buffer.resize(buffer.find('\0'));
  *text = buffer;
  return ok;
}

// The file is written whole beside its target and then takes its place: a full disk or a
// kill leaves the old file as it was.
bool WriteSqlFile(const char *path, const std::string &text) {
  return ReplaceFile(path, text.data(), text.size()) != 0;
}

void LoadSqlFile(FwObject dialog) {
  char path[kMaxPath] = "";
  int kind = kSqlFileKind;
  std::uint16_t view = 0;
  if (ChooseFileToOpen(path, LoadResString(kResLoadTitle), 0, &kind, &view) != kFileDialogAccepted || !path[0])
    return;
  std::string text;
  if (!ReadSqlFile(path, &text)) {
    PostError(4, kMsgSqlFileUnreadable, path, nullptr);
    ShowServerQueryErrors();
    return;
  }
  SetDialogText(dialog, kCtlSqlEdit, text.c_str());
}

void SaveSqlFile(FwObject dialog) {
  const std::string text = SqlDialogText(dialog);
  if (text.empty()) return;
  char path[kMaxPath] = "";
  int kind = kSqlFileKind;
  if (ChooseFileToSave(path, LoadResString(kResSaveTitle), 0, &kind, nullptr, nullptr) != kFileDialogAccepted ||
      !path[0])
    return;
  if (!WriteSqlFile(path, text)) {
    PostError(4, kMsgSqlFileUnwritable, path, nullptr);
    ShowServerQueryErrors();
  }
}

void VerifyTypedQuery(FwObject dialog) {
  int columns = 0;
  if (!VerifyServerQuery(CurrentServerQuery().connection, SqlDialogText(dialog), &columns)) {
    ShowServerQueryErrors();  // the server's own message
    return;
  }
  ShowMessage("%s", ExpandResText(kMsgQueryVerified, {std::to_string(columns)}).c_str());
}

int SqlDialogProc(FwObject dialog, FwEvent *event) {
  auto *run = static_cast<SqlDialogRun *>(GetWinData(dialog));
  if (!run) return 0;
  ServerQueryState &q = CurrentServerQuery();
  if (event->code == kFwEventCreate) {
    LimitDialogText(dialog, kCtlSqlEdit, kMaxQueryText - 1);
    std::string text;
    if (!ServerQueryText(&text)) {
      ShowServerQueryErrors();
      text.clear();
    }
    SetDialogText(dialog, kCtlSqlEdit, text.c_str());
    EnableWin(GetDlgCtl(dialog, kCtlLast), !q.lastQuery.empty());
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlLoad:
      LoadSqlFile(dialog);
      break;
    case kCtlSave:
      SaveSqlFile(dialog);
      break;
    case kCtlLast:
      SetDialogText(dialog, kCtlSqlEdit, q.lastQuery.c_str());
      break;
    case kCtlVerify:
      VerifyTypedQuery(dialog);
      break;
    case kFwOk: {
      const std::string text = TrimServerQuery(SqlDialogText(dialog));
      if (!text.empty()) {
        q.queryText = text;
        q.haveText = true;
      }
      run->result = 1;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

int RunSqlDialog() {
  SqlDialogRun run;
  RunDialog(kDialogKindModal, kSqlDialog, kDialogStyle, SqlDialogProc, &run);
  return run.result;
}

}  // namespace cv
