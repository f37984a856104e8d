// The Booklet/Watermark panel's controls and commands.
#include "panels/BookletWatermarkPanel.h"

#include <cstdio>

#include "panels/BackgroundFormDialogs.h"
#include "panels/BookletWatermarkContext.h"
#include "panels/BookletWatermarkDialogs.h"
#include "panels/BookletWatermarkPictures.h"
#include "panels/watermark/WatermarkEditor.h"
#include "panels/watermark/WatermarkLibrary.h"
#include "paperoutput/PaperOutputDialogs.h"
#include "paperoutput/BookletCreationDialog.h"
#include "paperoutput/PaperOutputContext.h"
#include "services/LocalizedText.h"
#include "services/SystemFacts.h"
#include "services/TicketAccess.h"
#include "services/UTF8Text.h"
#include "services/ViewLayout.h"

namespace {

// Handed to CFBundleCopyLocalizedString as the fallback value, so a key the bundle lacks shows up
// as this text in the menu or alert instead of as an empty item.
#define kNoName CFSTR("STRING NOT FOUND")

// Looks only inside the panel's own view, so c->panel must be set first. NULL covers both a panel
// that was not built and a control the nib does not have; callers test for it before using the
// control.
ControlRef find(const _BookletWatermarkContext* c, SInt32 id) {
  ControlRef found = NULL;
  if (!c->panel || HIViewFindByID(c->panel, HIViewID{kBookletWatermarkSignature, id}, &found) != noErr) return NULL;
  return found;
}

MenuRef menuOf(ControlRef popup) { return BookletWatermarkPopupMenu(popup); }

void redraw(ControlRef control) {
  if (control) HIViewSetNeedsDisplay(control, true);
}

// The key "-" is what marks a separator row; the row's value is still used as its reference
// constant.
bool isSeparatorRow(const _SettingMap& row) {
  return CFStringCompare(row.key, CFSTR("-"), 0) == kCFCompareEqualTo;
}

// Every row of the map into the menu, "-" rows as separators.
void appendRows(CFBundleRef bundle, MenuRef menu, const _SettingMap* map) {
  // The map has no count: the row with a NULL key ends it.
  for (const _SettingMap* row = map; row->key; ++row) {
    MenuItemIndex item = 0;
    if (isSeparatorRow(*row)) {
      AppendMenuItemTextWithCFString(menu, CFSTR("-"), kMenuItemAttrSeparator, 0, &item);
    } else {
      CFStringRef text = bundle ? CFBundleCopyLocalizedString(bundle, row->key, kNoName, NULL) : NULL;
      AppendMenuItemTextWithCFString(menu, text ? text : kNoName, 0, row->command, &item);
      if (text) CFRelease(text);
    }
    // Runs for separators too, because newWatermark finds its insertion point by the separator's
    // reference constant. The cast through intptr_t keeps the sign, so -5 stored here reads back
    // as -5 in itemWithRef.
    SetMenuItemRefCon(menu, item, static_cast<URefCon>(static_cast<intptr_t>(row->value)));
  }
  // The map's address is kept under item 0, which is no row of the menu, so it cannot disturb a
  // row's own constant.
  SetMenuItemRefCon(menu, 0, reinterpret_cast<URefCon>(map));
}

// The first item from 1 (below the count) whose reference constant is ref;
// 0 for none.
MenuItemIndex itemWithRef(MenuRef menu, SInt32 ref) {
  const UInt16 count = CountMenuItems(menu);
  for (MenuItemIndex item = 1; item < count; ++item) {
    URefCon value = 0;
    // The value is narrowed back to SInt32 before comparing, the reverse of the cast in
    // appendRows. The names carry their list index (0, 1, 2...), so a search for one of the
    // negative constants cannot stop at a name.
    if (GetMenuItemRefCon(menu, item, &value) == noErr && static_cast<SInt32>(static_cast<intptr_t>(value)) == ref)
      return item;
  }
  return 0;
}

// Enabling and marking are independent: a disabled row keeps its check mark, so the layer and
// pages remain visible while no watermark is chosen.
void setMark(MenuRef menu, MenuItemIndex item, bool enabled, bool marked) {
  if (enabled)
    EnableMenuItem(menu, item);
  else
    DisableMenuItem(menu, item);
  CheckMenuItem(menu, item, marked);
}

// Borrowed from the list: the string is good only while the entry stays in the list and the list
// itself is not replaced. The caller must have a list and an index within its bounds, since
// CFArrayGetValueAtIndex checks neither.
CFStringRef listEntry(CFIndex index) {
  return static_cast<CFStringRef>(CFArrayGetValueAtIndex(listOfWatermarks, index));
}

// The preview is rendered from the library's record and the menu marks from the context, so both
// the library and c->watermarkItem have to be up to date before this is called.
void refreshWatermark(_BookletWatermarkContext* c) {
  RenderBookletWatermarkPreview(c);
  MarkWatermarkMenu(c);
}

// The name a record is stored and listed under (caller releases).
CFStringRef copyRecordName(const _WatermarkData& record) {
  // The result is NULL when the bytes are not valid UTF-8, so callers test it before they list the
  // name.
  const std::string& name = record.name();
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(name.data()),
                                 static_cast<CFIndex>(name.size()), kCFStringEncodingUTF8, false);
}

