// The advanced fold dialog: its rows (one per fold, in the window's order),
// the layout that takes out the rows not installed, and what OK writes.
//
// No process-wide state.
#include "paperoutput/finishing/AdvancedFoldDialog.h"

#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/finishing/FinishingWindow.h"
#include "paperoutput/finishing/SquareFoldTrimDialogs.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/PPDAccess.h"
#include "services/ViewLayout.h"

namespace {

// Runs a modal dialog that offers one radio button for each installed fold and writes the chosen
// fold to the panel's context. One table drives it: the run function walks the rows to hide, move
// and title the controls, the draw handler finds a pane's picture there, and the selected radio
// leads back to the value to store. The handlers share a finishing context on the run function's
// stack, passed as their user data. The panel's context is written after the modal loop ends, and
// only if the run was confirmed with a fold selected.
struct FoldRow {
  SInt32 paneID;
  SInt32 radioID;
  // Looked up with getInstalledFeature; a row whose feature is not installed is hidden.
  CFStringRef feature;
  CFStringRef titleKey;
  CFStringRef image;
  // Compared with the panel's FinishingFoldValue to find the starting row, and stored there on OK.
  SInt32 value;
};

// Keep the rows in the window's order from top to bottom. The layout moves each row up by the
// number of hidden rows before it in this table, so a row out of order would move by the wrong
// distance. The first shown row is also the default selection.
const FoldRow kFoldRows[] = {
    {1100, 1101, CFSTR("BiFoldSingleInside"), CFSTR("Bi Fold Single Inside Option"),
     CFSTR("ProductionFinishing_BiFold_Inside.gif"), kFoldBiFoldSingleInside},
    {1102, 1103, CFSTR("BiFoldSingleOutside"), CFSTR("Bi Fold Single Outside Option"),
     CFSTR("ProductionFinishing_BiFold_Outside.gif"), kFoldBiFoldSingleOutside},
    {1104, 1105, CFSTR("BiFoldMultiple"), CFSTR("Bi Fold Multiple Inside Option"),
     CFSTR("ProductionFinishing_Bklt_Fold_Layout.gif"), kFoldBiFoldMultipleInside},
    {1106, 1107, CFSTR("CFoldSingleInside"), CFSTR("C Fold Inside Option"),
     CFSTR("ProductionFinishing_CTri-Fold_Inside.gif"), kFoldCTriFoldInside},
    {1108, 1109, CFSTR("CFoldSingleOutside"), CFSTR("C Fold Outside Option"),
     CFSTR("ProductionFinishing_CTri-Fold_Outside.gif"), kFoldCTriFoldOutside},
    {1110, 1111, CFSTR("ZFoldSingleInside"), CFSTR("Z Fold Inside Option"),
     CFSTR("ProductionFinishing_ZFold_Inside.gif"), kFoldZTriFoldInside},
    {1112, 1113, CFSTR("ZFoldSingleOutside"), CFSTR("Z Fold Outside Option"),
     CFSTR("ProductionFinishing_ZFold_Outside.gif"), kFoldZTriFoldOutside},
};

#define kSquareFoldImage CFSTR("SquareFoldFinisher.gif")
#define kTrimImage CFSTR("TrimOuterEdgeFinisher.gif")
#define kHelpPage CFSTR("paper_output/finishing/db_folding_d.htm")

// Turns a control ID into an index from 1100, so 1100 is entry 0 and 1117 is entry 17. An ID
// outside the array, such as button 1, gives NULL, as does a control that was not found, so
// callers have to allow for NULL.
ControlRef controlFor(const _FinishingContext* c, SInt32 id) {
  const SInt32 index = id - kAdvancedFoldFirstControlID;
  if (index < 0 || index >= SInt32(std::size(c->advancedFoldControls))) return nullptr;
  return c->advancedFoldControls[index];
}

// The C and Z folds leave no booklet to square-fold or trim.
bool isTriFoldRadio(SInt32 id) { return id == 1107 || id == 1109 || id == 1111 || id == 1113; }
// Accepts the radio IDs only: 1107 is a fold radio, its pane 1106 is not.
bool isFoldRadio(SInt32 id) {
  for (const FoldRow& row : kFoldRows)
    if (row.radioID == id) return true;
  return false;
}

// Moves a control up by so many pixels and keeps its left edge. A missing control or a distance of
// 0 is left alone.
void moveUp(ControlRef control, SInt32 by) {
  if (!control || by == 0) return;
  Rect r;
  GetControlBounds(control, &r);
  MoveControl(control, r.left, static_cast<SInt16>(r.top - by));
}

// The square-fold and trim rows for the selected fold.
void setSquareFoldTrimRows(const _FinishingContext* c, SInt32 selectedRadioID) {
  // No selection (0) counts as a fold that is not a tri-fold, so the rows are enabled unless the
  // next test turns the buttons off.
  const bool enabled = !isTriFoldRadio(selectedRadioID);
  for (SInt32 id : {kAdvancedFoldSquareFoldPaneID, kAdvancedFoldTrimPaneID, kAdvancedFoldSquareFoldButtonID,
                    kAdvancedFoldTrimButtonID})
    SetFinishingControlEnabled(controlFor(c, id), enabled);
  // This comes after the loop because it overrides it: without squareFoldTrimAllowed both buttons
  // end up disabled, whatever the fold.
  if (!c->squareFoldTrimAllowed) {
    SetFinishingControlEnabled(controlFor(c, kAdvancedFoldSquareFoldButtonID), false);
    SetFinishingControlEnabled(controlFor(c, kAdvancedFoldTrimButtonID), false);
  }
}

// The first fold radio that is shown and on, in row order.
const FoldRow* selectedRow(const _FinishingContext* c) {
  for (const FoldRow& row : kFoldRows) {
    ControlRef radio = controlFor(c, row.radioID);
    // The visibility test keeps a hidden row from being chosen, even if its radio happens to be
    // on.
    if (radio && IsControlVisible(radio) && GetControl32BitValue(radio)) return &row;
  }
  return nullptr;
}

// Turns one radio on and the other rows' radios off, which keeps the choice exclusive. A radioID
// of 0 matches no row and so clears them all.
void select(const _FinishingContext* c, SInt32 radioID) {
  for (const FoldRow& row : kFoldRows)
    if (ControlRef radio = controlFor(c, row.radioID)) SetControl32BitValue(radio, row.radioID == radioID ? 1 : 0);
}

}  // namespace

