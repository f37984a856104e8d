// The sample print-dialog extension pde-host loads until the product's
// bundle is built (and that the host's tests drive): a CFPlugIn factory for
// the print-dialog type whose instance answers the extension interface with
// the ten-slot table.
//
// Its pane holds a popup 'Fixt':1 (Plain, Recycled, Card Stock), a label
// 'Fixt':4 and an edit field 'Fixt':2 for notes, and a check box 'Fixt':3
// (Staple), created in the print dialog's user pane at the first Open.
// Sync towards the ticket (direction false) writes them into the
// print-settings ticket:
//   com.orvel.print.Fixture.Paper   CFString, the chosen item's text
//   com.orvel.print.Fixture.Text    CFString, the notes
//   com.orvel.print.Fixture.Staple  CFBoolean
//   com.orvel.print.Fixture.Calls   CFString, the entry points called so far
//                                   in this pane, comma-separated
//   com.orvel.print.Fixture.Printer CFString, the session's printer's name
//   com.orvel.print.Fixture.Device  CFString, its device URI
// and Sync from the ticket (direction true) reads the first three back.
// Every entry point writes "SamplePDE: NAME" to standard error, so the
// whole lifecycle can be read there. Initialize refuses (-9530) a printer
// whose PPD does not name the maker, as the product does.
#include <cstdio>
#include <memory>
#include <string>

#include "host/CFUtil.h"
#include "platform/cf.h"
#include "platform/print.h"
#include "platform/print/HostSupport.h"
#include "platform/print/PDEInterface.h"
#include "platform/ui.h"

namespace {

// Runs one print-dialog pane around a heap context that Prologue allocates, the later entry points
// receive as an opaque handle and Terminate deletes. The chosen values live in that context; once
// controls exist they are copied between the two, so Sync works before the first Open as well.
// Initialize has to succeed before Open, because it stores the user pane that Open fills. The
// factory returns a counted instance, and querying that for the extension interface gives a
// separately counted object whose static table leads to the entry points.
constexpr OSStatus kPaneError = -9530;
constexpr OSStatus kInvalidSession = -30879;
constexpr OSType kSignature = 'Fixt';
// These strings are both the localization keys of the popup's items and the values stored in the
// ticket, so a ticket holds the same text in whatever language the pane is shown. Their order
// fixes the popup's values: index 0 is value 1.
constexpr const char* kPaperItems[] = {"Plain", "Recycled", "Card Stock"};
// Must equal the length of kPaperItems: it bounds the search in sync and is the popup's maximum.
constexpr SInt32 kPaperCount = 3;

#define kPaperKey CFSTR("com.orvel.print.Fixture.Paper")
#define kTextKey CFSTR("com.orvel.print.Fixture.Text")
#define kStapleKey CFSTR("com.orvel.print.Fixture.Staple")
#define kCallsKey CFSTR("com.orvel.print.Fixture.Calls")
#define kPrinterKey CFSTR("com.orvel.print.Fixture.Printer")
#define kDeviceKey CFSTR("com.orvel.print.Fixture.Device")
#define kClient CFSTR("com.orvel.print.pde.sample")

// 5B2E8C14-9D3A-4F61-A7E0-2C8B41D6F905
CFUUIDRef factoryID() {
  // Adding and removing an instance both use this ID, so the factory's instance count balances.
  return CFUUIDGetConstantUUIDWithBytes(nullptr, 0x5B, 0x2E, 0x8C, 0x14, 0x9D, 0x3A, 0x4F, 0x61, 0xA7, 0xE0, 0x2C,
                                        0x8B, 0x41, 0xD6, 0xF9, 0x05);
}

using host::createString;
using host::utf8;

// ---- The pane's context --------------------------------------------------------

struct Context {
  CFBundleRef bundle = nullptr;  // not owned
  host::Owned<CFStringRef> title;  // handed out by Prologue, borrowed by the dialog
  // Null until Initialize accepts the printer, which makes Open refuse before then.
  ControlRef pane = nullptr;
  // Also the sign that the controls exist: readControls, showValues and open test this one alone.
  ControlRef paper = nullptr;
  ControlRef text = nullptr;
  ControlRef staple = nullptr;
  // Grows in call order, for example "Prologue,Initialize,Sync(1)" after a successful Initialize,
  // which calls sync itself.
  std::string calls;
  // The values while no controls exist.
  SInt32 paperValue = 1;
  std::string notes;
  bool stapled = false;
};

Context* asContext(PMPDEContext context) { return reinterpret_cast<Context*>(context); }

void record(Context* context, const char* name) {
  std::fprintf(stderr, "SamplePDE: %s\n", name);
  if (!context) return;
  if (!context->calls.empty()) context->calls += ",";
  context->calls += name;
}

CFStringRef copyLocalized(Context* context, const char* key) {
  CFStringRef keyString = createString(key);
  if (!context->bundle) return keyString;
  // The key is passed as the default value too, so a missing translation shows the key itself.
  CFStringRef text = CFBundleCopyLocalizedString(context->bundle, keyString, keyString, nullptr);
  CFRelease(keyString);
  return text;
}

// The printer's PPD names the maker, exactly.
bool printerIsTheMakers(PMPrintSession session) {
  PMPrinter printer = nullptr;
  CFURLRef url = nullptr;
  // A failure at any step counts as a foreign printer, and so does a path that does not fit the
  // buffer below.
  if (PMSessionGetCurrentPrinter(session, &printer) != kPMNoError ||
      PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url) != kPMNoError)
    return false;
  UInt8 path[1024];
  if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) return false;
  CFStringRef manufacturer = nullptr;
  CFStringRef error = nullptr;
  bool makers = false;
  if (PlatformCheckPPDFile(reinterpret_cast<const char*>(path), &manufacturer, nullptr, &error) == kPMNoError)
    makers = manufacturer && CFEqual(manufacturer, CFSTR("Orvel"));
  if (manufacturer) CFRelease(manufacturer);
  if (error) CFRelease(error);
  return makers;
}