// An edited watermark may keep its name, and comparing names alone would then miss the change.
// With the remembered name gone, the next ticket write takes the font as not yet embedded.
void forgetEmbeddedFont(_BookletWatermarkContext* c) {
  CFReleaseAndNULL(reinterpret_cast<CFTypeRef*>(&c->embeddedWatermark));
}

// Returns 1 for OK and 2 for Cancel. The result starts at 2 and goes back to 2 when the dialog
// reports an error, so callers store a record only after a real OK. The record gets the pane's
// page size first, replacing whatever size it was loaded with.
SInt16 runEditor(_BookletWatermarkContext* c, _WatermarkData* record) {
  record->pageWidth = c->pageWidth;
  record->pageHeight = c->pageHeight;
  CFStringRef title = CFBundleCopyLocalizedString(c->bundle, CFSTR("Watermark Editor"), CFSTR("Watermark Editor"), NULL);
  SInt16 result = 2;
  if (RunModalWatermarkEditorDialog(c->bundle, record, c->window, title, &result) != noErr) result = 2;
  if (title) CFRelease(title);
  return result;
}

// Stores the record and the list, then shows the chosen watermark.
void storeWatermark(_BookletWatermarkContext* c, _WatermarkData* record) {
  // The record and the list are saved before the refresh, because the refresh loads the chosen
  // watermark from the library again and would otherwise draw the old one.
  saveWatermarkData(kWatermarkLibraryFileName, record);
  record->glyphs.clear();
  saveWatermarkList(kWatermarkLibraryFileName, listOfWatermarks);
  forgetEmbeddedFont(c);
  refreshWatermark(c);
}

// Adds the name at the end of the list and a matching item at the end of the names in the menu.
// Anything but OK changes nothing except that MarkWatermarkMenu puts the popup back from "New..."
// to the watermark in use.
OSStatus newWatermark(_BookletWatermarkContext* c) {
  _WatermarkData record;
  if (runEditor(c, &record) != 1) return MarkWatermarkMenu(c), noErr;
  CFStringRef name = copyRecordName(record);
  if (!name) return MarkWatermarkMenu(c), noErr;
  // The array's callbacks retain what is added, which is why the local reference to the name can
  // be released further down.
  if (!listOfWatermarks) listOfWatermarks = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  CFArrayAppendValue(listOfWatermarks, name);
  if (MenuRef menu = menuOf(c->watermarkPopup)) {
    const MenuItemIndex separator = itemWithRef(menu, kWatermarkSeparatorRef);
    if (separator) {
      // The insert goes after the given item, so the new name takes the separator's old place and
      // the separator moves down by one. With three names in items 2 to 4 and the separator at 5,
      // the name goes in after 4, becomes item 5 and gets constant 3, its index in the list.
      InsertMenuItemTextWithCFString(menu, name, separator - 1, 0, kWatermarkCommandChoose);
      SetMenuItemRefCon(menu, separator, static_cast<URefCon>(CFArrayGetCount(listOfWatermarks) - 1));
      c->watermarkItem = separator;
      SetControl32BitMaximum(c->watermarkPopup, CountMenuItems(menu));
      SetControl32BitValue(c->watermarkPopup, c->watermarkItem);
    }
  }
  CFRelease(name);
  storeWatermark(c, &record);
  return noErr;
}

