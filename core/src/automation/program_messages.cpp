// How other applications reach the loaded programs: a text handed to one of a program's
// handler procedures through CommandInfo's message slot. A message for the remote-message
// handler waits in the deferred queue and is delivered when its turn comes (dropped from
// the queue when the program ends, and when it has no such handler switched on); a query runs the
// remote-query handler at once and answers the handler's result as text; a map generator
// message runs the map generator handler at once and answers nothing.
#include <string>
#include <vector>

#include "automation/automation_layer.h"
#include "statements/command_info/command_info.h"
#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "language/programs/program_internal.h"
#include "foundation/mbstring.h"
#include "language/programs/programs.h"
#include "dialogs/progress_meter.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr int kRemoteMessageSlot = 2;
constexpr int kRemoteQuerySlot = 11;
constexpr int kMapGenMessageSlot = 12;

// A program message from the deferred queue, when its turn has come.
void DeliverProgramMessage(void *program, const char *text) {
  auto *p = static_cast<ProgramContext *>(program);
  if (!IsProgramLoaded(p)) return;
  RunProgramTextHandler(p, kRemoteMessageSlot, text ? text : "");
  ClearErrors();
}

}  // namespace

bool RunProgramTextHandler(ProgramContext *program, int slot, const std::string &text) {
  if (!program || !IsProgramLoaded(program)) return false;
  const std::uint32_t offset = ProgramHandlerOffset(program, slot);
  if (!offset) return false;
  // While a program is halted by Stop the message is not handed over, as no handler runs.
  if (HoldBackWhileHalted(program)) return false;
  SetCommandInfo(kCommandInfoMessageSlot, kTagChar, text.c_str());
  HoldBusyFeedback(1);
  RunProgram(program, offset);
  HoldBusyFeedback(0);
  ClearCommandInfoSlot(kCommandInfoMessageSlot);
  return true;
}

ProgramContext *FindProgramByPath(const std::string &path) {
  if (path.empty()) return nullptr;
  for (int i = 0; ProgramContext *p = LoadedProgramAt(i); ++i)
    if (StringsEqualNoCase(path.c_str(), ProgramPath(p))) return p;
  return nullptr;
}

bool QueryProgram(ProgramContext *program, const std::string &text, std::string *answer) {
  if (!RunProgramTextHandler(program, kRemoteQuerySlot, text)) return false;
  // A handler that ended its own program leaves no answer.
  if (!IsProgramLoaded(program)) {
    answer->clear();
    return false;
  }
  const Value *v = &program->functionResult;
  const int width = ValueTextWidth(v) + 1;
  std::vector<char> buffer(static_cast<std::size_t>(width > 1 ? width : 2) + 1, '\0');
  ValueToText(v, buffer.data(), static_cast<int>(buffer.size()), -1);
  *answer = buffer.data();
  return true;
}

void SendMapGenMessage(const std::string &programPath, const std::string &text) {
  RunProgramTextHandler(FindProgramByPath(programPath), kMapGenMessageSlot, text);
}

int SendProgramMessage(ProgramContext *program, const std::string &text) {
  if (!program || !IsProgramLoaded(program)) return 0;
  return QueueProgramMessage(program, text.c_str());
}

void InstallProgramMessages() {
  SetDeferredProgramHandler(&DeliverProgramMessage);
  // A program's messages still queued go when it ends: kept, one would reach whatever
  // program is loaded next at the ended one's place.
  ProgramGoneListeners().Add(&DropProgramMessages);
}

}  // namespace cv
