// The highlight-colour setup dialog and the custom colour dialogs.
#include "panels/HighlightColorDialog.h"

#include <algorithm>
#include <iterator>

#include "services/Help.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/SpinControl.h"
#include "services/ViewLayout.h"

namespace {

// Answered in handleCommand by opening the help page; the dialog stays open afterwards.
enum { kHLCHelpCommand = 'Vhlp' };

// Ties a control ID to the context member that receives it, so findControls can fill the context
// with one loop instead of a line per control.
struct ControlSlot {
  SInt32 id;
  ControlRef ColorSetupHLCContext::*slot;
};
// The controls of every window, found by ID.
const ControlSlot kControls[] = {
    {kHLCPrintingLabelID, &ColorSetupHLCContext::printingLabel},
    {kHLCPrintingPopupID, &ColorSetupHLCContext::printingPopup},
    {kHLCPrintingPreviewID, &ColorSetupHLCContext::printingPreview},
    {kHLCAlgorithmLabelID, &ColorSetupHLCContext::algorithmLabel},
    {kHLCAlgorithmPopupID, &ColorSetupHLCContext::algorithmPopup},
    {kHLCAlgorithmPreviewID, &ColorSetupHLCContext::algorithmPreview},
    {kHLCMismatchLabelID, &ColorSetupHLCContext::mismatchLabel},
    {kHLCMismatchPopupID, &ColorSetupHLCContext::mismatchPopup},
    {kHLCMismatchPreviewID, &ColorSetupHLCContext::mismatchPreview},
    {kHLCMappingLabelID, &ColorSetupHLCContext::mappingLabel},
    {kHLCMappingPopupID, &ColorSetupHLCContext::mappingPopup},
    {kHLCMappingPreviewID, &ColorSetupHLCContext::mappingPreview},
    {kHLCOKButtonID, &ColorSetupHLCContext::okButton},
    {kHLCCancelButtonID, &ColorSetupHLCContext::cancelButton},
    {kHLCHelpButtonID, &ColorSetupHLCContext::helpButton},
    {kHLCColorTypeLabelID, &ColorSetupHLCContext::colorTypeLabel},
    {kHLCColorTypePopupID, &ColorSetupHLCContext::colorTypePopup},
    {kHLCColorPreviewID, &ColorSetupHLCContext::colorPreview},
    {kHLCOrvelLabelID, &ColorSetupHLCContext::orvelLabel},
    {kHLCOrvelFieldID, &ColorSetupHLCContext::orvelField},
    {kHLCOrvelArrowsID, &ColorSetupHLCContext::orvelArrows},
    {kHLCOrvelRangeID, &ColorSetupHLCContext::orvelRange},
};
// One row per colour component, with the columns label, field and arrows. findControls relies on
// this column order when it fills the three component arrays.
const SInt32 kComponentIDs[3][3] = {{kHLCComponent1LabelID, kHLCComponent1FieldID, kHLCComponent1ArrowsID},
                                    {kHLCComponent2LabelID, kHLCComponent2FieldID, kHLCComponent2ArrowsID},
                                    {kHLCComponent3LabelID, kHLCComponent3FieldID, kHLCComponent3ArrowsID}};

// The setup dialog's four choices: label text, popup, its map and the
// record's field.
struct Choice {
  ControlRef ColorSetupHLCContext::*label;
  CFStringRef labelKey;
  ControlRef ColorSetupHLCContext::*popup;
  const _SettingMap* map;
  // Used in both directions: set-up selects the popup item from this field, and readPopups writes
  // the popup's value back to it.
  SInt32 HLC_Options::*field;
};
// A row here is enough for a popup to be labelled, filled, selected and read back. Its reaction to
// a hit is separate, in setupHit, and its picture comes from kPreviews.
const Choice kChoices[] = {
    {&ColorSetupHLCContext::printingLabel, CFSTR("HLPrintingColor"), &ColorSetupHLCContext::printingPopup,
     HighlightPrintingColorMap, &HLC_Options::printingColor},
    {&ColorSetupHLCContext::algorithmLabel, CFSTR("HLMappingAlgorithm"), &ColorSetupHLCContext::algorithmPopup,
     HighlightMappingAlgorithmMap, &HLC_Options::mappingAlgorithm},
    {&ColorSetupHLCContext::mismatchLabel, CFSTR("HLMismatchAction"), &ColorSetupHLCContext::mismatchPopup,
     HighlightMismatchColorMap, &HLC_Options::mismatchAction},
    {&ColorSetupHLCContext::mappingLabel, CFSTR("HLMappingColor"), &ColorSetupHLCContext::mappingPopup,
     HighlightMappingColorMap, &HLC_Options::mappingColor},
};

// The four previews: the picture of each comes from the popup beside it.
struct Preview {
  // Passed to HighlightColorPreviewPicture, which picks the picture table by it.
  SInt32 id;
  // Compared with the control of a draw event, so that drawPreview finds the row it has to draw.
  ControlRef ColorSetupHLCContext::*preview;
  ControlRef ColorSetupHLCContext::*popup;
};
const Preview kPreviews[] = {
    {kHLCAlgorithmPreviewID, &ColorSetupHLCContext::algorithmPreview, &ColorSetupHLCContext::algorithmPopup},
    {kHLCMappingPreviewID, &ColorSetupHLCContext::mappingPreview, &ColorSetupHLCContext::mappingPopup},
    {kHLCPrintingPreviewID, &ColorSetupHLCContext::printingPreview, &ColorSetupHLCContext::printingPopup},
    {kHLCMismatchPreviewID, &ColorSetupHLCContext::mismatchPreview, &ColorSetupHLCContext::mismatchPopup},
};

// A row of the picture tables below: the popup's value and the picture name, or name part, that
// goes with it.
struct NamedValue {
  SInt32 value;
  CFStringRef name;
};

// Values 1 and 5 share the same picture. A value without a row has no picture, and its preview
// then draws nothing.
const NamedValue kAlgorithmPictures[] = {
    {1, CFSTR("ImageOptions_HighlightColor_ImgType_Auto.gif")},
    {5, CFSTR("ImageOptions_HighlightColor_ImgType_Auto.gif")},
    {2, CFSTR("ImageOptions_HighlightColor_ImgType_Images.gif")},
    {3, CFSTR("ImageOptions_HighlightColor_ImgType_Text&Graphics.gif")},
    {4, CFSTR("ImageOptions_HighlightColor_ImgType_AllColors.gif")},
    {kSettingMapUnsetValue, CFSTR("ImageOptions_HighlightColor_ImgType_PrnDef.gif")},
};

// The name part of the mapping and printing colour pictures.
const NamedValue kColorPictureNames[] = {
    {1, CFSTR("Red")},     {2, CFSTR("Green")},      {3, CFSTR("Blue")},    {4, CFSTR("Cyan")},
    {5, CFSTR("Magenta")}, {6, CFSTR("Yellow")},     {7, CFSTR("Cardinal")}, {8, CFSTR("Royal")},
    {9, CFSTR("Black")},   {10, CFSTR("Ruby")},      {11, CFSTR("Violet")}, {12, CFSTR("Brown")},
    {13, CFSTR("Custom")}, {15, CFSTR("Custom")},    {14, CFSTR("UseLoaded")},
    {kSettingMapUnsetValue, CFSTR("PrnDef")},
};
// The prefixes are macros because CFSTR takes only a string literal: the compiler joins them with
// "%@.gif" into one format string.
#define kMappingPicturePrefix "ImageOptions_HighlightColor_DocColor_"
#define kPrintingPicturePrefix "ImageOptions_HighlightColor_PrintedColor_"

const NamedValue kMismatchPictures[] = {
    {1, CFSTR("ImageOptions_HighlightColor_Mismatch_UseLoaded.gif")},
    {2, CFSTR("ImageOptions_HighlightColor_Mismatch_CancelJob.gif")},
    {3, CFSTR("ImageOptions_HighlightColor_Mismatch_HoldJob.gif")},
    {kSettingMapUnsetValue, CFSTR("ImageOptions_HighlightColor_Mismatch_PrnDef.gif")},
};

// Returns the name of the first row with the value, or NULL if there is none. The name is a
// constant of the table, so the caller must not release it. Taking the array by reference lets the
// loop know its length.
template <size_t N>
CFStringRef lookup(const NamedValue (&table)[N], SInt32 value) {
  for (const NamedValue& row : table)
    if (row.value == value) return row.name;
  return NULL;
}

// The colour pictures' full names, made once per process from the name
// table (they are constants of the program, never freed).
CFStringRef colorPicture(bool mapping, SInt32 value) {
  // Both arrays run parallel to kColorPictureNames: index i here belongs to row i there.
  struct Names {
    CFStringRef mapping[std::size(kColorPictureNames)];
    CFStringRef printing[std::size(kColorPictureNames)];
  };
  // A function-local static, so the strings are made at the first call and reused by later ones.
  // For the row of value 13, for example, the mapping name becomes
  // "ImageOptions_HighlightColor_DocColor_Custom.gif" and the printing name
  // "ImageOptions_HighlightColor_PrintedColor_Custom.gif".
  static const Names names = [] {
    Names made{};
    for (size_t i = 0; i < std::size(kColorPictureNames); ++i) {
      made.mapping[i] = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR(kMappingPicturePrefix "%@.gif"),
                                                 kColorPictureNames[i].name);
      made.printing[i] = CFStringCreateWithFormat(kCFAllocatorDefault, NULL,
                                                  CFSTR(kPrintingPicturePrefix "%@.gif"), kColorPictureNames[i].name);
    }
    return made;
  }();
  // Searched by value, since a value is not its row's index: 1 is in row 0, and 15 stands before
  // 14. The string returned stays owned by the static, so callers must not release it.
  for (size_t i = 0; i < std::size(kColorPictureNames); ++i)
    if (kColorPictureNames[i].value == value) return mapping ? names.mapping[i] : names.printing[i];
  return NULL;
}

