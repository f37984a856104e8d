// The offset and subset stacking dialog.
//
// No process-wide state.
#include "paperoutput/finishing/OffsetFinishingDialog.h"

#include "paperoutput/PaperOutputContext.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/SpinControl.h"

namespace {

// Shows a modal window for choosing how sets and subsets are offset, and stores the choice when it
// is accepted. The runner loads the window, fills its controls from the panel's context and
// installs the handlers before starting the modal loop; it writes the controls back once the loop
// has ended without cancelling. While the loop runs, control hits keep the popup, the check box
// and the pages per subset in agreement and redraw the picture, and commands end the loop. The
// handlers share one _FinishingContext on the runner's stack, so the window must be gone before
// the runner returns.
#define kOffsetWindow CFSTR("Offset")
#define kOffsetHelpPage CFSTR("paper_output/finishing/db_offset_subset_d.htm")

// The picture of each popup position; any other shows the printer default.
CFStringRef pictureFor(SInt32 position) {
  switch (position) {
    case kOffsetNone: return CFSTR("OffsetSubset_NoOffset.gif");
    case kOffsetEachSet: return CFSTR("OffsetSubset_OffsetSets.gif");
    case kOffsetEachSubset: return CFSTR("OffsetSubset_OffsetSubset.gif");
    case kOffsetEachSetAndSubset: return CFSTR("OffsetSubset_OffsetBoth.gif");
    default: return CFSTR("OutputColor_PrnDef.gif");
  }
}

void enableSubsetControls(_FinishingContext* c, bool enabled) {
  // Either control may be missing from the window, so each is tested on its own.
  for (ControlRef control : {c->pagesPerSubsetField, c->pagesPerSubsetArrows}) {
    if (!control) continue;
    if (enabled)
      EnableControl(control);
    else
      DisableControl(control);
  }
}

void subsetsOff(_FinishingContext* c) {
  // Zero is what the arrows show while subsets are off. savedPagesPerSubset is left alone, so
  // subsetsOn can bring its count back: opened with 20 and changed to 35, turning off and on again
  // shows 20.
  if (c->pagesPerSubsetArrows) SetSpinControlValue(c->pagesPerSubsetArrows, 0, 0);
  enableSubsetControls(c, false);
}

void subsetsOn(_FinishingContext* c) {
  // Enabling comes first because the field is given the keyboard focus below, which a disabled
  // control does not take.
  enableSubsetControls(c, true);
  const SInt32 pages = c->savedPagesPerSubset > 0 ? c->savedPagesPerSubset : 1;
  if (c->pagesPerSubsetArrows) SetSpinControlValue(c->pagesPerSubsetArrows, pages, 0);
  if (c->pagesPerSubsetField) SetKeyboardFocus(c->window, c->pagesPerSubsetField, kControlFocusNextPart);
}

void controlHit(_FinishingContext* c, ControlRef hit) {
  ControlID id{};
  // Hits on controls with another signature leave here, before the redraw at the end.
  if (!hit || GetControlID(hit, &id) != noErr || id.signature != kFinishingShellSignature) return;
  const SInt32 value = GetControl32BitValue(hit);
  if (id.id == kOffsetPopupID) {
    if (value == kOffsetEachSet) {
      // Setting a value from code sends no control hit, so subsetsOff has to be called here as
      // well.
      if (c->subsetCheckBox) SetControl32BitValue(c->subsetCheckBox, 0);
      subsetsOff(c);
    } else if ((value == kOffsetEachSubset || value == kOffsetEachSetAndSubset) && c->subsetCheckBox &&
               !GetControl32BitValue(c->subsetCheckBox)) {
      // Reached when the check box was off. Moving between the two subset positions therefore
      // keeps a count already entered instead of resetting it.
      SetControl32BitValue(c->subsetCheckBox, 1);
      subsetsOn(c);
    }
  } else if (id.id == kOffsetSubsetCheckBoxID) {
    if (value == 0) {
      subsetsOff(c);
      // The field was just disabled and should not go on holding the focus.
      ClearKeyboardFocus(c->window);
      // The comparison depends on the order of the positions: kOffsetEachSubset and those above it
      // count as offsetting subsets, which cannot stay chosen once subsets are off.
      if (c->offsetPopup && GetControl32BitValue(c->offsetPopup) >= kOffsetEachSubset)
        SetControl32BitValue(c->offsetPopup, kOffsetEachSet);
    } else {
      subsetsOn(c);
    }
  }
  // Drawn last, since the check box branch may have moved the popup whose position OffsetHandler
  // reads for the picture.
  if (c->offsetImagePane) Draw1Control(c->offsetImagePane);
}

}  // namespace

OSStatus finishingOffsetEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  if (!c) return eventNotHandledErr;
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
    controlHit(c, FinishingEventControl(event));
    // The hit is passed on as not handled, so other handlers of the event still see it.
    return eventNotHandledErr;
  }
  if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  switch (FinishingEventCommand(event)) {
    case kFinishingOKCommand: FinishingDialogEnd(c, true); return noErr;
    case kFinishingCancelCommand: FinishingDialogEnd(c, false); return noErr;
    case kFinishingHelpCommand: FinishingDialogHelp(c, kOffsetHelpPage); return noErr;
    default: return eventNotHandledErr;
  }
}

