// The Image Options panel's controls and commands.
#include "panels/ImageOptionsPanel.h"

#include <cstdio>

#include "panels/HighlightColorDialog.h"
#include "panels/ImageOptionsContext.h"
#include "panels/ImageOptionsPictures.h"
#include "services/LocalizedText.h"
#include "services/ViewLayout.h"

namespace {

// The groups of the nib window, in the order they are stacked in the pane.
const SInt32 kGroups[] = {kHighlightGroupID, kResolutionGroupID, kHalftoneGroupID, kInvertGroupID,
                          kImageShiftGroupID};

// The halftone screens the resolution decides, by the rule's columns.
const SInt32 kLowResolutionScreens[] = {kHalftone42lpi};
// "53lpi", "85lpi" and "71lpi" are in neither list, so the resolution rule never hides them.
const SInt32 kHighResolutionScreens[] = {kHalftone106lpi, kHalftone85PlusLpi, kHalftone106PlusLpi, kHalftone120lpi,
                                         kHalftone141lpi};

// Answers NULL for a missing pane as well as for a missing control, so a nib without one of the
// controls leaves its field NULL and later steps skip it.
ControlRef findControl(ControlRef pane, SInt32 number) {
  ControlRef control = NULL;
  if (!pane || HIViewFindByID(pane, HIViewID{kImageOptionsSignature, number}, &control) != noErr) return NULL;
  return control;
}

// The text is set before the label is resized, since the best size depends on it. Flags of 0 keep
// the size from the nib.
ControlRef labelled(ImageOptionsContext* c, SInt32 number, CFStringRef key, UInt32 bestRectFlags) {
  ControlRef label = findControl(c->pane, number);
  SetLocalizedStaticText(c->bundle, key, label);
  if (label && bestRectFlags) SetControlBestRect(label, bestRectFlags, NULL, NULL);
  return label;
}

void redraw(ControlRef control) {
  if (control) HIViewSetNeedsDisplay(control, true);
}

MenuRef popupMenu(ControlRef popup) {
  MenuRef menu = NULL;
  if (!popup || GetControlData(popup, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof menu, &menu,
                               NULL) != noErr)
    return NULL;
  return menu;
}

// Menu items count from 1. An item of 0 or less means the value has no item, and it counts as not
// hidden; this is how UpdateHalftoneScreenMenu leaves an unknown screen value alone.
bool itemHidden(MenuRef menu, SInt32 item) {
  MenuItemAttributes attributes = 0;
  return menu && item > 0 && GetMenuItemAttributes(menu, static_cast<MenuItemIndex>(item), &attributes) == noErr &&
         (attributes & kMenuItemAttrHidden);
}

template <size_t N>
void showScreens(MenuRef menu, const SInt32 (&screens)[N], bool shown) {
  for (SInt32 screen : screens) {
    const SInt32 item = TicketToUI(HalftoneScreenMap, screen);
    if (item <= 0) continue;
    // The third argument sets attributes and the fourth clears them. Showing an item thus sets
    // nothing and clears the hidden bit, and hiding does the reverse; other attributes stay as
    // they are.
    ChangeMenuItemAttributes(menu, static_cast<MenuItemIndex>(item), shown ? 0 : kMenuItemAttrHidden,
                             shown ? kMenuItemAttrHidden : 0);
  }
}

// A popup showing value, or, without an item for it, keeping its item; a
// hidden item is never left selected. Answers the value now shown.
SInt32 showValue(ControlRef popup, SInt32 value) {
  if (!popup) return kSettingMapUnsetValue;
  SetPopupButtonToTicketValue(popup, value);
  if (itemHidden(popupMenu(popup), GetControl32BitValue(popup)))
    SetPopupButtonToTicketValue(popup, kSettingMapUnsetValue);
  // Read back from the popup instead of repeating the argument, because the two can differ. For a
  // value of 99 without an item, a popup standing on 16 answers 16.
  return GetPopupButtonTicketValue(popup);
}

// A popup's value into field, when the person chose another item than the
// one shown last.
void takeChoice(ControlRef popup, SInt32 shown, SInt32* field) {
  if (!popup) return;
  const SInt32 chosen = GetPopupButtonTicketValue(popup);
  // Comparing with what was shown protects values the popup cannot display. If the field holds 99
  // while the popup shows 16, an untouched popup still gives 16 and the 99 stays; choosing 17
  // replaces it.
  if (chosen != shown) *field = chosen;
}

// The slot is the index in drawHandlerRefs, from which ImageOptionsTerminate removes the handler.
// Without a picture the slot stays NULL and the status is untouched.
void installDrawHandler(ImageOptionsContext* c, ControlRef picture, size_t slot, OSStatus* status) {
  if (!picture) return;
  static const EventTypeSpec kDrawEvent[] = {{kEventClassControl, kEventControlDraw}};
  *status = InstallControlEventHandler(picture, c->drawHandler, GetEventTypeCount(kDrawEvent), kDrawEvent, c,
                                       &c->drawHandlerRefs[slot]);
}

// The first Open: the five groups and their controls.
OSStatus buildControls(ImageOptionsContext* c) {
  // Has to be set before the end of this function, because RestoreUIValuesFromData does nothing
  // until it is.
  c->opened = true;
  IBNibRef nib = NULL;
  OSStatus status = CreateNibReferenceWithCFBundle(c->bundle, kImageOptionsNibName, &nib);
  if (status != noErr) {
    fprintf(stderr, "ImageOptionsOpen: the nib \"ImageOptionsPanel\" cannot be read (%d)\n", int(status));
    return status;
  }
  WindowRef window = NULL;
  status = CreateWindowFromNib(nib, kImageOptionsWindowName, &window);
  if (status != noErr) {
    fprintf(stderr, "ImageOptionsOpen: the window \"ImageOptionsPanel\" cannot be made (%d)\n", int(status));
    DisposeNibReference(nib);
    return status;
  }
  ControlRef pane = c->pane;
  float y = 0;
  for (SInt32 group : kGroups) {
    // Moves the group from the nib window into the pane, with y carrying the stacking position
    // from one group to the next. It must precede the lookups below, which search only the pane.
    AppendViewFromWindowAndUnpack(pane, window, HIViewID{kImageOptionsSignature, group}, &y);
    switch (group) {
      case kHighlightGroupID:
        c->highlightLabel = labelled(c, kHighlightLabelID, CFSTR("Highlight Color Label"), 0);
        c->highlightSummary = findControl(pane, kHighlightSummaryID);
        if (c->highlightSummary) {
          GetControlBounds(c->highlightSummary, &c->highlightSummaryBounds);
          SetupTextViewControl(c->highlightSummary, kImageOptionsSummaryFontSize);
        }
        c->highlightIcon = findControl(pane, kHighlightIconID);
        c->highlightSetupButton = findControl(pane, kHighlightSetupButtonID);
        SetLocalizedControlTitle(c->bundle, CFSTR("Color Setup Command"), c->highlightSetupButton);
        break;
      case kResolutionGroupID:
        c->resolutionLabel = labelled(c, kResolutionLabelID, CFSTR("Resolution Label"), 3);
        c->resolutionIcon = findControl(pane, kResolutionIconID);
        c->resolutionPopup = findControl(pane, kResolutionPopupID);
        if (c->resolutionPopup) PopulatePopupButtonFromMap(c->bundle, c->resolutionPopup, ResolutionMap, 0, 0);
        break;
      case kHalftoneGroupID:
        c->halftoneLabel = labelled(c, kHalftoneLabelID, CFSTR("Halftone Screen:"), 3);
        c->halftonePopup = findControl(pane, kHalftonePopupID);
        if (c->halftonePopup) PopulatePopupButtonFromMap(c->bundle, c->halftonePopup, HalftoneScreenMap, 0, 0);
        c->halftoneIcon = findControl(pane, kHalftoneIconID);
        break;
      case kInvertGroupID: {
        InvertImageOpen(c->bundle, window, pane, &c->invertImage, &c->invertOptions);
        c->invertLabel = labelled(c, kInvertLabelID, CFSTR("Invert Image Label"), 7);
        c->invertPlaceholder = findControl(pane, kInvertPlaceholderID);
        c->mirrorCheckbox = findControl(pane, kMirrorCheckboxID);
        // The check box takes its top and bottom from the placeholder and keeps its own left and
        // right. With a placeholder from 40 to 58 and a box from 10 to 28, the box ends up from 40
        // to 58. The placeholder has then served its purpose and is disposed of.
        if (c->mirrorCheckbox && c->invertPlaceholder) {
          Rect place, box;
          GetControlBounds(c->invertPlaceholder, &place);
          GetControlBounds(c->mirrorCheckbox, &box);
          box.top = place.top;
          box.bottom = place.bottom;
          SetControlBounds(c->mirrorCheckbox, &box);
        }
        if (c->invertPlaceholder) DisposeControl(c->invertPlaceholder);
        c->invertPlaceholder = NULL;
        SetLocalizedControlTitle(c->bundle, CFSTR("Mirror Image Title"), c->mirrorCheckbox);
        // Comes after the title is set, since the best size is measured from it.
        if (c->mirrorCheckbox) SetControlBestRect(c->mirrorCheckbox, 13, NULL, NULL);
        c->invertIcon = findControl(pane, kInvertIconID);
        break;
      }
      case kImageShiftGroupID:
        c->imageShiftLabel = labelled(c, kImageShiftLabelID, CFSTR("Image Shift Label"), 13);
        c->imageShiftSummary = findControl(pane, kImageShiftSummaryID);
        c->imageShiftSetupButton = findControl(pane, kImageShiftSetupButtonID);
        c->imageShiftIcon = findControl(pane, kImageShiftIconID);
        // The image-shift part works on the same controls through its own context, so these four
        // references are filled in before ImageShiftOpen receives it.
        c->imageShift.label = c->imageShiftLabel;
        c->imageShift.summary = c->imageShiftSummary;
        c->imageShift.setupButton = c->imageShiftSetupButton;
        c->imageShift.icon = c->imageShiftIcon;
        ImageShiftOpen(window, pane, &c->imageShift, &c->imageShiftOptions);
        break;
    }
  }
  // The nib window can go only now: each group had to be moved out of it, and InvertImageOpen and
  // ImageShiftOpen take it as an argument.
  DisposeWindow(window);
  DisposeNibReference(nib);

  // One UPP serves all four pictures; ImageOptionsTerminate disposes of it once.
  if (!c->drawHandler) c->drawHandler = NewEventHandlerUPP(ImageOptionsDrawEventHandler);
  if (!c->panelHandler) c->panelHandler = NewEventHandlerUPP(ImageOptionsPanelEventHandler);
  installDrawHandler(c, c->highlightIcon, 0, &status);
  installDrawHandler(c, c->resolutionIcon, 1, &status);
  installDrawHandler(c, c->halftoneIcon, 2, &status);
  installDrawHandler(c, c->invertIcon, 3, &status);
  static const EventTypeSpec kPanelEvents[] = {{kEventClassControl, kEventControlHit},
                                               {kEventClassCommand, kEventCommandProcess}};
  // A single handler on the pane is enough for all the controls, because Carbon passes a control's
  // unhandled hit on to the views that contain it.
  if (pane)
    status = InstallControlEventHandler(pane, c->panelHandler, GetEventTypeCount(kPanelEvents), kPanelEvents, c,
                                        &c->panelHandlerRef);
  // Brings in values read from the ticket before the panel was opened, and records what the popups
  // show, which takeChoice needs for its comparison.
  RestoreUIValuesFromData(c);
  return status;
}

// A later Open: the highlight summary view Close disposed of, again at its
// place.
OSStatus rebuildSummary(ImageOptionsContext* c) {
  WindowRef window = c->pane ? GetControlOwner(c->pane) : NULL;
  if (!window) return noErr;
  if (c->highlightSummary) {  // an Open without a Close before it
    RestoreUIValuesFromData(c);
    return noErr;
  }
  ControlRef view = NULL;
  OSStatus status = CreateUserPaneControl(window, &c->highlightSummaryBounds, kControlSupportsEmbedding, &view);
  if (status != noErr || !view) return status;
  // The number is the old one but the signature differs from 'VPDE'. findControl therefore does
  // not find the rebuilt view, and c->highlightSummary is the way to reach it.
  const ControlID id{kHighlightSummaryRebuiltSignature, kHighlightSummaryID};
  SetControlID(view, &id);
  EmbedControl(view, c->pane);
  // Embedding keeps the frame relative to the new parent: put it back where
  // it stood in the window.
  SetControlBounds(view, &c->highlightSummaryBounds);
  SetupTextViewControl(view, kImageOptionsSummaryFontSize);
  c->highlightSummary = view;
  // The new view starts out empty, so the summary has to be filled in again.
  RestoreUIValuesFromData(c);
  return noErr;
}

}  // namespace