// NULL means that the window has no such control. Much of the later code tests for that, because
// the windows share one context type and a window need not hold each control in it.
ControlRef findControl(WindowRef window, SInt32 id) {
  ControlRef control = NULL;
  const ControlID controlID{kHLCSignature, id};
  if (!window || GetControlByID(window, &controlID, &control) != noErr) return NULL;
  return control;
}

// Has to run once the window exists and before set-up, which works through these members. Controls
// the window lacks end up NULL.
void findControls(ColorSetupHLCContext* c) {
  for (const ControlSlot& s : kControls) c->*s.slot = findControl(c->window, s.id);
  for (size_t i = 0; i < 3; ++i) {
    c->componentLabels[i] = findControl(c->window, kComponentIDs[i][0]);
    c->componentFields[i] = findControl(c->window, kComponentIDs[i][1]);
    c->componentArrows[i] = findControl(c->window, kComponentIDs[i][2]);
  }
}

// The text is set before the label is fitted, so that the size follows the localized text and not
// the one in the nib.
void fitted(CFBundleRef bundle, ControlRef label, CFStringRef key, UInt32 flags) {
  if (!label) return;
  SetLocalizedStaticText(bundle, key, label);
  SetControlBestRect(label, flags, NULL, NULL);
}

// The titles go in first, so that the fitting of the two buttons can take the localized text into
// account.
void setUpButtons(ColorSetupHLCContext* c) {
  SetLocalizedControlTitle(c->bundle, CFSTR("OK Command"), c->okButton);
  SetLocalizedControlTitle(c->bundle, CFSTR("Cancel Command"), c->cancelButton);
  SetOKCancelBestRects(c->okButton, c->cancelButton);
}