// The chosen item's list entry, the list read again first; -1 for none.
CFIndex chosenEntry(_BookletWatermarkContext* c) {
  CFMutableArrayRef list = NULL;
  if (loadWatermarkList(kWatermarkLibraryFileName, NULL, &list)) {
    if (listOfWatermarks) CFRelease(listOfWatermarks);
    listOfWatermarks = list;
  }
  return BookletWatermarkSelectedListIndex(c);
}

// Works with two numbers for one watermark: index is its place in the list, c->watermarkItem its
// place in the menu, two higher (index 0 is item 2). Cancelling, or a record that cannot be
// loaded, leaves the library as it was.
OSStatus editWatermark(_BookletWatermarkContext* c) {
  const CFIndex index = chosenEntry(c);
  _WatermarkData record;
  if (index < 0 || !loadWatermarkData(kWatermarkLibraryFileName, listEntry(index), &record))
    return MarkWatermarkMenu(c), noErr;
  // The kind is worked out from the content: a record with any text is edited as a text watermark,
  // one without as a picture.
  record.kind = record.text.empty() ? kWatermarkKindPicture : kWatermarkKindText;
  if (runEditor(c, &record) != 1) return MarkWatermarkMenu(c), noErr;
  // The old record is removed while the list still holds its old name. The editor may have changed
  // the name, and saving under the new one would leave the old record behind; once the entry is
  // replaced, the old name is no longer at hand.
  removeWatermarkData(kWatermarkLibraryFileName, listEntry(index));
  CFStringRef name = copyRecordName(record);
  if (name) {
    CFArraySetValueAtIndex(listOfWatermarks, index, name);
    if (MenuRef menu = menuOf(c->watermarkPopup))
      SetMenuItemTextWithCFString(menu, static_cast<MenuItemIndex>(c->watermarkItem), name);
    CFRelease(name);
  }
  storeWatermark(c, &record);
  return noErr;
}

OSStatus deleteWatermark(_BookletWatermarkContext* c) {
  // Without a menu there is no item to delete, and index stays -1. The test after the alert then
  // stops before the library is touched, whatever the person answers.
  const CFIndex index = menuOf(c->watermarkPopup) ? chosenEntry(c) : -1;
  CFStringRef name = index >= 0 ? listEntry(index) : NULL;
  CFStringRef header = CFBundleCopyLocalizedString(c->bundle, CFSTR("Delete Watermark Header"), kNoName, NULL);
  CFStringRef message = CopyLocalizedFormattedString(c->bundle, CFSTR("Delete Watermark Message"), name);
  CFStringRef yes = CFBundleCopyLocalizedString(c->bundle, CFSTR("Yes Command"), kNoName, NULL);
  CFStringRef no = CFBundleCopyLocalizedString(c->bundle, CFSTR("No Command"), kNoName, NULL);
  // Starts as Cancel so that an alert that could not be shown counts as a refusal and deletes
  // nothing.
  CFOptionFlags response = kCFUserNotificationCancelResponse;
  CFUserNotificationDisplayAlert(0, kCFUserNotificationCautionAlertLevel, NULL, NULL, NULL, header, message, yes, no,
                                 NULL, &response);
  for (CFStringRef s : {header, message, yes, no})
    if (s) CFRelease(s);
  // The low two bits of the response say which button ended the alert. "Yes" is passed as the
  // default button, so only the default response deletes; "No" is the alternate one.
  if ((response & 3) != kCFUserNotificationDefaultResponse || index < 0) return MarkWatermarkMenu(c), noErr;
  // The name is borrowed from the list, so the record has to be removed before the entry: taking
  // the entry out may free the string.
  removeWatermarkData(kWatermarkLibraryFileName, name);
  CFArrayRemoveValueAtIndex(listOfWatermarks, index);
  saveWatermarkList(kWatermarkLibraryFileName, listOfWatermarks);
  forgetEmbeddedFont(c);
  // Reset before the menu and preview are redone, so that the preview turns blank and
  // MarkWatermarkMenu disables Edit and Delete.
  c->watermarkItem = kBWNoWatermarkItem;
  if (MenuRef menu = menuOf(c->watermarkPopup)) {
    // The whole menu is rebuilt because the later names move down in the list. With four names and
    // index 1 deleted, indexes 2 and 3 become 1 and 2, and the constants stored in their items
    // would point one entry too far.
    SetControl32BitMaximum(c->watermarkPopup, PopulateWatermarkMenuFromMapAndHistory(c->bundle, menu, WatermarkMap));
    SetControl32BitValue(c->watermarkPopup, kBWNoWatermarkItem);
  }
  refreshWatermark(c);
  return noErr;
}