// Draws the picture of the pane that the event names, found by its control ID. Answering noErr
// ends the event here; a control with another signature or with no picture is passed on.
OSStatus AdvancedFoldHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  ControlRef pane = FinishingEventControl(event);
  ControlID id{};
  if (!c || !pane || GetControlID(pane, &id) != noErr || id.signature != kFinishingSignature)
    return eventNotHandledErr;
  CFStringRef image = nullptr;
  for (const FoldRow& row : kFoldRows)
    if (row.paneID == id.id) image = row.image;
  if (id.id == kAdvancedFoldSquareFoldPaneID) image = kSquareFoldImage;
  if (id.id == kAdvancedFoldTrimPaneID) image = kTrimImage;
  if (!image) return eventNotHandledErr;
  DrawImage(image, pane, false);
  return noErr;
}

// Handles radio hits and the dialog's commands. It answers eventNotHandledErr on every path, so
// the event also goes on to the handlers below it.
OSStatus finishingAdvFoldEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  if (!c) return eventNotHandledErr;
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
    ControlRef hit = FinishingEventControl(event);
    ControlID id{};
    if (hit && GetControlID(hit, &id) == noErr && id.signature == kFinishingSignature && isFoldRadio(id.id)) {
      // The clicked radio's ID is enough to set the whole group, because select writes the value
      // of every row's radio.
      select(c, id.id);
      if (isTriFoldRadio(id.id) || c->squareFoldTrimAllowed) setSquareFoldTrimRows(c, id.id);
    }
    return eventNotHandledErr;
  }
  if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  switch (FinishingEventCommand(event)) {
    // The square-fold and trim dialogs get this dialog's working context, not the panel's. The
    // panel's context receives those values only in the copy after a confirmed run.
    case kAdvancedFoldSquareFoldCommand: RunModalSquareFoldDialog(c); break;
    case kAdvancedFoldTrimCommand: RunModalTrimOutsideEdgeDialog(c); break;
    case kFinishingHelpCommand: FinishingDialogHelp(c, kHelpPage); break;
    // Sets cancelled again before ending the loop, so that the run function skips its writes.
    case kFinishingCancelCommand:
      c->cancelled = true;
      QuitAppModalLoopForWindow(c->window);
      break;
    case kFinishingOKCommand: FinishingDialogEnd(c, true); break;
    default: break;
  }
  return eventNotHandledErr;
}

