// The watermark's font dialog.
#include "panels/watermark/FontPanelDialog.h"

#include <algorithm>
#include <vector>

#include "services/LocalizedText.h"
#include "services/SpinControl.h"
#include "services/UTF8Text.h"
#include "services/ViewLayout.h"

namespace {

// Pairs a control's identifier in the nib with the context member that holds its reference, so one
// loop can look up every control of the dialog.
struct ControlSlot {
  SInt32 id;
  ControlRef _FontPanelContext::*slot;
};
const ControlSlot kControls[] = {
    {kFontPanelFontLabelID, &_FontPanelContext::fontLabel},   {kFontPanelFontPopupID, &_FontPanelContext::fontPopup},
    {kFontPanelSizeLabelID, &_FontPanelContext::sizeLabel},   {kFontPanelSizeFieldID, &_FontPanelContext::sizeField},
    {kFontPanelSizeArrowsID, &_FontPanelContext::sizeArrows}, {kWEOKButtonID, &_FontPanelContext::okButton},
    {kWECancelButtonID, &_FontPanelContext::cancelButton},
};

// The popup's menu (borrowed), or NULL.
MenuRef popupMenu(ControlRef popup) {
  MenuRef menu = NULL;
  // The menu stays the popup's own, so callers must not release it; a failed query gives NULL,
  // which they test for.
  if (GetControlData(popup, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof menu, &menu, NULL) != noErr)
    return NULL;
  return menu;
}

// The font's full name (caller releases), or NULL.
CFStringRef copyFullName(ATSFontRef font) {
  CFStringRef name = NULL;
  if (ATSFontGetName(font, kATSOptionFlagsDefault, &name) != noErr) return NULL;
  return name;
}

// Notes what the user does while the modal loop runs. userData is the context on
// RunModalFontPanelDialog's stack, so the window must be gone before that function returns.
OSStatus FontPanelEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FontPanelContext*>(userData);
  const UInt32 cls = GetEventClass(event), kind = GetEventKind(event);
  if (cls == kEventClassControl && kind == kEventControlHit) {
    ControlRef control = NULL;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control);
    // Set even when the user picks the item already shown, since that too is a choice. The hit is
    // then reported as not handled, so the popup's normal processing goes on.
    if (control && control == c->fontPopup) c->fontChosen = true;
    return eventNotHandledErr;
  }
  if (cls != kEventClassCommand || kind != kEventCommandProcess) return eventNotHandledErr;
  HICommand command{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof command, NULL, &command) != noErr)
    return eventNotHandledErr;
  if (command.commandID != kHICommandOK && command.commandID != kHICommandCancel) return eventNotHandledErr;
  // 1 is OK and 2 is Cancel. The context starts at 2, so a loop that ends without either command
  // stores nothing.
  c->result = command.commandID == kHICommandOK ? 1 : 2;
  QuitAppModalLoopForWindow(c->window);
  return noErr;
}

// The record gets the chosen font's PostScript name and the size.
void storeSelection(_FontPanelContext* c) {
  _WatermarkData* record = c->editor->record;
  // The field is validated first because the size is then read from the arrows control, not from
  // the field's text.
  if (c->sizeField) SpinControlValidate(c->sizeField);
  if (c->sizeArrows) record->fontSize = GetControl32BitValue(c->sizeArrows);
  // With no match and no pick, the popup shows item 1 merely as a placeholder; storing it would
  // replace the record's font name with one nobody chose. The size has already been stored by
  // then.
  if (!c->fontPopup || (!c->fontFound && !c->fontChosen)) return;
  MenuRef menu = popupMenu(c->fontPopup);
  URefCon font = 0;
  if (!menu || GetMenuItemRefCon(menu, static_cast<MenuItemIndex>(GetControl32BitValue(c->fontPopup)), &font) != noErr)
    return;
  CFStringRef name = NULL;
  if (ATSFontGetPostScriptName(static_cast<ATSFontRef>(font), kATSOptionFlagsDefault, &name) != noErr || !name) return;
  // A name that gives no UTF-8 text or takes more than 511 bytes leaves the record's font name as
  // it was.
  if (std::optional<std::string> text = UTF8Text(name); text && text->size() <= kWatermarkStringBytes)
    record->fontName = *text;
  CFRelease(name);
}

}  // namespace

// The result is negative, 0 or positive, as CFStringCompare gives it: "Font 2" against "Font 10"
// is negative because 2 is less than 10.
int CompareFontNames(CFStringRef a, CFStringRef b) {
  if (!a || !b) return 0;
  return static_cast<int>(CFStringCompare(a, b, kCFCompareNumerically));
}

int ATSFontComparator(ATSFontRef a, ATSFontRef b) {
  CFStringRef na = copyFullName(a), nb = copyFullName(b);
  const int result = CompareFontNames(na, nb);
  if (na) CFRelease(na);
  if (nb) CFRelease(nb);
  return result;
}