void fillFormsPopup(_BookletWatermarkContext* c) {
  if (!c->formsPopup) return;
  PopulatePopupButtonFromMapAndHistory(c->bundle, c->formsPopup, BookletWatermarkBackgroundFormsMap, 0,
                                       kExistingFormsHistoryKey, 1, kFormsCommandExisting, 0);
  MenuRef menu = menuOf(c->formsPopup);
  const UInt16 count = menu ? CountMenuItems(menu) : 0;
  for (MenuItemIndex item = 1; item <= count; ++item) {
    // Both values start at 0 for every item, so an item whose command and constant cannot be read
    // is not taken for the separator row.
    MenuCommand command = 0;
    URefCon ref = 0;
    GetMenuItemCommandID(menu, item, &command);
    GetMenuItemRefCon(menu, item, &ref);
    if (command == 0 && ref == 2) {  // the map's "-" row
      SetMenuItemTextWithCFString(menu, item, CFSTR("-"));
      ChangeMenuItemAttributes(menu, item, kMenuItemAttrSeparator, 0);
    }
  }
}

OSStatus formsSetup(_BookletWatermarkContext* c) {
  if (!gBookletWatermarkDialogs.backgroundFormSetup) return eventNotHandledErr;
  // Starting at Cancel means that a dialog that fails without setting a result is treated as
  // cancelled; its status is not looked at.
  SInt16 result = 2;
  gBookletWatermarkDialogs.backgroundFormSetup(c->bundle, kBackgroundFormSetupFromPanel, c->backgroundForms, &result);
  if (result != 1) {
    // The popup shows "Setup..." now: it shows the form in use again, or
    // "None".
    SInt32 use = 1;
    c->backgroundForms->useExistingForm(&use);
    // Item 1 is set first because MarkChosenBackgroundForm leaves the popup alone when no form
    // name matches; the popup then shows the first item rather than "Setup...".
    if (c->formsPopup) SetControl32BitValue(c->formsPopup, 1);
    if (use == 2) MarkChosenBackgroundForm(c);
    return noErr;
  }
  c->backgroundForms->setUseExistingForm(2);
  // The popup is filled again before marking, since MarkChosenBackgroundForm finds the form by its
  // item text and can select only a name that is already in the menu.
  fillFormsPopup(c);
  MarkChosenBackgroundForm(c);
  return noErr;
}

void runBookletOptions(_BookletWatermarkContext* c) {
  // The initialiser is positional, so its order has to follow the members of
  // _BookletCreationParams. The values are copied back whatever the dialog returned, and the two
  // popups are then set from them.
  _BookletCreationParams params{c->bundle,   c->bookletFold, c->bookletLayout, c->drawOutlines,
                                c->newPaperSize, c->gutter,  c->creep};
  RunModalBookletOptionsDialog(&params);
  c->bookletFold = params.bookletFold;
  c->bookletLayout = params.bookletLayout;
  c->drawOutlines = params.drawOutlines;
  c->newPaperSize = params.newPaperSize;
  c->gutter = params.gutter;
  c->creep = params.creep;
  if (c->bookletPopup) SetControl32BitValue(c->bookletPopup, c->bookletLayout);
  if (c->bordersPopup) {
    SetControl32BitValue(c->bordersPopup, c->drawOutlines);
    if (c->bookletLayout == kBWBookletOff)
      DisableControl(c->bordersPopup);
    else
      EnableControl(c->bordersPopup);
  }
  redraw(c->panel);
}