// Only marks the control as needing display; the drawing itself happens later, when the draw event
// reaches the handler.
void redraw(ControlRef control) {
  if (control) HIViewSetNeedsDisplay(control, true);
}

// Copies every popup of the setup dialog into the working record, not just the one that was hit. A
// missing popup leaves its field as it was. After a custom dialog this must wait until runNested
// has put a cancelled popup back, or the abandoned choice would be stored.
void readPopups(ColorSetupHLCContext* c) {
  for (const Choice& choice : kChoices)
    if (ControlRef popup = c->*choice.popup) c->options.*choice.field = GetPopupButtonTicketValue(popup);
}

// The result is stored before the loop is told to quit, because runDialog reads it as soon as the
// loop returns: 1 for OK, 2 for Cancel.
void endDialog(ColorSetupHLCContext* c, SInt16 result) {
  c->result = result;
  QuitAppModalLoopForWindow(c->window);
}

ControlRef eventControl(EventRef event) {
  ControlRef control = NULL;
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control) != noErr)
    return NULL;
  return control;
}

// Gives 0 for an event without a control and for a control with another signature, so that a
// foreign control whose number happens to match is not taken for one of this dialog's.
SInt32 eventControlNumber(EventRef event) {
  ControlID id{};
  ControlRef control = eventControl(event);
  if (!control || GetControlID(control, &id) != noErr || id.signature != kHLCSignature) return 0;
  return id.id;
}

