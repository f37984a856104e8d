// The printing area of the platform stand-in: print sessions, printers and
// tickets.
//
// Sessions and printers are reference-counted objects (PMRetain and
// PMRelease, or CFRetain and CFRelease). Tickets are 32-bit handles into a
// process-wide table (print/TicketTable.cpp): a PMTicketRef is a pointer-
// sized value whose number is the handle, so the session can keep it as a
// signed 32-bit CFNumber. Handles start at 1 and are never reused while the
// process lives; a released handle answers kPMInvalidTicket, never a
// dangling ticket. Convert with PlatformTicketFromHandle and
// PlatformTicketHandle.
//
// Ownership: Create and Copy results belong to the caller; every Get result
// is borrowed and stays valid while its owner (session, printer, ticket
// item) is unchanged. In particular PMPrinterGetDescriptionURL and
// PMPrinterGetDeviceURI hand out borrowed URLs that the printer keeps: the
// caller does not release them.
//
// Ticket keys the product reads and writes (values a host may set through
// the ticket calls):
//   print-settings ticket ("PMPrintSettingsTicket" in the session):
//     "com.apple.print.PrintSettings.PMDuplexing"    CFNumber (1 none, 2 long edge, 3 short edge)
//     "com.apple.print.PrintSettings.PMCopyCollate"  CFBoolean
//     "com.apple.print.PrintSettings.PMLayoutNUp"    CFBoolean
//     "com.apple.print.JobInfo.PMJobName"            CFString (the document's name,
//                                                     set by the print dialog's host)
//     every "com.orvel.print..." key of the product, and the PPD dictionary
//   page-format ticket ("PMPageFormatTicket"):
//     "com.apple.print.PageFormat.PMOrientation"     SInt32 (1 portrait, 2 landscape,
//                                                     3 reverse portrait, 4 reverse landscape)
//     sub-ticket "com.apple.print.PaperInfoTicket" (PMTicketGetTicket) with
//       "com.apple.print.PaperInfo.PMPaperName"          CFString ("na-letter", "iso-a4", ...)
//       "com.apple.print.PaperInfo.PMUnadjustedPaperRect" PMRect
//       "com.apple.print.PaperInfo.PMUnadjustedPageRect"  PMRect
//   printer-info ticket ("PMPrinterInfoTicket"):
//     "com.apple.print.PrinterInfo.PMMakeAndModelName" CFString (a session
//                                                     made for a printer's PPD: its
//                                                     *NickName, else *ModelName)
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFArray.h"
#include "platform/cf/CFData.h"
#include "platform/cf/CFDate.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"
#include "platform/cf/MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaquePMPrintSession* PMPrintSession;
typedef struct OpaquePMPrinter* PMPrinter;
typedef struct OpaquePMTicketRef* PMTicketRef;
typedef CFTypeRef PMObject;

typedef struct PMRect {
  double top;
  double left;
  double bottom;
  double right;
} PMRect;

typedef UInt16 PMOrientation;
enum { kPMPortrait = 1, kPMLandscape = 2, kPMReversePortrait = 3, kPMReverseLandscape = 4 };

// Node index and level of the ticket calls: only the top level exists here;
// any other index or level answers kPMInvalidParameter.
enum { kPMTopLevel = 0 };
enum { kPMUnlocked = 0, kPMLocked = 1 };

// Status codes.
enum {
  kPMNoError = 0,
  kPMInvalidParameter = -50,      // paramErr
  kPMGeneralError = -30870,
  kPMOutOfScope = -30871,
  kPMNoDefaultPrinter = -30872,
  kPMNotImplemented = -30873,
  kPMNoSuchEntry = -30874,
  kPMValueOutOfRange = -30877,
  kPMLockIgnored = -30878,
  kPMInvalidPrintSession = -30879,
  kPMInvalidPrinter = -30880,
  kPMInvalidTicket = -30890,      // NULL, released or never-made handle
  kPMInvalidItem = -30891,
  kPMInvalidKey = -30892,         // NULL or non-string key
  kPMInvalidValue = -30893,       // a value of the wrong type, or not a property list
  kPMInvalidSubTicket = -30894,
  kPMItemIsLocked = -30897,       // set or release of an item another client locked
  kPMKeyNotUnique = -30898,
  kPMKeyNotFound = -30899,
  kPMKeyOrValueNotFound = -9589,
  kPMReadFailed = -30900,         // a ticket file that is missing, malformed or foreign
  kPMWriteFailed = -30901
};

// Session data names of the three tickets.
#define kPDE_PMPrintSettingsRef CFSTR("PMPrintSettingsTicket")
#define kPDE_PMPageFormatRef CFSTR("PMPageFormatTicket")
#define kPDE_PMPrinterInfoRef CFSTR("PMPrinterInfoTicket")

// Ticket types (PMTicketCreate, PMTicketGetTicket).
#define kPMPrintSettingsTicket CFSTR("com.apple.print.PrintSettingsTicket")
#define kPMPageFormatTicket CFSTR("com.apple.print.PageFormatTicket")
#define kPMPaperInfoTicket CFSTR("com.apple.print.PaperInfoTicket")
#define kPMPrinterInfoTicket CFSTR("com.apple.print.PrinterInfoTicket")