// Every path returns eventNotHandledErr, also after the hit was dealt with, so the event goes on
// to the handlers after this one.
OSStatus controlHit(_BookletWatermarkContext* c, ControlRef control) {
  ControlID id{};
  if (GetControlID(control, &id) != noErr || id.signature != kBookletWatermarkSignature) return eventNotHandledErr;
  switch (id.id) {
    case kBWBookletPopupID: {
      // The popup's item number is itself the setting: item 1 is kBWBookletOn, item 2
      // kBWBookletOff. Reordering the rows of EnabledDisabledMap would swap the meaning.
      c->bookletLayout = GetControl32BitValue(control);
      PMTicketRef ticket = NULL;
      if (c->session && GetTicketFromSession(c->session, kPDE_PMPrintSettingsRef, &ticket) == noErr && ticket)
        PMTicketSetCFBoolean(ticket, CFSTR("com.orvel.printingmanager"), kBookletLayoutKey,
                             c->bookletLayout == kBWBookletOn ? kCFBooleanTrue : kCFBooleanFalse, kPMUnlocked);
      // Page borders can be chosen only while the booklet is on. The value in drawOutlines is kept
      // when the popup is disabled, so it is still there when the booklet is turned on again.
      if (c->bordersPopup) {
        if (c->bookletLayout == kBWBookletOff)
          DisableControl(c->bordersPopup);
        else
          EnableControl(c->bordersPopup);
      }
      redraw(c->bookletPicture);
      break;
    }
    case kBWBordersPopupID:
      c->drawOutlines = GetControl32BitValue(control);
      redraw(c->bookletPicture);
      break;
    case kBWBookletOptionsButtonID:
      runBookletOptions(c);
      break;
  }
  return eventNotHandledErr;
}

// Returning noErr ends the handling of a command, while eventNotHandledErr passes it on. The
// watermark commands that were carried out end here; the two forms commands record the choice and
// still pass the event on.
OSStatus command(_BookletWatermarkContext* c, const HICommand& command) {
  switch (command.commandID) {
    case kWatermarkCommandChoose:
    case kWatermarkCommandNone:
      // The popup is set by hand because the event is not passed on. For a name, watermarkItem is
      // the item's place in the menu, not its index in the list; the "none" command goes to the
      // fixed first item.
      if (c->watermarkPopup) SetControl32BitValue(c->watermarkPopup, command.menu.menuItemIndex);
      c->watermarkItem = command.commandID == kWatermarkCommandNone ? SInt32(kBWNoWatermarkItem)
                                                                    : SInt32(command.menu.menuItemIndex);
      refreshWatermark(c);
      return noErr;
    case kWatermarkCommandBackground:
    case kWatermarkCommandBlend:
    case kWatermarkCommandForeground:
      c->watermarkLayer = command.commandID == kWatermarkCommandBackground ? kBWLayerBackground
                          : command.commandID == kWatermarkCommandBlend    ? kBWLayerBlend
                                                                           : kBWLayerForeground;
      return MarkWatermarkMenu(c), noErr;
    case kWatermarkCommandAllPages:
    case kWatermarkCommandFirstPage:
      c->watermarkPages = command.commandID == kWatermarkCommandAllPages ? kBWAllPages : kBWFirstPageOnly;
      return MarkWatermarkMenu(c), noErr;
    case kWatermarkCommandNew:
      return newWatermark(c);
    case kWatermarkCommandEdit:
      // With no watermark chosen there is nothing to edit or delete. The menu disables both items
      // then, and this covers a command that arrives all the same.
      return c->watermarkItem == kBWNoWatermarkItem ? eventNotHandledErr : editWatermark(c);
    case kWatermarkCommandDelete:
      return c->watermarkItem == kBWNoWatermarkItem ? eventNotHandledErr : deleteWatermark(c);
    case kFormsCommandSetup:
      return formsSetup(c);
    case kFormsCommandExisting: {
      CFStringRef text = NULL;
      if (!command.menu.menuRef ||
          CopyMenuItemTextAsCFString(command.menu.menuRef, command.menu.menuItemIndex, &text) != noErr)
        return eventNotHandledErr;
      // 2 means that a form is merged and 1 that none is, so the name and the flag are set
      // together here and cleared together for "None". When the item's text cannot be read, the
      // record is left as it was.
      c->backgroundForms->setMergeWithString(text);
      c->backgroundForms->setUseExistingForm(2);
      if (text) CFRelease(text);
      return eventNotHandledErr;
    }
    case kFormsCommandNone:
      c->backgroundForms->setMergeWithString(NULL);
      c->backgroundForms->setUseExistingForm(1);
      return eventNotHandledErr;
    default:
      return eventNotHandledErr;
  }
}

