// A person's editing of a text field for the shell's tests: the field's
// text set and read, the selection, typing key by key and pasting; and the
// test name of a table row.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/ui.h"
#include "platform/ui/Automation.h"
#include "services/InputLimits.h"
#include "shell/TempFolders.h"

namespace shelltest {

// The test name of a table row: the row's name field.
struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

inline void setFieldText(ControlRef field, const std::string& text) {
  Owned<CFStringRef> s(str(text));
  CFStringRef ref = s.get();
  SetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof ref, &ref);
}

inline std::string fieldText(ControlRef field) {
  Owned<CFStringRef> s(CopyFieldText(field));
  return utf8(s.get());
}

inline void selectInField(ControlRef field, SInt16 start, SInt16 end) {
  ControlEditTextSelectionRec sel{start, end};
  SetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof sel, &sel);
}

// Focuses the field and types the text one key at a time.
inline void typeInto(ControlRef field, const std::string& text) {
  Owned<CFStringRef> s(str(text));
  ui::automation::typeText(field, s.get());
}

// Focuses the field and pastes the text in one piece.
inline void pasteInto(ControlRef field, const std::string& text) {
  Owned<CFStringRef> s(str(text));
  ui::automation::pasteText(field, s.get());
}

}  // namespace shelltest
