// The Advanced panel: maps, entry points and ticket synchronisation.
#include "panels/AdvancedContext.h"

#include <cstdlib>
#include <new>
#include <string>

#include "paperoutput/PaperOutputContext.h"
#include "panels/AdvancedPanel.h"
#include "services/TicketAccess.h"

// Keeps one panel's settings in a per-pane context and moves them to and from the print ticket.
// The dialog gets the entry points through a shared constant table; Prologue makes the context,
// Initialize attaches the pane and does a first read, Sync copies in either direction and
// Terminate frees everything. Reading fills the context before refreshing the controls, while
// writing takes most values from the context and the page range from the edit fields. The forced
// paper size goes through its own read and write functions. Both setting maps end with a row whose
// key is NULL.
const _SettingMap BookletLayoutOrderMap[] = {
    {CFSTR("RightToLeft"), kBookletOrderRightToLeft, 0, NULL, false},
    {CFSTR("LeftToRight"), kBookletOrderLeftToRight, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

const _SettingMap RotateImageMap[] = {
    {CFSTR("PrinterDefault"), kRotatePrinterDefault, 0, NULL, false},
    {CFSTR("Off"), kRotateOff, 0, NULL, false},
    {CFSTR("On"), kRotateOn, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

namespace {

constexpr OSStatus kPanelError = -9530;
constexpr OSStatus kSyncError = -30879;
#define kAdvancedTitleKey CFSTR("Advanced")

// The dialog's opaque context is the pointer Prologue handed out, so this is a plain cast and NULL
// stays NULL.
_AdvancedContext* asPanel(PMPDEContext context) { return reinterpret_cast<_AdvancedContext*>(context); }

SInt32 numberOr(PMTicketRef ticket, CFStringRef key, SInt32 missing) {
  SInt32 value = missing;
  // An absent key and a failed read both give the caller's default.
  if (PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, key, &value) != noErr) return missing;
  return value;
}

OSStatus setNumber(PMTicketRef ticket, CFStringRef key, SInt32 value) {
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberCFIndexType, &value);
  if (!number) return memFullErr;
  OSStatus status = PMTicketSetCFNumber(ticket, kAdvancedClient, key, number, false);
  CFRelease(number);
  return status;
}

// Whether the ticket holds CFBoolean true under key.
bool ticketSays(PMTicketRef ticket, CFStringRef key) {
  CFBooleanRef value = NULL;
  // An absent key, a failed read and a stored false all count as false.
  return PMTicketGetCFBoolean(ticket, kPMTopLevel, kPMTopLevel, key, &value) == noErr && value &&
         CFBooleanGetValue(value);
}

// The whole number at the start of the field's text (0 for none); false
// when the text cannot be read.
bool fieldNumber(ControlRef field, SInt32* value) {
  CFStringRef text = NULL;
  // On success the caller owns the returned string, which is why it is released below once its
  // text is copied out.
  if (!field || GetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text, NULL) !=
                    noErr ||
      !text)
    return false;
  char buffer[64] = "";
  CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
  CFRelease(text);
  *value = static_cast<SInt32>(std::strtol(buffer, NULL, 10));
  return true;
}

// The statuses of the panel's own keys are not collected; the answer is that of the forced size
// alone, which is written after them.
OSStatus writeTicket(_AdvancedContext* c, PMTicketRef ticket) {
  setNumber(ticket, kAdvancedBookletLayoutOrderKey, c->bookletOrder);
  setNumber(ticket, kAdvancedRotateImage180Key, c->rotate);
  setNumber(ticket, kEmitJOTICKey, c->emitJotic);
  setNumber(ticket, kPagesToPrintSelectedKey, c->pagesSelected);
  SInt32 page = 0;
  // While the panel's fields do not exist, the range already in the ticket stays untouched. Text
  // such as "12abc" is written as 12, and text without a leading number as 0.
  if (fieldNumber(c->fromField, &page)) setNumber(ticket, kPagesToPrintFromKey, page);
  if (fieldNumber(c->toField, &page)) setNumber(ticket, kPagesToPrintToKey, page);
  // A size code below the first forced one is written as off.
  const bool forced = c->forceSize >= kFirstForcedSize;
  const OSStatus status = WriteForcedJobStockSize(ticket, forced ? c->forceSize : kForceSizeOff, c->forceWidth,
                                                  c->forceLength);
  // The flag is cleared just when no size is forced, booklet layout is off and the flag is really
  // true; otherwise the ticket is not touched.
  if (!forced && !ticketSays(ticket, kBookletLayoutKey) && ticketSays(ticket, kBookletForceNewSizeKey))
    PMTicketSetCFBoolean(ticket, kPaperOutputBookletClient, kBookletForceNewSizeKey, kCFBooleanFalse, false);
  return status;
}

void readTicket(_AdvancedContext* c, PMTicketRef ticket) {
  c->bookletOrder = numberOr(ticket, kAdvancedBookletLayoutOrderKey, kBookletOrderLeftToRight);
  c->emitJotic = numberOr(ticket, kEmitJOTICKey, 1);
  c->rotate = numberOr(ticket, kAdvancedRotateImage180Key, kRotateOff);
  c->pagesSelected = numberOr(ticket, kPagesToPrintSelectedKey, 0);
  const SInt32 from = numberOr(ticket, kPagesToPrintFromKey, 0);
  const SInt32 to = numberOr(ticket, kPagesToPrintToKey, 0);
  // Zero or a negative number leaves the context's earlier number in place, though ShowPageNumbers
  // below still receives the value as read.
  if (from > 0) c->pagesFrom = from;
  if (to > 0) c->pagesTo = to;
  // Reset before the read, so that a size forced by a previously read ticket does not carry over.
  c->forceSize = kForceSizeOff;
  c->forceWidth = c->forceLength = kSettingMapUnsetValue;
  ReadForcedJobStockSize(ticket, &c->forceSize, &c->forceWidth, &c->forceLength);
  ShowPageNumbers(c, from, to);
  setControls(c);
}

const PDEPanelInterfaceTable kAdvancedTable = {
    {NULL, NULL, NULL},     AdvancedPrologue, AdvancedInitialize, AdvancedSync,
    AdvancedGetSummaryText, AdvancedOpen,     AdvancedClose,      AdvancedTerminate};
// The dialog works with a pointer to this pointer. It is shared by all panes, which is possible
// because their state lives in the contexts.
PDEPanelInterface kAdvancedInterface = {&kAdvancedTable};

}  // namespace

extern "C" __attribute__((visibility("default"))) OSStatus GetAdvancedPanelInterface(PDEPanelInterface** out) {
  if (out) *out = &kAdvancedInterface;
  return noErr;
}

OSStatus AdvancedPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title, UInt32* maxH,
                          UInt32* maxV) {
  auto* c = new (std::nothrow) _AdvancedContext{};
  if (!c) return kPanelError;
  c->bundle = CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier));
  c->title = CopyPanelTitle(c->bundle, kAdvancedTitleKey);
  // The context starts zero-filled, so just the defaults that differ from zero are set here. They
  // hold until the first read from a ticket.
  c->bookletOrder = kBookletOrderLeftToRight;
  c->rotate = kRotateOff;
  c->emitJotic = 1;
  c->forceWidth = c->forceLength = kSettingMapUnsetValue;
  // The panel's own creator, as the print dialog has always known it.
  ReportPanelPrologue(reinterpret_cast<PMPDEContext>(c), kAdvancedSignature, c->title, context, creator, kind, title, maxH,
                      maxV);
  return noErr;
}