// Takes the controls' values into the context (when they exist).
void readControls(Context* context) {
  if (!context->paper) return;
  context->paperValue = GetControl32BitValue(context->paper);
  context->stapled = GetControl32BitValue(context->staple) != 0;
  CFStringRef text = HIViewCopyText(context->text);
  context->notes = utf8(text);
  if (text) CFRelease(text);
}

// Puts the context's values into the controls (when they exist).
void showValues(Context* context) {
  if (!context->paper) return;
  SetControl32BitValue(context->paper, context->paperValue);
  SetControl32BitValue(context->staple, context->stapled ? 1 : 0);
  host::Owned<CFStringRef> text(createString(context->notes));
  if (text) HIViewSetText(context->text, text.get());
}

OSStatus makeControls(Context* context) {
  WindowRef window = GetControlOwner(context->pane);
  Rect paneBounds;
  GetControlBounds(context->pane, &paneBounds);
  // Turns pane-relative left, top, width and height into a Rect, whose fields run top, left,
  // bottom, right. For a pane at left 10, top 30, at(20, 56, 60, 16) gives {86, 30, 102, 90}. The
  // casts are needed because SInt16 sums are int and braces refuse narrowing.
  auto at = [&](SInt16 left, SInt16 top, SInt16 width, SInt16 height) {
    return Rect{static_cast<SInt16>(paneBounds.top + top), static_cast<SInt16>(paneBounds.left + left),
                static_cast<SInt16>(paneBounds.top + top + height),
                static_cast<SInt16>(paneBounds.left + left + width)};
  };
  auto place = [&](ControlRef control, SInt32 id) {
    ControlID controlID{kSignature, id};
    SetControlID(control, &controlID);
    EmbedControl(control, context->pane);
  };

  CFStringRef title = copyLocalized(context, "Paper:");
  Rect bounds = at(20, 20, 260, 20);
  OSStatus status = CreatePopupButtonControl(window, &bounds, title, 0, false, 60, teFlushLeft, normal,
                                             &context->paper);
  // Released before the status test, so the early return does not leak it; the label and the check
  // box title follow the same order.
  CFRelease(title);
  if (status != noErr) return status;
  place(context->paper, 1);
  MenuRef menu = nullptr;
  GetControlData(context->paper, kControlMenuPart, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr);
  for (const char* item : kPaperItems) {
    CFStringRef text = copyLocalized(context, item);
    if (menu) AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
    CFRelease(text);
  }
  // A control's value cannot exceed its maximum, so this has to precede the showValues call that
  // follows in open.
  SetControl32BitMaximum(context->paper, kPaperCount);

  CFStringRef label = copyLocalized(context, "Notes:");
  bounds = at(20, 56, 60, 16);
  ControlRef labelControl = nullptr;
  status = CreateStaticTextControl(window, &bounds, label, nullptr, &labelControl);
  CFRelease(label);
  if (status != noErr) return status;
  place(labelControl, 4);

  bounds = at(84, 54, 300, 20);
  status = CreateEditUnicodeTextControl(window, &bounds, CFSTR(""), false, nullptr, &context->text);
  if (status != noErr) return status;
  place(context->text, 2);

  CFStringRef staple = copyLocalized(context, "Staple");
  bounds = at(20, 90, 200, 18);
  status = CreateCheckBoxControl(window, &bounds, staple, 0, true, &context->staple);
  CFRelease(staple);
  if (status != noErr) return status;
  place(context->staple, 3);
  return noErr;
}