#define kPMPPDDescriptionType CFSTR("PMPPDDescriptionType")

#define kPMDuplexingKey CFSTR("com.apple.print.PrintSettings.PMDuplexing")
#define kPMCopyCollateKey CFSTR("com.apple.print.PrintSettings.PMCopyCollate")
#define kPMLayoutNUpKey CFSTR("com.apple.print.PrintSettings.PMLayoutNUp")
#define kPMJobNameKey CFSTR("com.apple.print.JobInfo.PMJobName")
#define kPMOrientationKey CFSTR("com.apple.print.PageFormat.PMOrientation")
#define kPMPaperNameKey CFSTR("com.apple.print.PaperInfo.PMPaperName")
#define kPMUnadjustedPaperRectKey CFSTR("com.apple.print.PaperInfo.PMUnadjustedPaperRect")
#define kPMUnadjustedPageRectKey CFSTR("com.apple.print.PaperInfo.PMUnadjustedPageRect")
#define kPMMakeAndModelNameKey CFSTR("com.apple.print.PrinterInfo.PMMakeAndModelName")

// The client identifier of the items the stand-in writes itself.
#define kPlatformPrintClient CFSTR("com.apple.print.platform")

static inline PMTicketRef PlatformTicketFromHandle(SInt32 handle) {
  return (PMTicketRef)(intptr_t)handle;
}
static inline SInt32 PlatformTicketHandle(PMTicketRef ticket) { return (SInt32)(intptr_t)ticket; }

// ---- Objects --------------------------------------------------------------

// Retain and release of sessions and printers.
OSStatus PMRetain(PMObject object);
OSStatus PMRelease(PMObject object);

// ---- Sessions -------------------------------------------------------------

// A new session without a printer (PMSessionGetCurrentPrinter answers
// kPMNoDefaultPrinter), holding the three tickets with their defaults.
OSStatus PMCreateSession(PMPrintSession* printSession);

// The stand-in's way for a host to make a session for one printer: name (not
// NULL), the PPD file's path and the device URI (either may be NULL). The
// session holds a print-settings ticket (with an empty PPD dictionary), a
// page-format ticket (portrait, on the PPD's default paper as
// PlatformSessionSetPaper gives it; without a PPD or a default size that can
// be read, US Letter "na-letter": paper rectangle -18, -18, 774, 594 and
// page rectangle 0, 0, 756, 576 in points) and a
// printer-info ticket, as session data under the names above. The session
// owns its tickets: PMRelease of its last reference releases them.
OSStatus PlatformSessionCreateForPrinter(CFStringRef printerName, const char* ppdPath, const char* deviceURI,
                                         PMPrintSession* printSession);

// Session data by name. A name the session does not hold answers kPMNoError
// with *data NULL. The data is borrowed.
OSStatus PMSessionGetDataFromSession(PMPrintSession printSession, CFStringRef key, CFTypeRef* data);
// Keeps a retained reference to data under key (replacing any); NULL data
// removes the key.
OSStatus PMSessionSetDataInSession(PMPrintSession printSession, CFStringRef key, CFTypeRef data);

// The session's printer (borrowed), or kPMNoDefaultPrinter when it has none.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession printSession, PMPrinter* currentPrinter);

// ---- Printers -------------------------------------------------------------

// The printer's name (borrowed); NULL for an invalid printer.
CFStringRef PMPrinterGetName(PMPrinter printer);
// The PPD file's URL for descriptionType "PMPPDDescriptionType" (borrowed;
// the caller does not release it). kPMInvalidParameter for another type,
// kPMKeyNotFound when the printer has no PPD file.
OSStatus PMPrinterGetDescriptionURL(PMPrinter printer, CFStringRef descriptionType, CFURLRef* fileURL);
// The device URI (borrowed); kPMKeyNotFound when the printer has none.
OSStatus PMPrinterGetDeviceURI(PMPrinter printer, CFURLRef* deviceURI);

// ---- Tickets --------------------------------------------------------------

// A new empty ticket of the given type (retain count 1). A print-settings
// ticket starts with an empty PPD dictionary.
OSStatus PMTicketCreate(CFAllocatorRef allocator, CFStringRef ticketType, CFStringRef creatorID, PMTicketRef* newTicket);
// A deep copy (items, sub-tickets and PPD dictionary) as a new ticket.
OSStatus PMTicketCopy(CFAllocatorRef allocator, PMTicketRef source, PMTicketRef* newTicket);
OSStatus PMTicketRetain(PMTicketRef ticket);
// The last release removes the handle from the table for good.
OSStatus PMTicketRelease(PMTicketRef ticket);
// The ticket's type (borrowed).
OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef* ticketType);

