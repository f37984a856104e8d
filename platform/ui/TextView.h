// Read-only summary text views: a user pane turned into a scrolling
// multi-line text view. Configured through control data tags on the pane
// (part kControlEntireControl).
#pragma once
#pragma GCC system_header

#include "platform/ui/Controls.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kYASTControlDrawFocusRingTag = 'fdrw',   // Boolean
  kYASTControlFontSizeTag = 'fsiz',        // Fixed (16.16)
  kYASTControlDrawCaretTag = 'drca',       // Boolean
  kYASTControlReadOnlyTag = 'rdpm',        // Boolean: typing cannot change the text
  kYASTControlTextAsCFStringTag = 'cfst'   // CFStringRef (get: retained, the caller releases)
};

// Turns the user pane into a text view. paramErr for a control that is not a
// user pane; an already attached pane answers noErr and stays as it is.
OSStatus YASTControlAttachToExistingControl(ControlRef theControl);

#ifdef __cplusplus
}
#endif