void UpdateHalftoneScreenMenu(ImageOptionsContext* c) {
  if (!c) return;
  MenuRef menu = popupMenu(c->halftonePopup);
  if (!menu) return;
  const bool low = c->resolution == kResolution300;
  // Any set value other than 300 x 300 counts as high. At 300 only "42lpi" of the listed screens
  // is shown, at 600 only the other five, and with the printer default none of the six.
  const bool high = !low && c->resolution != kSettingMapUnsetValue;
  showScreens(menu, kLowResolutionScreens, low);
  showScreens(menu, kHighResolutionScreens, high);
  // Tests the context's value, not the popup's selection. With screen 20 and resolution 1 the item
  // has just been hidden, so the screen becomes unset, and the next write to the ticket removes
  // its key.
  if (itemHidden(menu, TicketToUI(HalftoneScreenMap, c->halftoneScreen))) {
    c->halftoneScreen = kSettingMapUnsetValue;
    SetPopupButtonToTicketValue(c->halftonePopup, kSettingMapUnsetValue);
  }
}

void SaveUIValuesToData(ImageOptionsContext* c) {
  if (!c) return;
  takeChoice(c->resolutionPopup, c->resolutionShown, &c->resolution);
  takeChoice(c->halftonePopup, c->halftoneShown, &c->halftoneScreen);
  // Taken over each time without a "shown" comparison, since a check box can display either state
  // of the flag.
  if (c->mirrorCheckbox) c->invertOptions.mirrorImage = GetControl32BitValue(c->mirrorCheckbox) != 0;
}