OSStatus AdvancedInitialize(PMPDEContext context, PMPDEFlags*, PMPDERef, ControlRef pane, PMPrintSession session) {
  _AdvancedContext* c = asPanel(context);
  if (!c || !session) return kPanelError;
  // Stored before the sync, because the read ends by refreshing the panel's controls.
  c->pane = pane;
  return AdvancedSync(context, session, 1);
}

OSStatus AdvancedSync(PMPDEContext context, PMPrintSession session, Boolean direction) {
  _AdvancedContext* c = asPanel(context);
  if (!c || !session) return kSyncError;
  PMTicketRef ticket = NULL;
  OSStatus status = GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket);
  // A session without print settings passes its own error on, and the context stays as it was.
  if (status != noErr) return status;
  return AdvancedSyncTicket(c, ticket, direction);
}

OSStatus AdvancedSyncTicket(_AdvancedContext* c, PMTicketRef ticket, Boolean direction) {
  if (!c || !ticket) return kSyncError;
  if (direction == 0) return writeTicket(c, ticket);
  if (direction == 1) readTicket(c, ticket);
  return noErr;
}

OSStatus AdvancedGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values) {
  // The outputs are cleared before the context is checked, so the caller never sees stale arrays,
  // even on an error.
  if (titles) *titles = NULL;
  if (values) *values = NULL;
  return asPanel(context) ? noErr : kPanelError;
}

OSStatus AdvancedClose(PMPDEContext context) { return asPanel(context) ? noErr : kPanelError; }

OSStatus AdvancedTerminate(PMPDEContext context, OSStatus) {
  _AdvancedContext* c = asPanel(context);
  if (!c) return kPanelError;
  if (c->title) CFRelease(c->title);
  // The handler comes off the pane before its UPP is disposed of and the context is deleted, so no
  // event can reach either afterwards. The checks cover a panel that was never opened. The bundle
  // was not retained and is not released.
  if (c->handlerRef) RemoveEventHandler(c->handlerRef);
  if (c->handlerUPP) DisposeEventHandlerUPP(c->handlerUPP);
  delete c;
  return noErr;
}
