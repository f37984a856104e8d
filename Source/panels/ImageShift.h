// Image shift: the record of how the printed image moves on the sheet (an X
// and a Y offset for each side and how side 2 follows side 1), its
// dictionary form, its summary text and the image-shift group of the Image
// Options panel (label, summary, "Setup..." button, picture). The setup
// dialog is in ImageShiftDialog.h.
//
// Units: an offset is in hundredths of an inch while the record is in
// inches, in tenths of a millimetre otherwise; the dictionary form always
// holds hundredths of a millimetre ("FullPrecision" true).
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "services/SettingMap.h"

// The image-shift settings of the job or of one exception page, copied by
// value.
struct _IS_Options {
  Boolean valid;     // the record holds settings
  SInt32 paperSize;  // size code of the paper the shift applies to (shown only)
  SInt32 duplex;     // 1 simplex, 2 duplex, 3 duplex short edge; unset = not known
  SInt32 option;     // the option popup's ticket value; unset = printer default / job setting
  Boolean inches;    // offsets in hundredths of an inch (true) or tenths of a millimetre
  SInt32 X1, X2, Y1, Y2;
};

// The image-shift part of a panel, and the working record of one run of the
// setup dialog.
struct _ImageShiftContext {
  WindowRef window;  // the setup dialog while it runs
  SInt16 result;     // 1 OK, 2 Cancel
  CFBundleRef bundle;
  PMTicketRef ticket;  // the print-settings ticket of the last read
  JobContext jobContext;
  EventHandlerUPP setupHandler, iconHandler;
  _IS_Options* options;
  ControlRef label, summary, setupButton, icon;
  ControlRef optionsLabel, optionPopup;
  ControlRef paperSizeLabel, paperSizeText, plexLabel, plexText, jobSettingsLabel;
  ControlRef side1Label, side2Label;
  ControlRef x1Field, x1Arrows, x1Icon, y1Field, y1Arrows, y1Icon;
  ControlRef x2Field, x2Arrows, x2Icon, y2Field, y2Arrows, y2Icon;
  ControlRef unitsLabel, inchRadio, millimetreRadio;
  ControlRef okButton, cancelButton, defaultsButton;
  ControlRef dialogIcon;
};

// The option values of the popups.
enum {
  kImageShiftIndependent = 1,
  kImageShiftMirrorX = 3,
  kImageShiftMirrorY = 4,
  kImageShiftMirrorBoth = 5,
  kImageShiftMirrorXTandemY = 6,
  kImageShiftMirrorYTandemX = 7,
  kImageShiftTandemX = 8,
  kImageShiftTandemY = 9,
  kImageShiftTandemBoth = 10
};

// The option popups for a one-sided and a two-sided job; the one-sided
// map's rows sit at the same positions as the two-sided map's first rows.
extern const _SettingMap ImageShiftOptions1SidedMap[];
extern const _SettingMap ImageShiftOptions2SidedMap[];

// Limits of the offsets (inclusive, both signs), in each unit.
enum {
  kImageShiftMaxXInches = 1700,       // 17.00 in
  kImageShiftMaxYInches = 1433,       // 14.33 in
  kImageShiftMaxXMillimetres = 4320,  // 432.0 mm
  kImageShiftMaxYMillimetres = 3640   // 364.0 mm
};

// The ticket key of the job's image shift and the key of a page's inside an
// exception page's dictionary.
#define kImageShiftJobKey CFSTR("com.orvel.print.ImageShiftOptionsJob")
#define kImageShiftPageKey CFSTR("com.orvel.print.ImageShiftOptionsPage")

// The conversions between the record's units and the dictionary's
// hundredths of a millimetre, and between the two record units. Each rounds
// to the nearest whole number, halves away from zero, except tenths of a
// millimetre from hundredths, which drops the fraction; results beyond 32
// bits are held at the nearest 32-bit value.
SInt32 ImageShiftInchesToDictionary(SInt32 hundredthsInch);        // x 25.4
SInt32 ImageShiftDictionaryToInches(SInt32 hundredthsMillimetre);  // / 25.4
SInt32 ImageShiftMillimetresToDictionary(SInt32 tenthsMillimetre); // x 10
SInt32 ImageShiftDictionaryToMillimetres(SInt32 hundredthsMillimetre);  // / 10, towards zero
SInt32 ImageShiftMillimetresToInches(SInt32 tenthsMillimetre);     // / 2.54
SInt32 ImageShiftInchesToMillimetres(SInt32 hundredthsInch);       // x 2.54

// Gives the record its defaults (valid, paper size 204, duplex and option
// unset, inches; the offsets stay), ties the context to the record, keeps
// the bundle and clears the group's label, summary and setup button. Either
// pointer may be NULL.
void ImageShiftInitialize(CFBundleRef bundle, _ImageShiftContext* context, _IS_Options* options);

// The dictionary form (caller releases): NULL for a NULL or invalid record
// or one without an option. The job context does not change it.
CFMutableDictionaryRef ImageShiftCreateTicketFromOptions(const _IS_Options* options, JobContext jobContext);

// Reads the dictionary (NULL counts as an empty one) into the record and
// marks it valid; paperSize and duplex stay.
void ImageShiftSetOptionsFromTicket(_IS_Options* options, CFDictionaryRef dict);

// The summary text of the record (caller releases; never NULL for a
// bundle): the four offsets with their units, or "UseJobSetting" (page
// contexts) / "PrinterDefault" (the job) without an option.
CFStringRef CopyImageShiftSummary(CFBundleRef bundle, const _IS_Options* options, JobContext jobContext);
// Shows that text in the summary view: -50 for a NULL bundle, view or
// record, else 0.
OSStatus UpdateImageShiftSummary(CFBundleRef bundle, ControlRef textView, _IS_Options* options,
                                 JobContext jobContext);

// The panel group. ImageShiftOpen expects label, summary, setupButton and
// icon already in the context; it sets their texts, makes the summary a
// read-only text view and installs the button's and the picture's
// handlers.
OSStatus ImageShiftOpen(WindowRef nibWindow, ControlRef pane, _ImageShiftContext* context, _IS_Options* options);
// Direction 0 stores the dictionary under kImageShiftJobKey (client "V")
// when there is one, and removes the key when the record has no option (the
// printer default); direction 1 reads it back, with the job stock's size
// and the finishing duplex, and keeps the ticket.
OSStatus ImageShiftSync(_ImageShiftContext* context, _IS_Options* options, Boolean direction, PMTicketRef ticket);
// Disposes the group's label, summary and button and the two handler UPPs.
void ImageShiftTerminate(_ImageShiftContext* context, _IS_Options* options);

// The group's handlers (user data: the context).
OSStatus SetupButtonEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus IconEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
