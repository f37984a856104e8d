// Print sessions and printers: reference-counted CF objects.
#include "platform/print.h"
#include "platform/print/HostSupport.h"

#include "platform/cf.h"
#include "platform/cf/Object.h"
#include "platform/print/Ticket.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Builds print sessions and printers as reference-counted CF objects and answers the calls that
// read and change them. A new session owns four tickets: three are filed in its name-to-value map
// as numbers holding their handles, and the paper ticket hangs below the page format. Creating a
// session for a printer attaches the printer before the paper is set, since that step finds the
// PPD through the session. Incoming session and printer pointers are looked up in a process-wide
// set of live objects before they are read.
CFTypeID sessionTypeID() {
  static const CFTypeID id = cf::registerType("PMPrintSession");
  return id;
}

CFTypeID printerTypeID() {
  static const CFTypeID id = cf::registerType("PMPrinter");
  return id;
}

// Every live session and printer, so that a stray pointer (a ticket handle
// passed as a session, say) is refused instead of being read.
//
// Process-wide state owned here: this set and its mutex.
struct LiveObjects {
  // Guards the set; isLive also holds it while the object's type is read.
  std::mutex mutex;
  std::unordered_set<const void*> objects;
};

LiveObjects& live() {
  static LiveObjects l;
  return l;
}

// Registers the object for its lifetime.
struct Registered {
  explicit Registered(const void* self) : self(self) {
    std::lock_guard<std::mutex> lock(live().mutex);
    live().objects.insert(self);
  }
  ~Registered() {
    std::lock_guard<std::mutex> lock(live().mutex);
    live().objects.erase(self);
  }
  // Not copyable: a copy would erase the pointer from the set when it died, while the object
  // itself still lived.
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;
  const void* self;
};

bool isLive(CFTypeRef object, CFTypeID type) {
  std::lock_guard<std::mutex> lock(live().mutex);
  // The order matters: membership is tested before cf::isType, so a pointer that is not registered
  // is only compared, not followed.
  return object && live().objects.count(object) && cf::isType(object, type);
}

}  // namespace

struct OpaquePMPrinter final : cf::Object {
  OpaquePMPrinter() : cf::Object(printerTypeID()), registered(this) {}
  std::string describe() const override { return "<PMPrinter " + cf::stringToUTF8(static_cast<CFStringRef>(name.get())) + ">"; }
  cf::Ref<> name;       // CFString
  cf::Ref<> ppdURL;     // CFURL or empty
  cf::Ref<> deviceURI;  // CFURL or empty
  // Declared last, so it is destroyed first: the pointer leaves the live set before the name and
  // the URLs are released.
  Registered registered;
};

struct OpaquePMPrintSession final : cf::Object {
  OpaquePMPrintSession() : cf::Object(sessionTypeID()), registered(this) {}
  ~OpaquePMPrintSession() override {
    // Drops the session's own reference on each ticket. The paper ticket has a second one, held by
    // the page format; that one ends when the page format itself goes.
    for (PMTicketRef t : tickets) PMTicketRelease(t);
  }
  std::map<std::string, cf::Ref<>, std::less<>> data;  // name -> value (looked up by a view)
  cf::Ref<> printer;                      // OpaquePMPrinter or empty
  std::vector<PMTicketRef> tickets;       // owned by the session
  Registered registered;
};

namespace {

// Gives back the session, or null for a null, unregistered or differently typed pointer; the calls
// below turn null into kPMInvalidPrintSession.
OpaquePMPrintSession* asSession(PMPrintSession s) { return isLive(s, sessionTypeID()) ? s : nullptr; }

OpaquePMPrinter* asPrinter(PMPrinter p) { return isLive(p, printerTypeID()) ? p : nullptr; }

bool isPMObject(PMObject object) { return isLive(object, sessionTypeID()) || isLive(object, printerTypeID()); }

// Makes a ticket of the given type and hands it to the session, under the
// session data name when one is given.
PMTicketRef addTicket(OpaquePMPrintSession* session, CFStringRef type, CFStringRef dataName) {
  PMTicketRef t = nullptr;
  if (PMTicketCreate(nullptr, type, kPlatformPrintClient, &t) != kPMNoError) return nullptr;
  // The session takes over the reference from creation, so the ticket is released with the session
  // even when a later step fails.
  session->tickets.push_back(t);
  if (dataName) {
    // A ticket is filed as a 32-bit CFNumber of its handle. Readers must fetch the number and turn
    // it back into a ticket, as setMakeAndModel does.
    SInt32 handle = PlatformTicketHandle(t);
    cf::Ref<> number = cf::Ref<>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &handle));
    PMSessionSetDataInSession(session, dataName, number.get());
  }
  return t;
}

