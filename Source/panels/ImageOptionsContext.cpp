// The Image Options panel: maps, entry points and ticket synchronisation.
#include "panels/ImageOptionsContext.h"

#include <new>

#include "panels/ImageOptionsPanel.h"
#include "services/LocalizedText.h"
#include "services/TicketAccess.h"

// Rows: key, value, command, installed feature, required state.
const _SettingMap ResolutionMap[] = {
    {CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, NULL, false},
    {CFSTR("300 x 300 Resolution"), kResolution300, 0, NULL, false},
    {CFSTR("600 x 600 Resolution"), kResolution600, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// The values do not follow the row order: "42lpi" is 29 but stands between 16 and 17. Code must
// therefore find a menu item by looking its value up in this map, never by arithmetic on the
// value. The row with a NULL key ends the table.
const _SettingMap HalftoneScreenMap[] = {
    {CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, NULL, false},
    {CFSTR("53lpi"), kHalftone53lpi, 0, NULL, false},
    {CFSTR("85lpi"), kHalftone85lpi, 0, NULL, false},
    {CFSTR("42lpi"), kHalftone42lpi, 0, NULL, false},
    {CFSTR("106lpi"), kHalftone106lpi, 0, NULL, false},
    {CFSTR("71lpi"), kHalftone71lpi, 0, NULL, false},
    {CFSTR("85+lpi"), kHalftone85PlusLpi, 0, NULL, false},
    {CFSTR("106+lpi"), kHalftone106PlusLpi, 0, NULL, false},
    {CFSTR("120lpi"), kHalftone120lpi, 0, NULL, false},
    {CFSTR("141lpi"), kHalftone141lpi, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

namespace {

constexpr OSStatus kPanelError = -9530;
constexpr OSStatus kSyncError = -30879;
#define kImageOptionsTitleKey CFSTR("ImageOptions")

// Undoes the cast made in ImageOptionsPrologue. NULL stays NULL, so callers test the result rather
// than the argument.
ImageOptionsContext* asPanel(PMPDEContext context) { return reinterpret_cast<ImageOptionsContext*>(context); }

// A missing key and a failed read give the same answer, the unset value, so callers need no error
// path.
SInt32 ticketNumber(PMTicketRef ticket, CFStringRef key) {
  SInt32 value = kSettingMapUnsetValue;
  if (PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, key, &value) != noErr) return kSettingMapUnsetValue;
  return value;
}

OSStatus setNumber(PMTicketRef ticket, CFStringRef key, SInt32 value) {
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberCFIndexType, &value);
  if (!number) return memFullErr;
  OSStatus status = PMTicketSetCFNumber(ticket, kImageOptionsClient, key, number, false);
  CFRelease(number);
  return status;
}

// The controls are saved first, so that what the person sees is what gets written. Each part is
// then attempted even when an earlier one failed.
OSStatus writeTicket(ImageOptionsContext* c, PMTicketRef ticket) {
  SaveUIValuesToData(c);
  OSStatus status = noErr;
  // Holds on to the first failure: if the highlight dictionary fails and the resolution then
  // succeeds, the dictionary's error is still the answer.
  auto keep = [&status](OSStatus s) {
    if (status == noErr) status = s;
  };
  if (CFMutableDictionaryRef dict = CreateTicketFromHighlightColorOptions(&c->highlightColor, 0)) {
    keep(PMTicketSetCFDictionary(ticket, kImageOptionsClient, kHighlightColorJobKey, dict, false));
    CFRelease(dict);
  }
  keep(setNumber(ticket, kResolutionKey, c->resolution));
  // Unlike the resolution, which is stored even when unset, an unset screen has its key removed.
  // The status of the removal is not kept, so it cannot turn the write into a failure.
  if (c->halftoneScreen != kSettingMapUnsetValue)
    keep(setNumber(ticket, kHalftoneScreenKey, c->halftoneScreen));
  else
    PMTicketReleaseItem(ticket, kHalftoneScreenKey);
  return status;
}

void readTicket(ImageOptionsContext* c, PMTicketRef ticket) {
  CFDictionaryRef dict = NULL;
  if (PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, kHighlightColorJobKey, &dict) != noErr) dict = NULL;
  SetHighlightColorOptionsFromTicket(&c->highlightColor, dict);
  c->resolution = ticketNumber(ticket, kResolutionKey);
  c->halftoneScreen = ticketNumber(ticket, kHalftoneScreenKey);
  // Must come last, because it works on the values just read. Once the panel is open it may also
  // change them: resolution 1 with screen 20 leaves the screen unset.
  RestoreUIValuesFromData(c);
}

const PDEPanelInterfaceTable kImageOptionsTable = {
    {NULL, NULL, NULL},         ImageOptionsPrologue, ImageOptionsInitialize, ImageOptionsSync,
    ImageOptionsGetSummaryText, ImageOptionsOpen,     ImageOptionsClose,      ImageOptionsTerminate};
// One static object serves every pane. It holds only a pointer to the constant table, so callers
// get its address and have nothing to free.
PDEPanelInterface kImageOptionsInterface = {&kImageOptionsTable};

}  // namespace

extern "C" __attribute__((visibility("default"))) OSStatus GetImageOptionsPanelInterface(PDEPanelInterface** out) {
  if (out) *out = &kImageOptionsInterface;
  return noErr;
}

OSStatus ImageOptionsPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                              UInt32* maxH, UInt32* maxV) {
  // The empty braces zero the whole record. Later code relies on this: NULL controls mean "not
  // opened yet" to SaveUIValuesToData, and ImageOptionsTerminate skips whatever is still NULL.
  auto* c = new (std::nothrow) ImageOptionsContext{};
  if (!c) return kPanelError;
  InitializeHighlightColorOptions(&c->highlightColor);
  // This lookup follows the Get rule, so the context does not own the bundle and
  // ImageOptionsTerminate releases only the title.
  c->bundle = CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier));
  c->title = CopyPanelTitle(c->bundle, kImageOptionsTitleKey);
  ReportPanelPrologue(reinterpret_cast<PMPDEContext>(c), kShellSignature, c->title, context, creator, kind, title, maxH,
                      maxV);
  return noErr;
}

