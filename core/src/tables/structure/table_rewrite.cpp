// The rewrite-beside-and-swap flow shared by Pack Table and Alter Table (table_rewrite.h).
#include "tables/structure/table_rewrite.h"

#include <cctype>
#include <cstring>

#include "coordsys.h"
#include "error_stack.h"
#include "file_kinds.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "object_store.h"
#include "row_edit.h"
#include "table_indexes.h"
#include "table_structure.h"
#include "tables/structure/table_file_paths.h"
#include "vfile.h"

namespace cv {

namespace {

int g_failStep = 0;

char *DuplicateText(const char *text) {
  if (!text) return nullptr;
  char *copy = nullptr;
  const std::size_t n = std::strlen(text) + 1;
  if (!falloc2(n, &copy, nullptr)) return nullptr;
  std::memcpy(copy, text, n);
  return copy;
}

int Fail(TableRewrite *w, const char *name) {
  PostError(4, w->failMessage, name, nullptr);
  return 0;
}

void RemoveMade(TableRewrite *w) {
  for (const std::string &p : w->made) RemoveFile(p.c_str());
}

}  // namespace

void SetRestructureFailureStep(int step) { g_failStep = step; }

int TakeRewriteFailureStep() {
  const int step = g_failStep;
  g_failStep = 0;
  return step;
}

std::string TableFileOnDisk(const std::string &path) {
  if (path.empty() || TableFileExists(path)) return path;
  std::string ext = ExtensionOf(path);
  for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string lower = WithExtension(path, ext);
  if (TableFileExists(lower)) return lower;
  for (char &c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string upper = WithExtension(path, ext);
  return TableFileExists(upper) ? upper : std::string();
}

int BeginTableRewrite(TableRewrite *w, TableRecord *t, const FieldDef *fields, int count, int version,
                      const char *description, const char *aliasBase, unsigned failMessage) {
  w->table = t;
  w->storage = t->members[0];
  w->failMessage = failMessage;
  w->failStep = TakeRewriteFailureStep();
  TableStorage *s = w->storage;
  w->tab = TableFileOnDisk(TableFilePath(s->tabFile));
  if (w->tab.empty()) return Fail(w, t->name);
  const std::size_t slash = w->tab.rfind('/');
  w->dir = slash == std::string::npos ? std::string() : w->tab.substr(0, slash + 1);
  // The copy is named as the table's replacement files are ("<name>.~cv<process>.new.tab"
  // and its data and object files): a process killed while it fills them leaves names that
  // the next open of the table removes.
  const std::string replacement = TableReplacementName(w->tab.c_str(), ".tab");
  if (replacement.empty() || replacement.size() >= sizeof w->temp) return Fail(w, t->name);
  strcpyn(w->temp, replacement.c_str(), sizeof w->temp);
  RemoveFile(w->temp);
  TableStorage *n = NewTableStorage();
  if (!n || !falloc2(sizeof(FieldDef) * static_cast<std::size_t>(count), &n->fields, nullptr)) {
    FreeTableStorage(n);
    return Fail(w, t->name);
  }
  for (int i = 0; i < count; ++i) {
    strcpyn(n->fields[i].name, fields[i].name, sizeof n->fields[i].name);
    n->fields[i].type = fields[i].type;
    n->fields[i].width = fields[i].width;
    n->fields[i].decimals = fields[i].decimals;
  }
  n->fieldCount = count;
  n->source.kind = s->source.kind;
  n->source.options = s->source.options;
  n->tableVersion = n->readEntireVersion = n->editVersion = version;
  n->description = DuplicateText(description);
  char alias[kTableNameSize];
  unsigned counter = 0;
  MakeNumberedTableName(alias, aliasBase, &counter);
  strcpyn(n->name, alias, sizeof n->name);
  n->tabFile = NewVFileHandle(w->temp, kKindTable);
  if (!n->tabFile) {
    FreeTableStorage(n);
    return Fail(w, t->name);
  }
  int ok = RecreateTableEmpty(n, 1) && FindTableEntry(alias, nullptr, &w->copy, 1) && w->copy;
  // The copy's rows are no operation of the user's: they keep the user's undo as it was.
  if (ok) w->copy->members[0]->undoOff = 1;
  if (ok && HasObjectStore(&s->objects) && t->objectMember) {
    CoordSys cs{};
    ok = GetBaseTableCoordSys(s, &cs) && CreateMapForTable(alias, &cs);
  }
  if (!ok) EndTableCopy(w, 0);
  return ok;
}

int EndTableCopy(TableRewrite *w, int ok) {
  if (w->copy) {
    if (ok && w->copy->members[0]->editStore) ok = SaveNewTableRows(w->copy->members[0]);
    if (!ok) RollbackTable(w->copy->members[0]);
    CloseTable(w->copy);
    w->copy = nullptr;
  }
  // Blocks of the copy's files still cached would otherwise be written later, to files
  // that are moved or deleted by then.
  VFileFlushBlocks(-1);
  w->made.clear();
  for (const char *ext : {".tab", ".dat", ".dbf", ".map", ".id", ".ind", ".TAB", ".DAT", ".DBF", ".MAP", ".ID",
                          ".IND"}) {
    const std::string p = WithExtension(w->temp, ext);
    if (TableFileExists(p)) w->made.push_back(p);
  }
  // What a failed save of the copy may have left of its journal.
  for (const std::string &p : w->made)
    if (TableFileExists(p + "-journal")) RemoveFile((p + "-journal").c_str());
  if (!ok) {
    RemoveMade(w);
    return Fail(w, w->table->name);
  }
  return 1;
}

int SwapTableFiles(TableRewrite *w, const std::vector<std::string> &olds, bool everyNewPlaced, bool everyOldReplaced,
                   const std::vector<std::string> &indexedColumns) {
  struct Move {
    std::string old, fresh;
  };
  std::vector<Move> moves;
  for (const std::string &name : olds) {
    const std::string old = TableFileOnDisk(name);
    if (old.empty()) continue;
    std::string fresh;
    for (const std::string &m : w->made)
      if (StringsEqualNoCase(ExtensionOf(m).c_str(), ExtensionOf(old).c_str())) fresh = m;
    if (fresh.empty() && everyOldReplaced) {
      RemoveMade(w);
      return Fail(w, w->table->name);
    }
    moves.push_back({old, fresh});
  }
  if (everyNewPlaced)
    for (const std::string &m : w->made) {
      bool placed = false;
      for (const Move &v : moves) placed = placed || v.fresh == m;
      if (!placed) {
        RemoveMade(w);
        return Fail(w, w->table->name);
      }
    }

  OpenTableOptions o{};
  char keepName[kTableNameSize];
  strcpyn(keepName, w->table->name, sizeof keepName);
  o.alias = keepName;
  o.hide = w->table->hidden;
  CloseTable(w->table);
  w->table = nullptr;
  w->storage = nullptr;
  int step = 0;
  auto rename = [&](const std::string &from, const std::string &to) {
    ++step;
    if (w->failStep && step == w->failStep) return false;
    return RenameFile(from.c_str(), to.c_str()) == 0;
  };
  std::vector<std::string> parked;  // per move, where the old file went
  int ok = 1;
  for (const Move &v : moves) {
    char park[kMaxPath];
    if (!MakeTempFileName(park, w->dir.empty() ? nullptr : w->dir.c_str())) {
      ok = 0;
      break;
    }
    if (!rename(v.old, park)) {
      RemoveFile(park);
      ok = 0;
      break;
    }
    parked.push_back(park);
  }
  std::size_t moved = 0;
  for (; ok && moved < moves.size(); ++moved)
    if (!moves[moved].fresh.empty() && !rename(moves[moved].fresh, moves[moved].old)) ok = 0;
  if (!ok) {
    for (std::size_t i = moved; i-- > 0;)
      if (!moves[i].fresh.empty()) RenameFile(moves[i].old.c_str(), moves[i].fresh.c_str());
    for (std::size_t i = parked.size(); i-- > 0;) RenameFile(parked[i].c_str(), moves[i].old.c_str());
    RemoveMade(w);
    OpenTableFile(w->tab.c_str(), &o);
    PostError(4, w->failMessage, keepName, nullptr);
    return 0;
  }
  for (const std::string &p : parked) RemoveFile(p.c_str());
  RemoveMade(w);
  if (!OpenTableFile(w->tab.c_str(), &o)) return 0;
  TableRecord *again = nullptr;
  FindTableEntry(keepName, nullptr, &again, 1);
  for (const std::string &column : indexedColumns) {
    int index = -1;
    if (again && FindColumn(again, column.c_str(), &index) &&
        !EnsureColumnIndex(again->members[0], index, 0, nullptr, nullptr))
      return 0;
  }
  return 1;
}

}  // namespace cv