// Gives a new session its starting tickets. The paper ticket gets no data name, so it is reached
// through the page format's sub-tickets.
OSStatus addDefaultTickets(OpaquePMPrintSession* session) {
  PMTicketRef settings = addTicket(session, kPMPrintSettingsTicket, kPDE_PMPrintSettingsRef);
  PMTicketRef format = addTicket(session, kPMPageFormatTicket, kPDE_PMPageFormatRef);
  PMTicketRef info = addTicket(session, kPMPrinterInfoTicket, kPDE_PMPrinterInfoRef);
  PMTicketRef paper = addTicket(session, kPMPaperInfoTicket, nullptr);
  if (!settings || !format || !info || !paper) return kPMGeneralError;
  // US Letter in points, as top, left, bottom, right from the imageable area's corner: 774 + 18 =
  // 792 high and 594 + 18 = 612 wide. The page rectangle is 18 points smaller on each side, 756 by
  // 576.
  const PMRect paperRect{-18, -18, 774, 594};
  const PMRect pageRect{0, 0, 756, 576};
  OSStatus status = PMTicketSetSInt32(format, kPlatformPrintClient, kPMOrientationKey, kPMPortrait, false);
  if (status == kPMNoError)
    status = PMTicketSetCFString(paper, kPlatformPrintClient, kPMPaperNameKey, CFSTR("na-letter"), false);
  if (status == kPMNoError)
    status = PMTicketSetPMRect(paper, kPlatformPrintClient, kPMUnadjustedPaperRectKey, &paperRect, false);
  if (status == kPMNoError)
    status = PMTicketSetPMRect(paper, kPlatformPrintClient, kPMUnadjustedPageRectKey, &pageRect, false);
  // The page format adds its own reference to the paper ticket, beside the one the session holds.
  if (status == kPMNoError) status = PMTicketSetTicket(format, paper, 0);
  return status;
}

// The printer-info ticket's make and model from the PPD; left out when the
// PPD names none.
void setMakeAndModel(PMPrintSession session, const char* ppdPath) {
  // The handle comes out of the session's data, which callers can replace or remove, so presence
  // and type are checked before the number is read.
  CFTypeRef handle = nullptr;
  SInt32 number = 0;
  if (PMSessionGetDataFromSession(session, kPDE_PMPrinterInfoRef, &handle) != kPMNoError || !handle ||
      CFGetTypeID(handle) != CFNumberGetTypeID() ||
      !CFNumberGetValue(static_cast<CFNumberRef>(handle), kCFNumberSInt32Type, &number))
    return;
  cf::Ref<> name = cf::Ref<>::adopt(PlatformCopyPPDMakeAndModel(ppdPath));
  if (!name) return;
  PMTicketSetCFString(PlatformTicketFromHandle(number), kPlatformPrintClient, kPMMakeAndModelNameKey,
                      static_cast<CFStringRef>(name.get()), false);
}

}  // namespace

