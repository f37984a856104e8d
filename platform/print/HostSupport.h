// What a stand-in print dialog needs besides sessions and tickets: a check
// that a printer's PPD file can be read, before a session is made for it.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"
#include "platform/cf/MacTypes.h"

typedef struct OpaquePMPrintSession* PMPrintSession;

#ifdef __cplusplus
extern "C" {
#endif

// Reads the PPD file at path with the PPD reader the printing system uses.
// On success answers noErr and, for each out-pointer that is not NULL, a new
// string the caller releases: the *Manufacturer and the *NickName (NULL
// when the file has none). A NULL path answers kPMInvalidParameter; a file
// that is missing, unreadable or not a PPD answers kPMReadFailed. On
// failure *errorText (when not NULL) receives a new string saying why,
// e.g. "/x.ppd: line 3: Missing PPD-Adobe-4.x header", and the other
// out-pointers are set to NULL.
OSStatus PlatformCheckPPDFile(const char* path, CFStringRef* manufacturer, CFStringRef* nickName,
                              CFStringRef* errorText);

// The make and model the printing system shows for the PPD file at path:
// its *NickName, else its *ModelName, in the PPD's encoding (caller
// releases). NULL when the file cannot be read or names neither.
// PlatformSessionCreateForPrinter puts it into the printer-info ticket as
// "com.apple.print.PrinterInfo.PMMakeAndModelName".
CFStringRef PlatformCopyPPDMakeAndModel(const char* path);

// Gives the session's page format the paper of one of its printer's PPD
// page sizes: pageSize is the PPD's PageSize keyword ("A4", "Letter",
// "12x18"), NULL for the PPD's default. The paper-info ticket's
// "com.apple.print.PaperInfo.PMPaperName" becomes the printing system's
// name of the size (the legacy media name such as "iso-a4" or "jis-b4" when
// libcups knows one, else the PWG self-describing name, else the keyword),
// and its paper and page rectangles those of the PPD size (points, the
// imageable area's top left as the origin). kPMKeyNotFound when the
// printer has no PPD or the PPD no such size (the keyword is compared
// exactly), kPMReadFailed for a PPD that cannot be read,
// kPMInvalidPrintSession for a session without a page format; the page
// format is unchanged on failure. PlatformSessionCreateForPrinter calls it
// with NULL, so a session starts on the PPD's default paper (US Letter when
// the PPD names none or cannot be read).
OSStatus PlatformSessionSetPaper(PMPrintSession printSession, const char* pageSize);

#ifdef __cplusplus
}
#endif
