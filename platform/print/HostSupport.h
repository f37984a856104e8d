// What a stand-in print dialog needs besides sessions and tickets: a check
// that a printer's PPD file can be read, before a session is made for it.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"
#include "platform/cf/MacTypes.h"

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

#ifdef __cplusplus
}
#endif
