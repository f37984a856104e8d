// The window builder of the dynamic radio-button finishing dialogs: from a
// description dictionary it lays out one image pane and one radio button
// per choice in a copy of the nib window "Finishing"/"Template", growing the
// window to fit, and places OK, Cancel and Help below them.
//
// The description dictionary: keys retained CFStrings, values not retained
// (NULL value callbacks), so that it can carry plain pointers. The caller
// fills the input keys; CreateFinishingDialog adds the output keys. The
// caller owns the dictionary and every array in it, including the two
// arrays CreateFinishingDialog creates.
//
// The image an image pane draws is its property 'FDRW' 'dTaG': a retained
// CFStringRef, pointer-sized. The pane releases it when it is disposed of,
// so the window is disposed of before the arrays holding the names go.
//
// No process-wide state.
#pragma once

#include "paperoutput/finishing/FinishingContext.h"
#include "platform/cf.h"
#include "platform/ui.h"

// Input keys.
#define kDynamicWindowTitleKey CFSTR("DynamicWindowTitle")          // CFString, optional
#define kDynamicTitlesKey CFSTR("DynamicTitles")                    // CFArray of CFString, one per choice
#define kDynamicButtonTitlesKey CFSTR("DynamicButtonTitles")        // CFArray: OK title, Cancel title
#define kDynamicImageFileNamesKey CFSTR("DynamicImageFileNames")    // CFArray of file names, optional
#define kDynamicControlIDsKey CFSTR("DynamicControlIDs")            // const ControlID*, one per choice
// Output keys.
#define kDynamicOKButtonKey CFSTR("DynamicOKButton")                // ControlRef
#define kDynamicCancelButtonKey CFSTR("DynamicCancelButton")        // ControlRef
#define kDynamicHelpButtonKey CFSTR("DynamicHelpButton")            // ControlRef
// The two arrays hold the window's controls without retaining them (a
// control is the window's, not a reference-counted object), so they are
// released after the window is disposed of.
#define kDynamicUserPanesKey CFSTR("DynamicUserPanes")              // CFMutableArray of the image panes
#define kDynamicRadioButtonsKey CFSTR("DynamicRadioButtons")        // CFMutableArray of the radio buttons

#define kFinishingTemplateWindow CFSTR("Template")

// The template's controls (signature 'Vshl').
enum {
  kTemplateOKButtonID = 1,
  kTemplateCancelButtonID = 2,
  kTemplateHelpButtonID = 3,
  kTemplateFirstPaneID = 1000,
  kTemplateFirstRadioID = 1001,
};

// A new description dictionary as the protocol wants it (caller releases).
CFMutableDictionaryRef CreateFinishingDescription(void);

// Builds the window, not yet shown, with count choices and stores it in
// *outWindow; the caller shows, runs and disposes of it. Answers the status
// of loading the nib window (nothing changed then), else the status of
// centring the window on parent.
OSStatus CreateFinishingDialog(SInt32 count, CFMutableDictionaryRef description, CFBundleRef bundle, WindowRef parent,
                               WindowRef* outWindow);

// Gives the pane the image it draws (retained; replaces any earlier one;
// NULL removes it). paramErr for a NULL pane.
OSStatus SetFinishingImageName(ControlRef pane, CFStringRef fileName);
// The pane's image name (borrowed), or NULL with the status of reading it.
CFStringRef GetFinishingImageName(ControlRef pane, OSStatus* status);

// Draw handler of the image panes (class 'cntl', kind 4); user data the
// dialog's _FinishingContext. With drawNormalImageFirst the plain page is
// drawn first, erasing, and the pane's image over it; otherwise the image
// alone, erasing. A pane without an image draws nothing and answers the
// status of reading its property; else the event counts as handled.
OSStatus DrawHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
