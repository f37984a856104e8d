// Standard alerts: an alert made from a parameter record (button texts,
// which button is the default and which the cancel), run modally until a
// button is pressed.
//
// There is no screen: running an alert shows it as a user notification
// (CFUserNotification), so that whatever answers notifications answers the
// alert as well (the robot by button, the default responder with the
// default button and the texts on standard error). The alert's default
// button (the one Return presses) is the notification's default button; its
// other buttons follow in item order (OK, cancel, other) as the
// notification's alternate and other buttons, so with OK as the default
// the cancel button is the alternate. A cancelled notification presses the
// alert's cancel button (the default button when the alert has none).
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueDialogPtr* DialogRef;
typedef DialogRef DialogPtr;
typedef SInt16 DialogItemIndex;
typedef SInt16 AlertType;
// Filters of modal dialogs; there are no raw events to filter, so a filter
// given to RunStandardAlert is not called.
typedef struct OpaqueModalFilterProc* ModalFilterUPP;

enum {
  kAlertStopAlert = 0,
  kAlertNoteAlert = 1,
  kAlertCautionAlert = 2,
  kAlertPlainAlert = 3
};

// Item numbers of the alert's buttons.
enum {
  kAlertStdAlertOKButton = 1,
  kAlertStdAlertCancelButton = 2,
  kAlertStdAlertOtherButton = 3,
  kAlertStdAlertHelpButton = 4
};

// Given as a button text (cast to CFStringRef): the standard text of that
// button ("OK", "Cancel", "Don't Save"). A NULL cancel or other text means
// no such button.
enum {
  kAlertDefaultOKText = -1,
  kAlertDefaultCancelText = -1,
  kAlertDefaultOtherText = -1
};

enum { kStdCFStringAlertVersionOne = 1 };

// Flags of the parameter record (accepted; nothing animates headless).
enum {
  kStdAlertDoNotDisposeSheet = 1 << 0,
  kStdAlertDoNotAnimateOnDefault = 1 << 1,
  kStdAlertDoNotAnimateOnCancel = 1 << 2,
  kStdAlertDoNotAnimateOnOther = 1 << 3,
  kStdAlertDoNotCloseOnHelp = 1 << 4
};

typedef struct AlertStdCFStringAlertParamRec {
  UInt32 version;          // kStdCFStringAlertVersionOne
  Boolean movable;
  Boolean helpButton;
  CFStringRef defaultText;  // NULL or kAlertDefaultOKText: "OK"
  CFStringRef cancelText;   // NULL: no cancel button
  CFStringRef otherText;    // NULL: no other button
  SInt16 defaultButton;     // the button Return presses
  SInt16 cancelButton;      // the button Escape presses; 0: none
  UInt16 position;
  OptionBits flags;
} AlertStdCFStringAlertParamRec;

// Fills the record with the defaults: an OK button that is the default, no
// cancel or other button. paramErr for NULL or another version.
OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version);
// Makes an alert; param NULL means the defaults. The texts are copied.
// paramErr for a NULL outAlert, a NULL error text, an alert type out of
// range, a version other than one, or a default or cancel button that the
// alert does not have.
OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert);
// Shows the alert and waits for a button; *outItemHit is the button's item
// number (kAlertStdAlertOKButton, ...). The alert is disposed of in every
// case. paramErr for an alert that does not exist or a NULL outItemHit.
OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit);
// Disposes of an alert that was made but not run; anything else is ignored.
void DisposeDialog(DialogRef theDialog);

#ifdef __cplusplus
}
#endif
