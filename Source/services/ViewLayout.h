// View layout: sizing controls to their texts, moving rows of controls
// designed in a nib window into a panel's pane, tab panes and the read-only
// summary text views.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/ui.h"

// Layout flags of SetControlBestRect (may be combined).
enum {
  kBestRectKeepLeft = 1,
  kBestRectKeepRight = 2,
  kBestRectKeepTop = 4,
  kBestRectKeepBottom = 8
};

// Gives the control its best rectangle (GetBestControlRect), anchored by
// flags: 1 keeps the left edge, 2 the right edge, both keep the width and
// let the height grow when the text is wider than the control; 4 keeps the
// top, 8 the bottom, both keep the height; an axis with neither is centred
// in the old rectangle. hOffset / vOffset (may be NULL) shift the new
// rectangle and then grow by what the control grew, so that a row of
// controls sharing one offset moves along. Always answers 0; a NULL control
// does nothing.
OSStatus SetControlBestRect(ControlRef control, UInt32 flags, long* hOffset, long* vOffset);

// A dialog's OK and Cancel buttons sized to their titles: OK keeps its right
// edge and grows leftwards, and Cancel, keeping its own right edge, moves
// left by what OK grew and grows leftwards too (flags 14 with one shared
// horizontal offset, negated between the two). Either may be NULL.
void SetOKCancelBestRects(ControlRef okButton, ControlRef cancelButton);

// Moves the subviews of the container id of nibWindow into pane, placed as
// if the container's top left lay at the pane's top left plus *y; *y grows
// by the container's height. The error of a missing container (y
// unchanged), else the status of the last move (0 for an empty container).
// The container itself stays in nibWindow.
OSStatus AppendViewFromWindowAndUnpack(HIViewRef pane, WindowRef nibWindow, HIViewID id, float* y);

// Offsets the view's frame; nothing for a NULL view or an unreadable frame.
void TranslateView(HIViewRef view, float dx, float dy);

// Embeds control in parent and makes it visible without drawing.
OSStatus EmbedAndShowControl(ControlRef control, ControlRef parent);
// A panel's view taken from its nib window into the shell's pane: embedded
// and shown in pane, then moved so that it is centred in the pane's bounds
// (left = pane left + pane width / 2 - view width / 2, top likewise, integer
// halves). Placed after embedding, in window coordinates, so that
// compositing and non-compositing windows agree. The embedding's status.
OSStatus EmbedViewCentredInPane(ControlRef view, ControlRef pane);

// Shows, enables and activates the pane of the tab control's value
// (1-based) and hides, disables and deactivates the others; then redraws
// the tab control.
void UpdateTabControl(ControlRef tabControl, long paneCount, ControlRef panes[]);

// Turns the user pane into a read-only text view with no focus ring and no
// caret, in fontSize points, empty.
OSStatus SetupTextViewControl(ControlRef userPane, SInt16 fontSize);

// Replaces the text of a read-only text view (paramErr for a NULL text); the
// view stays read-only.
OSStatus UpdateSummaryTextView(ControlRef textView, CFStringRef text);