// Runs the window of the nib on the context filled by set-up; *result and
// the record as the header says.
OSStatus runDialog(CFBundleRef bundle, CFStringRef windowName, ColorSetupHLCContext* c,
                   void (*setUp)(ColorSetupHLCContext*), void (*takeControls)(ColorSetupHLCContext*),
                   HLC_Options* options, short* result) {
  IBNibRef nib = NULL;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, kHighlightColorNib, &nib);
  // The early returns here and below leave both *result and the caller's record untouched, which
  // is why runNested gives its result a starting value.
  if (status != noErr) return status;
  status = CreateWindowFromNib(nib, windowName, &c->window);
  if (status != noErr) {
    DisposeNibReference(nib);
    return status;
  }
  // Cancel is assumed until a command says otherwise, so a loop that ends without one changes
  // nothing in the caller's record.
  c->result = 2;
  // The controls come before setUp, which fills them, and the window is shown last, so that it
  // appears with its values in place.
  findControls(c);
  setUp(c);
  ShowWindow(c->window);
  // Blocks until endDialog quits the loop; the event handlers work on c in the meantime.
  status = RunAppModalLoopForWindow(c->window);
  if (result) *result = c->result;
  // The dialog has worked on its own copy so far; only OK copies it back, as a whole. takeControls
  // reads the controls, so it has to run before the window is disposed of, and before the copy, so
  // that its values are included.
  if (c->result == 1) {
    if (takeControls) takeControls(c);
    *options = c->options;
  }
  // The window goes before the handler's UPP, because the handlers installed on the window and its
  // controls still refer to that UPP.
  DisposeWindow(c->window);
  c->window = NULL;
  if (c->handler) DisposeEventHandlerUPP(c->handler);
  c->handler = NULL;
  DisposeNibReference(nib);
  return status;
}

// ---- The setup dialog ---------------------------------------------------------

void InitializeHighlightColorSetupDialogInterface(ColorSetupHLCContext* c) {
  SetLocalizedWindowTitle(c->bundle, CFSTR("Highlight Color Title"), c->window);
  // The popup is filled before its value is selected, as the value is looked for among the items.
  for (const Choice& choice : kChoices) {
    fitted(c->bundle, c->*choice.label, choice.labelKey, 3);
    if (ControlRef popup = c->*choice.popup) {
      PopulatePopupButtonFromMap(c->bundle, popup, choice.map, c->jobContext, 0);
      SetPopupButtonToTicketValue(popup, c->options.*choice.field);
    }
  }
  setUpButtons(c);
  // One UPP serves the window and the four previews. It is kept in the context so that runDialog
  // can dispose of it after the window.
  c->handler = NewEventHandlerUPP(HighlightColorSetupDialogEventHandler);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassControl, kEventControlHit},
                                                {kEventClassCommand, kEventCommandProcess}};
  // The context itself is the handler's user data. It is a local variable of the function that
  // runs the dialog, and stays valid because runDialog disposes of the window before that function
  // returns.
  InstallWindowEventHandler(c->window, c->handler, GetEventTypeCount(kWindowEvents), kWindowEvents, c, NULL);
  static const EventTypeSpec kDrawEvent[] = {{kEventClassControl, kEventControlDraw}};
  // Draw events are handled on the preview controls themselves, while hits and commands are
  // handled at the window.
  for (const Preview& p : kPreviews)
    if (ControlRef preview = c->*p.preview)
      InstallControlEventHandler(preview, c->handler, GetEventTypeCount(kDrawEvent), kDrawEvent, c, NULL);
  for (const Preview& p : kPreviews) redraw(c->*p.preview);
}

// Runs the custom dialog of the mode on the setup dialog's copy; Cancel
// puts the popup back to the record's value.
void runNested(ColorSetupHLCContext* c, long mode, ControlRef popup, SInt32 HLC_Options::*field) {
  // Starts as 0, which is not OK: if the custom dialog cannot be opened, the result stays 0 and
  // the popup is put back as after Cancel.
  SInt16 result = 0;
  // The custom dialog copies this record and writes it back on OK, so the new components or maker
  // number land in the setup dialog's working copy. The caller's record still waits for OK in the
  // setup dialog.
  RunModalCustomHighlightColorSetupDialog(c->bundle, 0, mode, &c->options, &result);
  // c->options still holds the previous choice, as readPopups has not run yet. With 3 in the
  // record and 13 chosen, Cancel sets the popup back to 3, and the readPopups that follows reads 3
  // again.
  if (result != 1) SetPopupButtonToTicketValue(popup, c->options.*field);
}