// Typed reads. Results are borrowed: they stay valid until the item is set
// again, released, or the ticket is released. A missing key answers
// kPMKeyNotFound, a value of another type kPMInvalidValue; *value is left
// untouched on failure.
OSStatus PMTicketGetItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFTypeRef* item);
OSStatus PMTicketGetCFString(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                             CFStringRef* item);
OSStatus PMTicketGetCFNumber(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                             CFNumberRef* item);
OSStatus PMTicketGetCFDictionary(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                 CFDictionaryRef* item);
OSStatus PMTicketGetCFArray(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                            CFArrayRef* item);
OSStatus PMTicketGetCFBoolean(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                              CFBooleanRef* item);
OSStatus PMTicketGetCFData(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                           CFDataRef* item);
OSStatus PMTicketGetCFDate(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                           CFDateRef* item);
// A CFNumber whose value converts exactly to SInt32 (else kPMInvalidValue).
OSStatus PMTicketGetSInt32(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, SInt32* value);
// A CFBoolean.
OSStatus PMTicketGetBoolean(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                            Boolean* value);
// A rectangle is stored as an array of four CFNumbers: top, left, bottom,
// right.
OSStatus PMTicketGetPMRect(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, PMRect* value);

// Typed writes. Each stores its own deep, immutable copy of the value (a
// caller that changes its dictionary afterwards does not change the
// ticket), with the writer's client identifier and the lock flag. An item
// locked by one client cannot be set by another: kPMItemIsLocked, the item
// unchanged. A value of the wrong type, or (PMTicketSetItem) one that is not
// a property list, answers kPMInvalidValue.
OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item, Boolean locked);
OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFStringRef item,
                             Boolean locked);
OSStatus PMTicketSetCFNumber(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFNumberRef item,
                             Boolean locked);
OSStatus PMTicketSetCFDictionary(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDictionaryRef item,
                                 Boolean locked);
OSStatus PMTicketSetCFArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFArrayRef item,
                            Boolean locked);
OSStatus PMTicketSetCFBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFBooleanRef item,
                              Boolean locked);
OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDataRef item,
                           Boolean locked);
OSStatus PMTicketSetCFDate(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDateRef item,
                           Boolean locked);
OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, SInt32 value, Boolean locked);
OSStatus PMTicketSetBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, Boolean value,
                            Boolean locked);
OSStatus PMTicketSetPMRect(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, const PMRect* value,
                           Boolean locked);

// Removes the item (kPMKeyNotFound when there is none; kPMItemIsLocked for a
// locked item).
OSStatus PMTicketReleaseItem(PMTicketRef ticket, CFStringRef key);
// Who wrote the item (borrowed) and whether it is locked.
OSStatus PMTicketGetClientID(PMTicketRef ticket, CFStringRef key, CFStringRef* clientID);
OSStatus PMTicketGetLockedState(PMTicketRef ticket, CFStringRef key, Boolean* locked);

// Enumeration of the top-level value items (sub-tickets are not counted):
// the count, then up to capacity keys and values in key order (both
// borrowed; either array may be NULL). *count receives the number written.
OSStatus PMTicketGetItemCount(PMTicketRef ticket, CFIndex* count);
OSStatus PMTicketGetKeysAndValues(PMTicketRef ticket, CFIndex capacity, CFStringRef* keys, CFTypeRef* values,
                                  CFIndex* count);

// Sub-tickets: PMTicketSetTicket stores the ticket under its own type (the
// parent retains it; a ticket cannot hold itself or a ticket that holds the
// parent); PMTicketGetTicket answers it, borrowed, or kPMKeyNotFound. index
// must be 0.
OSStatus PMTicketSetTicket(PMTicketRef ticket, PMTicketRef ticketToAdd, UInt32 index);
OSStatus PMTicketGetTicket(PMTicketRef ticket, CFStringRef ticketType, UInt32 index, PMTicketRef* retTicket);

// The ticket's PPD dictionary (main keyword -> choice), borrowed and
// mutable: changes are made in place and the ticket keeps them.
// kPMKeyNotFound when the ticket has none.
OSStatus PMTicketGetPPDDict(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFMutableDictionaryRef* dict);

// A whole ticket as an XML property list (our own layout, see
// print/TicketXML.cpp): its type, every item with its value, client
// identifier and lock flag, its sub-tickets and PPD dictionary. Reading
// malformed or foreign data answers kPMReadFailed and makes no ticket.
// Dates keep whole seconds (the precision of the XML form).
OSStatus PMTicketToXML(PMTicketRef ticket, CFDataRef* xmlData);
OSStatus PMXMLToTicket(CFAllocatorRef allocator, CFDataRef xmlData, PMTicketRef* ticket);
// The same through a file; the write is atomic (temporary file, flush,
// rename).
OSStatus PMTicketWriteXMLToFile(PMTicketRef ticket, const char* path);
OSStatus PMTicketReadXMLFromFile(CFAllocatorRef allocator, const char* path, PMTicketRef* ticket);

// The number of live tickets in the process-wide table (for leak checks).
CFIndex PlatformLiveTicketCount(void);

#ifdef __cplusplus
}
#endif

// The print dialog's extension interface (the plug-in header and the
// ten-slot table a dialog extension answers) and the host's PPD check.
#include "platform/print/PDEInterface.h"
#include "platform/print/HostSupport.h"