void PopulateFontList(ControlRef popup) {
  MenuRef menu = popup ? popupMenu(popup) : NULL;
  if (!menu) return;
  // Menu items count from 1, so this removes whatever the nib or an earlier call put there.
  DeleteMenuItems(menu, 1, CountMenuItems(menu));
  std::vector<ATSFontRef> fonts;
  ATSFontIterator iterator = NULL;
  if (ATSFontIteratorCreate(kATSFontContextLocal, NULL, NULL, kATSOptionFlagsUnRestrictedScope, &iterator) == noErr) {
    for (;;) {
      ATSFontRef font = 0;
      const OSStatus st = ATSFontIteratorNext(iterator, &font);
      if (st == noErr) {
        fonts.push_back(font);
      } else if (st == kATSIterationScopeModified) {
        // The font set changed during the walk and the iteration starts again from the first font.
        // Without the clear, 40 fonts collected before the change would be listed twice.
        fonts.clear();
        if (ATSFontIteratorReset(kATSFontContextLocal, NULL, NULL, kATSOptionFlagsUnRestrictedScope, &iterator) !=
            noErr)
          break;
      } else {
        break;
      }
    }
    ATSFontIteratorRelease(&iterator);
  }
  // Each name is fetched once; the order is ATSFontComparator's.
  struct Named {
    ATSFontRef font;
    CFStringRef name;
  };
  std::vector<Named> named;
  for (ATSFontRef font : fonts) named.push_back({font, copyFullName(font)});
  // The sort is stable, so fonts with equal names keep the order in which the iterator gave them.
  std::stable_sort(named.begin(), named.end(),
                   [](const Named& a, const Named& b) { return CompareFontNames(a.name, b.name) < 0; });
  for (const Named& n : named) {
    // A font without a name gets no item, so item numbers do not follow the vector: of three fonts
    // with the second nameless, the third can become item 2. That is why each item carries its
    // font reference.
    if (!n.name) continue;
    MenuItemIndex item = 0;
    if (AppendMenuItemTextWithCFString(menu, n.name, 0, 0, &item) == noErr)
      SetMenuItemRefCon(menu, item, static_cast<URefCon>(n.font));
    CFRelease(n.name);
  }
  // The popup's value is an item number, so its maximum has to reach the last item before a value
  // is set.
  SetControl32BitMaximum(popup, CountMenuItems(menu));
}

// Fills the context and the controls from the record. The list must be populated before the
// record's font is searched in it, and the spin control created before it gets its value.
void IntializeFontPanelLite(_FontPanelContext* c) {
  for (const ControlSlot& s : kControls) {
    const ControlID id = {kWatermarkEditorSignature, s.id};
    ControlRef control = NULL;
    GetControlByID(c->window, &id, &control);
    // A control the window lacks leaves NULL here, which is why later steps test the references
    // before use.
    c->*s.slot = control;
  }
  CFBundleRef bundle = c->editor->bundle;
  SetLocalizedStaticText(bundle, CFSTR("Font:"), c->fontLabel);
  SetLocalizedStaticText(bundle, CFSTR("Size:"), c->sizeLabel);
  for (ControlRef label : {c->fontLabel, c->sizeLabel})
    if (label) SetControlBestRect(label, kBestRectKeepLeft | kBestRectKeepRight, NULL, NULL);
  PopulateFontList(c->fontPopup);
  if (c->sizeArrows) CreateSpinControl(c->sizeArrows);
  SetLocalizedControlTitle(bundle, CFSTR("OK Command"), c->okButton);
  SetLocalizedControlTitle(bundle, CFSTR("Cancel Command"), c->cancelButton);
  SetOKCancelBestRects(c->okButton, c->cancelButton);

  c->handler = NewEventHandlerUPP(FontPanelEventHandler);
  static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                          {kEventClassControl, kEventControlHit}};
  InstallWindowEventHandler(c->window, c->handler, GetEventTypeCount(kEvents), kEvents, c, NULL);

  // The record's font, looked up by its PostScript name.
  const _WatermarkData* record = c->editor->record;
  // The popup lists full names but the record keeps a PostScript name, so the two are matched
  // through the font reference rather than by comparing strings.
  CFStringRef name = CreateStringWithUTF8Text(record->fontName);
  const ATSFontRef font = name ? ATSFontFindFromPostScriptName(name, kATSOptionFlagsDefault) : 0;
  if (name) CFRelease(name);
  MenuRef menu = c->fontPopup ? popupMenu(c->fontPopup) : NULL;
  const UInt16 count = menu ? CountMenuItems(menu) : 0;
  for (UInt16 item = 1; font != kInvalidFont && item <= count && !c->fontFound; ++item) {
    URefCon ref = 0;
    if (GetMenuItemRefCon(menu, item, &ref) == noErr && static_cast<ATSFontRef>(ref) == font) {
      SetControl32BitValue(c->fontPopup, item);
      c->fontFound = true;
    }
  }
  // fontFound stays false here, which tells storeSelection that the item shown is not the record's
  // font.
  if (!c->fontFound && c->fontPopup) SetControl32BitValue(c->fontPopup, 1);
  if (c->sizeArrows) SetSpinControlValue(c->sizeArrows, record->fontSize, 0);
}

OSStatus RunModalFontPanelDialog(_WatermarkEditorContext* editor) {
  if (!editor || !editor->record) return paramErr;
  IBNibRef nib = NULL;
  OSStatus status = CreateNibReferenceWithCFBundle(editor->bundle, kFontPanelNib, &nib);
  if (status != noErr) return status;
  // The event handler and the modal loop both work on this local; it stays valid because the loop
  // runs inside this call.
  _FontPanelContext context;
  context.editor = editor;
  status = CreateWindowFromNib(nib, kFontPanelWindow, &context.window);
  if (status != noErr) {
    DisposeNibReference(nib);
    return status;
  }
  IntializeFontPanelLite(&context);
  if (editor->window) RepositionWindow(context.window, editor->window, kWindowCenterOnParentWindow);
  ShowWindow(context.window);
  status = RunAppModalLoopForWindow(context.window);
  // The selection is read from the controls themselves, so this has to come before the window is
  // disposed of.
  if (context.result == 1) storeSelection(&context);
  if (context.sizeArrows) DisposeSpinControl(context.sizeArrows);
  DisposeWindow(context.window);
  // The window's handler calls through this UPP, so it is disposed of only after the window.
  DisposeEventHandlerUPP(context.handler);
  DisposeNibReference(nib);
  return status;
}