// Reacts to a hit by the control's number. A choice that needs more input first opens its custom
// dialog, and then the popups are read into the record, in that order. The hit is reported as not
// handled, so other handlers still get it.
OSStatus setupHit(ColorSetupHLCContext* c, SInt32 number) {
  switch (number) {
    case kHLCPrintingPopupID:
      // For the printing colour only the maker colour number has a dialog here; the mapping colour
      // below also has one for the sRGB or HSV colour.
      if (GetPopupButtonTicketValue(c->printingPopup) == kHighlightOrvelCustomColor)
        runNested(c, kCustomOrvelPrintingColorMode, c->printingPopup, &HLC_Options::printingColor);
      readPopups(c);
      break;
    case kHLCMappingPopupID: {
      const SInt32 chosen = GetPopupButtonTicketValue(c->mappingPopup);
      if (chosen == kHighlightCustomColor)
        runNested(c, kCustomHighlightMappingColorMode, c->mappingPopup, &HLC_Options::mappingColor);
      else if (chosen == kHighlightOrvelCustomColor)
        runNested(c, kCustomOrvelMappingColorMode, c->mappingPopup, &HLC_Options::mappingColor);
      readPopups(c);
      break;
    }
    case kHLCAlgorithmPopupID:
    case kHLCMismatchPopupID:
      readPopups(c);
      break;
    default:
      break;
  }
  // Runs after any hit, since runNested may have changed a popup back as well.
  for (const Preview& p : kPreviews) redraw(c->*p.preview);
  return eventNotHandledErr;
}

// The picture follows the popup's current value, not the record. A control that is no preview, a
// missing popup or a value without a picture draws nothing. The name is borrowed, so it is not
// released here.
void drawPreview(ColorSetupHLCContext* c, ControlRef control) {
  for (const Preview& p : kPreviews) {
    if (c->*p.preview != control) continue;
    ControlRef popup = c->*p.popup;
    if (!popup) return;
    if (CFStringRef picture = HighlightColorPreviewPicture(p.id, GetPopupButtonTicketValue(popup)))
      DrawImage(picture, control, false);
    return;
  }
}

// Shared by both handlers. With a NULL confirm, OK ends the dialog at once; otherwise a false
// answer keeps it open so that the user can correct the input. Commands other than Cancel, OK and
// help are left to other handlers.
OSStatus handleCommand(ColorSetupHLCContext* c, EventRef event, bool (*confirm)(ColorSetupHLCContext*)) {
  HICommand command{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof command, NULL, &command) != noErr)
    return eventNotHandledErr;
  switch (command.commandID) {
    case kHICommandCancel:
      endDialog(c, 2);
      return noErr;
    case kHICommandOK:
      if (!confirm || confirm(c)) endDialog(c, 1);
      return noErr;
    case kHLCHelpCommand:
      DisplayHelp(c->bundle, kHighlightColorHelpPage, NULL);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

// ---- The custom dialogs -------------------------------------------------------

const CFStringRef kComponentLabels[2][3] = {
    {CFSTR("sRGB Color R Label"), CFSTR("sRGB Color G Label"), CFSTR("sRGB Color B Label")},
    {CFSTR("HSV Color H Label"), CFSTR("HSV Color S Label"), CFSTR("HSV Color V Label")}};
// The first index is 0 for sRGB and 1 for HSV, as in kComponentLabels. The limits are those of the
// record's components and are themselves allowed values, so a hue of 360 can be entered.
const SInt32 kComponentMaxima[2][3] = {{255, 255, 255}, {360, 100, 100}};

// Asks the popup and not mappingIsRGB, which keeps the old type until OK. Any value other than
// sRGB counts as HSV.
bool rgbChosen(const ColorSetupHLCContext* c) {
  return GetPopupButtonTicketValue(c->colorTypePopup) == kHighlightColorTypeRGB;
}

// Runs at set-up and whenever the colour type changes. The numbers are not converted between the
// types: 90, 80, 70 as sRGB are afterwards simply read as hue 90, saturation 80, value 70.
void UpdateCustomColorComponentControls(ColorSetupHLCContext* c) {
  const int type = rgbChosen(c) ? 0 : 1;
  for (size_t i = 0; i < 3; ++i) {
    SetLocalizedStaticText(c->bundle, kComponentLabels[type][i], c->componentLabels[i]);
    if (ControlRef arrows = c->componentArrows[i]) {
      SetControl32BitMinimum(arrows, 0);
      SetControl32BitMaximum(arrows, kComponentMaxima[type][i]);
      // Sets the arrows' own value again after the limits have changed, so that what the spin
      // control shows agrees with the value it holds.
      SetSpinControlValue(arrows, GetControl32BitValue(arrows), 0);
    }
  }
  redraw(c->colorPreview);
}

// Used by the colour window and both maker-colour windows. It must run before c->handler is
// installed on a preview.
void installCustomHandler(ColorSetupHLCContext* c) {
  c->handler = NewEventHandlerUPP(CustomHighlightColorSetupDialogEventHandler);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassControl, kEventControlHit},
                                                {kEventClassCommand, kEventCommandProcess}};
  InstallWindowEventHandler(c->window, c->handler, GetEventTypeCount(kWindowEvents), kWindowEvents, c, NULL);
}