void RestoreUIValuesFromData(ImageOptionsContext* c) {
  if (!c || !c->opened) return;
  if (c->highlightSummary) UpdateHighlightColorSummary(c->bundle, c->highlightSummary, &c->highlightColor, 0);
  // The value recorded here is the baseline for the next SaveUIValuesToData, so it has to be
  // renewed whenever the popup is set.
  c->resolutionShown = showValue(c->resolutionPopup, c->resolution);
  redraw(c->resolutionIcon);
  // Must run before the halftone popup is set: it decides which items are hidden and may reset
  // halftoneScreen, and showValue depends on both.
  UpdateHalftoneScreenMenu(c);
  c->halftoneShown = showValue(c->halftonePopup, c->halftoneScreen);
  redraw(c->halftoneIcon);
  if (c->mirrorCheckbox) SetControl32BitValue(c->mirrorCheckbox, c->invertOptions.mirrorImage ? 1 : 0);
  redraw(c->invertIcon);
}

OSStatus ImageOptionsOpen(PMPDEContext context) {
  auto* c = reinterpret_cast<ImageOptionsContext*>(context);
  if (!c) return -9530;
  return c->opened ? rebuildSummary(c) : buildControls(c);
}

OSStatus ImageOptionsPanelEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<ImageOptionsContext*>(userData);
  // Only control hits are dealt with here; everything else is passed on to the next handler.
  if (!c || GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlHit)
    return eventNotHandledErr;
  ControlRef control = NULL;
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control) !=
          noErr ||
      !control)
    return eventNotHandledErr;
  ControlID id{};
  // The signature check keeps out controls that do not belong to the panel's nib, whose numbers
  // might otherwise match one of the cases.
  if (GetControlID(control, &id) != noErr || id.signature != kImageOptionsSignature) return eventNotHandledErr;
  switch (id.id) {
    case kHighlightSetupButtonID: {
      SInt16 result = 0;
      const OSStatus status = RunModalHighlightColorSetupDialog(c->bundle, 0, &c->highlightColor, &result);
      // Runs whatever the result was. After Cancel the options are unchanged and this merely shows
      // the same values again.
      RestoreUIValuesFromData(c);
      return status;
    }
    case kResolutionPopupID:
    case kHalftonePopupID:
    case kMirrorCheckboxID:
      // Save has to come before restore, or the old value would overwrite the person's choice.
      // Going from 600 to 300 with "120lpi" chosen, the save stores resolution 1; the restore then
      // hides "120lpi" and falls back to the printer default.
      SaveUIValuesToData(c);
      RestoreUIValuesFromData(c);
      // Reported as not handled although the values were taken, so that other handlers still see
      // the hit.
      return eventNotHandledErr;
    default:
      return eventNotHandledErr;
  }
}