extern "C" {

// Takes a session or a printer; another pointer gets kPMInvalidParameter and its count is left
// alone.
OSStatus PMRetain(PMObject object) {
  if (!isPMObject(object)) return kPMInvalidParameter;
  CFRetain(object);
  return kPMNoError;
}

OSStatus PMRelease(PMObject object) {
  if (!isPMObject(object)) return kPMInvalidParameter;
  CFRelease(object);
  return kPMNoError;
}

// The caller owns the one reference handed back and ends it with PMRelease. On failure the output
// is left unwritten.
OSStatus PMCreateSession(PMPrintSession* printSession) {
  if (!printSession) return kPMInvalidParameter;
  cf::Ref<OpaquePMPrintSession> session = cf::Ref<OpaquePMPrintSession>::adopt(new OpaquePMPrintSession());
  // If this fails, the early return destroys the session, and its destructor releases the tickets
  // made so far.
  OSStatus status = addDefaultTickets(session.get());
  if (status != kPMNoError) return status;
  *printSession = session.release();
  return kPMNoError;
}

// Makes a printer, then a session that owns it. The PPD path and device URI may each be null; one
// that is given but yields no URL fails the call before a session exists.
OSStatus PlatformSessionCreateForPrinter(CFStringRef printerName, const char* ppdPath, const char* deviceURI,
                                         PMPrintSession* printSession) {
  if (!printSession || !print::isString(printerName)) return kPMInvalidParameter;
  cf::Ref<OpaquePMPrinter> printer = cf::Ref<OpaquePMPrinter>::adopt(new OpaquePMPrinter());
  printer.get()->name = cf::Ref<>::adopt(CFStringCreateCopy(nullptr, printerName));
  if (ppdPath) {
    auto bytes = reinterpret_cast<const UInt8*>(ppdPath);
    printer.get()->ppdURL = cf::Ref<>::adopt(
        CFURLCreateFromFileSystemRepresentation(nullptr, bytes, static_cast<CFIndex>(std::strlen(ppdPath)), false));
    if (!printer.get()->ppdURL) return kPMInvalidParameter;
  }
  if (deviceURI) {
    cf::Ref<> text = cf::Ref<>::adopt(cf::createStringFromUTF8(deviceURI));
    printer.get()->deviceURI =
        cf::Ref<>::adopt(CFURLCreateWithString(nullptr, static_cast<CFStringRef>(text.get()), nullptr));
    if (!printer.get()->deviceURI) return kPMInvalidParameter;
  }
  PMPrintSession session = nullptr;
  OSStatus status = PMCreateSession(&session);
  if (status != kPMNoError) return status;
  // Hands the printer's only reference to the session. It must come before the paper is set,
  // because PlatformSessionSetPaper gets the PPD path from the session's current printer.
  session->printer = cf::Ref<>::adopt(printer.release());
  // The PPD's default paper, when it has one that can be read; US Letter
  // otherwise. The printer's make and model, when the PPD names one.
  if (ppdPath) {
    // A null page size asks for the PPD's marked default. The status is ignored, so a PPD that
    // cannot be read does not stop the session from being created.
    PlatformSessionSetPaper(session, nullptr);
    setMakeAndModel(session, ppdPath);
  }
  *printSession = session;
  return kPMNoError;
}

// The value is borrowed from the session, so a caller that keeps it must retain it. An absent key
// is no error: the status is kPMNoError and the value null, which callers have to test.
OSStatus PMSessionGetDataFromSession(PMPrintSession printSession, CFStringRef key, CFTypeRef* data) {
  OpaquePMPrintSession* session = asSession(printSession);
  if (!session) return kPMInvalidPrintSession;
  if (!data || !print::isString(key)) return kPMInvalidParameter;
  std::string scratch;
  auto it = session->data.find(cf::stringToUTF8View(key, scratch));
  *data = it == session->data.end() ? nullptr : it->second.get();
  return kPMNoError;
}

// Retains the value without copying it, in place of an earlier one under the same key. Null data
// removes the entry, and removing an absent one still succeeds.
OSStatus PMSessionSetDataInSession(PMPrintSession printSession, CFStringRef key, CFTypeRef data) {
  OpaquePMPrintSession* session = asSession(printSession);
  if (!session) return kPMInvalidPrintSession;
  if (!print::isString(key)) return kPMInvalidParameter;
  std::string name = cf::stringToUTF8(key);
  if (data)
    session->data[name] = cf::Ref<>::retain(data);
  else
    session->data.erase(name);
  return kPMNoError;
}

// The printer is borrowed and lives as long as the session holds it. A session made by
// PMCreateSession alone has none and answers kPMNoDefaultPrinter.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession printSession, PMPrinter* currentPrinter) {
  OpaquePMPrintSession* session = asSession(printSession);
  if (!session) return kPMInvalidPrintSession;
  if (!currentPrinter) return kPMInvalidParameter;
  if (!session->printer) return kPMNoDefaultPrinter;
  *currentPrinter = static_cast<PMPrinter>(const_cast<void*>(session->printer.get()));
  return kPMNoError;
}

// The name is borrowed from the printer; a pointer that is not a live printer gives null.
CFStringRef PMPrinterGetName(PMPrinter printer) {
  OpaquePMPrinter* p = asPrinter(printer);
  return p ? static_cast<CFStringRef>(p->name.get()) : nullptr;
}

// Knows one description type, the PPD; another one is kPMInvalidParameter, while a printer created
// without a PPD path gives kPMKeyNotFound. The URL is borrowed.
OSStatus PMPrinterGetDescriptionURL(PMPrinter printer, CFStringRef descriptionType, CFURLRef* fileURL) {
  OpaquePMPrinter* p = asPrinter(printer);
  if (!p) return kPMInvalidPrinter;
  if (!fileURL || !print::isString(descriptionType) || !CFEqual(descriptionType, kPMPPDDescriptionType))
    return kPMInvalidParameter;
  if (!p->ppdURL) return kPMKeyNotFound;
  *fileURL = static_cast<CFURLRef>(p->ppdURL.get());
  return kPMNoError;
}

// The URL is borrowed, and kPMKeyNotFound means that the printer was created without a device URI.
OSStatus PMPrinterGetDeviceURI(PMPrinter printer, CFURLRef* deviceURI) {
  OpaquePMPrinter* p = asPrinter(printer);
  if (!p) return kPMInvalidPrinter;
  if (!deviceURI) return kPMInvalidParameter;
  if (!p->deviceURI) return kPMKeyNotFound;
  *deviceURI = static_cast<CFURLRef>(p->deviceURI.get());
  return kPMNoError;
}

}  // extern "C"