OSStatus buildControls(_BookletWatermarkContext* c) {
  // Set before anything can fail, so a nib that cannot be read is reported once and not tried
  // again at each Open. Such a failure returns noErr and leaves the panel empty.
  c->opened = 1;
  c->window = c->pane ? GetControlOwner(c->pane) : NULL;
  IBNibRef nib = NULL;
  WindowRef nibWindow = NULL;
  if (CreateNibReferenceWithCFBundle(c->bundle, kBookletWatermarkNibName, &nib) != noErr) {
    fprintf(stderr, "BookletWatermarkOpen: the nib \"BookletWatermarkPanel\" cannot be read\n");
    return noErr;
  }
  if (CreateWindowFromNib(nib, kBookletWatermarkWindowName, &nibWindow) != noErr) {
    fprintf(stderr, "BookletWatermarkOpen: the window \"Panel\" cannot be made\n");
    DisposeNibReference(nib);
    return noErr;
  }
  ControlRef view = NULL;
  HIViewFindByID(HIViewGetRoot(nibWindow), HIViewID{kBookletWatermarkSignature, kBWPanelID}, &view);
  if (view && c->pane) {
    // The view has to move into the pane before the nib's window is disposed, because disposing a
    // window also disposes the controls still in it.
    EmbedViewCentredInPane(view, c->pane);
    c->panel = view;
  }
  DisposeWindow(nibWindow);
  DisposeNibReference(nib);
  if (!c->panel) return noErr;

  c->bookletTitle = find(c, kBWBookletTitleID);
  SetLocalizedStaticText(c->bundle, CFSTR("Booklet Layout:"), c->bookletTitle);
  if (c->bookletTitle) SetControlBestRect(c->bookletTitle, 3, NULL, NULL);
  c->bookletPopup = find(c, kBWBookletPopupID);
  if (c->bookletPopup) {
    PopulatePopupButtonFromMap(c->bundle, c->bookletPopup, EnabledDisabledMap, 0, 0);
    SetControl32BitValue(c->bookletPopup, c->bookletLayout);
  }
  c->bordersPopup = find(c, kBWBordersPopupID);
  if (c->bordersPopup) {
    PopulatePopupButtonFromMap(c->bundle, c->bordersPopup, PageBordersMap, 0, 0);
    SetControl32BitValue(c->bordersPopup, c->drawOutlines);
    if (c->bookletLayout == kBWBookletOff) DisableControl(c->bordersPopup);
  }
  c->bookletPicture = find(c, kBWBookletPictureID);
  c->bookletOptionsButton = find(c, kBWBookletOptionsButtonID);
  SetLocalizedControlTitle(c->bundle, CFSTR("Booklet Options... Title"), c->bookletOptionsButton);
  if (c->bookletOptionsButton) SetControlBestRect(c->bookletOptionsButton, 12, NULL, NULL);
  c->watermarkTitle = find(c, kBWWatermarkTitleID);
  SetLocalizedStaticText(c->bundle, CFSTR("Watermark Title"), c->watermarkTitle);
  if (c->watermarkTitle) SetControlBestRect(c->watermarkTitle, 3, NULL, NULL);
  c->watermarkPopup = find(c, kBWWatermarkPopupID);
  if (MenuRef menu = menuOf(c->watermarkPopup)) {
    // The maximum comes before the value, since a control limits its value to its maximum. The
    // item was worked out before this menu existed and fits because the names start at item 2.
    SetControl32BitMaximum(c->watermarkPopup, PopulateWatermarkMenuFromMapAndHistory(c->bundle, menu, WatermarkMap));
    SetControl32BitValue(c->watermarkPopup, c->watermarkItem);
  }
  c->watermarkPreview = find(c, kBWWatermarkPreviewID);
  MarkWatermarkMenu(c);
  c->formsTitle = find(c, kBWFormsTitleID);
  SetLocalizedStaticText(c->bundle, CFSTR("Background Forms Title"), c->formsTitle);
  if (c->formsTitle) SetControlBestRect(c->formsTitle, 3, NULL, NULL);
  c->formsPopup = find(c, kBWFormsPopupID);
  fillFormsPopup(c);
  MarkChosenBackgroundForm(c);

  // RenderBookletWatermarkPreview does nothing until this has made the preview's data, so it must
  // be done before BookletWatermarkOpen goes on to render.
  CreateWatermarkPreview(&c->preview);

  c->commandHandler = NewEventHandlerUPP(bookletWatermarkEventHandler);
  c->drawHandler = NewEventHandlerUPP(bookletWatermarkDrawEventHandler);
  static const EventTypeSpec kCommandEvents[] = {{kEventClassControl, kEventControlHit},
                                                 {kEventClassCommand, kEventCommandProcess}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  // Each installed handler takes the next slot of handlerRefs, which has eight. The fullest case
  // uses them all: two menu handlers, four controls and two drawn views before 10.4; later systems
  // need five and two. One more handler needs a larger array.
  size_t slot = 0;
  // Before 10.4 a popup's menu sends its commands to the menu: the handler
  // goes on the watermark menu and its Options submenu instead.
  const bool menuCommands = !RunningOn104OrLater();
  if (MenuRef menu = menuOf(c->watermarkPopup); menu && menuCommands) {
    static const EventTypeSpec kMenuEvents[] = {{kEventClassCommand, kEventCommandProcess}};
    InstallMenuEventHandler(menu, c->commandHandler, GetEventTypeCount(kMenuEvents), kMenuEvents, c,
                            &c->handlerRefs[slot++]);
    MenuRef options = NULL;
    if (const MenuItemIndex item = itemWithRef(menu, kWatermarkOptionsRef);
        item && GetMenuItemHierarchicalMenu(menu, item, &options) == noErr && options)
      InstallMenuEventHandler(options, c->commandHandler, GetEventTypeCount(kMenuEvents), kMenuEvents, c,
                              &c->handlerRefs[slot++]);
  }
  for (ControlRef control : {menuCommands ? NULL : c->watermarkPopup, c->bookletPopup, c->bordersPopup,
                             c->bookletOptionsButton, c->formsPopup})
    if (control)
      InstallControlEventHandler(control, c->commandHandler, GetEventTypeCount(kCommandEvents), kCommandEvents, c,
                                 &c->handlerRefs[slot++]);
  for (ControlRef control : {c->bookletPicture, c->watermarkPreview})
    if (control)
      InstallControlEventHandler(control, c->drawHandler, GetEventTypeCount(kDrawEvents), kDrawEvents, c,
                                 &c->handlerRefs[slot++]);
  return noErr;
}

}  // namespace