void InitializeCustomHighlightColorSetupDialogInterface(ColorSetupHLCContext* c) {
  SetLocalizedWindowTitle(c->bundle, CFSTR("Custom Color Value"), c->window);
  fitted(c->bundle, c->colorTypeLabel, CFSTR("Color Type Label"), 3);
  if (c->colorTypePopup) {
    PopulatePopupButtonFromMap(c->bundle, c->colorTypePopup, CustomHighlightMappingColorTypeMap, c->jobContext, 0);
    // The type has to be selected before UpdateCustomColorComponentControls runs, which reads it
    // from the popup to choose labels and limits.
    SetPopupButtonToTicketValue(c->colorTypePopup,
                                c->options.mappingIsRGB ? kHighlightColorTypeRGB : kHighlightColorTypeHSV);
  }
  for (ControlRef arrows : c->componentArrows) {
    if (!arrows) continue;
    CreateSpinControl(arrows);
    // Gives the spin control the reference of the preview that depends on its value. What is
    // stored is the ControlRef itself, hence the size of the reference.
    if (c->colorPreview)
      SetControlProperty(arrows, kSpinPropertyCreator, kSpinRedrawControlTag, sizeof c->colorPreview,
                         &c->colorPreview);
  }
  setUpButtons(c);
  installCustomHandler(c);
  if (c->colorPreview) {
    static const EventTypeSpec kDrawEvent[] = {{kEventClassControl, kEventControlDraw}};
    InstallControlEventHandler(c->colorPreview, c->handler, GetEventTypeCount(kDrawEvent), kDrawEvent, c, NULL);
  }
  // Sets the limits for the record's colour type before the record's values go in below; a hue of
  // 300, for instance, needs the maximum of 360 in place first.
  UpdateCustomColorComponentControls(c);
  const HLC_Options& o = c->options;
  // Takes the three components of the type in use; the other three stay in the record unseen.
  const SInt32 shown[3] = {o.mappingIsRGB ? o.mappingR : o.mappingH, o.mappingIsRGB ? o.mappingG : o.mappingS,
                           o.mappingIsRGB ? o.mappingB : o.mappingV};
  for (size_t i = 0; i < 3; ++i)
    if (c->componentArrows[i]) SetSpinControlValue(c->componentArrows[i], shown[i], 0);
  // Asked for again because the component values were set after the update above.
  redraw(c->colorPreview);
}

// The maker-colour windows differ only by the record's field.
template <long Mode>
void InitializeCustomOrvelHighlightColorSetupDialogInterface(ColorSetupHLCContext* c) {
  SetLocalizedWindowTitle(c->bundle, CFSTR("Orvel Custom Color Window Title"), c->window);
  fitted(c->bundle, c->orvelLabel, CFSTR("Orvel Custom Color:"), 3);
  fitted(c->bundle, c->orvelRange, CFSTR("(12-254)"), 3);
  // The limits of 12 and 254 are set before the record's number, so that the number meets its
  // proper range.
  if (c->orvelArrows) {
    CreateSpinControl(c->orvelArrows);
    SetControl32BitMinimum(c->orvelArrows, kHighlightOrvelColorMin);
    SetControl32BitMaximum(c->orvelArrows, kHighlightOrvelColorMax);
    // Mode is a template argument, so each instance shows one field, the same one its
    // SaveUIValuesToData writes on OK.
    SetSpinControlValue(c->orvelArrows,
                        Mode == kCustomOrvelMappingColorMode ? c->options.orvelMappingColor
                                                             : c->options.orvelPrintingColor,
                        0);
  }
  setUpButtons(c);
  installCustomHandler(c);
  // The field gets the keyboard focus, so the number can be typed without clicking first.
  if (c->orvelField) SetKeyboardFocus(c->window, c->orvelField, kControlFocusNextPart);
}

// OK takes only values a field holds as typed: otherwise it beeps and shows
// the value the arrows keep.
bool fieldsConfirm(ColorSetupHLCContext* c) {
  bool valid = true;
  // Goes through all four arrows instead of stopping at the first bad one, so every wrong field is
  // put right in one go and there is a single beep. Arrows the window lacks are NULL and are
  // skipped.
  for (ControlRef arrows : {c->componentArrows[0], c->componentArrows[1], c->componentArrows[2], c->orvelArrows}) {
    if (!arrows || SpinControlIsInputValid(arrows)) continue;
    valid = false;
    SetSpinControlValue(arrows, GetControl32BitValue(arrows), 0);
  }
  if (!valid) SysBeep(10);
  return valid;
}

