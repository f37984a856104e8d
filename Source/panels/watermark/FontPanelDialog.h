// The watermark's font dialog (nib "FontPanel", window "FontPanel"): a
// small app-modal dialog, run from the watermark editor, listing every font
// of the system by its full name (sorted with digit runs compared as
// numbers, so "Font 2" comes before "Font 10") and the size.
//
// OK writes the PostScript name of the chosen font and the size into the
// editor's record; Cancel changes nothing. When the record's font is not
// one of the system's, the list shows its first font, and OK keeps the
// record's font name unless the user picked a font from the list.
//
// Main thread only; no process-wide state.
#pragma once

#include "panels/watermark/WatermarkEditor.h"
#include "platform/ui.h"

#define kFontPanelNib CFSTR("FontPanel")
#define kFontPanelWindow CFSTR("FontPanel")

enum {
  kFontPanelFontLabelID = 1000,
  kFontPanelFontPopupID = 1001,
  kFontPanelSizeLabelID = 1002,
  kFontPanelSizeFieldID = 1003,
  kFontPanelSizeArrowsID = 1004
};

struct _FontPanelContext {
  _WatermarkEditorContext* editor = NULL;
  EventHandlerUPP handler = NULL;
  WindowRef window = NULL;
  ControlRef fontLabel = NULL, fontPopup = NULL, sizeLabel = NULL, sizeField = NULL, sizeArrows = NULL,
             okButton = NULL, cancelButton = NULL;
  SInt16 result = 2;
  bool fontFound = false;   // the record's font is in the list
  bool fontChosen = false;  // the user picked an item of the list
};

// Runs the dialog on the editor's record; the status of opening the nib or
// the window, else of the modal loop.
OSStatus RunModalFontPanelDialog(_WatermarkEditorContext* editor);
void IntializeFontPanelLite(_FontPanelContext* context);

// Empties the popup's menu and fills it with every font of the system, by
// full name, in ATSFontComparator order, each item's reference constant the
// font reference; the popup's maximum becomes the item count.
void PopulateFontList(ControlRef popup);
// Orders two fonts by their full names (CompareFontNames); a font whose
// name cannot be had compares as equal. <0, 0 or >0.
int ATSFontComparator(ATSFontRef a, ATSFontRef b);
// Orders two font names, digit runs compared as numbers ("Font 2" before
// "Font 10"); NULL compares as equal to anything.
int CompareFontNames(CFStringRef a, CFStringRef b);