// ---- The entry points ---------------------------------------------------------

OSStatus prologue(PMPDEContext* context, OSType* creator, CFStringRef* userOptionKind, CFStringRef* title,
                  UInt32* maxH, UInt32* maxV) {
  // No context exists yet, so this call is only printed, and the new context's call list is
  // started by hand below.
  record(nullptr, "Prologue");
  if (!context) return kPaneError;
  auto pane = std::make_unique<Context>();
  pane->calls = "Prologue";
  pane->bundle = CFBundleGetBundleWithIdentifier(CFSTR("com.orvel.print.pde.sample"));
  if (creator) *creator = 'pde ';
  if (userOptionKind) *userOptionKind = CFSTR("com.orvel.print.pde.samplekind");
  *pane->title.out() = copyLocalized(pane.get(), "Sample Pane");
  // Lent, not given: the string stays valid until Terminate deletes the context.
  if (title) *title = pane->title.get();
  if (maxH) *maxH = 540;
  if (maxV) *maxV = 491;
  *context = reinterpret_cast<PMPDEContext>(pane.release());
  return noErr;
}

// Moves the values between ticket and context, and on to or from the controls if there are any.
// The call is recorded first, so the list written to the ticket includes this very Sync(0).
OSStatus sync(PMPDEContext pdeContext, PMPrintSession session, Boolean towardsPane) {
  Context* context = asContext(pdeContext);
  record(context, towardsPane ? "Sync(1)" : "Sync(0)");
  if (!context || !session) return kInvalidSession;
  PMTicketRef ticket = host::settingsTicketOf(session);
  if (!ticket) return kInvalidSession;
  if (towardsPane) {
    CFStringRef paper = nullptr;
    // A key the ticket lacks leaves the context's value alone, and so does a paper text that
    // matches no item. "Card Stock" matches at index 2 and gives popup value 3.
    if (PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, kPaperKey, &paper) == kPMNoError) {
      for (SInt32 i = 0; i < kPaperCount; ++i)
        if (utf8(paper) == kPaperItems[i]) context->paperValue = i + 1;
    }
    CFStringRef text = nullptr;
    if (PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, kTextKey, &text) == kPMNoError)
      context->notes = utf8(text);
    Boolean stapled = false;
    if (PMTicketGetBoolean(ticket, kPMTopLevel, kPMTopLevel, kStapleKey, &stapled) == kPMNoError)
      context->stapled = stapled;
    // Does nothing before the first Open; the values then wait in the context until open shows
    // them.
    showValues(context);
    return noErr;
  }
  readControls(context);
  // A popup value outside 1 to 3 falls back to 1, so the index into kPaperItems stays within 0 to
  // 2.
  SInt32 paperIndex = context->paperValue >= 1 && context->paperValue <= kPaperCount ? context->paperValue : 1;
  host::Owned<CFStringRef> paper(createString(kPaperItems[paperIndex - 1]));
  host::Owned<CFStringRef> text(createString(context->notes));
  host::Owned<CFStringRef> calls(createString(context->calls));
  // Tested before the first write, so a failed conversion leaves the ticket untouched.
  if (!paper || !text || !calls) return kPaneError;
  // A later write runs only if the ones before it succeeded, and the first error is what the
  // caller gets. Values already written stay in the ticket.
  OSStatus status = PMTicketSetCFString(ticket, kClient, kPaperKey, paper.get(), false);
  if (status == kPMNoError) status = PMTicketSetCFString(ticket, kClient, kTextKey, text.get(), false);
  if (status == kPMNoError) status = PMTicketSetBoolean(ticket, kClient, kStapleKey, context->stapled, false);
  if (status == kPMNoError) status = PMTicketSetCFString(ticket, kClient, kCallsKey, calls.get(), false);
  PMPrinter printer = nullptr;
  CFURLRef device = nullptr;
  if (status == kPMNoError && PMSessionGetCurrentPrinter(session, &printer) == kPMNoError) {
    if (CFStringRef name = PMPrinterGetName(printer))
      status = PMTicketSetCFString(ticket, kClient, kPrinterKey, name, false);
    if (status == kPMNoError && PMPrinterGetDeviceURI(printer, &device) == kPMNoError && device)
      status = PMTicketSetCFString(ticket, kClient, kDeviceKey, CFURLGetString(device), false);
  }
  return status;
}

