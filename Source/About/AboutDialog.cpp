// The About dialog (see AboutDialog.h).
//
// Process-wide state: none.
#include "About/AboutDialog.h"

#include <cstdio>

#include "About/DeviceMimic.h"
#include "platform/print.h"
#include "services/LocalizedText.h"
#include "services/PaneServices.h"
#include "services/TicketAccess.h"

namespace {

// The trailing space is part of the prefix, so "Orvel Lumora" loses its first word while a name
// such as "Orvelon" keeps its letters.
#define kMakerPrefix CFSTR("Orvel ")

// A control is found by the signature and its number together. Each failure comes back as nullptr,
// which callers take as "leave this part as the nib has it".
ControlRef findControl(WindowRef window, SInt32 id) {
  HIViewRef found = nullptr;
  if (HIViewFindByID(HIViewGetRoot(window), HIViewID{kAboutSignature, id}, &found) != noErr) return nullptr;
  return found;
}

// Sets the text in the given size, white.
void setWhiteText(ControlRef control, CFStringRef text, SInt16 size) {
  if (!control || !text) return;
  ControlFontStyleRec style{};
  // The flags limit the style to size and foreground colour, so the other fields of the zeroed
  // record are not applied and the control keeps its own font.
  style.flags = kControlUseSizeMask | kControlUseForeColorMask;
  style.size = size;
  style.foreColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  SetControlFontStyle(control, &style);
  // The tag takes the string reference itself as its data, hence the address of the variable and
  // the size of a pointer, not of the characters.
  SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof text, &text);
  HIViewSetNeedsDisplay(control, true);
}

void showModel(ControlRef control) {
  PMPrintSession session = GetCurrentPrintSession();
  PMTicketRef ticket = nullptr;
  // Without a session or a printer-info ticket the method returns before it touches the control,
  // and the nib's text stays.
  if (!session || GetTicketFromSession(session, kPDE_PMPrinterInfoRef, &ticket) != noErr || !ticket) return;
  CFStringRef makeAndModel = nullptr;
  if (PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, kPMMakeAndModelNameKey, &makeAndModel) != noErr ||
      !makeAndModel) {
    std::fprintf(stderr, "ERROR: Could not find kPMMakeAndModelNameKey in PMTicket\t. File:%s\t Line:%d\n", __FILE__,
                 __LINE__);
    return;
  }
  // The string read from the ticket is not released here; the copy belongs to this method and is
  // released once the control has its text.
  CFStringRef model = CopyAboutModelName(makeAndModel);
  setWhiteText(control, model, kAboutModelTextSize);
  if (model) CFRelease(model);
}

void showVersion(CFBundleRef bundle, ControlRef control) {
  if (!control) return;
  CFStringRef label = CopyLocalizedFormattedString(bundle, CFSTR("DriverVersion"));
  CFTypeRef shortVersion = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString"));
  CFTypeRef version = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleVersion"));
  // Info dictionary values can have other property list types, so both are checked before the
  // casts below. The text is set when the label and both versions are there: label "L", "1.2" and
  // "345" give "L 1.2 (345)".
  if (label && shortVersion && version && CFGetTypeID(shortVersion) == CFStringGetTypeID() &&
      CFGetTypeID(version) == CFStringGetTypeID()) {
    CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@ %@ (%@)"), label,
                                                static_cast<CFStringRef>(shortVersion),
                                                static_cast<CFStringRef>(version));
    setWhiteText(control, text, kAboutVersionTextSize);
    if (text) CFRelease(text);
  }
  // The label is an owned copy and is released on both paths. The two version values belong to the
  // bundle and must not be released.
  if (label) CFRelease(label);
}

}  // namespace