OSStatus ImageOptionsInitialize(PMPDEContext context, PMPDEFlags*, PMPDERef, ControlRef pane,
                                PMPrintSession session) {
  ImageOptionsContext* c = asPanel(context);
  if (!c || !session) return kPanelError;
  c->pane = pane;
  // Both sub-parts are set up before the first sync, since that sync already passes their contexts
  // and options on.
  InvertImageInitialize(&c->invertImage, &c->invertOptions);
  ImageShiftInitialize(c->bundle, &c->imageShift, &c->imageShiftOptions);
  return ImageOptionsSync(context, session, 1);
}

OSStatus ImageOptionsSync(PMPDEContext context, PMPrintSession session, Boolean direction) {
  ImageOptionsContext* c = asPanel(context);
  if (!c || !session) return kSyncError;
  PMTicketRef ticket = NULL;
  OSStatus status = GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket);
  if (status != noErr) return status;
  if (!ticket) return kSyncError;
  return ImageOptionsSyncTicket(c, ticket, direction);
}

OSStatus ImageOptionsSyncTicket(ImageOptionsContext* c, PMTicketRef ticket, Boolean direction) {
  if (!c || !ticket) return kSyncError;
  OSStatus status = noErr;
  if (direction == 0)
    status = writeTicket(c, ticket);
  else if (direction == 1)
    readTicket(c, ticket);
  // Runs after writeTicket, which has just copied the mirror check box into invertOptions; the
  // other order would hand over the old flag. Both sub-parts run even after a failure.
  const OSStatus invert = InvertImageSync(&c->invertImage, &c->invertOptions, direction, ticket);
  const OSStatus shift = ImageShiftSync(&c->imageShift, &c->imageShiftOptions, direction, ticket);
  if (status == noErr) status = invert;
  if (status == noErr) status = shift;
  return status;
}

OSStatus ImageOptionsGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values) {
  if (titles) *titles = NULL;
  if (values) *values = NULL;
  return asPanel(context) ? noErr : kPanelError;
}

OSStatus ImageOptionsClose(PMPDEContext context) {
  ImageOptionsContext* c = asPanel(context);
  if (!c) return kPanelError;
  if (c->highlightSummary) {
    // The bounds are taken while the view still exists, because rebuildSummary puts the new view
    // there. The NULL below is what tells it that a new one is needed.
    GetControlBounds(c->highlightSummary, &c->highlightSummaryBounds);
    DisposeControl(c->highlightSummary);
    c->highlightSummary = NULL;
  }
  return noErr;
}

OSStatus ImageOptionsTerminate(PMPDEContext context, OSStatus) {
  ImageOptionsContext* c = asPanel(context);
  if (!c) return kPanelError;
  if (c->title) CFRelease(c->title);
  for (ControlRef* control : {&c->highlightLabel, &c->highlightSummary, &c->highlightSetupButton}) {
    if (*control) DisposeControl(*control);
    *control = NULL;
  }
  InvertImageTerminate(&c->invertImage, &c->invertOptions);
  ImageShiftTerminate(&c->imageShift, &c->imageShiftOptions);
  // The handlers carry this context as their user data and are called through the UPPs. They
  // therefore have to go first, then the UPPs, and the context last.
  for (EventHandlerRef& handler : c->drawHandlerRefs)
    if (handler) RemoveEventHandler(handler);
  if (c->panelHandlerRef) RemoveEventHandler(c->panelHandlerRef);
  for (EventHandlerUPP* upp : {&c->drawHandler, &c->panelHandler}) {
    if (*upp) DisposeEventHandlerUPP(*upp);
    *upp = NULL;
  }
  delete c;
  return noErr;
}
