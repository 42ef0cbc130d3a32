// The fields of the preference dialogs: check boxes of one 16-bit field each and option
// groups (controls with their values), shown when a dialog or page opens and followed at
// each click.
#pragma once

#include <iterator>

#include "byte_order.h"
#include "dialogs/dialog_controls.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {
namespace prefs {

inline std::int16_t S16(const unsigned char *s, int pos) { return static_cast<std::int16_t>(GetU16(s + pos)); }
inline void SetU16(unsigned char *s, int pos, int v) { PutU16(s + pos, static_cast<std::uint16_t>(v)); }
inline FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }
inline bool Checked(FwObject dialog, int id) { return IsCtlChecked(Ctl(dialog, id)) != 0; }
inline void Check(FwObject dialog, int id, bool on) { SetCtlChecked(Ctl(dialog, id), on ? 1 : 0); }

// Check boxes of one 16-bit field each, and option groups (controls with their values).
struct CheckField {
  int control, pos;
};
struct OptionField {
  int pos;
  int controls[3];
  int values[3];
  int count;
};

inline void ShowChecks(FwObject dialog, const unsigned char *s, const CheckField *checks, int n) {
  for (int i = 0; i < n; ++i) Check(dialog, checks[i].control, S16(s, checks[i].pos) != 0);
}
inline void ShowOptions(FwObject dialog, const unsigned char *s, const OptionField *options, int n) {
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < options[i].count; ++k)
      Check(dialog, options[i].controls[k], S16(s, options[i].pos) == options[i].values[k]);
}
// A click on one of the controls: the field follows it. 1 when the control was one of them.
inline int ClickField(FwObject dialog, unsigned char *s, int id, const CheckField *checks, int nc,
               const OptionField *options, int no) {
  for (int i = 0; i < nc; ++i)
    if (checks[i].control == id) {
      SetU16(s, checks[i].pos, Checked(dialog, id) ? 1 : 0);
      return 1;
    }
  for (int i = 0; i < no; ++i)
    for (int k = 0; k < options[i].count; ++k)
      if (options[i].controls[k] == id) {
        SetU16(s, options[i].pos, options[i].values[k]);
        ShowOptions(dialog, s, &options[i], 1);
        return 1;
      }
  return 0;
}

inline int PageFields(FwObject dialog, FwEvent *event, unsigned char *s, const CheckField *checks, int nc,
               const OptionField *options, int no) {
  if (event->code == kFwEventCreate) {
    ShowChecks(dialog, s, checks, nc);
    ShowOptions(dialog, s, options, no);
    return 1;
  }
  if (event->code == kFwEventCommand) return ClickField(dialog, s, event->param, checks, nc, options, no);
  return 0;
}

// The table and its length, twice.
#define CV_FIELDS(checks, options) checks, static_cast<int>(std::size(checks)), options, static_cast<int>(std::size(options))

}  // namespace prefs
}  // namespace cv