CFStringRef CopyAboutModelName(CFStringRef makeAndModel) {
  if (!makeAndModel) return nullptr;
  CFMutableStringRef model = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, makeAndModel);
  if (!model) return nullptr;
  // A name without "Orvel" skips both loops and is returned as an unchanged copy.
  if (CFStringFind(model, CFSTR("Orvel"), 0).location != kCFNotFound) {
    // The length is 6, the space included. "Orvel Orvel Lumora" goes round the first loop twice
    // and becomes "Lumora"; "Orvel " alone becomes an empty string, not nullptr.
    const CFIndex prefix = CFStringGetLength(kMakerPrefix);
    while (CFStringHasPrefix(model, kMakerPrefix)) CFStringDelete(model, CFRangeMake(0, prefix));
    // The suffix must end with the space too: "Lumora Orvel " becomes "Lumora " with its own space
    // left, while "Lumora Orvel" stays whole.
    while (CFStringHasSuffix(model, kMakerPrefix))
      CFStringDelete(model, CFRangeMake(CFStringGetLength(model) - prefix, prefix));
  }
  return model;
}

CGImageRef LoadImage(CFBundleRef bundle, CFStringRef name) {
  if (!bundle || !name) return nullptr;
  // The type is nullptr because the name already carries its extension, as in "Brand_About.png".
  CFURLRef url = CFBundleCopyResourceURL(bundle, name, nullptr, nullptr);
  if (!url) return nullptr;
  CGImageRef image = nullptr;
  if (CGDataProviderRef provider = CGDataProviderCreateWithURL(url)) {
    image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    // The image holds what it needs from the provider, so provider and URL can be released here
    // while the image goes to the caller.
    CGDataProviderRelease(provider);
  }
  CFRelease(url);
  return image;
}

OSStatus AboutWindowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  HICommand command{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) ==
          noErr &&
      command.commandID == kAboutCloseCommand)
    QuitAppModalLoopForWindow(static_cast<WindowRef>(userData));
  return eventNotHandledErr;
}

OSStatus InitializeAboutDialog(AboutContext* c) {
  if (!c || !c->window) return paramErr;
  SetLocalizedWindowTitle(c->bundle, CFSTR("About"), c->window);
  if (ControlRef imageView = findControl(c->window, kAboutImageViewID)) {
    if (CGImageRef image = LoadImage(c->bundle, kAboutBrandPicture)) {
      HIImageViewSetImage(imageView, image);
      CGImageRelease(image);
    }
  }
  // Each part is filled independently, so a missing control or resource does not stop the parts
  // after it.
  if (ControlRef model = findControl(c->window, kAboutModelTextID)) showModel(model);
  showVersion(c->bundle, findControl(c->window, kAboutVersionTextID));
  if (ControlRef notice = findControl(c->window, kAboutNoticeTextID)) {
    CFStringRef text = CopyLocalizedFormattedString(c->bundle, CFSTR("OrvelTrademarkNotice"));
    setWhiteText(notice, text, kAboutNoticeTextSize);
    if (text) CFRelease(text);
  }
  static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess}};
  EventHandlerUPP upp = NewEventHandlerUPP(AboutWindowEventHandler);
  // The window is passed as user data because the handler needs it to name the modal loop it ends.
  return InstallWindowEventHandler(c->window, upp, GetEventTypeCount(kEvents), kEvents, c->window, nullptr);
}

OSStatus RunModalAboutDialog(CFBundleRef bundle) {
  // The zeroed context lets the cleanup below tell what was created: if the nib fails, the window
  // is still null and is not disposed of.
  AboutContext c{};
  c.bundle = bundle;
  c.mimicFileName = CopyDeviceMimicFilename();
  IBNibRef nib = nullptr;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, kAboutNibName, &nib);
  if (status == noErr) status = CreateWindowFromNib(nib, kAboutWindowName, &c.window);
  if (status == noErr) {
    // The window is filled before it is shown, so the nib's placeholder contents do not appear
    // first.
    InitializeAboutDialog(&c);
    ShowWindow(c.window);
    RunAppModalLoopForWindow(c.window);
  }
  if (c.mimicFileName) CFRelease(c.mimicFileName);
  if (c.window) DisposeWindow(c.window);
  DisposeNibReference(nib);
  return status;
}