// The fallback covers arrows the window lacks: the record's old value when saving, 0 when painting
// the preview.
SInt32 arrowsValue(ControlRef arrows, SInt32 otherwise) { return arrows ? GetControl32BitValue(arrows) : otherwise; }

// SaveUIValuesToData of the custom dialogs, on OK.
template <long Mode>
void SaveUIValuesToData(ColorSetupHLCContext* c) {
  HLC_Options& o = c->options;
  // Mode is known at compile time, so each instance holds just the branch for its own fields.
  if constexpr (Mode == kCustomHighlightMappingColorMode) {
    // The type is stored first, as it decides which three fields are written next.
    o.mappingIsRGB = rgbChosen(c);
    SInt32* fields[3] = {&o.mappingR, &o.mappingG, &o.mappingB};
    // Only the chosen type's components change. With HSV and 120, 50, 100 in the arrows, mappingH,
    // mappingS and mappingV take those values while mappingR, mappingG and mappingB keep theirs.
    if (!o.mappingIsRGB) fields[0] = &o.mappingH, fields[1] = &o.mappingS, fields[2] = &o.mappingV;
    for (size_t i = 0; i < 3; ++i) *fields[i] = arrowsValue(c->componentArrows[i], *fields[i]);
  } else if constexpr (Mode == kCustomOrvelMappingColorMode) {
    o.orvelMappingColor = arrowsValue(c->orvelArrows, o.orvelMappingColor);
  } else {
    o.orvelPrintingColor = arrowsValue(c->orvelArrows, o.orvelPrintingColor);
  }
}

// Paints from the popup and the arrows, not from the record, so the preview shows the colour being
// edited before OK stores it.
void paintPreview(ColorSetupHLCContext* c, ControlRef control) {
  WindowRef window = GetControlOwner(control);
  CGrafPtr port = window ? GetWindowPort(window) : NULL;
  if (!port) return;
  SInt32 values[3];
  for (size_t i = 0; i < 3; ++i) values[i] = arrowsValue(c->componentArrows[i], 0);
  const RGBColor colour = HighlightColorPreviewColor(rgbChosen(c), values[0], values[1], values[2]);
  Rect bounds;
  GetControlBounds(control, &bounds);
  // The current port and its foreground colour are shared drawing state, so both are put back at
  // the end. The colour must be read after SetPort, because GetForeColor asks the current port,
  // and restored before the old port returns.
  GrafPtr saved = NULL;
  GetPort(&saved);
  SetPort(port);
  RGBColor savedColour{};
  GetForeColor(&savedColour);
  RGBForeColor(&colour);
  PaintRect(&bounds);
  RGBForeColor(&savedColour);
  SetPort(saved);
}

// A fraction of a whole (part / whole) as a SmallFract, truncated; a whole
// 1 is the largest SmallFract.
SmallFract smallFract(SInt32 part, SInt32 whole) {
  // The clamp keeps the result within 0 to 65536; whole must be above 0, and the callers pass 360
  // or 100. For example, 120 of 360 gives 21845 (21845.33 truncated) and 50 of 100 gives 32768.
  const long long scaled = static_cast<long long>(std::clamp(part, SInt32(0), whole)) * 65536 / whole;
  // A full part scales to 65536, one more than 16 bits hold, and the cast alone would turn it into
  // 0: full saturation would come out as none.
  return static_cast<SmallFract>(std::min<long long>(scaled, kPlatformSmallFractMax));
}

}  // namespace

// The names returned belong to the program and must not be released. NULL comes back for an
// unknown preview or a value without a picture; the mismatch preview with value 2, for example,
// gives the CancelJob picture.
CFStringRef HighlightColorPreviewPicture(SInt32 previewID, SInt32 value) {
  switch (previewID) {
    case kHLCAlgorithmPreviewID: return lookup(kAlgorithmPictures, value);
    case kHLCMappingPreviewID: return colorPicture(true, value);
    case kHLCPrintingPreviewID: return colorPicture(false, value);
    case kHLCMismatchPreviewID: return lookup(kMismatchPictures, value);
    default: return NULL;
  }
}

RGBColor HighlightColorPreviewColor(Boolean isRGB, SInt32 c1, SInt32 c2, SInt32 c3) {
  if (isRGB) {
    // Clamps to 0 to 255 and moves the byte to the upper half of the 16-bit component: 128 becomes
    // 32768 and 255 becomes 65280. The dictionary form scales differently, by 257.
    auto shifted = [](SInt32 v) { return static_cast<UInt16>(std::clamp(v, SInt32(0), SInt32(255)) << 8); };
    return RGBColor{shifted(c1), shifted(c2), shifted(c3)};
  }
  // Hue is a fraction of 360, saturation and value are fractions of 100. Thus 120, 100, 100
  // becomes a third of the circle at full saturation and value, which is green.
  const HSVColor hsv{smallFract(c1, 360), smallFract(c2, 100), smallFract(c3, 100)};
  RGBColor rgb{};
  HSV2RGB(&hsv, &rgb);
  return rgb;
}

