// What the stock dialogs share: making a dialog's window from its nib,
// finding its controls, reading the command or control of an event, ending the
// modal loop with a result, keeping OK and Cancel right-aligned as a pair,
// binding a spin field to its arrows, and naming the picture a control
// draws.
//
// Main thread only; no process-wide state.
#pragma once

#include <initializer_list>

#include "platform/cf.h"
#include "platform/ui.h"

// The results the dialogs report.
enum { kStockDialogOK = 1, kStockDialogCancel = 2 };

// The commands every dialog answers.
enum {
  kStockDialogOKCommand = 'ok  ',
  kStockDialogCancelCommand = 'not!',
  kStockDialogHelpCommand = 'Vhlp',
  kStockDialogDefaultsCommand = 'rvrt'
};

// The signature of every control of the stock dialogs.
enum { kStockDialogSignature = 'VPDE' };

// Makes the window from the bundle's nib (the nib reference is disposed of
// again). Answers the status of making the nib reference or the window,
// which also goes to standard error as "caller: ... failed (status)".
OSStatus CreateStockDialogWindow(CFBundleRef bundle, CFStringRef nibName, CFStringRef windowName, const char* caller,
                                 WindowRef* window);

// The window's control 'VPDE' id, or NULL.
ControlRef StockDialogControl(WindowRef window, SInt32 id);

// The control of ID {'VPDE', id} among the view's subviews, or NULL.
ControlRef FindControlInView(ControlRef view, SInt32 id);
// The menu of a popup button, or NULL.
MenuRef PopupMenuOf(ControlRef popup);

// The command of a command-process event; false for another event or one
// without a readable HICommand.
bool CommandOfEvent(EventRef event, HICommandExtended* command);
// The command ID of a command-process event, as CommandOfEvent.
bool ReadCommandID(EventRef event, UInt32* commandID);
// The control a control event is about, or NULL.
ControlRef ControlOfEvent(EventRef event);

// Stores value in *result and ends the window's modal loop.
void EndStockDialog(WindowRef window, short* result, short value);

// The commands every dialog answers alike: 'not!' ends the loop with
// Cancel; 'Vhlp' opens helpPage (not handled when it is NULL). True when
// the command was handled here.
bool HandleCancelOrHelp(UInt32 command, WindowRef window, short* result, CFBundleRef bundle, CFStringRef helpPage);

// Shows the window and runs it app-modally when its set-up succeeded;
// otherwise says so on standard error as "caller: ...".
void RunStockDialog(WindowRef window, OSStatus setUpStatus, const char* caller);

// Disposes of the window and of the UPPs given (NULL ones are skipped).
void DisposeStockDialog(WindowRef window, std::initializer_list<EventHandlerUPP> handlers, ControlActionUPP action);

// Enables or disables the control (nothing for NULL).
void SetControlEnabled(ControlRef control, bool enabled);

// OK and Cancel take their best sizes; OK keeps its right edge and Cancel
// goes to its left at the spacing the nib gave them. Nothing for NULL.
void ArrangeOKCancelPair(ControlRef okButton, ControlRef cancelButton);

// Each label takes its best rectangle, keeping its left edge.
void FitLabelsKeepingLeft(std::initializer_list<ControlRef> labels);

// Binds a spin field to its arrows (whose 'SPIN' 'edit' and 'arro'
// properties the nib gives): installs textHandler on the field for
// Unicode-text input, sets the arrows' action procedure, the arrows'
// range, and shows value. Answers the status of installing the handler
// (paramErr for a NULL control).
OSStatus BindSpinField(ControlRef field, ControlRef arrows, EventHandlerUPP textHandler, ControlActionUPP action,
                       SInt32 minimum, SInt32 maximum, SInt32 value);

// The arrows' value shown again in their field (which makes 'vald' true).
void RewriteSpinField(ControlRef arrows);

// Names the picture the control draws (its ('VPDE', 'SImg') property, as
// InitializeIcon reads it) and makes it draw that picture, erasing first.
OSStatus ShowPictureInControl(ControlRef control, CFStringRef fileName);

// A caution alert (the dialogs' questions and notices): message as its text,
// the localized defaultKey on the default button and, when cancelKey is not
// NULL, the localized cancelKey on the cancel button; without one the
// default button also cancels. True when the default button was pressed. An
// alert that cannot be shown says so on standard error as "caller: ..." and
// answers false.
bool RunStockCautionAlert(CFBundleRef bundle, CFStringRef message, CFStringRef defaultKey, CFStringRef cancelKey,
                          const char* caller);
// Asks whether a named paper replaces the library's paper called name
// ("Replace Named Paper Message", Replace / Cancel): true for Replace.
bool ConfirmReplacingNamedPaper(CFBundleRef bundle, CFStringRef name, const char* caller);

// The popup shows no item (its minimum made 0 for that).
void ShowNoPopupItem(ControlRef popup);
