// The import and export summary window: an app-modal window that shows the
// plain-text summary of a settings dictionary (JoticSummary.h) and asks the
// user to confirm the import or the export. Nothing in the product opens it
// yet; it is complete and tested on its own.
//
// Nib "JOTICSummary", window "Summary"; controls 'VPDE': 1 the confirm
// button ("Export..." or "Import", command 'ok  '), 2 "Cancel" ('not!'),
// 6002 "Copy All", 6000 the title "Orvel Job Ticket Settings", 6001 the
// read-only summary text, 6003 the line above the buttons.
//
// "Copy All" has no action: it carries no command and the window's handler
// does nothing for it (no clipboard behaviour is defined for it).
//
// The buttons' layout (LayoutJOTICSummaryButtons): each takes its best
// size; the confirm button sits 20 pixels from the window's right and
// bottom edges, "Cancel" 8 pixels to its left on the same bottom line,
// "Copy All" on that bottom line keeping its horizontal place. When "Copy
// All" reaches into "Cancel", "Cancel" moves right to 40 pixels after "Copy
// All" and the confirm button to 8 pixels after "Cancel"; when the confirm
// button then passes the window's right edge, the window grows to 20 pixels
// beyond it.
//
// No process-wide state. Main thread only.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

// 0 import, 1 export.
typedef SInt32 JOTICImportExportMode;
enum { kJOTICImportMode = 0, kJOTICExportMode = 1 };

#define kJOTICSummaryNib CFSTR("JOTICSummary")
#define kJOTICSummaryWindow CFSTR("Summary")

enum {
  kJOTICSummarySignature = 'VPDE',
  kJOTICSummaryConfirmID = 1,
  kJOTICSummaryCancelID = 2,
  kJOTICSummaryTitleID = 6000,
  kJOTICSummaryTextID = 6001,
  kJOTICSummaryCopyAllID = 6002,
  kJOTICSummaryLineID = 6003,
  kJOTICSummaryTextSize = 11,
  // The layout's distances, in pixels.
  kJOTICSummaryEdgeMargin = 20,
  kJOTICSummaryButtonGap = 8,
  kJOTICSummaryCopyAllGap = 40
};

// Where the buttons go in a window of the given content size: each Rect
// given holds the button's best width and height (its left, top, right,
// bottom relative to any origin); copyAllLeft is "Copy All"'s left edge.
// The answer holds the three buttons' rectangles in the window's content
// coordinates and the window's content width (the given one, or wider).
struct JOTICSummaryButtonLayout {
  Rect confirm, cancel, copyAll;
  short windowWidth;
};
JOTICSummaryButtonLayout LayoutJOTICSummaryButtons(short windowWidth, short windowHeight, const Rect& confirmBest,
                                                   const Rect& cancelBest, const Rect& copyAllBest, short copyAllLeft);

// Runs the window for the settings: 0 when the user confirms, -1 when the
// user cancels, the error when the nib or the window cannot be made. For an
// import the title names fileName.
OSStatus DisplayJOTICImportExportSummary(CFDictionaryRef settings, JOTICImportExportMode mode, CFStringRef fileName);

// One run of the window.
struct _JOTICSummaryContext {
  WindowRef window;
  short result;  // 1 confirmed, 2 cancelled
};

// The window's command handler (user data: the _JOTICSummaryContext):
// 'ok  ' and 'not!' end the modal loop with their result; other commands
// pass on (-9874).
OSStatus importExportEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