OSStatus initialize(PMPDEContext pdeContext, PMPDEFlags* flags, PMPDERef, ControlRef parentUserPane,
                    PMPrintSession session) {
  Context* context = asContext(pdeContext);
  record(context, "Initialize");
  if (!context || !session || !parentUserPane) return kPaneError;
  // Runs before the pane is stored, so after a refusal Open finds no pane and refuses as well.
  if (!printerIsTheMakers(session)) {
    std::fprintf(stderr, "SamplePDE: the printer's PPD does not name the maker; the pane stays empty\n");
    return kPaneError;
  }
  if (flags) *flags = kPMPDENoFlags;
  context->pane = parentUserPane;
  // Loads the ticket's values into the context ahead of the first Open; a missing ticket makes
  // Initialize fail with kInvalidSession.
  return sync(pdeContext, session, true);
}

OSStatus getSummaryText(PMPDEContext pdeContext, CFArrayRef* titleArray, CFArrayRef* summaryArray) {
  record(asContext(pdeContext), "GetSummaryText");
  if (titleArray) *titleArray = nullptr;
  if (summaryArray) *summaryArray = nullptr;
  return pdeContext ? noErr : kPaneError;
}

OSStatus open(PMPDEContext pdeContext) {
  Context* context = asContext(pdeContext);
  record(context, "Open");
  if (!context || !context->pane) return kPaneError;
  // Controls are made once and kept across Close, so a second Open just shows the pane again.
  if (!context->paper) {
    OSStatus status = makeControls(context);
    if (status != noErr) return status;
    showValues(context);
  }
  SetControlVisibility(context->pane, true, false);
  return noErr;
}

OSStatus close(PMPDEContext pdeContext) {
  Context* context = asContext(pdeContext);
  record(context, "Close");
  if (!context) return kPaneError;
  readControls(context);
  return noErr;
}