OSStatus OffsetHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  ControlRef pane = FinishingEventControl(event);
  if (!c || !pane) return eventNotHandledErr;
  // Without a popup, position 0 selects the picture.
  DrawImage(pictureFor(c->offsetPopup ? GetControl32BitValue(c->offsetPopup) : 0), pane, false);
  return noErr;
}

OSStatus RunModalOffsetFinishingDialog(_PaperOutputContext* p) {
  if (!p) return paramErr;
  _FinishingContext c{};
  c.bundle = p->bundle;
  IBNibRef nib = nullptr;
  OSStatus status = CreateNibReferenceWithCFBundle(c.bundle, kOffsetNib, &nib);
  if (status != noErr) return status;
  status = CreateWindowFromNib(nib, kOffsetWindow, &c.window);
  // The window no longer needs the nib, and disposing it before the status test covers both
  // outcomes.
  DisposeNibReference(nib);
  if (status != noErr) return status;

  SetLocalizedWindowTitle(c.bundle, CFSTR("Offset/Subset"), c.window);
  c.offsetImagePane = FinishingControl(c.window, kFinishingShellSignature, kOffsetImagePaneID);
  c.offsetPopup = FinishingControl(c.window, kFinishingShellSignature, kOffsetPopupID);
  c.subsetCheckBox = FinishingControl(c.window, kFinishingShellSignature, kOffsetSubsetCheckBoxID);
  c.pagesPerSubsetField = FinishingControl(c.window, kFinishingShellSignature, kOffsetPagesPerSubsetFieldID);
  c.pagesPerSubsetArrows = FinishingControl(c.window, kFinishingShellSignature, kOffsetPagesPerSubsetArrowsID);
  c.okButton = FinishingControl(c.window, kFinishingShellSignature, kOffsetOKButtonID);
  c.cancelButton = FinishingControl(c.window, kFinishingShellSignature, kOffsetCancelButtonID);
  if (c.pagesPerSubsetArrows) {
    CreateSpinControl(c.pagesPerSubsetArrows);
    // The minimum has to be 0 because subsetsOff sets that value.
    SetControl32BitMinimum(c.pagesPerSubsetArrows, 0);
    SetControl32BitMaximum(c.pagesPerSubsetArrows, kOffsetMaximumPagesPerSubset);
  }
  SetLocalizedControlTitle(c.bundle, CFSTR("OK Command"), c.okButton);
  SetLocalizedControlTitle(c.bundle, CFSTR("Cancel Command"), c.cancelButton);
  FitFinishingButtons(c.okButton, c.cancelButton);

  if (c.offsetPopup) SetControl32BitValue(c.offsetPopup, p->FinishingOffset);
  if (c.subsetCheckBox) SetControl32BitValue(c.subsetCheckBox, p->FinishingOffsetEnableSubset);
  // Must be set before the loop starts, as subsetsOn reads it on the first change.
  c.savedPagesPerSubset = p->FinishingOffsetPagesPerSubset;
  if (c.subsetCheckBox && GetControl32BitValue(c.subsetCheckBox)) {
    if (c.pagesPerSubsetArrows) SetSpinControlValue(c.pagesPerSubsetArrows, p->FinishingOffsetPagesPerSubset, 0);
  } else {
    // The stored check box value was set without a hit, so the matching off state is applied by
    // hand.
    subsetsOff(&c);
  }

  EventHandlerUPP windowUPP = NewEventHandlerUPP(finishingOffsetEventHandler);
  EventHandlerUPP paneUPP = NewEventHandlerUPP(OffsetHandler);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassControl, kEventControlHit},
                                                {kEventClassCommand, kEventCommandProcess}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  status = InstallWindowEventHandler(c.window, windowUPP, GetEventTypeCount(kWindowEvents), kWindowEvents, &c, nullptr);
  if (status == noErr && c.offsetImagePane)
    status = InstallControlEventHandler(c.offsetImagePane, paneUPP, 1, kDrawEvents, &c, nullptr);

  if (status == noErr) {
    ShowWindow(c.window);
    // Cancelling is assumed, so a loop that ends without clearing the flag stores nothing.
    c.cancelled = true;
    RunAppModalLoopForWindow(c.window);
    if (!c.cancelled) {
      if (c.offsetPopup) p->FinishingOffset = GetControl32BitValue(c.offsetPopup);
      p->FinishingOffsetEnableSubset = c.subsetCheckBox ? GetControl32BitValue(c.subsetCheckBox) : 0;
      // With subsets off the arrows hold 0, which must not replace the stored count.
      if (p->FinishingOffsetEnableSubset && c.pagesPerSubsetArrows)
        p->FinishingOffsetPagesPerSubset = GetControl32BitValue(c.pagesPerSubsetArrows);
    }
  }
  // The window goes before the UPPs, because its installed handlers still refer to them.
  DisposeWindow(c.window);
  DisposeEventHandlerUPP(windowUPP);
  DisposeEventHandlerUPP(paneUPP);
  return status;
}
