// The faults of strict dialog scripts' steps, gathered while the object lives (a press of a
// greyed button is refused and the dialog ends cancelled, running nothing): the hooks that
// were set before are put back when it goes.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/framework/fw_dialogs.h"

namespace cvtest {

class ScriptStepFaults {
 public:
  ScriptStepFaults() : previous_(cv::GetFwScriptHooks()) {
    cv::FwScriptHooks hooks = previous_;
    hooks.fault = [](cv::FwObject, std::size_t, int fault) { Seen().push_back(fault); };
    cv::SetFwScriptHooks(hooks);
    Seen().clear();
  }
  ~ScriptStepFaults() { cv::SetFwScriptHooks(previous_); }
  ScriptStepFaults(const ScriptStepFaults &) = delete;
  ScriptStepFaults &operator=(const ScriptStepFaults &) = delete;
  // The faults seen since the last call.
  std::vector<int> Take() {
    std::vector<int> out;
    out.swap(Seen());
    return out;
  }

 private:
  static std::vector<int> &Seen() {
    static std::vector<int> seen;
    return seen;
  }
  cv::FwScriptHooks previous_;
};

}  // namespace cvtest