// The menu still belongs to the popup button and is not released by the callers here. A NULL popup
// gives NULL, so callers can pass a control that was not found.
MenuRef BookletWatermarkPopupMenu(ControlRef popup) {
  MenuRef menu = NULL;
  if (!popup || GetControlData(popup, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof menu, &menu,
                               NULL) != noErr)
    return NULL;
  return menu;
}

// Empties the menu and builds it anew, so items, marks and constants set earlier are lost and
// callers set the popup's value and marks again. The return value is the number of items, meant as
// the popup's maximum; 0 means there was no menu or map.
UInt16 PopulateWatermarkMenuFromMapAndHistory(CFBundleRef bundle, MenuRef menu, const _SettingMap* map) {
  if (!menu || !map) return 0;
  DeleteMenuItems(menu, 1, CountMenuItems(menu));
  appendRows(bundle, menu, map);
  const CFIndex names = listOfWatermarks ? CFArrayGetCount(listOfWatermarks) : 0;
  for (CFIndex i = 0; i < names; ++i) {
    // Name i is inserted after item i + 1 and so becomes item i + 2, behind the map's first row.
    // Three names fill items 2, 3 and 4 with constants 0, 1 and 2, and the map's other rows move
    // down behind them.
    InsertMenuItemTextWithCFString(menu, listEntry(i), static_cast<MenuItemIndex>(i + 1), 0,
                                   kWatermarkCommandChoose);
    SetMenuItemRefCon(menu, static_cast<MenuItemIndex>(i + 2), static_cast<URefCon>(i));
  }
  if (const MenuItemIndex options = itemWithRef(menu, kWatermarkOptionsRef)) {
    MenuRef submenu = NULL;
    if (CreateNewMenu(0, 0, &submenu) == noErr && submenu) {
      appendRows(bundle, submenu, WatermarkOptionsMap);
      SetMenuItemHierarchicalMenu(menu, options, submenu);
      // The menu item holds its own reference to the submenu, so the one from CreateNewMenu is
      // given up here.
      ReleaseMenu(submenu);
    }
  }
  return CountMenuItems(menu);
}