OSStatus terminate(PMPDEContext pdeContext, OSStatus) {
  // Takes ownership back from the handle, so the context and its title are gone on return and the
  // handle must not be used again.
  std::unique_ptr<Context> context(asContext(pdeContext));
  record(context.get(), "Terminate");
  return context ? noErr : kPaneError;
}

// ---- The interface object and the instance ------------------------------------------

struct Interface {
  // Must stay first: the host sees the object as a PMPlugInHeaderInterface, which begins with the
  // table pointer.
  const PlugInIntfVTable* vtable;
  UInt32 count;
};

OSStatus interfaceRetain(PMPlugInHeaderInterface* object) {
  if (object) ++reinterpret_cast<Interface*>(object)->count;
  return noErr;
}

OSStatus interfaceRelease(PMPlugInHeaderInterface** objectPtr) {
  if (!objectPtr || !*objectPtr) return noErr;
  auto* object = reinterpret_cast<Interface*>(*objectPtr);
  *objectPtr = nullptr;
  // The named owner's scope ends with this statement, which deletes the object at once.
  if (object->count > 0 && --object->count == 0) std::unique_ptr<Interface> gone(object);
  return noErr;
}

OSStatus interfaceVersion(PMPlugInHeaderInterface*, PMPlugInAPIVersion* version) {
  if (version) *version = PMPlugInAPIVersion{1, 0, 1, 0};
  return noErr;
}

// Slots are filled by position, the three reference and version calls first, so this order must
// match PlugInIntfVTable. One table serves all interface objects.
const PlugInIntfVTable kTable = {
    {interfaceRetain, interfaceRelease, interfaceVersion},
    prologue,
    initialize,
    sync,
    getSummaryText,
    open,
    close,
    terminate,
};

// vtbl points into the same object, so an Instance must not be copied or moved once the factory
// has set it.
struct Instance {
  IUnknownVTbl* vtbl;  // points at table, as an interface pointer must
  IUnknownVTbl table;
  ULONG count;
};

ULONG instanceAddRef(void* self) { return self ? ++static_cast<Instance*>(self)->count : 0; }

ULONG instanceRelease(void* self) {
  auto* instance = static_cast<Instance*>(self);
  if (!instance || instance->count == 0) return 0;
  if (--instance->count > 0) return instance->count;
  // Undoes the factory's registration; CFPlugIn uses this count to tell whether the plug-in is
  // still in use.
  CFPlugInRemoveInstanceForFactory(factoryID());
  std::unique_ptr<Instance> gone(instance);
  return 0;
}

HRESULT instanceQueryInterface(void* self, REFIID iid, LPVOID* out) {
  if (!out) return E_UNEXPECTED;
  CFUUIDRef asked = CFUUIDCreateFromUUIDBytes(nullptr, iid);
  bool unknown = CFEqual(asked, kIUnknownUUID);
  bool extension = host::isUUID(asked, kDialogExtensionIntfIDStr);
  CFRelease(asked);
  if (unknown) {
    instanceAddRef(self);
    *out = self;
    return S_OK;
  }
  // A new object with its own count of 1; the instance's count does not change.
  if (extension) {
    *out = new Interface{&kTable, 1};  // handed to the caller, freed by its last Release
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

}  // namespace

extern "C" void* SamplePDEFactory(CFAllocatorRef, CFUUIDRef typeUUID) {
  if (!host::isUUID(typeUUID, kAppPrintDialogTypeIDStr)) return nullptr;
  auto instance = std::make_unique<Instance>();
  instance->table = IUnknownVTbl{nullptr, instanceQueryInterface, instanceAddRef, instanceRelease};
  instance->vtbl = &instance->table;
  // This first reference belongs to the caller.
  instance->count = 1;
  CFPlugInAddInstanceForFactory(factoryID());
  return instance.release();
}