OSStatus RunModalHighlightColorSetupDialog(CFBundleRef bundle, JobContext jobContext, HLC_Options* options,
                                           short* result) {
  if (!bundle || !options) return paramErr;
  ColorSetupHLCContext c{};
  c.options = *options;
  c.bundle = bundle;
  c.jobContext = jobContext;
  // No takeControls is needed: setupHit reads the popups into c.options after every popup hit, so
  // the copy is already up to date when OK arrives.
  return runDialog(bundle, kHighlightColorSetupWindow, &c, InitializeHighlightColorSetupDialogInterface, NULL,
                   options, result);
}

OSStatus RunModalCustomHighlightColorSetupDialog(CFBundleRef bundle, JobContext jobContext, long mode,
                                                 HLC_Options* options, short* result) {
  if (!bundle || !options) return paramErr;
  // A copy of the caller's record, which for a call from runNested is itself the setup dialog's
  // copy; Cancel at either level drops just that level's changes.
  ColorSetupHLCContext c{};
  c.options = *options;
  c.bundle = bundle;
  c.jobContext = jobContext;
  // The mode picks the set-up and save functions as a pair, so the field shown is the field
  // written. Both maker-colour modes use the same window of the nib.
  switch (mode) {
    case kCustomHighlightMappingColorMode:
      return runDialog(bundle, kCustomHighlightColorWindow, &c, InitializeCustomHighlightColorSetupDialogInterface,
                       SaveUIValuesToData<kCustomHighlightMappingColorMode>, options, result);
    case kCustomOrvelMappingColorMode:
      return runDialog(bundle, kCustomOrvelHighlightColorWindow, &c,
                       InitializeCustomOrvelHighlightColorSetupDialogInterface<kCustomOrvelMappingColorMode>,
                       SaveUIValuesToData<kCustomOrvelMappingColorMode>, options, result);
    case kCustomOrvelPrintingColorMode:
      return runDialog(bundle, kCustomOrvelHighlightColorWindow, &c,
                       InitializeCustomOrvelHighlightColorSetupDialogInterface<kCustomOrvelPrintingColorMode>,
                       SaveUIValuesToData<kCustomOrvelPrintingColorMode>, options, result);
    // An unknown mode is refused before a window is made, and *result keeps its value.
    default:
      return paramErr;
  }
}

// Takes the previews' draw events as well as the window's hits and commands, told apart by class
// and kind. A draw is reported as not handled even after the picture is drawn, so the event goes
// on to other handlers.
OSStatus HighlightColorSetupDialogEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<ColorSetupHLCContext*>(userData);
  if (!c) return eventNotHandledErr;
  const UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassControl && kind == kEventControlDraw) {
    drawPreview(c, eventControl(event));
    return eventNotHandledErr;
  }
  if (eventClass == kEventClassControl && kind == kEventControlHit) return setupHit(c, eventControlNumber(event));
  // NULL for confirm, because popups cannot hold mistyped input that OK would have to check.
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) return handleCommand(c, event, NULL);
  return eventNotHandledErr;
}

// Serves the colour window and the maker-colour windows, so a part that a window lacks simply
// never matches.
OSStatus CustomHighlightColorSetupDialogEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<ColorSetupHLCContext*>(userData);
  if (!c) return eventNotHandledErr;
  const UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassControl && kind == kEventControlDraw) {
    ControlRef control = eventControl(event);
    // The NULL test matters in a window without a preview: there c->colorPreview is NULL and would
    // equal a control that could not be read from the event.
    if (control && control == c->colorPreview) {
      paintPreview(c, control);
      // Reported as handled, since the colour fills the whole control and nothing else should draw
      // over it.
      return noErr;
    }
    return eventNotHandledErr;
  }
  if (eventClass == kEventClassControl && kind == kEventControlHit) {
    // Only the colour type popup needs work here, because labels and limits depend on it. The
    // component values are not copied to the record until OK.
    if (eventControlNumber(event) == kHLCColorTypePopupID) UpdateCustomColorComponentControls(c);
    return eventNotHandledErr;
  }
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) return handleCommand(c, event, fieldsConfirm);
  return eventNotHandledErr;
}