// Sets the marks from the context alone, so it can be called after any change and also to undo the
// popup's display after a cancelled command. Edit, Delete and the option rows are enabled only
// while a watermark is chosen.
void MarkWatermarkMenu(_BookletWatermarkContext* c) {
  MenuRef menu = c ? menuOf(c->watermarkPopup) : NULL;
  if (!menu) return;
  // A command item chosen (New..., an option) leaves the popup showing it:
  // it shows the chosen watermark again.
  SetControl32BitValue(c->watermarkPopup, c->watermarkItem);
  const bool chosen = c->watermarkItem != kBWNoWatermarkItem;
  const UInt16 count = CountMenuItems(menu);
  for (MenuItemIndex item = 1; item <= count; ++item) {
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, item, &command);
    if (command == kWatermarkCommandEdit || command == kWatermarkCommandDelete) {
      if (chosen)
        EnableMenuItem(menu, item);
      else
        DisableMenuItem(menu, item);
    }
    MenuRef options = NULL;
    if (command != kWatermarkCommandOptions || GetMenuItemHierarchicalMenu(menu, item, &options) != noErr || !options)
      continue;
    const UInt16 rows = CountMenuItems(options);
    for (MenuItemIndex row = 1; row <= rows; ++row) {
      MenuCommand option = 0;
      GetMenuItemCommandID(options, row, &option);
      const bool marked = (option == kWatermarkCommandBackground && c->watermarkLayer == kBWLayerBackground) ||
                          (option == kWatermarkCommandBlend && c->watermarkLayer == kBWLayerBlend) ||
                          (option == kWatermarkCommandForeground && c->watermarkLayer == kBWLayerForeground) ||
                          (option == kWatermarkCommandAllPages && c->watermarkPages == kBWAllPages) ||
                          (option == kWatermarkCommandFirstPage && c->watermarkPages == kBWFirstPageOnly);
      setMark(options, row, chosen, marked);
    }
  }
}

// Compares item texts with the record's form name, ignoring case, and clears the mark of each item
// that differs. If several items match, all are marked and the popup shows the last. Without a
// name it returns before changing any mark.
void MarkChosenBackgroundForm(_BookletWatermarkContext* c) {
  MenuRef menu = c ? menuOf(c->formsPopup) : NULL;
  CFStringRef name = NULL;
  if (!menu || !c->backgroundForms || c->backgroundForms->mergeWithString(&name) != noErr || !name) return;
  const UInt16 count = CountMenuItems(menu);
  for (MenuItemIndex item = 1; item <= count; ++item) {
    CFStringRef text = NULL;
    const bool same = CopyMenuItemTextAsCFString(menu, item, &text) == noErr && text &&
                      CFStringCompare(text, name, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
    if (text) CFRelease(text);
    CheckMenuItem(menu, item, same);
    if (same) SetControl32BitValue(c->formsPopup, item);
  }
}

void RenderBookletWatermarkPreview(_BookletWatermarkContext* c) {
  if (!c || !c->preview.data) return;
  _WatermarkData record;
  LoadSelectedWatermark(c, &record);
  // Set after loading, because loading fills or resets the record and would overwrite a page size
  // set earlier.
  record.pageWidth = c->pageWidth;
  record.pageHeight = c->pageHeight;
  if (!renderWatermark(&c->preview, &record)) {
    // No watermark: a blank page of the job's shape.
    _WatermarkData blank;
    blank.pageWidth = c->pageWidth;
    blank.pageHeight = c->pageHeight;
    renderWatermark(&c->preview, &blank);
  }
  redraw(c->watermarkPreview);
}

// The controls are built at the first Open only, but the preview is rendered at each one, so it
// follows the page size and watermark the context holds by then.
OSStatus BookletWatermarkOpen(PMPDEContext context) {
  auto* c = reinterpret_cast<_BookletWatermarkContext*>(context);
  if (!c) return -9530;
  OSStatus status = noErr;
  if (!c->opened) status = buildControls(c);
  RenderBookletWatermarkPreview(c);
  return status;
}

OSStatus bookletWatermarkEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_BookletWatermarkContext*>(userData);
  if (!c) return eventNotHandledErr;
  // Event kinds are numbered separately within each class, so a kind means something only together
  // with its class; both are tested.
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
    ControlRef control = NULL;
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control) !=
            noErr ||
        !control)
      return eventNotHandledErr;
    return controlHit(c, control);
  }
  if (GetEventClass(event) == kEventClassCommand && GetEventKind(event) == kEventCommandProcess) {
    HICommand hiCommand{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof hiCommand, NULL, &hiCommand) !=
        noErr)
      return eventNotHandledErr;
    return command(c, hiCommand);
  }
  return eventNotHandledErr;
}
