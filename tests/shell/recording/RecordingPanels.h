// The recording panels of the shell's test bundle: six sub-panels exported
// under the six getter names, each writing what the shell asks of it into
// one log, and failing on demand.
#pragma once

#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/ui.h"

namespace recording {

struct Panel {
  int number = 0;               // 1..6, the getter's place in the tab order
  ControlRef pane = nullptr;    // given by Initialize
  bool paneVisibleAtSync = false;
  bool paneActiveAtSync = false;
};

struct State {
  // One entry per call: "<number>:<call>", e.g. "3:Sync0", "1:Open".
  std::vector<std::string> log;
  // Bit n-1 set: panel n's getter answers NULL / its Prologue fails.
  unsigned failGetter = 0;
  unsigned failPrologue = 0;
  // The live panels, by number (NULL when not made or terminated).
  Panel* panels[7] = {};
  // When set, each Sync towards the ticket writes "com.orvel.test.LastWriter"
  // = the panel's number (so the last writer wins).
  bool writeSharedKey = false;

  void clear() {
    log.clear();
    failGetter = failPrologue = 0;
    writeSharedKey = false;
  }
};

// Exported by the test bundle under this name.
typedef State* (*StateGetter)();
constexpr const char* kStateGetterName = "RecordingPanelsState";

}  // namespace recording