OSStatus RunModalAdvancedFoldFinishingDialog(_PaperOutputContext* p) {
  if (!p) return paramErr;
  _FinishingContext c{};
  WindowRef window = nullptr;
  // A failure here returns before any handler UPP exists, so there is nothing to dispose of.
  OSStatus status = CreateFinishingNibWindow(p->bundle, kAdvancedFoldWindow, &window);
  if (status != noErr) return status;
  c.window = window;
  c.bundle = p->bundle;
  // Loads the working copy of the square-fold and trim values; it goes back to the panel's context
  // only on OK.
  CopySquareFoldTrimToFinishingContext(p, &c);
  for (size_t i = 0; i < std::size(c.advancedFoldControls); ++i)
    c.advancedFoldControls[i] =
        FinishingControl(window, kFinishingSignature, kAdvancedFoldFirstControlID + static_cast<SInt32>(i));
  c.okButton = FinishingControl(window, kFinishingSignature, kAdvancedFoldOKButtonID);
  c.cancelButton = FinishingControl(window, kFinishingSignature, kAdvancedFoldCancelButtonID);
  c.helpButton = FinishingControl(window, kFinishingSignature, kAdvancedFoldHelpButtonID);

  // One UPP serves all the image panes. It has to stay valid as long as they can draw, so it is
  // disposed of after the window.
  EventHandlerUPP drawUPP = NewEventHandlerUPP(AdvancedFoldHandler);
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  auto installDraw = [&](ControlRef pane) {
    if (pane) InstallControlEventHandler(pane, drawUPP, GetEventTypeCount(kDrawEvents), kDrawEvents, &c, nullptr);
  };

  // The fold rows: those not installed go, the rows below move up.
  SInt32 hidden = 0;
  // The count of hidden rows grows during the walk, so a row moves only by the gaps above it. If
  // only the third and fifth rows are missing, the fourth moves up 54 pixels and the sixth and
  // seventh 108.
  for (const FoldRow& row : kFoldRows) {
    ControlRef pane = controlFor(&c, row.paneID);
    ControlRef radio = controlFor(&c, row.radioID);
    if (getInstalledFeature(row.feature)) {
      SetLocalizedControlTitle(c.bundle, row.titleKey, radio);
      installDraw(pane);
      moveUp(pane, kAdvancedFoldRowPitch * hidden);
      moveUp(radio, kAdvancedFoldRowPitch * hidden);
      // The best rectangle depends on the text, so this has to follow the setting of the title.
      SetControlBestRect(radio, kBestRectKeepLeft, nullptr, nullptr);
    } else {
      if (pane) HideControl(pane);
      if (radio) HideControl(radio);
      ++hidden;
    }
  }

  // The square-fold and trim rows stay hidden.
  const SInt32 shift = kAdvancedFoldRowPitch * (hidden + 2);
  installDraw(controlFor(&c, kAdvancedFoldSquareFoldPaneID));
  installDraw(controlFor(&c, kAdvancedFoldTrimPaneID));
  for (SInt32 id : {kAdvancedFoldSquareFoldPaneID, kAdvancedFoldSquareFoldButtonID, kAdvancedFoldTrimPaneID,
                    kAdvancedFoldTrimButtonID}) {
    ControlRef control = controlFor(&c, id);
    // The shift counts the missing fold rows plus these two: with one fold missing it is 54 * 3 =
    // 162 pixels.
    if (id == kAdvancedFoldSquareFoldButtonID || id == kAdvancedFoldTrimButtonID) moveUp(control, shift);
    if (control) HideControl(control);
  }

  // Buttons and window.
  SetLocalizedControlTitle(c.bundle, CFSTR("OK"), c.okButton);
  SetLocalizedControlTitle(c.bundle, CFSTR("Cancel"), c.cancelButton);
  // The buttons move up by the same distance that the window's bottom edge does below, which keeps
  // their margin.
  for (ControlRef button : {c.okButton, c.cancelButton, c.helpButton}) moveUp(button, shift);
  FitFinishingButtons(c.okButton, c.cancelButton);
  SetLocalizedWindowTitle(c.bundle, CFSTR("Fold"), window);
  Rect content;
  GetWindowBounds(window, kWindowContentRgn, &content);
  content.bottom = static_cast<SInt16>(content.bottom - shift);
  SetWindowBounds(window, kWindowContentRgn, &content);

  // The fold of the context when its row is shown, else the first shown.
  const FoldRow* initial = nullptr;
  // The first shown row is kept as a fallback, and the walk stops as soon as a shown row has the
  // context's fold value.
  for (const FoldRow& row : kFoldRows) {
    if (!IsControlVisible(controlFor(&c, row.radioID))) continue;
    if (!initial) initial = &row;
    if (row.value == p->FinishingFoldValue) {
      initial = &row;
      break;
    }
  }
  // With no row shown, 0 clears every radio.
  select(&c, initial ? initial->radioID : 0);
  setSquareFoldTrimRows(&c, initial ? initial->radioID : 0);
  // With no fold offered there is nothing to confirm.
  SetFinishingControlEnabled(c.okButton, initial != nullptr);

  EventHandlerUPP windowUPP = NewEventHandlerUPP(finishingAdvFoldEventHandler);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassControl, kEventControlHit},
                                                {kEventClassCommand, kEventCommandProcess}};
  status = InstallWindowEventHandler(window, windowUPP, GetEventTypeCount(kWindowEvents), kWindowEvents, &c, nullptr);
  if (status == noErr) {
    ShowWindow(window);
    // The run counts as cancelled until OK is handled, so a loop that ends in some other way
    // writes nothing.
    c.cancelled = true;
    RunAppModalLoopForWindow(window);
    // The radios have to be read before DisposeWindow, which destroys them.
    const FoldRow* chosen = selectedRow(&c);
    if (!c.cancelled && chosen) {
      p->FinishingOptions = kFinishingFold;
      p->FinishingFoldValue = chosen->value;
      CopySquareFoldTrimToPanelContext(&c, p);
    }
  }
  // The window goes first, since its handlers still use the two UPPs and the context on this
  // stack.
  DisposeWindow(window);
  DisposeEventHandlerUPP(windowUPP);
  DisposeEventHandlerUPP(drawUPP);
  // This is the status of installing the window handler, so a cancelled run answers noErr just as
  // a confirmed one does.
  return status;
}
