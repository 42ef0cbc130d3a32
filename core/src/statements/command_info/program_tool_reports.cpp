// What a tool of a program's ButtonPad reports to the procedure it calls: the map tools draw
// the gesture; here the tool button is found among the ButtonPads and, once the gesture is
// done, CommandInfo gets the points (1 and 2 the start, 5 and 6 the end, converted into the
// program's coordinate system when read), 3 and 4 the Shift and Ctrl flags and 7 the
// button's id (-1 without one), and the procedure runs.
#include "menus/button_pads.h"
#include "statements/command_info/command_info.h"
#include "windows/map/map_tools.h"
#include "objects/object_values.h"
#include "language/programs/programs.h"

namespace cv {

namespace {

int FindProgramToolButton(unsigned command, ProgramToolButton *out) {
  if (command < kFirstCustomCommand || !out) return 0;
  for (int i = 0; i < CountButtonPads(); ++i) {
    const ButtonPadRecord *pad = GetButtonPad(i);
    if (!pad) continue;
    for (const PadButtonRecord &b : pad->buttons) {
      if (b.kind != kPadToolButton || b.command != command) continue;
      out->command = b.command;
      out->drawMode = b.drawMode;
      out->buttonId = b.buttonId;
      return 1;
    }
  }
  return 0;
}

int RunProgramToolHandler(const ProgramToolButton &button, int count, const DblPoint points[2], const CoordSys &cs,
                          int shift, int control) {
  ClearCommandInfo();
  const CoordSys systems[2] = {cs, cs};
  SetPendingClickPoints(count, points, systems);
  SetCommandInfo(3, kTagLogical, shift ? 1 : 0);
  SetCommandInfo(4, kTagLogical, control ? 1 : 0);
  SetCommandInfo(7, kTagSmallInt, button.buttonId == 0 || button.buttonId == 65535 ? -1 : button.buttonId);
  return RunCustomToolCommand(static_cast<int>(button.command));
}

int RunProgramToolObjectHandler(const ProgramToolButton &button, const ObjectRecord *object, const CoordSys &cs,
                                int shift, int control) {
  ClearCommandInfo();
  int index = 0;
  if (!object || !FindOrAddCoordSys(&cs, &index)) return 0;
  Value v{};
  if (!MakeObjectValueInCs(&v, object, index)) return 0;
  SetCommandInfoValue(1, &v);
  FreeValue(&v);
  SetCommandInfo(3, kTagLogical, shift ? 1 : 0);
  SetCommandInfo(4, kTagLogical, control ? 1 : 0);
  SetCommandInfo(7, kTagSmallInt, button.buttonId == 0 || button.buttonId == 65535 ? -1 : button.buttonId);
  return RunCustomToolCommand(static_cast<int>(button.command));
}

}  // namespace

void InstallProgramToolReports() {
  ProgramToolHooks hooks;
  hooks.findButton = FindProgramToolButton;
  hooks.runHandler = RunProgramToolHandler;
  hooks.runObjectHandler = RunProgramToolObjectHandler;
  SetProgramToolHooks(hooks);
}

}  // namespace cv
